/* Records of a job's state changes: JOB_STATUS (the master's view),
 * SPOKE_JOB_STATUS (as the execution-host daemon reported it),
 * SPOKE_UNREPORTED_STATUS (a change that daemon had not reported yet) and
 * SPOKE_ASYNC_JOB_STATUS_REQ (its asynchronous status request).
 *
 * A job counts as finished when its state word has the EXIT (0x20) or
 * DONE (0x40) bit; only finished jobs carry their per-host usage.  Per-host
 * entries name their host as a bare word of at most 63 characters.
 *
 * Readers take the body text (after the header) and a zeroed member and
 * return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg, except
 * where noted) or TVQE_NO_MEM; what was read before a failure stays for the
 * release.  Writers append the body and its newline and return 0 or
 * TVQE_SYS_CALL (also for an absent text the line must carry, and for a host
 * name that cannot go out as a word); per-host entries without a host name
 * are left out, and so are they from the count. */
#ifndef TVQ_EVSTATUS_H
#define TVQ_EVSTATUS_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.rusage.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* A job array's index ranges: count and three parallel arrays of that
 * length, held in one allocation that starts at indexRangeStart. */
struct arrayIndexRange {
    int indexRangeCnt;
    int *indexRangeStart;
    int *indexRangeEnd;
    int *indexRangeStep;
};

/* The state word bits of a finished job. */
#define EVSTATUS_JOB_EXIT 0x20
#define EVSTATUS_JOB_DONE 0x40

struct jobStatusLog {
    int jobId, jStatus, reason, subreasons;
    float cpuTime;
    time_t endTime;
    int ru; /* non-zero: the line carries the usage block */
    struct tavRusage tavRusage;
    int exitStatus, idx, exitInfo;
    int numhRusage;
    struct hRusage *hRusage; /* with a HOST_GPU_USAGE figure per GPU host */
    int64_t maxMem, avgMem;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int maskedJStatus;
    int nextStatusNo;          /* -1 before 9.11 */
    int ineligiblePendingTime; /* -1 unless a finished job of 10.1 on */
    struct arrayIndexRange jobArrayRange;
    int numGPURusages;
    GPURusage *gRusage;
};

struct spokeJobStatusLog {
    int jobId, jStatus, reasons, subreasons;
    int actPid, actValue;
    time_t actPeriod;
    int actFlags, actStatus, actReasons, actSubReasons;
    int idx;
    int sigValue; /* -65535 up to 5.0 */
    int exitInfo;
    int numhRusage;
    struct hRusage *hRusage; /* no further figures */
    /* Carried as written; nothing here gives them a meaning. */
    int extraInt1, extraInt2, extraInt3;
    int64_t extraInt4, extraInt5; /* 32 bits on the line */
    int extraInt6, extraInt7, extraInt8;
};

/* What the unreported status and the asynchronous request share, in line
 * order up to the per-host usage. */
#define EVSTATUS_SPOKE_SHARED_FIELDS                                                                         \
    int jobId, actPid, jobPid, jobPGid;                                                                      \
    int newStatus, reason, subreasons;                                                                       \
    struct tavRusage tavRusage;                                                                              \
    int execUid, exitStatus;                                                                                 \
    char *execCwd, *execHome, *execUsername;                                                                 \
    int msgId, actStatus, sigValue, seq, idx;                                                                \
    /* mem, swap, utime, stime, the processes and the process groups */                                      \
    struct jRusage runRusage;                                                                                \
    int exitInfo;                                                                                            \
    int numhRusage;                                                                                          \
    struct hRusage *hRusage;                                                                                 \
    int64_t maxMem, avgMem;                                                                                  \
    char *outdir;

struct spokeUnreportedStatusLog {
    EVSTATUS_SPOKE_SHARED_FIELDS
};

/* The per-host entries of this record carry no further figures. */
struct spokeAsyncJobStatusReqLog {
    EVSTATUS_SPOKE_SHARED_FIELDS
    int resizeEvent;
    char *additionalInfo;
    int reqType;
    time_t timestamp; /* 32 bits on the line */
    int seqno;
    int extValue1;
    int64_t extValue2; /* 32 bits on the line */
};

/* cpuTime goes out as " %4.4f"; the per-host entries with mem, swap, utime
 * and stime and no further figures, for every job, though only a finished
 * job's are read back. */
int writeJobStatus(FILE *fp, const struct jobStatusLog *log);
/* A finished job's per-host usage keeps the figures of the line and gets
 * each GPU entry's first value under HOST_GPU_USAGE.  A line that ends
 * right after a per-host count of 1 or more fails without a detail. */
int readJobStatus(const char *body, struct jobStatusLog *log);

/* The per-host entries in the order utime, stime, mem, swap. */
int writeSpokeJobStatus(FILE *fp, const struct spokeJobStatusLog *log);
/* The tail from the per-host count on is read leniently: where it stops,
 * the reading ends with success and the unread members are 0, or 0, -1
 * and 0 for the three values of 10.1.  A bad per-host entry of a finished
 * job fails without a detail. */
int readSpokeJobStatus(const char *body, struct spokeJobStatusLog *log);

/* Absent texts go out as "". */
int writeSpokeUnreportedStatus(FILE *fp, const struct spokeUnreportedStatusLog *log);
/* A bad per-host count, entry or figure count fails without a detail. */
int readSpokeUnreportedStatus(const char *body, struct spokeUnreportedStatusLog *log);

int writeSpokeAsyncJobStatusReq(FILE *fp, const struct spokeAsyncJobStatusReqLog *log);
/* The two extension values of 10.1 are 0 when missing or unreadable. */
int readSpokeAsyncJobStatusReq(const char *body, struct spokeAsyncJobStatusReqLog *log);

/* Release and deep copy of the members above, by the record's type; both do
 * nothing and return -1 for any other type (the copy then leaves dst as it
 * was).  The copy returns 0 or TVQE_NO_MEM, what was copied then being owned
 * by dst. */
struct logRec;
int freeStatusLogRec(struct logRec *rec);
int cpStatusLogRec(struct logRec *dst, const struct logRec *src);

#endif
