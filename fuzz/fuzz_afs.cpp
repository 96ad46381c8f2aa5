/* The AFS token list of submissions and remote connections. */
#include "base/lib/lib.afs.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return 0;
    tqfuzz::decodeRelease<struct afsTokens>(xdr_afsTokens, in);
    return 0;
}
