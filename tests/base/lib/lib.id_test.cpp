#include "base/lib/keplib.h"

#include <dirent.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

std::string myAccount() {
    struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : "";
}

/* A server directory holding a copy of a test-built plug-in. */
struct PluginDir {
    tqtest::TempDir dir;
    std::string lib;
    explicit PluginDir(const char *built, int mode = 0644) {
        lib = dir.file("libkepid.so");
        std::string text = tqtest::readFile(built);
        EXPECT_FALSE(text.empty()) << built;
        dir.write("libkepid.so", text, mode);
        chmod(lib.c_str(), mode);
        setKey(TAV_SERVERDIR, dir.path.c_str());
    }
};

void expectEveryCallRefused() {
    char buf[64];
    uid_t uid;
    tqerrno = 0;
    EXPECT_EQ(getTAVUser_(buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    tqerrno = 0;
    EXPECT_EQ(getTAVUserByName_("root", buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    tqerrno = 0;
    EXPECT_EQ(getTAVUserByUid_(0, buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    tqerrno = 0;
    EXPECT_EQ(getOSUserName_("root", buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    tqerrno = 0;
    EXPECT_EQ(getOSUid_("root", &uid), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    EXPECT_EQ(idLib.initFailed, 1);
}

} // namespace

TEST(IdentityPlugin, NoServerDirectoryUsesTheBuiltInMapping) {
    char buf[40];
    ASSERT_EQ(getTAVUser_(buf, sizeof buf), 0);
    EXPECT_EQ(buf, myAccount());
    EXPECT_EQ(idLib.initialized, 1);
    EXPECT_EQ(idLib.getOSUid_, &defGetOSUid);
}

TEST(IdentityPlugin, NoLibraryInTheServerDirectoryUsesTheBuiltInMapping) {
    tqtest::TempDir dir;
    setKey(TAV_SERVERDIR, dir.path.c_str());
    char buf[40];
    ASSERT_EQ(getTAVUser_(buf, sizeof buf), 0);
    EXPECT_EQ(buf, myAccount());
}

TEST(IdentityPlugin, UnloadableLibraryFallsBackToTheBuiltInMapping) {
    tqtest::TempDir dir;
    dir.write("libkepid.so", "not a shared object\n", 0644);
    setKey(TAV_SERVERDIR, dir.path.c_str());
    char buf[40];
    ASSERT_EQ(getTAVUser_(buf, sizeof buf), 0);
    EXPECT_EQ(buf, myAccount());
    EXPECT_EQ(idLib.initFailed, 0);
}

TEST(IdentityPlugin, CompletePluginAnswersEveryCall) {
    PluginDir pd(TQ_KEPID_GOOD);
    char buf[40];
    ASSERT_EQ(getTAVUser_(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "P_self");
    ASSERT_EQ(getTAVUserByName_("alice", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "P_alice");
    ASSERT_EQ(getTAVUserByUid_(7, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "P_uid7");
    ASSERT_EQ(getOSUserName_("P_bob", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "bob");
    uid_t uid = 0;
    ASSERT_EQ(getOSUid_("P_bob", &uid), 0);
    EXPECT_EQ(uid, 4242u);

    /* The plug-in's own error numbers come back through tqerrno. */
    EXPECT_EQ(getOSUid_("P_missing", &uid), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
    char tiny[4];
    EXPECT_EQ(getTAVUser_(tiny, sizeof tiny), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);

    /* Look-ups by cluster name go through the plug-in's account names. */
    struct passwd *pw = getpwtavuser_("P_root");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->pw_uid, 0u);
    EXPECT_EQ(getpwtavuser_("root"), nullptr);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
}

TEST(IdentityPlugin, LogFileOwnerIsAClusterUserNameMappedThroughThePlugin) {
    if (geteuid() != 0) GTEST_SKIP() << "the plug-in is taken only when owned by root";
    PluginDir pd(TQ_KEPID_GOOD);
    struct Case {
        const char *owner;
        int rc;
    } cases[] = {{"P_root", 0}, {"DOMAIN\\P_root", 0}, {"root", -1}, {"P_missing", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner);
        setKey(TAV_LOGFILE_OWNER, c.owner);
        uid_t uid = 99;
        gid_t gid = 99;
        // A failed look-up leaves the error number of the line being logged.
        tqerrno = TQE_CONN_SYS;
        EXPECT_EQ(getAdminID_r(&uid, &gid), c.rc);
        EXPECT_EQ(tqerrno, TQE_CONN_SYS);
        if (c.rc == 0) {
            EXPECT_EQ(uid, 0u);
        }
    }
    setKey(TAV_LOGFILE_OWNER, nullptr);
}

TEST(IdentityPlugin, PluginLackingASymbolFailsEveryCall) {
    PluginDir pd(TQ_KEPID_NOUID);
    expectEveryCallRefused();
    EXPECT_NE(idLib.handle, nullptr); /* the library stays loaded */

    /* Requests cannot be authenticated without a user name. */
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    EXPECT_EQ(getAuth_(&auth, (char *)"host", nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
}

/* The refusal names the missing symbol and the library, then the system's
 * error text. */
TEST(IdentityPlugin, MissingSymbolIsLoggedWithTheSystemErrorText) {
    PluginDir pd(TQ_KEPID_NOUID);
    tqtest::LogCapture cap;
    char buf[40];
    EXPECT_EQ(getTAVUser_(buf, sizeof buf), -1);
    const std::string prefix = "initIdLib: Error loading symbol getOSUid_ from library " + pd.lib + ": ";
    const std::string &log = cap.text();
    size_t at = log.find(prefix);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(cap.level(prefix), LOG_ERR);
    std::string rest = log.substr(at + prefix.size());
    rest = rest.substr(0, rest.find('\n'));
    bool systemText = false;
    for (int e = 0; e < 256 && !systemText; e++)
        systemText = rest == strerror(e);
    EXPECT_TRUE(systemText) << rest;
}

TEST(IdentityPlugin, GroupOrOtherWritableLibraryIsRefused) {
    PluginDir pd(TQ_KEPID_GOOD, 0664);
    expectEveryCallRefused();
    EXPECT_EQ(idLib.handle, nullptr);
}

TEST(IdentityPlugin, OtherWritableLibraryIsRefusedWithOneWarning) {
    PluginDir pd(TQ_KEPID_GOOD, 0646);
    tqtest::TempDir logs;
    tq_openlog("idtest", logs.path.c_str(), 0, "LOG_DEBUG");
    expectEveryCallRefused();
    std::string log;
    DIR *d = opendir(logs.path.c_str());
    ASSERT_NE(d, nullptr);
    while (struct dirent *e = readdir(d))
        if (strncmp(e->d_name, "idtest.log.", 11) == 0) log += tqtest::readFile(logs.file(e->d_name));
    closedir(d);
    std::string warning = "initIdLib: Library " + pd.lib + " must not be writable by group or other";
    size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << log;
}

TEST(IdentityPlugin, LibraryNotOwnedByRootIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
    PluginDir pd(TQ_KEPID_GOOD);
    ASSERT_EQ(chown(pd.lib.c_str(), 1, 1), 0);
    expectEveryCallRefused();
}

TEST(IdentityPlugin, SymbolicLinkIsRefusedEvenToAGoodLibrary) {
    tqtest::TempDir real;
    std::string target = real.write("good.so", tqtest::readFile(TQ_KEPID_GOOD), 0644);
    tqtest::TempDir dir;
    ASSERT_EQ(symlink(target.c_str(), dir.file("libkepid.so").c_str()), 0);
    setKey(TAV_SERVERDIR, dir.path.c_str());
    expectEveryCallRefused();
}

TEST(IdentityPlugin, RefusalIsNotRetriedAfterTheLibraryIsFixed) {
    PluginDir pd(TQ_KEPID_GOOD, 0666);
    expectEveryCallRefused();
    chmod(pd.lib.c_str(), 0644);
    char buf[40];
    EXPECT_EQ(getTAVUser_(buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
}

TEST(BuiltInMapping, UserIdWithTheExecutionDomain) {
    std::string me = myAccount();
    struct {
        const char *userDomain; /* TAV_USER_DOMAIN */
        const char *execDomain; /* TAV_EXECUTE_DOMAIN */
        int flag;
        std::string want;
    } cases[] = {
        {"abc:dom other", "DOM", 1, "DOM\\" + me},
        {"abc other", "DOM", 1, me},
        {"abc:dom", "DOM", 0, me},
        {nullptr, "DOM", 1, me},
        {"dom", nullptr, 1, me},
    };
    for (auto &c : cases) {
        setKey(TAV_USER_DOMAIN, c.userDomain);
        tqtest::EnvGuard env("TAV_EXECUTE_DOMAIN", c.execDomain);
        setUseDomainName_(c.flag);
        char buf[80];
        ASSERT_EQ(defGetTAVUserByUid(getuid(), buf, sizeof buf), 0) << c.want;
        EXPECT_EQ(buf, c.want);
    }
    /* The domain form needs both lengths and the backslash to fit. */
    setKey(TAV_USER_DOMAIN, "dom");
    tqtest::EnvGuard env("TAV_EXECUTE_DOMAIN", "DOM");
    setUseDomainName_(1);
    char buf[64];
    EXPECT_EQ(defGetTAVUserByUid(getuid(), buf, (unsigned)(me.size() + 5)), 0);
    EXPECT_EQ(defGetTAVUserByUid(getuid(), buf, (unsigned)(me.size() + 4)), TQE_BAD_ARGS);
}

TEST(BuiltInMapping, DomainFlagTakesOnlyZeroOrOne) {
    EXPECT_EQ(setUseDomainName_(1), 0);
    EXPECT_EQ(setUseDomainName_(2), TQE_BAD_ARGS);
    EXPECT_EQ(setUseDomainName_(0), 1);
}

TEST(BuiltInMapping, UnknownUserIdIsBadUser) {
    char buf[40];
    EXPECT_EQ(defGetTAVUserByUid((uid_t)3999999, buf, sizeof buf), TQE_BADUSER);
    EXPECT_EQ(getTAVUserByUid_((uid_t)3999999, buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
}

TEST(BuiltInMapping, AccountNameBehindAClusterName) {
    struct {
        const char *userDomain;
        const char *name;
        int rc;
        const char *want;
    } cases[] = {
        {"abc:dom", "DOM\\alice", 0, "alice"},    {"abc", "DOM\\alice", 0, "DOM\\alice"},
        {nullptr, "DOM\\alice", TQE_BADUSER, ""}, {nullptr, "alice", 0, "alice"},
        {"dom", "DOM\\a\\b", 0, "a\\b"},
    };
    for (auto &c : cases) {
        setKey(TAV_USER_DOMAIN, c.userDomain);
        char buf[40] = "x";
        EXPECT_EQ(defGetOSUserName(c.name, buf, sizeof buf), c.rc) << c.name;
        EXPECT_STREQ(buf, c.want) << c.name;
    }
}

TEST(BuiltInMapping, FortyByteBufferHoldsThirtyNineCharacters) {
    std::string n39(39, 'a'), n40(40, 'a');
    char buf[40];
    EXPECT_EQ(defGetTAVUserByName(n39.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(buf, n39);
    EXPECT_EQ(defGetTAVUserByName(n40.c_str(), buf, sizeof buf), TQE_BAD_ARGS);
    EXPECT_EQ(defGetOSUserName(n40.c_str(), buf, sizeof buf), TQE_BAD_ARGS);
    EXPECT_EQ(getTAVUserByName_(n40.c_str(), buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST(BuiltInMapping, UserIdBehindAClusterName) {
    setKey(TAV_USER_DOMAIN, "dom");
    uid_t uid = 7;
    EXPECT_EQ(defGetOSUid("DOM\\root", &uid), 0);
    EXPECT_EQ(uid, 0u);
    EXPECT_EQ(defGetOSUid("OTHER\\root", &uid), TQE_BADUSER);
    EXPECT_EQ(uid, (uid_t)-1);
    EXPECT_EQ(getOSUid_("no_such_account_here", &uid), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
}

TEST(Domains, ListedDomainsAndStripping) {
    setKey(TAV_USER_DOMAIN, "north: SOUTH\teast");
    EXPECT_EQ(domainInUsrDomain_("north"), 1);
    EXPECT_EQ(domainInUsrDomain_("South"), 1);
    EXPECT_EQ(domainInUsrDomain_("east"), 1);
    EXPECT_EQ(domainInUsrDomain_("west"), 0);
    EXPECT_EQ(domainInUsrDomain_(""), 0);
    EXPECT_EQ(domainInUsrDomain_(nullptr), 0);

    EXPECT_EQ(isUsrInUsrDomain_("north\\bob"), 1);
    EXPECT_EQ(isUsrInUsrDomain_("\\\\north\\bob"), 1);
    EXPECT_EQ(isUsrInUsrDomain_("north"), 1); /* no backslash: all of it is the domain */
    EXPECT_EQ(isUsrInUsrDomain_("\\\\"), 0);
    EXPECT_EQ(isUsrInUsrDomain_("west\\bob"), 0);

    EXPECT_STREQ(stripDomainFromUsrName("north\\bob"), "bob");
    EXPECT_STREQ(stripDomainFromUsrName("west\\bob"), "west\\bob");
    EXPECT_STREQ(stripDomainFromUsrName("bob"), "bob");

    setKey(TAV_USER_DOMAIN, nullptr);
    EXPECT_EQ(domainInUsrDomain_("north"), 0);
    EXPECT_STREQ(stripDomainFromUsrName("north\\bob"), "north\\bob");
}

TEST(PasswordLookups, CopiesAndMisses) {
    struct passwd *pw = getpwtavuser_r("root");
    ASSERT_NE(pw, nullptr);
    EXPECT_STREQ(pw->pw_name, "root");
    EXPECT_EQ(pw->pw_uid, 0u);
    EXPECT_EQ(pw->pw_dir, nullptr);
    freepw(pw);
    freepw(nullptr);

    tqerrno = 12345;
    EXPECT_EQ(getpwtavuser_r("no_such_account_here"), nullptr);
    EXPECT_EQ(tqerrno, 12345); /* a missing account is not an error */

    EXPECT_EQ(getpwtavuser_("no_such_account_here"), nullptr);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(getpwnamEnforceRetry(nullptr), nullptr);
    ASSERT_NE(getgrnamEnforceRetry("root"), nullptr);
}

TEST(UserCache, EntriesCopyAndClear) {
    EXPECT_EQ(updateUserCacheEntry(nullptr, nullptr), TQE_BAD_ARGS);
    auto *e = (userCacheEntry_t *)calloc(1, sizeof(userCacheEntry_t));
    ASSERT_EQ(updateUserCacheEntry(e, getpwnam("root")), 0);
    ASSERT_NE(e->pw, nullptr);
    EXPECT_STREQ(e->pw->pw_name, "root");
    EXPECT_NE(e->pw->pw_dir, nullptr);
    EXPECT_GT(e->entryUpdateTime, 0);
    ASSERT_EQ(updateUserCacheEntry(e, nullptr), 0);
    EXPECT_EQ(e->pw, nullptr);
    freeUserCacheEntry(e);
    freeUserCacheEntry(nullptr);
}

TEST(UserCache, WholeTableFillAndRebuild) {
    EXPECT_EQ(initUserTable(), 0);
    EXPECT_EQ(initUserTable(), 0);
    struct passwd *pw = getpwtavuserEnh("root");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->pw_uid, 0u);
}
