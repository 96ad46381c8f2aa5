/*
 * Checks the unit code for limits and resource requirements: reading the configured unit,
 * converting between units 1024 apart, parsing numbers with suffixes, scaling for display and
 * rewriting values inside requirement strings. These share the global unifiedUnit, which
 * getUnifiedUnit sets once and which supplies the target when a caller passes unit 0. Tests that
 * depend on it therefore set it first or expect it untouched.
 */
#include "base/lib/keplib.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

// One letter with an optional B is accepted in either case. An empty or null value is not an
// error; it leaves the unit undefined and the result 0.
TEST(UnitForLimits, ValuesOfTheKey) {
    struct {
        const char *value;
        int result;
        int unit;
    } cases[] = {
        {"GB", 0, UNIT_GB},          {"g", 0, UNIT_GB},           {"Kb", 0, UNIT_KB},
        {"z", 0, UNIT_ZB},           {"GiB", -1, UNIT_UNDEFINED}, {"X", -1, UNIT_UNDEFINED},
        {"MBB", -1, UNIT_UNDEFINED}, {"", 0, UNIT_UNDEFINED},     {nullptr, 0, UNIT_UNDEFINED},
        {"Bb", -1, UNIT_UNDEFINED},
    };
    for (auto &c : cases) {
        // getUnifiedUnit evaluates its argument only while the unit is unchecked, so each case has
        // to reset it.
        unifiedUnit = UNIT_UNCHECKED;
        tqerrno = 0;
        EXPECT_EQ(getUnifiedUnit(c.value), c.result) << (c.value ? c.value : "(null)");
        EXPECT_EQ(unifiedUnit, c.unit) << (c.value ? c.value : "(null)");
        EXPECT_EQ(tqerrno, c.result ? TQE_BAD_ENV : 0);
    }
}

TEST(UnitForLimits, OnlyTheFirstCallCounts) {
    // The test before this one leaves UNIT_UNDEFINED behind, so this holds only if each test
    // starts with fresh globals, as in a process of its own. The refused "X" then settles the
    // unit, and the later "GB" returns 0 without being applied.
    EXPECT_EQ(unifiedUnit, UNIT_UNCHECKED);
    EXPECT_EQ(getUnifiedUnit("X"), -1);
    EXPECT_EQ(getUnifiedUnit("GB"), 0);
    EXPECT_EQ(unifiedUnit, UNIT_UNDEFINED);
}

TEST(UnitConversions, IntegerSteps) {
    /* rounding adds 512 only below 1048576 */
    EXPECT_EQ(convBase2UnifiedUnit(1048576, UNIT_KB, UNIT_GB), 1u);
    // 1048575 + 512 = 1049087, and divided by 1024 that gives 1024. The next value lies above the
    // bound, so it is cut without rounding: 1049599 / 1024 also gives 1024.
    EXPECT_EQ(convBase2UnifiedUnit(1048575, UNIT_KB, UNIT_MB), 1024u);
    EXPECT_EQ(convBase2UnifiedUnit(1048576 + 1023, UNIT_KB, UNIT_MB), 1024u);
    EXPECT_EQ(convBase2UnifiedUnit(511, UNIT_KB, UNIT_MB), 0u);
    EXPECT_EQ(convBase2UnifiedUnit(512, UNIT_KB, UNIT_MB), 1u);
    EXPECT_EQ(convBase2UnifiedUnit(1, UNIT_EB, UNIT_KB), 1125899906842624ULL);
    // A single step of 1024 would already give 2^70, so the result stops at 2^63 - 1 and does not
    // wrap.
    EXPECT_EQ(convBase2UnifiedUnit(1ULL << 60, UNIT_MB, UNIT_KB - 1), 9223372036854775807ULL);
    EXPECT_EQ(convBase2UnifiedUnit(7, UNIT_MB, UNIT_MB), 7u);

    // The input is in bytes: 1536 is 1.5 KB and rounds to 2. Negative values and unit 0 come back
    // unchanged.
    EXPECT_EQ(convUnifiedUnit(1536, UNIT_KB), 2);
    EXPECT_EQ(convUnifiedUnit(3 * 1048576LL, UNIT_MB), 3);
    EXPECT_EQ(convUnifiedUnit(100, UNIT_GB), 0);
    EXPECT_EQ(convUnifiedUnit(-5, UNIT_KB), -5);
    EXPECT_EQ(convUnifiedUnit(5000, 0), 5000);

    EXPECT_EQ(convUnifiedUnit2Bytes(2, UNIT_MB, ~0ULL), 2097152u);
    // The last argument is a ceiling: 2097152 bytes are cut to 1000000.
    EXPECT_EQ(convUnifiedUnit2Bytes(2, UNIT_MB, 1000000), 1000000u);
    EXPECT_EQ(convUnifiedUnit2Bytes(0, UNIT_MB, 10), 0u);
    EXPECT_EQ(convUnifiedUnit2Bytes(5, 0, 10), 5u);
}

