/* Temporary stand-in; see standin.subcodec.h for the unit that replaces
 * it. */
#include "batch/tvq.proto/standin.subcodec.h"

namespace tvqScStandin {

bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *t, TAVHeader *) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = xdrs->x_op == XDR_ENCODE ? t->num : 0;
    if (!xdr_int(xdrs, &num)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        t->num = 0;
        t->tok = nullptr;
    }
    /* Tokens themselves need the real unit. */
    return num == 0;
}

} // namespace tvqScStandin
