/* The helper table the reservation engine's owner installs, and the
 * reports the engine builds for it: the reservation information reply and
 * the reservation-finished member of an event record. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"

namespace {

// Holds the installed helper table and turns reservation records into two reports that own their
// memory: the information reply and the finished-reservation log. Both builders sort a record's
// users in place and then copy its texts through rsvStrdup and its arrays through rsvCalloc. In
// the reply, fillEntry runs fillHosts before fillJobs, because the jobs are counted into the host
// rows. The destroy functions release with plain free, so the calloc and strdup the owner installs
// must hand out memory that free accepts. RsvMod_init has to run before reports are built, since
// lookups through an empty table find no host, job or queue.
RsvMiscFuncs miscFuncs;

const char LOST_HOST[] = "lost_and_found";
// A job whose status has at least one of these four bits is counted on its hosts by fillJobs.
const int JOB_HOLDS_SLOTS = 0x2 | 0x4 | 0x8 | 0x10;

// An '@' in the ID marks a reservation of another cluster; a record without an ID counts as local.
bool isRemote(const RsvEnt *r) {
    return r->rsvId && strchr(r->rsvId, '@');
}

std::string joined(char **v, int n, char sep) {
    std::string s;
    for (int i = 0; v && i < n; i++) {
        if (i) s += sep;
        s += v[i] ? v[i] : "";
    }
    return s;
}

/* A queues value without the names of queues that are gone: they all stand
 * for one "lost_and_found", and repeats are dropped.  Unchanged when every
 * queue exists. */
int fixQueues(struct param_entry *pe) {
    // Other parameters pass through untouched; a queues entry without a value has nothing to
    // check.
    if (!pe->key || strcmp(pe->key, "queues") != 0 || !pe->value) return 0;
    std::vector<std::string> out;
    std::set<std::string> seen;
    bool lost = false;
    const char *s = pe->value;
    while (*s) {
        size_t n = strcspn(s, " ");
        if (n) {
            std::string w(s, n);
            // With no getQueue installed each name counts as gone.
            if (!miscFuncs.getQueue || !miscFuncs.getQueue(w.c_str())) {
                lost = true;
                w = LOST_HOST;
            }
            // The set drops repeats while the vector keeps first-seen order: with g1 and g2 gone,
            // "q1 g1 q2 g2" becomes "q1 lost_and_found q2".
            if (seen.insert(w).second) out.push_back(w);
        }
        s += n;
        s += strspn(s, " ");
    }
    if (!lost) return 0;
    std::string v;
    for (const std::string &w : out)
        v += (v.empty() ? "" : " ") + w;
    // The copy is made before the old value is freed, so running out of memory leaves the entry as
    // it was.
    char *copy = rsvStrdup(v.c_str());
    if (!copy) return TVQE_NO_MEM;
    free(pe->value);
    pe->value = copy;
    return 0;
}

int fillHosts(struct rsvInfoEnt *ent, const RsvEnt *r) {
    const char *fn = "RsvTimeTbl_ToRsvInfoReply";
    if (r->numAlloc < 1 || !r->alloc) return 0;
    ent->hosts = (struct hostRsvInfoEnt *)rsvCalloc((size_t)r->numAlloc, sizeof *ent->hosts, fn);
    if (!ent->hosts) return TVQE_NO_MEM;
    // Set only after the array exists, because RsvInfoEnt_destroy and fillJobs use it as the
    // length of hosts.
    ent->numHosts = r->numAlloc;
    for (int i = 0; i < r->numAlloc; i++) {
        const struct ResAlloc &a = r->alloc[i];
        struct hostRsvInfoEnt &h = ent->hosts[i];
        struct rsvHostView *hv = miscFuncs.getHost && a.resName ? miscFuncs.getHost(a.resName) : nullptr;
        if (hv) {
            h.host = rsvStrdup(a.resName);
            h.v[0] = hv->numSlots2;
            h.v[1] = hv->maxJobs;
        } else {
            /* a host of another cluster is not ours to know */
            h.host = rsvStrdup(isRemote(r) ? a.resName : LOST_HOST);
        }
        if (!h.host) return TVQE_NO_MEM;
        h.v[2] = a.count;
        // Slots in use include those of suspended jobs: 3 used and 2 suspended are reported as 5.
        h.v[3] = a.usedAmt + a.suspAmt;
        h.v[4] = 0;
    }
    return 0;
}

