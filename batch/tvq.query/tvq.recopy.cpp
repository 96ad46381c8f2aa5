/* Deep copies and releases of query, submission and wire records. */
#include "batch/tvq.query/tvq.recopy.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.require/tvq.netreq.h"

namespace {

/* A zeroed array of count elements, or null (count not positive, no
 * source, no memory). */
template <typename T> T *newArray(int count, const void *src) {
    // A null result stands for both an empty source and a failed allocation, so a caller that must
    // tell them apart has to look at the count itself. The storage comes zeroed, which lets the
    // copiers below skip an element or leave a member unset and still hand over an array that the
    // release functions can walk.
    if (count <= 0 || src == nullptr) return nullptr;
    return (T *)calloc((size_t)count, sizeof(T));
}

/* putstr_ into *dst. */
void dup(char **dst, const char *src) {
    *dst = putstr_(src);
}

} // namespace

/* ---- Array copies ---- */

char **copyStringArray(int count, char **src) {
    // The copy is all or nothing: the caller gets an array in which each entry has its own string,
    // or null. The other copiers here that fill texts through dup go on after a failed string and
    // leave that member null.
    char **a = newArray<char *>(count, src);
    if (a == nullptr) return nullptr;
    for (int i = 0; i < count; i++)
        if ((a[i] = putstr_(src[i])) == nullptr) {
            // Only the entries before i hold strings at this point, so the release gets i as its
            // count and not the full one. A failure at entry 3 of 5 releases entries 0 to 2 and
            // the array. The separate variable is there because free_strArray takes the count by
            // address, and i belongs to the loop.
            int n = i;
            free_strArray(&a, &n);
            return nullptr;
        }
    return a;
}

int *copyIntArray(int count, const int *src) {
    int *a = newArray<int>(count, src);
    // The size is multiplied as size_t, after newArray has turned away counts of 0 and below, so a
    // negative count can't become a huge length here.
    if (a != nullptr) memcpy(a, src, sizeof(int) * (size_t)count);
    return a;
}

float *copyFloatArray(int count, const float *src) {
    float *a = newArray<float>(count, src);
    if (a != nullptr) memcpy(a, src, sizeof(float) * (size_t)count);
    return a;
}

// One value per load index, so count is the number of indexes of the record the row belongs to;
// callers pass the same count for each row of one record.
float *copyLoadValues(int count, const float *src) {
    return copyFloatArray(count, src);
}

struct xFile *copyXF(int count, const struct xFile *src) {
    xFile *a = newArray<xFile>(count, src);
    // The null test sits in the loop condition, so an empty source or a failed allocation skips
    // the loop and falls through to returning null. The other record copiers below use the same
    // form.
    for (int i = 0; a != nullptr && i < count; i++) {
        dup(&a[i].subFn, src[i].subFn);
        dup(&a[i].execFn, src[i].execFn);
        a[i].options = src[i].options;
    }
    return a;
}

struct pidInfo *copyPidInfoArray(int count, const struct pidInfo *src) {
    pidInfo *a = newArray<pidInfo>(count, src);
    // A flat byte copy is enough as long as pidInfo holds plain values. A pointer member added to
    // it would be shared by source and copy, and would need its own step here and in freeJRusage.
    if (a != nullptr) memcpy(a, src, sizeof(pidInfo) * (size_t)count);
    return a;
}

struct reserveItem *copyReserveItemArray(int count, const struct reserveItem *src) {
    reserveItem *a = newArray<reserveItem>(count, src);
    for (int i = 0; a != nullptr && i < count; i++) {
        dup(&a[i].name, src[i].name);
        a[i].numValues = src[i].numValues;
        // Each item owns its own value array, sized by the item's numValues and not by count; an
        // item with no values gets null. freeReserveItem releases the pair of name and values.
        a[i].values = copyFloatArray(src[i].numValues, src[i].values);
        a[i].option = src[i].option;
    }
    return a;
}

// Here the array holds pointers and each message is a separate allocation, unlike the flat arrays
// above. freeExternalMsgs undoes both levels.
struct jobExternalMsg **copyExternalMsgReply(int count, struct jobExternalMsg *const *src) {
    jobExternalMsg **a = newArray<jobExternalMsg *>(count, src);
    for (int i = 0; a != nullptr && i < count; i++) {
        // A null source entry, or one whose allocation fails, leaves its slot null from the zeroed
        // array. The later messages keep their positions, so a reader of the copy must expect null
        // slots.
        if (src[i] == nullptr || (a[i] = (jobExternalMsg *)calloc(1, sizeof(jobExternalMsg))) == nullptr)
            continue;
        const jobExternalMsg *s = src[i];
        a[i]->msgIdx = s->msgIdx;
        dup(&a[i]->desc, s->desc);
        a[i]->userId = s->userId;
        a[i]->dataSize = s->dataSize;
        a[i]->postTime = s->postTime;
        a[i]->dataStatus = s->dataStatus;
        dup(&a[i]->userName, s->userName);
    }
    return a;
}

