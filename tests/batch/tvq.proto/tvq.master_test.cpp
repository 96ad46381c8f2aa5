/* Finding the master host: submission names, the process cache, the site
 * plug-in and the load information daemon with its retries. */
#include "batch/tvq.proto/tvq.master.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::setParam;

/* The load information daemon's answers, one per ask (the last repeats). */
struct FakeVuk {
    static std::vector<const char *> names;
    static std::vector<int> errs;
    static int asks;
    static char *ask() {
        size_t i = (size_t)asks < names.size() ? (size_t)asks : names.size() - 1;
        asks++;
        tqerrno = errs[i];
        static char buf[64];
        if (!names[i]) return nullptr;
        snprintf(buf, sizeof buf, "%s", names[i]);
        return buf;
    }
};
std::vector<const char *> FakeVuk::names;
std::vector<int> FakeVuk::errs;
int FakeVuk::asks = 0;

std::vector<unsigned> sleeps;
unsigned fakeSleep(unsigned s) {
    sleeps.push_back(s);
    return 0;
}

void vukAnswers(std::vector<const char *> names, std::vector<int> errs) {
    FakeVuk::names = std::move(names);
    FakeVuk::errs = std::move(errs);
    FakeVuk::asks = 0;
    tvqGetMasterName_ = FakeVuk::ask;
    tvqSleep_ = fakeSleep;
}

/* TAV_LIBDIR with a copy of the test plug-in as libtvqmname.so. */
struct PluginDir {
    tqtest::TempDir dir;
    std::string lib;
    PluginDir() {
        lib = dir.file(TVQ_MNAME_LIB);
        std::string bytes = tqtest::readFile(TQ_TVQMNAME_PLUGIN);
        dir.write(TVQ_MNAME_LIB, bytes, 0755);
        chmod(lib.c_str(), 0755);
        setParam(TVQP_TAV_LIBDIR, dir.path.c_str());
    }
};

} // namespace

TEST(GetMasterName, DaemonDownIsAskedUntilTheTriesAreUsed) {
    tqtest::EnvGuard tries("TVQ_NTRIES", "3");
    _tvq_conntimeout = 7;
    vukAnswers({nullptr}, {TQE_VUK_DOWN});
    tqtest::FdCapture err(2);
    EXPECT_EQ(getMasterName(), nullptr);
    std::string text = err.stop();
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(FakeVuk::asks, 3);
    EXPECT_EQ(text, "TAV daemon (VUK) not responding ... still trying\n"
                    "TAV daemon (VUK) not responding ... still trying\n");
    EXPECT_EQ(sleeps, (std::vector<unsigned>{7, 7}));
}

TEST(GetMasterName, RetriesOnlyForTheDaemonsOwnFailures) {
    struct {
        int err;
        const char *verbose;
        int asks;
        const char *printed;
    } cases[] = {
        {TQE_MASTR_UNKNW, nullptr, 2, "TAV daemon (VUK) not responding ... still trying\n"},
        {TQE_TIME_OUT, "N", 2, ""},
        {TQE_VUK_DENIED, nullptr, 1, ""},
    };
    tqtest::EnvGuard tries("TVQ_NTRIES", "2");
    for (auto &c : cases) {
        vukAnswers({nullptr}, {c.err});
        setParam(TVQP_TVQ_API_VERBOSE, c.verbose);
        tqtest::FdCapture err(2);
        EXPECT_EQ(getMasterName(), nullptr) << c.err;
        EXPECT_EQ(err.stop(), c.printed) << c.err;
        EXPECT_EQ(FakeVuk::asks, c.asks) << c.err;
    }
}

TEST(GetMasterName, DaemonAnswerAfterARetry) {
    tqtest::EnvGuard tries("TVQ_NTRIES", "5");
    vukAnswers({nullptr, "hubA"}, {TQE_TIME_OUT, 0});
    tqtest::FdCapture err(2);
    char *name = getMasterName();
    err.stop();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "hubA");
    EXPECT_EQ(FakeVuk::asks, 2);
}

TEST(GetMasterName, SubmissionNameComesFirst) {
    vukAnswers({"fromvuk"}, {0});
    isUsedBySubmission = 1;
    subCachedMasterName = strdup("fromfile");
    EXPECT_STREQ(getMasterName(), "fromfile");
    EXPECT_EQ(FakeVuk::asks, 0);
    /* Outside a submission the file's name does not count. */
    isUsedBySubmission = 0;
    EXPECT_STREQ(getMasterName(), "fromvuk");
}

