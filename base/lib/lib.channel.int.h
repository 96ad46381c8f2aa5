/* Channel table internals shared by the units of the channel layer. */
#ifndef TQ_LIB_CHANNEL_INT_H
#define TQ_LIB_CHANNEL_INT_H

#include "base/lib/lib.channel.h"

extern chanData *channels;
extern int chanMaxSize;
extern int chanAllocSize;
extern int chanIndex;
/* Descriptors of accepted connections moved above the low numbers, one
 * slot per channel, -1 when free; NULL until the first such accept. */
extern int *fds;
extern int acceptdup;
extern int useEPoll;
extern int ePfd;
extern int udpDaemonMode;

/* Whether chfd names an entry of the table, setting the entry up as free
 * first when it lies beyond what the process has used so far.  Every
 * reader of an entry by a number it was given goes through this. */
bool chanEntry_(int chfd);
/* The table with every entry set up, for callers that may look at any. */
chanData *chanWholeTable_(void);

/* fds, made on first use; NULL when it cannot be made. */
int *chanAcceptDups_(void);

/* Takes a table entry for a new channel: its number, or -1 with tqerrno 81. */
int chanNewEntry_(void);
/* Creates the missing queues of a channel; 0 or -1. */
int chanMakeQueues_(int chfd);
void chanEpollAdd_(int chfd, int s, unsigned int events, const char *what);
void chanEpollMod_(int chfd, int s, unsigned int events, const char *what);

/* The read-ahead of a stream channel: one read fills data with as much of
 * the peer's stream as the socket holds; the bytes from start to end are
 * received but not yet handed out.  Every reader of the channel (the
 * synchronous reply, chanRead_, chanReadNonBlock_) takes these bytes before
 * it touches the socket, so nothing read ahead is lost or reordered. */
struct chanReadAhead {
    char *data;
    int start, end, cap;
    /* A reply body left in the channel by chanRpcKeepBody_: the bytes of it
     * not yet read, and the deadline of its reply (ms on the monotonic
     * clock, -1 for none). */
    unsigned int bodyLeft;
    long long bodyDeadline;
    int bodyErr; /* tqerrno of a failed read of that body, else 0 */
};
#define CHAN_READ_AHEAD_SIZE 65536
/* The read-ahead of an open TCP or local channel, made on first use; NULL
 * for other channels or when out of memory (the caller then reads the
 * socket directly). */
struct chanReadAhead *chanReadAhead_(int chfd);
/* Moves up to len buffered bytes of the channel into buf; the number moved. */
int chanTakeBuffered_(int chfd, char *buf, int len);
/* Forgets and frees what the channel read ahead (on close and reuse). */
void chanDropReadAhead_(int chfd);

#endif
