/* A record codec checked against a hand-written vector in both directions:
 * the record encodes to the vector, and the vector decodes to a record that
 * encodes to it again, so a decoder that reads a field into the wrong place
 * is caught as well as an encoder that writes the fields out of order. */
#ifndef TQ_TESTS_GOLDEN_CODEC_H
#define TQ_TESTS_GOLDEN_CODEC_H

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"
#include "tests/standins/testutil.h"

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

/* A decode that must fail, and the line it must log at error level. */
struct FailureLine {
    const char *what;
    std::vector<unsigned char> bytes;
    std::function<bool_t(XDR *, TAVHeader *)> decode;
    TAVHeader h;
    const char *line;
};

inline void expectFailureLines(std::vector<FailureLine> &cases) {
    for (FailureLine &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture cap;
        /* a line of its own first: the log folds a line that repeats the
         * one before it */
        tq_syslog(LOG_DEBUG, "case: %s", c.what);
        DecBuf d(c.bytes);
        EXPECT_FALSE(c.decode(&d.x, &c.h));
        EXPECT_TRUE(cap.has(c.line)) << cap.text();
        EXPECT_EQ(cap.level(c.line), LOG_ERR);
    }
}

} // namespace tqtest

#endif
