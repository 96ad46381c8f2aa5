/* Stand-in for the usage printer of the submission command until the help
 * printer of the option parser replaces it (same name, same argument).  It
 * prints no option summary; it only ends the process the way the real one
 * does. */
#include <unistd.h>

#include "batch/tvq.except.h"

void mySubUsage_(void *arg) {
    const int *pair = static_cast<const int *>(arg);
    if (pair && pair[1]) return; /* quiet */
    _exit(255);
}
