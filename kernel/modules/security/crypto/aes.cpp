/* AES block and mode layer over nettle's AES-128 block cipher. */
#include "kernel/modules/security/crypto/aes.h"

#include <errno.h>
#include <nettle/aes.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>

/* nettle's header maps the generic names onto its own functions; the ones
 * below are this library's, over the 128-bit calls. */
#undef aes_encrypt
#undef aes_decrypt

// Encrypts and decrypts single blocks in ECB, CBC or OFB, and whole buffers in CBC with a random
// IV in front. A context keeps plain round-key words; each block call copies them into a temporary
// nettle key and wipes it afterwards. The mode functions add the chaining block kept in the
// context, so blocks must be passed in order, and the buffer helpers drive them block by block.
// The copies rely on nettle's key words fitting erk and drk, checked here at build time.
static_assert(sizeof(((aes128_ctx *)nullptr)->keys) <= sizeof(((aes_context *)nullptr)->erk),
              "round-key words do not fit the context");

namespace {

void toKey(const uint32_t *words, aes128_ctx *k) {
    memcpy(k->keys, words, sizeof k->keys);
}

} // namespace

int aes_set_key(aes_context *ctx, const unsigned char *key, aes_key_bits_t bits) {
    if (ctx == nullptr || key == nullptr || (int)bits != 128) return -1;
    aes128_ctx k;
    memset(ctx, 0, sizeof *ctx);
    // The usual AES round count: 128 / 32 + 6 = 10.
    ctx->nr = (int)bits / 32 + 6;
    aes128_set_encrypt_key(&k, key);
    memcpy(ctx->erk, k.keys, sizeof k.keys);
    // Decryption needs its own schedule in nettle, so both directions are expanded once here and
    // not for each block.
    aes128_set_decrypt_key(&k, key);
    memcpy(ctx->drk, k.keys, sizeof k.keys);
    // A plain memset on a variable about to go out of scope may be optimised away; explicit_bzero
    // is not.
    explicit_bzero(&k, sizeof k);
    return 0;
}

void aes_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]) {
    aes128_ctx k;
    toKey(ctx->erk, &k);
    aes128_encrypt(&k, 16, out, in);
    explicit_bzero(&k, sizeof k);
}

void aes_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]) {
    aes128_ctx k;
    toKey(ctx->drk, &k);
    aes128_decrypt(&k, 16, out, in);
    explicit_bzero(&k, sizeof k);
}

int aes_mode_set_key(aes_mode_context *ctx, const unsigned char *key, aes_key_bits_t bits, block_mode_t mode,
                     const unsigned char iv[16]) {
    ctx->mode = (unsigned char)mode;
    // Without an IV the chaining starts from a zero block.
    if (iv != nullptr)
        memcpy(ctx->buf, iv, 16);
    else
        memset(ctx->buf, 0, 16);
    return aes_set_key(&ctx->aes_ctx, key, bits);
}

void aes_mode_encrypt(aes_mode_context *ctx, const unsigned char in[16], unsigned char out[16]) {
    switch (ctx->mode) {
    case MODE_ECB: aes_encrypt(&ctx->aes_ctx, in, out); break;
    case MODE_CBC:
        for (int i = 0; i < 16; i++)
            ctx->buf[i] ^= in[i];
        aes_encrypt(&ctx->aes_ctx, ctx->buf, out);
        // The ciphertext block is what the next plaintext block is mixed with.
        memcpy(ctx->buf, out, 16);
        break;
    case MODE_OFB: {
        unsigned char t[16];
        aes_encrypt(&ctx->aes_ctx, ctx->buf, t);
        // OFB chains the cipher output itself, not the data, so the key stream does not depend on
        // the input.
        memcpy(ctx->buf, t, 16);
        for (int i = 0; i < 16; i++)
            out[i] = in[i] ^ t[i];
        break;
    }
    default: break;
    }
}

