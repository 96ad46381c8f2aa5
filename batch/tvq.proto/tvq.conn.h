/* Transport under every batch request: the TCP connection to a batch
 * daemon, the optional handshake, one request and its reply, and the
 * further reply packets of a query whose connection stays open. */
#ifndef TVQ_CONN_H
#define TVQ_CONN_H

#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

/* Options word of call_server. */
#define CALL_SERVER_NO_WAIT_REPLY 0x1         /* read no reply; returns 0 */
#define CALL_SERVER_USE_SOCKET 0x2            /* use the channel in *connectedSock */
#define CALL_SERVER_NO_HANDSHAKE 0x4          /* no handshake; a failed exchange gives -2 */
#define CALL_SERVER_ENQUEUE 0x8               /* queue the request on the channel instead */
#define CALL_SERVER_NO_PRIV_PORT 0x10         /* connect from an ordinary source port */
#define CALL_SERVER_ASYNC_CONNECT 0x40        /* start the connection without waiting */
#define CALL_SERVER_ASYNC_PREPARE 0x80        /* enqueue mode: fill the buffer, do not queue */
#define CALL_SERVER_NO_SEND 0x800             /* send nothing, only read a reply */
#define CALL_SERVER_KEEP_SOCK_ON_ERROR 0x1000 /* a failed exchange hands the channel back */
#define CALL_SERVER_PROXY 0x2000              /* the peer is a proxy (its connection codes are kept) */

/* Operation codes of the handshake. */
#define TVQ_HANDSHAKE_OP 1024
#define TVQ_HANDSHAKE_OK 1023

/* Largest reply body getServerMsg accepts. */
#define TVQ_MAX_REPLY_LEN (16 * 1024 * 1024)

/* A channel connected to host at port (network order); a negative time-out
 * only starts the connection.  -1 with tvqerrno TVQE_BAD_HOST, TVQE_TQ_CALL,
 * TVQE_CONNECT_TIMEOUT or TVQE_CONNECT_REFUSED. */
int serv_connect(const char *host, uint16_t port, int timeout, int wantPrivPort);
/* With a zero low byte in doIt, 0 at once; else the handshake: 0, or -1
 * with tvqerrno TVQE_XDR, TVQE_TQ_CALL or the code the daemon answered. */
int handShake_(int chfd, int doIt, int timeout);
/* One request and its reply.  The reply body (caller frees) goes to
 * *reply, the reply header to *hdr.  Returns the body length, 0 with
 * CALL_SERVER_NO_WAIT_REPLY, -2 when no connection or handshake could be
 * had, and for a failed exchange -1 (-2 with CALL_SERVER_NO_HANDSHAKE). */
int call_server(const char *host, uint16_t port, char *req, int reqLen, char **reply, TAVHeader *hdr,
                int connTimeout, int recvTimeout, int *connectedSock, int *extraFlag, struct lenData *extra,
                int options);
/* 1 once the last call_server has written the whole of its request (with
 * the extra data) to the connection, 0 before: from then on the daemon may
 * act on the request whatever becomes of the reply. */
extern int callServerSentWhole_;
/* While non-zero, a call_server that hands its connection back
 * (connectedSock) after a handshake leaves the body of a successful reply
 * in the channel (see chanRpcKeepBody_): *reply stays NULL and the body
 * length is returned, and the caller decodes the body from the channel.
 * Calls without a handshake keep reading whole bodies, because their
 * callers retry an exchange whose body fails to arrive. */
extern int callServerKeepBody_;
/* The next packet of an open query: reserved1 with its two top bits cleared,
 * or -1 (tvqerrno TVQE_NOT_CONNECTED no channel, TVQE_TQ_CALL exchange,
 * TVQE_EOF end packet - the channel is then closed). */
int readNextPacket(char **reply, int timeout, TAVHeader *hdr, int chfd);
/* As readNextPacket, except that a body the channel has already read whole
 * may be lent (see chanRpcLendBody_): *lent is then 1 and *reply, not to
 * be freed, stays valid only until the channel is next read. */
int readNextPacketLent(char **reply, int *lent, int timeout, TAVHeader *hdr, int chfd);
int closeSession(int chfd);
/* One reply read from a plain descriptor: the body length (0 or less: no
 * body, *reply untouched), or -1 with tvqerrno TVQE_SYS_CALL, TVQE_NO_MEM,
 * TVQE_PROTOCOL or TVQE_XDR; the descriptor is closed on failure. */
int getServerMsg(int s, TAVHeader *hdr, char **reply);

#endif
