/* jsend as a user runs it, against the stand-in cluster program (a
 * stand-in master batch daemon and load information daemon on
 * 127.0.0.1). */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::binary;
using tqtest::Cluster;
using tqtest::CmdRun;

/* Runs the built jsend with TAV_ENVDIR naming the cluster's directory and
 * standard input from /dev/null. */
CmdRun jsend(const Cluster &c, std::vector<const char *> args) {
    return tqtest::runCmd(c, "jsend", args, false);
}

/* A job as the stand-in master decoded it (standin_cluster -l). */
struct Logged {
    std::string queue, project;
    unsigned options[4] = {0, 0, 0, 0};       /* the four option words */
    std::map<std::string, std::string> field; /* the other fields, by name */
    std::map<int, std::string> ext;
    std::vector<std::string> clusters, hosts;
    std::map<int, std::string> limits;           /* set limits: "32-bit 64-bit" */
    std::vector<std::string> transfers, exclude; /* "FLAGS FROM > TO", group names */
    std::vector<std::string> stageIn;            /* "HOST|PATH|HASH|SIZE|FLAGS" */
    std::string network;                         /* "OPTIONS INSTANCES PROTOCOLS NAMES" */
    std::string wire;                            /* the request body as it came */
};

std::vector<Logged> readLog(const std::string &path) {
    std::vector<Logged> jobs;
    for (const auto &entry : tqtest::readJobLog(path)) {
        Logged &j = jobs.emplace_back();
        for (const auto &[key, value] : entry) {
            if (key == "queue") j.queue = value;
            if (key == "options")
                sscanf(value.c_str(), "%x %x %x %x", &j.options[0], &j.options[1], &j.options[2],
                       &j.options[3]);
            if (key == "field") {
                size_t b = value.find(' ');
                j.field[value.substr(0, b)] = b == std::string::npos ? "" : value.substr(b + 1);
            }
            if (key == "project") j.project = value;
            if (key == "cluster") j.clusters.push_back(value);
            if (key == "host") j.hosts.push_back(value);
            if (key == "xf") j.transfers.push_back(value);
            if (key == "exclude") j.exclude.push_back(value);
            if (key == "stin") j.stageIn.push_back(value.substr(value.find(' ') + 1));
            if (key == "network") j.network = value;
            if (key == "limit") {
                size_t b = value.find(' ');
                if (value.substr(b + 1) != "-1 -1") j.limits[atoi(value.c_str())] = value.substr(b + 1);
            }
            if (key == "ext") {
                size_t b = value.find(' ');
                j.ext[atoi(value.c_str())] = b == std::string::npos ? "" : value.substr(b + 1);
            }
            if (key == "wire")
                for (size_t i = 0; i + 1 < value.size(); i += 2)
                    j.wire += (char)strtol(value.substr(i, 2).c_str(), nullptr, 16);
        }
    }
    return jobs;
}

/* A stand-in cluster that logs what its master decoded. */
struct LoggingCluster {
    tqtest::TempDir logDir;
    std::string log = logDir.file("master.log");
    Cluster c{{"-l", log}};
    std::vector<Logged> jobs() const { return readLog(log); }
};

} // namespace

