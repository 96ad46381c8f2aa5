/* Changing a filed reservation: taking a modification request's settings
 * into the record, moving it to a new time window (its cells released, the
 * window checked on every host it holds and, with the apply flag, reserved
 * again), and adding or removing hosts or slots with their cells. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"
#include "batch/tvq.resv/tvq.rsvplan.h"

namespace {

// Changes filed reservations in two places that must agree: the record's allocation vector and the
// planner cells of its hosts. Adding and removing work out the new rows first, swap them in
// through replaceAllocs, and touch the cells after that, because the swap can run out of memory.
// Removal takes a host set built by RsvMod_aHostInTab, whose marks go from 1 (asked for) to 2
// (found in the reservation). A window change goes through Rsv_chkupdRsv4NewTimeWindow for the
// cells and RsvEnt_updateWithMod for the record. Most failures go through this helper, which sets
// tvqerrno and gives -1.
int fail(int code) {
    tvqerrno = code;
    return -1;
}

/* Applies f with n over window on host, making planners as needed. */
int mapWindow(RsvTimeTbl *t, const RsvEnt *r, const char *host, const char *window, ResCellFunc f, int n) {
    ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
    if (!list) return -1;
    // The address of the local n is handed over, so whatever f writes there is lost; a caller that
    // wants a result calls ResPlannerList_map itself.
    return ResPlannerList_map(list, t, host, window, r->options & RSV_OPT_RECURRING, f, &n, 1, r);
}

/* The five parameters a modification can change, with their option bits. */
struct ParamKey {
    const char *key;
    int bit;
};
const ParamKey paramKeys[] = {{"queues", RSV_MOD_PARAM_QUEUES},
                              {"pre", RSV_MOD_PARAM_PRE},
                              {"pretime", RSV_MOD_PARAM_PRETIME},
                              {"post", RSV_MOD_PARAM_POST},
                              {"posttime", RSV_MOD_PARAM_POSTTIME}};
// Has to list the same bits as paramKeys: RsvEnt_updateWithMod merges parameters only when one of
// these is in the request.
const int PARAM_BITS = RSV_MOD_PARAM_QUEUES | RSV_MOD_PARAM_PRE | RSV_MOD_PARAM_PRETIME | RSV_MOD_PARAM_POST |
                       RSV_MOD_PARAM_POSTTIME;

int paramBit(const char *key) {
    for (const ParamKey &k : paramKeys)
        if (key && strcmp(key, k.key) == 0) return k.bit;
    return 0;
}

bool hasKey(const PKVP *list, const char *key) {
    for (int i = 0; list && list->param && i < list->num_params; i++)
        if (list->param[i].key && strcmp(list->param[i].key, key) == 0) return true;
    return false;
}

/* The request's parameters, then the reservation's own of the five that
 * the request leaves alone; false when memory runs out (nothing changed). */
bool mergeParams(RsvEnt *r, const PKVP *q, int qopts, int &opts) {
    PKVP merged{};
    std::vector<const param_entry *> take;
    for (int i = 0; q->param && i < q->num_params; i++)
        take.push_back(&q->param[i]);
    for (int i = 0; r->params.param && i < r->params.num_params; i++) {
        int bit = paramBit(r->params.param[i].key);
        // An own parameter survives when it is one of the five and the request does not carry its
        // bit. With queues and pre held, a request with the pre bit keeps the old queues, and pre
        // comes from the request or disappears.
        if (bit && !(qopts & bit)) take.push_back(&r->params.param[i]);
    }
    PKVP src{};
    std::vector<param_entry> flat;
    // These entries still point at texts of the request and the record, so the old list may be
    // freed only after dup_PKVPs has built the merged one.
    for (const param_entry *e : take)
        flat.push_back(*e);
    src.num_params = (int)flat.size();
    src.param = flat.empty() ? nullptr : flat.data();
    if (!dup_PKVPs(&merged, &src)) {
        free_PKVPs(&merged);
        return false;
    }
    // A bit is set for a key the request brings, cleared for one it names without bringing, and
    // otherwise left as it was.
    for (const ParamKey &k : paramKeys) {
        if (hasKey(q, k.key))
            opts |= k.bit;
        else if (qopts & k.bit)
            opts &= ~k.bit; /* the parameter is gone, and its bit with it */
    }
    free_PKVPs(&r->params);
    r->params = merged;
    return true;
}

