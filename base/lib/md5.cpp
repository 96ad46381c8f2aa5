/* MD5 over nettle's compression function: the padding and the length count
 * are RFC 1321's, kept in our own context, so that nothing depends on the
 * layout of the library's context. */
#include "base/lib/md5.h"

#include <nettle/md5.h>
#include <string.h>

namespace {

uint64_t bitCount(const MD5_CTX *ctx) {
    return (uint64_t)ctx->count[1] << 32 | ctx->count[0];
}

} // namespace

void MD5Init(MD5_CTX *ctx) {
    memset(ctx, 0, sizeof *ctx);
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX *ctx, const unsigned char *input, unsigned int len) {
    if (len == 0) return;
    uint64_t bits = bitCount(ctx);
    unsigned have = (unsigned)(bits >> 3) & 63;
    bits += (uint64_t)len << 3;
    ctx->count[0] = (uint32_t)bits;
    ctx->count[1] = (uint32_t)(bits >> 32);
    if (have > 0) {
        unsigned take = 64 - have;
        if (len < take) {
            memcpy(ctx->buffer + have, input, len);
            return;
        }
        memcpy(ctx->buffer + have, input, take);
        nettle_md5_compress(ctx->state, ctx->buffer);
        input += take;
        len -= take;
    }
    for (; len >= 64; input += 64, len -= 64)
        nettle_md5_compress(ctx->state, input);
    if (len > 0) memcpy(ctx->buffer, input, len);
}

void MD5Final(unsigned char digest[16], MD5_CTX *ctx) {
    uint64_t bits = bitCount(ctx);
    unsigned have = (unsigned)(bits >> 3) & 63;
    /* 0x80, zeros up to 56 bytes into a block, then the length in bits,
     * low byte first. */
    ctx->buffer[have++] = 0x80;
    if (have > 56) {
        memset(ctx->buffer + have, 0, 64 - have);
        nettle_md5_compress(ctx->state, ctx->buffer);
        have = 0;
    }
    memset(ctx->buffer + have, 0, 56 - have);
    for (int i = 0; i < 8; i++)
        ctx->buffer[56 + i] = (unsigned char)(bits >> (8 * i));
    nettle_md5_compress(ctx->state, ctx->buffer);
    for (int i = 0; i < 16; i++)
        digest[i] = (unsigned char)(ctx->state[i / 4] >> (8 * (i % 4)));
    explicit_bzero(ctx, sizeof *ctx);
}
