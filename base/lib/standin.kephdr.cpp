/* Temporary stand-in for the header reader and body checksum check of the
 * message framing unit; the real readDecodeHdr_ and validateCheckSum replace
 * it (delete this file and standin.kephdr.h).  Weak, so the real ones win
 * wherever both are linked.
 *
 * Only the plain 16-byte header is decoded here.  The strict and enhanced
 * forms, whose checksums this stand-in cannot verify, are refused as a bad
 * header, and a body checksum is never reported valid. */
#include <arpa/inet.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "base/lib/standin.kephdr.h"

__attribute__((weak)) int readDecodeHdr_(int s, char *buf, tqIoFunc_t readFunc, XDR *, TAVHeader *hdr) {
    if (readFunc(s, buf, 16) != 16) {
        tqerrno = TQE_MSG_SYS;
        return -2;
    }
    uint32_t w[4];
    memcpy(w, buf, sizeof w);
    for (uint32_t &x : w)
        x = ntohl(x);
    if (w[3] & 0x80000000u) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    hdr->opCode = (int16_t)(w[0] >> 16);
    hdr->refCode = (uint16_t)(w[0] & 0xffff);
    hdr->version = (uint8_t)(w[1] >> 24);
    hdr->pktNum = (uint8_t)((w[1] >> 16) & 0xff);
    hdr->reserved0 = (int16_t)(w[1] & 0xffff);
    hdr->length = w[2];
    hdr->reserved1 = (int32_t)w[3];
    return 0;
}

__attribute__((weak)) int validateCheckSum(XDR *xdrs, TAVHeader *hdr, int) {
    if (!xdrs || !hdr) return -2;
    if (!((uint32_t)hdr->reserved1 & 0x80000000u) || !((uint32_t)hdr->reserved1 & 0x20000000u)) return 0;
    return -2;
}