TEST(UnitConversions, FloatingSteps) {
    EXPECT_FLOAT_EQ(convFloat2UnifiedUnit(1.5f, UNIT_GB, UNIT_MB), 1536.0f);
    EXPECT_FLOAT_EQ(convFloat2UnifiedUnit(512.0f, UNIT_KB, UNIT_MB), 0.5f);
    EXPECT_EQ(convFloat2UnifiedUnit(-2.0f, UNIT_KB, UNIT_MB), 0.0f);
    EXPECT_DOUBLE_EQ(convDouble2UnifiedUnit(3.0, UNIT_GB, UNIT_TB), 3.0 / 1024);
    // 1000 / 1024 = 0.9766, rounded to two decimals. Unit 0 as the source counts as KB.
    EXPECT_FLOAT_EQ(convertLongInt2FloatByUnit(1000, UNIT_KB, UNIT_MB), 0.98f);
    EXPECT_FLOAT_EQ(convertLongInt2FloatByUnit(1000, 0, UNIT_MB), 0.98f);
    EXPECT_FLOAT_EQ(convertLongInt2FloatByUnit(0, UNIT_KB, UNIT_MB), 0.0f);
    EXPECT_FLOAT_EQ(convertLongInt2FloatByUnit(3, UNIT_MB, UNIT_KB), 3072.0f);
}

// A suffix is required, so a bare "10" is refused. Fractions round up: 3G is 0.003 TB and becomes
// 1, 1.5e3M is 1.46 GB and becomes 2. The int result has to fit: 2048G is 2^31 KB and gives -1,
// which the 64-bit variant can hold. Unit 0 means KB as long as no unit for limits is set.
TEST(UnitSuffixes, Limits) {
    struct {
        const char *text;
        int enforce;
        int expect;
    } cases[] = {
        {"10", UNIT_KB, -1},         {"10mb", UNIT_KB, -1},    {"2MB", UNIT_KB, 2048}, {"3G", UNIT_TB, 1},
        {"1.5K", UNIT_KB, 2},        {"1G", UNIT_KB, 1048576}, {"1G", 0, 1048576},     {"2048G", UNIT_KB, -1},
        {"2047G", UNIT_MB, 2096128}, {"K", UNIT_KB, -1},       {"KB", UNIT_KB, -1},    {"-1M", UNIT_KB, -1},
        {"1X", UNIT_KB, -1},         {"0M", UNIT_KB, 0},       {"1.5e3M", UNIT_GB, 2},
    };
    for (auto &c : cases)
        EXPECT_EQ(convCustomizedUnit4Limit(c.text, c.enforce), c.expect) << c.text;
    EXPECT_EQ(convCustomizedUnit4Limit64("2048G", UNIT_KB), 2147483648LL);
    EXPECT_EQ(convCustomizedUnit4Limit64("8192E", UNIT_KB), -1); /* 2^63 */
    // 8191 * 2^50 is the largest whole number of EB that fits in KB.
    EXPECT_EQ(convCustomizedUnit4Limit64("8191E", UNIT_KB), 8191LL << 50);
    EXPECT_EQ(convCustomizedUnit4Limit64("10", UNIT_KB), -1);
}

TEST(UnitSuffixes, LimitsFollowTheUnitForLimits) {
    getUnifiedUnit("MB");
    EXPECT_EQ(convCustomizedUnit4Limit("1G", 0), 1024);
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("1G", 0), 1024.0);
    // An explicit unit wins over the unit for limits.
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("1G", UNIT_GB), 1.0);
}

TEST(UnitSuffixes, ResreqDefaultsToMegabytes) {
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("2GB", 0), 2048.0);
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("2", 0), -1.0);
    double v = 0;
    EXPECT_EQ(convCustomized2UnifiedUnit("1T", UNIT_GB, &v), 0);
    EXPECT_DOUBLE_EQ(v, 1024.0);
    EXPECT_EQ(convCustomized2UnifiedUnit("1", UNIT_GB, &v), -1);
}

TEST(ScalingForDisplay, IntegerAndFloat) {
    int iv, u;
    adjScaledIntValue(1536, UNIT_KB, &iv, &u);
    EXPECT_EQ(iv, 2);
    EXPECT_EQ(u, UNIT_MB);
    adjScaledIntValue(1000, UNIT_KB, &iv, &u);
    EXPECT_EQ(iv, 1000);
    EXPECT_EQ(u, UNIT_KB);
    // ZB is the largest unit, so the value is not scaled further.
    adjScaledIntValue(5000, UNIT_ZB, &iv, &u);
    EXPECT_EQ(iv, 5000);
    EXPECT_EQ(u, UNIT_ZB);
    int64_t lv;
    // 3 * 2^40 KB is four steps of 1024, from KB to PB.
    adjScaledLongIntValue(3LL << 40, UNIT_KB, &lv, &u);
    EXPECT_EQ(lv, 3);
    EXPECT_EQ(u, UNIT_PB);

    float f;
    adjScaledInt2Float(1536, UNIT_KB, &f, &u);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_EQ(u, UNIT_MB);
    adjScaledInt2Float(-7, UNIT_KB, &f, &u);
    EXPECT_FLOAT_EQ(f, -7.0f);
    EXPECT_EQ(u, UNIT_KB);
    adjScaledLongInt2Float(1100, UNIT_KB, &f, &u); /* 1.074.. cut to one decimal */
    EXPECT_FLOAT_EQ(f, 1.0f);
    // 2047 / 1024 = 1.999 is cut to 1.9, not rounded to 2.0; adjScaledFloatValue keeps the full
    // value.
    adjScaledFloat2Float(2047.0f, UNIT_MB, &f, &u);
    EXPECT_FLOAT_EQ(f, 1.9f);
    EXPECT_EQ(u, UNIT_GB);
    adjScaledFloatValue(2047.0f, UNIT_MB, &f, &u);
    EXPECT_FLOAT_EQ(f, 2047.0f / 1024);
}

