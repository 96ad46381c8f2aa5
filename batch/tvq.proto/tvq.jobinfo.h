/* The job record of a job query reply: the full record that follows the
 * head of a classic query, one packet per job, and the column-selective
 * reply of a column query, which carries only the asked columns through
 * the column table.
 *
 * Codecs take (stream, record, header) and return 1 or 0; one function
 * encodes, decodes and frees by the stream's operation.  Fields added in
 * later protocol versions travel only when the header version is high
 * enough; a decoder gives each field an older peer lacks its default. */
#ifndef TVQ_JOBINFO_H
#define TVQ_JOBINFO_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.xdr.h"

#define JOBINFO_USERNAMELEN 40 /* userName: a buffer of 41 bytes */
#define JOBINFO_HOSTLEN 64     /* toHosts and the name lists: 65-byte buffers */
#define JOBINFO_NCOUNTERS 14

/* jType of a job-group record. */
#define JOBINFO_JTYPE_JGRP 2
/* A firstJobId that must never be sent. */
#define NOT_ENCODE_FIRST_JOB_ID ((int64_t)-1)

/* reserved0 bits of a version-34 header: apsdetail, ext and one more bit
 * of the record tail follow. */
#define JOBINFO_HDR_APSDETAIL 0x0001
#define JOBINFO_HDR_EXT 0x0002
#define JOBINFO_HDR_TAIL 0x0007
/* reserved0 bit of a column packet: the sigExt pairs follow the columns. */
#define JOBINFO_HDR_SIGEXT 0x0040

/* Keys under which memory figures beyond an int travel in the usage's
 * key-value list. */
#define JOBINFORPLY_MAXMEM_KEY "JOBINFORPLY_MAXMEM_KEY"
#define JOBINFORPLY_AVGMEM_KEY "JOBINFORPLY_AVGMEM_KEY"

/* One external message posted to a job. */
struct jobExternalMsg {
    int local; /* the client's own; never sent */
    int msgIdx;
    char *desc;
    int userId;
    long dataSize; /* 32 bits on the wire */
    time_t postTime;
    int dataStatus;
    char *userName;
};

struct jobInfoReply {
    int64_t jobId;
    int status;
    int *reasonTb; /* decode: storage of the codec */
    int numReasons;
    int reasons;
    int subreasons;
    time_t startTime;
    time_t eStartTime;
    time_t endTime;
    time_t lastEventTime;
    time_t nextEventTime;
    int eventTimeRemain;
    float cpuTime;
    int numToHosts;
    char **toHosts;
    int nIdx;
    float *loadSched; /* decode: storage of the codec */
    float *loadStop;  /* decode: storage of the codec */
    int userId;
    char *userName; /* a buffer of the caller, JOBINFO_USERNAMELEN + 1 bytes */
    int execUid;
    int exitStatus;
    char *execHome;
    char *execCwd;
    char *execUsername;
    struct submitReq *jobBill; /* a decode needs one with its buffers */
    time_t reserveTime;
    int jobPid;
    time_t runRusageTime;
    struct jRusage runRusage;
    int jType;
    char *ver5Text1;
    char *ver5Text2;
    int counter[JOBINFO_NCOUNTERS];
    uint16_t port;
    int jobPriority;
    int numExternalMsg;
    struct jobExternalMsg **externalMsg;
    int ver11Int;
    char *ver12Text;
    float idleFactor;
    int excptMask;
    char *additionalInfo;
    char *ver14Text;
    time_t ver15Time;
    int numV15Texts;
    char **ver15Texts;
    float apsValues[3];
    int runTime;
    int numReserveItems;
    struct reserveItem *reserveItems;
    int apsFlag;
    int ver21Int;
    time_t apsTime;
    time_t ver21Time;
    int numV21Names;
    char **ver21Names;
    int numV30Names;
    char **ver30Names;
    char *chargeGroup;
    int exitInfo;
    int billVersion; /* not on the wire: the form of the jobBill column */
    int numHostRusage;
    struct hRusage *hostRusage;
    int64_t maxMem;
    int64_t avgMem;
    time_t fwdtime;
    char *ver26Text1;
    char *ver26Text2;
    char *combinedResReq;
    char *effectiveResReq;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    struct qgInfo *qgInfo;
    char *outputdir;
    int isInProvisioning;
    int ver26Int;
    int numNetworkAlloc;
    struct networkAlloc *networkAlloc;
    int numHostAffinity;
    struct hostAffinityAlloc *hostAffinity;
    char *ver29Text;
    int aclmask; /* column aclmask only */
    int nallocslot;
    char **allocslot;
    int64_t firstJobId; /* 0, or the earlier job whose reasons this one shares */
    int numPendingReasonInfo;
    struct pendingReasonInfo *pendingReasonInfo;
    struct estResults *estResults;
    int pendState;
    int pendIneligibleTime;
    int totalPendingTime;
    char *apsdetail;
    struct extJobInfoEnt ext;
    char *ctnerimage; /* these three: columns only */
    char *ctxuser;
    char *ctnername;
};

