/*
 * Drives the channel table, its entries, their queues and plain reads and writes over real
 * sockets, checking both the returned values and the entries themselves. Several tests set the
 * descriptor limit before chanInit_, which sizes the table from it, and chanRealloc_ then follows
 * a later rise. Channel numbers are indexes into that table and have nothing to do with descriptor
 * numbers. The table belongs to the process and a second chanInit_ leaves it as it is, so tests
 * that expect a given size, or number 0 for the first channel, need a process of their own.
 */
#include "base/lib/keplib.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two connected stream sockets: a is the end handed to the channel layer, b the end the test reads
// and writes directly. Both stay -1 if socketpair fails.
struct Pair {
    int a = -1, b = -1;
    Pair() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0) {
            a = sv[0];
            b = sv[1];
        }
    }
    // Only b is closed here. Closing a channel closes its descriptor, so closing a as well could
    // hit a number that has since been given to something else.
    ~Pair() {
        if (b >= 0) close(b);
    }
};

// F_GETFD only reads a flag, so the probe leaves the descriptor as it was. It fails for a number
// that is not open.
bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// The table is looked up on each call because chanRealloc_ may move it; a pointer kept from before
// a growth could be stale. The number is not range-checked, so ch must lie below
// getChanMaxSize_().
chanData *entry(int ch) {
    chanData *t = nullptr;
    chanData_(&t);
    return t ? &t[ch] : nullptr;
}

// Makes a buffer holding n bytes of fill. pos says how many of them count as already sent (send
// queue) or already received (receive queue). The caller owns the buffer until an enqueue accepts
// it.
Buffer *bufferOf(size_t n, char fill, int pos = 0) {
    Buffer *b = nullptr;
    EXPECT_EQ(chanAllocBuf_(&b, (int)n), 0);
    memset(b->data, fill, n);
    b->len = (unsigned)n;
    b->pos = pos;
    return b;
}

// The queue is a ring and head is only its anchor, so it is not counted: an empty queue has
// head->forw == head and gives 0.
int queueLength(const Buffer *head) {
    int n = 0;
    for (const Buffer *b = head->forw; b != head; b = b->forw)
        n++;
    return n;
}

TEST(ChanTable, SizeIsTheDescriptorLimitCappedAt65535) {
    /* Raise the limit past the cap where the system lets us. */
    for (rlim_t n : {(rlim_t)1048576, (rlim_t)70000}) {
        // Raising the hard limit takes privilege. If both attempts fail, the limit already in
        // force stays and the expected size below follows it.
        struct rlimit rl = {n, n};
        if (setrlimit(RLIMIT_NOFILE, &rl) == 0) break;
    }
    long open = sysconf(_SC_OPEN_MAX);
    // With a limit of 1048576 the table has 65535 entries, numbered 0 to 65534; with a limit of
    // 1024 it has 1024.
    int expect = open > 65535 ? 65535 : (int)open;
    chanData *t = nullptr;
    EXPECT_EQ(chanData_(&t), -1); /* no table yet */
    ASSERT_EQ(chanInit_(), 0);
    EXPECT_EQ(getChanMaxSize_(), expect);
    EXPECT_EQ(chanIndex_(), 0);
    ASSERT_EQ(chanData_(&t), 0);
    // The last entry is checked because it would show a table that was only partly set up as free.
    EXPECT_EQ(t[expect - 1].handle, -1);
    EXPECT_EQ(chanInit_(), 0); /* later calls change nothing */
    EXPECT_EQ(getChanMaxSize_(), expect);
    tqerrno = 0;
    // The size itself is the first number out of range. It and a free entry both give -1 as
    // descriptor, so tqerrno is what tells a bad number apart.
    EXPECT_EQ(chanSock_(expect), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_CHAN);
    EXPECT_EQ(chanSock_(-1), -1);
    EXPECT_EQ(chanSock_(expect - 1), -1); /* free entry: no descriptor */
}

