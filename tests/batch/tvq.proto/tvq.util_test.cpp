/*
 * Checks the small helpers of the batch layer: flag slots, minute conversion, job ID packing,
 * limit scaling and bounds, and the parsers and formatters for numbers, paths and frequencies.
 * Many cases walk a table of inputs with exact results and put a value on each side of a boundary.
 * The flags, unifiedUnit and the date buffer live as long as the process. A case that reads their
 * starting value therefore depends on no earlier code having changed them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.util.h"

// The flags must still be 0 on entry, and the case leaves them at 7 to 11, so it can pass only
// once in a process.
TEST(LibFlags, StartAtZeroAndKeepWhatIsSet) {
    struct Flag {
        void (*set)(int);
        int (*get)(void);
    } flags[] = {{setGridBrokerFlag4Lib, getGridBrokerFlag4Lib},
                 {setGridBrokerExecutionFlag4Lib, getGridBrokerExecutionFlag4Lib},
                 {setbConfigInfoFlag4Lib, getbConfigInfoFlag4Lib},
                 {setbUsgCfgInfoFlag4Lib, getbUsgCfgInfoFlag4Lib},
                 {setbDispGlobalLimitFlag4Lib, getbDispGlobalLimitFlag4Lib}};
    for (size_t i = 0; i < sizeof flags / sizeof flags[0]; i++) {
        EXPECT_EQ(flags[i].get(), 0) << i;
        // Distinct values are stored in all five flags before the second loop reads any back, so
        // two setters sharing storage would show up as a wrong number.
        flags[i].set(int(i) + 7);
    }
    /* Each flag is its own slot. */
    for (size_t i = 0; i < sizeof flags / sizeof flags[0]; i++)
        EXPECT_EQ(flags[i].get(), int(i) + 7) << i;
}

TEST(ConvertMins2SecsTime, ClampsAtTheBoundary) {
    // 35791394 * 60 is 2147483640, the last product that fits an int; one minute more would give
    // 2147483700, so the result stops at INT_MAX. Negative minutes become 0.
    EXPECT_EQ(convertMins2SecsTime(35791394), 2147483640);
    EXPECT_EQ(convertMins2SecsTime(35791395), INT_MAX);
    EXPECT_EQ(convertMins2SecsTime(INT_MAX), INT_MAX);
    EXPECT_EQ(convertMins2SecsTime(-5), 0);
    EXPECT_EQ(convertMins2SecsTime(0), 0);
    EXPECT_EQ(convertMins2SecsTime(2), 120);
}

