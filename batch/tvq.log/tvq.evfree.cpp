/* Release and deep copy of event records, for the members the readers
 * fill so far.  A record of a type whose member is not here owns nothing
 * and is not copied. */
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.log/tvq.evstate.h"
#include "batch/tvq.log/tvq.evstatus.h"
#include "batch/tvq.log/tvq.evtable.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Clears the pointer as well, so releasing the same field twice is harmless.
void freeStr(char **s) {
    free(*s);
    *s = nullptr;
}

// Entries may be null, as free ignores them; a partly failed Copier::list leaves such entries. A
// null list just has its count reset.
void freeList(char ***list, int *num) {
    if (*list != nullptr)
        for (int i = 0; i < *num; i++)
            free((*list)[i]);
    free(*list);
    *list = nullptr;
    *num = 0;
}

/* Copies of one record's owned storage; any failure is remembered and the
 * copy goes on, so whatever was copied is owned by the destination. */
struct Copier {
    // Goes from true to false at the first failure and is not set back, so one test at the end
    // covers all copies.
    bool ok = true;
    // Clears the destination first, so a caller whose destination still holds the source pointer
    // must save that pointer beforehand. A missing source gives null, or an empty text when
    // emptyWhenMissing is set.
    void str(char **dst, const char *src, bool emptyWhenMissing = false) {
        *dst = nullptr;
        if (src == nullptr && !emptyWhenMissing) return;
        *dst = strdup(src ? src : "");
        if (*dst == nullptr) ok = false;
    }
    void list(char ***dst, int *dstNum, char *const *src, int num) {
        *dst = nullptr;
        *dstNum = 0;
        // A null or empty source gives a null list with count 0 and is no failure.
        if (src == nullptr || num <= 0) return;
        *dst = static_cast<char **>(calloc((size_t)num, sizeof(char *)));
        // The count is still 0 here, so freeList will not walk a list that was not allocated.
        if (*dst == nullptr) {
            ok = false;
            return;
        }
        *dstNum = num;
        // The count is already set and calloc nulled the entries, so the list can be released even
        // if some texts fail. A null source entry stays null without clearing ok.
        for (int i = 0; i < num; i++)
            str(&(*dst)[i], src[i]);
    }
};

// Assigns the whole struct, then replaces every owned pointer with a copy. The old contents of d
// are overwritten, not freed, so d must own nothing on entry.
void copyJobNew(Copier &c, struct jobNewLog *d, const struct jobNewLog *s) {
    *d = *s;
    // These texts and the three in the next loop match the list in free_jobNewLog. A text freed
    // there but not copied here would be freed by both records.
    char **strs[] = {
        &d->resReq,         &d->cwd,           &d->chkpntDir,      &d->inFile,      &d->outFile,
        &d->errFile,        &d->subHomeDir,    &d->jobFile,        &d->dependCond,  &d->preExecCmd,
        &d->jobName,        &d->command,       &d->mailUser,       &d->projectName, &d->schedHostType,
        &d->loginShell,     &d->timeEvent,     &d->userGroup,      &d->exceptList,  &d->inFileSpool,
        &d->commandSpool,   &d->jobSpoolDir,   &d->rsvId,          &d->jobGroup,    &d->sla,
        &d->extsched,       &d->warningAction, &d->licenseProject, &d->app,         &d->postExecCmd,
        &d->requeueEValues, &d->notifyCmd,     &d->jobDescription, &d->srcCluster,  &d->dstCluster,
        &d->flow_id,        &d->subcwd,        &d->outdir,         &d->zqTmpls,     &d->zqVmActions};
    for (char **p : strs) {
        // p points into d, which still holds the source's pointer after the assignment. It is read
        // before c.str sets it to null.
        const char *src = *p;
        c.str(p, src);
    }
    // These three differ from the texts above: a null source becomes an empty string in the copy.
    for (char **p : {&d->protocols, &d->allocHostfilePath, &d->dataGrp}) {
        const char *src = *p;
        c.str(p, src, true);
    }
    c.list(&d->askedHosts, &d->numAskedHosts, s->askedHosts, s->numAskedHosts);
    c.list(&d->askedClusters, &d->numAskedClusters, s->askedClusters, s->numAskedClusters);
    c.list(&d->excludeUsrGroups, &d->numExcludeUsrGroups, s->excludeUsrGroups, s->numExcludeUsrGroups);
    tvqlog::DeepCopy dc;
    dc.files(&d->xf, &d->nxf, s->xf, s->nxf);
    d->submitExt = copySubmitExt(s->submitExt);
    // A null result is a failure only if the source had something to copy.
    if (s->submitExt != nullptr && d->submitExt == nullptr) c.ok = false;
    // Drops the pointer shared by the assignment, so that a null after the call can be told apart
    // as a failed copy.
    d->allocHosts = nullptr;
    copyAllocHostInfo(&d->allocHosts, s->allocHosts);
    // An allocation list with no hosts may come back as null without counting as a failure.
    if (s->allocHosts != nullptr && s->allocHosts->num > 0 && d->allocHosts == nullptr) c.ok = false;
    dc.stageIn(&d->stinFile, &d->nStinFile, s->stinFile, s->nStinFile);
    // dc keeps its own result, which has to be merged or a failed file copy would go unreported.
    if (!dc.ok) c.ok = false;
}

