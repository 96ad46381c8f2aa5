/* Supplementary groups, directory trees, the ticket user, image names and
 * policy steps. */
#include "batch/tvq.proto/tvq.jobside.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.krb.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::setParam;

class JobSide : public ::testing::Test {
  protected:
    tqtest::LogCapture log;
};

std::vector<gid_t> groupsNow() {
    int n = getgroups(0, nullptr);
    std::vector<gid_t> g((size_t)(n > 0 ? n : 0));
    if (n > 0) getgroups(n, g.data());
    return g;
}

} // namespace

TEST_F(JobSide, SpecifiedGroupsKeepOnlyWhatTheProcessMayHold) {
    if (geteuid() != 0) GTEST_SKIP() << "changing the supplementary groups needs root";
    struct Case {
        const char *what;
        std::vector<gid_t> before;
        const char *groups;
        gid_t egid;
        int useEgid;
        const char *jobId;
        std::vector<gid_t> after;
        const char *warned; /* group named in the warning, or null */
    } cases[] = {
        {"given egid joins the current groups", {10, 30}, "10 20 30", 20, 1, nullptr, {10, 20, 30}, nullptr},
        {"foreign group in the middle is skipped", {10, 30}, "10 40 30", 20, 1, "77", {10, 30}, "<40>"},
        {"no supplementary groups keeps none", {}, "10 20", 20, 1, "77", {}, "<10>"},
    };
    uid_t keptEuid = 65534; /* the caller's effective user comes back */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ASSERT_EQ(setgroups(c.before.size(), c.before.data()), 0);
        logclass = LC_TRACE;
        ASSERT_EQ(seteuid(keptEuid), 0);
        EXPECT_EQ(setSpecifiedGroups(c.groups, c.egid, c.useEgid, c.jobId), 0);
        EXPECT_EQ(geteuid(), keptEuid);
        ASSERT_EQ(seteuid(0), 0);
        logclass = 0;
        EXPECT_EQ(groupsNow(), c.after);
        if (c.warned != nullptr) {
            EXPECT_NE(log.text().find(std::string("does not belong to the user group ") + c.warned +
                                      " on the execution host for job<77>"),
                      std::string::npos)
                << log.text();
            EXPECT_NE(log.text().find("The supplementary groups from the submission side are"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(setSpecifiedGroups(nullptr, 0, 1, nullptr), -1);
    EXPECT_NE(log.text().find("setSpecifiedGroups: Invalid argument."), std::string::npos);
}

TEST_F(JobSide, GroupTextsComeFromTheirListsUnderTheKey) {
    if (geteuid() != 0) GTEST_SKIP() << "changing the supplementary groups needs root";
    std::vector<gid_t> start = {getgid(), 5};
    ASSERT_EQ(setgroups(start.size(), start.data()), 0);
    keyValue kvs[] = {{const_cast<char *>("OTHER"), const_cast<char *>("1")},
                      {const_cast<char *>("GROUPS"), const_cast<char *>("5")}};
    EXPECT_EQ(setSupplementaryGroups_forKvs(2, kvs, "GROUPS", nullptr), 0);
    EXPECT_EQ(groupsNow(), std::vector<gid_t>{5});
    EXPECT_EQ(setSupplementaryGroups_forKvs(2, kvs, "ABSENT", nullptr), 0);
    EXPECT_EQ(setSupplementaryGroups_forKvs(0, kvs, "GROUPS", nullptr), -1);

    submit_ext *ext = nullptr;
    EXPECT_EQ(setSupplementaryGroups(ext, 1090, 0, nullptr), -1);
    ASSERT_EQ(add_pair2submit_ext(&ext, 1090, "5 9"), 0);
    EXPECT_EQ(setSupplementaryGroups(ext, 1090, 9, nullptr), 0);
    EXPECT_EQ(groupsNow(), (std::vector<gid_t>{5, 9}));
    EXPECT_EQ(setSupplementaryGroups(ext, 1091, 9, nullptr), 0);
    freeSubmitExt(&ext);
}

TEST_F(JobSide, DeleteDirRemovesTheTreeOrOnlyItsEmptyParts) {
    for (int deleteFiles : {0, 1}) {
        SCOPED_TRACE(deleteFiles);
        tqtest::TempDir d;
        std::string root = d.file("tree");
        d.write("tree/a/file", "x");
        d.write("tree/b/c/keep.txt", "y");
        mkdir(d.file("tree/e").c_str(), 0755);
        mkdir(d.file("tree/e/f").c_str(), 0755);
        /* A link to a directory outside is removed as a link, never followed. */
        d.write("outside/precious", "z");
        ASSERT_EQ(symlink(d.file("outside").c_str(), d.file("tree/link").c_str()), 0);
        EXPECT_EQ(deleteDir_r((root + "/").c_str(), deleteFiles), 0);
        struct stat st;
        EXPECT_EQ(stat(d.file("outside/precious").c_str(), &st), 0);
        EXPECT_NE(stat(d.file("tree/e").c_str(), &st), 0);
        if (deleteFiles) {
            EXPECT_NE(lstat(root.c_str(), &st), 0);
        } else {
            EXPECT_EQ(stat(d.file("tree/a/file").c_str(), &st), 0);
            EXPECT_EQ(stat(d.file("tree/b/c/keep.txt").c_str(), &st), 0);
            EXPECT_EQ(lstat(d.file("tree/link").c_str(), &st), 0);
        }
    }
    log.clear();
    for (const char *bad : {"/", ""})
        EXPECT_EQ(deleteDir_r(bad, 1), -1);
    EXPECT_NE(log.text().find("deleteDir_r: bad path"), std::string::npos);
    EXPECT_EQ(deleteDir_r(nullptr, 1), -1);
    EXPECT_EQ(deleteDir_r("/nonexistent/tavq/dir", 1), -1);
    EXPECT_NE(log.text().find("opendir(/nonexistent/tavq/dir) failed."), std::string::npos);
}

TEST_F(JobSide, ImageNamesSplitIntoNameAndTag) {
    struct Case {
        const char *image;
        const char *value;
        const char *name;
        const char *tag;
    } cases[] = {
        {"repo/app:1.2", nullptr, "repo/app", "1.2"},
        {"host:5000/app", nullptr, "host:5000/app", nullptr},
        {"app:", nullptr, "app", nullptr},
        {"app", nullptr, "app", nullptr},
        {"${TVQ_CONTAINER_IMAGE}", "img:7", "img", "7"},
        {"reg:5000/$TVQ_CONTAINER_IMAGE", "img:7", "reg:5000/img", "7"},
        {"$TVQ_CONTAINER_IMAGEX:1", "img:7", "$TVQ_CONTAINER_IMAGEX", "1"},
        {"${TVQ_CONTAINER_IMAGE}", nullptr, "${TVQ_CONTAINER_IMAGE}", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        char *name = nullptr, *tag = reinterpret_cast<char *>(1);
        parseDockerImgFmt(c.image, c.value, &name, &tag);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        if (c.tag == nullptr)
            EXPECT_EQ(tag, nullptr);
        else
            EXPECT_STREQ(tag, c.tag);
        free(name);
        free(tag);
    }
    char *name = reinterpret_cast<char *>(1), *tag = reinterpret_cast<char *>(1);
    parseDockerImgFmt("", nullptr, &name, &tag);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(tag, nullptr);
}

TEST_F(JobSide, PolicyStepsAreOneOrTwoBoundedNumbers) {
    struct Case {
        const char *step;
        int rc, first, second;
    } cases[] = {
        {"5:30", 0, 5, 30},
        {"5", 0, 5, 2147483647},
        {"", 0, 2147483647, 2147483647},
        {"0:30", -1, 0, 0},
        {"5:x", -1, 0, 0},
        {"5:0", -1, 0, 0},
        {"2147483647", -1, 0, 0},
        {"2147483646:1", 0, 2147483646, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        int a = 0, b = 0;
        EXPECT_EQ(parseHostFactoryPolicyStep(c.step, &a, &b), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(a, c.first);
            EXPECT_EQ(b, c.second);
        }
    }
    int a;
    EXPECT_EQ(parseHostFactoryPolicyStep("5", &a, nullptr), -1);
}

TEST_F(JobSide, MallinfoDumpOnlyUnderTheMemoryClass) {
    tvq_dump_mallinfo("quiet");
    EXPECT_EQ(log.text().find("dump_mallinfo"), std::string::npos);
    logclass = LC_MEMORY;
    tvq_dump_mallinfo("first");
    logclass = 0;
    EXPECT_NE(log.text().find("dump_mallinfo(first): TotalSize<"), std::string::npos);
}

TEST_F(JobSide, TicketUserWithoutLibrariesSetsTheLoadError) {
    for (const char *d : {"/lib64", "/usr/lib64", "/usr/local/lib64"})
        if (access((std::string(d) + "/libkrb5.so.3").c_str(), F_OK) == 0)
            GTEST_SKIP() << d << " holds Kerberos libraries";
    setParam(TVQP_TVQ_KRB_LIB_PATH, "/nonexistent/tavq");
    char user[64];
    EXPECT_EQ(krb5GetUserFromTicket(user, sizeof user), -1);
    EXPECT_EQ(tvqerrno, 865);
    EXPECT_FALSE(krb5Loaded());
}

TEST_F(JobSide, TicketUserMustBeAClusterUser) {
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    struct Case {
        std::string principal;
        int rc, err;
    } cases[] = {{pw->pw_name, 0, 0}, {"nosuchuser-tavq", -1, 17}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.principal);
        tqtest::StandinKdc kdc(c.principal);
        ASSERT_TRUE(kdc.start()) << kdc.error;
        ASSERT_TRUE(kdc.kinit()) << kdc.error;
        setParam(TVQP_TVQ_KRB_LIB_PATH, TQ_KRB_LIBDIR);
        char user[64] = "";
        tvqerrno = 0;
        EXPECT_EQ(krb5GetUserFromTicket(user, sizeof user), c.rc);
        EXPECT_EQ(tvqerrno, c.err);
        EXPECT_EQ(std::string(user), c.principal);
        EXPECT_FALSE(krb5Loaded()); /* unloaded again */
    }
    /* No ticket at all: the base library's failure. */
    tqtest::TempDir d;
    tqtest::EnvGuard cc("KRB5CCNAME", ("FILE:" + d.file("none")).c_str());
    char user[64];
    EXPECT_EQ(krb5GetUserFromTicket(user, sizeof user), -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);
}
