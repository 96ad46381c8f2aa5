/* Readers and writers of the force, chunk, data-stage and forward
 * records (see tvq.evforce.h). */
#include "batch/tvq.log/tvq.evforce.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::DeepCopy;
using tvqlog::Out;

namespace {

/* Shortest texts on a line: a job ID " 1"; a staged file
 * ` 1 "" "" "" 1 1`. */
constexpr size_t kMinId = 2;
// The leading number takes 2 characters, the three empty texts 3 each and the last two numbers 2
// each: 2 + 9 + 4 = 15.
constexpr size_t kMinStagedFile = 15;

// Takes the fields strictly in line order. userId has to be read before the user name, because in
// older records the name is looked up from it.
int force(Body &b, struct jobForceLog *l) {
    int n;
    // Set before any read: a record below 9.1 returns without this field and then shows -1, not
    // the 0 of the zeroed member.
    l->rmtJobCtrlStage = -1;
    if (!b.ints({&l->jobId, &l->userId, &l->idx, &l->options, &n},
                "First 5 fields: jobId userId idx options numExecHosts") ||
        !tvqlog::hostNames(b, n, &l->numExecHosts, &l->execHosts, "numExecHosts", "execHosts") ||
        !tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, "readJobForce"))
        return b.err();
    if (versionAbove(4.2)) {
        /* An unreadable or over-long text fails the record without a
         * detail of its own. */
        std::string detail = tvqEventErrMsg, text;
        // The text goes into a local string first, so its length is checked before the record owns
        // a copy.
        if (!b.str(&text, "forceData") || text.size() > EVENT_FORCEDATA_LEN) {
            // Puts back the message saved above, dropping whatever the failed read may have
            // appended to it.
            tvqlog::setDetail(detail.c_str());
            // An over-long text is read without an error in b, so the code is named here and not
            // taken from b.err().
            return TVQE_EVENT_FORMAT;
        }
        if (tvqlog::dupText(&l->forceData, text) != 0) return TVQE_NO_MEM;
    }
    if (!versionAtLeast(9.1)) return 0;
    if (!b.i32(&l->rmtJobCtrlStage, "rmtJobCtrlStage") ||
        !tvqlog::rmtRecords(b, &l->numRmtCtrl, &l->rmtJobCtrl, "numRmtCtrl"))
        return b.err();
    return 0;
}

/* The slot list as a copy of the execution hosts. */
bool slotsAsHosts(Body &b, struct jobChunkLog *l) {
    // The slots need storage of their own: free_jobChunkLog frees both lists, and a shared pointer
    // would be freed twice.
    DeepCopy c;
    int num;
    c.names(&l->allocSlots, &num, l->execHosts, (int)l->numExHosts);
    l->numAllocSlots = num;
    // The failure is recorded in b, because chunk() returns b.err() when this function gives
    // false.
    return c.ok || b.fail(TVQE_NO_MEM);
}

// Reads the member job IDs, then the hosts, then what later versions added. Each version that
// lacks a field leaves early or keeps a default, so the order of the checks follows the order on
// the line.
int chunk(Body &b, struct jobChunkLog *l) {
    int64_t size;
    // Stays -1 for records below 9.11, which have no such field.
    l->nextStatusNo = -1;
    if (!b.i64(&size, "memSize")) return b.err();
    // Bounds the count by the text that is left before anything is allocated. With 10 characters
    // left at most 10 / 2 = 5 IDs fit, so a count of 6 is refused.
    if (size < 0 || (uint64_t)size > b.left() / kMinId) {
        tvqlog::appendDetail(" offset[%d:1]: memSize", b.offset());
        return TVQE_EVENT_FORMAT;
    }
    if (!b.array(&l->memJobId, (int)size)) return b.err();
    // Set only once the array exists, so a failed allocation leaves no count without an array.
    l->memSize = (long)size;
    for (long i = 0; i < l->memSize; i++) {
        std::string name = tvqlog::indexedName("memJobId[%d]", (int)i);
        if (!b.i64(&l->memJobId[i], name.c_str())) return b.err();
    }
    // Both start at 0 because num is stored below even when reading the count fails and hostNames
    // is not called.
    int n = 0, num = 0;
    bool ok =
        b.i32(&n, "numExHosts") && tvqlog::hostNames(b, n, &num, &l->execHosts, "numExHosts", "execHosts");
    // Stored before ok is tested, so that any names left by a failed read still have their count
    // when the record is freed.
    l->numExHosts = num;
    if (!ok) return b.err();
    if (versionAtLeast(9.11) && !tvqlog::bareInts(b, {&l->nextStatusNo}, "nextStatusNo")) return b.err();
    // Older records carry no slot list, so the execution hosts stand in for it.
    if (!versionAtLeast(9.13)) return slotsAsHosts(b, l) ? 0 : b.err();
    if (!b.i32(&n, "numAllocSlots")) return b.err();
    /* 0 stands for a slot list equal to the execution hosts. */
    if (n == 0) return slotsAsHosts(b, l) ? 0 : b.err();
    ok = tvqlog::hostNames(b, n, &num, &l->allocSlots, "numAllocSlots", "allocSlots");
    l->numAllocSlots = num;
    return ok ? 0 : b.err();
}

