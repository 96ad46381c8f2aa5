/* jlist as a user runs it, seen from outside: the built jlist against the
 * stand-in cluster program, with what the master decoded of each query
 * (the program's query log) and the bytes the command printed. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::Cluster;
using tqtest::CmdRun;
using tqtest::runCmd;

/* A cluster whose master logs every job query it decodes. */
struct LoggedCluster {
    tqtest::TempDir logDir;
    std::string log = logDir.file("queries");
    Cluster cluster;
    explicit LoggedCluster(std::vector<std::string> extra) : cluster(withLog(std::move(extra), log)) {}
    static std::vector<std::string> withLog(std::vector<std::string> extra, const std::string &path) {
        extra.push_back("-j");
        extra.push_back(path);
        return extra;
    }
    /* Runs jlist and returns what the master decoded of its queries. */
    std::string queriesOf(const std::vector<const char *> &args, const std::vector<std::string> &env,
                          CmdRun *run) {
        /* the log grows with each run: keep only this run's part */
        size_t before = tqtest::readFile(log).size();
        *run = runCmd(cluster, "jlist", args, true, env);
        return tqtest::readFile(log).substr(before);
    }
};

std::string joined(const std::vector<const char *> &args, const std::vector<std::string> &env) {
    std::string s;
    for (const std::string &e : env)
        s += e + " ";
    s += "jlist";
    for (const char *a : args)
        s += std::string(" ") + a;
    return s;
}

/* Two pending jobs of someone else's: every query below names its user or
 * its jobs, so the caller's own name never matters. */
