/* The smaller batch object replies and requests.  Each decode is followed
 * by the codec's free pass whatever it returned, as their callers do: a
 * decoder must leave a record that can be freed after a failure anywhere. */
#include <string.h>

#include "batch/tvq.objects/tvq.xdrsmall.h"
#include "fuzz/fuzz_util.h"

namespace {

template <typename T> void decodeFree(bool_t (*codec)(XDR *, T *, TAVHeader *), const tqfuzz::Input &in) {
    T rec;
    memset(&rec, 0, sizeof rec);
    TAVHeader hdr = in.hdr;
    XDR x;
    xdrmem_create(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    codec(&x, &rec, &hdr);
    xdr_destroy(&x);
    xdr_tavfree((xdrFunc_t)codec, &rec, &hdr);
}

void nqsReply(const tqfuzz::Input &in) {
    char b1[NQS_NAMELEN + 1], b2[NQS_SHORTLEN + 1], b4[NQS_TEXTLEN + 1], b5[NQS_TEXTLEN + 1],
        b6[NQS_SHORTLEN + 1], b8[NQS_TEXTLEN + 1], b9[NQS_TEXTLEN + 1];
    struct nqsStatusReply r = {b1, b2, 0, b4, b5, b6, 0, b8, b9};
    TAVHeader hdr = in.hdr;
    XDR x;
    xdrmem_create(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    xdr_nqsStatusReply(&x, &r, &hdr);
    xdr_destroy(&x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 20) {
    case 0: decodeFree(xdr_hostPartInfoReply, in); break;
    case 1: decodeFree(xdr_appInfoReply, in); break;
    case 2: decodeFree(xdr_controlReq, in); break;
    case 3: decodeFree(xdr_ctrlReqHostList, in); break;
    case 4: decodeFree(xdr_jobPeekReply, in); break;
    case 5: decodeFree(xdr_jobSwitchReq, in); break;
    case 6: decodeFree(xdr_migReq, in); break;
    case 7: decodeFree(xdr_calendarReq, in); break;
    case 8: decodeFree(xdr_calendarInfoReply, in); break;
    case 9: decodeFree(xdr_calendarOccsReply, in); break;
    case 10: decodeFree(xdr_eventReq, in); break;
    case 11: decodeFree(xdr_eventInfoReply, in); break;
    case 12: decodeFree(xdr_nqsStatusReq, in); break;
    case 13: nqsReply(in); break;
    case 14: decodeFree(xdr_gridBrokerInfoReply, in); break;
    case 15: decodeFree(xdr_gridBrokerResourceReply, in); break;
    case 16: decodeFree(xdr_noqMegaHostInfoReply, in); break;
    case 17: decodeFree(xdr_cInfoReq, in); break;
    case 18: decodeFree(xdr_cInfoReply, in); break;
    case 19: decodeFree(xdr_tvqShareResourceInfoReply, in); break;
    }
    return 0;
}
