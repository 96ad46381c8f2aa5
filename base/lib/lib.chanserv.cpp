/*
 * Opens server channels, accepts peers on them, and moves whole messages between sockets and the
 * channels' queues. doread and dowrite do the I/O in small steps, so a message may take several
 * calls; what is known of a half-received one is kept per channel number in a Frame. The select
 * family, chanPoll2_ and the ReadMore/WriteMore loops decide when those steps run. Outcomes take
 * one of two routes: with a Masks argument they become bits indexed by channel number, without one
 * they go into the entry's revents2. The units share the channel table and, under epoll, the one
 * descriptor ePfd, so registrations must follow each channel's state.
 */
#include "base/lib/lib.chanserv.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.channel.int.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.xdr.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

std::string somaxconnPath = "/proc/sys/net/core/somaxconn";

// Bytes added to a 16-byte header when xdr_PreDecodeHeader returns 1, which makes 72 bytes to
// decode.
constexpr unsigned kEnhancedExtra = 56;
// Bounds readAll, so that one peer that keeps sending cannot hold up the other channels of a
// select pass.
constexpr int kReadAllRounds = 100;

bool hasQueues(const chanData &c) {
    return c.send != nullptr && c.recv != nullptr;
}

// False for a channel without queues too, so callers may ask before they know the mode.
bool sendPending(const chanData &c) {
    return c.send && c.send->forw != c.send;
}

unsigned headerSize() {
    return base_isTavSecureDaemon() ? 24u : 16u;
}

// The bit set is that of the channel number, not of the descriptor. Without masks, completed keeps
// the other bits of revents2, while a message that was already waiting replaces them.
void markReady(chanData &c, int chfd, struct Masks *m, bool completed) {
    if (m)
        FD_SET(chfd, &m->rmask);
    else
        c.revents2 = completed ? (c.revents2 | CHAN_REV_MSG) : CHAN_REV_MSG;
}

// Without masks the error replaces the message and write bits; chanReadMore relies on this when it
// compares revents2 with CHAN_REV_ERR for equality.
void markError(chanData &c, int chfd, struct Masks *m, int err) {
    if (m)
        FD_SET(chfd, &m->emask);
    else
        c.revents2 = CHAN_REV_ERR;
    c.chanerr = err;
}

/* A fresh header-sized buffer at the tail of the receive queue. */
Buffer *newRecvBuf(chanData &c) {
    // The buffer starts with room for the header alone, since the body's length is unknown until
    // that is decoded; doread enlarges it later. It is queued while still empty, so the tail of
    // the queue may be an unfinished message.
    Buffer *b = nullptr;
    unsigned size = headerSize();
    if (chanAllocBuf_(&b, (int)size) < 0) return nullptr;
    b->len = size;
    b->pos = 0;
    enqueueTail_(b, c.recv);
    return b;
}

// Adds zeroed room behind the present bytes and leaves pos alone, so reading goes on where it
// stopped. On failure the old data stays valid and still belongs to the buffer. On success earlier
// pointers into data are stale.
bool grow(Buffer *b, unsigned extra) {
    char *bigger = (char *)realloc(b->data, (size_t)b->len + extra);
    if (bigger == nullptr) return false;
    memset(bigger + b->len, 0, extra);
    b->data = bigger;
    b->len += extra;
    return true;
}

/* Decodes the header at the front of the buffer; false when it is bad. */
bool decodeHeader(Buffer *b, TAVHeader *hdr) {
    // Uses all of b->len, so it has to run before room for the body is added.
    XDR x;
    tq_xdrMemCreate(&x, b->data, b->len, XDR_DECODE);
    bool ok = xdr_KEPHeader(&x, hdr);
    xdr_destroy(&x);
    return ok;
}

/* Where the body of a decoded message begins. */
struct Frame {
    bool ext = false;     /* the enhanced header's extension is being read */
    bool decoded = false; /* the header is decoded and the body room made */
    // Kept between calls because the body may arrive long after its header, and validBody needs
    // the header once the body is whole.
    TAVHeader hdr = {};
};

// Grows on demand to cover the channel number. The reference holds only until a call with a higher
// number resizes the vector, so it must not be kept. doread resets the frame whenever it starts a
// new buffer.
Frame &frameOf(int chfd) {
    static std::vector<Frame> frames;
    if ((size_t)chfd >= frames.size()) frames.resize((size_t)chfd + 1);
    return frames[(size_t)chfd];
}