TEST(JlistUserView, SelectionReachesTheMasterAsTheOptionsAsk) {
    LoggedCluster lc({"-n", "2", "-u", "bob"});
    ASSERT_TRUE(lc.cluster.ready);
    struct Case {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::vector<std::string> lines; /* each a whole line of the decoded query */
    };
    const std::vector<Case> cases = {
        /* the classic query: the option words, the reason level, the pairs */
        {{"-u", "all", "-p"}, {}, {"query 2", "options 600004 4000", "level 0", "user all", "jobid 0"}},
        {{"-u", "all", "-p3"}, {}, {"options 600004 4000", "level 3"}},
        {{"-u", "all", "-p2", "-p1"}, {}, {"level 2"}},
        {{"-u", "all", "-p"}, {"TVQ_JLIST_PENDREASON_LEVEL=2"}, {"level 2"}},
        {{"-u", "all", "-p"}, {"TVQ_JLIST_PENDREASON_LEVEL=4"}, {"level 0"}},
        {{"-u", "all", "-p"}, {"TVQ_JLIST_PENDREASON_LEVEL=-1"}, {"level 0"}},
        {{"-u", "all", "-p"}, {"TVQ_JLIST_PENDREASON_LEVEL=two"}, {"level 0"}},
        {{"-u", "all", "-p"}, {"TVQ_SUPPRESS_CUSTOM_REASONS=Y"}, {"options 600004 4020"}},
        {{"-u", "all", "-p"}, {"TVQ_JOBID=5", "TVQ_INTERACTIVE"}, {"options 40600004 4000"}},
        {{"-u", "all", "-p"}, {"TVQ_ZQ_JLIST_DISABLE_HV_NAME=y"}, {"options 600044 4000"}},
        {{"-u", "all", "-s"}, {}, {"options 600208 4000"}},
        {{"-u", "all", "-x"}, {}, {"options 610210 4000"}},
        {{"-u", "all", "-fwd"}, {}, {"options 640210 4000"}},
        {{"-u", "all", "-aps"}, {}, {"options 1600210 4000"}},
        {{"-u", "all", "-WL"}, {}, {"options 4600200 4000"}},
        {{"-u", "all", "-mr"}, {}, {"options 600210 4001"}},
        {{"-u", "all", "-prio"}, {}, {"options 600210 4800", "ext 1059 prio"}},
        {{"-u", "all", "-data"}, {}, {"options 600210 4000", "ext 1022 data", "ext 1009 "}},
        {{"-u", "all", "-p", "-l"}, {}, {"options c00104 4000", "ext 1024 estTime"}},
        {{"-u", "all", "-aff", "-l"}, {}, {"options c00010 4000", "ext 1009 affinity"}},
        {{"-u", "all", "-hostfile", "-l"}, {}, {"options c20010 4000"}},
        {{"-u", "all", "-N", "2.5"}, {}, {"options c00202 4000", "ext 1024 estTime"}},
        {{"-u", "all", "-rusage", "mem>1", "-l"}, {}, {"ext 1029 mem>1"}},
        {{"-l", "1"}, {}, {"options c00001 4000", "jobid 1", "cluster cluster1", "ext 1003 "}},
        {{"-l", "1", "2"},
         {},
         {"jobid 0", "cluster cluster1", "ext 1003 1,2,", "ext 1005 cluster1,cluster1,", "ext 1024 estTime"}},
        {{"-u", "all", "-P", "pp", "-g", "/g1", "-sla", "s1", "-Lp", "lp", "-l"},
         {},
         {"project pp", "group /g1", "sla s1", "licence lp"}},
        /* the pending summary goes without the listing's own bit */
        {{"-u", "all", "-psum"}, {}, {"query 226", "options 600004 40"}},
        {{"-u", "all", "-psum", "-P", "pp", "-g", "/g1"}, {}, {"query 226", "project pp", "group /g1"}},
        {{"-l", "-P", "pp", "1"}, {}, {"project ", "jobid 1"}},
        /* the column query: the selection text, the columns, the pairs */
        {{"-u", "all", "-o", "jobid stat"}, {}, {"query 91", "cols 0 1 6 7 8 10 16 39"}},
        {{"-u", "all"}, {"TVQ_JOBID=5", "TVQ_INTERACTIVE"}, {"ext 1035 noninteract"}},
        /* the counter query's pairs */
        {{"-sum", "-u", "all", "1", "2"},
         {},
         {"query 161", "pair jobList 1,2", "pair options 6291969",
          "pair sourceClusterName cluster1,cluster1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args, c.env));
        CmdRun r;
        std::string seen = "\n" + lc.queriesOf(c.args, c.env, &r);
        EXPECT_TRUE(r.ended);
        for (const std::string &line : c.lines)
            EXPECT_NE(std::string::npos, seen.find("\n" + line + "\n")) << line << " not in\n" << seen;
    }
    /* the column query's text carries the option words as decimal numbers */
    const struct {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string words;
    } texts[] = {
        {{"-u", "all"}, {}, " options=6291984 "},
        {{"-u", "all", "-r"}, {}, " options=6292032 "},
        {{"-u", "all", "-X"}, {}, " options=4194832 "},
        {{"-u", "all", "-k8s"}, {}, " options=6291984  options2=65536 "},
        {{"-u", "all", "-plan"}, {}, " options=6291968  options2=4096 "},
        {{"-u", "all", "-hms", "-o", "jobid"}, {}, " options=6291984  options2=1024 "},
        {{"-u", "all"}, {"TVQ_SUPPRESS_CUSTOM_REASONS=y"}, " options=6291984  options2=32 "},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(joined(c.args, c.env));
        CmdRun r;
        std::string seen = lc.queriesOf(c.args, c.env, &r);
        size_t at = seen.find("\ntext ");
        ASSERT_NE(std::string::npos, at) << seen;
        std::string text = seen.substr(at + 6, seen.find('\n', at + 1) - at - 6);
        EXPECT_NE(std::string::npos, (text + " ").find(c.words)) << text;
    }
}

/* Refusals as the shell sees them: the first line on the standard error and
 * the status; the command names itself by the path it was started with. */
TEST(JlistUserView, RefusedCommandLinesSayWhyAndFail) {
    Cluster cluster({"-n", "1"});
    ASSERT_TRUE(cluster.ready);
    const std::string cmd = tqtest::binary("jlist");
    const std::string p512(512, 'p'), p511(511, 'p'), r200(200, 'r'), r199(199, 'r');
    struct Case {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string firstLine; /* "" for a command that is accepted */
    };
    const std::vector<Case> cases = {
        {{"-l", "-sum"}, {}, cmd + ": option -sum does not work with -l option"},
        {{"-psum", "-UF"}, {}, cmd + ": You cannot use the -psum option together with the -UF option."},
        {{"-o", "jobid", "-l"}, {}, cmd + ": You cannot use the -o option together with the -l option."},
        {{"-o", "jobid", "-p"}, {}, ""},
        {{"-json", "-noheader"},
         {},
         cmd + ": You cannot use the -noheader option together with the -json option. "},
        {{"-json"},
         {},
         cmd +
             ": You cannot use the -json option when the -o option is not specified or the TVQ_JLIST_FORMAT "
             "parameter is not defined."},
        {{"-json", "-p"}, {}, ""},
        {{"-json"}, {"TVQ_JLIST_FORMAT=jobid"}, ""},
        {{"-rusage", "a", "-rusage", "b"}, {}, cmd + ": multiple -rusage options cannot be used together."},
        {{"-rusage", r200.c_str()},
         {},
         "The resource list for rusage exceeds the maximum length (200 characters) supported in the filter."},
        {{"-rusage", r199.c_str()}, {}, ""},
        {{"-G", "all"}, {}, cmd + ": keyword \"all\" is not supported by -G option"},
        {{"-N", "0"}, {}, "<0> is neither a host model, nor a host name, nor a CPU factor"},
        {{"-qof", "-l"}, {}, cmd + ": Option -qof must be specified with -l jobid. "},
        {{"-plan", "-r"}, {}, cmd + ": option -r does not work with option -plan."},
        {{"-env", "-l", "1"}, {}, cmd + ": You cannot use the -env option together with the -l option."},
        {{"-script"}, {}, cmd + ": You must specify a job ID when the -script option is specified."},
        {{"-env", "1", "2"}, {}, cmd + ": You can only specify a single job ID with the -env option."},
        {{"-pe"}, {}, cmd + ": You must define TRACK_ELIGIBLE_PENDINFO=Y in tvq.params to use this option."},
        {{"-sla"}, {}, cmd + ": option requires an argument -- sla"},
        {{"-P", p512.c_str()}, {}, p512 + ": The length of the project name cannot exceed 511 characters."},
        {{"-P", p511.c_str()}, {}, ""},
        {{"-o", "jobid::G"}, {}, "The <jobid> field does not support to specify a unit."},
        {{"-o", "queue:10:"}, {}, "The <queue> field does not support to specify a unit."},
        {{"-o", "mem:10:mb"},
         {},
         "The specified unit of the <mem> field in the format string is incorrect. You can use the following "
         "units: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z), S."},
        {{"-o", "jobid:4097"},
         {},
         "The specified width of the <jobid> field in the format string is incorrect. The width must be an "
         "integer between 1 and 4096."},
        {{"-o", "delimiter=','"},
         {},
         "You cannot specify just the delimiter in the format string. Specify at least one field to "
         "display."},
        {{"-o", "jobid delimiter='x'y"}, {}, "The delimiter in the format string is invalid."},
        {{"-o", "jobid delimiter='x' delimiter='y'"},
         {},
         "You cannot specify the delimiter more than once in the format string."},
        {{"-o", "jobid"},
         {"TVQ_UNIT_FOR_JOBS_DISPLAY=Q"},
         "The specified unit of the <TVQ_UNIT_FOR_JOBS_DISPLAY> parameter is incorrect. You can use the "
         "following units: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z), S."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args, c.env));
        CmdRun r = runCmd(cluster, "jlist", c.args, true, c.env);
        ASSERT_TRUE(r.ended);
        if (c.firstLine.empty()) {
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_EQ("", r.err);
            continue;
        }
        EXPECT_EQ(255, r.status);
        EXPECT_EQ(c.firstLine + "\n", r.err.substr(0, r.err.find('\n') + 1));
    }
}

/* The printed bytes of the forms whose cells do not move with the clock:
 * custom columns (widths, alignment, the fill of an empty value, the
 * delimiter), JSON, the counter summary and the pending summary. */
TEST(JlistUserView, PrintedFormsHoldTheirCells) {
    Cluster cluster({"-n", "2", "-u", "bob"});
    ASSERT_TRUE(cluster.ready);
    struct Case {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"-u", "all", "-o", "jobid:-10 name:5 proj:8 proj:-9 proj:4 queue: user:-"},
         {},
         "     JOBID JOB_N PROJ_NAM PROJ_NAME PROJ QUEUE         USER\n"
         "         1 job1     -         -      -   normal         bob\n"
         "         2 job2     -         -      -   normal         bob\n"},
        {{"-u", "all", "-noheader", "-o", "jobid: delimiter=\"|\" stat:"},
         {},
         "1      |PEND \n2      |PEND \n"},
        {{"-u", "all", "-o", "JobId id JOBID"}, {}, "JOBID JOBID JOBID\n1 1 1\n2 2 2\n"},
        {{"-u", "all"}, {"TVQ_JLIST_FORMAT=jobid user"}, "JOBID USER\n1 bob\n2 bob\n"},
        {{"-u", "all", "-o", "jobid proj", "-json", "2", "7"},
         {},
         "{\n  \"COMMAND\":\"jlist\",\n  \"JOBS\":2,\n  \"RECORDS\":[\n    {\n      \"JOBID\":\"2\",\n"
         "      \"PROJ_NAME\":\"\"\n    },\n    {\n      \"JOBID\":\"7\",\n"
         "      \"ERROR\":\"Job <7> is not found\"\n    }\n  ]\n}\n"},
        {{"-sum", "-u", "all"},
         {},
         "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PSUSP     \n"
         "0          0          0          0          2          0          0         \n"},
        {{"-sum", "-u", "all", "-noheader", "2"},
         {},
         "0          0          0          0          1          0          0         \n"},
        /* counters the selection did not ask for show as "-" in their cell */
        {{"-sum", "-u", "all", "-p"},
         {"TVQ_ZQ_DISP_PROVISION_TIME=y"},
         "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PROV      \n"
         "-          -          -          0          2          0          0         \n"},
        /* the job ID column's width from the parameter */
        {{"-u", "all", "-o", "jobid: user"},
         {"TVQ_JOBID_DISP_LENGTH=12"},
         "JOBID        USER\n1            bob\n2            bob\n"},
        {{"-u", "all", "-o", "jobid: user"}, {"TVQ_JOBID_DISP_LENGTH=3"}, "JOB USER\n1   bob\n2   bob\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args, c.env));
        CmdRun r = runCmd(cluster, "jlist", c.args, true, c.env);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(c.out, r.out);
    }

    /* The default table's job ID cell takes the parameter's width only
     * within 7 to 10 (the rows carry the clock; the header does not). */
    const std::string rest = "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";
    const struct {
        const char *width;
        std::string header;
    } widths[] = {{"6", "JOBID   "}, {"10", "JOBID      "}, {"11", "JOBID   "}};
    for (const auto &w : widths) {
        SCOPED_TRACE(std::string("TVQ_JOBID_DISP_LENGTH=") + w.width);
        CmdRun r =
            runCmd(cluster, "jlist", {"-u", "all"}, true, {std::string("TVQ_JOBID_DISP_LENGTH=") + w.width});
        EXPECT_EQ(w.header + rest, r.out.substr(0, r.out.find('\n') + 1));
        EXPECT_EQ("1", r.out.substr(r.out.find('\n') + 1, 1));
        EXPECT_EQ(std::string(w.header.size() - 1, ' ') + "bob",
                  r.out.substr(r.out.find('\n') + 2, w.header.size() + 2));
    }

    /* The pending summary: the main and host-based texts cut at their ";"
     * or newline and trimmed, counts in the singular for one; the reason
     * level chooses the host lists (the first line carries the clock). */
    const std::string head = "Summarizing 2 pending jobs in cluster (cluster1): \n"
                             "  New job is waiting for scheduling                                2 jobs\n"
                             "\nIndividual host based reasons:\n";
    const std::string pad(64 - 28, ' ');
    const struct {
        std::vector<const char *> args;
        std::vector<std::string> env;
        std::string rest;
    } sums[] = {
        {{"-u", "all", "-psum"},
         {},
         head + "  Closed by administrator                                          2 occurrences\n"
                "  Not enough job slot(s)                                           1 occurrence\n"},
        {{"-u", "all", "-psum", "-p2"},
         {},
         head + " Candidate host pending reasons:\n  Candidate host has no slots\n" + pad +
             " 1 occurrence\n"},
        {{"-u", "all", "-psum"},
         {"TVQ_JLIST_PENDREASON_LEVEL=3"},
         head + " Candidate host pending reasons:\n  Candidate host has no slots\n" + pad +
             " 1 occurrence\n" +
             "\n Non-candidate host pending reasons:\n"
             "  Host is not in the queue                                         4 occurrences\n"},
    };
    for (const auto &c : sums) {
        SCOPED_TRACE(joined(c.args, c.env));
        CmdRun r = runCmd(cluster, "jlist", c.args, true, c.env);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(0u, r.out.find("Pending reason summary: published ")) << r.out;
        size_t second = r.out.find('\n') + 1;
        EXPECT_EQ(c.rest, r.out.substr(second));
    }
}

} // namespace

