#include "base/lib/keplib.h"
#include "base/lib/lib.channel.int.h"
#include "base/lib/lib.xdr.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::StandinServer;

// chanData_ hands out the start of the channel table, so the result points at the live entry and
// shows the state as the latest call left it. The index is not checked: pass a channel that was
// opened successfully.
chanData *entry(int ch) {
    chanData *t = nullptr;
    chanData_(&t);
    return &t[ch];
}

// Gives the port in host order, or -1 when the socket has no readable address. A test that checks
// an upper bound should check a lower one too, since -1 would pass the upper bound alone.
int localPort(int ch) {
    sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (getsockname(chanSock_(ch), reinterpret_cast<sockaddr *>(&ss), &len) < 0) return -1;
    return ntohs((uint16_t)sockaddr_getport(&ss));
}

/* A TCP channel connected to the stand-in. */
int connectTo(const StandinServer &srv) {
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns int. A failure is therefore recorded but the calling test
    // carries on with the channel it got.
    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    EXPECT_GE(ch, 0);
    sockaddr_storage to = srv.address();
    EXPECT_EQ(chanConnectExt_(ch, &to, 10000, 0), 0);
    return ch;
}

// A request whose Buffers point into the strings beside them. A copy would still point into the
// strings of the first object, so build it in place and keep it alive until the call that sends it
// has returned.
struct Request {
    Buffer buf{};
    Buffer extra{};
    std::string bytes, extraBytes;
    explicit Request(std::string b) : bytes(std::move(b)) {
        buf.data = bytes.data();
        buf.len = (unsigned)bytes.size();
    }
    // Chains a second buffer behind the first. There is room for one: another call replaces the
    // text and points the same link at it.
    void addExtra(std::string e) {
        extraBytes = std::move(e);
        extra.data = extraBytes.data();
        extra.len = (unsigned)extraBytes.size();
        buf.forw = &extra;
    }
};

// The reply and header live in the fixture, so a test that makes several calls must free or clear
// reply.data between them; a call overwrites the pointer without freeing the old one.
class ChanRpc : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chanInit_(), 0); }
    // Frees the body the last call left. At this point reply.data must be null or a heap block the
    // test owns, so a body lent by the channel has to be cleared from it first.
    void TearDown() override { free(reply.data); }
    Buffer reply{};
    TAVHeader hdr{};
};

TEST_F(ChanRpc, RequestWithSecondBufferAndReply) {
    Request req(tqtest::header16(1, 7, 4) + "body");
    req.addExtra(std::string(300, 'x'));
    StandinServer srv;
    srv.serve(
        {tqtest::readMessage(), tqtest::readCounted(), tqtest::send(tqtest::header16(-3, 7, 5) + "hello")});
    srv.start();
    int ch = connectTo(srv);
    ASSERT_EQ(chanRpc_(ch, &req.buf, &reply, &hdr, 5000), 0);
    chanClose_(ch);
    srv.stop();
    EXPECT_TRUE(srv.errors().empty());
    // 300 is 0x012c, sent high byte first. The length 4 is passed explicitly because the count
    // starts with a zero byte, at which a plain C string would end.
    EXPECT_EQ(srv.received(0), req.bytes + std::string("\x00\x00\x01\x2c", 4) + req.extraBytes);
    EXPECT_EQ(hdr.opCode, -3);
    EXPECT_EQ(hdr.refCode, 7);
    EXPECT_EQ(hdr.length, 5u);
    ASSERT_EQ(reply.len, 5u);
    EXPECT_EQ(std::string(reply.data, 5), "hello");
}

// With no reply buffer the call must not read at all. The peer stays silent and a time-out of 0
// sets no limit, so an attempt to read would hang the test rather than fail it.
TEST_F(ChanRpc, WithoutAReplyBufferItReturnsAfterWriting) {
    Request req(tqtest::header16(2, 0, 0));
    StandinServer srv;
    srv.serve({tqtest::waitClose()}); /* never answers */
    srv.start();
    int ch = connectTo(srv);
    EXPECT_EQ(chanRpc_(ch, &req.buf, nullptr, nullptr, 0), 0);
    chanClose_(ch);
    srv.stop();
    EXPECT_EQ(srv.received(0), req.bytes);
}

// A length of 0 must still rewrite both reply fields. The pointer is set beforehand to something
// that is not null and not from the heap, so leaving it alone, or freeing it, would show.
TEST_F(ChanRpc, EmptyBodyGivesNoData) {
    StandinServer srv;
    srv.serve({tqtest::send(tqtest::header16(0, 1, 0))});
    srv.start();
    int ch = connectTo(srv);
    reply.data = reinterpret_cast<char *>(&hdr); /* whatever was there is not freed */
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.len, 0u);
    EXPECT_EQ(reply.data, nullptr);
    chanClose_(ch);
    srv.stop();
}

TEST_F(ChanRpc, NoTimeOutWaitsForALateReply) {
    StandinServer srv;
    // The reply comes after a pause, which tells a time-out of 0 meaning "wait without limit" from
    // one meaning "do not wait".
    srv.serve({tqtest::stall(300), tqtest::send(tqtest::header16(0, 0, 2) + "ok")});
    srv.start();
    int ch = connectTo(srv);
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 0), 0);
    EXPECT_EQ(std::string(reply.data, reply.len), "ok");
    chanClose_(ch);
    srv.stop();
}

