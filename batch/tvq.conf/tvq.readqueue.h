/* The reader of tvq.queues: one queue record per Queue section, and the
 * queue record operations. */
#ifndef TVQ_READQUEUE_H
#define TVQ_READQUEUE_H

#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.sharedconf.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confsect.h"

/* Options bits of the queue reader, beside the checking-read rule. */
#define QCONF_FASTEST_HOST 0x1 /* with 0x4: no host spec means the fastest host */
#define QCONF_ALL_CLUSTERS 0x2 /* "allclusters" expands into every cluster */
#define QCONF_NORMALIZE 0x4    /* CPU and run limits scaled by a host spec's CPU factor */
#define QCONF_KEEP_LIMITS 0x8  /* limits left as written; '~' in HOSTS kept */

/* Longest queue name. */
#define QUEUE_MAX_NAME 59

struct queueConf {
    int numQueues;
    struct queueInfoEnt *queues;
};

/* The last result; a new read frees it. */
extern struct queueConf *qConf;

/* Reads the handle's file into qConf (the previous result freed): the
 * result, also with no queue (tvqerrno TVQE_CONF_WARNING then); tvqerrno
 * TVQE_CONF_WARNING whenever something was ignored.  NULL with tvqerrno
 * TVQE_CONF_FATAL for a NULL info, handle or (checking read) sharedConf,
 * or when memory ran out. */
struct queueConf *tvq_readqueue(struct tqConf *conf, struct tqInfo *info, int options,
                                struct sharedConf *sharedConf, struct clusterConf *clusterConf);

/* The unset value of every field; NULL is ignored. */
void initQueueInfo(struct queueInfoEnt *qp);
/* Frees every text and array the record owns (not the record); the fields
 * are not reset.  NULL is ignored. */
void freeQueueInfo(struct queueInfoEnt *qp);
/* Frees the record array (deep 1: also the records' contents); the block
 * stays, with no queues. */
void freeQConf(struct queueConf *conf, int deep);
/* Empties the working queue table (deep 1: also the records' contents). */
void freeWorkQueue(int deep);

/* The cluster's NQS destinations: how many it may have, and how many the
 * queues read so far took (the reader adds to it and never resets it). */
extern int maxNqsQueues;
extern int numNqsQueues;

#endif
