/* Readers and writers of the job control records (see tvq.evctrl.h). */
#include "batch/tvq.log/tvq.evctrl.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::DeepCopy;
using tvqlog::Out;

namespace {

// Detail labels that jobSignal, jobSwitch and jobMove hand to indexRange. jobSwitch2 passes texts
// of its own, so a change here alters the wording for three record types.
const char *const kRangeCount = "indexRangeCnt";
const char *const kRangeTriple = "%d indexRangeStart indexRangeEnd indexRangeStep";

// Reads the fields strictly in line order, since the cursor only moves forward. The || chains stop
// at the first failure, and b.err() then gives the first error noted, so the many exits need no
// code of their own.
int jobSignal(Body &b, struct signalLog *l) {
    static const char fn[] = "readJobSignal";
    // The three numbers are one scan: a bad runCount is reported with all three names, at the
    // column where jobId began.
    if (!b.ints({&l->jobId, &l->userId, &l->runCount}, "First 3 fields: jobId userId runCount") ||
        !b.dup(&l->signalSymbol, "signalSymbol"))
        return b.err();
    // A field gated by version keeps the zero of the caller's cleared member when the line is too
    // old to carry it.
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    // userId has to be read before this call, because for an older record the name is looked up
    // from that ID.
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn) ||
        !tvqlog::clusterIds(b, versionAtLeast(9.1), &l->srcCluster, &l->srcJobId, &l->dstCluster,
                            &l->dstJobId))
        return b.err();
    // Older lines end here and are complete; the range, jStatus and the pairs stay zero.
    if (!versionAtLeast(10.1)) return 0;
    int n;
    // A pair is two quoted strings, so the count is checked against the rest of the line at twice
    // the shortest string. It goes into a local first, and pairList gets that together with the
    // member's own count and array to fill.
    if (!tvqlog::indexRange(b, &l->indexRange, kRangeCount, kRangeTriple) || !b.i32(&l->jStatus, "jStatus") ||
        !b.count(&n, "numkvs", 2 * tvqlog::kMinString) ||
        !tvqlog::pairList(b, n, &l->numkvs, &l->kvs, "signalLog kvs key", "signalLog kvs value"))
        return b.err();
    return 0;
}

// Same scheme as jobSignal, but with no user name or cluster IDs in the record.
int sigact(Body &b, struct sigactLog *l) {
    // ints() stores through int pointers and l->period is a time_t, so the value is read into a
    // local and widened afterwards.
    int period;
    // Set before the first read, so that a line older than 9.1 shows -1 and not stage 0.
    l->rmtJobCtrlStage = -1;
    if (!b.ints({&l->jobId, &period, &l->pid, &l->jStatus, &l->reasons, &l->flags, &l->actStatus},
                "First 7 fields: jobId period pid jStatus reasons flags actStatus"))
        return b.err();
    l->period = (time_t)period;
    if (!b.dup(&l->signalSymbol, "signalSymbol")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!versionAtLeast(9.1)) return 0;
    if (!b.i32(&l->rmtJobCtrlStage, "rmtJobCtrlStage") ||
        !tvqlog::rmtRecords(b, &l->numRmtCtrlResult, &l->rmtCtrlResult, "numRmtCtrlResult"))
        return b.err();
    return 0;
}

// Reads the job, its list of asked hosts and then the fields that later versions added, each
// behind its own gate. The list sits in the middle of the line, so a wrong host count would shift
// everything after it.
int mig(Body &b, struct migJobLog *l) {
    static const char fn[] = "readMig";
    // The zero of a cleared member would be a real user ID (root on Unix), so -1 marks a line from
    // before 2.2. qgAction gets the same mark for lines from before 8.0.
    l->userId = -1;
    l->qgAction = -1;
    int n;
    // The host count needs the range check of count(), which ints() does not make. startScan()
    // keeps the reporting of a single scan: a failure of either number gives the column where
    // jobId began.
    b.startScan();
    bool ok = b.i32(&l->jobId, "First 2 fields: jobId numAskedHosts") &&
              b.count(&n, "First 2 fields: jobId numAskedHosts", tvqlog::kMinString);
    // Ends the scan on failure too, which is why the result waits in ok. Left open, it would make
    // errors in the host names and later fields point back at jobId.
    b.endScan();
    if (!ok || !tvqlog::nameList(b, n, &l->numAskedHosts, &l->askedHosts, "askedHosts")) return b.err();
    if (versionAtLeast(2.2) && !b.i32(&l->userId, "userId")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn))
        return b.err();
    // Two separate reads under one gate, so a failure names the flag or the action that is
    // missing.
    if (versionAtLeast(8.0) && (!b.i32(&l->sig1Flags, "signal related 1 field: sig1Flags") ||
                                !b.i32(&l->qgAction, "signal related 1 field: qgAction")))
        return b.err();
    if (!tvqlog::clusterIds(b, versionAtLeast(9.1), &l->srcCluster, &l->srcJobId, &l->dstCluster,
                            &l->dstJobId) ||
        !tvqlog::gatedStr(b, versionAtLeast(9.12), &l->qgActionStr, "qgActionStr"))
        return b.err();
    return 0;
}

