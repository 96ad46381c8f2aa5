/* One remote-cluster submission request into a receiver's record (fixed
 * buffers of their wire size), then the codec's free pass and the owner's
 * release, whatever the decode returned. */
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.objects/tvq.xdrrmtsub.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return 0;
    struct submitReq req;
    memset(&req, 0, sizeof req);
    if (allocSubmitReqBuffers(&req) != 0) return 0;
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    (void)xdr_submitReq4Rmt(&x, &req, &hdr);
    xdr_destroy(&x);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_submitReq4Rmt(&f, &req, &hdr);
    xdr_destroy(&f);
    freeSubmitReqBuffers(&req);
    return 0;
}
