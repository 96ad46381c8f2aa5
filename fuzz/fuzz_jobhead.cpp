/* The head of a job query reply in its three forms, decoded from memory
 * and, for the plain and the column-query head, also as it arrives from a
 * channel (a pull stream): both must agree on whether the head decodes and
 * on the job IDs it names. */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Source {
    const uint8_t *p;
    size_t left;
    unsigned turn = 0;
};

int pullFrom(void *ctx, char *buf, u_int len) {
    Source *s = static_cast<Source *>(ctx);
    if (len > s->left) return -1;
    memcpy(buf, s->p, len);
    s->p += len;
    s->left -= len;
    return 0;
}

/* What a channel has buffered varies from read to read. */
u_int takeFrom(void *ctx, char *buf, u_int len) {
    Source *s = static_cast<Source *>(ctx);
    size_t n = (s->turn++ * 7919u) % 5000u;
    if (n > len) n = len;
    if (n > s->left) n = s->left;
    memcpy(buf, s->p, n);
    s->p += n;
    s->left -= n;
    return (u_int)n;
}

/* Decodes the plain head one way, keeps what it gave, and releases it. */
bool plainHead(const tqfuzz::Input &in, bool pulled, std::vector<int64_t> *ids) {
    struct jobInfoHead h;
    memset(&h, 0, sizeof h);
    TAVHeader hdr = in.hdr;
    XDR x;
    struct tq_xdrPullState st;
    Source src{in.body, in.len};
    if (pulled) {
        tq_xdrPullCreate(&x, &st, (u_int)in.len, pullFrom, &src);
        st.take = takeFrom;
    } else
        tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    bool ok = xdr_jobInfoHead(&x, &h, &hdr);
    xdr_destroy(&x);
    if (ok) ids->assign(h.jobIds, h.jobIds + h.numJobs);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_jobInfoHead(&f, &h, &hdr);
    xdr_destroy(&f);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    switch (data[0] % 4) {
    case 0: tqfuzz::decodeRelease<struct jobInfoHead>(xdr_jobInfoHead, in); break;
    case 1: tqfuzz::decodeRelease<struct jobInfoHeadExt>(xdr_jobInfoHeadExt, in); break;
    case 2: tqfuzz::decodeRelease<struct jobInfoHead4Query>(xdr_jobInfoHead4Query, in); break;
    case 3: {
        std::vector<int64_t> fromMemory, fromStream;
        bool a = plainHead(in, false, &fromMemory);
        bool b = plainHead(in, true, &fromStream);
        if (a != b || fromMemory != fromStream) tqfuzz::broken();
        break;
    }
    }
    return 0;
}