/* A new text for *field, the old one freed; false when memory runs out. */
bool replaceText(char **field, const char *text) {
    char *copy = nullptr;
    // Copied before the old text is freed, so text may be the field's own string; a NULL text
    // leaves the field NULL.
    if (text && !(copy = rsvStrdup(text))) return false;
    free(*field);
    *field = copy;
    return true;
}

int slotsHeld(const RsvEnt *r) {
    int n = 0;
    for (int i = 0; r->alloc && i < r->numAlloc; i++)
        n += r->alloc[i].count;
    return n;
}

// Index of the host's row in r->alloc, or -1; names are compared exactly, so spelling and case
// must match.
int findHost(const RsvEnt *r, const char *host) {
    for (int i = 0; r->alloc && host && i < r->numAlloc; i++)
        if (r->alloc[i].resName && strcmp(r->alloc[i].resName, host) == 0) return i;
    return -1;
}

/* The reservation's allocations become rows (the names copied); false
 * when memory runs out, with r unchanged. */
bool replaceAllocs(RsvEnt *r, const std::vector<ResAlloc> &rows) {
    auto *v = rows.empty()
                  ? nullptr
                  : (struct ResAlloc *)rsvCalloc(rows.size(), sizeof(struct ResAlloc), "replaceAllocs");
    if (!rows.empty() && !v) return false;
    for (size_t i = 0; i < rows.size(); i++) {
        v[i] = rows[i];
        // The row's name is still borrowed, often from r->alloc itself, so it is copied before the
        // old vector goes. After success, names that callers took from the old r->alloc are
        // dangling.
        if (!(v[i].resName = rsvStrdup(rows[i].resName))) {
            // Only the first i rows own a name at this point.
            RsvEnt_freeAllocVector(&v, (int)i);
            return false;
        }
    }
    RsvEnt_freeAllocVector(&r->alloc, r->numAlloc);
    r->alloc = v;
    r->numAlloc = (int)rows.size();
    return true;
}

// Owns the candidate vector of an add request, so each return path releases it.
struct AllocVec {
    struct ResAlloc *v = nullptr;
    int n = 0;
    ~AllocVec() { RsvEnt_freeAllocVector(&v, n); }
};

// The mark of a host in the request's set, or NULL when the host is not in it or there is no set.
int *markOf(hTab *set, const char *host) {
    hEnt *e = set && set->slotPtr && host ? h_getEnt_(set, host) : nullptr;
    return e ? (int *)e->hData : nullptr;
}

// A host with a negative cluster index and no remote flag is neither own nor remote, so this is
// not the opposite of remoteHost.
bool ownHost(const rsvHostView *h) {
    return h && h->clusterIdx >= 0 && !(h->flags & RSV_HOST_REMOTE);
}

bool remoteHost(const rsvHostView *h) {
    return h && (h->flags & RSV_HOST_REMOTE);
}

void logGone(const char *fn, const char *host, const RsvEnt *r) {
    tq_syslog(LOG_ERR, "%s: host <%s> reserved by reservation <%s> no longer exists. Configuration changed?",
              fn, host, r->rsvId ? r->rsvId : "");
}

