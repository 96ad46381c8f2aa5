/* Message headers in their three layouts, their checksum and the header
 * extension that follows an enhanced header. */
#include "fuzz/fuzz_util.h"

// Decodes the input with one of four header readers, picked by the first byte modulo 4. Only when
// that succeeds is the checksum tested and an extension read from the same stream, starting where
// the header ended.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    int which = data[0] % 4;
    XDR x;
    tq_xdrMemCreate(&x, (char *)data + 1, (u_int)(size - 1), XDR_DECODE);
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    bool ok = false;
    switch (which) {
    case 0: ok = xdr_TAVHeader(&x, &hdr); break;
    case 1: ok = xdr_KEPHeader(&x, &hdr); break;
    case 2: ok = xdr_TAVHeader_oldWay(&x, &hdr); break;
    case 3: ok = xdr_KEPHeader_oldWay(&x, &hdr); break;
    }
    if (ok) {
        (void)validateTavHeaderCheckSum(&hdr);
        struct headerExt ext;
        memset(&ext, 0, sizeof ext);
        if (xdr_headerExt(&x, &ext, &hdr)) {
            XDR f;
            // Releasing in XDR_FREE mode reads no bytes, so the stream needs no buffer.
            tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
            xdr_headerExt(&f, &ext, &hdr);
            xdr_destroy(&f);
        }
    }
    xdr_destroy(&x);
    return 0;
}
