/* Helpers of the batch object codecs; see tvq.xdrlists.int.h. */
#include "batch/tvq.objects/tvq.xdrlists.int.h"

#include "base/base.h"

namespace tvqobj {

// Codes counted lists in all three stream directions: strList handles bare strings, countedStrs
// puts their count in front, and recList runs a record codec over framed elements. A decode
// overwrites the caller's pointer without freeing it, so a list in use must be freed first. When
// an element fails, what was read before it and the array are released.
bool strList(XDR *xdrs, int n, char ***list) {
    if (xdrs->x_op == XDR_FREE) {
        if (*list) {
            for (int i = 0; i < n; i++)
                FREEUP((*list)[i]);
            FREEUP(*list);
        }
        return true;
    }
    if (n < 0) return false;
    if (xdrs->x_op == XDR_DECODE) {
        *list = nullptr;
        if (n == 0) return true;
        *list = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        if (*list == nullptr) return false;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &(*list)[i])) {
            if (xdrs->x_op == XDR_DECODE) {
                // Entry i is not freed: the loop relies on xdr_var_string leaving nothing there. A
                // failure at entry 2 frees 0 and 1.
                for (int j = 0; j < i; j++)
                    free((*list)[j]);
                FREEUP(*list);
            }
            return false;
        }
    }
    return true;
}

bool countedStrs(XDR *xdrs, int *n, char ***list) {
    if (xdrs->x_op == XDR_FREE) {
        strList(xdrs, *n, list);
        *n = 0;
        return true;
    }
    if (!tq_xdrInt(xdrs, n)) return false;
    if (strList(xdrs, *n, list)) return true;
    // The list is gone by now, so the count must not go on announcing entries.
    if (xdrs->x_op == XDR_DECODE) *n = 0;
    return false;
}

bool recList(XDR *xdrs, int n, void **arr, size_t elemSize, unsigned wireMin, xdrFunc_t fn, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_FREE) {
        if (*arr) {
            for (int i = 0; i < n; i++)
                freeRec(fn, (char *)*arr + (size_t)i * elemSize, hdr);
            FREEUP(*arr);
        }
        return true;
    }
    if (n < 0) return false;
    if (xdrs->x_op == XDR_DECODE) {
        *arr = nullptr;
        // An empty list succeeds with a null array; null alone is no sign of failure.
        if (n == 0) return true;
        *arr = tq_xdrAlloc(xdrs, n, wireMin, TQ_XDR_MAX_COUNT, elemSize, 0);
        if (*arr == nullptr) return false;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_arrayElement(xdrs, (char *)*arr + (size_t)i * elemSize, hdr, fn, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                /* the failed element too: a decoder leaves it freeable */
                for (int j = 0; j <= i; j++)
                    freeRec(fn, (char *)*arr + (size_t)j * elemSize, hdr);
                FREEUP(*arr);
            }
            return false;
        }
    }
    return true;
}

} // namespace tvqobj