// Removes whole hosts and returns how many. The checks and the marking come first and change only
// the set's marks, so a refused request leaves the record and its cells alone.
int removeHostUnit(RsvTimeTbl *t, RsvEnt *r, const struct addRsvRequest &q, hTab *set, int which) {
    const char *fn = "RsvTimeTbl_modEntryWithRmHosts";
    tq_syslog(LOG_DEBUG, "%s: Entering... options = %d", fn, q.options);
    bool named = which & RSV_RM_NAMED, number = which & RSV_RM_NUMBER;
    bool all = which & RSV_RM_ALL, allremote = which & RSV_RM_ALLREMOTE;
    int n = number ? q.count1 : 0;
    int setSize = set && set->slotPtr ? set->numEnts : 0;
    if (number) {
        // Checked only when names alone limit the choice; "all" and "allremote" can bring in hosts
        // beyond the set.
        if (named && !all && !allremote && setSize < n) {
            tq_syslog(LOG_DEBUG, "%s: -n <%d> -m has <%d> hosts.", fn, n, setSize);
            return fail(TVQE_RSV_NOT_ENOUGH_HOSTS);
        }
        if (r->numAlloc < n) {
            tq_syslog(LOG_DEBUG, "%s: -n <%d> nReserve <%d>. Remove more than reserved", fn, n, r->numAlloc);
            return fail(TVQE_RSV_NO_HOST_LEFT);
        }
    } else if (named && all && allremote) {
        tq_syslog(LOG_DEBUG, "%s: both 'all' and 'allremote' are specified in -m. Reject request", fn);
        return fail(TVQE_RSV_NO_HOST_LEFT);
    }
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    std::vector<bool> marked((size_t)r->numAlloc, false);
    int nMarked = 0, nInSet = 0, nCounted = 0;
    bool foundOwn = false, foundRemote = false;
    // With a number the walk ends once enough hosts are marked. For 2 of h1 (in use), h2, h3 and
    // h4 it skips h1, marks h2 and h3, and never looks at h4.
    for (int i = 0; i < r->numAlloc && !(number && nMarked >= n); i++) {
        const ResAlloc &a = r->alloc[i];
        rsvHostView *h = mf && mf->getHost ? mf->getHost(a.resName) : nullptr;
        // An unknown host is logged but can still be removed by name or by number; it just cannot
        // match "all" or "allremote".
        if (!h) logGone(fn, a.resName, r);
        bool inUse = a.usedAmt > 0 || a.suspAmt > 0;
        if (!named) {
            if (inUse) {
                tq_syslog(LOG_DEBUG, "%s: skip host <%s> since it is used", fn, a.resName);
                continue;
            }
            tq_syslog(LOG_DEBUG, "%s: host <%s> can be removed", fn, a.resName);
            marked[(size_t)i] = true;
            nMarked++;
            continue;
        }
        int *mark = markOf(set, a.resName);
        if (mark) nInSet++;
        // A host named in the set counts through its mark, not through "all" or "allremote".
        bool viaAll = !mark && all && ownHost(h), viaRemote = !mark && allremote && remoteHost(h);
        foundOwn |= viaAll;
        foundRemote |= viaRemote;
        if (!mark && !viaAll && !viaRemote) {
            tq_syslog(LOG_DEBUG, "%s: skip host <%s> since it is not in -m list", fn, a.resName);
            continue;
        }
        if (mark) *mark = 2;
        nCounted++;
        if (!inUse) {
            tq_syslog(LOG_DEBUG, "%s: host <%s> is in -m list and ok to be removed", fn, a.resName);
            marked[(size_t)i] = true;
            nMarked++;
        } else if (!number) {
            // Without a number the named hosts go together or not at all, so one busy host refuses
            // the request; with a number a busy host is just passed over.
            tq_syslog(LOG_DEBUG,
                      "%s: host <%s> in -m but cannot be removed since there are running/suspend jobs on it",
                      fn, a.resName);
            return fail(TVQE_RSV_SLOTS_OCCUPIED);
        } else {
            tq_syslog(LOG_DEBUG,
                      "%s: skip host <%s> since there are running/suspend jobs on it and -n is specified", fn,
                      a.resName);
        }
    }
    tq_syslog(LOG_DEBUG, "%s: nRsvHostInAskedHostSet <%d> nRsvHostToBeRemove <%d> -n <%d>", fn, nInSet,
              nMarked, n);
    if (named && (nCounted == 0 || (!number && ((all && !foundOwn) || (allremote && !foundRemote)))))
        return fail(TVQE_RSV_NONE_OF_HOSTS);
    if (nMarked == 0) return fail(TVQE_RSV_SLOTS_OCCUPIED);
    if (nMarked < n) return fail(TVQE_RSV_NOT_ENOUGH_HOSTS);
    // A removal may not empty the reservation, even when each of its hosts is free.
    if (nMarked == r->numAlloc) return fail(TVQE_RSV_NO_HOST_LEFT);
    std::vector<ResAlloc> keep;
    for (int i = 0; i < r->numAlloc; i++)
        if (!marked[(size_t)i]) keep.push_back(r->alloc[i]);
    /* The released hosts' names must outlive the array they come from. */
    std::vector<std::string> gone;
    for (int i = 0; i < r->numAlloc; i++)
        if (marked[(size_t)i]) gone.push_back(r->alloc[i].resName);
    // The record changes first because this step can fail; the cells are released only once the
    // new rows are in place.
    if (!replaceAllocs(r, keep)) return fail(TVQE_NO_MEM);
    for (const std::string &host : gone)
        Rsv_mapOnHost(t, r, host.c_str(), ResPlannerEnt_deallocExcl, 0, 0);
    return nMarked;
}

