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

#include <rpc/xdr.h>
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.jobnested.h"
#include "batch/tvq.jobreq.h"
#include "batch/tvq.jobrec.h"
#include "batch/tvq.xdr.h"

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

/* ---- Column-selective reply ---- */

#define JOBINFO_NCOLUMNS 108 /* columns 0 to 107 */

/* 1 when an asked column is at or above the number the master serves; 0
 * otherwise, and for an absent list or a count below 1. */
int askedUnsuptField(int numAsked, const int64_t *asked, int numSupported);

#endif
