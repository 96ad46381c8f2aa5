/* Temporary stand-in for removeLDenvVariables of the identity switching unit
 * (administrators, command paths and identity switching); delete it with its
 * block of standin.identdeps.h when that unit is merged.  It does the work:
 * a root process drops the two dynamic-loader variables. */
#include <stdlib.h>
#include <unistd.h>

#include "base/lib/standin.identdeps.h"

__attribute__((weak)) int removeLDenvVariables(const char **failedName) {
    if (geteuid() != 0) return 0;
    static const char *const names[] = {"LD_LIBRARY_PATH", "LD_PRELOAD"};
    for (const char *name : names) {
        if (unsetenv(name) != 0) {
            if (failedName) *failedName = name;
            return -1;
        }
    }
    return 0;
}
