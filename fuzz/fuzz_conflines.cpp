/* The configuration line reader (continuations, comments, quoting) and the
 * key=value splitter, over an in-memory file. */
#include <stdio.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.lines.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    int confFormat = data[0] & 1;
    FILE *fp = fmemopen((void *)(data + 1), size - 1, "r");
    if (fp == nullptr) return 0;
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(fp, &lineNum, confFormat)) != nullptr) {
        char *key, *value;
        (void)parseLine(line, &key, &value);
    }
    fclose(fp);
    return 0;
}
