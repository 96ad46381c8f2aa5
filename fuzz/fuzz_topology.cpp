/* Topology trees, host entries, CPU binding lists and host GPU replies
 * (both forms, by the header's option bits), and the self-describing
 * codec behind the key-value list and the container image inventory.  The
 * first byte picks the decoder. */
#include <string.h>

#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vukout.h"
#include "fuzz/fuzz_util.h"

namespace {

void tree(const tqfuzz::Input &in) {
    xtree_t t;
    memset(&t, 0, sizeof t);
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    (void)xtree_xdr(&x, &t);
    xdr_destroy(&x);
    xtree_fini(&t);
}

void hostEntry(const tqfuzz::Input &in) {
    char windows[TQ_MAXWINDOWLEN + 1];
    float thresholds[4];
    struct shortHInfo hi;
    memset(&hi, 0, sizeof hi);
    hi.windows = windows;
    hi.busyThreshold = thresholds;
    int nIndex = in.hdr.reserved0 % 5;
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    bool ok = xdr_shortHInfoEx(&x, &hi, &hdr, &nIndex);
    xdr_destroy(&x);
    if (!ok) return;
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_shortHInfoEx(&f, &hi, &hdr, &nIndex);
    xdr_destroy(&f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 6) {
    case 0: tree(in); break;
    case 1: hostEntry(in); break;
    case 2: tqfuzz::decodeRelease<cpuBindInfoList_t>(xdr_cpuBindInfoList, in); break;
    case 3: tqfuzz::decodeRelease<hostGpuInfoReply>(xdr_hostGpuInfoReply, in); break;
    case 4: tqfuzz::decodeRelease<KVPair>(xdr_KVPair, in); break;
    case 5: tqfuzz::decodeRelease<clsDockerImgs>(xdr_clsDockerImgs, in); break;
    }
    return 0;
}
