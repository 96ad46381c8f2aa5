/* The default entries of the listing command's call table: the libraries'
 * own functions. */
#include "cmd/jlist/jlist.seam.h"

#include "base/lib/keplib.h"
#include "batch/tvq.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.params.h"
#include "batch/tvq.query/tvq.hostpat.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/webportal.h"
#include "cmd/jlist/jlist.roadparts.h"
#include "batch/tvq.query/tvq.oneshot.h"
#include "cmd/jlist/jlist.summary.h"

/* Whether the master tracks eligible pending time (TRACK_ELIGIBLE_PENDINFO
 * of the batch parameters): 1 or 0, -1 when it cannot be asked. */
static int parameterTrackEligible(int nonInteractive) {
    parameterInfo *p = tvq_parameterinfo(nullptr, nullptr, nonInteractive ? TVQ_PARAM_NONINTERACTIVE : 0);
    if (p == nullptr) return -1;
    return p->trackEligiblePendinfo != 0 ? 1 : 0;
}

struct jlistOps jlistOps = {
    tvq_init,
    isServerGridBroker,
    call_QOF,
    tq_getclustername,
    tq_isclustername,
    tq_clusterinfo,
    tq_info,
    getCpuFactor,
    tq_gethostfactor4GridBroker,
    expandCondensedHosts_r,
    parameterTrackEligible,
    getTAVUser_,
    tvq_queryjob_jobfile,
    free_jobQueryJobFile,
    jlistColumnRoad,
    jlistClassicRoad,
    jlistCounterSummary,
    tq_gethostfactor,
    tvq_queryjobcounters,
    tvq_jobpendingsummary,
};
