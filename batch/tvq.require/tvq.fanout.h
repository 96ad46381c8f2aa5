/* Fan-out information of a parallel job: the CPU and memory binding of each
 * task and the key/value settings handed to each host, their XDR codecs
 * (gated on the peer's protocol version), size functions and releases, and
 * the text the event log stores a fan-out record as.
 *
 * Text form: numbers as "%ld " (a decimal and one blank), strings as their
 * length ("%ld ") and, when not empty, the string between double quotes
 * and a blank.  A written record begins with a blank:
 *   jobId low, jobId high, entryValue, entryInt1..3, host,
 *   numTaskAffSpec, per task: memPolicy numaId threadFactorA threadFactorB
 *   numPus and each id, numKeyVal, per pair: key value.
 * Strings are length-prefixed, so they may hold blanks and quotes. */
#ifndef TVQ_FANOUT_H
#define TVQ_FANOUT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <stdio.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdr.h"

/* Oldest peer protocol version that sends the fan-out records. */
#define FANOUT_MIN_VERSION 27

/* The binding of one task. */
struct taskAffSpec {
    int memPolicy; /* 0 none, 1 local only, 2 local preferred */
    int numaId;
    int threadFactorA; /* the thread count is A * B */
    int threadFactorB;
    int numPus;
    uint16_t *pus; /* logical CPU numbers, owned */
};

struct fanoutHostSpec {
    char *host;
    int numTaskAffSpec;
    struct taskAffSpec *taskAffSpecs;
    int numKeyVal;
    struct keyVal *keyVals;
};

struct fanoutInfo {
    int numTaskAffSpec;
    struct taskAffSpec *taskAffSpecs;
    int infoSpare; /* carried on the wire, not interpreted */
    int numKeyVal;
    struct keyVal *keyVals;
};

struct fanoutInfoReq {
    int64_t jobId;
};

/* The fan-out member of the event record, as far as its text carries it. */
struct fanoutInfoEntry {
    int64_t jobId;
    int64_t entryValue;
    struct fanoutHostSpec *hostSpec; /* owned */
    int entryInt1;
    int entryInt2;
    int entryInt3;
};

/* Descriptor of the version-gated wrapper: the peer version the record
 * appeared in, the record's size, its release and its codec. */
typedef struct xdrGenericDesc {
    int minVersion;
    size_t size;
    void (*freeFunc)(void *);
    xdrFunc_t codec;
} xdrGenericDesc;

/* NULL arguments (or no codec) fail; XDR_FREE applies the release; a decode
 * from a peer older than minVersion zeroes the record and reads nothing;
 * otherwise the codec runs.  TRUE or FALSE. */
bool_t xdr_generic(XDR *xdrs, void *record, TAVHeader *hdr, const xdrGenericDesc *desc);

/* CPU ids travel as opaque bytes, two per id, low byte first. */
bool_t xdr_taskAffSpec(XDR *xdrs, struct taskAffSpec *spec, TAVHeader *hdr);
bool_t xdr_fanoutInfo(XDR *xdrs, struct fanoutInfo *info, TAVHeader *hdr);
bool_t xdr_fanoutInfoReq(XDR *xdrs, struct fanoutInfoReq *req, TAVHeader *hdr);

/* Encoded sizes, multiples of 4; 0 for NULL. */
int xdrsize_taskAffSpec(const struct taskAffSpec *spec);
int xdrsize_fanoutInfo(const struct fanoutInfo *info);
int xdrsize_fanoutHostSpec(const struct fanoutHostSpec *spec);
int xdrsize_fanoutInfoReq(const struct fanoutInfoReq *req);

void _freeTaskAffSpec(struct taskAffSpec *spec);                /* its pus */
void freeTaskAffSpec(int count, struct taskAffSpec *specs);     /* each one's pus */
void freeUpTaskAffSpec(int *count, struct taskAffSpec **specs); /* and the array */
void freeUpKeyVal(int *count, struct keyVal **pairs);
void freeFanoutHostSpec(int count, struct fanoutHostSpec *specs);
void freeUpFanoutHostSpec(int *count, struct fanoutHostSpec **specs);
void freeFanoutInfo(struct fanoutInfo *info);
void freeFanoutInfoEntry(struct fanoutInfoEntry *entry);

/* Direction of handleFanoutFileStream: 1 write, 0 read. */
#define FANOUT_FILE_WRITE 1
#define FANOUT_FILE_READ 0
extern int fileHandleType;

/* Write mode: stream is a FILE * the text is written to.  Read mode: stream
 * is the NUL-terminated text of the record after its head, read into
 * entry (its hostSpec allocated; NULL again on failure).  0 or -1. */
int handleFanoutFileStream(void *stream, struct fanoutInfoEntry *entry);

#endif
