/*
 * Runs the socket helpers against real kernel sockets: creation, binding to ordinary and reserved
 * ports, listening, accepting, connecting and reading one framed message. Settings reach the
 * helpers through the global genParams_ table, so a test stores the value before it makes the
 * call. Results are checked by asking the kernel with getsockname, getsockopt or fcntl, and error
 * paths by the return value and tqerrno. The tests that need to bind reserved ports are skipped
 * unless run as root.
 */
#include "base/lib/keplib.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

namespace {

int localPort(int s) {
    sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (getsockname(s, reinterpret_cast<sockaddr *>(&ss), &len) < 0) return -1;
    // The port is held in network byte order inside the address, hence the swap before it is
    // compared with plain numbers.
    return ntohs((uint16_t)sockaddr_getport(&ss));
}

bool isOpen(int fd) {
    // F_GETFD changes nothing and fails on a closed descriptor, which makes it a plain test for
    // being open.
    return fcntl(fd, F_GETFD) != -1;
}

/* Closes 0, 1 and 2 for the scope and puts them back afterwards. */
struct LowFdsClosed {
    int saved[3];
    LowFdsClosed() {
        // All three copies are made before anything is closed, and they start at 10 so that none
        // of them lands in the low slots that must be free.
        for (int i = 0; i < 3; i++)
            saved[i] = fcntl(i, F_DUPFD_CLOEXEC, 10);
        for (int i = 0; i < 3; i++)
            close(i);
    }
    ~LowFdsClosed() {
        for (int i = 0; i < 3; i++) {
            // dup2 also clears the close-on-exec flag that the saved copy carried, so the standard
            // streams are inherited by child processes again.
            dup2(saved[i], i);
            close(saved[i]);
        }
    }
};

TEST(Sockets, NeverLandOnDescriptorsZeroToTwo) {
    // Results are collected inside the scope and judged after it, because a failure reported while
    // 1 and 2 are closed would not be seen.
    std::vector<int> got;
    bool lowFree = true;
    {
        LowFdsClosed closed;
        got.push_back(Socket_(AF_INET, SOCK_STREAM, 0));
        got.push_back(Socket_(AF_INET, SOCK_DGRAM, 0));
        got.push_back(nonStdSocket(AF_INET, SOCK_STREAM, 0));
        got.push_back(CreateSock_(AF_INET, SOCK_DGRAM));
        got.push_back(TcpCreate_(AF_INET, 1, 0));
        // The kernel hands out the lowest free number, so a plain socket() gets 0 here. The helper
        // must return a higher one and also close 0, which the loop below checks.
        int low = socket(AF_INET, SOCK_STREAM, 0); /* takes descriptor 0 */
        got.push_back(low == 0 ? get_nonstd_desc_(low) : -1);
        for (int i = 0; i < 3; i++)
            lowFree = lowFree && !isOpen(i);
    }
    EXPECT_TRUE(lowFree);
    for (int fd : got) {
        EXPECT_GT(fd, 2);
        if (fd > 2) close(fd);
    }
    EXPECT_EQ(get_nonstd_desc_(7), 7); /* above 2: returned as it is */
}

TEST(Sockets, KeepAliveFollowsTheSwitchOnStreamSocketsOnly) {
    // A lone n or N switches keep-alive off. "no" does not match and leaves it on, as does an
    // unset value. Datagram sockets do not get it whatever the switch says.
    struct {
        const char *value;
        int type;
        int expect;
    } cases[] = {
        {nullptr, SOCK_STREAM, 1}, {"n", SOCK_STREAM, 0},    {"N", SOCK_STREAM, 0}, {"y", SOCK_STREAM, 1},
        {"no", SOCK_STREAM, 1},    {nullptr, SOCK_DGRAM, 0}, {"y", SOCK_DGRAM, 0},
    };
    for (auto &c : cases) {
        genParams_[TAV_NOQ_TCP_KEEPALIVE].paramValue = const_cast<char *>(c.value);
        int s = Socket_(AF_INET, c.type, 0);
        ASSERT_GE(s, 0);
        int on = -1;
        socklen_t len = sizeof on;
        ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, &len), 0);
        // Both sides are reduced to true or false, since the kernel may report an enabled option
        // as any nonzero number.
        EXPECT_EQ(on != 0, c.expect != 0) << (c.value ? c.value : "(unset)") << " type " << c.type;
        close(s);
    }
}

