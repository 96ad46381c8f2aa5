/* Message framing: a header, then the optional authentication record,
 * header extension and body; the header's length counts all that follows. */
#include <string.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"

namespace {

// Frames messages on a channel reached through the caller's read or write function. Encoding
// leaves a gap for the header, codes the body behind it, then returns to offset 0 to write the
// header once length and checksum are known; senders pass the finished buffer to a single write.
// Receiving takes a header step, then a body step; tqRecvMsg_ runs both over the start of one
// buffer, so after the first step the header lives on only in the TAVHeader. The reading and
// writing functions return 0, -1 for bad arguments or coding, or -2 for a short transfer, and set
// tqerrno on failure.
bool_t encodeMsg(XDR *xdrs, void *data, TAVHeader *hdr, struct headerExt *ext, xdrFunc_t xdrFunc, int options,
                 struct tavAuth *auth, bool kep) {
    const char *fn = kep ? "xdr_encodeMsg_KEP" : "xdr_encodeMsgExt";
    if (xdrs == nullptr || hdr == nullptr) return FALSE;
    // A negative options value selects the old header codecs and lengths, but its bits are still
    // tested below: -1 has every flag set, so the length is kept as the caller gave it, and so is
    // the version unless kep is set.
    bool oldWay = options < 0;
    u_int h;
    if (oldWay)
        h = (kep ? base_isTavSecureDaemon() : tav_codecStrict_()) ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN;
    else
        h = (u_int)getTavHeaderLen();
    // Reserves the header's h bytes. h has to match what the header codec chosen at the end
    // writes, or the header would overlap the body or leave a hole before it.
    if (!xdr_setpos(xdrs, h)) return FALSE;
    if (kep || !(options & XDR_MSG_KEEP_VERSION)) hdr->version = TAV_HDR_VERSION;

    if (auth != nullptr && !xdr_tavAuth(xdrs, auth, hdr)) return FALSE;
    if (!kep && ext != nullptr && !xdr_headerExt(xdrs, ext, hdr)) return FALSE;
    if (data != nullptr && xdrFunc != nullptr && !xdrFunc(xdrs, data, hdr)) return FALSE;

