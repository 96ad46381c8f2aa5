/* Building blocks of the submission request codec, shared with the other
 * wire forms of the same record (the form a job takes to a remote
 * cluster).  Inside the library only. */
#ifndef TVQ_XDRSUBMIT_INT_H
#define TVQ_XDRSUBMIT_INT_H

#include "batch/tvq.proto/tvq.xdr.h"

namespace tvqsub {

/* An owned empty string in *p (the previous value released). */
bool setEmpty(char **p);
/* A receiver-supplied buffer of limit + 1 bytes; no place in the set. */
bool_t boundedStr(XDR *xdrs, char *s, u_int limit);
/* A heap string of fewer than limit characters in place, a longer one in
 * the set under id (encode); a decoder reads at most limit characters. */
bool_t longHeapStr(XDR *xdrs, char **s, id_VarStringSet *set, int id, int limit);
/* Count and strings (limit 0: any length), checked against the bytes left
 * before anything is allocated. */
bool_t stringArray(XDR *xdrs, int *count, char ***array, u_int limit);
void freeStringArray(int *count, char ***array);
void freeStinFiles(struct submitReq *req);
void freeXf(struct submitReq *req);
/* Every heap string and array a decode allocates (not the transfer
 * entries, AFS tokens, ticket and excluded groups: the owner's). */
void releaseDecoded(struct submitReq *req);
/* Before a decode: what the record holds from an earlier decode is
 * released, every receiver buffer gets an empty text (false when one is
 * missing), and the owner's members are cleared. */
bool prepareDecode(struct submitReq *req);
/* The arrays decoded so far, after a failed decode. */
void releaseArrays(struct submitReq *req);
/* Take a set entry's string into a heap field / a receiver buffer. */
void takeString(char **field, id_VarString *e);
bool takeFixed(char **field, id_VarString *e);
/* "%lld " values into the twelve 64-bit limits; missing ones unchanged. */
void parseLimits64(int64_t *lim, const char *text);
/* Job description, 64-bit limit text and extension pairs into the set. */
bool prepareSet(struct submitReq *req, id_VarStringSet *set);
/* The limit count and values: on decode the first twelve are kept, the
 * rest read and dropped, missing ones -1. */
bool limits(XDR *xdrs, struct submitReq *req);
/* A length and that many opaque bytes. */
bool counted(XDR *xdrs, int *len, char **data);
bool stinFiles(XDR *xdrs, struct submitReq *req, TAVHeader *hdr);
bool xferFiles(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set);
/* Read-from gates: always encoded, decoded from version v, else the
 * default (an empty heap string, dflt). */
bool strFrom(XDR *xdrs, char **s, const TAVHeader *hdr, int v);
bool intFrom(XDR *xdrs, int *i, const TAVHeader *hdr, int v, int dflt);

} // namespace tvqsub

#endif
