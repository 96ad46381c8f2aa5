/* MD5 over libcrypto: our context carries the same state as libcrypto's, so
 * each call converts in, runs the library step and converts back. */
#define OPENSSL_SUPPRESS_DEPRECATED 1
#define MD5_CTX ossl_MD5_CTX
#include <openssl/crypto.h>
#include <openssl/md5.h>
#undef MD5_CTX
#include "base/lib/md5.h"

#include <string.h>

namespace {

void toLib(const MD5_CTX *c, ossl_MD5_CTX *o) {
    memset(o, 0, sizeof *o);
    o->A = c->state[0];
    o->B = c->state[1];
    o->C = c->state[2];
    o->D = c->state[3];
    o->Nl = c->count[0];
    o->Nh = c->count[1];
    o->num = (c->count[0] >> 3) & 63;
    memcpy(o->data, c->buffer, sizeof c->buffer);
}

void fromLib(const ossl_MD5_CTX *o, MD5_CTX *c) {
    c->state[0] = o->A;
    c->state[1] = o->B;
    c->state[2] = o->C;
    c->state[3] = o->D;
    c->count[0] = o->Nl;
    c->count[1] = o->Nh;
    memcpy(c->buffer, o->data, sizeof c->buffer);
}

} // namespace

void MD5Init(MD5_CTX *ctx) {
    ossl_MD5_CTX o;
    MD5_Init(&o);
    fromLib(&o, ctx);
}

void MD5Update(MD5_CTX *ctx, const unsigned char *input, unsigned int len) {
    ossl_MD5_CTX o;
    toLib(ctx, &o);
    if (len > 0) MD5_Update(&o, input, len);
    fromLib(&o, ctx);
    OPENSSL_cleanse(&o, sizeof o);
}

void MD5Final(unsigned char digest[16], MD5_CTX *ctx) {
    ossl_MD5_CTX o;
    toLib(ctx, &o);
    MD5_Final(digest, &o);
    OPENSSL_cleanse(&o, sizeof o);
    memset(ctx, 0, sizeof *ctx);
}
