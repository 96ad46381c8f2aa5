/* The key-value job queries: slot counters by job state and the job script
 * or environment of one job, asked and answered as key/value text pairs. */
#ifndef TVQ_JOBKVQ_H
#define TVQ_JOBKVQ_H

#include "base/lib/lib.confparams.h"
#include "batch/tvq.query/tvq.jobcolq.h"

/* Request codes. */
#define TVQ_OP_JOB_COUNTERS 161
#define TVQ_OP_JOB_SCRIPT 163
#define TVQ_OP_JOB_ENV 164
/* Number of request pairs and of counters. */
#define JOBKVQ_NPAIRS 17
#define JOBKVQ_NCOUNTERS 8
/* Bits of queryInfo.options2 choosing the job file part. */
#define JOBKVQ_OPT2_SCRIPT 0x20000
#define JOBKVQ_OPT2_ENV 0x40000

/* The job file of one job: environment lines or the script. */
struct jobQueryJobFile {
    int numEnvLines;
    char **envLines; /* an entry of a pair of another key is null */
    char *script;
};

/* The text of the last "Error Message" pair of an answer, or null. */
extern char *errorMsg;

/* Fills rec (room for JOBKVQ_NPAIRS entries) with the request pairs of the
 * selection; the values are new texts.  0, or -1 for a null argument. */
int queryInfo2PKVPs(PKVP *rec, struct queryInfo *qi);
/* Sends the pairs with the request code (to cluster, or the local one when
 * null); the request pairs are released.  1 when an answer came (its code in
 * tvqerrno; with 0 or TVQE_NO_MATCH rec holds the answer's pairs), -1 on
 * failure.  The connection stays open until tvq_closejobinfo. */
int tvq_queryjobinfo2(PKVP *rec, char *cluster, int opCode);
/* A new array of JOBKVQ_NCOUNTERS slot counts (run, SSUSP, USUSP, UNKNOWN,
 * PEND, FWDPEND, PROV, PSUSP; -1 for a state the selection did not ask
 * for), or null with tvqerrno set. */
int *tvq_queryjobcounters(struct queryInfo *qi);
/* A new job file record, null only when it cannot be allocated; tvqerrno
 * tells whether it holds the answer. */
struct jobQueryJobFile *tvq_queryjob_jobfile(struct queryInfo *qi);
/* Frees the lines, the list and the script and sets the count to 0; the
 * record itself stays the caller's. */
void free_jobQueryJobFile(struct jobQueryJobFile *jf);

#endif
