/* Job messages and the pool query against the stand-in master: what each
 * request carries, the attached data on the same connection in both
 * directions, and the refusals that send nothing. */
#include "batch/tvq.query/tvq.jobmsg.h"

#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

/* Reads n bytes from a socket, waiting at most a few seconds in all. */
std::string readN(int fd, size_t n) {
    std::string out;
    char buf[4096];
    // Polls that time out or fail count against the limit, 50 of them at 100 ms or about five
    // seconds. Arriving data does not reset the count.
    for (int waits = 0; out.size() < n && waits < 50;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            waits++;
            continue;
        }
        // Capping by what is still missing leaves later bytes in the socket. A close or an error
        // ends the loop with a shorter string, which the caller's comparison then shows.
        ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buf, (size_t)got);
    }
    return out;
}

// What one request carried, as decoded in serve. dataSize starts at -1 so that a body that was not
// decoded differs from a post that announces 0 bytes.
struct Seen {
    int opCode = 0;
    int options = 0;
    int64_t jobId = 0;
    std::string desc, userName, jobName;
    int64_t dataSize = -1;
    std::string data;
};

// The tests set code, replyBody and trailing before a call, and serve reads them when the request
// arrives. mu guards seen, which serve fills and the test reads.
struct JobMsg : ::testing::Test {
    StandinJhubd hub;
    // Built from hub, so it has to be declared after it: members are initialised in declaration
    // order.
    HubClient client{hub};
    std::mutex mu;
    std::vector<Seen> seen;
    int16_t code = 0;
    std::string replyBody, trailing;
    TempDir dir;
    void SetUp() override {
        for (int op : {TVQ_OP_POST_JOB_MSG, TVQ_OP_READ_JOB_MSG, TVQ_OP_READ_JOB_MSG_DATA})
            hub.on(op, [this](HubContext &ctx, const HubRequest &req) { serve(ctx, req); });
        hub.start();
    }
    void TearDown() override { hub.stop(); }

    void serve(HubContext &ctx, const HubRequest &req) {
        Seen s;
        s.opCode = req.hdr.opCode;
        decodeHubBody(req, xdr_jobExternalMsgReq, [&s](const struct jobExternalMsgReq &r) {
            s.options = r.options;
            s.jobId = r.jobId;
            s.desc = r.desc ? r.desc : "";
            s.userName = r.userName ? r.userName : "";
            s.jobName = r.jobName ? r.jobName : "";
            s.dataSize = r.dataSize;
        });
        // The answer goes out before the attachment is read. A sender that waits for the answer
        // before it streams would otherwise hang until readN gives up.
        ctx.reply(code, replyBody);
        // After a refusal or with size 0 nothing follows, and readN would wait out its full limit.
        // The test for a positive size also keeps -1 from becoming a huge size_t.
        if (s.opCode == TVQ_OP_POST_JOB_MSG && code == 0 && s.dataSize > 0)
            s.data = readN(ctx.fd, (size_t)s.dataSize);
        // Goes out behind the reply on the same connection, where a reader that kept the
        // connection finds it as the attached data.
        if (!trailing.empty()) ctx.sendRaw(trailing);
        std::lock_guard<std::mutex> lock(mu);
        seen.push_back(s);
        ctx.closeAfter = true;
    }
    // Returns a copy made under the lock, so callers can index it while serve may still append.
    std::vector<Seen> got() {
        std::lock_guard<std::mutex> lock(mu);
        return seen;
    }
    /* The handler records after its answer: wait for the nth request. */
    std::vector<Seen> gotAtLeast(size_t n) {
        // Up to 150 rounds of 20 ms, about three seconds. On a timeout the shorter list comes
        // back, so check its size before indexing.
        for (int i = 0; i < 150 && got().size() < n; i++)
            usleep(20000);
        return got();
    }
};

// Fields not named here stay zero or null, and desc is borrowed, so its text must outlive the
// call. Index 1 passes the index check that -1 fails in the refusal tests.
struct jobExternalMsgReq request(int64_t jobId, const char *desc, int options = 0) {
    struct jobExternalMsgReq r;
    memset(&r, 0, sizeof r);
    r.jobId = jobId;
    r.msgIdx = 1;
    r.desc = const_cast<char *>(desc);
    r.options = options;
    return r;
}

