/* The non-blocking side of the channel layer, for a process that serves
 * many channels at once: server channels and accepting connections,
 * reading whole framed messages (header, then the body whose length the
 * header gives) into a channel's receive queue, writing its send queue
 * piece by piece as sockets become ready, and the select, poll and epoll
 * multiplexers over all channels. */
#ifndef TQ_LIB_CHANSERV_H
#define TQ_LIB_CHANSERV_H

#include <poll.h>
#include <stdint.h>
#include <sys/time.h>

#include "base/lib/lib.channel.h"

/* Option of the server sockets: SO_REUSEADDR before binding. */
#define CHAN_SERV_REUSEADDR 64

/* A listening (TCP) or bound (UDP) server channel in CH_WAIT on the port
 * (host order, 0 for any); a backlog of 0 or less does not listen.  The
 * channel, -1, or -3 when listen fails. */
int chanServSocketExt_(int type, uint16_t port, int backlog, int options);
/* The IPv4 form; -2 when bind fails. */
int chanServSocket_(int type, uint16_t port, int backlog, int options);
int chanAddServSocket_(int s, int type, int flag);
/* One connection of a server channel as a new non-blocking channel. */
int chanAcceptExt_(int chfd, struct sockaddr_storage *peer);
int chanAccept_(int chfd, struct sockaddr_in *peer);
/* The same, with the descriptor moved to a reserved number. */
int chanAccept2Ext_(int chfd, struct sockaddr_storage *peer);
int chanAccept2_(int chfd, struct sockaddr_in *peer);

/* Reads what is there into the receive queue; readiness and errors go to
 * the masks or, without them, to revents2.  more: go on with a new message
 * when the last one is complete. */
void doread(int chfd, struct Masks *masks, int more);
/* Writes once from the head of the send queue. */
void dowrite(int chfd, struct Masks *masks);
int chanReadMore(int chfd, int most, struct Masks *masks, int ms);
int chanWriteMore(int chfd, int most, struct Masks *masks);

/* sockMask: the caller's own descriptors in rmask, results back there;
 * chanMask: the results by channel number. */
int chanSelect_(struct Masks *sockMask, struct Masks *chanMask, struct timeval *timeout);
int chanSelect2_(struct Masks *sockMask, struct Masks *chanMask, struct timeval *timeout);
int chanSelectReadMore(struct Masks *sockMask, struct Masks *chanMask, fd_set *readAll,
                       struct timeval *timeout);
/* Caller's descriptors first in fds (results in their revents); the
 * channels with events in readyChans; the count of ready entries. */
int chanPoll2_(struct pollfd *fds, int nfds, chanData **table, int *nReady, int *readyChans,
               struct timeval *timeout);
int chanPoll_(struct pollfd *fds, int nfds, chanData **table, struct timeval *timeout);

void adjust_osmaxbacklog(int backlog);
/* The file adjust_osmaxbacklog edits (tests point it elsewhere). */
void setSomaxconnPath_(const char *path);

#endif
