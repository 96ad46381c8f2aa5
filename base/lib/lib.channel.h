/* Channels: every connection or socket the libraries talk over is a small
 * integer indexing a process-wide table.  An entry holds the descriptor, the
 * kind of socket, a connection state and, for channels in non-blocking
 * (multiplexed) mode, a send queue and a receive queue of Buffers.  Channel
 * numbers are not descriptor numbers.  The table is for single-threaded use.
 *
 * Errors: operations set tqerrno; the channel layer also keeps its own
 * number cherrno (CHANE_*), and each entry the last error of its
 * non-blocking I/O in chanerr (CHANERR_*). */
#ifndef TQ_LIB_CHANNEL_H
#define TQ_LIB_CHANNEL_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/select.h>
#include "base/lib/lib.xdrmem.h"
#include <sys/socket.h>

#include "base/lib/lib.kephdr.h"

struct tq_xdrPullState;

typedef enum chanType {
    CH_TYPE_UDP = 0,
    CH_TYPE_TCP = 1,
    CH_TYPE_LOCAL = 2,
    CH_TYPE_PASSIVE = 3, /* listening TCP socket */
    CH_TYPE_NAMEDPIPE = 4
} chanType;

typedef enum chanState {
    CH_FREE = 0,
    CH_DISC = 1,    /* socket made, not connected */
    CH_PRECONN = 2, /* non-blocking connect in progress */
    CH_CONN = 3,
    CH_WAIT = 4,    /* server socket waiting for peers */
    CH_INACTIVE = 5 /* left out of multiplexing */
} chanState;

/* Values of chanerr. */
#define CHANERR_WRITE 2  /* a write failed */
#define CHANERR_BADHDR 7 /* a bad header or a failed checksum */
#define CHANERR_READ 11  /* a read failed or the peer closed */
#define CHANERR_NOMEM 23

/* Values of cherrno. */
#define CHANE_NOTREADY 2 /* the channel is free or still connecting */
#define CHANE_CONNECT 3  /* a connect failed */
#define CHANE_NOADDR 4   /* no address given */
#define CHANE_NOCHAN 5   /* no free channel */
#define CHANE_MERGE 6    /* out of memory while merging */
#define CHANE_RANGE 8    /* channel number out of range */
#define CHANE_BADSOCK 9
#define CHANE_NOMSG 10 /* no complete message */

/* Bits of revents2. */
#define CHAN_REV_MSG 1
#define CHAN_REV_WRITE 4
#define CHAN_REV_ERR 8

/* Bits of chanData.flag. */
#define CHAN_FLAG_IPV6UDP 1
#define CHAN_FLAG_NOCLOSE 2 /* descriptor not the channel's own: not closed */

/* Options of chanOpenSock_. */
#define CHAN_OPEN_BLOCKING 4  /* stay in blocking mode, no queues */
#define CHAN_OPEN_NONBLOCK 16 /* make the socket non-blocking */

/* Mode bits of chanSetMode_. */
#define CHAN_MODE_BLOCK 1
#define CHAN_MODE_NONBLOCK 2
#define CHAN_MODE_NODELAY 4

/* A message buffer, and also the head (sentinel) of a circular doubly linked
 * queue: an empty queue is a head linked to itself both ways.  A request
 * given to chanRpc_ reuses forw to point to an optional second buffer. */
typedef struct Buffer {
    struct Buffer *forw;
    struct Buffer *back;
    char *data;       /* owned by the buffer */
    int pos;          /* bytes already written (send) or read (receive) */
    unsigned int len; /* bytes in data */
    int stashed;      /* non-zero: the holder keeps it, chanFreeBuf_ skips it */
} Buffer;

typedef struct chanData {
    int handle; /* the socket; -1 when free */
    chanType type;
    chanState state;
    chanState prestate; /* state to return to on chanActivate_ */
    int chanerr;
    Buffer *send; /* send queue head, NULL in blocking mode */
    Buffer *recv; /* receive queue head, NULL in blocking mode */
    int revents2;
    int flag;
} chanData;

struct Masks {
    fd_set rmask;
    fd_set wmask;
    fd_set emask;
};

extern int cherrno;

/* Table. */
int chanInit_(void);
int chanRealloc_(void);
int getChanMaxSize_(void);
int chanIndex_(void);
int chanData_(chanData **table);
int chanSock_(int chfd);
int checkChan_(int chfd);
int chanQueueOk_(int chfd);

/* Entries. */
int chanOpenSock_(int s, int options);
int chanOpenSock2_(int s, int options, unsigned int epollEvents);
int chanSetMode_(int chfd, int mode);
void chanActivate_(int chfd);
void chanInactivate_(int chfd);
int chanClose_(int chfd);
int chanClose2_(int *chfd);
void chanCloseAll_(void);
void chanCloseAllBut_(int chfd);
void clean_illchannels(const int *openFds, int count, const char *caller);

/* Buffers and queues. */
Buffer *newBuf(void);
int chanAllocBuf_(Buffer **buf, int size);
int chanFreeBuf_(Buffer *buf);
int chanFreeStashedBuf_(Buffer *buf);
void enqueueTail_(Buffer *buf, Buffer *head);
void dequeue_(Buffer *buf);
int chanEnqueue_(int chfd, Buffer *buf);
int chanEnqueue2_(int chfd, Buffer *buf);
int chanEnqueue3_(int chfd, Buffer *buf, int always);
int chanDequeue_(int chfd, Buffer **buf);
int chanNoMsg(int chfd);
int chanRead_(int chfd, char *buf, int len);
int chanWrite_(int chfd, const char *buf, int len);
int chanFlush_(int chfd);

