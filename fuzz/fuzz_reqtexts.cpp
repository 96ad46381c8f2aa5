/* The requirement text parsers (GPU, network, VAK, stage, job affinity)
 * and their writers.  The first byte picks the parser, the rest is the
 * text; whatever a parse accepts is written back and read again. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.require/tvq.vakreq.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/fuzz_check.h"

namespace {

void gpu(const char *text) {
    struct GpuReq g;
    initGpuReq(&g);
    if (getGpuReqFromString(text, &g) != 0) return;
    char *out = getGpuReqAsString(&g);
    if (out != nullptr) {
        /* Sizes are written with two decimals, so a tiny one may not read
         * back; every other written term must. */
        struct GpuReq again;
        initGpuReq(&again);
        if (getGpuReqFromString(out, &again) != 0 && !g.gmodel[0] && !g.gmem[0]) tqfuzz::broken();
        free(out);
    }
    (void)checkGpuVendor(&g, "amd");
}

void network(const char *text) {
    struct networkReq n;
    int rc = getNetworkReqFromString(text, &n);
    if (rc == 0) {
        std::string out = getNetworkReqAsString(&n);
        struct networkReq copy;
        if (copyNetworkReq(&copy, &n) == 0) freeNetworkReq(&copy);
        /* A text the writer had to cut is no longer the requirement. */
        struct networkReq again = {};
        if (out.size() < NETREQ_TEXTLEN - 1 && getNetworkReqFromString(out.c_str(), &again) != 0)
            tqfuzz::broken();
        freeNetworkReq(&again);
    }
    freeNetworkReq(&n);
}

void vak(const char *text) {
    struct VakReq v;
    memset(&v, 0, sizeof v);
    (void)getVakReqFromString(text, &v);
    free(v.allocFlags);
    free(v.reqText);
}

void stage(const char *text) {
    int64_t least, most;
    char *in = nullptr, *out = nullptr;
    (void)parseStageReq(text, &least, &most, &in, &out);
    free(in);
    free(out);
}

void jobaff(const char *text, int flags) {
    struct JobAffReq *req = nullptr;
    if (parseJobAff(text, &req, JOBAFF_STORE | flags) != 0) return;
    for (int mask = 1; mask <= 3; mask++) {
        char *out = dumpJobAffReq(req, mask);
        if (out != nullptr && (flags & JOBAFF_STRICT) && parseJobAff(out, nullptr, JOBAFF_STRICT) != 0)
            tqfuzz::broken();
        free(out);
    }
    freeupJobAffReq(req);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const char *t = text.c_str(); /* stops at the first NUL, as a C caller's text would */
    switch (data[0] % 6) {
    case 0: gpu(t); break;
    case 1: network(t); break;
    case 2: vak(t); break;
    case 3: stage(t); break;
    case 4: jobaff(t, JOBAFF_STRICT); break;
    default: jobaff(t, 0); break;
    }
    return 0;
}
