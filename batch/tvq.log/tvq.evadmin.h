/* Administration records: QUEUE_CTRL, HOST_CTRL, EVENT_HGHOST_CTRL,
 * HUB_START, HUB_DIE, LOAD_INDEX, UNFULFILL, the calendar records
 * (CAL_NEW, CAL_MODIFY, CAL_DELETE, CAL_UNDELETE), HOST_POWER_STATUS,
 * HOST_CLOSURE_LOCK_ID_CTRL and CPUPROFILE_STATUS.
 *
 * Readers take the body text and a zeroed member, with the global version
 * set, and return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg; a
 * text over its inline array or empty where one is required is a bad field),
 * TVQE_TQ_CALL (an older record whose user name could not be looked up) or
 * TVQE_NO_MEM.  Writers append the newest form and the newline: 0 or
 * TVQE_SYS_CALL. */
#ifndef TVQ_EVADMIN_H
#define TVQ_EVADMIN_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int writeQueueCtrl(FILE *fp, const struct queueCtrlLog *log);
int readQueueCtrl(const char *body, struct queueCtrlLog *log);
int writeHostCtrl(FILE *fp, const struct hostCtrlLog *log);
int readHostCtrl(const char *body, struct hostCtrlLog *log);
int writeHgHostCtrl(FILE *fp, const struct hgHostCtrlLog *log);
int readHgHostCtrl(const char *body, struct hgHostCtrlLog *log);
int writeHubStart(FILE *fp, const struct hubStartLog *log);
int readHubStart(const char *body, struct hubStartLog *log);
int writeHubDie(FILE *fp, const struct hubDieLog *log);
int readHubDie(const char *body, struct hubDieLog *log);
int writeLoadIndex(FILE *fp, const struct loadIndexLog *log);
int readLoadIndex(const char *body, struct loadIndexLog *log);
/* chkPeriod goes out as its low 32 bits. */
int writeUnfulfill(FILE *fp, const struct unfulfillLog *log);
int readUnfulfill(const char *body, struct unfulfillLog *log);
/* The four calendar types. */
int writeCalendar(FILE *fp, const struct calendarLog *log);
int readCalendar(const char *body, struct calendarLog *log);
/* The hosts go out as a host list, compressed when the writers' option
 * mask asks for it; the reader keeps run entries as they are. */
int writeHostPowerStatusLog(FILE *fp, const struct hostPowerStatusLog *log);
int readHostPowerStatusLog(const char *body, struct hostPowerStatusLog *log);
int writeHclosureLockIdCtrl(FILE *fp, const struct host_closure_lock_id_log *log);
int readHclosureLockIdCtrl(const char *body, struct host_closure_lock_id_log *log);
/* One number after the partition stands for slots required and
 * allocated, with none lent or borrowed. */
int writeCpuProfile(FILE *fp, const struct cpuProfileLog *log);
int readCpuProfile(const char *body, struct cpuProfileLog *log);

void free_loadIndexLog(struct loadIndexLog *log);
void free_calendarLog(struct calendarLog *log);
/* Also sets the host count to 0. */
void free_hostPowerStatusLog(struct hostPowerStatusLog *log);
/* What the member owns, not the member. */
void free_host_closure_lock_id_fields(struct host_closure_lock_id_log *log);
/* For a member allocated on its own: its lock IDs, then the member. */
void free_host_closure_lock_id_log(struct host_closure_lock_id_log *log);
/* Deep copy into a zeroed dst: 0 or TVQE_NO_MEM. */
int cp_loadIndexLog(struct loadIndexLog *dst, const struct loadIndexLog *src);

#endif
