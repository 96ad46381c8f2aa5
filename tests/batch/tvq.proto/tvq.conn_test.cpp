/* Connection and exchange with a batch daemon, against the stand-in
 * master batch daemon on the loopback. */
#include "batch/tvq.proto/tvq.conn.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_hub.h"
#include "tests/standins/testutil.h"
#include "base/lib/lib.log.h"

namespace {

using namespace tqtest;

// Result of one call_server exchange. The reply body is held as a string, so the tests compare it
// directly and never own the library's buffer.
struct Reply {
    int rc;
    TAVHeader hdr;
    std::string body;
};

// Runs one call_server exchange with the loopback and gathers the result. portNet must already be
// in network byte order, which is why callers holding a plain port number pass it through htons.
// With sock left null no channel comes back to the caller; a test that goes on using the channel
// passes its own variable.
Reply call(uint16_t portNet, const std::string &req, int options, int recvTimeout = 5, int *sock = nullptr) {
    Reply r;
    // Done before the call so the header holds defined values even if the exchange fails before a
    // reply is read.
    initTAVHeader_(&r.hdr);
    char *body = nullptr;
    // call_server takes a writable request pointer, so it gets a private copy and the caller's
    // string stays const.
    std::string copy = req;
    r.rc = call_server("127.0.0.1", portNet, copy.data(), (int)copy.size(), &body, &r.hdr, 5, recvTimeout,
                       sock, nullptr, nullptr, options);
    // The size comes from the header and not from rc, which is negative on failure. A reply
    // without a body leaves the pointer null, and a string cannot be assigned from null.
    if (body) r.body.assign(body, r.hdr.length);
    // The reply buffer belongs to the caller once call_server returns; free accepts the null of an
    // empty reply.
    free(body);
    return r;
}

// The index test comes first so that the -1 the tests start from never reaches chanSock_.
bool channelOpen(int ch) {
    return ch >= 0 && chanSock_(ch) >= 0;
}

} // namespace

TEST(CallServer, HandshakeRequestAndReply) {
    StandinHub hub;
    // hubShake supplies the handshake steps ahead of the two listed here, so the hub sees one
    // handshake and then one request.
    hub.serve(hubShake({hubRead(), hubAnswer(0, "abcd")}));
    hub.start();
    Reply r = call(hub.portNet(), encodeHubRequest(1, nullptr, "jobx"), 0);
    // The hub is stopped before its records are read, so the checks below look at a finished
    // exchange.
    hub.stop();
    // On success the return value is the length of the reply body, here 4 for "abcd".
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.hdr.opCode, 0);
    EXPECT_EQ(r.body, "abcd");
    EXPECT_TRUE(hub.errors().empty());
    ASSERT_EQ(hub.connections(), 1u);
    EXPECT_EQ(countHandshakes(hub.received(0)), 1);
    auto reqs = hub.requests(0);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].hdr.opCode, 1);
    ASSERT_TRUE(reqs[0].hasAuth);
    EXPECT_EQ(reqs[0].auth.kind, CLIENT_SETUID);
    EXPECT_EQ(reqs[0].body, "jobx");
}

// Answer 1023 lets the exchange go on to the request. The other two answers end it with -2, and
// the answer itself becomes tvqerrno, so 34 gives error 34.
TEST(CallServer, HandshakeAnswers) {
    struct {
        int16_t answer;
        int rc;
        int err;
    } cases[] = {{1023, 0, 0}, {34, -2, 34}, {65, -2, 65}};
    for (auto &c : cases) {
        StandinHub hub;
        // The script has to match what the client does next: after 1023 a request arrives and
        // needs an answer, after a refusal the client only closes.
        if (c.answer == 1023)
            hub.serve({hubHandshake(), hubAnswer(1023), hubRead(), hubAnswer(0)});
        else
            hub.serve({hubHandshake(), hubAnswer(c.answer), waitClose()});
        hub.start();
        Reply r = call(hub.portNet(), encodeHubRequest(2, nullptr, ""), 0);
        hub.stop();
        EXPECT_EQ(r.rc, c.rc) << c.answer;
        // tvqerrno is compared only for failures; the zero in the first row is not checked.
        if (c.rc < 0) {
            EXPECT_EQ(tvqerrno, c.err) << c.answer;
        }
        /* A refused handshake sends no request. */
        EXPECT_EQ(hub.requests(0).size(), c.rc < 0 ? 0u : 1u) << c.answer;
    }
}

