/* The allocation texts of event records and the fan-out codec.  The first
 * byte picks the reader: 0 affinity allocation, 1 fan-out text, 2 GPU
 * allocation message, 3 MPS text, 4 fan-out XDR record (then a version
 * byte).  Whatever a reader accepts is written back and must read again. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.require/tvq.affalloc.h"
#include "batch/tvq.require/tvq.fanout.h"
#include "batch/tvq.require/tvq.gpualloc.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/fuzz_check.h"

namespace {

// Reads, writes and reads again, then frees the copy, the second reading and the original
// separately, so storage shared between them would show up as a double free.
void affinity(const char *text) {
    AffinityJobData *job = parseAffinityAllocField(text);
    if (job == nullptr) return;
    char *out = convertAffinityAlloc2Str(job);
    if (out == nullptr) tqfuzz::broken();
    AffinityJobData *again = parseAffinityAllocField(out);
    // Only an empty written text may fail to read back; again is then null.
    if (again == nullptr && out[0] != '\0') tqfuzz::broken();
    AffinityJobData *copy = dupAffinityJobData(job);
    freeupAffinityJobData(copy);
    free(copy);
    freeupAffinityJobData(again);
    free(again);
    free(out);
    freeupAffinityJobData(job);
    free(job);
}

// The codec takes its direction from the global fileHandleType, so it is set before the call and
// stays at FANOUT_FILE_WRITE afterwards.
std::string writeFanout(struct fanoutInfoEntry *e) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (fp == nullptr) tqfuzz::broken();
    fileHandleType = FANOUT_FILE_WRITE;
    int rc = handleFanoutFileStream(fp, e);
    fclose(fp);
    // buf and len are settled only once the stream is closed, hence the copy after fclose.
    std::string s(buf, len);
    free(buf);
    if (rc < 0) tqfuzz::broken();
    return s;
}

// Compares the first written text with the second, not with the input, so an input spelt
// differently from the writer's form still passes.
void fanoutText(const char *text) {
    struct fanoutInfoEntry e;
    memset(&e, 0, sizeof e);
    fileHandleType = FANOUT_FILE_READ;
    if (handleFanoutFileStream((void *)text, &e) < 0) {
        // A refused read must leave hostSpec null, as this return releases nothing.
        if (e.hostSpec != nullptr) tqfuzz::broken();
        return;
    }
    std::string once = writeFanout(&e);
    struct fanoutInfoEntry r;
    memset(&r, 0, sizeof r);
    // writeFanout left the direction at writing.
    fileHandleType = FANOUT_FILE_READ;
    if (handleFanoutFileStream((void *)once.c_str(), &r) < 0) tqfuzz::broken();
    if (writeFanout(&r) != once) tqfuzz::broken();
    freeFanoutInfoEntry(&r);
    freeFanoutInfoEntry(&e);
}

/* String 0 of a job data record read from persist, or "" when the read
 * refused it; the record is released. */
std::string stringZero(char **persist, bool mustRead) {
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    if (parseGPUPersistAllocString(persist, job, nullptr) < 0) {
        if (mustRead) tqfuzz::broken();
        return "";
    }
    char **out = nullptr;
    if (generateGPUPersistAllocString(&out, job, 1, nullptr) < 0) tqfuzz::broken();
    std::string s0 = out[0];
    freeGPUJobPersistAlloc(&out);
    (void)generateGPUPersistAllocString(&out, job, 0, nullptr);
    freeGPUJobPersistAlloc(&out);
    GPUJobData *copy = nullptr;
    (void)copyGPUJobData(&copy, job);
    if (copy != nullptr) {
        freeGPUJobData1(copy);
        free(copy);
    }
    // Merging comes after s0 was taken and the copy freed, so it affects neither.
    mergeGpuData4Job(job);
    freeGPUJobData1(job);
    free(job);
    return s0;
}

// The encoded message is only produced and freed, not compared. The check is on string 0: the
// input may be refused, but once must read, and twice must write itself again.
void gpuMessage(const char *text) {
    char **persist = nullptr;
    if (decodeGPULogMessage(&persist, text) < 0) return;
    char *msg = encodeGPULogMessage(persist);
    free(msg);
    std::string once = stringZero(persist, false);
    freeGPUJobPersistAlloc(&persist);
    if (once.empty()) return;
    /* What was written reads again, and from then on writes the same. */
    char *p1[GPU_PERSIST_NUM] = {once.data()};
    // p1 points into once's own buffer, so once has to outlive the call.
    std::string twice = stringZero(p1, true);
    char *p2[GPU_PERSIST_NUM] = {twice.data()};
    if (stringZero(p2, true) != twice) tqfuzz::broken();
}

// memcmp covers the whole struct, padding included, so both readings must match byte for byte.
void mps(const char *text) {
    MPSSharedAlloc *a = str2MPSSharedAlloc(text);
    if (a == nullptr) return;
    char *out = MPSSharedAlloc2Str(a);
    MPSSharedAlloc *b = str2MPSSharedAlloc(out);
    if (b == nullptr || memcmp(a, b, sizeof *a) != 0) tqfuzz::broken();
    free(b);
    free(out);
    free(a);
}

void fanoutXdr(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in)) return;
    struct fanoutInfo info;
    memset(&info, 0, sizeof info);
    XDR x;
    std::vector<char> body(in.body, in.body + in.len);
    // Gives data() a real address for an empty body; the decoder is still told the length is 0.
    if (body.empty()) body.push_back(0);
    tq_xdrMemCreate(&x, body.data(), (u_int)in.len, XDR_DECODE);
    bool ok = xdr_fanoutInfo(&x, &info, &in.hdr);
    xdr_destroy(&x);
    if (!ok) {
        // Nothing is released on this path, so a refused decode must leave both pointers null.
        if (info.taskAffSpecs != nullptr || info.keyVals != nullptr) tqfuzz::broken();
        return;
    }
    /* What was read encodes again within its estimated size. */
    int size4 = xdrsize_fanoutInfo(&info);
    // An estimate of 100 gives the encoder 164 bytes.
    std::vector<char> out((size_t)size4 + 64);
    tq_xdrMemCreate(&x, out.data(), (u_int)out.size(), XDR_ENCODE);
    TAVHeader hdr = in.hdr;
    // Encoding uses version 34 whatever version the input was decoded with.
    hdr.version = 34;
    if (!xdr_fanoutInfo(&x, &info, &hdr)) tqfuzz::broken();
    xdr_destroy(&x);
    freeFanoutInfo(&info);
}

} // namespace

// The remainder by 5 picks the reader, so a first byte of 7 selects 2, the GPU message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 5 == 4) {
        fanoutXdr(data + 1, size - 1);
        return 0;
    }
    // The copy supplies the terminating zero that the fuzzer's bytes lack.
    std::string text((const char *)data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: affinity(text.c_str()); break;
    case 1: fanoutText(text.c_str()); break;
    case 2: gpuMessage(text.c_str()); break;
    default: mps(text.c_str()); break;
    }
    return 0;
}
