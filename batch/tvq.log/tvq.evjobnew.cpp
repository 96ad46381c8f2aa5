/* Readers of the JOB_NEW / JOB_MODIFY body (a whole submission) and of the
 * JOB_ACCEPT body.  Fields run in line order; each field a later release
 * added is read only when the record's version passes its gate, otherwise
 * it gets its default and nothing is consumed. */
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.unit.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evjobopt.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

using tvqlog::bare;
using tvqlog::Body;

namespace {

using namespace tvqlog::jobopt;

using tvqlog::kMinInt;
using tvqlog::kMinString;

// Consumes nothing from the line, so the next read starts where the last one stopped. The one
// failure is storage running out, which is reported through b like a read error.
bool empty(Body &b, char **out) {
    if (tvqlog::dupText(out, "") != 0) return b.fail(TVQE_NO_MEM);
    return true;
}

/* A string behind a version gate (and an option bit): read when both hold,
 * "" when the line does not carry it. */
bool gated(Body &b, bool pass, char **out, const char *name) {
    return pass ? b.dup(out, name) : empty(b, out);
}

// The index is handed to snprintf twice, so fmt may hold one or two %d: with i = 3,
// "stinFile[%d].size stinFile[%d].modifyTime" names entry 3 both times, and a format with a single
// %d ignores the second. Text beyond 95 characters is cut.
std::string indexed(const char *fmt, int i) {
    char buf[96];
    snprintf(buf, sizeof buf, fmt, i, i);
    return buf;
}

// Reads a count and then that many strings into a fresh array. When name i fails, *num becomes i:
// if the third of five names is bad, *num is 2 and covers just the two names that were stored. A
// failure of the count or of the array itself leaves *num untouched.
bool names(Body &b, int *num, char ***list, tvqlog::Label countName, const char *elemName) {
    int n;
    if (!b.count(&n, countName, kMinString)) return false;
    if (!b.array(list, n)) return false;
    *num = n;
    // elemName becomes part of a printf format here, so it must not contain a percent sign.
    std::string elem = std::string(elemName) + "[%d]";
    for (int i = 0; i < n; i++)
        if (!b.dup(&(*list)[i], indexed(elem.c_str(), i).c_str())) {
            *num = i;
            return false;
        }
    return true;
}

// Each entry is two strings and a number. The last argument of the count is the least room one
// entry takes on the line, the sum of the minimum widths of those three fields, so it has to
// change together with the entry's layout.
bool fileList(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, bare("nxf"), 2 * kMinString + kMinInt)) return false;
    if (!b.array(&l->xf, n)) return false;
    // From here nxf stands for the whole array, also when a later entry fails; names() by contrast
    // cuts its count back.
    l->nxf = n;
    for (int i = 0; i < n; i++) {
        struct xFile *f = &l->xf[i];
        int taken = 0;
        if (!b.dup(&f->subFn, "xf[i].subFn") || !b.dup(&f->execFn, "xf[i].execFn")) return false;
        // The options go through stripDigit4JobNew rather than b.i32 because an entry may have no
        // number there: when the next field's quote comes first, the value is 0 and the entry
        // still counts as read.
        if (stripDigit4JobNew(b.rest(), &f->options, &taken) != 0)
            return b.failAt(0, bare(indexed("xf[%d].options", i).c_str()));
        // The number was parsed outside the Body, so its position has to be moved by hand: first
        // over the blanks and digits taken, then over the separator behind them. Without both
        // steps the next entry would start in the wrong place.
        b.skip((size_t)taken);
        b.stepSeparator();
    }
    return true;
}

// Reads pairs of host name and slot count. A count of 0 leaves l->allocHosts as it was, so a
// reader of the record must expect no structure at all rather than an empty one.
bool allocHosts(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, bare("numAllocHosts"), kMinString + kMinInt)) return false;
    if (n == 0) return true;
    allocHostInfo *h = static_cast<allocHostInfo *>(calloc(1, sizeof *h));
    if (h == nullptr) return b.fail(TVQE_NO_MEM);
    // Until h is attached to the record nobody else can release it, so a failure here frees both
    // arrays, whichever of them was obtained, and then h. Later failures leave it to whoever
    // releases the record.
    if (!b.array(&h->hosts, n) || !b.array(&h->slots, n)) {
        free(h->hosts);
        free(h->slots);
        free(h);
        return false;
    }
    l->allocHosts = h;
    /* Counted as each host name is stored: a list cut short holds only
     * what was read. */
    for (int i = 0; i < n; i++) {
        // The count moves between the name and its slots: when the second host's slot number is
        // bad, num is 2 and the second name, already stored, is still covered.
        if (!b.dup(&h->hosts[i], indexed("allocHosts[%d]", i).c_str())) return false;
        h->num = i + 1;
        if (!b.i32(&h->slots[i], indexed("allocHosts->numSlots[%d]", i).c_str())) return false;
    }
    return true;
}