// A 64-bit ID keeps the job number in its low 32 bits and the array index above them, so job 5
// with index 3 is 5 + 3 * 2^32. Each row is split and then joined again.
TEST(JobId, SplitAndJoin) {
    struct Case {
        int64_t id64;
        int job;
        int idx;
    } cases[] = {
        {5 + (int64_t(3) << 32), 5, 3},
        {12, 12, 0},
        {int64_t(0x7FFFFFFF) << 32 | 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {int64_t(1000) << 32 | 0x80000000u, INT_MIN, 1000}, /* job number with its top bit set */
    };
    for (const Case &c : cases) {
        // No row expects 99, so an output that the split leaves unwritten fails the comparison.
        int job = 99, idx = 99;
        jobId64To32(c.id64, &job, &idx);
        EXPECT_EQ(job, c.job) << c.id64;
        EXPECT_EQ(idx, c.idx) << c.id64;
        int64_t back = 0;
        jobId32To64(&back, c.job, c.idx);
        EXPECT_EQ(back, c.id64) << c.id64;
    }
    /* Job numbers from 2^31 on stay positive 64-bit IDs. */
    int64_t id = 0;
    jobId32To64(&id, INT_MIN, 0);
    EXPECT_EQ(id, int64_t(2147483648LL));
    // -2 is the bit pattern 0xFFFFFFFE, which has to be widened as an unsigned number to give
    // 4294967294.
    jobId32To64(&id, -2, 0);
    EXPECT_EQ(id, int64_t(4294967294LL));
    /* An index with its top bit set does not reach bit 63. */
    jobId32To64(&id, 7, -1);
    EXPECT_EQ(id, int64_t(0x7FFFFFFF) << 32 | 7);
}

TEST(JobId, NoJobAndBit63) {
    int job = 0, idx = 7;
    // An ID of -1 is a special value: a plain split would give index 0x7FFFFFFF, but the index
    // must come out as 0.
    jobId64To32(-1, &job, &idx);
    EXPECT_EQ(job, -1);
    EXPECT_EQ(idx, 0);
    /* Bit 63 is not part of the index. */
    jobId64To32(int64_t(uint64_t(1) << 63 | uint64_t(4) << 32 | 9), &job, &idx);
    EXPECT_EQ(job, 9);
    EXPECT_EQ(idx, 4);
    /* A job number of -1 sign-extends over any index. */
    int64_t id = 0;
    jobId32To64(&id, -1, 5);
    // All 64 bits are ones here, so index 5 is lost and this ID does not split back into what it
    // was joined from.
    EXPECT_EQ(id, -1);
}

TEST(ConvertRLimit, ScalesOnlyPositiveSizeLimits) {
    int lim[TVQ_RLIM_NLIMITS];
    for (int i = 0; i < TVQ_RLIM_NLIMITS; i++)
        lim[i] = 4096;
    lim[TVQ_RLIMIT_RSS] = -1;
    // A second argument of 1 divides by 1024, so 4096 becomes 4, and 0 multiplies back. Limits
    // that are not sizes, and the negative RSS entry, must pass through both directions unchanged.
    convertRLimit(lim, 1);
    for (int i = 0; i < TVQ_RLIM_NLIMITS; i++) {
        bool size = i == TVQ_RLIMIT_FSIZE || i == TVQ_RLIMIT_DATA || i == TVQ_RLIMIT_STACK ||
                    i == TVQ_RLIMIT_CORE || i == TVQ_RLIMIT_SWAP;
        if (i == TVQ_RLIMIT_RSS)
            EXPECT_EQ(lim[i], -1);
        else
            EXPECT_EQ(lim[i], size ? 4 : 4096) << i;
    }
    convertRLimit(lim, 0);
    EXPECT_EQ(lim[TVQ_RLIMIT_FSIZE], 4096);
    EXPECT_EQ(lim[TVQ_RLIMIT_CPU], 4096);
    EXPECT_EQ(lim[TVQ_RLIMIT_RSS], -1);

    int64_t lim64[TVQ_RLIM_NLIMITS] = {};
    lim64[TVQ_RLIMIT_SWAP] = int64_t(3) << 40;
    lim64[TVQ_RLIMIT_RUN] = int64_t(3) << 40;
    convertRLimit64(lim64, 0);
    // Multiplying by 1024 adds 10 to the shift, from 40 to 50, which a 32-bit intermediate could
    // not hold.
    EXPECT_EQ(lim64[TVQ_RLIMIT_SWAP], int64_t(3) << 50);
    EXPECT_EQ(lim64[TVQ_RLIMIT_RUN], int64_t(3) << 40);
    EXPECT_EQ(lim64[TVQ_RLIMIT_FSIZE], 0);
}

TEST(LimitIsOk, BoundsOfBothWidths) {
    int lim[TVQ_RLIM_NLIMITS] = {};
    // 2097151 is 2^21 - 1, the largest value that still fits an int after multiplying by 1024;
    // 2^21 would reach 2^31. The 64-bit bound is 2^53 for the same reason, and negative values
    // pass.
    lim[TVQ_RLIMIT_RSS] = 2097151;
    lim[TVQ_RLIMIT_DATA] = -2147483647;
    lim[TVQ_RLIMIT_CPU] = INT_MAX; /* not a size limit */
    EXPECT_EQ(limitIsOk_(lim), 1);
    lim[TVQ_RLIMIT_RSS] = 2097152;
    EXPECT_EQ(limitIsOk_(lim), 0);
    // RSS goes back to 0 so that the next refusal can come only from SWAP.
    lim[TVQ_RLIMIT_RSS] = 0;
    lim[TVQ_RLIMIT_SWAP] = 2097152;
    EXPECT_EQ(limitIsOk_(lim), 0);

    int64_t lim64[TVQ_RLIM_NLIMITS] = {};
    lim64[TVQ_RLIMIT_CORE] = (int64_t(1) << 53) - 1;
    lim64[TVQ_RLIMIT_RUN] = INT64_MAX;
    EXPECT_EQ(limitIsOk64_(lim64), 1);
    lim64[TVQ_RLIMIT_CORE] = int64_t(1) << 53;
    EXPECT_EQ(limitIsOk64_(lim64), 0);
    lim64[TVQ_RLIMIT_CORE] = -(int64_t(1) << 60);
    EXPECT_EQ(limitIsOk64_(lim64), 1);
}

TEST(NumberForms, ExtAtoiAndPercent) {
    EXPECT_EQ(ext_atoi("12"), 12);
    EXPECT_EQ(ext_atoi("-40"), -40);
    EXPECT_EQ(ext_atoi("12a"), TVQ_EXT_ATOI_BAD);
    EXPECT_EQ(ext_atoi(""), TVQ_EXT_ATOI_BAD);
    EXPECT_EQ(ext_atoi(nullptr), TVQ_EXT_ATOI_BAD);

    struct Case {
        const char *text;
        int want;
    } pct[] = {
        {"50%", 50},      {"0%", 0},       {"100%", 100},         {"101%", INT_MAX},
        {"-1%", INT_MAX}, {"50", INT_MAX}, {"5%0", INT_MAX},      {"%", INT_MAX},
        {"x%", INT_MAX},  {"000050%", 50}, {"0000050%", INT_MAX}, /* eight characters: longer than a
                                                                     percentage can be */
    };
    // The bounds 101 and -1 are exclusive: 0% and 100% pass, while 101% and -1% give INT_MAX like
    // malformed text.
    for (const Case &c : pct)
        EXPECT_EQ(my_atop(c.text, 101, -1), c.want) << c.text;
    EXPECT_EQ(my_atop(nullptr, 101, -1), INT_MAX);
}

TEST(NumberForms, FloatEquality) {
    // The tolerance lies between 0.00005 and 0.0002, and the last row shows that it applies to the
    // absolute difference.
    EXPECT_EQ(my_isfloateq(1.0f, 1.00005f), 1);
    EXPECT_EQ(my_isfloateq(1.0f, 1.0002f), 0);
    EXPECT_EQ(my_isfloateq(-3.5f, -3.5f), 1);
    EXPECT_EQ(my_isfloateq(0.0f, -0.0002f), 0);
}

// The text is hours:minutes or plain minutes, and the result is in minutes: 2:30 gives 150.
// Malformed text gives -1, zero gives -2, and a time whose seconds would overflow an int gives -3.
// 596523:14 is 35791394 minutes, the last one accepted.
TEST(NumberForms, PendTimeLimit) {
    struct Case {
        const char *text;
        int want;
    } cases[] = {
        {"2:30", 150},
        {"30", 30},
        {"0", -2},
        {"0:0", -2},
        {"2:x", -1},
        {"x:30", -1},
        {"-3", -1},
        {"1:-1", -1},
        {":30", -1},
        {"2:", -1},
        {"35791395", -3},
        {"35791394", 35791394},
        {"596523:14", 35791394},
        {"596523:15", -3},
        {"2147483647:0", -3},
    };
    for (const Case &c : cases) {
        // The parser gets a writable copy, and the comparison after the call requires the text to
        // be unchanged when it returns.
        char buf[32];
        snprintf(buf, sizeof buf, "%s", c.text);
        EXPECT_EQ(parsePendTimeLimit(buf), c.want) << c.text;
        EXPECT_STREQ(buf, c.text);
    }
    EXPECT_EQ(parsePendTimeLimit(nullptr), 0);
}

// A valid path starts with a slash, has no empty part and no blank or tab, and ends in a slash
// only when it is the root itself.
TEST(NumberForms, JobGroupPaths) {
    struct Case {
        const char *path;
        int want;
    } cases[] = {
        {"/", 1},     {"/a/b", 1}, {"/proj", 1}, {"a/b", 0}, {"/a/b/", 0},
        {"/a//b", 0}, {"/a b", 0}, {"//", 0},    {"", 0},    {"/a\tb", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkJgrpOption(c.path), c.want) << c.path;
    EXPECT_EQ(checkJgrpOption(nullptr), 0);
}

TEST(NumberForms, JobNamePatterns) {
    struct Case {
        const char *name;
        int want;
    } cases[] = {
        {"job*", 0}, {"a*/b", 0}, {"**", 0}, {"plain", 0}, {"a*b", -1}, {"*/x*y", -1}, {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(supportJobNamePattern(c.name), c.want) << c.name;
}

// The input is in kHz and is divided by 1000 for each larger unit, so 2500000 becomes 2.50 GHz.
// Zero and non-numeric text give an empty string, whereas null gives a formatted zero.
TEST(NumberForms, Frequency) {
    struct Case {
        const char *khz;
        const char *want;
    } cases[] = {
        {"2500000", "2.50 GHz"},
        {"999", "999.00 KHz"},
        {"1000", "1.00 MHz"},
        {"0", ""},
        {"abc", ""},
        {nullptr, "0.00 GHz"},
        {"4200000000", "4.20 THz"},
        {"5000000000000", "5000.00 THz"}, /* no unit above THz */
    };
    for (const Case &c : cases) {
        char *s = convertFrequency(c.khz);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.want) << (c.khz ? c.khz : "(null)");
        // The caller owns the returned string, including an empty one.
        free(s);
    }
}

TEST(NumberForms, MemoryWithoutConfiguredUnit) {
    float v = -1;
    char unit = 'x';
    EXPECT_EQ(converMem(2048, &v, &unit), 'K');
    EXPECT_EQ(unit, 'K');
    EXPECT_FLOAT_EQ(v, 2048.0f);
}

TEST(NumberForms, MemoryInTheConfiguredUnit) {
    unifiedUnit = UNIT_KB;
    float v = 0;
    char unit = 0;
    // 1536 KB reaches the next unit and becomes 1.5 M, while 1000 is below 1024 and stays in K.
    EXPECT_EQ(converMem(1536, &v, &unit), 'M');
    EXPECT_EQ(unit, 'M');
    EXPECT_FLOAT_EQ(v, 1.5f);
    EXPECT_EQ(converMem(1000, &v, &unit), 'K');
    EXPECT_FLOAT_EQ(v, 1000.0f);
    // The unit is global, so it is put back here; without a configured unit the same 1536 is no
    // longer scaled.
    unifiedUnit = UNIT_UNDEFINED;
    EXPECT_EQ(converMem(1536, &v, &unit), 'K');
    EXPECT_FLOAT_EQ(v, 1536.0f);
}

TEST(NumberForms, DateStringIsOneBufferReused) {
    char *a = getDateFormatString(0, 2);
    // The text is copied before the second call, because that call overwrites the buffer a points
    // to.
    std::string first = a;
    EXPECT_FALSE(first.empty());
    char *b = getDateFormatString(400 * 86400, 2);
    EXPECT_EQ(a, b);
    EXPECT_NE(first, b);
}
