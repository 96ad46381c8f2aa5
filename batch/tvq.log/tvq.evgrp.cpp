/* Multi-cluster and job group records (see tvq.evgrp.h). */
#include "batch/tvq.log/tvq.evgrp.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::bare;
using tvqlog::Body;
using tvqlog::Out;

namespace {

/* Shortest texts of list elements on a line, to bound a count read from
 * the line before it sizes an allocation: " 1" per job ID, " 1 1" per
 * failed job, " 1 0" per array job, " 1 1 1" per range. */
constexpr int kIdChars = 2;
constexpr int kFailChars = 4;
constexpr int kArrayJobChars = 4;
constexpr int kRangeChars = 6;

// Passes i three times, so fmt may hold up to three %d; printf ignores arguments left over.
// "failJobIdArray[%d] failReason[%d]" with i = 2 gives "failJobIdArray[2] failReason[2]". Text
// past 511 characters is cut.
std::string indexed(const char *fmt, int i) {
    char buf[512];
    snprintf(buf, sizeof buf, fmt, i, i, i);
    return buf;
}

/* The two texts every remote job control record starts with. */
bool rmtNames(Body &b, char **cluster, char **ctrlId) {
    return b.dup(cluster, "rmtCluster") && b.dup(ctrlId, "rmtJobCtrlId");
}

// Takes the names, the succeeded IDs, then the failed IDs with their reasons, in the order
// writeRmtJobCtrlRecord2File puts them out. Each count is stored only once its arrays exist, so a
// record that fails midway never counts entries it has no storage for.
int rmtOld(Body &b, struct rmtJobCtrlRecord *r) {
    if (!rmtNames(b, &r->rmtCluster, &r->rmtJobCtrlId)) return b.err();
    int n;
    // At two characters per ID, 10 characters left on the line can hold at most 5 IDs.
    if (!b.count(&n, bare("numSuccJobId"), kIdChars) || !b.array(&r->succJobIdArray, n)) return b.err();
    r->numSuccJobId = n;
    for (int i = 0; i < n; i++) {
        int64_t id;
        if (!b.i64(&id, bare(indexed("succJobIdArray[%d]", i).c_str()))) return b.err();
        r->succJobIdArray[i] = id;
    }
    if (!b.count(&n, bare("numFailJobId"), kFailChars) || !b.array(&r->failJobIdArray, n) ||
        !b.array(&r->failReason, n))
        return b.err();
    r->numFailJobId = n;
    for (int i = 0; i < n; i++) {
        // An ID and its reason form one scan group, so both reads carry the same names text and
        // the reason is value 1 of the group. The group is closed before ok is tested, so a failed
        // read closes it too.
        std::string names = indexed("failJobIdArray[%d] failReason[%d]", i);
        int64_t id;
        b.startScan();
        bool ok = b.i64(&id, names.c_str()) && b.i32(&r->failReason[i], names.c_str(), 1);
        b.endScan();
        if (!ok) return b.err();
        r->failJobIdArray[i] = id;
    }
    return 0;
}

/* One job entry of the new form: baseID, ranges.  list names the array in
 * the detail texts. */
bool arrayJob(Body &b, struct jobArrayID *j, const char *list, int i) {
    // The %d stays literal here and is filled in later, by indexed for the head and by snprintf
    // for the ranges.
    std::string pre = std::string("outRecord->") + list + "[%d]";
    std::string head = indexed((pre + ".baseID " + pre + ".arrayIndex.indexRangeCnt").c_str(), i);
    struct jobArrayIndex *x = &j->arrayIndex;
    int n;
    /* baseID and the range count are one group: a missing count is the
     * second value of the group, at the group's column. */
    b.startScan();
    bool ok = b.i32(&j->baseID, head.c_str()) && b.count(&n, head.c_str(), kRangeChars, 0, 1);
    b.endScan();
    if (!ok) return false;
    if (!b.array(&x->indexRangeStart, n) || !b.array(&x->indexRangeEnd, n) || !b.array(&x->indexRangeStep, n))
        return false;
    // Set after all three arrays are there, because writers and copiers loop up to this count.
    x->indexRangeCnt = n;
    // Three pairs of job index and range index. For i = 1, r = 0 and list "succJobIdArray" the
    // first name becomes "outRecord->succJobIdArray[1].arrayIndex.indexRangeStart[0]".
    std::string rfmt = pre + ".arrayIndex.indexRangeStart[%d] " + pre + ".arrayIndex.indexRangeEnd[%d] " +
                       pre + ".arrayIndex.indexRangeStep[%d]";
    for (int r = 0; r < n; r++) {
        char names[1024];
        snprintf(names, sizeof names, rfmt.c_str(), i, r, i, r, i, r);
        if (!b.ints({&x->indexRangeStart[r], &x->indexRangeEnd[r], &x->indexRangeStep[r]}, names))
            return false;
    }
    return true;
}

// Same outline as rmtOld, but a job entry varies in length with its ranges. The reason of a failed
// job therefore follows the whole entry and is read as a field of its own.
int rmtNew(Body &b, struct rmtJobCtrlRecord2 *r) {
    if (!rmtNames(b, &r->rmtCluster, &r->rmtJobCtrlId)) return b.err();
    int n;
    if (!b.count(&n, bare("numSuccJobId"), kArrayJobChars) || !b.array(&r->succJobIdArray, n)) return b.err();
    r->numSuccJobId = n;
    for (int i = 0; i < n; i++)
        if (!arrayJob(b, &r->succJobIdArray[i], "succJobIdArray", i)) return b.err();
    // A failed job is at least an array job entry plus its reason, " 1 0" and " 1", hence 4 + 2 =
    // 6 characters.
    if (!b.count(&n, bare("numFailJobId"), kArrayJobChars + 2) || !b.array(&r->failJobIdArray, n) ||
        !b.array(&r->failReason, n))
        return b.err();
    r->numFailJobId = n;
    for (int i = 0; i < n; i++) {
        if (!arrayJob(b, &r->failJobIdArray[i], "failJobIdArray", i)) return b.err();
        if (!b.i32(&r->failReason[i], bare(indexed("failReason[%d]", i).c_str()))) return b.err();
    }
    return 0;
}

/* Reads one record at *cursor and moves the cursor past what was read. */
template <typename F> int atCursor(const char **cursor, F &&f) {
    if (cursor == nullptr || *cursor == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(*cursor);
        // The result is held back so that the cursor moves on a failed read as well; a caller that
        // measures progress by the cursor then sees how far the reader got.
        int rc = f(b);
        *cursor = b.rest();
        return rc;
    });
}

