/*
 * Tests the configuration audit: switching it on, taking snapshots of changed configuration files,
 * writing event lines, and the file helpers createFile and localCopyFile. The fixture builds a
 * two-cluster configuration in scratch directories, with a fake resolver and a fixed time, so
 * names and time stamps can be predicted. A test calls enable() first, then tq_CC_openAudit or
 * tq_CC_logEvent, and looks at what appears in auditDir. The settings live in process-wide tables,
 * so the order of these calls matters. The last test checks the trace line for a cluster file that
 * cannot be read.
 */
#include "base/lib/lib.audit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/keplib.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

namespace {

const char *const kTracked[] = {"tvq.hosts",  "tvq.modules",   "tvq.nqsmaps",        "tvq.params",
                                "tvq.queues", "tvq.resources", "tvq.serviceclasses", "tvq.users"};

// Lists a directory without names that begin with a dot. The result is sorted because readdir
// promises no order, and a directory that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* The fixture's clock. */
constexpr time_t kNow = 1700000000;

// Formats the fixed time in the local zone, so the expected text follows whatever zone the test
// runs in.
std::string atNow(const char *fmt) {
    time_t now = kNow;
    struct tm tmv;
    localtime_r(&now, &tmv);
    char buf[64];
    strftime(buf, sizeof buf, fmt, &tmv);
    return buf;
}

/* A cluster c1 whose host list holds this host, its configuration files,
 * and auditing switched on by the sudoers keys. */
struct AuditFixture : ::testing::Test {
    // The directories are declared before env, so the environment guards are destroyed while the
    // directories still exist.
    tqtest::TempDir etc, envdir, conf, tvq, auditDir;
    std::vector<std::unique_ptr<tqtest::EnvGuard>> env;
    std::string host;
    void SetUp() override {
        // The library gets a bare pointer into etc.path, which therefore must not change while the
        // test runs.
        tqEtcDir_ = etc.path.c_str();
        env.push_back(std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", envdir.path.c_str()));
        env.push_back(std::make_unique<tqtest::EnvGuard>("KEP_ENVDIR", envdir.path.c_str()));
        envdir.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=/serv\nTVQ_CONFDIR=" +
                                     tvq.path + "\nTAV_ENABLE_KEP=n\n");
        char name[256] = "";
        // gethostname need not terminate a name it cuts short. The buffer starts zeroed and its
        // last byte is held back, so the name ends in any case.
        gethostname(name, sizeof name - 1);
        host = name;
        tqtest::fakeResolverInstall(kNow);
        tqtest::fakeResolverAdd(host, {host, {"10.0.0.1"}});
        conf.write("tav.shared",
                   "Begin Cluster\nClusterName Servers\nc0 other\nc1 " + host + "\nEnd Cluster\n");
        // c0 lists a host other than this one, so a search for the local cluster has a wrong
        // candidate to pass over before c1.
        conf.write("tav.cluster.c0", clusterFile("elsewhere"));
        conf.write("tav.cluster.c1", clusterFile(host));
        conf.write("tav.conf", "X=1\n");
        mkdir((tvq.path + "/c1").c_str(), 0755);
        mkdir((tvq.path + "/c1/configdir").c_str(), 0755);
        for (const char *f : kTracked)
            tvqFile(f, "content of " + std::string(f) + "\n");
    }
    /* A cluster file whose one host is host. */
    static std::string clusterFile(const std::string &host) {
        return "Begin ClusterAdmins\nADMINISTRATORS = tavadmin\nEnd ClusterAdmins\n"
               "Begin Host\nHOSTNAME MODEL TYPE RESOURCES\n" +
               host + " PC LINUX ()\nEnd Host\n";
    }
    void tvqFile(const char *name, const std::string &text) const {
        std::string path = tvq.path + "/c1/configdir/" + name;
        FILE *fp = fopen(path.c_str(), "w");
        fputs(text.c_str(), fp);
        fclose(fp);
    }
    // Must run before tq_CC_openAudit, which reads these settings. The values are heap copies, so
    // they do not depend on the caller's string.
    void enable(const char *value) {
        sudoParams_[SUDO_TAV_AUDIT_ENABLE].paramValue = strdup(value);
        sudoParams_[SUDO_TAV_AUDIT_DIR].paramValue = strdup(auditDir.path.c_str());
    }
    std::string snapDir() const { return auditDir.path + "/config_snapshot"; }
};

} // namespace

