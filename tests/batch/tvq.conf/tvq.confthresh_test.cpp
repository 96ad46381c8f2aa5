/* Load thresholds, AFFINITY values and CPU lists. */
#include "batch/tvq.conf/tvq.confthresh.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;

// The two powers of two are exact as float. With a sign they stand for "no threshold": positive
// for an index that rises with load, negative for one that falls.
constexpr float k31 = 2147483648.0f;
constexpr float k63 = 9223372036854775808.0f;

/* The load-index rows of a Host section's table, values by index name. */
struct Row {
    // The order fixes which element of sched and stop belongs to which index. The keys point into
    // these strings, so the vector must not change once the keys are built.
    std::vector<std::string> names{"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp", "swp", "mem"};
    std::vector<keymap> keys;
    float sched[11], stop[11];
    // Builds the eleven index rows, then HOST_NAME and the null row that ends the table. Values
    // are copied to the heap and freed in the destructor; a name that matches no key is ignored.
    Row(std::initializer_list<std::pair<const char *, const char *>> values) {
        for (std::string &n : names)
            keys.push_back({n.data(), nullptr, -1});
        keys.push_back({(char *)"HOST_NAME", nullptr, -1});
        keys.push_back({nullptr, nullptr, -1});
        for (auto &[name, v] : values)
            for (keymap &k : keys)
                if (k.key && strcmp(k.key, name) == 0) k.val = strdup(v);
    }
    ~Row() {
        for (keymap &k : keys)
            free(k.val);
    }
    int at(const char *name) const {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == name) return (int)i;
        return -1;
    }
    // Fills sched and stop from the values. Without info the built-in order of the indices
    // applies; the line number 30 appears in the expected messages.
    void read(tqInfo *info = nullptr) {
        int line = 30;
        getThresh(info, keys.data(), sched, stop, "tvq.hosts", &line, " in section Host ending");
    }
};

struct ThreshCase {
    const char *index;
    const char *value;
    float sched, stop;
    const char *logged; /* null when silent */
};

TEST(LoadThresholds, ValuesBoundsAndSwaps) {
    // A value is "loadSched/loadStop". For a rising index stop must not be below sched, so r1m
    // "4.0/2.5" is swapped; for "it", which falls, "10/20" is swapped instead. For ut, 70 is read
    // as a percentage and becomes 0.7. The bound depends on the index: 3e12 is accepted for mem
    // but is beyond 2147483648 for r1m. Negative values are only warned about, so "1/-2" is used
    // and ends up as -2 and 1.
    const ThreshCase cases[] = {
        {"r1m", "2.5/4.0", 2.5f, 4.0f, nullptr},
        {"r1m", "4.0/2.5", 2.5f, 4.0f,
         "getThresh: File tvq.hosts in section Host ending at line 30: For load index <r1m>, loadStop <2.50> "
         "is lower "
         "than loadSched <4.00>; swapped"},
        {"it", "10/20", 20.0f, 10.0f,
         "For load index <it>, loadStop <20.00> is higher than loadSched <10.00>; swapped"},
        {"ut", "70", 0.7f, k31,
         "tvq.hosts  in section Host ending at line 30: For load index <ut>, loadSched <70.00> "
         "is greater than 1; assuming < 70.0%>"},
        {"ut", "70/90", 0.7f, 0.9f, "loadStop <90.00> is greater than 1; assuming < 90.0%>"},
        {"mem", "3e12", 3e12f, -k63, nullptr},
        {"r1m", "3e12", k31, k31,
         "Value <3e12> of loadSched <r1m> is not a float number between -2147483648.0 and 2147483648.0; "
         "ignored"},
        {"it", "abc/5", -k31, 5.0f, "Value <abc> of loadSched <it>"},
        {"r1m", "1/x", 1.0f, k31, "Value <x> of loadStop <r1m> is not a float number"},
        {"swp", "1/x", 1.0f, -k63, "Value <x> of loadStop <swp>"},
        {"r1m", "-1/", -1.0f, k31, "Warning: Value <-1> of loadSched <r1m> is not a positive number"},
        {"r1m", "1/-2", -2.0f, 1.0f, "Warning: Value <-2> of loadStop <r1m> is not a positive number"},
        /* a suspending threshold alone is not moved into the scheduling one */
        {"r1m", "/4", k31, 4.0f, nullptr},
        {"it", "/4", -k31, 4.0f, nullptr},
    };
    for (const ThreshCase &c : cases) {
        Row row{{c.index, c.value}};
        LogCapture log;
        row.read();
        int i = row.at(c.index);
        EXPECT_FLOAT_EQ(row.sched[i], c.sched) << c.index << " " << c.value;
        EXPECT_FLOAT_EQ(row.stop[i], c.stop) << c.index << " " << c.value;
        if (c.logged)
            EXPECT_TRUE(log.has(c.logged)) << c.value << "\n" << log.text();
        else
            EXPECT_EQ(log.text(), "") << c.value;
    }
}

TEST(LoadThresholds, AbsentColumnsKeepNoThreshold) {
    Row row{{"r1m", "1/2"}};
    row.read();
    // In the order of the names: seven indices that rise with load, then it, tmp, swp and mem,
    // which fall. Only r1m at index 1 has a given value, its loadSched of 1.
    const float unset[11] = {k31, 1.0f, k31, k31, k31, k31, k31, -k31, -k63, -k63, -k63};
    for (int i = 0; i < 11; i++) {
        EXPECT_FLOAT_EQ(row.sched[i], unset[i]) << row.names[i];
        // The stop value of r1m is 2, not the 1 in the table, so that index is left out.
        if (i != 1) {
            EXPECT_FLOAT_EQ(row.stop[i], unset[i]) << row.names[i];
        }
    }
}

