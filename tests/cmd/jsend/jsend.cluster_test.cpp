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
    unsigned options[4] = {0, 0, 0, 0};  /* the four option words */
    std::map<std::string, std::string> field; /* the other fields, by name */
    std::map<int, std::string> ext;
    std::vector<std::string> clusters;
    std::string wire; /* the request body as it came */
};

std::vector<Logged> readLog(const std::string &path) {
    std::vector<Logged> jobs;
    std::string text = tqtest::readFile(path);
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp), value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (key == "job") jobs.emplace_back();
        if (jobs.empty()) continue;
        Logged &j = jobs.back();
        if (key == "queue") j.queue = value;
        if (key == "options")
            sscanf(value.c_str(), "%x %x %x %x", &j.options[0], &j.options[1], &j.options[2], &j.options[3]);
        if (key == "field") {
            size_t b = value.find(' ');
            j.field[value.substr(0, b)] = b == std::string::npos ? "" : value.substr(b + 1);
        }
        if (key == "project") j.project = value;
        if (key == "cluster") j.clusters.push_back(value);
        if (key == "ext") {
            size_t b = value.find(' ');
            j.ext[atoi(value.c_str())] = b == std::string::npos ? "" : value.substr(b + 1);
        }
        if (key == "wire")
            for (size_t i = 0; i + 1 < value.size(); i += 2)
                j.wire += (char)strtol(value.substr(i, 2).c_str(), nullptr, 16);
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
        {tqtest::CmdOut::Closed, {"sleep", "1"}, "Job <1> is submitted all the same.\n", 1},
        {tqtest::CmdOut::Full, {"sleep", "1"}, "Job <2> is submitted all the same.\n", 2},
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
         "2038:01:19:03:15: Time specified must be earlier than Tue Jan 19 03:14:07 2038. Job not submitted.\n"},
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
        CmdRun r = tqtest::runCmd(lc.c, "jsend", k.args, true, {}, 60, k.fromScript ? script.c_str() : nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        auto jobs = lc.jobs();
        ASSERT_EQ(jobs.size(), i + 1);
        EXPECT_EQ(jobs.back().options[3] & (yes | no), k.bits);
    }
}