TEST(JsendCluster, SubmitsAJobAndPrintsItsId) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    CmdRun r = jsend(c, {"-q", "normal", "-J", "name", "sleep", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    /* "Job <N> is submitted to queue <normal>." with N a job number */
    const std::string head = "Job <", tail = "> is submitted to queue <normal>.\n";
    ASSERT_GT(r.out.size(), head.size() + tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    std::string id = r.out.substr(head.size(), r.out.size() - head.size() - tail.size());
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << r.out;
}

TEST(JsendCluster, UnknownQueueIsNamed) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    CmdRun r = jsend(c, {"-q", "nosuch", "sleep", "10"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nosuch: No such queue. Job not submitted.\n");
}

/* A refusal whose own text stands in for the error text, but comes
 * empty, prints the error's text, not an empty reason. */
TEST(JsendCluster, RefusalWithAnEmptyReplyTextPrintsTheErrorsText) {
    struct {
        const char *code;
        std::string err;
    } cases[] = {
        {"384", "You requested feature with an error in the project name. Job not submitted.\n"},
        {"329", "Resource requirement string is invalid. Job not submitted.\n"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        Cluster c({"-s", k.code});
        ASSERT_TRUE(c.ready);
        CmdRun r = jsend(c, {"-P", "proj", "sleep", "1"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, k.err);
    }
}

TEST(JsendCluster, PackFileLargerThanOneSubPackSubmitsEveryLine) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    /* The cluster's tav.conf caps a sub-pack at 300 jobs: 305 job lines
     * take two requests, and the bad last line is reported on its own. */
    const int jobs = 305;
    std::string text;
    for (int i = 1; i <= jobs; i++)
        text += "-J job" + std::to_string(i) + " echo " + std::to_string(i) + "\n";
    text += "-Z bad\n";
    std::string pack = c.dir.file("pack.txt");
    {
        FILE *f = fopen(pack.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    CmdRun r = jsend(c, {"-pack", pack.c_str()});
    EXPECT_NE(r.status, 0);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < r.out.size()) {
        size_t nl = r.out.find('\n', at);
        if (nl == std::string::npos) nl = r.out.size();
        lines.push_back(r.out.substr(at, nl - at));
        at = nl + 1;
    }
    ASSERT_GE(lines.size(), (size_t)jobs) << r.err;
    for (int i = 1; i <= jobs; i++) {
        std::string want = "Line#" + std::to_string(i) + " Job <" + std::to_string(i) +
                           "> is submitted to default queue <normal>.";
        EXPECT_EQ(lines[(size_t)i - 1], want);
    }
    EXPECT_NE(r.err.find("Line#306 "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Line#305"), std::string::npos) << r.err;
}

TEST(JsendCluster, OverLongFileNamesSaySo) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    /* past the limits of the standard files and of the checkpoint
     * directory, below the command's own path limit */
    std::string path = "/tmp/" + std::string(4090, 'a'), dir = path + " 5";
    for (std::vector<const char *> args :
         {std::vector<const char *>{"-o", path.c_str()}, std::vector<const char *>{"-e", path.c_str()},
          std::vector<const char *>{"-i", path.c_str()}, std::vector<const char *>{"-k", dir.c_str()}}) {
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), {"sleep", "1"});
        CmdRun r = jsend(c, args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "System call failed: File name too long. Job not submitted.\n");
    }
}

TEST(JsendCluster, LongProjectNameFieldCarriesItsFirst59Characters) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string name = std::string(59, 'p') + "z";
    CmdRun r = jsend(lc.c, {"-P", name.c_str(), "sleep", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto jobs = lc.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].ext[1062], name);
    /* the project field on the wire, and the keyed name once */
    EXPECT_EQ(tqtest::hubStringCount(jobs[0].wire, name.substr(0, 59)), 1);
    EXPECT_EQ(tqtest::hubStringCount(jobs[0].wire, name), 1);
}

TEST(JsendCluster, ALongClusterWordIsOneName) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    struct {
        std::string words;
        std::vector<std::string> names;
    } cases[] = {
        {std::string(4094, 'c') + "XYZ c2", {std::string(64, 'c'), "c2"}},
        {std::string(100000, 'd'), {std::string(64, 'd')}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(cases[i].words.size());
        CmdRun r = jsend(lc.c, {"-clusters", cases[i].words.c_str(), "sleep", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        auto jobs = lc.jobs();
        ASSERT_EQ(jobs.size(), i + 1);
        EXPECT_EQ(jobs.back().clusters, cases[i].names);
    }
}

/* -a alone makes a single job run xsendall, which finds the raw value in
 * its parameter file and its environment. */
TEST(JsendCluster, XsendArgumentsReachXsendall) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    std::string log = c.dir.file("xsendall.log");
    c.dir.write("xsendall",
                "#!/bin/sh\n[ \"$TVQ_SUB_POST\" = Y ] && exit 0\n"
                "echo \"env <$TVQ_SUB_ADDITIONAL>\" >> '" +
                    log + "'\ngrep '^TVQ_SUB_ADDITIONAL=' \"$TVQ_SUB_PARM_FILE\" >> '" + log + "'\nexit 0\n",
                0755);
    struct {
        std::vector<const char *> args;
        std::string logged;
    } cases[] = {
        {{"-a", "m1(x,y) m2", "sleep", "1"}, "env <m1(x,y) m2>\nTVQ_SUB_ADDITIONAL=\"m1(x,y) m2\"\n"},
        {{"sleep", "1"}, ""}, /* nothing names an xsend program */
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.args[0]);
        unlink(log.c_str());
        CmdRun r = jsend(c, k.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tqtest::readFile(log), k.logged);
    }
}

/* A job ID line that cannot be written fails the run, and says that the
 * job is there all the same. */
TEST(JsendCluster, LostJobIdLineIsAnError) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string pack = lc.c.dir.write("pack", "sleep 1\nsleep 2\n");
    struct {
        tqtest::CmdOut out;
        std::vector<const char *> args;
        std::string tail;
        size_t jobs;
    } cases[] = {
        {tqtest::CmdOut::Closed,
         {"sleep", "1"},
         ": Bad file descriptor. Job <1> is submitted all the same.\n",
         1},
        {tqtest::CmdOut::Full,
         {"sleep", "1"},
         ": No space left on device. Job <2> is submitted all the same.\n",
         2},
        {tqtest::CmdOut::Full,
         {"-pack", pack.c_str()},
         "No space left on device. 2 jobs are submitted all the same.\n",
         4},
        {tqtest::CmdOut::Closed,
         {"-pack", pack.c_str()},
         "Bad file descriptor. 2 jobs are submitted all the same.\n",
         6},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.out == tqtest::CmdOut::Full ? "/dev/full" : "closed") + " " + k.args[0]);
        tqtest::CmdRun r = tqtest::runCmd(lc.c, "jsend", k.args, false, {}, 60, nullptr, k.out);
        int status = r.status;
        const std::string &err = r.err;
        EXPECT_NE(status, 0);
        EXPECT_EQ(err.rfind("Cannot write to the standard output", 0), 0u) << err;
        ASSERT_GE(err.size(), k.tail.size()) << err;
        EXPECT_EQ(err.substr(err.size() - k.tail.size()), k.tail);
        EXPECT_EQ(lc.jobs().size(), k.jobs) << "the jobs were submitted";
    }
}

