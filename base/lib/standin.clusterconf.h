/* Stand-in for the reader of the cluster configuration file: only the
 * fields the configuration-change audit needs (administrators and host
 * names of one cluster).  The cluster file reader replaces it, with these
 * names and records. */
#ifndef TQ_STANDIN_CLUSTERCONF_H
#define TQ_STANDIN_CLUSTERCONF_H

#include "base/lib/lib.sharedconf.h"
#include "base/vuk/vukout.h"

struct clusterConf {
    struct clusterInfo *clinfo;
    int numHosts;
    struct hostInfo *hosts;
    int numShareRes;
    void *shareRes;
};

/* Records in storage of the reader, rebuilt by each call; null with
 * tqerrno 80 when the file cannot be read. */
struct clusterConf *tq_readcluster(const char *file, struct tqInfo *info);

#endif