namespace {

/* The long report of jobs whose submissions named selection texts and
 * limits: the header pieces in their order (unwrapped under -UF) and the
 * block of resource limits with its column cells. */
TEST(JlistUserView, LongReportShowsTheSubmissionsTextsAndLimits) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    for (std::vector<const char *> sub :
         {std::vector<const char *>{"-P", "proj1", "-g", "/grp/a", "-G", "ugrp", "-Jd", "my desc", "-sla",
                                    "svc", "-Lp", "lic", "-app", "app1", "sleep", "10"},
          std::vector<const char *>{"-c", "10",   "-W", "30",   "-M",    "2048", "-F", "1000",
                                    "-D", "3000", "-S", "4000", "-C",    "0",    "-p", "5",
                                    "-T", "7",    "-v", "100",  "sleep", "10"},
          std::vector<const char *>{"-M", "3000", "-W", "1:30", "sleep", "1"}}) {
        CmdRun sent = runCmd(cluster, "jsend", sub);
        ASSERT_EQ(0, sent.status) << sent.err;
    }
    CmdRun texts = runCmd(cluster, "jlist", {"-UF", "1"});
    EXPECT_EQ(0, texts.status) << texts.err;
    size_t user = texts.out.find(", User <");
    size_t after = texts.out.find(">, ", user);
    ASSERT_NE(std::string::npos, after) << texts.out;
    EXPECT_EQ("\nJob <1>", texts.out.substr(0, user));
    EXPECT_EQ(
        ">, Project <proj1>, License Project <lic>, Application <app1>, Job Group </grp/a>, Service Class "
        "<svc>, User Group <ugrp>, Status <PEND>, Queue <normal>, Command <sleep 10>, Job Description <my "
        "desc>\n",
        texts.out.substr(after, texts.out.find('\n', after) + 1 - after));