TEST(LoadThresholds, OrderTypesComeFromTheResourceTable) {
    /* A table whose first index falls with load. */
    resItem res[2] = {};
    strcpy(res[0].name, "r15s");
    // Makes r15s a falling index, against its built-in order, so "10/20" is swapped to 20 and 10.
    // The entry for r1m keeps its zeroed order type and the same value stays as written.
    res[0].orderType = DECR;
    strcpy(res[1].name, "r1m");
    tqInfo info{};
    info.nRes = 2;
    info.resTable = res;
    // Limits the reading to the first two indices; the arrays in Row are longer than that.
    info.numIndx = 2;
    Row row{{"r15s", "10/20"}, {"r1m", "10/20"}};
    row.read(&info);
    EXPECT_FLOAT_EQ(row.sched[0], 20.0f);
    EXPECT_FLOAT_EQ(row.stop[0], 10.0f);
    EXPECT_FLOAT_EQ(row.sched[1], 10.0f);
    EXPECT_FLOAT_EQ(row.sched[2], 0.0f); /* not touched: beyond numIndx */
}

struct AffinityCase {
    const char *value;
    const char *stored;
    const char *logged; /* null when silent */
};

TEST(Affinity, StoredFormsAndErrorKinds) {
    // Y is stored as "all", and N or an empty value as the empty string. A list loses its quotes
    // and the blanks after commas: "0, 2" becomes "0,2". The first error decides the message: for
    // "CPU_LIST=\"70000\" Y" it is the range, for the reverse order the second specifier.
    const AffinityCase cases[] = {
        {"Y", "all", nullptr},
        {"n", "", nullptr},
        {"", "", nullptr},
        {"CPU_LIST=\"0-3,8\"", "0-3,8", nullptr},
        {"CPU_LIST=\"0, 2\"", "0,2", nullptr},
        {"CPU_LIST=\"0 2\"", "",
         "File tvq.hosts section Host at line 30: CPU_LIST format is incorrect in AFFINITY column "
         "<CPU_LIST=\"0 2\">. "
         "Ignored."},
        {"CPU_LIST=\"0-3", "", "CPU_LIST format is incorrect"},
        {"CPU_LIST=\"3-1\"", "", "CPU_LIST format is incorrect"},
        {"cpu_list=\"1\"", "", "Incorrect keyword <cpu_list=\"1\"> for AFFINITY. Ignored."},
        {"Y N", "",
         "error in AFFINITY column <Y N>. Multiple specifiers are not valid for AFFINITY. Ignored."},
        {"CPU_LIST=\"70000\"", "",
         "error in AFFINITY column <CPU_LIST=\"70000\">. The CPU list must be between 0 and "
         "65535. Ignored."},
        {"X", "", "Incorrect keyword <X> for AFFINITY."},
        {"CPU_LIST=\"1\" Y", "", "Multiple specifiers"},
        /* the first error ends the reading */
        {"CPU_LIST=\"70000\" Y", "", "The CPU list must be between 0 and 65535"},
        {"Y CPU_LIST=\"70000\"", "", "Multiple specifiers"},
    };
    for (const AffinityCase &c : cases) {
        LogCapture log;
        // Cleared first, since the error code is checked after each faulty value and must come
        // from this call.
        tqerrno = 0;
        int line = 30;
        char *s = validateAffinityColumn(c.value, "tvq.hosts", &line, "Host");
        // An error also gives an empty string and not null, so a caller learns of it only from
        // tqerrno and the log. The string is on the heap and the caller frees it.
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.stored) << c.value;
        free(s);
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.value << "\n" << log.text();
            EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX) << c.value;
        } else {
            EXPECT_EQ(log.text(), "") << c.value;
        }
    }
    // Null comes back only as the answer to a null value, and the line pointer is then not needed.
    EXPECT_EQ(validateAffinityColumn(nullptr, "f", nullptr, "Host"), nullptr);
}

TEST(CpuLists, CheckAndExpand) {
    // Three results: 0 for a good list, which may be empty, -1 for bad form and -2 for a number
    // above 65535. "1-99999999999" is well formed and gives -2 although the number exceeds an int.
    struct {
        const char *text;
        int result;
    } checks[] = {
        {"1-3,5", 0},  {"", 0},    {"0", 0},    {"65535", 0},  {"65536", -2}, {"1-99999999999", -2},
        {"3-1", -1},   {"1,", -1}, {",1", -1},  {"-1", -1},    {"1,,2", -1},  {"1--2", -1},
        {"1-2-3", -1}, {"a", -1},  {"1 2", -1}, {nullptr, -1},
    };
    for (auto &c : checks)
        EXPECT_EQ(validateCpulist(c.text, nullptr, nullptr), c.result) << (c.text ? c.text : "(null)");

    int n = 0;
    uint16_t *cpus = nullptr;
    ASSERT_EQ(validateCpulist("1-3,5,2", &n, &cpus), 0);
    // Ranges are expanded in the order written, without sorting or removing repeats: the 2 from
    // "1-3" and the 2 at the end both appear, five entries in all.
    EXPECT_EQ(std::vector<uint16_t>(cpus, cpus + n), (std::vector<uint16_t>{1, 2, 3, 5, 2}));
    // Each successful expansion hands out a new array, so this one is freed before the pointer is
    // used again.
    free(cpus);
    ASSERT_EQ(validateCpulist("0-65535", &n, &cpus), 0); /* grows past its first room */
    // The full range has one entry more than a uint16_t can count, which is why the count is an
    // int while the entries are not.
    EXPECT_EQ(n, 65536);
    EXPECT_EQ(cpus[65535], 65535);
    free(cpus);
}

} // namespace