/* With JSEND_STDERR the job ID lines go to the standard error: a closed
 * one loses them, and the run fails as with a closed standard output.
 * Without it a closed standard error costs only its messages. */
TEST(JsendCluster, ClosedStandardErrorCarryingTheJobLineIsAnError) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string pack = lc.c.dir.write("pack", "sleep 1\nsleep 2\n");
    struct {
        bool toStderr;
        std::vector<const char *> args;
        int status;
        std::string out;
        size_t jobs;
    } cases[] = {
        {true, {"sleep", "1"}, 255, "", 1},
        {true, {"-pack", pack.c_str()}, 255, "", 3},
        {false, {"-q", "normal", "sleep", "1"}, 0, "Job <4> is submitted to queue <normal>.\n", 4},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.toStderr ? "JSEND_STDERR " : "") + k.args[0]);
        tqtest::CmdRun r = tqtest::runBuilt("jsend", k.args,
                                            {.envDir = lc.c.dir.path,
                                             .env = {k.toStderr ? "JSEND_STDERR=y" : "JSEND_STDERR"},
                                             .errClosed = true});
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, k.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(lc.jobs().size(), k.jobs) << "the jobs were submitted";
    }
}

/* A pack line whose job fails in the base library is reported with the
 * base library's reason, as a single job is, also when the line after it
 * is read before the report. */
TEST(JsendCluster, PackLineFailingInTheBaseLibraryNamesTheReason) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    std::string pack = c.dir.write("pack", "-J p1 sleep 1\n-J p2 sleep 1\n");
    const std::string reason = "Failed in an TAV library call: VUK is down; try later. Job not submitted.\n";
    struct {
        std::vector<const char *> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"-pack", pack.c_str()},
         254,
         "2 lines parsed, 0 jobs submitted, 2 errors found.\n",
         "Line#1 " + reason + "Line#2 Left out after an earlier error. Job not submitted.\n"},
        {{"sleep", "1"}, 255, "", reason},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.args[0]);
        CmdRun r = tqtest::runCmd(
            c, "jsend", k.args, false,
            {"TAV_VUK_PORT=1", "TAV_API_RECVTIMEOUT=1", "TVQ_MAX_PACK_JOBS=10", "TVQ_PACK_SKIP_ERROR"});
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, k.out);
        EXPECT_EQ(r.err, k.err);
    }
}

