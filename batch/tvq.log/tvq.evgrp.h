/* Records of jobs that move between clusters and of job groups: the
 * remote job control results embedded in other records (old form with
 * 64-bit job IDs, new form with array index ranges), JOB_ACCEPTACK,
 * JOB_STAT_ACK, GRP_ADD and GRP_MOD.
 *
 * Readers return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg) or
 * TVQE_NO_MEM; writers append their fields (the record writers also the
 * newline) and return 0 or TVQE_SYS_CALL.  A null text in a written field
 * fails with TVQE_SYS_CALL. */
#ifndef TVQ_EVGRP_H
#define TVQ_EVGRP_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* One remote job control record at the current place of a line. */
int writeRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord *rec);
int writeNewRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord2 *rec);
/* Read one record at *cursor into a zeroed rec and move *cursor past it.
 * On a failure rec holds what was read (release it with its free). */
int readRmtJobCtrlRecordFromLine(const char **cursor, struct rmtJobCtrlRecord *rec);
int readNewRmtJobCtrlRecordFromLine(const char **cursor, struct rmtJobCtrlRecord2 *rec);

int writeJobAcceptAck(FILE *fp, const struct jobAcceptAckLog *log);
int readJobAcceptAck(const char *body, struct jobAcceptAckLog *log);
int writeStatusAck(FILE *fp, const struct statusAckLog *log);
int readStatusAck(const char *body, struct statusAckLog *log);

/* GRP_ADD and GRP_MOD.  GRP_MOD carries extraInt2 and new_owner_name when
 * delOptions has TVQ_JGRP_NEW_OWNER and the record is at least 10.1 (the
 * global version, which tvq_puteventrec sets from the record). */
#define TVQ_JGRP_NEW_OWNER 0x4
int writeJgrpNew(FILE *fp, const struct jgrpNewLog *log);
int writeJgrpMod(FILE *fp, const struct jgrpNewLog *log);
int readJgrpNew(const char *body, struct jgrpNewLog *log);
int readJgrpMod(const char *body, struct jgrpNewLog *log);
void freeJgrpLog(struct jgrpNewLog *log);

#endif
