/* The form a job submission takes when it is handed to a remote cluster:
 * the older field order of the submission request, then an extension part
 * that carries the long strings of the first part in an id/string set,
 * the 64-bit limits and the extension pairs, and the later fields.
 *
 * On decode the record's fixed fields are buffers its owner supplies
 * (allocSubmitReqBuffers); a value too long for its buffer arrives through
 * the set and replaces the buffer with a heap one.  A free pass releases
 * what a decode allocated except the transfer entries, AFS tokens, ticket
 * and excluded groups, which freeSubmitReqBuffers releases. */
#ifndef TVQ_XDRRMTSUB_H
#define TVQ_XDRRMTSUB_H

#include "batch/tvq.proto/tvq.xdr.h"

/* Ids of the remote form's sets besides those of the submission request. */
#define SUBREQ_ID_POSTEXEC 15
#define SUBREQ_ID_PREEXEC 16

/* Longest project name the older part carries. */
#define RMTSUB_PROJECTLEN 59

/* Bits the remote form reads and clears. */
#define SUB2_JOB_GROUP 0x40000
#define SUB3_APP 0x1
#define SUB3_POST_EXEC 0x10
#define SUB3_RUNTIME_EST 0x80
#define SUB3_MIG_THRESHOLD 0x800

/* Both parts with one zeroed scratch set; 1 when both succeed. */
bool_t xdr_submitReq4Rmt(XDR *xdrs, struct submitReq *req, TAVHeader *hdr);
bool_t xdr_submitReq4Rmt_pre60(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set);
bool_t xdr_submitReq4Rmt_ext(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set);

#endif
