/* Readers and writers of the reservation and attribute records (see
 * tvq.evattr.h). */
#include "batch/tvq.log/tvq.evattr.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::Out;

namespace {

/* Shortest text of one allocation on a line: "" and a count. */
constexpr size_t kMinAlloc = 5;

int rsvFinish(Body &b, struct rsvFinishLog *l) {
    int reqTime, duration;
    if (!b.ints({&reqTime, &l->options, &l->uid}, "First 3 fields: rsvReqTime options uid")) return b.err();
    l->rsvReqTime = (time_t)reqTime;
    if (!b.dup(&l->rsvId, "rsvId") || !b.dup(&l->name, "name") || !b.dup(&l->timeWindow, "timeWindow") ||
        !b.dup(&l->creator, "creator") || !b.ints({&duration, &l->numReses}, "duration numReses"))
        return b.err();
    l->duration = (time_t)duration;
    int n = l->numReses;
    /* A count the line cannot hold would only size an allocation. */
    if (n < 0 || (size_t)n > b.left() / kMinAlloc) {
        tvqlog::appendDetail(" offset[%d:1]: duration numReses", b.offset());
        l->numReses = 0;
        return TVQE_EVENT_FORMAT;
    }
    if (n > 0) {
        l->alloc = static_cast<struct rsvFinishAlloc *>(calloc((size_t)n, sizeof *l->alloc));
        if (l->alloc == nullptr) return TVQE_EVENT_FORMAT;
    }
    for (int i = 0; i < n; i++) {
        std::string count = tvqlog::indexedName("alloc[%d].count", i);
        if (!b.dup(&l->alloc[i].resName, "resName") || !b.i32(&l->alloc[i].count, count.c_str()))
            return b.err();
    }
    if (versionAtLeast(9.13)) {
        if (!b.dup(&l->rsvUnit, "rsvUnit") || !b.dup(&l->users, "users")) return b.err();
        return 0;
    }
    if (tvqlog::dupText(&l->rsvUnit, "") != 0 || tvqlog::dupText(&l->users, l->name) != 0) return TVQE_NO_MEM;
    return 0;
}

/* n quoted names when n is above 0 and the array is there. */
void putList(Out &o, int n, char *const *list) {
    o.i32(n);
    if (n <= 0) return;
    if (list == nullptr) {
        o.sub(TVQE_SYS_CALL);
        return;
    }
    for (int i = 0; i < n; i++)
        o.str(list[i]);
}

bool list(Body &b, int *num, char ***names, const char *countName, const char *elem) {
    int n;
    return b.count(&n, countName, tvqlog::kMinString) && tvqlog::nameList(b, n, num, names, elem);
}

int attrEntry(Body &b, struct attrInfoEntry *e) {
    if (!b.dup(&e->user, "user") || !list(b, &e->attrNum, &e->attrs, "attrNum", "attrs") ||
        !list(b, &e->hostNum, &e->hosts, "hostNum", "hosts") || !b.dup(&e->desc, "desc"))
        return b.err();
    return 0;
}

/* Shortest text of one user entry: two "" and a count. */
constexpr int kMinUser = 8;

int attrInfo(Body &b, struct attrInfoLog *l) {
    int ttl, n;
    if (!b.dup(&l->attrName, "attrName")) return b.err();
    b.startScan();
    bool ok = b.i32(&ttl, "ttl uNum") && b.count(&n, "ttl uNum", kMinUser);
    b.endScan();
    if (!ok) return b.err();
    l->ttl = (time_t)ttl;
    if (!b.array(&l->uHostInfos, n)) return b.err();
    for (int i = 0; i < n; i++) {
        struct _attrUserHostInfo *u = &l->uHostInfos[i];
        l->uNum = i + 1;
        if (!b.dup(&u->creator, "creator") || !b.dup(&u->desc, "desc") ||
            !list(b, &u->hostNum, &u->hosts, "hostNum", "hosts"))
            return b.err();
    }
    return 0;
}

} // namespace

int writeRsvFinish(FILE *fp, const struct rsvFinishLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.time32(l->rsvReqTime).i32(l->options).i32(l->uid);
    o.str(l->rsvId).str(l->name).str(l->timeWindow).str(l->creator);
    int n = l->numReses > 0 && l->alloc != nullptr ? l->numReses : 0;
    o.time32(l->duration).i32(n);
    for (int i = 0; i < n; i++)
        o.str(l->alloc[i].resName).i32(l->alloc[i].count);
    o.str(l->rsvUnit).str(l->users);
    return o.end();
}

