/* The job side of a submission that surrounds the request itself:
 *  - the job file text the execution host runs in place of the command
 *    (environment lines, markers, the output of the xsend programs);
 *  - the account mapping file .tavhosts of the submitting user;
 *  - the size estimate of an encoded submission request (tvq.subsize.h);
 *  - the hand-off of an interactive job to iowell and the messages printed
 *    after a submission. */
#ifndef TVQ_SUBJOB_H
#define TVQ_SUBJOB_H

#include <stdint.h>

#include <string>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.submit/tvq.subsize.h"

struct submitReq;
struct submitReply;

/* ---- job file text ---- */

/* Bytes the user-identity child brought back from xsendall (len 0: none). */
extern struct lenData ed;
/* Pending account map for the next job file, or null; writing the job file
 * releases it. */
extern char *useracctmap;

/* Builds the job file of the record into *jf: the text, one NUL, then the
 * bytes of ed; jf->len counts all three.  0; -1 with tvqerrno TVQE_NO_MEM,
 * jf->data then null. */
int createJobInfoFile(struct submit *req, struct lenData *jf);
/* Appends the line of one environment string ("name=value" or a bare
 * name) unless it is one the job must not inherit; *length is the running
 * length estimate and *size the allocated size of jf->data.  0 (also when
 * the string is left out); -1 with tvqerrno TVQE_NO_MEM. */
int addEnvToJobInfoFile(struct submit *req, struct lenData *jf, const char *env, int *length, int *size);
/* Appends the xsend output section and sets jf->len; jf->data must have
 * room for the header line and edata->len more bytes after the text. */
void appendEData(struct lenData *jf, const struct lenData *edata);

/* ---- account mapping file ---- */

/* 0 with new strings *name, *accounts and *direction ("send", "recv" or
 * null); -1 for an invalid line or a null argument. */
int tvq_parseAcctMappingLine(const char *line, char **name, char **accounts, char **direction);
/* The account map text of the user ("name accounts " per line that
 * applies), possibly empty; null when there is none, and null with *fail 1
 * and tvqerrno TVQE_NO_MEM when storage runs out. */
char *acctMapGet(int *fail, const char *user);
/* Makes text (a heap string, or null) the pending account map, releasing
 * the one before.  Every job installs its own, also when it has none (null
 * or a map of length 0): a job of a pack never carries the map of an
 * earlier job whose job file was never written. */
void acctMapReplace(char *text);
/* The user database lookup acctMapGet uses (getpwdirtavuser_); tests point
 * it at a scratch account. */
extern struct passwd *(*acctMapGetPw)(const char *user);

/* ---- command text ---- */

/* At most 4095 characters of the record's command; a script framed by two
 * lines ending in "SCRIPT_" gives only the text between them. */
std::string subJobText(const char *command);
/* Newlines become ";", or a blank after a last character "&" or ";" (or at
 * the start); a trailing ";" is dropped. */
std::string subJoinLines(const std::string &text);
/* 0 for an empty command or one that starts with a separator. */
int subCommandFirstWordOk(const char *command);

/* ---- xsendall, iowell and messages ---- */

/* Set while a pack is submitted.  Whether -a named xsend programs is told
 * by additionXsendInfo (batch/tvq.submit/tvq.mcache.h). */
extern int packMode;
/* Counts pack calls: what a pack learns once about the site (which site
 * programs are installed, the directory, the environment text) holds for
 * the call it was learnt in only. */
extern unsigned subPackRun;

/* 1 when xsendall must run for the record (post non-zero: the run after
 * the request); may store the configured methods under key 1060. */
int needInvokeXsendall(struct submit *req, int post);
/* Environment of the post-submission run of xsendall. */
void makeCleanToRunXpostsend(const char *jobIdText, const char *queue);
/* A listening TCP socket for an interactive job; its port (host order) in
 * *port when port is not null.  -1 with tvqerrno TVQE_TQ_CALL. */
int createSocketWithNewPort(uint16_t *port);
/* Replaces the process by iowell serving the socket; never returns. */
[[noreturn]] void startIowell(struct submit *req, int sock, int64_t jobId);
/* "Job <id> is submitted to ..." and the notes that follow it. */
void postSubMsg(struct submit *req, int64_t jobId, struct submitReply *reply);
/* Why postSubMsg could not write a job ID line (an errno value), 0 while
 * none failed.  The stream keeps only that a write failed; a command that
 * reports the lost line names the reason from here. */
extern int subJobLineErrno;
void prtBETime_(struct submit *req);

#endif
