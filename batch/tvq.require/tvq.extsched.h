/* External-scheduler option texts: the check a job's -ext / -extsched text
 * passes before it is accepted, the rule that decides where an
 * integration's section stands, the helpers that cut one section out of a
 * text, and the shared error texts.
 *
 * The text is a string of sections NAME[key=value;...] separated by ';'.
 * A section name counts only together with its opening bracket, and only
 * where nothing but white space stands between it and either the start of
 * the text or a ';': "XRMS[" and "a=RMS[" are not sections of RMS. */
#ifndef TVQ_EXTSCHED_H
#define TVQ_EXTSCHED_H

/* Longest option text, and the size of the error and result buffers. */
#define EXTSCHED_TEXT_MAX 1048576
#define EXTSCHED_MSG_LEN 512

/* 1 when the text is valid, 0 when not (reason from extStrError).  The
 * feature must be enabled (TAV_ENABLE_EXTSCHEDULER in tav.conf), the text
 * at most EXTSCHED_TEXT_MAX characters with balanced square brackets;
 * enclosing double quotes are removed from the caller's text in place;
 * then every integration's checker runs and the first failure ends the
 * check.  text must not be null. */
int extSyntaxChk(char *text);
/* The reason of the last failed check (empty after a valid one). */
const char *extStrError(void);
/* Takes the -extsched / -ext option out of an argument vector (library
 * entry point kept for callers that preprocess their vector).  0, or -1
 * after a message on the standard error. */
int extOptHandle(int *argc, char **argv, char **ext);

/* Whether an occurrence of a section name at `at` within text stands where
 * a section may (after nothing but white space since the start or a ';'). */
int extSchedPlaced(const char *text, const char *at);
/* Where the section name[ stands in text by the placement rule: the first
 * occurrence that counts, or null. */
const char *extSchedSection(const char *text, const char *name);
/* *out receives a new copy of the content of section name[ (between its
 * bracket and the matching one).  1 found; 0 no such section or null text;
 * -3 null out or name; -2 no memory; -4 the section's brackets do not
 * match. */
int extractExtschedOptions(char **out, const char *name, const char *text);
/* The content of the first section name[ up to the first ']' after it, in
 * a buffer that the next call overwrites; null when there is none. */
char *getExtSchedOptions(const char *text, const char *name);
/* The text of a shared or SLURM code (-1 to -6, -51 to -60), in a buffer
 * that the next call overwrites; empty for any other code. */
char *extschedStrError(int code);

#endif
