/* Readers and writers of the plain records (see tvq.evplain.h). */
#include "batch/tvq.log/tvq.evplain.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::optionalInt;
using tvqlog::Out;

namespace {

/* Shortest text of one range on a line: " 1 1 1". */
constexpr size_t kRangeChars = 6;

// Reads the count, then start, end and step of each range, into a record that is cleared first. A
// missing, zero or negative count therefore leaves an empty range and returns 0. The caller must
// not pass a range that still owns a block, because its pointers are overwritten here.
int arrayRange(Body &b, struct arrayIndexRange *r) {
    *r = {};
    int n = 0;
    if (!optionalInt(b, &n) || n <= 0) return 0;
    // The count is checked against the text that is left before anything is allocated. With 17
    // characters left, 17 / 6 allows 2 ranges, so a count of 3 fails. Dividing the length rather
    // than multiplying n keeps a huge count from overflowing the test.
    if ((size_t)n > b.left() / kRangeChars) {
        tvqlog::appendDetail(": indexRangeCnt");
        return TVQE_EVENT_FORMAT;
    }
    r->indexRangeCnt = n;
    if (mallocArrayRange(r) != 0) {
        // A positive count with null arrays would mislead code that loops by the count, so the
        // count goes back to 0 along with the failed allocation.
        r->indexRangeCnt = 0;
        return TVQE_NO_MEM;
    }
    // The first number that cannot be read ends the loop without an error. The entries not reached
    // keep the zeros of the calloc block, and indexRangeCnt still gives the count from the line.
    for (int i = 0; i < n; i++)
        if (!optionalInt(b, &r->indexRangeStart[i]) || !optionalInt(b, &r->indexRangeEnd[i]) ||
            !optionalInt(b, &r->indexRangeStep[i]))
            break;
    return 0;
}

int jobClean(Body &b, struct jobCleanLog *l) {
    if (!b.ints({&l->jobId, &l->idx}, "jobId idx")) return b.err();
    // Older lines end after idx, and indexRange stays empty because the caller hands in a zeroed
    // member.
    if (!versionAtLeast(10.1)) return 0;
    Body rest(b.rest());
    return arrayRange(rest, &l->indexRange);
}

int jobException(Body &b, struct jobExceptionLog *l) {
    const char *names = "6 fields: jobId execptMask actMask timeEvent exceptInfo idx";
    // The line carries the time as a 32-bit number, so it is scanned into an int and widened
    // afterwards. A time_t cannot be passed to ints() together with the int fields.
    int t;
    if (!b.ints({&l->jobId, &l->exceptMask, &l->actMask, &t, &l->exceptInfo, &l->idx}, names)) return b.err();
    l->timeEvent = (time_t)t;
    return 0;
}

// The fields follow the order of the line, not that of the struct: the three numbers, then
// groupSpec, then userName. writeJgrpCtrl must keep the same order. A groupSpec copied before
// userName fails belongs to the member and is released with it.
int jgrpCtrl(Body &b, struct jgrpCtrlLog *l) {
    if (!b.ints({&l->userId, &l->options, &l->ctrlOp}, "First 3 fields: userId options ctrlOp"))
        return b.err();
    if (!b.dup(&l->groupSpec, "groupSpec")) return b.err();
    if (!b.fixed(l->userName, sizeof l->userName, "userName", true)) return b.err();
    return 0;
}

int jgrpStatus(Body &b, struct jgrpStatusLog *l) {
    if (!b.dup(&l->groupSpec, "groupSpec")) return b.err();
    if (!b.ints({&l->status, &l->oldStatus}, "status oldStatus")) return b.err();
    return 0;
}

int fanoutBody(const char *body, struct fanoutInfoEntry *l) {
    // handleFanoutFileStream serves both directions and is steered by this global, so it has to be
    // set right before the call. In read mode the first argument is the body text;
    // writeJobFanoutInfo passes a FILE there instead.
    fileHandleType = FANOUT_FILE_READ;
    return handleFanoutFileStream((void *)body, l) < 0 ? TVQE_SYS_CALL : 0;
}

// Puts a Body cursor on the text and runs one of the field readers above under tvqlog::guarded.
// The reader's result, 0 or an error number, is passed through as the result of the call.
template <typename F> int read(const char *body, F &&f) {
    return tvqlog::guarded([&] {
        Body b(body);
        return f(b);
    });
}

} // namespace

