/* Self-describing XDR codec: metadata of the field tables, then one record
 * per reachable block of memory, then an end of four -1 words. */
#include "base/lib/lib.xdrcomplex.h"

#include <stdlib.h>
#include <string.h>

#include <exception>
#include <map>
#include <memory_resource>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xtree.h"

namespace {

/* ---- Primitives ---- */

bool_t primInt(XDR *x, void *p) {
    return tq_xdrInt(x, (int *)p);
}
bool_t primLong(XDR *x, void *p) {
    // The signed field goes through the unsigned 64-bit codec by a cast, so a negative value keeps
    // its bit pattern in both directions.
    return xdr_ulonglong(x, (uint64_t *)p);
}
bool_t primTime(XDR *x, void *p) {
    return xdr_time_t(x, (time_t *)p);
}
bool_t primFloat(XDR *x, void *p) {
    return tq_xdrFloat(x, (float *)p);
}
bool_t primDouble(XDR *x, void *p) {
    return tq_xdrDouble(x, (double *)p);
}
bool_t primString(XDR *x, void *p) {
    return xdr_STRING_(x, (char **)p);
}
int primStringSize(void *p) {
    return xdrsize_STRING_((char **)p);
}
bool_t primOpaque(XDR *x, void *p) {
    return xdr_OPAQUEDATA_(x, (opaqueData *)p);
}
int primOpaqueSize(void *p) {
    return xdrsize_OPAQUEDATA_((opaqueData *)p);
}
/* The array's own address is the field; xdr_CHAR_ARRAY wants a pointer to
 * it, the way the callers of the string primitives pass theirs.  The array
 * holds N characters and their terminator. */
template <int N> bool_t primCharArray(XDR *x, void *p) {
    char *a = (char *)p;
    return xdr_CHAR_ARRAY(x, &a, N);
}
bool_t primXtree(XDR *x, void *p) {
    /* Releasing a decoded tree empties it; the block holding the root is
     * freed by whoever owns it. */
    if (x->x_op == XDR_FREE) {
        xtree_fini((xtree_t *)p);
        return TRUE;
    }
    return xtree_xdr(x, (xtree_t *)p);
}
int primXtreeSize(void *p) {
    return xtree_xdrsize((xtree_t *)p);
}

} // namespace

// The initialisers give, in order, the name, the bytes in memory, the codec, the wire size, the
// size function and the JSON function. The address of each object matters too: primWireSize
// recognises strings and arrayCount recognises counts by comparing pointers, so a field table must
// reference these objects and not copies of them.
const xdr_primitive_t xdr_prim_int = {"int", 4, primInt, 4, nullptr, xdr_prim2json_int};
const xdr_primitive_t xdr_prim_long = {"long", 8, primLong, 8, nullptr, xdr_prim2json_long};
const xdr_primitive_t xdr_prim_time = {"time_t", 8, primTime, 8, nullptr, xdr_prim2json_time};
// The slot on the wire is 8 bytes although the value has 4 in memory. encodeValue fills what the
// codec leaves of the slot with zeros, and decodeValue steps over it.
const xdr_primitive_t xdr_prim_float = {"float", 4, primFloat, 8, nullptr, xdr_prim2json_float};
const xdr_primitive_t xdr_prim_double = {"double", 8, primDouble, 8, nullptr, xdr_prim2json_double};
const xdr_primitive_t xdr_prim_string = {
    "string", 8, primString, XDRSIZE_VARIABLE, primStringSize, xdr_prim2json_string};
// One byte more than the template argument is for the terminator. Without a JSON function, such a
// field is left out of the JSON object.
const xdr_primitive_t xdr_prim_char_array = {"char_array",       1024 + 1, primCharArray<1024>,
                                             XDRSIZE_CHAR_ARRAY, nullptr,  nullptr};
const xdr_primitive_t xdr_prim_char_array256 = {"char_array",       256 + 1, primCharArray<256>,
                                                XDRSIZE_CHAR_ARRAY, nullptr, nullptr};
const xdr_primitive_t xdr_prim_char_array64 = {"char_array",       64 + 1,  primCharArray<64>,
                                               XDRSIZE_CHAR_ARRAY, nullptr, nullptr};
const xdr_primitive_t xdr_prim_xtree = {"xtree_t",        (int)sizeof(xtree_t), primXtree,
                                        XDRSIZE_VARIABLE, primXtreeSize,        nullptr};
const xdr_primitive_t xdr_prim_opaque = {"opaque",         (int)sizeof(opaqueData), primOpaque,
                                         XDRSIZE_VARIABLE, primOpaqueSize,          nullptr};

int xdrsize_STRING_(char **s) {
    // An absent string counts 4. Otherwise the length plus one is rounded down to a multiple of 4
    // and 8 is added: "a" gives 0 + 8 = 8, "abc" gives 4 + 8 = 12. The sum feeds the size
    // announced for a record, and moveTo fails the encode if the codec wrote more than was
    // announced.
    if (s == nullptr || *s == nullptr) return 4;
    return (int)((strlen(*s) + 1) & ~(size_t)3) + 8;
}

bool_t xdr_CHAR_ARRAY(XDR *xdrs, char **addr, int len) {
    // len excludes the terminator, so the array behind *addr must have len + 1 bytes. A length
    // below 1 succeeds before any pointer is looked at and moves nothing.
    if (len < 1) return TRUE;
    if (xdrs == nullptr || addr == nullptr || *addr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // Clearing the whole array first means that a failed decode leaves an empty string, and that a
    // short text is followed by zeros up to the end.
    if (xdrs->x_op == XDR_DECODE) memset(*addr, 0, (size_t)len + 1);
    /* An encoder sends at most len characters even of an array that lost
     * its terminator. */
    std::vector<char> tmp((size_t)len + 1, '\0');
    if (xdrs->x_op == XDR_ENCODE) memcpy(tmp.data(), *addr, strnlen(*addr, (size_t)len));
    char *p = tmp.data();
    if (!tq_xdrString(xdrs, &p, (u_int)len)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_CHAR_ARRAY", "xdr_string");
        return FALSE;
    }
    // At most len characters are copied, so the last byte keeps the zero set above and the result
    // is terminated.
    if (xdrs->x_op == XDR_DECODE) memcpy(*addr, tmp.data(), strnlen(tmp.data(), (size_t)len));
    return TRUE;
}

bool_t xdr_OPAQUEDATA_(XDR *xdrs, opaqueData *od) {
    if (xdrs == nullptr || od == nullptr) return FALSE;
    // The bytes are released and the size goes to 0 with them, so releasing the same object again
    // finds nothing to free.
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(od->data);
        od->size = 0;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &od->size)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        od->data = nullptr;
        // A zero or negative count from the peer is stored as 0 with no data, and nothing follows
        // it in the stream. The encoder matches this: for a size below 1 it sends the count word
        // alone.
        if (od->size < 1) {
            od->size = 0;
            return TRUE;
        }
        od->data = (char *)tq_xdrAlloc(xdrs, od->size, 1, TQ_XDR_MAX_BYTES, 1, 0);
        if (od->data == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "calloc");
            od->size = 0;
            return FALSE;
        }
    } else if (od->size < 1) {
        return TRUE;
    } else if (od->data == nullptr) {
        // A positive size without data cannot be sent. The count word is already in the stream by
        // now, so the caller has to drop the whole encode.
        return FALSE;
    }
    if (!tq_xdrOpaque(xdrs, od->data, (u_int)od->size)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "xdr_opaque");
        if (xdrs->x_op == XDR_DECODE) FREEUP(od->data);
        od->size = 0;
        return FALSE;
    }
    return TRUE;
}

