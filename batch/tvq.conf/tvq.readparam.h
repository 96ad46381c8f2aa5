/* The reader of the Parameters section of tvq.params, and the small
 * helpers that sit beside it: the code lists of the requeue-on-setup-error
 * key and the hook for external group members. */
#ifndef TVQ_READPARAM_H
#define TVQ_READPARAM_H

#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.proto/tvq.params.h"
#include "kernel/modules/util/lib.table.h"

/* The bound of the weights and limits of absolute priority factors. */
#define APS_DEFAULT_BOUND 1000000.0f

/* The one holder tvq_readparam returns; param is the record of the last
 * read (NULL before the first); maxApsValue is the bound of absolute
 * priority weights and limits (APS_DEFAULT_BOUND). */
typedef struct paramConf {
    parameterInfo *param;
    float maxApsValue;
} paramConf;

/* Reads every Parameters section of the handle's file into a new record
 * (later sections override earlier ones).  The holder, also when no section
 * could be read (tvqerrno TVQE_CONF_WARNING); tvqerrno TVQE_CONF_WARNING
 * after a returned holder means something was logged.  NULL with tvqerrno
 * TVQE_CONF_FATAL for a NULL handle or when memory runs out.  The record
 * lives until the next call. */
paramConf *tvq_readparam(struct tqConf *conf);
/* The holder tvq_readparam returns; NULL before its first call. */
paramConf *paramHolder(void);

/* Library-wide values the keys set besides the record; a new read does
 * not reset them. */
extern int isDefaultMinHubRefreshTime;
extern int cleanTimeoutJobWait4PDone;
extern int appendSyncHostStatMsgForExpress;
int isDefMinHubRefreshTime(void);
/* The cluster-wide fair-share adjustment factor (0 until a file sets it),
 * the forward job factor last read (not set, 2147483648.0, until then) and
 * the default resource requirement order (NULL when none is configured;
 * owned by the library). */
extern float ParamadjustFactor;
extern float ParamfwdJobFactor;
extern char *config_resreq_order;

/* Set when ESTIMATED_RUNTIME was read without a host specification and
 * none could be taken from DEFAULT_HOST_SPEC; setMaxHostSpec clears it. */
extern int needMaxHostSpec;
/* Once the hosts file has been read: when needMaxHostSpec is set, the
 * ESTIMATED_RUNTIME host specification of the current parameter record
 * becomes the name of the first host with the largest CPU factor above 0
 * (an empty name when there is none), the flag is cleared and the result
 * is 1.  0 when nothing was asked for, or when memory runs out (the flag
 * then stays set, tvqerrno TVQE_NO_MEM). */
int setMaxHostSpec(void);
/* Whether the strict resource-requirement syntax is in force; starts 0. */
extern int isNewParserEnabled;

/* ---- Code lists: "n", "n-m", each optionally preceded by "~" ---- */

struct codeRange {
    int first;
    int last;
};

/* Parses one word.  0 with the flag and range set; -1 with, when why is
 * given, a reason text in static storage (NULL for NULL arguments). */
int parseRequeueSetupVakApiError(char *word, int *excluded, int *first, int *last, const char **why);
/* 1 when the code is in a range of the list and in none of its "~"
 * ranges; 0 otherwise, also for a word that does not parse. */
int isRequeueSetupVakApiError(const char *list, int code);
/* Folds the table's ranges (entry data struct codeRange) into ranges that
 * neither overlap nor touch; entries without data are dropped. */
void mergeEntriesInTbl(hTab *tab);
/* A new copy of a struct codeRange; NULL for NULL or no memory. */
void *myDupData(void *range);

/* The hook the group-section reader calls after reading a group's members
 * (group name, group kind, member data); NULL until set. */
typedef void (*xmembersFunc_t)(const char *groupName, int groupKind, void *members);
extern xmembersFunc_t pt2XmembersDataMembersFunc;
void setXmembersDataMembersFunc(xmembersFunc_t fn);

#endif