/* Sets a key of the cluster's tav.conf (a later line wins). */
void setConf(const Cluster &c, const std::string &line) {
    c.dir.write("tav.conf", tqtest::readFile(c.dir.file("tav.conf")) + line + "\n");
}

/* The job names the master holds, in the order they came. */
std::vector<std::string> heldNames(const LoggingCluster &lc) {
    std::vector<std::string> names;
    for (const Logged &j : lc.jobs()) {
        auto f = j.field.find("jobName");
        names.push_back(f == j.field.end() ? "" : f->second);
    }
    return names;
}

/* Every line read ends in the output and in the counts: a job that the
 * library cannot build (here the xsend programs refuse it) stops the pack
 * without TVQ_PACK_SKIP_ERROR, and the lines read after it in the same
 * batch say that they were left out, or why they were refused. */
TEST(JsendCluster, EveryPackLineReadIsReportedAndCounted) {
    const std::string pack = "-J a sleep 1\n-J bad sleep 2\n-J c sleep 3\n-Y sleep 4\n-J e sleep 5\n";
    const std::string aborted = "Line#2 Request aborted by xsend. Job not submitted.\n";
    struct {
        bool skip;
        std::string out, err;
        int status;
        std::vector<std::string> held;
    } cases[] = {
        {false,
         "Line#1 Job <1> is submitted to default queue <normal>.\n"
         "4 lines parsed, 1 jobs submitted, 3 errors found.\n",
         aborted + "Line#3 Left out after an earlier error. Job not submitted.\n"
                   "Line#4 Illegal option -- Y. Job not submitted.\n",
         254,
         {"a"}},
        {true,
         "Line#1 Job <1> is submitted to default queue <normal>.\n"
         "Line#3 Job <2> is submitted to default queue <normal>.\n"
         "Line#5 Job <3> is submitted to default queue <normal>.\n"
         "5 lines parsed, 3 jobs submitted, 2 errors found.\n",
         aborted + "Line#4 Illegal option -- Y. Job not submitted.\n",
         253,
         {"a", "c", "e"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.skip ? "skipping" : "stopping");
        LoggingCluster lc;
        ASSERT_TRUE(lc.c.ready);
        if (k.skip) setConf(lc.c, "TVQ_PACK_SKIP_ERROR=Y");
        lc.c.dir.write("xsend", "#!/bin/sh\nexit 0\n", 0755);
        lc.c.dir.write(
            "xsendall",
            "#!/bin/sh\n[ \"$TVQ_SUB_POST\" = Y ] && exit 0\n"
            "grep -q '^TVQ_SUB_JOB_NAME=\"bad\"' \"$TVQ_SUB_PARM_FILE\" && exit $TVQ_SUB_ABORT_VALUE\n"
            "exit 0\n",
            0755);
        std::string path = lc.c.dir.write("pack", pack);
        CmdRun r = jsend(lc.c, {"-pack", path.c_str()});
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, k.out);
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(heldNames(lc), k.held);
    }
}

/* A NUL byte would cut its line short, and a file of them would pass for
 * an empty one: the line is refused by its number, and without
 * TVQ_PACK_SKIP_ERROR the file is read no further. */