int xdrsize_OPAQUEDATA_(opaqueData *od) {
    if (od == nullptr) return 8;
    // This is an upper bound, not the exact length: 5 bytes are announced as 8 + 20 = 28, while a
    // count word and the padded bytes take 4 + 8 = 12. As a struct field the value carries this
    // length in front, so the receiver can step over the unused rest.
    return 8 + (od->size > 0 ? 4 * od->size : 0);
}

cJSON *xdr_prim2json_int(void *v) {
    return v != nullptr ? cJSON_CreateNumber(*(int *)v) : nullptr;
}
cJSON *xdr_prim2json_long(void *v) {
    // JSON numbers are doubles in cJSON, so integers beyond 2^53 may be rounded here.
    return v != nullptr ? cJSON_CreateNumber((double)*(int64_t *)v) : nullptr;
}
cJSON *xdr_prim2json_time(void *v) {
    return v != nullptr ? cJSON_CreateNumber((double)*(time_t *)v) : nullptr;
}
cJSON *xdr_prim2json_float(void *v) {
    return v != nullptr ? cJSON_CreateNumber(*(float *)v) : nullptr;
}
cJSON *xdr_prim2json_double(void *v) {
    return v != nullptr ? cJSON_CreateNumber(*(double *)v) : nullptr;
}
cJSON *xdr_prim2json_string(void *v) {
    // The field holds a char pointer, so v points to a pointer. An absent string yields no item,
    // and the walk then leaves the field out instead of writing a null.
    if (v == nullptr || *(char **)v == nullptr) return nullptr;
    return cJSON_CreateString(*(char **)v);
}

namespace {

/* Most metadata entries, fields of one entry and records we accept. */
constexpr int MAX_META = 4096;
constexpr int MAX_FIELDS = 4096;
constexpr int MAX_RECORDS = 1 << 20;

// A type of 0 or more is not a kind but the fieldId of the int field that holds the element count.
// In the KVPair table the array row has type 0, which is the id of numKVP.
bool isArray(const xdr_structinfo_t *f) {
    return f->type >= 0;
}
bool isLink(const xdr_structinfo_t *f) {
    return f->type == FIELDTYPE_PTR || f->type >= 0;
}
// The offset of the end row is the size of the structure. It serves as the stride between array
// elements and as the byte count for allocating and clearing, so each table needs its end row with
// the right size.
long structSize(const xdr_structinfo_t *info) {
    const xdr_structinfo_t *f = info;
    while (f->type != FIELDTYPE_END)
        f++;
    return f->offset;
}
// Looks up by id, not by position, because the peer may list its fields in another order or have
// others. The first row with the id wins, and an id the table lacks gives nullptr.
const xdr_structinfo_t *findField(const xdr_structinfo_t *info, int fieldId) {
    for (const xdr_structinfo_t *f = info; f->type != FIELDTYPE_END; f++)
        if (f->fieldId == fieldId) return f;
    return nullptr;
}
int roundUp4(int n) {
    return (n + 3) & ~3;
}

/* The announced wire size of a value of a primitive. */
int primWireSize(const xdr_primitive_t *p) {
    // The string test has to come first: a string also has a size function and would otherwise be
    // announced as XDRSIZE_VARIABLE, which puts a length word in front of the value. Character
    // arrays have no size function and are told by their size constant.
    if (p == &xdr_prim_string) return XDRSIZE_STRING;
    if (p->xdrsize_val == XDRSIZE_CHAR_ARRAY) return XDRSIZE_CHAR_ARRAY;
    if (p->xdrsize_func != nullptr) return XDRSIZE_VARIABLE;
    return p->xdrsize_val;
}

/* Bytes one value of a primitive takes in a record's contents. */
int primContentsSize(const xdr_primitive_t *p, void *v) {
    switch (primWireSize(p)) {
    case XDRSIZE_STRING: return xdrsize_STRING_((char **)v);
    // The full capacity is announced whatever the text holds: for the 64-character array 4 + 64 =
    // 68 bytes, even when it is empty. The terminator is not counted, hence size - 1.
    case XDRSIZE_CHAR_ARRAY: return 4 + roundUp4(p->size - 1); /* length word and the characters */
    case XDRSIZE_VARIABLE: return p->xdrsize_func(v);
    default: return p->xdrsize_val;
    }
}

/* One table or primitive of the metadata. */
struct Meta {
    // A local entry has exactly one of the two pointers set. In the decoder's map both stay null
    // for a peer entry that no local field claimed, and records of such an entry are skipped.
    const xdr_structinfo_t *info;
    const xdr_primitive_t *prim;
};

struct LocalMeta {
    // The position in entries is the metadata id on the wire, and ids maps the address of a table
    // or primitive back to it. Both containers draw on the given memory resource so that
    // freeComplex can build them without the heap.
    std::pmr::vector<Meta> entries;
    std::pmr::unordered_map<const void *, int> ids;

    explicit LocalMeta(std::pmr::memory_resource *mem = std::pmr::get_default_resource())
        : entries(mem), ids(mem) {}

    int idOf(const void *key) const {
        auto it = ids.find(key);
        return it == ids.end() ? -1 : it->second;
    }
    // The root table gets id 0, which the decoder relies on when it ties peer entry 0 to its own
    // root table. It is registered before the walk, so a table that refers back to the root does
    // not add it again.
    bool createMetadata(const xdr_structinfo_t *info) {
        entries.push_back({info, nullptr});
        ids[info] = 0;
        return collectStructForMetadata(info);
    }
    bool collectStructForMetadata(const xdr_structinfo_t *info) {
        for (const xdr_structinfo_t *f = info; f->type != FIELDTYPE_END; f++) {
            if (f->type == FIELDTYPE_ELEM) {
                // A value field needs a primitive, as its codec is called directly. Failing here,
                // before anything is sent or released, lets the later walks use the pointer
                // unchecked.
                if (f->primitive == nullptr) {
                    tq_syslog(LOG_DEBUG,
                              "%s: field <%s> of type FIELDTYPE_ELEM must reference a primitive, and not "
                              "reference STRUCTINFO",
                              "createMetadata", f->name != nullptr ? f->name : "");
                    return false;
                }
                continue;
            }
            if (!isLink(f)) return false;
            const void *key =
                f->structinfo != nullptr ? (const void *)f->structinfo : (const void *)f->primitive;
            if (key == nullptr) return false;
            // A target already numbered is not entered again, and the id is set before the
            // descent, so tables that refer to themselves or each other end the recursion.
            // Starting from _structinfo_clsDockerImgs the ids are 0 for the root, 1 for the string
            // primitive of hosts, 2 for DockerImgInfo, 3 for DockerImgVer and 4 for the int
            // primitive of hostBitMap.
            if (ids.count(key)) continue;
            ids[key] = (int)entries.size();
            entries.push_back({f->structinfo, f->structinfo != nullptr ? nullptr : f->primitive});
            if (f->structinfo != nullptr && !collectStructForMetadata(f->structinfo)) return false;
        }
        return true;
    }
    // Gives 0 for a primitive. The receiver depends on that: an entry without fields is taken for
    // a primitive, one with fields for a table.
    int fieldCount(int id) const {
        int n = 0;
        if (entries[id].info != nullptr)
            for (const xdr_structinfo_t *f = entries[id].info; f->type != FIELDTYPE_END; f++)
                n++;
        return n;
    }
};

/* One block of memory to send (or release). */
struct Rec {
    // data points into the caller's memory. count is negative when the number of elements could
    // not be determined or was negative in the record; sizing and encoding fail on such a block,
    // while a release treats it as having no elements.
    void *data;
    int meta;
    int count;
};

struct Records {
    std::pmr::vector<Rec> recs;
    std::pmr::unordered_map<void *, int> byAddr;

