/*
 * Drives framed reads and writes, server and client channels and the select, poll and epoll loops
 * over local sockets. A message is a 16-byte header that gives the body length, then the body;
 * doread collects it over as many calls as it takes, flags it in revents2 or a mask, and
 * chanDequeue_ hands it out whole. Masks and ready lists are indexed by channel number, not by
 * descriptor. Tests that use channels call chanInit_ first, and they share the process-wide table
 * and epoll mode, so what one switches on it must switch off again.
 */
#include "base/lib/lib.chanserv.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <sys/epoll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.channel.int.h"
#include "tests/standins/testutil.h"

namespace {

/* A 16-byte message header: request code, version 34, body length. */
std::string header(uint32_t length, int16_t opCode = 5) {
    // Numbers are written high byte first. length counts the body alone: header(100) puts 100 in
    // byte 11 and announces a message of 116 bytes in all.
    unsigned char h[16] = {};
    h[0] = (unsigned char)(opCode >> 8);
    h[1] = (unsigned char)opCode;
    h[4] = 34;
    h[8] = (unsigned char)(length >> 24);
    h[9] = (unsigned char)(length >> 16);
    h[10] = (unsigned char)(length >> 8);
    h[11] = (unsigned char)length;
    return std::string((const char *)h, sizeof h);
}

// One end is a plain descriptor, the other a non-blocking channel with queues. A test that closes
// peer itself must set it to -1, or the destructor would close that number a second time.
struct Pair {
    int peer = -1;
    int ch = -1;
    Pair() {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        peer = sv[0];
        ch = chanOpenSock_(sv[1], CHAN_OPEN_NONBLOCK);
        EXPECT_GE(ch, 0);
    }
    ~Pair() {
        if (peer >= 0) close(peer);
        // Closing the channel also closes its descriptor, so sv[1] needs no close of its own.
        if (ch >= 0) chanClose_(ch);
    }
    void send(const std::string &bytes) const {
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    // Looks the table up on each use, so no pointer into it is kept between calls.
    chanData &entry() const {
        chanData *t = nullptr;
        chanData_(&t);
        return t[ch];
    }
};

uint16_t portOf(int fd) {
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    getsockname(fd, (struct sockaddr *)&ss, &len);
    // The result is in host byte order. Callers convert it back with htons where an address or
    // chanOpenExt_ wants network order.
    return ntohs(ss.ss_family == AF_INET6 ? ((struct sockaddr_in6 *)&ss)->sin6_port
                                          : ((struct sockaddr_in *)&ss)->sin_port);
}

struct sockaddr_storage loopback() {
    struct sockaddr_storage ss;
    // The cleared port stays 0, which lets bind choose a free one.
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in *s4 = (struct sockaddr_in *)&ss;
    s4->sin_family = AF_INET;
    s4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ss;
}

/* The data value the epoll descriptor holds for socket s, or -1, as the
 * kernel lists it. */
long epollDataOf(int s) {
    FILE *fp = fopen(("/proc/self/fdinfo/" + std::to_string(ePfd)).c_str(), "r");
    if (fp == nullptr) return -1;
    char line[256];
    long data = -1;
    while (fgets(line, sizeof line, fp) != nullptr) {
        int tfd = -1;
        unsigned events = 0;
        unsigned long long d = 0;
        // Lines of other kinds do not yield all three fields and are passed over. The kernel
        // prints the data value in hexadecimal, hence %llx.
        if (sscanf(line, "tfd: %d events: %x data: %llx", &tfd, &events, &d) == 3 && tfd == s) data = (long)d;
    }
    fclose(fp);
    return data;
}

} // namespace

TEST(FramedReads, MessageArrivingInPiecesCompletesOnce) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    std::string body(100, 'b');
    std::string msg = header(100) + body;
    // The 116 bytes go out as 10, 56 and 50, so the cuts fall inside the header and inside the
    // body.
    p.send(msg.substr(0, 10));
    // Without masks the outcome is left in the entry's revents2, which stays 0 as long as the
    // message is incomplete.
    doread(p.ch, nullptr, 0);
    EXPECT_EQ(p.entry().revents2, 0);
    p.send(msg.substr(10, 56)); /* the rest of the header and half the body */
    doread(p.ch, nullptr, 0);
    EXPECT_EQ(p.entry().revents2, 0);
    Buffer *none = nullptr;
    EXPECT_EQ(chanDequeue_(p.ch, &none), -1);
    p.send(msg.substr(66));
    doread(p.ch, nullptr, 0);
    EXPECT_EQ(p.entry().revents2 & CHAN_REV_MSG, CHAN_REV_MSG);
    Buffer *got = nullptr;
    ASSERT_EQ(chanDequeue_(p.ch, &got), 0);
    // The buffer holds header and body together: 16 + 100.
    EXPECT_EQ(got->len, 116u);
    EXPECT_EQ(std::string(got->data, got->len), msg);
    chanFreeBuf_(got);
}

