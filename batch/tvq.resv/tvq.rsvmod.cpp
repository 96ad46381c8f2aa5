/* Moving a filed reservation to a new time window: its cells are released,
 * the new window is checked on every host it holds, and with the apply
 * flag the hosts are reserved again over the new window. */
#include <string.h>
#include <strings.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/rsvplan.h"

namespace {

const int BAD_HOST = 23;
const int NOT_ENOUGH_SLOTS = 190;
const int HOST_NOT_RESERVABLE = 661;

int fail(int code) {
    tvqerrno = code;
    return -1;
}

/* Applies f with n over window on host, making planners as needed. */
int mapWindow(RsvTimeTbl *t, const RsvEnt *r, const char *host, const char *window, ResCellFunc f, int n) {
    ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
    if (!list) return -1;
    return ResPlannerList_map(list, t, host, window, r->options & RSV_OPT_RECURRING, f, &n, 1, r);
}

} // namespace

void RsvEnt_cleanModOptFlag(RsvEnt *rsv) {
    tq_syslog(LOG_DEBUG, "%s: enter...", "RsvEnt_cleanModOptFlag");
    if (rsv) rsv->modFlags &= ~RSV_MOD_REALLOC;
}

int Rsv_chkupdRsv4NewTimeWindow(RsvTimeTbl *t, RsvEnt *r, const char *window, int apply) {
    const char *fn = "Rsv_chkupdRsv4NewTimeWindow";
    if (!t || !r || !window) return fail(TVQE_INTERNAL);
    bool excl = Rsv_isHostUnit(r->options, r->rsvUnit);
    bool recurring = r->options & RSV_OPT_RECURRING;
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    const char *id = r->rsvId ? r->rsvId : "";
    for (int i = 0; r->alloc && i < r->numAlloc; i++) {
        const char *host = r->alloc[i].resName;
        int c = r->alloc[i].count;
        Rsv_mapOnHost(t, r, host, excl ? ResPlannerEnt_deallocExcl : ResPlannerEnt_decr, c, 0);
        tq_syslog(LOG_DEBUG, "%s: clear reservation <%s> reserved slots on host <%s> in time window <%s> ",
                  fn, id, host, r->timeWindow ? r->timeWindow : "");
        struct rsvHostView *h = mf && mf->getHost ? mf->getHost(host) : nullptr;
        if (!h) {
            tq_syslog(LOG_DEBUG, "%s: failed to get hData for host <%s>", fn, host);
            return fail(BAD_HOST);
        }
        int nFree = 0, nShared = 0, nExcl = 0;
        Rsv_getPlannerSummary(t, host, window, recurring, r, &nFree, &nShared, &nExcl);
        if (excl) {
            if (nShared > 0 || nExcl > 0) {
                tq_syslog(
                    LOG_DEBUG,
                    "%s: host <%s> cannot be entirely reserved in time window <%s>: numNonExclReserved <%d> "
                    "numExclReserved <%d> numFree <%d>",
                    fn, host, window, nShared, nExcl, nFree);
                return fail(HOST_NOT_RESERVABLE);
            }
            continue;
        }
        if (nExcl > 0) {
            tq_syslog(LOG_DEBUG, "%s: host <%s> is entirely reserved in the specified time window <%s>", fn,
                      host, window);
            return fail(NOT_ENOUGH_SLOTS);
        }
        int most = 0;
        ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
        if (list &&
            ResPlannerList_map(list, t, host, window, recurring, ResPlannerEnt_getMaxRsv, &most, 0, r) < 0)
            return -1;
        if (most > 0 && (r->options & RSV_OPT_SYSTEM)) return fail(NOT_ENOUGH_SLOTS);
        if (h->maxJobs - most < c) {
            tq_syslog(
                LOG_DEBUG,
                "%s: host <%s> hData.maxJobs <%d> maxRsv <%d> alloc.count <%d> , less than what I want and "
                "modification failed",
                fn, host, h->maxJobs, most, c);
            return fail(NOT_ENOUGH_SLOTS);
        }
    }
    if (!apply) return 0;
    for (int i = 0; r->alloc && i < r->numAlloc; i++) {
        struct ResAlloc &a = r->alloc[i];
        if (!excl) {
            if (mapWindow(t, r, a.resName, window, ResPlannerEnt_incr, a.count) < 0) return -1;
            continue;
        }
        struct rsvHostView *h = mf && mf->getHost ? mf->getHost(a.resName) : nullptr;
        if (!h) return fail(BAD_HOST);
        int slots = Rsv_hostSlots(h);
        if (mapWindow(t, r, a.resName, window, ResPlannerEnt_allocExcl, slots) < 0) return -1;
        if (slots != a.count) {
            tq_syslog(LOG_DEBUG,
                      "%s: host <%s> MXJ change. Update reservation <%s> on this host from <%d> to <%d>", fn,
                      a.resName, id, a.count, slots);
            a.count = slots;
            r->modFlags |= RSV_MOD_REALLOC;
        }
    }
    return 0;
}
