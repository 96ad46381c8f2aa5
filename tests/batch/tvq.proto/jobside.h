/* Shared by the tests of the job-side codecs: their golden vectors and the
 * release of a decoded record through its codec's free pass. */
#ifndef TQ_TESTS_JOBSIDE_H
#define TQ_TESTS_JOBSIDE_H

#include "base/lib/lib.xdrmem.h"

#include <vector>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

namespace jobside {

inline std::vector<unsigned char> vec(const char *name) {
    return tqtest::golden("jobside.hex", name);
}

template <typename R> void release(bool_t (*codec)(XDR *, R *, TAVHeader *), R *rec) {
    TAVHeader h = tqtest::hdrV(34);
    xdr_tavfree((xdrFunc_t)codec, rec, &h);
}

} // namespace jobside

#endif
