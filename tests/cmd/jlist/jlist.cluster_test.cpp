/* jlist as a user runs it: jobs submitted with the built jsend to the
 * stand-in cluster program (a stand-in master batch daemon and load
 * information daemon on 127.0.0.1), then listed with the built jlist. */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::binary;
using tqtest::Cluster;
using tqtest::CmdRun;
using tqtest::runCmd;

std::string cell(const std::string &text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string minuteOf(time_t t) {
    struct tm tmv;
    gmtime_r(&t, &tmv);
    char buf[32];
    strftime(buf, sizeof buf, "%b %e %H:%M", &tmv);
    return buf;
}

const char *kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

/* A cluster holding one job submitted with "jsend -q normal -J name sleep
 * 10"; expectedRows hold that job's line of the default table. */
struct OneJob : ::testing::Test {
    Cluster cluster;
    std::vector<std::string> expectedRows; /* one per minute the submission may have fallen in */
    void SetUp() override {
        ASSERT_TRUE(cluster.ready);
        struct passwd *pw = getpwuid(getuid());
        ASSERT_NE(nullptr, pw);
        std::string user = pw->pw_name;
        char host[256] = "";
        ASSERT_EQ(0, gethostname(host, sizeof host - 1));
        std::string from(host);
        from = from.substr(0, from.find('.'));
        if (user.size() > 7 || from.size() > 11) GTEST_SKIP() << "names too long for uncut cells";

        time_t before = time(nullptr);
        CmdRun sent = runCmd(cluster, "jsend", {"-q", "normal", "-J", "name", "sleep", "10"});
        time_t after = time(nullptr);
        ASSERT_EQ(0, sent.status) << sent.err;
        ASSERT_EQ("Job <1> is submitted to queue <normal>.\n", sent.out);
        for (time_t t : {before, after}) {
            expectedRows.push_back("1       " + cell(user, 8) + "PEND  normal     " + cell(from, 12) +
                                   "            name       " + minuteOf(t) + "\n");
        }
    }
    void expectTable(const std::string &text) {
        EXPECT_TRUE(text == kHeader + expectedRows[0] || text == kHeader + expectedRows[1]) << text;
    }
};

} // namespace

TEST(JlistCluster, NothingToListIsSaidAndIsNoFailure) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    /* the column query (the default) and the whole-record query (-p) */
    for (std::vector<const char *> args : {std::vector<const char *>{}, std::vector<const char *>{"-p"}}) {
        SCOPED_TRACE(args.empty() ? "jlist" : "jlist -p");
        CmdRun r = runCmd(cluster, "jlist", args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(" job found\n")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("failed")) << r.err;
    }
}

TEST_F(OneJob, PendingListingShowsTheSubmittedJob) {
    /* the whole-record query, with the job's pending reason under its row */
    CmdRun r = runCmd(cluster, "jlist", {"-p"});
    EXPECT_EQ(0, r.status) << r.err;
    size_t rowEnd = r.out.find('\n', strlen(kHeader));
    ASSERT_NE(std::string::npos, rowEnd) << r.out;
    expectTable(r.out.substr(0, rowEnd + 1));
    EXPECT_EQ(" New job is waiting for scheduling;\n", r.out.substr(rowEnd + 1));
    /* another user's view of the same queue finds nothing of theirs */
    CmdRun other = runCmd(cluster, "jlist", {"-p", "-u", "nosuchuser1"});
    EXPECT_EQ("", other.out);
}

TEST_F(OneJob, DefaultListingShowsTheSubmittedJob) {
    CmdRun r = runCmd(cluster, "jlist", {});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    expectTable(r.out);
}