TEST_F(JobMsg, PostingStreamsTheFileAfterTheRequest) {
    // 20000 bytes need several rounds of readN's 4096-byte buffer. As 4096 is no multiple of 26, a
    // lost or repeated block shifts the letters and fails the comparison.
    std::string content;
    for (int i = 0; i < 20000; i++)
        content += (char)('a' + i % 26);
    std::string path = dir.write("data.bin", content);
    // The options stay 0 here, so the post and attach bits expected below are added by the call
    // itself, the latter because a path is given.
    struct jobExternalMsgReq r = request(42, "results");
    ASSERT_EQ(tvq_postjobmsg(&r, path.c_str()), 0) << tvqerrno;
    std::vector<Seen> s = gotAtLeast(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].opCode, TVQ_OP_POST_JOB_MSG);
    EXPECT_EQ(s[0].options, EXT_MSG_POST | EXT_MSG_ATTACH);
    EXPECT_EQ(s[0].jobId, 42);
    EXPECT_EQ(s[0].desc, "results");
    EXPECT_EQ(s[0].dataSize, 20000);
    EXPECT_EQ(s[0].data, content);
    // The request left the user name null, so the call has to fill it in.
    EXPECT_FALSE(s[0].userName.empty());

    /* Without a file nothing follows, and a missing description says so. */
    struct jobExternalMsgReq plain = request(42, nullptr);
    ASSERT_EQ(tvq_postjobmsg(&plain, nullptr), 0) << tvqerrno;
    ASSERT_EQ(gotAtLeast(2).size(), 2u);
    EXPECT_EQ(got()[1].desc, "no description");
    EXPECT_EQ(got()[1].dataSize, 0);
}

TEST_F(JobMsg, PostingRefusesBadRequestsBeforeSending) {
    // One character over EXT_MSG_MAX_DESC. Like the other rows, this one breaks a single rule, so
    // the wanted code shows which check refused it.
    std::string big(EXT_MSG_MAX_DESC + 1, 'd');
    struct Case {
        int64_t jobId;
        const char *desc;
        int options;
        int msgIdx;
        const char *file;
        int want;
    } cases[] = {
        {42, "two\nlines", 0, 1, nullptr, TVQE_BAD_ARG},
        {0, "no job", 0, 1, nullptr, TVQE_BAD_ARG},
        {42, "bad index", 0, -1, nullptr, TVQE_NO_MESSAGE},
        {42, big.c_str(), 0, 1, nullptr, TVQE_DATA_TRANSFER},
        {42, "a directory", 0, 1, "DIR", TVQE_NOT_REGULAR_FILE},
        {42, "no file", 0, 1, "/nonexistent/file", TVQE_TQ_CALL},
    };
    for (const Case &c : cases) {
        struct jobExternalMsgReq r = request(c.jobId, c.desc, c.options);
        r.msgIdx = c.msgIdx;
        // The temporary directory's path is known only at run time, so the table holds the word
        // DIR for it. A null file becomes an empty string here, but the call below still gets a
        // null pointer.
        std::string file = c.file && strcmp(c.file, "DIR") == 0 ? dir.path : c.file ? c.file : "";
        // Cleared in each round, so the check after the loop speaks for the last row, the missing
        // file. That row has to stay last.
        tqerrno = 0;
        EXPECT_EQ(tvq_postjobmsg(&r, c.file ? file.c_str() : nullptr), -1) << c.desc;
        EXPECT_EQ(tvqerrno, c.want) << c.desc;
    }
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);
    EXPECT_EQ(hub.count(TVQ_OP_POST_JOB_MSG), 0);

    /* The relaxed form accepts both what it relaxes. */
    struct jobExternalMsgReq r = request(0, "two\nlines", EXT_MSG_RELAX | EXT_MSG_RELAX2);
    // Job ID 0 and a line break were both refused in the table above; the two relax bits let them
    // through.
    EXPECT_EQ(tvq_postjobmsg(&r, nullptr), 0) << tvqerrno;
    code = 38;
    struct jobExternalMsgReq refused = request(42, "x");
    // This request is valid, so it reaches the hub, and the reply code 38 comes back as the error
    // number.
    EXPECT_EQ(tvq_postjobmsg(&refused, nullptr), -1);
    EXPECT_EQ(tvqerrno, 38);
}

std::string msgReply(int status) {
    struct jobExternalMsgReply r;
    memset(&r, 0, sizeof r);
    r.jobId = 42;
    r.msg.msgIdx = 1;
    r.msg.desc = const_cast<char *>("hello");
    r.msg.userName = const_cast<char *>("out.txt");
    // The length of the text DATA! that the reading test sends behind this reply.
    r.msg.dataSize = 5;
    r.msg.dataStatus = status;
    return encodeHubBody(xdr_jobExternalMsgReply, &r);
}