/* The full record.  A decode fills a record whose lists the caller has
 * released (the query client reuses one record); loadSched, loadStop and
 * reasonTb point into storage of the codec, valid until the next decode or
 * a free pass, which releases that storage and nothing else. */
bool_t xdr_jobInfoReply(XDR *xdrs, struct jobInfoReply *reply, TAVHeader *hdr);
/* The job-group form of the record, after its record type. */
bool_t xdr_jgrpInfoReply(XDR *xdrs, struct jobInfoReply *reply, TAVHeader *hdr);

/* ---- Column-selective reply ----
 *
 * A column query names the record columns it wants; each job packet then
 * carries only those, each coded by its own codec, in the asked order.
 * The values land in a jobInfoReply, the record of the classic query.
 *
 * Decoding into a record:
 *  - jobBill must point to a submission request: every column on one of
 *    its members fails without it.  A column decodes a string into a new
 *    heap string and frees what the member held first, so every string
 *    member a column writes (of the record and of jobBill, including the
 *    members the full request keeps in fixed buffers, and userName) must
 *    hold NULL or heap storage.  The jobBill column of a peer of version
 *    23 or older gives the request fresh fixed buffers itself.
 *  - Lists are freed before they are decoded again; a record can be
 *    decoded into again and again as long as the same column list is
 *    released between packets with an XDR_FREE pass of
 *    xdr_jobInfoQueryReply, which frees what each asked column owns.
 *  - A list whose count travels in a column of its own (toHosts after
 *    numToHosts, allocslot after nallocslot, askHosts after numAskHosts)
 *    is refused, failing the packet, unless its count column came earlier
 *    in the same packet; a count column asked again after its list also
 *    fails the packet.  A column codec called on its own, outside a
 *    packet, uses the count the record holds.
 *  - A failing column leaves the record decoded so far; a failing list
 *    clears its count and list.
 *
 * Not reentrant: one packet is coded at a time. */

#define JOBINFO_NCOLUMNS 108 /* columns 0 to 107 */

