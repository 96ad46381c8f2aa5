/* MD5 message digest (RFC 1321) with the classic three-call interface.  The
 * compression function is nettle's; the context is our own plain record. */
#ifndef TQ_MD5_H
#define TQ_MD5_H

#include <stdint.h>

typedef struct {
    uint32_t state[4];        /* A, B, C, D */
    uint32_t count[2];        /* message length in bits, low word first */
    unsigned char buffer[64]; /* pending input */
} MD5_CTX;

void MD5Init(MD5_CTX *ctx);
void MD5Update(MD5_CTX *ctx, const unsigned char *input, unsigned int len);
/* Writes the 16-byte digest and clears the context. */
void MD5Final(unsigned char digest[16], MD5_CTX *ctx);

#endif
