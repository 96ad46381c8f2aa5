/* The service class reply: the cluster's service classes with their goals,
 * counters and control entries, followed in the same message by the
 * guaranteed resource pool reply, whose pools are attached to the
 * guarantee-type classes they serve.  The decoder keeps its result in
 * storage of its own, valid until its next call. */
#ifndef TVQ_XDRSLA_H
#define TVQ_XDRSLA_H

#include "base/lib/lib.xdrmem.h"

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.proto/tvq.jobconf.h"

#define SLA_GOAL_GUARANTEE 3
#define SLA_NCOUNTERS 14

struct slaGoal {
    char *text;
    int type; /* SLA_GOAL_GUARANTEE: a guarantee goal */
    int value[5];
};

struct slaControl {
    char *name; /* the class name as received */
    char *controlStr;
    int values[3];
    char *text;
};

struct slaControlExt {
    int value1; /* from 18 */
    int value2; /* from 18 */
    char *text; /* from 30 */
};

/* A pool serving a guarantee-type class. */
struct slaPoolAttachment {
    char *poolName;
    int poolValue;
    char *poolText; /* may be NULL */
    int consumerValues[3];
    char *allocHosts; /* the consumer's "allochosts", or NULL */
};

struct serviceClassInfoEnt {
    char *name;
    float value1;
    int numGoals;
    struct slaGoal *goals;
    char *text2;
    char *text3;
    char *text4;
    float value2;
    int counters[SLA_NCOUNTERS];
    char *controlStr; /* the control record's, not a copy */
    struct slaControl *control;
    struct slaControlExt *controlExt;
    char *laterText; /* from 24 */
    int laterValue;  /* from 24 */
    int numAttachments;
    struct slaPoolAttachment *attachments;
};

/* Decodes a service class reply and the pool reply behind it from a decode
 * stream, which it always destroys.  *count (the first integer of the count
 * record) receives the number of classes.  The array, or NULL with tvqerrno:
 * 0 for a reply without classes, TVQE_NO_MEM for memory, TVQE_XDR for a
 * field. */
struct serviceClassInfoEnt *xdr_serviceClasses(XDR *xdrs, int *count, TAVHeader *hdr);
bool_t xdr_slaControlExt(XDR *xdrs, struct slaControlExt *ext, TAVHeader *hdr);
/* The pool reply; 0 for a NULL reply.  A decode allocates the pool array
 * (tqerrno 23 when it cannot) and, after a failed pool, leaves the pools
 * decoded so far for tvq_freeGuaranteedResourcePoolEntArray. */
bool_t xdr_guaranteedResourcePoolInfoReply(XDR *xdrs, struct guaranteedResourcePoolInfoReply *reply,
                                           TAVHeader *hdr);
/* Every pool entry's storage and the array; nothing for a count below 1. */
void tvq_freeGuaranteedResourcePoolEntArray(struct guaranteedResourcePoolEnt *pools, int count);

#endif
