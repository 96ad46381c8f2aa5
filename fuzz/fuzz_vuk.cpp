/* Replies of the load information daemon. */
#include "base/vuk/vukout.h"
#include "fuzz/fuzz_util.h"

// Runs arbitrary bytes through one of twelve XDR decoders of reply structures. The first byte
// modulo 12 picks the type, so 14 gives case 2, loadReply; the bytes after it go through split
// into the Input that decodeRelease works on. Empty input, or input that split refuses, returns 0
// with nothing decoded. A new case needs the modulus raised with it, which also changes the type
// that existing inputs reach.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 12) {
    case 0: tqfuzz::decodeRelease<struct masterInfo>(xdr_masterInfo, in); break;
    case 1: tqfuzz::decodeRelease<struct clusterInfoReply>(xdr_clusterInfoReply, in); break;
    case 2: tqfuzz::decodeRelease<struct loadReply>(xdr_loadReply, in); break;
    case 3: tqfuzz::decodeRelease<struct placeReply>(xdr_placeReply, in); break;
    case 4: tqfuzz::decodeRelease<struct resourceInfoReply>(xdr_resourceInfoReply, in); break;
    case 5: tqfuzz::decodeRelease<struct tqInfo>(xdr_tqInfo, in); break;
    case 6: tqfuzz::decodeRelease<struct shortTqInfo>(xdr_shortTqInfo, in); break;
    case 7: tqfuzz::decodeRelease<struct clusterList>(xdr_clusterList, in); break;
    case 8: tqfuzz::decodeRelease<struct tavConfFile>(xdr_tavConfFile, in); break;
    case 9: tqfuzz::decodeRelease<struct hostInfoReply>(xdr_hostInfoReply, in); break;
    case 10: tqfuzz::decodeRelease<struct cInfo>(xdr_cInfo, in); break;
    case 11: tqfuzz::decodeRelease<cpuBindInfoList_t>(xdr_cpuBindInfoList, in); break;
    }
    return 0;
}
