/* Time windows and zones of configuration values. */
#include "base/lib/lib.confwindow.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.split.h"

namespace {

// One abbreviation and its offset from UTC in minutes, positive to the east: JST is 540, EST -300.
struct Zone {
    const char *name;
    int minutes;
};

// Names must be in capitals, since validTimeZone raises only its argument before comparing. The
// scan takes the first equal name, so an abbreviation has one meaning here (CST gives 480) and a
// second row of the same name would never be reached. Offsets need not be whole hours: NPT is 345,
// or 5:45.
const Zone kZones[] = {
    {"ACDT", 630},   {"ACST", 570},  {"ACWST", 525}, {"ADT", -180},  {"AEDT", 660},   {"AEST", 600},
    {"AFT", 270},    {"AKDT", -480}, {"AKST", -540}, {"ALMT", 360},  {"AMST", -180},  {"AMT", -240},
    {"ANAST", 720},  {"ANAT", 720},  {"AOE", -720},  {"AQTT", 300},  {"ART", -180},   {"AST", -240},
    {"AWDT", 540},   {"AWST", 480},  {"AZOST", 0},   {"AZOT", -60},  {"AZST", 300},   {"AZT", 240},
    {"BNT", 480},    {"BOT", -240},  {"BRST", -120}, {"BRT", -180},  {"BST", 60},     {"BTT", 360},
    {"CAST", 480},   {"CAT", 120},   {"CCT", 390},   {"CDT", -300},  {"CEST", 120},   {"CET", 60},
    {"CHADT", 825},  {"CHAST", 765}, {"CHOST", 540}, {"CHOT", 480},  {"CHST", 600},   {"CHUT", 600},
    {"CIDST", -240}, {"CIST", -300}, {"CKT", -600},  {"CLST", -180}, {"CLT", -240},   {"COT", -300},
    {"CST", 480},    {"CT", -360},   {"CVT", -60},   {"CXT", 420},   {"DAVT", 420},   {"DDUT", 600},
    {"EASST", -300}, {"EAST", -360}, {"EAT", 180},   {"ECT", -300},  {"EDT", -240},   {"EEST", 180},
    {"EET", 120},    {"EGST", 0},    {"EGT", -60},   {"EST", -300},  {"FET", 180},    {"FJST", 780},
    {"FJT", 720},    {"FKST", -180}, {"FKT", -240},  {"FNT", -120},  {"GALT", -360},  {"GAMT", -540},
    {"GET", 240},    {"GFT", -180},  {"GILT", 720},  {"GMT", 0},     {"GST", -120},   {"GYT", -240},
    {"HDT", -540},   {"HKT", 480},   {"HOVST", 480}, {"HOVT", 420},  {"HST", -600},   {"ICT", 420},
    {"IDT", 180},    {"IOT", 360},   {"IRDT", 270},  {"IRKST", 540}, {"IRKT", 480},   {"IRST", 210},
    {"IST", 330},    {"JST", 540},   {"KGT", 360},   {"KOST", 660},  {"KRAST", 480},  {"KRAT", 420},
    {"KST", 540},    {"KUYT", 240},  {"LHDT", 660},  {"LHST", 630},  {"LINT", 840},   {"MAGST", 720},
    {"MAGT", 660},   {"MART", -570}, {"MAWT", 300},  {"MDT", -360},  {"MHT", 720},    {"MMT", 390},
    {"MSD", 240},    {"MSK", 180},   {"MST", -420},  {"MUT", 240},   {"MVT", 300},    {"MYT", 480},
    {"NCT", 660},    {"NDT", -150},  {"NFT", 660},   {"NOVST", 420}, {"NOVT", 420},   {"NPT", 345},
    {"NRT", 720},    {"NST", -210},  {"NUT", -660},  {"NZDT", 780},  {"NZST", 720},   {"OMSST", 420},
    {"OMST", 360},   {"ORAT", 300},  {"PDT", -420},  {"PET", -300},  {"PETST", 720},  {"PETT", 720},
    {"PGT", 600},    {"PHOT", 780},  {"PHT", 480},   {"PKT", 300},   {"PMDT", -120},  {"PMST", -180},
    {"PONT", 660},   {"PST", -480},  {"PWT", 540},   {"PYST", -180}, {"PYT", -240},   {"QYZT", 360},
    {"RET", 240},    {"ROTT", -180}, {"SAKT", 660},  {"SAMT", 240},  {"SAST", 120},   {"SBT", 660},
    {"SCT", 240},    {"SGT", 480},   {"SRET", 660},  {"SRT", -180},  {"SST", -660},   {"SYOT", 180},
    {"TAHT", -600},  {"TFT", 300},   {"TJT", 300},   {"TKT", 780},   {"TLT", 540},    {"TMT", 300},
    {"TOST", 840},   {"TOT", 780},   {"TRT", 180},   {"TVT", 720},   {"ULAST", 540},  {"ULAT", 480},
    {"UTC", 0},      {"UYST", -120}, {"UYT", -180},  {"UZT", 300},   {"VET", -240},   {"VLAST", 660},
    {"VLAT", 600},   {"VOST", 360},  {"VUT", 660},   {"WAKT", 720},  {"WARST", -180}, {"WAST", 120},
    {"WAT", 60},     {"WEDT", 60},   {"WEST", 60},   {"WESZ", 60},   {"WET", 0},      {"WEZ", 0},
    {"WFT", 720},    {"WGST", -120}, {"WGT", -180},  {"WIB", 420},   {"WIT", 540},    {"WITA", 480},
    {"WST", 60},     {"WT", 0},      {"YAKST", 600}, {"YAKT", 540},  {"YAPT", 600},   {"YEKST", 360},
    {"YEKT", 300},
};

/* A whole decimal integer of at least 0 (digits only). */
bool wholeNumber(const char *s, int *out) {
    // An empty field fails here, which is how "8:" or ":30" is refused by the callers.
    if (!s || !*s) return false;
    long v = 0;
    for (const char *p = s; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v never grows past about a million however long the text
        // is, and the cast to int below cannot lose anything. Leading zeros pass: "08" is 8.
        if (v > 100000) return false;
    }
    *out = (int)v;
    return true;
}

/* Minutes since the start of the week of a broken-down time. */
int weekMinutes(const struct tm &t) {
    // Sunday 00:00 is 0 and Saturday 23:59 is 10079, because tm_wday counts from Sunday.
    return (t.tm_wday * 24 + t.tm_hour) * 60 + t.tm_min;
}

} // namespace

