/* The event record line readers over hostile text: the file reader, the
 * byte-range reader's line form, the readers of lines a caller holds, and
 * the unscrambling of a scrambled line before its body is read. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evscramble.h"
#include "batch/tvq.proto/tvq.error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *fp = fmemopen((void *)data, size, "r");
    if (fp != nullptr) {
        int lineNum = 0;
        /* Every call consumes a line or ends the file; the bound only
         * guards against a reader that would not. */
        for (size_t i = 0; i <= size; i++) {
            struct logRec *rec = tvq_geteventrec2(fp, &lineNum);
            if (rec != nullptr) {
                freeLogRec(rec);
                free(rec);
            } else if (tvqerrno == TVQE_EOF) {
                break;
            }
        }
        fclose(fp);
    }
    std::string text((const char *)data, size);
    size_t nl = text.find('\n');
    std::string first = text.substr(0, nl);
    struct logRec rec;
    (void)tvq_readeventrecord(first.c_str(), &rec);
    freeLogRec(&rec);
    (void)tvq_getnewjob_from_string(first.c_str());
    struct logRec shallow;
    (void)tvq_geteventrecbyline(first.c_str(), &shallow);
    std::string scrambled = "_" + first;
    char *p = scrambled.data();
    struct logRec unscrambled;
    memset(&unscrambled, 0, sizeof unscrambled);
    if (decryptLine(&p, &unscrambled) == 1) readEventRecord(p, &unscrambled);
    freeLogRec(&unscrambled);
    return 0;
}
