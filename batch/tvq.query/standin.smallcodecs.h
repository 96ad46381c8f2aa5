/* Stand-ins for records and codecs of the batch request protocol that the
 * small job requests send and read, until their own units land: the
 * forced-run request, the job diagnosis request, the external scheduler
 * data of queues (request and reply) and the pending reason summary.  They
 * code what their record tables say, so the requests work meanwhile; they
 * live in their own namespace so the real units link beside them without
 * a clash.  Delete this file and standin.smallcodecs.cpp when those land,
 * and switch tvq.smallreq.* and tvq.jobquery.cpp to the real ones. */
#ifndef TVQ_STANDIN_SMALLCODECS_H
#define TVQ_STANDIN_SMALLCODECS_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"

namespace tvqScStandin {

struct runJobReq {
    int64_t jobId;
    int numHosts;
    char **hostname;
    int options; /* RUNJOB_OPT_* */
    int *slots;  /* one per host, or NULL */
};
/* Host names travel as "name#slots" when a host has a positive slot
 * count; the index word from version 8 on. */
bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *req, TAVHeader *hdr);

struct jobDiagnoseReq {
    int jobId;
    int arrayIdx;
    char *fileName;
    int options;
    int count;
};
bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, TAVHeader *hdr);
int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req);

struct jobExtschInfoReq {
    int numQueues;
    int reserved;
    char **queues;
};
struct jobExtschInfo {
    int64_t jobId;
    int value;
    time_t time;
    struct jRusage usage;
};
struct jobExtschInfoReply {
    int numJobs;
    int reserved;
    struct jobExtschInfo **jobs;
};
bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *req, TAVHeader *hdr);
int xdrsize_jobExtschInfoReq(struct jobExtschInfoReq *req);
bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *reply, TAVHeader *hdr);
void free_jobExtschInfoReply(struct jobExtschInfoReply *reply);

struct jobPendingSummaryElem {
    char *reasonmsg;
    int reasoncategory;
    int pendjobsnum;
    int occurrence;
    int candidateflag;
};
struct jobPendingSummary {
    int nMainreasons;
    struct jobPendingSummaryElem *mainreasons;
    int nHostreasons;
    struct jobPendingSummaryElem *hostreasons;
    int nCandidaterns;
    struct jobPendingSummaryElem *candidaterns;
    int nNoncandidaterns;
    struct jobPendingSummaryElem *noncandidaterns;
};
extern const xdr_structinfo_t _structinfo_jobPendingSummary[];
bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *s, TAVHeader *hdr);

} // namespace tvqScStandin

using tvqScStandin::_structinfo_jobPendingSummary;
using tvqScStandin::free_jobExtschInfoReply;
using tvqScStandin::jobDiagnoseReq;
using tvqScStandin::jobExtschInfo;
using tvqScStandin::jobExtschInfoReply;
using tvqScStandin::jobExtschInfoReq;
using tvqScStandin::jobPendingSummary;
using tvqScStandin::jobPendingSummaryElem;
using tvqScStandin::runJobReq;
using tvqScStandin::xdr_jobDiagnoseReq;
using tvqScStandin::xdr_jobExtschInfoReply;
using tvqScStandin::xdr_jobExtschInfoReq;
using tvqScStandin::xdr_jobPendingSummary;
using tvqScStandin::xdr_runJobReq;
using tvqScStandin::xdrsize_jobDiagnoseReq;
using tvqScStandin::xdrsize_jobExtschInfoReq;

#endif