// The hub reads the request and never answers, so a result of 0 shows that the call returned
// without waiting for a reply.
TEST(CallServer, NoHandshakeAndNoWaitReply) {
    StandinHub hub;
    hub.serve({hubRead(), waitClose()});
    hub.start();
    Reply r = call(hub.portNet(), encodeHubRequest(7, nullptr, "q"),
                   CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_NO_WAIT_REPLY);
    hub.stop();
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(countHandshakes(hub.received(0)), 0);
    ASSERT_EQ(hub.requests(0).size(), 1u);
    EXPECT_EQ(hub.requests(0)[0].hdr.opCode, 7);
}

// The hub stays silent and the receive timeout is 1, so the call fails while waiting, after the
// request has gone out.
TEST(CallServer, ReplyTimeoutWithoutHandshakeKeepsTheChannelWhenAsked) {
    StandinHub hub;
    hub.serve({hubRead(), waitClose()});
    hub.start();
    int sock = -1;
    Reply r = call(hub.portNet(), encodeHubRequest(1, nullptr, "j"),
                   CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_KEEP_SOCK_ON_ERROR, 1, &sock);
    EXPECT_EQ(r.rc, -2);
    // The error has two levels: tvqerrno says that a base library call failed, and tqerrno holds
    // the actual cause, the timeout.
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    // The channel outlives the failed call, so closing it falls to the test. That must happen
    // before hub.stop(), because the script waits for the close.
    EXPECT_TRUE(channelOpen(sock));
    /* The kept channel then takes the late reply with NO_SEND|USE_SOCKET. */
    closeSession(sock);
    hub.stop();
}

// Splits one exchange over two calls: the first sends and returns at once, the second only
// receives, on the channel left in sock.
TEST(CallServer, NoSendWaitsOnTheGivenChannel) {
    StandinHub hub;
    hub.serve({hubRead(), stall(200), hubAnswer(0, "late")});
    hub.start();
    int sock = -1;
    Reply first = call(hub.portNet(), encodeHubRequest(1, nullptr, "j"),
                       CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_NO_WAIT_REPLY, 5, &sock);
    ASSERT_EQ(first.rc, 0);
    ASSERT_TRUE(channelOpen(sock));
    // Port 0 and the empty request play no part here, since the call takes its channel from sock
    // and sends nothing.
    Reply second =
        call(0, "", CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_USE_SOCKET | CALL_SERVER_NO_SEND, 5, &sock);
    EXPECT_EQ(second.rc, 4);
    EXPECT_EQ(second.body, "late");
    closeSession(sock);
    hub.stop();
    EXPECT_EQ(hub.requests(0).size(), 1u); /* sent once */
}