// Writes IDs and statuses into arrays of the given number of places and adds the jobs to v[4] of
// the host rows. The walk ends at the list's end or at the last place, whichever comes first, so a
// list longer than numJobs cannot overrun the arrays.
void fillJobs(struct rsvInfoEnt *ent, const RsvEnt *r, int places) {
    if (!r->jobList || places < 1) return;
    int numHosts = ent->hosts ? ent->numHosts : 0;
    int i = 0;
    for (LIST_ENTRY_T *e = r->jobList->forw; e != (LIST_ENTRY_T *)r->jobList && i < places;
         e = e->forw, i++) {
        auto *j = (struct rsvJobEnt *)e;
        ent->jobIds[i] = j->jobId;
        struct rsvJobView *jv = miscFuncs.getJob ? miscFuncs.getJob(j->jobId) : nullptr;
        if (!jv) continue;
        ent->jobFigures[i] = jv->status;
        if (!(jv->status & JOB_HOLDS_SLOTS)) continue;
        // One is added for each appearance of the host among the job's execution hosts, so a job
        // listing a host three times adds 3. Row h of ent->hosts and r->alloc[h] describe the same
        // host.
        for (int k = 0; jv->execHosts && k < jv->numExecHosts; k++) {
            for (int h = 0; h < numHosts; h++) {
                if (jv->execHosts[k] && r->alloc[h].resName &&
                    strcmp(jv->execHosts[k], r->alloc[h].resName) == 0) {
                    ent->hosts[h].v[4]++;
                    break;
                }
            }
        }
    }
}

// Fills one zeroed reply entry and stops at the first failed allocation; what was filled by then
// stays in the entry for RsvInfoReply_destroy.
int fillEntry(struct rsvInfoEnt *ent, RsvEnt *r) {
    const char *fn = "RsvTimeTbl_ToRsvInfoReply";
    if (r->users && r->numUsers > 1) qsort(r->users, (size_t)r->numUsers, sizeof *r->users, cmpString);
    ent->options = r->options;
    ent->rsvId = rsvStrdup(r->rsvId);
    ent->v3 = rsvStrdup(r->numUsers > 0 ? joined(r->users, r->numUsers, ':').c_str() : r->userName);
    if (!ent->rsvId || !ent->v3) return TVQE_NO_MEM;
    if (int rc = fillHosts(ent, r)) return rc;
    int places = r->numJobs > 0 ? r->numJobs : 0;
    if (places) {
        ent->jobIds = (int64_t *)rsvCalloc((size_t)places, sizeof *ent->jobIds, fn);
        ent->jobFigures = (int *)rsvCalloc((size_t)places, sizeof *ent->jobFigures, fn);
        if (!ent->jobIds || !ent->jobFigures) return TVQE_NO_MEM;
    }
    // A remote reservation reports no jobs, although the arrays are still filled and have to be
    // freed.
    ent->numJobs = isRemote(r) ? 0 : places;
    fillJobs(ent, r, places);
    if (!(ent->timeWindow = rsvStrdup(r->timeWindow))) return TVQE_NO_MEM;
    if (r->disabledDurations && r->disabledDurations->numEnts > 0) {
        int n = r->disabledDurations->numEnts;
        // The extra place stays NULL and ends the list for RsvInfoEnt_destroy, which has no count
        // to go by.
        ent->list = (char **)rsvCalloc((size_t)n + 1, sizeof *ent->list, fn);
        if (!ent->list) return TVQE_NO_MEM;
        int i = 0;
        for (LIST_ENTRY_T *e = r->disabledDurations->forw; e != (LIST_ENTRY_T *)r->disabledDurations && i < n;
             e = e->forw, i++) {
            auto *d = (struct rsvDisabledDuration *)e;
            if (setCalendarDayDuration(&d->first, &d->last, &ent->list[i])) return TVQE_NO_MEM;
        }
    }
    if (r->description && !(ent->v11 = rsvStrdup(r->description))) return TVQE_NO_MEM;
    if (r->nextInstance && !(ent->v13 = rsvStrdup(r->nextInstance))) return TVQE_NO_MEM;
    if (!(ent->v14 = rsvStrdup(r->creator))) return TVQE_NO_MEM;
    ent->v12 = r->state;
    // A system reservation has an empty unit; otherwise anything but "host", in either case of
    // letters, is reported as "Slot".
    const char *unit = "";
    if (!(r->options & RSV_OPT_SYSTEM))
        unit = r->rsvUnit && strcasecmp(r->rsvUnit, "host") == 0 ? "Host" : "Slot";
    if (!(ent->rsvUnit = rsvStrdup(unit))) return TVQE_NO_MEM;
    if (!(ent->params = (PKVP *)rsvCalloc(1, sizeof *ent->params, fn))) return TVQE_NO_MEM;
    if (!dup_PKVPs(ent->params, &r->params)) return TVQE_NO_MEM;
    for (int i = 0; ent->params->param && i < ent->params->num_params; i++)
        if (fixQueues(&ent->params->param[i])) return TVQE_NO_MEM;
    return 0;
}

} // namespace

