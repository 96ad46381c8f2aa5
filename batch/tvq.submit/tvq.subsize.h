/* Size estimate of an encoded submission request, which sizes the send
 * buffers of single, pack and bulk submissions. */
#ifndef TVQ_SUBSIZE_H
#define TVQ_SUBSIZE_H

struct submitReq;

/* Estimate of the encoded size of a filled request (every string field it
 * counts must be set); never below the size xdr_submitReq writes. */
int xdrSubReqSize(const struct submitReq *req);

#endif