    explicit Records(std::pmr::memory_resource *mem = std::pmr::get_default_resource())
        : recs(mem), byAddr(mem) {}

    /* Element count of the array field f in the element at base, or -1. */
    static int arrayCount(const xdr_structinfo_t *info, const xdr_structinfo_t *f, const char *base) {
        // The count must be a plain int field of the same structure. Anything else gives -1, and a
        // negative number stored in the field is passed on as it is.
        const xdr_structinfo_t *c = findField(info, f->type);
        if (c == nullptr || c->type != FIELDTYPE_ELEM || c->primitive != &xdr_prim_int) return -1;
        return *(const int *)(base + c->offset);
    }

    /* Collects the root and every block reachable from it. */
    void collectComplex2(void *root, const LocalMeta &meta) {
        recs.push_back({root, 0, 1});
        byAddr[root] = 0;
        // The list is also the work queue: blocks found here are appended and visited later by the
        // same loop. Appending may move the vector, so records are reached by index and not
        // through a reference held across a push_back.
        for (size_t r = 0; r < recs.size(); r++) {
            const Meta &m = meta.entries[recs[r].meta];
            if (m.info == nullptr) continue;
            long size = structSize(m.info);
            for (int e = 0; e < recs[r].count; e++) {
                char *base = (char *)recs[r].data + e * size;
                for (const xdr_structinfo_t *f = m.info; f->type != FIELDTYPE_END; f++) {
                    if (!isLink(f)) continue;
                    void *target = *(void **)(base + f->offset);
                    if (target == nullptr) continue;
                    int count = isArray(f) ? arrayCount(m.info, f, base) : 1;
                    auto it = byAddr.find(target);
                    if (it != byAddr.end()) {
                        // The block was reached before, through a shared pointer or a cycle, so it
                        // is not listed twice. It keeps the largest count of the fields that refer
                        // to it: counts 2 and 5 give 5. One unusable count makes it -1 for good,
                        // whatever comes later.
                        Rec &old = recs[it->second];
                        if (count < 0 || old.count < 0)
                            old.count = -1;
                        else if (count > old.count)
                            old.count = count;
                        continue;
                    }
                    const void *key =
                        f->structinfo != nullptr ? (const void *)f->structinfo : (const void *)f->primitive;
                    // The record's index doubles as its id on the wire, so it has to be taken
                    // before the push_back that creates the record.
                    byAddr[target] = (int)recs.size();
                    recs.push_back({target, meta.idOf(key), count});
                }
            }
        }
    }
};

long xdrsize_recordContents(const Rec &r, const LocalMeta &meta) {
    const Meta &m = meta.entries[r.meta];
    // Passed up as an error: the encoder gives up and the size estimate becomes -1.
    if (r.count < 0) return -1;
    long n = 0;
    if (m.info == nullptr) {
        for (int e = 0; e < r.count; e++)
            n += primContentsSize(m.prim, (char *)r.data + (long)e * m.prim->size);
        return n;
    }
    long size = structSize(m.info);
    for (int e = 0; e < r.count; e++) {
        char *base = (char *)r.data + e * size;
        for (const xdr_structinfo_t *f = m.info; f->type != FIELDTYPE_END; f++) {
            if (isLink(f)) {
                // A link takes one word, the id of the record it points to, whatever the size of
                // the target, which is counted in its own record.
                n += 4;
                continue;
            }
            int s = primWireSize(f->primitive);
            // Values of variable size have a length word in front, hence the extra 4. Strings and
            // character arrays do not get one. These sums must agree with what encodeValue writes,
            // or the record outgrows its announced size.
            n += primContentsSize(f->primitive, base + f->offset) + (s == XDRSIZE_VARIABLE ? 4 : 0);
        }
    }
    return n;
}

/* Moves forward to pos: an encoder fills the gap with zero bytes. */
bool moveTo(XDR *xdrs, u_int pos) {
    u_int at = xdr_getpos(xdrs);
    // Being past pos already means that a codec wrote or read more than was announced. Going back
    // would overwrite or reread data, so the step fails.
    if (pos < at) return false;
    if (xdrs->x_op != XDR_ENCODE) return xdr_setpos(xdrs, pos) != 0;
    static const char zeros[64] = {0};
    while (at < pos) {
        // The gap is filled in pieces of at most 64 bytes: 100 bytes go out as 64 and then 36.
        u_int n = pos - at < sizeof zeros ? pos - at : (u_int)sizeof zeros;
        if (!XDR_PUTBYTES(xdrs, zeros, n)) return false;
        at += n;
    }
    return true;
}

bool putInts(XDR *xdrs, std::initializer_list<int> v) {
    for (int i : v)
        if (!tq_xdrInt(xdrs, &i)) return false;
    return true;
}

bool encodeValue(XDR *xdrs, const xdr_primitive_t *p, void *v) {
    int s = primWireSize(p);
    u_int start = xdr_getpos(xdrs);
    // The wire form is a length word, the value, then zeros up to the announced length. Opaque
    // data of 5 bytes announces 28, writes 12 and is followed by 16 zeros, so a receiver that does
    // not know the field can still jump over it.
    if (s == XDRSIZE_VARIABLE) {
        int len = p->xdrsize_func(v);
        if (!tq_xdrInt(xdrs, &len) || !p->xdrfunc(xdrs, v)) return false;
        return moveTo(xdrs, start + 4 + (u_int)len);
    }
    if (!p->xdrfunc(xdrs, v)) return false;
    // The negative sizes left here are strings and character arrays, which carry their own length
    // and get no padding. A fixed value is filled up to its slot, as a 4-byte float is to 8.
    return s < 0 || moveTo(xdrs, start + (u_int)s);
}

bool xdr_recordContents(XDR *xdrs, const Rec &r, const LocalMeta &meta, const Records &all) {
    const Meta &m = meta.entries[r.meta];
    if (m.info == nullptr) {
        // Elements of a primitive block follow each other without a slot or a length word each.
        // Three floats announce 24 bytes but write 12, and the caller adds the other 12 as zeros
        // after the last one. decodeContents reads them back in the same packed way.
        for (int e = 0; e < r.count; e++)
            if (!m.prim->xdrfunc(xdrs, (char *)r.data + (long)e * m.prim->size)) return false;
        return true;
    }
    long size = structSize(m.info);
    for (int e = 0; e < r.count; e++) {
        char *base = (char *)r.data + e * size;
        for (const xdr_structinfo_t *f = m.info; f->type != FIELDTYPE_END; f++) {
            if (isLink(f)) {
                void *target = *(void **)(base + f->offset);
                // A null pointer travels as -1, which cannot clash with a record id because those
                // start at 0.
                int id = -1;
                if (target != nullptr) {
                    auto it = all.byAddr.find(target);
                    // A target that the walk did not list has no id to send, so the record fails
                    // instead of carrying a dangling link.
                    if (it == all.byAddr.end()) return false;
                    id = it->second;
                }
                if (!tq_xdrInt(xdrs, &id)) return false;
                continue;
            }
            if (!encodeValue(xdrs, f->primitive, base + f->offset)) return false;
        }
    }
    return true;
}

bool encodeComplex(XDR *xdrs, void *root, const xdr_structinfo_t *info) {
    LocalMeta meta;
    if (!meta.createMetadata(info)) {
        tq_syslog(LOG_WARNING, "%s: %s() failed.", "xdr_complex3", "createMetadata");
        return false;
    }
    // The metadata goes first, as the receiver needs it to read the records: the number of
    // entries, then for each its id and field count, then three words per field. A primitive is
    // just its id and a count of 0.
    int n = (int)meta.entries.size();
    if (!tq_xdrInt(xdrs, &n)) return false;
    for (int id = 0; id < n; id++) {
        int nf = meta.fieldCount(id);
        if (!putInts(xdrs, {id, nf})) return false;
        if (meta.entries[id].info == nullptr) continue;
        for (const xdr_structinfo_t *f = meta.entries[id].info; f->type != FIELDTYPE_END; f++) {
            // Defaults for the two kinds of field: a link is one 4-byte word with the id of its
            // target's entry as child, while a value has its own wire size and the child -1. The
            // receiver tells links from values by the child alone.
            int size = 4, child = -1;
            if (isLink(f))
                child = meta.idOf(f->structinfo != nullptr ? (const void *)f->structinfo
                                                           : (const void *)f->primitive);
            else
                size = primWireSize(f->primitive);
            if (!putInts(xdrs, {f->fieldId, size, child})) return false;
        }
    }
    Records all;
    // All blocks are collected before the first one is written, because a link may point to a
    // record that comes later and needs its id already.
    all.collectComplex2(root, meta);
    for (size_t r = 0; r < all.recs.size(); r++) {
        long size = xdrsize_recordContents(all.recs[r], meta);
        // Contents of no bytes are refused, which is what a non-null array with a count of 0
        // produces. Callers that keep such an array must send it as an absent one, as xdr_KVPair
        // does.
        if (size < 1 || size > INT32_MAX) return false;
        // Each record starts with its id, metadata id, element count and content size. The size
        // lets the receiver pass over a record without understanding it.
        if (!putInts(xdrs, {(int)r, all.recs[r].meta, all.recs[r].count, (int)size})) return false;
        u_int start = xdr_getpos(xdrs);
        if (!xdr_recordContents(xdrs, all.recs[r], meta, all) || !moveTo(xdrs, start + (u_int)size))
            return false;
    }
    return putInts(xdrs, {-1, -1, -1, -1});
}

/* ---- Releasing ---- */

XDR *freeStream() {
    static char dummy[4];
    static XDR x;
    // The stream exists for its x_op, which steers a codec into its release branch. It is set up
    // anew on each call.
    tq_xdrMemCreate(&x, dummy, sizeof dummy, XDR_FREE);
    return &x;
}

/* Releases what the values of one block own (strings, opaque bytes). */
void releaseContents(void *data, int count, const Meta &m) {
    // Linked blocks are not followed, since they are records of their own and the callers handle
    // each one separately. The values must be valid or zeroed, as the codecs free the pointers
    // they find in them.
    XDR *fx = freeStream();
    if (m.info == nullptr) {
        for (int e = 0; e < count; e++)
            m.prim->xdrfunc(fx, (char *)data + (long)e * m.prim->size);
        return;
    }
    long size = structSize(m.info);
    for (int e = 0; e < count; e++)
        for (const xdr_structinfo_t *f = m.info; f->type != FIELDTYPE_END; f++)
            if (f->type == FIELDTYPE_ELEM && f->primitive != nullptr)
                f->primitive->xdrfunc(fx, (char *)data + e * size + f->offset);
}

bool freeWith(void *root, const xdr_structinfo_t *info, std::pmr::memory_resource *mem) {
    LocalMeta meta(mem);
    if (!meta.createMetadata(info)) return false;
    Records all(mem);
    // The complete list is built before the first release. Releasing clears and frees the very
    // blocks whose pointers the walk follows, and listing each address once keeps a shared block
    // from being freed twice.
    all.collectComplex2(root, meta);
    for (size_t r = 0; r < all.recs.size(); r++) {
        const Rec &rec = all.recs[r];
        const Meta &m = meta.entries[rec.meta];
        int count = rec.count < 0 ? 0 : rec.count;
        releaseContents(rec.data, count, m);
        // The root's storage is the caller's. Its values are released above and it is zeroed at
        // the end, but it is not freed.
        if (r == 0) continue;
        /* Zeroed before it goes back, so that a stale pointer into a
         * released block reads no old pointers or texts. */
        long elem = m.info != nullptr ? structSize(m.info) : m.prim->size;
        memset(rec.data, 0, (size_t)count * (size_t)elem);
        free(rec.data);
    }
    memset(root, 0, (size_t)structSize(info));
    return true;
}

/* Releasing must not fail for want of memory, or a whole decoded record
 * leaks: when the heap cannot hold the walk's tables, they are built in
 * a reserve of static storage instead (one release at a time).  Nothing
 * is released before the tables are complete, so the second attempt
 * starts from the untouched record. */
bool freeComplex(void *root, const xdr_structinfo_t *info) {
    try {
        return freeWith(root, info, std::pmr::get_default_resource());
    } catch (const std::bad_alloc &) {
    }
    static std::mutex reserveLock;
    alignas(std::max_align_t) static char reserve[1 << 20];
    std::lock_guard<std::mutex> hold(reserveLock);
    // The null resource behind the reserve makes a walk that outgrows the 1 MiB throw
    // std::bad_alloc instead of turning to the heap. The lock is declared first and so outlives
    // the tables, which means no other release can use the reserve while they are in it.
    std::pmr::monotonic_buffer_resource mem(reserve, sizeof reserve, std::pmr::null_memory_resource());
    return freeWith(root, info, &mem);
}

/* ---- Decoding ---- */

struct PeerMeta {
    // Three parallel lists in the order in which the peer sends its fields: index k is the same
    // field in each. They are empty for a primitive.
    std::vector<int> fieldIds, sizes, children;
};

struct Decoded {
    int meta;  /* peer metadata id */
    int count; /* elements */
    void *data;
};

bool readMeta(XDR *xdrs, std::vector<PeerMeta> &pm) {
    int n = 0;
    if (!tq_xdrInt(xdrs, &n) || n < 1 || n > MAX_META) return false;
    long left = tq_xdrRemaining(xdrs);
    // An entry takes at least two words, so n entries need 8 * n bytes. Checking this before the
    // resize keeps a small message from claiming thousands of entries. When the stream cannot tell
    // what is left, the fixed caps alone apply.
    if (left >= 0 && (long)n * 8 > left) return false;
    pm.resize((size_t)n);
    for (int i = 0; i < n; i++) {
        int id = 0, nf = 0;
        if (!tq_xdrInt(xdrs, &id) || !tq_xdrInt(xdrs, &nf)) return false;
        // Entries must arrive as 0, 1, 2 and so on, because links and records refer to them by
        // position in pm.
        if (id != i || nf < 0 || nf > MAX_FIELDS) return false;
        left = tq_xdrRemaining(xdrs);
        if (left >= 0 && (long)nf * 12 > left) return false;
        PeerMeta &e = pm[(size_t)i];
        e.fieldIds.resize((size_t)nf);
        e.sizes.resize((size_t)nf);
        e.children.resize((size_t)nf);
        for (int k = 0; k < nf; k++)
            if (!tq_xdrInt(xdrs, &e.fieldIds[(size_t)k]) || !tq_xdrInt(xdrs, &e.sizes[(size_t)k]) ||
                !tq_xdrInt(xdrs, &e.children[(size_t)k]))
                return false;
    }
    for (const PeerMeta &e : pm)
        for (size_t k = 0; k < e.sizes.size(); k++) {
            // The special sizes are negative with XDRSIZE_CHAR_ARRAY as the lowest, so anything
            // below it has no meaning. The child must be -1 or a valid index, as later steps index
            // pm and map with it unchecked.
            if (e.sizes[k] < XDRSIZE_CHAR_ARRAY) return false;
            if (e.children[k] < -1 || e.children[k] >= n) return false;
        }
    return true;
}

/* Maps peer entries to local tables and primitives through the fields that
 * both sides know. */
bool mapMetadataToStruct(const std::vector<PeerMeta> &pm, int id, const xdr_structinfo_t *info,
                         std::vector<Meta> &map) {
    const PeerMeta &e = pm[(size_t)id];
    for (const xdr_structinfo_t *f = info; f->type != FIELDTYPE_END; f++) {
        if (!isLink(f)) continue;
        for (size_t k = 0; k < e.fieldIds.size(); k++) {
            // Fields are paired by id. A peer field counts as a link when it names a child entry
            // and takes one word, so an id that is a link here but a value there is not mapped.
            if (e.fieldIds[k] != f->fieldId || e.children[k] < 0 || e.sizes[k] != 4) continue;
            Meta want = {f->structinfo, f->structinfo != nullptr ? nullptr : f->primitive};
            Meta &got = map[(size_t)e.children[k]];
            /* A peer table always has fields (an empty one cannot be sent),
             * a primitive none; a field whose target is of the other kind,
             * or already taken by another local target, is left unknown. */
            bool peerIsStruct = !pm[(size_t)e.children[k]].fieldIds.empty();
            if (got.info != nullptr || got.prim != nullptr || peerIsStruct != (want.info != nullptr))
                continue;
            // The claim is entered before the descent. A table that refers back to itself then
            // finds its entry taken, which ends the recursion, and each entry is claimed at most
            // once.
            got = want;
            if (want.info != nullptr && !mapMetadataToStruct(pm, e.children[k], want.info, map)) return false;
        }
    }
    return true;
}

bool skipString(XDR *xdrs) {
    // A string's length is not announced in the metadata, so it is decoded into a temporary and
    // thrown away to move the position past it.
    char *s = nullptr;
    bool ok = xdr_STRING_(xdrs, &s) != 0;
    free(s);
    return ok;
}

bool skipXdrString(XDR *xdrs) {
    char *s = nullptr;
    bool ok = xdr_var_string(xdrs, &s) != 0;
    free(s);
    return ok;
}

/* Reads past one peer field the receiver does not take. */
bool skipField(XDR *xdrs, int size) {
    u_int start = xdr_getpos(xdrs);
    switch (size) {
    case XDRSIZE_STRING: return skipString(xdrs);
    case XDRSIZE_CHAR_ARRAY: return skipXdrString(xdrs);
    case XDRSIZE_VARIABLE: {
        // The announced length excludes its own word, so the next field begins at start + 4 + len.
        int len = 0;
        if (!tq_xdrInt(xdrs, &len) || len < 0) return false;
        return xdr_setpos(xdrs, start + 4 + (u_int)len) != 0;
    }
    default: return xdr_setpos(xdrs, start + (u_int)size) != 0;
    }
}

struct Decoder {
    XDR *xdrs;
    const std::vector<PeerMeta> &pm;
    const std::vector<Meta> &map;
    // recs maps the peer's record ids to the blocks made for them, and counts gives the elements
    // of a block by its address. The second is needed because the final check in decodeElement has
    // just the pointer stored in the record.
    std::map<int, Decoded> recs;
    std::unordered_map<void *, int> counts; /* elements of each decoded block */

