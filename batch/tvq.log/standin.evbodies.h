/* Temporary stand-ins for the body readers and writers of the record
 * types whose bodies are not built yet.
 *
 * A checkpoint log may hold an external message after a job's
 * submission; restarting the job needs only the leading fields of that
 * body, so its stand-in decodes those fields and leaves every later field
 * of the line unread and zero.  Every other type without a reader is
 * refused with tvqerrno 45 and a detail that says so, and every type
 * without a writer is refused the same way: no record is made up.  This
 * file goes away as the real readers and writers land. */
#ifndef TVQ_STANDIN_EVBODIES_H
#define TVQ_STANDIN_EVBODIES_H

#include "batch/tvq.log/tvq.evrec.h"

/* jobId, idx, msgIdx, userId, dataSize, postTime, dataStatus and desc. */
int standinReadJobExternalMsg(const char *body, struct jobExternalMsgLog *log);
/* The refusal of a type whose body has no reader yet: 45. */
int standinUnreadBody(int type);
/* The refusal of a type whose body has no writer yet: 45, and the record
 * writer writes nothing of the line. */
int standinUnwrittenBody(int type);

#endif
