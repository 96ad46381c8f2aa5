/* Temporary stand-ins for helpers the submission messages, the query
 * requests and the job affinity reader use from a unit that is not in the
 * tree yet: tvq_jobid2str, tvq_jobidinstr and tvq_str2jobid (the job ID
 * text forms of the batch query client), replaced by the query client's
 * own.  They behave as the real ones.
 * They live in their own namespace so they never clash with the real units
 * at link time; delete this file and standin.subrest.cpp when those land. */
#ifndef TVQ_STANDIN_SUBREST_H
#define TVQ_STANDIN_SUBREST_H

#include <stdint.h>

namespace tvqSrStandin {
char *tvq_jobid2str(int64_t jobId);
char *tvq_jobidinstr(int64_t jobId);
/* "%d" or "%d[%d]" as a 64-bit job ID (index in the high 32 bits); -1 for
 * null, a number below 1 or out of range, or a negative index.  Text
 * after the number or the index is ignored. */
int64_t tvq_str2jobid(const char *text);
} // namespace tvqSrStandin

using tvqSrStandin::tvq_jobid2str;
using tvqSrStandin::tvq_jobidinstr;
using tvqSrStandin::tvq_str2jobid;

#endif
