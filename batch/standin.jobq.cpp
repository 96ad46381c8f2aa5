/* Temporary stand-in; see standin.jobq.h for the unit that replaces it. */
#include "batch/standin.jobq.h"

/* Peers before version 15 carry no group reply, so there is nothing to
 * do; from 15 on the real codec is needed and the stand-in fails. */
bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *, TAVHeader *hdr) {
    if (xdrs == nullptr) return FALSE;
    return xdrs->x_op == XDR_FREE || (hdr != nullptr && hdr->version < 15);
}