    bool decodeValue(const xdr_primitive_t *p, int size, void *v) {
        /* Two rows may name the same member; the later value replaces the
         * earlier one. */
        p->xdrfunc(freeStream(), v);
        u_int start = xdr_getpos(xdrs);
        if (size == XDRSIZE_VARIABLE) {
            int len = 0;
            if (!tq_xdrInt(xdrs, &len) || len < 0) return false;
            long left = tq_xdrRemaining(xdrs);
            if (left >= 0 && len > left) return false;
            // A codec may read less than announced but not more. With 28 bytes announced for
            // opaque data of 5, it uses 12 and the next line skips the other 16. Reading past the
            // length would take bytes of the next field.
            if (!p->xdrfunc(xdrs, v) || xdr_getpos(xdrs) > start + 4 + (u_int)len) return false;
            return xdr_setpos(xdrs, start + 4 + (u_int)len) != 0;
        }
        if (!p->xdrfunc(xdrs, v)) return false;
        // Strings and character arrays come with their own length, so there is no announced end to
        // check or move to.
        if (size < 0) return true;
        if (xdr_getpos(xdrs) > start + (u_int)size) return false;
        return xdr_setpos(xdrs, start + (u_int)size) != 0;
    }

    bool decodeElement(const PeerMeta &e, const xdr_structinfo_t *info, char *base) {
        // The loop follows the peer's field list because that is the order on the wire. Each field
        // has to be consumed, wanted or not, for the next one to start in the right place.
        for (size_t k = 0; k < e.fieldIds.size(); k++) {
            const xdr_structinfo_t *f = findField(info, e.fieldIds[k]);
            int size = e.sizes[k], child = e.children[k];
            if (child >= 0) {
                if (size != 4) return false;
                int rid = 0;
                if (!tq_xdrInt(xdrs, &rid)) return false;
                if (f == nullptr || !isLink(f)) continue;
                const Meta &m = map[(size_t)child];
                // The id word is already consumed, so a link this side cannot use is simply
                // dropped and the pointer stays null. The test compares what the peer entry was
                // mapped to with what the field expects, which keeps a pointer from being set to a
                // block of another layout.
                if (m.info != f->structinfo || (f->structinfo == nullptr && m.prim != f->primitive)) continue;
                void *target = nullptr;
                if (rid != -1) {
                    auto it = recs.find(rid);
                    /* A record of another table than the field's would be
                     * read as the wrong type. */
                    if (it == recs.end() || it->second.meta != child || it->second.data == nullptr)
                        return false;
                    target = it->second.data;
                }
                *(void **)(base + f->offset) = target;
                continue;
            }
            // A value is taken when both sides agree on its wire size. Otherwise the peer's size
            // says how to step over it, and the member keeps its zero.
            if (f == nullptr || f->type != FIELDTYPE_ELEM || primWireSize(f->primitive) != size) {
                if (!skipField(xdrs, size)) return false;
                continue;
            }
            if (!decodeValue(f->primitive, size, base + f->offset)) return false;
        }
        /* Every array must hold at least as many elements as its count
         * says; an array that did not travel counts none. */
        for (const xdr_structinfo_t *f = info; f->type != FIELDTYPE_END; f++) {
            if (!isArray(f)) continue;
            // This runs after all fields are read, because the peer decides whether the count or
            // the pointer comes first.
            const xdr_structinfo_t *c = findField(info, f->type);
            if (c == nullptr || c->type != FIELDTYPE_ELEM || c->primitive != &xdr_prim_int) continue;
            int *count = (int *)(base + c->offset);
            void *target = *(void **)(base + f->offset);
            if (target == nullptr) {
                *count = 0;
                continue;
            }
            auto it = counts.find(target);
            int have = it != counts.end() ? it->second : 0;
            // A count of 5 for a block that came with 3 elements would let the caller read past
            // its end, so the whole record fails. A smaller count is accepted, and decodeComplex
            // empties the surplus elements.
            if (*count < 0 || *count > have) return false;
        }
        return true;
    }

