/* One service class reply with the pool reply behind it; the decoder keeps
 * its result until its next call, and a final empty reply releases it. */
#include <string.h>

#include <vector>

#include "batch/tvq.objects/tvq.xdrsla.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return 0;
    TAVHeader hdr = in.hdr;
    std::vector<char> body(in.body, in.body + in.len);
    body.push_back(0);
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)in.len, XDR_DECODE);
    int count = 0;
    (void)xdr_serviceClasses(&x, &count, &hdr);
    char none[4] = {0, 0, 0, 0};
    tq_xdrMemCreate(&x, none, sizeof none, XDR_DECODE);
    (void)xdr_serviceClasses(&x, &count, &hdr);
    return 0;
}
