/* Codecs of the small records that several job-side records nest: key and
 * value pairs and their counted lists, the host file's hosts and slots, the
 * files to transfer with a submission and the generic information request.
 * Each takes (stream, record, header) and returns TRUE or FALSE for
 * encode, decode (allocating what the record points to) and XDR_FREE. */
#ifndef TVQ_XDRSHARED_H
#define TVQ_XDRSHARED_H

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* Header version of the master batch daemon as the client knows it; -1
 * until setHubClientHdrVersion stores one.  Two encoders consult it. */
extern int hubClientHdrVersion;
void setHubClientHdrVersion(int version);

/* The list travels through a pointer: num (0 for none), the host names,
 * then num slot counts.  A decoder sets the pointer only when num is above
 * 0. */
bool_t xdr_allocHostInfo(XDR *xdrs, allocHostInfo **list, TAVHeader *hdr);
int xdrsize_allocHostInfo(const allocHostInfo *list);

/* Where an xFile entry sits: its index in the submission's transfer list
 * and the submission request's id/string set, which carries names of 256
 * characters or more as "%d %s" (index, blank, name). */
#define XFILE_ID_SUBFN 8
#define XFILE_ID_EXECFN 9
struct xFileXdrCtx {
    int index;
    id_VarStringSet *set;
};
/* Called through xdr_arrayElement with a struct xFileXdrCtx as its extra
 * argument; a decoder needs no set (ctx may then be null). */
bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, TAVHeader *hdr, void *ctx);

bool_t xdr_infoReq(XDR *xdrs, struct infoReq *req, TAVHeader *hdr);

#endif
