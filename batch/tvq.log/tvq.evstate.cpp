/* Readers and writers of the job state records (see tvq.evstate.h). */
#include "batch/tvq.log/tvq.evstate.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::optionalInt;
using tvqlog::Out;

namespace {

// Given to b.ints as the one name for the whole leading group, so both start-accept readers name
// the same three fields when it fails.
const char *const kFirst3 = "First 3 fields: jobId jobPid jobPGid";

// Fills l in line order and returns 0 or the error held by b. The -1 goes in before any field is
// read, so a record that never reaches the 9.11 gate still carries it. Other numbers behind a gate
// that does not pass keep what the caller left there.
int startAccept(Body &b, struct jobStartAcceptLog *l) {
    l->nextStatusNo = -1;
    if (!b.ints({&l->jobId, &l->jobPid, &l->jobPGid}, kFirst3)) return b.err();
    // Strictly above: a 3.0 record has no idx on its line, and reading one would take the next
    // field instead.
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    // A version below 9.1 cannot pass the 9.11 gate either, so the reader can stop here. The names
    // become heap copies of "", which freeStateLogRec releases like any other; the two IDs are not
    // touched.
    if (!versionAtLeast(9.1)) {
        if (tvqlog::dupText(&l->srcCluster, "") != 0 || tvqlog::dupText(&l->dstCluster, "") != 0)
            return TVQE_NO_MEM;
        return 0;
    }
    if (!b.dup(&l->srcCluster, "srcCluster") || !b.i64(&l->srcJobId, " srcJobId") ||
        !b.dup(&l->dstCluster, "dstCluster") || !b.i64(&l->dstJobId, " dstJobId"))
        return b.err();
    if (versionAtLeast(9.11) && !b.i32(&l->nextStatusNo, " nextStatusNo")) return b.err();
    return 0;
}

// Unlike startAccept, idx is read whatever the version.
int spokeStartAccept(Body &b, struct spokeJobStartAcceptLog *l) {
    if (!b.ints({&l->jobId, &l->jobPid, &l->jobPGid}, kFirst3) || !b.i32(&l->idx, "idx")) return b.err();
    if (!versionAtLeast(10.1)) return 0;
    int v;
    // The second value is tried only after the first was found, so a line that ends early leaves
    // the rest of the record as the caller set it.
    if (optionalInt(b, &v)) {
        l->extValue1 = v;
        if (optionalInt(b, &v)) l->extValue2 = v;
    }
    return 0;
}

/* A text behind a version gate: read, or "" for an older record. */
bool gated(Body &b, bool pass, char **out, const char *name) {
    // Either way *out ends as a heap string on success. The failed copy is recorded through b
    // because the callers return b.err() when this gives false.
    if (pass) return b.dup(out, name);
    if (tvqlog::dupText(out, "") != 0) return b.fail(TVQE_NO_MEM);
    return true;
}

/* Shortest text of a list element on a line: "". */
constexpr int kMinString = 2;

/* The job has run this long with no backfill limit. */
constexpr int kNoBackfillLimit = 2147483647;

// The three defaults come first because old records skip the gates that would replace them. After
// a failure the strings read so far stay in l, for the caller to release.
int execute(Body &b, struct jobExecuteLog *l) {
    l->SLAscaledRunLimit = -1;
    l->duration4PreemptBackfill = kNoBackfillLimit;
    l->nextStatusNo = -1;
    if (!b.ints({&l->jobId, &l->execUid, &l->jobPGid}, "First 3 fields: jobId execUid jobPGid") ||
        !b.dup(&l->execCwd, "execCwd") || !b.dup(&l->execHome, "execHome") ||
        !b.dup(&l->execUsername, "execUsername"))
        return b.err();
    if (versionAtLeast(3.0) && !b.i32(&l->jobPid, "jobPid")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    // The two 6.0 gates differ at exactly 6.0: such a record has additionalInfo and
    // SLAscaledRunLimit on its line, but gets "" for execRusage, leaves position alone and keeps
    // 2147483647 as duration4PreemptBackfill.
    bool v60 = versionAtLeast(6.0), a60 = versionAbove(6.0), v91 = versionAtLeast(9.1);
    if (!gated(b, v60, &l->additionalInfo, "additionalInfo")) return b.err();
    if (v60 && !b.i32(&l->SLAscaledRunLimit, "SLAscaledRunLimit")) return b.err();
    if (!gated(b, a60, &l->execRusage, "execRusage")) return b.err();
    if (a60 && !b.i32(&l->position, "position")) return b.err();
    if (versionAbove(6.1) && !b.i32(&l->duration4PreemptBackfill, "duration4PreemptBackfill")) return b.err();
    // The || chain keeps line order and stops at the first failure. gated runs for older records
    // too, so their three strings become "", while the IDs are read only from 9.1 on.
    if (!gated(b, v91, &l->srcCluster, "srcCluster") || (v91 && !b.i64(&l->srcJobId, " srcJobId")) ||
        !gated(b, v91, &l->dstCluster, "dstCluster") || (v91 && !b.i64(&l->dstJobId, " dstJobId")) ||
        !gated(b, v91, &l->outdir, "outdir"))
        return b.err();
    if (versionAtLeast(9.11) && !b.i32(&l->nextStatusNo, " nextStatusNo")) return b.err();
    if (!versionAtLeast(10.1)) return 0;
    /* Lines of 10.1 may stop before the storage count: no entries then. */
    int n;
    if (!optionalInt(b, &n) || n < 1) return 0;
    // Checks the count against the text left before allocating. Each entry takes at least the two
    // characters "", so with 10 characters left a count of 5 passes and 6 fails.
    if ((size_t)n > b.left() / kMinString) {
        b.failAt(0, "numStorageInfo");
        return b.err();
    }
    if (!b.array(&l->storageInfo, n)) return b.err();
    // Set as soon as the array exists, not after the loop: if entry 2 of 4 fails, a release still
    // walks all four slots, the unread ones being null.
    l->numStorageInfo = n;
    for (int i = 0; i < n; i++) {
        /* A missing entry is written as "" and stays null. */
        std::string text;
        if (!b.str(&text, "storageInfo")) return b.err();
        if (!text.empty() && tvqlog::dupText(&l->storageInfo[i], text) != 0) return TVQE_NO_MEM;
    }
    return 0;
}

void freeStr(char **s) {
    free(*s);
    *s = nullptr;
}

// False only when strdup fails. A null source is a valid missing text and gives a null copy.
bool copyStr(char **dst, const char *src) {
    *dst = nullptr;
    if (src == nullptr) return true;
    *dst = strdup(src);
    return *dst != nullptr;
}

// The struct assignment copies the numbers but also leaves d pointing at the strings of s. Every
// pointer must then be replaced, even after a failure, or releasing d would free memory s still
// owns.
int copyExecute(struct jobExecuteLog *d, const struct jobExecuteLog *s) {
    *d = *s;
    bool ok = true;
    // Paired by index with the list below. A new string member belongs in both, and in the release
    // list of freeStateLogRec.
    char **to[] = {&d->execCwd,    &d->execHome,   &d->execUsername, &d->additionalInfo,
                   &d->execRusage, &d->srcCluster, &d->dstCluster,   &d->outdir};
    const char *from[] = {s->execCwd,    s->execHome,   s->execUsername, s->additionalInfo,
                          s->execRusage, s->srcCluster, s->dstCluster,   s->outdir};
    // copyStr stands before && ok so that it runs even when an earlier copy failed; the other way
    // round, the remaining members would keep the pointers of s.
    for (size_t i = 0; i < sizeof to / sizeof to[0]; i++)
        ok = copyStr(to[i], from[i]) && ok;
    // Drops the list shared with s before allocating, so a failed calloc leaves d with no list and
    // a zero count.
    d->storageInfo = nullptr;
    d->numStorageInfo = 0;
    if (s->numStorageInfo > 0 && s->storageInfo != nullptr) {
        d->storageInfo = static_cast<char **>(calloc((size_t)s->numStorageInfo, sizeof(char *)));
        if (d->storageInfo == nullptr) {
            ok = false;
        } else {
            d->numStorageInfo = s->numStorageInfo;
            /* A copy holds "" where the reader left a missing entry. */
            for (int i = 0; i < s->numStorageInfo; i++)
                ok = copyStr(&d->storageInfo[i], s->storageInfo[i] != nullptr ? s->storageInfo[i] : "") && ok;
        }
    }
    if (ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}

} // namespace

int writeJobAccept(FILE *fp, const struct jobAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i64(l->remoteJid).str(l->cluster).i32(l->idx).i32(l->jobRmtAttr);
    /* The whole 64-bit ID, as its reader takes it: cut to 32 bits, the ID
     * of a job beyond 4294967295 would come back as another job's. */
    o.str(l->dstCluster).i64(l->dstJobId);
    return o.end();
}

// Writes every field whatever the version, in the order startAccept reads them; a reader whose
// gates stop earlier leaves the tail unread.
int writeJobStartAccept(FILE *fp, const struct jobStartAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jobPid).i32(l->jobPGid).i32(l->idx);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId).i32(l->nextStatusNo);
    return o.end();
}