// One deadline spans header and body together. The cases stop the peer before the header, inside
// it, and inside a body (10 of 100 bytes); each must end in a time-out, with no partial body
// handed over.
TEST_F(ChanRpc, TimeOutCoversTheWholeReply) {
    struct {
        const char *name;
        std::string sent; /* then the stand-in holds the connection */
    } cases[] = {
        {"silent peer", ""},
        {"one byte of header", std::string(1, '\0')},
        {"header, part of the body", tqtest::header16(0, 0, 100) + "0123456789"},
    };
    for (auto &c : cases) {
        StandinServer srv;
        // waitClose keeps the connection open after the bytes are sent. Without it the peer's
        // close would end the read first, and the error would be that of a short reply, not of a
        // time-out.
        srv.serve({tqtest::send(c.sent), tqtest::waitClose()});
        srv.start();
        int ch = connectTo(srv);
        tqerrno = 0;
        EXPECT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 1500), -1) << c.name;
        EXPECT_EQ(tqerrno, TQE_TIME_OUT) << c.name;
        EXPECT_EQ(reply.data, nullptr) << c.name;
        EXPECT_EQ(chanSock_(ch) >= 0, true); /* the channel stays open */
        chanClose_(ch);
        srv.stop();
    }
}

TEST_F(ChanRpc, ShortRepliesAndBadHeaders) {
    // The 56 zero bytes bring the 16-byte header up to the 72 bytes of the enhanced form. The
    // checksum field is among those zeros and does not match the header, so the reply is refused
    // for its content and not for being short.
    std::string enhancedBadSum = tqtest::header16(0, 0, 0, (int32_t)0xC0000000) + std::string(56, '\0');
    struct {
        const char *name;
        std::string sent; /* then the stand-in closes */
        int tqerr;
    } cases[] = {
        {"closed after 10 header bytes", std::string(10, '\1'), TQE_MSG_SYS},
        {"closed inside the body", tqtest::header16(0, 0, 100) + "0123456789", TQE_MSG_SYS},
        {"enhanced header, bad header checksum", enhancedBadSum, TQE_BAD_XDR},
        /* a stream takes any length: the body is awaited, and the peer's
         * close makes it a short reply */
        {"body above 512 MiB on TCP, then closed", tqtest::header16(0, 0, 600000000), TQE_MSG_SYS},
    };
    for (auto &c : cases) {
        StandinServer srv;
        // The script ends after the send, so the peer closes. Five seconds are allowed, hence the
        // expected errors come from the close or the bad header and not from the deadline.
        srv.serve({tqtest::send(c.sent)});
        srv.start();
        int ch = connectTo(srv);
        tqerrno = 0;
        EXPECT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), -1) << c.name;
        EXPECT_EQ(tqerrno, c.tqerr) << c.name;
        EXPECT_EQ(reply.data, nullptr) << c.name;
        chanClose_(ch);
        srv.stop();
    }
}

/* A reply stream as a query answers: packets back to back, one larger
 * than the channel's read-ahead, then raw bytes. */
TEST_F(ChanRpc, PacketsOfOneStreamAreCutInOrder) {
    // The body is 1000 bytes longer than the read-ahead, so it cannot be served from there alone:
    // part of it has to come from the socket without losing the packet that follows.
    std::string big(CHAN_READ_AHEAD_SIZE + 1000, 'b');
    std::string stream = tqtest::header16(1, 0, 3) + "one" + tqtest::header16(2, 0, 0) +
                         tqtest::header16(3, 0, (uint32_t)big.size()) + big + tqtest::header16(4, 0, 4) +
                         "four" + "raw!";
    StandinServer srv;
    srv.serve({tqtest::send(stream), tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    const struct {
        int op;
        std::string body;
    } want[] = {{1, "one"}, {2, ""}, {3, big}, {4, "four"}};
    for (const auto &w : want) {
        ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0) << w.op;
        EXPECT_EQ(hdr.opCode, w.op);
        // The packet of length 0 leaves reply.data null, so an empty literal is used as the source
        // of the string in that case.
        EXPECT_EQ(std::string(reply.data ? reply.data : "", reply.len), w.body);
        // Each body is the caller's own block. It is released before the next round because the
        // next call stores a new pointer over it.
        FREEUP(reply.data);
    }
    /* A reader of raw bytes gets what was read ahead first. */
    char raw[4];
    EXPECT_EQ(chanRead_(ch, raw, 4), 4);
    EXPECT_EQ(std::string(raw, 4), "raw!");
    /* Nothing more comes: the bound of the whole reply still holds. */
    tqerrno = 0;
    EXPECT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 300), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    chanClose_(ch);
    srv.stop();
}