TEST(JsendCluster, PackLineWithANulByteIsRefused) {
    using namespace std::string_literals;
    const std::string refused = "Line#1 This line holds a NUL byte. Job not submitted.\n";
    struct {
        const char *name;
        std::string text;
        off_t zeros; /* the file's size when it holds only zeros */
        bool skip;
        std::string out, err;
        int status;
        std::vector<std::string> held;
    } cases[] = {
        {"inside a line",
         "-q normal -J nul1 sleep 1\0; touch x\n-J ok sleep 2\n"s,
         0,
         false,
         "1 lines parsed, 0 jobs submitted, 1 errors found.\n",
         refused,
         254,
         {}},
        {"inside a line, skipping",
         "-q normal -J nul1 sleep 1\0; touch x\n-J ok sleep 2\n"s,
         0,
         true,
         "Line#2 Job <1> is submitted to default queue <normal>.\n"
         "2 lines parsed, 1 jobs submitted, 1 errors found.\n",
         refused,
         253,
         {"ok"}},
        {"a file of zeros",
         "",
         64 << 20,
         false,
         "1 lines parsed, 0 jobs submitted, 1 errors found.\n",
         refused,
         254,
         {}},
        {"a file of zeros, skipping",
         "",
         64 << 20,
         true,
         "1 lines parsed, 0 jobs submitted, 1 errors found.\n",
         refused,
         253,
         {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        LoggingCluster lc;
        ASSERT_TRUE(lc.c.ready);
        if (k.skip) setConf(lc.c, "TVQ_PACK_SKIP_ERROR=Y");
        std::string path = lc.c.dir.write("pack", k.text);
        if (k.zeros > 0) {
            ASSERT_EQ(truncate(path.c_str(), k.zeros), 0);
        }
        CmdRun r = jsend(lc.c, {"-pack", path.c_str()});
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, k.out);
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(heldNames(lc), k.held);
    }
}

/* The largest pack size a site can set works as a small one: the line
 * table grows with the lines read instead of being made for that many
 * lines up front (24 GiB, far beyond the address space given here). */
TEST(JsendCluster, LargestPackSizeSubmitsThePack) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    setConf(lc.c, "TVQ_MAX_PACK_JOBS=2147483647");
    std::string path = lc.c.dir.write("pack", "-J one sleep 1\n-J two sleep 2\n");
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t limit = 0; /* the sanitizer's shadow memory needs more */
#else
    const rlim_t limit = 4ul << 30;
#endif
    CmdRun r = tqtest::runBuilt("jsend", {"-pack", path.c_str()},
                                {.envDir = lc.c.dir.path, .utc = false, .addressSpace = limit});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Line#1 Job <1> is submitted to default queue <normal>.\n"
                     "Line#2 Job <2> is submitted to default queue <normal>.\n"
                     "2 lines parsed, 2 jobs submitted, 0 errors found.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(heldNames(lc), (std::vector<std::string>{"one", "two"}));
}

/* The texts and lists that options build for a job (a merged
 * requirement, the data requirement and group, the warning action,
 * excluded groups, clusters, hosts, the network request) reach the master
 * with that job alone, one job or a pack of them; a sanitizer build also
 * sees every one of them released. */
TEST(JsendCluster, TextsOptionsBuildTravelWithTheirJob) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    const std::vector<const char *> built = {
        "-data", "/tmp/d1", "-R",   "select[a]", "-R", "rusage[m=1]", "-network", "type=sn_all", "-clusters",
        "c1",    "-wa",     "USR1", "-datagrp",  "g",  "-G",          "~ga ~gb",  "-m",          "localhost"};
    std::string line;
    for (const char *w : built)
        line += std::string("\"") + w + "\" ";
    std::string pack = lc.c.dir.write("pack", "-J j1 " + line + "sleep 1\n-J j2 -R select[b] sleep 2\n");
    std::vector<const char *> single = {"-J", "j1"};
    single.insert(single.end(), built.begin(), built.end());
    single.insert(single.end(), {"sleep", "1"});
    CmdRun one = jsend(lc.c, single);
    ASSERT_EQ(one.status, 0) << one.err;
    CmdRun two = jsend(lc.c, {"-pack", pack.c_str()});
    ASSERT_EQ(two.status, 0) << two.err;
    auto jobs = lc.jobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (size_t i : {0, 1}) {
        SCOPED_TRACE(i == 0 ? "single" : "pack");
        const Logged &j = jobs[i];
        EXPECT_NE(j.field.at("resReq").find("select[a]"), std::string::npos) << j.field.at("resReq");
        EXPECT_NE(j.field.at("resReq").find("rusage[m=1]"), std::string::npos) << j.field.at("resReq");
        EXPECT_EQ(j.field.at("warningAction"), "USR1");
        EXPECT_EQ(j.field.at("dataGrp"), "g");
        EXPECT_EQ(j.exclude, (std::vector<std::string>{"ga", "gb"}));
        EXPECT_EQ(j.clusters, std::vector<std::string>{"c1"});
        EXPECT_EQ(j.hosts, std::vector<std::string>{"localhost"});
        EXPECT_EQ(j.network.substr(j.network.rfind(' ') + 1), "mpi");
        ASSERT_EQ(j.stageIn.size(), 1u);
        EXPECT_EQ(j.stageIn[0].rfind("vm|/tmp/d1|", 0), 0u) << j.stageIn[0];
    }
    /* the next line of the pack has none of them */
    const Logged &next = jobs[2];
    EXPECT_EQ(next.field.at("resReq"), "select[b]");
    EXPECT_EQ(next.field.at("warningAction"), "");
    EXPECT_EQ(next.field.at("dataGrp"), "");
    EXPECT_TRUE(next.exclude.empty());
    EXPECT_TRUE(next.clusters.empty());
    EXPECT_TRUE(next.hosts.empty());
    EXPECT_EQ(next.network, "");
    EXPECT_TRUE(next.stageIn.empty());
}