// The state read here decides the layout: state 2 puts a block of hosts, sizes and commands before
// the stage job, state 3 puts a file list after the exit statuses, and other states have neither.
int dataStage(Body &b, struct jobDataStageLog *l) {
    if (!b.ints({&l->jobId, &l->idx, &l->id, &l->flags, &l->state},
                "First 5 fields: jobId idx id flags state"))
        return b.err();
    if (l->state == TVQ_DATA_STAGE_HOSTS) {
        int n;
        int64_t minSize, size;
        if (!b.i32(&n, "nHosts") || !tvqlog::hostNames(b, n, &l->nHosts, &l->hosts, "nHosts", "hosts") ||
            !b.dup(&l->userName, "userName"))
            return b.err();
        b.startScan();
        bool ok = b.i64(&minSize, "minSize size") && b.i64(&size, "minSize size", 1);
        // Ends the scan on failure too, which is why ok is tested only afterwards.
        b.endScan();
        if (!ok || !b.dup(&l->stageInCmd, "stageInCmd") || !b.dup(&l->stageOutCmd, "stageOutCmd"))
            return b.err();
        // Assigned after the test, since both locals may be unset when a read has failed.
        l->minSize = (long)minSize;
        l->size = (long)size;
    }
    int64_t stageJob;
    if (!b.i64(&stageJob, "stageJobId") ||
        !b.ints({&l->stageJobExitStatus, &l->exitStatus}, "stageJobExitStatus exitStatus"))
        return b.err();
    l->stageJobId = (long)stageJob;
    if (l->state != TVQ_DATA_STAGE_FILES) return 0;
    int n = 0;
    /* No count, or none, is a stage without files. */
    if (!tvqlog::optionalInt(b, &n) || n <= 0) return 0;
    // The same kind of bound as in chunk(): 100 characters left allow 100 / 15 = 6 entries, so a
    // count of 7 is refused before the array is allocated.
    if ((size_t)n > b.left() / kMinStagedFile) {
        tvqlog::appendDetail(" offset[%d:1]: nStinFile", b.offset());
        return TVQE_EVENT_FORMAT;
    }
    if (!b.array(&l->stinFile, n)) return b.err();
    for (int i = 0; i < n; i++) {
        struct stinfile *f = &l->stinFile[i];
        // Counted before its texts are read, so if one of them fails, those already duplicated are
        // within the range that freeStinFiles is given.
        l->nStinFile = i + 1;
        // An entry that fails among its texts stays in the list with this size and a zero time.
        f->size = (uint64_t)-1;
        f->modifyTime = 0;
        std::string opt = tvqlog::indexedName("data staging options stinFile[%d].options", i);
        std::string host = tvqlog::indexedName("stinFile[%d].host", i);
        std::string name = tvqlog::indexedName("stinFile[%d].name", i);
        std::string hash = tvqlog::indexedName("stinFile[%d].hash", i);
        if (!tvqlog::bareInts(b, {&f->options}, opt.c_str()) || !b.dup(&f->host, host.c_str()) ||
            !b.dup(&f->name, name.c_str()) || !b.dup(&f->hash, hash.c_str()))
            return b.err();
        std::string tail = tvqlog::indexedName("stinFile[%d].size stinFile[%d].modifyTime", i);
        int64_t size;
        int mtime;
        if (!tvqlog::bareInt64(b, &size, tail.c_str()) || !tvqlog::bareInts(b, {&mtime}, tail.c_str())) {
            /* An entry without its size and time is no entry. */
            tvqlog::freeStr(&f->host);
            tvqlog::freeStr(&f->name);
            tvqlog::freeStr(&f->hash);
            // Takes the entry out of the count again. A failure at i = 2 leaves entries 0 and 1.
            // The texts had to be freed first, as the count no longer covers them.
            l->nStinFile = i;
            return b.err();
        }
        f->size = (uint64_t)size;
        f->modifyTime = (time_t)mtime;
    }
    return 0;
}

