/*
 * Tests the helpers that read, write, connect, accept and wait on sockets, using real socket pairs
 * and loopback connections. Where timing matters, a thread plays the peer and is joined before the
 * buffers and descriptors it uses go away. In these tests a read or write gives either the full
 * length or 0, so errno or tqerrno is cleared before the call and tells the reason afterwards.
 * Handlers, timers and signal masks belong to the whole process, and the tests of connect and
 * accept check that the caller's settings are back in place.
 */
#include "base/lib/keplib.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/standin_server.h"

namespace {

// Owns both ends of a local socket pair and closes them at the end. A value of -1 marks an end
// that is not open, which is also the state after a failed socketpair.
struct Pair {
    int a = -1, b = -1;
    explicit Pair(int type = SOCK_STREAM) {
        int sv[2];
        if (socketpair(AF_UNIX, type, 0, sv) == 0) {
            a = sv[0];
            b = sv[1];
        }
    }
    ~Pair() {
        if (a >= 0) close(a);
        if (b >= 0) close(b);
    }
    void closeB() {
        close(b);
        // Without this the destructor would close the number again, and by then it may belong to
        // another descriptor.
        b = -1;
    }
};

TEST(BReadFix, ReadsAcrossPiecesAndReportsEarlyEndOfFile) {
    Pair p;
    std::thread writer([&] {
        for (const char *piece : {"ab", "cde", "f"}) {
            ASSERT_GT(write(p.b, piece, strlen(piece)), 0);
            // The pause lets the reader take up each piece by itself, so one call has to collect
            // 2, 3 and 1 bytes.
            usleep(10000);
        }
    });
    char buf[6];
    EXPECT_EQ(b_read_fix(p.a, buf, 6), 6);
    writer.join();
    EXPECT_EQ(std::string(buf, 6), "abcdef");

    // Three of six bytes and then the end of the stream count as a failure: the result is 0, not
    // 3.
    ASSERT_EQ(write(p.b, "xyz", 3), 3);
    p.closeB();
    errno = 0;
    EXPECT_EQ(b_read_fix(p.a, buf, 6), 0);
    EXPECT_EQ(errno, ECONNRESET);
    // A request for no bytes gives 0 as well, so 0 is a failure only when something was asked for.
    EXPECT_EQ(b_read_fix(p.a, buf, 0), 0);
}

/* Sends n one-byte packets, so that every read returns a single byte, then
 * the rest of total in large packets. */
void feedPackets(int fd, size_t singles, size_t total) {
    // MSG_NOSIGNAL matters when the reader gives up early: send then fails and the thread ends,
    // where SIGPIPE would end the process.
    for (size_t i = 0; i < singles; i++)
        if (send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
    std::vector<char> chunk(60000, 'y');
    for (size_t left = total - singles; left > 0;) {
        size_t n = left < chunk.size() ? left : chunk.size();
        if (send(fd, chunk.data(), n, MSG_NOSIGNAL) != (ssize_t)n) return;
        left -= n;
    }
}

TEST(BReadFix, ReadCallBudgetDependsOnTheLength) {
    // Up to 3072000 bytes, which is 3000 times 1024, a read gets 3000 calls. In the second case
    // these bring in 3000 single bytes and the read fails, while one byte more in length lets the
    // same 3001 small packets through.
    struct {
        size_t len, singles;
        int expect;
    } cases[] = {
        {3000, 3000, 3000},       /* exactly the 3000-call budget */
        {3072000, 3001, 0},       /* the budget of short reads runs out */
        {3072001, 3001, 3072001}, /* long reads may take many more calls */
    };
    for (auto &c : cases) {
        // Sequenced packets keep their boundaries, so a one-byte packet uses up one read call. A
        // stream could hand over many of them at once.
        Pair p(SOCK_SEQPACKET);
        std::thread writer(feedPackets, p.b, c.singles, c.len);
        std::vector<char> buf(c.len);
        errno = 0;
        EXPECT_EQ(b_read_fix(p.a, buf.data(), (unsigned)c.len), c.expect) << c.len;
        if (c.expect == 0) {
            EXPECT_NE(errno, ECONNRESET); /* not an end of file */
        }
        // After a failed read the writer may still be blocked in send. The shutdown wakes it, and
        // without it the join could wait forever.
        shutdown(p.a, SHUT_RDWR);
        writer.join();
    }
}

TEST(BWriteFix, WritesAllOrFailsWithSocketError) {
    // With SIGPIPE ignored, writing to a closed peer returns an error that the helper can report,
    // where the default action would end the process.
    signal(SIGPIPE, SIG_IGN);
    Pair p;
    EXPECT_EQ(b_write_fix(p.a, "hello", 5), 5);
    char buf[5];
    ASSERT_EQ(read(p.b, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    p.closeB();
    tqerrno = 0;
    EXPECT_EQ(b_write_fix(p.a, "hello", 5), 0);
    EXPECT_EQ(tqerrno, TQE_SOCK_SYS);
}

TEST(NbFix, ReadTimesOutOnASilentPeerAndWriteSeesTheLostPeer) {
    // Sets the time limit for nb_read_fix, which is not passed one. The row now points at a string
    // literal and must not be freed.
    genParams_[TAV_IO_TIMEOUT].paramValue = const_cast<char *>("1");
    signal(SIGPIPE, SIG_IGN);
    Pair p;
    io_nonblock_(p.a);
    char buf[8];
    errno = 0;
    EXPECT_EQ(nb_read_fix(p.a, buf, 4), 0);
    EXPECT_EQ(errno, ETIMEDOUT);

    std::thread writer([&] {
        usleep(50000);
        ASSERT_EQ(write(p.b, "ab", 2), 2);
        usleep(50000);
        ASSERT_EQ(write(p.b, "cd", 2), 2);
    });
    // The four bytes arrive in two halves with a pause between them, so the first short read must
    // not end the call.
    EXPECT_EQ(nb_read_fix2(p.a, buf, 4, 5000), 4);
    writer.join();
    EXPECT_EQ(std::string(buf, 4), "abcd");

    EXPECT_EQ(nb_write_fix(p.a, "zz", 2), 2);
    p.closeB();
    tqerrno = 0;
    EXPECT_EQ(nb_write_fix2(p.a, "zz", 2, 1000), 0);
    EXPECT_EQ(tqerrno, TQE_LOSTCON);
}

TEST(NbReadTimeout, PartialDataThenSilenceIsATimeOut) {
    Pair p;
    ASSERT_EQ(write(p.b, "ab", 2), 2);
    char buf[4];
    tqerrno = 0;
    EXPECT_EQ(nb_read_timeout(p.a, buf, 4, 1), 0);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    // The "ab" taken before the time-out is gone: the next read begins with "cdef". After a
    // time-out a caller cannot pick up a message where it stopped.
    ASSERT_EQ(write(p.b, "cdef", 4), 4);
    EXPECT_EQ(nb_read_timeout(p.a, buf, 4, 1), 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    p.closeB();
    errno = 0;
    EXPECT_EQ(nb_read_timeout(p.a, buf, 4, 1), 0);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST(FdSelect, EventWordOnLowAndHighDescriptors) {
    struct rlimit rl;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    // A limit of 1501 allows descriptors up to 1500, which lies above the 1024 that an fd_set
    // normally holds. The soft limit is raised only if the hard limit leaves room.
    if (rl.rlim_cur <= 1500 && rl.rlim_max > 1500) {
        rl.rlim_cur = 1501;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    Pair p;
    int high = dup2(p.a, 1500);
    ASSERT_EQ(high, 1500) << "cannot place a descriptor at 1500";
    for (int fd : {p.a, high}) {
        struct timeval tv = {0, 0};
        // The event word goes in as the events wanted and comes out as those that are ready, so it
        // has to be set again before each call.
        int ev = FD_SELECT_READ;
        EXPECT_EQ(fd_select(fd, &ev, &tv), 0) << fd;
        EXPECT_EQ(ev, 0) << fd;
        ev = FD_SELECT_READ | FD_SELECT_WRITE;
        EXPECT_EQ(fd_select(fd, &ev, &tv), 1) << fd;
        EXPECT_EQ(ev, FD_SELECT_WRITE) << fd;
    }
    ASSERT_EQ(write(p.b, "x", 1), 1);
    p.closeB();
    struct timeval tv = {1, 0};
    int ev = FD_SELECT_READ;
    EXPECT_EQ(fd_select(high, &ev, &tv), 1);
    EXPECT_EQ(ev, FD_SELECT_READ | FD_SELECT_EXCEPT); /* poll reports the hang-up */
    ev = FD_SELECT_READ;
    EXPECT_EQ(rd_select_(p.a, &tv), 1);
    close(high);

    tqerrno = 0;
    EXPECT_EQ(fd_select(p.a, nullptr, &tv), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    tqerrno = 0;
    EXPECT_EQ(fd_select(-1, &ev, &tv), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

// Does nothing but has to be installed: the default action of SIGALRM would end the process, and
// an ignored signal would not interrupt the wait.
void noteSignal(int) {}

TEST(FdSelect, AnInterruptedWaitGoesOn) {
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = noteSignal; /* no SA_RESTART: select sees EINTR */
    sigaction(SIGALRM, &act, nullptr);
    // The alarm comes after 30 ms and the data after 200 ms, so the wait is interrupted well
    // before there is anything to read.
    struct itimerval it = {{0, 0}, {0, 30000}};
    setitimer(ITIMER_REAL, &it, nullptr);
    Pair p;
    std::thread writer([&] {
        usleep(200000);
        ASSERT_EQ(write(p.b, "x", 1), 1);
    });
    struct timeval tv = {10, 0};
    int ev = FD_SELECT_READ;
    EXPECT_EQ(fd_select(p.a, &ev, &tv), 1);
    EXPECT_EQ(ev, FD_SELECT_READ);
    writer.join();
}

TEST(DetectTimeout, ReadyOrTimedOut) {
    Pair p;
    tqerrno = 0;
    EXPECT_EQ(detectTimeout_(p.a, 1), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    ASSERT_EQ(write(p.b, "x", 1), 1);
    // A limit of 0 still succeeds when data is already waiting.
    EXPECT_EQ(detectTimeout_(p.a, 0), 0);
}

TEST(NbConnect, CompletesOrReportsTheFailure) {
    tqtest::StandinServer srv;
    srv.serve({tqtest::waitClose()});
    srv.start();
    sockaddr_storage to = srv.address();
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    EXPECT_EQ(nb_connect(s, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in), 5), 0);
    close(s);
    srv.stop();
    EXPECT_TRUE(srv.errors().empty());

    /* The stand-in's port is closed now: the connect is refused. */
    s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_storage closed = tqtest::closedAddress(SOCK_STREAM);
    EXPECT_EQ(nb_connect(s, reinterpret_cast<sockaddr *>(&closed), sizeof(sockaddr_in), 5), -1);
    close(s);

    tqerrno = 0;
    EXPECT_EQ(nb_connect(-1, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in), 5), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

// Serves as a mark: finding this address installed after the connect shows that the caller's
// handler was put back.
void callerHandler(int) {}

TEST(BConnect, ConnectsAndLeavesTheCallersAlarmInPlace) {
    struct sigaction act, seen;
    memset(&act, 0, sizeof act);
    act.sa_handler = callerHandler;
    sigaction(SIGALRM, &act, nullptr);
    alarm(100);

    tqtest::StandinServer srv;
    srv.serve({tqtest::waitClose()});
    srv.start();
    sockaddr_storage to = srv.address();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(b_connect_(s, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in), 5), 0);
    close(s);
    srv.stop();

    // alarm(0) gives the seconds left and cancels the timer. More than 90 of the 100 means that
    // the connect's own limit of 5 did not replace it.
    EXPECT_GT(alarm(0), 90u);
    sigaction(SIGALRM, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, callerHandler);
}

TEST(BConnect, AnUnansweredConnectTimesOutAndRestoresSignalState) {
    struct sigaction act, seen;
    memset(&act, 0, sizeof act);
    act.sa_handler = callerHandler;
    sigaction(SIGALRM, &act, nullptr);
    struct itimerval none = {{0, 0}, {0, 0}}, after;
    setitimer(ITIMER_REAL, &none, nullptr);
    sigset_t before, now;
    sigemptyset(&before);
    // SIGUSR1 is blocked as a mark, so that a mask that was merely cleared can be told from one
    // that was restored.
    sigaddset(&before, SIGUSR1);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    tqtest::UnansweredListener peer;
    sockaddr_storage to = peer.address();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    errno = 0;
    EXPECT_EQ(b_connect_(s, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in), 1), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    close(s);

    sigaction(SIGALRM, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, callerHandler);
    getitimer(ITIMER_REAL, &after);
    // No timer ran before the call, so one still counting here would be a leftover of the
    // connect's own time limit.
    EXPECT_EQ(after.it_value.tv_sec, 0);
    EXPECT_EQ(after.it_value.tv_usec, 0);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_TRUE(sigismember(&now, SIGUSR1));
    EXPECT_FALSE(sigismember(&now, SIGALRM));
}

TEST(BlockSigs, KeepsTheListedSignalsDeliverable) {
    sigset_t newMask, oldMask, now;
    sigemptyset(&now);
    // Starts from an empty mask, so every signal found blocked below was blocked by blockSigs_.
    sigprocmask(SIG_SETMASK, &now, nullptr);
    ASSERT_EQ(blockSigs_(SIGCHLD, &newMask, &oldMask), 0);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGWINCH})
        EXPECT_TRUE(sigismember(&now, sig)) << sig;
    // SIGCHLD is deliverable because it was passed in, while the others in this list stay so
    // without being asked for.
    for (int sig :
         {SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM})
        EXPECT_FALSE(sigismember(&now, sig)) << sig;
    EXPECT_FALSE(sigismember(&oldMask, SIGUSR1));
    unblocksig(SIGUSR1);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGUSR1));
}

TEST(BAccept, AcceptsAndRestoresTheMask) {
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(l, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(listen(l, 4), 0);
    // The port was left at 0 for the system to choose, so the real one has to be read back before
    // connecting.
    getsockname(l, reinterpret_cast<sockaddr *>(&a), &len);
    int c = socket(AF_INET, SOCK_STREAM, 0);
    // The backlog of the listener completes this connect before anything is accepted, so one
    // thread can play both sides.
    ASSERT_EQ(connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);

    sigset_t empty, now;
    sigemptyset(&empty);
    sigprocmask(SIG_SETMASK, &empty, nullptr);
    sockaddr_storage from;
    socklen_t fromLen = sizeof from;
    int s = b_accept_(l, reinterpret_cast<sockaddr *>(&from), &fromLen);
    EXPECT_GE(s, 0);
    EXPECT_EQ(fromLen, sizeof from); /* the caller's length is left alone */
    EXPECT_EQ(from.ss_family, AF_INET);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGUSR1));
    close(s);
    close(c);
    close(l);
}

} // namespace
