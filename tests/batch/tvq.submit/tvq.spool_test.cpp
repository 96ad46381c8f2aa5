/* Spooling of job files: the copy into the spool layout, its name rules
 * and limits, the spool directory choice, the removal (locally, and on
 * another host through a fake remote shell), the spool host of a spooled
 * name, the host list, and the copy and removal as the real user. */
#include "batch/tvq.submit/tvq.spool.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

// The name has dots of its own, so the host part of a spooled name cannot be found by cutting at
// the first dot.
const char kHost[] = "node1.example.com";
const time_t kNow = 1000000;

std::vector<unsigned> sleeps;
// Records the wait and moves the fake clock by it, so a retry that waits for the next second gets
// a new time stamp without real delay.
unsigned fakeSleep(unsigned s) {
    sleeps.push_back(s);
    fakeClockAdvance(s);
    return 0;
}
bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

/* A stand-in master whose JOB_SPOOL_DIR is the spool directory, and the
 * local host known under an official name with dots. */
struct Spool : testing::Test {
    StandinJhubd hub{"normal"};
    std::unique_ptr<HubClient> client;
    TempDir spool, home, tmp;
    std::string pid = std::to_string(getpid());
    // The hub is started before the client is built on it. The machine's own name and kHost both
    // resolve to kHost, so the expected paths do not depend on the machine the test runs on, while
    // otherhost has another address.
    void SetUp() override {
        registerParameterInfoHandlers();
        hub.start();
        client = std::make_unique<HubClient>(hub, HubClientSettings{.clock = kNow});
        // One byte less is offered than the buffer has, so the zero-filled last byte ends the name
        // even if it is cut.
        char self[256] = "";
        gethostname(self, sizeof self - 1);
        fakeResolverAdd(self, {kHost, {"127.0.0.1"}});
        fakeResolverAdd(kHost, {kHost, {"127.0.0.1"}});
        fakeResolverAdd("otherhost", {"otherhost", {"127.0.0.2"}});
        tvqSleep_ = fakeSleep;
        // The setting carries blanks, a tab and a second path after the bar, so the tests that
        // keep it also depend on the parsing that leaves just the first path.
        spoolDir(" " + spool.path + "|D:\\spool\t");
    }
    void TearDown() override {
        hub.stop();
        EXPECT_TRUE(hub.errors().empty());
    }
    void spoolDir(const std::string &dir) {
        HubParams p;
        p.jobSpoolDir = dir;
        setHubParams(p);
    }
    // Builds the name the copy is expected to choose: kind directory, then host twice, seconds and
    // process ID joined by dots, then the file name. For kNow the directory begins with
    // node1.example.com.node1.example.com.1000000.
    std::string layout(const char *kind, time_t secs, const char *file) {
        return spool.path + "/" + kind + "/" + kHost + "." + kHost + "." + std::to_string(secs) + "." + pid +
               "/" + file;
    }
};

TEST_F(Spool, RelativeSourceIsCopiedIntoADirectoryOfItsOwn) {
    home.write("in.txt", "line 1\nline 2\n");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The relative name is looked up from the current directory, so the test has to stand in home
    // during the copy. It goes back before info is checked, because a failed ASSERT would leave
    // the rest of the process in a temporary directory.
    ASSERT_EQ(chdir(home.path.c_str()), 0);
    struct spoolFileInfo *info = copySpoolFile("in.txt", 0);
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_NE(info, nullptr) << tvqerrno;
    EXPECT_EQ(std::string(info->srcFile), home.file("in.txt"));
    std::string want = layout("tav_indir", kNow, "in.txt");
    EXPECT_EQ(std::string(info->spoolFile), want);
    EXPECT_EQ(readFile(want), "line 1\nline 2\n");
    struct stat st;
    ASSERT_EQ(stat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(sleeps.empty());
    /* the spooled name tells the host that holds it */
    EXPECT_STREQ(getSpoolHostBySpoolFile(info->spoolFile), kHost);

    /* a command file goes to its own kind directory */
    std::string prog = home.write("run.sh", "#!/bin/sh\n", 0755);
    // Option 1 selects tav_cmddir where 0 selected tav_indir. Seconds and process ID are the same
    // as before, and only the kind keeps the two directories apart.
    info = copySpoolFile(prog.c_str(), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->spoolFile), layout("tav_cmddir", kNow, "run.sh"));
}

