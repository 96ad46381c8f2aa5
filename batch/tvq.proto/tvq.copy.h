/* Deep copies, merges and frees of job-side records, and the sending of a
 * job file on a connection.  Every free accepts a null record. */
#ifndef TVQ_COPY_H
#define TVQ_COPY_H

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* Makes dst equal to src in the usage figures, the process and process
 * group lists, power, the hardware counters and (when src has any) the
 * key-value pairs.  CPU use and the I/O figures of dst are kept. */
void copyJUsage(struct jRusage *dst, const struct jRusage *src);
/* Adds the usage of another part of the job into dst: its unknown
 * processes and process groups, and the sums.  0, or -1 when storage runs
 * out (the sums are then not added). */
int mergeJUsage(struct jRusage *dst, const struct jRusage *src);
void freegRusage(int *count, GPURusage **array);

/* A copy of src into *dst (null for an empty list or when storage runs
 * out). */
void copyAllocHostInfo(allocHostInfo **dst, const allocHostInfo *src);
void freeAllocHostInfo(allocHostInfo **list);

/* A new copy of count entries into *dst (null strings copied as ""): the
 * count, 0 for none (dst untouched), -1 for bad arguments or no storage. */
int copyJobStinFile(struct stinfile **dst, const struct stinfile *src, int count);
/* The same, *dst null for a count below 1 or when storage runs out. */
void copyStageinFile(struct stinfile **dst, const struct stinfile *src, int count);

/* These free the record itself too. */
void freePendingReasonInfo(struct pendingReasonInfo *info);
void freeQgInfo(struct qgInfo *info);

/* These free what the record holds, not the record. */
int freeJobArrayID(struct jobArrayID *id);                   /* 0, -1 for null */
int freeRmtJobCtrlRecord2(struct rmtJobCtrlRecord2 *record); /* 0, -1 for null */
int freeRmtJobCtrlRecord(struct rmtJobCtrlRecord *record);   /* 0 */
void freeHclosureLockIDsReq(struct hclosureLockIDsReq *req);
void freeHclosureLockIDsReply(struct hclosureLockIDsReply *reply);
/* Every text, and the environment list with its pairs; the pointers are
 * left null. */
void freeSubmitTranJob(struct submitTranJob *job);

/* Most job IDs one list of a remote job control record expands into. */
#define TVQ_RMTCTRL_MAX_JOBIDS (1 << 22)
/* Fills an old-form record from a new-form one, expanding every range into
 * its 64-bit job IDs; each failed ID carries the reason of its entry.  0;
 * -1 when storage runs out or a list would pass TVQ_RMTCTRL_MAX_JOBIDS
 * (old is then left empty). */
int covertNewrmtJobCtrlRecord2Old(struct rmtJobCtrlRecord *old, const struct rmtJobCtrlRecord2 *record);

/* Writes the job file's length (4 bytes, big-endian), then its bytes.  0;
 * -1 with tvqerrno TVQE_SYS_CALL on a short write, TVQE_BAD_ARG for a
 * negative length or missing bytes. */
int sndJobFile_(int s, const struct lenData *jf);

#endif
