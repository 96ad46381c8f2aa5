/* Small helpers shared by the load information codecs (not public). */
#ifndef TQ_VUK_CODEC_INT_H
#define TQ_VUK_CODEC_INT_H

#include "base/vuk/vukout.h"

namespace vukcodec {

/* The peer's protocol version; our own when there is no header. */
inline int peerVersion(const TAVHeader *hdr) {
    return hdr ? hdr->version : TAV_HDR_VERSION;
}

/* A string of at most max characters into a fixed buffer of max + 1. */
inline bool_t fixedString(XDR *xdrs, char *buf, u_int max) {
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE) buf[0] = '\0';
    return xdr_string(xdrs, &buf, max);
}

/* Steps of the compact host entry that both of its forms share (all but
 * the topology tree of the extended form); exForm picks the extended
 * form's rule for a memory size that does not fit its 16 bits. */
bool_t shortHInfoSteps(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex, bool exForm);

} // namespace vukcodec

#endif
