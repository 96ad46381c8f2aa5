/* Copies and releases of the pending reason record of a job, and the
 * release of two reply pieces of the job queries. */
#ifndef TVQ_PENDSUM_H
#define TVQ_PENDSUM_H

#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* Fills dst (allocated by the caller) with a deep copy of src.  0; -1
 * for a NULL argument, or after releasing dst when memory runs out. */
int copyReasonInfo(struct pendingReasonInfo *dst, const struct pendingReasonInfo *src);
/* Releases a copied record: every entry's index list, the entries, the
 * cached text and the record.  NULL does nothing. */
void freeReasonInfo(struct pendingReasonInfo *info);

/* Frees every entry's text and the entry list of a string table. */
void freeStrTabInfo(StrRefTable *table);

/* One loan entry of a reply: a text, then figures this library does not
 * read. */
struct jobLoanData {
    char *name;
    int figures[4];
};
/* Frees and clears the text of each of the count entries; the list stays
 * the caller's. */
void freeJobLoanData(int count, struct jobLoanData *list);

#endif
