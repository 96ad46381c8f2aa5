/* Temporary stand-in for the key-value list codec until the self-describing
 * codec lands; the real xdr_KVPair (on xdr_complex with the field table
 * _structinfo_KVPair) replaces this file.  It cannot encode or decode the
 * self-describing form, so both directions fail; XDR_FREE releases the list
 * as the real codec would. */
#include "base/lib/lib.xdr.h"

bool_t xdr_KVPair(XDR *xdrs, KVPair *list, TAVHeader *) {
    if (xdrs == nullptr || list == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeKVPairs(list);
        return TRUE;
    }
    return FALSE;
}
