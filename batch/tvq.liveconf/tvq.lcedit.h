/* Editing the configuration file model: the layout of rewritten values,
 * updating and adding keys, adding and removing list members, keeping
 * group rows in reference order, finding the references to a group, and
 * creating objects.
 *
 * A token range is given by its first token and a stop token that is not
 * part of it.  "Value" means a token of kind C_INFO or C_VALUE (a bracket
 * group that forms a value is one token).  Every function logs its failure
 * and returns -1 (or null); edits made before a failure stay in the model. */
#ifndef TVQ_LCEDIT_H
#define TVQ_LCEDIT_H

#include "base/lib/lib.conf.h"
#include "base/lib/list.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"

/* ---- Layout of edited values ---- */

/* How many values a line of the range usually holds: 0 when the range has
 * no newline (a one-line value is never broken) or for a null argument; -1
 * when memory runs out. */
int LiC_calcPopularNumber(_itemInfoEntry *first, _itemInfoEntry *stop);
/* The column at which the values of the range's last line begin (a run of
 * tabs counts 8); 0 when the values start on the first line. */
int LiC_calcStartPoint(_itemInfoEntry *first, _itemInfoEntry *stop);
/* Inserts " ", "\", a newline and startPoint blanks after token: the last
 * inserted token, or null when memory runs out. */
_itemInfoEntry *LiC_insertLineBreakAndSpacesAfterEntry(LIST_T *list, _itemInfoEntry *token, int startPoint);
/* Separates adjacent values and, with popularNumber not 0, breaks the
 * range into lines of that many values indented by startPoint.  A null
 * first processes the whole list (stop is then ignored).  0 or -1. */
int LiC_adjustItemInfoList(LIST_T *list, _itemInfoEntry *first, _itemInfoEntry *stop, int popularNumber,
                           int startPoint);
/* The newline after the first NAME keyword that ends its (possibly
 * continued) line, or null. */
_itemInfoEntry *LiC_findTopPos4AttrPair(LIST_T *list);

/* ---- Updating keys ---- */

/* Set while a set request runs, and by LiC_update when it found no object
 * to update, so that the caller creates it instead. */
extern int LiC_forceCreateFlag;
extern int LiC_needCreateFlag;

/* Gives a row value the default a row writes for the key: 0 or -1. */
int LiC_set2DefaultValue(_section *section, _itemInfoEntry *token, const char *key);
/* 0 when the value is empty, "-", "!" or only parentheses, else -1. */
int LiC_isDefaultValue(_itemInfoEntry *token);
/* 0 when the value is a bracketed list that can take members, else -1. */
int LiC_canEntryBeInserted(const char *key, _itemInfoEntry *token);
/* The value text trimmed and split as "(value)" in multi-value mode: a new
 * token list ("(", values, blanks, ")"), or null. */
LIST_T *LiC_createBracketValue(_section *section, const char *value);
/* Applies every row of the table to the request's object: 0 or -1. */
int LiC_update(keymap *keyList, const LiveConfReq *req);
int LiC_updateOneKeyInItem(_item *item, const char *key, const char *value);
int LiC_addNewKeyToSection(_item *item, const char *key, const char *value);

/* ---- Adding and removing members ---- */

/* 1 when the two member texts denote the same member. */
typedef int (*LiC_attrCmpFunc_t)(const char *, const char *);

typedef struct _attrCmpFuncEntry {
    struct _attrCmpFuncEntry *forw;
    struct _attrCmpFuncEntry *back;
    char *keyWord; /* "key@section" */
    LiC_attrCmpFunc_t LiC_attrCmpFunc;
} _attrCmpFuncEntry;

/* Registered compare functions; made on first registration. */
extern LIST_T *LiC_attrCmpFuncList;

void LiC_registerAttrCmpFunc(int objectType, const char *key, LiC_attrCmpFunc_t fn);
/* Releases the registered compare functions. */
void LiC_freeAttrCmpFuncList(void);
int LiC_defaultAttrCmpFunc(const char *a, const char *b);
/* 0 when the two member tokens are the same member, else -1. */
int LiC_itemInfoEntryCmp(const char *keyWord, _itemInfoEntry *a, _itemInfoEntry *b);
/* Moves the plain values first..last into a new bracketed value token
 * inserted before first: the new token, or null. */
_itemInfoEntry *LiC_constructMultiValueEntry(LIST_T *list, _itemInfoEntry *first, _itemInfoEntry *last);
/* Removes every "-" placeholder value of the list. */
void LiC_rmDftElem4AddMember(LIST_T *list);
int LiC_addMember(keymap *keyList, const LiveConfReq *req);
int LiC_rmMember(keymap *keyList, const LiveConfReq *req);

/* ---- Group ordering ---- */

typedef struct _groupInfo {
    char *groupName; /* item key of a row */
    int passBy;      /* 1 once its members were ordered in this call */
} _groupInfo;

int LiC_orderGroup(const char *groupName, const char *memberList, int objectType, int checkMode);
int LiC_checkOrderGroup(const char *groupName, const char *memberList, char groupKind);
int LiC_reOrderGroup(_groupInfo *groups, int count, int index, const char *sectionName,
                     const char *memberList, int checkMode);
int LiC_orderMember(_itemInfoEntry *first, _itemInfoEntry *stop, _groupInfo *groups, int count, int index,
                    const char *sectionName, int checkMode);

/* ---- References to a group ---- */

/* One place where a group is named. */
typedef struct _refInfoEntry {
    struct _refInfoEntry *forw;
    struct _refInfoEntry *back;
    int objectType;   /* of the referencing object; -1 when its section has no type */
    char *objectName; /* its item key up to the last '@' */
    char *key;        /* the referencing key, upper case */
    char *format;     /* the member as written; for share values the whole share entry */
    char *refValue;   /* the key's whole current value in that object */
} _refInfoEntry;

/* Every distinct place where the group is named, in any object of any
 * registered file: a new list of _refInfoEntry (possibly empty), or null.
 * The caller releases it with listDestroy and LiC_freeRefInfoEntry. */
LIST_T *LiC_getRefInfo(const char *groupName);
/* Searches the tokens first..stop (bracket groups recursively) for the
 * search texts and adds an entry, made from the template, for each
 * member that matches and is not listed yet: 0 or -1. */
int LiC_reGetRefInfo(LIST_T *refList, _itemInfoEntry *first, _itemInfoEntry *stop, _refInfoEntry *tmpl,
                     char **texts, int count);
/* A new entry holding copies of the texts (the key in upper case; a null
 * text becomes empty), or null. */
_refInfoEntry *LiC_createTempRefInfoEntry(int objectType, const char *objectName, const char *key,
                                          const char *format, const char *value);
void LiC_freeRefInfoEntry(_refInfoEntry *entry);
/* 1 when the two entries name the same reference, else 0 (a list search
 * function; hint is unused). */
int LiC_refInfoCmp(void *a, void *b, int hint);

/* ---- Creating objects ---- */

int LiC_create(keymap *keyList, const LiveConfReq *req, char sectionType);
_item *LiC_createEmptyItemInSection(_section *section, const char *key);
_section *LiC_findMatchSection(const char *key, _lineEntry *first, _lineEntry *stop, const char *sectionName,
                               keymap *keyList);

#endif