/* A copy that fails (here the spool directory cannot hold the file's
 * directory for a while) must not refuse the next copies of the process. */
TEST_F(Spool, AFailedCopyLeavesTheNextOneItsHost) {
    std::string src = home.write("in.txt", "x\n");
    spoolDir(home.write("notadir", ""));
    tvqerrno = 0;
    EXPECT_EQ(copySpoolFile(src.c_str(), 0), nullptr);
    spoolDir(spool.path);
    struct spoolFileInfo *info = copySpoolFile(src.c_str(), 0);
    ASSERT_NE(info, nullptr) << tvqerrno;
    // The name still carries kNow, so the failed copy may not have used up time on the fake clock.
    EXPECT_EQ(std::string(info->spoolFile), layout("tav_indir", kNow, "in.txt"));
    EXPECT_EQ(readFile(info->spoolFile), "x\n");
}

TEST_F(Spool, AnExistingTargetIsNeverOverwritten) {
    std::string src = home.write("in.txt", "new\n");
    std::string taken = layout("tav_indir", kNow, "in.txt");
    ASSERT_EQ(system(("mkdir -p '" + taken.substr(0, taken.rfind('/')) + "'").c_str()), 0);
    {
        std::ofstream out(taken);
        out << "old\n";
    }
    struct spoolFileInfo *info = copySpoolFile(src.c_str(), 0);
    ASSERT_NE(info, nullptr) << tvqerrno;
    // A taken name is answered by waiting one second and trying again, so 1000000 becomes 1000001
    // in the second name.
    EXPECT_EQ(sleeps, std::vector<unsigned>{1});
    EXPECT_EQ(std::string(info->spoolFile), layout("tav_indir", kNow + 1, "in.txt"));
    EXPECT_EQ(readFile(taken), "old\n");
    EXPECT_EQ(readFile(info->spoolFile), "new\n");
}

TEST_F(Spool, SourcesThatCannotBeSpooled) {
    std::string dir = home.file("sub");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // A null or empty source and an option other than 0 or 1 are argument errors. A source that
    // does not exist gives 150 and a directory gives 152.
    struct Case {
        const char *src;
        int option;
        int err;
    } cases[] = {{nullptr, 0, TVQE_BAD_ARG},
                 {"", 0, TVQE_BAD_ARG},
                 {"/etc/hostname", 2, TVQE_BAD_ARG},
                 {"/no/such/file", 0, 150},
                 {dir.c_str(), 1, 152}};
    for (const Case &c : cases) {
        tvqerrno = 0;
        EXPECT_EQ(copySpoolFile(c.src, c.option), nullptr) << (c.src ? c.src : "(null)");
        EXPECT_EQ(tvqerrno, c.err) << (c.src ? c.src : "(null)");
    }
}

TEST_F(Spool, SpoolDirectoryComesFromTheParametersTheDefaultOrTheTemporaryDirectory) {
    EXPECT_EQ(std::string(findSpoolDir(kHost)), spool.path) << "blanks and the second path are dropped";
    spoolDir("");
    free(tqTmpDir_);
    tqTmpDir_ = strdup(tmp.path.c_str());
    // The previous default is put aside unfreed and comes back at the end; only the copy made here
    // is freed.
    char *keptDefault = defaultSpoolDir;
    defaultSpoolDir = nullptr;
    /* the cluster names none: the temporary directory */
    EXPECT_EQ(std::string(findSpoolDir(kHost)), tmp.path);
    /* with a default spool directory, that one */
    defaultSpoolDir = strdup("/share/cluster1");
    EXPECT_EQ(std::string(findSpoolDir(kHost)), "/share/cluster1");
    /* no host: the previous result */
    tvqerrno = 0;
    EXPECT_EQ(std::string(findSpoolDir(nullptr)), "/share/cluster1");
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    free(defaultSpoolDir);
    defaultSpoolDir = keptDefault;
}

TEST(SpoolDirectory, NoneNamedUsesTheDefaultElseTheTemporaryDirectory) {
    /* no daemon answers: nothing named */
    StandinJhubd hub("normal");
    hub.start();
    HubClient client(hub, {.clock = kNow});
    // The client was set up with a running hub; stopping it now leaves nobody to answer a request
    // for the parameters.
    hub.stop();
    TempDir tmp;
    free(tqTmpDir_);
    tqTmpDir_ = strdup(tmp.path.c_str());
    EXPECT_EQ(std::string(findSpoolDir(kHost)), tmp.path);
    defaultSpoolDir = strdup("/share/cluster1");
    // With no answer an earlier result wins over the default set meanwhile, unlike the case of a
    // cluster that answers but names no directory, where the new default was taken.
    EXPECT_EQ(std::string(findSpoolDir(kHost)), tmp.path) << "the previous result stands";
}

