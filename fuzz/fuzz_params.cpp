/* A whole tvq.params file through the Parameters section reader: every
 * key's conversion sees arbitrary values, several sections and abandoned
 * ones.  The record of one run is freed by the next read and at exit. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "fuzz/fuzz_util.h"

namespace {

const char *scratchFile() {
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/fuzz_paramsXXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path = tmpl;
    }
    return path.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *fp = fopen(scratchFile(), "w");
    if (!fp) return 0;
    fwrite(data, 1, size, fp);
    fclose(fp);
    tqConf *conf = tq_getconf(scratchFile());
    if (!conf) return 0;
    (void)tvq_readparam(conf);
    tq_freeconf(conf);
    return 0;
}
