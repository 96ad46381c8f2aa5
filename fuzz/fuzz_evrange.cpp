/* The event-log reader over a byte range of a file, as the per-job search
 * reads the stretch of an event file an index points at.  The first byte
 * picks the buffer size (bits 0-1: the default, 1, 7 or 64 bytes, so that
 * lines cross refills), the next two the start and end offsets (end 0: to
 * the end of the file); the rest is the file.  Records are read until the
 * range or the file ends, with and without a copy of each raw line. */
#include <stdlib.h>

#include <string>

#include "base/lib/lib.region.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"
#include "fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    static const int sizes[] = {0, 1, 7, 64};
    int bufsize = sizes[data[0] & 3];
    bool raw = (data[0] & 4) != 0;
    int64_t start = data[1], end = data[2] ? data[1] + data[2] : 0;
    std::string path = tqfuzz::putFile("tvq.events", data + 3, size - 3);
    if (path.empty()) return 0;
    struct filehandler *fh = _openfile_(path.c_str(), "r", bufsize, start, end);
    if (fh == nullptr) return 0;
    int lineNum = 0;
    for (size_t i = 0; i <= size; i++) {
        char *copy = nullptr;
        struct logRec *rec = tvq_geteventrecordEx2(fh, &lineNum, raw ? &copy : nullptr);
        int err = tvqerrno;
        free(copy);
        if (rec == nullptr && (err == TVQE_EOF || err == TVQE_READ_BOUNDARY || err == TVQE_NO_MEM)) break;
    }
    _closefile_(fh);
    return 0;
}