int readArrayRange(const char *text, struct arrayIndexRange *range, int *consumed) {
    // Set before the argument check, so a caller that ignores the return code still advances by 0.
    if (consumed != nullptr) *consumed = 0;
    if (text == nullptr || range == nullptr) return TVQE_BAD_ARG;
    Body b(text);
    int rc = arrayRange(b, range);
    /* Up to the end of the last number, which ends in a digit: not the
     * character taken with it as its separator, whatever that is. */
    const char *end = b.rest();
    // For the text " 1 2 5 1" followed by a blank and more fields, a cursor that has passed the
    // blank is moved back by one and *consumed is 8. If the text stops at the last digit, nothing
    // is moved and the result is 8 as well. The test end > text keeps end[-1] inside the text when
    // nothing was read.
    if (end > text && (end[-1] < '0' || end[-1] > '9')) end--;
    if (consumed != nullptr) *consumed = (int)(end - text);
    return rc;
}

// One block of 3 * n ints holds all three arrays. For a count of 4, the starts are ints 0 to 3,
// the ends 4 to 7 and the steps 8 to 11. Only indexRangeStart may therefore be passed to free, and
// the zero fill is what arrayRange relies on when it stops early.
int mallocArrayRange(struct arrayIndexRange *range) {
    if (range == nullptr || range->indexRangeCnt < 1) return 0;
    size_t n = (size_t)range->indexRangeCnt;
    int *block = static_cast<int *>(calloc(n * 3, sizeof(int)));
    range->indexRangeStart = block;
    range->indexRangeEnd = block != nullptr ? block + n : nullptr;
    range->indexRangeStep = block != nullptr ? block + 2 * n : nullptr;
    return block != nullptr ? 0 : TVQE_NO_MEM;
}

// The count decides whether there is a block, so it must not be lowered below 1 before this call,
// or the block is kept. A second call does nothing because indexRangeStart is null by then.
void freeArrayRange(struct arrayIndexRange *range) {
    if (range == nullptr || range->indexRangeCnt < 1 || range->indexRangeStart == nullptr) return;
    free(range->indexRangeStart);
    range->indexRangeStart = range->indexRangeEnd = range->indexRangeStep = nullptr;
}

int readJgrpStatus(const char *body, struct jgrpStatusLog *log) {
    return read(body, [&](Body &b) { return jgrpStatus(b, log); });
}

// rec->type must be set before the call: it selects both the reader and the union member that is
// filled. For an unknown type the member is left untouched.
int readSmallRecord(const char *body, struct logRec *rec) {
    union eventLog *m = &rec->eventLog;
    switch (rec->type) {
    case EVENT_JOB_CLEAN: return read(body, [&](Body &b) { return jobClean(b, &m->jobCleanLog); });
    case EVENT_JOB_EXCEPTION:
        return read(body, [&](Body &b) { return jobException(b, &m->jobExceptionLog); });
    case EVENT_JGRP_CTRL: return read(body, [&](Body &b) { return jgrpCtrl(b, &m->jgrpCtrlLog); });
    case EVENT_JGRP_STATUS: return readJgrpStatus(body, &m->jgrpStatusLog);
    case EVENT_LOG_SWITCH:
        return read(body,
                    [&](Body &b) { return b.i32(&m->logSwitchLog.lastJobId, "lastJobId") ? 0 : b.err(); });
    case EVENT_JOB_ATTR_SET:
        return read(body, [&](Body &b) {
            struct jobAttrSetLog *l = &m->jobAttrSetLog;
            return b.ints({&l->jobId, &l->idx, &l->uid, &l->port}, "jobId idx uid port") ? 0 : b.err();
        });
    case EVENT_MIG_TIMEOUT:
        return read(body, [&](Body &b) {
            struct jobMigTimeoutLog *l = &m->jobMigTimeoutLog;
            return b.ints({&l->jobId, &l->idx}, "jodId idx") ? 0 : b.err();
        });
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY:
        return read(body, [&](Body &b) {
            struct spokeAsyncJobStatusReplyLog *l = &m->spokeAsyncJobStatusReplyLog;
            return b.ints({&l->jobId, &l->idx, &l->reqType, &l->seqno, &l->replycode},
                          "First 5 fields: jobId idx reqType seqno replycode")
                       ? 0
                       : b.err();
        });
    case EVENT_JOB_FANOUT_INFO: return fanoutBody(body, &m->jobFanoutInfoLog);
    default: return TVQE_UNKNOWN_EVENT;
    }
}

int writeJobClean(FILE *fp, const struct jobCleanLog *log) {
    Out o(fp);
    o.i32(log->jobId).i32(log->idx);
    // writeArrayRange writes to fp by itself, and sub() hands its result to the Out, so end() can
    // report it. After a failed number the ranges are not attempted.
    if (o.err() == 0) o.sub(writeArrayRange(fp, &log->indexRange));
    return o.end();
}

int writeJobException(FILE *fp, const struct jobExceptionLog *log) {
    /* One write, so the record is never left half on the line. */
    Out o(fp);
    // The time is cut to its low 32 bits, to fit the int that jobException scans. The format
    // already holds the newline, which is why this returns err() where the other writers call
    // end().
    o.print(" %d %d %d %d %d %d\n", log->jobId, log->exceptMask, log->actMask,
            (int)(uint32_t)(uint64_t)log->timeEvent, log->exceptInfo, log->idx);
    return o.err();
}