TEST_F(ChanRpc, AClosedChannelLeavesNothingToItsSuccessor) {
    /* Two packets arrive together; the channel is closed after the first. */
    StandinServer first, second;
    first.serve({tqtest::send(tqtest::header16(1, 0, 3) + "old" + tqtest::header16(2, 0, 5) + "stale"),
                 tqtest::waitClose()});
    second.serve({tqtest::send(tqtest::header16(3, 0, 3) + "new"), tqtest::waitClose()});
    first.start();
    second.start();
    int ch = connectTo(first);
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0);
    FREEUP(reply.data);
    chanClose_(ch);
    int next = connectTo(second);
    // The test depends on the index being reused. In a different entry, bytes left over from the
    // first channel could not be seen, and the check below would pass without proving anything. If
    // they did leak, the next reply would be opcode 2 with "stale".
    ASSERT_EQ(next, ch); /* the same entry of the table */
    ASSERT_EQ(chanRpc_(next, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(hdr.opCode, 3);
    EXPECT_EQ(std::string(reply.data, reply.len), "new");
    chanClose_(next);
    first.stop();
    second.stop();
}

// The six bytes come from two places: "abc" was sent along with the reply and may already sit in
// the read-ahead, while "def" arrives after the pause. Reading the socket first would lose or
// reorder the first three.
TEST_F(ChanRpc, ReadNonBlockTakesTheReadAheadFirst) {
    StandinServer srv;
    srv.serve({tqtest::send(tqtest::header16(1, 0, 2) + "ok" + "abc"), tqtest::stall(100),
               tqtest::send("def"), tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0);
    char buf[6];
    EXPECT_EQ(chanReadNonBlock_(ch, buf, 6, 5), 6);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    chanClose_(ch);
    srv.stop();
}

// The header argument is unused; it is there because xdr_encodeMsg passes one to the body codec,
// to which this function is handed through a cast.
bool_t xdrIntBody(XDR *x, int *v, TAVHeader *) {
    return tq_xdrInt(x, v);
}

/* A reply as a daemon in the enhanced checking mode sends it: 72-byte
 * header, authentication record and body, with a body checksum. */
std::string enhancedReply(int value) {
    // The old value is freed and the new one comes from strdup, so this entry must hold a heap
    // string or null whenever the function is called. The setting stays in force after the return.
    free(genParams_[TAV_STRICT_CHECKING].paramValue);
    genParams_[TAV_STRICT_CHECKING].paramValue = strdup("enhanced");
    TAVHeader h;
    initTAVHeader_(&h);
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strcpy(a.tavUserName, "alice");
    a.kind = CLIENT_SETUID;
    // The encoder cannot grow this buffer, so header, authentication record and body together must
    // fit in 1024 bytes. The position after encoding gives the real length, and that many bytes
    // are copied out.
    std::vector<char> buf(1024, 0);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    EXPECT_TRUE(xdr_encodeMsg(&x, &value, &h, (xdrFunc_t)xdrIntBody, 0, &a));
    std::string out(buf.data(), xdr_getpos(&x));
    xdr_destroy(&x);
    return out;
}

TEST_F(ChanRpc, EnhancedReplyBodyChecksumIsChecked) {
    std::string good = enhancedReply(7);
    ASSERT_GT(good.size(), 72u);
    // Byte 12 is the top byte of the fourth header word. 0xE0 has its three highest bits set,
    // while the enhanced header built by hand in ShortRepliesAndBadHeaders has just two (0xC0).
    // Without this check the test could pass on a reply that carries no body checksum.
    ASSERT_EQ((unsigned char)good[12], 0xE0); /* enhanced, new codec, body checksum */
    std::string bad = good;
    // The packet is longer than its 72-byte header, so the last byte lies behind the header. The
    // header checksum still holds, and only the body checksum can catch the change.
    bad.back() ^= 1; /* one body bit changed in transit */
    struct {
        const char *name;
        std::string sent;
        int rc;
    } cases[] = {{"intact", good, 0}, {"changed", bad, -1}};
    for (auto &c : cases) {
        StandinServer srv;
        srv.serve({tqtest::send(c.sent), tqtest::waitClose()});
        srv.start();
        int ch = connectTo(srv);
        tqerrno = 0;
        EXPECT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), c.rc) << c.name;
        // The length is set on failure too: what was sent, less the 72 header bytes.
        EXPECT_EQ(reply.len, c.sent.size() - 72) << c.name;
        /* A failed check still hands the body over for the caller to free. */
        ASSERT_NE(reply.data, nullptr) << c.name;
        EXPECT_EQ(std::string(reply.data, reply.len), c.sent.substr(72)) << c.name;
        if (c.rc < 0) {
            EXPECT_EQ(tqerrno, TQE_BAD_XDR);
        }
        FREEUP(reply.data);
        chanClose_(ch);
        srv.stop();
    }
}

/* n XDR words counting up from first. */
std::string words(int first, int n) {
    std::string out;
    for (int i = 0; i < n; i++) {
        // XDR integers are big-endian. With first = 0 the word at byte offset 4 * i has the value
        // i, so a decoded value tells exactly where in the body the decoder stands.
        uint32_t w = htonl((uint32_t)(first + i));
        out.append(reinterpret_cast<const char *>(&w), 4);
    }
    return out;
}

/* A body left in the channel is decoded as it arrives: words read, a
 * stretch skipped by moving the position, the rest dropped at the end, and
 * the next packet of the stream follows intact. */
