/* Calling the master batch daemon. */
#include "batch/tvq.callmaster.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

int hubTries(void) {
    static int tries = -1;
    if (tries < 0) {
        tries = INT_MAX;
        const char *v = getenv("TVQ_NTRIES");
        if (v && *v) {
            char *end = nullptr;
            errno = 0;
            long n = strtol(v, &end, 10);
            if (!*end && !errno && n >= 0 && n <= INT_MAX) tries = (int)n;
        }
    }
    return tries;
}