// A checksum is verified only when all three top bits of reserved1 are set: 0xE0000010 is checked,
// 0x60000000 passes unchecked. A message without a body passes as well. The checksum routine gets
// a copy of the header because the caller's is const.
bool validBody(Buffer *b, const TAVHeader *hdr) {
    if (hdr->length == 0) return true;
    const uint32_t bits = 0xE0000000u;
    if (((uint32_t)hdr->reserved1 & bits) != bits) return true;
    XDR x;
    tq_xdrMemCreate(&x, b->data, b->len, XDR_DECODE);
    TAVHeader h = *hdr;
    int rc = validateCheckSum(&x, &h, 1);
    xdr_destroy(&x);
    return rc == 1;
}

/* The result of one read: count, or -1 with errno. */
ssize_t readInto(int fd, Buffer *b) {
    // Asks only for the bytes the buffer still lacks, so a read never runs into the next message
    // of the stream.
    return read(fd, b->data + b->pos, b->len - (unsigned)b->pos);
}

// True means that nothing has arrived yet and the channel may go on; false means that the channel
// has been marked with CHANERR_READ and the caller must stop.
bool handleReadEnd(chanData &c, int chfd, struct Masks *m, ssize_t n) {
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n == 0 && errno == EINTR) {
        tq_syslog(LOG_ERR, "doread: Hmm... looks like read(2) has returned EOF when interrupted by a signal, "
                           "please report");
        return true;
    }
    markError(c, chfd, m, CHANERR_READ);
    return false;
}

/* Listens when asked and makes the entry a server channel in CH_WAIT:
 * the channel, or -3 when listen fails. */
int finishServSocket(int ch, int s, int type, int backlog, bool v6) {
    // A backlog of 0 or less skips listen, as datagram sockets need. When listen fails the socket
    // is closed here, so callers must not close it again, and the table entry has not yet been
    // filled in.
    if (backlog > 0 && listen(s, backlog) < 0) {
        close(s);
        tqerrno = TQE_SOCK_SYS;
        return -3;
    }
    chanData &c = channels[ch];
    c.handle = s;
    c.state = CH_WAIT;
    c.flag = 0;
    if (type == SOCK_DGRAM) {
        c.type = CH_TYPE_UDP;
        if (v6) c.flag |= CHAN_FLAG_IPV6UDP;
    } else {
        c.type = CH_TYPE_PASSIVE;
    }
    chanEpollAdd_(ch, s, EPOLLIN, "epoll_add_");
    return ch;
}

} // namespace

// A null path restores the default; the string is copied, so the caller may release its own.
void setSomaxconnPath_(const char *path) {
    somaxconnPath = path ? path : "/proc/sys/net/core/somaxconn";
}

// Tries the addresses of the lookup in turn and keeps the first that can be bound. Returns the
// channel, -1 when no entry, address or bound socket could be had, or -3 when listen failed.
int chanServSocketExt_(int type, uint16_t port, int backlog, int options) {
    int ch = chanNewEntry_();
    if (ch < 0) {
        tqerrno = TQE_NO_CHAN;
        return -1;
    }
    struct addrinfo *list = nullptr;
    int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
    int rc = my_getaddrinfo_(nullptr, port, AI_PASSIVE, family, type, &list);
    if (rc != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "chanServSocketExt_", "getaddrinfo", gai_strerror(rc));
        channels[ch].handle = -1;
        return -1;
    }
    int s = -1;
    bool v6 = false;
    for (struct addrinfo *a = list; a; a = a->ai_next) {
        s = Socket2(a->ai_family, type, 0, 0);
        if (s < 0) continue;
        int on = 1;
        if (options & CHAN_SERV_REUSEADDR) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(s, a->ai_addr, a->ai_addrlen) == 0) {
            v6 = a->ai_family == AF_INET6;
            break;
        }
        close(s);
        // Resets s so that a negative value after the loop means no address could be bound, even
        // when the last one tried got as far as a socket.
        s = -1;
        tqerrno = TQE_SOCK_SYS;
    }
    freeaddrinfo(list);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    return finishServSocket(ch, s, type, backlog, v6);
}

// The IPv4 form, with the port in host order. Its failures can be told apart: -1 for no entry or
// no socket, -2 for bind, -3 for listen.
int chanServSocket_(int type, uint16_t port, int backlog, int options) {
    int ch = chanNewEntry_();
    if (ch < 0) {
        tqerrno = TQE_NO_CHAN;
        return -1;
    }
    int s = Socket2(AF_INET, type, 0, 0);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    sin.sin_port = htons(port);
    int on = 1;
    if (options & CHAN_SERV_REUSEADDR) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(s, (struct sockaddr *)&sin, sizeof sin) < 0) {
        close(s);
        tqerrno = TQE_SOCK_SYS;
        return -2;
    }
    return finishServSocket(ch, s, type, backlog, false);
}

