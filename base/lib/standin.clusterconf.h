/* Stand-in for the readers of the shared and cluster configuration files:
 * only the fields the configuration-change audit needs (cluster names;
 * administrators and host names of one cluster).  The configuration file
 * readers replace it, with these names and records. */
#ifndef TQ_STANDIN_CLUSTERCONF_H
#define TQ_STANDIN_CLUSTERCONF_H

#include "base/vuk/vukout.h"

struct sharedConf {
    struct tqInfo *tqinfo;
    int numCls;
    char **clusterNames;
    char **servers;
};

struct clusterConf {
    struct clusterInfo *clinfo;
    int numHosts;
    struct hostInfo *hosts;
    int numShareRes;
    void *shareRes;
};

/* Records in storage of the reader, rebuilt by each call; null with
 * tqerrno 80 when the file cannot be read. */
struct sharedConf *tq_readshared(const char *file);
struct clusterConf *tq_readcluster(const char *file, struct tqInfo *info);

#endif
