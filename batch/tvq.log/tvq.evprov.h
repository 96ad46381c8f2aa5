/* Provisioning records: JOB_PROVISION_START and JOB_PROVISION_END, which
 * other programs may read and write on their own through the tvq_
 * entry points, and JOB_PROV_HOST with one status per provisioned host.
 * The start record and JOB_PROV_HOST may carry a whole job start body.
 *
 * Readers take the body text (the rest of a line after the event time) and a
 * zeroed member; the caller sets the global version first.  They return 0,
 * TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg), TVQE_NO_MEM, the
 * error of the host run expansion or that of the embedded job start body.
 * Writers append the body and the newline and return 0, TVQE_SYS_CALL (a
 * failed write, a missing request id, or a missing live-migration host when
 * the flags name one) or the error of the job start writer. */
#ifndef TVQ_EVPROV_H
#define TVQ_EVPROV_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int tvq_writeJobProvisionStart(FILE *fp, const struct jobProvisionStartLog *log);
int tvq_writeJobProvisionEnd(FILE *fp, const struct jobProvisionEndLog *log);
int tvq_readJobProvisionStart(const char *body, struct jobProvisionStartLog *log);
int tvq_readJobProvisionEnd(const char *body, struct jobProvisionEndLog *log);

/* What the record reader and writer call for these types.  With a job
 * start body on the line, the live-migration host is the last field,
 * behind that body; without one it follows hasJobStartLog. */
int writeJobProvisionStart(FILE *fp, const struct jobProvisionStartLog *log);
int writeJobProvisionEnd(FILE *fp, const struct jobProvisionEndLog *log);
int readJobProvisionStart(const char *body, struct jobProvisionStartLog *log);
int readJobProvisionEnd(const char *body, struct jobProvisionEndLog *log);
/* The host names are written and read as they are, without runs, so
 * that the statuses that follow stay one per name. */
int writeJobProvHostLog(FILE *fp, const struct jobProvHostLog *log);
int readJobProvHostLog(const char *body, struct jobProvHostLog *log);

void free_jobProvisionStartLog(struct jobProvisionStartLog *log);
void free_jobProvisionEndLog(struct jobProvisionEndLog *log);
void free_jobProvHostLog(struct jobProvHostLog *log);

#endif