// Removes slots and returns how many. Hosts may give up part of their share, and a host that
// reaches zero loses its row. As with whole hosts, the refusals come before the record is changed.
int removeSlots(RsvTimeTbl *t, RsvEnt *r, const struct addRsvRequest &q, hTab *set, int which) {
    const char *fn = "RsvTimeTbl_modEntryWithRmHosts";
    bool named = which & RSV_RM_NAMED, number = which & RSV_RM_NUMBER;
    bool all = which & RSV_RM_ALL, allremote = which & RSV_RM_ALLREMOTE;
    const char *id = r->rsvId ? r->rsvId : "";
    int held = slotsHeld(r);
    long amount = 0x7fffffffL; /* without a number every free slot may go */
    if (number) {
        if (q.count1 > 0 && held < q.count1) {
            tq_syslog(LOG_DEBUG, "%s: rsvId <%s> has <%d> slots while requested to remove minNumProcs <%d>",
                      fn, id, held, q.count1);
            return fail(TVQE_RSV_NOT_ENOUGH_SLOTS);
        }
        // The maximum is the goal when given, else the minimum, and it is cut to what is held:
        // with 10 slots held, a maximum of 16 becomes 10.
        amount = q.count2 > 0 ? q.count2 : q.count1;
        if (q.count2 > held) {
            tq_syslog(LOG_DEBUG, "%s: rsvId <%s> has <%d> slots while requested to remove maxNumProcs <%d>",
                      fn, id, held, q.count2);
            amount = held;
        }
        tq_syslog(LOG_DEBUG, "%s: rsvId <%s> min <%d> max <%d> nRequested <%d> nReserved <%d>", fn, id,
                  q.count1, q.count2, (int)amount, held);
    }
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    /* What the reservation holds as a whole, whichever hosts the walk below
     * reaches before the amount is used up. */
    bool anyUsed = false, rsvHasOwn = false, rsvHasRemote = false;
    for (int i = 0; i < r->numAlloc; i++) {
        const ResAlloc &a = r->alloc[i];
        if (a.usedAmt > 0 || a.suspAmt > 0) anyUsed = true;
        rsvHostView *h = mf && mf->getHost ? mf->getHost(a.resName) : nullptr;
        rsvHasOwn |= ownHost(h);
        rsvHasRemote |= remoteHost(h);
    }
    std::vector<int> taken((size_t)r->numAlloc, 0);
    long remain = amount, took = 0;
    bool namedInUse = false;
    for (int i = 0; i < r->numAlloc; i++) {
        const ResAlloc &a = r->alloc[i];
        if (number && remain <= 0) break;
        rsvHostView *h = mf && mf->getHost ? mf->getHost(a.resName) : nullptr;
        // An unknown host gives up no slots here, unlike in removeHostUnit.
        if (!h) {
            logGone(fn, a.resName, r);
            continue;
        }
        if (named) {
            if (int *mark = markOf(set, a.resName)) {
                *mark = 2;
            } else if ((ownHost(h) && !all) || (remoteHost(h) && !allremote)) {
                tq_syslog(LOG_DEBUG, "%s: skipping host <%s>, not requested", fn, a.resName);
                continue;
            }
        }
        int freeSlots = a.count - a.usedAmt - a.suspAmt;
        if (number || !named) {
            // With 8 slots, 3 used and 1 suspended, 4 are free; if 3 are still wanted, 3 are taken
            // and the walk ends at the next host.
            int take = freeSlots > 0 ? (int)(freeSlots < remain ? freeSlots : remain) : 0;
            taken[(size_t)i] = take;
            remain -= take;
            took += take;
        } else if (a.usedAmt > 0 || a.suspAmt > 0) {
            namedInUse = true;
        } else {
            taken[(size_t)i] = a.count;
            took += a.count;
        }
    }
    if (named) {
        bool anyFound = false;
        int setSize = set && set->slotPtr ? set->numEnts : 0;
        if (setSize > 0) {
            sTab cur;
            // A mark of 2 shows that the walk met at least one of the named hosts in the
            // reservation.
            for (hEnt *e = h_firstEnt_(set, &cur); e; e = h_nextEnt_(&cur))
                anyFound |= e->hData && *(int *)e->hData == 2;
        }
        /* "all" and "allremote" alone leave the set empty. */
        if ((setSize > 0 || (!all && !allremote)) && !anyFound) return fail(TVQE_RSV_NONE_OF_HOSTS);
        if ((allremote && !rsvHasRemote) || (all && !rsvHasOwn)) return fail(TVQE_RSV_NONE_OF_HOSTS);
        if (!number) {
            if (all && allremote) return fail(TVQE_RSV_NO_SLOT_LEFT);
            if (namedInUse) return fail(TVQE_RSV_SLOTS_OCCUPIED);
            if (took == 0) return fail(TVQE_RSV_NONE_OF_HOSTS);
        }
    }
    if (number) {
        // Blames running jobs when the shortfall goes with slots in use: of 8 held with 5 used,
        // asking for 6 finds 3 and fails here.
        if ((took < amount || took == 0) && anyUsed && held >= amount) return fail(TVQE_RSV_SLOTS_OCCUPIED);
        if (took == 0 || (q.count1 > 0 && took < q.count1 && held - took > 0)) {
            tq_syslog(LOG_DEBUG, "%s: Not enough processors", fn);
            return fail(TVQE_RSV_NOT_ENOUGH_SLOTS);
        }
        if (took >= held) return fail(TVQE_RSV_NO_SLOT_LEFT);
    }
    std::vector<ResAlloc> keep;
    for (int i = 0; i < r->numAlloc; i++) {
        // Working on a copy keeps the used and suspended amounts with the reduced count and leaves
        // the record untouched until the swap.
        ResAlloc a = r->alloc[i];
        a.count -= taken[(size_t)i];
        if (a.count > 0) keep.push_back(a);
    }
    // Catches the requests without a number that would take each remaining slot.
    if (keep.empty()) return fail(TVQE_RSV_NO_SLOT_LEFT);
    // Names are copied as strings because replaceAllocs frees the array they come from.
    std::vector<std::pair<std::string, int>> release;
    for (int i = 0; i < r->numAlloc; i++)
        if (taken[(size_t)i] > 0) release.emplace_back(r->alloc[i].resName, taken[(size_t)i]);
    if (!replaceAllocs(r, keep)) return fail(TVQE_NO_MEM);
    // Only the slots taken are released, so the host's remaining share stays reserved.
    for (auto &[host, n] : release)
        Rsv_mapOnHost(t, r, host.c_str(), ResPlannerEnt_decr, n, 0);
    return (int)took;
}

} // namespace

