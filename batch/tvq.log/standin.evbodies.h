/* Temporary stand-ins for the body readers and writers of the record
 * types whose bodies are not built yet.
 *
 * A type without a reader is refused with tvqerrno 45 and a detail that
 * says so, and a type without a writer is refused the same way: no record
 * is made up.  This file goes away as the real readers and writers land. */
#ifndef TVQ_STANDIN_EVBODIES_H
#define TVQ_STANDIN_EVBODIES_H

#include "batch/tvq.log/tvq.evrec.h"

/* The refusal of a type whose body has no reader yet: 45. */
int standinUnreadBody(int type);
/* The refusal of a type whose body has no writer yet: 45, and the record
 * writer writes nothing of the line. */
int standinUnwrittenBody(int type);

#endif
