/* One queue information reply into the codec's decode storage, then its
 * free pass, whatever the decode returned. */
#include <string.h>

#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return 0;
    struct queueInfoReply reply;
    memset(&reply, 0, sizeof reply);
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    (void)xdr_queueInfoReply(&x, &reply, &hdr);
    xdr_destroy(&x);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_queueInfoReply(&f, &reply, &hdr);
    xdr_destroy(&f);
    return 0;
}
