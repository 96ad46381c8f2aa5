/* Temporary stand-in for the host-group reply of the batch object codecs,
 * which the job query head carries behind the head; the real groupInfoReply
 * and xdr_groupInfoReply replace this file and standin.jobq.cpp.  The
 * stand-in cannot code a group reply: for peers that carry one it fails
 * both directions (the free pass succeeds: it holds nothing). */
#ifndef TVQ_STANDIN_JOBQ_H
#define TVQ_STANDIN_JOBQ_H

#include <rpc/xdr.h>

#include "base/lib/lib.kephdr.h"

struct groupInfoReply {
    int numGroups;
};
bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *reply, TAVHeader *hdr);

#endif
