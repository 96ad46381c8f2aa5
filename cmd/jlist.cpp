/*
 * Initialises the environment, then reports that listing is unavailable; both outcomes return 1.
 */
#include <stdio.h>

#include "base/lib/keplib.h"

int main(int, char **) {
    if (initenv_(NULL, NULL) < 0) {
        fprintf(stderr, "jlist: %s\n", tq_sysmsg());
        return 1;
    }
    fprintf(stderr, "jlist: job listing is not available in this build yet\n");
    return 1;
}
