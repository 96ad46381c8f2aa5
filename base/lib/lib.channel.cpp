/* The channel table, message buffers and their queues. */
#include "base/lib/lib.channel.h"
#include "base/vuk/vukout.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/lib/lib.channel.int.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.sock.h"

// Keeps sockets as numbered entries of one process-wide table, where an entry can own two circular
// buffer lists, one to send and one received, plus a read-ahead. chanInit_ sets the table up,
// chanNewEntry_ picks a slot, chanOpenSock_ fills it, and chanClose_ releases what it holds.
// Outgoing buffers pass from chanEnqueue_ or its merging variants to chanFlush_, and finished
// incoming ones leave through chanDequeue_. Channel numbers from callers mostly go through
// chanEntry_, which prepares an entry before it is read. Failures come back as return values,
// often with the reason in cherrno or tqerrno.
int cherrno = 0;

// NULL until chanInit_ has run, then the start of zeroTable. Pointers to entries stay valid when
// the limit grows, because the storage is never moved.
chanData *channels = NULL;
int chanMaxSize = 0;
int chanAllocSize = 0;
// One past the highest entry handed out so far. Closing a channel does not lower it, so loops up
// to it also meet free entries and must test for them.
int chanIndex = 0;
// Descriptors recorded for duplicated accepts, with -1 in an empty slot. The list is made on
// demand by chanAcceptDups_ and has chanMaxSize slots, so chanRealloc_ must grow it together with
// that number.
int *fds = NULL;
int acceptdup = 0;
int useEPoll = 0;
int ePfd = -1;
int udpDaemonMode = 0;

namespace {
/* Read-aheads by channel number, grown as channels are used; most channels
 * never have one. */
struct chanReadAhead **readAheads = NULL;
int readAheadSlots = 0;

// This is also the length of zeroTable, so no table size may exceed it; openMax applies the cap.
constexpr int kMaxChannels = 65535;
constexpr int kDefaultChannels = 256;
constexpr unsigned int kMergeLimit = 2097153; /* merged send buffers stay below this */

/* The descriptor limit, as sysconf(_SC_OPEN_MAX) gives it (the soft limit;
 * no limit reads as -1), read without the code of sysconf. */
int openMax() {
    struct rlimit rl;
    // An unlimited setting turns into -1 in the cast and so gives 256 entries on the next line,
    // while a limit of 1048576 is cut to 65535.
    long n = getrlimit(RLIMIT_NOFILE, &rl) == 0 ? (long)rl.rlim_cur : sysconf(_SC_OPEN_MAX);
    if (n <= 0) return kDefaultChannels;
    return n > kMaxChannels ? kMaxChannels : (int)n;
}

// The queue pointers are overwritten, not freed, so the entry must no longer own any queues. The
// type, flag and prestate fields keep their values.
void resetEntry(chanData *c) {
    c->handle = -1;
    c->state = CH_FREE;
    c->send = NULL;
    c->recv = NULL;
    c->chanerr = 0;
    c->revents2 = 0;
}

/* A channel's socket is registered under the channel number, so that an
 * event names its channel without a search of the table. */
void epollCtl(int op, int chfd, int s, unsigned int events, const char *what) {
    if (!useEPoll || ePfd < 0) return;
    struct epoll_event ev;
    memset(&ev, 0, sizeof ev);
    ev.events = events;
    ev.data.fd = chfd;
    // A failure is only logged. Callers go on as if the registration had worked.
    if (epoll_ctl(ePfd, op, s, &ev) < 0) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", what, "epoll_ctl");
}

// The head is a list node without data of its own, so only the nodes after it have their data
// freed. The walk ends when it comes round to the head again, and a NULL head is accepted because
// blocking channels may have no queues.
void freeQueue(Buffer *head) {
    if (!head) return;
    Buffer *b = head->forw;
    while (b != head) {
        Buffer *next = b->forw;
        free(b->data);
        free(b);
        b = next;
    }
    free(head);
}

// Queues that already exist are kept, so repeating the call does no harm. If an allocation fails
// both are released, which leaves a channel with two queues or none.
bool makeQueues(chanData *c) {
    if (!c->send) c->send = newBuf();
    if (!c->recv) c->recv = newBuf();
    if (c->send && c->recv) return true;
    freeQueue(c->send);
    freeQueue(c->recv);
    c->send = c->recv = NULL;
    return false;
}
} // namespace

