/* Live-reconfiguration history files as a daemon may have left them.  The
 * input is read record by record until the end; every record that reads
 * must hold what the line promised (at least one result, every text set),
 * and every failure must come with its message (LeakSanitizer watches what
 * a failed line leaves behind). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "batch/tvq.liveconf/tvq.lchist.h"
#include "batch/tvq.proto/tvq.error.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (fp == nullptr) return 0;
    int lineNum = 0;
    for (int i = 0; i < 64; i++) {
        char *msg = nullptr;
        liveConfHistRec *rec = tvq_getJretuneHistRec(fp, &lineNum, &msg);
        int err = tvqerrno;
        if (rec != nullptr) {
            if (rec->numResult < 1 || rec->version == nullptr || rec->reserved == nullptr ||
                rec->request == nullptr || rec->request->comments == nullptr)
                tqfuzz::broken();
            for (int j = 0; j < rec->numResult; j++)
                if (rec->results[j].impactedFile == nullptr) tqfuzz::broken();
            LiC_clearLogRec(rec);
            free(rec);
        } else if (err == TVQE_EVENT_FORMAT && (msg == nullptr || msg[0] == '\0')) {
            tqfuzz::broken();
        }
        free(msg);
        if (err == TVQE_EOF) break;
    }
    fclose(fp);
    return 0;
}
