/* Temporary stand-in named in standin.xsenddeps.h; deleted with it. */
#include "batch/tvq.submit/standin.xsenddeps.h"

namespace tvqXsStandin {

int cpuFrequencyCheck(const char *, int *) {
    return -1;
}

} // namespace tvqXsStandin
