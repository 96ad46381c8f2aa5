/* The reservation time table: filing, adding, removing and restoring
 * reservations with their cells, the ID counters, the status and ids
 * files, and the over-reservation checks. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"
#include "batch/tvq.resv/tvq.rsvplan.h"

namespace {

const int ID_MAX = 521;

// One set of counters for the whole process, keyed by ID prefix and shared by every reservation
// table. hData holds the last number itself, cast to a pointer, so nothing may dereference or free
// it.
hTab rsvIdTbl;

RsvEnt *rsvOf(hEnt *e) {
    return e ? (RsvEnt *)e->hData : nullptr;
}

/* A counter that cannot be kept only costs the next ID search a longer
 * walk: the search skips every ID the table holds. */
void setCounter(const char *prefix, long long n) {
    // The table is created on first use, because a counter can be set before initRsvIdTbl has run.
    // Adding a prefix that is already there gives back its entry, so the old number is
    // overwritten.
    if (!rsvIdTbl.slotPtr) h_initTab_(&rsvIdTbl, 37);
    hEnt *e = h_addEnt_(&rsvIdTbl, prefix, nullptr);
    if (e) e->hData = (int *)(intptr_t)n;
}

// Frees what the reservation points at and then the struct. It does not touch planner cells or the
// table entry, so callers give those back first.
void destroyRsv(RsvEnt *r) {
    RsvEnt_destroy(r);
    free(r);
}

/* Releases or reserves the reservation's cells on every host it holds. */
void applyAll(RsvTimeTbl *t, const RsvEnt *r, bool release, bool create) {
    // The release has to use the same kind of cell operation as the reserving did. Host-unit
    // reservations hold their hosts exclusively, the others add their count to the cells, and the
    // unit stored in the record decides which pair applies.
    bool excl = Rsv_isHostUnit(r->options, r->rsvUnit);
    for (int i = 0; r->alloc && i < r->numAlloc; i++) {
        ResCellFunc f = excl ? (release ? ResPlannerEnt_deallocExcl : ResPlannerEnt_allocExcl)
                             : (release ? ResPlannerEnt_decr : ResPlannerEnt_incr);
        Rsv_mapOnHost(t, r, r->alloc[i].resName, f, r->alloc[i].count, create);
    }
}

/* The next free ID of the prefix, its number in *num; empty when none. */
std::string freeId(RsvTimeTbl *t, const char *prefix, const char *key, int modulus, long long *num) {
    // The search starts one past the last number given out and wraps at modulus. With a counter of
    // 41 and a modulus of 100 it tries 42 first, then 43 and so on through 99, 0 and up to 41.
    // Without a counter it starts at 0. The key is separate from the prefix because system IDs
    // keep their counter under another name.
    hEnt *e = rsvIdTbl.slotPtr ? h_getEnt_(&rsvIdTbl, key) : nullptr;
    long long n = e ? ((long long)(intptr_t)e->hData + 1) % modulus : 0;
    // The remainder of a negative counter is negative, for example -4 for a stored -5, and would
    // put a minus sign into the ID.
    if (n < 0) n = 0;
    for (int i = 0; i < modulus; i++, n = (n + 1) % modulus) {
        char id[ID_MAX + 1];
        snprintf(id, sizeof id, "%s#%d", prefix, (int)n);
        if (!RsvTimeTbl_getEntry(t, id)) {
            *num = n;
            return id;
        }
    }
    // After modulus tries all numbers are taken; RsvTimeTbl_addEntry turns the empty ID into
    // TVQE_RSVID_LIMIT.
    return "";
}

// Takes over the half-built reservation, which may be null, and returns null so that callers can
// return the result directly. The reservation must not be filed in idTab yet, or the table would
// keep a dangling pointer.
RsvEnt *failAdd(RsvEnt *r, int code) {
    if (r) destroyRsv(r);
    tvqerrno = code;
    return nullptr;
}

