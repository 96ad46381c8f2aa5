#include "base/lib/lib.i18n.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

int use_SHIFT_JIS = 0;
int I18nInitFlag = 0;

namespace {
constexpr const char *ctFormatDefaults[I18N_CT_NFORMATS] = {
    "%Ec\n", "%a %b %d %T %Y", "%b %d %T %Y", "%a %b %d %T", "%b %d %H:%M", "%m/%d/%Y", "%H:%M:%S",
};
char ctimeBuf[80];
char printfBuf[1024];

/* Length of the character starting at p: two bytes for a Shift-JIS pair. */
size_t charLen(const char *p) {
    if (use_SHIFT_JIS && isSJIS1((unsigned char)p[0]) && p[1] != '\0' && isSJIS2((unsigned char)p[1]))
        return 2;
    return 1;
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

int hexVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

const char *i18n_ct_format[I18N_CT_NFORMATS] = {
    ctFormatDefaults[0], ctFormatDefaults[1], ctFormatDefaults[2], ctFormatDefaults[3],
    ctFormatDefaults[4], ctFormatDefaults[5], ctFormatDefaults[6],
};

void zfc_set_shift_jis(int flag) {
    use_SHIFT_JIS = flag;
}

int isSJIS1(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xF5);
}

int isSJIS2(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

int isSHIFT_JIS(const char *s) {
    if (!use_SHIFT_JIS || !s || s[0] == '\0') return 0;
    return isSJIS1((unsigned char)s[0]) && isSJIS2((unsigned char)s[1]);
}

char *zfc_strchr(const char *s, int c) {
    if (!s) return nullptr;
    /* Without two-byte characters every byte is one character. */
    if (!use_SHIFT_JIS) return const_cast<char *>(strchr(s, c));
    const char ch = (char)c;
    for (const char *p = s;; p += charLen(p)) {
        if (*p == ch) return const_cast<char *>(p);
        if (*p == '\0') return nullptr;
    }
}

char *zfc_strrchr(const char *s, int c) {
    if (!s || *s == '\0') return nullptr;
    if (!use_SHIFT_JIS) return const_cast<char *>(strrchr(s, c));
    const char ch = (char)c;
    const char *last = nullptr;
    for (const char *p = s;; p += charLen(p)) {
        if (*p == ch) last = p;
        if (*p == '\0') break;
    }
    return const_cast<char *>(last);
}

namespace {

void two(char *p, int v) {
    p[0] = (char)('0' + v / 10 % 10);
    p[1] = (char)('0' + v % 10);
}

/* The asctime text, "Www Mmm dd hh:mm:ss yyyy\n", written directly: job
 * listings format a time for every record, and the C library's asctime
 * goes through the printf machinery.  Years outside 1000..9999 (other
 * widths) are left to it. */
bool asctimeOf(const struct tm &tm, char *ct) {
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int year = tm.tm_year + 1900;
    if (year < 1000 || year > 9999 || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11 ||
        tm.tm_mday < 0 || tm.tm_mday > 99 || tm.tm_hour < 0 || tm.tm_hour > 99 || tm.tm_min < 0 ||
        tm.tm_min > 99 || tm.tm_sec < 0 || tm.tm_sec > 99)
        return asctime_r(&tm, ct) != nullptr;
    memcpy(ct, days + 3 * tm.tm_wday, 3);
    ct[3] = ' ';
    memcpy(ct + 4, months + 3 * tm.tm_mon, 3);
    ct[7] = ' ';
    ct[8] = tm.tm_mday < 10 ? ' ' : (char)('0' + tm.tm_mday / 10);
    ct[9] = (char)('0' + tm.tm_mday % 10);
    ct[10] = ' ';
    two(ct + 11, tm.tm_hour);
    ct[13] = ':';
    two(ct + 14, tm.tm_min);
    ct[16] = ':';
    two(ct + 17, tm.tm_sec);
    ct[19] = ' ';
    two(ct + 20, year / 100);
    two(ct + 22, year % 100);
    ct[24] = '\n';
    ct[25] = '\0';
    return true;
}

/* Local time without the C library's zone conversion for every call.  A
 * listing formats a time for every record, records come roughly in time
 * order, and the conversion (a locked look-up in the zone's rules) costs
 * more than the rest of the text.  Within an hour of UTC seconds whose
 * first and last second convert with the same offset, daylight flag and
 * zone name, local time is UTC plus that offset; the hour is taken only
 * once the calendar arithmetic below has reproduced the library's answer
 * at both ends and at the time asked, so a zone whose clock is not UTC
 * plus an offset (one counting leap seconds) is never cached.  The zone
 * settings that tzset() leaves behind are part of the key, so a program
 * that switches zones gets fresh conversions. */
constexpr time_t kZoneSpan = 3600;
/* Far enough inside the range of time_t and of a year in struct tm. */
constexpr time_t kZoneLimit = (time_t)1 << 40;

/* The broken-down time of local second s (UTC plus the offset). */
void civilTime(time_t s, struct tm *out) {
    using namespace std::chrono;
    const sys_seconds at{seconds{s}};
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    const long secs = (long)(at - day).count();
    out->tm_sec = (int)(secs % 60);
    out->tm_min = (int)(secs / 60 % 60);
    out->tm_hour = (int)(secs / 3600);
    out->tm_mday = (int)(unsigned)ymd.day();
    out->tm_mon = (int)(unsigned)ymd.month() - 1;
    out->tm_year = (int)ymd.year() - 1900;
    out->tm_wday = (int)weekday{day}.c_encoding();
    out->tm_yday = (int)(day - sys_days{ymd.year() / January / 1}).count();
}

struct ZoneHour {
    bool valid = false;
    time_t from = 0, to = 0; /* UTC seconds the offset holds for */
    long offset = 0;
    int isdst = 0;
    const char *name = nullptr;
    /* what tzset() set when it was learnt */
    long zone = 0;
    int daylight = 0;
    const char *names[2] = {nullptr, nullptr};
    /* the last time that missed: an hour is learnt where misses cluster */
    bool missed = false;
    time_t lastMiss = 0;
};

bool sameClock(const struct tm &a, const struct tm &b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday &&
           a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst && a.tm_gmtoff == b.tm_gmtoff &&
           a.tm_zone == b.tm_zone;
}

/* The offset of tm reproduces it: local time there is UTC plus offset. */
bool plainOffset(time_t t, const struct tm &tm) {
    struct tm c = tm;
    civilTime(t + tm.tm_gmtoff, &c);
    return sameClock(c, tm);
}

void learnHour(ZoneHour &z, time_t t, const struct tm &at) {
    time_t from = t - ((t % kZoneSpan) + kZoneSpan) % kZoneSpan, to = from + kZoneSpan - 1;
    struct tm a, b;
    if (!plainOffset(t, at) || !localtime_r(&from, &a) || !localtime_r(&to, &b)) return;
    if (a.tm_gmtoff != at.tm_gmtoff || b.tm_gmtoff != at.tm_gmtoff || a.tm_isdst != at.tm_isdst ||
        b.tm_isdst != at.tm_isdst || a.tm_zone != at.tm_zone || b.tm_zone != at.tm_zone ||
        !plainOffset(from, a) || !plainOffset(to, b))
        return;
    z.from = from;
    z.to = to;
    z.offset = at.tm_gmtoff;
    z.isdst = at.tm_isdst;
    z.name = at.tm_zone;
    z.zone = timezone;
    z.daylight = daylight;
    z.names[0] = tzname[0];
    z.names[1] = tzname[1];
    z.valid = true;
}

thread_local ZoneHour zoneHour;

/* The learnt hour covers t under the zone settings in force. */
bool zoneHourHolds(time_t t) {
    const ZoneHour &z = zoneHour;
    return z.valid && t >= z.from && t <= z.to && z.zone == timezone && z.daylight == daylight &&
           z.names[0] == tzname[0] && z.names[1] == tzname[1];
}

bool localTime(time_t t, struct tm *out) {
    ZoneHour &z = zoneHour;
    if (zoneHourHolds(t)) {
        civilTime(t + z.offset, out);
        out->tm_isdst = z.isdst;
        out->tm_gmtoff = z.offset;
        out->tm_zone = z.name;
        return true;
    }
    if (!localtime_r(&t, out)) return false;
    if (t > -kZoneLimit && t < kZoneLimit) {
        bool near = z.missed && t - z.lastMiss < kZoneSpan && z.lastMiss - t < kZoneSpan;
        z.missed = true;
        z.lastMiss = t;
        if (near) {
            z.valid = false;
            learnHour(z, t, *out);
        }
    }
    return true;
}

/* The last text i18n_ctime_r made, kept for the rest of its local minute:
 * the records of a listing mostly fall in the same minute.  It is made and
 * taken only for times the learnt hour covers, where local time is UTC
 * plus one offset and the text is a function of the local second alone;
 * within one local minute that text differs in its seconds digits only (a
 * minute never straddles a day, nor an offset change inside the hour). */
struct MinuteText {
    bool valid = false;
    int format = 0;
    size_t len = 0;    /* the buffer length it was cut to */
    time_t minute = 0; /* the minute's first local second */
    char text[64];
    size_t n = 0;
    long secAt = -1; /* where the seconds digits stand in text; -1: none */
};
thread_local MinuteText lastText;

time_t minuteOf(time_t local) {
    return local - ((local % 60) + 60) % 60;
}

/* The text of t from the minute kept, if it is that of t. */
bool textFromMinute(int format, time_t t, char *buf, size_t len) {
    const MinuteText &m = lastText;
    if (!m.valid || m.format != format || m.len != len || !zoneHourHolds(t)) return false;
    const time_t local = t + zoneHour.offset;
    if (minuteOf(local) != m.minute) return false;
    memcpy(buf, m.text, m.n);
    buf[m.n] = '\0';
    if (m.secAt >= 0) {
        const int sec = (int)(local - m.minute);
        if ((size_t)m.secAt < m.n) buf[m.secAt] = (char)('0' + sec / 10);
        if ((size_t)m.secAt + 1 < m.n) buf[m.secAt + 1] = (char)('0' + sec % 10);
    }
    return true;
}

/* Keeps the text just made of t, where the minute rule holds for it. */
void keepMinute(int format, time_t t, const struct tm &tmv, const char *text, size_t n, long secAt,
                size_t len) {
    MinuteText &m = lastText;
    m.valid = false;
    /* the written layout (a four-digit year), and a time the learnt hour covers */
    if (tmv.tm_year + 1900 < 1000 || tmv.tm_year + 1900 > 9999 || n >= sizeof m.text || !zoneHourHolds(t))
        return;
    memcpy(m.text, text, n);
    m.n = n;
    m.secAt = secAt;
    m.format = format;
    m.len = len;
    m.minute = minuteOf(t + zoneHour.offset);
    m.valid = true;
}

} // namespace

char *i18n_ctime_r(int, int format, const time_t *t, char *buf, size_t len) {
    if (!buf || len <= 1) return nullptr;
    buf[0] = '\0';
    if (!t) return buf;
    if (textFromMinute(format, *t, buf, len)) return buf;
    char ct[64];
    struct tm tmv;
    if (!localTime(*t, &tmv) || !asctimeOf(tmv, ct)) return buf;
    /* asctime_r gives "Www Mmm dd hh:mm:ss yyyy\n"; longer years widen it. */
    const char *from = ct;
    size_t n;
    char tmp[64];
    long secAt = 17; /* the seconds in ct */
    switch (format) {
    case 1: n = strnlen(ct, 24); break;
    case 2: from = ct + 4, n = strnlen(ct + 4, 20); break;
    case 3: n = strnlen(ct, 19); break;
    case 4: from = ct + 4, n = strnlen(ct + 4, 12); break;
    case 5:
        snprintf(tmp, sizeof tmp, "%.2d/%.2d/%.4d", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year + 1900);
        from = tmp, n = strlen(tmp), secAt = -1;
        break;
    case 6:
        snprintf(tmp, sizeof tmp, "%.2d:%.2d:%.2d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
        from = tmp, n = strlen(tmp), secAt = 6;
        break;
    default: n = strlen(ct); break;
    }
    if (from == ct + 4) secAt -= 4;
    if (n > len - 1) n = len - 1;
    memcpy(buf, from, n);
    buf[n] = '\0';
    keepMinute(format, *t, tmv, buf, n, secAt, len);
    return buf;
}

char *i18n_ctime(int catalogue, int format, const time_t *t) {
    i18n_ctime_r(catalogue, format, t, ctimeBuf, sizeof ctimeBuf);
    return ctimeBuf;
}

void tq_convertInput(int argc, char **argv) {
    const char *sw = getenv("TAV_CONVERT_8BIT_INPUT");
    if (!sw || (strcmp(sw, "y") != 0 && strcmp(sw, "Y") != 0) || !argv) return;
    for (int i = 0; i < argc; i++) {
        char *arg = argv[i];
        if (!arg || !strstr(arg, "\\x")) continue;
        char *out = arg;
        const char *in = arg;
        while (*in) {
            if (in[0] == '\\' && in[1] == 'x' && (in[2] == '2' || in[2] == '3') && isOctal(in[3]) &&
                isOctal(in[4])) {
                *out++ = (char)(((in[2] - '0') << 6) | ((in[3] - '0') << 3) | (in[4] - '0'));
                in += 5;
            } else if (in[0] == '\\' && in[1] == 'x') {
                *out++ = *in++;
                *out++ = *in++;
            } else {
                *out++ = *in++;
            }
        }
        *out = '\0';
    }
}

void convertToUTF8(char *s) {
    if (!s) return;
    char *out = s;
    const char *in = s;
    while (*in) {
        int d[4] = {-1, -1, -1, -1};
        if (in[0] == '\\' && in[1] == 'u') {
            for (int k = 0; k < 4; k++) {
                d[k] = hexVal(in[2 + k]);
                if (d[k] < 0) break;
            }
        }
        if (d[3] < 0) {
            *out++ = *in++;
            continue;
        }
        unsigned code = (unsigned)((d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3]);
        if (code == 0) {
            *out++ = (char)0xC0;
            *out++ = (char)0x80;
        } else if (code < 0x80) {
            *out++ = (char)code;
        } else if (code < 0x800) {
            *out++ = (char)(0xC0 | (code >> 6));
            *out++ = (char)(0x80 | (code & 0x3F));
        } else {
            *out++ = (char)(0xE0 | (code >> 12));
            *out++ = (char)(0x80 | ((code >> 6) & 0x3F));
            *out++ = (char)(0x80 | (code & 0x3F));
        }
        in += 6;
    }
    *out = '\0';
}

int _i18n_init(int) {
    I18nInitFlag = 1;
    return 0;
}

int _i18n_end(int) {
    return 0;
}

void _i18n_ctime_init(void) {
    for (int i = 0; i < I18N_CT_NFORMATS; i++)
        i18n_ct_format[i] = ctFormatDefaults[i];
}

char *_i18n_printf(const char *fmt, ...) {
    printfBuf[0] = '\0';
    if (!fmt) return printfBuf;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(printfBuf, sizeof printfBuf, fmt, ap);
    va_end(ap);
    return printfBuf;
}
