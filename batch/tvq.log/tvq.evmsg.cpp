/* Readers and writers of the message and occupation records (see
 * tvq.evmsg.h). */
#include "batch/tvq.log/tvq.evmsg.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.nomem.h"
#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::DeepCopy;
using tvqlog::Out;

namespace {

// Shared by readJobMsg and readJobMsgAck, whose bodies have the same layout, so a change here
// alters both records. Fields are read in line order and the first failure ends the read with the
// body's own error code.
int message(Body &b, struct jobMsgLog *l) {
    if (!b.ints({&l->userId, &l->jobId, &l->msgId, &l->type}, "First 4 fields: userId jobId msgId type") ||
        !b.dup(&l->src, "src") || !b.dup(&l->dest, "dest") || !b.dup(&l->msg, "msg"))
        return b.err();
    // Lines of version 3.0 and older end after the message text, so asking them for idx would fail
    // a well-formed record.
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    return 0;
}

// Reads one external message in three steps: the seven leading numbers, the texts, then the tail
// fields that depend on the version or on an option bit.
int externalMsg(Body &b, struct jobExternalMsgLog *l) {
    static const char fn[] = "readJobExternalMsg";
    const char *names = "First 7 fields: jobId idx msgIdx userId dataSize postTime dataStatus";
    // Both are set before any read because older lines, or lines without the notify bit, never
    // assign them; -1 then marks the value as not given.
    l->nextStatusNo = -1;
    l->notify_level = -1;
    int64_t size;
    b.startScan();
    bool ok = b.i32(&l->jobId, names) && b.i32(&l->idx, names, 1) && b.i32(&l->msgIdx, names, 2) &&
              b.i32(&l->userId, names, 3) && b.i64(&size, names, 4) && b.time32(&l->postTime, names, 5) &&
              b.i32(&l->dataStatus, names, 6);
    // The scan is closed before ok is tested, so a field that fails does not leave it open.
    b.endScan();
    if (!ok) return b.err();
    // The size passes through a 64-bit local because the field is a long, whose width depends on
    // the platform. It is stored only once the whole group has been read, so an unset local never
    // reaches the record.
    l->dataSize = (long)size;
    if (!b.dup(&l->desc, "desc") ||
        !tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn))
        return b.err();
    if (versionAtLeast(9.1) && !b.i32(&l->options, "options")) return b.err();
    // This field came later than options: a 9.1 line has options but no nextStatusNo, which then
    // stays -1.
    if (versionAtLeast(9.11) && !b.i32(&l->nextStatusNo, "nextStatusNo")) return b.err();
    // The bit acts as a marker on the line, saying that one more number follows. It is taken out
    // of options once seen, so callers learn of a notification from notify_level and not from the
    // bit.
    if ((l->options & TVQ_EXTMSG_NOTIFY) != 0) {
        l->options &= ~TVQ_EXTMSG_NOTIFY;
        if (!b.i32(&l->notify_level, "notify_level")) return b.err();
    }
    return 0;
}

// Same pattern as externalMsg: numbers in one scan, the size through a 64-bit local, then the file
// name.
int attaData(Body &b, struct jobAttaDataLog *l) {
    const char *names = "First 5 fields: jobId idx msgIdx dataSize dataStatus";
    int64_t size;
    b.startScan();
    bool ok = b.i32(&l->jobId, names) && b.i32(&l->idx, names, 1) && b.i32(&l->msgIdx, names, 2) &&
              b.i64(&size, names, 3) && b.i32(&l->dataStatus, names, 4);
    b.endScan();
    if (!ok) return b.err();
    l->dataSize = (long)size;
    return b.dup(&l->fileName, "fileName") ? 0 : b.err();
}

/* One request at the cursor into req. */
bool occupyRequest(Body &b, struct occupyReq *req) {
    // The three names cover reads split over two steps; the number passed with each read is the
    // zero-based place of its field in this list.
    const char *names = "execCluster execJid numOccupyHosts";
    std::string word;
    b.startScan();
    bool ok = b.word(&word, tvqlog::kMaxWord, names) && b.i64(&req->execJid, names, 1);
    b.endScan();
    if (!ok) return false;
    if (tvqlog::dupText(&req->execCluster, word) != 0) return b.fail(TVQE_NO_MEM);
    int n;
    // The count stays in a local and is not yet put in req, because req->numOccupyHosts must tell
    // how many names are really stored, not how many the line announces.
    if (!b.count(&n, names, 2) || !b.array(&req->occupyHosts, n)) return false;
    for (int i = 0; i < n; i++) {
        std::string host = tvqlog::indexedName("occupyHosts[%d]", i);
        if (!b.word(&word, tvqlog::kMaxWord, host.c_str())) return false;
        if (tvqlog::dupText(&req->occupyHosts[i], word) != 0) return b.fail(TVQE_NO_MEM);
        // Raised after each stored name so that occupyReqDestroy can release a half-read request.
        // If the third of four hosts cannot be read, the count is 2 and covers just the two names
        // held.
        req->numOccupyHosts = i + 1;
    }
    return true;
}