// Writes the version, the number of counters and then one counter per line, the layout that
// initRsvIdTbl reads back. The blank after each newline lands at the start of the next line, where
// the reader's sscanf skips it.
void writeIds(const char *path) {
    FILE *fp = *path ? fopen(path, "w") : nullptr;
    if (!fp) {
        tq_syslog(LOG_ERR, "%s: failed to open %s for writing", "RsvTimeTbl_logId", path);
        return;
    }
    fprintf(fp, "%s\n", RSV_VERSION);
    fprintf(fp, "%d\n", rsvIdTbl.slotPtr ? rsvIdTbl.numEnts : 0);
    if (rsvIdTbl.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&rsvIdTbl, &cur); e; e = h_nextEnt_(&cur))
            fprintf(fp, "%s %d \n ", e->keyname, (int)(intptr_t)e->hData);
    }
    fclose(fp);
}

} // namespace

// Returns -1 for an unknown prefix, since 0 is a valid counter: it is the first number given out.
long long Rsv_idCounter(const char *prefix) {
    hEnt *e = rsvIdTbl.slotPtr && prefix ? h_getEnt_(&rsvIdTbl, prefix) : nullptr;
    return e ? (long long)(intptr_t)e->hData : -1;
}

// The values are plain numbers and not allocations, so the table must leave them alone when it is
// freed.
void Rsv_clearIdTbl(void) {
    if (rsvIdTbl.slotPtr) h_freeTab_(&rsvIdTbl, HTAB_KEEP_DATA);
}

// Returns an empty table that the caller frees with RsvTimeTbl_free, or null with tvqerrno set. A
// null statusFile is kept as an empty path, which RsvTimeTbl_logStat reports as an error instead
// of writing.
RsvTimeTbl *RsvTimeTbl_new(const char *statusFile) {
    auto *t = (RsvTimeTbl *)rsvCalloc(1, sizeof(RsvTimeTbl), "RsvTimeTbl_new");
    if (!t) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    h_initTab_(&t->idTab, 37);
    h_initTab_(&t->hostTab, 37);
    t->statusFile = rsvStrdup(statusFile ? statusFile : "");
    t->idsFile = tq_onNoMemory(
        [&] {
            std::string ids;
            if (statusFile) {
                std::string s = statusFile;
                // The ids path swaps the text after the last dot: "rsv.status" becomes "rsv.ids".
                // A name without a dot gives an empty path, for which writeIds logs an error.
                size_t dot = s.rfind('.');
                if (dot != std::string::npos) ids = s.substr(0, dot + 1) + "ids";
            }
            return rsvStrdup(ids.c_str());
        },
        [] { return (char *)nullptr; });
    // The free copes with a half-filled table: both hash tables are set up by now, and freeing a
    // null path does nothing.
    if (!t->statusFile || !t->idsFile) {
        RsvTimeTbl_free(t);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    return t;
}

namespace {

/* Frees a table whose reservations go through release. */
void freeTable(RsvTimeTbl *t, void (*release)(RsvEnt *)) {
    // The release function decides how deep the freeing goes, since real tables own their
    // reservations and trial tables hold flat copies. The data is released in the walk, so the
    // hash tables themselves are then freed with HTAB_KEEP_DATA to avoid a second free.
    if (!t) return;
    if (t->idTab.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&t->idTab, &cur); e; e = h_nextEnt_(&cur))
            release(rsvOf(e));
        h_freeTab_(&t->idTab, HTAB_KEEP_DATA);
    }
    if (t->hostTab.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&t->hostTab, &cur); e; e = h_nextEnt_(&cur))
            freePlanner((ResPlannerList *)e->hData);
        h_freeTab_(&t->hostTab, HTAB_KEEP_DATA);
    }
    free(t->statusFile);
    free(t->idsFile);
    free(t);
}

/* A trial copy shares everything it points at with its original. */
void freeFlatCopy(RsvEnt *r) {
    free(r);
}

} // namespace

