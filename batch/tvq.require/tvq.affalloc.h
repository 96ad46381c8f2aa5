/* A job's CPU and memory affinity allocation: the tree (job > requirement >
 * host > task > subtask > unit paths), its copies and releases, the compact
 * text that event records store it as, the flattened per-host records of a
 * job record, and the affinity attributes of a host topology node.
 *
 * The text, one group per requirement without separators:
 *   {c;1;[16.70;hostA(0;/0/0/0:c:o:0;)(0;/0/1/0:c:o:0;)]}
 * "{" bind level letter ";" memory policy ";" then per host "[" memory size
 * (%.2f) ";" name, per task "(" NUMA node ";", per subtask the unit paths
 * ("/%d" per id, "," between paths) ":" unit letter ":" exclusive letter
 * ":" value ";", then ")" "]" "}".  A requirement without allocation is
 * "{}".  Unit letters: o none, n NUMA node, s socket, c core, t thread. */
#ifndef TVQ_AFFALLOC_H
#define TVQ_AFFALLOC_H

#include "base/lib/lib.xtree.h"
#include "batch/tvq.proto/tvq.jobnested.h"

struct jobInfoEnt;

/* The tree's levels are the records the job codecs carry. */
typedef struct affinityAlloc4PU AffinityPuList;
typedef struct affinityAlloc4SubtaskData AffinitySubtaskData;
typedef struct affinityAlloc4TaskData AffinityTaskData;
typedef struct affinityAlloc4HostData AffinityHostData;
typedef struct affinityAlloc4ResreqData AffinityResReqData;

/* A job's allocation; a null requirement pointer is a requirement without
 * allocation. */
typedef struct AffinityJobData {
    int numRequirements;
    AffinityResReqData **requirements;
} AffinityJobData;

/* Unit type codes. */
#define AFF_PU_NONE 0
#define AFF_PU_NUMA 2
#define AFF_PU_SOCKET 3
#define AFF_PU_CORE 4
#define AFF_PU_THREAD 5

/* A new text (the caller frees it): "" for no requirement; NULL when
 * storage runs out or a type code has no letter (logged). */
char *convertAffinityAlloc2Str(const AffinityJobData *job);
/* A new tree, or NULL with the reason logged. */
AffinityJobData *parseAffinityAllocField(const char *text);
/* Reads one unit path ("/0/1/3") into list (whose ids it allocates); 0 or
 * -1 (the list is then empty). */
int parseAffinityAlloc4PU(const char *text, AffinityPuList *list);

/* Copies.  The spare members are copied except the task's pointer, which
 * stays NULL. */
AffinityJobData *dupAffinityJobData(const AffinityJobData *job);
int cpAffinityJobData(AffinityJobData *dst, const AffinityJobData *src);
AffinityResReqData *dupAffinityResReqData(const AffinityResReqData *req);
AffinityTaskData *dupAffinityTaskData(int count, const AffinityTaskData *tasks);

/* Releases.  freeupAffinityJobData leaves the job record itself to the
 * caller; freeupAffinityResReqData frees the record too; the others free
 * what one entry holds and zero its counts. */
void freeupAffinityJobData(AffinityJobData *job);
void freeupAffinityResReqData(AffinityResReqData *req);
void freeupAffinityHostData(AffinityHostData *host);
void freeupAffinityTaskData(AffinityTaskData *task);
void freeupAffinitySubtaskData(AffinitySubtaskData *subtask);

/* Appends one per-host record for every host of every requirement to the
 * job record.  0; -1 when storage ran out, the records completed so far
 * staying in the job record.  These three own the job record's per-host
 * array: not for a record a query read hands out, whose array belongs to
 * the query until its next read. */
int fillAffinity4JobEntInfo(struct jobInfoEnt *jobEnt, const AffinityJobData *job);
void freeAllHostsAffinityInfo(struct jobInfoEnt *jobEnt);
/* Empties the records of the hosts named in job; the array goes when no
 * record keeps a host. */
void removeAffinity4JobEntInfo(struct jobInfoEnt *jobEnt, const AffinityJobData *job);

/* The integer attribute key of a host node, or 0 (other nodes, no such
 * attribute, or one that is not an integer). */
int checkAffinityAttribute(xtree_t *node, unsigned int key);
/* Sets an integer attribute of a host node; other nodes are left alone. */
void setAffinityAttribute(xtree_t *node, unsigned int key, int value);

#endif
