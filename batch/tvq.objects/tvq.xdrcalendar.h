/* Codecs of the calendar, event and NQS status records.  They follow the
 * conventions of tvq.xdrobj.h (one function per record for encode, decode
 * and free; gates by the header's version and feature bits; framed record
 * elements).  Replies that keep decode storage say so: their records stay
 * valid until the next decode of the same kind. */
#ifndef TVQ_XDRCALENDAR_H
#define TVQ_XDRCALENDAR_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* A field coded as a fixed string of at most N characters is decoded into
 * N + 1 bytes: the longest string the peer may send and its terminating
 * zero both fit. */

#define NQS_NAMELEN 64
#define NQS_SHORTLEN 60
#define NQS_TEXTLEN 512

struct calendarReq {
    int v1;
    int v2;
    char *v3;
    int numNames;
    char **names;
    char *v6;
    char *v7;
    int v8; /* read from 5 */
    int v9; /* read from 5 */
};

struct calendarInfoEnt {
    char *v1;
    char *v2;
    char *v3;
    char *v4;
    int v5to8[4];
    time_t v9;
    time_t v10;
};

struct calendarInfoReply {
    int status;
    int numCalendars;
    struct calendarInfoEnt *calendars;
};

struct calendarOccsReply {
    int numOccs;
    int *occs;
};

struct calendarOpReply {
    char *message;
};

struct eventReq {
    int v1;
    char *v2;
    int numNames;
    char **names;
};

struct eventInfoEnt {
    char *v1;
    int v2;
    int v3;
    char *v4;
    char *v5;
    int v6;
    time_t v7;
    int64_t jobId;
    time_t v9;
};

struct eventInfoReply {
    int status;
    int numEvents;
    struct eventInfoEnt *events;
};

struct nqsStatusReq {
    int v1;
    int v2;
    int v3;
    char *nqsQueue; /* decode: static buffers of the codec (64 characters) */
    int v5;
    char *fromUserName;
    char *fromHostName;
};

/* Every buffer is the caller's: for a field of at most N characters (N
 * beside it) a buffer of N + 1 bytes. */
struct nqsStatusReply {
    char *v1; /* 64 */
    char *v2; /* 60 */
    time_t v3;
    char *v4; /* 512 */
    char *v5; /* 512 */
    char *v6; /* 60 */
    int v7;
    char *v8; /* 512 */
    char *v9; /* 512 */
};

bool_t xdr_calendarReq(XDR *xdrs, struct calendarReq *req, TAVHeader *hdr);
bool_t xdr_calendarInfoReply(XDR *xdrs, struct calendarInfoReply *reply, TAVHeader *hdr);
bool_t xdr_calendarInfoEnt(XDR *xdrs, struct calendarInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_calendarOccsReply(XDR *xdrs, struct calendarOccsReply *reply, TAVHeader *hdr);
bool_t xdr_calendarOpReply(XDR *xdrs, struct calendarOpReply *reply, TAVHeader *hdr);
bool_t xdr_eventReq(XDR *xdrs, struct eventReq *req, TAVHeader *hdr);
bool_t xdr_eventInfoReply(XDR *xdrs, struct eventInfoReply *reply, TAVHeader *hdr);
bool_t xdr_eventInfoEnt(XDR *xdrs, struct eventInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_nqsStatusReq(XDR *xdrs, struct nqsStatusReq *req, TAVHeader *hdr);
bool_t xdr_nqsStatusReply(XDR *xdrs, struct nqsStatusReply *reply, TAVHeader *hdr);

#endif
