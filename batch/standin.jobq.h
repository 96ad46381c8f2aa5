/* Temporary stand-ins for what the job query codecs take from units that
 * are not in the tree yet:
 *  - submit_ext and its list operations, the 64-bit job ID conversions,
 *    the records keyVal, reasonRefEntry, pendingReasonInfo, qgInfo with
 *    their frees, the pair codecs xdr_keyVal / xdr_kvs and the peer
 *    version switch hubClientHdrVersion: replaced by the batch utilities
 *    (tvq.ext.h, tvq.util.h, tvq.jobrec.h, tvq.copy.h) and the shared
 *    element codecs;
 *  - xdrsize_submit_ext: replaced by the submission request codec;
 *  - groupInfoReply and xdr_groupInfoReply: replaced by the batch object
 *    codecs.  The stand-in cannot code a group reply, so it fails both
 *    directions (the free pass succeeds: it holds nothing).
 * Names and layouts follow the real units so that the swap is a change of
 * includes. */
#ifndef TVQ_STANDIN_JOBQ_H
#define TVQ_STANDIN_JOBQ_H

#include <rpc/xdr.h>
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"

typedef struct submit_ext {
    int num;
    int *keys;
    char **values; /* never null; a null value is stored as "" */
} submit_ext;

int add_pair2submit_ext(submit_ext **ext, int key, const char *value);
void freeSubmitExt(submit_ext **ext);
int xdrsize_submit_ext(const submit_ext *ext);

#define TVQ_JOBID_NONE ((int64_t)-1)
void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx);
void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx);

struct keyVal {
    char *key;
    char *val;
};

struct reasonRefEntry {
    int *refs;
    int numRefs;
    int strId; /* negative for none */
    int refWord;
    int reasonId;
};

struct pendingReasonInfo {
    int numRefEntries;
    struct reasonRefEntry *refEntries;
    int infoWord1;
    int infoWord2;
    int strTableId;
    int infoWord4;
};

struct qgInfo {
    int flag;
    time_t time1;
    time_t time2;
    char *requestId;
    int numHosts;
    char **hosts;
    int numActions;
    char **actions;
};

void freePendingReasonInfo(struct pendingReasonInfo *info);
void freeQgInfo(struct qgInfo *info);

bool_t xdr_keyVal(XDR *xdrs, struct keyVal *kv, TAVHeader *hdr);
bool_t xdr_kvs(XDR *xdrs, int *count, struct keyVal **kvs, TAVHeader *hdr);
int xdrsize_keyVal(const struct keyVal *kv);

extern int hubClientHdrVersion;

struct groupInfoReply {
    int numGroups;
};
bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *reply, TAVHeader *hdr);

#endif