// The option asks for an existing channel but sock is null, so the call is refused as a bad
// argument. No hub is needed.
TEST(CallServer, UseSocketWithoutVariable) {
    Reply r = call(1, "x", CALL_SERVER_USE_SOCKET);
    EXPECT_EQ(r.rc, -2);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

// The return value is 0 for all four codes because the replies have no body, so with this option a
// caller must look at tvqerrno to see a failure.
TEST(CallServer, ProxyReplyCodesBecomeTheError) {
    for (int16_t code : {63, 64, 67, 5}) {
        StandinHub hub;
        hub.serve({hubRead(), hubAnswer(code)});
        hub.start();
        Reply r = call(hub.portNet(), encodeHubRequest(2, nullptr, ""),
                       CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_PROXY);
        hub.stop();
        EXPECT_EQ(r.rc, 0) << code;
        // Code 5 comes last, after a round that expects 67, so its expected 0 also shows that an
        // old error does not linger.
        EXPECT_EQ(tvqerrno, code == 5 ? 0 : code) << code;
    }
}

TEST(ServConnect, RefusedConnectionIsOneAttemptWhenTheAddressStays) {
    HubClient master(0); /* "hubhost" is the loopback */
    int ch = serv_connect("hubhost", htons(closedPort()), 5, 0);
    EXPECT_EQ(ch, -1);
    EXPECT_EQ(tvqerrno, 65);
}

// An unknown name gives 23 and a connection that gets no answer gives 64, both distinct from the
// 65 of a refused connection.
TEST(ServConnect, UnknownHostAndConnectTimeout) {
    fakeResolverInstall(time(nullptr));
    EXPECT_EQ(serv_connect("nosuchhost", htons(1), 5, 0), -1);
    EXPECT_EQ(tvqerrno, 23);

    // The listener must stay alive during the call; it accepts no connection, so the one-second
    // limit is what ends the attempt.
    UnansweredListener l;
    fakeResolverAdd("slowhost", {"slowhost", {"127.0.0.1"}});
    EXPECT_EQ(serv_connect("slowhost", htons(l.port), 1, 0), -1);
    EXPECT_EQ(tvqerrno, 64);
}

TEST(ReadNextPacket, PacketsThenTheEndPacket) {
    StandinHub hub;
    hub.serve({hubRead(), hubAnswer(0, "head"), hubAnswer(0, "rec1", 0x40000005), hubAnswer(0, "")});
    hub.start();
    int sock = -1;
    // No option asks for an existing channel, so this call opens one and hands it back through
    // sock, still open for the packets that follow the first reply.
    Reply head = call(hub.portNet(), encodeHubRequest(2, nullptr, ""), CALL_SERVER_NO_HANDSHAKE, 5, &sock);
    ASSERT_EQ(head.rc, 4);
    ASSERT_TRUE(channelOpen(sock));

    TAVHeader hdr;
    char *body = nullptr;
    // The return value is taken from the header's reserved1 and not from the body size: 0x40000005
    // without its top two bits is 5, while the body has 4 bytes.
    EXPECT_EQ(readNextPacket(&body, 5, &hdr, sock), 5); /* top two bits cleared */
    EXPECT_EQ(hdr.reserved1, 5);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, 4), "rec1");
    free(body);

    // The freed pointer is cleared so that nothing stale is left in it if the next call fails
    // without setting it.
    body = nullptr;
    EXPECT_EQ(readNextPacket(&body, 5, &hdr, sock), -1);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    // The end packet closes the channel inside readNextPacket, so this test calls no closeSession.
    EXPECT_FALSE(channelOpen(sock));
    hub.stop();

    EXPECT_EQ(readNextPacket(&body, 5, &hdr, -1), -1);
    EXPECT_EQ(tvqerrno, 67);
}

// Row 3 announces 16777217 bytes, one more than 16 MiB, and is refused as a protocol error. Row 5
// announces 8 bytes but sends 4, and row 6 cuts the header to 10 bytes; both count as failed
// system calls.
TEST(GetServerMsg, HeaderAndBodyFromADescriptor) {
    struct {
        std::string bytes;
        int rc;
        int err;
        std::string body;
    } cases[] = {
        {hubReplyBytes(0, "abcd"), 4, 0, "abcd"},
        {hubReplyBytes(12), 0, 0, ""},
        {header16(0, 0, 16777217), -1, TVQE_PROTOCOL, ""},
        {header16(0, 0, 0xF0000000u), -1, TVQE_PROTOCOL, ""}, /* not "no body" */
        {header16(0, 0, 8) + "shor", -1, TVQE_SYS_CALL, ""},
        {header16(0, 0, 0).substr(0, 10), -1, TVQE_SYS_CALL, ""},
    };
    int n = 0;
    for (auto &c : cases) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        ASSERT_EQ(write(sv[1], c.bytes.data(), c.bytes.size()), (ssize_t)c.bytes.size());
        // Closing the writing end makes the short rows run into end of file; otherwise the read
        // would block for the missing bytes.
        close(sv[1]);
        TAVHeader hdr;
        char *body = nullptr;
        // Cleared for each row so that an error left by the previous one cannot satisfy the check.
        tvqerrno = 0;
        int rc = getServerMsg(sv[0], &hdr, &body);
        EXPECT_EQ(rc, c.rc) << n;
        if (rc < 0) {
            EXPECT_EQ(tvqerrno, c.err) << n;
            EXPECT_EQ(fcntl(sv[0], F_GETFD), -1) << n; /* closed on failure */
        } else {
            EXPECT_EQ(body ? std::string(body, (size_t)rc) : std::string(), c.body) << n;
            // After a success the descriptor is still the caller's, so only this branch closes it.
            close(sv[0]);
        }
        free(body);
        n++;
    }
}