TEST(GetMasterName, SubmissionKeepsTheNameItFound) {
    vukAnswers({"fromvuk"}, {0});
    isUsedBySubmission = 1;
    EXPECT_STREQ(getMasterName(), "fromvuk");
    ASSERT_NE(subCachedMasterName, nullptr);
    EXPECT_STREQ(subCachedMasterName, "fromvuk");
}

TEST(GetMasterName, ProcessCacheAndItsClearing) {
    tqtest::EnvGuard tries("TVQ_NTRIES", "1");
    vukAnswers({nullptr, "m1", "m2"}, {TQE_VUK_DOWN, 0, 0});
    _cacheMasterName(); /* the first look-up fails: nothing is cached */
    EXPECT_EQ(cacheMasterNameFlag, 1);
    EXPECT_EQ(cachedMasterName, nullptr);
    EXPECT_STREQ(getMasterName(), "m1");
    EXPECT_STREQ(getMasterName(), "m1");
    EXPECT_EQ(FakeVuk::asks, 2);
    clearCachedMasterName();
    EXPECT_STREQ(getMasterName(), "m2");
    EXPECT_EQ(FakeVuk::asks, 3);
}

TEST(MasterNamePlugin, AnswersFirstAndANullAnswerFallsBackToTheDaemon) {
    PluginDir plugin;
    vukAnswers({"fromvuk"}, {0});
    {
        tqtest::EnvGuard name("TEST_MNAME", "plughub");
        EXPECT_STREQ(getMasterName(), "plughub");
        EXPECT_EQ(mnamelibloaded, 1);
        EXPECT_EQ(FakeVuk::asks, 0);
    }
    EXPECT_STREQ(getMasterName(), "fromvuk");
    EXPECT_EQ(FakeVuk::asks, 1);
}

TEST(MasterNamePlugin, RefusedLibrariesAreExaminedAgainEachLookup) {
    tqtest::EnvGuard name("TEST_MNAME", "plughub");
    struct {
        const char *what;
        void (*spoil)(const std::string &lib, const std::string &dir);
        void (*mend)(const std::string &lib, const std::string &dir);
    } cases[] = {
        {"owner", [](const std::string &l, const std::string &) { ASSERT_EQ(chown(l.c_str(), 65534, 0), 0); },
         [](const std::string &l, const std::string &) { ASSERT_EQ(chown(l.c_str(), 0, 0), 0); }},
        {"group-writable", [](const std::string &l, const std::string &) { chmod(l.c_str(), 0775); },
         [](const std::string &l, const std::string &) { chmod(l.c_str(), 0755); }},
        {"other-writable", [](const std::string &l, const std::string &) { chmod(l.c_str(), 0757); },
         [](const std::string &l, const std::string &) { chmod(l.c_str(), 0755); }},
        {"symlink",
         [](const std::string &l, const std::string &d) {
             ASSERT_EQ(rename(l.c_str(), (d + "/real.so").c_str()), 0);
             ASSERT_EQ(symlink((d + "/real.so").c_str(), l.c_str()), 0);
         },
         [](const std::string &l, const std::string &d) {
             unlink(l.c_str());
             ASSERT_EQ(rename((d + "/real.so").c_str(), l.c_str()), 0);
         }},
    };
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own the library";
    for (auto &c : cases) {
        PluginDir plugin;
        mnamelibloaded = 0;
        trymnamelib = 1;
        vukAnswers({"fromvuk"}, {0});
        c.spoil(plugin.lib, plugin.dir.path);
        EXPECT_STREQ(getMasterName(), "fromvuk") << c.what;
        EXPECT_EQ(mnamelibloaded, 0) << c.what;
        EXPECT_EQ(trymnamelib, 1) << c.what;
        c.mend(plugin.lib, plugin.dir.path);
        EXPECT_STREQ(getMasterName(), "plughub") << c.what;
    }
}

TEST(MasterNamePlugin, AbsentLibraryIsNotTriedAgain) {
    tqtest::TempDir dir;
    setParam(TVQP_TAV_LIBDIR, dir.path.c_str());
    vukAnswers({"fromvuk"}, {0});
    EXPECT_STREQ(getMasterName(), "fromvuk");
    EXPECT_EQ(trymnamelib, 0);
    /* A library that appears later is not looked at in this process. */
    dir.write(TVQ_MNAME_LIB, tqtest::readFile(TQ_TVQMNAME_PLUGIN), 0755);
    tqtest::EnvGuard name("TEST_MNAME", "plughub");
    EXPECT_STREQ(getMasterName(), "fromvuk");
}