int readRsvFinish(const char *body, struct rsvFinishLog *log) {
    if (body == nullptr || log == nullptr) return TVQE_SYS_CALL;
    return tvqlog::readMember(body, log, [&](Body &b) { return rsvFinish(b, log); });
}

int logAttrInfoEntry(FILE *fp, const struct attrInfoEntry *e) {
    if (fp == nullptr || e == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.str(e->user);
    putList(o, e->attrNum, e->attrs);
    putList(o, e->hostNum, e->hosts);
    o.str(e->desc);
    return o.end();
}

int readAttrInfoEntry(const char *body, struct attrInfoEntry *entry) {
    return tvqlog::readMember(body, entry, [&](Body &b) { return attrEntry(b, entry); });
}

int writeAttrInfoLog(FILE *fp, const struct attrInfoLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int n = l->uNum > 0 && l->uHostInfos != nullptr ? l->uNum : 0;
    o.str(l->attrName).time32(l->ttl).i32(n);
    for (int i = 0; i < n; i++) {
        const struct _attrUserHostInfo &u = l->uHostInfos[i];
        o.str(u.creator).str(u.desc);
        putList(o, u.hostNum, u.hosts);
    }
    return o.end();
}

int readAttrInfoLog(const char *body, struct attrInfoLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return attrInfo(b, log); });
}

void freeAttrInfoEntry(struct attrInfoEntry *e) {
    if (e == nullptr) return;
    tvqlog::freeStr(&e->user);
    tvqlog::freeNames(&e->attrNum, &e->attrs);
    tvqlog::freeNames(&e->hostNum, &e->hosts);
    tvqlog::freeStr(&e->desc);
}

void freeAttrInfoLog(struct attrInfoLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->attrName);
    if (l->uHostInfos != nullptr)
        for (int i = 0; i < l->uNum; i++) {
            tvqlog::freeStr(&l->uHostInfos[i].creator);
            tvqlog::freeStr(&l->uHostInfos[i].desc);
            tvqlog::freeNames(&l->uHostInfos[i].hostNum, &l->uHostInfos[i].hosts);
        }
    free(l->uHostInfos);
    l->uHostInfos = nullptr;
    l->uNum = 0;
}

struct logRec *tvq_dupRsvEventRec(struct logRec *rec) {
    if (rec == nullptr) return nullptr;
    auto *copy = static_cast<struct logRec *>(calloc(1, sizeof(struct logRec)));
    if (copy == nullptr) return nullptr;
    memcpy(copy->version, rec->version, sizeof copy->version);
    copy->type = rec->type;
    copy->eventTime = rec->eventTime;
    const struct rsvFinishLog *s = &rec->eventLog.rsvFinishLog;
    struct rsvFinishLog *d = &copy->eventLog.rsvFinishLog;
    d->rsvReqTime = s->rsvReqTime;
    d->options = s->options;
    d->uid = s->uid;
    d->duration = s->duration;
    d->numReses = s->numReses;
    if (s->numReses > 0) {
        d->alloc = static_cast<struct rsvFinishAlloc *>(calloc((size_t)s->numReses, sizeof *d->alloc));
        if (d->alloc == nullptr) {
            free(copy);
            return nullptr;
        }
        for (int i = 0; i < s->numReses; i++) {
            const char *name =
                s->alloc != nullptr && s->alloc[i].resName != nullptr ? s->alloc[i].resName : "";
            d->alloc[i].resName = strdup(name);
            d->alloc[i].count = s->alloc != nullptr ? s->alloc[i].count : 0;
        }
    }
    char **to[] = {&d->rsvId, &d->name, &d->timeWindow, &d->creator, &d->rsvUnit, &d->users};
    const char *from[] = {s->rsvId, s->name, s->timeWindow, s->creator, s->rsvUnit, s->users};
    for (size_t i = 0; i < sizeof to / sizeof to[0]; i++)
        *to[i] = strdup(from[i] != nullptr ? from[i] : "");
    return copy;
}

void tvq_freeRsvEventRec(struct logRec *rec) {
    if (rec == nullptr || rec->type != EVENT_ADRSV_FINISH) return;
    freeRsvFinishLog(&rec->eventLog.rsvFinishLog);
    free(rec);
}
