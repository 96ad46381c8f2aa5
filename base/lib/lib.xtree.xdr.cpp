/* The topology tree on the wire and its typed attribute values. */
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xtree.h"

namespace {

/* The attribute word: value type above bit 20, key below. */
constexpr unsigned KEY_BITS = 20;
// The low 20 bits, 0xFFFFF. Keys must stay within them, since the encoder cuts off higher bits.
constexpr unsigned KEY_MASK = (1u << KEY_BITS) - 1;

/* Smallest wire size of one attribute (word and value) and one child node
 * (type, id, two counts): a count the remaining bytes cannot hold is a lie. */
constexpr unsigned MIN_ATTR_WIRE = 8;
constexpr unsigned MIN_NODE_WIRE = 16;

// Table entry for types that have no wire form. Returning FALSE makes encodeNode fail for the
// whole tree rather than skip the attribute.
bool_t xdrRefused(XDR *, xdata_t *) {
    return FALSE;
}

// Checks a count read from the stream before anything is allocated for it: 100 attributes need at
// least 800 remaining bytes. A negative remainder gives nothing to compare with, so only the fixed
// maximum applies then.
bool countFits(XDR *xdrs, unsigned n, unsigned wireMin) {
    if (n > TQ_XDR_MAX_COUNT) return false;
    long left = tq_xdrRemaining(xdrs);
    return left < 0 || (unsigned long)n * wireMin <= (unsigned long)left;
}

} // namespace

// Writes over d without releasing what it held, so an owned string has to go through default_free
// first. The argument after type must match that type.
void default_assign(xdata_t *d, int type, ...) {
    va_list ap;
    va_start(ap, type);
    d->xtype = (xtype_id_t)type;
    switch (type) {
    case XTYPE_INT: d->xvalue.intv = va_arg(ap, int); break;
    case XTYPE_UINT: d->xvalue.uintv = va_arg(ap, unsigned int); break;
    case XTYPE_FLOAT: d->xvalue.floatv = (float)va_arg(ap, double); break;
    case XTYPE_LONG64: d->xvalue.longv = va_arg(ap, int64_t); break;
    case XTYPE_STRING: {
        const char *s = va_arg(ap, const char *);
        d->xvalue.stringv = s != nullptr ? strdup(s) : nullptr;
        break;
    }
    default: break;
    }
    va_end(ap);
}

// Does nothing for types other than string, whose union bytes are no pointer. Clearing the pointer
// makes a second call harmless.
void default_free(xdata_t *d) {
    if (d == nullptr || d->xtype != XTYPE_STRING) return;
    free(d->xvalue.stringv);
    d->xvalue.stringv = nullptr;
}

bool_t xdata_xdr_string(XDR *xdrs, xdata_t *d) {
    if (xdrs == nullptr || d == nullptr) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        // A null string is sent as an empty one, so the difference between the two is lost on the
        // way.
        const char *s = d->xvalue.stringv != nullptr ? d->xvalue.stringv : "";
        size_t n = strlen(s);
        if (n > TQ_XDR_MAX_STRING) return FALSE;
        int len = (int)n;
        return tq_xdrInt(xdrs, &len) && tq_xdrOpaque(xdrs, (char *)s, (u_int)len);
    }
    // Other stream operations succeed without touching the value; strings are released through
    // default_free.
    if (xdrs->x_op != XDR_DECODE) return TRUE;
    // The length comes from the stream, so tq_xdrAlloc is given the limit before any bytes are
    // read.
    int len = 0;
    if (!tq_xdrInt(xdrs, &len)) return FALSE;
    char *s = (char *)tq_xdrAlloc(xdrs, len, 1, TQ_XDR_MAX_STRING, 1, 1);
    if (s == nullptr) return FALSE;
    if (!tq_xdrOpaque(xdrs, s, (u_int)len)) {
        // d is assigned only after a complete read, so on failure the buffer is freed here and the
        // caller has nothing to release.
        free(s);
        return FALSE;
    }
    d->xvalue.stringv = s;
    return TRUE;
}