/* The result of a member copy as the copies give it. */
int copied(bool ok) {
    if (ok) return 0;
    // The code is left in tvqerrno as well as returned.
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}

// Names the types for which cpEventRecord copies version, type and time but leaves the body alone.
bool isHeaderOnly(int type) {
    switch (type) {
    /* A task finish owns a body, yet its copy holds the header alone, as
     * for the other types whose bodies no copying reader hands out. */
    case EVENT_TASK_FINISH:
    case EVENT_JOB_RUN_RUSAGE:
    case EVENT_METRIC_LOG:
    case EVENT_JOB_FINISH2:
    case EVENT_JOB_STARTLIMIT:
    case EVENT_JOB_STATUS2:
    case EVENT_JOB_PENDING_REASONS: return true;
    default: return false;
    }
}

} // namespace

// Returns -1 for a null argument, else 0 or TVQE_NO_MEM. After TVQE_NO_MEM dst holds a partial
// copy, to be released with free_jobNewLog.
int cpJobNewEvent(struct jobNewLog *dst, const struct jobNewLog *src) {
    if (dst == nullptr || src == nullptr) return -1;
    Copier c;
    copyJobNew(c, dst, src);
    return copied(c.ok);
}

int cpJobStartEvent(struct jobStartLog *dst, const struct jobStartLog *src) {
    if (dst == nullptr || src == nullptr) return -1;
    // Whatever error cp_jobStartLog gives, the caller sees TVQE_NO_MEM. The finish and modify
    // copies below do the same.
    return copied(cp_jobStartLog(dst, src) == 0);
}

int cpJobFinishEvent(struct jobFinishLog *dst, const struct jobFinishLog *src) {
    if (dst == nullptr || src == nullptr) return -1;
    return copied(cp_jobFinishLog(dst, src) == 0);
}

int cpJobModEvent(struct jobModLog *dst, const struct jobModLog *src) {
    if (dst == nullptr || src == nullptr) return -1;
    return copied(cp_jobModLog(dst, src) == 0);
}

// Releases the contents, not the struct. Each text here must have its copy in copyJobNew.
void free_jobNewLog(struct jobNewLog *l) {
    if (l == nullptr) return;
    char **strs[] = {&l->resReq,
                     &l->cwd,
                     &l->chkpntDir,
                     &l->inFile,
                     &l->outFile,
                     &l->errFile,
                     &l->subHomeDir,
                     &l->jobFile,
                     &l->dependCond,
                     &l->preExecCmd,
                     &l->jobName,
                     &l->command,
                     &l->mailUser,
                     &l->projectName,
                     &l->schedHostType,
                     &l->loginShell,
                     &l->timeEvent,
                     &l->userGroup,
                     &l->exceptList,
                     &l->inFileSpool,
                     &l->commandSpool,
                     &l->jobSpoolDir,
                     &l->rsvId,
                     &l->jobGroup,
                     &l->sla,
                     &l->extsched,
                     &l->warningAction,
                     &l->licenseProject,
                     &l->app,
                     &l->postExecCmd,
                     &l->requeueEValues,
                     &l->notifyCmd,
                     &l->jobDescription,
                     &l->srcCluster,
                     &l->dstCluster,
                     &l->flow_id,
                     &l->subcwd,
                     &l->outdir,
                     &l->zqTmpls,
                     &l->zqVmActions,
                     &l->protocols,
                     &l->allocHostfilePath,
                     &l->dataGrp};
    for (char **p : strs)
        freeStr(p);
    freeList(&l->askedHosts, &l->numAskedHosts);
    freeList(&l->askedClusters, &l->numAskedClusters);
    freeList(&l->excludeUsrGroups, &l->numExcludeUsrGroups);
    tvqlog::freeFiles(&l->nxf, &l->xf);
    freeSubmitExt(&l->submitExt);
    freeAllocHostInfo(&l->allocHosts);
    tvqlog::freeStageIn(&l->nStinFile, &l->stinFile);
}