TEST(ChanTable, FreedEntriesAreTakenFirstAndTheTableCanFill) {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    // Only the soft limit is lowered, which needs no privilege and can be undone up to the hard
    // limit.
    rl.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanInit_(), 0);
    ASSERT_EQ(getChanMaxSize_(), 32);

    std::vector<int> socks;
    for (int i = 0; i < 6; i++) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        // Numbers are handed out from 0 upwards whatever the descriptors are.
        EXPECT_EQ(chanOpenSock_(s, CHAN_OPEN_BLOCKING), i);
        socks.push_back(s);
    }
    // Leaves a hole at 3 below the six entries used so far. The next open must fill it rather than
    // take 6, and chanIndex_ stays at 6 because no new entry was used.
    EXPECT_EQ(chanClose_(3), 0);
    EXPECT_FALSE(isOpen(socks[3]));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(chanOpenSock_(s, CHAN_OPEN_BLOCKING), 3);
    EXPECT_EQ(chanIndex_(), 6);
    EXPECT_EQ(chanSock_(3), s);

    /* Fill the rest of the table with one descriptor, then one more. */
    int shared = socket(AF_INET, SOCK_STREAM, 0);
    // One descriptor serves all 26 remaining entries, since a socket for each would run into the
    // limit of 32 open descriptors before the table was full. The table accepts the same
    // descriptor in several entries.
    for (int i = 6; i < 32; i++)
        EXPECT_EQ(chanOpenSock_(shared, CHAN_OPEN_BLOCKING), i);
    tqerrno = 0;
    EXPECT_EQ(chanOpenSock_(shared, CHAN_OPEN_BLOCKING), -1);
    EXPECT_EQ(tqerrno, TQE_NO_CHAN);
    // The refused open must not push the index past the table's size.
    EXPECT_EQ(chanIndex_(), 32);
}

TEST(ChanTable, GrowsWhenTheDescriptorLimitRises) {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rlim_t hard = rl.rlim_max;
    // The soft limit can be raised to 64 below only if the hard limit allows it.
    if (hard < 64) GTEST_SKIP() << "descriptor limit too low";
    rl.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanInit_(), 0);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int ch = chanOpenSock_(s, CHAN_OPEN_BLOCKING);
    // The size is compared with the current limit, so a call without a change succeeds and keeps
    // the 32 entries.
    EXPECT_EQ(chanRealloc_(), 0); /* same limit: nothing to do */
    EXPECT_EQ(getChanMaxSize_(), 32);

    rl.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanRealloc_(), 0);
    EXPECT_EQ(getChanMaxSize_(), 64);
    EXPECT_EQ(chanSock_(ch), s); /* kept across the move */
    // Entry 63 exists only since the growth. It must come up free with handle -1; a merely zeroed
    // entry would name descriptor 0.
    EXPECT_EQ(entry(63)->handle, -1);
    EXPECT_EQ(entry(63)->state, CH_FREE);
    EXPECT_EQ(chanSock_(63), -1);
}

TEST(ChanTable, EveryEntryIsItsOwnAndSurvivesAGrowth) {
    /* The free entries share their storage until written: a write to one
     * is seen there only, and a growth keeps it, wherever it lies. */
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    if (rl.rlim_max < 4096) GTEST_SKIP() << "descriptor limit too low";
    // Makes 2099 the last entry, so the marked entries cover the start, the middle and the very
    // end of the old table.
    rl.rlim_cur = 2100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanInit_(), 0);
    const int marked[] = {1, 1024, 2099}; /* entries in different repeats of the free pattern */
    // chanInactivate_ on a free entry is used here just as a visible write: it changes the state
    // and leaves the handle at -1.
    for (int ch : marked)
        chanInactivate_(ch);
    // Every entry is looked at, not just the marked ones, because a write that reached shared
    // storage would show up in an entry nobody touched.
    for (int ch = 0; ch < 2100; ch++) {
        bool m = ch == 1 || ch == 1024 || ch == 2099;
        ASSERT_EQ(entry(ch)->state, m ? CH_INACTIVE : CH_FREE) << ch;
        ASSERT_EQ(entry(ch)->handle, -1) << ch;
    }
    rl.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanRealloc_(), 0);
    ASSERT_EQ(getChanMaxSize_(), 4096);
    for (int ch = 0; ch < 4096; ch++) {
        bool m = ch == 1 || ch == 1024 || ch == 2099;
        ASSERT_EQ(entry(ch)->state, m ? CH_INACTIVE : CH_FREE) << ch;
        // This holds for the marked entries too: they were free when made inactive, so CH_FREE is
        // what was saved as their earlier state.
        ASSERT_EQ(entry(ch)->prestate, CH_FREE) << ch;
        ASSERT_EQ(entry(ch)->handle, -1) << ch;
    }
}