// Frees the strings of the entries from up to but not including to, and nulls them, so that a
// later release of the same entry does no harm. The array itself and nStinFile are left to the
// caller.
void releaseStageIn(struct jobNewLog *l, int from, int to) {
    for (int i = from; i < to; i++)
        for (char **p : {&l->stinFile[i].host, &l->stinFile[i].name, &l->stinFile[i].hash}) {
            free(*p);
            *p = nullptr;
        }
}

bool stageInEntry(Body &b, struct stinfile *f, int i) {
    // All ones stands for a size that is not known; it remains when any part of the entry fails.
    f->size = (uint64_t)-1;
    f->modifyTime = 0;
    if (!b.i32(&f->options, bare(indexed("data staging options stinFile[%d].options", i).c_str())) ||
        !b.dup(&f->host, indexed("stinFile[%d].host", i).c_str()) ||
        !b.dup(&f->name, indexed("stinFile[%d].name", i).c_str()) ||
        !b.dup(&f->hash, indexed("stinFile[%d].hash", i).c_str()))
        return false;
    std::string what = indexed("stinFile[%d].size stinFile[%d].modifyTime", i);
    // The size waits in a local until the time has been read as well, since the two form one scan:
    // a good size followed by a bad time leaves f->size at all ones.
    int64_t size;
    b.startScan();
    bool ok = b.i64(&size, bare(what.c_str())) && b.time32(&f->modifyTime, bare(what.c_str()), 1);
    b.endScan();
    if (ok) f->size = (uint64_t)size;
    return ok;
}

/* Data-staging entries: a list the line carries under its bit holds at
 * least one.  Storage that runs out takes the whole list back; a bad size
 * or time, only the entry it belongs to. */
bool stageIn(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, bare("data staging options nStinFile"), 3 * kMinString + 3 * kMinInt, 1)) return false;
    if (!b.array(&l->stinFile, n)) return false;
    l->nStinFile = n;
    for (int i = 0; i < n; i++) {
        if (stageInEntry(b, &l->stinFile[i], i)) continue;
        // With five entries and a bad time in entry 2, entry 2 is released and nStinFile becomes
        // 2, keeping entries 0 and 1. When storage runs out all five are released, including those
        // not reached, which relies on b.array handing out entries with null pointers.
        if (b.err() == TVQE_NO_MEM) {
            releaseStageIn(l, 0, n);
            free(l->stinFile);
            l->stinFile = nullptr;
            l->nStinFile = 0;
        } else {
            releaseStageIn(l, i, i + 1);
            l->nStinFile = i;
        }
        return false;
    }
    return true;
}

/* Records of 8.3 carry no options4, though those before and after do. */
bool version83() {
    // version is a float, so 8.3 is held as about 8.30000019 and would not equal the double 8.3.
    // The relative tolerance, here about 0.00008, absorbs that.
    double v = version;
    return fabs(v - 8.3) <= fabs(v) * 0.00001;
}

/* Fields from the first to the last the record's version carries; false at
 * the first that fails.  Defaults of the fields a line does not carry are
 * set on the way. */