    bool decodeContents(const Decoded &d) {
        // Records of unknown entries are not stored in recs, so the mapped entry has a table or a
        // primitive here.
        const Meta &m = map[(size_t)d.meta];
        if (m.info == nullptr) {
            for (int e = 0; e < d.count; e++)
                if (!m.prim->xdrfunc(xdrs, (char *)d.data + (long)e * m.prim->size)) return false;
            return true;
        }
        long size = structSize(m.info);
        for (int e = 0; e < d.count; e++)
            if (!decodeElement(pm[(size_t)d.meta], m.info, (char *)d.data + e * size)) return false;
        return true;
    }

    void releaseAll(void *root) {
        // Works on half-decoded blocks because they were zeroed when allocated, so a value not yet
        // read holds no pointer. Clearing data makes a second call harmless, and the root is
        // emptied but not freed.
        for (auto &r : recs) {
            if (r.second.data == nullptr) continue;
            releaseContents(r.second.data, r.second.count, map[(size_t)r.second.meta]);
            if (r.second.data != root) free(r.second.data);
            r.second.data = nullptr;
        }
    }
};

bool decodeComplex(XDR *xdrs, void *root, const xdr_structinfo_t *info) {
    // The root is cleared without releasing what it held, so the caller must not pass a record
    // that still owns memory. The zeros are also needed by decodeValue, which releases the old
    // value of a field before reading it.
    memset(root, 0, (size_t)structSize(info));
    std::vector<PeerMeta> pm;
    if (!readMeta(xdrs, pm)) return false;
    std::vector<Meta> map(pm.size(), Meta{nullptr, nullptr});
    // The peer's entry 0 is its root table by construction of the encoder, so the mapping starts
    // there and reaches the others through the links.
    map[0] = {info, nullptr};
    if (!mapMetadataToStruct(pm, 0, info, map)) return false;

    Decoder dec{xdrs, pm, map, {}, {}};
    /* Memory that runs out half-way leaves nothing decoded behind. */
    struct ReleaseOnThrow {
        Decoder &dec;
        void *root;
        // Remembers how many exceptions were in flight on entry. A higher number in the destructor
        // means that this scope is being left by a new one, while on a normal return the
        // destructor does nothing.
        int pending = std::uncaught_exceptions();
        ~ReleaseOnThrow() {
            if (std::uncaught_exceptions() > pending) dec.releaseAll(root);
        }
    } releaseOnThrow{dec, root};
    u_int first = xdr_getpos(xdrs);
    bool ok = true;
    // The first pass reads the record headers and allocates the blocks, and skips the contents.
    // Links may point forward or form cycles, so each block needs its address before any link is
    // resolved.
    for (int n = 0; ok; n++) {
        int head[4];
        for (int &h : head)
            if (!tq_xdrInt(xdrs, &h)) ok = false;
        if (!ok || head[0] == -1) break;
        int rid = head[0], mid = head[1], count = head[2], size = head[3];
        long left = tq_xdrRemaining(xdrs);
        // Each header must name a valid entry, fit in the bytes left and not reuse the id of a
        // stored record. A duplicate would replace the entry of a block that then nobody frees.
        if (n >= MAX_RECORDS || rid < 0 || mid < 0 || mid >= (int)pm.size() || size < 0 ||
            (left >= 0 && size > left) || dec.recs.count(rid)) {
            ok = false;
            break;
        }
        u_int start = xdr_getpos(xdrs);
        const Meta &m = map[(size_t)mid];
        if (m.info != nullptr || m.prim != nullptr) {
            /* Every element takes at least one word on the wire. */
            if (count < 1 || (long)count * 4 > size || (rid == 0 && (mid != 0 || count != 1))) {
                ok = false;
                break;
            }
            /* The entry is made before its block, so that a block is never
             * held by nothing that releases it. */
            Decoded &d = dec.recs[rid];
            d = {mid, count, root};
            if (rid != 0) {
                long elem = m.info != nullptr ? structSize(m.info) : m.prim->size;
                // No stream is passed, since the count was checked against the record's size just
                // above. What remains is the cap on the count and zeroed storage, which later
                // releases depend on.
                d.data = tq_xdrAlloc(nullptr, count, 0, TQ_XDR_MAX_COUNT, (size_t)elem, 0);
                if (d.data == nullptr) {
                    ok = false;
                    break;
                }
            }
            dec.counts[d.data] = count;
        }
        ok = xdr_setpos(xdrs, start + (u_int)size) != 0;
    }
    u_int end = xdr_getpos(xdrs);
    // The second pass needs to go back to the first record header. A pull stream keeps a limited
    // stretch behind its position, so this step can fail for a large body, and the record fails
    // with it.
    if (ok) ok = xdr_setpos(xdrs, first) != 0;
    // The same headers are read again, now with all blocks in place. They passed the checks in the
    // first pass, so just the end mark is tested.
    while (ok) {
        int head[4];
        for (int &h : head)
            if (!tq_xdrInt(xdrs, &h)) ok = false;
        if (!ok || head[0] == -1) break;
        u_int start = xdr_getpos(xdrs);
        auto it = dec.recs.find(head[0]);
        if (it != dec.recs.end() && !dec.decodeContents(it->second)) ok = false;
        // Contents must stay within the announced size. The jump that follows skips padding, and
        // the whole contents of a record that was not stored.
        if (ok && xdr_getpos(xdrs) > start + (u_int)head[3]) ok = false;
        if (ok) ok = xdr_setpos(xdrs, start + (u_int)head[3]) != 0;
    }
    if (!ok) {
        // A failed decode hands nothing over: all blocks are freed and the root is zeroed, so the
        // caller has nothing to release.
        dec.releaseAll(root);
        memset(root, 0, (size_t)structSize(info));
        return false;
    }
    /* Blocks that no field the receiver knows points at are not the
     * caller's to free; release them here. */
    LocalMeta meta;
    Records reach;
    // Walks the finished record with the local tables, as a later xdrfree_complex will. What this
    // walk finds is exactly what the caller can release.
    if (meta.createMetadata(info)) reach.collectComplex2(root, meta);
    for (auto &r : dec.recs) {
        const Meta &m = map[(size_t)r.second.meta];
        auto it = reach.byAddr.find(r.second.data);
        if (r.second.data == root) continue;
        if (it == reach.byAddr.end()) {
            // Since the release follows no links, the order in which unreachable blocks are freed
            // does not matter, even when they point to each other.
            releaseContents(r.second.data, r.second.count, m);
            free(r.second.data);
            continue;
        }
        /* Elements past every count that refers to the block are not
         * reached by a release either: empty them now. */
        int live = reach.recs[(size_t)it->second].count;
        if (live < 0) live = 0;
        // A release empties as many elements as the largest count referring to the block. With 5
        // elements decoded and a count of 3, the strings in elements 3 and 4 would leak, so they
        // are released here and the tail is zeroed.
        if (live >= r.second.count) continue;
        long elem = m.info != nullptr ? structSize(m.info) : m.prim->size;
        char *tail = (char *)r.second.data + (long)live * elem;
        releaseContents(tail, r.second.count - live, m);
        memset(tail, 0, (size_t)(r.second.count - live) * (size_t)elem);
    }
    return xdr_setpos(xdrs, end) != 0;
}

/* ---- JSON ---- */

struct JsonWalk {
    // Addresses of blocks already visited. A shared block appears at the first place that refers
    // to it and is left out elsewhere, and cycles come to an end.
    std::unordered_set<const void *> seen;

