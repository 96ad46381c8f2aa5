/* Usage field groups that the finish and status records share: the
 * nineteen-number usage block, per-host usage entries with their further
 * key and value figures, and the GPU usage of a job per host, each read,
 * written, copied and released in one place. */
#ifndef TVQ_EVUSAGE_INT_H
#define TVQ_EVUSAGE_INT_H

#include <string>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.rusage.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.jobrec.h"

namespace tvqlog {

/* Longest host name of a per-host usage entry. */
constexpr size_t kHostNameMax = EVSTART_HOST_LEN - 1;

/* The nineteen numbers of a usage block. */
bool tavUsage(Body &b, struct tavRusage *ru);
void putTavUsage(Out &o, const struct tavRusage *ru);

/* Appends one figure with copies of key and value; false when memory runs
 * out (the set stays as it was). */
bool addParam(PKVP *p, const char *key, const std::string &value, int flags);

/* The per-host usage names its host unquoted, so a name the reader would
 * split or run into the next field cannot go out. */
bool plainHostName(const char *h);

/* A host's GPU usage goes into its per-host usage entry as one more
 * figure, HOST_GPU_USAGE with the value of its first pair; nothing for an
 * entry without pairs or a host without an entry.  False when memory runs
 * out. */
bool noteGpuUsage(int numHosts, struct hRusage *hosts, const GPURusage *g, int flags);

/* n GPU entries (quoted host, pair count, quoted pairs), the count read
 * and checked by the caller, each also noted in the host entries as
 * above.  *num follows the entries read. */
bool gpuList(Body &b, int n, int *num, GPURusage **list, int numHosts, struct hRusage *hosts, int flags);
void putGpuList(Out &o, int num, const GPURusage *list);
void freeGpuList(int *num, GPURusage **list);

/* Entries of a usage set as they were. */
void copyHostUsage(DeepCopy &c, struct hRusage **dst, int *num, const struct hRusage *src, int srcNum);
void copyGpuList(DeepCopy &c, GPURusage **dst, int *num, const GPURusage *src, int srcNum);

} // namespace tvqlog

#endif
