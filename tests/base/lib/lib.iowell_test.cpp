/*
 * Tests the client calls that exchange messages with a helper over a stream socket, and then the
 * codecs for the related records. A message on the socket is a run of native 32-bit words: an
 * operation number, a second word that gives the payload's byte count when there is a payload,
 * then the payload. The fixture sets the globals cli_iowell_fd and iowell_ok_ so that the calls
 * use one end of a socket pair, and failures are read from the global tqerrno. The codec tests
 * need no socket; they check records against golden bytes or by decoding them again.
 */
#include "base/lib/lib.iowell.h"

#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "tests/base/lib/golden.h"

using namespace tqtest;

namespace {

/* The client's end of a socket pair stands for the running helper; the
 * test plays the helper on the other end: the reply is written before the
 * call (the client finds it once it has written its request), and what
 * the client wrote is read afterwards. */
struct Helper : ::testing::Test {
    int peer = -1;
    void SetUp() override {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        cli_iowell_fd[0] = sv[0];
        peer = sv[1];
        // The calls refuse to run while this flag is 0, so it is set by hand here, where no helper
        // was started.
        iowell_ok_ = 1;
    }
    void TearDown() override {
        close(cli_iowell_fd[0]);
        // A test that closes the peer itself sets it to -1, which keeps the same descriptor from
        // being closed twice.
        if (peer >= 0) close(peer);
    }
    void reply(std::vector<int32_t> words) {
        ASSERT_EQ(write(peer, words.data(), words.size() * 4), (ssize_t)(words.size() * 4));
    }
    /* Everything the client wrote, as raw bytes. */
    std::string written() {
        // Non-blocking mode ends the loop with an error once the socket is empty; a blocking read
        // would hang, as the client's end is still open. Draining also leaves nothing of this
        // request behind for the next check.
        fcntl(peer, F_SETFL, O_NONBLOCK);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(peer, buf, sizeof buf)) > 0)
            out.append(buf, (size_t)n);
        return out;
    }
};

std::string ints(std::vector<int32_t> v) {
    return std::string((const char *)v.data(), v.size() * 4);
}

int ids[] = {4, 5};

struct Exchange {
    const char *name;
    std::function<int()> call;
    std::vector<int32_t> reply;
    int rc;
    int err; /* tqerrno when rc is -1 */
    std::string request;
};

// "fmt" gives a byte count of 12: the words 1 and 4, then four bytes of text with the terminating
// zero. Two ids give 16: the words 1 and 2, then the ids 4 and 5. In the tq_iowellsync request the
// second word is the argument 5 itself, and no payload follows.
TEST_F(Helper, RequestsAndTheRepliesThatSucceed) {
    const Exchange cases[] = {
        {"stdin on", [] { return tq_stdinmode(1); }, {3, 0}, 0, 0, ints({2, 0})},
        {"stdin off", [] { return tq_stdinmode(0); }, {3, 0}, 0, 0, ints({3, 0})},
        {"stdin mode, wrong reply",
         [] { return tq_stdinmode(1); },
         {2, 0},
         -1,
         TQE_IOWELL_PROTOC,
         ints({2, 0})},
        {"stop answered by 6", [] { return tq_stoprex(); }, {6, 0}, 0, 0, ints({7, 0})},
        {"stop answered by 7", [] { return tq_stoprex(); }, {7, 0}, -1, TQE_IOWELL_PROTOC, ints({7, 0})},
        {"sync", [] { return tq_iowellsync(5); }, {10, 0}, 0, 0, ints({9, 5})},
        {"sync refused", [] { return tq_iowellsync(5); }, {9, 0}, -1, TQE_SETSTDIN_PARAM, ints({9, 5})},
        {"sync, other reply", [] { return tq_iowellsync(5); }, {3, 0}, -1, TQE_IOWELL_PROTOC, ints({9, 5})},
        {"stdout with a format",
         [] { return tq_setstdout(1, (char *)"fmt"); },
         {8, 0},
         0,
         0,
         ints({8, 12, 1, 4}) + std::string("fmt", 4)},
        {"stdout, empty format",
         [] { return tq_setstdout(0, (char *)""); },
         {8, 0},
         0,
         0,
         ints({8, 8, 0, 0})},
        {"stdout, null format", [] { return tq_setstdout(1, nullptr); }, {8, 0}, 0, 0, ints({8, 8, 1, 0})},
        {"stdout refused",
         [] { return tq_setstdout(1, nullptr); },
         {7, 0},
         -1,
         TQE_SETSTDIN_PARAM,
         ints({8, 8, 1, 0})},
        {"stdin list", [] { return tq_setstdin(1, ids, 2); }, {5, 0}, 0, 0, ints({4, 16, 1, 2, 4, 5})},
        {"stdin, empty list", [] { return tq_setstdin(0, nullptr, 0); }, {5, 0}, 0, 0, ints({4, 8, 0, 0})},
        {"stdin list refused",
         [] { return tq_setstdin(1, ids, 2); },
         {4, 0},
         -1,
         TQE_SETSTDIN_PARAM,
         ints({4, 16, 1, 2, 4, 5})},
    };
    for (const Exchange &c : cases) {
        SCOPED_TRACE(c.name);
        // Test and client share one thread, so a call made before its reply is queued would block.
        reply(c.reply);
        tqerrno = 0;
        EXPECT_EQ(c.call(), c.rc);
        // A reply that means refusal (9 for tq_iowellsync, 7 for tq_setstdout, 4 for tq_setstdin)
        // gives TQE_SETSTDIN_PARAM; an unexpected operation number gives TQE_IOWELL_PROTOC.
        if (c.rc < 0) {
            EXPECT_EQ(tqerrno, c.err);
        }
        EXPECT_EQ(written(), c.request);
        EXPECT_EQ(iowell_ok_, 1) << "a failure leaves the helper in place";
    }
}