TEST(FramedReads, HeaderAloneAndMessagesBackToBack) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    // Both messages, 16 and 20 bytes, lie in the socket at once. The first read must stop at the
    // end of the first message, or bytes of the second would be added to it. The differing codes 7
    // and 8 tell them apart.
    p.send(header(0, 7) + header(4, 8) + "abcd");
    doread(p.ch, nullptr, 1);
    EXPECT_EQ(p.entry().revents2 & CHAN_REV_MSG, CHAN_REV_MSG);
    doread(p.ch, nullptr, 1); /* the first is complete: on with the next */
    Buffer *first = nullptr, *second = nullptr;
    ASSERT_EQ(chanDequeue_(p.ch, &first), 0);
    EXPECT_EQ(first->len, 16u);
    EXPECT_EQ(first->data[1], 7);
    ASSERT_EQ(chanDequeue_(p.ch, &second), 0);
    EXPECT_EQ(second->len, 20u);
    chanFreeBuf_(first);
    chanFreeBuf_(second);
}

TEST(FramedReads, PeerClosingMidMessageIsAnError) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    // Announces 50 body bytes but sends 5, so 21 of 66 bytes are there when the peer closes.
    p.send(header(50) + "short");
    doread(p.ch, nullptr, 0);
    close(p.peer);
    p.peer = -1;
    doread(p.ch, nullptr, 0);
    EXPECT_EQ(p.entry().revents2, CHAN_REV_ERR);
    EXPECT_EQ(p.entry().chanerr, CHANERR_READ);

    struct Masks m;
    memset(&m, 0, sizeof m);
    Pair q;
    // Here the peer closes without having sent a byte. That is an error too, and since masks are
    // passed it is reported in emask, at the bit of the channel number.
    close(q.peer);
    q.peer = -1;
    doread(q.ch, &m, 0);
    EXPECT_TRUE(FD_ISSET(q.ch, &m.emask));
}

/* A queued write to a peer that has gone away marks the channel in
 * error; the process is not ended by a signal. */
TEST(FramedReads, WritingToAPeerThatWentAwayIsAnError) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    close(p.peer);
    p.peer = -1;
    std::string msg = header(1) + "x";
    Buffer *b = nullptr;
    ASSERT_EQ(chanAllocBuf_(&b, (int)msg.size()), 0);
    memcpy(b->data, msg.data(), msg.size());
    b->len = (unsigned)msg.size();
    ASSERT_EQ(chanEnqueue_(p.ch, b), 0);
    // Cleared so that the flag checked below can only come from dowrite.
    p.entry().revents2 = 0;
    dowrite(p.ch, nullptr);
    EXPECT_EQ(p.entry().revents2, CHAN_REV_ERR);
    EXPECT_EQ(p.entry().chanerr, CHANERR_WRITE);
}