/* The four cluster-qualified job ID fields. */
bool clusterIds(Body &b, char **src, int64_t *srcId, char **dst, int64_t *dstId) {
    // The chain stops at the first field that fails and leaves the later outputs untouched.
    return b.dup(src, "srcCluster") && b.i64(srcId, "srcJobId") && b.dup(dst, "dstCluster") &&
           b.i64(dstId, "dstJobId");
}

/* The fields written in place of absent ones of an older record. */
bool emptyText(Body &b, char **out) {
    if (tvqlog::dupText(out, "") == 0) return true;
    return b.fail(TVQE_NO_MEM);
}

int statusAck(Body &b, struct statusAckLog *l) {
    b.startScan();
    bool ok = b.i32(&l->jobId, "jobId statusNum") && b.i32(&l->statusNum, "jobId statusNum", 1);
    b.endScan();
    if (!ok) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    // Records below 9.1 end before the cluster fields. They get empty texts rather than null,
    // since writeAck fails on a null text; the two job IDs keep the values the caller put there.
    if (versionAtLeast(9.1)) {
        if (!clusterIds(b, &l->srcCluster, &l->srcJobId, &l->dstCluster, &l->dstJobId)) return b.err();
    } else if (!emptyText(b, &l->srcCluster) || !emptyText(b, &l->dstCluster)) {
        return b.err();
    }
    return 0;
}

int acceptAck(Body &b, struct jobAcceptAckLog *l) {
    if (!b.i32(&l->jobId, "jobId") || !b.i32(&l->idx, "idx") || !b.i32(&l->jobRmtAttr, "jobRmtAttr") ||
        !clusterIds(b, &l->srcCluster, &l->srcJobId, &l->dstCluster, &l->dstJobId))
        return b.err();
    return 0;
}