void aes_mode_decrypt(aes_mode_context *ctx, const unsigned char in[16], unsigned char out[16]) {
    switch (ctx->mode) {
    case MODE_ECB: aes_decrypt(&ctx->aes_ctx, in, out); break;
    case MODE_CBC:
        aes_decrypt(&ctx->aes_ctx, in, out);
        for (int i = 0; i < 16; i++)
            out[i] ^= ctx->buf[i];
        // Kept for the next block; this reads in after out is written, which is why the two must
        // not overlap.
        memcpy(ctx->buf, in, 16);
        break;
    // XOR with the same key stream undoes itself, so OFB uses the encrypting direction both ways.
    case MODE_OFB: aes_mode_encrypt(ctx, in, out); break;
    default: break;
    }
}

int aes_cbc_encrypt(const unsigned char *in, unsigned inlen, unsigned char **out, unsigned *outlen,
                    const unsigned char key[16]) {
    if (out == nullptr || outlen == nullptr || key == nullptr || (in == nullptr && inlen != 0)) return -1;
    // The total can exceed inlen by up to 32, so this bound keeps the unsigned sum from wrapping.
    if (inlen > 0xFFFFFFFFu - 48) return -1;
    // For 20 bytes this is 16 + 16 * 2 = 48; for 32 bytes it is 64, as a full input still gets a
    // padding block.
    unsigned total = 16 + 16 * (inlen / 16 + 1);
    auto *buf = (unsigned char *)malloc(total);
    if (buf == nullptr) return -1;
    if (randbytes(buf, 16) != 16) {
        free(buf);
        return -1;
    }
    aes_mode_context ctx;
    if (aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, buf) != 0) {
        free(buf);
        return -1;
    }
    unsigned whole = inlen / 16 * 16;
    for (unsigned off = 0; off < whole; off += 16)
        aes_mode_encrypt(&ctx, in + off, buf + 16 + off);
    unsigned char last[16];
    unsigned r = inlen - whole;
    if (r > 0) memcpy(last, in + whole, r);
    // With 20 bytes, r is 4 and twelve bytes of value 12 follow.
    memset(last + r, (int)(16 - r), 16 - r);
    aes_mode_encrypt(&ctx, last, buf + 16 + whole);
    explicit_bzero(&ctx, sizeof ctx);
    explicit_bzero(last, sizeof last);
    *out = buf;
    *outlen = total;
    return 0;
}

int aes_cbc_decrypt(const unsigned char *in, unsigned inlen, unsigned char **out, unsigned *outlen,
                    const unsigned char key[16]) {
    if (out == nullptr || outlen == nullptr || key == nullptr) return -1;
    if (in == nullptr || inlen == 0 || inlen % 16 != 0) return -2;
    unsigned n = inlen - 16;
    // At least one byte, so that success with an empty result still yields a pointer to free.
    auto *buf = (unsigned char *)malloc(n > 0 ? n : 1);
    if (buf == nullptr) return -1;
    aes_mode_context ctx;
    if (aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, in) != 0) {
        free(buf);
        return -1;
    }
    for (unsigned off = 0; off < n; off += 16)
        aes_mode_decrypt(&ctx, in + 16 + off, buf + off);
    explicit_bzero(&ctx, sizeof ctx);
    if (n > 0) {
        unsigned pad = buf[n - 1];
        if (pad == 0 || pad > 16) {
            free(buf);
            return -2;
        }
        // A 48-byte input has n = 32; a last byte of 12 leaves 20.
        n -= pad;
    }
    *out = buf;
    *outlen = n;
    return 0;
}

unsigned randbytes(unsigned char *buf, unsigned len) {
    if (len == 0) return 0;
    if (buf == nullptr || len > 0x7FFFFFFFu) return 0;
    /* The kernel's generator directly: a library's generator seeds from it
     * anyway, and would bring its own machinery into every command's start.
     * A large request or a signal can cut a call short. */
    for (unsigned done = 0; done < len;) {
        ssize_t n = getrandom(buf + done, len - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        done += (unsigned)n;
    }
    return len;
}
