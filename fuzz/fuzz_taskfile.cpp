/* The task file reader over a file of arbitrary text, with and without the
 * lists of deletions. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/lib/lib.tasklist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    char path[] = "/tmp/fuzz_taskfile.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 0;
    bool ok = write(fd, data + 1, size - 1) == (ssize_t)(size - 1);
    close(fd);
    if (ok) {
        hTab lists[4];
        for (hTab &t : lists)
            h_initTab_(&t, 11);
        int keep = data[0] & 1;
        readtaskfile_(path, &lists[0], &lists[1], &lists[2], &lists[3], keep);
        char **out = nullptr;
        listtask_(&out, &lists[3], 1);
        for (hTab &t : lists)
            h_freeTab_(&t, nullptr);
    }
    unlink(path);
    return 0;
}
