/* Three one-shot requests to the master batch daemon (a forced run, a job
 * diagnosis, and the running jobs of queues with their usage; none keeps
 * its connection), and the pending reason summary of a selection (built
 * with the classic query, tvq.jobquery.cpp). */
#ifndef TVQ_ONESHOT_H
#define TVQ_ONESHOT_H

#include "batch/tvq.objects/tvq.xdrjob.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.svcrec.h"

#define TVQ_OP_RUNJOB 37
#define TVQ_OP_JOBEXTSCH 80
#define TVQ_OP_JOBDIAGNOSE 138

/* Options of a forced run; 0 means RUNJOB_OPT_NORMAL. */
#define RUNJOB_OPT_NORMAL 0x1
#define RUNJOB_OPT_NOSTOP 0x2

/* 0, or -1 with tvqerrno set (TVQE_BAD_ARG for a refused request, else the
 * master's answer). */
int tvq_runjob(struct runJobReq *req);
int tvq_jobDiagnose(struct jobDiagnoseReq *req);
/* 0 with the caller owning the reply's list; -1 for a NULL argument, -2 no
 * buffer (TVQE_NO_MEM), -3 encoding (TVQE_XDR), -4 the call failed, -5 the
 * master refused (its code in tvqerrno) or the reply did not decode
 * (TVQE_XDR). */
int getjobinfo4queues(struct jobExtschInfoReq *req, struct jobExtschInfoReply *reply);

/* ---- The pending reason summary ---- */

#define TVQ_OP_PENDING_SUMMARY 226
/* Selection bits the summary does not count as a selection: with none
 * other set it asks for the unfinished jobs. */
#define JOBSUM_PLAIN_BITS 0x12380
/* A summary that matched no job is answered with TVQE_NO_MATCH and still
 * carries a record. */

struct jobSelection;
/* The reasons that keep the selected jobs pending, counted over them all (the
 * library's record, valid until the next call), or NULL with tvqerrno set.
 * "No matching job" (TVQE_NO_MATCH) comes back as a record too. */
struct jobPendingSummary *tvq_jobpendingsummary(struct jobSelection *sel);
/* Releases a summary record the caller owns (not the library's). */
void free_jobPendingSummary(struct jobPendingSummary *s);

#endif