int writeJgrpCtrl(FILE *fp, const struct jgrpCtrlLog *log) {
    Out o(fp);
    o.i32(log->userId).i32(log->options).i32(log->ctrlOp).str(log->groupSpec);
    o.fixed(log->userName, sizeof log->userName);
    return o.end();
}

int writeJgrpStatus(FILE *fp, const struct jgrpStatusLog *log) {
    Out o(fp);
    o.str(log->groupSpec).i32(log->status).i32(log->oldStatus);
    return o.end();
}

int writeLogSwitch(FILE *fp, const struct logSwitchLog *log) {
    Out o(fp);
    o.print(" %d ", log->lastJobId);
    return o.end();
}

int writeJobAttrSet(FILE *fp, const struct jobAttrSetLog *log) {
    Out o(fp);
    o.print(" %d %d %d %d ", log->jobId, log->idx, log->uid, log->port);
    return o.end();
}

int writeMigTimeout(FILE *fp, const struct jobMigTimeoutLog *log) {
    Out o(fp);
    o.i32(log->jobId).i32(log->idx);
    return o.end();
}

int writeSpokeAsyncJobStatusReply(FILE *fp, const struct spokeAsyncJobStatusReplyLog *log) {
    Out o(fp);
    o.i32(log->jobId).i32(log->idx).i32(log->reqType).i32(log->seqno).i32(log->replycode);
    return o.end();
}

int writeJobFanoutInfo(FILE *fp, const struct fanoutInfoEntry *log) {
    /* The text is built apart first: its strings are length-prefixed and
     * unquoted, so a line end in one would split the record. */
    char *buf = nullptr;
    size_t len = 0;
    FILE *mem = open_memstream(&buf, &len);
    if (mem == nullptr) return TVQE_SYS_CALL;
    // Must precede the handler call, since a read may have left the global in read mode. The
    // handler takes a non-const entry for both directions, hence the cast.
    fileHandleType = FANOUT_FILE_WRITE;
    int rc = handleFanoutFileStream(mem, const_cast<struct fanoutInfoEntry *>(log));
    // buf and len are settled only once the stream is closed, so they are not looked at before
    // this. A failed close counts as a failed write, and buf is still released below.
    if (fclose(mem) != 0) rc = -1;
    if (rc >= 0) {
        for (size_t i = 0; i < len; i++)
            if (buf[i] == '\n' || buf[i] == '\r') buf[i] = ' ';
        // Nothing reaches fp until the whole text has been built, so an error in the handler
        // leaves the line as it was.
        if (fwrite(buf, 1, len, fp) != len) rc = -1;
    }
    free(buf);
    if (rc < 0) return TVQE_SYS_CALL;
    return Out(fp).end();
}

// dst is cleared without releasing anything, so it must not own a block and must not be src
// itself. A src with a positive count needs its arrays present. When storage runs out, dst keeps
// the count with null pointers, which freeArrayRange accepts.
int copyArrayRange(struct arrayIndexRange *dst, const struct arrayIndexRange *src) {
    if (dst == nullptr || src == nullptr) return -1;
    *dst = {};
    dst->indexRangeCnt = src->indexRangeCnt;
    if (src->indexRangeCnt <= 0) return 0;
    if (mallocArrayRange(dst) != 0) return TVQE_NO_MEM;
    size_t n = (size_t)src->indexRangeCnt;
    memcpy(dst->indexRangeStart, src->indexRangeStart, n * sizeof(int));
    memcpy(dst->indexRangeEnd, src->indexRangeEnd, n * sizeof(int));
    memcpy(dst->indexRangeStep, src->indexRangeStep, n * sizeof(int));
    return 0;
}

namespace {

/* Replaces each text pointer by a copy of its own; false when one could
 * not be made (the others are still copied, so the record owns them). */
bool dupTexts(std::initializer_list<char **> texts) {
    bool ok = true;
    // On entry each pointer is still the one shared with the source record. A failed strdup stores
    // null in its place, and the loop goes on, so that no shared pointer stays behind for the
    // copy's release to free a second time.
    for (char **p : texts)
        if (*p != nullptr && (*p = strdup(*p)) == nullptr) ok = false;
    return ok;
}

} // namespace