    cJSON *structItem(char *base, const xdr_structinfo_t *info) {
        // The object is created with the first item that has something to show. A structure
        // without any gives nullptr, and its parent leaves the field out.
        cJSON *obj = nullptr;
        for (const xdr_structinfo_t *f = info; f->type != FIELDTYPE_END; f++) {
            cJSON *item = nullptr;
            char *at = base + f->offset;
            if (f->type == FIELDTYPE_ELEM) {
                if (f->primitive->json_func != nullptr) item = f->primitive->json_func(at);
            } else {
                void *target = *(void **)at;
                if (target == nullptr || seen.count(target)) continue;
                seen.insert(target);
                if (f->type == FIELDTYPE_PTR)
                    item = f->structinfo != nullptr
                               ? structItem((char *)target, f->structinfo)
                               : (f->primitive->json_func != nullptr ? f->primitive->json_func(target)
                                                                     : nullptr);
                else
                    item = arrayItem((char *)target, Records::arrayCount(info, f, base), f);
            }
            if (item == nullptr) continue;
            if (obj == nullptr && (obj = cJSON_CreateObject()) == nullptr) {
                // Nothing owns the item yet when the object cannot be created, so it has to be
                // deleted here.
                cJSON_Delete(item);
                return nullptr;
            }
            cJSON_AddItemToObject(obj, f->name != nullptr ? f->name : "", item);
        }
        return obj;
    }

