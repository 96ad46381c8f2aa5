/* Small helpers of the batch library: trimming, quoting and growing texts,
 * the two-platform forms of spool and working directory settings ("unix
 * part | windows part"), path separators, NQS gateway host names, the
 * administrator test, a blocking TCP connect, a password prompt, the
 * non-interactive mark of an authentication record and the check that a
 * recorded process ID still names the same process. */
#ifndef TVQ_STRUTIL_H
#define TVQ_STRUTIL_H

#include <sys/types.h>
#include <time.h>

#include "base/lib/lib.xdr.h"

/* Texts. */
void stripSpaces(char *text); /* white space cut at both ends, in place */
/* *out = a new copy of text without surrounding white space and without one
 * leading and one trailing double quote; *out is untouched for a null or
 * empty text. */
void stripQuotes(const char *text, char **out);
/* Frees old, returns a zero-filled copy of src of at least 256 bytes; null
 * for a null src (old is then kept) or when storage runs out. */
char *longer_strcpy(char *old, const char *src);
/* Appends the formatted text to the heap text *buf (null starts empty). 0;
 * -1 for a null format, a failed format or no storage (the text is then
 * freed and *buf null). */
int rsprintfcat(char **buf, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* A new text with every occurrence of from replaced by to, left to right;
 * the input text itself when storage runs out or from is empty. */
char *replaceStr(char *text, const char *from, const char *to);
/* Removes every occurrence of part from text in place: 1; 0 for a null or
 * empty argument. */
int removeStr(char *text, const char *part);
/* Words separated by blanks; -1 for a null text. */
int countWords(const char *text);

/* Spool and working directory settings. */
int chkPattern(const char *text); /* 1 when it begins with %C, %H, %P, %U or %JG */
char *getUnixSpoolDir(char *setting);
char *getNTSpoolDir(char *setting);
char *getUnixCwdDir(char *setting);
char *getNTCwdDir(char *setting);
/* kind 1: every '/' of the first 4096 characters becomes '\'; other kinds
 * the other way round. */
void convertPathByOSType(char *path, int kind);

/* "queue@host" as "nqs://host:queue" in buf: 0; -1 when buf is too small
 * or the name has no '@'. */
int getNqsHostName(const char *name, char *buf, int size);
int isNqsHostName(const char *name);

/* 1 when the user is root or a cluster administrator, 0 when not, -1 when
 * that cannot be told. */
int isAdmin(void);
/* A socket connected to host:port (host order) without a time limit; -1
 * with tqerrno 46 (unknown host), 7 (no socket) or 70 (connect failed). */
int BlockingTcpConnect_(const char *host, unsigned short port);
/* The password typed twice on the terminal, in a library-wide buffer that
 * the next call clears; null when not on a terminal, on a failed prompt or
 * when the two answers differ. */
char *getpassandconfirm(void);
/* Marks the request as non-interactive (options bit 0x4). */
void setAuthNonInteractBit(struct tavAuth *auth);
#define TAV_AUTH_NON_INTERACTIVE 0x4

/* Sleeps about a second when flag is set, so a signal is not sent to a
 * process that has only just started. */
void postponeSendSignal(int flag);
/* Start time of the process in seconds since the epoch; 0 when the boot
 * time or the tick rate cannot be had; -1 when the process cannot be
 * read. */
time_t getProcStartTime(pid_t pid);
/* Reads the boot time from path instead of /proc/stat (NULL: that file
 * again) and forgets the one found; for tests. */
void setProcStatPath_(const char *path);
/* 1 when the process may be signalled (recording now, or the given time, in
 * *recorded); 0 when not, for instance when *recorded predates the start of
 * the process now holding the ID. */
int isValidPid2SndSig(pid_t pid, time_t *recorded, time_t now);

#ifdef __cplusplus
#include <string>
/* printf into a std::string, whatever its length. */
std::string tvqFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

#endif