TEST_F(AuditFixture, OnlyYesInAnyCaseTurnsItOn) {
    struct {
        const char *value;
        int expect;
    } cases[] = {{"y", AUDIT_ON}, {"Y", AUDIT_ON}, {"yes", AUDIT_OFF}, {"n", AUDIT_OFF}};
    for (auto &c : cases) {
        // Each case runs in a child process, so neither the parameters nor an answer kept by the
        // library reaches the next case. The second call in the child checks that the answer stays
        // the same when asked again.
        EXPECT_EXIT(
            {
                enable(c.value);
                exit(tq_CC_openAudit() == c.expect && tq_CC_openAudit() == c.expect ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.value;
    }
}

TEST_F(AuditFixture, NoLocalClusterMeansOff) {
    // Replaces this host in c1, so no cluster file names it any more. Auditing is then off despite
    // the "y", and a backup request counts as success with nothing to do.
    conf.write("tav.cluster.c1", clusterFile("nothere"));
    enable("y");
    EXPECT_EQ(tq_CC_openAudit(), AUDIT_OFF);
    EXPECT_EQ(tq_CC_bkConfig(), 0);
}

TEST_F(AuditFixture, SnapshotsCopyWhatChanged) {
    /* A stamp file of the wrong size is replaced by zeros, so every tracked
     * file counts as changed. */
    auditDir.write(".auditts", std::string(80, '\1'));
    enable("y");
    ASSERT_EQ(tq_CC_openAudit(), AUDIT_ON);
    struct stat st;
    ASSERT_EQ(stat((auditDir.path + "/.auditts").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 88);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ASSERT_EQ(tq_CC_bkConfig(), 0);
    std::vector<std::string> snaps = entries(snapDir());
    ASSERT_EQ(snaps.size(), 1u);
    const time_t now = kNow;
    std::string stamp = atNow("snapshot_%Y%m%d_%H%M%S");
    EXPECT_EQ(snaps[0], stamp);
    std::vector<std::string> copied = entries(snapDir() + "/" + snaps[0]);
    // The eight tvq files of kTracked and three more, tav.cluster.c1 among them.
    EXPECT_EQ(copied.size(), 11u);
    EXPECT_EQ(tqtest::readFile(snapDir() + "/" + snaps[0] + "/tvq.queues"), "content of tvq.queues\n");
    EXPECT_NE(std::find(copied.begin(), copied.end(), "tav.cluster.c1"), copied.end());

    /* Nothing changed: nothing copied, no new directory. */
    ASSERT_EQ(tq_CC_bkConfig(), 0);
    EXPECT_EQ(entries(snapDir()).size(), 1u);

    /* A change within the same second goes to the name with ".1". */
    std::string queues = tvq.path + "/c1/configdir/tvq.queues";
    tvqFile("tvq.queues", "changed\n");
    // A rewrite within the same second could leave the modification time looking the same, so it
    // is set to a fixed other value. The clock stays at kNow, so the new snapshot wants the name
    // already taken and gets the suffix.
    struct utimbuf later = {now + 5, now + 5};
    utime(queues.c_str(), &later);
    ASSERT_EQ(tq_CC_bkConfig(), 0);
    snaps = entries(snapDir());
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[1], stamp + ".1");
    // A later snapshot holds just the changed file, not a full set.
    EXPECT_EQ(entries(snapDir() + "/" + snaps[1]), std::vector<std::string>{"tvq.queues"});

    /* A tracked file that is gone fails the run but not the others. */
    unlink((tvq.path + "/c1/configdir/tvq.users").c_str());
    tvqFile("tvq.hosts", "changed too\n");
    struct utimbuf later2 = {now + 9, now + 9};
    utime((tvq.path + "/c1/configdir/tvq.hosts").c_str(), &later2);
    EXPECT_EQ(tq_CC_bkConfig(), -1);
    EXPECT_EQ(entries(snapDir()).size(), 3u);
}

TEST_F(AuditFixture, EventLinesByType) {
    enable("y");
    // The arguments are type, format, category and then the values for the format. The category
    // selects the log file. With type 1 it also fills the format's %s, while types 4 and 8 take
    // their values from the arguments after it.
    ASSERT_EQ(tq_CC_logEvent(4, "queue %s changed by %d", "cfg", "normal", 42), 0);
    ASSERT_EQ(tq_CC_logEvent(1, "category %s opened", "cfg"), 0);
    ASSERT_EQ(tq_CC_logEvent(8, "%s moved to %s (%d)", "cfg", "a", "b", 3), 0);
    // 0 and 10 lie outside the accepted types. Such a call returns -1 and must leave no line,
    // which the search for "never" at the end confirms.
    EXPECT_EQ(tq_CC_logEvent(0, "never", "cfg"), -1);
    EXPECT_EQ(tq_CC_logEvent(10, "never", "cfg"), -1);
    std::string log = tqtest::readFile(auditDir.path + "/cfg.audit.log." + host);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        size_t nl = log.find('\n', at);
        lines.push_back(log.substr(at, nl - at));
        at = nl + 1;
    }
    ASSERT_EQ(lines.size(), 3u);
    // Each line starts with local time, process id and log version. The pid is this process's own,
    // since the line is written by the caller itself.
    std::string head = atNow("%b %d %T %Y") + " " + std::to_string(getpid()) + " " + getLogVersion_() + " ";
    EXPECT_EQ(lines[0], head + "queue normal changed by 42");
    EXPECT_EQ(lines[1], head + "category cfg opened");
    EXPECT_EQ(lines[2], head + "a moved to b (3)");
    EXPECT_EQ(log.find("never"), std::string::npos);
}

TEST(AuditFiles, CreateAndCopy) {
    tqtest::TempDir dir;
    // The results tell the failures apart: -1 for a null name, -2 when the flags name no kind of
    // file, -3 when the file cannot be made.
    EXPECT_EQ(createFile(nullptr, 0, 0, 0644, CREATE_REGULAR), -1);
    EXPECT_EQ(createFile(dir.file("x").c_str(), 0, 0, 0644, 0), -2);
    EXPECT_EQ(createFile(dir.file("no/such/x").c_str(), 0, 0, 0644, CREATE_REGULAR | CREATE_KEEP_OWNER), -3);
    std::string f = dir.file("f");
    // The caller's own uid and gid are used because giving a file to another owner needs
    // privileges.
    EXPECT_EQ(createFile(f.c_str(), getuid(), getgid(), 0600, CREATE_REGULAR), 0);
    EXPECT_EQ(createFile(f.c_str(), getuid(), getgid(), 0600, CREATE_REGULAR), 0); /* existing is fine */
    EXPECT_EQ(createFile(dir.file("d").c_str(), getuid(), getgid(), 0755, CREATE_DIRECTORY), 0);
    EXPECT_EQ(createFile(dir.file("d").c_str(), getuid(), getgid(), 0755, CREATE_DIRECTORY), 0);
    /* A link at the name is not followed. */
    std::string victim = dir.write("victim", "keep\n");
    ASSERT_EQ(symlink(victim.c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(createFile(dir.file("link").c_str(), 0, 0, 0644, CREATE_REGULAR), -3);

    std::string big(1500, 'q');
    std::string in = dir.write("in", big);
    EXPECT_EQ(localCopyFile(in.c_str(), dir.file("out").c_str()), 0);
    EXPECT_EQ(tqtest::readFile(dir.file("out")), big);
    // A copy onto itself must be refused, as truncating the target would empty the source before
    // it is read.
    EXPECT_EQ(localCopyFile(in.c_str(), in.c_str()), -1);
    EXPECT_EQ(localCopyFile(dir.file("missing").c_str(), dir.file("out2").c_str()), -1);
}

TEST_F(AuditFixture, UnreadableClusterFileIsTracedWithTheLibraryMessage) {
    ASSERT_EQ(initenv_(nullptr, nullptr), 0) << tqerrno;
    tq_openlog("audittest", nullptr, 1, "LOG_DEBUG");
    getLogClass_("LC_TRACE", nullptr);
    const std::string missing = conf.path + "/tav.cluster.gone";
    // Descriptor 2 is captured after the log has been set up and before the call whose trace is
    // wanted.
    tqtest::FdCapture err(2);
    // Cleared first, so the nonzero value checked below must come from this call.
    tqerrno = 0;
    EXPECT_EQ(findMyTavCluster(missing.c_str(), nullptr), nullptr);
    // Fetched right after the failure, before other calls can change the error state the text
    // comes from.
    const std::string why = tq_sysmsg();
    const std::string log = err.stop();
    EXPECT_NE(tqerrno, 0);
    EXPECT_NE(log.find("tq_readcluster <" + missing + "> failed: " + why + "\n"), std::string::npos) << log;
}
