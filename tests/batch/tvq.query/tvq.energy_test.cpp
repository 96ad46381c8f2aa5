/* Energy meter, per-job energy and counter files, counter arrays and the
 * energy-aware job figures. */
#include "batch/tvq.query/tvq.energy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.query/tvq.energy.int.h"
#include "tests/standins/testutil.h"

using tqtest::TempDir;

namespace {

// Packs the array index into the upper 32 bits and the job number into the lower: (100, 7) becomes
// 7 * 2^32 + 100 = 30064771172. The unsigned cast keeps a negative job number from overwriting the
// index with sign bits.
int64_t arrayJob(int job, int index) {
    return ((int64_t)index << 32) | (uint32_t)job;
}

// Points the global meter paths at two temporary directories, joulx.1 before joulx.0. The globals
// borrow the character data of fmt1 and fmt0, so a Meter must be alive during every reading.
struct Meter {
    TempDir dir;
    std::string fmt1, fmt0;
    Meter() {
        mkdir(dir.file("joulx.1").c_str(), 0755);
        mkdir(dir.file("joulx.0").c_str(), 0755);
        // The %s stays in the path as the place for the attribute name.
        fmt1 = dir.file("joulx.1/%s");
        fmt0 = dir.file("joulx.0/%s");
        tvqJoulxPaths[0] = fmt1.c_str();
        tvqJoulxPaths[1] = fmt0.c_str();
    }
};

} // namespace

// The meters are tried in path order. While joulx.1 lacks the attribute, the 12345 of joulx.0 is
// used; once joulx.1 has it, its 7 wins.
TEST(EnergyMeter, ReadsTheFirstMeterThatHasTheAttribute) {
    Meter m;
    EXPECT_EQ(sysfs_get_one_value(0), 0.0f); /* no meter at all */
    m.dir.write("joulx.0/energy1_input", "12345\n");
    EXPECT_FLOAT_EQ(sysfs_get_one_value(0), 12345.0f);
    EXPECT_EQ(getCurrentPowerUsage(), 12345u);
    m.dir.write("joulx.1/energy1_input", "7\n");
    EXPECT_FLOAT_EQ(sysfs_get_one_value(0), 7.0f);
    // Unreadable text, a missing meter and an index of -1 all give 0, so a caller cannot tell them
    // from a true reading of 0.
    m.dir.write("joulx.1/temp2_input", "abc");
    EXPECT_EQ(sysfs_get_one_value(13), 0.0f);
    EXPECT_EQ(sysfs_get_one_value(14), 0.0f);
    EXPECT_EQ(sysfs_get_one_value(-1), 0.0f);
}