// For tables that own their reservations. A table filled by Rsv_dupTimeTbl4CurrRsv goes through
// RsvTimeTbl_freeTmpTable instead, or the strings of the originals would be freed with it.
void RsvTimeTbl_free(RsvTimeTbl *t) {
    freeTable(t, destroyRsv);
}

// The result still belongs to the table and is valid until the entry is removed or replaced or the
// table is freed.
RsvEnt *RsvTimeTbl_getEntry(RsvTimeTbl *t, const char *id) {
    if (!t || !id || !t->idTab.slotPtr) return nullptr;
    return rsvOf(h_getEnt_(&t->idTab, id));
}

// Picks hosts, builds the record, finds an ID, shares out the slots, reserves the cells and files
// the record, in that order, so that a failure before the cells needs no more than freeing the
// record. On success the table owns the returned reservation; on failure the result is null.
RsvEnt *RsvTimeTbl_addEntry(RsvTimeTbl *t, const struct addRsvRequest *q, const char *creator, int uid) {
    if (!t || !q) {
        tvqerrno = TVQE_INTERNAL;
        return nullptr;
    }
    bool system = q->options & RSV_OPT_SYSTEM;
    bool unitHost = Rsv_isHostUnit(q->options, q->v11);
    bool withHosts = !(q->options & RSV_OPT_NO_HOSTS);
    int minProcs = q->count1, maxProcs = q->count2;
    struct ResAlloc *cand = nullptr;
    int nCand = 0, total = 0;
    if (withHosts) {
        total = RsvTimeTbl_getReservableAlloc(t, q, &nCand, &cand, nullptr);
        if (total < 0) return nullptr;
        // A total of zero is refused even when the request names no minimum, because a reservation
        // with hosts must hold at least one.
        if (total == 0 || total < minProcs) {
            RsvEnt_freeAllocVector(&cand, nCand);
            return failAdd(nullptr, unitHost ? TVQE_RSV_NOT_ENOUGH_HOSTS : TVQE_RSV_NOT_ENOUGH_SLOTS);
        }
        // A system reservation takes everything on offer: with both limits at the total, the loops
        // below run through the candidates to the end.
        if (system) minProcs = maxProcs = total;
    }
    // Holds the addresses of the vector and its count, so the candidates are freed on every return
    // from here on. The reservation therefore needs its own copies of the host names.
    struct Cleanup {
        struct ResAlloc **v;
        int *n;
        ~Cleanup() { RsvEnt_freeAllocVector(v, *n); }
    } cleanup{&cand, &nCand};

    RsvEnt *r = RsvEnt_new(q->options, "", q->timeWindow ? q->timeWindow : "");
    if (!r) return failAdd(nullptr, TVQE_NO_MEM);
    r->uid = uid;
    snprintf(r->creator, sizeof r->creator, "%s", creator ? creator : "");
    r->state = RSV_STATE_NEW;
    if (!(r->rsvUnit = rsvStrdup(q->v11 ? q->v11 : ""))) return failAdd(r, TVQE_NO_MEM);
    if (RsvEnt_setUser(t, q->name, nullptr, r) != 0) return failAdd(r, TVQE_RSVID_LIMIT);

    std::string id;
    long long num = 0;
    const char *counterKey = nullptr;
    // A given name is used as the ID unchanged. counterKey stays null, so no counter moves for it.
    if ((q->options & RSV_OPT_NAMED) && q->rsvName && *q->rsvName) {
        id = q->rsvName;
    } else if (system || (creator && *creator)) {
        // Generated system IDs read system#0, system#1 and so on, while their counter is filed
        // under "-".
        const char *prefix = system ? "system" : creator;
        counterKey = system ? "-" : creator;
        int modulus = 100000;
        if (system) {
            RsvMiscFuncs *mf = Rsv_getHelperFuncs();
            modulus = mf && mf->userLimit ? mf->userLimit() : 0;
            // A missing hook gives 0, which lands here too: limits outside 1 to 10000 fall back to
            // 100 numbers.
            if (modulus < 1 || modulus > 10000) modulus = 100;
        }
        id = freeId(t, prefix, counterKey, modulus, &num);
    }
    // Also reached when the request has neither a name nor a creator and is not a system one,
    // since no ID is built then.
    if (id.empty()) return failAdd(r, TVQE_RSVID_LIMIT);
    if (!(r->rsvId = rsvStrdup(id.c_str()))) return failAdd(r, TVQE_NO_MEM);

    if (withHosts) {
        // nCand is the upper bound: both ways of filling the array take at most one element per
        // candidate.
        auto *a = (struct ResAlloc *)rsvCalloc((size_t)nCand, sizeof(struct ResAlloc), "RsvTimeTbl_addEntry");
        if (!a) return failAdd(r, TVQE_NO_MEM);
        int n = 0;
        // Whole hosts are taken in candidate order until minProcs of them are held, each with the
        // full count of its candidate.
        if (unitHost) {
            for (int i = 0; i < nCand && n < minProcs; i++, n++)
                a[n] = {rsvStrdup(cand[i].resName), cand[i].count, 0, 0};
        } else {
            // Takes as few hosts, in order, as reach the minimum; the maximum just caps the amount
            // and draws in no further host. With candidates of 4, 4 and 4 slots, a minimum of 6
            // and a maximum of 7, two hosts give a sum of 8, the amount becomes 7 and the shares
            // are 4 and 3. Without a maximum the shares are 4 and 4.
            int sum = 0, k = 0;
            while (k < nCand && sum < minProcs)
                sum += cand[k++].count;
            int amount = maxProcs > 0 && maxProcs < sum ? maxProcs : sum;
            for (int i = 0; i < k && amount > 0; i++) {
                if (cand[i].count <= 0) continue;
                int share = cand[i].count < amount ? cand[i].count : amount;
                a[n++] = {rsvStrdup(cand[i].resName), share, 0, 0};
                amount -= share;
            }
        }
        // The array is attached before its names are checked, so that failAdd also frees the names
        // that were copied.
        r->alloc = a;
        r->numAlloc = n;
        for (int i = 0; i < n; i++)
            if (!a[i].resName) return failAdd(r, TVQE_NO_MEM);
    }
    if (q->text && *q->text && !(r->description = rsvStrdup(q->text))) return failAdd(r, TVQE_NO_MEM);
    if (q->params) {
        free_PKVPs(&r->params);
        if (!dup_PKVPs(&r->params, q->params)) return failAdd(r, TVQE_NO_MEM);
    }
    if (withHosts) {
        /* Reserve last, once nothing else can fail. */
        int all = r->numAlloc;
        for (int i = 0; i < all; i++) {
            ResCellFunc f = unitHost ? ResPlannerEnt_allocExcl : ResPlannerEnt_incr;
            if (Rsv_mapOnHost(t, r, r->alloc[i].resName, f, r->alloc[i].count, 1) < 0) {
                // applyAll walks numAlloc elements, so the count is cut to those already reserved:
                // a failure at index 2 gives back 0 and 1. The full count is restored before the
                // record is destroyed, so that the remaining names are freed too.
                r->numAlloc = i; /* give back what was reserved */
                applyAll(t, r, true, false);
                r->numAlloc = all;
                return failAdd(r, TVQE_NO_MEM);
            }
        }
    }
    hEnt *e = h_addEnt_(&t->idTab, r->rsvId, nullptr);
    if (!e) {
        if (withHosts) applyAll(t, r, true, false);
        return failAdd(r, TVQE_NO_MEM);
    }
    e->hData = (int *)r;
    // The counter moves once the reservation is filed, so a failed request uses up no number.
    if (counterKey) setCounter(counterKey, num);
    RsvTimeTbl_logStat(t);
    return r;
}

