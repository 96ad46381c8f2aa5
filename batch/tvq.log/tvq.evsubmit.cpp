/* The JOB_NEW / JOB_MODIFY body writer; see tvq.evsubmit.h. */
#include "batch/tvq.log/tvq.evsubmit.h"

#include <stdint.h>

#include "base/lib/lib.unit.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.log/tvq.evjobopt.int.h"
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

void fileList(Out &o, const struct jobNewLog *l) {
    int n = l->nxf > 0 ? l->nxf : 0;
    o.i32(n);
    if (n > 0 && l->xf == nullptr) o.sub(TVQE_SYS_CALL);
    for (int i = 0; i < n && o.err() == 0; i++)
        o.str(l->xf[i].subFn).str(l->xf[i].execFn).i32(l->xf[i].options);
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

void stageIn(Out &o, const struct jobNewLog *l) {
    int n = l->nStinFile > 0 ? l->nStinFile : 0;
    o.i32(n);
    if (n > 0 && l->stinFile == nullptr) o.sub(TVQE_SYS_CALL);
    for (int i = 0; i < n && o.err() == 0; i++) {
        const struct stinfile *f = &l->stinFile[i];
        o.i32(f->options).str(f->host).str(f->name).str(f->hash);
        o.print(" %lld %d", (long long)f->size, (int)(uint32_t)(uint64_t)f->modifyTime);
    }
}

/* A quoted text cut to max characters. */
void cut(Out &o, const char *s, size_t max) {
    if (o.err() == 0 && tvqlog::putQuoted(o.file(), s, max) != 0) o.sub(TVQE_SYS_CALL);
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
    fileList(o, l);
    o.str(oneLine(l->mailUser));
    cut(o, l->projectName, kProjectLen);
    if (l->options & kOptIowellPort) o.i32(l->iowellPort);
    o.i32(l->maxNumProcessors).str(l->schedHostType).str(l->loginShell).str(oneLine(l->timeEvent));
    o.str(l->userGroup).str(l->exceptList).i32(l->options2).i32(l->idx);
    if (l->options2 & kOpt2IowellPort) o.i32(l->iowellPort);
    o.str(l->inFileSpool).str(l->commandSpool).str(l->jobSpoolDir).i32(l->userPriority);
    if (l->options2 & kOpt2RsvId) o.str(l->rsvId);
    if (l->options2 & kOpt2JobGroup) o.str(l->jobGroup);
    if (l->options2 & kOpt2Sla) o.str(l->sla);
    o.i32(lim[kThreadSlot]);
    if (l->options2 & kOpt2Extsched) o.str(l->extsched);
    if (l->options2 & kOpt2WarningAction) o.str(l->warningAction);
    if (l->options2 & kOpt2WarningTime) o.i32(l->warningTimePeriod);
    o.i32(l->SLArunLimit);
    if (l->options2 & kOpt2LicenseProject) o.str(l->licenseProject);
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
    if (l->options4 & kOpt4StageIn) stageIn(o, l);
    if (l->options4 & kOpt4DataGroup) o.str(l->dataGrp);
    if (l->options4 & kOpt4ExcludeGroups) names(o, l->numExcludeUsrGroups, l->excludeUsrGroups);
    return o.end();
}
