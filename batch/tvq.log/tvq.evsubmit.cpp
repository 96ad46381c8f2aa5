/* The JOB_NEW / JOB_MODIFY body writer; see tvq.evsubmit.h. */
#include "batch/tvq.log/tvq.evsubmit.h"

#include <stdint.h>

#include "base/lib/lib.unit.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evjobopt.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

using tvqlog::Out;

namespace {

using namespace tvqlog::jobopt;

/* The project name field holds this much; a longer name travels whole in
 * the extension list. */
constexpr size_t kProjectLen = 59;

/* The limit slots that hold sizes, scaled between bytes and the unit. */
constexpr int kSizeSlots[] = {1, 2, 3, 4, 5, 8};

constexpr int kThreadSlot = 11;

/* A text that must not break the line: its newlines go, in place. */
char *oneLine(char *s) {
    subNewLine_(s);
    return s;
}

/* A 64-bit limit in the 32 bits of the line. */
int limit32(int64_t v) {
    return v >= ((int64_t)1 << 31) ? -1 : (int)v;
}

/* The 32-bit values of the line.  A size that the scaling would push past
 * 32 bits is written as unlimited rather than as a wrapped number: the
 * whole value is in the extension list when the job carries it. */
void limits32(const struct jobNewLog *l, int *lim) {
    for (int i = 0; i < 12; i++)
        lim[i] = l->rLimits[i];
    if ((unifiedUnit != UNIT_UNCHECKED && unifiedUnit != UNIT_UNDEFINED) || (l->options & kOptNoLimitScaling))
        return;
    for (int slot : kSizeSlots)
        if (lim[slot] >= (1 << 21)) lim[slot] = -1;
    convertRLimit(lim, 0);
}

/* A negative count is written as an empty list, which its reader takes. */
void names(Out &o, int num, char **list) {
    num = num > 0 ? num : 0;
    o.i32(num);
    if (num > 0 && list == nullptr) o.sub(TVQE_SYS_CALL);
    for (int i = 0; i < num && o.err() == 0; i++)
        o.str(list[i]);
}

/* How a file's options go on the line: JOB_NEW's reader takes them as
 * digits alone, so there they go out unsigned (a value with the top bit set
 * reads back whole, where a minus sign would read back as 0); JOB_MODIFY2's
 * reader takes a signed number. */
enum class FileOptions { Unsigned, Signed };

void fileList(Out &o, int num, const struct xFile *xf, FileOptions form) {
    int n = num > 0 ? num : 0;
    o.i32(n);
    if (n > 0 && xf == nullptr) o.sub(TVQE_SYS_CALL);
    for (int i = 0; i < n && o.err() == 0; i++) {
        o.str(xf[i].subFn).str(xf[i].execFn);
        if (form == FileOptions::Unsigned)
            o.print(" %u", (unsigned)xf[i].options);
        else
            o.i32(xf[i].options);
    }
}

void extList(Out &o, const submit_ext *ext) {
    int n = ext != nullptr && ext->keys != nullptr && ext->values != nullptr ? ext->num : 0;
    o.i32(n > 0 ? n : 0);
    for (int i = 0; i < n && o.err() == 0; i++)
        o.i32(ext->keys[i]).str(ext->values[i]);
}

void allocHosts(Out &o, const allocHostInfo *h) {
    int n = h != nullptr && h->hosts != nullptr && h->slots != nullptr ? h->num : 0;
    o.i32(n > 0 ? n : 0);
    for (int i = 0; i < n && o.err() == 0; i++)
        o.str(h->hosts[i]).i32(h->slots[i]);
}

void stageIn(Out &o, int num, const struct stinfile *files) {
    int n = num > 0 ? num : 0;
    o.i32(n);
    if (n > 0 && files == nullptr) o.sub(TVQE_SYS_CALL);
    for (int i = 0; i < n && o.err() == 0; i++) {
        const struct stinfile *f = &files[i];
        o.i32(f->options).str(f->host).str(f->name).str(f->hash);
        o.print(" %lld %d", (long long)f->size, (int)(uint32_t)(uint64_t)f->modifyTime);
    }
}

/* A quoted text cut to max characters. */
void cut(Out &o, const char *s, size_t max) {
    if (o.err() == 0 && tvqlog::putQuoted(o.file(), s, max) != 0) o.sub(TVQE_SYS_CALL);
}

/* A text the line must carry, or "" where an absent one is allowed. */
const char *orEmpty(const char *s) {
    return s != nullptr ? s : "";
}

/* Where the licence project goes on the line.  Its reader takes it under
 * its bit whatever the record's version, right after the last field before
 * it that the version carries: a record older than 6.0 has it there, since
 * a reader of that version would take it from whatever text came next.  A
 * record of 3.0 or before carries no options2 to its reader, so nothing of
 * it is read and the field keeps the place of the newest records. */
enum class LicenseAfter { Idx, UserPriority, RsvId, RunLimit };

LicenseAfter licensePlace() {
    if (versionAtLeast(6.0) || !versionAbove(3.0)) return LicenseAfter::RunLimit;
    if (versionAtLeast(5.0)) return LicenseAfter::RsvId;
    if (versionAtLeast(4.0)) return LicenseAfter::UserPriority;
    return LicenseAfter::Idx;
}

} // namespace