// Takes the request's settings into the record and returns the new options; without a request they
// come back unchanged, and without a record the result is 0. It works on the record alone and
// leaves the planner cells as they are.
int RsvEnt_updateWithMod(RsvEnt *r, const struct modRsvRequest *m) {
    if (!r) return 0;
    if (!m) return r->options;
    const struct addRsvRequest &q = m->req;
    int qo = q.options, o = r->options;
    if (qo & RSV_MOD_ACCESS)
        o = (o | RSV_MOD_ACCESS | (qo & 0x3)) & ~(~qo & 0x3);
    else
        o &= ~RSV_MOD_ACCESS;
    if (q.params && (qo & PARAM_BITS)) mergeParams(r, q.params, qo, o);
    // These two bits exclude each other. If a request carries both, 0x2000000 wins; if it carries
    // neither, the record keeps what it has.
    if (qo & 0x2000000)
        o = (o | 0x2000000) & ~0x1000000;
    else if (qo & 0x1000000)
        o = (o | 0x1000000) & ~0x2000000;
    if (qo & RSV_MOD_WINDOW) {
        // The duration is derived from the window and has to change with it. When the copy fails,
        // the old window, duration and option bit stay together.
        if (replaceText(&r->timeWindow, q.timeWindow ? q.timeWindow : "")) {
            r->duration = RsvTimeWindow_duration(r->timeWindow);
            o |= RSV_MOD_WINDOW;
        }
    } else {
        o &= ~RSV_MOD_WINDOW;
    }
    if (qo & RSV_MOD_OPEN)
        o = (o | RSV_MOD_OPEN | ((qo & 0x100) ? 0x100 : 0x40)) & ~((qo & 0x100) ? 0x40 : 0x100);
    else
        o &= ~RSV_MOD_OPEN;
    if (qo & RSV_MOD_DESCRIPTION) replaceText(&r->description, q.text);
    // Taken over as they stand in the request, so a bit missing there is cleared here.
    for (int bit : {0x1000, 0x2000, 0x4000})
        o = (o & ~bit) | (qo & bit);
    // The no-hosts option ends once the record has both a window and hosts.
    if ((o & RSV_OPT_NO_HOSTS) && r->timeWindow && *r->timeWindow && r->numAlloc > 0) o &= ~RSV_OPT_NO_HOSTS;
    r->options = o;
    return o;
}