    const struct {
        const char *job;
        std::string block; /* from the first limit heading to the estimate */
    } limits[] = {
        {"2", " CPULIMIT                \n 10.0 min\n RUNLIMIT                \n 30.0 min\n\n"
              " FILELIMIT DATALIMIT STACKLIMIT CORELIMIT MEMLIMIT SWAPLIMIT PROCESSLIMIT THREADLIMIT\n"
              " 1024000 K  3072000 K  4096000 K       0 K  2097152 K  102400 K       5            7      \n"},
        {"3", " RUNLIMIT                \n 90.0 min\n\n MEMLIMIT\n 3072000 K \n"},
    };
    for (const auto &c : limits) {
        SCOPED_TRACE(c.job);
        CmdRun r = runCmd(cluster, "jlist", {"-l", c.job});
        EXPECT_EQ(0, r.status) << r.err;
        size_t from = r.out.find(c.block.substr(0, 10));
        ASSERT_NE(std::string::npos, from) << r.out;
        EXPECT_EQ(c.block, r.out.substr(from, c.block.size())) << r.out;
        /* the block ends before the next section */
        EXPECT_EQ(std::string::npos, r.out.find("LIMIT", from + c.block.size())) << r.out;
    }
}

} // namespace

namespace {

/* Each row cut to its job ID cell: the other cells name the caller, the
 * host and the clock. */
std::string rowsCut(const std::string &out) {
    std::string cut;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') line = line.substr(0, 8);
        cut += line + "\n";
        at = end + 1;
    }
    return cut;
}