// The entry returned still has handle -1, so it is not reserved: a second call before the caller
// stores a handle gives the same number. With 0, 1 and 2 in use and 1 then closed, the next call
// returns 1.
int chanNewEntry_(void) {
    /* A channel made before start-up still gets a table rather than a crash. */
    if (!channels && chanInit_() < 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    /* The lowest free entry: a process holds a handful of channels. */
    int n;
    for (n = 0; n < chanIndex; n++)
        if (channels[n].handle == -1) break;
    if (n == chanIndex) chanIndex++;
    // The index was already raised above, so it is put back to the table size before failing.
    // Otherwise loops bounded by it would run past the end.
    if (n >= chanMaxSize) {
        chanIndex = chanMaxSize;
        tqerrno = TQE_NO_CHAN;
        return -1;
    }
    chanEntry_(n); /* a new high entry is set up before it is written */
    resetEntry(&channels[n]);
    // Bytes left from an earlier socket under this number must not be delivered as data of the new
    // one.
    chanDropReadAhead_(n);
    return n;
}

// Creates the read-ahead on first request and returns the same one afterwards. It stays owned by
// the channel number, and NULL means a bad or closed channel, a type other than TCP or local, or
// no memory.
struct chanReadAhead *chanReadAhead_(int chfd) {
    if (!chanEntry_(chfd) || channels[chfd].handle < 0) return NULL;
    if (channels[chfd].type != CH_TYPE_TCP && channels[chfd].type != CH_TYPE_LOCAL) return NULL;
    if (chfd < readAheadSlots && readAheads[chfd]) return readAheads[chfd];
    if (chfd >= readAheadSlots) {
        // Sixteen slots are added so that nearby channels need no further growth. A first request
        // for channel 5 gives 21 slots, numbers 0 to 20.
        int slots = chfd + 16;
        struct chanReadAhead **grown =
            static_cast<struct chanReadAhead **>(realloc(readAheads, (size_t)slots * sizeof *grown));
        if (!grown) return NULL;
        // realloc leaves the added part undefined, and a NULL slot is what marks a channel without
        // a read-ahead.
        memset(grown + readAheadSlots, 0, (size_t)(slots - readAheadSlots) * sizeof *grown);
        readAheads = grown;
        readAheadSlots = slots;
    }
    struct chanReadAhead *ra = static_cast<struct chanReadAhead *>(calloc(1, sizeof *ra));
    if (!ra) return NULL;
    ra->data = static_cast<char *>(malloc(CHAN_READ_AHEAD_SIZE));
    if (!ra->data) {
        free(ra);
        return NULL;
    }
    ra->cap = CHAN_READ_AHEAD_SIZE;
    readAheads[chfd] = ra;
    return ra;
}

// Unread bytes lie between start and end. With start 10 and end 30, a request for 8 moves start to
// 18, while a request for 50 returns 20 bytes and sets both back to 0, freeing the whole buffer
// for reuse.
int chanTakeBuffered_(int chfd, char *buf, int len) {
    if (chfd < 0 || chfd >= readAheadSlots || !readAheads[chfd] || len <= 0) return 0;
    struct chanReadAhead *ra = readAheads[chfd];
    int n = ra->end - ra->start;
    if (n > len) n = len;
    if (n <= 0) return 0;
    memcpy(buf, ra->data + ra->start, (size_t)n);
    ra->start += n;
    if (ra->start == ra->end) ra->start = ra->end = 0;
    return n;
}

void chanDropReadAhead_(int chfd) {
    if (chfd < 0 || chfd >= readAheadSlots || !readAheads[chfd]) return;
    free(readAheads[chfd]->data);
    free(readAheads[chfd]);
    readAheads[chfd] = NULL;
}

void chanEpollAdd_(int chfd, int s, unsigned int events, const char *what) {
    epollCtl(EPOLL_CTL_ADD, chfd, s, events, what);
}
void chanEpollMod_(int chfd, int s, unsigned int events, const char *what) {
    epollCtl(EPOLL_CTL_MOD, chfd, s, events, what);
}
// The number is used unchecked, so the caller must already know that the entry is valid and
// prepared.
int chanMakeQueues_(int chfd) {
    return makeQueues(&channels[chfd]) ? 0 : -1;
}

namespace {

/* The table is sized by the descriptor limit (tens of thousands of entries)
 * and every entry must read as free, but a process uses a handful.  It is
 * zero storage of the program's own, as large as the largest table, which
 * the system only makes real page by page as it is written (no call maps
 * it), and its entries are made free (handle -1) only up to a mark that
 * grows with use: chanNewEntry_ hands out entries below chanIndex, and a
 * reader given a higher number moves the mark first.  An entry beyond the
 * mark must never be read as it stands, or a bogus channel number would
 * find descriptor 0 in it.  A raised limit only moves the end: the entries
 * stay where they are. */
alignas(4096) chanData zeroTable[kMaxChannels];
struct Table {
    chanData *entries = NULL;
    int prepared = 0; /* entries [0, prepared) are set up */
};
Table table;

chanData freeEntry() {
    chanData e;
    memset(&e, 0, sizeof e);
    e.handle = -1;
    return e;
}

/* Moves the mark past entry n, to the end of the page that holds it: the
 * page is made real by the first write anyway. */
void prepareThrough(int n) {
    if (n < table.prepared) return;
    long pageSize = sysconf(_SC_PAGESIZE);
    size_t page = pageSize > 0 ? (size_t)pageSize : 4096;
    // Rounds the byte end of entry n up to a page and counts the entries that fit completely. If
    // an entry took 64 bytes and a page 4096, n = 70 would need 4544 bytes, rounded to 8192, and
    // 128 entries would be prepared.
    size_t end = ((size_t)(n + 1) * sizeof(chanData) + page - 1) / page * page / sizeof(chanData);
    // The page may reach past the current table size. Stopping there leaves later entries for a
    // call made after chanRealloc_ has raised it.
    int upto = end > (size_t)chanMaxSize ? chanMaxSize : (int)end;
    const chanData e = freeEntry();
    for (int i = table.prepared; i < upto; i++)
        table.entries[i] = e;
    table.prepared = upto;
}

} // namespace

// True means only that the number is in range and its entry can be read. The entry may still be
// free, so callers that need an open channel test handle or state as well.
bool chanEntry_(int chfd) {
    if (chfd < 0 || chfd >= chanMaxSize || !channels) return false;
    if (chfd >= table.prepared) prepareThrough(chfd);
    return true;
}

// Writes all entries not yet prepared, which makes their pages real. Use it only where a caller
// may index the table freely.
chanData *chanWholeTable_(void) {
    if (channels && chanMaxSize > 0) prepareThrough(chanMaxSize - 1);
    return channels;
}

int chanInit_(void) {
    if (channels) return 0;
    int size = openMax();
    table = Table{zeroTable, 0};
    channels = zeroTable;
    chanMaxSize = chanAllocSize = size;
    chanIndex = 0;
    return 0;
}

// The table only grows. A lowered limit changes nothing, so channel numbers already handed out
// remain in range.
int chanRealloc_(void) {
    int size = openMax();
    if (size <= chanMaxSize) return 0;
    /* The storage holds the largest table: the entries past the old end
     * are untouched zero storage beyond the same mark. */
    if (fds) {
        // The list is grown before the sizes change, so a failed allocation leaves the table and
        // the list at their old, matching length.
        int *f = static_cast<int *>(realloc(fds, (size_t)size * sizeof(int)));
        if (!f) return -1;
        fds = f;
        for (int i = chanMaxSize; i < size; i++)
            fds[i] = -1;
    }
    chanMaxSize = chanAllocSize = size;
    return 0;
}

/* Only a server that accepts with duplication uses the list, and filling
 * one slot per possible channel would cost every command its pages. */
int *chanAcceptDups_(void) {
    // An existing list is returned as it is. NULL comes back when the table has no size yet or
    // memory runs out.
    if (fds || chanMaxSize <= 0) return fds;
    int *f = static_cast<int *>(malloc((size_t)chanMaxSize * sizeof(int)));
    if (!f) return NULL;
    for (int i = 0; i < chanMaxSize; i++)
        f[i] = -1;
    return fds = f;
}

int getChanMaxSize_(void) {
    return chanMaxSize;
}
int chanIndex_(void) {
    return chanIndex;
}

// The caller gets the live table, not a copy, so changes made through the pointer act on the
// channels themselves.
int chanData_(chanData **table) {
    if (!channels) return -1;
    /* The caller may look at any entry. */
    chanData *whole = chanWholeTable_();
    if (table) *table = whole;
    return 0;
}

// A free entry gives -1 as well, but without setting tqerrno. Only a number out of range sets it.
int chanSock_(int chfd) {
    if (!chanEntry_(chfd)) {
        tqerrno = TQE_BAD_CHAN;
        return -1;
    }
    return channels[chfd].handle;
}

int checkChan_(int chfd) {
    if (!chanEntry_(chfd)) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chfd];
    if (c->state == CH_FREE || c->state == CH_INACTIVE) return 0;
    int err = 0;
    socklen_t len = sizeof err;
    // Only the success of the call matters: it fails when the handle is no longer an open socket.
    // A pending socket error fetched into err does not count as bad, and fetching it clears it on
    // the socket.
    if (getsockopt(c->handle, SOL_SOCKET, SO_ERROR, &err, &len) == 0) return 0;
    if (logclass & LC_COMM)
        tq_syslog(LOG_DEBUG, "%s: Channel (%d) has bad socket (%d) errno (%d).", "checkChan_", chfd,
                  c->handle, errno);
    cherrno = CHANE_BADSOCK;
    return -1;
}

