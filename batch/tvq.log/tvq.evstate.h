/* Records of a job's states: its acceptance from another cluster
 * (JOB_ACCEPT, read by readJobAccept), the start acknowledged by the
 * execution host (JOB_START_ACCEPT, SPOKE_JOB_START_ACCEPT) and its
 * execution environment (JOB_EXECUTE).
 *
 * Readers take the body text (after the header) and a zeroed member and
 * return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg) or
 * TVQE_NO_MEM; writers append the body and its newline and return 0 or
 * TVQE_SYS_CALL (also for an absent text the line must carry). */
#ifndef TVQ_EVSTATE_H
#define TVQ_EVSTATE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* dstJobId goes out as its low 32 bits. */
int writeJobAccept(FILE *fp, const struct jobAcceptLog *log);

int writeJobStartAccept(FILE *fp, const struct jobStartAcceptLog *log);
/* Older records: idx 0, both clusters "" and their job IDs 0, and
 * nextStatusNo -1. */
int readJobStartAccept(const char *body, struct jobStartAcceptLog *log);

/* An absent storage entry goes out as "".  Older records: jobPid and idx
 * 0, SLAscaledRunLimit -1, position 0, duration4PreemptBackfill
 * 2147483647, nextStatusNo -1, the texts "" and no storage entries. */
int writeJobExecute(FILE *fp, const struct jobExecuteLog *log);
int readJobExecute(const char *body, struct jobExecuteLog *log);

/* extValue2 goes out as its low 32 bits. */
int writeSpokeJobStartAccept(FILE *fp, const struct spokeJobStartAcceptLog *log);
/* The extension values of a 10.1 record are 0 when missing or unreadable:
 * their absence is no error. */
int readSpokeJobStartAccept(const char *body, struct spokeJobStartAcceptLog *log);

/* Release and deep copy of the members above that own texts; both do
 * nothing and return -1 for any other type (the copy then leaves dst as it
 * was).  The copy returns 0 or TVQE_NO_MEM. */
int freeStateLogRec(struct logRec *rec);
int cpStateLogRec(struct logRec *dst, const struct logRec *src);

#endif
