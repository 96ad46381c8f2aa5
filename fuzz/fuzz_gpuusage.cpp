/* The GPU usage text of one host, as the master passes it on from the
 * execution host, through the long report's GPU lines, wrapped and
 * unformatted.  The first byte picks the form, the rest is the text. */
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    /* the report goes to a null stream; the fuzzer's own reports do not
     * go through it */
    static FILE *sink = [] {
        FILE *f = fopen("/dev/null", "w");
        if (f) stdout = f;
        return f;
    }();
    (void)sink;
    if (size < 1) return 0;
    std::string text((const char *)data + 1, size - 1);
    text = text.c_str();
    unFormatSig = data[0] & 1;
    cursor = 0;
    double energy = 0;
    prtGPUInfo((data[0] & 2) ? "    " : "", text.c_str(), &energy);
    return 0;
}