TEST(Sockets, SocketFallsBackToIPv4WhileIPv6SupportIsOff) {
    int s = Socket_(AF_INET6, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    int domain = 0;
    socklen_t len = sizeof domain;
    getsockopt(s, SOL_SOCKET, SO_DOMAIN, &domain, &len);
    EXPECT_EQ(domain, AF_INET);
    close(s);
    /* CreateSock2 binds in the family it got. */
    s = CreateSock2(AF_INET6, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    if (s >= 0) close(s);
}

TEST(Sockets, BlockingModeSwitches) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // O_APPEND acts as a marker that shows whether the other flags survive. Switching to
    // non-blocking replaces the whole set and loses it; switching back removes O_NONBLOCK alone.
    fcntl(p[1], F_SETFL, O_APPEND);
    ASSERT_EQ(io_nonblock_(p[1]), 0);
    EXPECT_EQ(fcntl(p[1], F_GETFL) & (O_NONBLOCK | O_APPEND), O_NONBLOCK); /* O_NONBLOCK alone */
    fcntl(p[1], F_SETFL, O_NONBLOCK | O_APPEND);
    ASSERT_EQ(io_block_(p[1]), 0);
    EXPECT_EQ(fcntl(p[1], F_GETFL) & (O_NONBLOCK | O_APPEND), O_APPEND); /* the rest is kept */
    close(p[0]);
    close(p[1]);
}

TEST(Sockets, CreateSockChecksTheFamilyAndSetsCloseOnExec) {
    // None of these numbers is AF_INET or AF_INET6, so the call must be turned down as a bad
    // argument.
    for (int family : {0, AF_UNIX, 3}) {
        tqerrno = 0;
        EXPECT_EQ(CreateSock2(family, SOCK_STREAM, 0), -1);
        EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
        tqerrno = 0;
        EXPECT_EQ(CreateSockXcred2(family, SOCK_STREAM, 0), -1);
        EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    }
    // With this value CreateSock_ takes an ordinary port, so the test also works without root.
    genParams_[TAV_AUTH].paramValue = const_cast<char *>("eauth");
    int s = CreateSock_(AF_INET, SOCK_STREAM);
    ASSERT_GE(s, 0);
    EXPECT_TRUE(fcntl(s, F_GETFD) & FD_CLOEXEC);
    close(s);
}

/* Binds through the walk and releases the port at once; the port bound. */
int privPortOnce() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    // The port in the address stays zero, because bindPrivPort picks it.
    ss.ss_family = AF_INET;
    int rc = bindPrivPort(s, &ss, sizeof(sockaddr_in));
    int port = rc == 0 ? localPort(s) : -1;
    close(s);
    return port;
}

