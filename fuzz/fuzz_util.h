/* Shared by the fuzz targets: the first input byte picks the peer's header
 * version, the second its option bits (reserved0), the rest is the body a
 * decoder reads.  A decoded record is released through the same codec, so
 * LeakSanitizer sees whatever a failed or a successful decode leaves. */
#ifndef TQ_FUZZ_UTIL_H
#define TQ_FUZZ_UTIL_H

#include "base/lib/lib.xdrmem.h"
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/lib/lib.kephdr.h"

namespace tqfuzz {

struct Input {
    TAVHeader hdr;
    const uint8_t *body;
    size_t len;
};

inline bool split(const uint8_t *data, size_t size, Input &in) {
    if (size < 2) return false;
    memset(&in.hdr, 0, sizeof in.hdr);
    in.hdr.version = (uint8_t)(1 + data[0] % 40);
    in.hdr.reserved0 = data[1];
    in.body = data + 2;
    in.len = size - 2;
    return true;
}

/* Decodes one record of type T from the body and releases it; release
 * frees what the caller owns beyond what the codec's free step does. */
template <typename T, typename Codec>
void decodeRelease(Codec codec, const Input &in, void (*release)(T *) = nullptr) {
    T rec;
    memset(&rec, 0, sizeof rec);
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    bool ok = codec(&x, &rec, &hdr);
    xdr_destroy(&x);
    if (ok) {
        XDR f;
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        codec(&f, &rec, &hdr);
        xdr_destroy(&f);
        if (release != nullptr) release(&rec);
    }
}

/* Decodes one record of type T from the body and runs the codec's free
 * pass whatever the decode returned: for codecs that leave a record which
 * can be freed after a failure anywhere. */
template <typename T> void decodeFree(bool_t (*codec)(XDR *, T *, TAVHeader *), const Input &in) {
    T rec;
    memset(&rec, 0, sizeof rec);
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    codec(&x, &rec, &hdr);
    xdr_destroy(&x);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    codec(&f, &rec, &hdr);
    xdr_destroy(&f);
}

/* The bytes as the content of one scratch file of the process (made
 * once, under a name no other process can guess); its path, or null when
 * it cannot be written.  For readers that take a file name. */
inline const char *writeScratch(const void *data, size_t size) {
    static char path[] = "/tmp/tqfuzzXXXXXX";
    static bool made = false;
    if (!made) {
        int fd = mkstemp(path);
        if (fd < 0) return nullptr;
        close(fd);
        made = true;
    }
    FILE *fp = fopen(path, "w");
    if (fp == nullptr) return nullptr;
    bool ok = fwrite(data, 1, size, fp) == size;
    ok = fclose(fp) == 0 && ok;
    return ok ? path : nullptr;
}

} // namespace tqfuzz

#endif