TEST_F(ChanRpc, KeptBodyIsDecodedFromTheStream) {
    const int n = 3 * CHAN_READ_AHEAD_SIZE / 4; /* three read-aheads of words */
    std::string stream =
        tqtest::header16(0, 0, (uint32_t)n * 4) + words(0, n) + tqtest::header16(9, 0, 4) + "next";
    StandinServer srv;
    // The first piece holds the 16-byte header and 4984 body bytes, that is 1246 words. The call
    // can return on the header, but decoding has to wait for the second piece.
    srv.serve({tqtest::send(stream.substr(0, 5000)), tqtest::stall(50), tqtest::send(stream.substr(5000)),
               tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    // A null data pointer with a nonzero length tells the caller that the body is still in the
    // channel and has to be decoded through chanBodyXdr_.
    ASSERT_EQ(chanRpcKeepBody_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.data, nullptr);
    EXPECT_EQ(reply.len, (unsigned)n * 4);
    XDR x;
    tq_xdrPullState st;
    ASSERT_EQ(chanBodyXdr_(ch, &x, &st), 0);
    EXPECT_EQ(tq_xdrRemaining(&x), (long)n * 4);
    int v = -1;
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(tq_xdrInt(&x, &v));
        EXPECT_EQ(v, i);
    }
    /* forward over the middle; back a little (as a two-pass codec steps),
     * but not to what lies further back than the stream keeps */
    ASSERT_TRUE(xdr_setpos(&x, (u_int)(n / 2) * 4));
    EXPECT_FALSE(xdr_setpos(&x, 4));
    ASSERT_TRUE(tq_xdrInt(&x, &v));
    EXPECT_EQ(v, n / 2);
    // Word n / 2 has just been read, so the position is n / 2 + 1 and this steps back six words,
    // 24 bytes. The loop then reads those six again, ending with n / 2.
    ASSERT_TRUE(xdr_setpos(&x, (u_int)(n / 2 - 5) * 4));
    for (int i = n / 2 - 5; i <= n / 2; i++) {
        ASSERT_TRUE(tq_xdrInt(&x, &v));
        EXPECT_EQ(v, i);
    }
    EXPECT_EQ(xdr_getpos(&x), (u_int)(n / 2 + 1) * 4);
    EXPECT_EQ(tq_xdrRemaining(&x), (long)(n - n / 2 - 1) * 4);
    /* nothing past the body's end */
    ASSERT_TRUE(xdr_setpos(&x, (u_int)(n - 1) * 4));
    ASSERT_TRUE(tq_xdrInt(&x, &v));
    EXPECT_EQ(v, n - 1);
    // The next packet's header lies directly behind the last word. The decoder must stop at the
    // length of this body, or it would take those bytes as data.
    EXPECT_FALSE(tq_xdrInt(&x, &v));
    xdr_destroy(&x);
    // Trying to read past the end does not count as a failed stream, so ending the body succeeds.
    // This must come before the channel is used for the next reply.
    EXPECT_EQ(chanBodyEnd_(ch), 0);
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(hdr.opCode, 9);
    EXPECT_EQ(std::string(reply.data, reply.len), "next");
    chanClose_(ch);
    srv.stop();
}

/* Only a successful reply without a body checksum stays in the channel;
 * a body nobody decoded is dropped before the next reply is read. */
TEST_F(ChanRpc, KeptBodyOnlyForSuccessAndNeverMistakenForTheNextReply) {
    std::string good = enhancedReply(7); /* carries a body checksum */
    // Four packets in a row: a refusal (opcode 3), a success with a checksum, a success without
    // one, and an ordinary reply to follow. Only the third may stay in the channel, since a
    // checksum can be verified only over the whole body.
    std::string stream = tqtest::header16(3, 0, 5) + "error" + good + tqtest::header16(0, 0, 8) + "unread!!" +
                         tqtest::header16(4, 0, 2) + "ok";
    StandinServer srv;
    srv.serve({tqtest::send(stream), tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    ASSERT_EQ(chanRpcKeepBody_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(hdr.opCode, 3);
    ASSERT_NE(reply.data, nullptr) << "a refusal's body is read whole";
    EXPECT_EQ(std::string(reply.data, reply.len), "error");
    FREEUP(reply.data);
    ASSERT_EQ(chanRpcKeepBody_(ch, nullptr, &reply, &hdr, 5000), 0);
    ASSERT_NE(reply.data, nullptr) << "a body with a checksum is read whole and checked";
    EXPECT_EQ(std::string(reply.data, reply.len), good.substr(72));
    FREEUP(reply.data);
    // The body is kept but neither decoded nor ended. The next chanRpc_ has to drop its 8 bytes
    // itself, or it would read "unread!!" as the start of a header.
    ASSERT_EQ(chanRpcKeepBody_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.data, nullptr);
    ASSERT_EQ(chanRpc_(ch, nullptr, &reply, &hdr, 5000), 0);
    EXPECT_EQ(hdr.opCode, 4);
    EXPECT_EQ(std::string(reply.data, reply.len), "ok");
    chanClose_(ch);
    srv.stop();
}

/* A kept body that stalls or ends short fails as a whole body read would:
 * within the deadline of its reply, with the same error numbers. */
TEST_F(ChanRpc, KeptBodyCutShortFailsAsAShortReply) {
    std::string part = tqtest::header16(0, 0, 400) + words(0, 50); /* 200 of 400 bytes */
    struct {
        const char *name;
        std::vector<tqtest::StandinStep> steps;
        int tqerr;
    } cases[] = {
        {"peer closes", {tqtest::send(part)}, TQE_MSG_SYS},
        {"peer stalls", {tqtest::send(part), tqtest::waitClose()}, TQE_TIME_OUT},
    };
    for (auto &c : cases) {
        StandinServer srv;
        srv.serve(c.steps);
        srv.start();
        int ch = connectTo(srv);
        // The header has arrived, so the call succeeds although the body is incomplete. The
        // failure shows later, while decoding, and the 1000 ms still apply there.
        ASSERT_EQ(chanRpcKeepBody_(ch, nullptr, &reply, &hdr, 1000), 0) << c.name;
        XDR x;
        tq_xdrPullState st;
        ASSERT_EQ(chanBodyXdr_(ch, &x, &st), 0);
        int v;
        for (int i = 0; i < 50; i++)
            ASSERT_TRUE(tq_xdrInt(&x, &v)) << c.name;
        // The peer sent 200 bytes, which is 50 words, so the 51st is the first that cannot be
        // filled.
        EXPECT_FALSE(tq_xdrInt(&x, &v)) << c.name;
        EXPECT_FALSE(tq_xdrInt(&x, &v)) << c.name << ": a failed stream stays failed";
        xdr_destroy(&x);
        // Cleared after the decoding has failed, so the number checked below must be set by
        // chanBodyEnd_ itself. The decoder returns just false; this call is where the caller
        // learns why.
        tqerrno = 0;
        EXPECT_EQ(chanBodyEnd_(ch), -1) << c.name;
        EXPECT_EQ(tqerrno, c.tqerr) << c.name;
        EXPECT_EQ(chanBodyEnd_(ch), 0) << c.name << ": the failure is told once";
        chanClose_(ch);
        srv.stop();
    }
}

/* A body the read-ahead holds whole is lent where it lies, and the next
 * packet is read after it intact; one larger than the read-ahead, or one
 * with a checksum, is the caller's own, as chanRpc_ reads it; a body cut
 * short fails as a short reply. */
TEST_F(ChanRpc, BodyIsLentOnlyWhenTheChannelHoldsItWhole) {
    // 100 words, 400 bytes, more than the read-ahead can hold, so this body can never be lent and
    // must be copied to a block of its own.
    std::string big = words(0, CHAN_READ_AHEAD_SIZE / 4 + 100);
    std::string good = enhancedReply(7);
    std::string stream = tqtest::header16(0, 0, 8) + "first!!!" + tqtest::header16(5, 0, 6) + "second" +
                         good + tqtest::header16(0, 0, (uint32_t)big.size()) + big;
    StandinServer srv;
    srv.serve({tqtest::send(stream), tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    struct {
        const char *name;
        int opCode, lent;
        std::string body;
    } want[] = {
        {"whole in the read-ahead", 0, 1, "first!!!"},
        {"the next one too", 5, 1, "second"},
        {"with a checksum", 0, 0, good.substr(72)},
        {"larger than the read-ahead", 0, 0, big},
    };
    for (auto &w : want) {
        // Starts at -1, a value that is neither answer, so a call that leaves the flag untouched
        // is noticed.
        int lent = -1;
        ASSERT_EQ(chanRpcLendBody_(ch, nullptr, &reply, &hdr, 5000, &lent), 0) << w.name;
        EXPECT_EQ(hdr.opCode, w.opCode) << w.name;
        EXPECT_EQ(lent, w.lent) << w.name;
        ASSERT_NE(reply.data, nullptr) << w.name;
        EXPECT_EQ(std::string(reply.data, reply.len), w.body) << w.name;
        // A lent body lies in the channel's own memory: it must not be freed, and is compared
        // before the next call reads on. The pointer is cleared in both cases so that TearDown
        // does not free channel memory.
        if (!lent) FREEUP(reply.data);
        reply.data = nullptr;
    }
    chanClose_(ch);
    srv.stop();

    std::string part = tqtest::header16(0, 0, 400) + words(0, 50);
    StandinServer shortSrv;
    shortSrv.serve({tqtest::send(part)});
    shortSrv.start();
    ch = connectTo(shortSrv);
    int lent = -1;
    tqerrno = 0;
    // Half a body is not lent: on failure the flag is 0 and the pointer null, so a caller has
    // nothing to free.
    EXPECT_EQ(chanRpcLendBody_(ch, nullptr, &reply, &hdr, 1000, &lent), -1);
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    EXPECT_EQ(lent, 0);
    EXPECT_EQ(reply.data, nullptr);
    chanClose_(ch);
    shortSrv.stop();
}

TEST_F(ChanRpc, AFailedWriteIsASocketError) {
    // Writing to a connection the peer has closed raises SIGPIPE, which by default ends the
    // process. Ignored, it turns into a write error that the call can report.
    signal(SIGPIPE, SIG_IGN);
    StandinServer srv;
    srv.serve({tqtest::closeNow()});
    srv.start();
    int ch = connectTo(srv);
    srv.stop();                              /* the peer has closed */
    Request req(std::string(16 << 20, 'r')); /* more than the socket buffers hold */
    tqerrno = 0;
    EXPECT_EQ(chanRpc_(ch, &req.buf, &reply, &hdr, 1000), -1);
    EXPECT_EQ(tqerrno, TQE_SOCK_SYS);
    chanClose_(ch);
}

class ChanConnect : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chanInit_(), 0); }
};

// A new channel starts in CH_DISC, and a connect moves it to CH_CONN. Connecting is allowed from
// CH_DISC only, so a second attempt is refused as an internal error and not passed on to the
// system.
TEST_F(ChanConnect, ConnectsMarksOrRefuses) {
    StandinServer srv;
    srv.serve({tqtest::waitClose()});
    srv.start();
    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(entry(ch)->state, CH_DISC);
    EXPECT_EQ(entry(ch)->type, CH_TYPE_TCP);
    EXPECT_TRUE(fcntl(chanSock_(ch), F_GETFD) & FD_CLOEXEC);
    sockaddr_storage to = srv.address();
    ASSERT_EQ(chanConnectExt_(ch, &to, 10000, 0), 0);
    EXPECT_EQ(entry(ch)->state, CH_CONN);
    tqerrno = 0;
    EXPECT_EQ(chanConnectExt_(ch, &to, 10000, 0), -1); /* not in CH_DISC any more */
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    chanClose_(ch);
    srv.stop();

    /* A negative time-out only marks the channel connected. */
    ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_EQ(chanConnectExt_(ch, &to, -1, 0), 0);
    EXPECT_EQ(entry(ch)->state, CH_CONN);
    sockaddr_storage peer;
    socklen_t len = sizeof peer;
    // The failing getpeername shows that the socket itself was never connected, although the
    // channel's state says CH_CONN.
    EXPECT_EQ(getpeername(chanSock_(ch), reinterpret_cast<sockaddr *>(&peer), &len), -1);
    chanClose_(ch);

    sockaddr_storage closed = tqtest::closedAddress(SOCK_STREAM);
    ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    tqerrno = 0;
    EXPECT_EQ(chanConnectExt_(ch, &closed, 10000, 0), -1);
    EXPECT_EQ(tqerrno, TQE_CONN_SYS);
    chanClose_(ch);
}

// The time-out is in milliseconds. Cut down to whole seconds, 500 would become 0, so it has to be
// kept at its full precision. After the time-out the channel is in CH_DISC.
TEST_F(ChanConnect, ATimeOutBelowOneSecondStillBoundsTheConnect) {
    tqtest::UnansweredListener peer;
    sockaddr_storage to = peer.address();
    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_GE(ch, 0);
    tqerrno = 0;
    EXPECT_EQ(chanConnectExt_(ch, &to, 500, 0), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    EXPECT_EQ(entry(ch)->state, CH_DISC);
    chanClose_(ch);
}

TEST_F(ChanConnect, NonBlockingOpens) {
    StandinServer srv;
    srv.serve({tqtest::waitClose()});
    // The test opens two connections, and each serve() call supplies the script for one of them.
    srv.serve({tqtest::waitClose()});
    srv.start();
    sockaddr_storage to = srv.address();

    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    int rc = chanOpen2Ext_(ch, &to, 0);
    // A non-blocking connect to a local peer may finish at once or still be under way, so both
    // results are accepted here, and both states below.
    EXPECT_TRUE(rc == ch || rc == 0) << rc;
    EXPECT_TRUE(entry(ch)->state == CH_CONN || entry(ch)->state == CH_PRECONN);
    EXPECT_NE(fcntl(chanSock_(ch), F_GETFL) & O_NONBLOCK, 0);
    chanClose_(ch);

    sockaddr_storage host = to;
    // The port in the address is set to 0, so a successful connect proves that the separate port
    // argument, given in network order, was used.
    sockaddr_setport(&host, 0);
    ch = chanOpenExt_(&host, htons(srv.port()), 0);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(entry(ch)->state == CH_CONN || entry(ch)->state == CH_PRECONN);
    int fd = chanSock_(ch);
    int ev = FD_SELECT_WRITE;
    struct timeval tv = {5, 0};
    // A socket becomes writable when its connect has ended, whether well or badly. SO_ERROR then
    // tells which; err starts at -1 so that a failed getsockopt is not taken for success.
    EXPECT_EQ(fd_select(fd, &ev, &tv), 1);
    int err = -1;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    EXPECT_EQ(err, 0);
    chanClose_(ch);
    srv.stop();

    cherrno = 0;
    // A missing address is reported through cherrno, the channel layer's own error number, not
    // through tqerrno.
    EXPECT_EQ(chanOpenExt_(nullptr, 1, 0), -1);
    EXPECT_EQ(cherrno, CHANE_NOADDR);
}

TEST_F(ChanConnect, ReadNonBlockWithinSeconds) {
    StandinServer srv;
    srv.serve({tqtest::send("abc"), tqtest::stall(100), tqtest::send("def"), tqtest::waitClose()});
    srv.start();
    int ch = connectTo(srv);
    char buf[6];
    EXPECT_EQ(chanReadNonBlock_(ch, buf, 6, 5), 6);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    // The read leaves the socket in non-blocking mode, so a caller that goes on using the
    // descriptor directly has to expect that.
    EXPECT_NE(fcntl(chanSock_(ch), F_GETFL) & O_NONBLOCK, 0);
    tqerrno = 0;
    // The last argument is in seconds here, unlike the milliseconds of chanRpc_. Running out of
    // time returns the count read so far, 0 in this case, and not -1.
    EXPECT_EQ(chanReadNonBlock_(ch, buf, 1, 1), 0);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    chanClose_(ch);
    srv.stop();
}

class ChanClientSocket : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chanInit_(), 0); }
};

TEST_F(ChanClientSocket, FamiliesAndLowDescriptors) {
    for (int family : {0, AF_UNIX, 3}) {
        tqerrno = 0;
        EXPECT_EQ(chanClientSocketExt_(family, SOCK_STREAM, 0, 0), -1);
        EXPECT_EQ(tqerrno, TQE_INTERNAL);
    }
    tqerrno = 0;
    EXPECT_EQ(chanClientSocket_(AF_INET6, SOCK_STREAM, 0), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);

    int saved[3];
    // The standard descriptors are copied to 10 or above and then closed. The system hands out the
    // lowest free number, so the next sockets would land on 0 to 2 unless the channel code moves
    // them up.
    for (int i = 0; i < 3; i++)
        saved[i] = fcntl(i, F_DUPFD_CLOEXEC, 10);
    for (int i = 0; i < 3; i++)
        close(i);
    int tcp = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    int udp = chanClientSocket_(AF_INET, SOCK_DGRAM, 0);
    // Looked at while the three are still closed: fcntl giving -1 means that nothing occupies the
    // number. The result is only stored, because gtest needs standard output back before it can
    // report.
    bool lowFree = true;
    for (int i = 0; i < 3; i++)
        lowFree = lowFree && fcntl(i, F_GETFD) == -1;
    for (int i = 0; i < 3; i++) {
        dup2(saved[i], i);
        close(saved[i]);
    }
    EXPECT_TRUE(lowFree);
    ASSERT_GE(tcp, 0);
    ASSERT_GE(udp, 0);
    EXPECT_GT(chanSock_(tcp), 2);
    EXPECT_GT(chanSock_(udp), 2);
    EXPECT_EQ(entry(udp)->type, CH_TYPE_UDP);
    EXPECT_GT(localPort(udp), 0);
    /* Close-on-exec, whether the descriptor was moved up or not. */
    int plain = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(plain, 0);
    for (int ch : {tcp, udp, plain})
        EXPECT_EQ(fcntl(chanSock_(ch), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << ch;
}

/* The port policy is decided once per process: one test per setting. */
TEST_F(ChanClientSocket, UnsetPortPolicyDropsTheReservedPortOption) {
    if (geteuid() != 0) GTEST_SKIP() << "reserved ports need root";
    // The caller asks for a reserved port, but with the parameter unset the option has no effect
    // and the system picks a port of 1024 or above.
    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_CLI_PRIVPORT);
    ASSERT_GE(ch, 0);
    EXPECT_GE(localPort(ch), 1024);
    chanClose_(ch);
}

TEST_F(ChanClientSocket, PrivilegedPortPolicyWalksReservedPortsDown) {
    if (geteuid() != 0) GTEST_SKIP() << "reserved ports need root";
    // A string literal, so this entry must not be passed to free as the strdup values elsewhere
    // are.
    genParams_[TAV_NON_PRIVILEGED_PORTS].paramValue = const_cast<char *>("N");
    int a = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_CLI_PRIVPORT);
    // The first channel stays open and holds its port, so the second has to take a lower one from
    // the range 512 to 1023.
    int b = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_CLI_PRIVPORT);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_LE(localPort(a), 1023);
    EXPECT_GE(localPort(a), 512);
    EXPECT_LT(localPort(b), localPort(a)); /* the walk goes down */
    /* Without the option the policy alone asks for nothing. */
    int c = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    EXPECT_GE(localPort(c), 1024);
}

