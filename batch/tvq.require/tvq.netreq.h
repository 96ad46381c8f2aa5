/* Network requirement texts of parallel jobs ("type=sn_all:protocol=mpi(2),
 * abc:mode=US:usage=dedicated:instance=2"): parser and writer of the
 * networkReq record that the submission request carries, its copy and
 * release, and copy and release of a job's network allocations.
 *
 * Keys and words are compared without regard to case; a text wholly
 * enclosed in double quotes is read without them. */
#ifndef TVQ_NETREQ_H
#define TVQ_NETREQ_H

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.xdr.h"

/* Bits of networkReq.options. */
#define NETREQ_SN_ALL 0x1    /* clear: sn_single */
#define NETREQ_MODE_US 0x2   /* clear: IP */
#define NETREQ_SHARED 0x4    /* clear: dedicated */
#define NETREQ_NO_TYPE 0x8   /* IP mode without a type: written without one */
#define NETREQ_MAX_COUNT 128 /* largest count of one protocol */
#define NETREQ_TEXTLEN 512   /* size of the writer's buffer */

/* Reads a requirement text into the record: 0 or a batch error number
 * (TVQE_BAD_ARG for a null argument, TVQE_NO_MEM for no memory, else a
 * TVQE_NETREQ_ number); tvqerrno is left alone.  The record is set up
 * afresh (its previous protocol list is not released); protocol counts are
 * written back as "name(n)".  On failure the protocol list is released and
 * the other fields keep what the terms before the bad one set. */
int getNetworkReqFromString(const char *text, struct networkReq *req);

/* The text form, in a buffer that the next call overwrites (at most
 * NETREQ_TEXTLEN - 1 characters); empty for a null record or one whose
 * nInstance is -1. */
char *getNetworkReqAsString(const struct networkReq *req);

/* Releases the protocol list and clears it; null is ignored. */
void freeNetworkReq(struct networkReq *req);
/* The integers and a new copy of the protocol list into dst: 0; -1 for a
 * null record or when memory runs out. */
int copyNetworkReq(struct networkReq *dst, const struct networkReq *src);

/* A new array of count allocations with copied identifiers; null for a
 * null array, a count below 1 or no memory (logged). */
struct networkAlloc *copyNetworkAlloc(int count, const struct networkAlloc *alloc);
/* Releases every identifier and the array; nothing for a null array or a
 * count below 1. */
void freeNetworkAlloc(int count, struct networkAlloc *alloc);

#endif
