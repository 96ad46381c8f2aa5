#include "batch/tvq.liveconf/tvq.lcfront.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcread.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lcresult.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"

int Lic_flagCaller = 0;
int LiC_Psis_enableThread = 0;
char *LiC_Psis_confWorkingDir = nullptr;
int LiC_Psis_newStart = 0;
void (*LiC_Psis_chToManagerUser)(void) = nullptr;
void (*LiC_Psis_chToBatchUser)(void) = nullptr;
char *(*LiC_Psis_whichFileReading)(const char *fileName) = nullptr;
void (*LiC_Psis_getName4LimitV)(const char *sectionName, int newStart, char *nameBuf) = nullptr;

/* Buckets of the item table and of the control-sum table. */
#define LIC_ITEM_BUCKETS 10949
#define LIC_CHECKSUM_BUCKETS 23

void LiC_asManager(void) {
    if (LiC_Psis_chToManagerUser) LiC_Psis_chToManagerUser();
}

void LiC_asBatchUser(void) {
    if (LiC_Psis_chToBatchUser) LiC_Psis_chToBatchUser();
}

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
    if (callerName != nullptr && strcmp(callerName, "vuk") == 0) Lic_flagCaller = 1;
    if (callerName != nullptr && strcmp(callerName, "hub") == 0) Lic_flagCaller = 2;
    if (!h_tabReady_(&LiC_ConfCheckSum)) h_initTab_(&LiC_ConfCheckSum, LIC_CHECKSUM_BUCKETS);
    LiC_Psis_enableThread = threadFlag;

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
    if (LiC_attrCmpFuncList == nullptr) {
        LiC_attrCmpFuncList = listCreate("attrCmpFunc list");
        if (LiC_attrCmpFuncList == nullptr) return -1;
    }

    if (workingDir == nullptr || *workingDir == '\0') {
        free(LiC_Psis_confWorkingDir);
        LiC_Psis_confWorkingDir = nullptr;
        LiC_setPersistFail(LIC_PSIS_NO_CONFDIR, nullptr);
        if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: %s", __func__, LiC_getPersistFailString());
        return -1;
    }
    int rc = 0;
    if (Lic_flagCaller == 1)
        rc = -1; /* the load information daemon keeps the directory unchecked */
    else if (LiC_checkWorkingDir(workingDir) != 0)
        rc = -1;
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
    LiC_freeAttrCmpFuncList();
}