TEST(ScalingForDisplay, DataSizeTexts) {
    // Unit 0 means bytes here, and a fraction of zero is not printed: 2048 EB gives "2 ZB".
    struct {
        int64_t size;
        int unit;
        const char *text;
    } cases[] = {
        {1536, UNIT_KB, "1.5 MB"}, {512, 0, "512 B"},          {0, UNIT_KB, "0 KB"},
        {1610612736, 0, "1.5 GB"}, {1023, UNIT_GB, "1023 GB"}, {2048, UNIT_EB, "2 ZB"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(dataSize2String(c.size, c.unit), c.text) << c.size;
}

namespace {
std::string rewrite(const char *in) {
    // The string must be on the heap and passed by address, since the result can be longer than
    // the input and may arrive as another pointer.
    char *s = strdup(in);
    convertCusValInResreq(&s);
    std::string out = s;
    free(s);
    return out;
}
} // namespace

// Known names such as mem, swp and tmp get two decimals; gmem and gmodel get six. Numbers without
// a suffix, lower-case suffixes and other names, even mymem, stay as they are.
TEST(ResreqValues, DefaultUnitIsMegabytes) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"rusage[mem=2GB]", "rusage[mem=2048.00]"},
        {"select[mem>512]", "select[mem>512]"},
        {"mem>10", "mem>10"},
        {"mem>10.5", "mem>10.5"},
        {"select[mem>10GB] rusage[mem=2GB:swp=1T]",
         "select[mem>10240.00] rusage[mem=2048.00:swp=1048576.00]"},
        {"rusage[tmp=1G]", "rusage[tmp=1024.00]"},
        {"rusage[mem=2gb]", "rusage[mem=2gb]"},
        {"select[maxmem >= 1G && swap<512M]", "select[maxmem >= 1024.00 && swap<512.00]"},
        {"rusage[mem=(2G 1G 512)]", "rusage[mem=(2048.00 1024.00 512)]"},
        {"select[foo=10GB]", "select[foo=10GB]"},
        {"select[mymem>1G]", "select[mymem>1G]"},
        {"rusage[gmem=1G]", "rusage[gmem=1024.000000]"},
        {"select[gmodel=V100-32G]", "select[gmodel=V100-32768.000000]"},
        {"select[gmodel=V100]", "select[gmodel=V100]"},
    };
    for (auto &c : cases)
        EXPECT_EQ(rewrite(c.in), c.out) << c.in;
    char *nul = nullptr;
    convertCusValInResreq(&nul);
    convertCusValInResreq(nullptr);
}

TEST(ResreqValues, UnitForLimitsApplies) {
    getUnifiedUnit("MB");
    EXPECT_EQ(rewrite("gmem=16GB"), "gmem=16384.000000");
    // Set directly, because a second getUnifiedUnit call would be ignored. mem follows the new
    // unit, while tmp stays in megabytes.
    unifiedUnit = UNIT_GB;
    EXPECT_EQ(rewrite("rusage[mem=2048M:tmp=1G]"), "rusage[mem=2.00:tmp=1024.00]");
}

TEST(ResreqValues, TmpStaysInMegabytesUnlessItsUnitIsEnabled) {
    unifiedUnit = UNIT_GB;
    EXPECT_EQ(rewrite("rusage[tmp=2048M:maxtmp=1G]"), "rusage[tmp=2048.00:maxtmp=1024.00]");
    genParams_[TAV_ENABLE_TMP_UNIT].paramValue = strdup("y");
    EXPECT_EQ(rewrite("rusage[tmp=2048M:maxtmp=1G]"), "rusage[tmp=2.00:maxtmp=1.00]");
    unifiedUnit = UNIT_UNDEFINED; /* the unit for limits not set: megabytes */
    EXPECT_EQ(rewrite("rusage[tmp=1G]"), "rusage[tmp=1024.00]");
    // The entry owns the strdup copy; clearing the pointer keeps the freed string from being read
    // again.
    free(genParams_[TAV_ENABLE_TMP_UNIT].paramValue);
    genParams_[TAV_ENABLE_TMP_UNIT].paramValue = nullptr;
}
