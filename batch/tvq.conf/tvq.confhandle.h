/* The conditional reader of the batch configuration files.
 *
 * tq_getconf reads a file once into a tree of line blocks: every #if and
 * #elif is a node with a branch for a true condition (leftPtr), one for a
 * false condition (rightPtr: the #else lines or the next #elif) and what
 * follows (fwPtr); runs of other lines are plain blocks.  #define names a
 * condition for later directives of the same file.  Each distinct condition
 * name gets one value in the handle, 0 when the file is read; nothing here
 * sets a value, so a reader sees the lines outside conditional blocks and
 * those of the #else branches.
 *
 * readNextLine walks the tree and returns raw lines (as the file holds them,
 * white space turned into blanks, trailing blanks gone); getNextLineC_conf
 * makes logical lines of them: '#' cuts the line (no quoting exception),
 * a '\' at the end joins the next line, '\' and a blank are dropped, and
 * lines left without words vanish.  Line numbers are those of the file.
 *
 * Single-threaded: the build state of tq_getconf and the line returned by
 * getNextLineC_conf are process-wide. */
#ifndef TVQ_CONFHANDLE_H
#define TVQ_CONFHANDLE_H

#include "base/lib/lib.conf.h" /* struct keymap, used with the handles */

/* A plain block (cond NULL, numLines >= 1) or a conditional node (cond
 * set, no lines). */
struct confNode {
    struct confNode *leftPtr;  /* branch taken when cond is true */
    struct confNode *rightPtr; /* branch taken when cond is false */
    struct confNode *fwPtr;    /* the node after this one; NULL at the end of a branch */
    char *cond;                /* condition name after macro replacement */
    int beginLineNum;          /* file line number of lines[0], counted from 1 */
    int numLines;
    char **lines; /* raw lines, comments and backslashes kept */
    /* While building: 0 opened, 1 in its else state, 2 closed by #endif.
     * While walking: 3 marks a node entered and not yet left; leaving it
     * clears the two low bits. */
    char tag;
    char *fname; /* file of the lines when not the handle's file; NULL here */
};

/* A growable stack of node pointers. */
struct pStack {
    int top;  /* index of the top entry, -1 when empty */
    int size; /* capacity: 5 at first, doubled when a push finds it full */
    struct confNode **nodes;
};

struct confHandle {
    struct confNode *rootNode; /* NULL for a file without lines */
    char *fname;               /* copy of the name given to tq_getconf */
    struct confNode *curNode;  /* node being read */
    int lineCount;             /* index of the next line within curNode */
    struct pStack *ptrStack;   /* conditional nodes entered and not yet left */
};

/* To read a handle again from its start, set confhandle->curNode back to
 * rootNode and lineCount to 0.  A pass that ran to the end of the file
 * leaves the walk stack empty and every walk mark cleared; after a pass
 * cut short, the next readNextLine clears them. */
struct tqConf {
    struct confHandle *confhandle;
    int numConds;
    char **conds;       /* distinct condition names in order of first use */
    int *values;        /* parallel to conds: 0 when added, nonzero is true */
    int hasIncludeFile; /* this reader takes no include lines: always 0 */
};

/* Reads and parses the file into a new handle positioned at its first
 * line.  NULL (everything built freed, the reason logged) with tqerrno 80
 * for a NULL name or a file that cannot be opened, 23 when memory runs
 * out, and 0 for a syntax error (a directive without its name, #elif,
 * #else or #endif outside a block, a second #else or an #elif after the
 * #else of a block, a block still open at the end of the file). */
struct tqConf *tq_getconf(const char *fname);
/* Frees the handle with everything it owns; NULL is ignored. */
void tq_freeconf(struct tqConf *conf);

/* The next raw line of the selected branches with its file line number in
 * *lineNum (when lineNum is not NULL); NULL at the end of the file (and on
 * every later call) and for a NULL handle.  The line belongs to the
 * handle. */
char *readNextLine(struct tqConf *conf, int *lineNum);
/* confFormat 0: the next raw line that is not empty; otherwise the next
 * logical line.  *lineNum receives the line number of the last raw line
 * used.  NULL at the end of the file, for a NULL handle, or when memory
 * runs out.  The line is valid until the next call for any handle. */
char *getNextLineC_conf(struct tqConf *conf, int *lineNum, int confFormat);
char *getNextLine_conf(struct tqConf *conf, int confFormat);

/* Helpers of the build and the walk. */
struct pStack *initStack(void); /* NULL when out of memory */
void freeStack(struct pStack *stack);
/* -1 for a NULL stack or node, or when the stack cannot grow; 0 otherwise. */
int pushStack(struct pStack *stack, struct confNode *node);
struct confNode *popStack(struct pStack *stack); /* NULL when empty */
/* Registers a condition name once (value 0); 0 only for NULL arguments or
 * when memory runs out. */
int addCond(struct tqConf *conf, const char *name);
/* Frees a node with the three subtrees under it. */
void freeNode(struct confNode *node);
/* The value of the first condition of that name, 0 when the handle holds
 * none (or for NULL arguments); found by hash in a handle of many. */
int tqConfCondValue(const struct tqConf *conf, const char *cond);

#endif