// The count has to wait in n, because the cluster name stands between it and the host names.
int forward(Body &b, struct jobForwardLog *l) {
    int n;
    if (!b.ints({&l->jobId, &n}, "First 2 fields: jobId numReserHosts") || !b.dup(&l->cluster, "cluster") ||
        !tvqlog::hostNames(b, n, &l->numReserHosts, &l->reserHosts, "numReserHosts", "reserHosts"))
        return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (versionAtLeast(5.0) && !b.i32(&l->jobRmtAttr, "jobRmtAttr")) return b.err();
    // Below 9.1 the two texts become empty strings instead of null, and the two job IDs keep the
    // zeros of the member.
    if (versionAtLeast(9.1)) {
        int64_t src, dst;
        if (!b.dup(&l->srcCluster, "srcCluster") || !tvqlog::bareInt64(b, &src, "srcJobId") ||
            !tvqlog::bareInt64(b, &dst, "dstJobId") || !b.dup(&l->effectiveResReq, "effectiveResReq"))
            return b.err();
        l->srcJobId = (long)src;
        l->dstJobId = (long)dst;
    } else if (tvqlog::dupText(&l->srcCluster, "") != 0 || tvqlog::dupText(&l->effectiveResReq, "") != 0) {
        return TVQE_NO_MEM;
    }
    if (versionAtLeast(10.1) && !tvqlog::bareInts(b, {&l->ineligiblePendingTime}, "ineligiblePendingTime"))
        return b.err();
    return 0;
}

} // namespace

// Writes the newest layout whatever the global version is, so the line must be read back with a
// version of at least 9.1.
int writeJobForce(FILE *fp, const struct jobForceLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    // Checked before any output, so a refused record leaves no partial line in the file.
    if (l->forceData != nullptr && strlen(l->forceData) > EVENT_FORCEDATA_LEN) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->userId).i32(l->idx).i32(l->options).hosts(l->numExecHosts, l->execHosts);
    o.fixed(l->userName, sizeof l->userName).str(l->forceData).i32(l->rmtJobCtrlStage);
    tvqlog::putRmtRecords(o, l->numRmtCtrl, l->rmtJobCtrl);
    // The calls above are not checked one by one; the result of the whole line is taken here.
    return o.end();
}

int readJobForce(const char *body, struct jobForceLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return force(b, log); });
}

// The layout is that of version 9.13 and later, with both the status number and the slot count
// present.
int writeJobChunk(FILE *fp, const struct jobChunkLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    // A count without an array is refused before the loop below would read through null.
    if (l->memSize > 0 && l->memJobId == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.print(" %ld", l->memSize);
    for (long i = 0; i < l->memSize; i++)
        o.i64(l->memJobId[i]);
    o.hosts((int)l->numExHosts, l->execHosts).i32(l->nextStatusNo);
    if (l->numAllocSlots == l->numExHosts)
        o.i32(0);
    else
        o.hosts((int)l->numAllocSlots, l->allocSlots);
    return o.end();
}

int readJobChunk(const char *body, struct jobChunkLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return chunk(b, log); });
}

int writeJobDataStage(FILE *fp, const struct jobDataStageLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->id).i32(l->flags).i32(l->state);
    if (l->state == TVQ_DATA_STAGE_HOSTS) {
        // A negative host count goes out as 0, so that the reader gets a count it can accept.
        o.hosts(l->nHosts > 0 ? l->nHosts : 0, l->hosts).str(l->userName).i64(l->minSize).i64(l->size);
        o.str(l->stageInCmd).str(l->stageOutCmd);
    }
    o.i64(l->stageJobId).i32(l->stageJobExitStatus).i32(l->exitStatus);
    if (l->state == TVQ_DATA_STAGE_FILES) {
        // A missing list counts as 0 files, whatever nStinFile says, and dataStage() takes 0 as a
        // stage without files.
        int n = l->nStinFile > 0 && l->stinFile != nullptr ? l->nStinFile : 0;
        o.i32(n);
        for (int i = 0; i < n; i++) {
            const struct stinfile &f = l->stinFile[i];
            o.i32(f.options);
            tvqlog::strOrEmpty(o, f.host);
            tvqlog::strOrEmpty(o, f.name);
            tvqlog::strOrEmpty(o, f.hash);
            // The size goes out signed: an unknown (uint64_t)-1 becomes -1, and the cast in
            // dataStage() turns that back into the same value.
            o.i64((long long)f.size).time32(f.modifyTime);
        }
    }
    return o.end();
}