// Adds hosts or slots from the candidates RsvTimeTbl_getReservableAlloc finds; 0, or -1 with
// nothing changed when they fall short of the minimum.
int RsvTimeTbl_modEntrywithAddHosts(RsvTimeTbl *t, const struct modRsvRequest *m) {
    if (!m || !t) return fail(TVQE_INTERNAL);
    RsvEnt *r = RsvTimeTbl_getEntry(t, m->s1);
    if (!r) {
        tq_syslog(LOG_DEBUG, "%s: reservation <%s> is not found", "RsvTimeTbl_modEntrywithAddHosts",
                  m->s1 ? m->s1 : "");
        return fail(TVQE_RSV_BAD_ID);
    }
    const struct addRsvRequest &q = m->req;
    // The cells are reserved in the request's window if it has one, else in the reservation's
    // current window.
    const char *window = q.timeWindow && *q.timeWindow ? q.timeWindow : r->timeWindow;
    bool hostUnit = Rsv_isHostUnit(r->options, r->rsvUnit);
    AllocVec cand;
    int total = RsvTimeTbl_getReservableAlloc(t, &q, &cand.n, &cand.v, r);
    if (total < 0) return -1;
    if (total < q.count1) return fail(hostUnit ? TVQE_RSV_NOT_ENOUGH_HOSTS : TVQE_RSV_NOT_ENOUGH_SLOTS);
    // These rows borrow their names from r->alloc until replaceAllocs has copied them.
    std::vector<ResAlloc> rows(r->alloc, r->alloc + (r->alloc ? r->numAlloc : 0));
    if (hostUnit) {
        std::vector<ResAlloc> added;
        for (int i = 0; i < cand.n && (int)added.size() < q.count1; i++)
            added.push_back({cand.v[i].resName, cand.v[i].count, 0, 0});
        rows.insert(rows.end(), added.begin(), added.end());
        if (!replaceAllocs(r, rows)) return fail(TVQE_NO_MEM);
        // The names in added belong to cand, so they are still valid after the record's old rows
        // were freed.
        for (const ResAlloc &a : added)
            if (mapWindow(t, r, a.resName, window, ResPlannerEnt_allocExcl, a.count) < 0) return -1;
        return 0;
    }
    /* The hosts that make up the minimum, and what the reservation held on
     * each before: that is released here and reserved again below with the
     * new share on top, so no host ends up reserved twice. */
    int k = 0, sum = 0;
    while (k < cand.n && sum < q.count1)
        sum += cand.v[k++].count;
    // With candidates of 4, 4 and 4 slots and a minimum of 6, the first two hosts give a sum of 8.
    // A maximum of 7 cuts that to shares of 4 and 3; without a maximum the 8 stay.
    int amount = q.count2 > 0 && q.count2 < sum ? q.count2 : sum;
    std::vector<int> former((size_t)k, 0);
    for (int i = 0; i < k; i++) {
        int at = findHost(r, cand.v[i].resName);
        if (at >= 0) former[(size_t)i] = r->alloc[at].count;
    }
    std::vector<int> share((size_t)k, 0);
    for (int i = 0, left = amount; i < k && left > 0; i++) {
        if (cand.v[i].count <= 0) continue;
        share[(size_t)i] = cand.v[i].count < left ? cand.v[i].count : left;
        left -= share[(size_t)i];
    }
    for (int i = 0; i < k; i++) {
        if (share[(size_t)i] == 0) continue;
        // The index found in r->alloc also fits rows, which began as its copy and has only been
        // appended to.
        int at = findHost(r, cand.v[i].resName);
        if (at >= 0)
            rows[(size_t)at].count = former[(size_t)i] + share[(size_t)i];
        else
            rows.push_back({cand.v[i].resName, share[(size_t)i], 0, 0});
    }
    std::vector<std::pair<std::string, int>> reserve;
    for (int i = 0; i < k; i++)
        if (share[(size_t)i] > 0) reserve.emplace_back(cand.v[i].resName, former[(size_t)i]);
    if (!replaceAllocs(r, rows)) return fail(TVQE_NO_MEM);
    for (auto &[host, before] : reserve) {
        // A host that held 3 slots and gains 4 has its 3 released and then 7 reserved. Reserving 7
        // on top of the 3 would count the old share twice.
        if (before > 0) mapWindow(t, r, host.c_str(), window, ResPlannerEnt_decr, before);
        // The row is looked up again in the new vector, where it must exist because rows was given
        // one for each host in reserve.
        int at = findHost(r, host.c_str());
        if (mapWindow(t, r, host.c_str(), window, ResPlannerEnt_incr, r->alloc[at].count) < 0) return -1;
    }
    return 0;
}

