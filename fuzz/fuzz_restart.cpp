/* The parent's side of the restart transfer: the bytes a child running as
 * the user sends.  The first byte says whether an external message item
 * follows; the rest is the stream, read through a file descriptor. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "batch/tvq.submit/tvq.restart.h"
#include "batch/tvq.submit/tvq.subjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    FILE *f = tmpfile();
    if (f == nullptr) return 0;
    if (size > 1 && fwrite(data + 1, 1, size - 1, f) != size - 1) {
        fclose(f);
        return 0;
    }
    fflush(f);
    lseek(fileno(f), 0, SEEK_SET);
    restartRecord r;
    (void)readRestartReply(fileno(f), &r, data[0] & 1);
    fclose(f);
    free(ed.data);
    ed.data = nullptr;
    ed.len = 0;
    return 0;
}
