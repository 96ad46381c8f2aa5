/* Stand-in of cmd/jlist/standin.jlist25deps.h; see there for the unit that
 * replaces it. */
#include "cmd/jlist/standin.jlist25deps.h"

#include <stdio.h>

namespace jl25 {

void printDataStaging(const struct jobInfoEnt *, int) {
    fputs("Data staging information is not available.\n", stdout);
}

} // namespace jl25
