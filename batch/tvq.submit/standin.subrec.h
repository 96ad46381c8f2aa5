/* Temporary stand-ins for services that the submission record helpers and
 * the common part of the submission request call before their real units
 * are in the tree.  Each block names the unit that
 * replaces it; the functions live in their own namespace so that they never
 * clash with the real ones at link time.  This file and standin.subrec.cpp
 * go away when those units land.  None of them claims a success the real
 * one would have to earn. */
#ifndef TVQ_STANDIN_SUBREC_H
#define TVQ_STANDIN_SUBREC_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.xdr.h"

namespace tvqSrStandin {

/* Network requirement parser of the job requirement features: fails with
 * TVQE_BAD_ARG for every text. */
int getNetworkReqFromString(const char *text, struct networkReq *net);
void freeNetworkReq(struct networkReq *net);

} // namespace tvqSrStandin

using tvqSrStandin::freeNetworkReq;
using tvqSrStandin::getNetworkReqFromString;

#endif