// Fills three integers; the member owns no storage, and so has no free or copy function here. A
// line older than 9.13 leaves jobStatus as the caller set it.
int jobRequeue(Body &b, struct jobRequeueLog *l) {
    if (!b.i32(&l->jobId, "jobId")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (versionAtLeast(9.13) && !b.i32(&l->jobStatus, "jobStatus")) return b.err();
    return 0;
}

// Five numbers in one scan, then the gated idx and cluster IDs; the period goes through an int as
// in sigact().
int chkpnt(Body &b, struct chkpntLog *l) {
    int period;
    if (!b.ints({&l->jobId, &period, &l->pid, &l->ok, &l->flags},
                "First 5 fields: jobId period pid ok flags"))
        return b.err();
    l->period = (time_t)period;
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::clusterIds(b, versionAtLeast(9.1), &l->srcCluster, &l->srcJobId, &l->dstCluster,
                            &l->dstJobId))
        return b.err();
    return 0;
}

/* The stage and the old-form results, or -1 and none before 9.1. */
bool rmtStage(Body &b, int *stage, int *num, struct rmtJobCtrlRecord **recs) {
    *stage = -1;
    // Returns with *num and *recs untouched, so the caller's member must already hold a zero count
    // and a null array.
    if (!versionAtLeast(9.1)) return true;
    return b.i32(stage, "rmtJobCtrlStage") && tvqlog::rmtRecords(b, num, recs, "numRmtCtrlResult");
}

// The user comes before the job here, the reverse of jobSignal; swapping the two pointers would
// still parse but exchange the IDs.
int jobSwitch(Body &b, struct jobSwitchLog *l) {
    static const char fn[] = "readJobSwitch";
    // queue is an inline array: a name that does not fit, or an empty one, fails the record
    // instead of being cut.
    if (!b.ints({&l->userId, &l->jobId}, "First 2 fields: userId jobId") ||
        !b.fixed(l->queue, sizeof l->queue, "queue", true))
        return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn) ||
        !tvqlog::clusterIds(b, versionAtLeast(9.1), &l->srcCluster, &l->srcJobId, &l->dstCluster,
                            &l->dstJobId) ||
        !rmtStage(b, &l->rmtJobCtrlStage, &l->numRmtCtrlResult, &l->rmtCtrlResult))
        return b.err();
    // The range is the last field of this record, unlike in jobSwitch2, where it comes before the
    // cluster IDs.
    if (versionAtLeast(10.1) && !tvqlog::indexRange(b, &l->indexRange, kRangeCount, kRangeTriple))
        return b.err();
    return 0;
}

// Clears the member itself before reading, so anything it owned must have been released first.
// Apart from the stage and results in rmtStage(), no field is version gated.
int jobSwitch2(Body &b, struct jobSwitch2Log *l) {
    *l = {};
    // The user name must be present in the line and not empty; there is no lookup from userId as
    // in jobSwitch. The final true of indexRange goes with the rule that this record names at
    // least one range.
    if (!b.ints({&l->userId, &l->jobId}, "First 2 fields: userId jobId") ||
        !b.fixed(l->queue, sizeof l->queue, "queue", true) ||
        !b.fixed(l->userName, sizeof l->userName, "userName", true) ||
        !tvqlog::indexRange(b, &l->indexRange, "Fields: indexRangeCnt",
                            "Fields: indexRangeStart[%d] indexRangeEnd[%d] indexRangeStep[%d]", true) ||
        !tvqlog::clusterIds(b, true, &l->srcCluster, &l->srcJobId, &l->dstCluster, &l->dstJobId) ||
        !rmtStage(b, &l->rmtJobCtrlStage, &l->numRmtCtrlResult, &l->rmtCtrlResult))
        return b.err();
    return 0;
}