/* ---- Small records ---- */

void copyJRusage(struct jRusage *dst, const struct jRusage *src) {
    // The array pointers of dst are overwritten without being released, so dst has to be blank or
    // already released by freeJRusage. Calling this twice on one record would lose the first pair
    // of arrays.
    if (dst == nullptr || src == nullptr) return;
    dst->mem = src->mem;
    dst->swap = src->swap;
    dst->utime = src->utime;
    dst->stime = src->stime;
    dst->npids = src->npids;
    dst->pidInfo = copyPidInfoArray(src->npids, src->pidInfo);
    dst->npgids = src->npgids;
    dst->pgid = copyIntArray(src->npgids, src->pgid);
    dst->nthreads = src->nthreads;
}

// Releases what the record points at, not the record, because jRusage is embedded in larger
// records such as jobInfoEnt. The counts go to 0 together with the arrays, so no count is left
// that promises elements.
void freeJRusage(struct jRusage *ru) {
    if (ru == nullptr) return;
    FREEUP(ru->pidInfo);
    ru->npids = 0;
    FREEUP(ru->pgid);
    ru->npgids = 0;
}

// Frees the two names only. The xFile elements lie side by side in one block, which freeXfList
// releases after the last element has been visited.
void freeXFile(struct xFile *xf) {
    if (xf == nullptr) return;
    FREEUP(xf->subFn);
    FREEUP(xf->execFn);
}

// The message record itself stays allocated; freeExternalMsgs frees it right after this call. Null
// is accepted, which that loop relies on for empty slots.
void freeJobExternalMsgReply(struct jobExternalMsg *msg) {
    if (msg == nullptr) return;
    FREEUP(msg->desc);
    FREEUP(msg->userName);
}

void freeReserveItem(struct reserveItem *item) {
    if (item == nullptr) return;
    FREEUP(item->name);
    FREEUP(item->values);
}

// Leaves the length as it was and does not free the lenData itself, so it also works on a lenData
// built on the stack, as freeSubmitReq does.
void freeLenData(struct lenData *ld) {
    if (ld != nullptr) FREEUP(ld->data);
}

void freeRequeue(struct requeue *rq) {
    if (rq != nullptr) FREEUP(rq->reqValues);
}

void freeSubmitHubReply(struct submitHubReply *reply) {
    if (reply == nullptr) return;
    FREEUP(reply->queue);
    FREEUP(reply->badJobName);
}

namespace {

// Pointer and count come by address so that the owner's count is cleared along with the array. The
// elements are visited first, since their names can't be reached once the block is gone.
void freeXfList(struct xFile **xf, int *count) {
    if (*xf != nullptr)
        for (int i = 0; i < *count; i++)
            freeXFile(&(*xf)[i]);
    FREEUP(*xf);
    *count = 0;
}

// Three levels go in order: the texts of a message, the message, then the pointer array. A null
// slot passes through both calls without effect.
void freeExternalMsgs(struct jobExternalMsg ***msgs, int *count) {
    if (*msgs != nullptr)
        for (int i = 0; i < *count; i++) {
            freeJobExternalMsgReply((*msgs)[i]);
            free((*msgs)[i]);
        }
    FREEUP(*msgs);
    *count = 0;
}

void freeReserveItems(struct reserveItem **items, int *count) {
    if (*items != nullptr)
        for (int i = 0; i < *count; i++)
            freeReserveItem(&(*items)[i]);
    FREEUP(*items);
    *count = 0;
}

void freeStinFiles(struct stinfile **files, int *count) {
    if (*files != nullptr)
        for (int i = 0; i < *count; i++) {
            free((*files)[i].host);
            free((*files)[i].name);
            free((*files)[i].hash);
        }
    FREEUP(*files);
    *count = 0;
}

// The texts of a submission that are copied and released alike. copySubmit and freeSubmit both
// walk this table, so a text member added here is handled by both at once, and the order of the
// rows has no effect. Texts that need different treatment, such as zqTmpls and zqVmActions, are
// left out and handled by name in those functions.
char *submit::*const submitTexts[] = {
    &submit::jobName,
    &submit::queue,
    &submit::resReq,
    &submit::hostSpec,
    &submit::dependCond,
    &submit::timeEvent,
    &submit::inFile,
    &submit::outFile,
    &submit::errFile,
    &submit::command,
    &submit::newCommand,
    &submit::chkpntDir,
    &submit::preExecCmd,
    &submit::mailUser,
    &submit::projectName,
    &submit::loginShell,
    &submit::userGroup,
    &submit::exceptList,
    &submit::rsvId,
    &submit::jobGroup,
    &submit::sla,
    &submit::extsched,
    &submit::warningAction,
    &submit::licenseProject,
    &submit::app,
    &submit::jsdlDoc,
    &submit::armCorrelator,
    &submit::apsString,
    &submit::postExecCmd,
    &submit::cwd,
    &submit::requeueEValues,
    &submit::notifyCmd,
    &submit::jobDescription,
    &submit::networkReq,
    &submit::dataReq,
    &submit::dataGrp,
};

// The same arrangement for the job record, walked by copyJobInfoEnt and freeJobInfoEnt. A member
// listed here must be a heap string owned by the record, because the release frees it without
// looking further.
char *jobInfoEnt::*const jobTexts[] = {
    &jobInfoEnt::user,           &jobInfoEnt::cwd,
    &jobInfoEnt::subHomeDir,     &jobInfoEnt::fromHost,
    &jobInfoEnt::execHome,       &jobInfoEnt::execCwd,
    &jobInfoEnt::execUsername,   &jobInfoEnt::parentGroup,
    &jobInfoEnt::groupName,      &jobInfoEnt::detailReason,
    &jobInfoEnt::additionalInfo, &jobInfoEnt::spareText1,
    &jobInfoEnt::chargedSAAP,    &jobInfoEnt::execRusage,
    &jobInfoEnt::appResReq,      &jobInfoEnt::queueResReq,
    &jobInfoEnt::combinedResReq, &jobInfoEnt::effectiveResReq,
    &jobInfoEnt::outputDir,      &jobInfoEnt::hostFile,
    &jobInfoEnt::dataGroup,
};

} // namespace

