/* Helpers the full job record and the column codecs share. */
#ifndef TVQ_JOBINFO_INT_H
#define TVQ_JOBINFO_INT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#include "base/lib/lib.kephdr.h"

struct submitReq;
struct jobInfoReply;
struct extJobInfoEnt;

/* A heap string; an absent one travels as "". */
bool_t jobinfoString(XDR *xdrs, char **s);
/* On encode, splits *id into its job number and array index. */
void jobinfoJobId(XDR *xdrs, const int64_t *id, int *low, int *idx);
/* The twelve 32-bit limits from the 64-bit ones (-1 where they do not fit). */
void jobinfoFillLimits(struct submitReq *req);
/* *count names: with bufLen > 0 strings of at most maxLen characters, each
 * decoded into a buffer of bufLen bytes; else heap strings.  A decoder
 * checks the count against the stream and on failure frees what it
 * decoded, leaving the list empty. */
bool_t jobinfoNames(XDR *xdrs, int *count, char ***list, int maxLen, int bufLen);
void jobinfoFreeNames(int *count, char ***list);
/* A count from the peer: not negative, within the cap, and count entries
 * of at least wireMin bytes each still fit in the stream. */
bool_t jobinfoCountFits(XDR *xdrs, int count, unsigned wireMin);
/* The host usage list: count, then framed entries; an encoder leaves out
 * entries without a real host or memory figure. */
bool_t jobinfoHostRusage(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr);
/* Presence word, then the provisioning record. */
bool_t jobinfoQgInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr);
/* numPendingReasonInfo, then the record when the count is 1 or more (one
 * record travels, so a decode holds one and counts one); failures are
 * logged under fn. */
bool_t jobinfoReasonInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr, const char *fn);
/* Frees the external messages and clears their count. */
void jobinfoFreeMsgs(struct jobInfoReply *r);
/* Each host's GPU count becomes the number of distinct GPUs of its tasks. */
void jobinfoRecountGpus(struct extJobInfoEnt *ext);

#endif