int LiC_registerLineList(int fileIdentity, LIST_T *lineList) {
    if (lineList == nullptr || LiC_Psis_confMappingFile == nullptr) return -1;
    auto *entry = static_cast<_lineListEntry *>(calloc(1, sizeof(_lineListEntry)));
    if (entry == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return -1;
    }
    entry->fileIdentity = fileIdentity;
    entry->lineList = lineList;
    if (listInsertEntryAtBack(LiC_Psis_confMappingFile->listOfLineList,
                              reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0) {
        free(entry);
        return -1;
    }
    return 0;
}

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

int LiC_registerChUserFunc(void (*toManager)(void), void (*toBatch)(void)) {
    if (toManager == nullptr || toBatch == nullptr) return -1;
    LiC_Psis_chToManagerUser = toManager;
    LiC_Psis_chToBatchUser = toBatch;
    return 0;
}

/* ---- Deleting objects ---- */

/* Takes one object out of its section, its file and the item table. */
static void removeItem(hEnt *h) {
    auto *item = reinterpret_cast<_item *>(h->hData);
    h->hData = nullptr;
    h_delEnt_(&LiC_Psis_confMappingFile->itemTbl, h);
    if (item == nullptr) return;
    _section *sec = item->section;
    if (sec != nullptr && item->lineEntry != nullptr) {
        listRemoveEntry(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(item->lineEntry));
        LiC_freeSectionLineEntry(item->lineEntry);
        item->lineEntry = nullptr;
        if (sec->itemCnt > 0) sec->itemCnt--;
        if (sec->itemCnt == 0 && sec->file != nullptr && sec->lineEntry != nullptr) {
            listRemoveEntry(sec->file, reinterpret_cast<LIST_ENTRY_T *>(sec->lineEntry));
            LiC_freeLineEntry(sec->lineEntry);
        }
    }
    LiC_freeItemInTable(item);
}

int LiC_Delete(const LiveConfReq *req) {
    if (req == nullptr) return -1;
    _operationEntry *op = LiC_getObjectConf(LiC_reqObject(req));
    if (op == nullptr || op->strObjectType == nullptr) {
        tq_syslog(LOG_ERR, "%s: object type <%d> of liveReq", __func__, LiC_reqObject(req));
        return -1;
    }
    const char *identity = req->identity ? req->identity : "";
    /* Objects split over several rows carry the name with a counter. */
    for (int n = 0; n < 1000; n++) {
        char name[LIC_NAME_BUF];
        if (n == 0)
            snprintf(name, sizeof name, "%s", identity);
        else
            snprintf(name, sizeof name, "%s%03d", identity, n);
        hEnt *h = LiC_findEntryFromHashTbl(LiC_reqObject(req), name);
        if (h == nullptr) break;
        removeItem(h);
    }
    return 0;
}

/* ---- Applying requests ---- */

static int applyRequest(keymap *keyList, LiveConfReq *req, char sectionType) {
    LiC_forceCreateFlag = 0;
    LiC_needCreateFlag = 0;
    switch (LiC_reqAction(req)) {
    case LiC_ACTION_ADDMEMBER: return LiC_addMember(keyList, req);
    case LiC_ACTION_RMMEMBER: return LiC_rmMember(keyList, req);
    case LiC_ACTION_UPDATE: return LiC_update(keyList, req);
    case LiC_ACTION_CREATE: return LiC_create(keyList, req, sectionType);
    case LiC_ACTION_DELETE: return LiC_Delete(req);
    case LiC_ACTION_SET: {
        LiC_forceCreateFlag = 1;
        int rc = LiC_update(keyList, req);
        if (rc != 0 && LiC_needCreateFlag) rc = LiC_create(keyList, req, sectionType);
        return rc;
    }
    default: return -1; /* enforce-delete, disable and anything unknown are never applied */
    }
}

/* Gives a file the administrators' group; its owner stays. */
static void toGroupZero(const char *path) {
    if (chown(path, (uid_t)-1, 0) != 0 && LiC_debugOn())
        tq_syslog(LOG_DEBUG, "%s: %s(%s) failed, %m.", "LiC_confMappingReq", "chown", path);
}

/* The first time a file is written, the file the daemon reads is kept
 * beside it as "<name>.bak".  0, or -1 with cause 5. */
static int backUpOnce(const char *fileName) {
    if (LiC_Psis_whichFileReading == nullptr) return 0;
    const char *source = LiC_Psis_whichFileReading(fileName);
    if (source == nullptr || !h_tabReady_(&LiC_ConfCheckSum)) return 0;
    hEnt *h = h_getEnt_(&LiC_ConfCheckSum, source);
    auto *sum = h ? reinterpret_cast<_confCheckSum *>(h->hData) : nullptr;
    if (sum == nullptr || sum->backedUp) return 0;
    std::string backup = LiC_pathIn(LiC_Psis_confWorkingDir, fileName) + ".bak";
    if (LiC_copyFile(source, backup.c_str()) != 0) {
        LiC_setPersistFail(LIC_PSIS_WRITE_ERROR, backup.c_str());
        return -1;
    }
    toGroupZero(backup.c_str());
    sum->backedUp = true;
    return 0;
}

/* Writes the file into the working directory and refreshes its control
 * sum: 0, or -1 (cause 5 once the write was tried). */
static int writeFile(int fileIdentity, const char *fileName, std::string &path) {
    path = LiC_pathIn(LiC_Psis_confWorkingDir, fileName);
    LiC_asManager();
    int rc = backUpOnce(fileName);
    if (rc == 0) {
        rc = LiC_dumpFileToPath(fileIdentity, path.c_str());
        if (rc == 0) {
            toGroupZero(path.c_str());
            hEnt *h = h_tabReady_(&LiC_ConfCheckSum) ? h_getEnt_(&LiC_ConfCheckSum, path.c_str()) : nullptr;
            auto *sum = h ? reinterpret_cast<_confCheckSum *>(h->hData) : nullptr;
            if (sum == nullptr) {
                LiC_CreateAConfControlSum(path.c_str(), fileName, 1);
            } else {
                struct stat st;
                if (stat(path.c_str(), &st) != 0)
                    rc = -1;
                else
                    sum->fileState = st;
            }
        }
        if (rc != 0) LiC_setPersistFail(LIC_PSIS_WRITE_ERROR, path.c_str());
    }
    LiC_asBatchUser();
    return rc;
}

/* Hands the pack to the history and drops it. */
static void finishPack(bool failed) {
    livConfResultListEntry *pack = LiC_firstResultSetEnt();
    if (pack == nullptr) return;
    pack->flags |= failed ? LIC_RESULT_FAILED : LIC_RESULT_DONE;
    if (LiC_Psis_logHistRec != nullptr) {
        pack->flags = failed ? (pack->flags & LIC_RESULT_FAILED) : 0;
        if (LiC_Psis_logHistRec(pack->req, pack->caller, pack->effectiveT, LiC_Psis_logVersion, pack->results,
                                pack->numResult, failed ? 2 : -1) < 0)
            LiC_setHistFailed(LIC_HIST_RECORD_FAILED);
    }
    LiC_rmReqFromResultSet(pack);
}

int LiC_confMappingReq(keymap *keyList, int index, LiveConfReq *req, char sectionType, int endOfMap) {
    (void)index;
    if (!LiC_Psis_enablePersist) return 0;
    if (req == nullptr) return -1;
    int rc = 0;
    int code = endOfMap;
    bool apply = code != LIC_MAP_COLLECT_ONLY && code != LIC_MAP_FINISH_OK && code != LIC_MAP_FINISH_FAILED;

    if (apply && applyRequest(keyList, req, sectionType) != 0) {
        rc = -1;
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
        code = LIC_MAP_FAILED;
        tq_syslog(LOG_WARNING,
                  "%s: Failed to handle request. actions<%d>, object_type<%d>, identity<%s>, key_value<%s>",
                  __func__, LiC_reqAction(req), LiC_reqObject(req), req->identity ? req->identity : "",
                  req->key_value ? req->key_value : "");
    } else if (apply) {
        _operationEntry *op = LiC_getObjectConf(LiC_reqObject(req));
        if (op == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_getObjectConf");
            LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
            code = LIC_MAP_FAILED;
            rc = -1;
        } else {
            const char *name = op->confFileName;
            LIST_T *lines = LiC_getFileLineList(op->fileIdentity);
            std::string path = name ? name : "";
            bool written = name != nullptr && *name && lines != nullptr &&
                           LiC_Psis_confWorkingDir != nullptr && *LiC_Psis_confWorkingDir &&
                           writeFile(op->fileIdentity, name, path) == 0;
            if (!written) {
                tq_syslog(LOG_ERR, "%s: dump file failed. file name:<%s>", __func__, path.c_str());
                code = LIC_MAP_FAILED;
                rc = -1;
            }
        }
    }

    if (code != LIC_MAP_FINISH_OK && code != LIC_MAP_FINISH_FAILED && code != LIC_MAP_APPLY_ONLY) {
        struct tavAuth *caller = LiC_getPsisCaller();
        LiC_collectResults(nullptr, req, keyList, LiC_Psis_effectiveTime,
                           caller ? caller->tavUserName : nullptr);
    }

    if (code == LIC_MAP_LAST || code == LIC_MAP_FAILED || code == LIC_MAP_FINISH_OK ||
        code == LIC_MAP_FINISH_FAILED) {
        finishPack(code == LIC_MAP_FAILED || code == LIC_MAP_FINISH_FAILED);
        return (LiC_checkHistFailed() != 0 || rc != 0) ? -1 : 0;
    }
    return 0;
}
