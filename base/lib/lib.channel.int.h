/* Channel table internals shared by the units of the channel layer. */
#ifndef TQ_LIB_CHANNEL_INT_H
#define TQ_LIB_CHANNEL_INT_H

#include "base/lib/lib.channel.h"

extern chanData *channels;
extern int chanMaxSize;
extern int chanAllocSize;
extern int chanIndex;
extern int *freeChannelList;
extern int freeIndex;
extern int *fds;
extern int acceptdup;
extern int useEPoll;
extern int ePfd;
extern int udpDaemonMode;

/* Takes a table entry for a new channel: its number, or -1 with tqerrno 81. */
int chanNewEntry_(void);
/* Creates the missing queues of a channel; 0 or -1. */
int chanMakeQueues_(int chfd);
void chanEpollAdd_(int s, unsigned int events, const char *what);
void chanEpollMod_(int s, unsigned int events, const char *what);

#endif
