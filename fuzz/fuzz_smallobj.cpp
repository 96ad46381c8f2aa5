/* The smaller batch object replies and requests.  Each decode is followed
 * by the codec's free pass whatever it returned, as their callers do: a
 * decoder must leave a record that can be freed after a failure anywhere. */
#include <string.h>

#include "batch/tvq.objects/tvq.xdrcalendar.h"
#include "batch/tvq.objects/tvq.xdrcluster.h"
#include "batch/tvq.objects/tvq.xdrctrl.h"
#include "batch/tvq.objects/tvq.xdrhpart.h"
#include "batch/tvq.objects/tvq.xdrmega.h"
#include "fuzz/fuzz_util.h"

namespace {

// The reply record here points at character arrays its caller provides, so decodeFree, which
// starts from a zeroed record, does not fit. This decodes into stack buffers instead and runs no
// free pass, as the strings vanish with the frame.
void nqsReply(const tqfuzz::Input &in) {
    // Each buffer is one byte longer than its length constant, which leaves room for the
    // terminating zero.
    char b1[NQS_NAMELEN + 1], b2[NQS_SHORTLEN + 1], b4[NQS_TEXTLEN + 1], b5[NQS_TEXTLEN + 1],
        b6[NQS_SHORTLEN + 1], b8[NQS_TEXTLEN + 1], b9[NQS_TEXTLEN + 1];
    // The initializer follows the member order of the struct: the two zeros fill the members that
    // are not buffers, so a change in that order must be repeated here.
    struct nqsStatusReply r = {b1, b2, 0, b4, b5, b6, 0, b8, b9};
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    xdr_nqsStatusReply(&x, &r, &hdr);
    xdr_destroy(&x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    // The selector byte is skipped before split takes its own two, so an input under three bytes
    // decodes nothing.
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    // The remainder is 0 to 19 and each value has a case, so no default is needed: 33 gives 13,
    // the NQS reply. A new codec needs both a case and a larger divisor.
    switch (data[0] % 20) {
    case 0: tqfuzz::decodeFree(xdr_hostPartInfoReply, in); break;
    case 1: tqfuzz::decodeFree(xdr_appInfoReply, in); break;
    case 2: tqfuzz::decodeFree(xdr_controlReq, in); break;
    case 3: tqfuzz::decodeFree(xdr_ctrlReqHostList, in); break;
    case 4: tqfuzz::decodeFree(xdr_jobPeekReply, in); break;
    case 5: tqfuzz::decodeFree(xdr_jobSwitchReq, in); break;
    case 6: tqfuzz::decodeFree(xdr_migReq, in); break;
    case 7: tqfuzz::decodeFree(xdr_calendarReq, in); break;
    case 8: tqfuzz::decodeFree(xdr_calendarInfoReply, in); break;
    case 9: tqfuzz::decodeFree(xdr_calendarOccsReply, in); break;
    case 10: tqfuzz::decodeFree(xdr_eventReq, in); break;
    case 11: tqfuzz::decodeFree(xdr_eventInfoReply, in); break;
    case 12: tqfuzz::decodeFree(xdr_nqsStatusReq, in); break;
    case 13: nqsReply(in); break;
    case 14: tqfuzz::decodeFree(xdr_gridBrokerInfoReply, in); break;
    case 15: tqfuzz::decodeFree(xdr_gridBrokerResourceReply, in); break;
    case 16: tqfuzz::decodeFree(xdr_noqMegaHostInfoReply, in); break;
    case 17: tqfuzz::decodeFree(xdr_cInfoReq, in); break;
    case 18: tqfuzz::decodeFree(xdr_cInfoReply, in); break;
    case 19: tqfuzz::decodeFree(xdr_tvqShareResourceInfoReply, in); break;
    }
    return 0;
}