// Takes over a socket made elsewhere; it neither binds nor listens, so that must be done already.
// The flag is stored for datagram sockets only. When no entry is free the socket is left open and
// remains the caller's.
int chanAddServSocket_(int s, int type, int flag) {
    if (s < 0) return -1;
    int ch = chanNewEntry_();
    if (ch < 0) {
        tqerrno = TQE_NO_CHAN;
        return -1;
    }
    chanData &c = channels[ch];
    c.handle = s;
    c.state = CH_WAIT;
    if (type == SOCK_DGRAM) {
        c.type = CH_TYPE_UDP;
        c.flag = flag;
    } else {
        c.type = CH_TYPE_PASSIVE;
        c.flag = 0;
    }
    chanEpollAdd_(ch, s, EPOLLIN, "epoll_add_");
    return ch;
}

// Works on listening channels only; any other type gives TQE_INTERNAL. The new descriptor belongs
// to the caller, and peer may be null.
static int acceptOne(int chfd, struct sockaddr_storage *peer) {
    if (checkChan_(chfd) < 0 || channels[chfd].type != CH_TYPE_PASSIVE) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    struct sockaddr_storage from;
    socklen_t len = 128;
    int s = accept(channels[chfd].handle, (struct sockaddr *)&from, &len);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (peer) memcpy(peer, &from, sizeof from);
    return s;
}

// The accepted socket becomes a non-blocking channel. If no channel can be made for it, it is
// closed here, so a failure leaves nothing for the caller to release.
int chanAcceptExt_(int chfd, struct sockaddr_storage *peer) {
    int s = acceptOne(chfd, peer);
    if (s < 0) return -1;
    int ch = chanOpenSock_(s, CHAN_OPEN_NONBLOCK);
    if (ch < 0) {
        close(s);
        return -1;
    }
    chanEpollAdd_(ch, s, EPOLLIN, "epoll_add");
    return ch;
}

int chanAccept_(int chfd, struct sockaddr_in *peer) {
    struct sockaddr_storage ss;
    int ch = chanAcceptExt_(chfd, &ss);
    // Only the leading part that fits an IPv4 address is copied, and only on success, as ss may be
    // unset after a failure.
    if (ch >= 0 && peer) memcpy(peer, &ss, sizeof *peer);
    return ch;
}

// As chanAcceptExt_, but first tries to move the connection to a higher descriptor, which keeps
// the low numbers free. The move is optional: without the fds table, or when dup2 fails, the
// connection keeps its first number.
int chanAccept2Ext_(int chfd, struct sockaddr_storage *peer) {
    acceptdup = 1;
    int s = acceptOne(chfd, peer);
    if (s < 0) return -1;
    int *dups = chanAcceptDups_();
    for (int i = 0; dups && i < chanMaxSize; i++) {
        if (fds[i] != -1) continue;
        // The slot number is part of the target: with s = 7 and slots 0 and 1 taken, slot 2 gives
        // 7 + 32 + 2 = 41.
        int target = s + 32 + i;
        // EBADF shows that the target number is not in use. Without this test dup2 would silently
        // close whatever was open there.
        if (fcntl(target, F_GETFL) != -1 || errno != EBADF) continue;
        fds[i] = target;
        if (dup2(s, target) < 0) {
            fds[i] = -1;
        } else {
            close(s);
            s = target;
        }
        break;
    }
    int ch = chanOpenSock_(s, CHAN_OPEN_NONBLOCK);
    if (ch < 0) close(s);
    return ch;
}

int chanAccept2_(int chfd, struct sockaddr_in *peer) {
    struct sockaddr_storage ss;
    int ch = chanAccept2Ext_(chfd, &ss);
    if (ch >= 0 && peer) memcpy(peer, &ss, sizeof *peer);
    return ch;
}

