/* Helpers the full job record and the column codecs share. */
#ifndef TVQ_JOBINFO_INT_H
#define TVQ_JOBINFO_INT_H

#include <rpc/xdr.h>
#include <stdint.h>

struct submitReq;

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

#endif