// Checks the request and hands it to removeHostUnit or removeSlots by the reservation's unit, so a
// positive result counts hosts in one case and slots in the other. The set may be NULL when no
// hosts are named.
int RsvTimeTbl_modEntryWithRmHosts(RsvTimeTbl *t, const struct modRsvRequest *m, hTab *set, int which) {
    const char *fn = "RsvTimeTbl_modEntryWithRmHosts";
    if (!m) return fail(TVQE_BAD_ARG);
    if (!t) return fail(TVQE_INTERNAL);
    RsvEnt *r = RsvTimeTbl_getEntry(t, m->s1);
    const char *id = m->s1 ? m->s1 : "";
    if (!r) {
        tq_syslog(LOG_DEBUG, "%s: rsvId <%s>  not found", fn, id);
        return fail(TVQE_RSV_BAD_ID);
    }
    if (!r->alloc || r->numAlloc <= 0) {
        // A reservation made without hosts gets a different error from one whose allocation is
        // missing.
        if (r->options & RSV_OPT_NO_HOSTS) return fail(TVQE_RSV_NONE_OF_HOSTS);
        tq_syslog(LOG_DEBUG, "%s: rsvId <%s> has no allocation", fn, id);
        return fail(TVQE_RSV_BAD_ID);
    }
    if (Rsv_isHostUnit(r->options, r->rsvUnit)) return removeHostUnit(t, r, m->req, set, which);
    return removeSlots(t, r, m->req, set, which);
}

// Files the host under its official name with a mark of 1, creating the table on first use, so two
// spellings of one host share an entry. The table stays with the caller, also after a failure.
// Missing arguments give -1 without setting tvqerrno.
int RsvMod_aHostInTab(hTab **set, const char *host) {
    if (!set || !host) return -1;
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    char *official = mf && mf->officialName ? mf->officialName(host) : nullptr;
    if (!official) return fail(TVQE_BAD_HOST);
    if (!*set) {
        *set = (hTab *)calloc(1, sizeof(hTab));
        if (!*set) {
            free(official);
            return fail(TVQE_NO_MEM);
        }
        h_initTab_(*set, 37);
    }
    int isNew = 0;
    hEnt *e = h_addEnt_(*set, official, &isNew);
    free(official);
    if (!e) return fail(TVQE_NO_MEM);
    // A host already filed keeps its mark, so naming it twice is no error.
    if (isNew || !e->hData) {
        int *mark = (int *)malloc(sizeof(int));
        if (!mark) {
            // The entry is taken out again, because removeSlots and markOf rely on the mark behind
            // an entry.
            h_rmEnt_(*set, e);
            return fail(TVQE_NO_MEM);
        }
        *mark = 1;
        e->hData = mark;
    }
    return 0;
}

