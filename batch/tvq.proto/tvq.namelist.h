/* Lists of names and numbers shared by the configuration readers, the
 * event log and the listing command: member tables, sorted integer lists,
 * the long and short text forms of a host list with repeat counts, the
 * official form of a host name with a cluster, and the removal of repeated
 * words. */
#ifndef TVQ_NAMELIST_H
#define TVQ_NAMELIST_H

#include <stdint.h>

#include "kernel/modules/util/lib.table.h"

/* ---- Member tables: sets of names (or numbers as decimal text) on an
 * hTab.  The data pointer of an entry is the caller's and is never freed
 * here. ---- */
void initTab(hTab *tab);                   /* size 50 */
hEnt *addMemb(hTab *tab, int64_t member);  /* null when already a member */
int remvMemb(hTab *tab, int64_t member);   /* 1 removed, 0 not a member */
hEnt *chekMemb(hTab *tab, int64_t member); /* null when not a member */
hEnt *addMembStr(hTab *tab, const char *name);
int remvMembStr(hTab *tab, const char *name);
hEnt *chekMembStr(hTab *tab, const char *name);

/* ---- Sorted integer lists: circular, doubly linked, with a head node
 * whose value is the order flag (non-zero ascending, 0 descending).
 * Values are unique. ---- */
struct sortIntList {
    int value;
    struct sortIntList *forw;
    struct sortIntList *back;
};
struct sortIntList *initSortIntList(int ascending);         /* null when out of memory */
int insertSortIntList(struct sortIntList *list, int value); /* 0, -1 no storage */
/* The node after node (the list itself to start) and its value; null at the
 * end. */
struct sortIntList *getNextSortIntList(struct sortIntList *list, struct sortIntList *node, int *value);
int getMinSortIntList(struct sortIntList *list, int *value); /* 0, -1 empty */
int getMaxSortIntList(struct sortIntList *list, int *value);
int getTotalSortIntList(struct sortIntList *list);
void freeSortIntList(struct sortIntList *list);

/* ---- Counted name lists and the text forms of a host list ---- */
struct nameList {
    int count;
    char **names;
    int *repeats;
};

/* Output and input forms: 1 the short form "2*hostA hostB" (printing
 * writes "1*hostB"), 4 name-and-count pairs "hostA 2 hostB 1" (the form of
 * TVQ_MCPU_HOSTS); any other form prints the long one, every repeat
 * written out. */
#define NAMELIST_FORM_SHORT 1
#define NAMELIST_FORM_PAIRS 4

/* One word of the short form: the name after the last '*' (in a buffer the
 * next call overwrites) and its count in *count (1 without a count, and for
 * a count that is no number above 0).  Null for a null argument and for a
 * word of 2048 characters or more. */
char *tvq_splitName(const char *word, int *count);
/* The distinct names of an array in order of first appearance, each with
 * its number of occurrences; null entries are skipped.  Each function
 * keeps its own result until its next call; null for a null array. */
struct nameList *tvq_compressStrList(char **names, int n);
struct nameList *tvq_compressStrList2(char **names, int n);
/* The list as text in the given form, each piece followed by a blank; the
 * text stays valid until the next call.  Null for a null list. */
char *tvq_printNameList(struct nameList *list, int form);
/* The long form into a counted list, adjacent repeats grouped; the result
 * stays valid until the next call.  Null for a null or empty text. */
struct nameList *tvq_parseLongStr(const char *text);
/* The short form (or form 4, name-and-count pairs) into a counted list, in
 * the order given; the result stays valid until the next call.  Null for a
 * null or empty text, a text without a word, and a name of form 4 without
 * its count. */
struct nameList *tvq_parseShortStr(const char *text, int form);

/* The official name of a host, "@cluster" kept; with a cluster and a host
 * unknown to the name service, the name itself.  A new text, or null. */
char *generateHostOfficialName(const char *name);
/* The words of text, each only the first time it appears, joined by one
 * blank into a new *result (a held one is freed first).  0, -1 for a null
 * argument or no word, -2 out of memory (tvqerrno TVQE_NO_MEM). */
int removeDuplicates(const char *text, char **result);

#endif
