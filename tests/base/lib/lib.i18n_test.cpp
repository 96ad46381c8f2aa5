#include "base/lib/keplib.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {
/* Offset of a search result in s, -1 for null. */
long at(const char *s, const char *r) {
    return r ? r - s : -1;
}
} // namespace

TEST(ShiftJis, ByteRanges) {
    struct {
        unsigned c;
        int lead, trail;
    } cases[] = {
        {0x80, 0, 1}, {0x81, 1, 1}, {0x9F, 1, 1}, {0xA0, 0, 1}, {0xDF, 0, 1}, {0xE0, 1, 1}, {0xF5, 1, 1},
        {0xF6, 0, 1}, {0xFC, 0, 1}, {0xFD, 0, 0}, {0x3F, 0, 0}, {0x40, 0, 1}, {0x7E, 0, 1}, {0x7F, 0, 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(isSJIS1((unsigned char)c.c), c.lead) << std::hex << c.c;
        EXPECT_EQ(isSJIS2((unsigned char)c.c), c.trail) << std::hex << c.c;
    }
    EXPECT_EQ(isSHIFT_JIS("\x95\x5c"), 0); /* off */
    zfc_set_shift_jis(1);
    EXPECT_EQ(isSHIFT_JIS("\x95\x5c"), 1);
    EXPECT_EQ(isSHIFT_JIS("\x95"), 0);
    EXPECT_EQ(isSHIFT_JIS("a\x95\x5c"), 0);
}

TEST(ShiftJis, SearchesSkipTrailBytes) {
    struct {
        const char *text;
        int c;
        bool sjis;
        long first, last;
    } cases[] = {
        {"\x95\x5c", '\\', true, -1, -1},
        {"\x95\x5c", '\\', false, 1, 1},
        {"a\\\x95\\b\\", '\\', true, 1, 5},
        {"a\\\x95\\b\\", '\\', false, 1, 5},
        /* a lead byte at the end, or before a non-trail byte, is passed by one */
        {"\x95", 'x', true, -1, -1},
        {"\x95\x20\x20", ' ', true, 1, 2},
        {"abc", 'z', true, -1, -1},
        {"abc", 0, true, 3, 3},
        {"", 0, true, 0, -1},
        {"", 'a', false, -1, -1},
    };
    for (auto &c : cases) {
        zfc_set_shift_jis(c.sjis);
        EXPECT_EQ(at(c.text, zfc_strchr(c.text, c.c)), c.first) << c.text << " " << c.sjis;
        EXPECT_EQ(at(c.text, zfc_strrchr(c.text, c.c)), c.last) << c.text << " " << c.sjis;
    }
    EXPECT_EQ(zfc_strchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(zfc_strrchr(nullptr, 'a'), nullptr);
}

TEST(TimeTexts, FormatsOfTheEpochInUtc) {
    tqtest::EnvGuard tz("TZ", "UTC");
    tzset();
    time_t t = 0;
    struct {
        int format;
        const char *text;
    } cases[] = {
        {0, "Thu Jan  1 00:00:00 1970\n"},
        {1, "Thu Jan  1 00:00:00 1970"},
        {2, "Jan  1 00:00:00 1970"},
        {3, "Thu Jan  1 00:00:00"},
        {4, "Jan  1 00:00"},
        {5, "01/01/1970"},
        {6, "00:00:00"},
        {7, "Thu Jan  1 00:00:00 1970\n"},
        {-1, "Thu Jan  1 00:00:00 1970\n"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(i18n_ctime(0, c.format, &t), c.text) << c.format;

    time_t later = 1700000000; /* Tue Nov 14 22:13:20 2023 */
    EXPECT_STREQ(i18n_ctime(0, 5, &later), "11/14/2023");
    EXPECT_STREQ(i18n_ctime(0, 6, &later), "22:13:20");
}

TEST(TimeTexts, FullFormIsTheCLibraryText) {
    tqtest::EnvGuard tz("TZ", "UTC");
    tzset();
    /* Every weekday and month, one- and two-digit days, the last second of
     * a year, and years past 9999 (which the C library refuses). */
    const time_t samples[] = {0,          86400 * 3 + 3599, 951782400,    1797847530,  1704067199,
                              2147483647, 4102444800,       253402300799, 253402300800};
    for (time_t base : samples)
        for (int step = 0; step < 40; step++) {
            time_t t = base + (time_t)step * 86400 * 9 + step * 3731;
            struct tm tm;
            char want[64];
            ASSERT_TRUE(gmtime_r(&t, &tm));
            if (asctime_r(&tm, want) == nullptr) want[0] = '\0'; /* a year it cannot write */
            EXPECT_STREQ(i18n_ctime(0, 0, &t), want) << t;
        }
}

namespace {

/* What form `format` of i18n_ctime is for the local time tm, whose
 * asctime text is full. */
std::string localForm(int format, const struct tm &tm, const char *full) {
    char text[64];
    switch (format) {
    case 1: return std::string(full, 24);
    case 2: return std::string(full + 4, 20);
    case 3: return std::string(full, 19);
    case 4: return std::string(full + 4, 12);
    case 5: strftime(text, sizeof text, "%m/%d/%Y", &tm); return text;
    case 6: strftime(text, sizeof text, "%H:%M:%S", &tm); return text;
    default: return full;
    }
}

} // namespace

/* The local time texts must be the C library's for every second, across
 * offset changes in both directions, in zones with odd offsets, a skipped
 * day and leap seconds, whatever the order the times come in. */
TEST(TimeTexts, LocalTextsFollowTheZoneRules) {
    struct {
        const char *zone;
        time_t change; /* a second near an offset change */
    } cases[] = {
        {"America/New_York", 1678604400},    /* clocks forward, 2023-03-12 */
        {"America/New_York", 1699164000},    /* clocks back, 2023-11-05 */
        {"Australia/Lord_Howe", 1680362400}, /* half an hour back, 2023-04-02 */
        {"Asia/Kathmandu", 504901800},       /* +5:30 to +5:45, 1986 */
        {"Pacific/Apia", 1325239200},        /* 2011-12-30 never happened */
        {"right/UTC", 1483228800},           /* a leap second, 2016-12-31 */
        {"UTC", 0},
        {"Europe/London", -1}, /* the second before the epoch */
    };
    for (auto &c : cases) {
        std::string path = std::string("/usr/share/zoneinfo/") + c.zone;
        if (access(path.c_str(), R_OK) != 0) continue; /* zone data not installed */
        tqtest::EnvGuard tz("TZ", c.zone);
        tzset();
        std::vector<time_t> times;
        for (time_t d = -3 * 3600; d <= 3 * 3600; d += 59)
            times.push_back(c.change + d);
        for (time_t d = 3 * 3600; d >= -3 * 3600; d -= 47)
            times.push_back(c.change + d);
        for (int i = 0; i < 200; i++) /* far apart, back and forth */
            times.push_back(c.change + (i % 2 ? 1 : -1) * (time_t)i * 86413);
        /* each form in a run of its own, so that texts of one minute follow
         * each other as in a listing */
        for (int format : {0, 1, 2, 3, 4, 5, 6})
            for (time_t t : times) {
                struct tm tm;
                char want[64];
                ASSERT_TRUE(localtime_r(&t, &tm));
                ASSERT_TRUE(asctime_r(&tm, want));
                ASSERT_EQ(i18n_ctime(0, format, &t), localForm(format, tm, want))
                    << c.zone << " " << t << " form " << format;
            }
    }
}

TEST(TimeTexts, ASwitchOfZoneIsSeen) {
    if (access("/usr/share/zoneinfo/Asia/Tokyo", R_OK) != 0) GTEST_SKIP() << "no zone data";
    const time_t t = 1700000000; /* 22:13:20 UTC */
    struct {
        const char *zone;
        const char *text;
    } cases[] = {{"UTC", "Nov 14 22:13"}, {"Asia/Tokyo", "Nov 15 07:13"}, {"UTC", "Nov 14 22:13"}};
    for (auto &c : cases) {
        tqtest::EnvGuard tz("TZ", c.zone);
        tzset();
        /* times of the same hour first, so that the hour is known when the
         * zone changes */
        for (time_t d : {60, 120, 180}) {
            time_t u = t + d;
            (void)i18n_ctime(0, 4, &u);
        }
        EXPECT_STREQ(i18n_ctime(0, 4, &t), c.text) << c.zone;
    }
}

TEST(TimeTexts, BufferIsCutAndTerminated) {
    tqtest::EnvGuard tz("TZ", "UTC");
    tzset();
    time_t t = 0;
    char buf[8];
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(i18n_ctime_r(0, 2, &t, buf, 5), buf);
    EXPECT_STREQ(buf, "Jan ");
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(i18n_ctime_r(0, 2, &t, buf, 1), nullptr);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(i18n_ctime_r(0, 2, &t, nullptr, 8), nullptr);
}

TEST(ConvertInput, EscapedHighBytes) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a\\x301b", "a\xc1"
                     "b"},
        {"\\x200\\x377", "\x80\xff"},
        {"\\x400", "\\x400"},
        {"\\x28a", "\\x28a"},
        {"\\x\\x301", "\\x\xc1"},
        {"\\x30", "\\x30"},
        {"plain", "plain"},
    };
    std::vector<std::string> store;
    std::vector<char *> argv;
    for (auto &c : cases)
        store.push_back(c.in);
    for (auto &s : store)
        argv.push_back(s.data());

    {
        tqtest::EnvGuard off("TAV_CONVERT_8BIT_INPUT", "yes");
        tq_convertInput((int)argv.size(), argv.data());
        for (size_t i = 0; i < store.size(); i++)
            EXPECT_STREQ(argv[i], cases[i].in);
    }
    tqtest::EnvGuard on("TAV_CONVERT_8BIT_INPUT", "Y");
    tq_convertInput((int)argv.size(), argv.data());
    for (size_t i = 0; i < store.size(); i++)
        EXPECT_STREQ(argv[i], cases[i].out) << cases[i].in;
}

TEST(ConvertToUtf8, EscapesBecomeUtf8Bytes) {
    struct {
        const char *in;
        std::string out;
    } cases[] = {
        {"\\u0041", "A"},
        {"\\u0000", std::string("\xc0\x80", 2)},
        {"\\u007f", "\x7f"},
        {"\\u0080", "\xc2\x80"},
        {"\\u07FF", "\xdf\xbf"},
        {"\\u0800", "\xe0\xa0\x80"},
        {"\\uffff", "\xef\xbf\xbf"},
        {"x\\u00e9y", "x\xc3\xa9y"},
        {"\\u12g4", "\\u12g4"},
        {"\\u12", "\\u12"},
    };
    for (auto &c : cases) {
        std::string buf = c.in;
        convertToUTF8(buf.data());
        EXPECT_EQ(std::string(buf.c_str()), c.out) << c.in;
    }
}

TEST(CatalogueStubs, InitAndPrintf) {
    EXPECT_EQ(I18nInitFlag, 0);
    EXPECT_EQ(_i18n_init(0), 0);
    EXPECT_EQ(I18nInitFlag, 1);
    EXPECT_EQ(_i18n_end(0), 0);
    _i18n_ctime_init();
    EXPECT_STREQ(i18n_ct_format[2], "%b %d %T %Y");
    EXPECT_STREQ(i18n_ct_format[0], "%Ec\n");
    EXPECT_STREQ(_i18n_printf("%s-%d", "a", 7), "a-7");
    std::string big(2000, 'q');
    EXPECT_EQ(strlen(_i18n_printf("%s", big.c_str())), 1023u);
}