// Has two lists of remote results: the older form, read by rmtStage() from 9.1 on, and a second
// one that follows the range from 10.1 on.
int jobMove(Body &b, struct jobMoveLog *l) {
    static const char fn[] = "readJobMove";
    if (!b.ints({&l->userId, &l->jobId, &l->position, &l->base},
                "First 4 fields: userId jobId position base"))
        return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn) ||
        !rmtStage(b, &l->rmtJobCtrlStage, &l->numRmtCtrlResult, &l->rmtCtrlResult))
        return b.err();
    // Must stay after rmtStage(): lines from 9.1 up to 10.1 carry the stage and the old results
    // but nothing further.
    if (!versionAtLeast(10.1)) return 0;
    if (!tvqlog::indexRange(b, &l->indexRange, kRangeCount, kRangeTriple) ||
        !tvqlog::rmtRecords2(b, &l->numRmtCtrlResult2, &l->rmtCtrlResult2, "numRmtCtrlResult2"))
        return b.err();
    /* Writers before this field existed end the line here. */
    tvqlog::lenientInt(b, &l->extraInt1);
    return 0;
}

} // namespace

// The writers test no version: they put out every field in the order the matching reader takes it
// for the newest version. A field added to one side must be added at the same place on the other,
// or the later fields are read as the wrong ones.
int writeJobSignal(FILE *fp, const struct signalLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->userId).i32(l->runCount).str(l->signalSymbol).i32(l->idx);
    o.fixed(l->userName, sizeof l->userName);
    tvqlog::putClusterIds(o, l->srcCluster, l->srcJobId, l->dstCluster, l->dstJobId);
    // putRange hands the Out back, so the chain can go on with jStatus, the field jobSignal reads
    // next.
    tvqlog::putRange(o, l->indexRange).i32(l->jStatus);
    tvqlog::putPairs(o, l->numkvs, l->kvs);
    return o.end();
}

// time32 writes the low 32 bits of the period, which suits the int that sigact() reads it into:
// 4294967297 goes out as 1.
int writeJobSigAct(FILE *fp, const struct sigactLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).time32(l->period).i32(l->pid).i32(l->jStatus).i32(l->reasons).i32(l->flags);
    o.i32(l->actStatus).str(l->signalSymbol).i32(l->idx).i32(l->rmtJobCtrlStage);
    tvqlog::putRmtRecords(o, l->numRmtCtrlResult, l->rmtCtrlResult);
    return o.end();
}

// Mirrors mig(): the host count directly precedes that many quoted names.
int writeMig(FILE *fp, const struct migJobLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    // A negative count is written as 0 with no names, so the number in the line matches the
    // strings after it; -3 would otherwise make mig() refuse the record.
    int n = l->numAskedHosts > 0 ? l->numAskedHosts : 0;
    o.i32(l->jobId).i32(n);
    // With a null array and a positive count, each place is handed to str() as a null text, so the
    // write ends in an error and the array is not dereferenced.
    for (int i = 0; i < n; i++)
        o.str(l->askedHosts != nullptr ? l->askedHosts[i] : nullptr);
    o.i32(l->userId).i32(l->idx).fixed(l->userName, sizeof l->userName).i32(l->sig1Flags).i32(l->qgAction);
    tvqlog::putClusterIds(o, l->srcCluster, l->srcJobId, l->dstCluster, l->dstJobId).str(l->qgActionStr);
    return o.end();
}

// Writes jobStatus unconditionally, as jobRequeue() expects it from 9.13 on.
int writeJobRequeue(FILE *fp, const struct jobRequeueLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->jobStatus);
    return o.end();
}

// Field order of chkpnt(): the five numbers of its scan, idx, then the cluster IDs.
int writeChkpnt(FILE *fp, const struct chkpntLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).time32(l->period).i32(l->pid).i32(l->ok).i32(l->flags).i32(l->idx);
    tvqlog::putClusterIds(o, l->srcCluster, l->srcJobId, l->dstCluster, l->dstJobId);
    return o.end();
}