/* ---- Submission and job records ---- */

void copySubmit(struct submit *dst, const struct submit *src) {
    // Needs a zeroed dst: old pointers in it are overwritten without being released, and two of
    // the texts are written only when the source has them. copyJobInfoEnt meets this by passing
    // the submit part of a record fresh from calloc.
    if (dst == nullptr || src == nullptr) return;
    dst->options = src->options;
    dst->options2 = src->options2;
    dst->numProcessors = src->numProcessors;
    dst->beginTime = src->beginTime;
    dst->termTime = src->termTime;
    dst->sigValue = src->sigValue;
    dst->chkpntPeriod = src->chkpntPeriod;
    dst->delOptions = src->delOptions;
    dst->delOptions2 = src->delOptions2;
    dst->maxNumProcessors = src->maxNumProcessors;
    dst->userPriority = src->userPriority;
    dst->warningTimePeriod = src->warningTimePeriod;
    dst->options3 = src->options3;
    dst->delOptions3 = src->delOptions3;
    dst->jsdlFlag = src->jsdlFlag;
    dst->runtimeEstimation = src->runtimeEstimation;
    dst->initChkpntPeriod = src->initChkpntPeriod;
    dst->migThreshold = src->migThreshold;
    // Both limit tables are arrays inside the struct, so sizeof gives their full size in bytes and
    // no count is needed. This would break if either became a pointer.
    memcpy(dst->rLimits, src->rLimits, sizeof dst->rLimits);
    memcpy(dst->rLimits64, src->rLimits64, sizeof dst->rLimits64);
    dst->numAskedHosts = src->numAskedHosts;
    dst->nxf = src->nxf;
    for (auto f : submitTexts)
        dup(&(dst->*f), src->*f);
    // Unlike the texts of the table, these two leave dst untouched when the source has none, so
    // their null in the copy comes from the zeroed dst.
    if (src->zqTmpls != nullptr) dup(&dst->zqTmpls, src->zqTmpls);
    if (src->zqVmActions != nullptr) dup(&dst->zqVmActions, src->zqVmActions);
    dst->askedHosts = copyStringArray(src->numAskedHosts, src->askedHosts);
    dst->xf = copyXF(src->nxf, src->xf);
    // The extension is copied as a separate object that dst then owns; freeSubmit hands it to
    // freeSubmitExt.
    dst->submitExt = copySubmitExt(src->submitExt);
}

void freeSubmit(struct submit *sub) {
    // Releases the contents and leaves the struct, which is a part of jobInfoEnt and not an
    // allocation of its own. Whoever allocated a separate submit frees it afterwards.
    if (sub == nullptr) return;
    for (auto f : submitTexts)
        FREEUP(sub->*f);
    FREEUP(sub->zqTmpls);
    FREEUP(sub->zqVmActions);
    FREEUP(sub->outdir);
    FREEUP(sub->hostFile);
    free_strArray(&sub->askedHosts, &sub->numAskedHosts);
    freeXfList(&sub->xf, &sub->nxf);
    freeSubmitExt(&sub->submitExt);
}

