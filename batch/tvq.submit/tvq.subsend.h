/* One job submission from the filled submit record to the job ID: the
 * public entry, the retries after transport errors, the run from record to
 * request and reply, the exchange with the master batch daemon, the work
 * done as the submitting user and the post-submission run of xsendall.
 *
 * Job IDs are 64-bit everywhere on this road: a job number at or above
 * 2^31 (or an array index in the high half) comes back whole, never cut
 * to 32 bits nor mistaken for a failure. */
#ifndef TVQ_SUBSEND_H
#define TVQ_SUBSEND_H

#include <stdint.h>
#include <string>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"

struct submitReq;
struct submitReply;

/* Submits one job.  The caller's record is the same afterwards, except
 * that key 1076 may have been added to its extension list.  The job ID
 * (> 0); 0 when the daemon answered job ID 0 (tvqerrno TVQE_PROTOCOL); -1 with
 * tvqerrno set; other negative values only from a failing requirement
 * splitter under TVQ_JSEND_REJECT_COMMA.  An accepted interactive or
 * wait-for-completion job does not return: the process becomes iowell. */
int64_t tvq_submit(struct submit *req, struct submitReply *reply);
/* tvq_submit2 with the master-name cache and the TVQ_JSEND_ERR_RETRY /
 * TVQ_JSEND_XDR_RETRY retries; copyMode 1 when req is a private copy. */
int64_t tvq_submit_withretry(struct submit *req, struct submitReply *reply, int copyMode);
/* One submission attempt: the job ID, 0 (tvqerrno TVQE_PROTOCOL) or -1. */
int64_t tvq_submit2(struct submit *req, struct submitReply *reply, int copyMode);

/* The ticket a request forwards: with TVQ_KRB_TGT_FWD or
 * TAV_FORWARD_USER_TGT "y", the user's ticket-granting ticket from the
 * Kerberos libraries of TVQ_KRB_LIB_PATH; otherwise, or when the libraries
 * or the ticket cannot be had (logged), none, and the submission goes on
 * without it.  The caller frees tgt->data. */
void getUserTGT(struct lenData *tgt);

/* One exchange of a finished request (request code 1).  The reply's queue
 * points at the codec's storage; badJobName is a new string the caller frees.
 * The job ID; 0 with tvqerrno TVQE_PROTOCOL; -1 with tvqerrno set (a refusal
 * still fills the reply). */
int64_t send_batch(struct submitReq *req, struct submitReply *reply, struct tavAuth *auth);

/* The work that must be done as the submitting user: the submission
 * directory into req->cwd (a buffer of TVQ_SUB_CWD_LEN bytes) and a new
 * copy into req->subcwd, the xsend run into ed, the account map into
 * useracctmap.  Done in a child that drops to the real user when xsend
 * programs are to run or the effective user is another.  0; -1 with
 * tvqerrno (and tqerrno, errno) set, the child's when it failed. */
#define TVQ_SUB_CWD_LEN 4096
int getUserInfo(struct submitReq *req, struct submit *sub);
/* The parent's side of the child's answer on fd: status blocks (four 32-bit
 * integers: failed flag, errno, tqerrno, tvqerrno) and counted texts (a
 * 32-bit length, then the bytes): the directory, with xsend the xsend output,
 * then the account map.  A length beyond its destination's room
 * (TVQ_SUB_CWD_LEN for the directory) or negative is refused as a failed
 * read.  0; -1 with tvqerrno (the child's on its report, TVQE_SYS_CALL for a
 * short or refused read, TVQE_NO_MEM) and errno set. */
int readUserInfoReply(int fd, struct submitReq *req, int xsend);
/* The post-submission run of xsendall (environment already set by
 * makeCleanToRunXpostsend).  0; -1 when the run failed or sub is null. */
int runXpostsend(struct submit *sub);
/* The directory the last getUserInfo found (pack jobs reuse it). */
extern char subSavedCwd[TVQ_SUB_CWD_LEN];

/* ---- steps the single and the pack submission share ---- */
/* Removes the newlines that must not reach the daemon from the record's
 * texts; a pack job (pack 1) keeps those of networkReq, jobDescription
 * and askedClusters. */
void subStripRecord(struct submit *s, int pack);
/* The post-submission run of one job (jobId -1 for a failed one); a
 * failure is logged at the warning level as fn's: with the error numbers,
 * or, when request names the request that ran it, as "fn: runXpostsend()
 * failed, request.". */
void subPostRun(struct submit *sub, int64_t jobId, const char *queue, const char *fn,
                const char *request = nullptr);
/* Removes a spooled file (its spool directory) as the real user on the
 * host that holds it, whose name goes to *host when asked; false when it
 * stays. */
bool subRemoveSpooled(const char *path, std::string *host = nullptr);
/* TVQ_SUCCESS_EXIT_VALUES of the environment, when set: at most 511
 * characters ("<value>: TVQ_SUCCESS_EXIT_VALUES is too long" on standard
 * error otherwise) and accepted by checkSuccessEValues.  0 or -1. */
int subCheckSuccessExitValues(void);

/* ---- the TVQ_JSEND_ERR_RETRY policy ---- */
#define TVQ_RETRY_ALL 154
#define TVQ_RETRY_DEFAULT 5
#define TVQ_RETRY_MAX 50
#define TVQ_RETRY_PAUSE 3
/* Parses the value: the number of retries into *retries and the
 * blank-separated list of error numbers (caller frees; null without a
 * valid type).  0; -1 with tvqerrno TVQE_NO_MEM. */
int getRetryTimesAndTypes(const char *value, int *retries, char **types);
/* 1 when errnum is in the list (or the list holds 154), else 0. */
int isRetryErrorType(const char *types, int errnum);

#endif
