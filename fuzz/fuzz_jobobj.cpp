/* The job group, forced-run, job attribute, job message and queue job
 * records.  Each decode is followed by the codec's free pass whatever it
 * returned: a decoder must leave a record that can be freed after a
 * failure anywhere. */
#include <vector>

#include "batch/tvq.objects/tvq.xdrjob.h"
#include "fuzz/fuzz_util.h"

namespace {

/* The list decoder destroys its stream and keeps its entries itself. */
void jgrpList(const tqfuzz::Input &in) {
    std::vector<char> buf((const char *)in.body, (const char *)in.body + in.len);
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_DECODE);
    int count = 0;
    xdr_jgrplist(&x, &count, &hdr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 9) {
    case 0: tqfuzz::decodeFree(xdr_jgrpReq, in); break;
    case 1: tqfuzz::decodeFree(xdr_jgrpReply, in); break;
    case 2: tqfuzz::decodeFree(xdr_jgrpCtrl, in); break;
    case 3: jgrpList(in); break;
    case 4: tqfuzz::decodeFree(xdr_runJobReq, in); break;
    case 5: tqfuzz::decodeFree(xdr_jobAttrReq, in); break;
    case 6: tqfuzz::decodeFree(xdr_jobExternalMsgReq, in); break;
    case 7: tqfuzz::decodeFree(xdr_jobExternalMsgReply, in); break;
    case 8: tqfuzz::decodeFree(xdr_jobExtschInfoReply, in); break;
    }
    return 0;
}
