/* Limit, global policy, job clean, host tag and reservation records.  Each decode is
 * followed by the codec's free pass whatever it returned: a decoder must
 * leave a record that can be freed after a failure anywhere. */
#include <string.h>

#include "batch/tvq.objects/tvq.xdrlimit.h"
#include "batch/tvq.objects/tvq.xdrresv.h"
#include "fuzz/fuzz_util.h"

namespace {

void execCmd(const tqfuzz::Input &in) {
    struct rsvExecCmd *cmd = nullptr;
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    xdr_rsvExecCmd(&x, &cmd, &hdr);
    xdr_destroy(&x);
    tvq_freeRsvExecCmd(&cmd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 19) {
    case 0: tqfuzz::decodeFree(xdr_limitInfoReq, in); break;
    case 1: tqfuzz::decodeFree(xdr_Limit_RL_Reference, in); break;
    case 2: tqfuzz::decodeFree(xdr_Limit_RL_RsrcUsage, in); break;
    case 3: tqfuzz::decodeFree(xdr_Limit_RL_Info, in); break;
    case 4: tqfuzz::decodeFree(xdr_Limit_RL_Info_List, in); break;
    case 5: tqfuzz::decodeFree(xdr_globalFairshareConfReply, in); break;
    case 6: tqfuzz::decodeFree(xdr_globalFairshareLoadReply, in); break;
    case 7: tqfuzz::decodeFree(xdr_globalPolicyStatusReply, in); break;
    case 8: tqfuzz::decodeFree(xdr_globalPolicyStatusReq, in); break;
    case 9: tqfuzz::decodeFree(xdr_jobCleanReq, in); break;
    case 10: tqfuzz::decodeFree(xdr_jobCleanReply, in); break;
    case 11: tqfuzz::decodeFree(xdr_tagInfoReply, in); break;
    case 12: tqfuzz::decodeFree(xdr_tagInfoCleanReply, in); break;
    case 13: tqfuzz::decodeFree(xdr_tagInfoReq, in); break;
    case 14: tqfuzz::decodeFree(xdr_addRsvRequest, in); break;
    case 15: tqfuzz::decodeFree(xdr_rmRsvRequest, in); break;
    case 16: tqfuzz::decodeFree(xdr_rsvInfoReply, in); break;
    case 17: tqfuzz::decodeFree(xdr_rsvPolicyReply, in); break;
    case 18: execCmd(in); break;
    }
    return 0;
}