// Only free and not yet connected channels are refused. A channel can pass and still have no
// queues, which is why the enqueue functions test the send pointer too.
int chanQueueOk_(int chfd) {
    if (!chanEntry_(chfd)) {
        cherrno = CHANE_RANGE;
        return -1;
    }
    if (channels[chfd].state == CH_FREE || channels[chfd].state == CH_PRECONN) {
        cherrno = CHANE_NOTREADY;
        return -1;
    }
    return 0;
}

// Storing the handle is what takes the entry out of the free ones, and chanClose_ will later close
// that socket. Queues are made unless CHAN_OPEN_BLOCKING is given.
int chanOpenSock_(int s, int options) {
    int ch = chanNewEntry_();
    if (ch < 0) return -1;
    chanData *c = &channels[ch];
    if ((options & CHAN_OPEN_NONBLOCK) && io_nonblock_(s) < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    c->type = CH_TYPE_TCP;
    c->handle = s;
    c->state = CH_CONN;
    if (!(options & CHAN_OPEN_BLOCKING) && !makeQueues(c)) {
        close(s);
        c->state = CH_DISC;
        // chanNewEntry_ looks at the handle and not at the state, so this makes the slot available
        // again.
        c->handle = -1;
        tqerrno = TQE_MALLOC;
        return -1;
    }
    return ch;
}

// The socket is registered only after the channel is complete. If the registration fails, the
// channel number is still returned.
int chanOpenSock2_(int s, int options, unsigned int epollEvents) {
    int ch = chanOpenSock_(s, options);
    if (ch >= 0) epollCtl(EPOLL_CTL_ADD, ch, s, epollEvents, "epoll_add_");
    return ch;
}

// The modes are applied in a fixed order and the first failure ends the call, leaving earlier
// changes in place. With both the nonblocking and blocking bits set, the socket ends up blocking
// but has queues.
int chanSetMode_(int chfd, int mode) {
    if (!chanEntry_(chfd) || channels[chfd].state == CH_FREE || channels[chfd].handle < 0) {
        tqerrno = TQE_BAD_CHAN;
        return -1;
    }
    chanData *c = &channels[chfd];
    if (mode & CHAN_MODE_NONBLOCK) {
        if (io_nonblock_(c->handle) < 0) {
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
        if (!makeQueues(c)) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
    }
    if ((mode & CHAN_MODE_BLOCK) && io_block_(c->handle) < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (mode & CHAN_MODE_NODELAY) {
        int on = 1;
        if (setsockopt(c->handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0) {
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
    }
    return 0;
}

void chanActivate_(int chfd) {
    if (!chanEntry_(chfd) || channels[chfd].state != CH_INACTIVE) return;
    channels[chfd].state = channels[chfd].prestate;
    // Only input is watched after reactivation; chanEnqueue_ and chanEnqueue3_ ask for output
    // events again when they are next used.
    epollCtl(EPOLL_CTL_ADD, chfd, channels[chfd].handle, EPOLLIN, "epoll_add_");
}

void chanInactivate_(int chfd) {
    // A second call must stop here, or it would save CH_INACTIVE as the earlier state and
    // chanActivate_ could not bring the real one back.
    if (!chanEntry_(chfd) || channels[chfd].state == CH_INACTIVE) return;
    channels[chfd].prestate = channels[chfd].state;
    channels[chfd].state = CH_INACTIVE;
    epoll_del(channels[chfd].handle, chfd);
}

int chanClose_(int chfd) {
    if (!chanEntry_(chfd)) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    if (logclass & LC_COMM) dump_channel(chfd, LOG_DEBUG, "chanClose_");
    chanData *c = &channels[chfd];
    if (c->handle < 0) {
        cherrno = CHANE_BADSOCK;
        return -1;
    }
    // With this flag the descriptor, its epoll registration and its slot in fds are left alone;
    // only the channel's memory and entry are released.
    if (!(c->flag & CHAN_FLAG_NOCLOSE)) {
        if (acceptdup && fds)
            for (int i = 0; i < chanMaxSize; i++)
                if (fds[i] == c->handle) {
                    fds[i] = -1;
                    break;
                }
        // This has to come before close, because epoll_ctl needs a descriptor that is still open.
        epoll_del(c->handle, chfd);
        close(c->handle);
    }
    // Anything still queued is discarded, so a caller that wants it sent must run chanFlush_
    // first.
    freeQueue(c->send);
    freeQueue(c->recv);
    chanDropReadAhead_(chfd);
    c->send = c->recv = NULL;
    c->state = CH_FREE;
    c->handle = -1;
    c->revents2 = 0;
    // The slot will be reused and resetEntry does not clear flags, so a leftover CHAN_FLAG_NOCLOSE
    // would keep the next socket from being closed.
    c->flag = 0;
    return 0;
}

// A value of -1 counts as already closed and succeeds. The caller's variable is set to -1 only
// after a successful close, so repeating the call is harmless.
int chanClose2_(int *chfd) {
    if (!chfd) return -1;
    if (*chfd == -1) return 0;
    int rc = chanClose_(*chfd);
    if (rc == 0) *chfd = -1;
    return rc;
}

void chanCloseAll_(void) {
    for (int i = 0; i < chanIndex; i++)
        if (channels[i].state != CH_FREE) chanClose_(i);
    /* The load information client's channels are among those closed. */
    for (int &c : vukchans_)
        c = -1;
}

// Unlike chanCloseAll_, this leaves vukchans_ untouched. A number that matches no entry, such as
// -1, closes every channel in use.
void chanCloseAllBut_(int chfd) {
    for (int i = 0; i < chanIndex; i++)
        if (i != chfd && channels[i].state != CH_FREE) chanClose_(i);
}

void clean_illchannels(const int *openFds, int count, const char *caller) {
    if (count < 1 || !openFds || !caller) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.( openfd %#lx num %d caller %#lx)", "clean_illchannels",
                  (unsigned long)openFds, count, (unsigned long)caller);
        return;
    }
    for (int i = 0; i < chanIndex; i++) {
        chanData *c = &channels[i];
        if (c->state == CH_FREE) continue;
        bool open = false;
        for (int k = 0; k < count && !open; k++)
            open = openFds[k] == c->handle;
        if (open) continue;
        tq_syslog(
            LOG_WARNING,
            "%s/%s: Internal error. The handle %d in the channel is invalid. The channel will be freed.",
            caller, "clean_illchannels", c->handle);
        dump_channel(i, LOG_WARNING, caller);
        // The handle is not among the caller's open descriptors, so chanClose_ must not close that
        // number. The flag also makes it skip the epoll removal, which is therefore done here.
        c->flag |= CHAN_FLAG_NOCLOSE;
        epoll_del(c->handle, i);
        chanClose_(i);
    }
}

// A node linked to itself serves both as an empty queue head and as a buffer that is in no queue.
// Its length, position and data start at zero.
Buffer *newBuf(void) {
    Buffer *b = static_cast<Buffer *>(calloc(1, sizeof(Buffer)));
    if (!b) return NULL;
    b->forw = b->back = b;
    return b;
}

int chanAllocBuf_(Buffer **buf, int size) {
    if (!buf) return -1;
    *buf = NULL;
    Buffer *b = newBuf();
    if (!b) return -1;
    // A size of zero or less still gets one byte, so data is never NULL on success. The size is
    // not recorded: len stays 0 until the caller sets it.
    b->data = static_cast<char *>(calloc(1, size > 0 ? (size_t)size : 1));
    if (!b->data) {
        free(b);
        return -1;
    }
    *buf = b;
    return 0;
}

// A stashed buffer is kept and the call still returns 0; chanFreeStashedBuf_ is the way to release
// it. The buffer is not unlinked, so it must already be out of its queue.
int chanFreeBuf_(Buffer *buf) {
    if (!buf || buf->stashed) return 0;
    free(buf->data);
    free(buf);
    return 0;
}

int chanFreeStashedBuf_(Buffer *buf) {
    if (!buf) return -1;
    buf->stashed = 0;
    return chanFreeBuf_(buf);
}

// The old last node is reached through head->back, so that pointer must be replaced last. Adding B
// to a queue holding A links A to B and B to the head.
void enqueueTail_(Buffer *buf, Buffer *head) {
    buf->back = head->back;
    buf->forw = head;
    head->back->forw = buf;
    head->back = buf;
}

void dequeue_(Buffer *buf) {
    buf->back->forw = buf->forw;
    buf->forw->back = buf->back;
    // Linking the buffer to itself leaves no pointer into the old queue, and dequeuing it a second
    // time changes nothing.
    buf->forw = buf->back = buf;
}

// On success the queue owns the buffer; on failure it remains the caller's. Nothing is written
// here, but asking for EPOLLOUT makes epoll report when the socket can take data.
int chanEnqueue_(int chfd, Buffer *buf) {
    int rc = chanQueueOk_(chfd);
    if (rc < 0) return rc;
    if (!channels[chfd].send) {
        cherrno = CHANE_NOTREADY;
        return -1;
    }
    enqueueTail_(buf, channels[chfd].send);
    epollCtl(EPOLL_CTL_MOD, chfd, channels[chfd].handle, EPOLLIN | EPOLLOUT, "epoll_mod");
    return 0;
}

// Appends the bytes to the last waiting buffer where possible. After success the caller must not
// touch buf, since merging frees it; after failure the caller still owns it.
int chanEnqueue3_(int chfd, Buffer *buf, int always) {
    int rc = chanQueueOk_(chfd);
    if (rc < 0) return rc;
    Buffer *head = channels[chfd].send;
    if (!head) {
        cherrno = CHANE_NOTREADY;
        return -1;
    }
    epollCtl(EPOLL_CTL_MOD, chfd, channels[chfd].handle, EPOLLIN | EPOLLOUT, "epoll_mod");
    if (head->forw == head) {
        enqueueTail_(buf, head);
        return 0;
    }
    Buffer *last = head->back;
    // The sum is taken in 64 bits so that two large lengths cannot wrap round and slip under the
    // limit. Lengths 1000 and 500 merge into 1500, a sum of 2097152 still merges, and 2097153 is
    // queued separately unless always is set.
    unsigned long long merged = (unsigned long long)last->len + buf->len;
    if (!always && merged >= kMergeLimit) {
        enqueueTail_(buf, head);
        return 0;
    }
    // Two empty buffers ask for one byte, because realloc with size 0 may free the block. A failed
    // realloc leaves the last buffer as it was.
    char *grown = static_cast<char *>(realloc(last->data, merged ? (size_t)merged : 1));
    if (!grown) {
        cherrno = CHANE_MERGE;
        return -1;
    }
    if (buf->len) memcpy(grown + last->len, buf->data, buf->len);
    last->data = grown;
    last->len = (unsigned int)merged;
    free(buf->data);
    free(buf);
    return 0;
}

int chanEnqueue2_(int chfd, Buffer *buf) {
    return chanEnqueue3_(chfd, buf, 0);
}

int chanDequeue_(int chfd, Buffer **buf) {
    if (!chanEntry_(chfd) || !buf || !channels[chfd].recv) {
        cherrno = CHANE_NOMSG;
        return -1;
    }
    Buffer *head = channels[chfd].recv;
    Buffer *first = head->forw;
    // A message is complete when pos has reached len. With pos 60 of len 100 the first buffer is
    // still being filled, and nothing is handed out even if others follow it.
    if (first == head || (unsigned int)first->pos != first->len) {
        cherrno = CHANE_NOMSG;
        return -1;
    }
    // Once unlinked, the buffer belongs to the caller, who has to free it.
    dequeue_(first);
    *buf = first;
    return 0;
}

// Makes the same test as chanDequeue_ but leaves cherrno alone. An invalid channel or one without
// a receive queue counts as having no message.
int chanNoMsg(int chfd) {
    if (!chanEntry_(chfd) || !channels[chfd].recv) return 1;
    Buffer *head = channels[chfd].recv;
    Buffer *first = head->forw;
    return first == head || (unsigned int)first->pos != first->len;
}

int chanRead_(int chfd, char *buf, int len) {
    if (!chanEntry_(chfd) || len < 0) return 0;
    // Read-ahead bytes came off the socket earlier, so they must be used first to keep the order.
    // For 16 bytes with 6 buffered, the remaining 10 are read from the socket. The result is len
    // or 0, never a partial count.
    int got = chanTakeBuffered_(chfd, buf, len);
    if (got == len) return len;
    return b_read_fix(channels[chfd].handle, buf + got, (unsigned int)(len - got)) == len - got ? len : 0;
}

int chanWrite_(int chfd, const char *buf, int len) {
    if (!chanEntry_(chfd) || len < 0) {
        tqerrno = TQE_SOCK_SYS;
        return 0;
    }
    return b_write_fix(channels[chfd].handle, buf, (unsigned int)len);
}

// Writes the queued buffers in order, starting each at pos, and frees it once its remaining bytes
// are out. On a failed write that buffer and those behind it stay queued. A channel without a send
// queue has nothing to flush and returns 0.
int chanFlush_(int chfd) {
    if (!chanEntry_(chfd) || !channels[chfd].send) return 0;
    Buffer *head = channels[chfd].send;
    while (head->forw != head) {
        Buffer *b = head->forw;
        int left = (int)b->len - b->pos;
        if (left > 0 && chanWrite_(chfd, b->data + b->pos, left) != left) return -1;
        dequeue_(b);
        free(b->data);
        free(b);
    }
    return 0;
}

// Switching off keeps the epoll descriptor, and switching on again reuses it. Sockets opened while
// the setting was off are not registered by this call.
void setUseEPoll(int value) {
    useEPoll = value;
    if (value && ePfd < 0) {
        // epoll_create insists on a size above zero, so the default stands in when the table has
        // not been set up yet.
        ePfd = epoll_create(chanMaxSize > 0 ? chanMaxSize : kDefaultChannels);
        if (ePfd < 0) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "setUseEPoll", "epoll_create");
    }
}

// useEPoll keeps its value; the -1 is what turns later registrations and removals into no-ops.
void closeEPollSocket(void) {
    if (ePfd >= 0) close(ePfd);
    ePfd = -1;
}

int epoll_del(int s, int) {
    if (!useEPoll || ePfd < 0) return 0;
    struct epoll_event ev;
    memset(&ev, 0, sizeof ev);
    int rc = epoll_ctl(ePfd, EPOLL_CTL_DEL, s, &ev);
    if (rc < 0) tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", "epoll_del", "epoll_ctl");
    return rc;
}

int getUdpDaemonMode(void) {
    return udpDaemonMode;
}
void setUdpDaemonMode(int value) {
    udpDaemonMode = value;
}

void dump_buffer(const Buffer *buf, int level) {
    if (!buf) {
        tq_syslog(LOG_ERR, "%s: Invalid argument. The buffer is NULL.", "dump_buffer");
        return;
    }
    tq_syslog(level, "%s: Dumping buffer %#lx (forw %#lx back %#lx data %#lx pos %d len %d stashed %d)",
              "dump_buffer", (unsigned long)buf, (unsigned long)buf->forw, (unsigned long)buf->back,
              (unsigned long)buf->data, buf->pos, (int)buf->len, buf->stashed);
    // Shorter data cannot hold a complete header, so only the buffer's own fields are logged. This
    // also ends the dump for queue heads, which carry no data.
    if (!buf->data || buf->len < (unsigned int)getTavHeaderLen()) return;
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, buf->data, buf->len, XDR_DECODE);
    bool_t ok = xdr_KEPHeader(&xdrs, &hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "dump_buffer", "xdr_KEPHeader");
        return;
    }
    tq_syslog(
        level,
        "%s: Dumping header of data %#lx (opcode %d refcode %d version %d pktnum %d reserved0 %#x length %d, "
        "reserved1 %#x reserved2 %#x checkSum %d)",
        "dump_buffer", (unsigned long)buf->data, hdr.opCode, hdr.refCode, hdr.version, hdr.pktNum,
        (unsigned)(uint16_t)hdr.reserved0, (int)hdr.length, (unsigned)hdr.reserved1, hdr.reserved2,
        (int)hdr.checkSum);
}

void dump_channel(int chfd, int level, const char *caller) {
    // The bound is chanIndex, not the table size, so only entries that have been handed out, and
    // thus prepared, are read.
    if (chfd < 0 || chfd >= chanIndex || !caller) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.( chfd %d chanIndex %d caller %#lx)", "dump_channel", chfd,
                  chanIndex, (unsigned long)caller);
        return;
    }
    const chanData *c = &channels[chfd];
    tq_syslog(
        level,
        "%s/%s: Dumping channel %d (handle %d type %d state %d prestate %d chanerr %d send %#lx recv %#lx "
        "revents2 %d flag %#x)",
        caller, "dump_channel", chfd, c->handle, (int)c->type, (int)c->state, (int)c->prestate, c->chanerr,
        (unsigned long)c->send, (unsigned long)c->recv, c->revents2, (unsigned)c->flag);
    const Buffer *queues[2] = {c->send, c->recv};
    const char *names[2] = {"%s/%s: Dumping sending buffer list of the channel :",
                            "%s/%s: Dumping receiving buffer list of the channel :"};
    for (int q = 0; q < 2; q++) {
        if (!queues[q]) continue;
        tq_syslog(level, names[q], caller, "dump_channel");
        const Buffer *b = queues[q];
        // The loop starts at the head itself, so each list shows one entry more than it has
        // buffers, and an empty queue still logs its head.
        do {
            dump_buffer(b, level);
            b = b->forw;
        } while (b != queues[q]);
    }
}