TEST(ServerChannels, BoundWithoutListenWhenNoBacklog) {
    ASSERT_EQ(chanInit_(), 0);
    // Port 0 lets the system choose. With a backlog of 0 the socket is bound but not put into the
    // listening state.
    int ch = chanServSocketExt_(SOCK_STREAM, 0, 0, CHAN_SERV_REUSEADDR);
    ASSERT_GE(ch, 0);
    int s = chanSock_(ch);
    EXPECT_NE(portOf(s), 0);
    // Starts at 1 so that the 0 expected below has to come from the kernel.
    int listening = 1;
    socklen_t len = sizeof listening;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len), 0);
    EXPECT_EQ(listening, 0);
    chanData *t = nullptr;
    chanData_(&t);
    EXPECT_EQ(t[ch].state, CH_WAIT);
    EXPECT_EQ(t[ch].type, CH_TYPE_PASSIVE);
    chanClose_(ch);
    EXPECT_EQ(chanAddServSocket_(-1, SOCK_STREAM, 0), -1);
}

TEST(ServerChannels, SelectCompletesConnectsAcceptsAndReads) {
    ASSERT_EQ(chanInit_(), 0);
    int serv = chanServSocket_(SOCK_STREAM, 0, 8, CHAN_SERV_REUSEADDR);
    ASSERT_GE(serv, 0);
    uint16_t port = portOf(chanSock_(serv));
    struct sockaddr_storage addr = loopback();
    // The connect does not have to be finished when this returns; the select loop below completes
    // it.
    int cli = chanOpenExt_(&addr, htons(port), 0);
    ASSERT_GE(cli, 0);
    chanData *t = nullptr;
    chanData_(&t);

    int accepted = -1;
    bool connected = false;
    // The connect and the accept may become ready in either order or in different rounds, so the
    // loop runs until both are done, for at most 50 rounds of 0.1 seconds.
    for (int round = 0; round < 50 && (!connected || accepted < 0); round++) {
        struct Masks sm, cm;
        // The masks are cleared in each round, so a bit from an earlier round cannot be taken for
        // a new event.
        memset(&sm, 0, sizeof sm);
        memset(&cm, 0, sizeof cm);
        struct timeval tv = {0, 100000};
        if (chanSelect_(&sm, &cm, &tv) <= 0) continue;
        // A waiting connection shows as readable on the server channel, a finished connect as
        // writable on the client. The second condition makes sure only one connection is accepted.
        if (FD_ISSET(serv, &cm.rmask) && accepted < 0) {
            struct sockaddr_storage peer;
            accepted = chanAccept2Ext_(serv, &peer);
        }
        if (FD_ISSET(cli, &cm.wmask)) connected = true;
        ASSERT_FALSE(FD_ISSET(cli, &cm.emask));
    }
    ASSERT_TRUE(connected);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(t[cli].state, CH_CONN);
    EXPECT_NE(t[cli].send, nullptr);

    /* The client's queued message travels through dowrite and comes out
     * whole on the accepted side. */
    std::string msg = header(3) + "xyz";
    Buffer *b = nullptr;
    ASSERT_EQ(chanAllocBuf_(&b, (int)msg.size()), 0);
    memcpy(b->data, msg.data(), msg.size());
    b->len = (unsigned)msg.size();
    ASSERT_EQ(chanEnqueue_(cli, b), 0);
    EXPECT_EQ(chanWriteMore(cli, 10, nullptr), 1);
    Buffer *got = nullptr;
    for (int round = 0; round < 50 && got == nullptr; round++) {
        // The caller has no descriptors of its own to watch. poll ignores an entry with a negative
        // descriptor, so this one only fills the array.
        struct pollfd none[1] = {{-1, 0, 0}};
        struct timeval tv = {0, 100000};
        chanData *table = nullptr;
        int n = chanPoll_(none, 1, &table, &tv);
        // Other events, such as being writable, can also wake the call, so the message flag is
        // checked before dequeuing.
        if (n > 0 && (table[accepted].revents2 & CHAN_REV_MSG)) chanDequeue_(accepted, &got);
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got->data, got->len), msg);
    chanFreeBuf_(got);
    chanClose_(cli);
    chanClose_(accepted);
    chanClose_(serv);
}

