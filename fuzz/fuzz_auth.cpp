/* The authentication record that follows a request header. */
#include "base/lib/lib.xdr.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return 0;
    tqfuzz::decodeRelease<struct tavAuth>(xdr_tavAuth, in);
    return 0;
}
