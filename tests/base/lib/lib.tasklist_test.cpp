#include "base/lib/lib.tasklist.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/base/vuk/vukfixture.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* Task files in a configuration directory and a home directory. */
struct Tasks : ::testing::Test {
    // Declared before env, so these directories are destroyed after the environment guards, which
    // go first.
    TempDir etc, envdir, conf, home;
    std::vector<std::unique_ptr<EnvGuard>> env;

    void SetUp() override {
        // Keeps a raw pointer into etc.path, so it is valid only while this fixture object lives.
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        // Values inherited from the shell that runs the tests could redirect the library to other
        // directories or change the separator; null takes each name out of the environment.
        for (const char *n : {"KEP_ENVDIR", "KEP_CONFDIR", "KEP_SERVERDIR", "TAV_CONFDIR", "TAV_SERVERDIR",
                              "TAV_ENABLE_KEP", "TAV_TRS", "TAV_LOG_MASK"})
            setEnv(n, nullptr);
        setEnv("HOME", home.path.c_str());
        // TAV_ENVDIR leads to this file, and its TAV_CONFDIR line leads on to conf. That is why
        // tests write cluster task files to conf and the user's .tavtask to home.
        envdir.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\n");
    }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }

    // Turns a listing call into a vector that can be compared. A result of -1 or 0 skips the loop,
    // so a failed listing and an empty one both come back as an empty vector. With the second
    // argument 1 the tests expect the entries in alphabetical order.
    static std::vector<std::string> listed(int (*fn)(char ***, int)) {
        char **list = nullptr;
        int n = fn(&list, 1);
        std::vector<std::string> out;
        for (int i = 0; i < n; i++)
            out.push_back(list[i]);
        return out;
    }
};

// Covers the accepted spellings: entries with and without a plus sign, quotes around an entry
// whose requirement holds blanks, and section keywords in differing case. The text before the
// first slash is the task, the rest its requirement.
const char kCluster[] = "# the cluster's tasks\n"
                        "Begin RemoteTasks\n"
                        "\"cc/type==any\"\n"
                        "+ make\n"
                        "+ \"ld/mem>100 && swp>10\"\n"
                        "End RemoteTasks\n"
                        "begin localtasks\n"
                        "vi\n"
                        "end LOCALTASKS\n";

// The two modes read the lists in opposite senses. Remote mode accepts only listed tasks, so awk
// gives 0; local mode accepts everything except the tasks under localtasks, so awk gives 1 and vi
// gives 0. A path is looked up by its last component, and the requirement comes from the remote
// entry even in local mode, as cc shows.
TEST_F(Tasks, EligibilityAndRequirementsFromTheTaskFiles) {
    conf.write("tav.task", kCluster);
    const struct {
        const char *task;
        int mode;
        int eligible;
        const char *req; /* null: none stored */
    } cases[] = {
        {"cc", TASK_MODE_REMOTE, 1, "type==any"},
        {"/usr/bin/cc", TASK_MODE_REMOTE, 1, "type==any"},
        {"ld", TASK_MODE_REMOTE, 1, "mem>100 && swp>10"},
        {"make", TASK_MODE_REMOTE, 1, nullptr},
        {"awk", TASK_MODE_REMOTE, 0, nullptr},
        {"awk", TASK_MODE_LOCAL, 1, nullptr},
        {"vi", TASK_MODE_LOCAL, 0, nullptr},
        {"cc", TASK_MODE_LOCAL, 1, "type==any"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.task) + " mode " + std::to_string(c.mode));
        char *req = nullptr;
        // Preset to a value the call must overwrite: 0 afterwards, even for an ineligible task,
        // separates a plain "no" from an error.
        tqerrno = 99;
        EXPECT_EQ(tq_eligible_wrap(c.task, &req, nullptr, c.mode), c.eligible);
        EXPECT_EQ(tqerrno, 0);
        if (c.req == nullptr) {
            EXPECT_EQ(req, nullptr);
        } else {
            EXPECT_STREQ(req, c.req);
        }
        free(req);
    }
    /* A string the caller already owns is emptied and left alone. */
    char own[16] = "leftover";
    char *p = own;
    EXPECT_EQ(tq_eligible("cc", &p, TASK_MODE_REMOTE), 1);
    EXPECT_STREQ(own, "");
    EXPECT_EQ(tq_eligible(nullptr, nullptr, TASK_MODE_LOCAL), 0);

    // Here a listed task without a requirement gives an empty string and an unlisted one gives
    // null, while tq_eligible_wrap leaves req null for both.
    char *r = tq_resreq("cc");
    EXPECT_STREQ(r, "type==any");
    free(r);
    r = tq_resreq("make");
    EXPECT_STREQ(r, "");
    free(r);
    EXPECT_EQ(tq_resreq("awk"), nullptr);
}