struct jobInfoEnt *copyJobInfoEnt(const struct jobInfoEnt *src) {
    // The result is a heap record owned by the caller: freeJobInfoEnt releases its contents, and
    // the record itself needs a free after that. Null means no source or no memory for the record.
    // A member whose own copy runs out of memory does not stop the rest; it is null in a record
    // that is still returned.
    if (src == nullptr) return nullptr;
    // The zeroed record is what the steps below build on. Members that are not copied stay 0 or
    // null, which freeJobInfoEnt can handle, and copySubmit and copyJRusage get the blank target
    // they need.
    jobInfoEnt *d = (jobInfoEnt *)calloc(1, sizeof *d);
    if (d == nullptr) return nullptr;
    d->jobId = src->jobId;
    d->status = src->status;
    d->suspReasons = src->suspReasons;
    d->suspSubReasons = src->suspSubReasons;
    d->jobPid = src->jobPid;
    d->submitTime = src->submitTime;
    d->reserveTime = src->reserveTime;
    d->startTime = src->startTime;
    d->estStartTime = src->estStartTime;
    d->finishTime = src->finishTime;
    d->auxTime1 = src->auxTime1;
    d->auxTime2 = src->auxTime2;
    d->auxInt1 = src->auxInt1;
    d->cpuFactor = src->cpuFactor;
    d->umask = src->umask;
    d->spareInt1 = src->spareInt1;
    d->exitStatus = src->exitStatus;
    d->execUid = src->execUid;
    d->usageUpdateTime = src->usageUpdateTime;
    d->recordKind = src->recordKind;
    memcpy(d->groupCounters, src->groupCounters, sizeof d->groupCounters);
    d->port = src->port;
    d->jobPriority = src->jobPriority;
    d->auxInt2 = src->auxInt2;
    d->idleFactor = src->idleFactor;
    d->exceptMask = src->exceptMask;
    d->exitInfo = src->exitInfo;
    d->spareInt2 = src->spareInt2;
    d->auxTime3 = src->auxTime3;
    d->auxFloat1 = src->auxFloat1;
    d->aps = src->aps;
    d->runTime = src->runTime;
    d->auxFloat2 = src->auxFloat2;
    d->auxInt3 = src->auxInt3;
    d->auxInt4 = src->auxInt4;
    d->auxTime4 = src->auxTime4;
    d->auxTime5 = src->auxTime5;
    d->ineligiblePendTime = src->ineligiblePendTime;
    d->pendState = src->pendState;
    for (auto f : jobTexts)
        dup(&(d->*f), src->*f);
    d->numPendReasons = src->numPendReasons;
    d->pendReasonCodes = copyIntArray(src->numPendReasons, src->pendReasonCodes);
    d->numExHosts = src->numExHosts;
    d->exHosts = copyStringArray(src->numExHosts, src->exHosts);
    d->numAuxNames = src->numAuxNames;
    d->auxNames = copyStringArray(src->numAuxNames, src->auxNames);
    d->numAuxHosts1 = src->numAuxHosts1;
    d->auxHosts1 = copyStringArray(src->numAuxHosts1, src->auxHosts1);
    d->numLoadIndices = src->numLoadIndices;
    // One count covers both threshold rows, so the source must hold numLoadIndices values in each
    // row that is not null.
    d->loadSched = copyLoadValues(src->numLoadIndices, src->loadSched);
    d->loadStop = copyLoadValues(src->numLoadIndices, src->loadStop);
    copySubmit(&d->submit, &src->submit);
    copyJRusage(&d->runUsage, &src->runUsage);
    d->numExternalMsg = src->numExternalMsg;
    d->externalMsg = copyExternalMsgReply(src->numExternalMsg, src->externalMsg);
    d->numReservedItems = src->numReservedItems;
    d->reservedItems = copyReserveItemArray(src->numReservedItems, src->reservedItems);
    copyAllocHostInfo(&d->allocHostFile, src->allocHostFile);
    // The count is taken over only when the copy reports a positive result and has delivered an
    // array. In the other cases count and pointer are both cleared, so a reader that loops up to
    // numStinFiles never meets a missing array.
    if (src->numStinFiles > 0 && copyJobStinFile(&d->stinFiles, src->stinFiles, src->numStinFiles) > 0 &&
        d->stinFiles != nullptr) {
        d->numStinFiles = src->numStinFiles;
    } else {
        d->numStinFiles = 0;
        d->stinFiles = nullptr;
    }
    return d;
}

void freeJobInfoEnt(struct jobInfoEnt *job) {
    // Frees what the record owns but not the record, so it serves records from copyJobInfoEnt and
    // records embedded or allocated elsewhere. Each pointer must be heap memory that belongs to
    // this record alone.
    if (job == nullptr) return;
    for (auto f : jobTexts)
        FREEUP(job->*f);
    FREEUP(job->srcCluster);
    FREEUP(job->subcwd);
    FREEUP(job->pendReasonCodes);
    job->numPendReasons = 0;
    free_strArray(&job->exHosts, &job->numExHosts);
    free_strArray(&job->auxNames, &job->numAuxNames);
    free_strArray(&job->auxHosts1, &job->numAuxHosts1);
    FREEUP(job->loadSched);
    FREEUP(job->loadStop);
    job->numLoadIndices = 0;
    freeSubmit(&job->submit);
    freeJRusage(&job->runUsage);
    freeExternalMsgs(&job->externalMsg, &job->numExternalMsg);
    freeReserveItems(&job->reservedItems, &job->numReservedItems);
    freeAllocHostInfo(&job->allocHostFile);
    freeStinFiles(&job->stinFiles, &job->numStinFiles);
    // The allocation text hangs below the results record, so it has to go first; the test keeps a
    // job without estimation results from being dereferenced.
    if (job->estResults != nullptr) {
        free(job->estResults->estJobAlloc);
        FREEUP(job->estResults);
    }
}