/* A pack file whose read fails is not taken for an empty one. */
TEST(JsendCluster, PackFileThatCannotBeReadFailsTheRun) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    /* a regular file whose first bytes, the process's page 0, never read */
    CmdRun r = jsend(c, {"-pack", "/proc/self/mem"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "0 lines parsed, 0 jobs submitted, 0 errors found.\n");
    EXPECT_EQ(r.err, std::string("Cannot read file </proc/self/mem>: ") + strerror(EIO) +
                         ". Line 1 and the lines after it are not submitted.\n");
}

TEST(JsendCluster, AScriptWithANulByteIsRefusedAndNothingIsSent) {
    using namespace std::string_literals;
    Cluster c;
    ASSERT_TRUE(c.ready);
    std::string nul = c.dir.write("nul.sh", "#!/bin/sh\n#JSEND -J first\nsleep\0 1\n"s);
    std::string desc = c.dir.write("desc.json", "{\"command\": \"sleep 1\"}");
    struct Case {
        std::vector<const char *> args;
        int status;
        std::string err;
    } cases[] = {
        /* the job script on standard input */
        {{}, 255, "Line 3 of the job script holds a NUL byte. Job not submitted.\n"},
        /* the same script beside a job description */
        {{"-json", desc.c_str()},
         110,
         "Line 3 of the job script holds a NUL byte.\nJob script parse failed.\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.args.empty() ? "script" : "description");
        CmdRun r = tqtest::runCmd(c, "jsend", k.args, false, {}, 60, nul.c_str());
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, k.err);
    }
    /* the master holds no job; the same script without the byte is one */
    CmdRun none = tqtest::runCmd(c, "jlist", {"-u", "all", "-a"});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "No job found\n");
    std::string clean = c.dir.write("clean.sh", "#!/bin/sh\n#JSEND -J first\nsleep 1\n");
    CmdRun sent = tqtest::runCmd(c, "jsend", {}, false, {}, 60, clean.c_str());
    EXPECT_EQ(sent.status, 0) << sent.err;
    CmdRun one = tqtest::runCmd(c, "jlist", {"-u", "all", "-a", "-o", "name cmd", "-noheader"});
    EXPECT_EQ(one.out, "first #!/bin/sh;#JSEND -J first;sleep 1\n");
}

/* A refusal is one line: the text, then ". Job not submitted."; a time
 * beyond what a job can carry names the last one it can. */
TEST(JsendCluster, TimeRefusalsEndTheirLineOnce) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    struct {
        std::vector<const char *> args;
        std::string err;
    } cases[] = {
        {{"-b", "2040:1:1:0:0"},
         "2040:1:1:0:0: Time specified must be earlier than Tue Jan 19 03:14:07 2038. Job not submitted.\n"},
        {{"-t", "2038:01:19:03:15"},
         "2038:01:19:03:15: Time specified must be earlier than Tue Jan 19 03:14:07 2038. Job not "
         "submitted.\n"},
        {{"-b", "25:00"}, "25:00: Bad time specification. Job not submitted.\n"},
        /* the one refusal whose text carries its own line end */
        {{"-T", "0"}, "0: THREADLIMIT value should be a positive integer\n. Job not submitted.\n"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.args[0]) + " " + k.args[1]);
        std::vector<const char *> args = k.args;
        args.insert(args.end(), {"sleep", "1"});
        CmdRun r = tqtest::runCmd(c, "jsend", args); /* TZ=UTC */
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, k.err);
    }
}

