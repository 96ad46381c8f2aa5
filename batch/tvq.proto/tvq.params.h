/* The batch parameters of the cluster as the master batch daemon holds
 * them (the Parameters section of tvq.params): the record, its wire codec,
 * the defaults of the members that travel as key/value pairs, the
 * conversion of those members to pairs, and the query (request code 20).
 *
 * Members carry the names of their parameter-file keys (DEFAULT_QUEUE is
 * defaultQueue); where one key gives two members the second one says which
 * part it holds.  Texts are owned by the record (null when unset).  The
 * members, their keys, defaults and pairs are listed in tvq.paramlist.h. */
#ifndef TVQ_PARAMS_H
#define TVQ_PARAMS_H

#include <stdint.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.paramlist.h"

/* The members are the rows of the member list, in its order. */
#define TVQ_PARAM_DECLARE(type, member, key, fileDefault, pairing) type member;
typedef struct parameterInfo {
    TVQ_PARAM_MEMBERS(TVQ_PARAM_DECLARE)
} parameterInfo;
#undef TVQ_PARAM_DECLARE

/* Request code of the parameter query. */
#define TVQ_OP_PARAMETER_INFO 20
/* Option bit of tvq_parameterinfo: mark the request non-interactive. */
#define TVQ_PARAM_NONINTERACTIVE 0x1
/* Number of members that travel as key/value pairs (the pairs of the member
 * list). */
#define TVQ_PARAM_NUM_PAIRS 170

/* Asks the master batch daemon for the batch parameters.  names and count
 * may be null (both commands pass none).  The library's own record, which
 * the next call clears and refills; null with tvqerrno set.  An answer
 * with TVQE_BAD_USER (unknown user) still returns the record and leaves
 * that in tvqerrno. */
parameterInfo *tvq_parameterinfo(char **names, int *count, int options);

/* Encodes or decodes a record under the header's version.  pairs: when
 * encoding the key/value list written at the end (none: nothing written
 * there); when decoding, if given, it receives the decoded list (the
 * caller frees it with free_PKVPs), else the codec uses and frees its own.
 * A decoder first releases the record's texts.  1, or 0 on any failure. */
bool_t xdr_parameterInfo(XDR *xdrs, parameterInfo *p, PKVP *pairs, TAVHeader *hdr);

/* Defaults of the members that travel as pairs; no other member changes.
 * Texts it resets are released first, so the record must be initialised. */
void init_params(parameterInfo *p);

/* The pair-carried members of p as a list of TVQ_PARAM_NUM_PAIRS pairs,
 * stamped with the program-wide clock.  1; 0 with tvqerrno TVQE_BAD_ARG for a
 * null argument or TVQE_NO_MEM when storage runs out.  The caller frees the
 * list with free_PKVPs. */
int convertPost701paramsToPKVPs(const parameterInfo *p, PKVP *pairs);
/* Sets the member a pair names (unknown keys change nothing). */
void setParamFromPKVP(parameterInfo *p, const struct param_entry *e);

/* Releases every text and list of the record and zeroes it. */
void freeParameterInfo(parameterInfo *p);

#endif
