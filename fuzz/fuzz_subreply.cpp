/* The master's answers to a submission: single, pack and bulk. */
#include "batch/tvq.proto/tvq.xdr.h"
#include "fuzz/fuzz_util.h"

#include <stdlib.h>

// Frees the job name, which the codec's free step leaves to the caller. decodeRelease calls it
// only after a successful decode, following that step.
static void releaseName(struct submitHubReply *r) {
    free(r->badJobName);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    // The remainder picks the form: 7 gives 1, the pack reply.
    switch (data[0] % 3) {
    case 0: tqfuzz::decodeRelease<struct submitHubReply>(xdr_submitHubReply, in, releaseName); break;
    case 1: tqfuzz::decodeRelease<struct packSubmitHubReply>(xdr_packSubmitHubReply, in); break;
    case 2: tqfuzz::decodeRelease<struct bulkSubReply>(xdr_bulkSubReply, in); break;
    }
    return 0;
}