// Reads both group records; mod only decides whether the new owner fields at the end are looked
// for. Fields are positional, so each version test must match what a record of that version holds,
// or every later field shifts.
int jgrp(Body &b, struct jgrpNewLog *l, bool mod) {
    const char *first = "First 3 fields: userId submitTime delOptions";
    b.startScan();
    bool ok =
        b.i32(&l->userId, first) && b.time32(&l->submitTime, first, 1) && b.i32(&l->delOptions, first, 2);
    b.endScan();
    if (!ok || !b.dup(&l->groupSpec, "groupSpec") || !b.dup(&l->descSpec, "descSpec") ||
        !b.fixed(l->userName, sizeof l->userName, "userName", true) || !b.dup(&l->depCond, "depCond") ||
        !b.dup(&l->timeEvent, "timeEvent"))
        return b.err();
    // versionAbove excludes the version it names and versionAtLeast includes it: a 3.1 record has
    // no fromOrvane, while a 4.0 record does have delOptions2.
    if (versionAbove(3.1) && !b.i32(&l->fromOrvane, "fromOrvane")) return b.err();
    if (versionAtLeast(4.0) && !b.i32(&l->delOptions2, "delOptions2")) return b.err();
    if (versionAtLeast(7.0) ? !b.dup(&l->sla, "sla") : !emptyText(b, &l->sla)) return b.err();
    // Set before the version test, so that a record of 7.01 or below keeps this value as its
    // limit. extraInt1 gets its 1 the same way for records up to 7.02.
    l->maxJLimit = 2147483647;
    if (versionAbove(7.01) && !b.i32(&l->maxJLimit, "maxJLimit")) return b.err();
    l->extraInt1 = 1;
    if (versionAbove(7.02)) {
        /* This value has no name in the detail text. */
        std::string detail = tvqEventErrMsg;
        // The failed read may add its own text to the detail, so the text saved before it is put
        // back.
        if (!b.i32(&l->extraInt1, "")) {
            tvqlog::setDetail(detail.c_str());
            return TVQE_EVENT_FORMAT;
        }
    }
    // delOptions was read from this same line and decides whether more fields follow: 5 contains
    // bit 0x4 and takes the owner fields, 3 does not and ends here.
    if (!mod || !versionAtLeast(10.1) || (l->delOptions & TVQ_JGRP_NEW_OWNER) == 0) return 0;
    std::string detail = tvqEventErrMsg;
    if (!b.i32(&l->extraInt2, "")) {
        tvqlog::setDetail(detail.c_str());
        return TVQE_EVENT_FORMAT;
    }
    if (!b.fixed(l->new_owner_name, sizeof l->new_owner_name, "new_owner_name")) return b.err();
    return 0;
}

// The order of the calls is the line format and must stay that of jgrp.
int writeJgrp(FILE *fp, const struct jgrpNewLog *l, bool mod) {
    Out o(fp);
    o.i32(l->userId).time32(l->submitTime).i32(l->delOptions).str(l->groupSpec).str(l->descSpec);
    o.fixed(l->userName, sizeof l->userName).str(l->depCond).str(l->timeEvent);
    o.i32(l->fromOrvane).i32(l->delOptions2).str(l->sla).i32(l->maxJLimit).i32(l->extraInt1);
    // The same three conditions as in jgrp. If the two tests differed, a reader would miss the
    // owner fields or look for them where none were written.
    if (mod && versionAtLeast(10.1) && (l->delOptions & TVQ_JGRP_NEW_OWNER) != 0)
        o.i32(l->extraInt2).fixed(l->new_owner_name, sizeof l->new_owner_name);
    return o.end();
}

template <typename F> int read(const char *body, F &&f) {
    // The Body is built inside the callable, so guarded covers its construction as well as the
    // work of f.
    return tvqlog::guarded([&] {
        Body b(body);
        return f(b);
    });
}

/* Both forms of a remote job control record: a count above 0 needs the
 * arrays it counts. */
template <typename Rec> bool writable(FILE *fp, const Rec *rec) {
    // A count of 0 or less passes with null arrays, because the write loops then never touch them.
    return fp != nullptr && rec != nullptr && (rec->numSuccJobId <= 0 || rec->succJobIdArray != nullptr) &&
           (rec->numFailJobId <= 0 || (rec->failJobIdArray != nullptr && rec->failReason != nullptr));
}

} // namespace

int writeRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord *rec) {
    // Tested before the first field goes out, so a refused record leaves nothing on the line.
    if (!writable(fp, rec)) return TVQE_SYS_CALL;
    Out o(fp);
    o.str(rec->rmtCluster).str(rec->rmtJobCtrlId).i32(rec->numSuccJobId);
    for (int i = 0; i < rec->numSuccJobId; i++)
        o.i64(rec->succJobIdArray[i]);
    o.i32(rec->numFailJobId);
    for (int i = 0; i < rec->numFailJobId; i++)
        o.i64(rec->failJobIdArray[i]).i32(rec->failReason[i]);
    // Returns the error state without ending the line: this record sits inside a longer one, and
    // its caller goes on writing fields after it.
    return o.err();
}

