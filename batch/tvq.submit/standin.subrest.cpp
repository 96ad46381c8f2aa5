/* Temporary stand-in; see standin.subrest.h for the unit that replaces
 * it. */
#include "batch/tvq.submit/standin.subrest.h"

namespace tvqSrStandin {

int getGpuVendorByStr(const char *) {
    return -1;
}

} // namespace tvqSrStandin