// idx stands between the queue and the user name, and the range closes the line, as jobSwitch()
// reads them.
int writeJobSwitch(FILE *fp, const struct jobSwitchLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->userId).i32(l->jobId).fixed(l->queue, sizeof l->queue).i32(l->idx);
    o.fixed(l->userName, sizeof l->userName);
    tvqlog::putClusterIds(o, l->srcCluster, l->srcJobId, l->dstCluster, l->dstJobId).i32(l->rmtJobCtrlStage);
    tvqlog::putRmtRecords(o, l->numRmtCtrlResult, l->rmtCtrlResult);
    tvqlog::putRange(o, l->indexRange);
    return o.end();
}

// Not interchangeable with writeJobSwitch: there is no idx, and the range goes before the cluster
// IDs.
int writeJobSwitch2(FILE *fp, const struct jobSwitch2Log *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->userId).i32(l->jobId).fixed(l->queue, sizeof l->queue).fixed(l->userName, sizeof l->userName);
    tvqlog::putRange(o, l->indexRange);
    tvqlog::putClusterIds(o, l->srcCluster, l->srcJobId, l->dstCluster, l->dstJobId).i32(l->rmtJobCtrlStage);
    tvqlog::putRmtRecords(o, l->numRmtCtrlResult, l->rmtCtrlResult);
    return o.end();
}

// The old results, the range and the second results must keep this order, since jobMove() tells
// them apart by position alone.
int writeJobMove(FILE *fp, const struct jobMoveLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->userId).i32(l->jobId).i32(l->position).i32(l->base).i32(l->idx);
    o.fixed(l->userName, sizeof l->userName).i32(l->rmtJobCtrlStage);
    tvqlog::putRmtRecords(o, l->numRmtCtrlResult, l->rmtCtrlResult);
    tvqlog::putRange(o, l->indexRange);
    tvqlog::putRmtRecords2(o, l->numRmtCtrlResult2, l->rmtCtrlResult2);
    // Written even when zero; jobMove() accepts a line without it.
    o.i32(l->extraInt1);
    return o.end();
}

// readMember makes the Body from the text and runs the static reader on it through the callback;
// the other read functions differ only in the reader they name.
int readJobSignal(const char *body, struct signalLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return jobSignal(b, log); });
}

int readJobSigAct(const char *body, struct sigactLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return sigact(b, log); });
}

int readMig(const char *body, struct migJobLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return mig(b, log); });
}

int readJobRequeue(const char *body, struct jobRequeueLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return jobRequeue(b, log); });
}

int readChkpnt(const char *body, struct chkpntLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return chkpnt(b, log); });
}

int readJobSwitch(const char *body, struct jobSwitchLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return jobSwitch(b, log); });
}

// jobSwitch2() clears the member again, so values set by the caller beforehand do not survive.
int readJobSwitch2(const char *body, struct jobSwitch2Log *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return jobSwitch2(b, log); });
}

int readJobMove(const char *body, struct jobMoveLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return jobMove(b, log); });
}

using tvqlog::freeStr;

// Releases what the member points to, not the member. The helpers take addresses so that they can
// null the pointers and zero the counts. A new owning field needs a line here and one in
// cp_signalLog.
void free_signalLog(struct signalLog *l) {
    if (l == nullptr) return;
    freeStr(&l->signalSymbol);
    freeStr(&l->srcCluster);
    freeStr(&l->dstCluster);
    freeArrayRange(&l->indexRange);
    tvqlog::freePairs(&l->numkvs, &l->kvs);
}

void free_sigactLog(struct sigactLog *l) {
    if (l == nullptr) return;
    freeStr(&l->signalSymbol);
    tvqlog::freeRmtRecords(&l->numRmtCtrlResult, &l->rmtCtrlResult);
}

// The count goes along with the array because it tells how many names there are to release.
void free_migJobLog(struct migJobLog *l) {
    if (l == nullptr) return;
    tvqlog::freeNames(&l->numAskedHosts, &l->askedHosts);
    freeStr(&l->srcCluster);
    freeStr(&l->dstCluster);
    freeStr(&l->qgActionStr);
}

void free_chkpntLog(struct chkpntLog *l) {
    if (l == nullptr) return;
    freeStr(&l->srcCluster);
    freeStr(&l->dstCluster);
}

