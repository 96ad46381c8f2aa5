/* The in-memory model of the configuration files that live reconfiguration
 * edits.
 *
 * Each registered file is a list of lines; a section is one line of that
 * list that stands for all its own lines; an object (a row of a vertical
 * section, or the body of a horizontal one) is a list of tokens that
 * reproduces its text character for character.  Objects are found through
 * one item table keyed "name@section".  Writing a file is the concatenation
 * of all its lines and tokens, so an untouched part comes out byte for byte
 * as it was read.
 *
 * Everything here is process-wide and unlocked: one thread at a time. */
#ifndef TVQ_LCMODEL_H
#define TVQ_LCMODEL_H

#include <stdio.h>

#include "base/lib/list.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "kernel/modules/util/lib.table.h"

/* One value per configuration file; the file name comes from the
 * registered operation entries. */
enum FileIdentity {
    F_APPS = 1,
    F_HOSTS = 2,
    F_QUEUES = 3,
    F_RESOURCES = 4,
    F_USERS = 5,
    F_CLUSTER = 6,
    F_SERVICECLASSES = 7,
    F_ADVRSV = 8
};

/* Kind of a line entry. */
enum LineType {
    L_COMMENTS = 0,  /* comment line, or any line kept only as text */
    L_EMPTYLINE = 1, /* empty or blank line */
    L_SECTION = 2,   /* a whole section: data is the _section */
    L_HEADER = 3,    /* "Begin" and the section name */
    L_TITLE = 4,     /* column titles of a vertical section */
    L_ITEM = 5,      /* an object: data is its item key */
    L_FOOTER = 6,    /* "End" and the section name */
    L_OUTOFTIME = 7  /* inside a condition that is off (only while reading) */
};

/* Kind of a token. */
enum CharType {
    C_ERR = 0,         /* never stored */
    C_SPACE = 1,       /* run of blanks */
    C_TAB = 2,         /* run of tabs */
    C_SLASH = 3,       /* continuation backslash */
    C_COMMENTS = 4,    /* '#' to the line end (no newline), or a line kept as text */
    C_PARENTHERES = 5, /* bracket group; in a value list "(" "[" ")" "]" */
    C_LINEFEED_N = 6,  /* newline(s) */
    C_LINEFEED_RN = 7, /* not produced */
    C_EQUALSIGN = 8,   /* "=" of a horizontal section */
    C_INFO = 9,        /* word; column title; member of a value list */
    C_KEY = 10,        /* keyword of a horizontal line */
    C_VALUE = 11       /* value of a keyword or of a column */
};

/* Registered by the daemon: one entry per object type. */
typedef struct _operationEntry {
    struct _operationEntry *forw;
    struct _operationEntry *back;
    livConfObject_t objectType;
    char *strObjectType; /* section name of this type (case ignored); freed by the engine */
    int fileIdentity;    /* enum FileIdentity */
    char *confFileName;  /* the file's name; freed by the engine */
} _operationEntry;

/* One registered file. */
typedef struct _lineListEntry {
    struct _lineListEntry *forw;
    struct _lineListEntry *back;
    int fileIdentity;
    LIST_T *lineList; /* of _lineEntry */
    int hasTimebase;  /* 1 once a line was read inside a condition that is off */
} _lineListEntry;

typedef struct _confMappingFile {
    hTab itemTbl;           /* "name@section" -> _item */
    LIST_T *listOfLineList; /* of _lineListEntry */
    LIST_T *operationList;  /* of _operationEntry */
} _confMappingFile;

/* One line of a file's list or of a section's list.  data: the _section for
 * L_SECTION, the item key for L_ITEM, the line's text (with its newline)
 * otherwise.  A section's entries own their data; a file's L_COMMENTS and
 * L_EMPTYLINE entries own their text. */
typedef struct _lineEntry {
    struct _lineEntry *forw;
    struct _lineEntry *back;
    int name; /* enum LineType */
    void *data;
} _lineEntry;

typedef struct _section {
    char *sectionName;     /* the word after "Begin" */
    char sectionType;      /* 'H' keyword = value, 'V' title and rows, 'T' while a title is split */
    LIST_T *titleList;     /* tokens of the title line (vertical only) */
    LIST_T *lineList;      /* header, comments, title, items, footer in file order */
    int itemCnt;           /* L_ITEM entries */
    int titleCnt;          /* C_INFO tokens of titleList */
    LIST_T *file;          /* line list of the file holding the section */
    _lineEntry *lineEntry; /* the section's own L_SECTION entry in that list */
} _section;

typedef struct _item {
    _section *section;
    _lineEntry *lineEntry; /* its L_ITEM entry in the section's list */
    LIST_T *itemInfoList;  /* its tokens */
} _item;

/* One token.  data is its text, or with isMultiValue 1 a LIST_T of tokens
 * that begins with the opening bracket token and ends with the closing
 * one. */
typedef struct _itemInfoEntry {
    struct _itemInfoEntry *forw;
    struct _itemInfoEntry *back;
    int name;        /* enum CharType */
    char *titleName; /* column title of a row value, else null */
    void *data;
    int isMultiValue;
} _itemInfoEntry;

/* A raw line held while a section is read. */
typedef struct _orgLine {
    struct _orgLine *forw;
    struct _orgLine *back;
    char *line; /* the assembled text, every physical line ended by a newline */
    int flag;   /* 1 in an active branch, 0 in a condition that is off */
    int lineType;
} _orgLine;