// The cells go first, while the record still says which hosts and counts it holds. The id is not
// read after the record is destroyed, so a caller may pass the reservation's own rsvId.
int RsvTimeTbl_removeEntry(RsvTimeTbl *t, const char *id) {
    hEnt *e = t && id && t->idTab.slotPtr ? h_getEnt_(&t->idTab, id) : nullptr;
    if (!e || !e->hData) return TVQE_BAD_RSVID;
    RsvEnt *r = rsvOf(e);
    applyAll(t, r, true, false);
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (mf && mf->idNames) RsvTimeTbl_removeNameEntry(mf->idNames(), id);
    h_rmEnt_(&t->idTab, e);
    destroyRsv(r);
    RsvTimeTbl_logStat(t);
    return 0;
}

// Puts an already built reservation back with its cells. The table takes it over if it has an ID
// and either holds hosts or is marked RSV_OPT_NO_HOSTS; otherwise it stays the caller's. Neither
// file is written.
void RsvTimeTbl_restoreEntry(RsvTimeTbl *t, RsvEnt *r) {
    const char *fn = "RsvTimeTbl_restoreEntry";
    if (!t || !r) {
        tq_syslog(LOG_DEBUG, "%s: input parameters are NULL", fn);
        return;
    }
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (Rsv_isHostUnit(r->options, r->rsvUnit) && mf && mf->getHost) {
        for (int i = 0; r->alloc && i < r->numAlloc; i++) {
            struct ResAlloc &a = r->alloc[i];
            struct rsvHostView *h = mf->getHost(a.resName);
            // A host that the hook does not know keeps its recorded count, so its cells are still
            // reserved.
            int slots = h ? Rsv_hostSlots(h) : a.count;
            if (slots != a.count) {
                tq_syslog(
                    LOG_DEBUG,
                    "%s: host <%s> MXJ changed. Update AR <%s> alloc on this host from <%d> slots to new "
                    "number <%d>",
                    fn, a.resName, r->rsvId ? r->rsvId : "", a.count, slots);
                // The record changes before the cells are reserved, so that a later release gives
                // back the same number of slots.
                a.count = slots;
            }
            Rsv_mapOnHost(t, r, a.resName, ResPlannerEnt_allocExcl, a.count, 1);
        }
    } else {
        for (int i = 0; r->alloc && i < r->numAlloc; i++)
            Rsv_mapOnHost(t, r, r->alloc[i].resName, ResPlannerEnt_incr, r->alloc[i].count, 1);
    }
    if (r->rsvId && (r->numAlloc > 0 || (r->options & RSV_OPT_NO_HOSTS))) {
        if (!t->idTab.slotPtr) h_initTab_(&t->idTab, 37);
        hEnt *e = h_addEnt_(&t->idTab, r->rsvId, nullptr);
        if (!e) {
            /* Not filed: the cells go back and the reservation stays the
             * caller's, as one without allocations does. */
            applyAll(t, r, true, false);
            tvqerrno = TVQE_NO_MEM;
            return;
        }
        e->hData = (int *)r;
    }
    // Brings the counter in line with the restored ID: "alice#17" sets alice to 17, and the next
    // search starts at 18. The last one restored counts, not the highest.
    if (const char *hash = r->rsvId ? strchr(r->rsvId, '#') : nullptr) {
        std::string prefix(r->rsvId, (size_t)(hash - r->rsvId));
        char *end = nullptr;
        long long n = strtoll(hash + 1, &end, 10);
        // Requires a number that runs to the end of the ID; with further text behind it, as in
        // "alice#17@x", the counter is left alone.
        if (end != hash + 1 && *end == '\0') setCounter(prefix.c_str(), n);
    }
}