// Body is built inside the callable, so its construction runs under guarded as well as the
// parsing. Pass a zero-filled log, since fields the version lacks are not all set.
int readJobStartAccept(const char *body, struct jobStartAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return startAccept(b, log);
    });
}

int writeJobExecute(FILE *fp, const struct jobExecuteLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->execUid).i32(l->jobPGid).str(l->execCwd).str(l->execHome).str(l->execUsername);
    o.i32(l->jobPid).i32(l->idx).str(l->additionalInfo).i32(l->SLAscaledRunLimit).str(l->execRusage);
    o.i32(l->position).i32(l->duration4PreemptBackfill);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId).str(l->outdir);
    // A null list is written as count 0 even if numStorageInfo is positive, so the count matches
    // the number of strings that follow it.
    int n = l->numStorageInfo > 0 && l->storageInfo != nullptr ? l->numStorageInfo : 0;
    o.i32(l->nextStatusNo).i32(n);
    for (int i = 0; i < n; i++)
        o.str(l->storageInfo[i] != nullptr ? l->storageInfo[i] : "");
    return o.end();
}

// Pass a zero-filled log: when the line has no storage entries, storageInfo and numStorageInfo are
// left as they came.
int readJobExecute(const char *body, struct jobExecuteLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return execute(b, log);
    });
}

