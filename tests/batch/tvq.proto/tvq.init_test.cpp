#include "batch/tvq.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "tests/standins/standin_vuk.h"
#include "tests/standins/testutil.h"

namespace {

/* A configuration directory named by TAV_ENVDIR with a tav.conf of the
 * given lines (after the keys every start-up needs, TVQ_SHAREDIR included
 * unless asked otherwise), and an empty stand-in for /etc. */
struct ConfEnv {
    tqtest::TempDir dir;
    tqtest::TempDir etc;
    std::unique_ptr<tqtest::EnvGuard> envDir;
    explicit ConfEnv(const std::string &lines, bool withSharedir = true) {
        tqEtcDir_ = strdup(etc.path.c_str());
        write(lines, withSharedir);
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", dir.path.c_str());
    }
    void write(const std::string &lines, bool withSharedir = true) {
        std::string base = "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path + "\nTAV_ENABLE_KEP=n\n";
        if (withSharedir) base += "TVQ_SHAREDIR=" + dir.path + "/share\n";
        dir.write("tav.conf", base + lines);
    }
};

const char *param(int row) {
    return tvqParams[row].paramValue;
}

/* A loopback VUK that names the cluster, or refuses to for nullptr, and the
 * environment that points the library at it. */
struct ClusterVuk {
    tqtest::StandinVuk vuk;
    std::unique_ptr<tqtest::EnvGuard> port;
    explicit ClusterVuk(const char *cluster) {
        tqtest::VukReply r;
        if (cluster)
            r.body = tqtest::xdrString(cluster);
        else
            r.replyCode = VUKE_DENIED;
        vuk.on(VUK_GET_CLUSNAME, r);
        vuk.start();
        port = std::make_unique<tqtest::EnvGuard>("TAV_VUK_PORT", std::to_string(vuk.port()).c_str());
    }
};

/* The cluster name is asked once per process: a check that needs another
 * name runs in a child process of its own. */
template <typename F> void inChild(F f) {
    EXPECT_EXIT(
        {
            f();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

/* Where the main log of the process goes now. */
struct LogState {
    int dest;
    int mask;
    std::string name; /* empty while no log was opened */
    std::string file;
};
LogState logState() {
    char file[MAXPATHLEN_TQ] = "", name[256] = "", dir[MAXPATHLEN_TQ] = "";
    _tq_getSysLogInfo(file, name, dir, nullptr, nullptr);
    return {getLog_dest(), getCurLogMask(), name, file};
}
int maskOf(const char *levelName) {
    return getLogMask(nullptr, levelName);
}

} // namespace

TEST(TvqParams, KeysInTheirFixedRows) {
    struct {
        int row;
        const char *key;
    } rows[] = {{0, "TVQ_DEBUG"},
                {TVQP_TVQ_SHAREDIR, "TVQ_SHAREDIR"},
                {1, "TVQ_SHAREDIR"},
                {8, "TAV_LOG_MASK"},
                {21, "TVQ_HUB_BUSY_MSG"},
                {45, "TVQ_PACK_SKIP_ERROR"},
                {64, "TVQ_JLIST_EXPAND_JOBID"},
                {68, "TVQ_HUB_QUERY_RETRY_MSG"},
                {106, "TAV_AUTH"}};
    for (auto &r : rows)
        EXPECT_STREQ(tvqParams[r.row].paramName, r.key) << r.row;
    EXPECT_EQ(tvqParams[TVQP_NPARAMS].paramName, nullptr);
    for (int i = 0; i < TVQP_NPARAMS; i++) {
        ASSERT_NE(tvqParams[i].paramName, nullptr) << i;
        EXPECT_EQ(tvqParams[i].paramValue, nullptr) << i;
    }
}

TEST(TvqInit, SettingsBeforeAnyStartUp) {
    EXPECT_EQ(enableXsendall, 1);
    EXPECT_EQ(maxJobsPerPack, 0);
    EXPECT_EQ(_tvq_conntimeout, 10);
    EXPECT_EQ(_tvq_recvtimeout, 0);
    EXPECT_EQ(tvqMode_, 1);
    EXPECT_EQ(_tvq_maxAskedHosts, 512);
}

/* One configuration line, the setting it leads to. */
struct SettingCase {
    const char *line;
    int *setting;
    int expected;
};

class TvqInitSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(TvqInitSettings, RuleOfTheKey) {
    const SettingCase &c = GetParam();
    ConfEnv env(std::string(c.line) + "\n");
    ASSERT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    EXPECT_EQ(*c.setting, c.expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TvqInitSettings,
    ::testing::Values(
        SettingCase{"TVQ_API_CONNTIMEOUT=-5", &_tvq_conntimeout, 10},
        SettingCase{"TVQ_API_CONNTIMEOUT=abc", &_tvq_conntimeout, 0},
        SettingCase{"TVQ_API_CONNTIMEOUT=25", &_tvq_conntimeout, 25},
        SettingCase{"TVQ_API_CONNTIMEOUT=99999999999", &_tvq_conntimeout, 2147483},
        SettingCase{"TVQ_DEBUG=1", &_tvq_recvtimeout, 0},
        SettingCase{"TVQ_API_RECVTIMEOUT=-1", &_tvq_recvtimeout, 0},
        SettingCase{"TVQ_API_RECVTIMEOUT=30", &_tvq_recvtimeout, 30},
        SettingCase{"TVQ_MAX_PACK_JOBS=x", &maxJobsPerPack, 0},
        SettingCase{"TVQ_MAX_PACK_JOBS=-3", &maxJobsPerPack, 0},
        SettingCase{"TVQ_MAX_PACK_JOBS=50", &maxJobsPerPack, 50},
        SettingCase{"TVQ_MAX_ASKED_HOSTS_NUMBER=0", &_tvq_maxAskedHosts, 512},
        SettingCase{"TVQ_MAX_ASKED_HOSTS_NUMBER=abc", &_tvq_maxAskedHosts, 512},
        SettingCase{"TVQ_MAX_ASKED_HOSTS_NUMBER=40", &_tvq_maxAskedHosts, 40},
        SettingCase{"TVQ_MODE=KRV", &tvqMode_, 2}, SettingCase{"TVQ_MODE=Batch_Krv", &tvqMode_, 3},
        SettingCase{"TVQ_MODE=other", &tvqMode_, 1}, SettingCase{"TVQ_PACK_XSENDALL=n", &enableXsendall, 0},
        SettingCase{"TVQ_PACK_XSENDALL=no", &enableXsendall, 1},
        SettingCase{"TVQ_PACK_SKIP_ERROR=y", &skipErrorLine, 1},
        SettingCase{"TVQ_PACK_SKIP_ERROR=yes", &skipErrorLine, 0},
        SettingCase{"TVQ_NOQ_RECALLED_JOBS_HIDE=Y", &filterRecalledJobs, 1},
        SettingCase{"TVQ_COMM_INTEGRITY_CHECK=YES", &tvqCommIntegrityCheck, 1},
        SettingCase{"TVQ_COMM_INTEGRITY_CHECK=true", &tvqCommIntegrityCheck, 0},
        SettingCase{"TVQ_DISPLAY_YEAR=y", &tvqDisplayYear, 1},
        SettingCase{"TVQ_ZQ_DISP_PROVISION_TIME=Y", &tvqZqDispProvisionTime, 1},
        SettingCase{"TVQ_ZQ_DISP_PROVISION_TIME=", &tvqZqDispProvisionTime, 0},
        SettingCase{"TAV_HPC_EXTENSIONS=\"short_pidlist NO_HOST_RUSAGE\"", &TAVHPCExtensions, 0x9}));

TEST(TvqInit, MissingConfigurationFileIsABaseLibraryFailure) {
    tqtest::TempDir empty, etc;
    tqEtcDir_ = strdup(etc.path.c_str());
    tqtest::EnvGuard g("TAV_ENVDIR", empty.path.c_str());
    tqtest::FdCapture cap(2);
    EXPECT_EQ(tvq_init("jsend"), -1);
    std::string err = cap.stop();
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_STREQ(tvq_sysmsg(), "Failed in an TAV library call: Unable to open file tav.conf");
    EXPECT_EQ(getenv("TVQ_INTERNAL_DISABLE_PACK_ENV"), nullptr);
    /* The failure is reported on a log opened on standard error, no mask. */
    EXPECT_NE(err.find("tvq_init: initenv_:fopen("), std::string::npos) << err;
    EXPECT_NE(err.find("tav.conf) failed, "), std::string::npos) << err;
    LogState l = logState();
    EXPECT_EQ(l.dest, LOG_DEST_STDERR);
    EXPECT_EQ(l.name, "jsend");
    EXPECT_EQ(l.mask, maskOf(nullptr));
    tqtest::FdCapture cap2(2);
    EXPECT_EQ(tvq_init(nullptr), -1);
    cap2.stop();
    EXPECT_EQ(logState().name, "tvqcmd");
}

TEST(TvqInit, SharedirIsRequiredAndTheCheckIsRetried) {
    ConfEnv env("TVQ_MODE=krv\n", false);
    EXPECT_EQ(tvq_init("jlist"), -1);
    EXPECT_EQ(tvqerrno, TVQE_NO_SHAREDIR);
    EXPECT_STREQ(tvq_sysmsg(), "TVQ_SHAREDIR not defined");
    EXPECT_EQ(logState().name, ""); /* no log opened */
    EXPECT_EQ(tvqMode_, 1);         /* rules after the check were not applied */
    env.write("TVQ_MODE=krv\n");
    EXPECT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    EXPECT_EQ(tvqerrno, 0);
    EXPECT_EQ(tvqMode_, 2);
}

TEST(TvqInit, PackSettingsComeFromTheFileOnly) {
    ConfEnv env("TVQ_MAX_PACK_JOBS=50\nTVQ_PACK_SKIP_ERROR=n\n");
    tqtest::EnvGuard max("TVQ_MAX_PACK_JOBS", "7");
    tqtest::EnvGuard skip("TVQ_PACK_SKIP_ERROR", "y");
    tqtest::EnvGuard mode("TVQ_MODE", "krv");
    ASSERT_EQ(tvq_init("jsend"), 0);
    EXPECT_EQ(maxJobsPerPack, 50);
    EXPECT_EQ(skipErrorLine, 0);
    EXPECT_EQ(tvqMode_, 2); /* other keys still follow the environment */
    EXPECT_EQ(getenv("TVQ_INTERNAL_DISABLE_PACK_ENV"), nullptr);
}

/* A value of the switch variable the caller had set changes nothing and
 * is gone from the environment afterwards, as the job's environment is
 * read from it. */
TEST(TvqInit, CallersPackSwitchIsIgnoredAndRemoved) {
    ConfEnv env("TVQ_MAX_PACK_JOBS=50\n");
    tqtest::EnvGuard max("TVQ_MAX_PACK_JOBS", "7");
    tqtest::EnvGuard sw("TVQ_INTERNAL_DISABLE_PACK_ENV", ""); /* empty: of itself no switch */
    ASSERT_EQ(tvq_init("jsend"), 0);
    EXPECT_EQ(maxJobsPerPack, 50);
    EXPECT_EQ(getenv("TVQ_INTERNAL_DISABLE_PACK_ENV"), nullptr);
    EXPECT_EQ(packEnvIgnored, 0);
}

TEST(TvqInit, ExpandJobidDefaultsToYes) {
    {
        ConfEnv env("");
        ASSERT_EQ(tvq_init("jlist"), 0);
        EXPECT_STREQ(param(TVQP_TVQ_JLIST_EXPAND_JOBID), "Y");
    }
}

TEST(TvqInit, ExpandJobidKeepsItsValue) {
    ConfEnv env("TVQ_JLIST_EXPAND_JOBID=N\n");
    ASSERT_EQ(tvq_init("jlist"), 0);
    EXPECT_STREQ(param(TVQP_TVQ_JLIST_EXPAND_JOBID), "N");
}

TEST(TvqInit, SecondCallReturnsAtOnce) {
    ConfEnv env("TVQ_MODE=krv\n");
    ASSERT_EQ(tvq_init("jlist"), 0);
    env.write("TVQ_MODE=batch_krv\n");
    tvqerrno = TVQE_XDR;
    EXPECT_EQ(tvq_init("jlist"), 0);
    EXPECT_EQ(tvqMode_, 2);
    EXPECT_EQ(tvqerrno, TVQE_XDR); /* nothing was done, nothing was reset */
}

/* Program name and log configuration, the log that start-up opens.
 * "@LOGDIR@" in the lines stands for a scratch log directory. */
struct LogCase {
    const char *appName;
    const char *lines;
    const char *name; /* base name of the log; null: no log opened */
    const char *mask; /* level name of the mask; null: no mask given */
    bool inDir;       /* a file in the log directory, else standard error */
};

class TvqInitLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(TvqInitLog, NameDirectoryAndMask) {
    const LogCase &c = GetParam();
    ConfEnv env("");
    std::string logDir = env.dir.path + "/logs";
    std::string lines = c.lines;
    if (size_t at = lines.find("@LOGDIR@"); at != std::string::npos) {
        lines.replace(at, 8, logDir);
        env.dir.write("logs/.keep", "");
    }
    env.write(lines);
    ASSERT_EQ(tvq_init(c.appName), 0) << tvq_sysmsg();
    LogState l = logState();
    if (!c.name) {
        EXPECT_EQ(l.name, "");
        return;
    }
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(l.mask, maskOf(c.mask));
    if (c.inDir) {
        EXPECT_EQ(l.dest, LOG_DEST_FILE);
        EXPECT_EQ(l.file.rfind(logDir + "/" + c.name + ".log.", 0), 0u) << l.file;
    } else {
        EXPECT_EQ(l.dest, LOG_DEST_STDERR);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, TvqInitLog,
    ::testing::Values(
        LogCase{nullptr, "TAV_LOG_MASK=LOG_DEBUG\n", "jtool", "LOG_DEBUG", false},
        LogCase{"/usr/bin/jlist", "TAV_LOG_MASK=LOG_DEBUG\nTVQ_CMD_LOG_MASK=LOG_ERR\n", "jlist", "LOG_ERR",
                false},
        LogCase{"jsend", "TVQ_CMD_LOGDIR=@LOGDIR@\nTAV_LOG_MASK=LOG_ERR\n", "jsend", "LOG_ERR", true},
        LogCase{"jcargo", "TAV_LOG_MASK=LOG_DEBUG\n", "jcargo", nullptr, false},
        LogCase{"jferry", "TAV_LOG_MASK=LOG_DEBUG\nTVQ_CMD_LOG_MASK=LOG_ERR\n", "jferry", "LOG_ERR", false},
        LogCase{"/bin/jcargo", "TAV_LOG_MASK=LOG_DEBUG\n", "jcargo", "LOG_DEBUG", false},
        LogCase{"jcrew", "TAV_LOG_MASK=LOG_DEBUG\n", nullptr, nullptr, false},
        LogCase{"Quellor", "", nullptr, nullptr, false}, LogCase{"cargokeeper", "", nullptr, nullptr, false},
        LogCase{"Flintor", "", nullptr, nullptr, false}));

TEST(TvqInit, DebugClassesOfTheCommand) {
    ConfEnv env("TVQ_DEBUG_CMD=\"LC_TRACE LC_COMM\"\nTVQ_CMD_LOG_MASK=LOG_DEBUG\nTAV_UNIT_FOR_LIMITS=MB\n");
    tqtest::FdCapture cap(2);
    ASSERT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    std::string err = cap.stop();
    EXPECT_EQ(logclass & (LC_TRACE | LC_COMM), LC_TRACE | LC_COMM);
    EXPECT_NE(err.find("tvq_init(): TAV_UNIT_FOR_LIMITS=<2>"), std::string::npos) << err;
}

TEST(TvqInit, NoTraceLineWithoutTheTraceClass) {
    ConfEnv env("TVQ_CMD_LOG_MASK=LOG_DEBUG\n");
    tqtest::FdCapture cap(2);
    ASSERT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    EXPECT_EQ(cap.stop().find("TAV_UNIT_FOR_LIMITS"), std::string::npos);
}

TEST(TvqInit, EmbeddedCommandInsideABrokerJob) {
    ConfEnv env("TAV_QZ=broker\n");
    ClusterVuk vuk("exec1");
    tqtest::EnvGuard g("TAV_QZ_CLUSTER", "broker");
    EXPECT_EQ(tvq_init("/usr/bin/jcontrol"), -1);
    EXPECT_EQ(tvqerrno, TVQE_EMBED_CMD);
    EXPECT_STREQ(tvq_sysmsg(), "This command cannot be embedded within jsend.");
    EXPECT_EQ(tvq_init("/usr/bin/jcontrol"), 0);
}

TEST(TvqInit, EmbeddedCommandsAreOtherwiseAllowed) {
    struct {
        const char *appName;
        const char *cluster;
        const char *qzCluster;
    } cases[] = {
        {"jlist", "exec1", "broker"},    /* not one of the embedded commands */
        {"jledger", "broker", "broker"}, /* on the broker cluster itself */
        {"jtrail", "exec1", nullptr},    /* not inside a forwarded job */
        {"jcaps", nullptr, "broker"},    /* cluster name unknown */
    };
    for (auto &c : cases) {
        ASSERT_EXIT(
            {
                ConfEnv env("TAV_QZ=broker\n");
                ClusterVuk vuk(c.cluster);
                tqtest::EnvGuard g("TAV_QZ_CLUSTER", c.qzCluster);
                _exit(tvq_init(c.appName) == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.appName;
    }
}

TEST(TvqInit, UsagePrinterIsRegistered) {
    ConfEnv env("");
    ASSERT_EQ(tvq_init("jsend"), 0);
    int quiet[2] = {0, 1};
    tvq_throw("TVQ_BAD_JSENDARGS", quiet); /* quiet: returns */
    int loud[2] = {0, 0};
    EXPECT_EXIT(tvq_throw("TVQ_BAD_JSENDARGS", loud), ::testing::ExitedWithCode(255), "");
}

TEST(TvqInit, NonPrivilegedPortForCantrelCommands) {
    {
        ConfEnv env("");
        ASSERT_EQ(tvq_init("jsend"), 0);
        EXPECT_EQ(_tvq_nonPriviledgePort, 0);
    }
}

TEST(TvqInit, CantrelPrefixAsPassed) {
    ConfEnv env("");
    ASSERT_EQ(tvq_init("CANTREL_jsend"), 0);
    EXPECT_EQ(_tvq_nonPriviledgePort, 1);
}

TEST(TvqInit, LightStartUpFillsOnlyTheTable) {
    ConfEnv env("TVQ_MODE=krv\n");
    EXPECT_EQ(sch_tvq_init(), 0);
    EXPECT_NE(param(TVQP_TVQ_SHAREDIR), nullptr);
    EXPECT_STREQ(param(TVQP_TVQ_MODE), "krv");
    EXPECT_EQ(tvqMode_, 1);
    EXPECT_EQ(param(TVQP_TVQ_JLIST_EXPAND_JOBID), nullptr);
    EXPECT_EQ(logState().name, "");
    env.write("TVQ_MODE=batch_krv\n");
    EXPECT_EQ(sch_tvq_init(), 0); /* already filled: not read again */
    EXPECT_STREQ(param(TVQP_TVQ_MODE), "krv");
}

TEST(TvqRoles, GridBrokerTests) {
    struct {
        const char *qz;
        const char *cluster;
        const char *qzClusterEnv;
        int execCluster;
        int broker;
        bool fromGB;
    } cases[] = {
        {nullptr, "c1", "c1", 0, 0, false}, {"gb", nullptr, nullptr, -1, -1, false},
        {"gb", "gb", nullptr, 0, 1, false}, {"gb", "c1", nullptr, 1, 0, false},
        {"gb", "c1", "gb", 1, 1, true},     {"gb", "c1", "other", 1, 0, false},
    };
    ConfEnv env("");
    for (auto &c : cases) {
        ClusterVuk vuk(c.cluster);
        inChild([&] {
            char qz[16];
            snprintf(qz, sizeof qz, "%s", c.qz ? c.qz : "");
            tvqParams[TVQP_TAV_QZ].paramValue = c.qz ? qz : nullptr;
            tqtest::EnvGuard g("TAV_QZ_CLUSTER", c.qzClusterEnv);
            std::string what = std::string(c.qz ? c.qz : "-") + "/" + (c.cluster ? c.cluster : "-") + "/" +
                               (c.qzClusterEnv ? c.qzClusterEnv : "-");
            EXPECT_EQ(isServerGridExecutionCluster(), c.execCluster) << what;
            EXPECT_EQ(isServerGridBroker(), c.broker) << what;
            char *gb = isCmdFromGBJob();
            EXPECT_EQ(gb != nullptr, c.fromGB) << what;
            if (gb) {
                EXPECT_STREQ(gb, c.qz);
            }
            EXPECT_EQ(isEmbCmdFromGBJob(), c.qzClusterEnv ? 1 : 0) << what;
        });
    }
}

TEST(TvqRoles, ForwardedFromAnotherCluster) {
    char qz[] = "gb";
    EXPECT_EQ(isCmdFromNOQForwardJob(), 0);
    tqtest::EnvGuard g("TVQ_SUB_CLUSTER", "c2");
    EXPECT_EQ(isCmdFromNOQForwardJob(), 1); /* no broker configured */
    tvqParams[TVQP_TAV_QZ].paramValue = qz;
    ConfEnv env("");
    const struct {
        const char *cluster;
        int forwarded;
    } cases[] = {
        {"c1", 0},    /* an execution cluster of the broker */
        {nullptr, 0}, /* cluster name unknown */
        {"gb", 1},
    };
    for (const auto &c : cases) {
        ClusterVuk vuk(c.cluster);
        inChild([&] { EXPECT_EQ(isCmdFromNOQForwardJob(), c.forwarded) << (c.cluster ? c.cluster : "-"); });
    }
    tvqParams[TVQP_TAV_QZ].paramValue = nullptr;
}

TEST(TvqRoles, HpcAllocation) {
    char y[] = "y", no[] = "no";
    EXPECT_EQ(HPC_Allocation_configured(), 0);
    tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = y;
    EXPECT_EQ(HPC_Allocation_configured(), 1);
    tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = no;
    EXPECT_EQ(HPC_Allocation_configured(), 0);
    tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = nullptr;
}

TEST(TvqInit, FullStartUpAfterTheLightOne) {
    ConfEnv env("TVQ_MODE=krv\n");
    ASSERT_EQ(sch_tvq_init(), 0);
    const char *lightMode = param(TVQP_TVQ_MODE);
    env.write("TVQ_MODE=batch_krv\n");
    ASSERT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    EXPECT_EQ(tvqMode_, 3);
    EXPECT_STREQ(lightMode, "krv"); /* a value handed out earlier stays valid */
}

/* Both keys in the environment are overrides like any other: start-up
 * takes them, in the base table and in the batch table, and a later
 * start-up check of another entry point finds the library up. */
TEST(TvqInit, AuthAndServerDirectoryFromTheEnvironment) {
    ConfEnv c("TAV_AUTH=none\n");
    tqtest::TempDir serv;
    tqtest::EnvGuard auth("TAV_AUTH", "xcred"), dir("TAV_SERVERDIR", serv.path.c_str());
    ASSERT_EQ(tvq_init("jtest"), 0) << tvq_errno2str(tvqerrno) << " / " << tq_sysmsg();
    EXPECT_STREQ(genParams_[TAV_AUTH].paramValue, "xcred");
    EXPECT_STREQ(genParams_[TAV_SERVERDIR].paramValue, serv.path.c_str());
    EXPECT_STREQ(param(TVQP_TAV_AUTH), "xcred");
    EXPECT_STREQ(param(TVQP_TAV_SERVERDIR), serv.path.c_str());
    EXPECT_EQ(initenv_(nullptr, nullptr), 0);
}
