/* Temporary stand-in; see standin.gpureq.h for the unit that replaces it. */
#include "batch/tvq.require/standin.gpureq.h"

#include <string.h>

#include "base/lib/lib.log.h"

namespace tvqGpuStandin {

void initGpuReq(struct GpuReq *req) {
    if (!req) return;
    // The zeroing has to come first, since it would wipe the values set below. It leaves the text
    // members empty and numUnit at 0.
    memset(req, 0, sizeof *req);
    req->num = req->mps = req->jExclusive = req->aff = req->block = req->gpack = req->glink = req->gvendor =
        -1;
    req->mode = 4;
}

// The result is null whether or not tracing is on; callers must be ready for that.
char *getGpuReqAsString(const struct GpuReq *) {
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: the GPU requirement text is not available in this build",
                  "getGpuReqAsString");
    return nullptr;
}

} // namespace tvqGpuStandin