// The extra data goes out after the request as a four-byte big-endian length and then the bytes: 3
// followed by "xyz".
TEST(CallServer, ExtraDataFollowsTheRequestWithItsLength) {
    StandinHub hub;
    hub.serve({hubRead(), readCounted(), hubAnswer(0)});
    hub.start();
    std::string req = encodeHubRequest(5, nullptr, "abcd");
    char extraBytes[] = "xyz";
    struct lenData extra = {3, extraBytes};
    int flag = 1;
    TAVHeader hdr;
    char *body = nullptr;
    int rc = call_server("127.0.0.1", hub.portNet(), req.data(), (int)req.size(), &body, &hdr, 5, 5, nullptr,
                         &flag, &extra, CALL_SERVER_NO_HANDSHAKE);
    hub.stop();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(body, nullptr); /* an empty reply body */
    EXPECT_EQ(hub.received(0), req + be32(3) + "xyz");
}

// With the enqueue option the call returns 0 once the bytes are queued on the channel. The hub
// script therefore reads nothing and just waits for the close.
TEST(CallServer, EnqueueCopiesTheRequestIntoTheSendQueue) {
    StandinHub hub;
    hub.serve({waitClose()});
    hub.start();
    std::string req = encodeHubRequest(5, nullptr, "abcd");
    char extraBytes[] = "xy";
    struct lenData extra = {2, extraBytes};
    int flag = 1, sock = -1;
    TAVHeader hdr;
    char *body = nullptr;
    int rc = call_server("127.0.0.1", hub.portNet(), req.data(), (int)req.size(), &body, &hdr, 5, 5, &sock,
                         &flag, &extra, CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_ENQUEUE);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(channelOpen(sock));
    chanData *tab = nullptr;
    // Gives access to the channel table, which is indexed by the channel number in sock.
    chanData_(&tab);
    ASSERT_NE(tab[sock].send, nullptr);
    Buffer *queued = tab[sock].send->forw;
    // The send queue is a ring around a head entry, so a head that points to itself would mean an
    // empty queue.
    ASSERT_NE(queued, tab[sock].send);
    EXPECT_EQ(std::string(queued->data, queued->len), req + be32(2) + "xy");
    closeSession(sock);
    hub.stop();
}

// The connection is refused, yet the timing line must still be logged, at LOG_INFO.
TEST(CallServer, TimedConnectIsLoggedUnderItsLabel) {
    HubClient master(0);
    tqtest::LogCapture log;
    tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
    timinglevel = 1;
    Reply r = call(htons(closedPort()), "x", CALL_SERVER_NO_HANDSHAKE);
    // timinglevel is a global, so it is reset right after the call to keep later tests from
    // logging timings.
    timinglevel = 0;
    EXPECT_EQ(r.rc, -2);
    EXPECT_TRUE(log.has("L0 call_server:server_connect rtime ")) << log.text();
    EXPECT_EQ(log.level("L0 call_server:server_connect rtime "), LOG_INFO);
}
