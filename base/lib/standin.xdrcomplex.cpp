/* Temporary stand-in for the self-describing codec; the real unit
 * (lib.xdrcomplex.h and its source) replaces this file.  Only tables of
 * plain int fields are coded; anything else fails. */
#include "base/lib/standin.xdrcomplex.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"

// flatIntFields compares the address of this object, not its name or contents, so a table must
// point at this very one to be accepted.
const xdr_primitive_t xdr_prim_int = {"int", 4, (bool_t(*)(XDR *, void *))xdr_int, 4};

namespace {

constexpr int kMaxMeta = 64;
constexpr int kMaxFields = 1024;

/* Number of fields of a table of plain ints, or -1 for any other table. */
int flatIntFields(const xdr_structinfo_t *t) {
    if (t == nullptr) return -1;
    int n = 0;
    for (; t[n].type != FIELDTYPE_END; n++)
        if (t[n].type != FIELDTYPE_ELEM || t[n].primitive != &xdr_prim_int) return -1;
    // The count is also the index of the end row, so callers find the structure's size at
    // t[n].offset.
    return n;
}

const xdr_structinfo_t *findField(const xdr_structinfo_t *t, int id) {
    for (; t->type != FIELDTYPE_END; t++)
        if (t->fieldId == id) return t;
    return nullptr;
}

// Lets encode write constants, as xdr_int needs an address. It is of no use for decoding, where
// the value read would be lost.
bool_t xint(XDR *x, int v) {
    return xdr_int(x, &v);
}

bool_t skip(XDR *x, int n) {
    if (n < 0) return FALSE;
    // A negative result sets no limit here; otherwise the skip must fit in what is left.
    long left = tq_xdrRemaining(x);
    if (left >= 0 && n > left) return FALSE;
    return xdr_setpos(x, xdr_getpos(x) + (u_int)n);
}

// One field row of the received metadata. A size of 0 or more is a byte count; -2 and -3 mark two
// text forms whose length is found only by reading them. Plain ints have size 4 and child -1.
struct Field {
    int id, size, child;
};

// With n = 2 this writes 3 leading ints, 6 for the field rows, 4 for the record header, 2 values
// and 4 end marks: 19 ints, or 76 bytes, which xdrsize_complex must match.
bool_t encode(XDR *x, void *data, const xdr_structinfo_t *t, int n) {
    if (!xint(x, 1) || !xint(x, 0) || !xint(x, n)) return FALSE;
    for (int i = 0; i < n; i++)
        if (!xint(x, t[i].fieldId) || !xint(x, 4) || !xint(x, -1)) return FALSE;
    if (!xint(x, 0) || !xint(x, 0) || !xint(x, 1) || !xint(x, 4 * n)) return FALSE;
    for (int i = 0; i < n; i++)
        if (!xdr_int(x, (int *)((char *)data + t[i].offset))) return FALSE;
    for (int i = 0; i < 4; i++)
        if (!xint(x, -1)) return FALSE;
    return TRUE;
}

// Values arrive in the sender's field order and are matched by ID, so the two tables may differ.
// An unknown field is passed over, and a local field that was not sent keeps the zero set by
// decode.
bool_t decodeRoot(XDR *x, void *data, const xdr_structinfo_t *t, const std::vector<Field> &fields, int size) {
    u_int start = xdr_getpos(x);
    for (const Field &f : fields) {
        u_int fpos = xdr_getpos(x);
        const xdr_structinfo_t *local = findField(t, f.id);
        if (local != nullptr && f.size == 4 && f.child == -1) {
            if (!xdr_int(x, (int *)((char *)data + local->offset))) return FALSE;
        } else if (f.size == -2) {
            char *s = nullptr;
            if (!xdr_STRING_(x, &s)) return FALSE;
            free(s);
        } else if (f.size == -3) {
            char *s = nullptr;
            if (!xdr_var_string(x, &s)) return FALSE;
            free(s);
        } else if (f.size >= 0) {
            if (!skip(x, f.size)) return FALSE;
        } else {
            return FALSE;
        }
        if (f.size >= 0 && !xdr_setpos(x, fpos + (u_int)f.size)) return FALSE;
    }
    // Fields may not run past the announced record size, but may end short of it: after 8 bytes of
    // a 12-byte record, the last 4 are skipped.
    if (xdr_getpos(x) > start + (u_int)size) return FALSE;
    return xdr_setpos(x, start + (u_int)size);
}

bool_t decode(XDR *x, void *data, const xdr_structinfo_t *t) {
    // Relies on xdr_complex having refused tables that are not flat, for which the index would be
    // -1.
    memset(data, 0, (size_t)t[flatIntFields(t)].offset);
    int nMeta = 0;
    if (!xdr_int(x, &nMeta) || nMeta < 1 || nMeta > kMaxMeta) return FALSE;
    std::vector<Field> root;
    for (int m = 0; m < nMeta; m++) {
        int id = 0, nf = 0;
        if (!xdr_int(x, &id) || !xdr_int(x, &nf) || nf < 0 || nf > kMaxFields) return FALSE;
        long left = tq_xdrRemaining(x);
        // A field row is three ints, so 100 rows need 1200 bytes; a count the input cannot hold
        // fails before any row is stored.
        if (left >= 0 && (long)nf * 12 > left) return FALSE;
        for (int i = 0; i < nf; i++) {
            Field f{};
            if (!xdr_int(x, &f.id) || !xdr_int(x, &f.size) || !xdr_int(x, &f.child)) return FALSE;
            // Only the root's rows are kept; the others are read just to advance the stream.
            if (m == 0) root.push_back(f);
        }
    }
    bool rootSeen = false;
    for (;;) {
        int rec = 0, meta = 0, count = 0, size = 0;
        if (!xdr_int(x, &rec) || !xdr_int(x, &meta) || !xdr_int(x, &count) || !xdr_int(x, &size))
            return FALSE;
        // Must precede the range checks, because the end mark carries -1 in the other three ints
        // as well.
        if (rec == -1) return rootSeen ? TRUE : FALSE;
        if (meta < 0 || meta >= nMeta || size < 0) return FALSE;
        if (rec == 0) {
            if (rootSeen || meta != 0 || count != 1) return FALSE;
            rootSeen = true;
            if (!decodeRoot(x, data, t, root, size)) return FALSE;
        } else if (!skip(x, size)) {
            return FALSE;
        }
    }
}

} // namespace

bool_t xdr_complex(XDR *xdrs, void *data, const xdr_structinfo_t *table) {
    int n = flatIntFields(table);
    if (xdrs == nullptr || data == nullptr || n < 0) return FALSE;
    switch (xdrs->x_op) {
    case XDR_ENCODE: return encode(xdrs, data, table, n);
    case XDR_DECODE: return decode(xdrs, data, table);
    // Plain ints own no memory, so freeing only zeroes the structure.
    default: memset(data, 0, (size_t)table[n].offset); return TRUE;
    }
}

int xdrsize_complex(void *data, const xdr_structinfo_t *table) {
    int n = flatIntFields(table);
    if (data == nullptr || n < 0) return -1;
    return 4 + (8 + 12 * n) + (16 + 4 * n) + 16;
}

void xdrfree_complex(void *data, const xdr_structinfo_t *table) {
    XDR x;
    char dummy[4];
    // The stream serves only to carry XDR_FREE; its buffer is not used on that path.
    xdrmem_create(&x, dummy, sizeof dummy, XDR_FREE);
    xdr_complex(&x, data, table);
    xdr_destroy(&x);
}
