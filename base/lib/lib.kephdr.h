/* The message header that starts every request and reply, its three wire
 * forms (normal 16 bytes, strict 24, enhanced 72), the header checksum and
 * the body checksum of the enhanced form. */
#ifndef TQ_LIB_KEPHDR_H
#define TQ_LIB_KEPHDR_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#define TAV_HDR_VERSION 34 /* version every header we send carries */
#define TAV_HDR_NORMAL_LEN 16
#define TAV_HDR_STRICT_LEN 24
#define TAV_HDR_ENHANCED_LEN 72
#define TAV_HDR_BODYCHECKSUM_LEN 48

/* Flag bits of reserved1 owned by the header codecs. */
#define TAV_HDRFLAG_ENHANCED 0x80000000u /* 72-byte form follows */
#define TAV_HDRFLAG_NEWCODEC 0x40000000u /* set by xdr_TAVHeader/xdr_KEPHeader */
#define TAV_HDRFLAG_BODYSUM 0x20000000u  /* body checksum present */

typedef struct TAVHeader {
    int16_t opCode;   /* request code, or reply code */
    uint16_t refCode; /* pairs a reply with its request */
    uint8_t version;  /* sender's protocol version */
    uint8_t pktNum;
    int16_t reserved0;  /* request-specific bits */
    uint32_t length;    /* bytes after the header */
    int32_t reserved1;  /* flag word */
    uint32_t reserved2; /* covered by checkSum; with a body checksum, digest bytes */
    uint32_t checkSum;
    unsigned char bodyCheckSum[TAV_HDR_BODYCHECKSUM_LEN];
} TAVHeader;

/* Three integers that may travel between the authentication record and the
 * body, as a length-counted element. */
struct headerExt {
    int ext0;
    int ext1;
    int ext2;
};

void initTAVHeader_(TAVHeader *hdr);
void initKEPHeader_(TAVHeader *hdr);
void initHeaderSecurity_(TAVHeader *hdr);

int getTavHeaderLen(void);
int getTavHeaderLen_oldWay(void);
int base_isTavSecureDaemon(void);

bool_t xdr_TAVHeader(XDR *xdrs, TAVHeader *hdr);
bool_t xdr_KEPHeader(XDR *xdrs, TAVHeader *hdr);
bool_t xdr_TAVHeader_oldWay(XDR *xdrs, TAVHeader *hdr);
bool_t xdr_KEPHeader_oldWay(XDR *xdrs, TAVHeader *hdr);

void base_encodeHdr(uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d, const TAVHeader *hdr);
uint32_t base_crtCheckSum(const TAVHeader *hdr);
int validateTavHeaderCheckSum(const TAVHeader *hdr);

/* Body checksum of the enhanced form.
 *
 * The body is the `length` bytes after the header.  Its MD5 digest d[0..15]
 * feeds reserved2 with one byte per quarter, most significant first:
 *     reserved2 = d[1] << 24 | d[6] << 16 | d[11] << 8 | d[12]
 * The AES-128 key is the digest with the four bytes of the header checksum
 * (most significant first) put at positions 2, 4, 11 and 13, one per quarter:
 *     key = d, then key[2] = cs >> 24, key[4] = cs >> 16, key[11] = cs >> 8,
 *     key[13] = cs
 * bodyCheckSum = IV (16) || AES-128-CBC(d || sixteen bytes of 16) (32).
 *
 * calculateCheckSum works on an encode stream over the whole message (header
 * area of getTavHeaderLen() bytes first): 1 when a body checksum was made,
 * 0 when the mode is not enhanced, -1 on failure. */
int calculateCheckSum(XDR *xdrs, TAVHeader *hdr);
/* Over received bytes: the body starts at the stream's buffer, or 72 bytes
 * in when hasHdrOffset is non-zero.  1 valid, 0 none present, -1 mismatch,
 * -2 bad arguments (including a body that is not all in the buffer) or a
 * decryption failure. */
int validateCheckSum(XDR *xdrs, TAVHeader *hdr, int hasHdrOffset);

bool_t xdr_packTAVHeader(char *buf, TAVHeader *hdr);
bool_t xdr_packKEPHeader(char *buf, TAVHeader *hdr);
bool_t xdr_packTAVHeader_oldWay(char *buf, TAVHeader *hdr);

bool_t xdr_headerExt(XDR *xdrs, struct headerExt *ext, TAVHeader *hdr);
bool_t xdr_headerExt_real(XDR *xdrs, struct headerExt *ext, TAVHeader *hdr);
int xdrsize_headerExt(const struct headerExt *ext);

/* Strict flag of the batch header codecs and the batch framing: decided
 * again whenever logclass differs from the value it was decided at. */
int tav_codecStrict_(void);
/* True when TAV_STRICT_CHECKING reads "enhanced" (tested afresh each time). */
int tav_isEnhanced_(void);

#endif