TEST(ServerChannels, BlockingStreamChannelsStayOutOfTheMultiplexers) {
    ASSERT_EQ(chanInit_(), 0);
    /* A client channel of the synchronous exchange: connected, blocking,
     * no queues; its peer has already answered. */
    int lsn = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_storage addr = loopback();
    ASSERT_EQ(bind(lsn, (struct sockaddr *)&addr, sizeof(struct sockaddr_in)), 0);
    ASSERT_EQ(listen(lsn, 1), 0);
    ((struct sockaddr_in *)&addr)->sin_port = htons(portOf(lsn));
    int rpc = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_GE(rpc, 0);
    ASSERT_EQ(chanConnectExt_(rpc, &addr, 5000, 0), 0);
    int peer = accept(lsn, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    std::string reply = header(0);
    // With the answer already waiting the rpc socket is readable, so a multiplexer that watched it
    // would report it at once and could take the bytes.
    ASSERT_EQ(write(peer, reply.data(), reply.size()), (ssize_t)reply.size());
    /* and a queued channel with a message waiting */
    Pair q;
    q.send(header(1) + "x");

    struct Masks sm, cm;
    memset(&sm, 0, sizeof sm);
    memset(&cm, 0, sizeof cm);
    struct timeval tv = {1, 0};
    // The result of 1 counts the queued channel alone; rpc would have made it 2.
    EXPECT_EQ(chanSelect_(&sm, &cm, &tv), 1);
    EXPECT_TRUE(FD_ISSET(q.ch, &cm.rmask));
    EXPECT_FALSE(FD_ISSET(rpc, &cm.rmask));
    EXPECT_FALSE(FD_ISSET(rpc, &cm.wmask));

    struct pollfd none[1] = {{-1, 0, 0}};
    chanData *table = nullptr;
    int nReady = 0, ready[8];
    tv = {0, 200000};
    chanPoll2_(none, 1, &table, &nReady, ready, &tv);
    for (int i = 0; i < nReady; i++)
        EXPECT_NE(ready[i], rpc);
    EXPECT_EQ(table[rpc].revents2, 0);

    /* the reply is still there for the exchange that waits for it */
    char got[16];
    // All 16 bytes of the header must still be unread, which shows that neither call above touched
    // them.
    EXPECT_EQ(chanRead_(rpc, got, (int)sizeof got), (int)sizeof got);
    chanClose_(rpc);
    close(peer);
    close(lsn);
}

TEST(ServerChannels, FailedConnectIsAnException) {
    ASSERT_EQ(chanInit_(), 0);
    /* A port nobody listens on: bound, then closed. */
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // Binding first yields a port that was free a moment ago; once it is closed again, a connect
    // to it should be refused.
    struct sockaddr_storage addr = loopback();
    ASSERT_EQ(bind(s, (struct sockaddr *)&addr, sizeof(struct sockaddr_in)), 0);
    uint16_t port = portOf(s);
    close(s);
    int cli = chanOpenExt_(&addr, htons(port), 0);
    // A refusal during the open itself leaves no channel for the select loop to report on, so
    // there is nothing to test.
    if (cli < 0) GTEST_SKIP() << "the refusal came at once";
    bool failed = false;
    for (int round = 0; round < 50 && !failed; round++) {
        struct Masks sm, cm;
        memset(&sm, 0, sizeof sm);
        memset(&cm, 0, sizeof cm);
        struct timeval tv = {0, 100000};
        // A failed connect shows in emask. The masks are looked at only when the call reports
        // something ready.
        if (chanSelect2_(&sm, &cm, &tv) > 0) failed = FD_ISSET(cli, &cm.emask);
    }
    EXPECT_TRUE(failed);
    chanClose_(cli);
}

TEST(ServerChannels, PollReportsTheCallersOwnDescriptors) {
    ASSERT_EQ(chanInit_(), 0);
    Pair idle; /* a queued channel with nothing to read */
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(write(sv[0], "!", 1), 1);
    struct pollfd mine[1] = {{sv[1], POLLIN, 0}};
    struct timeval tv = {1, 0};
    chanData *table = nullptr;
    int nReady = -1;
    int ready[4];
    // The result counts the caller's ready descriptors plus the ready channels, here 1 + 0. The
    // channels alone are counted in nReady.
    EXPECT_EQ(chanPoll2_(mine, 1, &table, &nReady, ready, &tv), 1);
    EXPECT_EQ(mine[0].revents & POLLIN, POLLIN);
    EXPECT_EQ(nReady, 0);
    /* it was not ready, but it can take more to send */
    EXPECT_EQ(table[idle.ch].revents2, CHAN_REV_WRITE);
    EXPECT_EQ(chanPoll2_(mine, 1, &table, &nReady, ready, nullptr), -1); /* a time-out is required */
    close(sv[0]);
    close(sv[1]);
}

TEST(ServerChannels, ListenBacklogLimit) {
    tqtest::TempDir dir;
    std::string path = dir.write("somaxconn", "4096\n");
    // Points the limit at a temporary file, so the system's own setting is neither read nor
    // changed.
    setSomaxconnPath_(path.c_str());
    // A backlog at or below the limit in the file must not lower it: after 128 and 4096 the file
    // still says 4096. Only 8192 is written.
    adjust_osmaxbacklog(128);
    adjust_osmaxbacklog(4096);
    EXPECT_EQ(tqtest::readFile(path), "4096\n");
    adjust_osmaxbacklog(8192);
    EXPECT_EQ(tqtest::readFile(path).substr(0, 4), "8192");
    setSomaxconnPath_(dir.file("missing").c_str());
    adjust_osmaxbacklog(9000); /* logged, nothing else */
    setSomaxconnPath_(nullptr);
}

TEST(ServerChannels, EpollModeDeliversMessagesAndCallerDescriptors) {
    ASSERT_EQ(chanInit_(), 0);
    // Must come before the open, because the channel is registered with epoll when it is opened.
    setUseEPoll(1);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int ch = chanOpenSock2_(sv[1], CHAN_OPEN_NONBLOCK, EPOLLIN);
    ASSERT_GE(ch, 0);
    // The two numbers have to differ, or the next check could not tell whether the channel or the
    // descriptor was registered.
    ASSERT_NE(ch, sv[1]);
    EXPECT_EQ(epollDataOf(sv[1]), (long)ch); /* registered under its channel number */
    int own[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, own), 0);
    ASSERT_EQ(write(own[0], "?", 1), 1);
    std::string msg = header(2) + "hi";
    ASSERT_EQ(write(sv[0], msg.data(), msg.size()), (ssize_t)msg.size());
    struct pollfd mine[1] = {{own[1], POLLIN, 0}};
    struct timeval tv = {1, 0};
    chanData *table = nullptr;
    int nReady = 0, ready[8];
    // Counts the caller's one descriptor and the one channel with a message. ready then holds
    // channel numbers.
    EXPECT_EQ(chanPoll2_(mine, 1, &table, &nReady, ready, &tv), 2);
    EXPECT_EQ(mine[0].revents, POLLIN);
    ASSERT_EQ(nReady, 1);
    EXPECT_EQ(ready[0], ch);
    Buffer *got = nullptr;
    ASSERT_EQ(chanDequeue_(ch, &got), 0);
    EXPECT_EQ(std::string(got->data, got->len), msg);
    chanFreeBuf_(got);
    chanClose_(ch);
    close(sv[0]);
    close(own[0]);
    close(own[1]);
    // The epoll descriptor and the mode are shared by the whole process, so they are given back
    // here for whatever runs next, after the channel is closed.
    closeEPollSocket();
    setUseEPoll(0);
}
