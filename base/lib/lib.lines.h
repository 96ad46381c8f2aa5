/* Logical-line readers of the line-oriented files: comments removed (in the
 * configuration format), continuation lines joined, white space turned into
 * blanks, trailing blanks trimmed, the caller's line counter kept.  Each
 * reader keeps its line in storage of its own, valid until it runs again. */
#ifndef TQ_LIB_LINES_H
#define TQ_LIB_LINES_H

#include <stddef.h>
#include <stdio.h>

/* confFormat not 0: '#' outside double quotes starts a comment and '\' is
 * an escape and continuation character. */
char *getNextLineD2_(FILE *fp, int *lineNum, int confFormat, char **rawLine, int keepRaw);
char *getNextLineD_(FILE *fp, int *lineNum, int confFormat);
/* Skips lines that hold nothing but blanks. */
char *getNextLineC_(FILE *fp, int *lineNum, int confFormat);
char *getNextLine_(FILE *fp, int confFormat);
/* The longest line of a parameter file (tav.conf, kep.conf, the sudoers
 * files, the configuration text the master sends). */
constexpr size_t TQ_PARAM_LINE_MAX = 4094;
/* getNextLineC_ in the configuration format for the parameter files, whose
 * lines hold at most keep bytes: a longer line is read on to its end (its
 * continuation lines too) without being kept, and comes back empty with
 * *tooLong set, so that the caller can refuse it and read on. */
char *getNextParamLine_(FILE *fp, int *lineNum, size_t keep, int *tooLong);
/* The same over a NUL-terminated text (a parameter text in memory). */
char *getBufNextParamLine_(char **buf, int *lineNum, size_t keep, int *tooLong);
/* The same over a NUL-terminated text; *buf moves past what was read. */
char *getBufNextLineD_(char **buf, int *lineNum, int confFormat);
char *getBufNextLineC_(char **buf, int *lineNum, int confFormat);
int getbufc(char **buf);
/* Reads the descriptor of fp directly through one process-wide read-ahead
 * buffer: one file at a time, never mixed with stdio reads of the stream. */
char *_getNextLine_(FILE *fp, int *lineNum, int confFormat);

/* Joins lines that end in a backslash (lines read with confFormat 0). */
char *spliceLine(char *line, FILE *fp, int *lineNum);
/* Next line of a section body; #include lines are refused and logged. */
char *getNextLineFilterInclude(FILE *fp, int *lineNum, int confFormat, const char *fname, int *isIncluded,
                               int *hasError);
/* File name of an #include line (cursor just after "#include"); 1 with the
 * name in fileName (4096 bytes), 0 when the line is to be ignored. */
int getIncludeFileName(char **cursor, char *fileName, const char *fname, int lineNum);
/* 0 when path may be included, -1 (logged) otherwise. */
int checkFilePathAndPermission(const char *fname, const char *path, int lineNum);
int checkLineFeed(const char *text);
int isRelativePath(const char *path);

#endif
