/* Codecs of advance reservations: the add and removal requests, the
 * reservation information and policy replies, the exec command of a
 * reservation and its resource allocations.  Conventions of tvq.xdrobj.h;
 * fields the daemon gives meaning to are carried by position.  Two gates
 * of their own: "from34 bit B" (coded from version 34, a version-34 encoder
 * sets bit B; read from 35, or at 34 with bit B) and the parameter set,
 * whose default is an empty set. */
#ifndef TVQ_XDRRESV_H
#define TVQ_XDRRESV_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#include "base/lib/lib.confparams.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.proto/tvq.jobnested.h"

#define TVQ_HDRBIT_RSVPARAMS 0x01 /* add request and reservation: parameter set */
#define TVQ_HDRBIT_RMRSVOPT 0x02  /* removal request: options part */

/* One event of an exec command: 1 before the reservation starts, 2 after
 * it ends; hasArg when a shift was given, the shift then in *arg. */
struct rsvAction {
    int type;
    int hasArg;
    int *arg; /* NULL when hasArg is 0 */
};

struct rsvExecCmd {
    char *path; /* the command */
    int nEvents;
    struct rsvAction *events;
};

struct addRsvRequest {
    int options;
    char *name;
    int count1;
    int count2;
    int numHosts;
    char **hosts;
    char *v7;
    char *timeWindow;
    void *reserved; /* not coded */
    char *text;     /* from 20 */
    char *rsvName;  /* from 20 */
    char *v11;      /* from 30 */
    PKVP *params;   /* from34 bit 0x01 */
};

struct rmRsvRequest {
    char *rsvName;
    struct optRmRsvRequest opt; /* from34 bit 0x02 */
};

struct hostRsvInfoEnt {
    char *host;
    /* The five host figures in memory order; the wire carries v[2], v[4],
     * v[0], v[1] and then (from version 20) v[3]. */
    int v[5];
};

struct rsvInfoEnt {
    int options;
    char *rsvId;
    char *v3;
    int numHosts;
    struct hostRsvInfoEnt *hosts;
    char *timeWindow;
    int numJobs; /* from 15 */
    int64_t *jobIds;
    int *jobFigures;
    char *v11;   /* from 20, as all below but rsvUnit and params */
    char **list; /* NULL-terminated */
    int v12;
    char *v13;
    char *v14;
    char *rsvUnit; /* from 30 */
    PKVP *params;  /* from34 bit 0x01 */
};

struct rsvInfoReply {
    int numReservations;
    int reserved; /* not coded */
    struct rsvInfoEnt *reservations;
};

struct ResAlloc {
    char *resName;
    int count;
    int usedAmt;
    int suspAmt; /* from 20 */
};

struct rsvPolicyInfoEnt {
    char *v[4];
};

struct rsvPolicyReply {
    int v1;
    int numPolicies;
    struct rsvPolicyInfoEnt *policies;
};

/* Takes the address of the record pointer: NULL (or a NULL command) is the
 * single integer 0. */
bool_t xdr_rsvExecCmd(XDR *xdrs, struct rsvExecCmd **cmd, TAVHeader *hdr);
/* Frees the record and sets *cmd to NULL; 0.  An entry with a shift whose
 * event is neither 1 nor 2 stops it with -1, the record left allocated. */
int tvq_freeRsvExecCmd(struct rsvExecCmd **cmd);
bool_t xdr_addRsvRequest(XDR *xdrs, struct addRsvRequest *req, TAVHeader *hdr);
bool_t xdr_rmRsvRequest(XDR *xdrs, struct rmRsvRequest *req, TAVHeader *hdr);
bool_t xdr_hostRsvInfoEnt(XDR *xdrs, struct hostRsvInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_rsvInfoEnt(XDR *xdrs, struct rsvInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_rsvInfoReply(XDR *xdrs, struct rsvInfoReply *reply, TAVHeader *hdr);
bool_t xdr_ResAlloc(XDR *xdrs, struct ResAlloc *ra, TAVHeader *hdr);
bool_t xdr_rsvPolicyInfoEnt(XDR *xdrs, struct rsvPolicyInfoEnt *ent, TAVHeader *hdr);
void rsvPolicy_clearRsvPolicyInfo(struct rsvPolicyInfoEnt *ent);
bool_t xdr_rsvPolicyReply(XDR *xdrs, struct rsvPolicyReply *reply, TAVHeader *hdr);
int xdrsize_rsvExecCmd(const struct rsvExecCmd *cmd);
int xdrsize_addRsvRequest(const struct addRsvRequest *req);
int xdrsize_rmRsvRequest(struct rmRsvRequest *req);
int xdrsize_hostRsvInfoEnt(const struct hostRsvInfoEnt *ent);
int xdrsize_rsvInfoEnt(const struct rsvInfoEnt *ent);
int xdrsize_rsvInfoReply(const struct rsvInfoReply *reply);
int xdrsize_ResAlloc(const struct ResAlloc *ra);
int xdrsize_rsvPolicyInfoEnt(const struct rsvPolicyInfoEnt *ent);
int xdrsize_rsvPolicyReply(const struct rsvPolicyReply *reply);

#endif