TEST_F(OneJob, LongReportOfTheSubmittedJob) {
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(nullptr, pw);
    for (const char *form : {"-l", "-UF"}) {
        SCOPED_TRACE(form);
        CmdRun r = runCmd(cluster, "jlist", {form, "1"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(0u, r.out.find(std::string("\nJob <1>, User <") + pw->pw_name + ">, ")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Status <PEND>, Queue <normal>,")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(": Submitted from host <")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Command <sleep")) << r.out;
        EXPECT_EQ("\n", r.out.substr(r.out.size() - 1));
    }
}

TEST_F(OneJob, SuspendedListingShowsWhyAHeldJobWaits) {
    CmdRun held = runCmd(cluster, "jsend", {"-H", "-q", "normal", "sleep", "10"});
    ASSERT_EQ(0, held.status) << held.err;
    ASSERT_EQ("Job <2> is submitted to queue <normal>.\n", held.out);
    CmdRun r = runCmd(cluster, "jlist", {"-s", "2"});
    EXPECT_EQ(0, r.status) << r.err;
    size_t rowEnd = r.out.find('\n', strlen(kHeader));
    ASSERT_NE(std::string::npos, rowEnd) << r.out;
    EXPECT_EQ(0u, r.out.find(kHeader)) << r.out;
    EXPECT_EQ("2       ", r.out.substr(strlen(kHeader), 8)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("PSUSP")) << r.out;
    EXPECT_EQ(" Job was suspended by the user while pending;\n", r.out.substr(rowEnd + 1));
}

TEST(JlistCluster, ClassicListingsWithoutUserShowOnlyTheCallersJobs) {
    /* two jobs of someone else: a listing that sent no user name would
     * show them to the caller */
    Cluster cluster({"-n", "2", "-u", "someoneelse"});
    ASSERT_TRUE(cluster.ready);
    for (const char *opt : {"-p", "-s", "-x", "-fwd"}) {
        SCOPED_TRACE(opt);
        CmdRun r = runCmd(cluster, "jlist", {opt});
        EXPECT_EQ("", r.out);
    }
    CmdRun all = runCmd(cluster, "jlist", {"-p", "-u", "all"});
    EXPECT_NE(std::string::npos, all.out.find("job2")) << all.out << all.err;
}

TEST(JlistCluster, JobIdWordsAndTheirRefusals) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    struct {
        const char *word;
        const char *err;
    } cases[] = {
        /* the grammar's boundary check refuses the whole word */
        {"1[0]", "1[0]: Bad job array index list.\n"},
        {"1[5-3]", "1[5-3]: Bad job array index list.\n"},
        {"1[2-4:0]", "1[2-4:0]: Bad job array index list.\n"},
        {"1[1-2]%x", "1[1-2]%x: Bad job array index list.\n"},
        /* a limit is accepted and ignored */
        {"1[1-3]%2", "Job <1[1]> is not found\nJob <1[2]> is not found\nJob <1[3]> is not found\n"},
        {"1[2]", "Job <1[2]> is not found\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.word);
        CmdRun r = runCmd(cluster, "jlist", {"-u", "all", c.word});
        if (strstr(c.err, "Bad")) {
            EXPECT_EQ(255, r.status);
        }
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("", r.out);
    }
}

TEST(JlistCluster, NotFoundTextsFollowTheSelection) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    struct {
        std::vector<const char *> args;
        const char *err;
    } cases[] = {
        {{"-p", "-q", "normal"}, "No pending job found in queue <normal>\n"},
        {{"-r"}, "No running job found\n"},
        {{"-d"}, "No DONE/EXIT job found\n"},
        {{"-s"}, "No suspended job found\n"},
        {{"-a", "-q", "normal", "-m", "hostx"}, "No job found in queue <normal>, on host/group <hostx>\n"},
        {{"-q", "normal", "77"}, "Job <77> is not found in queue <normal>\n"},
        {{"77@cluster9"}, "Job <77@cluster9> is not found\n"},
        {{"-fwd", "12"}, "Job <12> is not in forwarded state or does not exist.\n"},
        {{"-fwd", "-q", "normal", "12"}, "Forwarded job <12> is not found in queue <normal>\n"},
        {{"-J", "nightly"}, "Job <nightly> is not found\n"},
        {{"-A", "77"}, "Job array <77> is not found\n"},
        {{"-A", "77[3]"}, "Job <77[3]> is not a job array\n"},
        {{"-A", "-J", "nightly"}, "Job array <nightly> is not found\n"},
        /* no per-job text */
        {{"-ignorebadjobid", "77"}, ""},
    };
    for (auto &c : cases) {
        std::vector<const char *> args = {"-u", "all"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const char *a : args)
            trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        CmdRun r = runCmd(cluster, "jlist", args);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("", r.out);
    }
}

