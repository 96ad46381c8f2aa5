/* Messages posted to jobs and the occupation of hosts of other clusters:
 * JOB_MSG and JOB_MSG_ACK (one body), JOB_EXT_MSG, JOB_ATTA_DATA,
 * JOB_OCCUPY_REQ and JOB_VACATED.
 *
 * Readers take the body text and a zeroed member, with the global version
 * set, and return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg),
 * TVQE_TQ_CALL (an older record whose user name could not be looked up) or
 * TVQE_NO_MEM.  Writers append the newest form of the body and its newline
 * and return 0 or TVQE_SYS_CALL. */
#ifndef TVQ_EVMSG_H
#define TVQ_EVMSG_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int writeJobMsg(FILE *fp, const struct jobMsgLog *log);
int readJobMsg(const char *body, struct jobMsgLog *log);
int readJobMsgAck(const char *body, struct jobMsgLog *log);

/* When options has TVQ_EXTMSG_NOTIFY, notify_level follows on the line
 * and the bit is then cleared in log (the line keeps it), so writing the
 * same member again leaves the level out. */
int writeJobExternalMsg(FILE *fp, struct jobExternalMsgLog *log);
int readJobExternalMsg(const char *body, struct jobExternalMsgLog *log);

int writeJobAttaData(FILE *fp, const struct jobAttaDataLog *log);
int readJobAttaData(const char *body, struct jobAttaDataLog *log);

/* Writes the requests of the queue in order; TVQE_HUB_INTERNAL when the
 * queue does not hold numOccupyRequests of them (after those it holds are
 * on the line), TVQE_SYS_CALL also for a cluster or host name that is
 * empty or holds a blank, which would break the line. */
int writeJobOccupyReq(FILE *fp, const struct jobOccupyReqLog *log);
/* A reader that fails part way leaves the requests read so far in the
 * queue. */
int readJobOccupyReq(const char *body, struct jobOccupyReqLog *log);

int writeJobVacated(FILE *fp, const struct jobVacatedLog *log);
int readJobVacated(const char *body, struct jobVacatedLog *log);

/* The queue functions of the occupation requests.  Mode 0 compares the
 * job ID that key points to (an int64_t) with execJid, mode 1 the text
 * key with execCluster; 0 when equal, else non-zero (1 without a record
 * and for any other mode). */
int occupyReqCompare(void *key, void *record, int mode);
/* Releases the record's cluster, hosts and the record itself. */
void occupyReqDestroy(void *record);

void free_jobMsgLog(struct jobMsgLog *log);
void free_jobExternalMsgLog(struct jobExternalMsgLog *log);
void free_jobAttaDataLog(struct jobAttaDataLog *log);
void free_jobOccupyReqLog(struct jobOccupyReqLog *log);
/* Deep copies into a zeroed dst: 0 or TVQE_NO_MEM. */
int cp_jobMsgLog(struct jobMsgLog *dst, const struct jobMsgLog *src);
int cp_jobExternalMsgLog(struct jobExternalMsgLog *dst, const struct jobExternalMsgLog *src);
int cp_jobAttaDataLog(struct jobAttaDataLog *dst, const struct jobAttaDataLog *src);
int cp_jobOccupyReqLog(struct jobOccupyReqLog *dst, const struct jobOccupyReqLog *src);

#endif
