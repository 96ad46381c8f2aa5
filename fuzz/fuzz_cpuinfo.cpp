/* The processor description reader over arbitrary text. */
#include <stdint.h>
#include <stdio.h>

#include "batch/tvq.query/tvq.energy.int.h"

// Hands the input to parseCpuInfo_ as a read-only in-memory stream; empty input returns before a
// stream is made.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    FILE *fp = fmemopen((void *)data, size, "r");
    if (!fp) return 0;
    hwCpuInfo info;
    parseCpuInfo_(fp, &info);
    fclose(fp);
    return 0;
}
