/* One job packet of a column query: the input names the asked columns
 * (any numbers, also ones without a row or past the table) and then
 * carries the packet.  The record is released through the packet's own
 * free pass, as the query client does between packets. */
#include <stdlib.h>

#include <vector>

#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in) || in.len < 1) return 0;
    size_t n = in.body[0] % 16;
    if (in.len < 1 + n) return 0;
    std::vector<int64_t> cols;
    for (size_t i = 0; i < n; i++)
        cols.push_back(in.body[1 + i] % 112);
    const uint8_t *packet = in.body + 1 + n;
    size_t len = in.len - 1 - n;

    struct jobInfoReplyCols colList = {(int)cols.size(), cols.data()};
    struct jobInfoReply rec;
    memset(&rec, 0, sizeof rec);
    struct submitReq *bill = (struct submitReq *)calloc(1, sizeof(struct submitReq));
    if (bill == nullptr) return 0;
    rec.jobBill = bill;
    struct jobInfoQueryReply reply = {&colList, &rec};

    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)packet, (u_int)len, XDR_DECODE);
    (void)xdr_jobInfoQueryReply(&x, &reply, &hdr);
    xdr_destroy(&x);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_jobInfoQueryReply(&f, &reply, &hdr);
    xdr_destroy(&f);
    freeSubmitReqBuffers(bill);
    free(bill);
    return 0;
}
