/*
 * Sets up the environment, then reports that submission is unavailable and returns 1.
 */
#include <stdio.h>

#include "base/lib/keplib.h"

int main(int, char **) {
    if (initenv_(NULL, NULL) < 0) {
        fprintf(stderr, "jsend: %s\n", tq_sysmsg());
        return 1;
    }
    fprintf(stderr, "jsend: job submission is not available in this build yet\n");
    return 1;
}
