/* Codecs of the mega hosts of the grid broker and of the multi-cluster view.
 * They follow the conventions of tvq.xdrobj.h (one function per record for
 * encode, decode and free; gates by the header's version and feature bits;
 * framed record elements).  Replies that keep decode storage say so: their
 * records stay valid until the next decode of the same kind. */
#ifndef TVQ_XDRMEGA_H
#define TVQ_XDRMEGA_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

#define MEGAHOST_LONG64 0x1 /* flags: the two figures follow in 64-bit form */

struct megaHostInfo {
    char *v1to5[5];
    int64_t v6;
    int64_t v7;
    int v8;
    int numList1;
    char **list1;
    int v11;
    int flags; /* MEGAHOST_LONG64 */
    int numList2;
    char **list2;
    int v15to20[6];
};

struct gridBrokerInfoReply {
    int numMegaHosts;
    int reserved; /* not coded */
    struct megaHostInfo *megaHosts;
};

struct gbResourceInfo {
    char *name;
    int v2;
    float v3to6[4];
};

struct gridBrokerResourceReply {
    int numResources;
    int reserved; /* not coded */
    struct gbResourceInfo *resources;
};

struct noqNameValue {
    char *name;
    float value;
};

struct noqNameText {
    char *name;
    char *text;
};

struct noqMegaHost {
    char *v1to3[3];
    int v4to6[3];
    int numList1;
    char **list1;
    int numList2;
    char **list2;
    int numList3;
    char **list3;
    int numValues;
    struct noqNameValue *values;
    int numTexts;
    struct noqNameText *texts;
};

struct noqMegaHostInfo {
    int numNames;
    char **names;
    int numMegaHosts;
    struct noqMegaHost *megaHosts;
};

struct noqMegaHostInfoReply {
    struct noqMegaHostInfo *local;
    struct noqMegaHostInfo *remote;
};

bool_t xdr_megaHostInfo(XDR *xdrs, struct megaHostInfo *mh, TAVHeader *hdr);
bool_t xdr_gridBrokerInfoReply(XDR *xdrs, struct gridBrokerInfoReply *reply, TAVHeader *hdr);
bool_t xdr_gbResourceInfo(XDR *xdrs, struct gbResourceInfo *res, TAVHeader *hdr);
bool_t xdr_gridBrokerResourceReply(XDR *xdrs, struct gridBrokerResourceReply *reply, TAVHeader *hdr);
bool_t xdr_noqMegaHost(XDR *xdrs, struct noqMegaHost *mh, TAVHeader *hdr);
bool_t xdr_noqMegaHostInfo(XDR *xdrs, struct noqMegaHostInfo *info, TAVHeader *hdr);
bool_t xdr_noqMegaHostInfoReply(XDR *xdrs, struct noqMegaHostInfoReply *reply, TAVHeader *hdr);
int xdrsize_megaHostInfo(const struct megaHostInfo *mh);
int xdrsize_gridBrokerInfoReply(const struct gridBrokerInfoReply *reply);
int xdrsize_gbResourceInfo(const struct gbResourceInfo *res);
int xdrsize_gridBrokerResourceReply(const struct gridBrokerResourceReply *reply);
int xdrsize_noqMegaHost(const struct noqMegaHost *mh);
int xdrsize_noqMegaHostInfo(const struct noqMegaHostInfo *info);
int xdrsize_noqMegaHostInfoReply(const struct noqMegaHostInfoReply *reply);

#endif