TEST(JlistCluster, NotFoundJobsAreRecordsOfTheJsonOutput) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    CmdRun r = runCmd(cluster, "jlist", {"-u", "all", "-o", "jobid stat", "-json", "5[2]", "6"});
    EXPECT_EQ("", r.err);
    EXPECT_EQ("{\n  \"COMMAND\":\"jlist\",\n  \"JOBS\":2,\n  \"RECORDS\":[\n"
              "    {\n      \"JOBID\":\"5\",\n      \"JOBINDEX\":\"2\",\n      \"ERROR\":\"Job <5[2]> is not "
              "found\"\n    },\n"
              "    {\n      \"JOBID\":\"6\",\n      \"ERROR\":\"Job <6> is not found\"\n    }\n  ]\n}\n",
              r.out);
    /* without a per-job text there is no record either */
    CmdRun quiet = runCmd(cluster, "jlist", {"-u", "all", "-o", "jobid", "-json", "-ignorebadjobid", "5"});
    EXPECT_EQ("", quiet.err);
    EXPECT_EQ(std::string::npos, quiet.out.find("ERROR")) << quiet.out;
}

TEST(JlistCluster, AFailedAnswerIsToldByTheBatchErrorText) {
    Cluster cluster({"-n", "3", "-f", "close"});
    ASSERT_TRUE(cluster.ready);
    for (std::vector<const char *> args :
         {std::vector<const char *>{"-u", "all", "-p"}, std::vector<const char *>{"-u", "all", "-p", "2"},
          std::vector<const char *>{"-u", "all", "-o", "jobid", "-json", "2"}}) {
        SCOPED_TRACE(args.size());
        CmdRun r = runCmd(cluster, "jlist", args, true, {"TVQ_NTRIES=1", "TVQ_API_RECVTIMEOUT=1"});
        EXPECT_EQ(255, r.status);
        EXPECT_EQ("Failed in an TAV library call: Failed in sending/receiving a message: Connection reset by "
                  "peer\n",
                  r.err);
    }
}

namespace {

std::string realUser() {
    struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : std::to_string(getuid());
}

const char *kCounterHeader = "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PSUSP     \n";

} // namespace

