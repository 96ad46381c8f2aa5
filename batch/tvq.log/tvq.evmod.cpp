/* Reader, release and copy of the JOB_MODIFY2 body (see tvq.evmod.h).
 * Fields run in line order; a field is on the line only when its option
 * bit is set and the record's version has it. */
#include "batch/tvq.log/tvq.evmod.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evjobopt.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.netreq.h"

using tvqlog::Body;

namespace {

using namespace tvqlog::jobopt;
using tvqlog::kMinInt;
using tvqlog::kMinString;

/* Shortest text of a remote job control result: two "" and two counts. */
constexpr int kMinRmtCtrl = 10;
// Index of the rLimits entry that travels apart from the rest: head reads entries 0 to 10 and sets
// this one to -1, and middle reads it from version 7.02 on.
constexpr int kThreadSlot = 11;

// Stores a heap copy of "" rather than a literal, since the record owns its texts and
// free_jobModLog releases them. Running out of memory is reported through the body, like a read
// failure.
bool emptyText(Body &b, char **out) {
    if (tvqlog::dupText(out, "") == 0) return true;
    return b.fail(TVQE_NO_MEM);
}

/* What a text whose field is not on the line holds: null; "" once the
 * record's version has the field; "" whatever the version. */
enum class Absent { Null, EmptyFromVersion, Empty };

/* A text the line carries when the version has its field and its bit is
 * set. */
bool optional(Body &b, bool version, bool bit, char **out, const char *name, Absent absent = Absent::Null) {
    // Both the version and the bit must hold before anything is taken from the line. Reading a
    // field that is not there would shift every field after it.
    if (version && bit) return b.dup(out, name);
    // For example, rsvId with its bit clear becomes "" in a 5.0 record and is left alone in a 4.0
    // one, while warningAction becomes "" in both.
    if (absent == Absent::Empty || (absent == Absent::EmptyFromVersion && version)) return emptyText(b, out);
    // Under Absent::Null the member is not written at all, so it keeps the value the record came
    // in with.
    return true;
}

/* A counted list of texts; elements are labelled "<label>", their count
 * "<countName>". */
bool names(Body &b, int *num, char ***list, const char *countName, const char *label) {
    // *num follows the entries that were read, not the count on the line: if the third of five
    // texts fails, it stands at 2. With a count of 0 the loop does not run and *num keeps its
    // earlier value.
    int n;
    if (!b.count(&n, countName, kMinString) || !b.array(list, n)) return false;
    for (int i = 0; i < n; i++) {
        if (!b.dup(&(*list)[i], label)) return false;
        *num = i + 1;
    }
    return true;
}

// An entry is two texts and a number, which gives the minimum size passed to count. nxf is set
// before the entries are read, so after a failure it also covers entries that were not reached;
// the release then depends on those being empty.
bool fileList(Body &b, struct jobModLog *l) {
    int n;
    if (!b.count(&n, "nxf", 2 * kMinString + kMinInt) || !b.array(&l->xf, n)) return false;
    l->nxf = n;
    for (int i = 0; i < n; i++) {
        // The options label carries the real index, such as "xf[2].options", while the two texts
        // are labelled with the literal "xf[i]".
        std::string opt = "xf[" + std::to_string(i) + "].options";
        if (!b.dup(&l->xf[i].subFn, "xf[i].subFn") || !b.dup(&l->xf[i].execFn, "xf[i].execFn") ||
            !b.i32(&l->xf[i].options, opt.c_str()))
            return false;
    }
    return true;
}

/* A sub-record read by its own reader from the cursor on. */
template <typename F> bool subRecord(Body &b, F &&read) {
    // The sub-reader moves its own copy of the cursor, and the body is then advanced by the
    // distance covered: a reader that stops 14 characters further on leads to skip(14). Without
    // that step the next field would be read from the start of the sub-record again.
    const char *cur = b.rest();
    int rc = read(&cur);
    // The comparison keeps a cursor that moved backwards from turning into a huge size_t. The skip
    // happens before rc is looked at, so the body also advances when the sub-reader failed.
    if (cur >= b.rest()) b.skip((size_t)(cur - b.rest()));
    return rc == 0 ? true : b.fail(rc);
}

// The stage comes first, then the count and the records. The count is stored before the first
// record is read, so that free_jobModLog also visits a record that failed halfway.
bool remoteCtrl(Body &b, struct jobModLog *l) {
    int n;
    if (!b.i32(&l->rmtJobCtrlStage, "rmtJobCtrlStage") || !b.count(&n, "numRmtCtrl", kMinRmtCtrl) ||
        !b.array(&l->rmtCtrl, n))
        return false;
    l->numRmtCtrl = n;
    for (int i = 0; i < n; i++)
        if (!subRecord(b, [&](const char **c) { return readRmtJobCtrlRecordFromLine(c, &l->rmtCtrl[i]); }))
            return false;
    return true;
}

// Same scheme as remoteCtrl, but for the new-form records, with their own reader and without a
// stage in front. tail calls it from version 10.1 on, in addition to remoteCtrl.
bool remoteCtrl2(Body &b, struct jobModLog *l) {
    int n;
    if (!b.count(&n, " numRmtCtrlResult2", kMinRmtCtrl) || !b.array(&l->rmtCtrlResult2, n)) return false;
    l->numRmtCtrlResult2 = n;
    for (int i = 0; i < n; i++)
        if (!subRecord(
                b, [&](const char **c) { return readNewRmtJobCtrlRecordFromLine(c, &l->rmtCtrlResult2[i]); }))
            return false;
    return true;
}

bool allocHosts(Body &b, struct jobModLog *l) {
    int n;
    if (!b.count(&n, " numAllocHosts", kMinString + kMinInt)) return false;
    // No hosts means no allocHostInfo at all: the member is not touched, and null stands for an
    // empty list.
    if (n == 0) return true;
    allocHostInfo *h = static_cast<allocHostInfo *>(calloc(1, sizeof *h));
    if (h == nullptr) return b.fail(TVQE_NO_MEM);
    h->hosts = static_cast<char **>(calloc((size_t)n, sizeof(char *)));
    h->slots = static_cast<int *>(calloc((size_t)n, sizeof(int)));
    // Either allocation may have failed. Nothing is attached to the record yet, so all three
    // blocks are released here; free accepts the null one.
    if (h->hosts == nullptr || h->slots == nullptr) {
        free(h->hosts);
        free(h->slots);
        free(h);
        return b.fail(TVQE_NO_MEM);
    }
    // Attached before it is filled, so that from here on a failed read can simply return and leave
    // the release to free_jobModLog.
    l->allocHosts = h;
    for (int i = 0; i < n; i++) {
        std::string host = "allocHosts[" + std::to_string(i) + "]";
        std::string slots = "allocHosts->numSlots[" + std::to_string(i) + "]";
        if (!b.dup(&h->hosts[i], host.c_str())) return false;
        // Raised between the host and its slot count: if the slot count cannot be read, the host
        // name just stored is already counted and gets released with the others.
        h->num = i + 1;
        if (!b.i32(&h->slots[i], slots.c_str())) return false;
    }
    return true;
}

bool stageIn(Body &b, struct jobModLog *l) {
    const char *countName = " data staging options nStinFile";
    int n;
    // The minimum size matches one entry: three texts (host, name, hash) and three numbers
    // (options, size, modifyTime).
    if (!b.count(&n, countName, 3 * kMinString + 3 * kMinInt, 1)) return false;
    if (!b.array(&l->stinFile, n)) return false;
    // Holds the full count while reading; the failure branch below cuts it back to the entries
    // that are complete.
    l->nStinFile = n;
    for (int i = 0; i < n; i++) {
        struct stinfile *f = &l->stinFile[i];
        std::string idx = std::to_string(i);
        std::string opt = " data staging options stinFile[" + idx + "].options";
        std::string host = "stinFile[" + idx + "].host", name = "stinFile[" + idx + "].name";
        std::string hash = "stinFile[" + idx + "].hash";
        std::string sizeTime = " stinFile[" + idx + "].size stinFile[" + idx + "].modifyTime";
        int64_t size = 0;
        // The numbers are read between startScan and endScan, the texts outside. endScan is called
        // whether or not the read succeeded, so a scan is not left open when the entry fails.
        b.startScan();
        bool ok = b.i32(&f->options, opt.c_str());
        b.endScan();
        ok = ok && b.dup(&f->host, host.c_str()) && b.dup(&f->name, name.c_str()) &&
             b.dup(&f->hash, hash.c_str());
        if (ok) {
            // size and modifyTime form one scan and share one label that names both, so a failure
            // of either is reported under the same text.
            b.startScan();
            ok = b.i64(&size, sizeTime.c_str()) && b.time32(&f->modifyTime, sizeTime.c_str(), 1);
            b.endScan();
        }
        if (!ok) {
            /* The entry that failed is not counted: its texts go now. */
            tvqlog::freeStr(&f->host);
            tvqlog::freeStr(&f->name);
            tvqlog::freeStr(&f->hash);
            // If entry 2 fails, the count becomes 2 and entries 0 and 1 stay in the record for
            // free_jobModLog.
            l->nStinFile = i;
            return false;
        }
        // The line value is read as a signed 64-bit number and converted here, once the whole
        // entry has been read.
        f->size = (uint64_t)size;
    }
    return true;
}

// Reads the part that does not depend on the version. The option words come near the front because
// their bits decide which of the later fields are present, so they must be read before any
// optional one.
bool head(Body &b, struct jobModLog *l) {
    if (!b.dup(&l->jobIdStr, "jobIdStr") ||
        !b.ints({&l->options, &l->options2, &l->delOptions, &l->userId},
                "First 4 fields: options options2 delOptions userId") ||
        !b.dup(&l->userName, "userName") ||
        !b.ints({&l->submitTime, &l->umask, &l->numProcessors, &l->beginTime, &l->termTime, &l->sigValue,
                 &l->restartPid},
                " Field[6-12]: submitTime umask numProcessors beginTime termTime sigValue restartPid"))
        return false;
    int o = l->options, o2 = l->options2;
    if (!optional(b, true, o & 0x1, &l->jobName, "jobName") ||
        !optional(b, true, o & 0x2, &l->queue, "queue"))
        return false;
    // A clear bit leaves both the count and the list as they came in, which differs from a set bit
    // followed by a count of 0.
    if ((o & 0x4) && !names(b, &l->numAskedHosts, &l->askedHosts, " numAskedHosts", "askedHosts[i]"))
        return false;
    // The bits do not rise in line order: resReq (0x40000) comes before hostSpec (0x10000). The
    // order of the calls is the line format and must not be sorted by bit.
    if (!optional(b, true, o & 0x40000, &l->resReq, "resReq")) return false;
    // This entry is not among the limits that follow. The -1 remains in records before 7.02,
    // unless completeFromExt changes it later.
    l->rLimits[kThreadSlot] = -1;
    for (int i = 0; i < kThreadSlot; i++) {
        std::string name = " rLimits[" + std::to_string(i) + "]";
        if (!b.i32(&l->rLimits[i], name.c_str())) return false;
    }
    // inFile is on the line when either its own bit or options2 bit 0x80 is set. The same 0x80
    // announces inFileSpool in middle, so with that bit alone both texts are present.
    if (!optional(b, true, o & 0x10000, &l->hostSpec, "hostSpec") ||
        !optional(b, true, o & 0x20000, &l->dependCond, "dependCond") ||
        !optional(b, true, o & 0x40000000, &l->timeEvent, "timeEvent") ||
        !b.dup(&l->subHomeDir, "subHomeDir") ||
        !optional(b, true, (o & 0x8) || (o2 & 0x80), &l->inFile, "inFile") ||
        !optional(b, true, o & 0x10, &l->outFile, "outFile") ||
        !optional(b, true, o & 0x20, &l->errFile, "errFile") ||
        !optional(b, true, o2 & 0x2, &l->command, "command"))
        return false;
    if ((o & 0x400) && !b.i32(&l->chkpntPeriod, "chkpntPeriod")) return false;
    if (!optional(b, true, o & 0x800, &l->chkpntDir, "chkpntDir")) return false;
    if ((o & 0x80000) && !fileList(b, l)) return false;
    // jobFile, fromHost, cwd, the two numbers and schedHostType have no option bit and are on
    // every line; the texts between them depend on theirs.
    if (!b.dup(&l->jobFile, "jobFile") || !b.dup(&l->fromHost, "fromHost") || !b.dup(&l->cwd, "cwd") ||
        !optional(b, true, o & 0x100000, &l->preExecCmd, "preExecCmd") ||
        !optional(b, true, o & 0x400000, &l->mailUser, "mailUser") ||
        !optional(b, true, o & 0x2000000, &l->projectName, "projectName") ||
        !b.ints({&l->iowellPort, &l->maxNumProcessors}, "iowellPort maxNumProcessors") ||
        !optional(b, true, o & 0x200000, &l->loginShell, "loginShell") ||
        !b.dup(&l->schedHostType, "schedHostType") ||
        !optional(b, true, o & 0x200, &l->userGroup, "userGroup") ||
        !optional(b, true, o & 0x20000000, &l->exceptList, "exceptList"))
        return false;
    return true;
}

/* Fields 4.0 to 7.06. */
bool middle(Body &b, struct jobModLog *l) {
    int o2 = l->options2;
    // These three are set before the version test, so that every path out of this function,
    // including the one for records before 4.0, leaves -1 where the line carries no value.
    l->warningTimePeriod = -1;
    l->runtimeEstimation = -1;
    l->migThreshold = -1;
    if (!versionAtLeast(4.0)) {
        /* Only what every later version defaults to a text is set. */
        for (char **p : {&l->warningAction, &l->licenseProject, &l->app, &l->spsString, &l->postExecCmd,
                         &l->requeueEValues, &l->notifyCmd, &l->jobDescription})
            if (!emptyText(b, p)) return false;
        return true;
    }
    if (!b.i32(&l->delOptions2, "delOptions2") ||
        !optional(b, true, o2 & 0x80, &l->inFileSpool, "inFileSpool") ||
        !optional(b, true, o2 & 0x100, &l->commandSpool, "commandSpool"))
        return false;
    if ((o2 & 0x200) && !b.i32(&l->userPriority, "userPriority")) return false;
    bool v60 = versionAtLeast(6.0);
    // From here on the version decides between null and "". In a 5.0 record with the bits clear,
    // rsvId is "", jobGroup, sla and extsched are not written, and warningAction is "" because its
    // default ignores the version.
    if (!optional(b, versionAtLeast(5.0), o2 & 0x8000, &l->rsvId, "rsvId", Absent::EmptyFromVersion) ||
        !optional(b, v60, o2 & 0x40000, &l->jobGroup, "jobGroup", Absent::EmptyFromVersion) ||
        !optional(b, v60, o2 & 0x80000, &l->sla, "sla", Absent::EmptyFromVersion) ||
        !optional(b, v60, o2 & 0x100000, &l->extsched, "extsched", Absent::EmptyFromVersion) ||
        !optional(b, v60, o2 & 0x4000, &l->warningAction, "warningAction", Absent::Empty))
        return false;
    if (v60 && (o2 & 0x2000) && !b.i32(&l->warningTimePeriod, "warningTimePeriod")) return false;
    // The comparison is strict here, unlike its neighbours: a 6.0 record does not carry
    // licenseProject even with the bit set, and gets "".
    if (!optional(b, versionAbove(6.0), o2 & 0x200000, &l->licenseProject, "licenseProject", Absent::Empty))
        return false;
    bool v70 = versionAtLeast(7.0);
    if (v70 && !b.ints({&l->options3, &l->delOptions3}, "options3 delOptions3")) return false;
    // Before 7.0 options3 has not been read. That does no harm, because each use of o3 below is
    // paired with a version test of 7.0 or later.
    int o3 = l->options3;
    bool v702 = versionAtLeast(7.02), v703 = versionAtLeast(7.03);
    if (!optional(b, v70, o3 & 0x1, &l->app, "app", Absent::Empty) ||
        !optional(b, versionAtLeast(7.01), o3 & 0x4, &l->spsString, "spsString", Absent::Empty) ||
        !optional(b, v702, o3 & 0x10, &l->postExecCmd, "postExecCmd", Absent::Empty))
        return false;
    if (v702 && (o3 & 0x80) && !b.i32(&l->runtimeEstimation, "runtimeEstimation")) return false;
    // The thread limit has no option bit: from 7.02 on it is always on the line, and skipping it
    // would misplace requeueEValues and all that follows.
    if (v702 && !b.i32(&l->rLimits[kThreadSlot], "rLimits[TAV_RLIMIT_THREAD]")) return false;
    if (!optional(b, v703, o3 & 0x200, &l->requeueEValues, "requeueEValues", Absent::Empty)) return false;
    if (v703 && (o3 & 0x400) && !b.i32(&l->initChkpntPeriod, "initChkpntPeriod")) return false;
    if (v703 && (o3 & 0x800) && !b.i32(&l->migThreshold, "migThreshold")) return false;
    bool v706 = versionAtLeast(7.06);
    // These two texts depend on the version alone, hence the constant true in place of a bit.
    if (!optional(b, versionAtLeast(7.04), true, &l->notifyCmd, "notifyCmd", Absent::Empty) ||
        !optional(b, v706, true, &l->jobDescription, "jobDescription", Absent::Empty))
        return false;
    // The extension pairs close this part of the line from 7.06 on. jobMod uses them later to
    // complete other members.
    return !v706 || tvqlog::extPairs(b, &l->submitExt);
}

/* Fields from 9.1 on, up to the new-form remote job control results. */
bool tail(Body &b, struct jobModLog *l) {
    // Set ahead of the version test, so that records before 9.1 keep -1; later ones get the value
    // remoteCtrl reads.
    l->rmtJobCtrlStage = -1;
    bool v91 = versionAtLeast(9.1);
    if (!v91) {
        // Older records still get "" for the texts that later versions would supply.
        for (char **p : {&l->srcCluster, &l->dstCluster, &l->outdir, &l->zqTmpls, &l->zqVmActions,
                         &l->allocHostfilePath, &l->dataGrp})
            if (!emptyText(b, p)) return false;
        return true;
    }
    if (!b.dup(&l->srcCluster, "srcCluster") || !b.i64(&l->srcJobId, " srcJobId") ||
        !b.dup(&l->dstCluster, "dstCluster") || !b.i64(&l->dstJobId, " dstJobId") ||
        !b.ints({&l->options4, &l->delOptions4}, "options4 delOptions4"))
        return false;
    // options4 stands after the cluster fields, so the parts it governs (asked clusters, stage-in
    // files, data group) can only be read from this point on.
    int o4 = l->options4;
    if ((o4 & kOpt4AskedClusters) &&
        !names(b, &l->numAskedClusters, &l->askedClusters, " numAskedClusters", "askedClusters[i]"))
        return false;
    if (!remoteCtrl(b, l) || !b.dup(&l->outdir, "outdir") || !b.dup(&l->zqTmpls, "zqTmpls") ||
        !b.dup(&l->zqVmActions, "zqVmActions"))
        return false;
    // The network request has no option bit; its three numbers and the protocols text are on every
    // line from 9.11 on.
    if (versionAtLeast(9.11)) {
        struct networkReq *n = &l->networkReq;
        if (!b.ints({&n->options, &n->nInstance, &n->nProtocol}, " network options nInstance nProtocol") ||
            !b.dup(&n->protocols, "protocols"))
            return false;
    }
    // Four fields arrive with 9.13. The path and the allocated hosts are unconditional then, while
    // the stage-in files and the data group also need their options4 bit.
    bool v913 = versionAtLeast(9.13);
    if (!optional(b, v913, true, &l->allocHostfilePath, "allocHostfilePath", Absent::Empty)) return false;
    if (v913 && !allocHosts(b, l)) return false;
    if (v913 && (o4 & kOpt4StageIn) && !stageIn(b, l)) return false;
    if (!optional(b, v913, o4 & kOpt4DataGroup, &l->dataGrp, "dataGrp", Absent::Empty)) return false;
    // A record before 10.1 ends here successfully; a later one must also yield the new-form
    // results.
    return !versionAtLeast(10.1) || remoteCtrl2(b, l);
}

// The three parts must run in this order: each continues where the one before left the cursor, and
// the later ones test versions and bits against a line read in sequence.
int jobMod(Body &b, struct jobModLog *l) {
    if (!head(b, l) || !middle(b, l) || !tail(b, l)) return b.err();
    // Runs after all three parts because it needs the pairs read by middle and the project name
    // and limits they may complete. Its error code is returned directly, as it does not pass
    // through the body.
    if (int rc = tvqlog::completeFromExt(l->submitExt, &l->projectName, l->rLimits, l->rLimits64)) return rc;
    // The excluded groups are the last field, needing both version 10.108 and their options4 bit.
    // They are read after the completion step, which takes no text from the line.
    if (versionAtLeast(10.108) && (l->options4 & kOpt4ExcludeGroups) &&
        !names(b, &l->numExcludeUsrGroups, &l->excludeUsrGroups, " numExcludeUsrGroups",
               "excludeUsrGroups[i]"))
        return b.err();
    return 0;
}

// The one table of single texts in the record, shared by free_jobModLog and cp_jobModLog. A text
// member missing from it would not be released, and a copied record would go on pointing at the
// source's text.
char **modString(struct jobModLog *l, size_t i) {
    char **all[] = {&l->jobIdStr,      &l->userName,       &l->jobName,      &l->queue,
                    &l->resReq,        &l->hostSpec,       &l->dependCond,   &l->timeEvent,
                    &l->subHomeDir,    &l->inFile,         &l->outFile,      &l->errFile,
                    &l->command,       &l->inFileSpool,    &l->commandSpool, &l->chkpntDir,
                    &l->jobFile,       &l->fromHost,       &l->cwd,          &l->preExecCmd,
                    &l->mailUser,      &l->projectName,    &l->loginShell,   &l->schedHostType,
                    &l->userGroup,     &l->exceptList,     &l->rsvId,        &l->extsched,
                    &l->warningAction, &l->jobGroup,       &l->sla,          &l->licenseProject,
                    &l->app,           &l->spsString,      &l->postExecCmd,  &l->requeueEValues,
                    &l->notifyCmd,     &l->jobDescription, &l->srcCluster,   &l->dstCluster,
                    &l->outdir,        &l->zqTmpls,        &l->zqVmActions,  &l->allocHostfilePath,
                    &l->dataGrp};
    // Indexes 0 to 44 give the address of a member; 45 gives null, which ends the loops of both
    // callers. The size comes from the table, so adding a member needs no other change.
    return i < sizeof all / sizeof all[0] ? all[i] : nullptr;
}

// Starts from an empty record, so that after a failure it holds nothing of the source. A failed
// array allocation is returned as false, while a failed text copy is left to c.
bool copyRmtCtrl(struct rmtJobCtrlRecord *d, const struct rmtJobCtrlRecord *s, tvqlog::DeepCopy &c) {
    *d = {};
    c.str(&d->rmtCluster, s->rmtCluster);
    c.str(&d->rmtJobCtrlId, s->rmtJobCtrlId);
    if (s->numSuccJobId > 0 && s->succJobIdArray != nullptr) {
        d->succJobIdArray = static_cast<int64_t *>(malloc((size_t)s->numSuccJobId * sizeof(int64_t)));
        if (d->succJobIdArray == nullptr) return false;
        memcpy(d->succJobIdArray, s->succJobIdArray, (size_t)s->numSuccJobId * sizeof(int64_t));
        // Set once the array is filled, so a count above 0 always has its array.
        d->numSuccJobId = s->numSuccJobId;
    }
    // Failed jobs and their reasons are parallel arrays under one count, so they are copied
    // together or not at all; if either is missing in the source, the copy has neither.
    if (s->numFailJobId > 0 && s->failJobIdArray != nullptr && s->failReason != nullptr) {
        d->failJobIdArray = static_cast<int64_t *>(malloc((size_t)s->numFailJobId * sizeof(int64_t)));
        d->failReason = static_cast<int *>(malloc((size_t)s->numFailJobId * sizeof(int)));
        if (d->failJobIdArray == nullptr || d->failReason == nullptr) return false;
        memcpy(d->failJobIdArray, s->failJobIdArray, (size_t)s->numFailJobId * sizeof(int64_t));
        memcpy(d->failReason, s->failReason, (size_t)s->numFailJobId * sizeof(int));
        d->numFailJobId = s->numFailJobId;
    }
    return true;
}

// An empty or missing source gives null and counts as success. On failure *d may hold a partly
// filled array, which the caller keeps for release.
bool copyArrayJobs(struct jobArrayID **d, const struct jobArrayID *s, int n) {
    *d = nullptr;
    if (n <= 0 || s == nullptr) return true;
    *d = static_cast<struct jobArrayID *>(calloc((size_t)n, sizeof **d));
    // The array comes from calloc, so entries not reached after a later failure have null pointers
    // and a range count of 0.
    if (*d == nullptr) return false;
    for (int i = 0; i < n; i++) {
        const struct jobArrayIndex *x = &s[i].arrayIndex;
        struct jobArrayIndex *y = &(*d)[i].arrayIndex;
        (*d)[i].baseID = s[i].baseID;
        // An entry without ranges keeps its null arrays; its baseID has been copied already.
        if (x->indexRangeCnt <= 0) continue;
        // The three arrays run in parallel, one int per range in each: 3 ranges need 12 bytes per
        // array where int has 4 bytes.
        size_t bytes = (size_t)x->indexRangeCnt * sizeof(int);
        y->indexRangeStart = static_cast<int *>(malloc(bytes));
        y->indexRangeEnd = static_cast<int *>(malloc(bytes));
        y->indexRangeStep = static_cast<int *>(malloc(bytes));
        y->indexRangeCnt = x->indexRangeCnt;
        if (y->indexRangeStart == nullptr || y->indexRangeEnd == nullptr || y->indexRangeStep == nullptr)
            return false;
        memcpy(y->indexRangeStart, x->indexRangeStart, bytes);
        memcpy(y->indexRangeEnd, x->indexRangeEnd, bytes);
        memcpy(y->indexRangeStep, x->indexRangeStep, bytes);
    }
    return true;
}

bool copyRmtCtrl2(struct rmtJobCtrlRecord2 *d, const struct rmtJobCtrlRecord2 *s, tvqlog::DeepCopy &c) {
    *d = {};
    c.str(&d->rmtCluster, s->rmtCluster);
    c.str(&d->rmtJobCtrlId, s->rmtJobCtrlId);
    bool ok = copyArrayJobs(&d->succJobIdArray, s->succJobIdArray, s->numSuccJobId);
    // The count follows the pointer and not the result: even when a copy broke off, the array has
    // its full length with zeroed entries at the end, so the full count can be walked on release.
    if (d->succJobIdArray != nullptr) d->numSuccJobId = s->numSuccJobId;
    // The call stands before "&& ok" on purpose of order: turned round, a failure with the
    // succeeded jobs would skip copying the failed ones.
    ok = copyArrayJobs(&d->failJobIdArray, s->failJobIdArray, s->numFailJobId) && ok;
    if (d->failJobIdArray != nullptr) d->numFailJobId = s->numFailJobId;
    // The reasons have no count of their own and use numFailJobId. They are copied whether or not
    // the failed job array exists, unlike in copyRmtCtrl.
    if (s->numFailJobId > 0 && s->failReason != nullptr) {
        d->failReason = static_cast<int *>(malloc((size_t)s->numFailJobId * sizeof(int)));
        if (d->failReason == nullptr) return false;
        memcpy(d->failReason, s->failReason, (size_t)s->numFailJobId * sizeof(int));
    }
    return ok;
}

} // namespace

