/* A record codec checked against a hand-written vector in both directions:
 * the record encodes to the vector, and the vector decodes to a record that
 * encodes to it again, so a decoder that reads a field into the wrong place
 * is caught as well as an encoder that writes the fields out of order. */
#ifndef TQ_TESTS_GOLDEN_CODEC_H
#define TQ_TESTS_GOLDEN_CODEC_H

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

namespace tqtest {

template <typename T>
void expectGoldenBothWays(const std::vector<unsigned char> &want, bool_t (*codec)(XDR *, T *, TAVHeader *),
                          T rec, TAVHeader h) {
    EncBuf e;
    ASSERT_TRUE(codec(&e.x, &rec, &h));
    EXPECT_EQ(e.bytes(), want);
    DecBuf d(want);
    T back;
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(codec(&d.x, &back, &h));
    EXPECT_EQ(d.pos(), want.size());
    EncBuf again;
    EXPECT_TRUE(codec(&again.x, &back, &h));
    EXPECT_EQ(again.bytes(), want);
    xdr_tavfree((xdrFunc_t)codec, &back, &h);
}

} // namespace tqtest

#endif