void freeCompleteJobHead(struct jobInfoHead *head) {
    if (head == nullptr) return;
    FREEUP(head->jobIds);
    free_strArray(&head->hostNames, &head->numHosts);
    // Each remote cluster has its own host table with its own count: with numClusters 2, the
    // tables remoteHosts[0] and remoteHosts[1] are released by numRemoteHosts[0] and
    // numRemoteHosts[1]. This has to come before the cluster names are released, because
    // numClusters bounds the loop and is given to free_strArray by address at the end.
    for (int c = 0; c < head->numClusters; c++) {
        // Tables and counts are useful only as a pair; if either array is absent there is nothing
        // to walk, and the loop ends at once.
        if (head->remoteHosts == nullptr || head->numRemoteHosts == nullptr) break;
        free_strArray(&head->remoteHosts[c], &head->numRemoteHosts[c]);
    }
    FREEUP(head->remoteHosts);
    FREEUP(head->numRemoteHosts);
    free_strArray(&head->clusterNames, &head->numClusters);
}

void freeSubmitReq(struct submitReq *req) {
    if (req == nullptr) return;
    // The list holds the addresses of the members, so FREEUP works on the member in the request
    // and not on a copy of its pointer. A new heap text in submitReq needs an entry here, or it
    // leaks.
    for (char **p : {&req->jobName,       &req->queue,
                     &req->resReq,        &req->hostSpec,
                     &req->dependCond,    &req->timeEvent,
                     &req->subHomeDir,    &req->inFile,
                     &req->outFile,       &req->errFile,
                     &req->command,       &req->inFileSpool,
                     &req->commandSpool,  &req->chkpntDir,
                     &req->jobFile,       &req->fromHost,
                     &req->cwd,           &req->preExecCmd,
                     &req->mailUser,      &req->projectName,
                     &req->loginShell,    &req->schedHostType,
                     &req->userGroup,     &req->exceptList,
                     &req->rsvId,         &req->extsched,
                     &req->warningAction, &req->jobGroup,
                     &req->sla,           &req->licenseProject,
                     &req->app,           &req->apsString,
                     &req->postExecCmd,   &req->requeueEValues,
                     &req->notifyCmd,     &req->jobDescription,
                     &req->flow_id,       &req->subcwd,
                     &req->outdir,        &req->zqTmpls,
                     &req->zqVmActions,   &req->allocHostfilePath,
                     &req->dataGrp})
        FREEUP(*p);
    free_strArray(&req->askedHosts, &req->numAskedHosts);
    free_strArray(&req->askedClusters, &req->numAskedClusters);
    free_strArray(&req->excludeUsrGroups, &req->numExcludeUsrGroups);
    freeXfList(&req->xf, &req->nxf);
    // The request keeps these two buffers as loose length and pointer pairs, so they are wrapped
    // in local lenData records to go through freeLenData.
    struct lenData file = {req->jobFileDataLen, req->jobFileData}, tgt = {req->tgtLen, req->tgtData};
    freeLenData(&file);
    freeLenData(&tgt);
    // The release above worked on the local wrappers and could not touch the request's own
    // pointers. Without this line they would still point at freed memory, and a second release of
    // the request would free them again.
    req->jobFileData = req->tgtData = nullptr;
    freeRequeue(&req->requeue);
    freeSubmitExt(&req->submitExt);
    freeNetworkReq(&req->network);
    freeAllocHostInfo(&req->allocHosts);
    freeStinFiles(&req->stinFile, &req->nStinFile);
}

