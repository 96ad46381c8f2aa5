/* The body table of the control, message, administration, reservation,
 * attribute, resize, provisioning and job movement records: for each of
 * their types the reader, the writer, the release and how a record of it
 * is copied.  The record reader, writer, release and copy hand these
 * types over here. */
#ifndef TVQ_EVTABLE_H
#define TVQ_EVTABLE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* Parses body into rec's member by rec->type; the result (0 or an error
 * number).  A type without a row here is refused with TVQE_UNKNOWN_EVENT and
 * a detail. */
int readTableBody(const char *body, struct logRec *rec);

/* The writer of a type's body, or null for a type without a row.  A
 * writer may change the member it is given (JOB_EXT_MSG clears its
 * notification bit). */
typedef int (*EventBodyWriter)(FILE *fp, union eventLog *member);
EventBodyWriter tableBodyWriter(int type);

/* Releases rec's member; -1 (nothing done) for a type without a row. */
int freeTableLogRec(struct logRec *rec);
/* Copies src into the zeroed dst: 0, TVQE_NO_MEM when storage runs out (also
 * tvqerrno), -1 for a type that is not copied or has no row (dst is then
 * left as it was). */
int cpTableLogRec(struct logRec *dst, const struct logRec *src);

#endif