// Builds the request list while reading. Requests already appended belong to the list and stay in
// the record on failure, to be released by free_jobOccupyReqLog.
int occupy(Body &b, struct jobOccupyReqLog *l) {
    static const char fn[] = "readJobOccupyReq";
    if (!b.ints({&l->jobId, &l->userId, &l->numOccupyRequests},
                "First 3 fields: jobId userId numOccupyRequests"))
        return b.err();
    if (tqQueueInit_(&l->occupyReqList, occupyReqCompare, occupyReqDestroy) != 0) {
        // Null makes free_jobOccupyReqLog return early and not destroy a queue that was never set
        // up.
        l->occupyReqList = nullptr;
        return TVQE_NO_MEM;
    }
    for (int i = 0; i < l->numOccupyRequests; i++) {
        auto *req = static_cast<struct occupyReq *>(calloc(1, sizeof(struct occupyReq)));
        if (req == nullptr) return TVQE_NO_MEM;
        // The line gives the job id once for the whole record, so each request gets its own copy
        // here.
        req->jobId = l->jobId;
        if (!occupyRequest(b, req)) {
            occupyReqDestroy(req);
            return b.err();
        }
        // The list owns the request only after a successful append; until then every failure path
        // has to destroy it here.
        if (tqQueueDataAppend_(req, l->occupyReqList) != 0) {
            occupyReqDestroy(req);
            return TVQE_NO_MEM;
        }
    }
    // In this record idx and the user name follow the variable-length requests, so they can be
    // reached only after all of them have been read.
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn))
        return b.err();
    return 0;
}

// The user name reader is called for every version and is told by its second argument whether the
// version is above 4.0.
int vacated(Body &b, struct jobVacatedLog *l) {
    static const char fn[] = "readJobVacated";
    if (!b.ints({&l->jobId, &l->userId}, "jobId userId")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn))
        return b.err();
    return 0;
}

/* The requests of a queue in order into out; false when storage ran out
 * (out is then empty). */
bool requests(tqQueue *q, std::vector<struct occupyReq *> &out) {
    // The vector borrows the records: they stay owned by the queue and must not be freed through
    // it. A null queue counts as an empty one and succeeds.
    out.clear();
    if (q == nullptr) return true;
    return tq_onNoMemory(
        [&] {
            tqQueueIter_(
                q,
                [](void *data, void *arg) {
                    static_cast<std::vector<struct occupyReq *> *>(arg)->push_back(
                        static_cast<struct occupyReq *>(data));
                },
                &out);
            return true;
        },
        [&] {
            out.clear();
            return false;
        });
}

} // namespace

int writeJobMsg(FILE *fp, const struct jobMsgLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    // Fields go out in the order message() reads them, with idx written unconditionally, as lines
    // above version 3.0 have it.
    Out o(fp);
    o.i32(l->userId).i32(l->jobId).i32(l->msgId).i32(l->type).str(l->src).str(l->dest).str(l->msg).i32(
        l->idx);
    return o.end();
}

int readJobMsg(const char *body, struct jobMsgLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return message(b, log); });
}

int readJobMsgAck(const char *body, struct jobMsgLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return message(b, log); });
}

int writeJobExternalMsg(FILE *fp, struct jobExternalMsgLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->msgIdx).i32(l->userId).print(" %ld", l->dataSize).time32(l->postTime);
    o.i32(l->dataStatus)
        .str(l->desc)
        .fixed(l->userName, sizeof l->userName)
        .i32(l->options)
        .i32(l->nextStatusNo);
    // options has already gone out with the bit set, which tells the reader to expect the level.
    // Clearing it changes the caller's record, hence the non-const parameter: writing the same
    // record again puts out no level.
    if ((l->options & TVQ_EXTMSG_NOTIFY) != 0) {
        l->options &= ~TVQ_EXTMSG_NOTIFY;
        o.i32(l->notify_level);
    }
    return o.end();
}

int readJobExternalMsg(const char *body, struct jobExternalMsgLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return externalMsg(b, log); });
}

int writeJobAttaData(FILE *fp, const struct jobAttaDataLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->msgIdx).print(" %ld", l->dataSize).i32(l->dataStatus).str(l->fileName);
    return o.end();
}

int readJobAttaData(const char *body, struct jobAttaDataLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return attaData(b, log); });
}

int writeJobOccupyReq(FILE *fp, const struct jobOccupyReqLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->userId).i32(l->numOccupyRequests);
    std::vector<struct occupyReq *> reqs;
    if (!requests(l->occupyReqList, reqs)) return TVQE_NO_MEM;
    for (const struct occupyReq *r : reqs) {
        // A null host array is written as count 0 whatever the field says, so a count of 3 without
        // names does not make the reader look for three words.
        int n = r->numOccupyHosts > 0 && r->occupyHosts != nullptr ? r->numOccupyHosts : 0;
        tvqlog::putWord(o, r->execCluster).i64(r->execJid).i32(n);
        for (int i = 0; i < n; i++)
            tvqlog::putWord(o, r->occupyHosts[i]);
    }
    // A write error is reported ahead of a count mismatch. The count went out before the list was
    // walked, so it is compared here: 3 announced with 2 in the list gives TVQE_HUB_INTERNAL, and
    // the remaining fields are not written.
    if (o.err() != 0) return o.err();
    if ((int)reqs.size() != l->numOccupyRequests) return TVQE_HUB_INTERNAL;
    o.i32(l->idx).fixed(l->userName, sizeof l->userName);
    return o.end();
}

