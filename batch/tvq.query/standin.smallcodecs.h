/* Stand-ins for records and codecs of the batch request protocol that the
 * small job requests send and read, until their own units land: the job
 * diagnosis request and the pending reason summary.  They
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

struct jobDiagnoseReq {
    int jobId;
    int arrayIdx;
    char *fileName;
    int options;
    int count;
};
bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, TAVHeader *hdr);
int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req);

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
using tvqScStandin::jobDiagnoseReq;
using tvqScStandin::jobPendingSummary;
using tvqScStandin::jobPendingSummaryElem;
using tvqScStandin::xdr_jobDiagnoseReq;
using tvqScStandin::xdr_jobPendingSummary;
using tvqScStandin::xdrsize_jobDiagnoseReq;

#endif