namespace {

void writeArrayJob(Out &o, const struct jobArrayID *j) {
    const struct jobArrayIndex *x = &j->arrayIndex;
    o.i32(j->baseID).i32(x->indexRangeCnt);
    // By now the base ID and the count are already written. The error is handed to o, which the
    // caller reports through o.err(). An entry with base 12 and one range 1 to 10 step 2 goes out
    // as 12 1 1 10 2.
    if (x->indexRangeCnt > 0 &&
        (x->indexRangeStart == nullptr || x->indexRangeEnd == nullptr || x->indexRangeStep == nullptr)) {
        o.sub(TVQE_SYS_CALL);
        return;
    }
    for (int r = 0; r < x->indexRangeCnt; r++)
        o.i32(x->indexRangeStart[r]).i32(x->indexRangeEnd[r]).i32(x->indexRangeStep[r]);
}

} // namespace

// Mirrors rmtNew: each failed job is written with all its ranges first and its reason after them.
int writeNewRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord2 *rec) {
    if (!writable(fp, rec)) return TVQE_SYS_CALL;
    Out o(fp);
    o.str(rec->rmtCluster).str(rec->rmtJobCtrlId).i32(rec->numSuccJobId);
    for (int i = 0; i < rec->numSuccJobId; i++)
        writeArrayJob(o, &rec->succJobIdArray[i]);
    o.i32(rec->numFailJobId);
    for (int i = 0; i < rec->numFailJobId; i++) {
        writeArrayJob(o, &rec->failJobIdArray[i]);
        o.i32(rec->failReason[i]);
    }
    return o.err();
}

int readRmtJobCtrlRecordFromLine(const char **cursor, struct rmtJobCtrlRecord *rec) {
    // Refused before the cursor is looked at, so *cursor stays where it was.
    if (rec == nullptr) return TVQE_EVENT_FORMAT;
    return atCursor(cursor, [&](Body &b) { return rmtOld(b, rec); });
}

int readNewRmtJobCtrlRecordFromLine(const char **cursor, struct rmtJobCtrlRecord2 *rec) {
    if (rec == nullptr) return TVQE_EVENT_FORMAT;
    return atCursor(cursor, [&](Body &b) { return rmtNew(b, rec); });
}

namespace {

/* Both acknowledgements: three numbers, then the cluster-qualified IDs. */
template <typename Log> int writeAck(FILE *fp, const Log *log, int a, int b, int c) {
    // The callers fix the meaning of a, b and c, and their order must match the reader: jobId,
    // idx, jobRmtAttr for acceptAck; jobId, statusNum, idx for statusAck.
    Out o(fp);
    o.i32(a).i32(b).i32(c);
    o.str(log->srcCluster).i64(log->srcJobId).str(log->dstCluster).i64(log->dstJobId);
    return o.end();
}

} // namespace

int writeJobAcceptAck(FILE *fp, const struct jobAcceptAckLog *log) {
    return writeAck(fp, log, log->jobId, log->idx, log->jobRmtAttr);
}

int readJobAcceptAck(const char *body, struct jobAcceptAckLog *log) {
    return read(body, [&](Body &b) { return acceptAck(b, log); });
}

int writeStatusAck(FILE *fp, const struct statusAckLog *log) {
    return writeAck(fp, log, log->jobId, log->statusNum, log->idx);
}

int readStatusAck(const char *body, struct statusAckLog *log) {
    return read(body, [&](Body &b) { return statusAck(b, log); });
}

int writeJgrpNew(FILE *fp, const struct jgrpNewLog *log) {
    return writeJgrp(fp, log, false);
}

int writeJgrpMod(FILE *fp, const struct jgrpNewLog *log) {
    return writeJgrp(fp, log, true);
}

int readJgrpNew(const char *body, struct jgrpNewLog *log) {
    return read(body, [&](Body &b) { return jgrp(b, log, false); });
}

int readJgrpMod(const char *body, struct jgrpNewLog *log) {
    return read(body, [&](Body &b) { return jgrp(b, log, true); });
}

// Releases the five heap texts and sets them to null, so a second call does no harm. userName and
// new_owner_name are arrays inside the struct and need no release, and the struct itself stays
// with the caller.
void freeJgrpLog(struct jgrpNewLog *log) {
    if (log == nullptr) return;
    for (char **p : {&log->depCond, &log->timeEvent, &log->groupSpec, &log->descSpec, &log->sla}) {
        free(*p);
        *p = nullptr;
    }
}
