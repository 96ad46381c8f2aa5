/* Calendar expressions and time events as users write them: the first
 * byte picks the reader, the rest is the text.  A calendar that parses is
 * evaluated over a year, and, with a second byte, over a window the input
 * chooses, so that the evaluation's loops are exercised on what the
 * parser lets through. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.resv/calendar.h"
#include "fuzz/fuzz_util.h"

namespace {

/* Two calendars the expressions may name, one of them referring back to
 * the expression being tested through "loop". */
calendar known[2];

calendar *getCal(const char *name) {
    if (strcmp(name, "hol") == 0) return &known[0];
    if (strcmp(name, "loop") == 0) return &known[1];
    return nullptr;
}

void dropRef(calendar *cal) {
    cal->numRef--;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static bool ready = [] {
        setenv("TZ", "UTC", 1);
        hub_func.getCalendar = getCal;
        hub_func.destroyCalRef = dropRef;
        known[0].cal_expr = calCreate("(2024/1/1, 2024/12/25)", "u");
        return true;
    }();
    (void)ready;
    std::string text((const char *)data + 2, size - 2);
    text = text.c_str();
    switch (data[0] % 3) {
    case 0: {
        calendarE *tree = calCreate(text.c_str(), "u");
        if (!tree) break;
        int span = data[1] % 8;
        int first = dateToInt(2024 - span, 0, 1), last = dateToInt(2024 + span, 11, 31);
        known[1].cal_expr = tree; /* "loop" now names this very tree */
        listSetFree(getCalDays(first, last, tree));
        int *days = nullptr;
        (void)getCalExprOccs(tree, dateToInt(2024, 0, 1), dateToInt(2024, 11, 31), &days);
        free(days);
        (void)calExprRefersTo(tree, &known[1]);
        known[1].cal_expr = nullptr;
        freeCalExpr(tree);
        break;
    }
    case 1: {
        char *cal = nullptr;
        int *hours = nullptr, *minutes = nullptr, duration = 0;
        if (parseTimeEvent(text.c_str(), &cal, &hours, &minutes, &duration) == 0) {
            free(hours);
            free(minutes);
        }
        free(cal);
        break;
    }
    default: {
        float minute, hour;
        int day;
        (void)parse_time_ex(&text[0], &minute, &hour, &day);
        break;
    }
    }
    return 0;
}
