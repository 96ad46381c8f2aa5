/* Message header codecs, checking modes and checksums. */
#include "base/lib/lib.kephdr.h"

#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/md5.h"
#include "kernel/modules/security/crypto/aes.h"

namespace {

const char *const kStrictLine = "TAV uses strict checking";
const char *const kNormalLine = "TAV uses normal communication";
const char *const kScannerMsg =
    "%s: Decode failed. Checksum validation failed. This occurs when TAV_STRICT_CHECKING is not enabled "
    "properly or any listen port is scanned by an unexpected program (for example, a security scanner).";

/* The strict test: "y" in TAV_STRICT_CHECKING, or, only while that key is
 * not set at all, "y" in TAV_SECURE_COMM.  "enhanced" is not strict. */
bool strictTest() {
    const char *sc = genParams_[TAV_STRICT_CHECKING].paramValue;
    if (sc != nullptr) return strcasecmp(sc, "y") == 0;
    const char *sec = genParams_[TAV_SECURE_COMM].paramValue;
    return sec != nullptr && strcasecmp(sec, "y") == 0;
}

void logMode(const char *fn, const char *line) {
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: %s", fn, line);
}

int onceStrict = -1; /* -1: not decided yet */

bool onceStrictFlag() {
    if (onceStrict < 0) {
        onceStrict = strictTest() ? 1 : 0;
        logMode("base_isTavSecureDaemon", onceStrict ? kStrictLine : kNormalLine);
    }
    return onceStrict == 1;
}

bool codecStrictDecided = false;
int codecStrictClass = 0;
bool codecStrict = false;

int keptHeaderLen = 0;

uint32_t wordA(const TAVHeader *h) {
    return (uint32_t)(uint16_t)h->opCode << 16 | h->refCode;
}
uint32_t wordB(const TAVHeader *h) {
    return (uint32_t)h->version << 24 | (uint32_t)h->pktNum << 16 | ((uint32_t)h->reserved0 & 0xFFFFu);
}

void splitWords(TAVHeader *h, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    h->opCode = (int16_t)(uint16_t)(a >> 16);
    h->refCode = (uint16_t)(a & 0xFFFFu);
    h->version = (uint8_t)(b >> 24);
    h->pktNum = (uint8_t)((b >> 16) & 0xFFu);
    h->reserved0 = (int16_t)(uint16_t)(b & 0xFFFFu);
    h->length = c;
    h->reserved1 = (int32_t)d;
}

bool putWords(XDR *xdrs, const TAVHeader *h) {
    uint32_t a, b, c, d;
    base_encodeHdr(&a, &b, &c, &d, h);
    return tq_xdrUInt(xdrs, &a) && tq_xdrUInt(xdrs, &b) && tq_xdrUInt(xdrs, &c) && tq_xdrUInt(xdrs, &d);
}

bool getWords(XDR *xdrs, TAVHeader *h) {
    uint32_t a, b, c, d;
    if (!tq_xdrUInt(xdrs, &a) || !tq_xdrUInt(xdrs, &b) || !tq_xdrUInt(xdrs, &c) || !tq_xdrUInt(xdrs, &d))
        return false;
    splitWords(h, a, b, c, d);
    return true;
}

bool sumWords(XDR *xdrs, TAVHeader *h) {
    return tq_xdrUInt(xdrs, &h->reserved2) && tq_xdrUInt(xdrs, &h->checkSum);
}

bool hasFlag(const TAVHeader *h, uint32_t f) {
    return ((uint32_t)h->reserved1 & f) != 0;
}
void setFlag(TAVHeader *h, uint32_t f) {
    h->reserved1 = (int32_t)((uint32_t)h->reserved1 | f);
}
void clearFlag(TAVHeader *h, uint32_t f) {
    h->reserved1 = (int32_t)((uint32_t)h->reserved1 & ~f);
}

/* Shared body of xdr_TAVHeader (kep false) and xdr_KEPHeader (kep true). */
bool_t headerCodec(XDR *xdrs, TAVHeader *hdr, bool kep) {
    const char *fn = kep ? "xdr_KEPHeader" : "xdr_TAVHeader";
    if (xdrs == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool enhanced = tav_isEnhanced_();
    bool strict = kep ? onceStrictFlag() : tav_codecStrict_() != 0;

    if (xdrs->x_op == XDR_ENCODE) {
        if (kep)
            logMode(fn,
                    enhanced ? "TAV uses enhanced strict checking" : "TAV uses non-enhanced communication");
        setFlag(hdr, TAV_HDRFLAG_NEWCODEC);
        if (enhanced)
            setFlag(hdr, TAV_HDRFLAG_ENHANCED);
        else
            /* A header that is not sent in the 72-byte form must not claim
             * it, or the receiver would take body bytes for header bytes. */
            clearFlag(hdr, TAV_HDRFLAG_ENHANCED | TAV_HDRFLAG_BODYSUM);
        hdr->version = TAV_HDR_VERSION;
        if (!putWords(xdrs, hdr)) return FALSE;
        if (enhanced) {
            hdr->checkSum = base_crtCheckSum(hdr);
            return sumWords(xdrs, hdr) &&
                   tq_xdrOpaque(xdrs, (char *)hdr->bodyCheckSum, TAV_HDR_BODYCHECKSUM_LEN);
        }
        if (strict) {
            hdr->checkSum = base_crtCheckSum(hdr);
            return sumWords(xdrs, hdr);
        }
        return TRUE;
    }

    if (!getWords(xdrs, hdr)) return FALSE;
    if ((unsigned)logclass & LC_XDRVERSION) {
        if (kep)
            tq_syslog(LOG_DEBUG, "XDR Version of the operation(%d) is %d", hdr->opCode, hdr->version);
        else
            tq_syslog(LOG_DEBUG, "%s: XDR Version is %d", fn, hdr->version);
    }
    if (!kep && enhanced && !hasFlag(hdr, TAV_HDRFLAG_NEWCODEC)) {
        tq_syslog(LOG_WARNING,
                  "%s: Decode failed. This occurs when TAV_STRICT_CHECKING=enhanced is not supported for old "
                  "command or library.",
                  fn);
        return FALSE;
    }
    if (hasFlag(hdr, TAV_HDRFLAG_ENHANCED)) {
        if (!sumWords(xdrs, hdr) || !tq_xdrOpaque(xdrs, (char *)hdr->bodyCheckSum, TAV_HDR_BODYCHECKSUM_LEN))
            return FALSE;
        if (!validateTavHeaderCheckSum(hdr)) {
            if (kep)
                tq_syslog(
                    LOG_ERR,
                    "%s: Decode failed. Checksum validation failed. This occurs when TAV_STRICT_CHECKING is "
                    "not enabled properly or the data packet had been modified.",
                    fn);
            else
                tq_syslog(
                    LOG_ERR,
                    "%s: Checksum validation failed. This occurs when TAV_STRICT_CHECKING is not enabled "
                    "properly or the data packet had been modified.",
                    fn);
            return FALSE;
        }
        return TRUE;
    }
    if (strict) {
        if (!sumWords(xdrs, hdr)) return FALSE;
        if (!validateTavHeaderCheckSum(hdr)) {
            tq_syslog(LOG_ERR, kScannerMsg, fn);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t oldWayCodec(XDR *xdrs, TAVHeader *hdr, bool kep) {
    const char *fn = kep ? "xdr_KEPHeader_oldWay" : "xdr_TAVHeader_oldWay";
    if (xdrs == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool strict = kep ? onceStrictFlag() : tav_codecStrict_() != 0;
    if (xdrs->x_op == XDR_ENCODE) {
        hdr->version = TAV_HDR_VERSION;
        if (!putWords(xdrs, hdr)) return FALSE;
        if (!strict) return TRUE;
        hdr->checkSum = base_crtCheckSum(hdr);
        return sumWords(xdrs, hdr);
    }
    if (!getWords(xdrs, hdr)) return FALSE;
    if ((unsigned)logclass & LC_XDRVERSION) {
        if (kep)
            tq_syslog(LOG_DEBUG, "XDR Version of the operation(%d) is %d", hdr->opCode, hdr->version);
        else
            tq_syslog(LOG_DEBUG, "%s: XDR Version is %d", fn, hdr->version);
    }
    if (!strict) return TRUE;
    if (!sumWords(xdrs, hdr)) return FALSE;
    if (!validateTavHeaderCheckSum(hdr)) {
        tq_syslog(LOG_ERR, kScannerMsg, fn);
        return FALSE;
    }
    return TRUE;
}

/* Digest bytes that feed reserved2, one per quarter, most significant first. */
const int kDigestPos[4] = {1, 6, 11, 12};
/* Key positions that take the checksum bytes, one per quarter. */
const int kKeyPos[4] = {2, 4, 11, 13};

uint32_t digestWord(const unsigned char d[16]) {
    return (uint32_t)d[kDigestPos[0]] << 24 | (uint32_t)d[kDigestPos[1]] << 16 |
           (uint32_t)d[kDigestPos[2]] << 8 | (uint32_t)d[kDigestPos[3]];
}

void bodyKey(unsigned char key[16], const unsigned char d[16], uint32_t cs) {
    memcpy(key, d, 16);
    key[kKeyPos[0]] = (unsigned char)(cs >> 24);
    key[kKeyPos[1]] = (unsigned char)(cs >> 16);
    key[kKeyPos[2]] = (unsigned char)(cs >> 8);
    key[kKeyPos[3]] = (unsigned char)cs;
}

void md5Of(const unsigned char *p, uint32_t n, unsigned char d[16]) {
    MD5_CTX c;
    MD5Init(&c);
    MD5Update(&c, p, n);
    MD5Final(d, &c);
}

bool_t packWith(char *buf, TAVHeader *hdr, bool_t (*codec)(XDR *, TAVHeader *)) {
    char tmp[TAV_HDR_ENHANCED_LEN];
    int len = getTavHeaderLen();
    XDR x;
    tq_xdrMemCreate(&x, tmp, (u_int)len, XDR_ENCODE);
    bool_t ok = codec(&x, hdr);
    u_int n = xdr_getpos(&x);
    xdr_destroy(&x);
    if (!ok || buf == nullptr) {
        tqerrno = TQE_BAD_XDR;
        return FALSE;
    }
    memcpy(buf, tmp, n);
    return TRUE;
}

} // namespace

int tav_isEnhanced_(void) {
    const char *sc = genParams_[TAV_STRICT_CHECKING].paramValue;
    return sc != nullptr && strcasecmp(sc, "enhanced") == 0;
}

int tav_codecStrict_(void) {
    if (!codecStrictDecided || codecStrictClass != logclass) {
        codecStrict = strictTest();
        codecStrictDecided = true;
        codecStrictClass = logclass;
        logMode("xdr_TAVHeader", codecStrict ? kStrictLine : kNormalLine);
    }
    return codecStrict ? 1 : 0;
}

void initTAVHeader_(TAVHeader *hdr) {
    initKEPHeader_(hdr);
    hdr->opCode = 0;
    if (tav_isEnhanced_()) hdr->reserved2 = (uint32_t)getpid();
}

void initKEPHeader_(TAVHeader *hdr) {
    hdr->refCode = 0;
    hdr->pktNum = 0;
    hdr->reserved0 = 0;
    hdr->length = 0;
    hdr->reserved1 = 0;
    hdr->version = TAV_HDR_VERSION;
    /* Zeroed in every mode: a strict header sends reserved2 as it stands,
     * and an unset word would put stack bytes on the wire. */
    hdr->reserved2 = 0;
    hdr->checkSum = 0;
    memset(hdr->bodyCheckSum, 0, sizeof hdr->bodyCheckSum);
}

void initHeaderSecurity_(TAVHeader *hdr) {
    clearFlag(hdr, TAV_HDRFLAG_ENHANCED | TAV_HDRFLAG_BODYSUM);
    if (tav_isEnhanced_()) {
        hdr->reserved2 = 0;
        hdr->checkSum = 0;
        memset(hdr->bodyCheckSum, 0, sizeof hdr->bodyCheckSum);
    }
}

int getTavHeaderLen(void) {
    if (keptHeaderLen == TAV_HDR_ENHANCED_LEN) return keptHeaderLen;
    if (keptHeaderLen == 0) {
        if (tav_isEnhanced_()) {
            logMode("getTavHeaderLen", "TAV uses enhanced strict checking");
            keptHeaderLen = TAV_HDR_ENHANCED_LEN;
        } else {
            logMode("getTavHeaderLen", "TAV uses non-enhanced communication");
            keptHeaderLen = onceStrictFlag() ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN;
        }
        return keptHeaderLen;
    }
    if (tav_isEnhanced_()) keptHeaderLen = TAV_HDR_ENHANCED_LEN;
    return keptHeaderLen;
}

int getTavHeaderLen_oldWay(void) {
    return onceStrictFlag() ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN;
}

int base_isTavSecureDaemon(void) {
    return onceStrictFlag() ? 1 : 0;
}

bool_t xdr_TAVHeader(XDR *xdrs, TAVHeader *hdr) {
    return headerCodec(xdrs, hdr, false);
}
bool_t xdr_KEPHeader(XDR *xdrs, TAVHeader *hdr) {
    return headerCodec(xdrs, hdr, true);
}
bool_t xdr_TAVHeader_oldWay(XDR *xdrs, TAVHeader *hdr) {
    return oldWayCodec(xdrs, hdr, false);
}
bool_t xdr_KEPHeader_oldWay(XDR *xdrs, TAVHeader *hdr) {
    return oldWayCodec(xdrs, hdr, true);
}

void base_encodeHdr(uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d, const TAVHeader *hdr) {
    *a = wordA(hdr);
    *b = wordB(hdr);
    *c = hdr->length;
    *d = (uint32_t)hdr->reserved1;
}

uint32_t base_crtCheckSum(const TAVHeader *hdr) {
    uint32_t a, b, c, d;
    base_encodeHdr(&a, &b, &c, &d, hdr);
    return (a ^ c ^ hdr->reserved2) | (b ^ d);
}

int validateTavHeaderCheckSum(const TAVHeader *hdr) {
    return hdr->checkSum == base_crtCheckSum(hdr) ? 1 : 0;
}

int calculateCheckSum(XDR *xdrs, TAVHeader *hdr) {
    if (xdrs == nullptr || hdr == nullptr) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "calculateCheckSum()");
        return -1;
    }
    uint32_t bodyLen = hdr->length;
    initHeaderSecurity_(hdr);
    if (!tav_isEnhanced_()) return 0;
    setFlag(hdr, TAV_HDRFLAG_ENHANCED | TAV_HDRFLAG_NEWCODEC | TAV_HDRFLAG_BODYSUM);

    const char *body = nullptr;
    if (!tq_xdrMemSpan(xdrs, (u_int)getTavHeaderLen(), bodyLen, &body)) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "calculateCheckSum()");
        return -1;
    }
    unsigned char d[16];
    md5Of((const unsigned char *)body, bodyLen, d);
    hdr->reserved2 = digestWord(d);
    hdr->version = TAV_HDR_VERSION;
    uint32_t cs = base_crtCheckSum(hdr);
    hdr->checkSum = cs;
    unsigned char key[16];
    bodyKey(key, d, cs);
    unsigned char *out = nullptr;
    unsigned outLen = 0;
    int rc = aes_cbc_encrypt(d, sizeof d, &out, &outLen, key);
    OPENSSL_cleanse(key, sizeof key);
    if (rc != 0 || outLen != TAV_HDR_BODYCHECKSUM_LEN) {
        free(out);
        tq_syslog(LOG_ERR, "%s: %s() failed.", "calculateCheckSum()", "aes_cbc_encrypt");
        return -1;
    }
    memcpy(hdr->bodyCheckSum, out, TAV_HDR_BODYCHECKSUM_LEN);
    free(out);
    return 1;
}

int validateCheckSum(XDR *xdrs, TAVHeader *hdr, int hasHdrOffset) {
    if (xdrs == nullptr || hdr == nullptr) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "validateCheckSum()");
        return -2;
    }
    if (!hasFlag(hdr, TAV_HDRFLAG_ENHANCED) || !hasFlag(hdr, TAV_HDRFLAG_BODYSUM)) return 0;
    const char *body = nullptr;
    if (!tq_xdrMemSpan(xdrs, hasHdrOffset ? TAV_HDR_ENHANCED_LEN : 0, hdr->length, &body)) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "validateCheckSum()");
        return -2;
    }
    unsigned char d[16];
    md5Of((const unsigned char *)body, hdr->length, d);
    if (digestWord(d) != hdr->reserved2) return -1;
    unsigned char key[16];
    bodyKey(key, d, hdr->checkSum);
    unsigned char *out = nullptr;
    unsigned outLen = 0;
    int rc = aes_cbc_decrypt(hdr->bodyCheckSum, TAV_HDR_BODYCHECKSUM_LEN, &out, &outLen, key);
    OPENSSL_cleanse(key, sizeof key);
    if (rc != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "validateCheckSum()", "aes_cbc_decrypt");
        return -2;
    }
    int ok = outLen == 16 && memcmp(out, d, 16) == 0;
    free(out);
    return ok ? 1 : -1;
}

bool_t xdr_packTAVHeader(char *buf, TAVHeader *hdr) {
    return packWith(buf, hdr, xdr_TAVHeader);
}
bool_t xdr_packKEPHeader(char *buf, TAVHeader *hdr) {
    return packWith(buf, hdr, xdr_KEPHeader);
}
bool_t xdr_packTAVHeader_oldWay(char *buf, TAVHeader *hdr) {
    return packWith(buf, hdr, xdr_TAVHeader_oldWay);
}

bool_t xdr_headerExt_real(XDR *xdrs, struct headerExt *ext, TAVHeader *) {
    return tq_xdrInt(xdrs, &ext->ext0) && tq_xdrInt(xdrs, &ext->ext1) && tq_xdrInt(xdrs, &ext->ext2);
}

bool_t xdr_headerExt(XDR *xdrs, struct headerExt *ext, TAVHeader *hdr) {
    if (ext == nullptr) return FALSE;
    return xdr_arrayElement(xdrs, ext, hdr, (xdrFunc_t)xdr_headerExt_real, nullptr);
}

int xdrsize_headerExt(const struct headerExt *ext) {
    return ext != nullptr ? 72 : 0;
}