TEST_F(ChanClientSocket, UdpDaemonModeBindsWithinThePortRange) {
    tqtest::StandinServer holder(StandinServer::UDP); /* keeps one UDP port busy */
    int busy = holder.port();
    // Both ends of the range are the busy port, so there is no other candidate. The same text must
    // turn up in the log message.
    std::string range = std::to_string(busy) + "-" + std::to_string(busy);
    genParams_[TAV_UDP_PORT_RANGE].paramValue = strdup(range.c_str());
    setUdpDaemonMode(1);
    tq_openlog("chantest", nullptr, 1, "LOG_DEBUG");
    // Catches what is written to standard error, where the log goes in this setup. The capture is
    // ended before the message is examined.
    tqtest::FdCapture err(2);
    tqerrno = 0;
    EXPECT_EQ(chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0), -1);
    EXPECT_EQ(tqerrno, TQE_SOCK_SYS);
    std::string logged = err.stop();
    EXPECT_NE(
        logged.find("chanClientSocketExt_: All ports in the range <" + range +
                    "> are in use. Set a different port range with the TAV_UDP_PORT_RANGE parameter in the "
                    "tav.conf file."),
        std::string::npos)
        << logged;

    /* The busy port and the next one: the next one is taken. */
    std::string wider = std::to_string(busy) + "-" + std::to_string(busy + 50);
    free(genParams_[TAV_UDP_PORT_RANGE].paramValue);
    genParams_[TAV_UDP_PORT_RANGE].paramValue = strdup(wider.c_str());
    // The range now runs from the busy port up to 50 above it. The first candidate is still taken,
    // so a result strictly above it shows that the search moves on after a failed bind.
    int ch = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(ch, 0);
    EXPECT_GT(localPort(ch), busy);
    EXPECT_LE(localPort(ch), busy + 50);
    chanClose_(ch);
}

class ChanDgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chanInit_(), 0); }
};

TEST_F(ChanDgram, SendToAndReceiveFromTheStandin) {
    StandinServer srv(StandinServer::UDP);
    srv.serve({tqtest::readBytes(0), tqtest::send("pong")});
    srv.start();
    int ch = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(ch, 0);
    sockaddr_storage to = srv.address();
    ASSERT_EQ(chanSendDgramExt_(ch, "ping", 4, &to), 0);
    char buf[16] = {};
    sockaddr_storage from;
    memset(&from, 0, sizeof from);
    // Success is 0 here, not a byte count. The buffer was zeroed and is longer than the datagram,
    // so the four bytes of "pong" can be compared as a C string.
    ASSERT_EQ(chanRcvDgramExt_(ch, buf, sizeof buf, &from, 5000), 0);
    EXPECT_STREQ(buf, "pong");
    EXPECT_EQ(sockaddr_cmpaddr(&from, &to), 0);
    EXPECT_EQ(sockaddr_cmpport(&from, &to), 0);
    srv.stop();
    EXPECT_EQ(srv.received(0), "ping");

    tqerrno = 0;
    EXPECT_EQ(chanRcvDgramExt_(ch, buf, sizeof buf, &from, 200), -1); /* nothing more comes */
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    chanClose_(ch);
}