// Advances the last message of the receive queue by one step: header, possible extension, body.
// With a 16-byte header and length 100 the buffer grows to 116 bytes; if 60 body bytes come at
// once, pos is 76 and the next call asks for the remaining 40. The message is reported only when
// pos reaches len.
void doread(int chfd, struct Masks *m, int more) {
    if (checkChan_(chfd) < 0 || !hasQueues(channels[chfd])) return;
    chanData &c = channels[chfd];
    const unsigned hsize = headerSize();
    Frame &fr = frameOf(chfd);
    Buffer *b = c.recv->back;
    // pos equal to len is not enough to call a message finished: a full header that could not be
    // decoded looks the same, and decoded tells them apart.
    bool fresh = b == c.recv || ((unsigned)b->pos == b->len && fr.decoded);
    // A finished message at the tail is reported again. Unless more is set nothing further is
    // read, so unread input stays in the socket while the caller catches up.
    if (b != c.recv && fresh) {
        markReady(c, chfd, m, false);
        if (!more) return;
    }
    if (fresh) {
        b = newRecvBuf(c);
        fr = Frame();
        if (b == nullptr) {
            markError(c, chfd, m, CHANERR_NOMEM);
            return;
        }
    }
    ssize_t n = readInto(c.handle, b);
    // When nothing has arrived, a newly queued buffer stays at the tail and the next call
    // continues with it.
    if (n <= 0) {
        handleReadEnd(c, chfd, m, n);
        return;
    }
    if (logclass & LC_PERFM) tq_syslog(LOG_DEBUG2, "doread: read %d bytes", (int)n);
    b->pos += (int)n;
    if (!fr.decoded) {
        // Only the 16-byte header can have an extension. The test waits for exactly 16 bytes,
        // because the pre-decode needs all of them.
        if (!fr.ext && hsize == 16 && (unsigned)b->pos == hsize) {
            XDR x;
            tq_xdrMemCreate(&x, b->data, 16, XDR_DECODE);
            TAVHeader pre;
            int rc = xdr_PreDecodeHeader(&x, &pre);
            xdr_destroy(&x);
            if (rc < 0) {
                markError(c, chfd, m, CHANERR_BADHDR);
                return;
            }
            if (rc == 1) {
                if (!grow(b, kEnhancedExtra)) {
                    markError(c, chfd, m, CHANERR_NOMEM);
                    return;
                }
                // Set before the read: if the extension has not arrived yet, pos is still 16 on
                // the next call, and without this mark the buffer would be grown a second time.
                fr.ext = true;
                n = readInto(c.handle, b);
                if (n > 0 && (unsigned)n < kEnhancedExtra) {
                    markError(c, chfd, m, CHANERR_READ);
                    return;
                }
                if (n <= 0) {
                    handleReadEnd(c, chfd, m, n);
                    return;
                }
                b->pos += (int)n;
            }
        }
        // The header is still incomplete; pos records how far it got.
        if ((unsigned)b->pos < b->len) return;
        TAVHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        if (!decodeHeader(b, &hdr)) {
            markError(c, chfd, m, CHANERR_BADHDR);
            return;
        }
        fr.decoded = true;
        fr.hdr = hdr;
        if (hdr.length != 0) {
            if (!grow(b, hdr.length)) {
                markError(c, chfd, m, CHANERR_NOMEM);
                return;
            }
            // The body often lies in the socket already, so it is tried at once. If it does not,
            // the code falls through with pos below len and nothing is reported.
            n = readInto(c.handle, b);
            if (n > 0) {
                b->pos += (int)n;
            } else if (!handleReadEnd(c, chfd, m, n)) {
                return;
            }
        }
    }
    if ((unsigned)b->pos == b->len) {
        if (!validBody(b, &fr.hdr)) {
            tq_syslog(LOG_ERR,
                      "%s: Checksum validation failed. This occurs when TAV_STRICT_CHECKING is not enabled "
                      "properly or the data packet had been modified.",
                      "doread");
            markError(c, chfd, m, CHANERR_BADHDR);
            return;
        }
        markReady(c, chfd, m, true);
    }
}

// Makes one attempt on the first buffer of the send queue. After a partial write the buffer stays
// in front with pos moved on, so the byte order holds; it is dequeued and freed only when all of
// it has gone out.
void dowrite(int chfd, struct Masks *m) {
    if (checkChan_(chfd) < 0 || !hasQueues(channels[chfd])) return;
    chanData &c = channels[chfd];
    if (!sendPending(c)) return;
    Buffer *b = c.send->forw;
    /* A peer that went away is an error of this channel, not a signal
     * that ends the whole server. */
    ssize_t n = send(c.handle, b->data + b->pos, b->len - (unsigned)b->pos, MSG_NOSIGNAL);
    // send works on sockets only; a handle of another kind, such as a pipe, is written with write
    // instead.
    if (n < 0 && errno == ENOTSOCK) n = write(c.handle, b->data + b->pos, b->len - (unsigned)b->pos);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        markError(c, chfd, m, CHANERR_WRITE);
        return;
    }
    if (logclass & LC_PERFM)
        tq_syslog(LOG_DEBUG2, "dowrite(): write %d bytes to channel %d socket %d", (int)n, chfd, c.handle);
    b->pos += (int)n;
    if ((unsigned)b->pos == b->len) {
        dequeue_(b);
        chanFreeBuf_(b);
        // With the queue empty, EPOLLOUT must go from the registration, or epoll_wait would return
        // at once for as long as the socket can take data.
        if (!sendPending(c) && m == nullptr && useEPoll) chanEpollMod_(chfd, c.handle, EPOLLIN, "epoll_mod");
    }
}