// The directory does not exist yet and the first update has to create it. The file name is built
// from host, job with index in brackets, and the second number; job 9 without an index is plain
// hostB.9.1.energy.
TEST(EnergyFile, WritesReadsAndRemovesThePerJobFile) {
    TempDir tmp;
    std::string dir = tmp.file("energy");
    tvqEnergyDir = dir.c_str();
    ASSERT_EQ(updateCurrentPowerUsageFile(arrayJob(100, 7), 5, "hostA", 42, 1.5), 0);
    std::string path = dir + "/hostA.100[7].5.energy";
    EXPECT_EQ(tqtest::readFile(path), "1.500000 42\n");
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The full mode must hold whatever the umask is; with a umask of 022, mkdir alone would leave
    // 01755.
    EXPECT_EQ(st.st_mode & 07777, 01777u); /* shared, but sticky */

    /* A second update replaces the first. */
    ASSERT_EQ(updateCurrentPowerUsageFile(arrayJob(100, 7), 5, "hostA", 43, 2.0), 0);
    double e = 0;
    unsigned long c = 0;
    ASSERT_EQ(readPowerUsageFromFile(arrayJob(100, 7), 5, "hostA", &e, &c), 0);
    EXPECT_DOUBLE_EQ(e, 2.0);
    EXPECT_EQ(c, 43u);

    EXPECT_EQ(removeCurrentPowerUsageFile(arrayJob(100, 7), 5, "hostA"), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    // A file that is not there gives -1, while one whose contents cannot be parsed gives -2.
    EXPECT_EQ(readPowerUsageFromFile(arrayJob(100, 7), 5, "hostA", &e, &c), -1);

    tmp.write("energy/hostB.9.1.energy", "x 1\n");
    EXPECT_EQ(readPowerUsageFromFile(9, 1, "hostB", &e, &c), -2);
}

// The host name becomes part of the file name, so a null name or one with a slash is refused
// before any path is built from it.
TEST(EnergyFile, RefusesHostNamesThatLeaveTheDirectoryAndPlantedLinks) {
    TempDir tmp;
    std::string dir = tmp.file("energy");
    tvqEnergyDir = dir.c_str();
    EXPECT_EQ(updateCurrentPowerUsageFile(1, 1, nullptr, 0, 0), -1);
    EXPECT_EQ(updateCurrentPowerUsageFile(1, 1, "../x", 0, 0), -1);
    EXPECT_EQ(updateHardwareCounterFile(1, 1, "a/b", nullptr, nullptr), -1);
    EXPECT_EQ(removeCurrentPowerUsageFile(1, 1, nullptr), -1);

    /* A link planted where the file goes is replaced, never written through. */
    ASSERT_EQ(mkdir(dir.c_str(), 01777), 0);
    std::string victim = tmp.write("victim", "keep\n");
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/h.1.1.energy").c_str()), 0);
    ASSERT_EQ(updateCurrentPowerUsageFile(1, 1, "h", 3, 1.0), 0);
    EXPECT_EQ(tqtest::readFile(victim), "keep\n");
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and report a regular file either
    // way.
    ASSERT_EQ(lstat((dir + "/h.1.1.energy").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(EnergyFile, ADirectoryThatCannotBeUsedIsReportedAsNotMade) {
    // Root is not held back by permission bits, so mode 0500 would not stop the update and the
    // test would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "every directory is usable by root";
    TempDir tmp;
    std::string dir = tmp.file("energy");
    ASSERT_EQ(mkdir(dir.c_str(), 0500), 0);
    tvqEnergyDir = dir.c_str();
    int saved = logclass;
    // The message is logged under the trace class, so that class is switched on for the capture
    // and the old mask put back afterwards.
    logclass |= LC_TRACE;
    {
        tqtest::LogCapture log;
        EXPECT_EQ(updateCurrentPowerUsageFile(1, 1, "h", 0, 0), -1);
        EXPECT_TRUE(log.has("updateCurrentPowerUsageFile: Faile to create directory " + dir)) << log.text();
    }
    logclass = saved;
    // Gives back write permission before tmp is destroyed.
    chmod(dir.c_str(), 0700);
}

// Each of the five lines holds an accumulated value and the last raw reading. The last reading is
// 2^64 - 1, which would not survive a trip through a signed integer or a double.
TEST(HardwareCounterFile, FiveLinesRoundTrip) {
    TempDir tmp;
    std::string dir = tmp.file("energy");
    tvqEnergyDir = dir.c_str();
    double acc[5] = {1.5, 2, 3, 4, 5};
    unsigned long long last[5] = {10, 20, 30, 40, 18446744073709551615ULL};
    ASSERT_EQ(updateHardwareCounterFile(12, 3, "h", acc, last), 0);
    EXPECT_EQ(tqtest::readFile(dir + "/h.12.3.hwcounters"),
              "1.500000 10\n2.000000 20\n3.000000 30\n4.000000 40\n5.000000 18446744073709551615\n");
    double a2[5] = {0};
    unsigned long long l2[5] = {0};
    ASSERT_EQ(readHardwareCounterFromFile(12, 3, "h", a2, l2), 0);
    for (int i = 0; i < 5; i++) {
        EXPECT_DOUBLE_EQ(a2[i], acc[i]);
        EXPECT_EQ(l2[i], last[i]);
    }
    // Null arrays are allowed when writing and stand for zeros; when reading, a null array fails
    // with -1.
    ASSERT_EQ(updateHardwareCounterFile(12, 4, "h", nullptr, nullptr), 0);
    std::string zeros;
    for (int i = 0; i < 5; i++)
        zeros += "0.000000 0\n";
    EXPECT_EQ(tqtest::readFile(dir + "/h.12.4.hwcounters"), zeros);

    /* A short file fills what it has and still succeeds. */
    tmp.write("energy/h.13.1.hwcounters", "7.0 7\nbad\n");
    double a3[5] = {9, 9, 9, 9, 9};
    unsigned long long l3[5] = {9, 9, 9, 9, 9};
    ASSERT_EQ(readHardwareCounterFromFile(13, 1, "h", a3, l3), 0);
    EXPECT_DOUBLE_EQ(a3[0], 7.0);
    // Entries that the file does not supply keep their old contents, so a caller must set the
    // arrays before reading and cannot rely on the result 0 alone.
    EXPECT_DOUBLE_EQ(a3[1], 9.0);
    EXPECT_EQ(readHardwareCounterFromFile(13, 1, "h", nullptr, l3), -1);
    EXPECT_EQ(readHardwareCounterFromFile(14, 1, "h", a3, l3), -1);
    EXPECT_EQ(removeHardwareCounterFile(12, 3, "h"), 0);
    EXPECT_EQ(access((dir + "/h.12.3.hwcounters").c_str(), F_OK), -1);
}

// The type is a bit mask: bit 1 selects entries 0, 1 and 4, bit 2 selects entries 2 and 3. Type 7
// acts like 3, so further bits are ignored. Copy and clear must agree on this selection for both
// the double and the integer arrays.
TEST(HardwareCounters, TypeSelectsEntries) {
    const double src[5] = {1, 2, 3, 4, 5};
    struct {
        int type;
        double want[5];
    } cases[] = {{1, {1, 2, 0, 0, 5}},
                 {2, {0, 0, 3, 4, 0}},
                 {3, {1, 2, 3, 4, 5}},
                 {0, {0, 0, 0, 0, 0}},
                 {7, {1, 2, 3, 4, 5}}};
    for (const auto &c : cases) {
        double dst[5] = {0};
        ASSERT_EQ(copyHardwareCounters(dst, src, c.type), 0);
        unsigned long long isrc[5] = {1, 2, 3, 4, 5}, idst[5] = {0};
        ASSERT_EQ(copyInstHardwareCounters(idst, isrc, c.type), 0);
        double cleared[5] = {1, 2, 3, 4, 5};
        ASSERT_EQ(clearHardwareCounters(cleared, c.type), 0);
        unsigned long long icleared[5] = {1, 2, 3, 4, 5};
        ASSERT_EQ(clearInstHardwareCounters(icleared, c.type), 0);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(dst[i], c.want[i]) << "type " << c.type << " entry " << i;
            EXPECT_EQ((double)idst[i], c.want[i]);
            // No source value is 0, so a non-zero want marks a selected entry: those are cleared
            // and the others must stay as they were.
            EXPECT_EQ(cleared[i], c.want[i] ? 0.0 : src[i]);
            EXPECT_EQ((double)icleared[i], c.want[i] ? 0.0 : src[i]);
        }
    }
    double d[5];
    EXPECT_EQ(copyHardwareCounters(nullptr, src, 3), -1);
    EXPECT_EQ(copyHardwareCounters(d, nullptr, 3), -1);
    EXPECT_EQ(clearHardwareCounters(nullptr, 3), -1);
    EXPECT_EQ(clearInstHardwareCounters(nullptr, 3), -1);
}

// A result of 0 does not mean equal arrays: the first row differs by 2 to 1 in entry 0 and still
// gives 0. Opposite directions give -2 only when the pairs adjoin; an equal pair between them
// hides the conflict, as in the last row.
TEST(HardwareCounters, CompareLargerAndAccumulate) {
    struct {
        double a[5], b[5];
        int want;
    } cases[] = {
        {{2, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 0},  /* the fifth pair decides */
        {{2, 1, 0, 0, 0}, {1, 2, 0, 0, 0}, -2}, /* opposite directions */
        {{0, 0, 0, 0, 2}, {0, 0, 0, 0, 1}, 1},
        {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 1 + 1e-8}, 0}, /* within 1e-7 */
        {{2, 0, 1, 0, 0}, {1, 0, 2, 0, 0}, 0},        /* not successive */
    };
    for (const auto &c : cases)
        EXPECT_EQ(compareHardwareCounters(c.a, c.b), c.want);
    EXPECT_EQ(compareHardwareCounters(nullptr, cases[0].b), -1);

    // The larger value of each pair is stored back into the first array.
    double first[5] = {1, 5, 0, 3, 0}, second[5] = {2, 4, 0, 3, 9};
    ASSERT_EQ(getLargerHardwareCounters(first, second), 0);
    const double larger[5] = {2, 5, 0, 3, 9};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(first[i], larger[i]);

    // Adds cur - last to each total: 1 + (10 - 4) = 7 and 1 + (3 - 1) = 3. Entry 1 fell from 9 to
    // 5, and an unsigned difference would wrap to a huge number, so it is skipped.
    double acc[5] = {1, 1, 1, 1, 1};
    unsigned long long cur[5] = {10, 5, 7, 0, 3}, last[5] = {4, 9, 7, 0, 1};
    ASSERT_EQ(calculateAccumulateHardwareCounters(acc, cur, last), 0);
    const double want[5] = {7, 1, 1, 1, 3}; /* entry 1 went backwards: left alone */
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(acc[i], want[i]);
    EXPECT_EQ(calculateAccumulateHardwareCounters(acc, nullptr, last), -1);
}

namespace {

/* Host records built from (host, key, value) rows. */
struct Reports {
    std::vector<hRusage> recs;
    std::vector<std::vector<param_entry>> entries;
    std::vector<std::string> keep;
    void add(const char *host, std::vector<std::pair<const char *, const char *>> kv) {
        entries.emplace_back();
        for (auto &[k, v] : kv)
            entries.back().push_back(param_entry{0, (char *)k, (char *)v, nullptr});
        hRusage r{};
        r.hostName = (char *)host;
        recs.push_back(r);
    }
    hRusage *get() {
        // The records are linked to their rows only here, after the last add, when the row arrays
        // no longer move. The returned array belongs to this object.
        for (size_t i = 0; i < recs.size(); i++) {
            recs[i].pkvps.num_params = (int)entries[i].size();
            recs[i].pkvps.param = entries[i].data();
        }
        return recs.data();
    }
};

// Starting at -1 lets an output that was never written show up as a wrong figure.
struct Figures {
    double energy = -1, cpi = -1, inst = -1, mem = -1, flops = -1;
};

int figures(const char *host, int numHosts, Reports &r, const jRusage &u, int runTime, Figures &f) {
    return calculateDEZJobRusage(host, numHosts, (int)r.recs.size(), r.get(), &u, runTime, &f.energy, &f.cpi,
                                 &f.inst, &f.mem, &f.flops);
}

} // namespace

// The part after @ is ignored when matching hosts. hostA's reported 40 gives way to the job's own
// 50, so the total is 50 + 30 = 80; with host count 0 the reports alone give 40 + 30 = 70.
TEST(DezJobRusage, OwnEnergyReplacesTheJobHostsReport) {
    Reports r;
    r.add("hostA", {{"HOST_ENERGY_CONSUMPTION", "40"}});
    r.add("hostB", {{"HOST_ENERGY_CONSUMPTION", "30"}});
    jRusage u{};
    u.power = 50.0;
    Figures f;
    ASSERT_EQ(figures("hostA@cluster1", 1, r, u, 10, f), 0);
    EXPECT_DOUBLE_EQ(f.energy, 80.0);
    /* Host count 0: the job's own figures are not used. */
    ASSERT_EQ(figures("hostA", 0, r, u, 10, f), 0);
    EXPECT_DOUBLE_EQ(f.energy, 70.0);
}

// Instructions come out in units of 1e9 per second and host: (2e9 + 2e9) / 2 hosts / 2 seconds =
// 1.0. The job's own counters are 0 here and do not displace h1's report, which would halve that
// figure.
TEST(DezJobRusage, AveragesOverHostsAndMakesRates) {
    Reports r;
    r.add("h1", {{"HOST_UNHALTED_CORE_CYCLES", "4e9"}, {"HOST_INSTRUCTIONS_RETIRED", "2e9"}, {"OTHER", "9"}});
    r.add("h2", {{"HOST_UNHALTED_CORE_CYCLES", "4e9"},
                 {"HOST_INSTRUCTIONS_RETIRED", "2e9"},
                 {"HOST_GFLOPS", "not a number"}});
    jRusage u{};
    Figures f;
    ASSERT_EQ(figures("h1", 2, r, u, 2, f), 0);
    EXPECT_DOUBLE_EQ(f.cpi, 2.0);
    EXPECT_DOUBLE_EQ(f.inst, 1.0);
    // A value that is not a number counts as 0 and does not fail the call.
    EXPECT_DOUBLE_EQ(f.flops, 0.0);
    // With a run time of 0 the rates are set to 0 instead of being divided, while cycles per
    // instruction needs no time and stays 2.0.
    ASSERT_EQ(figures("h1", 2, r, u, 0, f), 0);
    EXPECT_EQ(f.inst, 0.0);
    EXPECT_EQ(f.mem, 0.0);
    EXPECT_DOUBLE_EQ(f.cpi, 2.0);

    /* The job's own memory traffic stands for its host's report. */
    Reports m;
    m.add("h1", {{"HOST_UNC_LLC_MISS_READ", "5e9"}});
    m.add("h2", {{"HOST_UNC_LLC_MISS_READ", "3e9"}});
    // Entry 2 is the job's own read traffic and replaces the 5e9 of h1; had the report been kept,
    // the figure would be 4.0.
    u.hwCounters[2] = 1e9;
    ASSERT_EQ(figures("h1", 2, m, u, 1, f), 0);
    EXPECT_DOUBLE_EQ(f.mem, 2.0); /* (1e9 + 3e9) / 2 */
}

// A null host name, usage record or output pointer each gives -1.
TEST(DezJobRusage, NullArgumentsFail) {
    Reports r;
    jRusage u{};
    double d;
    EXPECT_EQ(calculateDEZJobRusage(nullptr, 1, 0, nullptr, &u, 1, &d, &d, &d, &d, &d), -1);
    EXPECT_EQ(calculateDEZJobRusage("h", 1, 0, nullptr, nullptr, 1, &d, &d, &d, &d, &d), -1);
    EXPECT_EQ(calculateDEZJobRusage("h", 1, 0, nullptr, &u, 1, &d, &d, &d, &d, nullptr), -1);
}
