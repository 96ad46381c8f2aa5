/* jsend as a user runs it, against the stand-in cluster program (a
 * stand-in master batch daemon and load information daemon on
 * 127.0.0.1). */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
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

} // namespace

TEST(JsendCluster, SubmitsAJobAndPrintsItsId) {
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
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
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
    Cluster c;
    ASSERT_TRUE(c.ready);
    CmdRun r = jsend(c, {"-q", "nosuch", "sleep", "10"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nosuch: No such queue. Job not submitted.\n");
}

TEST(JsendCluster, PackFileLargerThanOneSubPackSubmitsEveryLine) {
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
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
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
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

TEST(JsendCluster, AScriptWithANulByteIsRefusedAndNothingIsSent) {
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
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
