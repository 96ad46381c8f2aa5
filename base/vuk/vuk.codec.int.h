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

/* The storage of a decoded shortTqInfo (its names and CPU factors). */
struct ShortTqBlocks {
    char *block = nullptr;
    char **ptrs = nullptr;
    float *factors = nullptr;
    void release();
};

/* Hands the storage of the last decoded shortTqInfo to the caller, so that
 * the next decode of one does not free it: a reply that embeds the table
 * keeps it as long as the rest of the reply. */
ShortTqBlocks takeShortTq();

/* A count from the peer: not negative, at most cap, and each element needs
 * at least wireMin bytes that must still be in the stream. */
bool_t checkCount(XDR *xdrs, int n, long cap, unsigned wireMin);
/* count ints; on decode *words is allocated (NULL for 0). */
bool_t intWords(XDR *xdrs, int **words, int count);
/* Words of a bit map over n entries: n/32 + 1, none for 0. */
inline int bitmapWords(int n) {
    return n > 0 ? n / 32 + 1 : 0;
}

/* Steps of the compact host entry that both of its forms share (all but
 * the topology tree of the extended form); exForm picks the extended
 * form's rule for a memory size that does not fit its 16 bits. */
bool_t shortHInfoSteps(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex, bool exForm);

} // namespace vukcodec

#endif
