/* Stand-ins for the record roads and the counter summary of the listing
 * command; see the header for what replaces them. */
#include "cmd/standin.jlistroads.h"

#include <stdio.h>
#include <stdlib.h>

#include "cmd/jlist.h"

namespace jlRoadStandin {

static int notBuilt(const struct jlistRun *run, const char *what) {
    fprintf(stderr, "%s: %s is not available in this build yet.\n", run->cmd ? run->cmd : "jlist", what);
    return -1;
}

int jlistColumnRoad(struct jlistRun *run) {
    notBuilt(run, "listing job records");
    exit(-1);
}

int jlistClassicRoad(struct jlistRun *run) {
    notBuilt(run, "listing job records");
    exit(-1);
}

void jlistCounterSummary(struct jlistRun *run) {
    notBuilt(run, "the job counter summary");
    exit(-1);
}

/* No field table exists yet, so there is nothing to prepare. */
int init_flexibleoutput(void) {
    return 0;
}

} // namespace jlRoadStandin