// The type alone tells which member of the union is live, so it must still be the one the record
// was filled under. The record itself is not freed.
void freeLogRec(struct logRec *rec) {
    if (rec == nullptr) return;
    union eventLog *m = &rec->eventLog;
    switch (rec->type) {
    case EVENT_JOB_NEW:
    case EVENT_JOB_MODIFY: free_jobNewLog(&m->jobNewLog); break;
    case EVENT_JOB_START:
    case EVENT_PRE_EXEC_START:
    case EVENT_JOB_ROUTE: free_jobStartLog(&m->jobStartLog); break;
    case EVENT_JOB_FINISH: free_jobFinishLog(&m->jobFinishLog); break;
    case EVENT_TASK_FINISH: free_taskFinishLog(&m->taskFinishLog); break;
    case EVENT_JOB_ACCEPT:
        freeStr(&m->jobAcceptLog.cluster);
        freeStr(&m->jobAcceptLog.dstCluster);
        break;
    case EVENT_JOB_MODIFY2: free_jobModLog(&m->jobModLog); break;
    default:
        // Each helper returns 0 when it has handled the type, which stops the chain;
        // freeSmallLogRec gets what the others turned down.
        if (freeStateLogRec(rec) != 0 && freeStatusLogRec(rec) != 0 && freeTableLogRec(rec) != 0)
            freeSmallLogRec(rec);
        break;
    }
}

// Offers the record to each group of types in turn, then handles the rest here. dst should be
// zeroed, as nothing it owned is released.
int cpEventRecord(struct logRec *dst, const struct logRec *src) {
    if (dst == nullptr || src == nullptr) return -1;
    /* Only job events and the load-index and job group records are
     * copied; every other type refuses, copying nothing. */
    int kind = src->type;
    if (getEventKind(kind) != 1 && kind != EVENT_LOAD_INDEX && kind != EVENT_JGRP_ADD &&
        kind != EVENT_JGRP_MOD && kind != EVENT_JGRP_CTRL && kind != EVENT_JGRP_STATUS)
        return -1;
    int small = cpSmallLogRec(dst, src);
    // -1 means the type is not one of this helper's. Any other value, errors included, is final
    // and ends the search.
    if (small != -1) return small;
    int state = cpStateLogRec(dst, src);
    if (state != -1) return state;
    int tabled = cpTableLogRec(dst, src);
    if (tabled != -1) return tabled;
    int status = cpStatusLogRec(dst, src);
    if (status != -1) return status;
    if (src->type == EVENT_JOB_MODIFY2) {
        memcpy(dst->version, src->version, sizeof dst->version);
        dst->type = src->type;
        dst->eventTime = src->eventTime;
        return cpJobModEvent(&dst->eventLog.jobModLog, &src->eventLog.jobModLog);
    }
    int t = src->type;
    bool members = t == EVENT_JOB_NEW || t == EVENT_JOB_MODIFY || t == EVENT_JOB_START ||
                   t == EVENT_PRE_EXEC_START || t == EVENT_JOB_ROUTE || t == EVENT_JOB_ACCEPT ||
                   t == EVENT_JOB_FINISH;
    // A type that passed the first test but that no helper took, and that is not listed here, is
    // refused.
    if (!members && !(isHeaderOnly(t) && getEventKind(t))) return -1;
    memcpy(dst->version, src->version, sizeof dst->version);
    // Set before the member is copied, so that after a failure freeLogRec can find the partial
    // copy by its type.
    dst->type = t;
    dst->eventTime = src->eventTime;
    // The union in dst stays as it was. freeLogRec on a copied task finish still frees that
    // member, so it must have been zeroed.
    if (!members) return 0;
    const union eventLog *s = &src->eventLog;
    union eventLog *d = &dst->eventLog;
    switch (t) {
    case EVENT_JOB_NEW:
    case EVENT_JOB_MODIFY: return cpJobNewEvent(&d->jobNewLog, &s->jobNewLog);
    case EVENT_JOB_ACCEPT: {
        Copier c;
        // Copies the plain fields and shares two texts for a moment; the next two calls give dst
        // its own.
        d->jobAcceptLog = s->jobAcceptLog;
        c.str(&d->jobAcceptLog.cluster, s->jobAcceptLog.cluster);
        c.str(&d->jobAcceptLog.dstCluster, s->jobAcceptLog.dstCluster);
        return copied(c.ok);
    }
    case EVENT_JOB_FINISH: return cpJobFinishEvent(&d->jobFinishLog, &s->jobFinishLog);
    // Reached by job start, pre-exec start and route, which share jobStartLog.
    default: return cpJobStartEvent(&d->jobStartLog, &s->jobStartLog);
    }
}
