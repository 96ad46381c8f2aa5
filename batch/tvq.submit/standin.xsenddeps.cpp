/* Temporary stand-ins named in standin.xsenddeps.h; deleted with it. */
#include "batch/tvq.submit/standin.xsenddeps.h"

#include "batch/tvq.proto/tvq.error.h"

namespace tvqXsStandin {

int getGpuReqFromString(const char *, struct gpuReqStandin *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int parseStageReq(const char *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int getNetworkReqFromString(const char *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int cpuFrequencyCheck(const char *, int *) {
    return -1;
}

} // namespace tvqXsStandin
