/* The record writer: the header, the type dispatch of the bodies, ready
 * lines, and the field encoder the body writers share. */
#include "batch/tvq.log/tvq.evwrite.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.log/tvq.evstate.h"
#include "batch/tvq.log/tvq.evsubmit.h"
#include "batch/tvq.log/tvq.evtable.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Turns one event record into one text line. The type is checked against the silent types, then
// the keyword and a body writer are looked up, and only when both exist are keyword, optional
// version and time, and body written and flushed. Two entry points share this path, one with
// version and time and one without; raw lines bypass it. Body writers return an error number that
// becomes tvqerrno, while the public functions return 0 or -1.
int tavHpcExtension = 0;

/* Numbers without a keyword that the writer still accepts, writing
 * nothing, like the header-only types. */
constexpr int kSilentType = 57;

// Asked before the keyword lookup, so a number without a keyword, such as kSilentType, still
// succeeds instead of ending as TVQE_UNKNOWN_EVENT.
bool writesNothing(int type) {
    switch (type) {
    case EVENT_JOB_RUN_RUSAGE:
    case kSilentType:
    case EVENT_JOB_FINISH2:
    case EVENT_JOB_STARTLIMIT:
    case EVENT_JOB_STATUS2:
    case EVENT_JOB_PENDING_REASONS: return true;
    default: return false;
    }
}

using BodyWriter = int (*)(FILE *, const union eventLog *);

/* The body writer of a type, or null when it has none yet. */
BodyWriter bodyWriter(int type) {
    // Each case must pick the union member that belongs to its type, since nothing later checks
    // the match. The lambdas capture nothing and so convert to the plain BodyWriter pointer. Null
    // is no failure yet: the caller then tries tableBodyWriter.
    switch (type) {
    // Three types share one layout and one writer; their lines differ in the keyword that
    // writeRecordLine puts in front.
    case EVENT_JOB_START:
    case EVENT_PRE_EXEC_START:
    case EVENT_JOB_ROUTE:
        return [](FILE *fp, const union eventLog *m) { return writeJobStart_ex(fp, &m->jobStartLog, 1); };
    case EVENT_JOB_FINISH:
        return [](FILE *fp, const union eventLog *m) { return writeJobFinish(fp, &m->jobFinishLog); };
    case EVENT_TASK_FINISH:
        return [](FILE *fp, const union eventLog *m) { return writeTaskFinish(fp, &m->taskFinishLog); };
    case EVENT_JOB_NEW:
    case EVENT_JOB_MODIFY:
        /* This writer strips newlines from the record's texts in place; the
         * record itself is the caller's and not const. */
        return [](FILE *fp, const union eventLog *m) {
            return writeJobNew(fp, &const_cast<union eventLog *>(m)->jobNewLog);
        };
    case EVENT_JOB_MODIFY2:
        /* Like JOB_NEW, this writer strips newlines in place. */
        return [](FILE *fp, const union eventLog *m) {
            return writeJobMod(fp, &const_cast<union eventLog *>(m)->jobModLog);
        };
    case EVENT_JOB_STATUS:
        return [](FILE *fp, const union eventLog *m) { return writeJobStatus(fp, &m->jobStatusLog); };
    case EVENT_SPOKE_JOB_STATUS:
        return
            [](FILE *fp, const union eventLog *m) { return writeSpokeJobStatus(fp, &m->spokeJobStatusLog); };
    case EVENT_SPOKE_UNREPORTED_STATUS:
        return [](FILE *fp, const union eventLog *m) {
            return writeSpokeUnreportedStatus(fp, &m->spokeUnreportedStatusLog);
        };
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REQ:
        return [](FILE *fp, const union eventLog *m) {
            return writeSpokeAsyncJobStatusReq(fp, &m->spokeAsyncJobStatusReqLog);
        };
    case EVENT_JOB_ACCEPT:
        return [](FILE *fp, const union eventLog *m) { return writeJobAccept(fp, &m->jobAcceptLog); };
    case EVENT_JOB_EXECUTE:
        return [](FILE *fp, const union eventLog *m) { return writeJobExecute(fp, &m->jobExecuteLog); };
    case EVENT_JOB_START_ACCEPT:
        return
            [](FILE *fp, const union eventLog *m) { return writeJobStartAccept(fp, &m->jobStartAcceptLog); };
    case EVENT_SPOKE_JOB_START_ACCEPT:
        return [](FILE *fp, const union eventLog *m) {
            return writeSpokeJobStartAccept(fp, &m->spokeJobStartAcceptLog);
        };
    case EVENT_STATUS_ACK:
        return [](FILE *fp, const union eventLog *m) { return writeStatusAck(fp, &m->statusAckLog); };
    case EVENT_JOB_CLEAN:
        return [](FILE *fp, const union eventLog *m) { return writeJobClean(fp, &m->jobCleanLog); };
    case EVENT_JOB_EXCEPTION:
        return [](FILE *fp, const union eventLog *m) { return writeJobException(fp, &m->jobExceptionLog); };
    case EVENT_JGRP_ADD:
        return [](FILE *fp, const union eventLog *m) { return writeJgrpNew(fp, &m->jgrpNewLog); };
    case EVENT_JGRP_MOD:
        return [](FILE *fp, const union eventLog *m) { return writeJgrpMod(fp, &m->jgrpModLog); };
    case EVENT_JGRP_CTRL:
        return [](FILE *fp, const union eventLog *m) { return writeJgrpCtrl(fp, &m->jgrpCtrlLog); };
    case EVENT_LOG_SWITCH:
        return [](FILE *fp, const union eventLog *m) { return writeLogSwitch(fp, &m->logSwitchLog); };
    case EVENT_JGRP_STATUS:
        return [](FILE *fp, const union eventLog *m) { return writeJgrpStatus(fp, &m->jgrpStatusLog); };
    case EVENT_JOB_ATTR_SET:
        return [](FILE *fp, const union eventLog *m) { return writeJobAttrSet(fp, &m->jobAttrSetLog); };
    case EVENT_JOB_ACCEPTACK:
        return [](FILE *fp, const union eventLog *m) { return writeJobAcceptAck(fp, &m->jobAcceptAckLog); };
    case EVENT_JOB_FANOUT_INFO:
        return [](FILE *fp, const union eventLog *m) { return writeJobFanoutInfo(fp, &m->jobFanoutInfoLog); };
    case EVENT_MIG_TIMEOUT:
        return [](FILE *fp, const union eventLog *m) { return writeMigTimeout(fp, &m->jobMigTimeoutLog); };
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY:
        return [](FILE *fp, const union eventLog *m) {
            return writeSpokeAsyncJobStatusReply(fp, &m->spokeAsyncJobStatusReplyLog);
        };
    default: return nullptr;
    }
}