// Each round waits up to ms for input, so the call can last most times ms. Returns the number of
// doread calls, which may be more than the messages completed, or the negative result of
// chanQueueOk_.
int chanReadMore(int chfd, int most, struct Masks *, int ms) {
    int rc = chanQueueOk_(chfd);
    if (rc < 0) return rc;
    int rounds = 0;
    int s = channels[chfd].handle;
    while (rounds < most) {
        // Built anew for each round, since select changes the set and, on Linux, the time left.
        // For ms = 1500 it is 1 s and 500000 us.
        struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
        fd_set r;
        FD_ZERO(&r);
        FD_SET(s, &r);
        if (select(s + 1, &r, nullptr, nullptr, &tv) <= 0) break;
        doread(chfd, nullptr, 1);
        rounds++;
        if (channels[chfd].revents2 == CHAN_REV_ERR) break;
    }
    if (logclass & LC_PERFM)
        tq_syslog(LOG_DEBUG, "chanReadMore(): read %d buffers from socket %d, and store at channel %d",
                  rounds, s, chfd);
    return rounds;
}

// Counts write attempts, not buffers: a buffer sent in three parts counts three times, and an
// attempt that moved nothing counts too.
int chanWriteMore(int chfd, int most, struct Masks *m) {
    int rc = chanQueueOk_(chfd);
    if (rc < 0) return rc;
    int n = 0;
    while (n < most && sendPending(channels[chfd])) {
        Buffer *head = channels[chfd].send->forw;
        int before = head->pos;
        dowrite(chfd, m);
        // The comparison with head comes before head->pos is read, because dowrite may have freed
        // that buffer; only while it is still first in the queue may it be looked into.
        n++;
        /* A socket that takes nothing more would only spin the loop. */
        if (sendPending(channels[chfd]) && channels[chfd].send->forw == head && head->pos == before) break;
    }
    if (logclass & LC_PERFM)
        tq_syslog(LOG_DEBUG, "chanWriteMore(): write %d buffers from channel %d to socket %d", n, chfd,
                  channels[chfd].handle);
    return n;
}

