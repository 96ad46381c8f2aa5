/* The analytics event stream: replies read from a channel, the blocks of
 * the line stream and the records on it, against a fake service on the
 * other end of a socket pair (and the loopback stand-in for the libcurl
 * road). */
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.psqstream.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.psq.h"
#include "tests/standins/standin_psq.h"
#include "tests/standins/testutil.h"

using tqtest::LogCapture;

namespace {

using Pieces = std::vector<std::string>;

/* The service's end of a socket pair registered as a channel.  For each
 * scripted reply it first reads one request when asked to (head and
 * Content-Length body), then sends the reply's pieces a little apart so
 * that they arrive as separate receives. */
struct FakeService {
    int ch = -1;
    int peer = -1;
    std::vector<std::string> requests;
    std::thread thread;
    std::mutex mu;

    FakeService() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
        ch = chanOpenSock_(sv[0], CHAN_OPEN_BLOCKING);
        peer = sv[1];
    }
    ~FakeService() {
        if (thread.joinable()) thread.join();
        if (peer >= 0) close(peer);
        if (ch >= 0 && chanSock_(ch) >= 0) chanClose_(ch);
    }
    bool readable(int ms) {
        struct pollfd p = {peer, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    std::string readRequest() {
        std::string got;
        size_t want = std::string::npos;
        while (got.size() < want && readable(5000)) {
            char buf[4096];
            ssize_t n = read(peer, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, (size_t)n);
            size_t end = got.find("\r\n\r\n");
            size_t cl = got.find("Content-Length: ");
            if (end != std::string::npos && cl != std::string::npos && cl < end)
                want = end + 4 + strtoul(got.c_str() + cl + 16, nullptr, 10);
        }
        return got;
    }
    void serve(std::vector<Pieces> replies, bool readFirst, bool closeAfter = false) {
        thread = std::thread([this, replies, readFirst, closeAfter] {
            for (const Pieces &reply : replies) {
                if (readFirst) {
                    std::string r = readRequest();
                    std::lock_guard<std::mutex> lock(mu);
                    requests.push_back(r);
                }
                for (size_t i = 0; i < reply.size(); i++) {
                    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    (void)!write(peer, reply[i].data(), reply[i].size());
                }
            }
            if (closeAfter) shutdown(peer, SHUT_WR);
        });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }
};

std::string ok(const std::string &body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Block {
    char *text = nullptr;
    ~Block() { free(text); }
};

TEST(ScrollId, GoesIntoTheSecondObjectOfTheQuery) {
    char query[] = "{\"query\": {\"match_all\": {}}}";
    vistrelReq = query;
    EXPECT_STREQ(inScroll_id("abc"), "{\"query\": {\n\t\t\"scroll_id\":\t\"abc\",\"match_all\": {}}}");
    /* a hostile id stays one string of the query */
    EXPECT_STREQ(
        inScroll_id("a\",\"size\":1,\"x\\\n"),
        "{\"query\": {\n\t\t\"scroll_id\":\t\"a\\\",\\\"size\\\":1,\\\"x\\\\\\u000a\",\"match_all\": {}}}");
    char single[] = "{\"size\": 10}";
    vistrelReq = single;
    EXPECT_EQ(inScroll_id("abc"), nullptr);
    vistrelReq = query;
    EXPECT_EQ(inScroll_id(nullptr), nullptr);
    vistrelReq = nullptr;
}

TEST(ReplyReader, BodiesWholeHoweverTheyArrive) {
    struct Case {
        const char *name;
        Pieces pieces;
        const char *body;
    } cases[] = {
        {"one piece", {ok("hello")}, "hello"},
        {"body in two pieces", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe", "llo"}, "hello"},
        {"head split before its blank line", {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 3\r\n\r\nabc"}, "abc"},
        {"bytes past the announced length are left out", {ok("abc") + "XYZ"}, "abc"},
        {"empty body", {ok("")}, ""},
        {"blanks after the length", {"HTTP/1.1 200 OK\r\nContent-Length: 3 \t \r\n\r\nabc"}, "abc"},
        {"blanks before and after the length",
         {"HTTP/1.1 200 OK\r\nContent-Length:\t3\t\r\n\r\nabcd"},
         "abc"},
        {"a body longer than one receive", {ok(std::string(10000, 'q'))}, nullptr},
    };
    for (const Case &c : cases) {
        FakeService svc;
        ASSERT_GE(svc.ch, 0);
        svc.serve({c.pieces}, false);
        Block b;
        int size = 0;
        b.text = readBlockFromPSQ(svc.ch, &size);
        svc.join();
        ASSERT_NE(b.text, nullptr) << c.name;
        std::string want = c.body ? c.body : std::string(10000, 'q');
        EXPECT_EQ(b.text, want) << c.name;
        EXPECT_GT(size, (int)want.size()) << c.name;
        EXPECT_EQ(size % 4096, 0) << c.name;
    }
}

TEST(ReplyReader, RefusedReplies) {
    struct Case {
        const char *name;
        std::string reply;
        bool closes; /* by readBlockFromPSQ_ */
    } cases[] = {
        {"not found, asking to close",
         "HTTP/1.1 404 Not Found\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n", true},
        {"not found, keeping the connection", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false},
        {"close in another case", "HTTP/1.1 500 Oops\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         false},
        {"no Content-Length", "HTTP/1.1 200 OK\r\nConnection: Close\r\n\r\nabc", false},
        {"Content-Length in another case", "HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", false},
        {"Content-Length not a number", "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nabc", false},
        {"Content-Length with a word after its blank", "HTTP/1.1 200 OK\r\nContent-Length: 3 4\r\n\r\nabc",
         false},
        {"Content-Length of a blank only", "HTTP/1.1 200 OK\r\nContent-Length:  \r\n\r\nabc", false},
        {"Content-Length on the next line", "HTTP/1.1 200 OK\r\nContent-Length:\r\n 3\r\n\r\nabc", false},
        {"Content-Length with a sign", "HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc", false},
        {"Content-Length beyond the cap", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", false},
    };
    for (const Case &c : cases) {
        for (bool underscore : {false, true}) {
            FakeService svc;
            ASSERT_GE(svc.ch, 0);
            svc.serve({{c.reply}}, false);
            int ch = svc.ch, size = 0;
            char *text = underscore ? readBlockFromPSQ_(&ch, &size) : readBlockFromPSQ(svc.ch, &size);
            svc.join();
            EXPECT_EQ(text, nullptr) << c.name;
            free(text);
            bool closed = underscore && c.closes;
            EXPECT_EQ(ch, closed ? -1 : svc.ch) << c.name;
            /* the channel is gone exactly when it was closed */
            EXPECT_EQ(closed, chanSock_(svc.ch) < 0) << c.name;
        }
    }
}

TEST(ReplyReader, AFailedFirstReceiveGivesAnEmptyBody) {
    int size = 0;
    char *text = readBlockFromPSQ(1000, &size); /* no such channel */
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    free(text);
}

TEST(ReplyReaderDeath, ServiceClosingBeforeAnswering) {
    EXPECT_EXIT(
        {
            FakeService svc;
            close(svc.peer);
            svc.peer = -1;
            int size;
            readBlockFromPSQ(svc.ch, &size);
        },
        ::testing::ExitedWithCode(255), "");
}

/* The installed source: the blocks in turn, and the scroll ids asked for. */
std::vector<std::string> blocks;
std::vector<std::string> asked;
char *fromBlocks(int *size, const char *id) {
    asked.push_back(id ? id : "(none)");
    if (blocks.empty()) return nullptr;
    std::string b = blocks.front();
    blocks.erase(blocks.begin());
    *size = (int)b.size() + 1;
    return strdup(b.c_str());
}

const std::string kAccept = "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 4294967307 \"east\" 3 1 \"west\" 99";
const std::string kAccept2 = "\"JOB_ACCEPT\" \"10.108\" 1700000001 13 0 \"east\" 0 0 \"\" 0";

struct Installed : ::testing::Test {
    void SetUp() override {
        psqGetDataFunc = fromBlocks;
        blocks.clear();
        asked.clear();
    }
    void TearDown() override { psqGetDataFunc = nullptr; }
};

TEST_F(Installed, LinesFollowTheScrollIdsUntilTheCountOfZero) {
    blocks = {"scroll_id=X\nrecord_number=2\nline one\nline two\n",
              "scroll_id=Y\nrecord_number=1\nline three\n", "record_number=0\n"};
    std::vector<std::string> lines;
    while (const char *l = getNextLinePSQ(-1))
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"line one", "line two", "line three"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"(none)", "X", "Y"}));
    /* the scroll id outlives the stream: the next one starts from it */
    blocks = {"record_number=0\n"};
    EXPECT_EQ(getNextLinePSQ(-1), nullptr);
    EXPECT_EQ(asked.back(), "Y");
}

TEST_F(Installed, TheEndAndTheSkippedLines) {
    struct Case {
        const char *name;
        std::vector<std::string> blocks;
        std::vector<std::string> lines;
    } cases[] = {
        {"a count of 0 first ends at once", {"record_number=0\nnever\n"}, {}},
        {"no block", {}, {}},
        {"an empty block ends the stream", {"", "more\n"}, {}},
        {"a long line naming the count is a record",
         {"record_number=1\n" + std::string(100, 'r') + " record_number\n", "record_number=0\n"},
         {std::string(100, 'r') + " record_number"}},
        {"blank lines are passed over", {"\n\na\n\n", "record_number=0\n"}, {"a"}},
    };
    for (const Case &c : cases) {
        blocks = c.blocks;
        std::vector<std::string> lines;
        for (int i = 0; i < 10; i++) {
            const char *l = getNextLinePSQ(-1);
            if (l == nullptr) break;
            lines.push_back(l);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(Installed, RecordsOfTheStream) {
    blocks = {"scroll_id=S1\nrecord_number=2\n#comment\n" + kAccept + "\n" + kAccept2 + "\n",
              "record_number=0\n"};
    int lineNum = 0;
    char raw[512];
    struct logRec *r = tvq_geteventrecPSQ(-1, &lineNum, raw);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_EQ(r->type, EVENT_JOB_ACCEPT);
    EXPECT_EQ(r->eventTime, 1700000000);
    EXPECT_EQ(r->eventLog.jobAcceptLog.jobId, 12);
    EXPECT_STREQ(r->eventLog.jobAcceptLog.cluster, "east");
    EXPECT_EQ(raw, kAccept);
    char small[12];
    r = tvq_geteventrecPSQ_n(-1, &lineNum, small, sizeof small);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_EQ(r->eventLog.jobAcceptLog.jobId, 13);
    EXPECT_EQ(small, kAccept2.substr(0, sizeof small - 1));
    EXPECT_EQ(tvq_geteventrecPSQ(-1, &lineNum, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    EXPECT_EQ(lineNum, 3);

    blocks = {"record_number=1\n\"NOT_AN_EVENT\" \"10.108\" 1\n"};
    EXPECT_EQ(tvq_geteventrecPSQ(-1, &lineNum, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_UNKNOWN_EVENT);
}

TEST_F(Installed, StreamLinesAreCheckedAndTracedAsFileLines) {
    /* A version of value 0 is refused before the time is read: the detail
     * stays empty, as the file reader leaves it. */
    blocks = {"record_number=2\n\"JOB_ACCEPT\" \"0\" 5 12 0 \"east\" 0 0 \"\" 0\n" + kAccept + "\n",
              "record_number=0\n"};
    int lineNum = 0;
    LogCapture log;
    logclass = LC_TRACE;
    EXPECT_EQ(tvq_geteventrecPSQ(-1, &lineNum, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg, "");
    struct logRec *r = tvq_geteventrecPSQ(-1, &lineNum, nullptr);
    logclass = 0;
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventLog.jobAcceptLog.jobId, 12);
    EXPECT_TRUE(log.has("tvq_geteventrecPSQ: line=" + kAccept + "\n")) << log.text();
    EXPECT_TRUE(log.has("tvq_geteventrecPSQ: log.type=17\n")) << log.text();
    EXPECT_EQ(tvq_geteventrecPSQ(-1, &lineNum, nullptr), nullptr) << "the stream ends at the count of 0";
    EXPECT_EQ(tvqerrno, TVQE_EOF);
}

struct Request : ::testing::Test {
    char query[64] = "{\"q\": {\"all\": 1}}";
    void SetUp() override {
        vistrelReq = query;
        snprintf(httpHeader, sizeof httpHeader, "POST /events HTTP/1.1\r\nHost: svc\r\n");
    }
    void TearDown() override {
        vistrelReq = nullptr;
        vistrelUrl = nullptr;
        debugpsq = 0;
        httpHeader[0] = '\0';
    }
};

TEST_F(Request, BlocksAreAskedForOverTheChannelWithTheScrollId) {
    FakeService svc;
    ASSERT_GE(svc.ch, 0);
    svc.serve({{ok("scroll_id=Z9\nrecord_number=1\n" + kAccept + "\n")}, {ok("record_number=0\n")}}, true);
    int lineNum = 0;
    struct logRec *r = tvq_geteventrecPSQ(svc.ch, &lineNum, nullptr);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_EQ(r->eventLog.jobAcceptLog.jobId, 12);
    EXPECT_EQ(tvq_geteventrecPSQ(svc.ch, &lineNum, nullptr), nullptr);
    svc.join();
    ASSERT_EQ(svc.requests.size(), 2u);
    std::string first = std::string("POST /events HTTP/1.1\r\nHost: svc\r\nContent-Length: ") +
                        std::to_string(strlen(query)) + "\r\n\r\n" + query;
    EXPECT_EQ(svc.requests[0], first);
    std::string body2 = "{\"q\": {\n\t\t\"scroll_id\":\t\"Z9\",\"all\": 1}}";
    EXPECT_EQ(svc.requests[1], "POST /events HTTP/1.1\r\nHost: svc\r\nContent-Length: " +
                                   std::to_string(body2.size()) + "\r\n\r\n" + body2);
}

TEST_F(Request, DebugEchoMasksCredentials) {
    snprintf(httpHeader, sizeof httpHeader,
             "POST /events HTTP/1.1\r\nAuthorization: Basic c2VjcmV0\r\nX-Trace: 1\r\n");
    FakeService svc;
    ASSERT_GE(svc.ch, 0);
    svc.serve({{ok("record_number=0\n")}}, true);
    debugpsq = 1;
    tqtest::FdCapture err(2);
    int size = 0;
    char *b = getBlockFromPSQ(svc.ch, &size, nullptr);
    std::string echoed = err.stop();
    svc.join();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "record_number=0\n");
    free(b);
    EXPECT_EQ(echoed.find("c2VjcmV0"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("Authorization: ***"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("X-Trace: 1"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("record_number=0"), std::string::npos) << echoed;
    /* the request itself carries the credential */
    ASSERT_EQ(svc.requests.size(), 1u);
    EXPECT_NE(svc.requests[0].find("Authorization: Basic c2VjcmV0\r\n"), std::string::npos);
}

TEST_F(Request, AUrlIsFetchedThroughLibcurl) {
    tqtest::StandinPsq service("scroll_id=U\nrecord_number=0\n");
    std::string url = "http://127.0.0.1:" + std::to_string(service.port()) + "/events";
    vistrelUrl = url.data();
    snprintf(httpHeader, sizeof httpHeader, "POST /ignored HTTP/1.1\r\nX-Tenant: blue\r\n");
    int size = 0;
    char *b = getBlockFromPSQ(-1, &size, "abc");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "scroll_id=U\nrecord_number=0\n");
    EXPECT_GT(size, (int)strlen(b));
    free(b);
    auto reqs = service.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].rfind("POST /events HTTP/1.1\r\n", 0), 0u) << reqs[0];
    EXPECT_NE(reqs[0].find("X-Tenant: blue\r\n"), std::string::npos) << reqs[0];
    EXPECT_NE(reqs[0].find("scroll_id\":\t\"abc\""), std::string::npos) << reqs[0];
}

TEST_F(Request, AUrlThatDoesNotAnswerGivesNoBlock) {
    std::string url = "http://127.0.0.1:1/events";
    vistrelUrl = url.data();
    int size = 0;
    EXPECT_EQ(getBlockFromPSQ(-1, &size, nullptr), nullptr);
    std::string other = "file:///etc/passwd";
    vistrelUrl = other.data();
    EXPECT_EQ(getBlockFromPSQ(-1, &size, nullptr), nullptr);
}

} // namespace