void freeJobInfoReply(struct jobInfoReply *reply) {
    if (reply == nullptr) return;
    /* The reason table, the two threshold rows and the user name buffer
     * belong to the decoder or the caller, not to the record: they are
     * let go, not freed. */
    reply->reasonTb = nullptr;
    // Clearing the counts along with the borrowed pointers keeps later code from indexing arrays
    // the record no longer refers to.
    reply->numReasons = 0;
    reply->loadSched = reply->loadStop = nullptr;
    reply->nIdx = 0;
    reply->userName = nullptr;
    for (char **p :
         {&reply->execHome,        &reply->execCwd,    &reply->execUsername,   &reply->ver5Text1,
          &reply->ver5Text2,       &reply->ver12Text,  &reply->additionalInfo, &reply->ver14Text,
          &reply->chargeGroup,     &reply->ver26Text1, &reply->ver26Text2,     &reply->combinedResReq,
          &reply->effectiveResReq, &reply->srcCluster, &reply->dstCluster,     &reply->outputdir,
          &reply->ver29Text,       &reply->apsdetail,  &reply->ctnerimage,     &reply->ctxuser,
          &reply->ctnername})
        FREEUP(*p);
    free_strArray(&reply->toHosts, &reply->numToHosts);
    free_strArray(&reply->ver15Texts, &reply->numV15Texts);
    free_strArray(&reply->ver21Names, &reply->numV21Names);
    free_strArray(&reply->ver30Names, &reply->numV30Names);
    free_strArray(&reply->allocslot, &reply->nallocslot);
    // The job's submission request is a separate allocation below the reply, so its contents are
    // released first and the request itself after that.
    if (reply->jobBill != nullptr) {
        freeSubmitReq(reply->jobBill);
        FREEUP(reply->jobBill);
    }
    freeJRusage(&reply->runRusage);
    freeExternalMsgs(&reply->externalMsg, &reply->numExternalMsg);
    freeReserveItems(&reply->reserveItems, &reply->numReserveItems);
    // The IDs belong to the single elements and must be freed while the array is still there; the
    // count is cleared last because it bounds this loop.
    if (reply->networkAlloc != nullptr)
        for (int i = 0; i < reply->numNetworkAlloc; i++)
            free(reply->networkAlloc[i].networkID);
    FREEUP(reply->networkAlloc);
    reply->numNetworkAlloc = 0;
}

/* ---- Host, queue and request records ---- */

int copyHostInfoEnt(struct hostInfoEnt *dst, const struct hostInfoEnt *src) {
    // Like the other copiers, this overwrites dst without releasing it. After a -1 for an
    // incomplete copy, dst still owns the parts that did succeed, and freeHostInfoEnt is the way
    // to give them back.
    if (dst == nullptr || src == nullptr) return -1;
    // The busy arrays are sized in words of 32 indexes, plus one: 11 indexes take 11 / 32 + 1 = 1
    // word, 32 take 2 and 40 take 2. The source arrays must be at least that long, since
    // copyIntArray reads all of these words.
    const int n = src->nIdx, words = n / 32 + 1;
    dup(&dst->hostName, src->hostName);
    dst->hStatus = src->hStatus;
    dst->busySched = copyIntArray(words, src->busySched);
    dst->busyStop = copyIntArray(words, src->busyStop);
    dst->cpuFactor = src->cpuFactor;
    dst->nIdx = n;
    dst->load = copyLoadValues(n, src->load);
    dst->loadSched = copyLoadValues(n, src->loadSched);
    dst->loadStop = copyLoadValues(n, src->loadStop);
    dup(&dst->windows, src->windows);
    dst->userJobLimit = src->userJobLimit;
    dst->hostMaxJobs = src->hostMaxJobs;
    dst->numJobs = src->numJobs;
    dst->numRUN = src->numRUN;
    dst->numSSUSP = src->numSSUSP;
    dst->numUSUSP = src->numUSUSP;
    dst->mig = src->mig;
    dst->hostAttr = src->hostAttr;
    dst->realLoad = copyLoadValues(n, src->realLoad);
    /* chkpntSig, the one member after the last load array, stays 0 */
    memcpy(dst->loadFigures, src->loadFigures, sizeof dst->loadFigures);
    dst->exitRate = src->exitRate;
    dst->exitRateWindow = src->exitRateWindow;
    dup(&dst->hCtrlMsg, src->hCtrlMsg);
    // Checks each pointer that the steps above filled, which catches a failure anywhere without a
    // test after each call. A source with nIdx 0 or with a null load row is reported as incomplete
    // as well, because newArray answers null for it.
    bool whole = dst->hostName && dst->windows && dst->hCtrlMsg && dst->busySched && dst->busyStop &&
                 dst->load && dst->loadSched && dst->loadStop && dst->realLoad;
    return whole ? 0 : -1;
}

// Counterpart of copyHostInfoEnt for the contents only. It also copes with a half-filled copy, and
// freeHostDataReply calls it on elements inside an array, where the host record must not be freed
// by itself.
void freeHostInfoEnt(struct hostInfoEnt *host) {
    if (host == nullptr) return;
    FREEUP(host->hostName);
    FREEUP(host->windows);
    FREEUP(host->hCtrlMsg);
    FREEUP(host->busySched);
    FREEUP(host->busyStop);
    FREEUP(host->load);
    FREEUP(host->loadSched);
    FREEUP(host->loadStop);
    FREEUP(host->realLoad);
    host->nIdx = 0;
}

struct shareAcctInfoEnt *copyShareAcctInfoEnt(int count, const struct shareAcctInfoEnt *src) {
    shareAcctInfoEnt *a = newArray<shareAcctInfoEnt>(count, src);
    for (int i = 0; a != nullptr && i < count; i++) {
        const shareAcctInfoEnt &s = src[i];
        // The path is the one member on the heap; the rest are plain values. freeShareAcctInfoEnt
        // therefore has just this one to release.
        dup(&a[i].shareAcctPath, s.shareAcctPath);
        a[i].shares = s.shares;
        a[i].priority = s.priority;
        a[i].numStartJobs = s.numStartJobs;
        a[i].histCpuTime = s.histCpuTime;
        a[i].numReserveJobs = s.numReserveJobs;
        a[i].runTime = s.runTime;
        a[i].shareAdjustment = s.shareAdjustment;
    }
    return a;
}