void *rsvCalloc(size_t count, size_t size, const char *caller) {
    if (miscFuncs.calloc) return miscFuncs.calloc(count, size, caller);
    return calloc(count, size);
}

// NULL becomes an empty string, so a NULL result can be read as a failed allocation and not as a
// missing source.
char *rsvStrdup(const char *s) {
    if (!s) s = "";
    return miscFuncs.strdup ? miscFuncs.strdup(s) : strdup(s);
}

// The table is copied, so the caller's struct need not outlive the call; NULL keeps the installed
// one.
void RsvMod_init(const RsvMiscFuncs *funcs) {
    if (funcs) miscFuncs = *funcs;
}

RsvMiscFuncs *Rsv_getHelperFuncs(void) {
    return &miscFuncs;
}

int RsvTimeTbl_ToRsvInfoReply(hTab *idTab, struct rsvInfoReply *reply) {
    const char *fn = "RsvTimeTbl_ToRsvInfoReply";
    if (!idTab || !reply) return TVQE_INTERNAL;
    reply->numReservations = 0;
    reply->reservations = nullptr;
    int n = idTab->slotPtr ? idTab->numEnts : 0;
    if (n <= 0) return 0;
    reply->reservations = (struct rsvInfoEnt *)rsvCalloc((size_t)n, sizeof *reply->reservations, fn);
    if (!reply->reservations) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return TVQE_NO_MEM;
    }
    // The count is set before the entries are filled. They are zeroed, so after a failure halfway
    // RsvInfoReply_destroy can still walk the whole array.
    reply->numReservations = n;
    sTab cur;
    int i = 0;
    for (hEnt *e = h_firstEnt_(idTab, &cur); e && i < n; e = h_nextEnt_(&cur), i++) {
        if (!e->hData) continue;
        if (fillEntry(&reply->reservations[i], (RsvEnt *)e->hData)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
            return TVQE_NO_MEM;
        }
    }
    return 0;
}

// Frees what the entry points to, not the entry, and clears those pointers. jobIds and jobFigures
// are left to RsvInfoReply_destroy.
void RsvInfoEnt_destroy(struct rsvInfoEnt *e) {
    if (!e) {
        tq_syslog(LOG_DEBUG, "%s: input parameters are NULL", "RsvInfoEnt_destroy");
        return;
    }
    free(e->rsvId);
    free(e->v3);
    for (int i = 0; e->hosts && i < e->numHosts; i++)
        free(e->hosts[i].host);
    free(e->hosts);
    free(e->timeWindow);
    for (char **p = e->list; p && *p; p++)
        free(*p);
    free(e->list);
    free(e->v11);
    free(e->v13);
    free(e->v14);
    free(e->rsvUnit);
    if (e->params) {
        free_PKVPs(e->params);
        free(e->params);
    }
    e->rsvId = e->v3 = e->timeWindow = e->v11 = e->v13 = e->v14 = e->rsvUnit = nullptr;
    e->hosts = nullptr;
    e->numHosts = 0;
    e->list = nullptr;
    e->params = nullptr;
}

