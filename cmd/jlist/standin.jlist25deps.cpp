/* Stand-ins of cmd/jlist/standin.jlist25deps.h; see there for the units that
 * replace each part. */
#include "cmd/jlist/standin.jlist25deps.h"

#include <stdio.h>

namespace jl25 {

void prtLine(const char *text) {
    fputs(text, stdout);
}

void printDataStaging(const struct jobInfoEnt *, int) {
    fputs("Data staging information is not available.\n", stdout);
}

} // namespace jl25
