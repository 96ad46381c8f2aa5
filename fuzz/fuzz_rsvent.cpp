/* Reservation texts read from files and users: the first byte picks the
 * reader (0 a status-file line, 1 the exec option, 2 a time window, 3 disable
 * texts separated by ',', 4 an ids file), the rest is the text.  A status line that reads
 * is written and read again, and the second reading must give the same
 * line.  Disable texts are added to one reservation, whose periods must
 * stay in date order with a free day between any two; the numeric form of
 * a text must read back as itself. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz/fuzz_util.h"

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/calendar.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvreq.h"
#include "fuzz/fuzz_check.h"

namespace {

int packedDay(const struct tmDay &d) {
    return dateToInt(d.year, d.mon, d.mday);
}

void disableTexts(const std::string &all) {
    RsvEnt *r = RsvEnt_new(RSV_OPT_RECURRING, "u", "8:00-17:00");
    if (!r) return;
    RsvTimeTbl table{};
    size_t from = 0;
    for (int n = 0; n < 8 && from <= all.size(); n++) {
        size_t comma = all.find(',', from);
        std::string text = all.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        from = comma == std::string::npos ? all.size() + 1 : comma + 1;
        char *first = nullptr, *last = nullptr, *numeric = nullptr;
        int rc = tvq_getdisableddates(text.c_str(), &first, &last, &numeric);
        if ((rc < 0) != (numeric == nullptr) || (rc > 0 && (!first || !last))) tqfuzz::broken();
        if (rc > 0) {
            char *f2 = nullptr, *l2 = nullptr, *n2 = nullptr;
            if (tvq_getdisableddates(numeric, &f2, &l2, &n2) != rc || strcmp(numeric, n2) != 0)
                tqfuzz::broken();
            free(f2);
            free(l2);
            free(n2);
        }
        free(first);
        free(last);
        free(numeric);
        struct rsvDisabledDuration *d = createRsvDisableDuration(text.c_str(), n % 2);
        if (d && RsvTimeTbl_addDurationToDisabledList(&table, r, d) < 0 &&
            tvqerrno != TVQE_RSV_ALREADY_DISABLED)
            tqfuzz::broken();
    }
    int prev = 0;
    for (LIST_ENTRY_T *e = r->disabledDurations ? r->disabledDurations->forw : nullptr;
         e && e != (LIST_ENTRY_T *)r->disabledDurations; e = e->forw) {
        auto *p = (struct rsvDisabledDuration *)e;
        if (packedDay(p->first) > packedDay(p->last)) tqfuzz::broken();
        if (prev && nextDays(prev, 1) >= packedDay(p->first)) tqfuzz::broken();
        prev = packedDay(p->last);
    }
    RsvEnt_destroy(r);
    free(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        setenv("TZ", "UTC", 1);
        return true;
    }();
    (void)ready;
    std::string text((const char *)data + 1, size - 1);
    text.resize(strlen(text.c_str()));
    switch (data[0] % 5) {
    case 0: {
        RsvEnt *r = RsvEnt_newByString(text.c_str());
        if (!r) break;
        char *line = RsvEnt_ToString(r);
        RsvEnt *again = line ? RsvEnt_newByString(line) : nullptr;
        char *line2 = again ? RsvEnt_ToString(again) : nullptr;
        if (line && (!line2 || strcmp(line, line2) != 0)) tqfuzz::broken();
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
    case 3: disableTexts(text); break;
    case 4: {
        const char *path = tqfuzz::writeScratch(data + 1, size - 1);
        if (!path) break;
        initRsvIdTbl(path);
        Rsv_idCounter("system");
        Rsv_clearIdTbl();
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