// Swaps the record alone: cells, counters and files stay as they are, and the entry keeps its key
// whatever rsvId the new record has. On 0 the table owns r and the old record is gone; on -1 r
// remains the caller's.
int RsvTimeTbl_replaceEntry(RsvTimeTbl *t, const char *id, RsvEnt *r) {
    hEnt *e = t && id && t->idTab.slotPtr ? h_getEnt_(&t->idTab, id) : nullptr;
    if (!e) return -1;
    RsvEnt *old = rsvOf(e);
    e->hData = (int *)r;
    if (old && old != r) destroyRsv(old);
    return 0;
}

void RsvTimeTbl_addNameEntry(hTab *names, const char *id) {
    if (!names || !id) return;
    if (!names->slotPtr) h_initTab_(names, 37);
    int isNew = 0;
    hEnt *e = h_addEnt_(names, id, &isNew);
    // An entry that already has a record is kept, because its job count would be lost with a fresh
    // one.
    if (!e || (!isNew && e->hData)) return;
    RsvEnt *p = RsvEnt_new(RSV_OPT_NAMED, id, "");
    if (!p) return;
    free(p->rsvId);
    p->rsvId = rsvStrdup(id);
    e->hData = (int *)p;
}

// An entry that still counts jobs stays and the call returns 0 all the same. An empty table is
// also a success, while a filled table without the name gives TVQE_BAD_RSVID.
int RsvTimeTbl_removeNameEntry(hTab *names, const char *id) {
    if (!names || !id || !names->slotPtr || h_TabEmpty_(names)) return 0;
    hEnt *e = h_getEnt_(names, id);
    if (!e) return TVQE_BAD_RSVID;
    RsvEnt *p = rsvOf(e);
    if (p && p->numJobs != 0) return 0;
    tq_syslog(LOG_DEBUG, "%s: remove rsvId <%s> from rsvNameTbl", "RsvTimeTbl_removeNameEntry", id);
    h_rmEnt_(names, e);
    if (p) destroyRsv(p);
    return 0;
}