/* -zq_livemigvm is one yes-or-no setting: the last answer of a source
 * stands, and an answer of an earlier source is kept against a later
 * one, so the master never gets both bits. */
TEST(JsendCluster, LiveMigrationIsOneAnswer) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    const unsigned yes = 0x80000, no = 0x100000;
    std::string script = lc.c.dir.write("mig.sh", "#!/bin/sh\n#JSEND -zq_livemigvm n\nsleep 1\n");
    struct {
        std::vector<const char *> args;
        bool fromScript;
        unsigned bits;
    } cases[] = {
        {{"-zq_livemigvm", "y", "-zq_livemigvm", "n", "sleep", "1"}, false, no},
        {{"-zq_livemigvm", "no", "-zq_livemigvm", "YES", "sleep", "1"}, false, yes},
        {{"-zq_livemigvm", "y"}, true, yes}, /* the directive's n is ignored */
        {{}, true, no},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const auto &k = cases[i];
        SCOPED_TRACE(i);
        CmdRun r =
            tqtest::runCmd(lc.c, "jsend", k.args, true, {}, 60, k.fromScript ? script.c_str() : nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        auto jobs = lc.jobs();
        ASSERT_EQ(jobs.size(), i + 1);
        EXPECT_EQ(jobs.back().options[3] & (yes | no), k.bits);
    }
}

namespace {

/* What the master decoded of a job, one text per item: "queue Q",
 * "project P", "field NAME VALUE", "ext KEY VALUE", "limit I L L64",
 * "xf ...", "exclude G", "host H", "cluster C", and "bit W 0xB" or
 * "nobit W 0xB" for each bit of option word W that is set or clear. */
std::set<std::string> decoded(const Logged &j) {
    std::set<std::string> items = {"queue " + j.queue, "project " + j.project};
    for (const auto &[k, v] : j.field)
        items.insert("field " + k + " " + v);
    for (const auto &[k, v] : j.ext)
        items.insert("ext " + std::to_string(k) + " " + v);
    for (const auto &[k, v] : j.limits)
        items.insert("limit " + std::to_string(k) + " " + v);
    for (const std::string &x : j.transfers)
        items.insert("xf " + x);
    for (const std::string &x : j.exclude)
        items.insert("exclude " + x);
    for (const std::string &x : j.hosts)
        items.insert("host " + x);
    for (const std::string &x : j.clusters)
        items.insert("cluster " + x);
    for (int w = 0; w < 4; w++)
        for (int b = 0; b < 32; b++) {
            char text[32];
            snprintf(text, sizeof text, "%s %d 0x%x", (j.options[w] >> b) & 1 ? "bit" : "nobit", w + 1,
                     1u << b);
            items.insert(text);
        }
    return items;
}

} // namespace

/* Each option group as the master receives it: the fields and bits an
 * option fills, what a later occurrence or a later source does to them,
 * and the environment defaults that come before the command line. */