// Parses "hour", "hour:minute" or "day:hour:minute", splitting from the right. The text is cut at
// its colons, also on failure, so pass a scratch copy. Outputs may be NULL; they are zeroed first
// and filled only when the whole text is valid. A day of 0 on success means that no day was given.
int parse_time_conf2(char *text, int *day, int *hour, int *minute) {
    int d = 0, h = 0, m = 0;
    if (day) *day = 0;
    if (hour) *hour = 0;
    if (minute) *minute = 0;
    if (!text) return -1;
    char *last = strrchr(text, ':');
    if (last) {
        *last = '\0';
        if (!wholeNumber(last + 1, &m)) return -1;
        char *first = strrchr(text, ':');
        if (first) {
            *first = '\0';
            // A fourth field is caught here: "1:2:3:4" leaves "1:2" as the day, and the colon is
            // no digit.
            if (!wholeNumber(first + 1, &h) || !wholeNumber(text, &d)) return -1;
            if (d > 7) return -1;
            // Sunday may be written 0 or 7; storing 7 keeps 0 free to mean "no day".
            if (d == 0) d = 7;
        } else if (!wholeNumber(text, &h)) {
            return -1;
        }
    } else if (!wholeNumber(text, &h)) {
        return -1;
    }
    // 24:00 is refused; the last minute of a day is 23:59.
    if (m > 59 || h > 23) return -1;
    if (day) *day = d;
    if (hour) *hour = h;
    if (minute) *minute = m;
    return 0;
}