/* Size of the buffer that receives an object's name. */
#define LIC_NAME_BUF 4352
/* Longest name and section name of an item key together. */
#define LIC_MAX_KEY_PAIR 4280

extern _confMappingFile *LiC_Psis_confMappingFile;
/* Set to 1 by the writer when a write came out short. */
extern int LiC_Psis_writeFailed;
/* Set by LiC_queryItemAttrValue when the value held only blanks or
 * parentheses. */
extern int LiC_OnlyParenthesesValue;

/* ---- Lookups ---- */

/* The object type of the first operation entry whose section name equals
 * name without regard to case, or -1. */
int LiC_getObjectType(const char *sectionName);
/* The operation entry of an object type, or null. */
_operationEntry *LiC_getObjectConf(int objectType);
/* The line list registered for a file, or null. */
LIST_T *LiC_getFileLineList(int fileIdentity);
/* The name an object is keyed by: in a section named "Host" the host's
 * official name when it resolves, else name itself, written into buf
 * (LIC_NAME_BUF bytes).  -1 for a null argument. */
int LiC_getKeyID4Section(const char *name, const char *sectionName, char *buf);
/* The item-table entry of the object (identity@section name of the type),
 * or null. */
hEnt *LiC_findEntryFromHashTbl(int objectType, const char *identity);
/* 0 when the request's object exists, else -1. */
int LiC_itemExist(const LiveConfReq *req);
/* 'H' or 'V', the type of the object's section; 0 when there is none. */
char LiC_getItemFormat(const char *identity, int objectType);
/* 0 when the object has the key (a keyword, or a column title), else -1. */
int LiC_keyExistInItem(const LiveConfReq *req, const char *key);
/* First and last value token of a key within an item: 0, or -1 when the
 * key has no value there.  With several lines of the same key in a
 * horizontal item the last one that has values wins. */
int LiC_findEntryFromItem(_item *item, const char *key, _itemInfoEntry **first, _itemInfoEntry **last);
/* The key's current value text, blanks and parentheses around it trimmed:
 * a new string, or null (LiC_OnlyParenthesesValue 1 when the value was
 * only blanks and parentheses). */
char *LiC_queryItemAttrValue(int objectType, const char *identity, const char *key);
/* The same for an item already at hand (no name lookup). */
char *LiC_itemAttrValue(_item *item, const char *key);
/* The texts from first up to stop (not included), token lists expanded: a
 * new string, or null. */
char *LiC_getStringFromItemInfoEntry(_itemInfoEntry *first, _itemInfoEntry *stop);
/* The whole text of a token list: a new string, or null. */
char *LiC_getStringFromItemInfoList(LIST_T *list);
/* The names of every object of the type in file order, *count of them;
 * with options non-zero "End <section>" follows the names of each
 * section.  The caller frees the strings and the array. */
char **LiC_getKeyList4LinesOfObjectSection(int objectType, int *count, int options);

/* ---- Time-based flag ---- */

void LiC_setTimebaseFlag(int fileIdentity);
int LiC_getTimebaseFlag(int fileIdentity);

/* ---- Item keys ---- */

/* Enters an item under "name@section" (rules for host names, objects of
 * other files, duplicates and the length limit), and makes the key the
 * item's line entry data.  0, or -1 when the key is refused or memory runs
 * out. */
int LiC_putItemToTable(_item *item, const char *name, int fileIdentity);

/* ---- Token splitter ---- */

/* Appends the tokens of text to list.  section gives the roles ('H', 'V',
 * 'T' or none) and, for a row, the titles; multiValue 1 for a bracketed
 * value; nameBuf (LIC_NAME_BUF bytes, cleared by the caller) receives the
 * object's name.  0; 1 for a row whose columns do not match the titles;
 * -1 for an unmatched bracket, a comment without line end, a bracketed
 * value its brackets do not enclose, a name that is too long, or no
 * memory.  On failure the list is left as it was. */
int LiC_fillListWithOneItem(const char *text, LIST_T *list, _section *section, int multiValue, char *nameBuf);

/* ---- Writer ---- */

/* Writes an entry (a section with all its lines, an item with all its
 * tokens, any other line as its text) to fp; without fp a debug trace. */
void LiC_displayLineEntry(_lineEntry *entry, FILE *fp);
void LiC_displayItemInfoList(_itemInfoEntry *token, FILE *fp);
/* Trace of a file's lines and of the item table. */
void LiC_displayFileLineList(int fileIdentity);
/* Writes the whole file text of a line list to fp: 0, or -1 when a write
 * came out short. */
int LiC_writeLineList(LIST_T *lineList, FILE *fp);
/* Writes the registered file to path, replacing it at once: the text goes
 * to a new file in the same directory, which is then renamed over path (a
 * link at path is replaced, never followed).  The file keeps the mode of
 * the file it replaces (0644 for a new one).  0, or -1 with nothing
 * replaced. */
int LiC_dumpFileToPath(int fileIdentity, const char *path);

/* ---- Release ---- */

void LiC_freeItemInfoEntry(_itemInfoEntry *token);
void LiC_freeOrgLineList(_orgLine *line);
void LiC_freeSectionLineEntry(_lineEntry *entry);
void LiC_freeLineEntry(_lineEntry *entry);
void LiC_freeItemInTable(_item *item);
void LiC_freeFileLineEntry(_lineListEntry *entry);
void LiC_freeOperationEntry(_operationEntry *entry);

#endif
