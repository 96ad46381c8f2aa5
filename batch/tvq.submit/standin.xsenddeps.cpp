/* Temporary stand-ins named in standin.xsenddeps.h; deleted with it. */
#include "batch/tvq.submit/standin.xsenddeps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqXsStandin {

int getAskedHosts_(const char *, char ***, int *, int *, int) {
    tqerrno = TQE_BAD_ARGS;
    return -1;
}

int getAskedHosts2_(const char *, char ***, int *, int *, int) {
    tqerrno = TQE_BAD_ARGS;
    return -1;
}

int getAskedClusters_(const char *, char ***, int *) {
    tqerrno = TQE_BAD_ARGS;
    return -1;
}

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
