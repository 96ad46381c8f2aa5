/*
 * Builds, configures and releases the one shared model of the configuration files, held in
 * LiC_Psis_confMappingFile. LiC_confMappingInit has to create it before line lists and operations
 * can be registered, since those calls append to the model's two lists and return -1 without it.
 * The callbacks live in globals of their own and can be registered at any time.
 * LiC_confMappingFree takes the model, the control sums and the working directory down again but
 * leaves the callbacks registered.
 */
#include "batch/tvq.liveconf/standin.lcsetup.h"

#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcread.h"

int Lic_flagCaller = 0;
int LiC_Psis_enableThread = 0;
char *LiC_Psis_confWorkingDir = nullptr;
int LiC_Psis_newStart = 0;
void (*LiC_Psis_chToManagerUser)(void) = nullptr;
void (*LiC_Psis_chToBatchUser)(void) = nullptr;
char *(*LiC_Psis_whichFileReading)(const char *fileName) = nullptr;
void (*LiC_Psis_getName4LimitV)(const char *sectionName, int newStart, char *nameBuf) = nullptr;
int LiC_Psis_logHistFailed = 0;

/* Buckets of the item table and of the control-sum table. */
#define LIC_ITEM_BUCKETS 10949
#define LIC_CHECKSUM_BUCKETS 23

// Does nothing while no callback is registered, so callers may bracket file work with this and
// LiC_asBatchUser in either case.
void LiC_asManager(void) {
    if (LiC_Psis_chToManagerUser) LiC_Psis_chToManagerUser();
}

void LiC_asBatchUser(void) {
    if (LiC_Psis_chToBatchUser) LiC_Psis_chToBatchUser();
}

// Accepts a half-built model, as LiC_confMappingInit passes one when a list could not be created:
// calloc left the missing parts zero, and each is tested before it is released.
static void freeModel(_confMappingFile *model) {
    if (model == nullptr) return;
    if (h_tabReady_(&model->itemTbl)) h_freeTab_(&model->itemTbl, (void (*)(void *))LiC_freeItemInTable);
    if (model->listOfLineList)
        listDestroy(model->listOfLineList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeFileLineEntry);
    if (model->operationList)
        listDestroy(model->operationList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeOperationEntry);
    free(model);
}

int LiC_confMappingInit(const char *workingDir, int threadFlag, const char *callerName) {
    // A name other than these two leaves Lic_flagCaller as it was.
    if (callerName != nullptr && strcmp(callerName, "vuk") == 0) Lic_flagCaller = 1;
    if (callerName != nullptr && strcmp(callerName, "hub") == 0) Lic_flagCaller = 2;
    if (!h_tabReady_(&LiC_ConfCheckSum)) h_initTab_(&LiC_ConfCheckSum, LIC_CHECKSUM_BUCKETS);
    LiC_Psis_enableThread = threadFlag;

    // A second call keeps the existing model and what is registered in it; only the settings
    // around it are renewed.
    if (LiC_Psis_confMappingFile == nullptr) {
        auto *model = static_cast<_confMappingFile *>(calloc(1, sizeof(_confMappingFile)));
        if (model != nullptr) {
            model->listOfLineList = listCreate("listOfLineList");
            model->operationList = listCreate("listOfOperationTable");
        }
        if (model == nullptr || model->listOfLineList == nullptr || model->operationList == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, model ? "listCreate" : "calloc");
            freeModel(model);
            LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
            return -1;
        }
        h_initTab_(&model->itemTbl, LIC_ITEM_BUCKETS);
        LiC_Psis_confMappingFile = model;
    }

    // The model made above stays, so a later call with a directory can complete the set-up.
    if (workingDir == nullptr || *workingDir == '\0') {
        free(LiC_Psis_confWorkingDir);
        LiC_Psis_confWorkingDir = nullptr;
        LiC_setPersistFail(LIC_PSIS_NO_CONFDIR, nullptr);
        if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: %s", __func__, LiC_getPersistFailString());
        return -1;
    }
    // An rc of -1 does not stop the directory from being stored: one that LiC_checkWorkingDir
    // refuses is still copied and becomes the current one.
    int rc = 0;
    if (Lic_flagCaller == 1)
        rc = -1; /* the load information daemon keeps the directory unchecked */
    else if (LiC_checkWorkingDir(workingDir) != 0)
        rc = -1;
    // The copy is made before the old string is freed, so workingDir may be that very string, and
    // a failed strdup leaves the old directory in use.
    char *copy = strdup(workingDir);
    if (copy == nullptr) {
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
        return -1;
    }
    free(LiC_Psis_confWorkingDir);
    LiC_Psis_confWorkingDir = copy;
    LiC_Psis_newStart = 1;
    return rc;
}