TEST(JlistCluster, CounterSummaryOfTheStore) {
    Cluster cluster({"-n", "2"});
    ASSERT_TRUE(cluster.ready);
    struct {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string out, err;
    } cases[] = {
        {{"-sum"},
         {},
         std::string(kCounterHeader) + "0          0          0          0          2          0"
                                       "          0         \n",
         ""},
        {{"-sum", "-noheader"},
         {"TVQ_ZQ_DISP_PROVISION_TIME=y"},
         "0          0          0          0          2          0          0         \n",
         ""},
        /* IDs the master does not hold are reported; the counts of the others still stand */
        {{"-sum", "-u", "all", "1", "7", "8"},
         {},
         std::string(kCounterHeader) + "0          0          0          0          1          0"
                                       "          0         \n",
         "Job <7> is not found\nJob <8> is not found\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args.size());
        CmdRun r = runCmd(cluster, "jlist", c.args, true, c.env);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

TEST(JlistCluster, ARefusedCounterQueryIsAnErrorNotACountOfZero) {
    /* a master that does not know the counter request (nor the pending summary's) */
    Cluster cluster({"-n", "2", "-x", "161", "-x", "226"});
    ASSERT_TRUE(cluster.ready);
    const std::string refused = "Batch protocol error\n";
    struct {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {{"-sum"}, {}, refused},
        {{"-sum", "-u", "all"}, {}, refused},
        {{"-sum"}, {"TVQ_ZQ_DISP_PROVISION_TIME=y"}, refused},
        /* told once per named ID, as the pending summary tells it */
        {{"-sum", "-u", "all", "1", "2"}, {}, refused + refused},
        {{"-psum", "-u", "all", "1", "2"}, {}, refused + refused},
    };
    for (auto &c : cases) {
        std::string trace;
        for (const char *a : c.args)
            trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        CmdRun r = runCmd(cluster, "jlist", c.args, true, c.env);
        EXPECT_EQ(255, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

TEST(JlistCluster, DataOptionPrintsTheDataAndStageRequirements) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    tqtest::TempDir files;
    const std::string staged = files.write("in.txt", "hi\n");
    if (staged.size() > 40) GTEST_SKIP() << "scratch path too long for an uncut file cell";
    for (std::vector<const char *> sub :
         {std::vector<const char *>{"-data", staged.c_str(), "sleep", "10"},
          std::vector<const char *>{"-data", "tag:results", "-stage", "storage=5", "sleep", "10"},
          std::vector<const char *>{"sleep", "10"}}) {
        CmdRun sent = runCmd(cluster, "jsend", sub);
        ASSERT_EQ(0, sent.status) << sent.err;
    }

    /* the table: after each row its data lines, or an empty line */
    CmdRun table = runCmd(cluster, "jlist", {"-data"});
    EXPECT_EQ(0, table.status) << table.err;
    EXPECT_EQ("", table.err);
    ASSERT_EQ(0u, table.out.find(kHeader)) << table.out;
    std::vector<size_t> rows;
    for (const char *id : {"\n1       ", "\n2       ", "\n3       "}) {
        rows.push_back(table.out.find(id));
        ASSERT_NE(std::string::npos, rows.back()) << id << table.out;
    }
    rows.push_back(table.out.size() - 1);
    std::vector<std::string> after; /* between the row of a job and the next row */
    for (size_t i = 0; i + 1 < rows.size(); i++) {
        size_t end = table.out.find('\n', rows[i] + 1) + 1;
        after.push_back(table.out.substr(end, rows[i + 1] + 1 - end));
    }
    EXPECT_EQ(0u, after[0].find("\n DATA REQUIREMENTS:\n FILE" + std::string(49, ' ') + "SIZE" +
                                std::string(9, ' ') + "MODIFIED    \n "))
        << after[0];
    EXPECT_NE(std::string::npos, after[0].find(":" + staged + " ")) << after[0];
    EXPECT_EQ("\n\n", after[0].substr(after[0].size() - 2)) << after[0];
    EXPECT_EQ("\n DATA REQUIREMENTS:\n TAG\n results" + std::string(71, ' ') +
                  "\n STAGE REQUIREMENTS:\n STORAGE: 5\n STAGE-IN: -\n STAGE-OUT: -\n\n",
              after[1]);
    EXPECT_EQ("\n", after[2]);

    /* the long report adds both sections, and only with -data */
    const std::string sections = "\n DATA REQUIREMENTS:\n TAG: results\n\n"
                                 " STAGE REQUIREMENTS:\n STORAGE: 5\n STAGE-IN: -\n STAGE-OUT: -\n";
    CmdRun withData = runCmd(cluster, "jlist", {"-l", "-data", "2"});
    EXPECT_EQ(0, withData.status) << withData.err;
    EXPECT_NE(std::string::npos, withData.out.find(sections)) << withData.out;
    CmdRun without = runCmd(cluster, "jlist", {"-l", "2"});
    EXPECT_EQ(0, without.status) << without.err;
    /* the submission line wraps at a column that moves with the CWD's length */
    std::string unwrapped = without.out;
    for (size_t at; (at = unwrapped.find("\n" + std::string(21, ' '))) != std::string::npos;)
        unwrapped.erase(at, 22);
    EXPECT_NE(std::string::npos, unwrapped.find("Data Requirement Requested")) << without.out;
    EXPECT_EQ(std::string::npos, without.out.find("REQUIREMENTS:")) << without.out;
}

TEST(JlistCluster, ProcessListOfARunningJobInEachForm) {
    /* job 1 runs with process group 100 of the processes 100 and 101 */
    Cluster cluster({"-n", "1", "-r"});
    ASSERT_TRUE(cluster.ready);
    const std::string indent(21, ' ');
    struct {
        const char *form;
        std::vector<std::string> env;
        std::string usage; /* from the usage line to the next section's title */
    } cases[] = {
        {"-l",
         {},
         "Resource usage collected.\n" + indent + "PGID: 100;  PIDs: 100 101 \n\n ESTIMATED_RUNTIME:\n"},
        /* the short list is one line, which the usage block ends itself */
        {"-l",
         {"TVQ_SHORT_PROCINFO=y"},
         "Resource usage collected.\n" + indent + "PGID(s):  100:2 PIDs\n ESTIMATED_RUNTIME:\n"},
        {"-l",
         {"TAV_HPC_EXTENSIONS=SHORT_PIDLIST"},
         "Resource usage collected.\n" + indent + "PGID(s):  100:2 PIDs\n ESTIMATED_RUNTIME:\n"},
        {"-UF", {}, "Resource usage collected. PGID: 100; PIDs: 100 101;\n\n ESTIMATED_RUNTIME:\n"},
        {"-UF",
         {"TVQ_SHORT_PROCINFO=y"},
         "Resource usage collected. PGID(s):  100:2 PIDs\n\n ESTIMATED_RUNTIME:\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.form) + (c.env.empty() ? "" : " " + c.env[0]));
        CmdRun r = runCmd(cluster, "jlist", {c.form, "1"}, true, c.env);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find(": " + c.usage)) << r.out;
    }
}

TEST(JlistCluster, SecureUsersComeFromTheConfigurationFileNotTheEnvironment) {
    Cluster cluster({"-n", "2", "-u", "someoneelse"});
    ASSERT_TRUE(cluster.ready);
    const std::string me = realUser();
    /* a restriction set in the environment restricts nothing */
    CmdRun open = runCmd(cluster, "jlist", {"-u", "all", "-p"}, true, {"TVQ_SECURE_JOBINFO_USERS=nobody1"});
    EXPECT_EQ(0, open.status) << open.err;
    EXPECT_NE(std::string::npos, open.out.find("job1")) << open.out;
    EXPECT_NE(std::string::npos, open.out.find("job2")) << open.out;

    /* one set in the file holds, and the environment cannot list the caller */
    std::string conf = tqtest::readFile(cluster.dir.file("tav.conf"));
    ASSERT_FALSE(conf.empty());
    cluster.dir.write("tav.conf", conf + "TVQ_SECURE_JOBINFO_USERS=nobody1\n");
    for (std::vector<std::string> env :
         {std::vector<std::string>{}, std::vector<std::string>{"TVQ_SECURE_JOBINFO_USERS=" + me}}) {
        SCOPED_TRACE(env.empty() ? "file only" : env[0]);
        CmdRun hidden = runCmd(cluster, "jlist", {"-u", "all", "-p"}, true, env);
        EXPECT_EQ(0, hidden.status) << hidden.err;
        EXPECT_EQ("", hidden.out);
        EXPECT_EQ("No job found \n", hidden.err);
    }
}

/* The privacy filter judges a record by its owner also where the columns
 * asked do not show the owner: the caller's own jobs are listed, another
 * user's stay hidden. */
TEST(JlistCluster, SecureUsersSeeTheirOwnJobsInEveryColumnForm) {
    const std::string jsonHead = "{\n  \"COMMAND\":\"jlist\",\n";
    const struct {
        const char *name;
        std::vector<const char *> args;
        std::string own;       /* the standard output for the caller's jobs 1 and 2 */
        std::string othersOut; /* for another user's jobs */
        std::string othersErr;
    } cases[] = {
        {"a named job", {"-o", "jobid", "1"}, "JOBID\n1\n", "", "Job <1> is not found\n"},
        {"every job",
         {"-o", "jobid stat", "-u", "all"},
         "JOBID STAT\n1 PEND\n2 PEND\n",
         "",
         "No job found \n"},
        {"json of a named job",
         {"-o", "jobid stat", "-json", "2"},
         jsonHead + "  \"JOBS\":1,\n  \"RECORDS\":[\n    {\n      \"JOBID\":\"2\",\n      "
                    "\"STAT\":\"PEND\"\n    }\n  ]\n}\n",
         jsonHead + "  \"JOBS\":0,\n  \"RECORDS\":[\n    {\n      \"JOBID\":\"2\",\n      \"ERROR\":\"Job "
                    "<2> is not "
                    "found\"\n    }\n  ]\n}\n",
         ""},
    };
    for (bool own : {true, false}) {
        Cluster cluster(own ? std::vector<std::string>{"-n", "2"}
                            : std::vector<std::string>{"-n", "2", "-u", "someoneelse"});
        ASSERT_TRUE(cluster.ready);
        std::string conf = tqtest::readFile(cluster.dir.file("tav.conf"));
        ASSERT_FALSE(conf.empty());
        cluster.dir.write("tav.conf", conf + "TVQ_SECURE_JOBINFO_USERS=nobody1\n");
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", own jobs" : ", another user's"));
            CmdRun r = runCmd(cluster, "jlist", c.args);
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_EQ(own ? c.own : c.othersOut, r.out);
            EXPECT_EQ(own ? "" : c.othersErr, r.err);
        }
    }
}

/* The planned allocation of a pending job whose submission shows the
 * allocation's resources: the Resources title stands even when the master
 * planned no resource entries, and nothing follows under it. */
TEST(JlistCluster, APlannedAllocationOfNoResourcesKeepsItsTitle) {
    Cluster cluster({"-n", "1", "-a"});
    ASSERT_TRUE(cluster.ready);
    CmdRun r = runCmd(cluster, "jlist", {"-l", "1"});
    EXPECT_EQ(0, r.status) << r.err;
    const std::string head = "\n PLANNED ALLOCATION (Created: Thu Jan 01 00:00:00 1970):\n Rank:        1\n";
    size_t at = r.out.find(head);
    ASSERT_NE(std::string::npos, at) << r.out;
    const std::string tail = " Finish time: -\n Resources:\n\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(tail, r.out.substr(r.out.size() - tail.size())) << r.out;
    EXPECT_EQ(r.out.size() - tail.size(), r.out.find(" Finish time: ", at)) << r.out;
}

/* A load information daemon that takes requests and answers none is
 * asked once by a command, however many of its steps need it: one
 * time-out, then the error.  The stand-in logs each request it received. */
TEST(JlistCluster, AStalledLoadDaemonIsAskedOnce) {
    const std::vector<std::vector<const char *>> forms = {
        {"-u", "all"}, {"-o", "jobid stat", "-json"}, {"-env", "1"}, {"-l", "1"}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form[0]);
        tqtest::TempDir logDir;
        const std::string log = logDir.file("vuk");
        CmdRun r;
        {
            Cluster cluster({"-n", "1", "-S", "-v", log});
            ASSERT_TRUE(cluster.ready);
            r = runCmd(cluster, "jlist", form, true, {"TVQ_NTRIES=1", "TAV_API_RECVTIMEOUT=1"});
        }
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(255, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find("VUK is down; try later\n")) << r.err;
        const std::string asked = tqtest::readFile(log);
        EXPECT_EQ(1, std::count(asked.begin(), asked.end(), '\n')) << asked;
    }
}

namespace {

/* Runs the built jlist with its standard output closed or on the full
 * device. */
CmdRun runWithBrokenOutput(const Cluster &c, std::vector<const char *> args, tqtest::CmdOut how) {
    return runCmd(c, "jlist", args, true, {}, 60, nullptr, how);
}

} // namespace

TEST(JlistCluster, OutputThatCannotBeWrittenIsAnError) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    /* more rows than the output buffer holds: a whole listing fails while
     * it is written, a listing of one job only at the last flush */
    Cluster cluster({"-n", "1000"});
    ASSERT_TRUE(cluster.ready);
    const struct {
        const char *name;
        std::vector<const char *> args;
    } forms[] = {
        {"table", {}},
        {"table of one job", {"7"}},
        {"classic table", {"-p"}},
        {"long", {"-l", "7"}},
        {"unformatted long", {"-UF"}},
        {"columns", {"-o", "jobid stat"}},
        {"json", {"-o", "jobid stat", "-json"}},
        {"json of two jobs", {"-o", "jobid stat", "-json", "7", "8"}},
        {"counters", {"-sum"}},
    };
    const std::string lead = binary("jlist") + ": Cannot write to the standard output: ";
    for (const auto &f : forms) {
        for (tqtest::CmdOut how : {tqtest::CmdOut::Closed, tqtest::CmdOut::Full}) {
            SCOPED_TRACE(std::string(f.name) + (how == tqtest::CmdOut::Closed ? ", closed" : ", full"));
            CmdRun r = runWithBrokenOutput(cluster, f.args, how);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(0, r.signal);
            EXPECT_EQ(255, r.status);
            EXPECT_EQ(lead + strerror(how == tqtest::CmdOut::Closed ? EBADF : ENOSPC) + "\n", r.err);
        }
    }
    /* where nothing was to be written, nothing was lost */
    CmdRun none = runWithBrokenOutput(cluster, {"-u", "nosuchuser1"}, tqtest::CmdOut::Closed);
    EXPECT_EQ(0, none.status);
    EXPECT_EQ("No unfinished job found\n", none.err);
}