void freeShareAcctInfoEnt(struct shareAcctInfoEnt *acct) {
    if (acct != nullptr) FREEUP(acct->shareAcctPath);
}

struct apsFactorInfo *copyApsFactorInfo(int count, const struct apsFactorInfo *src) {
    apsFactorInfo *a = newArray<apsFactorInfo>(count, src);
    for (int i = 0; a != nullptr && i < count; i++) {
        // The assignment takes over all plain members but also the source's name pointer, so the
        // next step must follow it and give the copy a string of its own. Without that, both
        // records would free the same name.
        a[i] = src[i];
        dup(&a[i].name, src[i].name);
    }
    return a;
}

void freeApsFactorInfo(struct apsFactorInfo *f) {
    if (f != nullptr) FREEUP(f->name);
}

struct apsFactorMap *copyApsFactorMap(int count, const struct apsFactorMap *src) {
    apsFactorMap *a = newArray<apsFactorMap>(count, src);
    for (int i = 0; a != nullptr && i < count; i++) {
        // Both texts are separate copies, and either may be null on its own; freeApsFactorMap
        // releases them one by one.
        dup(&a[i].factor, src[i].factor);
        dup(&a[i].subFactor, src[i].subFactor);
    }
    return a;
}

void freeApsFactorMap(struct apsFactorMap *m) {
    if (m == nullptr) return;
    FREEUP(m->factor);
    FREEUP(m->subFactor);
}

struct apsLongNameMap *copyApsLongNameMap(int count, const struct apsLongNameMap *src) {
    apsLongNameMap *a = newArray<apsLongNameMap>(count, src);
    // Same pattern as the factor map: the array is one block and the two names of each entry are
    // its only heap parts.
    for (int i = 0; a != nullptr && i < count; i++) {
        dup(&a[i].shortName, src[i].shortName);
        dup(&a[i].longName, src[i].longName);
    }
    return a;
}

void freeApsLongNameMap(struct apsLongNameMap *m) {
    if (m == nullptr) return;
    FREEUP(m->shortName);
    FREEUP(m->longName);
}

struct queueKVP copyKeyValPairInfo(int count, const struct keyVal *src) {
    // The count is filled in only once the array exists, so count and pointer agree: an empty
    // source, a missing one and a failed allocation all give 0 and null.
    struct queueKVP out = {0, nullptr};
    keyVal *a = newArray<keyVal>(count, src);
    if (a == nullptr) return out;
    for (int i = 0; i < count; i++) {
        dup(&a[i].key, src[i].key);
        dup(&a[i].val, src[i].val);
    }
    out.numkvs = count;
    out.kvs = a;
    return out;
}

int copyQueueInfoEnt(struct queueInfoEnt *dst, const struct queueInfoEnt *src) {
    if (dst == nullptr || src == nullptr) return -1;
    *dst = *src; /* the numbers; every pointer is replaced below */
    // The struct assignment has just made dst share its pointers with src, so each pointer member
    // must be given a fresh copy from here on. A pointer added to queueInfoEnt needs its own step
    // here and in freeQueueInfoEnt; otherwise releasing one record would pull the memory from
    // under the other.
    for (auto f : queueInfoTexts)
        dup(&(dst->*f), src->*f);
    dst->loadSched = copyLoadValues(src->numIndx, src->loadSched);
    dst->loadStop = copyLoadValues(src->numIndx, src->loadStop);
    dst->shareAccts = copyShareAcctInfoEnt(src->numOfSAccts, src->shareAccts);
    // numApsFactors is the length of three parallel arrays: factors, factor maps and long names.
    // Entry i of each is copied under the same index.
    dst->apsFactors = copyApsFactorInfo(src->numApsFactors, src->apsFactors);
    dst->apsFactorMaps = copyApsFactorMap(src->numApsFactors, src->apsFactorMaps);
    dst->apsLongNames = copyApsLongNameMap(src->numApsFactors, src->apsLongNames);
    dst->jobSizeList = copyIntArray(src->numJobSizes, src->jobSizeList);
    dst->queueKvps = copyKeyValPairInfo(src->queueKvps.numkvs, src->queueKvps.kvs);
    // Failure is reported for null arguments alone. Unlike copyHostInfoEnt, there is no check of
    // the single copies, so a member that found no memory shows as null under a result of 0.
    return 0;
}

