/* Pending and suspending reasons as texts: the built-in table of pending
 * reason codes, the renderers of a job's pending reasons (the old form, a
 * list of reason words, and the detailed form, per-host reason entries
 * that refer into the string tables of the query head) and the one-line
 * suspending reason.
 *
 * Old-form reason word: bits 0-15 the reason code, bits 16-31 the host
 * number (1-based into the head's host names, or into one remote
 * cluster's host table; 0 for a reason that concerns no host).
 *
 * Texts come, in order of precedence, from the master's custom messages of
 * the open query (reasonMsgTab, rsrcMsgTab of tvq.jobquery.h), from the
 * built-in wording of the load-index and limit families, and from pendMsg.
 *
 * Every text returned here lives in static storage until the next call of
 * the same function (a detailed text may instead be the record's cached
 * copy, which lives as long as the record); callers copy what they keep.
 * Single-threaded. */
#ifndef TVQ_REASONS_H
#define TVQ_REASONS_H

#include <stddef.h>

struct jobInfoEnt;
struct jobInfoHead;
struct pendingReasonInfo;
struct tqInfo;
typedef struct hTab hTab;

/* Load index names: the 11 built-in indexes r15s, r1m, r15m, ut, pg, io,
 * ls, it, tmp, swp, mem are numbers 0 to 10; further names come from the
 * cluster's resource table. */
struct loadIndexLog {
    int nIdx;
    char **name;
};

/* ---- The pending reason table ---- */

/* One row of pendMsg.  category 3 or more marks a reason that concerns a
 * host (a candidate-host reason). */
struct pendMsgEnt {
    int reasonCode;
    const char *message; /* null in the end row */
    int category;        /* 0 to 4, or -2 */
    int schedObjCnt;     /* scheduling objects the reason names, 0 to 4 */
};

/* The rows in table order (not ordered by code), then the end row. */
extern const struct pendMsgEnt pendMsg[];

/* Stores the table and returns its row count, the end row included; -1
 * for a null argument. */
int getPendingReasonMsg(const struct pendMsgEnt **table);
/* The table by the decimal text of the code, built on the first call; a
 * code met twice keeps its first row.  Null when out of memory. */
hTab *getPendingReasonMsgTab(void);
/* The row of the code; null for a negative code or one without a row. */
const struct pendMsgEnt *getPendReasonEntry(int code);
/* The row's category, -1 without a row. */
int getPendReasonCategory(int code);
/* The row's scheduling object count, 0 without a row. */
int getPendReasonSchedObjCnt(int code);
/* 0 for a code above 0 with host part 0; otherwise 1 when the code's
 * category is 3 or more, else 0. */
int isCandidateHostReason(int code, int hostPart);

/* ---- Pending reasons ---- */

/* The job's pending reasons at detail level 0 to 3.  Levels 1 to 3 render
 * the record's detailed reasons when head is given and the record has
 * them (level 1 a line per reason with its hosts, 2 with the candidate
 * hosts' section, 3 with both sections), and cache the text in the
 * record's reason record; otherwise the old form is rendered with the
 * load index names of the cluster (built once, from tq_info, the batch
 * built-in resources and the first record's own extra names).
 * clusterIdx: below 0 the head's host names serve the old form, else the
 * host table of that remote cluster of the head.  The empty text on bad
 * arguments or failure (tvqerrno TVQE_NO_MEM when out of memory). */
const char *tvq_pendreason_ex(int level, const struct jobInfoEnt *job, struct jobInfoHead *head,
                              int clusterIdx);
/* The same with working state of its own, the load index names coming
 * from the caller's cluster information. */
const char *tvq_pendreason_ex_hub(int level, const struct jobInfoEnt *job, struct jobInfoHead *head,
                                  int clusterIdx, struct tqInfo *info);
/* The old-form text of numReasons reason words; the empty text with
 * tvqerrno TVQE_BAD_ARG for an empty list, TVQE_NO_MEM when out of memory. */
