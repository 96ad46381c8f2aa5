/* jsend's tries as a user meets them, against the stand-in cluster
 * program: a master that takes a job and loses its reply, a master that is
 * down, and one that keeps answering "busy". */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::Cluster;
using tqtest::CmdRun;

const std::string kJobMayBeThere =
    ". The job was sent, but its reply was lost or unreadable: it may have been submitted. "
    "Check with jlist before submitting it again.\n";

/* How many requests of the operation code the master read (its -m log). */
int requestsRead(const std::string &log, int code) {
    std::string text = tqtest::readFile(log), want = std::to_string(code);
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        n += text.compare(at, nl - at, want) == 0;
        at = nl + 1;
    }
    return n;
}

/* How many jobs the master stored (its -l log). */
int jobsStored(const std::string &log) {
    int n = 0;
    for (const auto &entry : tqtest::readJobLog(log))
        n += !entry.empty() && entry[0].first == "job";
    return n;
}

int occurrences(const std::string &text, const std::string &piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        n++;
    return n;
}

bool endsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

/* The ways of trying again a site may configure; each leaves a try. */
const std::vector<std::string> kTrySettings[] = {
    {"TVQ_NTRIES=2"},
    {"TVQ_NTRIES=1", "TVQ_JSEND_ERR_RETRY=RETRY_CNT[2] ERR_TYPE[ALL]"},
    {"TVQ_NTRIES=1", "TVQ_JSEND_ERR_RETRY=RETRY_CNT[2] ERR_TYPE[MSG_SYS]"},
    {"TVQ_NTRIES=3", "TVQ_JSEND_XDR_RETRY=2"},
};

} // namespace

/* Once the master has read the whole job, a lost or unreadable reply
 * leaves the job possibly submitted: it is never sent again, and the
 * user is told to look rather than that it was not submitted. */
TEST(JsendTries, AJobWhoseReplyIsLostGoesOnceAndMayBeThere) {
    /* the connection closed where the reply would be, half a reply
     * header, an acceptance whose body does not decode, one without a
     * body */
    for (const char *fault : {"close", "trunc-header", "garbage", "end"}) {
        tqtest::TempDir logs;
        std::string requests = logs.file("requests"), jobs = logs.file("jobs");
        Cluster c({"-f", fault, "-m", requests, "-l", jobs});
        ASSERT_TRUE(c.ready);
        int runs = 0;
        for (const auto &settings : kTrySettings) {
            SCOPED_TRACE(std::string(fault) + " " + settings.back());
            std::vector<std::string> env = settings;
            env.insert(env.end(), {"TVQ_API_RECVTIMEOUT=2", "TVQ_API_CONNTIMEOUT=2"});
            CmdRun r = tqtest::runCmd(c, "jsend", {"sleep", "1"}, true, env, 30);
            runs++;
            ASSERT_TRUE(r.ended) << "still running after 30 seconds";
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(endsWith(r.err, kJobMayBeThere)) << r.err;
            EXPECT_EQ(occurrences(r.err, "\n"), 1) << "no waiting message, no second try: " << r.err;
            EXPECT_EQ(requestsRead(requests, 1), runs) << "the job went to the master once";
            EXPECT_EQ(jobsStored(jobs), runs);
        }
    }
}

/* The same for a batch of a pack file: its one request is not sent again,
 * and its job lines are named. */
TEST(JsendTries, APackBatchWhoseReplyIsLostGoesOnceAndMayBeThere) {
    struct {
        std::string lines;
        std::string tail;
    } cases[] = {
        {"-J p1 sleep 1\n# a comment\n-J p2 sleep 1\n",
         ". The jobs of lines 1 to 3 were sent, but their reply was lost or unreadable: they may have "
         "been submitted. Check with jlist before submitting them again.\n"},
        {"\n-J p3 sleep 1\n",
         ". The job of line 2 was sent, but its reply was lost or unreadable: it may have been "
         "submitted. Check with jlist before submitting it again.\n"},
    };
    for (const char *fault : {"close", "trunc-header", "garbage"}) {
        tqtest::TempDir logs;
        std::string requests = logs.file("requests");
        Cluster c({"-f", fault, "-m", requests});
        ASSERT_TRUE(c.ready);
        int runs = 0;
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(fault) + " " + k.lines);
            std::string pack = c.dir.write("pack", k.lines);
            CmdRun r = tqtest::runCmd(c, "jsend", {"-pack", pack.c_str()}, true,
                                      {"TVQ_NTRIES=2", "TVQ_API_RECVTIMEOUT=2", "TVQ_API_CONNTIMEOUT=2"}, 30);
            runs++;
            ASSERT_TRUE(r.ended) << "still running after 30 seconds";
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(endsWith(r.err, k.tail)) << r.err;
            EXPECT_EQ(requestsRead(requests, 134), runs) << "the batch went to the master once";
        }
    }
}

/* Whatever TVQ_NTRIES holds, a command against a master that is down
 * ends: a value that is negative or no number allows one attempt, and a
 * number followed by other characters is that number. */
TEST(JsendTries, EveryValueOfTheTriesEndsAgainstADownMaster) {
    Cluster c;
    ASSERT_TRUE(c.ready);
    const std::string port = std::to_string(tqtest::closedPort());
    struct {
        const char *tries;
        int waits; /* "TAV is down" lines: the attempts after the first */
    } cases[] = {{"-1", 0}, {"-5", 0}, {"abc", 0}, {"0", 0}, {"3x", 2}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.tries);
        CmdRun r = tqtest::runCmd(
            c, "jsend", {"sleep", "1"}, true,
            {std::string("TVQ_NTRIES=") + k.tries, "TVQ_HUB_PORT=" + port, "TVQ_API_CONNTIMEOUT=1"}, 15);
        ASSERT_TRUE(r.ended) << "still trying after 15 seconds: " << r.err.substr(0, 200);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(occurrences(r.err, "TAV is down. Please wait ...\n"), k.waits) << r.err;
        EXPECT_TRUE(endsWith(r.err, ". Job not submitted.\n")) << r.err;
    }
}

/* A master that answers "busy" with a wait of 0 is asked again, without
 * end as TVQ_NTRIES is unset, but a second apart: over a run cut short
 * after three seconds it sees a handful of requests, not thousands. */
TEST(JsendTries, ABusyMasterAskingForNoWaitIsAskedOnceASecond) {
    tqtest::TempDir logs;
    std::string requests = logs.file("requests");
    Cluster c({"-s", "229", "-m", requests});
    ASSERT_TRUE(c.ready);
    CmdRun r = tqtest::runCmd(c, "jsend", {"sleep", "1"}, true, {"TVQ_NTRIES"}, 3);
    EXPECT_FALSE(r.ended) << "a busy master is asked again while it stays busy: " << r.err;
    int asked = requestsRead(requests, 1);
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 5) << "asked without a pause";
    EXPECT_EQ(r.err.rfind(": Pending job threshold reached. Retrying in 1 seconds...\n", 0), 0u) << r.err;
}