TEST_F(JobMsg, ReadingHandsOverTheConnectionOnlyWhenDataFollows) {
    replyBody = msgReply(EXT_MSG_DATA_STREAMED);
    trailing = "DATA!";
    struct jobExternalMsgReq r = request(42, nullptr, EXT_MSG_READ_DATA);
    struct jobExternalMsgReply rep;
    memset(&rep, 0, sizeof rep);
    int ch = tvq_readjobmsg(&r, &rep);
    /* A channel (0 is one) exactly when the data follows. */
    ASSERT_GE(ch, 0) << tvqerrno;
    EXPECT_STREQ(rep.msg.desc, "hello");
    EXPECT_EQ(rep.msg.dataStatus, EXT_MSG_DATA_STREAMED);
    char buf[16] = "";
    int n = 0;
    // A read may bring part of the five bytes, so they are gathered at a growing offset. Rounds
    // that bring nothing sleep 20 ms, which bounds the wait to about a second.
    for (int i = 0; i < 50 && n < 5; i++) {
        int k = chanRead_(ch, buf + n, 5 - n);
        if (k > 0) n += k;
        if (k <= 0) usleep(20000);
    }
    EXPECT_EQ(std::string(buf, (size_t)n), "DATA!");
    // With streamed data the channel passes to the caller, who has to close it.
    chanClose_(ch);
    // The reply's texts also belong to the caller. They are freed before rep is zeroed for the
    // next call, which would lose the pointers.
    free(rep.msg.desc);
    free(rep.msg.userName);
    EXPECT_EQ(gotAtLeast(1).at(0).opCode, TVQ_OP_READ_JOB_MSG_DATA);
    EXPECT_EQ(got().at(0).options, EXT_MSG_READ | EXT_MSG_READ_DATA);

    /* Data kept elsewhere: the call closes the connection and says 0. */
    replyBody = msgReply(1);
    trailing.clear();
    memset(&rep, 0, sizeof rep);
    // As 0 can also be a channel number, a caller has to look at dataStatus, here 1, to know that
    // there is nothing to read or close.
    EXPECT_EQ(tvq_readjobmsg(&r, &rep), 0);
    free(rep.msg.desc);
    free(rep.msg.userName);
    struct jobExternalMsgReq plain = request(42, nullptr);
    memset(&rep, 0, sizeof rep);
    EXPECT_EQ(tvq_readjobmsg(&plain, &rep), 0);
    EXPECT_STREQ(rep.msg.userName, "out.txt");
    free(rep.msg.desc);
    free(rep.msg.userName);
    ASSERT_EQ(gotAtLeast(3).size(), 3u);
    // Without EXT_MSG_READ_DATA in its options the request travels under the plain reading
    // operation.
    EXPECT_EQ(got().at(2).opCode, TVQ_OP_READ_JOB_MSG);

    struct jobExternalMsgReq noJob = request(0, nullptr);
    EXPECT_EQ(tvq_readjobmsg(&noJob, &rep), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_JOBID);
    struct jobExternalMsgReq badIdx = request(42, nullptr);
    badIdx.msgIdx = -1;
    EXPECT_EQ(tvq_readjobmsg(&badIdx, &rep), -1);
    EXPECT_EQ(tvqerrno, TVQE_NO_MESSAGE);
    // Still three, so neither the missing job ID nor the negative index reached the hub.
    EXPECT_EQ(got().size(), 3u);
}

TEST(PoolQuery, RefusesMissingOutputsAndReadsAnEmptyReply) {
    StandinJhubd hub;
    HubClient client(hub);
    // Four zero bytes are one XDR integer 0, which the query reads as a count of no pools.
    std::string zero(4, '\0');
    hub.on(TVQ_OP_GUAR_POOL_INFO, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply(0, zero);
        ctx.closeAfter = true;
    });
    hub.start();
    struct guaranteedResourcePoolInfoReq req = {0, nullptr, nullptr};
    struct guaranteedResourcePoolEnt *pools = nullptr;
    EXPECT_EQ(tvq_guaranteedResourcePoolInfo(&req, &pools, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_EQ(hub.count(TVQ_OP_GUAR_POOL_INFO), 0);
    // Starts at 7 so that a count the call left untouched would fail the check for 0.
    int count = 7;
    EXPECT_EQ(tvq_guaranteedResourcePoolInfo(&req, &pools, &count), 0) << tvqerrno;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pools, nullptr);
    hub.stop();
    extrainfo_gpoolent extra;
    memset(&extra, 0, sizeof extra);
    // The release frees this text and nulls the pointer, so it has to be heap memory and not a
    // literal.
    extra.admins = strdup("a b");
    tvq_free_extrainfo_gpoolent(&extra);
    EXPECT_EQ(extra.admins, nullptr);
}

} // namespace