// The record is not cleared here, and absent fields are often left unwritten, so the caller has to
// pass a zeroed one. The std::string labels can throw, so the whole read runs inside guarded.
// After an error the fields read so far stay in the record for free_jobModLog.
int readJobMod(const char *body, struct jobModLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return jobMod(b, log);
    });
}

// Releases what the record holds but not the record itself, which remains the caller's. It also
// serves records that a failed read or copy left incomplete.
void free_jobModLog(struct jobModLog *l) {
    if (l == nullptr) return;
    for (size_t i = 0; char **p = modString(l, i); i++)
        tvqlog::freeStr(p);
    tvqlog::freeNames(&l->numAskedHosts, &l->askedHosts);
    tvqlog::freeNames(&l->numAskedClusters, &l->askedClusters);
    tvqlog::freeNames(&l->numExcludeUsrGroups, &l->excludeUsrGroups);
    tvqlog::freeFiles(&l->nxf, &l->xf);
    freeSubmitExt(&l->submitExt);
    // The entries go before the array that contains them. The pointer and count are then reset, so
    // that a second call finds nothing left to release.
    if (l->rmtCtrl != nullptr)
        for (int i = 0; i < l->numRmtCtrl; i++)
            freeRmtJobCtrlRecord(&l->rmtCtrl[i]);
    free(l->rmtCtrl);
    l->rmtCtrl = nullptr;
    l->numRmtCtrl = 0;
    if (l->rmtCtrlResult2 != nullptr)
        for (int i = 0; i < l->numRmtCtrlResult2; i++)
            freeRmtJobCtrlRecord2(&l->rmtCtrlResult2[i]);
    free(l->rmtCtrlResult2);
    l->rmtCtrlResult2 = nullptr;
    l->numRmtCtrlResult2 = 0;
    // The network request is embedded in the record, so its address is passed and only its
    // contents are released.
    freeNetworkReq(&l->networkReq);
    freeAllocHostInfo(&l->allocHosts);
    tvqlog::freeStageIn(&l->nStinFile, &l->stinFile);
}