/* Column numbers, named after their codecs. */
enum jobInfoReplyCol {
    JIR_COL_jobId = 0,
    JIR_COL_status = 1,
    JIR_COL_userName = 2,
    JIR_COL_jobBill = 3,
    JIR_COL_numToHosts = 4,
    JIR_COL_toHosts = 5,
    JIR_COL_reasons = 6,
    JIR_COL_srcJobId = 7,
    JIR_COL_srcCluster = 8,
    JIR_COL_reasons2 = 9, /* the same codec as column 6 */
    JIR_COL_isInProvisioning = 10,
    JIR_COL_qginfo = 11,
    JIR_COL_actionwarningtime = 12,
    JIR_COL_app = 13,
    JIR_COL_avgMem = 14,
    JIR_COL_command = 15,
    JIR_COL_counter = 16,
    JIR_COL_cpuTime = 17,
    JIR_COL_cwd = 18,
    JIR_COL_dependency = 19,
    JIR_COL_dstCluster = 20,
    JIR_COL_effectiveResReq = 21,
    JIR_COL_endTime = 22,
    JIR_COL_errorfile = 23,
    JIR_COL_eStartTime = 24,
    JIR_COL_excptMask = 25,
    JIR_COL_execCwd = 26,
    JIR_COL_execHome = 27,
    JIR_COL_exitInfo = 28,
    JIR_COL_exitStatus = 29,
    JIR_COL_fwdcluster = 30,
    JIR_COL_fwdtime = 31,
    JIR_COL_hostSpec = 32,
    JIR_COL_hRusage = 33,
    JIR_COL_idleFactor = 34,
    JIR_COL_inputfile = 35,
    JIR_COL_jobgroup = 36,
    JIR_COL_jobpriority = 37,
    JIR_COL_jobDescription = 38,
    JIR_COL_jType = 39,
    JIR_COL_maxMem = 40,
    JIR_COL_maxreqProc = 41,
    JIR_COL_minreqProc = 42,
    JIR_COL_networkreq = 43,
    JIR_COL_options = 44,
    JIR_COL_options2 = 45,
    JIR_COL_options3 = 46,
    JIR_COL_options4 = 47,
    JIR_COL_outputdir = 48,
    JIR_COL_outputfile = 49,
    JIR_COL_postExecCmd = 50,
    JIR_COL_preExecCmd = 51,
    JIR_COL_procsslimit = 52,
    JIR_COL_projectName = 53,
    JIR_COL_resizenotificationamd = 54,
    JIR_COL_rlimits = 55,
    JIR_COL_runtimeEstimation = 56,
    JIR_COL_runTime = 57,
    JIR_COL_runRusage = 58,
    JIR_COL_sla = 59,
    JIR_COL_specifiedstarttime = 60,
    JIR_COL_specifiedterminattime = 61,
    JIR_COL_startTime = 62,
    JIR_COL_subcwd = 63,
    JIR_COL_warningaction = 64,
    /* 65 has no column */
    JIR_COL_aps = 66,
    JIR_COL_aclmask = 67,
    JIR_COL_usergroup = 68,
    JIR_COL_hostfile = 69,
    JIR_COL_nallocslot = 70,
    JIR_COL_allocslot = 71,
    JIR_COL_estResults = 72,
    JIR_COL_requeueTime = 73,
    JIR_COL_combinedResReq = 74,
    JIR_COL_pendState = 75,
    JIR_COL_pendIneligibleTime = 76,
    JIR_COL_totalPendingTime = 77,
    JIR_COL_pendingReasonInfo = 78,
    JIR_COL_effectivePendTimeLimit = 79,
    JIR_COL_effectiveEligiblePendTimeLimit = 80,
    JIR_COL_apsdetail = 81,
    JIR_COL_chargeGroup = 82,
    JIR_COL_licproject = 83,
    JIR_COL_srcjobid = 84,
    JIR_COL_dstjobid = 85,
    JIR_COL_jobindex = 86,
    JIR_COL_nthreads = 87,
    JIR_COL_EligiblePendTimeLimit = 88,
    JIR_COL_PendTimeLimit = 89,
    JIR_COL_AbsRunLimit = 90,
    JIR_COL_GPUAllocPost = 91,
    JIR_COL_reserv = 92,
    JIR_COL_xsendcmd = 93,
    JIR_COL_gpuAlloc = 94,
    JIR_COL_sigExt = 95,
    JIR_COL_nreqslot = 96,
    JIR_COL_gpuEffReqStr = 97,
    JIR_COL_rlimits64 = 98,
    JIR_COL_avgMem_long = 99,
    JIR_COL_maxMem_long = 100,
    JIR_COL_numAskHosts = 101,
    JIR_COL_askHosts = 102,
    JIR_COL_k8s = 103,
    JIR_COL_planstarttime = 104,
    JIR_COL_ctnerimage = 105,
    JIR_COL_ctxuser = 106,
    JIR_COL_ctnername = 107
};

/* Extension keys of jobBill's submitExt that id/string set columns carry. */
#define JIR_KEY_ABSRUNLIMIT 1021
#define JIR_KEY_REQUEUETIME 1025
#define JIR_KEY_PENDTIMELIMIT 1030
#define JIR_KEY_ELIGIBLEPENDTIMELIMIT 1031
#define JIR_KEY_EFFPENDTIMELIMIT 1032
#define JIR_KEY_EFFELIGIBLEPENDTIMELIMIT 1033
#define JIR_KEY_GPUEFFREQSTR 1042
#define JIR_KEY_XSENDCMD 1060
#define JIR_KEY_K8S 1098
/* Id under which the planned start time travels. */
#define JIR_ID_PLANSTARTTIME 1099

/* A column codec: (stream, record, header) -> 1 or 0, by the stream's
 * operation; an XDR_FREE pass frees what the column owns. */
typedef bool_t (*jobInfoReplyColFunc_t)(XDR *xdrs, struct jobInfoReply *reply, TAVHeader *hdr);

