#include "base/lib/keplib.h"

#include <arpa/inet.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"
#include "tests/standins/fakeresolver.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/vuk/vukout.h"

namespace {

const char kBaseConf[] = "TAV_CONFDIR=/conf\n"
                         "TAV_SERVERDIR=/serv\n";

/* A scratch system directory (tqEtcDir_) and TAV_ENVDIR; the variables
 * that steer start-up are cleared so the host's settings play no part. */
struct StartUp : ::testing::Test {
    tqtest::TempDir etc, envdir;
    std::vector<std::unique_ptr<tqtest::EnvGuard>> env;
    void SetUp() override {
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        for (const char *n : {"KEP_ENVDIR", "KEP_CONFDIR", "KEP_SERVERDIR", "TAV_CONFDIR", "TAV_SERVERDIR",
                              "TAV_LOG_MASK", "TAV_LOGDIR", "KEP_LOGDIR", "TAV_TMPDIR", "TAV_ENABLE_KEP",
                              "TAV_VUK_PORT", "KEP_VUK_PORT", "TAV_GET_CONF", "KEP_GET_CONF"})
            setEnv(n, nullptr);
    }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<tqtest::EnvGuard>(name, value));
    }
    const char *row(int n) { return genParams_[n].paramValue; }
};

/* Caller tables own their values. */
void freeTable(struct config_param *t) {
    for (; t->paramName; t++)
        FREEUP(t->paramValue);
}

} // namespace

TEST_F(StartUp, FillsTheKeyTableFromTheFiles) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_LOG_MASK=LOG_WARNING\n"
                                                      "TAV_SERVER_HOSTS=\"hostA hostB\"\n"
                                                      "TAV_VUK_PORT=6879\n");
    etc.write("kep.conf", "KEP_VUK_PORT=7869\n"); /* kep.conf is not looked for in TAV_ENVDIR */
    tqerrno = 99;
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(tqerrno, 0);
    EXPECT_STREQ(row(TAV_CONFDIR), "/conf");
    EXPECT_STREQ(row(TAV_SERVERDIR), "/serv");
    EXPECT_STREQ(row(TAV_LOG_MASK), "LOG_WARNING");
    EXPECT_STREQ(row(TAV_SERVER_HOSTS), "hostA hostB");
    EXPECT_STREQ(row(TAV_KRB_SERVICE), "tavd");
    EXPECT_STREQ(row(TAV_KRB_SRVTAB_FILE), "/etc/krb-srvtab");
    /* The orchestration layer is on by default: its side wins. */
    EXPECT_STREQ(row(TAV_VUK_PORT), "7869");
    EXPECT_STREQ(row(KEP_VUK_PORT), "7869");
    EXPECT_EQ(getVukPort(), htons(7869));
    /* Log settings only fill an empty KEP_ side. */
    EXPECT_STREQ(row(KEP_LOG_MASK), "LOG_WARNING");
    /* Directories are not mirrored in this mode. */
    EXPECT_EQ(row(KEP_SERVERDIR), nullptr);
    char buf[64];
    EXPECT_EQ(getConfParam("TAV_CONFDIR", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "/conf");
    EXPECT_EQ(initenv_(nullptr, nullptr), 0);
}

TEST_F(StartUp, WithoutTheOrchestrationLayerTheTavSideWins) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_VUK_PORT=6879\nTAV_LOGDIR=/l\n");
    setEnv("KEP_VUK_PORT", "7869"); /* KEP_ rows take no environment now */
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_STREQ(row(TAV_VUK_PORT), "6879");
    EXPECT_STREQ(row(KEP_VUK_PORT), "6879");
    EXPECT_STREQ(row(KEP_SERVERDIR), "/serv");
    EXPECT_STREQ(row(KEP_TAV_CONFDIR), "/conf");
    EXPECT_STREQ(row(KEP_LOGDIR), "/l");
}