// Clears the flag Rsv_chkupdRsv4NewTimeWindow raises when a host's slot count changed; other flags
// stay.
void RsvEnt_cleanModOptFlag(RsvEnt *rsv) {
    tq_syslog(LOG_DEBUG, "%s: enter...", "RsvEnt_cleanModOptFlag");
    if (rsv) rsv->modFlags &= ~RSV_MOD_REALLOC;
}

// Checks each held host against the new window and, with apply set, reserves the cells there.
// r->timeWindow is not replaced here; RsvEnt_updateWithMod does that.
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
        // The reservation's own cells go first, or it would compete with itself where the old and
        // new windows overlap. They are not put back here, neither after a check without apply nor
        // after a failure.
        Rsv_mapOnHost(t, r, host, excl ? ResPlannerEnt_deallocExcl : ResPlannerEnt_decr, c, 0);
        tq_syslog(LOG_DEBUG, "%s: clear reservation <%s> reserved slots on host <%s> in time window <%s> ",
                  fn, id, host, r->timeWindow ? r->timeWindow : "");
        struct rsvHostView *h = mf && mf->getHost ? mf->getHost(host) : nullptr;
        if (!h) {
            tq_syslog(LOG_DEBUG, "%s: failed to get hData for host <%s>", fn, host);
            return fail(TVQE_BAD_HOST);
        }
        int nFree = 0, nShared = 0, nExcl = 0;
        Rsv_getPlannerSummary(t, host, window, recurring, r, &nFree, &nShared, &nExcl);
        if (excl) {
            // A whole host can be taken only if nothing else, shared or exclusive, is reserved on
            // it in the window.
            if (nShared > 0 || nExcl > 0) {
                tq_syslog(
                    LOG_DEBUG,
                    "%s: host <%s> cannot be entirely reserved in time window <%s>: numNonExclReserved <%d> "
                    "numExclReserved <%d> numFree <%d>",
                    fn, host, window, nShared, nExcl, nFree);
                return fail(TVQE_RSV_HOST_NOT_RESERVABLE);
            }
            continue;
        }
        if (nExcl > 0) {
            tq_syslog(LOG_DEBUG, "%s: host <%s> is entirely reserved in the specified time window <%s>", fn,
                      host, window);
            return fail(TVQE_RSV_NOT_ENOUGH_SLOTS);
        }
        int most = 0;
        ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
        if (list &&
            ResPlannerList_map(list, t, host, window, recurring, ResPlannerEnt_getMaxRsv, &most, 0, r) < 0)
            return -1;
        // A system reservation does not share: one slot reserved by others in the window is enough
        // to refuse it.
        if (most > 0 && (r->options & RSV_OPT_SYSTEM)) return fail(TVQE_RSV_NOT_ENOUGH_SLOTS);
        // The highest amount reserved in the window decides. With 16 job slots and a peak of 10, a
        // share of 6 fits and one of 8 is refused.
        if (h->maxJobs - most < c) {
            tq_syslog(
                LOG_DEBUG,
                "%s: host <%s> hData.maxJobs <%d> maxRsv <%d> alloc.count <%d> , less than what I want and "
                "modification failed",
                fn, host, h->maxJobs, most, c);
            return fail(TVQE_RSV_NOT_ENOUGH_SLOTS);
        }
    }
    // Reserving waits until each host has passed, so a refusal on a later host leaves no cells
    // reserved in the new window.
    if (!apply) return 0;
    for (int i = 0; r->alloc && i < r->numAlloc; i++) {
        struct ResAlloc &a = r->alloc[i];
        if (!excl) {
            if (mapWindow(t, r, a.resName, window, ResPlannerEnt_incr, a.count) < 0) return -1;
            continue;
        }
        struct rsvHostView *h = mf && mf->getHost ? mf->getHost(a.resName) : nullptr;
        if (!h) return fail(TVQE_BAD_HOST);
        int slots = Rsv_hostSlots(h);
        if (mapWindow(t, r, a.resName, window, ResPlannerEnt_allocExcl, slots) < 0) return -1;
        // A whole-host row follows the host's present size: a row of 8 on a host that now has 12
        // slots becomes 12, and the flag records that the allocation changed.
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