TEST(ReservedPorts, WalkDownFrom1023AndWrapBelow512) {
    if (geteuid() != 0) GTEST_SKIP() << "reserved ports need root";
    int first = privPortOnce();
    ASSERT_GE(first, 512);
    ASSERT_LE(first, 1023);
    int prev = first, wrapped = -1;
    // 512 to 1023 is 512 ports, so 520 steps are enough to pass the bottom even if none is
    // skipped. Each port is released at once, so a falling sequence shows that the walk remembers
    // its place and is not merely avoiding busy ports.
    for (int i = 0; i < 520 && wrapped < 0; i++) {
        int p = privPortOnce();
        ASSERT_GE(p, 512);
        ASSERT_LE(p, 1023);
        // A port above the previous one marks the jump back to the top, for example 512 followed
        // by 1023. The loop then ends, with prev equal to wrapped.
        if (p > prev) wrapped = p;
        prev = p;
    }
    EXPECT_GE(wrapped, 0) << "the walk never came back to the top";
    EXPECT_EQ(prev, wrapped);
    EXPECT_GT(wrapped, 1000); /* only ports other programs hold are skipped */

    tqerrno = 0;
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_family = AF_INET;
    EXPECT_EQ(bindPrivPort(-1, &ss, sizeof(sockaddr_in)), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(bindPrivPort(3, nullptr, sizeof(sockaddr_in)), -1);
    EXPECT_EQ(bindPrivPort(3, &ss, 0), -1);
}

TEST(ReservedPorts, WhenCreateSockUsesThem) {
    if (geteuid() != 0) GTEST_SKIP() << "reserved ports need root";
    // Without an authentication setting the port must be reserved. With eauth an ordinary one will
    // do, unless the caller asks for a reserved port through the option.
    struct {
        const char *auth;
        int options;
        bool reserved;
    } cases[] = {
        {nullptr, 0, true},
        {"eauth", 0, false},
        {"eauth", SOCK_OPT_PRIVPORT, true},
    };
    for (auto &c : cases) {
        genParams_[TAV_AUTH].paramValue = const_cast<char *>(c.auth);
        int s = CreateSock2(AF_INET, SOCK_STREAM, c.options);
        ASSERT_GE(s, 0);
        int port = localPort(s);
        EXPECT_EQ(port < 1024, c.reserved) << (c.auth ? c.auth : "(unset)") << " options " << c.options;
        close(s);
    }
}

/* The port policy is decided once per process, so each case is a test of
 * its own. */
struct XcredCase {
    const char *nonPriv;
    const char *auth;
    bool reserved;
};

class XcredPorts : public ::testing::TestWithParam<XcredCase> {};

TEST_P(XcredPorts, FollowThePortPolicy) {
    if (geteuid() != 0) GTEST_SKIP() << "reserved ports need root";
    const XcredCase &c = GetParam();
    genParams_[TAV_NON_PRIVILEGED_PORTS].paramValue = const_cast<char *>(c.nonPriv);
    genParams_[TAV_AUTH].paramValue = const_cast<char *>(c.auth);
    // Both sockets stay open while their ports are read, so the second call cannot be given the
    // first one's port.
    int s1 = CreateSockXcred_(AF_INET, SOCK_STREAM);
    int s2 = CreateSockXcred_(AF_INET, SOCK_STREAM);
    ASSERT_GE(s1, 0);
    ASSERT_GE(s2, 0);
    int p1 = localPort(s1), p2 = localPort(s2);
    EXPECT_EQ(p1 < 1024, c.reserved);
    if (c.reserved) {
        EXPECT_LT(p2, p1); /* the walk goes on downwards */
    }
    close(s1);
    close(s2);
}

INSTANTIATE_TEST_SUITE_P(ReservedPorts, XcredPorts,
                         ::testing::Values(XcredCase{nullptr, nullptr, false}, /* unset: non-privileged */
                                           XcredCase{"N", nullptr, true}, XcredCase{"N", "eauth", false},
                                           XcredCase{"Y", nullptr, false}));

TEST(ListeningSockets, TcpCreateOnASystemPortOrAPlainClientSocket) {
    // A second argument of 1 asks for a listening socket, and port 0 lets the system choose the
    // number.
    int s = TcpCreate_(AF_INET, 1, 0);
    ASSERT_GE(s, 0);
    int listening = 0;
    socklen_t len = sizeof listening;
    getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
    EXPECT_EQ(listening, 1);
    EXPECT_GT(localPort(s), 0);

    /* The same port again: every bind fails. */
    int port = localPort(s);
    tqerrno = 0;
    int again = TcpCreate_(AF_INET, 1, port);
    if (again >= 0) close(again); /* SO_REUSEADDR cannot share a listening port */
    // A failed bind returns -2, which a caller can tell apart from the -1 given for bad arguments
    // further down.
    EXPECT_EQ(again, -2);
    EXPECT_EQ(tqerrno, TQE_SOCK_SYS);
    close(s);

    int c = TcpCreate_(AF_INET, 0, 0);
    ASSERT_GE(c, 0);
    // Preset to the wrong answer, so that a getsockopt call which stores nothing cannot pass the
    // check.
    listening = 1;
    getsockopt(c, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
    EXPECT_EQ(listening, 0);
    close(c);

    for (auto bad : {std::pair{0, 0}, std::pair{AF_UNIX, 1}}) {
        tqerrno = 0;
        EXPECT_EQ(TcpCreate_(bad.first, bad.second, 0), -1);
        EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    }
}

TEST(ListeningSockets, PortRangeTakesTheFirstFreePort) {
    // This listener must stay open until the last range has been tried: it is what makes port p
    // busy.
    int busy = TcpCreate_(AF_INET, 1, 0);
    ASSERT_GE(busy, 0);
    int p = localPort(busy);
    tq_openlog("socktest", nullptr, 1, "LOG_DEBUG");
    tqtest::FdCapture err(2);
    // Low and high are the same busy port, so the range is used up after one attempt and the call
    // fails.
    EXPECT_EQ(createSock2PortRange(AF_INET, (uint16_t)p, (uint16_t)p), -1);
    std::string logged = err.stop();
    std::string range = std::to_string(p) + "-" + std::to_string(p);
    EXPECT_NE(logged.find("createSock2PortRange: All ports in the range <" + range +
                          "> are in use. Set a different port range with TAV_IOWELL_PORT_RANGE in tav.conf."),
              std::string::npos)
        << logged;

    // A range of 0 to 0 means no range at all, so the system chooses.
    int any = createSock2PortRange(AF_INET, 0, 0);
    ASSERT_GE(any, 0);
    EXPECT_GT(localPort(any), 0);
    close(any);
    any = createSock2PortRange(AF_INET, 5001, 5000); /* low above high: any port */
    ASSERT_GE(any, 0);
    close(any);

    /* A range whose first port is busy: the next free one is taken. */
    int next = createSock2PortRange(AF_INET, (uint16_t)p, (uint16_t)(p + 20));
    ASSERT_GE(next, 0);
    EXPECT_GT(localPort(next), p);
    EXPECT_LE(localPort(next), p + 20);
    close(next);
    close(busy);

    tqerrno = 0;
    EXPECT_EQ(createSock2PortRange(AF_UNIX, 1, 2), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST(ListeningSockets, SvrsockRecordKnowsItsPortAndAccepts) {
    tq_svrsock_t *svr = svrsockCreate_(0, 0, nullptr, 5);
    ASSERT_NE(svr, nullptr);
    EXPECT_GT(svr->port, 0);
    EXPECT_EQ(svr->options, 5);
    // The record keeps the port in host order, while the address keeps it in network order. After
    // a bind to port 0 both must hold the number the system gave.
    EXPECT_EQ(ntohs((uint16_t)sockaddr_getport(svr->localAddr)), svr->port);

    sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons((uint16_t)svr->port);
    int c = socket(AF_INET, SOCK_STREAM, 0);
    // One thread is enough: the kernel completes the connection and queues it on the listening
    // socket, so connect returns before accept is called.
    ASSERT_EQ(connect(c, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    int a = svrsockAccept_(svr, 0);
    EXPECT_GE(a, 0);
    close(a);
    close(c);
    svrsockDestroy_(svr);

    sockaddr_storage at;
    memset(&at, 0, sizeof at);
    ASSERT_EQ(sockaddr_pton(&at, "127.0.0.1"), 0);
    // Here a bind address and a backlog are given. The backlog must be kept in the record and the
    // port filled in as before.
    svr = svrsockCreate_(0, 8, &at, 0);
    ASSERT_NE(svr, nullptr);
    EXPECT_GT(svr->port, 0);
    EXPECT_EQ(svr->backlog, 8);
    svrsockDestroy_(svr);

    tqerrno = 0;
    EXPECT_EQ(svrsockAccept_(nullptr, 0), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST(BindRetry, AFixedPortIsOneBind) {
    int busy = TcpCreate_(AF_INET, 1, 0);
    ASSERT_GE(busy, 0);
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    ASSERT_EQ(sockaddr_pton(&ss, "127.0.0.1"), 0);
    sockaddr_setport(&ss, htons((uint16_t)localPort(busy)));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // With a fixed port the address in use is reported straight away and errno is left for the
    // caller. The failed bind leaves the socket unbound, so the same one can be bound to port 0
    // afterwards.
    EXPECT_EQ(Bind_(s, reinterpret_cast<sockaddr *>(&ss), sizeof(sockaddr_in)), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    sockaddr_setport(&ss, 0);
    EXPECT_EQ(Bind_(s, reinterpret_cast<sockaddr *>(&ss), sizeof(sockaddr_in)), 0);
    close(s);
    close(busy);
}

TEST(MsgBuffer, ReadsOneWholeMessage) {
    // A null result is not always an error. An empty body gives null with size 0 and TQE_NO_ERR, a
    // short body gives null but still reports the 9 bytes announced, and a bad header gives size
    // -1. In the first case the bytes "next" follow the message and must not end up in the buffer.
    struct {
        const char *name;
        std::string sent; /* then the writer closes */
        const char *body; /* nullptr: no buffer */
        int size;
        int tqerr; /* -1: not looked at */
    } cases[] = {
        {"header and body", tqtest::header16(3, 1, 5) + "hello" + "next", "hello", 5, -1},
        {"empty body", tqtest::header16(3, 1, 0), nullptr, 0, TQE_NO_ERR},
        {"short body", tqtest::header16(3, 1, 9) + "hello", nullptr, 9, TQE_MSG_SYS},
        {"short header", std::string(7, '\0'), nullptr, -1, TQE_MSG_SYS},
        {"body above 512 MiB", tqtest::header16(3, 1, 600000000), nullptr, -1, TQE_PROTOCOL},
    };
    for (auto &c : cases) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        ASSERT_EQ(write(sv[1], c.sent.data(), c.sent.size()), (ssize_t)c.sent.size());
        // Closing the writing end turns missing bytes into end of file; otherwise the short cases
        // would wait for more data.
        close(sv[1]);
        // Odd starting values show that the call itself sets the size and the error code.
        int size = 1234;
        tqerrno = 99;
        char *got = getMsgBuffer_(sv[0], &size);
        EXPECT_EQ(size, c.size) << c.name;
        if (c.tqerr >= 0) {
            EXPECT_EQ(tqerrno, c.tqerr) << c.name;
        }
        if (c.body) {
            ASSERT_NE(got, nullptr) << c.name;
            EXPECT_EQ(std::string(got, (size_t)size), c.body);
        } else {
            EXPECT_EQ(got, nullptr) << c.name;
        }
        // The buffer belongs to the caller. Freeing null does nothing, so the failing cases need
        // no branch.
        free(got);
        close(sv[0]);
    }
}

TEST(ConnectByName, ReachesTheHostOrNamesTheFailure) {
    tqtest::StandinServer srv;
    srv.serve({tqtest::readBytes(2)});
    srv.start();
    struct timeval tv = {5, 0};
    int s = TcpConnect_("127.0.0.1", htons(srv.port()), &tv);
    ASSERT_GE(s, 0);
    EXPECT_NE(fcntl(s, F_GETFL) & O_NONBLOCK, 0); /* left non-blocking */
    // The socket is non-blocking, so the test waits until it is writable before sending.
    struct pollfd p = {s, POLLOUT, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ASSERT_EQ(write(s, "ok", 2), 2);
    close(s);
    // The server is stopped before its record of received bytes is read.
    srv.stop();
    EXPECT_EQ(srv.received(0), "ok");

    tqerrno = 0;
    EXPECT_EQ(TcpConnect_(nullptr, htons(1), &tv), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);

    // This peer leaves the connection attempt unanswered, so the wait of 0.3 seconds must run out
    // and be reported as a timeout, not as a refused connection.
    tqtest::UnansweredListener peer;
    struct timeval shortWait = {0, 300000};
    tqerrno = 0;
    EXPECT_EQ(TcpConnect_("127.0.0.1", htons(peer.port), &shortWait), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
}

TEST(ListeningSockets, SvrsockTextIsHostAndPort) {
    tq_svrsock_t *svr = svrsockCreate_(0, 0, nullptr, 0);
    ASSERT_NE(svr, nullptr);
    char *text = svrsockToString_(svr);
    ASSERT_NE(text, nullptr);
    std::string t(text);
    free(text);
    // The host part differs between machines, so just the ending is compared: port 40000 must give
    // text that ends in ":40000". The size check before it ensures that some host text is there
    // and keeps the subtraction from wrapping.
    std::string suffix = ":" + std::to_string(svr->port);
    ASSERT_GT(t.size(), suffix.size());
    EXPECT_EQ(t.substr(t.size() - suffix.size()), suffix);
    svrsockDestroy_(svr);
    tqerrno = 0;
    EXPECT_EQ(svrsockToString_(nullptr), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

} // namespace