void RsvInfoReply_destroy(struct rsvInfoReply *reply) {
    if (!reply) return;
    for (int i = 0; reply->reservations && i < reply->numReservations; i++) {
        struct rsvInfoEnt &e = reply->reservations[i];
        RsvInfoEnt_destroy(&e);
        free(e.jobFigures);
        free(e.jobIds);
        e.jobFigures = nullptr;
        e.jobIds = nullptr;
    }
    free(reply->reservations);
    reply->reservations = nullptr;
    reply->numReservations = 0;
}

int fillRsvFinishLog(struct rsvFinishLog *m, RsvTimeTbl *table, const char *rsvId) {
    const char *fn = "fillRsvFinishLog";
    if (!m || !table || !rsvId || !table->idTab.slotPtr) return -1;
    hEnt *ent = h_getEnt_(&table->idTab, rsvId);
    RsvEnt *r = ent ? (RsvEnt *)ent->hData : nullptr;
    if (!r) return -1;
    // The sort puts the name logged as the owner first. The log is overwritten after this without
    // being freed, so it must not still own strings from an earlier fill.
    if (r->users && r->numUsers > 1) qsort(r->users, (size_t)r->numUsers, sizeof *r->users, cmpString);
    *m = {};
    bool ok = true;
    if (r->numAlloc > 0 && r->alloc) {
        m->alloc = (struct rsvFinishAlloc *)rsvCalloc((size_t)r->numAlloc, sizeof *m->alloc, fn);
        ok = m->alloc != nullptr;
        if (ok) m->numReses = r->numAlloc;
        for (int i = 0; ok && i < r->numAlloc; i++) {
            ok = (m->alloc[i].resName = rsvStrdup(r->alloc[i].resName)) != nullptr;
            m->alloc[i].count = r->alloc[i].count;
        }
    }
    m->rsvReqTime = r->rsvReqTime;
    m->options = r->options;
    m->uid = r->uid;
    m->rsvId = rsvStrdup(rsvId);
    m->name = rsvStrdup(r->numUsers > 0 ? r->users[0] : r->userName);
    m->timeWindow = rsvStrdup(r->timeWindow);
    m->creator = rsvStrdup(r->creator);
    m->rsvUnit = rsvStrdup(r->rsvUnit);
    if (r->numUsers > 0) m->users = rsvStrdup(joined(r->users, r->numUsers, ' ').c_str());
    // The copies above are all attempted and judged together here; freeRsvFinishLog copes with
    // those that are NULL.
    ok = ok && m->rsvId && m->name && m->timeWindow && m->creator && m->rsvUnit &&
         (r->numUsers == 0 || m->users);
    if (r->activeTime != 0) {
        time_t end = 0, now = time(nullptr);
        RsvTimeWindow_getCurrentInstance(r->timeWindow, nullptr, r->activeTime, nullptr, &end);
        // The time counted stops at the end of the instance: active at 1000 with end 4600 gives
        // 1000 at time 2000, but 3600 at time 5000. A reservation that is not active keeps 0.
        m->duration = now >= end ? end - r->activeTime : now - r->activeTime;
    }
    if (!ok) {
        freeRsvFinishLog(m);
        return -1;
    }
    return 0;
}

void freeRsvFinishLog(struct rsvFinishLog *m) {
    if (!m) return;
    for (int i = 0; m->alloc && i < m->numReses; i++)
        free(m->alloc[i].resName);
    free(m->alloc);
    m->alloc = nullptr;
    /* Only what is released is cleared: the numbers and times of the
     * record stay readable, and a second call releases nothing. */
    for (char **p : {&m->rsvId, &m->name, &m->timeWindow, &m->creator, &m->rsvUnit, &m->users}) {
        free(*p);
        *p = nullptr;
    }
}

// Matches a job list entry against the int64_t that jobId points to; a NULL on either side is no
// match and the hint is ignored.
int jobListRsvId_equal(void *entry, void *jobId, int) {
    return entry && jobId && ((struct rsvJobEnt *)entry)->jobId == *(int64_t *)jobId;
}
