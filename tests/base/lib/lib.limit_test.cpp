#include "base/lib/lib.limit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"

namespace {

TEST(Limits, HalvesOfTheNativeValues) {
    struct {
        rlim_t value;
        int low, high;
    } cases[] = {
        {RLIM_INFINITY, -1, 0x7fffffff},
        {0x100000005ull, 5, 1},
        {0, 0, 0},
        {0xffffffffull, -1, 0}, /* a low half of all ones alone is no marker */
        {0x7fffffff00000000ull, 0, 0x7fffffff},
    };
    for (auto &c : cases) {
        struct rlimit in = {c.value, c.value};
        tavLimit l;
        rlimitEncode_(&l, &in, 1);
        EXPECT_EQ(l.rlim_curl, c.low);
        EXPECT_EQ(l.rlim_curh, c.high);
        EXPECT_EQ(l.rlim_maxl, c.low);
        EXPECT_EQ(l.rlim_maxh, c.high);
        struct rlimit out = {1, 1};
        rlimitDecode_(&l, &out, 1);
        EXPECT_EQ(out.rlim_cur, c.value);
        EXPECT_EQ(out.rlim_max, c.value);

        struct rlimit64 in64 = {c.value == RLIM_INFINITY ? RLIM64_INFINITY : c.value, 3};
        tavLimit l64;
        rlimitEncode64_(&l64, &in64, 2);
        EXPECT_EQ(l64.rlim_curl, c.low);
        EXPECT_EQ(l64.rlim_curh, c.high);
        EXPECT_EQ(l64.rlim_maxl, 3);
        EXPECT_EQ(l64.rlim_maxh, 0);
        struct rlimit64 out64;
        rlimitDecode64_(&l64, &out64, 2);
        EXPECT_EQ(out64.rlim_cur, in64.rlim_cur);
        EXPECT_EQ(out64.rlim_max, 3u);
    }
}

TEST(Limits, OpenFilesAreClampedToTheSystemMaximum) {
    /* The system's open-file maximum follows this process's soft limit. */
    struct rlimit nofile;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &nofile), 0);
    nofile.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &nofile), 0);
    ASSERT_EQ(sysconf(_SC_OPEN_MAX), 256);

    const tavLimit unlimited = {-1, 0x7fffffff, -1, 0x7fffffff};
    struct {
        int index;
        rlim_t native, wide;
    } cases[] = {{6, 1024, 256}, {7, 1024, 256}, {5, RLIM_INFINITY, RLIM64_INFINITY}};
    for (auto &c : cases) {
        struct rlimit out;
        rlimitDecode_(&unlimited, &out, c.index);
        EXPECT_EQ(out.rlim_cur, c.native) << c.index;
        EXPECT_EQ(out.rlim_max, c.native) << c.index;
        struct rlimit64 out64;
        rlimitDecode64_(&unlimited, &out64, c.index);
        EXPECT_EQ(out64.rlim_cur, c.wide) << c.index;
    }
    /* Values below the ceiling pass. */
    tavLimit small = {100, 0, 200, 0};
    struct rlimit out;
    rlimitDecode_(&small, &out, 6);
    EXPECT_EQ(out.rlim_cur, 100u);
    EXPECT_EQ(out.rlim_max, 200u);
}

TEST(Limits, ProcessLimitsInPortableOrder) {
    struct rlimit core = {4096, RLIM_INFINITY};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    core.rlim_cur = 4096 < core.rlim_max ? 4096 : core.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &core), 0);
    struct rlimit stack;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &stack), 0);

    tavLimit l[TQ_NLIMITS];
    ASSERT_EQ(getLimits(l), 0);
    struct rlimit got;
    rlimitDecode_(&l[4], &got, 4);
    EXPECT_EQ(got.rlim_cur, core.rlim_cur);
    rlimitDecode_(&l[3], &got, 3);
    EXPECT_EQ(got.rlim_cur, stack.rlim_cur);
    for (int unread : {7, 9, 11}) {
        EXPECT_EQ(l[unread].rlim_curl, -1) << unread;
        EXPECT_EQ(l[unread].rlim_curh, 0x7fffffff) << unread;
    }
    EXPECT_EQ(getLimits(nullptr), -1);
}

TEST(JobContainers, WithoutTheLibraryEveryWrapperFails) {
    struct stat st;
    if (stat(TQ_PAGG_LIBRARY, &st) == 0) GTEST_SKIP() << TQ_PAGG_LIBRARY << " is installed here";
    EXPECT_EQ(initPAGGHandler(), -1);
    EXPECT_EQ(isPAGGPresent(), 0);
    EXPECT_EQ(createPAGGJob(const_cast<char *>("nobody")), (jid_t)-1);
    EXPECT_EQ(createPAGGJob(nullptr), (jid_t)-1);
    EXPECT_EQ(getPAGGJob(getpid()), (jid_t)-1);
    EXPECT_EQ(getPAGGJob(0), (jid_t)-1);
    EXPECT_EQ(killPAGGJob(1, SIGCONT), -1);
    EXPECT_EQ(killPAGGJob(1, 0), -1);
    EXPECT_EQ(initPAGGHandler(), -1); /* not retried */
}

} // namespace

/* The debug line of the native form shows the low 32 bits in hexadecimal,
 * that of the 64-bit form all of them. */
TEST(Limits, TraceLinesOfBothWidths) {
    tqtest::LogCapture cap;
    logclass = LC_TRACE;
    struct rlimit native = {RLIM_INFINITY, 0x100000005};
    struct rlimit64 wide = {RLIM64_INFINITY, 0x100000005};
    tavLimit l;
    rlimitEncode_(&l, &native, 5);
    rlimitEncode64_(&l, &wide, 5);
    logclass = 0;
    EXPECT_TRUE(cap.has("rlimitEncode_: limit 5 rlim_cur -1 ffffffff rlim_max 4294967301 5 curl -1 ffffffff "
                        "curh 2147483647 7fffffff maxl 5 5 maxh 1 1 rlim_inf -1 ffffffff\r"))
        << cap.text();
    EXPECT_TRUE(cap.has("rlimitEncode64_: limit 5 rlim_cur -1 ffffffffffffffff rlim_max 4294967301 100000005 "
                        "curl -1 ffffffff curh 2147483647 7fffffff maxl 5 5 maxh 1 1 rlim_inf -1 ffffffff\r"))
        << cap.text();
}
