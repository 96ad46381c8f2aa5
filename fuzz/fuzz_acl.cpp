/* The access-control file reader over arbitrary text, then every check
 * over the names it may have loaded; the tables are released after each
 * run, so LeakSanitizer sees what the reader leaves. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.query/tvq.acl.h"

namespace {

const char *scratchFile() {
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/fuzz_aclXXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path = tmpl;
    }
    return path.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *fp = fopen(scratchFile(), "w");
    if (fp == nullptr) return 0;
    fwrite(data, 1, size, fp);
    fclose(fp);
    if (readACLInfo(scratchFile()) == 0) {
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
