/* Stand-in for the conditional configuration reader and its section
 * helpers: a handle over the plain lines of one file (preprocessor lines are
 * not resolved), keyword tables and the End-line test.  The real
 * conditional reader replaces this unit, keeping these names and records,
 * and deletes it. */
#ifndef TVQ_STANDIN_CONFHANDLE_H
#define TVQ_STANDIN_CONFHANDLE_H

#include "base/lib/lib.conf.h" /* struct keymap */

/* One block of raw lines of the file. */
struct confNode {
    struct confNode *leftPtr;
    struct confNode *rightPtr;
    struct confNode *fwPtr;
    char *cond;
    int beginLineNum;
    int numLines;
    char **lines;
    char tag;
    char *fname; /* file of the block when it is not the handle's file */
};

struct confHandle {
    struct confNode *rootNode;
    char *fname;
    struct confNode *curNode;
    int lineCount; /* index of the next raw line within curNode */
};

struct tqConf {
    struct confHandle *confhandle;
};

/* The file's lines in a new handle positioned at its start; NULL with
 * tqerrno (TQE_NO_FILE for a NULL name or a file that cannot be opened,
 * TQE_MALLOC for memory)
 * and a logged message. */
struct tqConf *tq_getconf(const char *fname);
void tq_freeconf(struct tqConf *conf);
/* The next logical line (comments cut, continuation lines joined, blanks
 * normalised, empty lines skipped) with the file line number of its last
 * raw line in *lineNum; NULL at the end.  The line lives until the next
 * call. */
char *getNextLineC_conf(struct tqConf *conf, int *lineNum, int confFormat);

/* Stores a copy of value under key (compared ignoring case; "-" stores "");
 * -1 when the table has no such key. */
int putValue(struct keymap *keyList, const char *key, const char *value);
/* Frees and clears every value of the table. */
void freekeyval(struct keymap *keyList);
/* 1 when the line's first word is "end" (any case), else 0; a missing or
 * different section name is logged and still ends the section. */
int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName);
/* The rest of the next line whose first word is "begin" (any case); other
 * lines before it are reported and counted in *ignored.  NULL at the end
 * of the file.  The line lives until the next getNextLineC_conf. */
char *getBeginLine_conf(struct tqConf *conf, int *lineNum, int *ignored);
/* Reads up to and including the next line whose first word is "end";
 * reports an end of file first. */
void doSkipSection_conf(struct tqConf *conf, int *lineNum, const char *fname, const char *sectionName);

#endif