TEST_F(StartUp, LogDirectoriesStayApartWhenBothAreSet) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_LOGDIR=/tav/log\n");
    envdir.write("kep.conf", "KEP_LOGDIR=/kep/log\n");
    setEnv("KEP_ENVDIR", envdir.path.c_str());
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_STREQ(row(TAV_LOGDIR), "/tav/log");
    EXPECT_STREQ(row(KEP_LOGDIR), "/kep/log");
}

TEST_F(StartUp, EnvironmentOverridesBaseKeysWhenAllowed) {
    envdir.write("tav.conf",
                 std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_LOG_MASK=LOG_ERR\nOWN_KEY=file\n");
    setEnv("TAV_LOG_MASK", "LOG_DEBUG");
    setEnv("OWN_KEY", "env");
    struct config_param own[] = {{"OWN_KEY", nullptr}, {nullptr, nullptr}};
    ASSERT_EQ(initenv_(own, nullptr), 0);
    EXPECT_STREQ(row(TAV_LOG_MASK), "LOG_DEBUG");
    EXPECT_STREQ(own[0].paramValue, "env");
    freeTable(own);
}

TEST_F(StartUp, OverrideOffKeepsBaseKeysButNotCallerKeys) {
    /* With overrides off only the system tav.conf counts. */
    etc.write("tav.conf", std::string(kBaseConf) + "TAV_ENV_OVERRIDE=N\nTAV_ENABLE_KEP=n\n"
                                                   "TAV_LOG_MASK=LOG_ERR\nOWN_KEY=file\n");
    envdir.write("tav.conf", "TAV_CONFDIR=/elsewhere\n");
    setEnv("TAV_LOG_MASK", "LOG_DEBUG");
    setEnv("TAV_SERVERDIR", "/env/serv");
    setEnv("OWN_KEY", "env");
    struct config_param own[] = {{"OWN_KEY", nullptr}, {nullptr, nullptr}};
    ASSERT_EQ(initenv_(own, nullptr), 0);
    EXPECT_STREQ(row(TAV_CONFDIR), "/conf");
    EXPECT_STREQ(row(TAV_SERVERDIR), "/serv");
    EXPECT_STREQ(row(TAV_LOG_MASK), "LOG_ERR");
    EXPECT_STREQ(own[0].paramValue, "env");
    freeTable(own);
}

TEST_F(StartUp, MissingServerDirIsABadEnvironment) {
    envdir.write("tav.conf", "TAV_CONFDIR=/conf\nTAV_ENABLE_KEP=n\n");
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ENV);
    EXPECT_STREQ(tq_sysmsg(), "Bad configuration environment, something missing in tav.conf?");
    /* The files were read, so the library counts as up from here on. */
    EXPECT_EQ(initenv_(nullptr, nullptr), 0);
}

TEST_F(StartUp, ServerDirFromTheEnvironmentIsEnough) {
    envdir.write("tav.conf", "TAV_CONFDIR=/conf\nTAV_ENABLE_KEP=n\n");
    setEnv("TAV_SERVERDIR", "/env/serv");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_STREQ(row(TAV_SERVERDIR), "/env/serv");
}

TEST_F(StartUp, BadLineKeepsGoodLinesAndLeavesStartUpUndone) {
    envdir.write("tav.conf", "TAV_CONFDIR=/conf\n"
                             "TAV_LOGDIR = /x\n"
                             "TAV_SERVERDIR=/serv\n"
                             "TAV_ENABLE_KEP=n\n");
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX);
    EXPECT_EQ(errLineNum_, 2);
    EXPECT_STREQ(row(TAV_CONFDIR), "/conf");
    EXPECT_STREQ(row(TAV_SERVERDIR), "/serv");
    EXPECT_EQ(row(TAV_LOGDIR), nullptr);
    /* Not up: the next call reads again and is refused on the filled table. */
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST_F(StartUp, NoTavConfAnywhereFailsEveryTime) {
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_TAV_CONF);
    EXPECT_EQ(std::string(confFullPath), etc.path + "/tav.conf");
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
}

TEST_F(StartUp, KepConfIsRequiredUnlessTavConfTurnsKepOff) {
    envdir.write("tav.conf", kBaseConf);
    setEnv("TAV_ENABLE_KEP", "n"); /* read only after the files */
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_KEP_CONF);
}