/* Every way a caller can hand the layer a channel number it never got,
 * probed on a table that has not yet used that far: each must see a free
 * entry (no descriptor), never act on descriptor 0. */
void expectUnusedEntryIsFree(int ch) {
    // ch must be inside the table and not in use. The trace adds its number to failures, as
    // callers run this in a loop.
    SCOPED_TRACE(ch);
    EXPECT_EQ(chanSock_(ch), -1);
    // The error variables are cleared before a call so that a code left by an earlier one cannot
    // satisfy the check. Closing reports through cherrno, setting the mode through tqerrno.
    cherrno = 0;
    EXPECT_EQ(chanClose_(ch), -1);
    EXPECT_EQ(cherrno, CHANE_BADSOCK);
    tqerrno = 0;
    EXPECT_EQ(chanSetMode_(ch, CHAN_MODE_NONBLOCK), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_CHAN);
    // Reads and writes answer a channel without a descriptor with 0, not -1, so a caller cannot
    // tell this from having moved no bytes by the result alone.
    EXPECT_EQ(chanWrite_(ch, "x", 1), 0);
    char c = 0;
    EXPECT_EQ(chanRead_(ch, &c, 1), 0);
    EXPECT_EQ(chanSendDgramExt_(ch, "x", 1, nullptr), -1);
    cherrno = 0;
    // The number is in range, so the code is CHANE_NOTREADY; CHANE_RANGE is kept for numbers
    // outside the table.
    EXPECT_EQ(chanQueueOk_(ch), -1);
    EXPECT_EQ(cherrno, CHANE_NOTREADY);
    EXPECT_EQ(checkChan_(ch), 0);
    EXPECT_EQ(chanNoMsg(ch), 1);
}

TEST(ChanTable, NumbersBeyondWhatWasUsedNameFreeEntries) {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    if (rl.rlim_max < 4096) GTEST_SKIP() << "descriptor limit too low";
    rl.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    /* Descriptor 0 must be something whose closing would show. */
    if (!isOpen(0)) {
        // open returns the lowest unused number, which is 0 here because the check above found it
        // closed.
        ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
    }
    struct stat before;
    ASSERT_EQ(fstat(0, &before), 0);

    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    ASSERT_EQ(chanOpenSock_(p.a, CHAN_OPEN_BLOCKING), 0);
    /* The next unused entry, one on a later page, the page after a probe,
     * entries straddling page ends, the last entry. */
    for (int ch : {1, 2, 85, 86, 170, 171, 2000, 2001, 4095})
        expectUnusedEntryIsFree(ch);
    struct stat after;
    ASSERT_EQ(fstat(0, &after), 0);
    // Comparing device and inode also catches descriptor 0 being closed and then reused by a later
    // open, when fstat alone would still succeed.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);

    /* A high entry used before any lower one; new channels still fill the
     * table from the bottom and skip nothing. */
    chanInactivate_(3000);
    EXPECT_EQ(entry(3000)->state, CH_INACTIVE);
    EXPECT_EQ(entry(3000)->handle, -1);
    int shared = socket(AF_INET, SOCK_STREAM, 0);
    // Starts at 1 because the pair holds channel 0.
    for (int i = 1; i < 200; i++)
        ASSERT_EQ(chanOpenSock_(shared, CHAN_OPEN_BLOCKING), i);
    // The index counts from the entries handed out by opens: writing to entry 3000 must not lift
    // it to 3001, or 200 to 2999 would be skipped.
    EXPECT_EQ(chanIndex_(), 200);
    EXPECT_EQ(chanSock_(199), shared);
    EXPECT_EQ(chanSock_(200), -1);
    close(shared);
}

