/* Job-side replies and requests of job control, provisioning, information
 * and configuration.  Each decode is followed by the codec's free pass
 * whatever it returned: these decoders leave a zeroed record after a
 * failure, so a second release must find nothing to free. */
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.jobctrl.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "fuzz/fuzz_util.h"

namespace {

void stringBody(const tqfuzz::Input &in) {
    char *s = nullptr;
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    if (xdr_var_string4hdr(&x, &s, &hdr)) free(s);
    xdr_destroy(&x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    /* the option bits also stand for the flag word, which announces the
     * extensions of the guaranteed pools */
    in.hdr.reserved1 = in.hdr.reserved0;
    switch (data[0] % 29) {
    case 0: tqfuzz::decodeFree(xdr_signalJobArrayReq, in); break;
    case 1: tqfuzz::decodeFree(xdr_signalBulkJobs, in); break;
    case 2: tqfuzz::decodeFree(xdr_hrmJobStatusUpdateReplyArray, in); break;
    case 3: tqfuzz::decodeFree(xdr_hrmJobStatusUpdateReqArray, in); break;
    case 4: tqfuzz::decodeFree(xdr_qgProvisionReply, in); break;
    case 5: tqfuzz::decodeFree(xdr_qgHostDataReply, in); break;
    case 6: tqfuzz::decodeFree(xdr_qgTemplateDataReply, in); break;
    case 7: tqfuzz::decodeFree(xdr_qgParameterDataReply, in); break;
    case 8: tqfuzz::decodeFree(xdr_hgCtrlReply, in); break;
    case 9: tqfuzz::decodeFree(xdr_diagnoseJobReq, in); break;
    case 10: tqfuzz::decodeFree(xdr_perfmonInfo, in); break;
    case 11: tqfuzz::decodeFree(xdr_slotInfoRep, in); break;
    case 12: tqfuzz::decodeFree(xdr_cuInfoReply, in); break;
    case 13: tqfuzz::decodeFree(xdr_jobDependency, in); break;
    case 14: tqfuzz::decodeFree(xdr_guaranteedResourcePoolEnt, in); break;
    case 15: tqfuzz::decodeFree(xdr_guaranteedResourcePoolInfoReq, in); break;
    case 16: tqfuzz::decodeFree(xdr_rsrcInfoReply, in); break;
    case 17: tqfuzz::decodeFree(xdr_modRsvRequest, in); break;
    case 18: tqfuzz::decodeFree(xdr_jobResizeRelease, in); break;
    case 19: tqfuzz::decodeFree(xdr_jobArraySwitchReq, in); break;
    case 20: tqfuzz::decodeFree(xdr_liveConfPackRequest, in); break;
    case 21: tqfuzz::decodeFree(xdr_globalLimitInfoReply, in); break;
    case 22: tqfuzz::decodeFree(xdr_waitReply, in); break;
    case 23: tqfuzz::decodeFree(xdr_jobPendingSummary, in); break;
    case 24: tqfuzz::decodeFree(xdr_container_info_set, in); break;
    case 25: tqfuzz::decodeFree(xdr_rcProviderStatusRep, in); break;
    case 26: tqfuzz::decodeFree(xdr_attrInfoReply, in); break;
    case 27: stringBody(in); break;
    case 28: tqfuzz::decodeFree(xdr_hostAndHostGrpDataReply, in); break;
    }
    return 0;
}