int fail(int err) {
    tvqerrno = err;
    return -1;
}

/* Pushes the record out of the stdio buffer, so that a failed write is
 * this record's failure. */
int flushed(FILE *fp) {
    // The error flag of a stdio stream stays set until it is cleared, so a stream that failed once
    // fails here again even when this flush works.
    return fflush(fp) == 0 && !ferror(fp) ? 0 : fail(TVQE_SYS_CALL);
}

} // namespace

namespace tvqlog {

int hpcExtension() {
    return tavHpcExtension;
}

// The limit counts characters of text, not of output: a doubled quote uses up one. The text a"b
// goes out as "a""b", and with max 2 as "a""". An empty text still writes its pair of quotes,
// which keeps the field count of the line.
int putQuoted(FILE *fp, const char *text, size_t max) {
    if (fp == nullptr || text == nullptr) return -1;
    if (putc(' ', fp) == EOF || putc('"', fp) == EOF) return -1;
    for (size_t i = 0; i < max && text[i] != '\0'; i++) {
        char c = text[i];
        if (c == '\n' || c == '\r') c = ' ';
        if (putc(c, fp) == EOF) return -1;
        if (c == '"' && putc('"', fp) == EOF) return -1;
    }
    return putc('"', fp) == EOF ? -1 : 0;
}

Out &Out::str(const char *s) {
    if (err_ == 0 && putQuoted(fp_, s) != 0) err_ = TVQE_SYS_CALL;
    return *this;
}

Out &Out::fixed(const char *s, size_t size) {
    // The last byte of the array is left out even when it is not NUL: an array of 8 filled bytes
    // gives 7 characters. Size 0 is tested first because 0 - 1 would wrap to the largest size_t
    // and lift the limit.
    if (err_ == 0 && putQuoted(fp_, s, size > 0 ? size - 1 : 0) != 0) err_ = TVQE_SYS_CALL;
    return *this;
}

Out &Out::hosts(int num, char **names) {
    // The number writeHostList returns is not kept; every failure becomes TVQE_SYS_CALL, unlike in
    // sub(), which passes the nested number on.
    if (err_ == 0 && writeHostList(fp_, num, names) != 0) err_ = TVQE_SYS_CALL;
    return *this;
}

Out &Out::sub(int rc) {
    if (err_ == 0 && rc != 0) err_ = rc;
    return *this;
}

Out &Out::print(const char *fmt, ...) {
    // The numeric fields i32, i64 and time32 come through here, so this one test makes them all
    // skip after a failure.
    if (err_ != 0) return *this;
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(fp_, fmt, ap);
    va_end(ap);
    if (n < 0) err_ = TVQE_SYS_CALL;
    return *this;
}

int Out::end() {
    // A failed body gets no newline. The flush is left to writeRecordLine.
    if (err_ == 0 && putc('\n', fp_) == EOF) err_ = TVQE_SYS_CALL;
    return err_;
}

} // namespace tvqlog

