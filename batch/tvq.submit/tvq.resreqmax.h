/* The memory and swap a job reserves, read from its resource requirement
 * text for the xsend parameter file (TVQ_SUB_MEM_USAGE, TVQ_SUB_SWP_USAGE).
 * The reader knows the three shapes of a requirement (simple, compound,
 * alternative), cuts simple ones into keyword sections and takes the
 * largest mem and swp/swap values of their rusage sections.  It checks only
 * as much syntax as finding those values needs: full validation is the
 * master batch daemon's.  A failure never stops a submission; it only
 * leaves the usage lines out. */
#ifndef TVQ_SUBMIT_RESREQMAX_H
#define TVQ_SUBMIT_RESREQMAX_H

/* Maxima, owned by the caller; both start at 0 and only ever grow. */
struct resReqMax {
    float mem;
    float swp;
};

/* Reader flags the section parser examines; other bits pass through. */
#define RESREQ_READ_USAGE 0x4        /* read rusage values into the maxima */
#define RESREQ_SECTION_PARSER 0x2000 /* keyword sections, else bracket cuts */
#define RESREQ_NO_USAGE_OR 0x4000    /* refuse "||" inside rusage */

/* Starting flags of the parameter-file writer: 0x8 turns the reading of
 * values off (check-only mode), 0x10 marks compound terms and alternatives. */
#define RESREQ_START_FLAGS 0x67
#define RESREQ_START_CHECK_ONLY 0x8
#define RESREQ_START_IN_TERM 0x10

/* Section numbers: the keyword index, or 8 for a plain select part. */
#define RESREQ_SECTION_PLAIN 8

/* 0 simple, 1 compound, 2 alternative, 3 a lone "|", 4 a lone "&", -1
 * unequal numbers of "{" and "}". */
int checkResReqStr_r(const char *text);
/* First keyword section of text: its section number with *start and *len
 * (for a keyword section, *start is just after "[" and *len counts up to
 * and including the "]"; for a plain part the part itself); -1 for a null
 * or blank text, -2 when a keyword section lacks its "]". */
int getFirstSection_r(const char *text, const char **start, int *len);
/* One simple requirement under the reader flags: 0, -1 syntax, -5 no
 * memory, or the failure of a usage piece (-1, -3).  The maxima are raised
 * only when the whole text was read. */
int parseResReq_r(const char *text, struct resReqMax *max, int flags);
/* One rusage section's text, comma-separated pieces: 0, -1 or -3. */
int parseUsage_r(const char *text, struct resReqMax *max, int flags);
/* One "name=value:name=value" piece: 0, -1 or -3. */
int parseSubUsageExpr_r(const char *expr, struct resReqMax *max, int index);
/* Next value of *cursor, a number or "(" blank-separated numbers ")": the
 * count, with a new array in *values (the old one released); -1. */
int getMultiVals_r(char **cursor, int *count, float **values);
/* A simple requirement under the starting flags (mode, count and weight
 * are the caller's and not used here): 0 or -1. */
int genRTreeNode_r(const char *text, struct resReqMax *max, int flags, int mode, int count, int weight);
/* A compound requirement ("N*{simple} + ..." with an optional global same
 * section): 0 or -1. */
int checkCompoundResReq_r(const char *text, struct resReqMax *max, int flags);
/* 1 when text is exactly a same section with a value, else 0. */
int isGlobalSame_r(const char *text);
/* 1 when pos ends an alternative of the text at start, 0 when not, -1 for
 * a null argument. */
int isEndOfAlt_r(const char *start, const char *pos);
/* The whole requirement: 0 with the maxima raised, -1 when nothing could be
 * read (no requirement, a bad shape or a failure). */
int getResReqMaxima_r(const char *resReq, struct resReqMax *max, int startFlags);

#endif