void dump_channel_backlog(int chfd, int level, const char *caller) {
    if (chfd < 0 || chfd >= chanIndex || !caller) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.( chfd %d chanIndex %d caller %#lx)", "dump_channel_backlog",
                  chfd, chanIndex, (unsigned long)caller);
        return;
    }
    const chanData *c = &channels[chfd];
    const Buffer *queues[2] = {c->send, c->recv};
    const char *names[2] = {"%s/%s: sending buffer of the channel [%d] has [%ld] buffers and [%ld K] data",
                            "%s/%s: receiving buffer of the channel [%d] has [%ld] buffers and [%ld K] data"};
    for (int q = 0; q < 2; q++) {
        // Missing and empty queues are passed over silently. For the others the size is in whole
        // kilobytes, so 3 buffers with 5000 bytes in total appear as 3 and 4.
        if (!queues[q] || queues[q]->forw == queues[q]) continue;
        long count = 0, bytes = 0;
        for (const Buffer *b = queues[q]->forw; b != queues[q]; b = b->forw) {
            count++;
            bytes += b->len;
        }
        tq_syslog(level, names[q], caller, "dump_channel_backlog", chfd, count, bytes / 1024);
    }
}

void printChanData(const char *name, int level, int chfd) {
    if (chfd == -1 || !chanEntry_(chfd)) return;
    const chanData *c = &channels[chfd];
    tq_syslog(level, "%s: channel id: <%d>, socket <%d>, type <%d>, state <%d>, prestate <%d>, chanerr<%d>.",
              name, chfd, c->handle, (int)c->type, (int)c->state, (int)c->prestate, c->chanerr);
    const Buffer *queues[2] = {c->send, c->recv};
    const char *qn[2] = {"send", "recv"};
    for (int q = 0; q < 2; q++) {
        // Sums len and pos over the list: buffers of 100 and 50 bytes with pos 40 and 0 give 150,
        // 40 and 110 left. On the receive side pos counts bytes already received, although the
        // label says sent. A missing queue prints zeros.
        int total = 0, sent = 0, num = 0;
        if (queues[q])
            for (const Buffer *b = queues[q]->forw; b != queues[q]; b = b->forw) {
                total += (int)b->len;
                sent += b->pos;
                num++;
            }
        tq_syslog(level, "\t%s: totalLen <%d>, totalSent <%d>, totalLeft <%d>, totalNum <%d>", qn[q], total,
                  sent, total - sent, num);
    }
}
