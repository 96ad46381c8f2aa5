/* The head of a job query reply in its three forms. */
#include "batch/tvq.proto/tvq.jobhead.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 3) {
    case 0: tqfuzz::decodeRelease<struct jobInfoHead>(xdr_jobInfoHead, in); break;
    case 1: tqfuzz::decodeRelease<struct jobInfoHeadExt>(xdr_jobInfoHeadExt, in); break;
    case 2: tqfuzz::decodeRelease<struct jobInfoHead4Query>(xdr_jobInfoHead4Query, in); break;
    }
    return 0;
}
