/* Records of jobs started by force, dispatched together, staging their
 * data or forwarded to another cluster: JOB_FORCE, JOB_CHUNK,
 * JOB_DATA_STAGE and JOB_FORWARD.
 *
 * Readers take the body text and a zeroed member, with the global version
 * set, and return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg),
 * TVQE_TQ_CALL (an older JOB_FORCE whose user name could not be looked up),
 * TVQE_NO_MEM, the error of the host run expansion or that of a remote job
 * control record.  Writers append the body and the newline and return 0 or
 * TVQE_SYS_CALL. */
#ifndef TVQ_EVFORCE_H
#define TVQ_EVFORCE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* A forceData longer than EVENT_FORCEDATA_LEN is refused with TVQE_SYS_CALL,
 * as its reader would refuse the line. */
int writeJobForce(FILE *fp, const struct jobForceLog *log);
int readJobForce(const char *body, struct jobForceLog *log);
/* A slot list as long as the execution host list goes out as the count
 * 0, which reads back as a copy of the execution hosts. */
int writeJobChunk(FILE *fp, const struct jobChunkLog *log);
int readJobChunk(const char *body, struct jobChunkLog *log);
/* The hosts, user, sizes and commands go out in state 2 only, the staged
 * files in state 3 only. */
int writeJobDataStage(FILE *fp, const struct jobDataStageLog *log);
int readJobDataStage(const char *body, struct jobDataStageLog *log);
/* The host count is written before cluster and the names after it. */
int writeJobForward(FILE *fp, const struct jobForwardLog *log);
int readJobForward(const char *body, struct jobForwardLog *log);

void free_jobForceLog(struct jobForceLog *log);
void free_jobChunkLog(struct jobChunkLog *log);
void freeJobDataStageLog(struct jobDataStageLog *log);
void free_jobForwardLog(struct jobForwardLog *log);
/* Deep copies into a zeroed dst: 0 or TVQE_NO_MEM. */
int cp_jobForceLog(struct jobForceLog *dst, const struct jobForceLog *src);
int cp_jobForwardLog(struct jobForwardLog *dst, const struct jobForwardLog *src);

#endif
