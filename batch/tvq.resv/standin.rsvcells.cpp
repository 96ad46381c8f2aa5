/*
 * Supplies the default behind the rsvApplyHostCells_ hook, which reports success where there is
 * nothing to change and an error for a host filed in the table.
 */
#include "batch/tvq.resv/standin.rsvcells.h"

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

int applyWithoutPlanners(RsvTimeTbl *table, const RsvEnt *rsv, const char *host, int, int) {
    // The slotPtr test keeps the lookup off a table without slots.
    if (!table || !host || !table->hostTab.slotPtr || !h_getEnt_(&table->hostTab, host)) return 0;
    tq_syslog(LOG_ERR, "%s: cannot update the planners of host <%s> for reservation <%s>",
              "rsvApplyHostCells_", host, rsv && rsv->rsvId ? rsv->rsvId : "");
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

} // namespace

int (*rsvApplyHostCells_)(RsvTimeTbl *, const RsvEnt *, const char *, int, int) = applyWithoutPlanners;