const char *tvq_pendreason(int numReasons, const int *reasons, struct jobInfoHead *head,
                           struct loadIndexLog *ld, int clusterIdx);

/* Where tvq_pendreason_ex gets the cluster information for its load index
 * names; tq_info at start.  Null answers give the 11 built-in names. */
extern struct tqInfo *(*tvqReasonClusterInfo_)(void);

/* The master's custom text for a code (the open query's tables), or null.
 * With a resource name and a code in 2601..2900 the resource's text comes
 * first; where the text found does not name the resource, *objects (when
 * objects is given) becomes "Resource: <name>".  *objects is cleared first;
 * a null *objects gets a new 4096-byte buffer that the caller frees (null
 * and tvqerrno TVQE_NO_MEM when that fails). */
const char *getCustomReasonMsg(int code, const char *resource, char **objects);
/* The text of a job-count limit reason (4701 to 4707, 4801 to 4805); a
 * custom text wins; "" for another code.  Writes at most size bytes. */
void getMsgForJobLimit(int code, char *out, size_t size);

/* The text of a load-index, reservation or limit reason: index under the
 * family's base (2001, 2301, 2601, 3201, 3501, 3801, 4101, 4401, 4751,
 * 6000, 6400, 7101, 7700).  The index names the resource through the load
 * index table (while a detailed record is rendered, through its current
 * entry); a custom text for the base wins; "" where the base has no
 * wording for the index.  Writes at most size bytes. */
void getMsgByRes(int index, int base, char *out, size_t size, struct loadIndexLog *ld);
/* The text of such a reason about a resource that is not one of the 11
 * built-in indexes; "" for a base without wording. */
void userIndexReasons(char *out, size_t size, int index, int base, struct loadIndexLog *ld);

/* A grouped host reason of the detailed form: the number of hosts it
 * concerns and its line (heap). */
struct sortReasonMsg {
    int numHosts;
    char *reasonMsg;
};
/* qsort order of grouped host reasons: most hosts first. */
int compareHostReason(const void *a, const void *b);
/* Frees the lines of count grouped host reasons. */
void freeSortReasonMsg(struct sortReasonMsg *msgs, int count);

/* One reason of the detailed form, every text a heap copy (or null). */
struct pendReasonMsg {
    int reasonCode;
    char *message; /* without its objects */
    char *objects;
    char *host;
};

/* The reasons of a record at every level: one entry per old-form word,
 * then from the detailed reasons the main reason and the candidate and
 * non-candidate host reasons.  Overwritten by the next call. */
struct allLevelReasons {
    int numOldReasons;
    struct pendReasonMsg *oldReasons;
    struct pendReasonMsg mainReason;
    int numCandidates;
    struct pendReasonMsg *candidates;
    int numNonCandidates;
    struct pendReasonMsg *nonCandidates;
};

/* Entry i of the record's detailed reasons (strings from the open query's
 * tables); static storage; null on failure. */
struct pendReasonMsg *tvq_getOneReason(struct jobInfoHead *head, struct pendingReasonInfo *info, int i);
/* Deep copy; -1 when either is null (or out of memory). */
int copyReasonMessage(struct pendReasonMsg *to, const struct pendReasonMsg *from);
/* Static storage, released at the next call; null for a null record or
 * when out of memory. */
struct allLevelReasons *tvq_getAllLevelReason(const struct jobInfoEnt *job, struct jobInfoHead *head);

/* ---- Suspending reasons ---- */

/* The one reason of the suspend-reason bit word that comes first in the
 * order of precedence, as one line; detail names the preempting job.
 * The empty text without a load index table. */
const char *tvq_suspreason_ex(int reasons, int subReasons, const char *detail, struct loadIndexLog *ld);
const char *tvq_suspreason(int reasons, int subReasons, struct loadIndexLog *ld);

#endif