TEST(JsendCluster, OptionsReachTheMasterAsDecoded) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string script =
        lc.c.dir.write("job.sh", "#!/bin/sh\n#JSEND -q nosuch -P p2 -Lp lp2 -J dj -notify done\nsleep 1\n");
    struct {
        std::vector<const char *> args;
        bool fromScript;
        std::vector<std::string> env, want;
    } cases[] = {
        /* identity and queue: a later occurrence replaces an earlier one */
        {{"-J", "a", "-J", "b", "-q", "normal", "-Lp", "l1", "-sp", "7", "sleep", "1"},
         false,
         {},
         {"field jobName b", "queue normal", "field licenseProject l1", "field userPriority 7", "bit 1 0x1",
          "bit 1 0x2", "bit 2 0x200000", "bit 2 0x200", "bit 2 0x1000"}},
        /* options that set no marker */
        {{"-g", "/x", "-H", "-notify", "Exit start EXIT", "sleep", "1"},
         false,
         {},
         {"field jobGroup /x", "bit 2 0x40000", "bit 2 0x1", "ext 1089 exit start", "nobit 2 0x1000",
          "nobit 2 0x800"}},
        /* an exclusion list drops each word's first character */
        {{"-G", "~a ~b", "sleep", "1"},
         false,
         {},
         {"exclude a", "exclude b", "bit 4 0x1000", "nobit 1 0x200"}},
        /* times in seconds, and the host that normalises them */
        {{"-c", "1:30/hA", "-W", "30/hA", "-We", "10", "-p", "5", "sleep", "1"},
         false,
         {},
         {"limit 0 5400 -1", "limit 9 1800 -1", "limit 10 5 -1", "field hostSpec hA",
          "field runtimeEstimation 600", "bit 1 0x10000", "bit 3 0x80", "bit 2 0x800"}},
        /* two requirements merged section by section */
        {{"-R", "select[a] order[x]", "-R", "select[b] order[!y]", "sleep", "1"},
         false,
         {},
         {"field resReq  select[(a)&&(b)] order[!x:y]", "bit 1 0x40000"}},
        {{"-R", "rusage[r1||r2]", "-R", "rusage[r3]", "sleep", "1"},
         false,
         {},
         {"field resReq  rusage[r1,r3||r2,r3]"}},
        /* transfers: "@" adds 32, and a missing remote name is the local one */
        {{"-f", "/tmp/a@> b", "-f", "/tmp/c <<", "sleep", "1"},
         false,
         {},
         {"xf 33 /tmp/a > b", "xf 10 /tmp/c > /tmp/c", "bit 1 0x80000"}},
        /* a maximum alone makes the minimum 1 */
        {{"-n", ",4", "-m", "hA hB", "sleep", "1"},
         false,
         {},
         {"field numProcessors 1", "field maxNumProcessors 4", "host hA", "host hB", "bit 1 0x4"}},
        /* the checkpoint words in any order; a threshold of 0 is one */
        {{"-k", "/ck init=5 10", "-mig", "0", "-rn", "sleep", "1"},
         false,
         {},
         {"field chkpntDir /ck", "field chkpntPeriod 600", "field initChkpntPeriod 300",
          "field migThreshold 0", "bit 1 0x800", "bit 1 0x400", "bit 3 0x400", "bit 3 0x800", "bit 3 0x100",
          "nobit 1 0x4000"}},
        /* output and error to one file: the error file is dropped */
        {{"-e", "/tmp/o", "-o", "/tmp/o", "sleep", "1"},
         false,
         {},
         {"field outFile /tmp/o", "field errFile ", "bit 1 0x10", "nobit 1 0x20"}},
        /* the command line wins over the directives, the directives over
         * nothing; a default project counts as given, and the -notify list
         * of a directive replaces the one of the environment */
        {{"-q", "normal", "-Lp", "lp1"},
         true,
         {"TVQ_DEFAULTPROJECT=p1", "TAV_QG_JOB_NOTIFICATION=start"},
         {"queue normal", "project p1", "field jobName dj", "field licenseProject lp2", "ext 1089 done",
          "bit 4 0x8000000"}},
        /* a security label before a bare selection */
        {{"-R", "mem>1 rusage[mem=10]", "sleep", "1"},
         false,
         {"TAV_JOB_SECURITY_LABEL=lab"},
         {"field resReq lab && (mem>1) rusage[mem=10]"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const auto &k = cases[i];
        SCOPED_TRACE(k.args.empty() ? std::string("script") : std::string(k.args[0]) + " " + k.args[1]);
        CmdRun r =
            tqtest::runCmd(lc.c, "jsend", k.args, true, k.env, 60, k.fromScript ? script.c_str() : nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        auto jobs = lc.jobs();
        ASSERT_EQ(jobs.size(), i + 1);
        std::set<std::string> got = decoded(jobs.back());
        for (const std::string &w : k.want)
            EXPECT_TRUE(got.count(w)) << w;
    }
}
