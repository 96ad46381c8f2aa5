/* The access-control file reader over arbitrary text, then every check
 * over the names it may have loaded; the tables are released after each
 * run, so LeakSanitizer sees what the reader leaves. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.query/tvq.acl.h"
#include "fuzz/fuzz_util.h"

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = tqfuzz::writeScratch(data, size);
    if (path == nullptr) return 0;
    if (readACLInfo(path) == 0) {
        const char *names[] = {"a", "b", "g", "q", "x", ""};
        for (const char *owner : names)
            for (const char *group : names) {
                aclJobInfo job = {owner, group, "q"};
                for (const char *user : names)
                    for (int kind = 0; kind < 6; kind++)
                        aclCheckJobEvent(&job, user, kind, 7);
            }
    }
    cleanupACL();
    return 0;
}