// Same syntax and in-place cutting as parse_time_conf2, but the hour comes before the day in the
// arguments and carries the minutes as a fraction: "1:08:30" gives hour 8.5 and day 1.
int parse_time_conf(char *text, float *hour, int *day) {
    int d = 0, h = 0, m = 0;
    if (hour) *hour = 0;
    if (day) *day = 0;
    if (parse_time_conf2(text, &d, &h, &m) < 0) return -1;
    if (hour) *hour = (float)h + (float)m / 60.0f;
    if (day) *day = d;
    return 0;
}

// Returns the offset in minutes east of UTC, ignoring case. Zero is a valid answer (UTC, GMT), so
// test for failure against TQ_BAD_TIMEZONE, which is also returned for NULL.
int validTimeZone(const char *zone) {
    if (!zone) return TQ_BAD_TIMEZONE;
    std::string upper = zone;
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    for (const Zone &z : kZones)
        if (upper == z.name) return z.minutes;
    return TQ_BAD_TIMEZONE;
}

// Rewrites a window given in a zone offset minutes east of UTC into this host's local time. With
// offset 330 on a host at UTC+1, "9:30-17:00" becomes "5:00-12:30". The result is a heap string
// for the caller to free; NULL means a missing dash, a bad time or a failed clock conversion or
// copy.
char *transTimeZone(const char *window, int offset) {
    if (!window) return nullptr;
    std::string text = window;
    size_t dash = text.find('-');
    if (dash == std::string::npos) return nullptr;
    // Separate copies, because the parser writes into its text.
    std::string from = text.substr(0, dash), to = text.substr(dash + 1);
    int day[2], hour[2], minute[2];
    if (parse_time_conf2(from.data(), &day[0], &hour[0], &minute[0]) < 0 ||
        parse_time_conf2(to.data(), &day[1], &hour[1], &minute[1]) < 0)
        return nullptr;
    // Both broken-down times come from one instant, so their difference is the local offset in
    // force now, daylight saving included.
    time_t now = time(nullptr);
    struct tm local, utc;
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc)) return nullptr;
    // Only the first end is asked, so the caller must give both ends a day or neither, as
    // parsewindow checks.
    const bool withDays = day[0] != 0;
    int localOffset = weekMinutes(local) - weekMinutes(utc);
    // A zone offset is less than a day, so a larger difference means local time and UTC lie on
    // different sides of the week's start. Saturday 20:00 local against Sunday 01:00 UTC gives
    // 9840 - 60 = 9780, corrected to -300.
    if (localOffset < -1439) localOffset += 10080;
    if (localOffset > 1439) localOffset -= 10080;
    for (int i = 0; i < 2; i++) {
        // Subtracting the zone's offset leads to UTC, adding the local one to local time. For
        // 17:00 in the example above: 0 - 330 + 60 = -270.
        int total = minute[i] - offset + localOffset;
        hour[i] += total / 60;
        minute[i] = total % 60;
        // Division truncates toward zero, so -270 gives -4 hours and -30 minutes; borrowing an
        // hour makes that -5 hours and 30 minutes, and 17:00 becomes 12:30.
        if (minute[i] < 0) {
            minute[i] += 60;
            hour[i]--;
        }
        /* Zone and local offsets together can move an end by more than a
         * day. */
        while (hour[i] >= 24) {
            hour[i] -= 24;
            day[i]++;
        }
        while (hour[i] < 0) {
            hour[i] += 24;
            day[i]--;
        }
    }
    char out[64];
    if (withDays) {
        // Wraps the day back into 1 to 7: 0 becomes 7 and 8 becomes 1. Without days the shift is
        // dropped, and a window may then end at a smaller hour than it starts.
        for (int &d : day)
            d = ((d - 1) % 7 + 7) % 7 + 1;
        // Minutes are written even when zero, since "1:08" would be read back as hour and minute.
        snprintf(out, sizeof out, "%d:%02d:%02d-%d:%02d:%02d", day[0], hour[0], minute[0], day[1], hour[1],
                 minute[1]);
    } else if (minute[0] == 0 && minute[1] == 0) {
        snprintf(out, sizeof out, "%d-%d", hour[0], hour[1]);
    } else {
        snprintf(out, sizeof out, "%d:%02d-%d:%02d", hour[0], minute[0], hour[1], minute[1]);
    }
    return strdup(out);
}

