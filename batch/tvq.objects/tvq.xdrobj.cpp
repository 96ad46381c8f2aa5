/* Gates and wire forms shared by the batch object codecs. */
#include "batch/tvq.objects/tvq.xdrobj.h"

#include <limits.h>
#include <stdint.h>

#include "batch/tvq.proto/tvq.util.h"

// Answers the version and feature-bit questions that gate record fields, and codes 64-bit counters
// and job IDs as pairs of 32-bit words, so that the object codecs share one wire form.
int tvqXdrFrom(const TAVHeader *hdr, int version) {
    return hdr != nullptr && hdr->version >= version;
}

int tvqXdrBit(const TAVHeader *hdr, int bit) {
    if (hdr == nullptr) return 0;
    if (hdr->version > TAV_HDR_VERSION) return 1;
    return hdr->version == TAV_HDR_VERSION && (hdr->reserved0 & 0xff & bit) != 0;
}

void tvqXdrSetBit(TAVHeader *hdr, int bit) {
    if (hdr != nullptr && hdr->version == TAV_HDR_VERSION)
        hdr->reserved0 = (int16_t)(hdr->reserved0 | (bit & 0xff));
}

bool_t my_xdr_long(XDR *xdrs, int64_t *v) {
    if (xdrs == nullptr || v == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // The words are split from the value for encoding and overwritten when decoding: 4294967301
    // travels as low 5, high 1.
    uint32_t lo = (uint32_t)(uint64_t)*v, hi = (uint32_t)((uint64_t)*v >> 32);
    if (!tq_xdrUInt(xdrs, &lo) || !tq_xdrUInt(xdrs, &hi)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) *v = (int64_t)(((uint64_t)hi << 32) | lo);
    return TRUE;
}

bool_t xdr_jobID(XDR *xdrs, int64_t *jobId, TAVHeader *hdr) {
    if (xdrs == nullptr || jobId == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = 0, idx = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        jobId64To32(*jobId, &num, &idx);
        return tq_xdrInt(xdrs, &num) && tq_xdrInt(xdrs, &idx);
    }
    if (!tq_xdrInt(xdrs, &num)) return FALSE;
    // From a peer below version 8 idx stays 0, and the job ID is built from the number alone.
    if (tvqXdrFrom(hdr, 8) && !tq_xdrInt(xdrs, &idx)) return FALSE;
    jobId32To64(jobId, num, idx);
    return TRUE;
}
