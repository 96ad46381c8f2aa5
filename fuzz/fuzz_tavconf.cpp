/* A whole parameter file read into a key table, as tav.conf is at start-up. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The directory is made once and reused by later inputs; if mkdtemp fails, the path becomes
    // /tmp/tav.conf.
    static std::string path = [] {
        char dir[] = "/tmp/tqfuzz.XXXXXX";
        const char *d = mkdtemp(dir);
        return std::string(d ? d : "/tmp") + "/tav.conf";
    }();
    // Opening with "w" empties the file, so a short input keeps no tail of a longer one.
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == nullptr) return 0;
    fwrite(data, 1, size, fp);
    fclose(fp);
    // The row of nulls ends the table.
    struct config_param table[] = {{"TAV_SERVERDIR", nullptr}, {"TAV_ENVDIR", nullptr},
                                   {"TVQ_HUB_PORT", nullptr},  {"TAV_VUK_PORT", nullptr},
                                   {"TAV_LOGDIR", nullptr},    {nullptr, nullptr}};
    (void)readfileconfenv(table, nullptr, path.c_str(), nullptr);
    // Values start null, so freeing keys that were not found, and the end row, does nothing.
    for (auto &row : table)
        free(row.paramValue);
    return 0;
}