TEST_F(Helper, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    // Static, so the lambdas can name it without a capture. It holds one id more than the longest
    // list accepted.
    static int many[257];
    const struct {
        const char *name;
        std::function<int()> call;
        int err;
    } cases[] = {
        {"257 ids", [] { return tq_setstdin(1, many, 257); }, TQE_SETSTDIN_PARAM},
        {"no list for one id", [] { return tq_setstdin(1, nullptr, 1); }, TQE_SETSTDIN_PARAM},
        {"negative count", [] { return tq_setstdin(1, many, -1); }, TQE_SETSTDIN_PARAM},
        {"negative task id", [] { return tq_iowellsync(-1); }, TQE_BAD_ARGS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), -1);
        EXPECT_EQ(tqerrno, c.err);
        EXPECT_EQ(written(), "");
    }
    reply({5, 0});
    EXPECT_EQ(tq_setstdin(1, many, 256), 0) << "256 ids fit";
    // Four leading words (operation, byte count, first argument, number of ids) and then the ids:
    // 16 + 1024 = 1040 bytes.
    EXPECT_EQ(written().size(), 16u + 256 * 4);
}

TEST_F(Helper, DoneClearsTheRunningFlagSoLaterOperationsFindNoHelper) {
    reply({6, 0});
    EXPECT_EQ(tq_donerex(), 0);
    EXPECT_EQ(written(), ints({6, 0}));
    EXPECT_EQ(iowell_ok_, 0);
    // Some of these calls also carry bad arguments, such as task id -1. With a helper running that
    // one gives TQE_BAD_ARGS, so TQE_NIOS_DOWN here proves the order of the checks.
    const std::function<int()> calls[] = {
        [] { return tq_stdinmode(1); },
        [] { return tq_donerex(); },
        [] { return tq_stoprex(); },
        [] { return tq_iowellsync(-1); },
        [] { return tq_setstdout(1, nullptr); },
        [] { return tq_setstdin(1, nullptr, 300); },
        [] { return tq_getstdin(1, ids, 2); },
    };
    for (const auto &call : calls) {
        tqerrno = 0;
        EXPECT_EQ(call(), -1);
        EXPECT_EQ(tqerrno, TQE_NIOS_DOWN) << "the running check comes first";
        EXPECT_STREQ(tq_sysmsg(), "Iowell has not been started");
    }
    EXPECT_EQ(written(), "");
}

TEST_F(Helper, StdinListIsCopiedWhenItFits) {
    // 12 bytes announce three 4-byte ids, and the call returns the number of ids, not of bytes.
    reply({5, 12, 7, 8, 9});
    int got[4] = {0, 0, 0, 0};
    EXPECT_EQ(tq_getstdin(1, got, 4), 3);
    EXPECT_EQ(written(), ints({5, 4, 1}));
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(got[2], 9);
    EXPECT_EQ(got[3], 0);

    reply({5, 12, 7, 8, 9});
    int small[2] = {0, 0};
    EXPECT_EQ(tq_getstdin(1, small, 2), -1);
    EXPECT_EQ(tqerrno, TQE_RPIDLISTLEN);
    EXPECT_EQ(small[0], 0) << "nothing copied";

    /* The ids were read off the pair, so the next exchange is in step. */
    reply({5, 0});
    // Had 7, 8 and 9 been left unread, the client would take 7 for the operation number of this
    // reply and fail.
    EXPECT_EQ(tq_getstdin(1, small, 2), 0);

    reply({5, -4});
    EXPECT_EQ(tq_getstdin(1, small, 2), -1) << "a negative byte count";
    EXPECT_EQ(tqerrno, TQE_IOWELL_PROTOC);
    reply({4, 0});
    EXPECT_EQ(tq_getstdin(1, small, 2), -1);
    EXPECT_EQ(tqerrno, TQE_IOWELL_PROTOC);
}

TEST_F(Helper, HelperThatGoesAwayIsAMessageFailure) {
    reply({5, 12, 7}); /* announces three ids, sends one */
    close(peer);
    peer = -1;
    int got[4];
    EXPECT_EQ(tq_getstdin(1, got, 4), -1);
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    EXPECT_EQ(tq_stoprex(), -1);
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    // Losing the connection does not clear the flag as tq_donerex does, which is why the second
    // call reports TQE_MSG_SYS again and not TQE_NIOS_DOWN.
    EXPECT_EQ(iowell_ok_, 1);
}