int readJobOccupyReq(const char *body, struct jobOccupyReqLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return occupy(b, log); });
}

int writeJobVacated(FILE *fp, const struct jobVacatedLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->userId).i32(l->idx).fixed(l->userName, sizeof l->userName);
    return o.end();
}

int readJobVacated(const char *body, struct jobVacatedLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return vacated(b, log); });
}

// Returns 0 on a match. The mode decides the type key must point to: an int64_t job id for 0, a
// cluster name for 1. Any other mode, or a null argument, never matches.
int occupyReqCompare(void *key, void *record, int mode) {
    auto *r = static_cast<const struct occupyReq *>(record);
    if (r == nullptr || key == nullptr) return 1;
    switch (mode) {
    case 0: return *static_cast<const int64_t *>(key) == r->execJid ? 0 : 1;
    case 1: return strcmp(static_cast<const char *>(key), r->execCluster != nullptr ? r->execCluster : "");
    default: return 1;
    }
}

// Releases a request with all it owns, including one only partly filled by occupyRequest. It is
// also the destroy callback given to each request queue.
void occupyReqDestroy(void *record) {
    auto *r = static_cast<struct occupyReq *>(record);
    if (r == nullptr) return;
    free(r->execCluster);
    tvqlog::freeNames(&r->numOccupyHosts, &r->occupyHosts);
    free(r);
}

// Releases the strings only; the record itself stays with the caller.
void free_jobMsgLog(struct jobMsgLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->src);
    tvqlog::freeStr(&l->dest);
    tvqlog::freeStr(&l->msg);
}

void free_jobExternalMsgLog(struct jobExternalMsgLog *l) {
    if (l != nullptr) tvqlog::freeStr(&l->desc);
}

void free_jobAttaDataLog(struct jobAttaDataLog *l) {
    if (l != nullptr) tvqlog::freeStr(&l->fileName);
}

void free_jobOccupyReqLog(struct jobOccupyReqLog *l) {
    if (l == nullptr || l->occupyReqList == nullptr) return;
    tqQueueDestroy_(l->occupyReqList);
    // Reset so that a second call finds nothing to destroy.
    l->occupyReqList = nullptr;
}

// The struct assignment first makes both records share the source's strings; each one is then
// replaced by a copy. A string field added to the record needs its own line here and in
// free_jobMsgLog.
int cp_jobMsgLog(struct jobMsgLog *d, const struct jobMsgLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->src, s->src);
    c.str(&d->dest, s->dest);
    c.str(&d->msg, s->msg);
    return tvqlog::copied(c);
}

int cp_jobExternalMsgLog(struct jobExternalMsgLog *d, const struct jobExternalMsgLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->desc, s->desc);
    return tvqlog::copied(c);
}

int cp_jobAttaDataLog(struct jobAttaDataLog *d, const struct jobAttaDataLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->fileName, s->fileName);
    return tvqlog::copied(c);
}

int cp_jobOccupyReqLog(struct jobOccupyReqLog *d, const struct jobOccupyReqLog *s) {
    *d = *s;
    // Dropped at once, since the assignment left both records pointing to one queue and releasing
    // either would destroy the other's list.
    d->occupyReqList = nullptr;
    if (s->occupyReqList == nullptr) return 0;
    DeepCopy c;
    if (tqQueueInit_(&d->occupyReqList, occupyReqCompare, occupyReqDestroy) != 0) {
        d->occupyReqList = nullptr;
        c.ok = false;
        return tvqlog::copied(c);
    }
    std::vector<struct occupyReq *> reqs;
    // On failure reqs is empty, so the loop is skipped and the copy ends with an empty list and an
    // error.
    if (!requests(s->occupyReqList, reqs)) c.ok = false;
    for (const struct occupyReq *r : reqs) {
        auto *req = static_cast<struct occupyReq *>(calloc(1, sizeof(struct occupyReq)));
        if (req == nullptr) {
            c.ok = false;
            break;
        }
        req->jobId = r->jobId;
        req->execJid = r->execJid;
        c.str(&req->execCluster, r->execCluster);
        c.names(&req->occupyHosts, &req->numOccupyHosts, r->occupyHosts, r->numOccupyHosts);
        // The request is appended even if one of its strings could not be copied, so the new list
        // owns it and the failure is reported at the end.
        if (tqQueueDataAppend_(req, d->occupyReqList) != 0) {
            occupyReqDestroy(req);
            c.ok = false;
            break;
        }
    }
    return tvqlog::copied(c);
}