/* Multiplexer switches. */
void setUseEPoll(int value);
void closeEPollSocket(void);
int epoll_del(int s, int chfd);
int getUdpDaemonMode(void);
void setUdpDaemonMode(int value);

/* Client channels.
 *
 * Options of chanClientSocketExt_/chanClientSocket_: CHAN_CLI_PRIVPORT asks
 * for a reserved source port (walking 1023 down to 512); the port policy
 * of start-up may clear or force it.  Options of chanOpenExt_/chanOpen_:
 * CHAN_OPEN_PRIVPORT uses a reserved port whenever the user is root.
 * Time-outs are in milliseconds except for chanReadNonBlock_ (seconds). */
#define CHAN_CLI_PRIVPORT 1
#define CHAN_OPEN_PRIVPORT 1

/* A new channel in CH_DISC with a bound socket of family 2 or 10 (no
 * fallback), or -1 (tqerrno 83 bad family, 81 no entry, 7 socket/bind). */
int chanClientSocketExt_(int family, int type, int protocol, int options);
/* The IPv4 form. */
int chanClientSocket_(int family, int type, int options);
/* Connects a CH_DISC channel: TCP with an alarm of the time-out in whole
 * seconds (a time-out below one second counts as one second, a negative
 * one only marks the channel connected), UDP by fixing the default peer.
 * 0, or -1 with tqerrno 83, 12 (timed out) or 70. */
int chanConnectExt_(int chfd, const struct sockaddr_storage *peer, int timeoutMs, int options);
int chanConnect_(int chfd, const struct sockaddr_in *peer, int timeoutMs, int options);
/* Starts a non-blocking connect: the channel when connected at once, 0 when
 * in progress (CH_PRECONN), -1 (cherrno 3). */
int chanOpen2Ext_(int chfd, const struct sockaddr_storage *peer, int options);
/* Creates a TCP channel and starts a non-blocking connect to the address
 * with the port (network order): the channel or -1 (cherrno 3, 4, 5). */
int chanOpenExt_(const struct sockaddr_storage *addr, uint16_t port, int options);
int chanOpen_(in_addr_t addr, uint16_t port, int options);

/* One synchronous exchange.  Writes request->data (request->len bytes) and,
 * when request->forw is set, that buffer's length as 4 bytes big-endian and
 * its bytes.  Without a reply buffer it returns 0 there.  Otherwise it reads
 * the reply header into *hdr and the body into reply (reply->data is
 * allocated here and owned by the caller; NULL for an empty body) and checks
 * the body checksum when the header announces one.  A time-out above 0
 * bounds the whole reply, header and body; 0 or less waits without limit.
 * 0, or -1 with tqerrno 7 (write), 12 (time-out), 71 (wait), 2 (short
 * read), 1 (bad header or checksum), 84 (body above 512 MiB), 23.  The
 * channel stays open either way. */
int chanRpc_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs);
/* As chanRpc_, except that on a TCP or local channel the body of a reply
 * with operation code 0 and no body checksum is left in the channel:
 * reply->data stays NULL, reply->len and hdr->length give its length, and
 * the caller reads it with chanBodyXdr_ and then chanBodyEnd_, within the
 * same deadline as the header.  A large reply is so decoded without a copy
 * of the whole of it. */
int chanRpcKeepBody_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs);
/* As chanRpc_, except that a body without a checksum that the channel has
 * already read whole is lent where it lies: *lent is then 1 and
 * reply->data, which the caller must not free, stays valid only until the
 * next read of the channel (its next exchange).  Otherwise *lent is 0 and
 * the body is the caller's, as with chanRpc_. */
int chanRpcLendBody_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs, int *lent);
/* A decode stream (see tq_xdrPullCreate) over the body left in the
 * channel; st is its state.  0, or -1 with tqerrno 83 when no body is
 * left there. */
int chanBodyXdr_(int chfd, XDR *xdrs, struct tq_xdrPullState *st);
/* Reads and drops what a decode left of the body, so that the next packet
 * can be read: 0, or -1 with tqerrno 12 (the reply's deadline passed) or 2
 * (the stream ended or failed short of the body), as chanRpc_ fails on
 * such a body. */
int chanBodyEnd_(int chfd);
/* Reads exactly len bytes within the seconds; len or 0.  The socket is left
 * non-blocking. */
int chanReadNonBlock_(int chfd, char *buf, int len, int timeoutSec);

/* Datagrams on UDP channels: 0 or -1 (tqerrno 83 not UDP, 2 send/receive
 * failed, 5 the peer's port is closed, 12 time-out, 71 wait failed).  A
 * negative receive time-out does not wait; 0 waits without limit.  Only
 * chanRcvDgramLenExt_ returns the datagram's length. */
int chanSendDgramExt_(int chfd, const char *buf, int len, const struct sockaddr_storage *peer);
int chanSendDgram_(int chfd, const char *buf, int len, const struct sockaddr_in *peer);
int chanRcvDgramExt_(int chfd, char *buf, int len, struct sockaddr_storage *from, int timeoutMs);
int chanRcvDgram_(int chfd, char *buf, int len, struct sockaddr_in *from, int timeoutMs);
/* As chanRcvDgramExt_, but the number of bytes the datagram put in buf
 * (at most len), or -1. */
int chanRcvDgramLenExt_(int chfd, char *buf, int len, struct sockaddr_storage *from, int timeoutMs);

/* Dumps at the given log level. */
void dump_buffer(const Buffer *buf, int level);
void dump_channel(int chfd, int level, const char *caller);
void dump_channel_backlog(int chfd, int level, const char *caller);
void printChanData(const char *name, int level, int chfd);

#endif
