/* Temporary declarations of the message header record and the header
 * reader of the framing unit, until lib.kephdr.h and lib.xdr.h land; then
 * this header and standin.kephdr.cpp go away and the channel layer includes
 * those two instead.  The record has the same fields in the same order. */
#ifndef TQ_STANDIN_KEPHDR_H
#define TQ_STANDIN_KEPHDR_H

#include <rpc/xdr.h>
#include <stdint.h>

typedef struct TAVHeader {
    int16_t opCode;
    uint16_t refCode;
    uint8_t version;
    uint8_t pktNum;
    int16_t reserved0;
    uint32_t length;
    int32_t reserved1;
    uint32_t reserved2;
    uint32_t checkSum;
    unsigned char bodyCheckSum[48];
} TAVHeader;

typedef int (*tqIoFunc_t)(int, char *, int);

int readDecodeHdr_(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr);
int validateCheckSum(XDR *xdrs, TAVHeader *hdr, int hasHdrOffset);

#endif