namespace {

/* Whether a channel takes part in multiplexing. */
bool takesPart(const chanData &c, int chfd) {
    if (c.state == CH_INACTIVE || c.handle < 0) return false;
    if (c.state == CH_FREE) {
        tq_syslog(LOG_ERR, "%s: channel %d has socket %d but in %s state!", "chanSelect_", chfd, c.handle,
                  "CH_FREE");
        return false;
    }
    /* A stream channel in blocking mode belongs to its synchronous
     * exchange: the multiplexer neither reads it nor reports it. */
    if (c.type == CH_TYPE_UDP) return c.state == CH_WAIT;
    if (c.type == CH_TYPE_TCP) return c.state == CH_PRECONN || hasQueues(c);
    // Listening, local and pipe channels take part whether or not they have queues.
    return true;
}

// Empties the socket after the first doread, polling with a zero time-out before each read. It
// stops at an error bit, when no input is left, or after kReadAllRounds.
void readAll(int chfd, struct Masks *cm) {
    chanData &c = channels[chfd];
    for (int i = 0; i < kReadAllRounds; i++) {
        if (FD_ISSET(chfd, &cm->emask)) return;
        fd_set r, e;
        FD_ZERO(&r);
        FD_ZERO(&e);
        FD_SET(c.handle, &r);
        FD_SET(c.handle, &e);
        struct timeval zero = {0, 0};
        if (select(c.handle + 1, &r, nullptr, &e, &zero) <= 0) return;
        if (FD_ISSET(c.handle, &e)) {
            FD_SET(chfd, &cm->emask);
            return;
        }
        doread(chfd, cm, 1);
    }
}

// sm holds descriptors and cm channel numbers. On entry sm->rmask may carry descriptors of the
// caller's own, which are waited for as well, while wmask and emask are cleared. cm is written
// only when select reports something, so after a time-out or error it keeps its old contents.
int chanSelectLocal_(struct Masks *sm, struct Masks *cm, fd_set *readAllMask, struct timeval *timeout,
                     bool tight) {
    FD_ZERO(&sm->wmask);
    FD_ZERO(&sm->emask);
    int maxfd = -1;
    for (int i = 0; i < chanIndex; i++) {
        chanData &c = channels[i];
        if (!takesPart(c, i)) continue;
        if (logclass & LC_COMM) {
            tq_syslog(LOG_DEBUG3, "chanSelect_: Considering channel %d handle %d state %d type %d", i,
                      c.handle, (int)c.state, (int)c.type);
            tq_syslog(LOG_DEBUG3, "chanSelect_: Adding channel %d handle %d ", i, c.handle);
        }
        // FD_SET with a larger descriptor would write outside the fd_set, so such a channel is
        // left out of select.
        if (c.handle >= FD_SETSIZE) continue;
        if (c.state == CH_PRECONN) {
            // A pending connect shows its end, good or bad, by the socket becoming writable.
            FD_SET(c.handle, &sm->wmask);
        } else {
            FD_SET(c.handle, &sm->rmask);
            if (c.type != CH_TYPE_UDP) FD_SET(c.handle, &sm->emask);
            if (sendPending(c)) FD_SET(c.handle, &sm->wmask);
        }
        if (c.handle > maxfd) maxfd = c.handle;
    }
    int bound = FD_SETSIZE;
    if (tight) {
        // The caller's descriptors may lie above every channel's. With channels up to 9 and a
        // caller's descriptor 14, the bound must be 15, or select would not look at 14.
        for (int fd = FD_SETSIZE - 1; fd > maxfd; fd--)
            if (FD_ISSET(fd, &sm->rmask)) {
                maxfd = fd;
                break;
            }
        bound = maxfd + 1;
    }
    int n = select(bound, &sm->rmask, &sm->wmask, &sm->emask, timeout);
    if (n <= 0) return n;
    FD_ZERO(&cm->rmask);
    FD_ZERO(&cm->wmask);
    FD_ZERO(&cm->emask);
    for (int i = 0; i < chanIndex; i++) {
        chanData &c = channels[i];
        if (c.handle < 0 || c.handle >= FD_SETSIZE || c.state == CH_FREE || c.state == CH_INACTIVE) continue;
        int s = c.handle;
        bool r = FD_ISSET(s, &sm->rmask), w = FD_ISSET(s, &sm->wmask), e = FD_ISSET(s, &sm->emask);
        if (e) FD_SET(i, &cm->emask);
        if (c.state == CH_PRECONN) {
            if (w) {
                int err = 0;
                socklen_t len = sizeof err;
                // Writable alone does not mean connected: SO_ERROR gives the outcome of the
                // connect, 0 for success.
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
                    n--;
                } else if (err == 0) {
                    c.state = CH_CONN;
                    chanMakeQueues_(i);
                    FD_SET(i, &cm->wmask);
                    FD_CLR(s, &sm->wmask);
                } else {
                    FD_SET(i, &cm->emask);
                }
            }
            continue;
        }
        // Without queues nothing is read here; the bits are only passed on, and the caller does
        // its own accept or receive.
        if (!hasQueues(c)) {
            if (r) FD_SET(i, &cm->rmask);
            if (w) FD_SET(i, &cm->wmask);
            continue;
        }
        if (r) {
            bool all = readAllMask && FD_ISSET(i, readAllMask);
            doread(i, cm, all ? 1 : 0);
            if (all) readAll(i, cm);
            // Input that completed no message is not an event for the caller. If select counted 2
            // and one channel has half a header, 1 is returned.
            if (!FD_ISSET(i, &cm->rmask) && !FD_ISSET(i, &cm->emask)) n--;
        }
        if (sendPending(c) && w) dowrite(i, cm);
        // A queued channel counts as writable whatever the socket says, since its queue can take
        // another buffer.
        FD_SET(i, &cm->wmask);
        // The channel's bits have been dealt with, which leaves the caller's own descriptors in
        // sm.
        FD_CLR(s, &sm->rmask);
        FD_CLR(s, &sm->wmask);
        FD_CLR(s, &sm->emask);
    }
    return n;
}

} // namespace

int chanSelect_(struct Masks *sm, struct Masks *cm, struct timeval *timeout) {
    return chanSelectLocal_(sm, cm, nullptr, timeout, false);
}

int chanSelect2_(struct Masks *sm, struct Masks *cm, struct timeval *timeout) {
    return chanSelectLocal_(sm, cm, nullptr, timeout, true);
}

// readAllMask is indexed by channel number; the channels set in it are drained by readAll instead
// of being read one step.
int chanSelectReadMore(struct Masks *sm, struct Masks *cm, fd_set *readAllMask, struct timeval *timeout) {
    return chanSelectLocal_(sm, cm, readAllMask, timeout, false);
}

