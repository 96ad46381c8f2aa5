/* Codecs of the control and job requests: daemon and host control, job peek,
 * switch, move and migration.  They follow the conventions of tvq.xdrobj.h
 * (one function per record for encode, decode and free; gates by the
 * header's version and feature bits; framed record elements).  Replies that
 * keep decode storage say so: their records stay valid until the next decode
 * of the same kind. */
#ifndef TVQ_XDRCTRL_H
#define TVQ_XDRCTRL_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* A field coded as a fixed string of at most N characters is decoded into
 * N + 1 bytes: the longest string the peer may send and its terminating
 * zero both fit. */

#define CTRLREQ_NAMELEN 64
#define JOBPEEK_FILELEN 4096 /* decode buffer of the output file name */
#define JOBPEEK_WIRELEN 256  /* longest output file name on the wire */
#define JOBSWITCH_QUEUELEN 60
#define MIGREQ_SHORTHOST 62 /* longer host names travel apart from version 22 */
#define MIGREQ_HOSTBUF 64

struct controlReq {
    int opCode;
    char *name; /* decode: a buffer of the codec, CTRLREQ_NAMELEN + 1 bytes */
    char *message;
};

struct ctrlReqHostList {
    int opCode;
    int numHosts;
    char **hosts;
    char *message;
};

struct jobPeekReq {
    int64_t jobId;
};

struct jobPeekReply {
    char *outFile; /* decode: a 4096-byte heap buffer */
    char *v2;      /* read from 8 (decode default "") */
};

struct jobSwitchReq {
    int64_t jobId;
    char queue[JOBSWITCH_QUEUELEN + 1];
};

struct jobMoveReq {
    int opCode;
    int64_t jobId;
    int position;
};

struct migReq {
    int64_t jobId;
    int options;
    int numAskedHosts;
    char **askedHosts; /* decode: storage of the codec until its next call */
    int v5;            /* from 26 (decode default -1) */
    char *v6;          /* read from 29 (decode default "") */
};

bool_t xdr_controlReq(XDR *xdrs, struct controlReq *req, TAVHeader *hdr);
bool_t xdr_ctrlReqHostList(XDR *xdrs, struct ctrlReqHostList *req, TAVHeader *hdr);
bool_t xdr_jobPeekReq(XDR *xdrs, struct jobPeekReq *req, TAVHeader *hdr);
bool_t xdr_jobPeekReply(XDR *xdrs, struct jobPeekReply *reply, TAVHeader *hdr);
bool_t xdr_jobSwitchReq(XDR *xdrs, struct jobSwitchReq *req, TAVHeader *hdr);
bool_t xdr_jobMoveReq(XDR *xdrs, struct jobMoveReq *req, TAVHeader *hdr);
bool_t xdr_migReq(XDR *xdrs, struct migReq *req, TAVHeader *hdr);
int xdr_sizeCtrlReqHostList(const struct ctrlReqHostList *req);
int xdrsize_infoReq(const struct infoReq *req);
int xdrsize_jobSwitchReq(void);

#endif