namespace {

/* The line of rec, with or without its version and time after the type
 * keyword.  0, or -1 with tvqerrno. */
int writeRecordLine(FILE *fp, struct logRec *rec, bool header, bool *keywordFailed = nullptr) {
    if (fp == nullptr || rec == nullptr) return fail(TVQE_BAD_ARG);
    int type = rec->type;
    if (writesNothing(type)) {
        // Cleared because this way out skips the body call, which sets tvqerrno for the other
        // successful records.
        tvqerrno = 0;
        return 0;
    }
    // EVENT_METRIC_LOG is refused without asking for its keyword, so it ends as TVQE_UNKNOWN_EVENT
    // before a byte is written.
    const char *name = type == EVENT_METRIC_LOG ? nullptr : getEventTypeName(type);
    if (name == nullptr) return fail(TVQE_UNKNOWN_EVENT);
    BodyWriter body = bodyWriter(type);
    EventBodyWriter tabled = body == nullptr ? tableBodyWriter(type) : nullptr;
    /* A type without a body writer gets no header either: a line that
     * stops after its time would read back as a broken record. */
    if (body == nullptr && tabled == nullptr) return fail(TVQE_UNKNOWN_EVENT);

    // The version array may be full and lack a NUL. The copy has one byte more than the longest
    // text, so that strtod and putQuoted find an end.
    char text[EVENT_VERSION_MAXLEN + 1];
    size_t len = strnlen(rec->version, EVENT_VERSION_MAXLEN);
    memcpy(text, rec->version, len);
    text[len] = '\0';
    // Must be set before the body is called, because body writers choose their fields by this
    // global. It is set even when header is false and the version text itself is not written.
    version = (float)strtod(text, nullptr);
    if (fprintf(fp, "\"%s\"", name) < 0) {
        if (keywordFailed != nullptr) *keywordFailed = true;
        return fail(TVQE_SYS_CALL);
    }
    if (header &&
        (tvqlog::putQuoted(fp, text) != 0 || fprintf(fp, " %d", (int)(uint32_t)(uint64_t)rec->eventTime) < 0))
        return fail(TVQE_SYS_CALL);
    // The body result is an error number and not -1, so it can go straight into tvqerrno. The
    // table's writer is called only for types that bodyWriter does not know.
    tvqerrno = body != nullptr ? body(fp, &rec->eventLog) : tabled(fp, &rec->eventLog);
    if (tvqerrno != 0) {
        (void)fflush(fp);
        // The flush result above is ignored so that tvqerrno keeps the number of the body's
        // failure.
        return -1;
    }
    return flushed(fp);
}

} // namespace

int tvq_puteventrec(FILE *fp, struct logRec *rec) {
    return writeRecordLine(fp, rec, true);
}

int tvqlog::putKeywordAndBody(FILE *fp, struct logRec *rec, bool *keywordFailed) {
    // Cleared first, because writeRecordLine sets the flag only on failure and has several earlier
    // returns that leave it alone.
    if (keywordFailed != nullptr) *keywordFailed = false;
    return writeRecordLine(fp, rec, false, keywordFailed);
}

int tvq_puteventrecRaw(FILE *fp, void *unused, const char *line) {
    (void)unused;
    // This test comes before the file test, so an empty line succeeds even with a null file. It
    // also guarantees a last character for the newline check below.
    if (line == nullptr || *line == '\0') return 0;
    if (fp == nullptr) return fail(TVQE_BAD_ARG);
    // The line is passed as an argument and not as the format, so percent signs in it go out
    // unchanged.
    if (fprintf(fp, "%s", line) < 0) return fail(TVQE_SYS_CALL);
    if (line[strlen(line) - 1] != '\n' && putc('\n', fp) == EOF) return fail(TVQE_SYS_CALL);
    return flushed(fp);
}

void setTavHpcExtension(int mask) {
    // The mask is replaced as a whole and not merged: 2 followed by 0 leaves no option set.
    if (mask >= 0) tavHpcExtension = mask;
}

// Writes the count, then start, end and step of each range: 1-10 step 1 and 20-30 step 2 give 2 1
// 10 1 20 30 2. With a count of 0 or less only the count goes out and the three arrays may be
// null. Returns an error number, the form Out::sub takes.
int writeArrayRange(FILE *fp, const struct arrayIndexRange *range) {
    if (fp == nullptr || range == nullptr) return TVQE_SYS_CALL;
    tvqlog::Out o(fp);
    o.i32(range->indexRangeCnt);
    if (range->indexRangeCnt > 0 && (range->indexRangeStart == nullptr || range->indexRangeEnd == nullptr ||
                                     range->indexRangeStep == nullptr))
        return TVQE_SYS_CALL;
    for (int i = 0; i < range->indexRangeCnt; i++)
        o.i32(range->indexRangeStart[i]).i32(range->indexRangeEnd[i]).i32(range->indexRangeStep[i]);
    return o.err();
}