namespace {

// 2 s and 500000 us give 2500; less than 1000 us gives 0, which does not wait. Null gives -1, a
// wait without limit.
int msOf(const struct timeval *tv) {
    return tv ? (int)(tv->tv_sec * 1000 + tv->tv_usec / 1000) : -1;
}

/* The events of one channel, as poll and epoll report them. */
int channelEvents(int ch, short ev, int *nReady, int *ready, int *count) {
    // Appends the channel to ready at most once per call, for input or an error; being writable
    // shows only in revents2. count is the poller's event count, lowered when input completed no
    // message.
    chanData &c = channels[ch];
    if (ev & POLLHUP) {
        c.revents2 = CHAN_REV_ERR;
        ready[(*nReady)++] = ch;
        return 0;
    }
    if ((logclass & LC_COMM) && ev)
        tq_syslog(LOG_DEBUG, "%s: max %d nready %d chan %d z %d revents %d", "chanPoll2_()", chanMaxSize,
                  *nReady, ch, c.handle, (int)ev);
    if (c.state == CH_PRECONN) {
        if (ev & POLLOUT) {
            c.state = CH_CONN;
            chanMakeQueues_(ch);
            c.revents2 |= CHAN_REV_WRITE;
            if (useEPoll) chanEpollMod_(ch, c.handle, EPOLLIN | EPOLLOUT, "epoll_mod");
        }
        c.revents2 |= CHAN_REV_WRITE;
        return 0;
    }
    if (!hasQueues(c)) {
        if (ev & POLLIN) {
            c.revents2 |= CHAN_REV_MSG;
            ready[(*nReady)++] = ch;
        }
        if (ev & POLLOUT) c.revents2 |= CHAN_REV_WRITE;
        return 0;
    }
    if (ev & POLLIN) {
        doread(ch, nullptr, 0);
        if (c.revents2 & (CHAN_REV_MSG | CHAN_REV_ERR))
            ready[(*nReady)++] = ch;
        else
            (*count)--;
    }
    if ((ev & POLLOUT) && sendPending(c)) dowrite(ch, nullptr);
    if ((ev & POLLOUT) && !sendPending(c) && useEPoll) chanEpollMod_(ch, c.handle, EPOLLIN, "epoll_mod");
    c.revents2 |= CHAN_REV_WRITE;
    return 0;
}

} // namespace