TEST(ChanTable, AGrowthKeepsUsedEntriesAndLeavesTheRestFree) {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    if (rl.rlim_max < 4096) GTEST_SKIP() << "descriptor limit too low";
    rl.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanInit_(), 0);
    Pair a, b, c;
    ASSERT_EQ(chanOpenSock_(a.a, CHAN_OPEN_BLOCKING), 0);
    ASSERT_EQ(chanOpenSock_(b.a, 0), 1);
    ASSERT_EQ(chanOpenSock_(c.a, CHAN_OPEN_BLOCKING), 2);
    // Changes the last of the 100 old entries, so that a growth which copies one entry too few, or
    // only those below the index, is noticed.
    chanInactivate_(99); /* the old table's last entry */
    // Leaves a hole in the table before it grows; the opens at the end check that the hole is
    // still known afterwards.
    EXPECT_EQ(chanClose_(1), 0);

    rl.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    ASSERT_EQ(chanRealloc_(), 0);
    ASSERT_EQ(getChanMaxSize_(), 4096);
    EXPECT_EQ(chanSock_(0), a.a);
    EXPECT_EQ(chanSock_(1), -1);
    EXPECT_EQ(chanSock_(2), c.a);
    // Entry 3 was in the old table but unused, 100 is the first new one and 4095 the last.
    for (int ch : {3, 100, 170, 4095})
        expectUnusedEntryIsFree(ch);
    EXPECT_EQ(entry(99)->state, CH_INACTIVE);

    /* The closed entry is taken again, then the table grows from the top. */
    Pair d, e;
    // Entry 1 comes first as the freed one. After it the index gives 3, since 0 and 2 are still in
    // use and the inactive entry 99 did not move the index.
    EXPECT_EQ(chanOpenSock_(d.a, CHAN_OPEN_BLOCKING), 1);
    EXPECT_EQ(chanOpenSock_(e.a, CHAN_OPEN_BLOCKING), 3);
    EXPECT_EQ(chanSock_(3), e.a);
    chanCloseAll_();
}

/* Channels opened one after another, past the few a command holds and to
 * the end of the table, each keep their own descriptor wherever the table
 * lies meanwhile, under limits that fit the first few, go past them, or
 * rise before the channels go past them. */