TEST_F(StartUp, CallerTableAfterStartUp) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nLATER_KEY=file\nOTHER=o\n");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    setEnv("OTHER", "env");
    struct config_param later[] = {{"LATER_KEY", nullptr}, {"OTHER", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(initenv_(later, nullptr), 0);
    EXPECT_STREQ(later[0].paramValue, "file");
    EXPECT_STREQ(later[1].paramValue, "env");
    EXPECT_STREQ(row(TAV_CONFDIR), "/conf");
    freeTable(later);
}

TEST_F(StartUp, SudoersStartUsersAreJoined) {
    if (geteuid() != 0) GTEST_SKIP() << "a root-owned file needs root";
    envdir.write("tav.conf", kBaseConf);
    etc.write("kep.conf", "");
    etc.write("kep.sudoers", "KEP_STARTUP_USERS=\"k1 k2\"\n", 0600);
    etc.write("tav.sudoers", "TAV_STARTUP_USERS=t1\n", 0600);
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_STREQ(sudoParams_[SUDO_KEP_STARTUP_USERS].paramValue, "k1 k2 t1");
    EXPECT_STREQ(sudoParams_[SUDO_TAV_STARTUP_USERS].paramValue, "t1");
}

TEST_F(StartUp, OpenSudoersFileIsIgnored) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\n");
    etc.write("tav.sudoers", "TAV_STARTUP_USERS=t1\n", 0640);
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(sudoParams_[SUDO_TAV_STARTUP_USERS].paramValue, nullptr);
}

TEST_F(StartUp, ConfigurationFetchWithoutADaemonFails) {
    static int pauses;
    pauses = 0;
    setVukSleep_([](int) { pauses++; });
    envdir.write("tav.conf",
                 std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_GET_CONF=vuk\nTAV_SERVER_HOSTS=h\n");
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_GETCONF_FAILED);
    EXPECT_EQ(pauses, 90);
}

TEST_F(StartUp, PreferredMasksAreTakenAndOrderAddresses) {
    tqtest::fakeResolverInstall();
    tqtest::fakeResolverAdd("multi", {"multi", {"10.0.0.5", "192.168.10.7"}});
    envdir.write("tav.conf",
                 std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_HOST_NET_FILTER=192.168.0.0/16\n");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(tqerrno, 0);
    struct addrinfo *ai = ns_getAddrinfoByName_("multi");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(((struct sockaddr_in *)ai->ai_addr)->sin_addr.s_addr, inet_addr("192.168.10.7"));
    ns_freeaddrinfo(ai);
}

TEST_F(StartUp, UnitForLimitsComesFromTheFileOnly) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_UNIT_FOR_LIMITS=GB\n");
    setEnv("TAV_UNIT_FOR_LIMITS", "KB");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_STREQ(row(TAV_UNIT_FOR_LIMITS), "GB");
    EXPECT_EQ(unifiedUnit, UNIT_GB);
}

TEST_F(StartUp, UnknownUnitForLimitsDoesNotStopStartUp) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_UNIT_FOR_LIMITS=GiB\n");
    EXPECT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(tqerrno, 0);
    EXPECT_EQ(unifiedUnit, UNIT_UNDEFINED);
}

TEST_F(StartUp, ShiftJisInputIsSwitchedOnByTheKey) {
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_SHIFT_JIS_INPUT=Y\n");
    EXPECT_EQ(use_SHIFT_JIS, 0);
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_NE(use_SHIFT_JIS, 0);
}

TEST_F(StartUp, TemporaryDirectory) {
    tqtest::TempDir tmp;
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_TMPDIR=" + tmp.path + "\n");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(std::string(tqTmpDir_), tmp.path);
    /* Later changes of the key leave the decided directory alone. */
    setConfParam("TAV_TMPDIR", "/changed");
    EXPECT_EQ(std::string(getTempDir_()), tmp.path);
}