    cJSON *arrayItem(char *data, int count, const xdr_structinfo_t *f) {
        cJSON *arr = cJSON_CreateArray();
        if (arr == nullptr) return nullptr;
        // A count of 0 or less leaves the array empty, so a block whose count is unusable appears
        // as [].
        for (int e = 0; e < count; e++) {
            cJSON *item = nullptr;
            if (f->structinfo != nullptr)
                item = structItem(data + e * structSize(f->structinfo), f->structinfo);
            else if (f->primitive->json_func != nullptr)
                item = f->primitive->json_func(data + (long)e * f->primitive->size);
            // Elements without an item are dropped and not written as null, so positions can
            // shift: the strings "a", absent and "c" become ["a","c"].
            if (item != nullptr) cJSON_AddItemToArray(arr, item);
        }
        return arr;
    }
};

namespace {

bool complexSteps(XDR *xdrs, void *root, const xdr_structinfo_t *info) {
    switch (xdrs->x_op) {
    case XDR_ENCODE: return encodeComplex(xdrs, root, info);
    case XDR_DECODE: return decodeComplex(xdrs, root, info);
    default: return freeComplex(root, info);
    }
}

} // namespace

/* The walks keep their tables in memory: when it runs out the record
 * fails as a whole (TQE_MALLOC). */
bool xdr_complex2(XDR *xdrs, void *root, const xdr_structinfo_t *info) {
    return tq_onNoMemory([&] { return complexSteps(xdrs, root, info); },
                         [&]() -> bool {
                             tqerrno = TQE_MALLOC;
                             return false;
                         });
}

namespace {

int complexSizeSteps(void *root, const xdr_structinfo_t *info) {
    LocalMeta meta;
    if (!meta.createMetadata(info)) {
        tq_syslog(LOG_WARNING, "%s: %s() failed.", "xdrsize_complex2", "createMetadata");
        return -1;
    }
    // Follows the layout of encodeComplex and must change with it. For a KVPair with the one pair
    // "a" and "b": 4 for the entry count, 2 * (8 + 24) = 64 for the two tables, 16 + 8 for the
    // root, 16 + 16 for the pair and 16 for the end, 140 in all.
    long n = 4;
    for (int id = 0; id < (int)meta.entries.size(); id++)
        n += 8 + 12 * meta.fieldCount(id);
    Records all;
    all.collectComplex2(root, meta);
    for (const Rec &r : all.recs) {
        long c = xdrsize_recordContents(r, meta);
        if (c < 0) {
            tq_syslog(LOG_WARNING, "%s: %s() failed.", "xdrsize_complex2", "collectComplex");
            return -1;
        }
        n += 16 + c;
    }
    n += 16;
    return n > INT32_MAX ? -1 : (int)n;
}

} // namespace

int xdrsize_complex2(void *root, const xdr_structinfo_t *info) {
    return tq_onNoMemory([&] { return complexSizeSteps(root, info); },
                         [&]() -> int {
                             tqerrno = TQE_MALLOC;
                             return -1;
                         });
}

} // namespace

bool_t xdr_complex(XDR *xdrs, void *root, const xdr_structinfo_t *info) {
    if (xdrs == nullptr || root == nullptr || info == nullptr) return FALSE;
    return xdr_complex2(xdrs, root, info) ? TRUE : FALSE;
}

bool_t xdrfree_complex(void *root, const xdr_structinfo_t *info) {
    // Releases what hangs off the root and zeroes it. The root's own storage stays with the
    // caller, who may have it on the stack.
    if (root == nullptr || info == nullptr) return FALSE;
    return tq_onNoMemory([&] { return freeComplex(root, info) ? TRUE : FALSE; },
                         []() -> bool_t {
                             tqerrno = TQE_MALLOC;
                             return FALSE;
                         });
}

int xdrsize_complex(void *root, const xdr_structinfo_t *info) {
    if (root == nullptr || info == nullptr) return -1;
    return xdrsize_complex2(root, info);
}

