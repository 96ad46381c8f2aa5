/* Job control records: JOB_SIGNAL and the action that followed it
 * (JOB_SIGACT), MIG, JOB_REQUEUE, CHKPNT, JOB_SWITCH, JOB_SWITCH2 (a range
 * of array elements, at least one) and JOB_MOVE.
 *
 * Readers take the body text (after the header) and a zeroed member, with the
 * global version set, and return 0, TVQE_EVENT_FORMAT (detail appended to
 * tvqEventErrMsg), TVQE_TQ_CALL (an older record whose user name could not be
 * looked up from its user ID) or TVQE_NO_MEM.  Writers append the newest form
 * of the body and its newline and return 0, TVQE_SYS_CALL (a failed write or
 * a null text), or the error of an embedded range or remote job control
 * record.  Periods go out as their low 32 bits. */
#ifndef TVQ_EVCTRL_H
#define TVQ_EVCTRL_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int writeJobSignal(FILE *fp, const struct signalLog *log);
int writeJobSigAct(FILE *fp, const struct sigactLog *log);
int writeMig(FILE *fp, const struct migJobLog *log);
int writeJobRequeue(FILE *fp, const struct jobRequeueLog *log);
int writeChkpnt(FILE *fp, const struct chkpntLog *log);
int writeJobSwitch(FILE *fp, const struct jobSwitchLog *log);
int writeJobSwitch2(FILE *fp, const struct jobSwitch2Log *log);
int writeJobMove(FILE *fp, const struct jobMoveLog *log);

int readJobSignal(const char *body, struct signalLog *log);
int readJobSigAct(const char *body, struct sigactLog *log);
int readMig(const char *body, struct migJobLog *log);
int readJobRequeue(const char *body, struct jobRequeueLog *log);
int readChkpnt(const char *body, struct chkpntLog *log);
int readJobSwitch(const char *body, struct jobSwitchLog *log);
int readJobSwitch2(const char *body, struct jobSwitch2Log *log);
int readJobMove(const char *body, struct jobMoveLog *log);

/* Release what a member owns, leaving null pointers and zero counts; a
 * null member is passed over. */
void free_signalLog(struct signalLog *log);
void free_sigactLog(struct sigactLog *log);
void free_migJobLog(struct migJobLog *log);
void free_chkpntLog(struct chkpntLog *log);
void free_jobSwitchLog(struct jobSwitchLog *log);
void free_jobSwitch2Log(struct jobSwitch2Log *log);
void free_jobMoveLog(struct jobMoveLog *log);

/* Deep copies into a zeroed dst: 0, or TVQE_NO_MEM when storage runs out (what
 * was copied is dst's to release). */
int cp_signalLog(struct signalLog *dst, const struct signalLog *src);
int cp_sigactLog(struct sigactLog *dst, const struct sigactLog *src);
int cp_migJobLog(struct migJobLog *dst, const struct migJobLog *src);
int cp_chkpntLog(struct chkpntLog *dst, const struct chkpntLog *src);
int cp_jobSwitchLog(struct jobSwitchLog *dst, const struct jobSwitchLog *src);
int cp_jobSwitch2Log(struct jobSwitch2Log *dst, const struct jobSwitch2Log *src);
int cp_jobMoveLog(struct jobMoveLog *dst, const struct jobMoveLog *src);

#endif
