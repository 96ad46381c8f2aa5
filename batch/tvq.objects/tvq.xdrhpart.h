/* Codecs of the host partition and application profile records.  They follow
 * the conventions of tvq.xdrobj.h (one function per record for encode,
 * decode and free; gates by the header's version and feature bits; framed
 * record elements).  Replies that keep decode storage say so: their records
 * stay valid until the next decode of the same kind. */
#ifndef TVQ_XDRHPART_H
#define TVQ_XDRHPART_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* A field coded as a fixed string of at most N characters is decoded into
 * N + 1 bytes: the longest string the peer may send and its terminating
 * zero both fit. */

/* ---- Host partitions ---- */

#define HPART_NAMELEN 60

/* Fields are numbered as on the wire tables; the daemons give them their
 * meaning, the codecs only carry them. */
struct hostPartUserInfo {
    char *user; /* user or group name */
    int shares;
    float v3;
    int v4;
    float v5;
    int v6;     /* read from 4 */
    int64_t v7; /* read from 4; 64-bit under feature bit 0x80 */
    float v8;   /* read from 22 */
    float v9;   /* read from 34, bit 0x01 */
};

struct hostPartInfoEnt {
    char hostPart[HPART_NAMELEN + 1];
    char *partHosts;
    int numUsers;
    struct hostPartUserInfo *partUsers;
    char *configHosts; /* HOSTS as configured (not carried by the codec) */
};

struct hostPartInfoReply {
    int status;
    int numHostParts;
    struct hostPartInfoEnt *hostParts;
};

/* Decode storage: the partitions of the last decoded reply, released by
 * the next decode. */
bool_t xdr_hostPartInfoReply(XDR *xdrs, struct hostPartInfoReply *reply, TAVHeader *hdr);
bool_t xdr_hostPartInfoEnt(XDR *xdrs, struct hostPartInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_hostPartUserInfo(XDR *xdrs, struct hostPartUserInfo *user, TAVHeader *hdr);

/* ---- Application profiles ---- */

struct appInfo {
    char *name;
    char *v2;
    int v3to10[8];
    int numKVs;
    struct keyVal *kvs;
    int v13to17[5]; /* from 30 */
};

struct appInfoReply {
    int numApps;
    int reserved; /* not coded */
    struct appInfo *apps;
};

bool_t xdr_appInfoReply(XDR *xdrs, struct appInfoReply *reply, TAVHeader *hdr);
bool_t xdr_appInfo(XDR *xdrs, struct appInfo *app, TAVHeader *hdr);
int xdrsize_appInfoReply(const struct appInfoReply *reply);

#endif