bool jobNewFields(Body &b, struct jobNewLog *l) {
    const char *first =
        "First 10 fields: jobId userId options numProcessors subTime beginTime termTime sigValue "
        "chkpntPeriod restartPid";
    // The three times are scanned as plain ints together with the other seven numbers and moved to
    // their own fields once the whole scan has succeeded.
    int t[3];
    if (!b.ints({&l->jobId, &l->userId, &l->options, &l->numProcessors, &t[0], &t[1], &t[2], &l->sigValue,
                 &l->chkpntPeriod, &l->restartPid},
                first))
        return false;
    l->subTime = t[0];
    l->beginTime = t[1];
    l->termTime = t[2];
    if (!b.fixed(l->userName, sizeof l->userName, "userName", true)) return false;
    // All limits start at -1, but the loop below reads just entries 0 to 10. Entry 11 has its own
    // gate at 6.0 further down and stays -1 in earlier records.
    for (int &v : l->rLimits)
        v = -1;
    for (int i = 0; i < 11; i++)
        if (!b.i32(&l->rLimits[i], indexed("rlimits[%d]", i).c_str())) return false;
    if (!b.fixed(l->hostSpec, sizeof l->hostSpec, "hostSpec")) return false;
    b.startScan();
    bool ok = b.f32(&l->hostFactor, "hostFactor umask") && b.i32(&l->umask, "hostFactor umask", 1);
    b.endScan();
    if (!ok || !b.fixed(l->queue, sizeof l->queue, "queue", true) || !b.dup(&l->resReq, "resReq") ||
        !b.fixed(l->fromHost, sizeof l->fromHost, "fromHost", true) || !b.dup(&l->cwd, "cwd") ||
        !b.dup(&l->chkpntDir, "chkpntDir") || !b.dup(&l->inFile, "inFile") ||
        !b.dup(&l->outFile, "outFile") || !b.dup(&l->errFile, "errFile") ||
        !b.dup(&l->subHomeDir, "subHomeDir") || !b.dup(&l->jobFile, "jobFile") ||
        !names(b, &l->numAskedHosts, &l->askedHosts, bare("numAskedHosts"), "askedHosts") ||
        !b.dup(&l->dependCond, "dependCond") || !b.dup(&l->preExecCmd, "preExecCmd") ||
        !b.dup(&l->jobName, "jobName") || !b.dup(&l->command, "command") || !fileList(b, l))
        return false;

    // A record of exactly 3.0 sets v30 but not a30: it carries maxNumProcessors, schedHostType and
    // loginShell, but not timeEvent, userGroup, exceptList, options2 or idx.
    bool v22 = versionAtLeast(2.2), v30 = versionAtLeast(3.0), a30 = versionAbove(3.0);
    if (!gated(b, v22, &l->mailUser, "mailUser") || !gated(b, v22, &l->projectName, "projectName"))
        return false;
    if (v30 && (l->options & kOptIowellPort) && !b.i32(&l->iowellPort, "iowellPort")) return false;
    // Records before 3.0 have a single processor number, which then serves as the maximum too.
    l->maxNumProcessors = l->numProcessors;
    if (v30 && !b.i32(&l->maxNumProcessors, "maxNumProcessors")) return false;
    if (!gated(b, v30, &l->schedHostType, "schedHostType") || !gated(b, v30, &l->loginShell, "loginShell") ||
        !gated(b, a30, &l->timeEvent, "timeEvent") || !gated(b, a30, &l->userGroup, "userGroup") ||
        !gated(b, a30, &l->exceptList, "exceptList"))
        return false;
    // options2 decides which later fields the line holds, so it must be read before them. Without
    // it the field keeps the zero of the cleared record, and the fields behind its bits are
    // skipped.
    if (a30 && !b.ints({&l->options2, &l->idx}, "options2 idx")) return false;
    /* Writers of some releases left this second port off the line's end. */
    if (versionAtLeast(3.1) && (l->options2 & kOpt2IowellPort) && !b.atEnd() &&
        !b.i32(&l->iowellPort, bare("iowellPort")))
        return false;
    /* Sizes on the line are in bytes of the writer's unit: scale them back
     * unless a unit is configured or the job said its limits are in it. */
    if ((unifiedUnit == UNIT_UNCHECKED || unifiedUnit == UNIT_UNDEFINED) &&
        !(l->options & kOptNoLimitScaling))
        convertRLimit(l->rLimits, 1);

    bool v40 = versionAtLeast(4.0);
    if (!gated(b, v40, &l->inFileSpool, "inFileSpool") || !gated(b, v40, &l->commandSpool, "commandSpool") ||
        !gated(b, v40, &l->jobSpoolDir, "jobSpoolDir"))
        return false;
    l->userPriority = -1;
    if (v40 && !b.i32(&l->userPriority, bare("userPriority"))) return false;
    int o2 = l->options2;
    // Both conditions are needed: a record below 5.0 with the bit set still carries no rsvId, and
    // reading one would swallow the field after it.
    if (!gated(b, versionAtLeast(5.0) && (o2 & kOpt2RsvId), &l->rsvId, "rsvId")) return false;

    bool v60 = versionAtLeast(6.0);
    l->warningTimePeriod = -1;
    l->SLArunLimit = -1;
    if (!gated(b, v60 && (o2 & kOpt2JobGroup), &l->jobGroup, "jobGroup") ||
        !gated(b, v60 && (o2 & kOpt2Sla), &l->sla, "sla"))
        return false;
    // Entry 11 was still -1 when convertRLimit ran above, so the value read here is kept as the
    // line gives it.
    if (v60 && !b.i32(&l->rLimits[11], bare("rLimits[TAV_RLIMIT_THREAD]"))) return false;
    if (!gated(b, v60 && (o2 & kOpt2Extsched), &l->extsched, "extsched") ||
        !gated(b, v60 && (o2 & kOpt2WarningAction), &l->warningAction, "warningAction"))
        return false;
    if (v60 && (o2 & kOpt2WarningTime) && !b.i32(&l->warningTimePeriod, "warningTimePeriod")) return false;
    if (v60 && !b.i32(&l->SLArunLimit, "SLArunLimit")) return false;
    // The bit alone decides here, with no version gate of its own; it can be set only where
    // options2 was read.
    if (!gated(b, o2 & kOpt2LicenseProject, &l->licenseProject, "licenseProject")) return false;

    bool v70 = versionAtLeast(7.0), v702 = versionAtLeast(7.02), v703 = versionAtLeast(7.03);
    bool v706 = versionAtLeast(7.06);
    if (v70 && !b.i32(&l->options3, bare("options3"))) return false;
    if (!gated(b, v70, &l->app, "app") || !gated(b, v702, &l->postExecCmd, "postExecCmd")) return false;
    l->runtimeEstimation = -1;
    if (v702 && !b.i32(&l->runtimeEstimation, bare("runtimeEstimation"))) return false;
    if (!gated(b, v703, &l->requeueEValues, "requeueEValues")) return false;
    l->migThreshold = -1;
    if (v703 && (!b.i32(&l->initChkpntPeriod, bare("initChkpntPeriod")) ||
                 !b.i32(&l->migThreshold, bare("migThreshold"))))
        return false;
    if (!gated(b, versionAtLeast(7.04), &l->notifyCmd, "notifyCmd") ||
        !gated(b, v706, &l->jobDescription, "jobDescription"))
        return false;
    if (v706 && !tvqlog::extPairs(b, &l->submitExt)) return false;

    // For 8.3 options4 stays as it was in the cleared record, so the asked clusters, staging list,
    // data group and excluded groups count as absent.
    if (versionAtLeast(8.02) && !version83() && !b.i32(&l->options4, bare("options4"))) return false;
    int o4 = l->options4;
    if ((o4 & kOpt4AskedClusters) &&
        !names(b, &l->numAskedClusters, &l->askedClusters, bare("numAskedClusters"), "askedClusters"))
        return false;
    bool v91 = versionAtLeast(9.1);
    if (!gated(b, v91, &l->srcCluster, "srcCluster") || (v91 && !b.i64(&l->srcJobId, bare("srcJobId"))) ||
        !gated(b, v91, &l->dstCluster, "dstCluster") || (v91 && !b.i64(&l->dstJobId, bare("dstJobId"))) ||
        !gated(b, v91, &l->flow_id, "flow_id"))
        return false;
    if (v91 && !b.dup(&l->subcwd, "subcwd")) return false;
    // Before 9.1 the submission directory is taken from cwd, as a separate copy, so that the two
    // fields can be released independently.
    if (!v91 && tvqlog::dupText(&l->subcwd, l->cwd) != 0) return b.fail(TVQE_NO_MEM);
    if (!gated(b, v91, &l->outdir, "outdir") || !gated(b, v91, &l->zqTmpls, "zqTmpls") ||
        !gated(b, v91, &l->zqVmActions, "zqVmActions"))
        return false;

    if (versionAtLeast(9.11) && (!b.ints({&l->networkOpt, &l->nInstance, &l->nProtocol},
                                         bare("network options nInstance nProtocol")) ||
                                 !b.dup(&l->protocols, "protocols")))
        return false;
    bool v913 = versionAtLeast(9.13);
    if (!gated(b, v913, &l->allocHostfilePath, "allocHostfilePath") || (v913 && !allocHosts(b, l)))
        return false;
    if (v913 && (o4 & kOpt4StageIn) && !stageIn(b, l)) return false;
    return gated(b, v913 && (o4 & kOpt4DataGroup), &l->dataGrp, "dataGrp");
}