TEST(ChanTable, ChannelsOpenedInTurnKeepTheirDescriptorsToTheEnd) {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    if (rl.rlim_max < 400) GTEST_SKIP() << "descriptor limit too low";
    struct {
        rlim_t first, later; /* the limit at start-up and before the opens */
    } cases[] = {{20, 20}, {33, 33}, {100, 100}, {60, 150}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.first) + " then " + std::to_string(k.later));
        // The child leaves through _exit, so it never returns into the test runner. Its exit code
        // names the step that failed, from 2 for the set-up to 7 for the full table.
        pid_t pid = fork();
        if (pid == 0) {
            /* In a child: the table is made once a process. */
            struct rlimit r = rl;
            r.rlim_cur = k.first;
            if (setrlimit(RLIMIT_NOFILE, &r) != 0 || chanInit_() != 0) _exit(2);
            r.rlim_cur = k.later;
            if (setrlimit(RLIMIT_NOFILE, &r) != 0 || chanRealloc_() != 0) _exit(3);
            if (getChanMaxSize_() != (int)k.later) _exit(4);
            /* Distinct numbers for every entry, whatever their descriptors. */
            std::vector<int> socks;
            for (int i = 0; i < (int)k.later; i++) {
                // The last 12 entries get made-up numbers, as sockets would run out before the
                // table does. With a limit of 20, entries 0 to 7 hold sockets and 8 to 19 hold
                // 1008 to 1019.
                int s = i < (int)k.later - 12 ? socket(AF_INET, SOCK_STREAM, 0) : 1000 + i;
                if (chanOpenSock_(s, CHAN_OPEN_BLOCKING) != i) _exit(5);
                socks.push_back(s);
                // All earlier entries are checked again after each open, so a move of the table
                // that loses one is caught at the open that caused it.
                for (int j = 0; j <= i; j++)
                    if (chanSock_(j) != socks[j]) _exit(6);
            }
            if (chanOpenSock_(socks[0], CHAN_OPEN_BLOCKING) != -1 || tqerrno != TQE_NO_CHAN) _exit(7);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Tells a child that was killed by a signal from one that reached an _exit.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(ChanEntries, OpenSockModesAndQueues) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    int ch = chanOpenSock_(p.a, CHAN_OPEN_BLOCKING);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(entry(ch)->state, CH_CONN);
    // The type is CH_TYPE_TCP although the descriptor is a local socket pair.
    EXPECT_EQ(entry(ch)->type, CH_TYPE_TCP);
    // A blocking channel gets no queues; a null pointer here is what marks it as having none.
    EXPECT_EQ(entry(ch)->send, nullptr);
    EXPECT_EQ(entry(ch)->recv, nullptr);
    EXPECT_EQ(fcntl(p.a, F_GETFL) & O_NONBLOCK, 0);

    /* Switching to non-blocking makes the queues; back to blocking keeps them. */
    ASSERT_EQ(chanSetMode_(ch, CHAN_MODE_NONBLOCK), 0);
    EXPECT_NE(fcntl(p.a, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_NE(entry(ch)->send, nullptr);
    ASSERT_NE(entry(ch)->recv, nullptr);
    EXPECT_EQ(queueLength(entry(ch)->send), 0);
    ASSERT_EQ(chanSetMode_(ch, CHAN_MODE_BLOCK), 0);
    EXPECT_EQ(fcntl(p.a, F_GETFL) & O_NONBLOCK, 0);
    // The queue survives the switch back, so anything still waiting in it would not be lost.
    EXPECT_NE(entry(ch)->send, nullptr);
    EXPECT_EQ(chanClose_(ch), 0);
    EXPECT_EQ(entry(ch)->state, CH_FREE);
    EXPECT_EQ(entry(ch)->handle, -1);
    tqerrno = 0;
    EXPECT_EQ(chanSetMode_(ch, CHAN_MODE_BLOCK), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_CHAN);

    // A TCP socket is needed from here on, because TCP_NODELAY does not apply to the local pair
    // above.
    int t = socket(AF_INET, SOCK_STREAM, 0);
    ch = chanOpenSock_(t, CHAN_OPEN_NONBLOCK);
    ASSERT_GE(ch, 0);
    EXPECT_NE(fcntl(t, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(entry(ch)->send, nullptr);
    ASSERT_EQ(chanSetMode_(ch, CHAN_MODE_NODELAY), 0);
    // Starts at 0 so that a getsockopt that fails cannot pass for the option being set.
    int on = 0;
    socklen_t len = sizeof on;
    getsockopt(t, IPPROTO_TCP, TCP_NODELAY, &on, &len);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(chanClose_(ch), 0);
}

TEST(ChanEntries, CloseErrorsAndCloseAll) {
    ASSERT_EQ(chanInit_(), 0);
    tqerrno = 0;
    // A number outside the table is an internal error in tqerrno, while a free entry inside it, as
    // below, is a bad socket in cherrno.
    EXPECT_EQ(chanClose_(-1), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    EXPECT_EQ(chanClose_(getChanMaxSize_()), -1);
    cherrno = 0;
    EXPECT_EQ(chanClose_(0), -1); /* free: no descriptor */
    EXPECT_EQ(cherrno, CHANE_BADSOCK);

    int none = -1;
    // -1 means already closed and counts as success, so closing twice through the same variable is
    // harmless: the first close sets it to -1. Only a null pointer is refused.
    EXPECT_EQ(chanClose2_(&none), 0);
    EXPECT_EQ(chanClose2_(nullptr), -1);
    Pair p;
    int ch = chanOpenSock_(p.a, 0);
    EXPECT_EQ(chanClose2_(&ch), 0);
    EXPECT_EQ(ch, -1);

    std::vector<int> socks;
    for (int i = 0; i < 3; i++) {
        socks.push_back(socket(AF_INET, SOCK_STREAM, 0));
        ASSERT_GE(chanOpenSock_(socks.back(), 0), 0);
    }
    int keep = chanOpenSock_(socket(AF_INET, SOCK_STREAM, 0), 0);
    // The argument is a channel number, not a descriptor.
    chanCloseAllBut_(keep);
    for (int s : socks)
        EXPECT_FALSE(isOpen(s));
    EXPECT_EQ(entry(keep)->state, CH_CONN);
    chanCloseAll_();
    EXPECT_EQ(entry(keep)->state, CH_FREE);
}

TEST(ChanEntries, CheckQueueOkAndInactiveChannels) {
    ASSERT_EQ(chanInit_(), 0);
    cherrno = 0;
    EXPECT_EQ(chanQueueOk_(-1), -1);
    EXPECT_EQ(cherrno, CHANE_RANGE);
    EXPECT_EQ(chanQueueOk_(0), -1);
    EXPECT_EQ(cherrno, CHANE_NOTREADY);
    // Being free is no fault to checkChan_, whereas chanQueueOk_ refuses the same channel just
    // above.
    EXPECT_EQ(checkChan_(0), 0); /* a free channel */
    tqerrno = 0;
    EXPECT_EQ(checkChan_(-2), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);

    Pair p;
    int ch = chanOpenSock_(p.a, 0);
    EXPECT_EQ(chanQueueOk_(ch), 0);
    EXPECT_EQ(checkChan_(ch), 0);
    chanInactivate_(ch);
    EXPECT_EQ(entry(ch)->state, CH_INACTIVE);
    EXPECT_EQ(entry(ch)->prestate, CH_CONN);
    // If the second call saved the state again, prestate would become CH_INACTIVE and
    // chanActivate_ could not bring back CH_CONN.
    chanInactivate_(ch); /* already inactive: prestate is kept */
    EXPECT_EQ(entry(ch)->prestate, CH_CONN);
    chanActivate_(ch);
    EXPECT_EQ(entry(ch)->state, CH_CONN);

    /* A descriptor closed behind the channel's back. */
    close(p.a);
    cherrno = 0;
    // The entry still says CH_CONN, so the failure can only come from testing the descriptor
    // itself.
    EXPECT_EQ(checkChan_(ch), -1);
    EXPECT_EQ(cherrno, CHANE_BADSOCK);
}

TEST(ChanEntries, IllegalChannelsAreFreedWithoutClosingTheirDescriptor) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p, q;
    int good = chanOpenSock_(p.a, 0);
    int stale = chanOpenSock_(q.a, 0);
    // The list holds the descriptors that are legal. The entry for q.a is freed because its
    // descriptor is not in it.
    int open[] = {p.a};
    clean_illchannels(open, 1, "test");
    EXPECT_EQ(entry(good)->state, CH_CONN);
    EXPECT_EQ(entry(stale)->state, CH_FREE);
    EXPECT_EQ(entry(stale)->flag, 0);
    EXPECT_TRUE(isOpen(q.a));
    // The channel was freed without closing q.a, and Pair leaves its a end open, so the test has
    // to close it.
    close(q.a);
    clean_illchannels(nullptr, 1, "test"); /* refused: nothing changes */
    clean_illchannels(open, 0, "test");
    EXPECT_EQ(entry(good)->state, CH_CONN);
}

TEST(ChanBuffers, StashedBuffersAreLeftToTheirHolder) {
    Buffer *b = bufferOf(16, 'a');
    EXPECT_EQ(b->forw, b);
    EXPECT_EQ(b->back, b);
    // While stashed is set, chanFreeBuf_ reports success but leaves the buffer alone;
    // chanFreeStashedBuf_ is the call that gives it back.
    b->stashed = 1;
    EXPECT_EQ(chanFreeBuf_(b), 0);
    EXPECT_EQ(b->data[0], 'a'); /* still there */
    EXPECT_EQ(chanFreeStashedBuf_(b), 0);
    EXPECT_EQ(chanFreeStashedBuf_(nullptr), -1);
    EXPECT_EQ(chanFreeBuf_(nullptr), 0);
    EXPECT_EQ(chanAllocBuf_(nullptr, 4), -1);

    Buffer *z = nullptr;
    ASSERT_EQ(chanAllocBuf_(&z, 8), 0);
    // Allocation reserves and zeroes the data but leaves len at 0. Whoever fills the buffer must
    // set len, as bufferOf does.
    EXPECT_EQ(z->len, 0u);
    EXPECT_EQ(std::string(z->data, 8), std::string(8, '\0'));
    chanFreeBuf_(z);
}

TEST(ChanQueues, SendBuffersMergeBelowTheLimit) {
    ASSERT_EQ(chanInit_(), 0);
    struct {
        // The limit applies to the sum: 2096152 + 1000 is 2097152 and still merges, while 2096153
        // + 1000 is 2097153 and makes a second buffer unless always is set.
        size_t queued, added;
        int always;
        int expectBuffers;
        unsigned expectLastLen;
    } cases[] = {
        {2096152, 1000, 0, 1, 2097152}, /* exactly 2 MiB: merged */
        {2096153, 1000, 0, 2, 1000},    /* one byte more: queued on its own */
        {2096153, 1000, 1, 1, 2097153}, /* merge-always */
    };
    for (auto &c : cases) {
        Pair p;
        int ch = chanOpenSock_(p.a, 0);
        ASSERT_GE(ch, 0);
        ASSERT_EQ(chanEnqueue2_(ch, bufferOf(c.queued, 'q')), 0); /* empty queue: taken as it is */
        ASSERT_EQ(chanEnqueue3_(ch, bufferOf(c.added, 'n'), c.always), 0);
        Buffer *head = entry(ch)->send;
        EXPECT_EQ(queueLength(head), c.expectBuffers) << c.queued;
        EXPECT_EQ(head->back->len, c.expectLastLen) << c.queued;
        // The last byte must come from the added buffer, which shows that merged data goes behind
        // what was queued.
        EXPECT_EQ(head->back->data[head->back->len - 1], 'n');
        chanClose_(ch);
    }
    cherrno = 0;
    Buffer *b = bufferOf(4, 'x');
    // A refused enqueue leaves the buffer with the caller, which is why it is freed below.
    EXPECT_EQ(chanEnqueue_(0, b), -1); /* free channel */
    EXPECT_EQ(cherrno, CHANE_NOTREADY);
    chanFreeBuf_(b);
}

TEST(ChanQueues, FlushWritesTheRestOfEachBuffer) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    int ch = chanOpenSock_(p.a, 0);
    // Length 6 with pos 4 leaves two bytes to send. The x bytes stand for the part already sent
    // and must not reach the peer.
    Buffer *first = bufferOf(6, 'a', 4); /* four bytes already sent */
    memcpy(first->data, "xxxxab", 6);
    ASSERT_EQ(chanEnqueue_(ch, first), 0);
    Buffer *second = bufferOf(3, 'c');
    ASSERT_EQ(chanEnqueue_(ch, second), 0);
    ASSERT_EQ(chanFlush_(ch), 0);
    EXPECT_EQ(queueLength(entry(ch)->send), 0);
    char got[8];
    // Two bytes from the first buffer and three from the second make 5. The array has room for 8,
    // so bytes sent again would show in the count.
    ASSERT_EQ(read(p.b, got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "abccc");
    chanClose_(ch);
}

TEST(ChanQueues, DequeueHandsOutOnlyCompleteMessages) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    int ch = chanOpenSock_(p.a, 0);
    EXPECT_EQ(chanNoMsg(ch), 1);
    Buffer *out = nullptr;
    cherrno = 0;
    EXPECT_EQ(chanDequeue_(ch, &out), -1);
    EXPECT_EQ(cherrno, CHANE_NOMSG);

    Buffer *partial = bufferOf(10, 'p', 4);
    // Put straight into the receive queue to stand for a message of which 4 of 10 bytes have
    // arrived.
    enqueueTail_(partial, entry(ch)->recv);
    EXPECT_EQ(chanNoMsg(ch), 1);
    EXPECT_EQ(chanDequeue_(ch, &out), -1);
    // A message is complete when pos reaches len; only then does chanNoMsg turn to 0 and
    // chanDequeue_ hand it out.
    partial->pos = 10;
    EXPECT_EQ(chanNoMsg(ch), 0);
    ASSERT_EQ(chanDequeue_(ch, &out), 0);
    // The queued buffer itself is handed over, not a copy, and it is then the caller's to free.
    EXPECT_EQ(out, partial);
    EXPECT_EQ(queueLength(entry(ch)->recv), 0);
    chanFreeBuf_(out);
    chanClose_(ch);
}

TEST(ChanIo, ReadAndWriteGoThroughTheChannelsDescriptor) {
    ASSERT_EQ(chanInit_(), 0);
    Pair p;
    int ch = chanOpenSock_(p.a, CHAN_OPEN_BLOCKING);
    EXPECT_EQ(chanWrite_(ch, "ping", 4), 4);
    char got[4];
    ASSERT_EQ(read(p.b, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
    ASSERT_EQ(write(p.b, "pong", 4), 4);
    EXPECT_EQ(chanRead_(ch, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "pong");
    // A number outside the table also reads as 0 bytes rather than -1.
    EXPECT_EQ(chanRead_(-1, got, 4), 0);
    chanClose_(ch);
}

} // namespace
