/* Stand-ins of cmd/jlist/standin.jlist25deps.h and of the reason texts; see there
 * for the units that replace each part. */
#include "cmd/jlist/standin.jlist25deps.h"

#include <stdio.h>

#include "cmd/jlist/jlist.display.h"

namespace jl25 {

void prtLine(const char *text) {
    fputs(text, stdout);
}

void printDataStaging(const struct jobInfoEnt *, int) {
    fputs("Data staging information is not available.\n", stdout);
}

} // namespace jl25

const char *jlistPendReasonText(int, const struct jobInfoEnt *, struct jobInfoHead *, int) {
    return " Pending reasons are not available.\n";
}

const char *jlistSuspReasonText(const struct jobInfoEnt *) {
    return " Suspending reasons are not available.\n";
}
