/* Storage that runs out inside the base library: the function gives its
 * own failure (logged, with its error number) and no exception reaches the
 * caller. */
#include "base/lib/keplib.h"
#include "base/lib/lib.nomem.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/nomem.h"
#include "tests/standins/testutil.h"

namespace {

void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

/* Runs call with the next allocation failing; false when an exception
 * came out of it. */
template <typename F> bool firstAllocationFails(F &&call) {
    nomem::Failing f;
    try {
        call();
    } catch (...) {
        return false;
    }
    return true;
}

const std::string noMemoryText = strerror(ENOMEM);

TEST(NoMemory, TheIdentityPluginPathThatCannotBeBuiltRefusesTheMapping) {
    tqtest::TempDir dir; /* a name longer than a short text holds in place */
    setKey(TAV_SERVERDIR, dir.path.c_str());
    tqtest::LogCapture cap;
    char buf[64];
    int rc = 0;
    ASSERT_TRUE(firstAllocationFails([&] { rc = getTAVUser_(buf, sizeof buf); }));
    EXPECT_EQ(nomem::failed, 1);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    const std::string line = "initIdLib: malloc() failed, " + noMemoryText + ".";
    EXPECT_TRUE(cap.has(line)) << cap.text();
    EXPECT_EQ(cap.level(line), LOG_ERR);
    /* The refusal stands for the rest of the process. */
    tqerrno = 0;
    EXPECT_EQ(getTAVUserByUid_(0, buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
}

TEST(NoMemory, ADomainListThatCannotBeCopiedListsNoDomain) {
    setKey(TAV_USER_DOMAIN, "first.domain.example:second.domain.example");
    char buf[64];
    struct {
        const char *what;
        std::function<std::string()> call;
        std::string listed, unlisted;
    } cases[] = {
        {"domainInUsrDomain_", [] { return std::to_string(domainInUsrDomain_("second.domain.example")); },
         "1", "0"},
        {"isUsrInUsrDomain_", [] { return std::to_string(isUsrInUsrDomain_("second.domain.example\\bob")); },
         "1", "0"},
        {"stripDomainFromUsrName",
         [] { return std::string(stripDomainFromUsrName("second.domain.example\\bob")); }, "bob",
         "second.domain.example\\bob"},
        {"getOSUserName_",
         [&] {
             return getOSUserName_("second.domain.example\\bob", buf, sizeof buf) == 0 ? std::string(buf)
                                                                                       : "(failed)";
         },
         "bob", "second.domain.example\\bob"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.listed);
        tqtest::LogCapture cap;
        tq_syslog(LOG_DEBUG, "%s", c.what); /* the same line twice in a row is held back */
        std::string got;
        ASSERT_TRUE(firstAllocationFails([&] { got = c.call(); }));
        EXPECT_EQ(got, c.unlisted);
        EXPECT_EQ(cap.level("No enough memory.\n"), LOG_ERR) << cap.text();
    }
}

TEST(NoMemory, LoggingWithoutStorageLosesTheLineNotTheCaller) {
    const std::string longText(300, 'x');
    tqtest::LogCapture cap;
    tq_setlogmask(LOG_UPTO(LOG_DEBUG));
    bool thrown = false;
    int after = 0;
    {
        nomem::Failing every(0, -1);
        errno = EIO;
        try {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", longText.c_str(), "open");
            after = errno;
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(after, EIO) << "the caller's errno is kept";
    /* Storage back, the next line is logged. */
    tq_syslog(LOG_ERR, "%s", "after");
    EXPECT_TRUE(cap.has("after\n")) << cap.text();
}

TEST(NoMemory, TheErrorTextOfAFormatNeedsNoStorage) {
    const std::string fmt = "cannot open %s: %m, the job goes on without it";
    std::vector<char> buf(fmt.size() + 4096);
    bool thrown = false;
    {
        nomem::Failing every(0, -1);
        try {
            err_str_(ENOENT, fmt.c_str(), buf.data());
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(std::string(buf.data()),
              "cannot open %s: " + std::string(strerror(ENOENT)) + ", the job goes on without it");
}

/* Room made first, one element at a time, over a long run: the container
 * grows a bounded number of times (by doubling), not at every element, and
 * the insertion after the room is made needs no storage of the array's. */
TEST(NoMemory, RoomForOneElementGrowsByDoubling) {
    constexpr int n = 200000;
    std::vector<char *> v;
    int vectorGrowths = 0;
    for (int i = 0; i < n; i++) {
        size_t before = v.capacity();
        tq_roomForOne(v);
        vectorGrowths += v.capacity() != before;
        {
            nomem::Failing every(0, -1);
            v.push_back(nullptr);
        }
    }
    EXPECT_EQ(nomem::failed, 0);
    EXPECT_LE(vectorGrowths, 20);

    std::unordered_set<int> set;
    std::unordered_map<int, int> map;
    int setGrowths = 0, mapGrowths = 0;
    for (int i = 0; i < n; i++) {
        size_t sb = set.bucket_count(), mb = map.bucket_count();
        tq_roomForOne(set);
        tq_roomForOne(map);
        setGrowths += set.bucket_count() != sb;
        mapGrowths += map.bucket_count() != mb;
        size_t roomed = set.bucket_count();
        set.insert(i);
        map[i] = i;
        ASSERT_EQ(set.bucket_count(), roomed) << "an insertion after the room was made rehashed, at " << i;
    }
    EXPECT_EQ(set.size(), (size_t)n);
    EXPECT_LE(setGrowths, 20);
    EXPECT_LE(mapGrowths, 20);
}

} // namespace
