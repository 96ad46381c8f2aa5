/* Encode and decode speed of the message header and of the submission
 * request, a typical one and a large one (long command, many hosts and
 * files). */
#include <benchmark/benchmark.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/batch/tvq.proto/subwire.h"

namespace {

// Zeroing first keeps stray stack bytes out of the encoded header. The version is narrowed to
// eight bits, so it has to be at most 255.
TAVHeader hdrOf(int v) {
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = (uint8_t)v;
    return h;
}

void BM_HeaderEncode(benchmark::State &state) {
    TAVHeader h = hdrOf(TAV_HDR_VERSION);
    h.opCode = 1;
    h.length = 4000;
    char buf[64];
    for (auto _ : state) {
        // Encoding moves the stream's position forward, so each pass makes a new stream to start
        // again at the first byte of buf.
        XDR x;
        tq_xdrMemCreate(&x, buf, sizeof buf, XDR_ENCODE);
        benchmark::DoNotOptimize(xdr_TAVHeader(&x, &h));
        xdr_destroy(&x);
    }
}
BENCHMARK(BM_HeaderEncode);

void BM_HeaderDecode(benchmark::State &state) {
    TAVHeader h = hdrOf(TAV_HDR_VERSION);
    h.opCode = 1;
    h.length = 4000;
    char buf[64];
    XDR e;
    tq_xdrMemCreate(&e, buf, sizeof buf, XDR_ENCODE);
    // One encode ahead of the timed loop fills buf, and each pass then decodes those same bytes.
    xdr_TAVHeader(&e, &h);
    xdr_destroy(&e);
    for (auto _ : state) {
        TAVHeader r;
        XDR x;
        tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
        benchmark::DoNotOptimize(xdr_TAVHeader(&x, &r));
        xdr_destroy(&x);
    }
}
BENCHMARK(BM_HeaderDecode);

/* state.range(0): 0 a typical request, 1 a large one. */
subwire::Req request(bool large) {
    // The short fields are set for both sizes; large then replaces the command and the resource
    // request and adds 500 hosts and 20 file entries.
    subwire::Req q;
    q.queue = "normal";
    q.jobName = "nightly-build";
    q.command = "make -j8 all && make check";
    q.cwd = "/home/alice/src/project";
    q.subHomeDir = "/home/alice";
    q.outFile = "out.%J";
    q.resReq = "select[mem>4000] rusage[mem=4000]";
    q.projectName = "default";
    if (large) {
        q.command = std::string(4000, 'x');
        for (int i = 0; i < 500; i++)
            q.askedHosts.push_back("host" + std::to_string(i) + ".cluster.example.com");
        for (int i = 0; i < 20; i++)
            q.xf.push_back({"/home/alice/in" + std::to_string(i), "in" + std::to_string(i), 1});
        q.resReq = std::string(900, 'r');
    }
    return q;
}

void BM_SubmitReqDecode(benchmark::State &state) {
    auto bytes = request(state.range(0) != 0).write(TAV_HDR_VERSION);
    TAVHeader h = hdrOf(TAV_HDR_VERSION);
    submitReq r;
    memset(&r, 0, sizeof r);
    // These buffers are set up once and serve every pass, so their cost stays out of the timing.
    // They are released only after the loop, since each decode uses them again.
    allocSubmitReqBuffers(&r);
    for (auto _ : state) {
        XDR x;
        tq_xdrMemCreate(&x, (char *)bytes.data(), (u_int)bytes.size(), XDR_DECODE);
        if (!xdr_submitReq(&x, &r, &h)) state.SkipWithError("decode failed");
        xdr_destroy(&x);
        // Whatever a decode allocated is released within the same pass, so memory does not grow
        // with the iteration count; this release is part of the measured time.
        xdr_tavfree((xdrFunc_t)xdr_submitReq, &r, &h);
    }
    freeSubmitReqBuffers(&r);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_SubmitReqDecode)->Arg(0)->Arg(1);

void BM_SubmitReqEncode(benchmark::State &state) {
    auto bytes = request(state.range(0) != 0).write(TAV_HDR_VERSION);
    TAVHeader h = hdrOf(TAV_HDR_VERSION);
    submitReq r;
    memset(&r, 0, sizeof r);
    allocSubmitReqBuffers(&r);
    XDR d;
    // A single decode fills r, giving the encoder a complete record to work from without setting
    // its fields by hand.
    tq_xdrMemCreate(&d, (char *)bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    if (!xdr_submitReq(&d, &r, &h)) state.SkipWithError("decode failed");
    xdr_destroy(&d);
    // Twice the input plus 4096 leaves the encoder spare room: a request of 1,000 bytes gets a
    // buffer of 6,096.
    std::vector<char> out(bytes.size() * 2 + 4096);
    for (auto _ : state) {
        XDR x;
        tq_xdrMemCreate(&x, out.data(), (u_int)out.size(), XDR_ENCODE);
        if (!xdr_submitReq(&x, &r, &h)) state.SkipWithError("encode failed");
        xdr_destroy(&x);
    }
    // The loop encodes from r on every pass, so its decoded contents can go only now, and before
    // the buffers themselves are freed.
    xdr_tavfree((xdrFunc_t)xdr_submitReq, &r, &h);
    freeSubmitReqBuffers(&r);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_SubmitReqEncode)->Arg(0)->Arg(1);

} // namespace
