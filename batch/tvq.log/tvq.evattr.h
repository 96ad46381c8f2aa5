/* Reservation and host attribute records: EVENT_ADRSV_FINISH (a
 * reservation that ended), ATTR_CREATE and ATTR_DELETE (one attribute
 * entry) and ATTR_INFO (an attribute with its users).
 *
 * Readers take the body text and a zeroed member, with the global version
 * set, and return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg) or
 * TVQE_NO_MEM; writers append the body and the newline and return 0 or
 * TVQE_SYS_CALL. */
#ifndef TVQ_EVATTR_H
#define TVQ_EVATTR_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* rsvReqTime and duration go out as their low 32 bits; TVQE_SYS_CALL without a
 * file, writing nothing. */
int writeRsvFinish(FILE *fp, const struct rsvFinishLog *log);
/* TVQE_SYS_CALL for an absent text or member.  Records before 9.13 get
 * rsvUnit "" and users a copy of name. */
int readRsvFinish(const char *body, struct rsvFinishLog *log);

/* ATTR_CREATE and ATTR_DELETE.  A count above 0 without its array cannot
 * be written (TVQE_SYS_CALL): the line would promise names it lacks. */
int logAttrInfoEntry(FILE *fp, const struct attrInfoEntry *entry);
int readAttrInfoEntry(const char *body, struct attrInfoEntry *entry);

int writeAttrInfoLog(FILE *fp, const struct attrInfoLog *log);
int readAttrInfoLog(const char *body, struct attrInfoLog *log);

void freeAttrInfoEntry(struct attrInfoEntry *entry);
void freeAttrInfoLog(struct attrInfoLog *log);

/* A new record owned by the caller holding a copy of rec as a
 * reservation-finished record, whatever its type; missing texts become
 * "".  Null for a null record or when storage runs out. */
struct logRec *tvq_dupRsvEventRec(struct logRec *rec);
/* Releases a record of type EVENT_ADRSV_FINISH and frees it; any other
 * record is left alone. */
void tvq_freeRsvEventRec(struct logRec *rec);

#endif