// Rewrites both files in full from memory, so it is called after each change to be kept. The ids
// file is reached after the status file could be opened.
void RsvTimeTbl_logStat(RsvTimeTbl *t) {
    const char *fn = "RsvTimeTbl_logStat";
    if (!t) return;
    if (getBatchEstimatorMode() == 1) {
        tq_syslog(LOG_DEBUG, "%s: disable rsv log in TAV estimator", fn);
        return;
    }
    /* A table without a status path cannot be kept across a restart:
     * that is worth the same error as a file that cannot be opened. */
    FILE *fp = t->statusFile && *t->statusFile ? fopen(t->statusFile, "w") : nullptr;
    if (!fp) {
        tq_syslog(LOG_ERR, "%s: failed to open %s for writing", fn, t->statusFile ? t->statusFile : "");
        return;
    }
    if (t->idTab.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&t->idTab, &cur); e; e = h_nextEnt_(&cur)) {
            RsvEnt *r = rsvOf(e);
            /* Reservations of other clusters are theirs to keep. */
            if (!r || (r->rsvId && strchr(r->rsvId, '@'))) continue;
            char *line = RsvEnt_ToString(r);
            if (!line) continue;
            fprintf(fp, "%s\n", line);
            // Flushing per record hands the finished lines to the system even if the process dies
            // during the walk.
            fflush(fp);
            free(line);
        }
    }
    fclose(fp);
    if (getBatchEstimatorMode() == 1) return;
    writeIds(t->idsFile ? t->idsFile : "");
}

