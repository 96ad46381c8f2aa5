/* Temporary stand-ins for what the submission codecs need from units that
 * are not in the tree yet:
 *  - the AFS token list and its codec: replaced by the AFS token unit of
 *    the base library.  This codec codes only an empty list and fails on
 *    any token.
 * The functions live in their own namespace so that they never clash with
 * the real units at link time; this file and standin.subcodec.cpp go away
 * when that unit lands. */
#ifndef TVQ_STANDIN_SUBCODEC_H
#define TVQ_STANDIN_SUBCODEC_H

#include "base/lib/lib.xdr.h"

struct afsToken {
    int len;
    char *data;
    struct lenData enc;
};

struct afsTokens {
    int num;
    struct afsToken *tok;
};

struct submitReq;

namespace tvqScStandin {
bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *t, TAVHeader *hdr);
} // namespace tvqScStandin

using tvqScStandin::xdr_afsTokens;

/* The size estimate of a whole submission request (batch/tvq.submit/tvq.subjob.h). */
int xdrSubReqSize(const struct submitReq *req);

#endif