void free_jobSwitchLog(struct jobSwitchLog *l) {
    if (l == nullptr) return;
    freeStr(&l->srcCluster);
    freeStr(&l->dstCluster);
    tvqlog::freeRmtRecords(&l->numRmtCtrlResult, &l->rmtCtrlResult);
    freeArrayRange(&l->indexRange);
}

void free_jobSwitch2Log(struct jobSwitch2Log *l) {
    if (l == nullptr) return;
    freeArrayRange(&l->indexRange);
    freeStr(&l->srcCluster);
    freeStr(&l->dstCluster);
    tvqlog::freeRmtRecords(&l->numRmtCtrlResult, &l->rmtCtrlResult);
}

// The two result lists have different record types, hence a release function for each.
void free_jobMoveLog(struct jobMoveLog *l) {
    if (l == nullptr) return;
    tvqlog::freeRmtRecords(&l->numRmtCtrlResult, &l->rmtCtrlResult);
    freeArrayRange(&l->indexRange);
    tvqlog::freeRmtRecords2(&l->numRmtCtrlResult2, &l->rmtCtrlResult2);
}

// The assignment copies numbers and inline arrays, but also the source's pointers. Each owning
// pointer must then be replaced by a copy, or both members would release the same storage. The
// calls are not tested one by one, so they run even after an earlier one failed, and copied()
// gives the joint result.
int cp_signalLog(struct signalLog *d, const struct signalLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->signalSymbol, s->signalSymbol);
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->dstCluster, s->dstCluster);
    tvqlog::copyRange(c, &d->indexRange, &s->indexRange);
    c.pairs(&d->kvs, &d->numkvs, s->kvs, s->numkvs);
    return tvqlog::copied(c);
}

// signalSymbol and the remote results are the pointers that free_sigactLog releases; the two
// functions must cover the same fields.
int cp_sigactLog(struct sigactLog *d, const struct sigactLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->signalSymbol, s->signalSymbol);
    tvqlog::copyRmt(c, &d->rmtCtrlResult, &d->numRmtCtrlResult, s->rmtCtrlResult, s->numRmtCtrlResult);
    return tvqlog::copied(c);
}

// names() receives the target's array and count together, so the two are set as a pair.
int cp_migJobLog(struct migJobLog *d, const struct migJobLog *s) {
    *d = *s;
    DeepCopy c;
    c.names(&d->askedHosts, &d->numAskedHosts, s->askedHosts, s->numAskedHosts);
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->dstCluster, s->dstCluster);
    c.str(&d->qgActionStr, s->qgActionStr);
    return tvqlog::copied(c);
}

int cp_chkpntLog(struct chkpntLog *d, const struct chkpntLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->dstCluster, s->dstCluster);
    return tvqlog::copied(c);
}

int cp_jobSwitchLog(struct jobSwitchLog *d, const struct jobSwitchLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->dstCluster, s->dstCluster);
    tvqlog::copyRmt(c, &d->rmtCtrlResult, &d->numRmtCtrlResult, s->rmtCtrlResult, s->numRmtCtrlResult);
    tvqlog::copyRange(c, &d->indexRange, &s->indexRange);
    return tvqlog::copied(c);
}

// Covers the fields that free_jobSwitch2Log releases; queue and userName are inline and come over
// with the assignment.
int cp_jobSwitch2Log(struct jobSwitch2Log *d, const struct jobSwitch2Log *s) {
    *d = *s;
    DeepCopy c;
    tvqlog::copyRange(c, &d->indexRange, &s->indexRange);
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->dstCluster, s->dstCluster);
    tvqlog::copyRmt(c, &d->rmtCtrlResult, &d->numRmtCtrlResult, s->rmtCtrlResult, s->numRmtCtrlResult);
    return tvqlog::copied(c);
}

// Three owning groups: both result lists and the range. extraInt1 and the other numbers need only
// the assignment.
int cp_jobMoveLog(struct jobMoveLog *d, const struct jobMoveLog *s) {
    *d = *s;
    DeepCopy c;
    tvqlog::copyRmt(c, &d->rmtCtrlResult, &d->numRmtCtrlResult, s->rmtCtrlResult, s->numRmtCtrlResult);
    tvqlog::copyRange(c, &d->indexRange, &s->indexRange);
    tvqlog::copyRmt2(c, &d->rmtCtrlResult2, &d->numRmtCtrlResult2, s->rmtCtrlResult2, s->numRmtCtrlResult2);
    return tvqlog::copied(c);
}