TEST_F(ChanDgram, TheLengthFormCountsWhatReachedTheBuffer) {
    StandinServer srv(StandinServer::UDP);
    srv.serve({tqtest::readBytes(0), tqtest::send("pong"), tqtest::send(std::string(40, 'x'))});
    srv.start();
    int ch = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(ch, 0);
    sockaddr_storage to = srv.address();
    ASSERT_EQ(chanSendDgramExt_(ch, "ping", 4, &to), 0);
    char buf[16];
    // The dashes make untouched bytes visible: after "pong" the fifth byte is still a dash, so the
    // call adds no terminator and the caller must rely on the returned length.
    memset(buf, '-', sizeof buf);
    EXPECT_EQ(chanRcvDgramLenExt_(ch, buf, sizeof buf, nullptr, 5000), 4);
    EXPECT_EQ(std::string(buf, 5), "pong-");
    /* A longer datagram fills the buffer and no more. */
    EXPECT_EQ(chanRcvDgramLenExt_(ch, buf, sizeof buf, nullptr, 5000), 16);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(16, 'x'));
    // The 24 bytes of the 40-byte datagram that did not fit are gone. They are not delivered by
    // the next receive, which therefore times out.
    tqerrno = 0;
    EXPECT_EQ(chanRcvDgramLenExt_(ch, buf, sizeof buf, nullptr, 200), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    srv.stop();
    chanClose_(ch);
}

