/* Stand-in for the live-reconfiguration engine's set-up: the engine-wide
 * settings, the registration of files, object types and callbacks, the
 * creation and release of the model, and the history failure flag.  The
 * request flow is built on top of this later; until then this holds what
 * the file model, its reader and the persistence checks need. */
#ifndef TVQ_STANDIN_LCSETUP_H
#define TVQ_STANDIN_LCSETUP_H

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
extern int LiC_Psis_logHistFailed;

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

void LiC_setHistFailed(int flag);
int LiC_checkHistFailed(void);

#endif