int writeSpokeJobStartAccept(FILE *fp, const struct spokeJobStartAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jobPid).i32(l->jobPGid).i32(l->idx).i32(l->extValue1);
    // Only the low 32 bits go on the line, as the reader takes an int there: 5 comes back as 5,
    // 4294967295 as -1.
    o.i32((int)(uint32_t)(uint64_t)l->extValue2);
    return o.end();
}

int readSpokeJobStartAccept(const char *body, struct spokeJobStartAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return spokeStartAccept(b, log);
    });
}

// Releases by rec->type and returns -1, touching nothing, for a type not handled here. Pointers
// and the count are reset, so a second call on the same record does no harm.
int freeStateLogRec(struct logRec *rec) {
    if (rec == nullptr) return -1;
    switch (rec->type) {
    case EVENT_JOB_START_ACCEPT:
        freeStr(&rec->eventLog.jobStartAcceptLog.srcCluster);
        freeStr(&rec->eventLog.jobStartAcceptLog.dstCluster);
        return 0;
    case EVENT_JOB_EXECUTE: {
        struct jobExecuteLog *l = &rec->eventLog.jobExecuteLog;
        for (char **p : {&l->execCwd, &l->execHome, &l->execUsername, &l->additionalInfo, &l->execRusage,
                         &l->srcCluster, &l->dstCluster, &l->outdir})
            freeStr(p);
        if (l->storageInfo != nullptr)
            for (int i = 0; i < l->numStorageInfo; i++)
                free(l->storageInfo[i]);
        free(l->storageInfo);
        l->storageInfo = nullptr;
        l->numStorageInfo = 0;
        return 0;
    }
    // This record is plain numbers, so there is nothing to free, but it still counts as handled.
    case EVENT_SPOKE_JOB_START_ACCEPT: return 0;
    default: return -1;
    }
}

// Overwrites dst without releasing what it held, so dst must not own strings on entry. A null
// argument or another type gives -1 with dst unchanged.
int cpStateLogRec(struct logRec *dst, const struct logRec *src) {
    if (dst == nullptr || src == nullptr) return -1;
    int t = src->type;
    if (t != EVENT_JOB_START_ACCEPT && t != EVENT_SPOKE_JOB_START_ACCEPT && t != EVENT_JOB_EXECUTE) return -1;
    memcpy(dst->version, src->version, sizeof dst->version);
    // Set before the strings are copied, so that after TVQE_NO_MEM freeStateLogRec can release the
    // partial copy in dst.
    dst->type = t;
    dst->eventTime = src->eventTime;
    if (t == EVENT_SPOKE_JOB_START_ACCEPT) {
        dst->eventLog.spokeJobStartAcceptLog = src->eventLog.spokeJobStartAcceptLog;
        return 0;
    }
    if (t == EVENT_JOB_EXECUTE)
        return copyExecute(&dst->eventLog.jobExecuteLog, &src->eventLog.jobExecuteLog);
    const struct jobStartAcceptLog *s = &src->eventLog.jobStartAcceptLog;
    struct jobStartAcceptLog *d = &dst->eventLog.jobStartAcceptLog;
    *d = *s;
    bool ok = copyStr(&d->srcCluster, s->srcCluster);
    // Runs even if the first copy failed, because the struct assignment left d->dstCluster
    // pointing at the string of s.
    ok = copyStr(&d->dstCluster, s->dstCluster) && ok;
    if (ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}
