/* Stand-in codecs of the small job requests (see standin.smallcodecs.h). */
#include "batch/tvq.query/standin.smallcodecs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/keplib.h"
#include "base/lib/lib.log.h"

namespace tvqScStandin {

// The rows, not the struct, set the order of the fields: arrayIdx is the second member but the
// last row. Moving a row changes the format for the other side.
static const xdr_structinfo_t _structinfo_jobDiagnoseReq[] = {
    XDR_FIELD_ELEM(0, struct jobDiagnoseReq, jobId, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct jobDiagnoseReq, fileName, xdr_prim_string),
    XDR_FIELD_ELEM(2, struct jobDiagnoseReq, options, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct jobDiagnoseReq, count, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct jobDiagnoseReq, arrayIdx, xdr_prim_int),
    XDR_FIELD_END(struct jobDiagnoseReq),
};

bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, TAVHeader *) {
    if (!xdrs || !req) return FALSE;
    // Coding and sizing use the same table, so a field added there reaches both.
    return xdr_complex(xdrs, req, _structinfo_jobDiagnoseReq);
}

int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req) {
    return req ? xdrsize_complex(req, _structinfo_jobDiagnoseReq) : 0;
}

static const xdr_structinfo_t _structinfo_jobPendingSummaryElem[] = {
    XDR_FIELD_ELEM(0, struct jobPendingSummaryElem, reasonmsg, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct jobPendingSummaryElem, reasoncategory, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct jobPendingSummaryElem, pendjobsnum, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct jobPendingSummaryElem, occurrence, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct jobPendingSummaryElem, candidateflag, xdr_prim_int),
    XDR_FIELD_END(struct jobPendingSummaryElem),
};

// The number after each array's name is the index of the row with its count: hostreasons uses 2,
// the row of nHostreasons. A count must stand before its array, so that a decoder knows the length
// in time, and a row inserted above means renumbering these references. The table is not static
// because the header exports it for use elsewhere.
const xdr_structinfo_t _structinfo_jobPendingSummary[] = {
    XDR_FIELD_ELEM(0, struct jobPendingSummary, nMainreasons, xdr_prim_int),
    XDR_FIELD_ARRAY(1, struct jobPendingSummary, mainreasons, 0, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(2, struct jobPendingSummary, nHostreasons, xdr_prim_int),
    XDR_FIELD_ARRAY(3, struct jobPendingSummary, hostreasons, 2, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(4, struct jobPendingSummary, nCandidaterns, xdr_prim_int),
    XDR_FIELD_ARRAY(5, struct jobPendingSummary, candidaterns, 4, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(6, struct jobPendingSummary, nNoncandidaterns, xdr_prim_int),
    XDR_FIELD_ARRAY(7, struct jobPendingSummary, noncandidaterns, 6, nullptr,
                    _structinfo_jobPendingSummaryElem),
    XDR_FIELD_END(struct jobPendingSummary),
};

bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *s, TAVHeader *) {
    // The header is not used, so the format does not vary with the version.
    if (!xdrs || !s) return FALSE;
    return xdr_complex(xdrs, s, _structinfo_jobPendingSummary);
}

} // namespace tvqScStandin
