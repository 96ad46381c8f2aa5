/* Small job-side records that the batch codecs nest in bigger ones and that
 * the query interface, the event log and the submission library copy and
 * free.  Strings and arrays are heap storage owned by the record. */
#ifndef TVQ_JOBREC_H
#define TVQ_JOBREC_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.string.h"

/* One data-staging (stage-in) file of a submission. */
struct stinfile {
    int options; /* 1 file or folder, 2 data tag */
    char *host;
    char *name;
    char *hash;
    uint64_t size;
    time_t modifyTime;
};

/* A key and its value, both heap strings. */
struct keyVal {
    char *key;
    char *val;
};

/* One file to transfer with a submission. */
struct xFile {
    char *subFn;  /* name on the submission side */
    char *execFn; /* name on the execution side */
    int options;
};

/* The generic information request.  names has numNames slots plus two
 * for the strings that the option bits below add. */
#define INFOREQ_OPT_EXTRA1 0x80  /* names[numNames] travels */
#define INFOREQ_OPT_EXTRA2 0x100 /* names[numNames + 1] travels */
struct infoReq {
    int options;
    int numNames;
    char **names;
    char *reqText;
};

/* Hosts and slots read from a host file. */
typedef struct allocHostInfo {
    int num;
    char **hosts;
    int *slots; /* num entries */
} allocHostInfo;

/* One detailed pending reason: its reason code, the resource and host it
 * concerns and its further objects, each a string number of the string
 * table its pendingReasonInfo names (negative for none). */
struct reasonRefEntry {
    int *refs; /* object string numbers */
    int numRefs;
    int rsrcStrId;
    int hostStrId;
    int reasonId;
};

/* A job's detailed pending reasons.  Entries below numCandidates concern
 * candidate hosts, the others non-candidate hosts.  selector: -2 the
 * reasons concern a single host; -1 there is no candidate host; below -2 a
 * job-level reason whose code is |selector| - 10; 0 or more the index of
 * the main entry. */
struct pendingReasonInfo {
    int numRefEntries;
    struct reasonRefEntry *refEntries;
    int numCandidates;
    int selector;
    int strTableId;
    int infoWord4;
    char *reasonMsg; /* never sent: the rendered text, cached by the reason renderer */
};

/* Provisioning information of a job. */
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

/* GPU usage of a job on one host. */
typedef struct GPURusage {
    char *hostname;
    int numkvs;
    keyValue *kvs;
} GPURusage;

/* A set of job array index ranges; each range runs from its start to its
 * end (both included) in steps of its step. */
struct jobArrayIndex {
    int indexRangeCnt;
    int *indexRangeStart;
    int *indexRangeEnd;
    int *indexRangeStep;
};

/* A job number and the indexes of its array elements, with the three range
 * arrays allocated separately. */
struct jobArrayID {
    int baseID;
    struct jobArrayIndex arrayIndex;
};

/* Result of a job control request executed by another cluster: the job IDs
 * for which it succeeded and failed, with a reason code per failure. */
struct rmtJobCtrlRecord {
    char *rmtCluster;
    char *rmtJobCtrlId;
    int numSuccJobId;
    int64_t *succJobIdArray;
    int numFailJobId;
    int64_t *failJobIdArray;
    int *failReason; /* numFailJobId entries */
};

/* The same with the job IDs as job array ranges; failReason holds one
 * entry per failed jobArrayID. */
struct rmtJobCtrlRecord2 {
    char *rmtCluster;
    char *rmtJobCtrlId;
    int numSuccJobId;
    struct jobArrayID *succJobIdArray;
    int numFailJobId;
    struct jobArrayID *failJobIdArray;
    int *failReason;
};

/* Host-closure lock request and reply. */
struct hclosureLockIDsReq {
    int opCode;
    char *lockIDs;
    int numHosts;
    char **hostList;
    char *message;
};

struct hclosureLockIDsReply {
    int numsucc;
    char **succHosts;
    int numfail;
    char **failHosts;
    int *failReasons; /* numfail entries */
};

/* The submission record of a job transferred from another cluster.  Its
 * shape is fifteen texts and an environment list; the texts are known by
 * position only. */
#define SUBMIT_TRAN_JOB_NTEXTS 15
struct tranJobEnv {
    int numEnv;
    struct keyValue *env; /* numEnv pairs, both texts owned */
};
struct submitTranJob {
    char *texts[SUBMIT_TRAN_JOB_NTEXTS];
    struct tranJobEnv *envList;
};

#endif