/* ---- Codecs ---- */

TEST(IowellCodecs, ConnectRecordByPeerVersion) {
    iowellConnect c = {1, 2, 3};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_iowellConnect(&e.x, &c, &h));
    EXPECT_EQ(e.bytes(), golden("iowell.hex", "connect"));

    iowellConnect d = {0, 0, 0};
    DecBuf in(golden("iowell.hex", "connect"));
    ASSERT_TRUE(xdr_iowellConnect(&in.x, &d, &h));
    EXPECT_EQ(d.value3, 3);

    TAVHeader old = hdrV(4);
    DecBuf in4(golden("iowell.hex", "connect_v4"));
    ASSERT_TRUE(xdr_iowellConnect(&in4.x, &d, &old));
    // d still held 3 in value3 from the decode above, so the -1 below is stored by the decoder for
    // a version 4 peer, not left over.
    EXPECT_EQ(d.value1, 7);
    EXPECT_EQ(d.value2, -1);
    EXPECT_EQ(d.value3, -1);
}

TEST(IowellCodecs, KeyValueRecordsAndTheirSizes) {
    kvp pairs[] = {{(char *)"k", (char *)"vv"}, {(char *)"home", (char *)"/h/u"}};
    iowellConnectKVP c = {1, 2, 3, 2, pairs};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_iowellConnectKVP(&e.x, &c, &h));
    EXPECT_EQ(e.bytes(), golden("iowell.hex", "connectkvp"));
    /* 16 + per pair 4 + (len + 1) / 4 * 4 + 8 for each string */
    EXPECT_EQ(xdrsize_iowellConnectKVP(&c), 16 + (4 + 8 + 8) + (4 + 12 + 12));
    kvp nulls[] = {{nullptr, nullptr}};
    iowellReplyKVP r0 = {1, 0, nulls};
    EXPECT_EQ(xdrsize_iowellReplyKVP(&r0), 4 + 4 + 8 + 8);
    EXPECT_EQ(xdrsize_iowellReplyKVP(nullptr), 0);
    EXPECT_EQ(xdrsize_iowellConnectKVP(nullptr), 0);

    iowellConnectKVP d;
    // The 0xff fill makes a field that the decoder fails to set show up as garbage.
    memset(&d, 0xff, sizeof d);
    DecBuf in(golden("iowell.hex", "connectkvp"));
    ASSERT_TRUE(xdr_iowellConnectKVP(&in.x, &d, &h));
    ASSERT_EQ(d.count, 2);
    EXPECT_STREQ(d.pairs[1].key, "home");
    EXPECT_STREQ(d.pairs[1].value, "/h/u");
    XDR fx;
    // Freeing needs no buffer: run over an XDR_FREE stream, the codec releases what decoding
    // allocated. The stream is used again for the reply record below.
    tq_xdrMemCreate(&fx, nullptr, 0, XDR_FREE);
    EXPECT_TRUE(xdr_iowellConnectKVP(&fx, &d, &h));
    EXPECT_EQ(d.pairs, nullptr);

    iowellReplyKVP r;
    DecBuf rin(golden("iowell.hex", "replykvp"));
    ASSERT_TRUE(xdr_iowellReplyKVP(&rin.x, &r, &h));
    ASSERT_EQ(r.count, 1);
    EXPECT_STREQ(r.pairs[0].key, "ok");
    EXPECT_TRUE(xdr_iowellReplyKVP(&fx, &r, &h));

    /* A record cut short fails whole and keeps nothing. */
    DecBuf cut(golden("iowell.hex", "replykvp_short"));
    // r was released just above, so it can be decoded into again without a leak.
    EXPECT_FALSE(xdr_iowellReplyKVP(&cut.x, &r, &h));
    EXPECT_EQ(r.pairs, nullptr);
    EXPECT_EQ(r.count, 0);
}

TEST(IowellCodecs, StatusCarriesUsageOnlyWithCodeOne) {
    TAVHeader h = hdrV(34);
    iowellStatus s;
    memset(&s, 0, sizeof s);
    s.code = 2;
    s.value = 99;
    EncBuf e;
    ASSERT_TRUE(xdr_iowellStatus(&e.x, &s, &h));
    EXPECT_EQ(e.bytes(), golden("iowell.hex", "status_other"));

    s.code = 1;
    s.value = 42;
    s.ru.ru_utime.tv_sec = 3;
    s.ru.ru_maxrss = 1234;
    EncBuf e1;
    ASSERT_TRUE(xdr_iowellStatus(&e1.x, &s, &h));
    iowellStatus d;
    memset(&d, 0, sizeof d);
    DecBuf in(e1.bytes());
    ASSERT_TRUE(xdr_iowellStatus(&in.x, &d, &h));
    EXPECT_EQ(d.value, 42);
    EXPECT_EQ(d.ru.ru_utime.tv_sec, 3);
    EXPECT_EQ(d.ru.ru_maxrss, 1234);
    // Equal counts show that the decoder consumes exactly what the encoder wrote, usage included.
    EXPECT_EQ(in.pos(), e1.bytes().size());
}

} // namespace
