/* Records of the interactive I/O helper's peers. */
#include "base/lib/lib.iowell.h"
#include "fuzz/fuzz_util.h"

// Uses the first byte to choose one of four record decoders and hands it the rest, once split has
// turned that into an Input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    // The remainder is 0 to 3, so no default is needed: byte 6 gives 2, the iowellReplyKVP record.
    switch (data[0] % 4) {
    case 0: tqfuzz::decodeRelease<iowellConnect>(xdr_iowellConnect, in); break;
    case 1: tqfuzz::decodeRelease<iowellConnectKVP>(xdr_iowellConnectKVP, in); break;
    case 2: tqfuzz::decodeRelease<iowellReplyKVP>(xdr_iowellReplyKVP, in); break;
    case 3: tqfuzz::decodeRelease<iowellStatus>(xdr_iowellStatus, in); break;
    }
    return 0;
}