void initRsvIdTbl(const char *path) {
    const char *fn = "initRsvIdTbl";
    if (!rsvIdTbl.slotPtr) h_initTab_(&rsvIdTbl, 37);
    if (!path) return;
    FILE *fp = fopen(path, "r");
    if (!fp) {
        if (errno == ENOENT)
            tq_syslog(LOG_INFO,
                      "%s: %s file doesn't exist, no advance reservation configuration found for now", fn,
                      path);
        else if (errno == EACCES)
            tq_syslog(LOG_ERR, "%s: failed to open <%s> for reading: ", fn, path);
        return;
    }
    char line[2048];
    int count = 0;
    // The first line is the version and is overwritten unread; the second gives the number of
    // counters. If either is missing, count stays 0 and nothing is loaded.
    if (fgets(line, sizeof line, fp) && fgets(line, sizeof line, fp)) count = atoi(line);
    for (int i = 0, lineNo = 3; i < count && fgets(line, sizeof line, fp); i++, lineNo++) {
        char name[2048];
        int n = 0;
        if (sscanf(line, "%2047s %d", name, &n) == 2) {
            setCounter(name, n);
            continue;
        }
        line[strcspn(line, "\n")] = '\0';
        tq_syslog(LOG_ERR, "%s: failed to convert line %d <%s>, skip the line", fn, lineNo, line);
    }
    fclose(fp);
}

void setRsvActive(RsvTimeTbl *t, RsvEnt *r) {
    if (!r) return;
    r->state = RSV_STATE_ACTIVE;
    // Repeated calls keep the first activation time and leave the files alone.
    if (r->activeTime == 0) {
        r->activeTime = time(nullptr);
        RsvTimeTbl_logStat(t);
    }
}

// Clearing activeTime lets the next setRsvActive record a new start. The files are rewritten just
// when there was a time to clear.
void setRsvInactive(RsvTimeTbl *t, RsvEnt *r) {
    if (!r) return;
    r->state = RSV_STATE_INACTIVE;
    if (r->activeTime != 0) {
        r->activeTime = 0;
        RsvTimeTbl_logStat(t);
    }
}

void RsvTimeTbl_checkHost(RsvTimeTbl *t, const char *host) {
    const char *fn = "RsvTimeTbl_checkHost";
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (!t || !host || !mf || !mf->getHost) return;
    struct rsvHostView *h = mf->getHost(host);
    if (!h) return;
    hEnt *e = t->hostTab.slotPtr ? h_getEnt_(&t->hostTab, host) : nullptr;
    if (!e || !e->hData) return;
    ResPlannerList *list = (ResPlannerList *)e->hData;
    int most = 0;
    // The map visits the list's cells over the whole week and leaves the highest reserved number
    // in most. That peak is compared with the host's job limit below, and a peak equal to the
    // limit is accepted.
    ResPlannerList_map(list, t, host, "0:0:0-6:24:0", 1, ResPlannerEnt_getMaxRsv, &most, 0, nullptr);
    if (h->maxJobs >= most) return;
    if (!h->available)
        tq_syslog(
            LOG_WARNING,
            "%s: More slots reserved in advance reservation than are available because the host <%s> status "
            "is UNAVAIL. Current MXJ is <%d> and the number of reserved slots is <%d> \n",
            fn, host, h->maxJobs, most);
    else
        tq_syslog(
            LOG_WARNING,
            "%s: host <%s> has been over-reserved by advance reservations, some jobs may not be able to "
            "start.  Use jbookings(1) command to check the reservations\n",
            fn, host);
}

// Reports and changes nothing. The first walk looks for reserved hosts that no longer exist, the
// second compares the peak of each host with a planner list against its limit.
void RsvTimeTbl_checkEntries(RsvTimeTbl *t) {
    const char *fn = "RsvTimeTbl_checkEntries";
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (!t || !mf || !mf->getHost) return;
    if (t->idTab.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&t->idTab, &cur); e; e = h_nextEnt_(&cur)) {
            RsvEnt *r = rsvOf(e);
            for (int i = 0; r && r->alloc && i < r->numAlloc; i++)
                if (!mf->getHost(r->alloc[i].resName))
                    tq_syslog(LOG_ERR,
                              "%s: host <%s> reserved by reservation <%s> not longer exists. Configuration "
                              "changed?",
                              fn, r->alloc[i].resName, r->rsvId ? r->rsvId : "");
        }
    }
    if (t->hostTab.slotPtr) {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&t->hostTab, &cur); e; e = h_nextEnt_(&cur))
            RsvTimeTbl_checkHost(t, e->keyname);
    }
}

