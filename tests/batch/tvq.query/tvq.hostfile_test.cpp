/*
 * Calls the host file readers, the status text lookup, the host record copy and the cluster sort
 * directly and compares their results. Input goes through temporary files that live as long as
 * their TempFile. A failure shows first in the return value, then in tvqerrno, and for slot files
 * also in the number of the offending line. Results that were allocated are released by the test
 * itself.
 */
#include "batch/tvq.query/tvq.hostfile.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* A temporary file with the given text, removed at the end. */
struct TempFile {
    std::string path;
    explicit TempFile(const std::string &text) {
        // mkstemp replaces the X letters in place, so the template is a writable array and is
        // copied to path only after the call.
        char name[] = "/tmp/hostfileXXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
            close(fd);
        }
    }
    ~TempFile() { unlink(path.c_str()); }
};

TEST(HostFile, RepeatedHostsAddTheirSlots) {
    // The comment lines, the empty line and the line of blanks count for nothing. hostA 4 and
    // hostA 2 join to 6, hostB without a number gets 1, and the last hostA is a new entry with 1:
    // 6 + 1 + 1 = 8.
    TempFile f("# the hosts of the job\nhostA 4\nhostA 2\n\n   \nhostB\n#hostC 9\nhostA\n");
    allocHostInfo *hosts = nullptr;
    // Starts at 0 so that the -1 expected below must have been written by the call.
    int bad = 0;
    EXPECT_EQ(getAllocHosts(f.path.c_str(), &hosts, &bad), 8);
    EXPECT_EQ(bad, -1);
    ASSERT_NE(hosts, nullptr);
    ASSERT_EQ(hosts->num, 3); /* only a repeat on the next line joins */
    EXPECT_STREQ(hosts->hosts[0], "hostA");
    EXPECT_EQ(hosts->slots[0], 6);
    EXPECT_STREQ(hosts->hosts[1], "hostB");
    EXPECT_EQ(hosts->slots[1], 1);
    EXPECT_EQ(hosts->slots[2], 1);
    EXPECT_EQ(getAllocSlotsNum(hosts), 8);
    freeAllocHostInfo(&hosts);
    EXPECT_EQ(getAllocSlotsNum(nullptr), -1);
}

TEST(HostFile, FormatErrorsNameTheirLine) {
    struct Case {
        const char *text;
        int line;
    } cases[] = {
        {"hostA 1\nhostC 0\n", 2}, {"hostA 1\nhostC x\n", 2},  {"-hostD\n", 1},
        {"hostA 1 2\n", 1},        {"hostA 99999999999\n", 1}, {"hostA 2147483647\nhostA 1\n", 2},
    };
    for (const Case &c : cases) {
        TempFile f(c.text);
        allocHostInfo *hosts = nullptr;
        int bad = 0;
        EXPECT_EQ(getAllocHosts(f.path.c_str(), &hosts, &bad), -1) << c.text;
        EXPECT_EQ(tvqerrno, TVQE_HOSTFILE_FORMAT) << c.text;
        EXPECT_EQ(bad, c.line) << c.text;
        // A failed read leaves no list behind, so there is nothing to free.
        EXPECT_EQ(hosts, nullptr);
    }
    // A file that names no host at all is a format error, not an empty list.
    TempFile onlyComments("# nothing\n");
    allocHostInfo *hosts = nullptr;
    int bad = 0;
    EXPECT_EQ(getAllocHosts(onlyComments.path.c_str(), &hosts, &bad), -1);
    EXPECT_EQ(tvqerrno, TVQE_HOSTFILE_FORMAT);
    EXPECT_EQ(getAllocHosts("/nonexistent/hostfile", &hosts, &bad), -1);
    EXPECT_EQ(tvqerrno, TVQE_HOSTFILE_ACCESS);
    EXPECT_EQ(getAllocHosts("", &hosts, &bad), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_EQ(bad, -1);
}

TEST(HostFile, PlainNameFiles) {
    TempFile f("alpha extra words\n\nbeta\n");
    char **names = nullptr;
    ASSERT_EQ(readHostFile(&names, f.path.c_str()), 2);
    EXPECT_STREQ(names[0], "alpha");
    EXPECT_STREQ(names[1], "beta");
    // Each name is a block of its own, so the names go before the array that points to them.
    free(names[0]);
    free(names[1]);
    free(names);
    TempFile empty("\n");
    EXPECT_EQ(readHostFile(&names, empty.path.c_str()), -1);
    EXPECT_EQ(tvqerrno, TVQE_INTERNAL);
    EXPECT_EQ(readHostFile(&names, "/nonexistent/names"), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    EXPECT_EQ(readHostFile(nullptr, f.path.c_str()), -1);
}

TEST(HostFile, HostStateTexts) {
    // Several bits can be set at once and one text wins: 4 alone is closed_adm, but 5, which is 4
    // with 1, is closed_busy, and 4 with 0x100 and 0x4000 is closed_vuk. 0x100000 alone still
    // reads ok, and 128 has no text.
    struct Case {
        int status;
        const char *text;
    } cases[] = {
        {0, "ok"},
        {0x100000, "ok"},
        {5, "closed_busy"},
        {0x40000 | 1, "closed_cu_excl"},
        {0x200, "closed_excl"},
        {16, "closed_full"},
        {2, "closed_wind"},
        {4, "closed_adm"},
        {4 | 0x100 | 0x4000, "closed_vuk"},
        {0x10000, "closed_kep"},
        {8, "closed_lock"},
        {32, "unreach"},
        {64, "unavail"},
        {128, nullptr},
    };
    for (const Case &c : cases) {
        const char *t = hStatusToStr(c.status);
        if (c.text == nullptr) {
            EXPECT_EQ(t, nullptr) << c.status;
        } else {
            EXPECT_STREQ(t, c.text) << c.status;
        }
    }
}

TEST(HostFile, CopyUnderAnotherNameAndClusterOrder) {
    float sched[] = {1.0f, 2.0f};
    hostInfoEnt src = {};
    src.hostName = (char *)"hostA";
    src.nIdx = 2;
    // Both fields share one source array, yet the copy must hold two separate blocks, because each
    // is freed on its own below.
    src.loadSched = src.loadStop = sched;
    src.hCtrlMsg = (char *)"down";
    src.hostMaxJobs = 4;
    hostInfoEnt c = {};
    ASSERT_EQ(copyHostInfo(&c, &src, "groupX"), 0);
    EXPECT_STREQ(c.hostName, "groupX");
    EXPECT_NE(c.loadStop, src.loadStop);
    EXPECT_EQ(c.loadStop[1], 2.0f);
    EXPECT_STREQ(c.hCtrlMsg, "down");
    EXPECT_EQ(c.hostMaxJobs, 4);
    free(c.hostName);
    free(c.loadSched);
    free(c.loadStop);
    free(c.hCtrlMsg);

    std::vector<const char *> names = {"b@c2", "z", "a@c2", "a@c1", "a"};
    qsort(names.data(), names.size(), sizeof(char *), sortHostByCluster);
    // Names without a cluster come first, then the clusters in order, and within a cluster the
    // hosts in order.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"a", "z", "a@c1", "a@c2", "b@c2"}));
}

} // namespace