// Waits on the caller's descriptors and the channels together, by poll or epoll. readyChans needs
// room for every channel that can be ready. Returns the event count, 0 on time-out, or -1, also
// when timeout or readyChans is null.
int chanPoll2_(struct pollfd *ufds, int nfds, chanData **table, int *nReady, int *readyChans,
               struct timeval *timeout) {
    if (nReady) *nReady = 0;
    if (timeout == nullptr || readyChans == nullptr) return -1;
    int ready = 0;
    int count;
    if (!useEPoll) {
        std::vector<struct pollfd> pool;
        std::vector<int> map;
        for (int i = 0; i < nfds; i++) {
            if (ufds[i].fd < 0) continue;
            ufds[i].revents = 0;
            pool.push_back({ufds[i].fd, ufds[i].events, 0});
            // Negative numbers mark the caller's entries: ufds[0] becomes -1 and ufds[2] becomes
            // -3. The shift by one keeps entry 0 apart from channel 0.
            map.push_back(-(i + 1));
        }
        for (int i = 0; i < chanIndex; i++) {
            chanData &c = channels[i];
            if (!takesPart(c, i)) continue;
            c.revents2 = 0;
            // POLLOUT is asked for only with data to send; an idle socket is nearly always
            // writable and would end the wait at once.
            short ev = c.state == CH_PRECONN ? POLLOUT : (short)(POLLIN | (sendPending(c) ? POLLOUT : 0));
            pool.push_back({c.handle, ev, 0});
            map.push_back(i);
        }
        if (pool.empty()) return 0;
        count = poll(pool.data(), (nfds_t)pool.size(), msOf(timeout));
        if (count > 0) {
            for (size_t k = 0; k < pool.size(); k++) {
                if (map[k] < 0) {
                    ufds[-map[k] - 1].revents = pool[k].revents;
                    continue;
                }
                /* A channel without events still passes through: a queued
                 * one can always take more and says so. */
                channelEvents(map[k], pool[k].revents, &ready, readyChans, &count);
            }
        }
    } else {
        if (ePfd < 0) return -1;
        for (int i = 0; i < nfds; i++) {
            if (ufds[i].fd < 0) continue;
            ufds[i].revents = 0;
            struct epoll_event ev;
            memset(&ev, 0, sizeof ev);
            // Under epoll the caller's descriptors are watched for input only, whatever their
            // events field asks for.
            ev.events = EPOLLIN;
            ev.data.fd = -(i + 1);
            if (epoll_ctl(ePfd, EPOLL_CTL_ADD, ufds[i].fd, &ev) < 0) {
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "epoll_add_", "epoll_ctl");
                tq_syslog(LOG_ERR, "%s: %s() failed.", "chanEPoll_", "epoll_add_");
            }
        }
        for (int i = 0; i < chanIndex; i++)
            channels[i].revents2 = 0;
        /* Kept between calls: the table may be sized for tens of
         * thousands of channels. */
        static std::vector<struct epoll_event> evs;
        if (evs.size() != (size_t)(chanMaxSize > 0 ? chanMaxSize : 1))
            evs.assign((size_t)(chanMaxSize > 0 ? chanMaxSize : 1), epoll_event{});
        count = epoll_wait(ePfd, evs.data(), (int)evs.size(), msOf(timeout));
        if (count < 0 && errno != EINTR)
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "chanEPoll_", "epoll_wait");
        for (int k = 0; k < count; k++) {
            int key = evs[(size_t)k].data.fd;
            // Turned into poll's bits so that channelEvents can serve both pollers.
            short ev = (short)((evs[(size_t)k].events & EPOLLIN ? POLLIN : 0) |
                               (evs[(size_t)k].events & EPOLLOUT ? POLLOUT : 0) |
                               (evs[(size_t)k].events & EPOLLHUP ? POLLHUP : 0));
            if (key < 0) {
                if (ev & POLLIN) ufds[-key - 1].revents = POLLIN;
                continue;
            }
            // Skips events whose table entry is no longer in use.
            if (key < chanIndex && channels[key].handle >= 0 && channels[key].state != CH_FREE)
                channelEvents(key, ev, &ready, readyChans, &count);
        }
        // The caller's descriptors are registered for this one call. Left in place, they would
        // make the next EPOLL_CTL_ADD fail.
        for (int i = 0; i < nfds; i++)
            if (ufds[i].fd >= 0 && epoll_ctl(ePfd, EPOLL_CTL_DEL, ufds[i].fd, nullptr) < 0)
                tq_syslog(LOG_ERR, "%s: %s() failed.", "chanEPoll_", "epoll_del");
    }
    if (table) *table = chanWholeTable_();
    if (nReady) *nReady = ready;
    return count;
}

// For callers that do not want the list of ready channels: it goes into a buffer made on first use
// and kept, and they look at revents2 in the table instead.
int chanPoll_(struct pollfd *ufds, int nfds, chanData **table, struct timeval *timeout) {
    static int *ready = nullptr;
    if (ready == nullptr) {
        ready = (int *)calloc((size_t)(chanMaxSize > 0 ? chanMaxSize : 1), sizeof(int));
        if (ready == nullptr) {
            tqerrno = TQE_NO_MEM;
            return -1;
        }
    }
    int n = 0;
    return chanPoll2_(ufds, nfds, table, &n, ready, timeout);
}

// Raises the system's limit when backlog exceeds it and never lowers it. Up to 128 the file is not
// even opened. Failure is only logged, so the caller carries on with the old limit.
void adjust_osmaxbacklog(int backlog) {
    static const char fn[] = "adjust_osmaxbacklog";
    if (backlog <= 128) return;
    FILE *fp = fopen(somaxconnPath.c_str(), "r+");
    if (fp == nullptr) {
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: %s(%s) failed, %m.", fn, "fopen", somaxconnPath.c_str());
        return;
    }
    int current = 0;
    if (fscanf(fp, "%d", &current) != 1) {
        tq_syslog(LOG_WARNING, "%s: %s() failed, %m.", fn, "fscanf");
    } else if (backlog > current) {
        // A stream opened for update needs a reposition between reading and writing. The new
        // number is larger, so it has at least as many digits and covers the old one.
        rewind(fp);
        if (fprintf(fp, "%d", backlog) < 0)
            tq_syslog(LOG_WARNING, "%s: %s() failed, %m.", fn, "fprintf");
        else
            tq_syslog(LOG_INFO,
                      "%s: The value of /proc/sys/net/core/somaxconn was increased to %d to accommodate the "
                      "backlog of listen().",
                      fn, backlog);
    }
    // fprintf only fills the stream's buffer; a refusal by the kernel may first show when fclose
    // flushes it.
    if (fclose(fp) != 0) tq_syslog(LOG_WARNING, "%s: %s() failed, %m.", fn, "fclose");
}