// Checks a blank-separated list of windows, each optionally followed by its zone, and returns the
// accepted ones, converted to local time where a zone was given, joined by single blanks on the
// heap. Bad windows are logged, set tqerrno and are left out, so a non-NULL result can still go
// with an error.
char *parsewindow(const char *list, const char *fname, int lineNum, const char *section) {
    if (!list) return nullptr;
    const char *f = fname ? fname : "";
    const char *sec = section ? section : "";
    bool zones = false;
    // One letter anywhere switches the whole list to window and zone pairs.
    for (const char *p = list; *p && !zones; p++)
        zones = isalpha((unsigned char)*p) != 0;
    std::string result;
    try {
        std::vector<std::string> w = tqSplit(list, " \t\n\r\f\v");
        for (size_t i = 0; i < w.size(); i++) {
            const std::string &window = w[i];
            auto bad = [&](bool ambiguous) {
                if (ambiguous)
                    tq_syslog(LOG_ERR, "Ambiguous time in %s", sec);
                else
                    tq_syslog(LOG_ERR, "Bad time expression in %s", sec);
                tq_syslog(LOG_ERR, "File %s section %s at line %d: Bad time expression <%s>; ignored.", f,
                          sec, lineNum, window.c_str());
                tqerrno = TQE_CONF_SYNTAX;
            };
            size_t dash = window.find('-');
            if (dash == std::string::npos) {
                bad(false);
                continue;
            }
            // Cut at the first dash; a second one stays in the right half and fails as a number.
            // The copies leave window whole for the messages and the result.
            std::string from = window.substr(0, dash), to = window.substr(dash + 1);
            float h0, h1;
            int d0, d1;
            // Called only to validate and to learn whether a day is present; the hours are not
            // used further.
            if (parse_time_conf(to.data(), &h1, &d1) < 0 || parse_time_conf(from.data(), &h0, &d0) < 0) {
                bad(false);
                continue;
            }
            // A day on one side only, as in "1:08:00-17:00", does not say on which day the other
            // end falls.
            if ((d0 == 0) != (d1 == 0)) {
                bad(true);
                continue;
            }
            std::string kept = window;
            // A last window with no word after it is kept as written, without conversion.
            if (zones && i + 1 < w.size()) {
                const std::string &zone = w[++i];
                int offset = validTimeZone(zone.c_str());
                if (offset == TQ_BAD_TIMEZONE) {
                    tq_syslog(LOG_ERR, "File %s section %s at line %d: Invalid time zone <%s>; ignored.", f,
                              sec, lineNum, zone.c_str());
                    tqerrno = TQE_CONF_SYNTAX;
                    // The zone word was already consumed by ++i, so the window and its zone are
                    // dropped together.
                    continue;
                }
                char *converted = transTimeZone(window.c_str(), offset);
                // Unlike a bad entry, a failed conversion abandons the whole list, including
                // windows already accepted.
                if (!converted) return nullptr;
                kept = converted;
                free(converted);
            }
            if (!result.empty()) result += ' ';
            result += kept;
        }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    // An empty list and one with no acceptable window both give NULL; only the latter has logged
    // errors.
    return result.empty() ? nullptr : strdup(result.c_str());
}
