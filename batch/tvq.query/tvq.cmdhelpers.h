/* Small helpers both commands share: multi-letter options taken out of an
 * argument vector before the single-letter parser runs, name lists from
 * the remaining words, fixed-width table cells and folded long lines, and
 * the environment tests that choose a command's road.
 *
 * Vectors are edited in place: removed words are closed up, the vector
 * stays NULL-terminated and the count (by reference) shrinks. */
#ifndef TVQ_CMDHELPERS_H
#define TVQ_CMDHELPERS_H

/* Column of the folded output of prtLine, kept across calls. */
extern int cursor;
/* When set, prtLine prints texts unfolded. */
extern int unFormatSig;

/* Takes "-opt value" or "-optvalue" out of the vector; the last match
 * gives *value (NULL when none).  A word that moves into a removed place
 * is not examined.  0, or -1 when the option ends the vector. */
int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option);
/* Takes the first "-opt v1 v2 ..." (values up to the next word that
 * begins with '-') out of the vector; *values is a NULL-terminated list
 * of copies (NULL when the option is absent).  0, or -1. */
int handleMultiSectOpt(int *argc, char **argv, char ***values, const char *option);
/* The option with or without a value: 1 when present, 0 when not, -1 for
 * no option text. */
int handleMultiCharOptWithOptionalArg(int *argc, char **argv, char **value, const char *option);

/* The distinct words argv[first..argc-1] (the words themselves, in an
 * array of the function that the next call replaces).  *flag is set for
 * "myhostname" (kind "host"), for "all" (kinds "hostC", "queueC", "user")
 * and for a single "default" (kind "queue").  The number of names. */
int getNames(int argc, char **argv, int first, char ***names, int *flag, const char *kind);

/* Prints text folded at column 80, continuation lines indented by 21
 * blanks (26 when dates carry the year). */
void prtLine(const char *text);
/* Column at which a continuation line's text begins, counted from 1. */
int getBlankLen(void);
/* One cell of width columns and a blank: align 0 left and cut, > 0
 * centred (the odd blank on the right), < 0 right and cut.  The printed
 * length. */
int prtWord(int width, const char *text, int align);
/* Left-aligned, never cut. */
int prtWordL(int width, const char *text);
/* Cells as text, in a buffer of each function that its next call
 * overwrites: "%*d ", " %*d", and "-" in place of a value. */
char *prtValue(int width, int value);
char *prtValue2(int width, int value);
char *prtDash(int width);
char *prtDash2(int width);

/* 1 inside a non-interactive batch job. */
int isNonInteractiveReqEnv(void);
/* 1 in web-portal client mode (TAV_DESKTOP_CLIENT "y" or "yes"). */
int isDesktopClient(void);
/* 1 when the history (kind 0) or accounting (kind 1) command of
 * TAV_BINDIR cannot be used, so the master must be asked. */
int isNeed2CallHub(int kind);

/* text with every occurrence of old replaced by new (new string), or
 * NULL. */
char *str_replace(const char *text, const char *old, const char *replacement);
/* The last part of a path, '/' and '\\' both separating (new string). */
char *getNameFromFilePath(const char *path);

#endif
