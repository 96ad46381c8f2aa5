/* Running a codec over a byte vector in the three directions, with a
 * header of a chosen peer version. */
#ifndef TQ_TESTS_XDRBYTES_H
#define TQ_TESTS_XDRBYTES_H

#include <gtest/gtest.h>

#include <vector>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

namespace tqtest {

using Bytes = std::vector<unsigned char>;

// Runs the codec into a 64 KiB buffer and returns just the bytes written. A codec that fails is
// recorded as a test failure, but the bytes so far are still returned.
template <typename T, typename... A>
Bytes encode(bool_t (*codec)(XDR *, T *, TAVHeader *, A...), T *rec, int version = 34, A... more) {
    std::vector<char> buf(1 << 16);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    TAVHeader h = hdrV(version);
    EXPECT_TRUE(codec(&x, rec, &h, more...));
    Bytes out(buf.begin(), buf.begin() + xdr_getpos(&x));
    xdr_destroy(&x);
    return out;
}

// Returns the codec's result unchecked, so a caller can expect a failure. Start from a zeroed
// record, since XDR decoding allocates where a pointer is null, and pass it to release afterwards.
template <typename T, typename... A>
bool decode(bool_t (*codec)(XDR *, T *, TAVHeader *, A...), T *rec, Bytes b, int version = 34, A... more) {
    XDR x;
    tq_xdrMemCreate(&x, (char *)b.data(), (u_int)b.size(), XDR_DECODE);
    TAVHeader h = hdrV(version);
    bool ok = codec(&x, rec, &h, more...);
    xdr_destroy(&x);
    return ok;
}

template <typename T, typename... A>
void release(bool_t (*codec)(XDR *, T *, TAVHeader *, A...), T *rec, A... more) {
    XDR x;
    // XDR_FREE reads no bytes, so the stream needs no buffer. It frees what the record points to,
    // not the record itself.
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    TAVHeader h = {};
    codec(&x, rec, &h, more...);
}

} // namespace tqtest

#endif