int xdata_xdrsize_string(xdata_t *d) {
    if (d == nullptr || d->xtype != XTYPE_STRING) return 0;
    size_t n = d->xvalue.stringv != nullptr ? strlen(d->xvalue.stringv) : 0;
    // The length word plus the bytes rounded up to a multiple of 4: "abc" takes 4 + 4 = 8, "abcde"
    // takes 4 + 8 = 12.
    return 4 + (int)((n + 3) & ~(size_t)3);
}

bool_t default_xdr(XDR *xdrs, xdata_t *d) {
    if (xdrs == nullptr || d == nullptr) return FALSE;
    switch (d->xtype) {
    case XTYPE_INT: return tq_xdrInt(xdrs, &d->xvalue.intv);
    case XTYPE_UINT: return tq_xdrUInt(xdrs, &d->xvalue.uintv);
    case XTYPE_FLOAT: return tq_xdrFloat(xdrs, &d->xvalue.floatv);
    case XTYPE_STRING: return xdata_xdr_string(xdrs, d);
    default: return FALSE;
    }
}

// Indexed directly by xtype_id_t, so the order of the rows must follow the enum. Users check the
// type against XTYPE_MAX before looking up a row.
const xtypeinfo_t xtypeinfo[XTYPE_MAX + 1] = {
    {"unknown", default_assign, default_free, 0, nullptr, xdrRefused},
    {"int", default_assign, default_free, 4, nullptr, default_xdr},
    {"unsigned int", default_assign, default_free, 4, nullptr, default_xdr},
    {"float", default_assign, default_free, 4, nullptr, default_xdr},
    /* 64-bit values have no agreed wire form; they stay on this side. */
    {"long64", default_assign, default_free, 8, nullptr, xdrRefused},
    {"string", default_assign, default_free, 0, xdata_xdrsize_string, xdata_xdr_string},
};

namespace {

// Writes the node, then its children in order; decodeNode must read the same sequence. On failure
// the part already written stays in the stream, so the caller has to discard it.
bool encodeNode(XDR *xdrs, xtree_t *node) {
    int type = (int)node->xtype, id = (int)node->xid, nattrs = node->attrs.count;
    if (!tq_xdrInt(xdrs, &type) || !tq_xdrInt(xdrs, &id) || !tq_xdrInt(xdrs, &nattrs)) return false;
    for (int i = 0; i < nattrs; i++) {
        xattr_t *a = xtree_nth_attr(node, i);
        unsigned t = (unsigned)a->data.xtype;
        if (t > XTYPE_MAX) return false;
        // Type 3 (float) with key 4 gives 3 << 20 | 4, or 0x300004.
        u_int word = (t << KEY_BITS) | (a->key & KEY_MASK);
        if (!tq_xdrUInt(xdrs, &word) || !xtypeinfo[t].xdr(xdrs, &a->data)) return false;
    }
    int nchildren = node->children.count;
    if (!tq_xdrInt(xdrs, &nchildren)) return false;
    for (int i = 0; i < nchildren; i++)
        if (!encodeNode(xdrs, xtree_nth_child(node, i))) return false;
    return true;
}

// Reads what encodeNode writes. On failure the node keeps what was decoded so far, all of it owned
// by the node, so the caller can release it with xtree_fini.
bool decodeNode(XDR *xdrs, xtree_t *node, int depth) {
    // The recursion follows the input, so its depth is bounded to protect the stack. The top node
    // is at depth 0.
    if (depth > XTREE_MAX_DEPTH) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    /* Zeroed storage becomes an empty node; an array that has storage
     * keeps what it holds and gets the decoded entries appended. */
    xtree_t fresh;
    // Allocates nothing, so the unused parts of fresh need no cleanup.
    xtree_init(&fresh);
    if (node->attrs.data == nullptr) node->attrs = fresh.attrs;
    if (node->children.data == nullptr) node->children = fresh.children;
    int type = 0, id = 0;
    u_int nattrs = 0;
    if (!tq_xdrInt(xdrs, &type) || !tq_xdrInt(xdrs, &id) || !tq_xdrUInt(xdrs, &nattrs)) return false;
    node->xtype = (unsigned)type;
    node->xid = (unsigned)id;
    if (!countFits(xdrs, nattrs, MIN_ATTR_WIRE)) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    for (u_int i = 0; i < nattrs; i++) {
        u_int word = 0;
        if (!tq_xdrUInt(xdrs, &word)) return false;
        unsigned t = word >> KEY_BITS;
        // Refused before the table lookup, because t comes from the stream and may lie past the
        // last row.
        if (t > XTYPE_MAX || t == XTYPE_UNKNOWN || t == XTYPE_LONG64) {
            tqerrno = TQE_BAD_XDR;
            return false;
        }
        xdata_t v;
        v.xtype = (xtype_id_t)t;
        v.xvalue.longv = 0;
        if (!xtypeinfo[t].xdr(xdrs, &v)) return false;
        void *obj = nullptr;
        if (xarray_new_obj(&node->attrs, &obj) < 0) {
            // The decoded string has not reached the node yet, so it must be freed here.
            default_free(&v);
            tqerrno = TQE_MALLOC;
            return false;
        }
        xattr_t *a = (xattr_t *)obj;
        // Appended without looking for the key: if it occurs twice, both entries stay and
        // xtree_get_attr finds the first.
        a->key = word & KEY_MASK;
        a->data = v;
    }
    u_int nchildren = 0;
    if (!tq_xdrUInt(xdrs, &nchildren)) return false;
    if (!countFits(xdrs, nchildren, MIN_NODE_WIRE)) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    for (u_int i = 0; i < nchildren; i++) {
        xtree_t *c = nullptr;
        if (xtree_new_child(node, &c) < 0) {
            tqerrno = TQE_MALLOC;
            return false;
        }
        // The child is already attached to node, so a failure inside it leaks nothing.
        if (!decodeNode(xdrs, c, depth + 1)) return false;
    }
    return true;
}

} // namespace