namespace {

int convertSteps(void *root, const xdr_structinfo_t *info, cJSON **out) {
    if (root == nullptr || info == nullptr || out == nullptr) return -1;
    LocalMeta meta;
    if (!meta.createMetadata(info)) return -1;
    JsonWalk w;
    // The root counts as visited from the start, so a pointer back to it is left out instead of
    // being walked again.
    w.seen.insert(root);
    *out = w.structItem((char *)root, info);
    return 0;
}

} // namespace

int convertCtoJSON(void *root, const xdr_structinfo_t *info, cJSON **out) {
    return tq_onNoMemory([&] { return convertSteps(root, info, out); },
                         [&]() -> int {
                             tqerrno = TQE_MALLOC;
                             return -1;
                         });
}

int convertCtoJSON_string(void *root, const xdr_structinfo_t *info, char **out) {
    if (out == nullptr) return -1;
    *out = nullptr;
    cJSON *item = nullptr;
    if (convertCtoJSON(root, info, &item) != 0) return -1;
    // A record with nothing to show is a success with *out left null, so callers must test the
    // pointer as well as the result.
    if (item == nullptr) return 0;
    *out = cJSON_Print(item);
    cJSON_Delete(item);
    // A null result here means that printing failed. Otherwise the caller owns the text and has to
    // free it.
    return *out != nullptr ? 0 : -1;
}

/* ---- The key-value list ---- */

const xdr_structinfo_t _structinfo_keyValue[] = {
    XDR_FIELD_ELEM(0, keyValue, key, xdr_prim_string),
    XDR_FIELD_ELEM(1, keyValue, value, xdr_prim_string),
    XDR_FIELD_END(keyValue),
};

// The numbers are the ids that travel, and the receiver pairs fields by them. Giving an existing
// member a new id makes a peer with the old table skip it, while an added id is merely passed over
// there.
const xdr_structinfo_t _structinfo_keyVal_[] = {
    XDR_FIELD_ELEM(0, struct keyVal, key, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct keyVal, val, xdr_prim_string),
    XDR_FIELD_END(struct keyVal),
};

// The 0 after the member name is the id of the count field, numKVP. arrayCount looks it up and
// requires it to be an int value of the same structure.
const xdr_structinfo_t _structinfo_KVPair[] = {
    XDR_FIELD_ELEM(0, KVPair, numKVP, xdr_prim_int),
    XDR_FIELD_ARRAY(1, KVPair, array, 0, nullptr, _structinfo_keyValue),
    XDR_FIELD_END(KVPair),
};

bool_t xdr_KVPair(XDR *xdrs, KVPair *list, TAVHeader *) {
    if (xdrs == nullptr || list == nullptr) return FALSE;
    /* A list emptied in place keeps its array; the self-describing form
     * cannot carry an array of no elements, so an empty list travels as
     * none. */
    if (xdrs->x_op == XDR_ENCODE && list->numKVP == 0 && list->array != nullptr) {
        KVPair none = {0, nullptr};
        return xdr_complex(xdrs, &none, _structinfo_KVPair);
    }
    return xdr_complex(xdrs, list, _structinfo_KVPair);
}

int xdrsize_KVPair(KVPair *list) {
    if (list == nullptr) return 0;
    // The same substitution as in xdr_KVPair, so that the size describes what is really sent. An
    // absent list counts 0.
    if (list->numKVP == 0 && list->array != nullptr) {
        KVPair none = {0, nullptr};
        return xdrsize_complex(&none, _structinfo_KVPair);
    }
    return xdrsize_complex(list, _structinfo_KVPair);
}

int xdrsize_jruKVP(KVPair *list) {
    // The flat 512 is added for an absent list too, which therefore gives 512.
    return xdrsize_KVPair(list) + 512;
}

/* ---- Container image inventories ---- */

const xdr_structinfo_t _structinfo_DockerImgVer[] = {
    XDR_FIELD_ELEM(0, DockerImgVer, version, xdr_prim_string),
    XDR_FIELD_ELEM(1, DockerImgVer, bitMapLen, xdr_prim_int),
    XDR_FIELD_ARRAY(2, DockerImgVer, hostBitMap, 1, &xdr_prim_int, nullptr),
    XDR_FIELD_END(DockerImgVer),
};

const xdr_structinfo_t _structinfo_DockerImgInfo[] = {
    XDR_FIELD_ELEM(0, DockerImgInfo, imageName, xdr_prim_string),
    XDR_FIELD_ELEM(1, DockerImgInfo, versionNum, xdr_prim_int),
    XDR_FIELD_ARRAY(2, DockerImgInfo, versions, 1, nullptr, _structinfo_DockerImgVer),
    XDR_FIELD_END(DockerImgInfo),
};

// Two arrays with a count each: hosts takes its length from field 0 and images from field 2. The
// hosts are plain strings, so they form a block of a primitive without a table.
const xdr_structinfo_t _structinfo_clsDockerImgs[] = {
    XDR_FIELD_ELEM(0, clsDockerImgs, hostNum, xdr_prim_int),
    XDR_FIELD_ARRAY(1, clsDockerImgs, hosts, 0, &xdr_prim_string, nullptr),
    XDR_FIELD_ELEM(2, clsDockerImgs, imageNum, xdr_prim_int),
    XDR_FIELD_ARRAY(3, clsDockerImgs, images, 2, nullptr, _structinfo_DockerImgInfo),
    XDR_FIELD_END(clsDockerImgs),
};

const xdr_structinfo_t _structinfo_hostDockerImgs[] = {
    XDR_FIELD_ELEM(0, hostDockerImgs, imageNum, xdr_prim_int),
    XDR_FIELD_ARRAY(1, hostDockerImgs, images, 0, nullptr, _structinfo_DockerImgInfo),
    XDR_FIELD_END(hostDockerImgs),
};

namespace {

bool_t dockerImgs(const char *fn, XDR *xdrs, void *imgs, TAVHeader *hdr, const xdr_structinfo_t *info) {
    // The header must be present although nothing is read from it here. A missing argument fails
    // without a log entry.
    if (xdrs == nullptr || imgs == nullptr || hdr == nullptr) return FALSE;
    if (xdr_complex(xdrs, imgs, info)) return TRUE;
    tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "xdr_complex",
              xdrs->x_op == XDR_ENCODE ? "XDR_ENCODE" : "XDR_DECODE");
    return FALSE;
}

} // namespace

bool_t xdr_clsDockerImgs(XDR *xdrs, clsDockerImgs *imgs, TAVHeader *hdr) {
    return dockerImgs("xdr_clsDockerImgs", xdrs, imgs, hdr, _structinfo_clsDockerImgs);
}

bool_t xdr_hostDockerImgs(XDR *xdrs, hostDockerImgs *imgs, TAVHeader *hdr) {
    return dockerImgs("xdr_hostDockerImgs", xdrs, imgs, hdr, _structinfo_hostDockerImgs);
}

int xdrsize_clsDockerImgs(clsDockerImgs *imgs) {
    // An absent inventory counts 0, while -1 from xdrsize_complex means that the size could not be
    // worked out. Callers adding sizes up have to tell the two apart.
    return imgs != nullptr ? xdrsize_complex(imgs, _structinfo_clsDockerImgs) : 0;
}

int xdrsize_hostDockerImgs(hostDockerImgs *imgs) {
    return imgs != nullptr ? xdrsize_complex(imgs, _structinfo_hostDockerImgs) : 0;
}
