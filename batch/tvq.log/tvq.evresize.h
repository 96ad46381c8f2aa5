/* Records of a running job that grows or shrinks: the notification
 * (JOB_RESIZE_NOTIFY_START, _ACCEPT, _DONE), a user's request and release
 * (JOB_RESIZE_REQUEST, JOB_RESIZE_RELEASE), a cancellation
 * (JOB_RESIZE_CANCEL) and the resize that took effect (JOB_RESIZE).
 *
 * Readers take the body text and a zeroed member, with the global version
 * set, and return 0, TVQE_EVENT_FORMAT (a malformed field, detail appended to
 * tvqEventErrMsg; a host count that must not be zero is logged instead),
 * TVQE_NO_MEM, or the error of the host run expansion.  Writers append the
 * newest form and the newline: 0, or TVQE_SYS_CALL for a failed write, a null
 * text, an affinity that cannot be turned into text, or a JOB_RESIZE whose
 * hasTrigger is set without its trigger. */
#ifndef TVQ_EVRESIZE_H
#define TVQ_EVRESIZE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int writeJobResizeNotifyStart(FILE *fp, const struct jobResizeNotifyStartLog *log);
int readJobResizeNotifyStart(const char *body, struct jobResizeNotifyStartLog *log);
int writeJobResizeNotifyAccept(FILE *fp, const struct jobResizeNotifyAcceptLog *log);
int readJobResizeNotifyAccept(const char *body, struct jobResizeNotifyAcceptLog *log);
int writeJobResizeNotifyDone(FILE *fp, const struct jobResizeNotifyDoneLog *log);
int readJobResizeNotifyDone(const char *body, struct jobResizeNotifyDoneLog *log);
int writeJobResizeRequest(FILE *fp, const struct jobResizeRequestLog *log);
int readJobResizeRequest(const char *body, struct jobResizeRequestLog *log);
int writeJobResizeRelease(FILE *fp, const struct jobResizeReleaseLog *log);
int readJobResizeRelease(const char *body, struct jobResizeReleaseLog *log);
int writeJobResizeCancel(FILE *fp, const struct jobResizeCancelLog *log);
int readJobResizeCancel(const char *body, struct jobResizeCancelLog *log);
/* A zero numAllocSlots is written as it is, and refused when read. */
int writeJobResize(FILE *fp, const struct jobResizeLog *log);
int readJobResize(const char *body, struct jobResizeLog *log);

void free_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *log);
void free_jobResizeRequestLog(struct jobResizeRequestLog *log);
void free_jobResizeReleaseLog(struct jobResizeReleaseLog *log);
void free_jobResizeCancelLog(struct jobResizeCancelLog *log);
void free_jobResizeLog(struct jobResizeLog *log);
/* Deep copies into a zeroed dst: 0 or TVQE_NO_MEM.  Missing slot names become
 * "". */
int cp_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *dst,
                               const struct jobResizeNotifyStartLog *src);
int cp_jobResizeRequestLog(struct jobResizeRequestLog *dst, const struct jobResizeRequestLog *src);
int cp_jobResizeReleaseLog(struct jobResizeReleaseLog *dst, const struct jobResizeReleaseLog *src);
int cp_jobResizeCancelLog(struct jobResizeCancelLog *dst, const struct jobResizeCancelLog *src);
int cp_jobResizeLog(struct jobResizeLog *dst, const struct jobResizeLog *src);

#endif