TEST_F(Spool, TargetPathOfAtMost4094Characters) {
    /* a directory chain whose length leaves room for the file name */
    std::string dir = tmp.path;
    // Each turn adds a slash and at most 200 characters, which ends the chain between 3900 and
    // 3991. That leaves 102 to 193 characters for the file name, within the usual limit of 255 for
    // one name.
    while (dir.size() < 3900) {
        dir += "/" + std::string(std::min<size_t>(200, 3990 - dir.size()), 'd');
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir.size();
    }
    std::string src = home.write("f", "x");
    // Directory, slash and name make 4094 together, for instance 3991 + 1 + 102.
    std::string name(4094 - dir.size() - 1, 'n');
    EXPECT_EQ(copyFileToHost(src.c_str(), kHost, dir.c_str(), name.c_str()), 0);
    EXPECT_EQ(readFile(dir + "/" + name), "x");
    FdCapture err(2);
    name += "n";
    EXPECT_EQ(copyFileToHost(src.c_str(), kHost, dir.c_str(), name.c_str()), -1);
    EXPECT_EQ(err.stop(), "Spool file name too long. The MAX length is 4094\n");
    EXPECT_FALSE(exists(dir + "/" + name));
    tvqerrno = 0;
    EXPECT_EQ(copyFileToHost(nullptr, kHost, dir.c_str(), "f"), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(SpoolHostOfAName, TheHostBehindTheSubmissionHost) {
    fakeResolverInstall(kNow);
    char self[256] = "";
    gethostname(self, sizeof self - 1);
    fakeResolverAdd(self, {kHost, {"127.0.0.1"}});
    // Without the two trailing fields 100.42, the directory a.b.a.b.100.42 leaves a.b.a.b, whose
    // second half is the answer. No special sign marks the border between the two hosts, as a host
    // can have dots of its own.
    struct Case {
        const char *path;
        const char *host; /* null: refused */
    } cases[] = {{"/s/tav_indir/a.b.a.b.100.42/f", "a.b"},
                 {"/s/tav_cmddir/h.h.100.42/f", "h"},
                 {"/s/tav_indir/x.y.z.x.y.z.7.1/in.txt", "x.y.z"},
                 {"no-slash-at-all", nullptr},
                 {"/s/f", nullptr},
                 {"a.b.100.42/f", nullptr},
                 {nullptr, nullptr}};
    for (const Case &c : cases) {
        tvqerrno = 0;
        const char *got = getSpoolHostBySpoolFile(c.path);
        if (c.host == nullptr) {
            EXPECT_EQ(got, nullptr) << c.path;
            EXPECT_EQ(tvqerrno, TVQE_BAD_ARG) << (c.path ? c.path : "(null)");
        } else {
            EXPECT_STREQ(got, c.host) << c.path;
        }
    }
}

TEST_F(Spool, LocalRemovalTakesTheDirectoryWithItsFiles) {
    std::string src = home.write("in.txt", "x");
    struct spoolFileInfo *info = copySpoolFile(src.c_str(), 0);
    ASSERT_NE(info, nullptr);
    std::string dir = std::string(info->spoolFile);
    // Cuts the file name off, because removeSpoolFile is given the directory here;
    // chUserRemoveSpoolFile further down is given the file's path instead.
    dir.resize(dir.rfind('/'));
    EXPECT_EQ(removeSpoolFile(kHost, dir.c_str()), 0);
    EXPECT_FALSE(exists(dir));
    EXPECT_EQ(removeSpoolFile(kHost, dir.c_str()), 0) << "a missing file counts as removed";
    tvqerrno = 0;
    EXPECT_EQ(removeSpoolFile(nullptr, dir.c_str()), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

/* On another host the removal falls back to the remote shell: a fake rsh
 * first on the search path records its arguments and exits as told. */
TEST_F(Spool, RemoteRemovalRunsTheRemoteShellAndReportsItsStatus) {
    TempDir bin;
    std::string log = bin.file("args");
    // Writes one argument per line, which shows how the command was split and quoted, and takes
    // its exit status from RSH_EXIT at run time.
    bin.write("rsh",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\nexit $RSH_EXIT\n",
              0755);
    EnvGuard path("PATH", (bin.path + ":" + getenv("PATH")).c_str());
    const char *spooled = "/s/tav_indir/it's; rm -rf ~";
    {
        EnvGuard code("RSH_EXIT", "0");
        EXPECT_EQ(removeSpoolFile("otherhost", spooled), 0);
    }
    // A remote shell parses the command again. The path therefore has to arrive in single quotes,
    // with the quote inside it closed, escaped and reopened, or the part after the semicolon would
    // run as a command of its own.
    EXPECT_EQ(readFile(log), std::string("otherhost\nrm -rf '/s/tav_indir/it'\\''s; rm -rf ~'\n"));
    {
        EnvGuard code("RSH_EXIT", "3");
        tvqerrno = 0;
        EXPECT_EQ(removeSpoolFile("otherhost", spooled), -1) << "a failed remote command is no success";
        EXPECT_EQ(tvqerrno, 158);
    }
}

TEST(SpoolHostList, ElementsAndTheBestOne) {
    struct spoolHostList *l = createListHeader();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(getBestListElement(l), nullptr);
    struct spoolHostElement *a = addElementToList("a", l);
    struct spoolHostElement *b = addElementToList("b", l);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(getBestListElement(l), b) << "no best: the first, the newest";
    EXPECT_EQ(setBestListElement(a, l), 0);
    EXPECT_EQ(getBestListElement(l), a);
    EXPECT_EQ(removeElementFromList(a, l), 0);
    EXPECT_EQ(getBestListElement(l), b) << "best cleared with its element";
    struct spoolHostElement *stray = createListElement("c");
    // A refused removal leaves the element with the caller, which deletes it itself.
    EXPECT_EQ(removeElementFromList(stray, l), -1) << "not in the list";
    EXPECT_EQ(deleteListElement(stray), 0);
    // The header is refused while its list holds an element; deleteList at the end takes both.
    EXPECT_EQ(deleteListHeader(l), -1) << "still holds b";
    EXPECT_EQ(addElementToList(nullptr, l), nullptr);
    EXPECT_EQ(createListElement(nullptr), nullptr);
    EXPECT_EQ(setBestListElement(b, nullptr), -1);
    EXPECT_EQ(deleteList(l), 0);
}

TEST_F(Spool, CopyAndRemovalAsTheRealUser) {
    std::string src = home.write("job.sh", "echo hi\n", 0755);
    struct spoolFileInfo *info = chUserCopySpoolFile(src.c_str(), 1);
    ASSERT_NE(info, nullptr) << tvqerrno;
    EXPECT_EQ(std::string(info->srcFile), src);
    std::string spooled = info->spoolFile;
    /* the child copied it, so its process ID names the directory */
    std::string prefix = spool.path + "/tav_cmddir/" + kHost + "." + kHost + "." + std::to_string(kNow) + ".";
    // Only the part up to the child's process ID can be foretold, so the prefix and the 7
    // characters of /job.sh are checked apart.
    EXPECT_EQ(spooled.compare(0, prefix.size(), prefix), 0) << spooled;
    EXPECT_EQ(spooled.substr(spooled.size() - 7), "/job.sh");
    EXPECT_EQ(readFile(spooled), "echo hi\n");
    std::string dir = spooled.substr(0, spooled.rfind('/'));
    EXPECT_EQ(chUserRemoveSpoolFile(kHost, spooled.c_str()), 0);
    EXPECT_FALSE(exists(dir)) << "the spooled file's own directory goes";

    /* a copy that fails in the child gives the child's reason, and the
     * file it failed on */
    tvqerrno = 0;
    std::string missing = home.file("missing");
    EXPECT_EQ(chUserCopySpoolFile(missing.c_str(), 0), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_SPOOL_NO_SOURCE);
    ASSERT_NE(chUserSpoolFailedFile(), nullptr);
    EXPECT_EQ(std::string(chUserSpoolFailedFile()), missing);
    // A copy that works clears the name remembered from the failed one.
    ASSERT_NE(chUserCopySpoolFile(src.c_str(), 1), nullptr);
    EXPECT_EQ(chUserSpoolFailedFile(), nullptr);
}

} // namespace