// d is overwritten without being released first, so it must not own anything when this is called.
int cp_jobModLog(struct jobModLog *d, const struct jobModLog *s) {
    if (d == nullptr || s == nullptr) return TVQE_BAD_ARG;
    *d = *s;
    // After the plain assignment d shares every pointer with s. For that reason a failure is noted
    // in c.ok and the work goes on: returning early would leave source pointers in d, and freeing
    // d would then free memory of s.
    tvqlog::DeepCopy c;
    /* Every text but the job ID is "" in the copy where the source had
     * none, so that the copy can be written whatever it came from. */
    for (size_t i = 0; char **p = modString(d, i); i++) {
        // p points into d and still holds the source's pointer from the assignment, which is saved
        // before the copy replaces it.
        const char *src = *p;
        c.str(p, src, p != &d->jobIdStr);
    }
    c.names(&d->askedHosts, &d->numAskedHosts, s->askedHosts, s->numAskedHosts);
    c.names(&d->askedClusters, &d->numAskedClusters, s->askedClusters, s->numAskedClusters);
    c.names(&d->excludeUsrGroups, &d->numExcludeUsrGroups, s->excludeUsrGroups, s->numExcludeUsrGroups);
    c.files(&d->xf, &d->nxf, s->xf, s->nxf);
    d->submitExt = copySubmitExt(s->submitExt);
    // A null result is an error only if there was something to copy.
    if (s->submitExt != nullptr && d->submitExt == nullptr) c.ok = false;
    // Drops the pointer shared with the source before any allocation, so that an empty source or a
    // failed calloc leaves null and 0.
    d->rmtCtrl = nullptr;
    d->numRmtCtrl = 0;
    if (s->numRmtCtrl > 0 && s->rmtCtrl != nullptr) {
        d->rmtCtrl =
            static_cast<struct rmtJobCtrlRecord *>(calloc((size_t)s->numRmtCtrl, sizeof *d->rmtCtrl));
        if (d->rmtCtrl == nullptr) c.ok = false;
        for (int i = 0; d->rmtCtrl != nullptr && i < s->numRmtCtrl; i++) {
            // Counted before the entry is copied, so that an entry that fails halfway is still
            // released with the rest.
            d->numRmtCtrl = i + 1;
            if (!copyRmtCtrl(&d->rmtCtrl[i], &s->rmtCtrl[i], c)) c.ok = false;
        }
    }
    d->rmtCtrlResult2 = nullptr;
    d->numRmtCtrlResult2 = 0;
    if (s->numRmtCtrlResult2 > 0 && s->rmtCtrlResult2 != nullptr) {
        d->rmtCtrlResult2 = static_cast<struct rmtJobCtrlRecord2 *>(
            calloc((size_t)s->numRmtCtrlResult2, sizeof *d->rmtCtrlResult2));
        if (d->rmtCtrlResult2 == nullptr) c.ok = false;
        for (int i = 0; d->rmtCtrlResult2 != nullptr && i < s->numRmtCtrlResult2; i++) {
            d->numRmtCtrlResult2 = i + 1;
            if (!copyRmtCtrl2(&d->rmtCtrlResult2[i], &s->rmtCtrlResult2[i], c)) c.ok = false;
        }
    }
    // The assignment left the source's protocols pointer here; it is cleared so that
    // copyNetworkReq starts from a target that shares nothing.
    d->networkReq.protocols = nullptr;
    if (copyNetworkReq(&d->networkReq, &s->networkReq) != 0) c.ok = false;
    d->allocHosts = nullptr;
    copyAllocHostInfo(&d->allocHosts, s->allocHosts);
    // Failure is recognised by the missing result. A source with num 0 may give null without that
    // being an error.
    if (s->allocHosts != nullptr && s->allocHosts->num > 0 && d->allocHosts == nullptr) c.ok = false;
    c.stageIn(&d->stinFile, &d->nStinFile, s->stinFile, s->nStinFile);
    // Whatever the outcome, d can go to free_jobModLog, which is how the caller gets rid of a
    // partial copy.
    return c.result();
}
