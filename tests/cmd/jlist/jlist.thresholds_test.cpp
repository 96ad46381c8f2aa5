/* The fixed-layout blocks of the long report: threshold table, resource
 * limits and GPU allocation, byte for byte. */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.thresholds.h"
#include "tests/standins/testutil.h"

namespace {

// A power of two, which a float holds exactly, so the marker survives storage and can be compared
// for equality.
const float U = 2147483648.0f; /* no threshold */
const char *const HEAD = "           r15s   r1m  r15m   ut      pg    io   ls    it    tmp    swp    mem\n";
// Follows a ten-character row label; " loadStop " has a space at its end to reach the same width
// as " loadSched".
const std::string EMPTY_ROW = "   -     -     -     -       -     -    -     -     -      -      -  ";

// The capture is given descriptor 1, which lies below stdio. Without the flush, text still in the
// stdout buffer would miss the capture and could turn up in a later one.
std::string captured(const std::function<void()> &print) {
    tqtest::FdCapture out(1);
    print();
    fflush(stdout);
    return out.stop();
}

// Twenty indices with no threshold set: the eleven built-in ones and nine further ones, ext11 to
// ext19. The tests overwrite only what they need. The unit and the width switch are globals that
// some tests change, so SetUp puts them back before each test.
struct Thresholds : ::testing::Test {
    std::vector<float> sched = std::vector<float>(20, U), stop = std::vector<float>(20, U);
    std::vector<resItem> res = std::vector<resItem>(20);
    tqInfo info{};
    void SetUp() override {
        unifiedUnit = UNIT_UNDEFINED;
        g_hub_support_3Thost = 0;
        // Naming starts at 11 because the headings of the built-in indices are fixed text, as in
        // HEAD.
        for (int i = 11; i < 20; i++)
            snprintf(res[(size_t)i].name, sizeof res[(size_t)i].name, "ext%d", i);
        info.nRes = 20;
        info.resTable = res.data();
    }
};

// An array without thresholds still gives a row of dashes, while a null array drops the loadStop
// row altogether.
TEST_F(Thresholds, NoThresholdsKeepTheirColumns) {
    EXPECT_EQ(std::string(HEAD) + " loadSched" + EMPTY_ROW + "\n loadStop " + EMPTY_ROW + "\n", captured([&] {
                  printThresholds(sched.data(), stop.data(), nullptr, nullptr, 11, nullptr, 0);
              }));
    EXPECT_EQ(std::string(HEAD) + " loadSched" + EMPTY_ROW + "\n",
              captured([&] { printThresholds(sched.data(), nullptr, nullptr, nullptr, 11, nullptr, 0); }));
}

TEST_F(Thresholds, CellsOfEveryBuiltInIndexAndTheMovedStar) {
    float values[11] = {0.5f, 3.5f, 2, 0.25f, 10, 100, 3, 5, 20, 30, 40};
    // Bit i of the mask stars index i, here r1m and ls. The star stands directly before the
    // number, "*3.5", and takes the place of a padding space, so the columns stay aligned.
    int marks = 1 << 1 | 1 << 6;
    EXPECT_EQ(std::string(HEAD) +
                  " loadSched  0.5  *3.5   2.0  0.25    10.0   100   *3     5    20M    30M    40M \n",
              captured([&] { printThresholds(values, nullptr, &marks, nullptr, 11, nullptr, 0); }));
}

TEST_F(Thresholds, ConfiguredUnitScalesSwapAndMemory) {
    unifiedUnit = UNIT_MB;
    // The same 2048 prints as 2048M under tmp but as 2G under swp, so the configured unit scales
    // swap and memory and leaves tmp alone.
    float values[11] = {U, U, U, U, U, U, U, U, 2048, 2048, 3072};
    std::string out = captured([&] { printThresholds(values, nullptr, nullptr, nullptr, 11, nullptr, 0); });
    EXPECT_NE(std::string::npos, out.find("  2048M     2G     3G \n")) << out;
}

TEST_F(Thresholds, UndefinedLimitsDependOnTheMastersWidth) {
    // 4e9 lies above the no-threshold marker. With the switch at 0 it counts as undefined and
    // prints a dash; with the switch at 1 it is an ordinary limit. A float holds 4000000000
    // exactly, so the digits can be compared.
    float values[11] = {U, U, U, U, U, U, U, U, 4e9f, U, U};
    std::string narrow =
        captured([&] { printThresholds(values, nullptr, nullptr, nullptr, 11, nullptr, 0); });
    EXPECT_NE(std::string::npos, narrow.find("    -      -      -  \n"));
    g_hub_support_3Thost = 1;
    std::string wide = captured([&] { printThresholds(values, nullptr, nullptr, nullptr, 11, nullptr, 0); });
    EXPECT_NE(std::string::npos, wide.find("4000000000M "));
}

// With the last argument 0, a further index gets a column only if it has a threshold, so ext15
// stands alone. With 1, the nine further indices are shown in groups of eight: ext11 to ext18,
// then ext19. In these groups the loadStop label is printed even though the stop array is null,
// with blank cells after it.
TEST_F(Thresholds, FurtherIndicesOnlyWhereSetUnlessAllAreAsked) {
    sched[15] = 4;
    std::string some =
        captured([&] { printThresholds(sched.data(), nullptr, nullptr, nullptr, 20, &info, 0); });
    EXPECT_EQ(std::string(HEAD) + " loadSched" + EMPTY_ROW + "\n" +
                  "\n            ext15 \n loadSched    4.0 \n loadStop         \n",
              some);

    std::string all =
        captured([&] { printThresholds(sched.data(), nullptr, nullptr, nullptr, 20, &info, 1); });
    // Skips the built-in table: "-  " before a newline first occurs at the end of its row, and the
    // 4 steps over those characters.
    std::string groups = all.substr(all.find("-  \n") + 4);
    EXPECT_EQ("\n            ext11   ext12   ext13   ext14   ext15   ext16   ext17   ext18 "
              "\n loadSched     -       -       -       -      4.0      -       -       -  "
              "\n loadStop " +
                  std::string(64, ' ') +
                  "\n"
                  "\n            ext19 \n loadSched     -  \n loadStop         \n",
              groups);
}

TEST_F(Thresholds, RecordsWithFewerIndicesThanTheTableShowPlaceholders) {
    // The array has just two entries, matching the count passed in, so the printer must stop there
    // and fill the other nine cells with dashes.
    float values[2] = {1, 2};
    std::string out = captured([&] { printThresholds(values, nullptr, nullptr, nullptr, 2, nullptr, 0); });
    EXPECT_EQ(std::string(HEAD) +
                  " loadSched  1.0   2.0    -     -       -     -    -     -     -      -      -  \n",
              out);
}

// The limits come in two parallel arrays, 32-bit and 64-bit, with the same indices. -1 means no
// limit, so after SetUp there is nothing to print until a test sets an entry.
struct Limits : ::testing::Test {
    int rl[12];
    int64_t rl64[12];
    void SetUp() override {
        unifiedUnit = UNIT_UNDEFINED;
        for (int i = 0; i < 12; i++) {
            rl[i] = -1;
            rl64[i] = -1;
        }
    }
    std::string print(const char *spec, const int *task, const int *host, int options, float factor) {
        return captured([&] { prtResourceLimit(rl, rl64, spec, task, host, options, factor); });
    }
};

// Index 9 is the run limit and index 0 the CPU limit, both in seconds. They print as minutes
// divided by the host factor: 3600 / 60 / 2 is 30.0. Option 1 leaves out the host name. With a
// factor of 0 the headings remain, but the minutes are missing.
TEST_F(Limits, RunAndCpuLimitsInMinutesOfTheHost) {
    rl[9] = 3600;
    EXPECT_EQ(" RUNLIMIT                \n 30.0 min of hostA\n", print("hostA", nullptr, nullptr, 0, 2));
    EXPECT_EQ(" RUNLIMIT                \n 30.0 min\n", print("hostA", nullptr, nullptr, 1, 2));
    rl[0] = 60;
    EXPECT_EQ(" CPULIMIT                \n 1.0 min\n RUNLIMIT                \n 60.0 min\n",
              print("", nullptr, nullptr, 0, 1));
    EXPECT_EQ(" CPULIMIT                \n\n RUNLIMIT                \n\n",
              print("", nullptr, nullptr, 0, 0));
}

// Task limits {1, 1, 8} print as the single number 8, while {2, 4, 8} print in full. INT_MAX as
// the last task entry suppresses the block even when the others are set. For hosts, INT_MAX in the
// first entry leaves the second, 3, to be printed alone.
TEST_F(Limits, TaskAndHostLimits) {
    int task[3] = {1, 1, 8};
    int host[2] = {INT_MAX, 3};
    EXPECT_EQ(" TASKLIMIT               \n 8\n\n HOSTLIMIT_PER_JOB       \n 3\n",
              print("", task, host, 0, 1));
    int range[3] = {2, 4, INT_MAX};
    EXPECT_EQ("", print("", range, nullptr, 0, 1));
    int three[3] = {2, 4, 8};
    EXPECT_EQ(" TASKLIMIT               \n 2 4 8\n", print("", three, nullptr, 0, 1));
}

// The file limit is set through the 64-bit array because 5000000000 does not fit in an int. A core
// limit of 0 is a real limit and gets its column, unlike -1. Option 2 adds an exclamation mark to
// the memory limit and to no other cell.
TEST_F(Limits, SizeLimitsInKilobytesOrTheConfiguredUnit) {
    rl[5] = 2048;
    rl64[1] = 5000000000LL;
    rl[10] = 7;
    rl[4] = 0;
    EXPECT_EQ(
        "\n FILELIMIT CORELIMIT MEMLIMIT PROCESSLIMIT\n 5000000000 K       0 K    2048 K       7      \n",
        print("", nullptr, nullptr, 0, 1));
    EXPECT_EQ(
        "\n FILELIMIT CORELIMIT MEMLIMIT PROCESSLIMIT\n 5000000000 K       0 K    2048 K!       7      \n",
        print("", nullptr, nullptr, 2, 1));
    // The stored 2048 is now read in the configured unit, so 2048 megabytes print as 2 G, while
    // the file limit stays in K. Setting the core limit back to -1 removes its column.
    unifiedUnit = UNIT_MB;
    rl[4] = -1;
    EXPECT_EQ("\n FILELIMIT MEMLIMIT PROCESSLIMIT\n 5000000000 K       2 G       7      \n",
              print("", nullptr, nullptr, 0, 1));
    EXPECT_EQ("\n FILELIMIT MEMLIMIT PROCESSLIMIT\n 5000000000 K       2 G!       7      \n",
              print("", nullptr, nullptr, 2, 1));
}

// 300 seconds are 5 minutes, halved to 2.5 by a factor of 2. A null host drops the "of" part, and
// a factor of 0 prints nothing at all.
TEST(OneLimit, MinutesOrNothing) {
    EXPECT_EQ(" 2.5 min of hB", captured([] { prtLimit(300, "hB", 2); }));
    EXPECT_EQ(" 5.0 min", captured([] { prtLimit(300, nullptr, 1); }));
    EXPECT_EQ("", captured([] { prtLimit(300, "hB", 0); }));
}

TEST(GpuAllocation, LinkedGpusMarkEachOther) {
    // Set here because this test has no fixture to reset the unit, and an earlier one may have
    // left it at megabytes.
    unifiedUnit = UNIT_UNDEFINED;
    unFormatSig = 1;
    // Bit j of a GPU's mask marks a link to GPU j: GPU 0 has bit 1 set and GPU 1 has bit 0. In the
    // printed list a GPU's own place is a dash, which gives "-/Y" and "Y/-".
    int mask0 = 1 << 1, mask1 = 1 << 0;
    gpuBasicData b0{}, b1{};
    b0.model = (char *)"A100";
    b0.mtotal = 40960;
    b0.major_factor = 8;
    b0.socketid = (char *)"0";
    b0.nvbits = {2, 1, &mask0};
    // Copies the model and socket pointers too, so the two GPUs differ only in their link mask.
    b1 = b0;
    b1.nvbits = {2, 1, &mask1};
    gpuData g0{}, g1{}, bare{};
    g0.id = 0;
    g0.bdata = &b0;
    g1.id = 1;
    g1.bdata = &b1;
    bare.id = 7;
    gpuData *t0[] = {&g0, &g1};
    // The second task claims two GPUs but one pointer is null, and it yields a single row. The GPU
    // without basic data shows dashes and zeros, with N for its links.
    gpuData *t1[] = {&bare, nullptr};
    // The reservation given with the second task replaces the host's 1024, which the first task
    // shows as 1G. The text is cut to the seven characters of its column, 1234567.
    keyVal rsv = {(char *)"GPU_MEM_RSV", (char *)"1234567890123"};
    gpuTaskData tasks[2]{};
    tasks[0] = {0, 2, t0, 0, nullptr};
    tasks[1] = {1, 2, t1, 1, &rsv};
    gpuJobHostData host{};
    host.hostname = (char *)"h1";
    host.memrsv = 1024;
    host.num_task = 2;
    host.tdata = tasks;
    gpuJobData alloc{1, &host};
    jobInfoEnt job{};
    job.ext.gpuAlloc = &alloc;
    EXPECT_EQ("\nGPU_ALLOCATION:\n"
              " HOST             TASK ID  MODEL        MTOTAL  FACTOR MRSV    SOCKET NVLINK/XGMI             "
              "         \n"
              " h1               0    0   A100         40G     8.0    1G      0      -/Y                     "
              "        \n"
              "                  0    1   A100         40G     8.0    1G      0      Y/-                     "
              "        \n"
              "                  1    7   -            0M      0.0    1234567 -      N/N                     "
              "        \n",
              captured([&] { prtGpuAllocation(&job, 0); }));
    // The second argument changes the heading: a space then stands before GPU_ALLOCATION.
    EXPECT_EQ(0u, captured([&] { prtGpuAllocation(&job, 1); }).find("\n GPU_ALLOCATION:\n"));
    job.ext.gpuAlloc = nullptr;
    EXPECT_EQ("", captured([&] { prtGpuAllocation(&job, 0); }));
}

TEST(SmallPrinters, TextsOfTheOtherReports) {
    EXPECT_EQ("\nMEMLIMIT_TYPE: \nJOB PROCESS \n", captured([] { prtAppMemLimitType(5); }));
    EXPECT_EQ("", captured([] { prtAppMemLimitType(INT_MAX); }));
    int sizes[] = {2, 4};
    EXPECT_EQ(" JOB_SIZE_LIST\n 2 4\n Default size is 4\n\n", captured([&] { prtJobSizeList(2, sizes, 4); }));
    EXPECT_EQ("", captured([&] { prtJobSizeList(0, sizes, 4); }));
    // A switch of -1 prints nothing and 0 prints disable. When enabled, bit 2 adds limits and bit
    // 4 adds session, but bit 1 takes session away again: 6 gives both words, while 7 gives limits
    // alone.
    struct {
        int sw, bits;
        const char *want;
    } pam[] = {{-1, 0, ""},
               {0, 0, "\n LINUX-PAM: disable\n"},
               {1, 6, "\n LINUX-PAM: enable (limits session)\n"},
               {1, 7, "\n LINUX-PAM: enable (limits)\n"},
               {1, 4, "\n LINUX-PAM: enable (session)\n"},
               {1, 1, "\n LINUX-PAM: enable\n"}};
    for (const auto &p : pam)
        EXPECT_EQ(p.want, captured([&] { prtPamInfo(p.sw, p.bits); })) << p.sw << " " << p.bits;
    // The column width follows the name: "io" gets seven, and the nine characters of "scratch01"
    // widen it to nine. LLU has a width of its own, 13.
    EXPECT_STREQ("%13s ", getPrtFmt("LLU"));
    EXPECT_STREQ("%9s ", getPrtFmt("scratch01"));
    EXPECT_STREQ("%7s ", getPrtFmt("io"));
    EXPECT_STREQ("%s ", getPrtFmt(""));
    const char *names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "averyveryverylongname"};
    // Returns the index after the last one that fits in a group of eight. Without flags that is 8
    // of the 10 names. With flags only the marked names count, and as just six are marked the
    // group runs to the end, 10.
    EXPECT_EQ(8, getDispEnd(names, 0, 10, nullptr));
    int flags[] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
    EXPECT_EQ(10, getDispEnd(names, 0, 10, flags));
}

} // namespace