struct jobInfoReplyXdrFunc_t {
    int64_t colId;
    jobInfoReplyColFunc_t func;
    /* Decoding from a memory stream with a record arena, the codec keeps
     * only values in the record and texts in the arena: nothing of it
     * needs a free pass once the arena is reset.  Such a codec also writes
     * every member it fills on each decode, whatever the member held (a
     * text of the reset arena it drops), which jobInfoReplyColsRefill
     * counts on. */
    bool arenaOnly;
};

#define JOBINFO_NCOLROWS 108
/* The column table.  Rows are not in column order; 65 has no row and 97
 * has two (the first is the one used). */
extern const struct jobInfoReplyXdrFunc_t jobInfoReplyXdrFunc[JOBINFO_NCOLROWS];

/* The columns a query asks for when the caller names none, in this order. */
#define JOBINFO_NDEFAULTCOLS 10
extern const int64_t jobInfoReplyDefaultCols[JOBINFO_NDEFAULTCOLS];

/* The asked columns; the same list codes the query and every packet of
 * its reply. */
struct jobInfoReplyCols {
    int numCols;
    int64_t *cols;
};

/* One job packet of a column query. */
struct jobInfoQueryReply {
    struct jobInfoReplyCols *colList; /* NULL or 0 columns: only ext */
    struct jobInfoReply *jobInfo;
};

/* One job packet: each asked column in the asked order (a number above
 * 107 fails the packet; one without a row, such as 65 or a negative one,
 * codes nothing); then, when the header version is above 34 or is 34 with
 * reserved0 bit JOBINFO_HDR_SIGEXT, the sigExt pairs of ext, whose failure
 * does not fail the packet.  With no column the packet carries only ext
 * (table-driven): an encoder always sends it and sets JOBINFO_HDR_EXT for
 * a version-34 peer; a decoder reads it from 35, or at 34 with that bit,
 * and otherwise leaves the record alone.  XDR_FREE frees what the asked
 * columns own (ext when none is asked). */
bool_t xdr_jobInfoQueryReply(XDR *xdrs, struct jobInfoQueryReply *reply, TAVHeader *hdr);
/* The arena the column decode of this thread puts the record's texts in
 * (NULL: heap strings).  A reader sets it around both the decode and the
 * free pass of the record; the free pass leaves texts of the arena to its
 * reset.  For records of version 24 on only, whose request column travels
 * in its short form (the free pass then releases only that form). */
struct tqArena;
void jobInfoReplySetArena(struct tqArena *arena);
/* The release of a record decoded from a memory stream with the arena set
 * (it must still be set): the free pass of the asked columns that keep
 * something outside the arena, and of the sigExt pairs.  The members of
 * the other columns are left pointing into the arena: the caller resets
 * the arena and clears the record before anything reads them (or, where
 * jobInfoReplyColsRefill allows it, decodes the next record over it). */
void jobInfoReplyReleaseArenaCols(struct jobInfoQueryReply *reply, TAVHeader *hdr);

/* 1 when a record that the columns decoded through a record arena, and
 * that jobInfoReplyReleaseArenaCols then released, may take the next
 * record of the same columns and header version without a clear first:
 * each column's decode writes every member it fills, whatever the member
 * held, and the release leaves nothing behind that a decode would read.
 * 0 for no columns, a column beyond the table, or any other codec. */
int jobInfoReplyColsRefill(int numCols, const int64_t *cols);

/* The rows of the column list last looked up, as a stamp that changes
 * whenever another list is looked up in its place (0: none yet). */
unsigned long jobInfoReplyColsStamp(void);
/* A caller that keeps a list unchanged across the records of a query
 * vouches for it: while cols (numCols of them) is vouched for under a stamp
 * still current, the decode and release of that very list take its rows
 * without comparing the list again.  Vouched for until the next call;
 * nullptr withdraws it. */
void jobInfoReplyColsVouch(int numCols, const int64_t *cols, unsigned long stamp);

/* The index of the first table row of the column, or -1. */
int getJobInfoReplyColIndex(int64_t colId);

/* An upper estimate of the bytes the full record needs when encoded. */
unsigned jobInfoReplyXdrBufLen(const struct jobInfoReply *reply);

/* 1 when an asked column is at or above the number the master serves; 0
 * otherwise, and for an absent list or a count below 1. */
int askedUnsuptField(int numAsked, const int64_t *asked, int numSupported);

#endif