// Without LiC_Psis_enablePersist or a model this returns at once and frees nothing, so a second
// call in a row has no effect.
void LiC_confMappingFree(void) {
    if (!LiC_Psis_enablePersist || LiC_Psis_confMappingFile == nullptr) return;
    LiC_resetReader();
    freeModel(LiC_Psis_confMappingFile);
    LiC_Psis_confMappingFile = nullptr;
    free(LiC_Psis_confWorkingDir);
    LiC_Psis_confWorkingDir = nullptr;
    if (h_tabReady_(&LiC_ConfCheckSum)) h_freeTab_(&LiC_ConfCheckSum, (void (*)(void *))LiC_freeACheckSum);
    LiC_setPersistFail(0, nullptr);
    if (LiC_Psis_whichFileReading) LiC_Psis_whichFileReading(nullptr);
    LiC_setHistFailed(0);
}

// Wraps the list in a new entry of the model. On -1 that entry is gone again and the list stays
// with the caller.
int LiC_registerLineList(int fileIdentity, LIST_T *lineList) {
    if (lineList == nullptr || LiC_Psis_confMappingFile == nullptr) return -1;
    auto *entry = static_cast<_lineListEntry *>(calloc(1, sizeof(_lineListEntry)));
    if (entry == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return -1;
    }
    entry->fileIdentity = fileIdentity;
    entry->lineList = lineList;
    // The cast needs the list links to be the first member of _lineListEntry.
    if (listInsertEntryAtBack(LiC_Psis_confMappingFile->listOfLineList,
                              reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0) {
        free(entry);
        return -1;
    }
    return 0;
}

// Unlike LiC_registerLineList this stores the caller's own entry; on -1 it was not taken and the
// caller still has to release it.
int LiC_registerOperation(_operationEntry *entry) {
    if (entry == nullptr || LiC_Psis_confMappingFile == nullptr) return -1;
    return listInsertEntryAtBack(LiC_Psis_confMappingFile->operationList,
                                 reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0
               ? -1
               : 0;
}

int LiC_registerGetNameFunc(void (*fn)(const char *, int, char *)) {
    if (fn == nullptr) return -1;
    LiC_Psis_getName4LimitV = fn;
    return 0;
}

int LiC_registerwhichFileReadingFunc(char *(*fn)(const char *)) {
    if (fn == nullptr) return -1;
    LiC_Psis_whichFileReading = fn;
    return 0;
}

// Both switches are needed together, as one alone would change the identity with no way back; a
// refused call keeps the earlier pair.
int LiC_registerChUserFunc(void (*toManager)(void), void (*toBatch)(void)) {
    if (toManager == nullptr || toBatch == nullptr) return -1;
    LiC_Psis_chToManagerUser = toManager;
    LiC_Psis_chToBatchUser = toBatch;
    return 0;
}

void LiC_setHistFailed(int flag) {
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "Set history fail flag %d->%d", LiC_Psis_logHistFailed, flag);
    LiC_Psis_logHistFailed = flag;
}

int LiC_checkHistFailed(void) {
    return LiC_Psis_logHistFailed;
}