int writeJobNew(FILE *fp, struct jobNewLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int lim[12];
    limits32(l, lim);

    o.i32(l->jobId).i32(l->userId).i32(l->options).i32(l->numProcessors);
    o.time32(l->subTime).time32(l->beginTime).time32(l->termTime);
    o.i32(l->sigValue).i32(l->chkpntPeriod).i32(l->restartPid);
    o.fixed(l->userName, sizeof l->userName);
    for (int i = 0; i < 11; i++)
        o.i32(lim[i]);
    o.fixed(l->hostSpec, sizeof l->hostSpec).print(" %6.2f", (double)l->hostFactor).i32(l->umask);
    o.fixed(l->queue, sizeof l->queue).str(oneLine(l->resReq));
    o.fixed(l->fromHost, sizeof l->fromHost).str(l->cwd).str(l->chkpntDir).str(l->inFile);
    o.str(l->outFile).str(l->errFile).str(l->subHomeDir).str(l->jobFile);
    names(o, l->numAskedHosts, l->askedHosts);
    o.str(oneLine(l->dependCond)).str(oneLine(l->preExecCmd)).str(l->jobName).str(oneLine(l->command));
    fileList(o, l->nxf, l->xf, FileOptions::Unsigned);
    o.str(oneLine(l->mailUser));
    cut(o, l->projectName, kProjectLen);
    if (l->options & kOptIowellPort) o.i32(l->iowellPort);
    o.i32(l->maxNumProcessors).str(l->schedHostType).str(l->loginShell).str(oneLine(l->timeEvent));
    o.str(l->userGroup).str(l->exceptList).i32(l->options2).i32(l->idx);
    if (l->options2 & kOpt2IowellPort) o.i32(l->iowellPort);
    const LicenseAfter licenseAt = licensePlace();
    auto license = [&](LicenseAfter at) {
        if (at == licenseAt && (l->options2 & kOpt2LicenseProject)) o.str(l->licenseProject);
    };
    license(LicenseAfter::Idx);
    o.str(l->inFileSpool).str(l->commandSpool).str(l->jobSpoolDir).i32(l->userPriority);
    license(LicenseAfter::UserPriority);
    if (l->options2 & kOpt2RsvId) o.str(l->rsvId);
    license(LicenseAfter::RsvId);
    if (l->options2 & kOpt2JobGroup) o.str(l->jobGroup);
    if (l->options2 & kOpt2Sla) o.str(l->sla);
    o.i32(lim[kThreadSlot]);
    if (l->options2 & kOpt2Extsched) o.str(l->extsched);
    if (l->options2 & kOpt2WarningAction) o.str(l->warningAction);
    if (l->options2 & kOpt2WarningTime) o.i32(l->warningTimePeriod);
    o.i32(l->SLArunLimit);
    license(LicenseAfter::RunLimit);
    o.i32(l->options3).str(l->app).str(oneLine(l->postExecCmd)).i32(l->runtimeEstimation);
    o.str(oneLine(l->requeueEValues)).i32(l->initChkpntPeriod).i32(l->migThreshold);
    o.str(l->notifyCmd).str(l->jobDescription);
    extList(o, l->submitExt);
    o.i32(l->options4);
    /* Readers take the cluster names only under their bit and find the
     * next text by its quote: names written without the bit would be read
     * as the source cluster, so such a list goes out empty. */
    if (l->options4 & kOpt4AskedClusters)
        names(o, l->numAskedClusters, l->askedClusters);
    else
        o.i32(0);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId);
    o.str(oneLine(l->flow_id)).str(l->subcwd).str(l->outdir).str(l->zqTmpls).str(l->zqVmActions);
    o.i32(l->networkOpt).i32(l->nInstance).i32(l->nProtocol);
    o.str(l->protocols != nullptr ? oneLine(l->protocols) : "").str(l->allocHostfilePath);
    allocHosts(o, l->allocHosts);
    if (l->options4 & kOpt4StageIn) stageIn(o, l->nStinFile, l->stinFile);
    if (l->options4 & kOpt4DataGroup) o.str(l->dataGrp);
    if (l->options4 & kOpt4ExcludeGroups) names(o, l->numExcludeUsrGroups, l->excludeUsrGroups);
    return o.end();
}