bool_t xtree_encode(XDR *xdrs, xtree_t *node) {
    if (xdrs == nullptr || node == nullptr) return FALSE;
    return encodeNode(xdrs, node) ? TRUE : FALSE;
}

bool_t xtree_decode(XDR *xdrs, xtree_t *node) {
    if (xdrs == nullptr || node == nullptr) return FALSE;
    return decodeNode(xdrs, node, 0) ? TRUE : FALSE;
}

// Picks the direction from the stream, so one call serves both ways.
bool_t xtree_xdr(XDR *xdrs, xtree_t *tree) {
    if (xdrs == nullptr || tree == nullptr) return FALSE;
    switch (xdrs->x_op) {
    case XDR_ENCODE: return xtree_encode(xdrs, tree);
    case XDR_DECODE: return xtree_decode(xdrs, tree);
    default: return FALSE;
    }
}

int xtree_xdrsize(xtree_t *tree) {
    if (tree == nullptr) return 0;
    // Type, id and attribute count, 4 bytes each. A node with one int and the string "abc" but no
    // children takes 12 + 8 + 12 + 4 = 36 bytes.
    long n = 12;
    for (int i = 0; i < tree->attrs.count; i++) {
        xattr_t *a = xtree_nth_attr(tree, i);
        unsigned t = (unsigned)a->data.xtype;
        if (t == XTYPE_UNKNOWN || t > XTYPE_MAX) continue;
        const xtypeinfo_t &ti = xtypeinfo[t];
        n += 4 + (ti.xdrsize_func != nullptr ? ti.xdrsize_func(&a->data) : ti.xdrsize);
    }
    n += 4;
    for (int i = 0; i < tree->children.count; i++)
        n += xtree_xdrsize(xtree_nth_child(tree, i));
    // Capped at the largest int, so a huge tree does not turn into a negative size.
    return n > INT32_MAX ? INT32_MAX : (int)n;
}