TEST_F(Tasks, SeparatorFromTheEnvironmentKeepsTheWholeName) {
    // The first character, a colon, becomes the separator, so slashes are ordinary characters of
    // the name. The entry then matches only the full path, and the listing joins name and
    // requirement with the colon again.
    setEnv("TAV_TRS", ":x");
    conf.write("tav.task", "Begin RemoteTasks\n/usr/bin/cc:type==any\nEnd RemoteTasks\n");
    char *req = nullptr;
    EXPECT_EQ(tq_eligible("/usr/bin/cc", &req, TASK_MODE_REMOTE), 1);
    EXPECT_STREQ(req, "type==any");
    free(req);
    EXPECT_EQ(tq_eligible("cc", nullptr, TASK_MODE_REMOTE), 0) << "no reduction to the last component";
    EXPECT_EQ(listed(tq_listrtask), std::vector<std::string>{"/usr/bin/cc:type==any"});
}

// The files apply in order: tav.task, tav.task.c1 for cluster c1, then the user's .tavtask. So
// make first has no requirement and then gains type==LINUX, while cc and ld are added by the first
// file and removed by the last. A minus sign works with or without a blank after it.
TEST_F(Tasks, LaterFilesChangeWhatEarlierOnesGave) {
    conf.write("tav.task", kCluster);
    conf.write("tav.task.c1", "Begin RemoteTasks\n+ \"make/type==LINUX\"\nEnd RemoteTasks\n");
    home.write(".tavtask", "Begin RemoteTasks\n- cc\n-ld\nEnd RemoteTasks\nBegin LocalTasks\n+ emacs\n- vi\n"
                           "End LocalTasks\n");
    EXPECT_EQ(tq_eligible_wrap("cc", nullptr, "c1", TASK_MODE_REMOTE), 0) << "the user removed it";
    EXPECT_EQ(listed(tq_listrtask), std::vector<std::string>{"make/type==LINUX"});
    EXPECT_EQ(listed(tq_listltask), std::vector<std::string>{"emacs"});
}