// The order matters: completeFromExt needs the extension list, the project name and the already
// scaled limits, all set by jobNewFields. The excluded groups are the last thing on the line and
// are read from the same Body.
int jobNew(const char *body, struct jobNewLog *l) {
    Body b(body, true);
    if (!jobNewFields(b, l)) return b.err();
    if (int rc = tvqlog::completeFromExt(l->submitExt, &l->projectName, l->rLimits, l->rLimits64)) return rc;
    if (versionAtLeast(10.108) && (l->options4 & kOpt4ExcludeGroups) &&
        !names(b, &l->numExcludeUsrGroups, &l->excludeUsrGroups, bare("numExcludeUsrGroups"),
               "excludeUsrGroups"))
        return b.err();
    return 0;
}

int jobAccept(const char *body, struct jobAcceptLog *l) {
    Body b(body);
    b.startScan();
    bool ok = b.i32(&l->jobId, "jobId remoteJid") && b.i64(&l->remoteJid, "jobId remoteJid", 1);
    b.endScan();
    if (!ok || !b.dup(&l->cluster, "cluster")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (versionAtLeast(5.0) && !b.i32(&l->jobRmtAttr, "jobRmtAttr")) return b.err();
    // Before 9.1 the line ends here as far as this reader goes: dstCluster becomes "" and dstJobId
    // is not touched.
    if (!versionAtLeast(9.1)) return tvqlog::dupText(&l->dstCluster, "") == 0 ? 0 : TVQE_NO_MEM;
    uint64_t dst;
    if (!b.dup(&l->dstCluster, "dstCluster") || !b.u64(&dst, bare("dstJobId"))) return b.err();
    l->dstJobId = (int64_t)dst;
    return 0;
}

} // namespace