struct rsvJobView *setJobRsvInActive(int64_t jobId, int which) {
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    struct rsvJobView *j = mf && mf->getJob ? mf->getJob(jobId) : nullptr;
    // Any value of which other than 0 sets the second flag. Flags are added, so one set earlier
    // stays.
    if (j) j->rsvFlags |= which == 0 ? RSV_JOB_INACTIVE_0 : RSV_JOB_INACTIVE_1;
    return j;
}

namespace {

// Copies the struct, then clears the links, which would still point into the source list, and
// gives the copy its own name, since it is freed separately from the source.
LIST_ENTRY_T *dupPlanner(LIST_ENTRY_T *e) {
    auto *p = (ResPlanner *)rsvCalloc(1, sizeof(ResPlanner), "dupPlanner");
    if (!p) return nullptr;
    *p = *(ResPlanner *)e;
    p->forw = p->back = nullptr;
    if (!(p->name = rsvStrdup(((ResPlanner *)e)->name ? ((ResPlanner *)e)->name : ""))) {
        free(p);
        return nullptr;
    }
    return (LIST_ENTRY_T *)p;
}

void destroyPlannerCopy(LIST_ENTRY_T *e) {
    freePlanner_t((ResPlanner *)e);
}

} // namespace

// Adds a trial copy of one reservation and the planner lists of its hosts to x. On -1 after the
// copy is filed, x holds what was built so far, and RsvTimeTbl_freeTmpTable clears it up.
int Rsv_dupTimeTbl4CurrRsv(RsvTimeTbl *t, const RsvEnt *r, RsvTimeTbl *x) {
    const char *fn = "Rsv_dupTimeTbl4CurrRsv";
    if (!t || !r || !x || !r->rsvId) return -1;
    if (!x->idTab.slotPtr) h_initTab_(&x->idTab, 37);
    if (!x->hostTab.slotPtr) h_initTab_(&x->hostTab, 37);
    if (h_getEnt_(&x->idTab, r->rsvId)) {
        tq_syslog(LOG_DEBUG, "%s: The rsvID <%s> is already in duplicated TimeTable", fn, r->rsvId);
        return -1;
    }
    // The copy is flat: its strings and arrays are still those of r, so r must outlive x.
    auto *copy = (RsvEnt *)rsvCalloc(1, sizeof(RsvEnt), fn);
    if (!copy) return -1;
    *copy = *r;
    hEnt *e = h_addEnt_(&x->idTab, r->rsvId, nullptr);
    if (!e) {
        free(copy);
        return -1;
    }
    e->hData = (int *)copy;
    for (int i = 0; r->alloc && i < r->numAlloc; i++) {
        const char *host = r->alloc[i].resName;
        if (!host) continue;
        ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
        if (!list) return -1;
        // This trims the list of the real table t, not the copy, so t changes as well.
        ResPlannerList_trimOutdatedPlanners(list);
        // A host that x already has, from this reservation or an earlier one, ends the copying;
        // two lists for one host cannot be filed.
        if (h_getEnt_(&x->hostTab, host)) return -1;
        ResPlannerList *dup = listDup_Custom(list, dupPlanner, destroyPlannerCopy);
        if (!dup) {
            tq_syslog(LOG_DEBUG, "%s: cannot duplicate the planner list of  <%s>", fn, host);
            return -1;
        }
        hEnt *he = h_addEnt_(&x->hostTab, host, nullptr);
        if (!he) {
            tq_syslog(LOG_DEBUG, "%s: cannot duplicate the planner list of  <%s>", fn, host);
            freePlanner(dup);
            return -1;
        }
        he->hData = (int *)dup;
    }
    return 0;
}

// Frees the flat copies without their strings, the duplicated planner lists in full, and x itself,
// which must therefore be a heap allocation.
void RsvTimeTbl_freeTmpTable(RsvTimeTbl *x) {
    freeTable(x, freeFlatCopy);
}
