/* Codecs of the requests about single jobs and job groups: job group
 * add/modify, control and list, the forced run, job attributes, job
 * messages, and the running jobs of queues with their usage (the external
 * scheduler's view).  They follow the conventions of tvq.xdrobj.h: one
 * function per record for encode, decode and free, fields gated by the
 * header's version and feature bits.
 *
 * Fields the daemons give a meaning to but no caller here reads are named
 * by their position on the wire; the codecs only carry them. */
#ifndef TVQ_XDRJOB_H
#define TVQ_XDRJOB_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.proto/tvq.jobinfo.h"

/* ---- Job groups ---- */

/* The self-describing extension of a job group request: a new owner. */
struct jgrpReqExt {
    int new_owner_id;
    char *new_owner;
};
extern const xdr_structinfo_t _structinfo__jgrpReqExt_t[];
int xdrsize_jgrpReqExt(struct jgrpReqExt *ext);
void xdrfree_complex_jgrpReqExt(struct jgrpReqExt *ext);

struct jgrpReq {
    char *str1, *str2, *str3, *str4, *str5;
    time_t time;
    int options;
    int v8;                /* from version 8 */
    int v19;               /* from version 19; -1 from older peers */
    int reserved;          /* not coded */
    struct jgrpReqExt ext; /* version 34 with feature bit 0x01, set by the sender */
};
bool_t xdr_jgrpReq(XDR *xdrs, struct jgrpReq *req, TAVHeader *hdr);

struct jgrpReply {
    char *str;
    int numNames; /* from version 20 */
    char **names;
};
bool_t xdr_jgrpReply(XDR *xdrs, struct jgrpReply *reply, TAVHeader *hdr);

struct jgrpCtrl {
    char *str1;
    char *str2; /* read from version 20; an empty text from older peers */
    int int1;
    int int2;
};
bool_t xdr_jgrpCtrl(XDR *xdrs, struct jgrpCtrl *ctrl, TAVHeader *hdr);

#define JGRPLIST_COUNTERS 14
struct jgrplist {
    char *str1, *str2, *str3, *str4;
    int counters[JGRPLIST_COUNTERS]; /* 9 to 14 from version 19 */
    int v19;                         /* 2147483647 from older peers */
};
/* Decodes a job group list (a count, then the entries, not framed) and
 * destroys the stream whatever happens.  The entries are the codec's own
 * storage, valid until the next call, which releases them; *count gets the
 * number of entries.  NULL with tvqerrno 0 for an empty list, TVQE_NO_MEM
 * when the storage cannot be had, TVQE_XDR when the list does not decode. */
struct jgrplist *xdr_jgrplist(XDR *xdrs, int *count, TAVHeader *hdr);

/* ---- The forced run ---- */

struct runJobReq {
    int64_t jobId;
    int numHosts;
    char **hostname;
    int options; /* RUNJOB_OPT_* */
    int *slots;  /* one per host, or NULL */
};
/* A host with a positive slot count travels as "name#slots"; a decode cuts
 * each name at its last '#'. */
bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *req, TAVHeader *hdr);

/* ---- Job attributes ---- */

#define JOBATTR_NAMELEN 64
struct jobAttrReq {
    int64_t jobId;
    unsigned short value;
    char name[JOBATTR_NAMELEN + 1];
};
bool_t xdr_jobAttrReq(XDR *xdrs, struct jobAttrReq *req, TAVHeader *hdr);

/* ---- Job messages ---- */

/* Options of a job message request: two more integers follow. */
#define EXT_MSG_OPT_EXTRA 0x200

struct jobExternalMsgReq {
    int options;
    int64_t jobId;
    char *jobName; /* senders require it for a job ID below 1 */
    int msgIdx;
    char *desc;
    int userId;
    int64_t dataSize; /* one 32-bit word on the wire */
    time_t postTime;
    char *userName;     /* from version 9; older peers: the user ID's name */
    int extra1, extra2; /* with EXT_MSG_OPT_EXTRA; -1 otherwise */
};
bool_t xdr_jobExternalMsgReq(XDR *xdrs, struct jobExternalMsgReq *req, TAVHeader *hdr);
int xdrsize_jobExternalMsgReq(const struct jobExternalMsgReq *req);

/* One message of a job: the message entry a job record carries, with the
 * job it belongs to.  msg.local is never coded; msg.userName comes from
 * version 9 on (older peers: the user ID's name). */
struct jobExternalMsgReply {
    int64_t jobId;
    struct jobExternalMsg msg;
    int further; /* read only when the peer's header has feature bit 0x01 */
};
/* Encoding sets feature bit 0x01 of the header, since the last integer is
 * always written. */
bool_t xdr_jobExternalMsgReply(XDR *xdrs, struct jobExternalMsgReply *reply, TAVHeader *hdr);
int xdrsize_jobExternalMsgReply(const struct jobExternalMsgReply *reply);

/* ---- Running jobs of queues with their usage ---- */

struct jobExtschInfoReq {
    int numQueues;
    int reserved; /* not coded */
    char **queues;
};
struct jobExtschInfo {
    int64_t jobId;
    int value;
    time_t time;
    struct jRusage usage; /* nthreads read from 13, the key-value list from 34 */
};
struct jobExtschInfoReply {
    int numJobs;
    int reserved; /* not coded */
    struct jobExtschInfo **jobs;
};
bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *req, TAVHeader *hdr);
bool_t xdr_jobExtschInfo(XDR *xdrs, struct jobExtschInfo *job, TAVHeader *hdr);
bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *reply, TAVHeader *hdr);
int xdrsize_jobExtschInfoReq(const struct jobExtschInfoReq *req);
int xdrsize_jobExtschInfoReply(const struct jobExtschInfoReply *reply);
/* Both release what the record owns and leave count 0 and no array, so a
 * second call is harmless; NULL is ignored. */
void free_jobExtschInfoReq(struct jobExtschInfoReq *req);
void free_jobExtschInfoReply(struct jobExtschInfoReply *reply);

#endif
