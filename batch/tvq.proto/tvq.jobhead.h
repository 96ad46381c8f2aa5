/* The head of a job query reply: how many jobs follow and with which IDs,
 * the hosts and clusters the reply names, and the three message tables
 * from which the client renders pending and suspending reasons.  Also the
 * fixed-width string primitives of the table-driven job records. */
#ifndef TVQ_JOBHEAD_H
#define TVQ_JOBHEAD_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.util.h"

/* ---- Reason message tables ---- */

struct strRefEntry {
    int id;
    char *refString;
};

/* One table of referenced strings, each under its own id. */
typedef struct StrRefTable {
    int tableId;
    int numStrings;
    struct strRefEntry *strings;
} StrRefTable;

/* One message text shared by several reason codes. */
typedef struct ReasonMsgConf {
    int reasonIdCnt;
    int *reasonIds;
    char *msg;
} ReasonMsgConf;

/* The message text for a resource name. */
typedef struct ResourceMsgConf {
    char *resource;
    void *local; /* the client's own; never sent */
    char *msg;
} ResourceMsgConf;

/* Element codecs (the head frames each record).  A free pass releases the
 * strings; the arrays belong to the head's free pass. */
bool_t xdr_StrRefTable(XDR *xdrs, StrRefTable *t);
bool_t xdr_ReasonMsgConf(XDR *xdrs, ReasonMsgConf *r, TAVHeader *hdr);
bool_t xdr_ResourceMsgConf(XDR *xdrs, ResourceMsgConf *r);
int xdrsize_StrRefTable(const StrRefTable *t);
int xdrsize_ReasonMsgConf(const ReasonMsgConf *r);
int xdrsize_ResourceMsgConf(const ResourceMsgConf *r);

/* ---- The head ---- */

#define JOBINFOHEAD_HOSTLEN 64
#define JOBINFOHEAD_EXT_SEND 0x1   /* ext.options: send the extension to a version-34 peer */
#define JOBINFOHEAD_HDR_EXT 0x0001 /* reserved0: the extension follows */

typedef struct extJobInfoHead {
    time_t planTime;
    int options;
} extJobInfoHead;
extern const xdr_structinfo_t _structinfo_extJobInfoHead[];

/* A decoded head points into storage of the codec (jobIds, hostNames)
 * that the next decode reuses or grows: it is valid until then.  A record
 * given to a decode is zeroed or holds a previous decode, whose cluster
 * lists and tables are freed first.  The query interface hands this same
 * record to its callers. */
struct jobInfoHead {
    int numJobs;
    int64_t *jobIds;
    int numHosts;
    char **hostNames; /* buffers of JOBINFOHEAD_HOSTLEN + 1 bytes */
    int numClusters;
    char **clusterNames;
    int *numRemoteHosts; /* per cluster: the count of its host names */
    char ***remoteHosts; /* per cluster: its host names */
    int numStrTabs;
    StrRefTable *strTabs;
    int numReasonMsgs; /* below 0 on encode: no table travels */
    ReasonMsgConf *reasonMsgs;
    int numResourceMsgs;
    ResourceMsgConf *resourceMsgs;
    extJobInfoHead ext;
};

struct jobInfoHeadExt {
    struct jobInfoHead *head;
    struct groupInfoReply *groups; /* host groups, when the query asked for them */
    int numSupportedColumns;       /* 0 from a master that does not say */
};

/* Head of a column query. */
struct jobInfoHead4Query {
    struct jobInfoHead *head;
    int numSupportedFields;
};

bool_t xdr_jobInfoHead(XDR *xdrs, struct jobInfoHead *head, TAVHeader *hdr);
/* Set by a caller that reads the records themselves and never the head's
 * ID list: a decode then checks the IDs as they pass and keeps none of
 * them (jobIds null, numJobs the count announced), so that a head of a
 * million jobs costs no list of a million IDs. */
extern int jobHeadDropIds_;
/* Decodes allocate the head (and the group reply) and store the pointers;
 * a free pass releases them. */
bool_t xdr_jobInfoHeadExt(XDR *xdrs, struct jobInfoHeadExt *he, TAVHeader *hdr);
bool_t xdr_jobInfoHead4Query(XDR *xdrs, struct jobInfoHead4Query *hq, TAVHeader *hdr);
int xdrsize_jobInfoHead(struct jobInfoHead *head);

/* ---- Fixed-width strings inside records ---- */

/* buf holds 20 (1024) characters and a terminator. */
bool_t xdr_20char(XDR *xdrs, char *buf);
bool_t xdr_1024char(XDR *xdrs, char *buf);
unsigned xdrsize_20char(const char *buf);
unsigned xdrsize_1024char(const char *buf);
extern const xdr_primitive_t xdr_prim_20char;
extern const xdr_primitive_t xdr_prim_1024char;

#endif