/* A master that tracks pending eligibility: -pei splits the pending table
 * into its two sections, each with its heading and the table's header, and
 * tells of a section that stays empty; the long report adds the pending
 * time details. */
TEST(JlistUserView, EligibilitySectionsOfThePendingTable) {
    Cluster cluster({"-e"});
    ASSERT_TRUE(cluster.ready);
    for (std::vector<const char *> sub :
         {std::vector<const char *>{"sleep", "10"}, std::vector<const char *>{"-H", "sleep", "10"}}) {
        CmdRun sent = runCmd(cluster, "jsend", sub);
        ASSERT_EQ(0, sent.status) << sent.err;
    }
    const std::string header =
        "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";
    const struct {
        std::vector<const char *> args;
        std::string out, err;
    } cases[] = {
        {{"-pei"},
         "Jobs eligible for scheduling:\n" + header + "1       \n\nJobs ineligible for scheduling:\n" +
             header + "2       \n",
         ""},
        {{"-pei", "-p1"},
         "Jobs eligible for scheduling:\n" + header +
             "1       \n New job is waiting for scheduling;\n\n"
             "Jobs ineligible for scheduling:\n" +
             header + "2       \n Job was suspended by the user while pending;\n",
         ""},
        /* the ineligible section stays empty */
        {{"-pei", "1"},
         "Jobs eligible for scheduling:\n" + header + "1       \n\nJobs ineligible for scheduling:\n",
         "No job found\n"},
        /* -pe and -pi print no reasons without an explicit level */
        {{"-pe"}, header + "1       \n2       \n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args, {}));
        CmdRun r = runCmd(cluster, "jlist", c.args);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(c.out, rowsCut(r.out));
        EXPECT_EQ(c.err, r.err);
    }
    CmdRun longForm = runCmd(cluster, "jlist", {"-l", "-pei", "2"});
    EXPECT_EQ(0, longForm.status) << longForm.err;
    EXPECT_NE(std::string::npos,
              longForm.out.find("\n\n PENDING TIME DETAILS:\n Eligible pending time (seconds):\t0\n"
                                " Ineligible pending time (seconds):\t0\n\n SCHEDULING PARAMETERS:\n"))
        << longForm.out;
}

} // namespace