    // e is the end of the whole message and h its header, so with h = 16 and e = 116 the announced
    // length is 100. Authentication record and extension count as part of it.
    u_int e = xdr_getpos(xdrs);
    if (!(options & XDR_MSG_KEEP_LENGTH)) hdr->length = e - h;
    // The checksum step needs the final length in hdr and must come before hdr is encoded. It runs
    // only with an authentication record and a new-style header, and sets the version again even
    // under XDR_MSG_KEEP_VERSION.
    if (xdrs->x_op == XDR_ENCODE && auth != nullptr && !oldWay) {
        hdr->version = TAV_HDR_VERSION;
        if (calculateCheckSum(xdrs, hdr) < 0) {
            tq_syslog(LOG_ERR, "%s: Encode failed. Checksum calculation failed.", fn);
            return FALSE;
        }
    }
    if (!xdr_setpos(xdrs, 0)) return FALSE;
    bool_t ok;
    if (oldWay)
        ok = kep ? xdr_KEPHeader_oldWay(xdrs, hdr) : xdr_TAVHeader_oldWay(xdrs, hdr);
    else
        ok = kep ? xdr_KEPHeader(xdrs, hdr) : xdr_TAVHeader(xdrs, hdr);
    if (!ok) return FALSE;
    // Back to the end of the message: the senders take xdr_getpos as the number of bytes to write,
    // which would otherwise cover the header alone.
    return xdr_setpos(xdrs, e);
}

int writeHeaderWith(int s, TAVHeader *hdr, tqIoFunc_t writeFunc, bool_t (*codec)(XDR *, TAVHeader *),
                    int len) {
    char buf[TAV_HDR_ENHANCED_LEN];
    // A bare header announces no body. The caller's own hdr is changed, so a length stored there
    // earlier is lost.
    hdr->length = 0;
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_ENCODE);
    bool_t ok = codec(&x, hdr);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    if (writeFunc(s, buf, len) != len) {
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    return 0;
}

/* Reads the rest of an enhanced header after its first 16 bytes and
 * decodes all 72. */
int readEnhancedRest(int s, const char *first, tqIoFunc_t readFunc, TAVHeader *hdr) {
    char whole[TAV_HDR_ENHANCED_LEN];
    memcpy(whole, first, TAV_HDR_NORMAL_LEN);
    int want = TAV_HDR_ENHANCED_LEN - TAV_HDR_NORMAL_LEN;
    // Reads 72 - 16 = 56 bytes in behind the copied 16, because xdr_KEPHeader decodes the header
    // from its first byte again.
    int n = readFunc(s, whole + TAV_HDR_NORMAL_LEN, want);
    if (n != want) {
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG2, "%s: read only %d bytes for extra header", "readDecodeHdr__", n);
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    XDR x;
    tq_xdrMemCreate(&x, whole, sizeof whole, XDR_DECODE);
    bool_t ok = xdr_KEPHeader(&x, hdr);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    return 0;
}

// Outside strict mode the bytes are read into buf but decoded through xdrs, so xdrs must be a
// decode stream standing at the start of buf. It then moves 16 bytes on, while strict mode uses a
// stream of its own and leaves xdrs where it was. buf must hold 24 bytes in strict mode and 16
// otherwise; the rest of an enhanced header never enters it.
int readHdr(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr) {
    if (buf == nullptr || readFunc == nullptr || xdrs == nullptr || hdr == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    bool strict = base_isTavSecureDaemon() != 0;
    int want = strict ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN;
    int n = readFunc(s, buf, want);
    if (n != want) {
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG2, "%s: read only %d bytes", "readDecodeHdr__", n);
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    if (strict) {
        /* Only the 24 bytes read: a header announcing the 72-byte form
         * fails here, as strict mode does not take it. */
        XDR x;
        tq_xdrMemCreate(&x, buf, TAV_HDR_STRICT_LEN, XDR_DECODE);
        bool_t ok = xdr_KEPHeader(&x, hdr);
        xdr_destroy(&x);
        if (!ok) {
            tqerrno = TQE_BAD_XDR;
            return -1;
        }
        return 0;
    }
    int pre = xdr_PreDecodeHeader(xdrs, hdr);
    if (pre < 0) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    // 0 means the 16 bytes were the whole header; 1 means 56 more are waiting on the channel and
    // must be consumed before any body.
    if (pre == 0) return 0;
    return readEnhancedRest(s, buf, readFunc, hdr);
}

} // namespace

bool_t xdr_encodeMsgExt(XDR *xdrs, void *data, TAVHeader *hdr, struct headerExt *ext, xdrFunc_t xdrFunc,
                        int options, struct tavAuth *auth) {
    return encodeMsg(xdrs, data, hdr, ext, xdrFunc, options, auth, false);
}

bool_t xdr_encodeMsg(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, int options,
                     struct tavAuth *auth) {
    return encodeMsg(xdrs, data, hdr, nullptr, xdrFunc, options, auth, false);
}

bool_t xdr_encodeMsg_KEP(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, int options,
                         struct tavAuth *auth) {
    return encodeMsg(xdrs, data, hdr, nullptr, xdrFunc, options, auth, true);
}

// Encodes everything into buf before writing, so a message that does not fit fails with -1 and
// nothing is sent. No authentication record is passed, hence no checksum is calculated.
int writeEncodeMsg_(int s, char *buf, int len, TAVHeader *hdr, void *data, tqIoFunc_t writeFunc,
                    xdrFunc_t xdrFunc, int options) {
    if (buf == nullptr || len <= 0 || hdr == nullptr || writeFunc == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf, (u_int)len, XDR_ENCODE);
    if (!xdr_encodeMsg_KEP(&x, data, hdr, xdrFunc, options, nullptr)) {
        xdr_destroy(&x);
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    int n = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (writeFunc(s, buf, n) != n) {
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    return 0;
}

int writeEncodeHdr_(int s, TAVHeader *hdr, tqIoFunc_t writeFunc) {
    return writeHeaderWith(s, hdr, writeFunc, xdr_TAVHeader, getTavHeaderLen());
}

int writeEncodeHdr_KEP_(int s, TAVHeader *hdr, tqIoFunc_t writeFunc) {
    return writeHeaderWith(s, hdr, writeFunc, xdr_KEPHeader, getTavHeaderLen());
}

int writeEncodeHdr_oldWay(int s, TAVHeader *hdr, tqIoFunc_t writeFunc) {
    return writeHeaderWith(s, hdr, writeFunc, xdr_TAVHeader_oldWay,
                           base_isTavSecureDaemon() ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN);
}

// Decodes the 16 bytes common to the header forms and returns 1 if an enhanced header continues
// after them, 0 if not, -1 on failure. All four words are read before hdr is touched, so a short
// stream leaves it unchanged.
int xdr_PreDecodeHeader(XDR *xdrs, TAVHeader *hdr) {
    if (xdrs == nullptr || hdr == nullptr || xdrs->x_op != XDR_DECODE) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "xdr_PreDecodeHeader");
        return -1;
    }
    /* Every packet of a listing passes here: its words are read through
     * the in-place decode of a memory stream. */
    int w[4];
    for (int &v : w)
        if (!tq_xdrInt(xdrs, &v)) return -1;
    u_int a = (u_int)w[0], b = (u_int)w[1], c = (u_int)w[2], d = (u_int)w[3];
    // The first word holds two 16-bit halves: 0xFFFE0007 gives opCode -2, the cast through int16_t
    // restoring the sign, and refCode 7.
    hdr->opCode = (int16_t)(uint16_t)(a >> 16);
    hdr->refCode = (uint16_t)(a & 0xFFFFu);
    hdr->version = (uint8_t)(b >> 24);
    hdr->pktNum = (uint8_t)((b >> 16) & 0xFFu);
    hdr->reserved0 = (int16_t)(uint16_t)(b & 0xFFFFu);
    hdr->length = c;
    hdr->reserved1 = (int32_t)d;
    // Both flags must be set; a header with just one of them counts as a plain 16-byte header.
    const uint32_t both = TAV_HDRFLAG_ENHANCED | TAV_HDRFLAG_NEWCODEC;
    return (d & both) == both ? 1 : 0;
}

int readDecodeHdr_(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr) {
    return readHdr(s, buf, readFunc, xdrs, hdr);
}

int readDecodeHdrChan(int chfd, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr) {
    return readHdr(chfd, buf, readFunc, xdrs, hdr);
}

// Unlike readHdr, this decodes through the caller's xdrs in both modes and never looks for an
// enhanced header, so xdrs must cover the bytes just read into buf.
int readDecodeHdr_oldWay(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr) {
    if (buf == nullptr || readFunc == nullptr || xdrs == nullptr || hdr == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int want = base_isTavSecureDaemon() ? TAV_HDR_STRICT_LEN : TAV_HDR_NORMAL_LEN;
    int n = readFunc(s, buf, want);
    if (n != want) {
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG2, "%s: read only %d bytes", "readDecodeHdr__oldWay", n);
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    if (!xdr_KEPHeader_oldWay(xdrs, hdr)) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    return 0;
}

// Reads and decodes the body announced by hdr->length, which an earlier header read must have
// filled in. The body lands at the start of buf, overwriting whatever header bytes were there.
int readDecodeMsg_(int s, char *buf, TAVHeader *hdr, tqIoFunc_t readFunc, XDR *xdrs, void *data,
                   xdrFunc_t xdrFunc, struct tavAuth *auth) {
    if (buf == nullptr || hdr == nullptr || readFunc == nullptr || xdrs == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    /* The buffer behind the stream is the only bound the caller gives: an
     * announced body that does not fit is refused before reading. */
    const char *start = nullptr;
    // The upper limit keeps the cast to int below from going negative, as 0x80000000 would.
    // Comparing start with buf refuses a stream that does not begin where readFunc is about to
    // store the bytes.
    if (hdr->length > 0x7FFFFFFFu || !tq_xdrMemSpan(xdrs, 0, hdr->length, &start) || start != buf) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    int want = (int)hdr->length;
    if (want > 0 && readFunc(s, buf, want) != want) {
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    if (auth != nullptr && !xdr_tavAuth(xdrs, auth, hdr)) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    if (xdrFunc != nullptr && !xdrFunc(xdrs, data, hdr)) {
        // The authentication record was already decoded, so it is released here; a caller that
        // gets -1 has nothing of it to free.
        if (auth != nullptr) xdr_tavfree((xdrFunc_t)xdr_tavAuth, auth, hdr);
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    return 0;
}

int tqSendMsg_(int s, int opCode, int len, void *data, char *buf, int bufLen, xdrFunc_t xdrFunc,
               tqIoFunc_t writeFunc, struct tavAuth *auth) {
    if (buf == nullptr || bufLen <= 0 || writeFunc == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    initTAVHeader_(&hdr);
    hdr.opCode = (int16_t)opCode;
    // refCode keeps the low 16 bits of currentSN: 70000 travels as 4464.
    hdr.refCode = (uint16_t)currentSN;
    int options = 0;
    // Without data only the header is encoded, and len is announced as the length of a body this
    // call does not write. With data, len is ignored and the encoded size counts.
    if (data == nullptr) {
        hdr.length = (uint32_t)len;
        options = XDR_MSG_KEEP_LENGTH;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf, (u_int)bufLen, XDR_ENCODE);
    if (!xdr_encodeMsg(&x, data, &hdr, xdrFunc, options, auth)) {
        xdr_destroy(&x);
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    int n = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (writeFunc(s, buf, n) != n) {
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    return 0;
}

int tqRecvMsg_(int s, char *buf, int bufLen, TAVHeader *hdr, void *data, xdrFunc_t xdrFunc,
               tqIoFunc_t readFunc) {
    if (buf == nullptr || bufLen < TAV_HDR_ENHANCED_LEN || hdr == nullptr || readFunc == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf, (u_int)bufLen, XDR_DECODE);
    int rc = readDecodeHdr_(s, buf, readFunc, &x, hdr);
    // With no data to fill, an announced body stays unread on the channel, and hdr->length tells
    // the caller how much is waiting.
    if (rc < 0 || hdr->length == 0 || data == nullptr) {
        xdr_destroy(&x);
        return rc;
    }
    // The header decode may have moved the stream 16 bytes on, but the body is read to the start
    // of buf, so decoding has to restart there.
    xdr_setpos(&x, 0);
    rc = readDecodeMsg_(s, buf, hdr, readFunc, &x, data, xdrFunc, nullptr);
    xdr_destroy(&x);
    return rc < 0 ? rc : 0;
}
