/* Three one-shot requests to the master batch daemon: a forced run, a job
 * diagnosis, and the running jobs of queues with their usage.  None keeps
 * its connection. */
#ifndef TVQ_SMALLREQ_H
#define TVQ_SMALLREQ_H

#include "batch/tvq.query/standin.smallcodecs.h"

#define TVQ_OP_RUNJOB 37
#define TVQ_OP_JOBEXTSCH 80
#define TVQ_OP_JOBDIAGNOSE 138

/* Options of a forced run; 0 means RUNJOB_OPT_NORMAL. */
#define RUNJOB_OPT_NORMAL 0x1
#define RUNJOB_OPT_NOSTOP 0x2

/* 0, or -1 with tvqerrno set (35 for a refused request, else the
 * master's answer). */
int tvq_runjob(struct runJobReq *req);
int tvq_jobDiagnose(struct jobDiagnoseReq *req);
/* 0 with the caller owning the reply's list; -1 for a NULL argument, -2
 * no buffer (55), -3 encoding (61), -4 the call failed, -5 the master
 * refused (its code in tvqerrno) or the reply did not decode (61). */
int getjobinfo4queues(struct jobExtschInfoReq *req, struct jobExtschInfoReply *reply);

#endif