// The first switch turns down foreign types before dst is touched, so after -1 the caller can
// still use dst. The second copies the member by assignment, which shares its pointers for a
// moment, and then gives dst storage of its own.
int cpSmallLogRec(struct logRec *dst, const struct logRec *src) {
    const union eventLog *s = &src->eventLog;
    union eventLog *d = &dst->eventLog;
    int t = src->type;
    switch (t) {
    case EVENT_STATUS_ACK:
    case EVENT_JOB_CLEAN:
    case EVENT_JOB_EXCEPTION:
    case EVENT_JGRP_ADD:
    case EVENT_JGRP_MOD:
    case EVENT_JGRP_CTRL:
    case EVENT_JGRP_STATUS:
    case EVENT_JOB_ATTR_SET:
    case EVENT_JOB_ACCEPTACK:
    case EVENT_JOB_FANOUT_INFO:
    case EVENT_MIG_TIMEOUT: break;
    default: return -1;
    }
    memcpy(dst->version, src->version, sizeof dst->version);
    // The type is set before any storage is copied: if a copy fails part way, freeSmallLogRec can
    // still find the right member of dst by it.
    dst->type = t;
    dst->eventTime = src->eventTime;
    bool ok = true;
    switch (t) {
    case EVENT_STATUS_ACK:
        d->statusAckLog = s->statusAckLog;
        ok = dupTexts({&d->statusAckLog.srcCluster, &d->statusAckLog.dstCluster});
        break;
    case EVENT_JOB_ACCEPTACK:
        d->jobAcceptAckLog = s->jobAcceptAckLog;
        ok = dupTexts({&d->jobAcceptAckLog.srcCluster, &d->jobAcceptAckLog.dstCluster});
        break;
    case EVENT_JOB_CLEAN:
        d->jobCleanLog = s->jobCleanLog;
        // copyArrayRange clears the range that the assignment has just shared, so the block of src
        // is neither written nor freed.
        ok = copyArrayRange(&d->jobCleanLog.indexRange, &s->jobCleanLog.indexRange) == 0;
        break;
    case EVENT_JGRP_ADD:
    case EVENT_JGRP_MOD: {
        struct jgrpNewLog *g = &d->jgrpNewLog;
        *g = s->jgrpNewLog;
        ok = dupTexts({&g->depCond, &g->timeEvent, &g->groupSpec, &g->descSpec, &g->sla});
        break;
    }
    case EVENT_JGRP_CTRL:
        d->jgrpCtrlLog = s->jgrpCtrlLog;
        ok = dupTexts({&d->jgrpCtrlLog.groupSpec});
        break;
    case EVENT_JGRP_STATUS:
        d->jgrpStatusLog = s->jgrpStatusLog;
        ok = dupTexts({&d->jgrpStatusLog.groupSpec});
        break;
    case EVENT_JOB_EXCEPTION: d->jobExceptionLog = s->jobExceptionLog; break;
    case EVENT_JOB_ATTR_SET: d->jobAttrSetLog = s->jobAttrSetLog; break;
    default: break; /* the header alone */
    }
    if (ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}

void free_jobMigTimeoutLog(struct jobMigTimeoutLog *) {
    /* The member is numbers only: nothing to release. */
}

// The member is chosen by rec->type, so the type must still be the one under which the record was
// filled; another type would read the union's bytes as different pointers. Pointers are nulled
// after release, which makes a repeated call harmless for the texts freed here.
void freeSmallLogRec(struct logRec *rec) {
    if (rec == nullptr) return;
    union eventLog *m = &rec->eventLog;
    switch (rec->type) {
    case EVENT_JOB_CLEAN: freeArrayRange(&m->jobCleanLog.indexRange); break;
    case EVENT_JGRP_CTRL:
        free(m->jgrpCtrlLog.groupSpec);
        m->jgrpCtrlLog.groupSpec = nullptr;
        break;
    case EVENT_JGRP_STATUS:
        free(m->jgrpStatusLog.groupSpec);
        m->jgrpStatusLog.groupSpec = nullptr;
        break;
    case EVENT_JOB_FANOUT_INFO: freeFanoutInfoEntry(&m->jobFanoutInfoLog); break;
    case EVENT_MIG_TIMEOUT: free_jobMigTimeoutLog(&m->jobMigTimeoutLog); break;
    case EVENT_JGRP_ADD:
    // Both types use jgrpNewLog, since the union's jgrpModLog is the same struct at the same
    // place.
    case EVENT_JGRP_MOD: freeJgrpLog(&m->jgrpNewLog); break;
    case EVENT_STATUS_ACK:
        free(m->statusAckLog.srcCluster);
        free(m->statusAckLog.dstCluster);
        m->statusAckLog.srcCluster = m->statusAckLog.dstCluster = nullptr;
        break;
    case EVENT_JOB_ACCEPTACK:
        free(m->jobAcceptAckLog.srcCluster);
        free(m->jobAcceptAckLog.dstCluster);
        m->jobAcceptAckLog.srcCluster = m->jobAcceptAckLog.dstCluster = nullptr;
        break;
    default: break;
    }
}
