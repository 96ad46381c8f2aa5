/* Reservation texts read from files and users: the first byte picks the
 * reader (0 a status-file line, 1 the exec option, 2 a time window), the
 * rest is the text.  A status line that reads is written and read again,
 * and the second reading must give the same line. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.resv/rsvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        setenv("TZ", "UTC", 1);
        return true;
    }();
    (void)ready;
    std::string text((const char *)data + 1, size - 1);
    text.resize(strlen(text.c_str()));
    switch (data[0] % 3) {
    case 0: {
        RsvEnt *r = RsvEnt_newByString(text.c_str());
        if (!r) break;
        char *line = RsvEnt_ToString(r);
        RsvEnt *again = line ? RsvEnt_newByString(line) : nullptr;
        char *line2 = again ? RsvEnt_ToString(again) : nullptr;
        if (line && (!line2 || strcmp(line, line2) != 0)) abort();
        free(line);
        free(line2);
        RsvEnt_destroy(again);
        free(again);
        RsvEnt_destroy(r);
        free(r);
        break;
    }
    case 1: {
        struct rsvExecCmd *cmd = nullptr;
        if (tvq_parseRsvExecOption(text.c_str(), &cmd) == 0) {
            struct rsvExecCmd *dup = tvq_dupRsvExecCmd(cmd);
            tvq_freeRsvExecCmd(&dup);
            tvq_freeRsvExecCmd(&cmd);
        }
        break;
    }
    default:
        isValidTimeWindow(text.c_str(), 0);
        isValidTimeWindow(text.c_str(), 1);
        RsvTimeWindow_duration(text.c_str());
        break;
    }
    return 0;
}