TEST_F(StartUp, TemporaryDirectoryFallsBackToTmpdirThenTmp) {
    tqtest::TempDir tmp;
    envdir.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\nTAV_TMPDIR=/no/such/dir\n");
    setEnv("TMPDIR", tmp.path.c_str());
    ASSERT_EQ(initenv_(nullptr, nullptr), 0);
    EXPECT_EQ(std::string(getTempDir_()), tmp.path);
}

TEST(StartUpHelpers, HpcExtensionWords) {
    struct {
        const char *text;
        int bits;
    } cases[] = {
        {nullptr, 0x8008},
        {"", 0x8008},
        {"short_pidlist NO_HOST_RUSAGE", 0x9},
        {"NO_CUMULATIVE_RUSAGE", 0x8000},
        {"CUMULATIVE_RUSAGE NO_CUMULATIVE_RUSAGE", 0x8008},
        {"TASK_MEMLIMIT unknown jcrew_gax_ping_enh", 0x8008 | 0x400 | 0x4000},
    };
    for (auto &c : cases)
        EXPECT_EQ(getTAVHPCExtensions_(c.text), c.bits) << (c.text ? c.text : "(null)");
}

TEST(StartUpHelpers, QgTimeout) {
    struct {
        const char *value;
        int timeout;
    } cases[] = {{nullptr, 5}, {"7", 7}, {"0", 0}, {"-1", 5}, {"x", 5}, {"3x", 5}};
    for (auto &c : cases) {
        setConfParam("TAV_ZQ_TIMEOUT", c.value);
        EXPECT_EQ(get_QG_timeout(), c.timeout) << (c.value ? c.value : "(null)");
    }
    EXPECT_EQ(isQGEnabled(), 0);
    setConfParam("TAV_VARNO_INSTALL_DIR", "/opt/qg");
    EXPECT_NE(isQGEnabled(), 0);
}

TEST(StartUpHelpers, PrivilegedPortsOnlyWhenAskedFor) {
    setConfParam("TAV_NON_PRIVILEGED_PORTS", "n");
    EXPECT_EQ(nonPrivilegedPorts(), 0);
    setConfParam("TAV_NON_PRIVILEGED_PORTS", "y");
    EXPECT_EQ(nonPrivilegedPorts(), 0); /* decided once */
}

TEST(StartUpHelpers, PortPolicyDefaultsToNonPrivileged) {
    EXPECT_EQ(nonPrivilegedPorts(), 1);
}

TEST(StartUpHelpers, NoMasterListMeansEveryHostIsACandidate) {
    EXPECT_EQ(getIsMasterCandidate_(), 0);
    EXPECT_EQ(initMasterList_(), 0);
    EXPECT_EQ(getIsMasterCandidate_(), 1);
    EXPECT_EQ(getNumMasterCandidates_(), 0);
    EXPECT_EQ(isFirstMaster("hostA"), 0);
}

TEST(StartUpHelpers, DnsCacheSwitchTakesOnlyZeroOrOne) {
    setDisableDNSCache(1);
    setDisableDNSCache(7);
    EXPECT_EQ(isDNSCacheDisabled(), 1);
    setDisableDNSCache(0);
    EXPECT_EQ(isDNSCacheDisabled(), 0);
}