// TQE_BAD_EXP stands for a bad line inside a section (wrong End, plus sign without a task);
// TQE_BAD_TASKF for a section that never ends, an entry outside a section or an unknown section
// name.
TEST_F(Tasks, MalformedFilesStopAtTheFaultyLine) {
    const struct {
        const char *text;
        int err;
    } cases[] = {
        {"Begin RemoteTasks\nmake\nEnd LocalTasks\n", TQE_BAD_EXP},
        {"Begin RemoteTasks\nmake\n+\n", TQE_BAD_EXP},
        {"Begin RemoteTasks\nmake\n", TQE_BAD_TASKF},
        {"make\n", TQE_BAD_TASKF},
        {"Begin OtherTasks\n", TQE_BAD_TASKF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string f = conf.write("t", c.text);
        hTab local, remote;
        h_initTab_(&local, 11);
        h_initTab_(&remote, 11);
        EXPECT_EQ(readtaskfile_(f.c_str(), nullptr, nullptr, &local, &remote, 0), -1);
        EXPECT_EQ(tqerrno, c.err);
        // 22 is the length of the compared prefix: 17 characters, a newline and the 4 of make. The
        // first three cases share it, and in these make was read before the fault.
        if (strncmp(c.text, "Begin RemoteTasks\nmake", 22) == 0) {
            EXPECT_NE(h_getEnt_(&remote, "make"), nullptr) << "what came before the fault stays";
        }
        h_freeTab_(&local, nullptr);
        h_freeTab_(&remote, nullptr);
    }
    // Null tables are enough here because the call is expected to fail on opening the file.
    EXPECT_EQ(readtaskfile_(conf.file("absent").c_str(), nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);
}

TEST_F(Tasks, BrokenUserFileKeepsTheClusterTasks) {
    conf.write("tav.task", kCluster);
    home.write(".tavtask", "Begin RemoteTasks\n+ gcc\n");
    EXPECT_EQ(tq_eligible("gcc", nullptr, TASK_MODE_REMOTE), 1) << "its lines before the end count";
    EXPECT_EQ(tq_eligible("make", nullptr, TASK_MODE_REMOTE), 1);
}

TEST_F(Tasks, WithoutTaskFilesNothingIsEligibleAndTheNextCallTriesAgain) {
    char *req = nullptr;
    // Local mode would accept an unlisted task, but with no task file at all the answer is 0 with
    // an error. The failure is not remembered: the same call succeeds once tav.task exists.
    EXPECT_EQ(tq_eligible("cc", &req, TASK_MODE_LOCAL), 0);
    EXPECT_EQ(tqerrno, TQE_BAD_TASKF);
    EXPECT_EQ(tq_insertrtask("cc"), -1);
    char **list = nullptr;
    EXPECT_EQ(tq_listrtask(&list, 1), -1);
    conf.write("tav.task", kCluster);
    EXPECT_EQ(tq_eligible("cc", &req, TASK_MODE_LOCAL), 1);
    free(req);
}

TEST_F(Tasks, ChangesInMemoryAndTheWrittenFile) {
    conf.write("tav.task", kCluster);
    // This first call also loads tav.task, so the direct inserttask_ on rtask_table below works on
    // a filled table.
    EXPECT_EQ(tq_insertrtask("gcc"), 0);
    /* A requirement is checked by the load information daemon, which does
     * not run here: it cannot be taken. */
    EXPECT_EQ(tq_insertrtask("make/mem>1"), -1);
    EXPECT_EQ(inserttask_("cc/type==linux", &rtask_table), 0) << "replaces the entry";
    EXPECT_EQ(tq_insertltask("top"), 0);
    EXPECT_EQ(tq_deletertask("ld"), 0);
    EXPECT_EQ(tq_deletertask("ld"), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(tq_deleteltask("nothere"), -1);
    EXPECT_EQ(listed(tq_listrtask), (std::vector<std::string>{"cc/type==linux", "gcc", "make"}));

    hTab minusL, minusR;
    h_initTab_(&minusL, 11);
    h_initTab_(&minusR, 11);
    std::string user = home.write("mine", "Begin RemoteTasks\n- zz\n- make\nEnd RemoteTasks\n"
                                          "Begin LocalTasks\n- emacs\nEnd LocalTasks\n");
    // The minus line for make removes an existing entry and leaves no trace in the output below.
    // zz and emacs match nothing, so they are kept in the minus tables and written out as minus
    // lines.
    ASSERT_EQ(readtaskfile_(user.c_str(), &minusL, &minusR, &ltask_table, &rtask_table, 1), 0);
    std::string out = home.file("written");
    ASSERT_EQ(writetaskfile_(out.c_str(), &minusL, &minusR, &ltask_table, &rtask_table), 0);
    EXPECT_EQ(readFile(out), "Begin LocalTasks\n+ top\n+ vi\n- emacs\nEnd LocalTasks\n\n"
                             "Begin RemoteTasks\n+ \"cc/type==linux\"\n+ \"gcc\"\n- zz\n"
                             "End RemoteTasks\n\n");
    /* What was written reads back to the same lists. */
    hTab l2, r2;
    h_initTab_(&l2, 11);
    h_initTab_(&r2, 11);
    // Without minus tables the lines for zz and emacs have no effect, which leaves the two remote
    // entries cc and gcc.
    ASSERT_EQ(readtaskfile_(out.c_str(), nullptr, nullptr, &l2, &r2, 0), 0);
    char **list = nullptr;
    EXPECT_EQ(listtask_(&list, &r2, 1), 2);
    EXPECT_STREQ(list[0], "cc/type==linux");
    EXPECT_EQ(writetaskfile_((home.path + "/no/such/dir").c_str(), nullptr, nullptr, &l2, &r2), -1);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);
    for (hTab *t : {&minusL, &minusR, &l2, &r2})
        h_freeTab_(t, nullptr);
}

// A task file without remote entries is valid, so the result is 0 and not -1. The list pointer is
// not written then, so a caller must look at the count before using it.
TEST_F(Tasks, EmptyListingLeavesTheCallersArray) {
    conf.write("tav.task", "Begin LocalTasks\nEnd LocalTasks\n");
    char *sentinel[] = {(char *)"kept", nullptr};
    char **list = sentinel;
    EXPECT_EQ(tq_listrtask(&list, 0), 0);
    EXPECT_EQ(list, sentinel);
}

} // namespace

namespace {
/* The cluster name learnt from a stand-in VUK before the task files are
 * read, as a submission does. */
struct ClusterTasks : tqtest::VukTest {
    TempDir conf, home;
    void SetUp() override {
        VukTest::SetUp();
        setEnv("HOME", home.path.c_str());
        setEnv("TAV_TRS", nullptr);
    }
    /* Starts the library on the task files of conf and learns the name. */
    void learnCluster(const char *name) {
        // The reply has to be registered before tq_getclustername asks for it. A failed ASSERT
        // here ends only this helper, not the calling test.
        VukReply cn;
        cn.body = xdrString(name);
        vuk.on(VUK_GET_CLUSNAME, cn);
        startWith("TAV_CONFDIR=" + conf.path + "\n");
        ASSERT_STREQ(tq_getclustername(), name);
    }
};
} // namespace

TEST_F(ClusterTasks, LearntClusterNameChoosesItsOwnTaskFile) {
    // There is no plain tav.task here: the file named after the learnt cluster is enough by
    // itself, even though tq_eligible is given no cluster name.
    conf.write("tav.task.cluster1", "Begin RemoteTasks\n+ \"make/type==LINUX\"\nEnd RemoteTasks\n");
    conf.write("tav.task.other", "Begin RemoteTasks\n+ awk\nEnd RemoteTasks\n");
    learnCluster("cluster1");
    char *req = nullptr;
    EXPECT_EQ(tq_eligible("make", &req, TASK_MODE_REMOTE), 1);
    EXPECT_STREQ(req, "type==LINUX");
    free(req);
    EXPECT_EQ(tq_eligible("awk", nullptr, TASK_MODE_REMOTE), 0) << "another cluster's file";
}

// A missing tav.task.cluster1 is no error; tav.task still counts, and the file of the other
// cluster stays unread.
TEST_F(ClusterTasks, LearntClusterNameWithoutItsFileReadsTheOthers) {
    conf.write("tav.task", kCluster);
    conf.write("tav.task.other", "Begin RemoteTasks\n+ awk\nEnd RemoteTasks\n");
    learnCluster("cluster1");
    EXPECT_EQ(tq_eligible("make", nullptr, TASK_MODE_REMOTE), 1);
    EXPECT_EQ(tq_eligible("awk", nullptr, TASK_MODE_REMOTE), 0);
}