namespace {

/* One job's environment and script, each from its own request, and the
 * job-file road's failures. */
TEST(JlistUserView, JobFileRoadPrintsThePartAsked) {
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    for (std::vector<const char *> sub :
         {std::vector<const char *>{"sleep", "10"}, std::vector<const char *>{"-H", "sleep", "10"}}) {
        CmdRun sent = runCmd(cluster, "jsend", sub);
        ASSERT_EQ(0, sent.status) << sent.err;
    }
    const struct {
        std::vector<const char *> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"-env", "1"}, 0, "TVQ_JOBID=1\nTVQ_QUEUE=normal\n", ""},
        {{"-script", "1"}, 0, "#!/bin/sh\nsleep 10\n", ""},
        {{"-env", "2"}, 255, "", "The job environment is currently not ready to be read.\n"},
        {{"-script", "2"}, 255, "", "The job script is currently not ready to be read.\n"},
        {{"-script", "7"}, 255, "", "Job <7> is not found\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args, {}));
        CmdRun r = runCmd(cluster, "jlist", c.args);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

} // namespace

namespace {

/* A master that serves fewer record fields than a format needs: none at
 * all is an old master; fewer makes jlist run itself once more with the
 * older numbering (a second query), whose columns then either fit or are
 * named as unsupported. */
TEST(JlistUserView, AnOlderMasterIsAskedAgainInTheOlderNumbering) {
    const struct {
        const char *served;
        const char *format;
        int status;
        std::string out, err;
        std::vector<std::string> cols; /* of each query, in order */
    } cases[] = {
        {"0",
         "jobid",
         255,
         "",
         "The master host is using an old version of TAV that does not support customized jlist output.\n",
         {"cols 0 7 8"}},
        {"100", "jobid", 0, "JOBID\n1\n", "", {"cols 0 7 8"}},
        {"100", "max_mem", 0, "MAX_MEM\n-\n", "", {"cols 0 1 7 8 17 100", "cols 0 1 7 8 17 40"}},
        /* without 64-bit limits the limit is read from its 32-bit form */
        {"98",
         "memlimit swaplimit",
         0,
         "MEMLIMIT SWAPLIMIT\n- -\n",
         "",
         {"cols 0 7 8 55 98", "cols 0 7 8 55"}},
        {"100",
         "ctxuser jobid ctxuser",
         255,
         "",
         "The master host is using an old version of TAV that does not support the requested fields: "
         "ctxuser.\n",
         {"cols 0 7 8 106", "cols 0 7 8 106"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("served ") + c.served + ", -o " + c.format);
        LoggedCluster lc({"-n", "1", "-k", c.served});
        ASSERT_TRUE(lc.cluster.ready);
        CmdRun r;
        std::string seen = lc.queriesOf({"-u", "all", "-o", c.format}, {}, &r);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(c.err, r.err);
        std::vector<std::string> cols;
        for (size_t at = seen.find("\ncols "); at != std::string::npos; at = seen.find("\ncols ", at + 1))
            cols.push_back(seen.substr(at + 1, seen.find('\n', at + 1) - at - 1));
        EXPECT_EQ(c.cols, cols) << seen;
    }
}

} // namespace

namespace {

/* One job of bob's in a stand-in cluster given REASONS; `jlist FORM -u all`
 * prints the job's row beginning with ROW and, under it, LINES to the end. */
void expectReasonsUnderRow(std::vector<std::string> reasons, const char *form, const std::string &row,
                           const std::string &lines) {
    std::vector<std::string> args = {"-n", "1", "-u", "bob"};
    args.insert(args.end(), reasons.begin(), reasons.end());
    Cluster cluster(args);
    ASSERT_TRUE(cluster.ready);
    CmdRun r = runCmd(cluster, "jlist", {form, "-u", "all"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(0, r.status) << r.err;
    size_t at = r.out.find('\n');
    ASSERT_NE(std::string::npos, at) << r.out;
    size_t reason = r.out.find('\n', at + 1);
    ASSERT_NE(std::string::npos, reason) << r.out;
    EXPECT_EQ(row, r.out.substr(at + 1, row.size()));
    EXPECT_EQ(lines, r.out.substr(reason + 1));
}

} // namespace

namespace {

/* Why a job the system suspended waits, under its row of -s: the first
 * reason bit in the order of precedence, with its sub-reason. */
TEST(JlistUserView, SuspendedJobsTellTheirFirstReason) {
    const struct {
        const char *reasons; /* the stand-in's -t value */
        std::string line;
    } cases[] = {
        {"0x40:1", " Host load exceeded threshold:  1-minute CPU run queue length (r1m)\n"},
        {"0x40:10", " Host load exceeded threshold:  Available memory (mem)\n"},
        {"0x2", " Job was suspended by user;\n"},
        {"0x80", " Job was preempted by a higher priority job;\n"},
        {"0x20000:0x30", " THREADLIMIT was reached;\n"},
        {"0x4002", " Job was suspended by user;\n"},
        {"0x12345678", " Job was suspended by an administrator or root;\n"},
        {"0x200000:1", " New job is waiting for scheduling;\n"},
        {"0x4000000", " Unknown suspending reason code: 67108864\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reasons);
        expectReasonsUnderRow({"-t", c.reasons}, "-s", "1       bob     SSUSP", c.line);
    }
}

} // namespace

namespace {

/* Why a pending job waits, under its row of -p, from the record's
 * old-form reason words: job reasons each on a line, host reasons counted
 * by host (the head names no hosts), the next time event after a first
 * reason that waits for one. */
TEST(JlistUserView, PendingJobsTellTheirReasonWords) {
    const struct {
        const char *words; /* the stand-in's -w value */
        std::string lines;
    } cases[] = {
        {"24", " Waiting for the next time event;\n Next time event <none>\n"},
        {"1,24", " New job is waiting for scheduling;\n Waiting for the next time event;\n"},
        {"1,1", " New job is waiting for scheduling;\n New job is waiting for scheduling;\n"},
        {"0x10003", " Job dependency condition not satisfied: 1 host;\n"},
        {"0x10003,0x20003", " Job dependency condition not satisfied: 2 hosts;\n"},
        {"0,1014,2", " Job has a specified start time;\n"},
        {"99999", " Unknown pending reason code <34463>: 1 host;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        expectReasonsUnderRow({"-w", c.words}, "-p", "1       bob     PEND", c.lines);
    }
}

/* Host reasons name the hosts when the head carries their names: a job of
 * this cluster names them from the head's own list, whatever the number of
 * its reason words, and a job forwarded to a remote cluster the head lists
 * from that cluster's list. */
TEST(JlistUserView, HostReasonsNameTheHostsOfTheJobsCluster) {
    const std::vector<std::string> clusters = {"-C", "far0:x1", "-C", "far1:y1,y2", "-C", "far2:z1,z2"};
    const struct {
        const char *name;
        std::vector<std::string> args; /* besides the clusters */
        std::string lines;
    } cases[] = {
        {"one word", {"-H", "ha,hb", "-w", "0x10003"}, " Job dependency condition not satisfied: ha;\n"},
        {"two words",
         {"-H", "ha,hb", "-w", "0x10003,0x20003"},
         " Job dependency condition not satisfied: ha, hb;\n"},
        {"a job reason and a host reason",
         {"-H", "ha,hb", "-w", "1,0x20003"},
         " New job is waiting for scheduling;\n Job dependency condition not satisfied: hb;\n"},
        {"no local names", {"-w", "0x10003,0x20003"}, " Job dependency condition not satisfied: 2 hosts;\n"},
        {"forwarded",
         {"-H", "ha,hb", "-D", "far1", "-w", "0x10003,0x20003"},
         " Job dependency condition not satisfied: y1, y2;\n"},
        {"forwarded to a cluster the head does not list",
         {"-H", "ha,hb", "-D", "elsewhere", "-w", "0x10003"},
         " Job dependency condition not satisfied: ha;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), clusters.begin(), clusters.end());
        expectReasonsUnderRow(args, "-p", "1       bob     PEND", c.lines);
    }
    /* the long report's pending reasons alike */
    std::vector<std::string> args = {"-n", "1", "-u", "bob", "-H", "ha,hb", "-w", "0x10003,0x20003"};
    args.insert(args.end(), clusters.begin(), clusters.end());
    Cluster cluster(args);
    ASSERT_TRUE(cluster.ready);
    CmdRun r = runCmd(cluster, "jlist", {"-l", "-p", "-u", "all"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos,
              r.out.find("\n PENDING REASONS:\n Job dependency condition not satisfied: ha, hb;\n"))
        << r.out;
    /* the portal's blocks count the local hosts and name none */
    r = runCmd(cluster, "jlist", {"-qof", "-l", "1"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos,
              r.out.find("\nPEND_REASONS: Job dependency condition not satisfied: 2 hosts;\n"))
        << r.out;
}

} // namespace
