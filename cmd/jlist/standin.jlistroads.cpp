/* Stand-in for the counter summary of the listing command; see the header
 * for what replaces it. */
#include "cmd/jlist/standin.jlistroads.h"

#include <stdio.h>
#include <stdlib.h>

#include "cmd/jlist/jlist.h"

namespace jlRoadStandin {

void jlistCounterSummary(struct jlistRun *run) {
    fprintf(stderr, "%s: the job counter summary is not available in this build yet.\n",
            run->cmd ? run->cmd : "jlist");
    exit(-1);
}

} // namespace jlRoadStandin