int writeJobMod(FILE *fp, struct jobModLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int opt = l->options, opt2 = l->options2, opt3 = l->options3, opt4 = l->options4;
    o.str(l->jobIdStr).i32(opt).i32(opt2).i32(l->delOptions).i32(l->userId).str(l->userName);
    o.i32(l->submitTime).i32(l->umask).i32(l->numProcessors).i32(l->beginTime).i32(l->termTime);
    o.i32(l->sigValue).i32(l->restartPid);
    if (opt & 0x1) o.str(l->jobName);
    if (opt & 0x2) o.str(l->queue);
    if (opt & 0x4) names(o, l->numAskedHosts, l->askedHosts);
    if (opt & 0x40000) o.str(l->resReq);
    for (int i = 0; i < kThreadSlot; i++)
        o.i32(limit32(l->rLimits64[i]));
    if (opt & 0x10000) o.str(l->hostSpec);
    if (opt & 0x20000) o.str(oneLine(l->dependCond));
    if (opt & 0x40000000) o.str(l->timeEvent);
    o.str(l->subHomeDir);
    if ((opt & 0x8) || (opt2 & 0x80)) o.str(l->inFile);
    if (opt & 0x10) o.str(l->outFile);
    if (opt & 0x20) o.str(l->errFile);
    if (opt2 & 0x2) o.str(l->command);
    if (opt & 0x400) o.i32(l->chkpntPeriod);
    if (opt & 0x800) o.str(l->chkpntDir);
    /* File names are quoted like every other text: a quote in a name
     * must not end the field early. */
    if (opt & 0x80000) fileList(o, l->nxf, l->xf, FileOptions::Signed);
    o.str(l->jobFile).str(l->fromHost).str(l->cwd);
    if (opt & 0x100000) o.str(oneLine(l->preExecCmd));
    if (opt & 0x400000) o.str(l->mailUser);
    if (opt & 0x2000000) cut(o, l->projectName, kProjectLen);
    o.i32(l->iowellPort).i32(l->maxNumProcessors);
    if (opt & 0x200000) o.str(l->loginShell);
    o.str(l->schedHostType);
    if (opt & 0x200) o.str(l->userGroup);
    if (opt & 0x20000000) o.str(l->exceptList);
    o.i32(l->delOptions2);
    if (opt2 & 0x80) o.str(l->inFileSpool);
    if (opt2 & 0x100) o.str(l->commandSpool);
    if (opt2 & 0x200) o.i32(l->userPriority);
    if (opt2 & kOpt2RsvId) o.str(l->rsvId);
    if (opt2 & kOpt2JobGroup) o.str(l->jobGroup);
    if (opt2 & kOpt2Sla) o.str(l->sla);
    if (opt2 & kOpt2Extsched) o.str(l->extsched);
    if (opt2 & kOpt2WarningAction) o.str(l->warningAction);
    if (opt2 & kOpt2WarningTime) o.i32(l->warningTimePeriod);
    if (opt2 & kOpt2LicenseProject) o.str(l->licenseProject);
    o.i32(opt3).i32(l->delOptions3);
    if (opt3 & 0x1) o.str(l->app);
    if (opt3 & 0x4) o.str(l->spsString);
    if (opt3 & 0x10) o.str(oneLine(l->postExecCmd));
    if (opt3 & 0x80) o.i32(l->runtimeEstimation);
    o.i32(limit32(l->rLimits64[kThreadSlot]));
    if (opt3 & 0x200) o.str(oneLine(l->requeueEValues));
    if (opt3 & 0x400) o.i32(l->initChkpntPeriod);
    if (opt3 & 0x800) o.i32(l->migThreshold);
    o.str(l->notifyCmd).str(l->jobDescription);
    extList(o, l->submitExt);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId);
    o.i32(opt4).i32(l->delOptions4);
    if (opt4 & kOpt4AskedClusters) names(o, l->numAskedClusters, l->askedClusters);
    int numRmt = l->rmtCtrl != nullptr && l->numRmtCtrl > 0 ? l->numRmtCtrl : 0;
    o.i32(l->rmtJobCtrlStage).i32(numRmt);
    for (int i = 0; i < numRmt && o.err() == 0; i++)
        o.sub(writeRmtJobCtrlRecord2File(fp, &l->rmtCtrl[i]));
    o.str(l->outdir).str(l->zqTmpls).str(l->zqVmActions);
    o.i32(l->networkReq.options).i32(l->networkReq.nInstance).i32(l->networkReq.nProtocol);
    o.str(orEmpty(l->networkReq.protocols)).str(orEmpty(l->allocHostfilePath));
    allocHosts(o, l->allocHosts);
    if (opt4 & kOpt4StageIn) stageIn(o, l->nStinFile, l->stinFile);
    if (opt4 & kOpt4DataGroup) o.str(l->dataGrp);
    int numRmt2 = l->rmtCtrlResult2 != nullptr && l->numRmtCtrlResult2 > 0 ? l->numRmtCtrlResult2 : 0;
    o.i32(numRmt2);
    for (int i = 0; i < numRmt2 && o.err() == 0; i++)
        o.sub(writeNewRmtJobCtrlRecord2File(fp, &l->rmtCtrlResult2[i]));
    if (opt4 & kOpt4ExcludeGroups) names(o, l->numExcludeUsrGroups, l->excludeUsrGroups);
    return o.end();
}
