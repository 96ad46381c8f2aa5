/* Temporary stand-ins for helpers the job file and the submission messages
 * use from units that are not in the tree yet:
 *  - getGpuVendorByStr (job requirement features): replaced by the GPU
 *    requirement unit; this one knows no vendor and answers -1;
 *  - tvq_jobid2str and tvq_jobidinstr (batch query client): replaced by the
 *    query client's own.
 * They live in their own namespace so they never clash with the real units
 * at link time; delete this file and standin.subrest.cpp when those land. */
#ifndef TVQ_STANDIN_SUBREST_H
#define TVQ_STANDIN_SUBREST_H

#include <stdint.h>

namespace tvqSrStandin {
int getGpuVendorByStr(const char *name);
char *tvq_jobid2str(int64_t jobId);
char *tvq_jobidinstr(int64_t jobId);
} // namespace tvqSrStandin

using tvqSrStandin::getGpuVendorByStr;
using tvqSrStandin::tvq_jobid2str;
using tvqSrStandin::tvq_jobidinstr;

#endif
