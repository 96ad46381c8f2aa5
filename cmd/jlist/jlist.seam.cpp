/* The default entries of the listing command's call table: the libraries'
 * own functions, or stand-ins where a unit is not built yet. */
#include "cmd/jlist/jlist.seam.h"

#include "base/lib/keplib.h"
#include "batch/tvq.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/standin.jlistdeps.h"
#include "cmd/jlist/jlist.roads.h"
#include "cmd/jlist/standin.jlistroads.h"

struct jlistOps jlistOps = {
    tvq_init,
    isServerGridBroker,
    jlStandin::call_QOF,
    tq_getclustername,
    tq_isclustername,
    tq_clusterinfo,
    tq_info,
    getCpuFactor,
    tq_gethostfactor4GridBroker,
    jlStandin::expandCondensedHosts_r,
    jlStandin::parameterTrackEligible,
    getTAVUser_,
    jlStandin::tvq_queryjob_jobfile,
    jlStandin::free_jobQueryJobFile,
    jlistColumnRoad,
    jlistClassicRoad,
    jlistCounterSummary,
};