TEST_F(ChanDgram, AnExchangeOnADatagramChannelRefusesAHugeReplyBeforeAllocating) {
    StandinServer srv(StandinServer::UDP);
    // The announced length is above 512 MiB (536870912 bytes). A stream channel would go on to
    // wait for such a body; a datagram channel refuses it as a protocol error, with the header
    // already filled in for the caller.
    srv.serve({tqtest::readBytes(0), tqtest::send(tqtest::header16(0, 0, 600000000))});
    srv.start();
    int ch = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(ch, 0);
    sockaddr_storage to = srv.address();
    ASSERT_EQ(chanConnectExt_(ch, &to, 1000, 0), 0);
    std::string ping = tqtest::header16(0, 0, 0);
    Request req(ping);
    Buffer reply{};
    TAVHeader hdr{};
    tqerrno = 0;
    EXPECT_EQ(chanRpc_(ch, &req.buf, &reply, &hdr, 5000), -1);
    EXPECT_EQ(tqerrno, TQE_PROTOCOL);
    EXPECT_EQ(hdr.length, 600000000u);
    EXPECT_EQ(reply.data, nullptr);
    srv.stop();
    chanClose_(ch);
}

TEST_F(ChanDgram, AClosedPeerPortIsReportedOnAConnectedChannel) {
    int ch = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_GE(ch, 0);
    sockaddr_storage closed = tqtest::closedAddress(SOCK_DGRAM);
    // Connecting a datagram socket sends nothing, so it succeeds even though nobody listens on
    // that port.
    ASSERT_EQ(chanConnectExt_(ch, &closed, 1000, 0), 0);
    EXPECT_EQ(entry(ch)->state, CH_CONN);
    // A null address means the connected peer. The send succeeds; the refusal comes back
    // afterwards and is reported by the receive, which the system does for connected datagram
    // sockets.
    ASSERT_EQ(chanSendDgramExt_(ch, "ping", 4, nullptr), 0);
    char buf[8];
    tqerrno = 0;
    EXPECT_EQ(chanRcvDgramExt_(ch, buf, sizeof buf, nullptr, 5000), -1);
    EXPECT_EQ(tqerrno, TQE_VUK_DOWN);
    chanClose_(ch);
}

// The channel type is checked before any waiting or sending, so a stream channel gets an internal
// error and not a time-out or a socket error.
TEST_F(ChanDgram, OnlyUdpChannelsCarryDatagrams) {
    int ch = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    sockaddr_storage to = tqtest::closedAddress(SOCK_DGRAM);
    char buf[4];
    tqerrno = 0;
    EXPECT_EQ(chanSendDgramExt_(ch, "x", 1, &to), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    tqerrno = 0;
    EXPECT_EQ(chanRcvDgramExt_(ch, buf, sizeof buf, nullptr, 10), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    chanClose_(ch);
}

TEST_F(ChanDgram, IPv4FormsReportTheSender) {
    StandinServer srv(StandinServer::UDP);
    srv.serve({tqtest::readBytes(0), tqtest::send("back")});
    srv.start();
    int ch = chanClientSocket_(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(ch, 0);
    sockaddr_storage ss = srv.address();
    sockaddr_in to;
    // The older calls take a sockaddr_in, so the IPv4 part is copied out of the larger structure.
    // Address and port stay in network order, as the comparisons below expect.
    memcpy(&to, &ss, sizeof to);
    ASSERT_EQ(chanSendDgram_(ch, "hi", 2, &to), 0);
    char buf[8] = {};
    sockaddr_in from;
    memset(&from, 0, sizeof from);
    ASSERT_EQ(chanRcvDgram_(ch, buf, sizeof buf, &from, 5000), 0);
    EXPECT_STREQ(buf, "back");
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(from.sin_port, htons(srv.port()));
    srv.stop();
    chanClose_(ch);
}

} // namespace