// On an error the fields read so far stay in log, and the caller releases them with the record.
// Running out of memory inside the reader comes back as an error number instead of an exception.
int readJobNew(const char *body, struct jobNewLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] { return jobNew(body, log); });
}

// Skips blanks, then takes the digits. For '  7 "a"' the value is 7 and taken is 3; for '"a"' the
// value is 0 and taken is 0. Returns -1 without touching value or taken when the text is null or
// ends before or right after the number, as "7" alone does: something must follow it.
int stripDigit4JobNew(const char *text, int *value, int *taken) {
    if (text == nullptr) return -1;
    const char *p = text;
    while (*p == ' ')
        p++;
    if (*p == '\0') return -1;
    const char *digits = p;
    // Digits stop being added once v exceeds INT_MAX, which keeps v well within a long long
    // however many follow, while p still moves past all of them.
    long long v = 0;
    if (*p != '"')
        for (; *p >= '0' && *p <= '9'; p++)
            if (v <= INT_MAX) v = v * 10 + (*p - '0');
    if (*p == '\0') return -1;
    if (value != nullptr) *value = p > digits ? (int)(uint32_t)(uint64_t)v : 0;
    if (taken != nullptr) *taken = (int)(p - text);
    return 0;
}

int readJobAccept(const char *body, struct jobAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] { return jobAccept(body, log); });
}

int tvqlog::completeFromExt(const submit_ext *ext, char **projectName, const int *lim32, int64_t *lim64) {
    const char *project = get_pairFromSubmit_ext(ext, jobopt::kExtProjectName);
    if (project != nullptr) {
        // The copy is made before the old name is freed, so a failure leaves *projectName as it
        // was.
        char *copy = strdup(project);
        if (copy == nullptr) return TVQE_NO_MEM;
        free(*projectName);
        *projectName = copy;
    }
    const char *text = get_pairFromSubmit_ext(ext, jobopt::kExtLimits64);
    for (int i = 0; i < 12; i++) {
        if (text == nullptr) {
            lim64[i] = -1;
            continue;
        }
        char *end;
        // strtoll leaves end at text when no number is there, so from that point all remaining
        // entries become 0. A value of "10 20" gives 10, 20 and ten zeros.
        long long v = strtoll(text, &end, 10);
        lim64[i] = end == text ? 0 : (int64_t)v;
        text = end;
    }
    // A 0 from a short list is not replaced, but a -1 is, even one written in the list itself:
    // lim64 -1 with lim32 600 becomes 600, and with lim32 -1 stays -1.
    for (int i = 0; i < 12; i++)
        if (lim64[i] == -1 && lim32[i] >= 0) lim64[i] = lim32[i];
    return 0;
}
