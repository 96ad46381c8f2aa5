/* Temporary stand-ins; see standin.subrec.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.subrec.h"

#include "batch/tvq.proto/tvq.error.h"

namespace tvqSrStandin {

int getNetworkReqFromString(const char *, struct networkReq *) {
    return TVQE_BAD_ARG;
}

void freeNetworkReq(struct networkReq *) {}

} // namespace tvqSrStandin