int readJobDataStage(const char *body, struct jobDataStageLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return dataStage(b, log); });
}

// Writes the layout of version 10.1 and later. The hosts go out compressed where possible, so the
// count on the line can be smaller than numReserHosts.
int writeJobForward(FILE *fp, const struct jobForwardLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    int n = l->numReserHosts > 0 ? l->numReserHosts : 0;
    if (n > 0 && l->reserHosts == nullptr) return TVQE_SYS_CALL;
    int cnum = 0;
    char **cnames = nullptr;
    (void)compressHostList(n, l->reserHosts, &cnum, &cnames);
    // Whether there is a compressed list is judged by cnames alone; without one, the plain names
    // and their count are written. num and names must come from the same list.
    int num = cnames != nullptr ? cnum : n;
    char **names = cnames != nullptr ? cnames : l->reserHosts;
    Out o(fp);
    o.i32(l->jobId).i32(num).str(l->cluster);
    for (int i = 0; i < num; i++)
        o.str(names[i]);
    o.i32(l->idx).i32(l->jobRmtAttr).str(l->srcCluster).i64(l->srcJobId).i64(l->dstJobId);
    tvqlog::strOrEmpty(o, l->effectiveResReq).i32(l->ineligiblePendingTime);
    // Frees the compressed list only. names may point at l->reserHosts, which still belongs to the
    // record.
    tvqlog::freeNames(&cnum, &cnames);
    return o.end();
}

int readJobForward(const char *body, struct jobForwardLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return forward(b, log); });
}

// Frees what the record owns, not the record itself. userName is an array inside it and needs no
// release.
void free_jobForceLog(struct jobForceLog *l) {
    if (l == nullptr) return;
    tvqlog::freeNames(&l->numExecHosts, &l->execHosts);
    tvqlog::freeStr(&l->forceData);
    tvqlog::freeRmtRecords(&l->numRmtCtrl, &l->rmtJobCtrl);
}

void free_jobChunkLog(struct jobChunkLog *l) {
    if (l == nullptr) return;
    free(l->memJobId);
    // Cleared so that a second call passes null to free, which does nothing.
    l->memJobId = nullptr;
    l->memSize = 0;
    // freeNames takes an int count, so the record's wider count goes through a local and is reset
    // by hand.
    int num = (int)l->numExHosts;
    tvqlog::freeNames(&num, &l->execHosts);
    l->numExHosts = 0;
    num = (int)l->numAllocSlots;
    tvqlog::freeNames(&num, &l->allocSlots);
    l->numAllocSlots = 0;
}

void freeJobDataStageLog(struct jobDataStageLog *l) {
    if (l == nullptr) return;
    tvqlog::freeNames(&l->nHosts, &l->hosts);
    tvqlog::freeStr(&l->userName);
    tvqlog::freeStr(&l->stageInCmd);
    tvqlog::freeStr(&l->stageOutCmd);
    tvqlog::freeStinFiles(&l->nStinFile, &l->stinFile);
}

void free_jobForwardLog(struct jobForwardLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->cluster);
    tvqlog::freeNames(&l->numReserHosts, &l->reserHosts);
    tvqlog::freeStr(&l->srcCluster);
    tvqlog::freeStr(&l->effectiveResReq);
}

int cp_jobForceLog(struct jobForceLog *d, const struct jobForceLog *s) {
    *d = *s;
    // The assignment above left d holding the source's pointers. Each owned one is replaced below;
    // a new owned field needs a line here and in free_jobForceLog, or both records would free the
    // same storage.
    DeepCopy c;
    c.names(&d->execHosts, &d->numExecHosts, s->execHosts, s->numExecHosts);
    c.str(&d->forceData, s->forceData);
    tvqlog::copyRmt(c, &d->rmtJobCtrl, &d->numRmtCtrl, s->rmtJobCtrl, s->numRmtCtrl);
    // Asked once at the end, as no copy above is skipped when an earlier one fails.
    return tvqlog::copied(c);
}

int cp_jobForwardLog(struct jobForwardLog *d, const struct jobForwardLog *s) {
    *d = *s;
    // As in cp_jobForceLog, the pointers are still shared here, and the four copies below must
    // cover all that free_jobForwardLog frees.
    DeepCopy c;
    c.str(&d->cluster, s->cluster);
    c.names(&d->reserHosts, &d->numReserHosts, s->reserHosts, s->numReserHosts);
    c.str(&d->srcCluster, s->srcCluster);
    c.str(&d->effectiveResReq, s->effectiveResReq);
    return tvqlog::copied(c);
}