void freeQueueInfoEnt(struct queueInfoEnt *q) {
    if (q == nullptr) return;
    for (auto f : queueInfoTexts)
        FREEUP(q->*f);
    FREEUP(q->loadSched);
    FREEUP(q->loadStop);
    FREEUP(q->jobSizeList);
    if (q->shareAccts != nullptr)
        for (int i = 0; i < q->numOfSAccts; i++)
            freeShareAcctInfoEnt(&q->shareAccts[i]);
    FREEUP(q->shareAccts);
    q->numOfSAccts = 0;
    // One loop serves the three parallel arrays, and the null tests are inside it because each
    // array may be missing while the others are there.
    for (int i = 0; i < q->numApsFactors; i++) {
        if (q->apsFactors != nullptr) freeApsFactorInfo(&q->apsFactors[i]);
        if (q->apsFactorMaps != nullptr) freeApsFactorMap(&q->apsFactorMaps[i]);
        if (q->apsLongNames != nullptr) freeApsLongNameMap(&q->apsLongNames[i]);
    }
    FREEUP(q->apsFactors);
    FREEUP(q->apsFactorMaps);
    FREEUP(q->apsLongNames);
    q->numApsFactors = 0;
    // The key and value strings are freed before the array that leads to them, and numkvs is
    // cleared after the loop that needs it.
    if (q->queueKvps.numkvs > 0 && q->queueKvps.kvs != nullptr)
        for (int i = 0; i < q->queueKvps.numkvs; i++) {
            free(q->queueKvps.kvs[i].key);
            free(q->queueKvps.kvs[i].val);
        }
    FREEUP(q->queueKvps.kvs);
    q->queueKvps.numkvs = 0;
}

void freeInfoReq(struct infoReq *req) {
    if (req == nullptr) return;
    int n = req->numNames;
    if (req->names != nullptr) {
        // A negative count is taken as no names, so that it can't cancel the extra entries added
        // below.
        if (n < 0) n = 0;
        // The names array can hold up to two entries beyond numNames, one for each of these option
        // bits. With numNames 3 and both bits set, 5 strings are freed; with numNames 0 and one
        // bit set, names[0] is still freed. The options must therefore be unchanged since the
        // array was filled.
        int extra =
            ((req->options & INFOREQ_OPT_EXTRA1) ? 1 : 0) + ((req->options & INFOREQ_OPT_EXTRA2) ? 1 : 0);
        for (int i = 0; i < n + extra; i++)
            free(req->names[i]);
    }
    FREEUP(req->names);
    req->numNames = 0;
    FREEUP(req->reqText);
}

void freeHostDataReply(struct hostDataReply *reply) {
    if (reply == nullptr) return;
    // The hosts lie in one block, so the contents of each are released first and the block once at
    // the end. The queue reply below follows the same order.
    if (reply->hosts != nullptr)
        for (int i = 0; i < reply->numHosts; i++)
            freeHostInfoEnt(&reply->hosts[i]);
    FREEUP(reply->hosts);
    reply->numHosts = 0;
}

void freeCompleteQueueInfoReply(struct queueInfoReply *reply) {
    if (reply == nullptr) return;
    if (reply->queues != nullptr)
        for (int i = 0; i < reply->numQueues; i++)
            freeQueueInfoEnt(&reply->queues[i]);
    FREEUP(reply->queues);
    reply->numQueues = 0;
}

/* ---- Provisioning records ---- */

namespace {

/* The codecs' own free pass knows every member, whatever the version the
 * record came with; run it with a header of this library's version. */
template <typename R> void releaseBy(bool_t (*codec)(XDR *, R *, TAVHeader *), R *rec) {
    // Codec and record share the type parameter R, so the compiler rejects a codec that does not
    // fit the record. The cast to xdrFunc_t further down gives up that check, which makes this
    // signature the place where it is kept.
    if (rec == nullptr) return;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    xdr_tavfree((xdrFunc_t)codec, rec, &hdr);
}

} // namespace

// The release functions from here on differ only in the codec they name. Null is accepted by each
// of them through the test in releaseBy.
void freeQgHostInfoEnt(struct qgHostInfoEnt *ent) {
    releaseBy(xdr_qgHostInfoEnt, ent);
}

void freeQgHostDataReply(struct qgHostDataReply *reply) {
    releaseBy(xdr_qgHostDataReply, reply);
}

void freeQgActionInfoEnt(struct qgActionInfoEnt *ent) {
    releaseBy(xdr_qgActionInfoEnt, ent);
}

void freeQgProvisionInfoEnt(struct qgProvisionInfoEnt *ent) {
    releaseBy(xdr_qgProvisionInfoEnt, ent);
}

void freeQgProvisionReply(struct qgProvisionReply *reply) {
    releaseBy(xdr_qgProvisionReply, reply);
}

void freeQgTemplateInfoEnt(struct qgTemplateInfoEnt *ent) {
    releaseBy(xdr_qgTemplateInfoEnt, ent);
}

void freeQgTemplateDataReply(struct qgTemplateDataReply *reply) {
    releaseBy(xdr_qgTemplateDataReply, reply);
}

// What gets released is decided by the codec, so a change to the members of this reply belongs in
// xdr_qgParameterDataReply and not here.
void freeQgParameterDataReply(struct qgParameterDataReply *reply) {
    releaseBy(xdr_qgParameterDataReply, reply);
}
