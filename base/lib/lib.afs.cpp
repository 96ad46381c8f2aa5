#include "base/lib/lib.afs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.error.h"

namespace {

/* Offsets in a blob whose secret token is n bytes long. */
long offClearLen(long n) {
    return 4 + n;
}
long offCell(long n) {
    return 36 + n;
}

/* The least a token takes on the wire, its element length included. */
const unsigned kTokenWireMin = 56;

void freeToken(struct afsToken *t) {
    FREEUP(t->data);
    FREEUP(t->enc.data);
    t->len = 0;
    t->enc.len = 0;
}

/* One int of the blob at off, in native order inside the blob. */
bool blobInt(XDR *xdrs, char *blob, long off, int *value = nullptr) {
    int v = 0;
    if (xdrs->x_op == XDR_ENCODE) memcpy(&v, blob + off, sizeof v);
    if (!tq_xdrInt(xdrs, &v)) return false;
    if (xdrs->x_op == XDR_DECODE) memcpy(blob + off, &v, sizeof v);
    if (value != nullptr) *value = v;
    return true;
}

bool codeToken(XDR *xdrs, struct afsToken *t) {
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, &t->len)) return false;
    /* No room for the fixed part and the cell name's terminator. */
    if (t->len < offCell(0) + 1) return false;
    if (dec) {
        t->data = static_cast<char *>(tq_xdrAlloc(xdrs, t->len, 0, AFS_TOKEN_MAX_LEN, 1, 0));
        if (t->data == nullptr) return false;
    } else if (t->data == nullptr) {
        return false;
    }
    char *b = t->data;
    int n = 0;
    if (!blobInt(xdrs, b, 0, &n) || n < 0 || offCell(n) + 1 > t->len) return false;
    int clearLen = 0;
    if (!blobInt(xdrs, b, offClearLen(n), &clearLen) || clearLen != AFS_CLEAR_TOKEN_LEN) return false;
    if (!blobInt(xdrs, b, 8 + n)) return false; /* ticket handle */
    char *key = b + 12 + n;
    u_int keyLen = AFS_HANDSHAKE_KEY_LEN;
    if (!tq_xdrBytes(xdrs, &key, &keyLen, AFS_HANDSHAKE_KEY_LEN) || keyLen != AFS_HANDSHAKE_KEY_LEN)
        return false;
    for (long off : {20L, 24L, 28L, 32L}) /* id in the cell, start, end, primary-cell flag */
        if (!blobInt(xdrs, b, off + n)) return false;
    long room = t->len - offCell(n);
    char *cell = b + offCell(n);
    if (dec) {
        cell[0] = '\0';
    } else if (strnlen(cell, (size_t)room) >= (size_t)room) {
        return false;
    }
    if (!tq_xdrString(xdrs, &cell, (u_int)(room - 1 < AFS_CELLNAME_MAX ? room - 1 : AFS_CELLNAME_MAX)))
        return false;

    if (!tq_xdrInt(xdrs, &t->enc.len) || t->enc.len < 0) return false;
    if (t->enc.len == 0) return true;
    if (dec) {
        t->enc.data = static_cast<char *>(tq_xdrAlloc(xdrs, t->enc.len, 1, TQ_XDR_MAX_BYTES, 1, 0));
        if (t->enc.data == nullptr) return false;
    } else if (t->enc.data == nullptr) {
        return false;
    }
    u_int encLen = (u_int)t->enc.len;
    if (!tq_xdrBytes(xdrs, &t->enc.data, &encLen, (u_int)t->enc.len)) return false;
    if (dec) t->enc.len = (int)encLen;
    return true;
}

bool_t tokenElement(XDR *xdrs, void *tok, TAVHeader *hdr) {
    return xdr_afsToken(xdrs, static_cast<struct afsToken *>(tok), hdr);
}

} // namespace

bool_t xdr_afsToken(XDR *xdrs, struct afsToken *tok, TAVHeader *) {
    if (xdrs == nullptr || tok == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeToken(tok);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(tok, 0, sizeof *tok);
    if (codeToken(xdrs, tok)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) freeToken(tok);
    return FALSE;
}

bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *tokens, TAVHeader *hdr) {
    if (xdrs == nullptr || tokens == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeAFSTokens_(tokens);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) tokens->tok = nullptr;
    if (!tq_xdrInt(xdrs, &tokens->num)) {
        if (dec) tokens->num = 0;
        return FALSE;
    }
    if (tokens->num < 0 || (!dec && tokens->num > 0 && tokens->tok == nullptr)) {
        if (dec) tokens->num = 0;
        return FALSE;
    }
    if (tokens->num == 0) {
        if (dec) tokens->tok = nullptr;
        return TRUE;
    }
    if (dec) {
        tokens->tok = static_cast<struct afsToken *>(
            tq_xdrAlloc(xdrs, tokens->num, kTokenWireMin, TQ_XDR_MAX_COUNT, sizeof(struct afsToken), 0));
        if (tokens->tok == nullptr) {
            if (tqerrno == TQE_MALLOC) perror("xdr_afstokens: calloc tok");
            tokens->num = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < tokens->num; i++) {
        if (!xdr_arrayElement(xdrs, &tokens->tok[i], hdr, tokenElement, nullptr)) {
            if (dec) {
                tokens->num = i;
                freeAFSTokens_(tokens);
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_afsTokens(const struct afsTokens *tokens) {
    if (tokens == nullptr) return 0;
    long n = 0;
    for (int i = 0; tokens->tok != nullptr && i < tokens->num; i++) {
        const struct afsToken &t = tokens->tok[i];
        n += 32 + (t.len > 0 ? t.len : 0) + (t.enc.len > 0 ? t.enc.len : 0);
    }
    return (int)n;
}

void freeAFSTokens_(struct afsTokens *tokens) {
    if (tokens == nullptr) return;
    for (int i = 0; tokens->tok != nullptr && i < tokens->num; i++)
        freeToken(&tokens->tok[i]);
    FREEUP(tokens->tok);
    tokens->num = 0;
}