namespace {
struct CmdRun {
    int status;
    std::string err;
};

/* Runs a command of the build with TAV_ENVDIR set; standard error captured. */
CmdRun runCommand(const std::string &prog, const std::string &envdir) {
    tqtest::TempDir out;
    std::string errPath = out.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        FILE *e = freopen(errPath.c_str(), "w", stderr);
        (void)e;
        setenv("TAV_ENVDIR", envdir.c_str(), 1);
        std::string path = std::string(TQ_BINARY_DIR) + "/" + prog;
        execl(path.c_str(), prog.c_str(), (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {status, tqtest::readFile(errPath)};
}
} // namespace

TEST(Commands, ReportStartUpFailure) {
    if (access("/etc/tav.conf", F_OK) == 0) GTEST_SKIP() << "this host has its own /etc/tav.conf";
    tqtest::TempDir empty, conf;
    conf.write("tav.conf", std::string(kBaseConf) + "TAV_ENABLE_KEP=n\n");
    /* Both commands start the batch library, which also needs
     * TVQ_SHAREDIR; jsend ends a failed start with the submission refusal. */
    struct {
        const char *prog;
        const char *failed;
        const char *started;
    } progs[] = {
        {"jsend",
         "tvq_init: Failed in an TAV library call: Unable to open file tav.conf. Job not submitted.\n",
         "tvq_init: TVQ_SHAREDIR not defined. Job not submitted.\n"},
        {"jlist", "tvq_init: Failed in an TAV library call: Unable to open file tav.conf\n",
         "tvq_init: TVQ_SHAREDIR not defined\n"}};
    for (auto &p : progs) {
        CmdRun failed = runCommand(p.prog, empty.path);
        EXPECT_TRUE(WIFEXITED(failed.status) && WEXITSTATUS(failed.status) != 0) << p.prog;
        EXPECT_NE(failed.err.find(p.failed), std::string::npos) << failed.err;
        CmdRun started = runCommand(p.prog, conf.path);
        EXPECT_TRUE(WIFEXITED(started.status) && WEXITSTATUS(started.status) != 0) << p.prog;
        EXPECT_NE(started.err.find(p.started), std::string::npos) << started.err;
    }
}

TEST(StartUpHelpers, MasterListWithoutUsableHosts) {
    struct {
        const char *list;
        int err;
    } cases[] = {{"  ", TQE_NO_HOST}, {"\"localhost\"", TQE_NO_HOST}};
    for (auto &c : cases) {
        EXPECT_EXIT(
            {
                kepEnabled = 0;
                setConfParam("TAV_MASTER_LIST", c.list);
                int rc = initMasterList_();
                exit(rc == -1 && tqerrno == c.err && getNumMasterCandidates_() == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.list;
    }
}

/* The compatibility switch is read from the tav.conf of TAV_ENVDIR; only
 * "y" in any case turns it on. */
TEST_F(StartUp, FormerProductCompatibilityIsAskedOfTheParameterFile) {
    struct {
        const char *line;
        int on;
    } cases[] = {{"TAV_ORVANE_COMPATIBILITY=Y\n", 1},
                 {"TAV_ORVANE_COMPATIBILITY=y\n", 1},
                 {"TAV_ORVANE_COMPATIBILITY=yes\n", 0},
                 {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        envdir.write("tav.conf", std::string(kBaseConf) + c.line);
        EXPECT_EQ(isTAVOrvaneCompatible(), c.on);
    }
}

TEST(StartUpHelpers, SingleKeySetters) {
    setGenParamsVukPort("7869");
    EXPECT_STREQ(genParams_[KEP_VUK_PORT].paramValue, "7869");
    resetGenParamsStrictCheck("ENHANCED");
    EXPECT_STREQ(genParams_[TAV_STRICT_CHECKING].paramValue, "ENHANCED");
    resetGenParamsStrictCheck(nullptr);
    EXPECT_STREQ(genParams_[TAV_STRICT_CHECKING].paramValue, "ENHANCED");
}

/* Every component of the host network filter that failed to parse is
 * named, after the caller's note. */
TEST(StartUpHelpers, BadHostNetFilterComponentsAreLogged) {
    char bad1[] = "10.0.0.x";
    char *bad[] = {bad1, nullptr};
    tavHostNetFilter.badFiltersCnt = 2;
    tavHostNetFilter.badFilters = bad;
    tqtest::LogCapture cap;
    logBadTavHostNetFIlters(nullptr, "some filters were dropped");
    tavHostNetFilter.badFiltersCnt = 0;
    tavHostNetFilter.badFilters = nullptr;
    EXPECT_EQ(cap.text(),
              "logBadTavHostNetFIlters: some filters were dropped\n"
              "logBadTavHostNetFIlters: a component of TAV_HOST_NET_FILTER has an incorrect format, "
              "<10.0.0.x>\n"
              "logBadTavHostNetFIlters: a component of TAV_HOST_NET_FILTER has an incorrect format, "
              "<NULL>\n");
    EXPECT_EQ(cap.level("some filters"), LOG_WARNING);
}
