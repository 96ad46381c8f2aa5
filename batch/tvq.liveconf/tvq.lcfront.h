/* The live-reconfiguration engine as its daemon sees it: set-up with a
 * working directory and callbacks, registration of files and object types,
 * release, and the application of requests.
 *
 * A request changes the in-memory model; the edited file is then written
 * into the working directory (after a one-time backup of the file the
 * daemon reads), its control sum is refreshed, and the result joins the
 * current pack, which goes to the history callback when the pack ends.
 *
 * Process-wide and unlocked: one thread at a time. */
#ifndef TVQ_LCFRONT_H
#define TVQ_LCFRONT_H

#include "base/lib/lib.conf.h"
#include "base/lib/list.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"

/* Which daemon uses the engine: 1 "vuk", 2 "hub"; it selects advice texts. */
extern int Lic_flagCaller;
extern int LiC_Psis_enableThread;
extern char *LiC_Psis_confWorkingDir; /* null while none is set */
extern int LiC_Psis_newStart;
/* Identity switches around file operations; skipped while not registered. */
extern void (*LiC_Psis_chToManagerUser)(void);
extern void (*LiC_Psis_chToBatchUser)(void);
/* (configuration file name) -> path the daemon reads, which the engine
 * only borrows; called with null when the engine is released. */
extern char *(*LiC_Psis_whichFileReading)(const char *fileName);
/* (section name, new-start flag, name buffer of LIC_NAME_BUF bytes). */
extern void (*LiC_Psis_getName4LimitV)(const char *sectionName, int newStart, char *nameBuf);

/* ---- Set-up and release ---- */

/* Creates the model and the control-sum table and takes the working
 * directory: 0, or -1 (cause 2 without a directory; for caller "vuk" the
 * directory is kept unchecked and the result is -1). */
int LiC_confMappingInit(const char *workingDir, int threadFlag, const char *callerName);
/* Frees the model, the control sums and the reader's pending lines, and
 * clears the failure states. */
void LiC_confMappingFree(void);
/* -1 for a null list or before set-up. */
int LiC_registerLineList(int fileIdentity, LIST_T *lineList);
/* The engine takes the entry and frees it on release. */
int LiC_registerOperation(_operationEntry *entry);
int LiC_registerGetNameFunc(void (*fn)(const char *, int, char *));
int LiC_registerwhichFileReadingFunc(char *(*fn)(const char *));
int LiC_registerChUserFunc(void (*toManager)(void), void (*toBatch)(void));

/* Under the administrator identity, and back. */
void LiC_asManager(void);
void LiC_asBatchUser(void);

/* ---- Requests ---- */

/* Where a request stands in its pack. */
enum {
    LIC_MAP_APPLY_ONLY = -1,  /* apply, collect nothing */
    LIC_MAP_CONTINUE = 0,     /* apply and collect */
    LIC_MAP_LAST = 1,         /* apply, collect, finish the pack as succeeded */
    LIC_MAP_FAILED = 2,       /* apply, collect, finish the pack as failed */
    LIC_MAP_COLLECT_ONLY = 3, /* collect without applying */
    LIC_MAP_FINISH_OK = 4,    /* only finish the pack as succeeded */
    LIC_MAP_FINISH_FAILED = 5 /* only finish the pack as failed */
};

/* Applies one request (keys and values parsed into keyList) and places it
 * in the current pack by endOfMap.  A request that cannot be applied or
 * written disables live reconfiguration and finishes the pack as failed.
 * index is not used; sectionType ('H', 'V' or 0) goes to object creation.
 * 0, or -1 when the request failed or the history could not be recorded;
 * 0 without doing anything while persistence is switched off. */
int LiC_confMappingReq(keymap *keyList, int index, LiveConfReq *req, char sectionType, int endOfMap);
/* Removes the object and the objects named by its name followed by 001,
 * 002, ... until one is missing; a section left empty goes with its
 * header, comments and footer.  0 (also when nothing was found), or -1 for
 * an object type without section name. */
int LiC_Delete(const LiveConfReq *req);

#endif
