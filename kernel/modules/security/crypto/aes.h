/* AES-128 block cipher with ECB, CBC and OFB block modes, whole-buffer
 * AES-128-CBC helpers behind a random initialisation vector, and a random
 * byte filler.  The cipher itself comes from nettle; these functions keep
 * the library's own plain-struct interface on top of it. */
#ifndef TQ_AES_H
#define TQ_AES_H

#include <stdint.h>

typedef enum { MODE_ECB = 0, MODE_CBC = 1, MODE_OFB = 2 } block_mode_t;
typedef enum { AES_128 = 128, AES_192 = 192, AES_256 = 256 } aes_key_bits_t;

/* Round-key schedules for both directions (32-bit words) and the number of
 * rounds. */
typedef struct {
    uint32_t erk[64];
    uint32_t drk[64];
    int nr;
} aes_context;

/* A cipher context with its chaining state (initially the IV) and mode. */
typedef struct {
    aes_context aes_ctx;
    unsigned char buf[16];
    unsigned char mode; /* a block_mode_t */
} aes_mode_context;

/* 0, or -1 when bits is above 128 (only 128-bit keys are accepted). */
int aes_set_key(aes_context *ctx, const unsigned char *key, aes_key_bits_t bits);
void aes_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);
void aes_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);

int aes_mode_set_key(aes_mode_context *ctx, const unsigned char *key, aes_key_bits_t bits, block_mode_t mode,
                     const unsigned char iv[16]);
/* One block in the context's mode; input and output must not overlap.  An
 * unknown mode leaves the output untouched. */
void aes_mode_encrypt(aes_mode_context *ctx, const unsigned char in[16], unsigned char out[16]);
void aes_mode_decrypt(aes_mode_context *ctx, const unsigned char in[16], unsigned char out[16]);

/* AES-128-CBC of a whole buffer: out = IV (16) || ciphertext of the input
 * padded with 1..16 bytes of the pad length; *outlen = 16 + 16 * (inlen/16 + 1).
 * 0, or -1 when memory (or randomness) cannot be had.  The caller frees *out. */
int aes_cbc_encrypt(const unsigned char *in, unsigned inlen, unsigned char **out, unsigned *outlen,
                    const unsigned char key[16]);
/* Inverse of aes_cbc_encrypt: 0, -1 when memory runs out, -2 for a length
 * that is not a positive multiple of 16 or a bad pad byte. */
int aes_cbc_decrypt(const unsigned char *in, unsigned inlen, unsigned char **out, unsigned *outlen,
                    const unsigned char key[16]);

/* Fills len bytes from the system's cryptographic generator; returns len,
 * or 0 when the generator fails (the buffer is then unusable). */
unsigned randbytes(unsigned char *buf, unsigned len);

#endif
