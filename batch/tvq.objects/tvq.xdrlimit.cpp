/* Resource limit records: the limit request, the reference table, the
 * usage list and the whole limit reply. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrlimit.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"

using namespace tvqobj;

// Codes, releases and sizes a tree of limit records. The stream's x_op picks encoding, decoding or
// releasing, and the codecs nest: the limit list calls the limit record, which calls the reference
// table and the usage list, and these go down to cells, items and values. Counts travel ahead of
// the arrays they measure, so a decode can test them before it allocates. The xdrsize functions
// walk the same tree without a header, so they cannot follow versions or feature bits. The table
// below describes the extra information once for coding, releasing and sizing alike.
const xdr_structinfo_t _structinfo__limit_ReferenceExtraInfo[] = {
    XDR_FIELD_ELEM(0, Limit_ExtraInfo, numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(1, Limit_ExtraInfo, kvs, 0, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(Limit_ExtraInfo),
};

namespace {

// The result is always false, so a codec can log and fail in one return statement.
bool logFail(const char *fn, const char *step) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", fn, step);
    return false;
}

// Also names the element that failed. The list decoders ignore the result, because they still have
// rows to release before they return.
bool logFail3(const char *fn, const char *step, const char *field) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, step, field);
    return false;
}

/* Zeroed storage for n items of size bytes from a decode stream (NULL for
 * n below 1 with ok set; NULL with ok clear on a refused count). */
void *rows(XDR *xdrs, long n, size_t size, unsigned wireMin, bool *ok) {
    *ok = true;
    // A negative count passes as an empty list here, so a caller that refuses negative counts has
    // to test the sign itself, as usageList() and xdr_Limit_RL_ResourceSet() do.
    if (n < 1) return nullptr;
    void *p = tq_xdrAlloc(xdrs, n, wireMin, TQ_XDR_MAX_COUNT, size, 0);
    if (!p) *ok = false;
    return p;
}

void freeExtra(struct Limit_ExtraInfo *e) {
    xdrfree_complex(e, _structinfo__limit_ReferenceExtraInfo);
}

/* Releases the table and leaves it empty.  The counts may come from a peer
 * whose rows never arrived: each loop walks an array that exists, never a
 * count alone. */
void freeReference(struct Limit_RL_Reference *r, TAVHeader *hdr) {
    // A failed decode calls this while its own stream is still in decode mode, so the release runs
    // on a private stream without a buffer, whose only use is to carry XDR_FREE to the nested
    // codecs.
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    strList(&f, r->numConsumers, &r->consumerNames);
    strList(&f, r->numResources, &r->resourceNames);
    for (int i = 0; r->cells && i < r->numRows; i++) {
        // A decode that stopped while allocating leaves the later rows NULL.
        if (!r->cells[i]) continue;
        for (int c = 0; c < r->numConsumers; c++)
            xdr_Limit_RL_ConsRef(&f, &r->cells[i][c], hdr);
        free(r->cells[i]);
    }
    for (int i = 0; r->limits && i < r->numRows; i++)
        free(r->limits[i]);
    // The entries start zeroed, so rows whose extra information was never read count as empty
    // here.
    for (int i = 0; r->extra && i < r->numRows; i++)
        freeExtra(&r->extra[i]);
    strList(&f, r->numRows, &r->rowStr1);
    strList(&f, r->numRows, &r->rowStr2);
    FREEUP(r->cells);
    FREEUP(r->limits);
    FREEUP(r->extra);
    // Cleared last, since the loops and string lists above are measured by these counts.
    r->numRows = r->numConsumers = r->numResources = 0;
    xdr_destroy(&f);
}

/* The usage list in either form. */
bool_t usageList(XDR *xdrs, struct Limit_RL_RsrcUsage *u, TAVHeader *hdr, bool gb) {
    if (!xdrs || !u || !hdr) return FALSE;
    const char *fn = gb ? "xdr_Limit_RL_RsrcUsage_GB" : "xdr_Limit_RL_RsrcUsage";
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; u->items && i < u->num; i++)
            xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsageItem, &u->items[i], hdr);
        FREEUP(u->items);
        u->num = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // This also zeroes v3, which is not read in every form or from every version.
    if (dec) memset(u, 0, sizeof *u);
    if (!tq_xdrInt(xdrs, &u->num)) return logFail(fn, "xdr_INT32");
    bool ok;
    if (dec) {
        // 12 is the fewest bytes an item can take on the wire, so a count larger than the
        // remaining bytes could back is refused before storage is set aside for it.
        u->items = (struct Limit_RL_RsrcUsageItem *)rows(xdrs, u->num, sizeof *u->items, 12, &ok);
        if (!ok || u->num < 0) {
            u->num = 0;
            return logFail(fn, "calloc");
        }
    }
    for (int i = 0; i < u->num; i++) {
        if (!xdr_arrayElement(xdrs, &u->items[i], hdr, (xdrFunc_t)xdr_Limit_RL_RsrcUsageItem, nullptr)) {
            logFail3(fn, "xdr_arrayElement", "item");
            if (dec) {
                // The failing item is included: its codec leaves it either whole or with its
                // pointers cleared, so releasing it again does no harm. Items after it were never
                // filled and hold nothing.
                for (int j = 0; j <= i; j++)
                    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsageItem, &u->items[j], hdr);
                FREEUP(u->items);
                u->num = 0;
            }
            return FALSE;
        }
    }
    /* A decoder follows the peer's version; an encoder answers a request
     * and follows the version of the request it serves. */
    int v = dec ? hdr->version : clientReqHdr.version;
    // The GB form never carries v3. There, and from peers below version 24, a decoded v3 stays 0.
    // An encoder looks at the global clientReqHdr and not at hdr, so that global must describe the
    // request being answered: with version 23 in it, the list ends after its items.
    if (!gb && v >= 24 && !tq_xdrInt(xdrs, &u->v3)) return logFail(fn, "xdr_INT32");
    return TRUE;
}

// Decoding does not clear the record as a whole and does not release it on failure. Parts that
// were not reached keep their earlier contents, so the caller passes a zeroed record and releases
// it afterwards, as xdr_Limit_RL_Info_List() does.
bool_t info(XDR *xdrs, struct Limit_RL_Info *in, TAVHeader *hdr, bool gb) {
    if (!xdrs || !in) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        xdr_Limit_RL_Reference(xdrs, &in->ref, hdr);
        usageList(xdrs, &in->usage, hdr, gb);
        xdr_groupInfoReply(xdrs, &in->groups1, hdr);
        xdr_groupInfoReply(xdrs, &in->groups2, hdr);
        xdr_tqInfo(xdrs, &in->clusterInfo, hdr);
        return TRUE;
    }
    // The order of the calls is the order on the wire, and the first failure stops the chain, so
    // nothing is read from a stream that is already out of step.
    bool ok = tq_xdrInt(xdrs, &in->v1) && xdr_Limit_RL_Reference(xdrs, &in->ref, hdr) &&
              usageList(xdrs, &in->usage, hdr, gb) && xdr_groupInfoReply(xdrs, &in->groups1, hdr) &&
              xdr_groupInfoReply(xdrs, &in->groups2, hdr);
    // An encoder writes the cluster information for every peer, while a decoder reads it only if
    // the peer's version has it. It comes last in the record, so skipping it moves no other field.
    if (ok && (xdrs->x_op == XDR_ENCODE || tvqXdrFrom(hdr, 15))) ok = xdr_tqInfo(xdrs, &in->clusterInfo, hdr);
    return ok;
}

} // namespace

bool_t xdr_limitConsumer(XDR *xdrs, struct limitConsumer *c, TAVHeader *hdr) {
    if (!xdrs || !c || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(c->name);
        return TRUE;
    }
    // If the type cannot be read, the record then holds no stale name that a later release would
    // free.
    if (xdrs->x_op == XDR_DECODE) c->name = nullptr;
    return tq_xdrEnum(xdrs, (enum_t *)&c->type) && xdr_var_string(xdrs, &c->name);
}

bool_t xdr_limitInfoReq(XDR *xdrs, struct limitInfoReq *r, TAVHeader *hdr) {
    if (!xdrs || !r || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->name);
        // A negative count is taken as 0, the same clamp as in coding, so the release covers
        // exactly the consumers that were coded.
        recList(xdrs, r->numConsumers > 0 ? r->numConsumers : 0, (void **)&r->consumers, sizeof *r->consumers,
                0, (xdrFunc_t)xdr_limitConsumer, hdr);
        r->numConsumers = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->name = nullptr;
        r->consumers = nullptr;
        r->reserved = nullptr;
    }
    if (!xdr_var_string(xdrs, &r->name) || !tq_xdrInt(xdrs, &r->numConsumers)) return FALSE;
    // A negative count is itself coded as it stands, but no consumers follow it.
    int n = r->numConsumers > 0 ? r->numConsumers : 0;
    if (recList(xdrs, n, (void **)&r->consumers, sizeof *r->consumers, 12, (xdrFunc_t)xdr_limitConsumer, hdr))
        return TRUE;
    if (dec) {
        // The count must not outlive its array, or a later release or size calculation would go by
        // consumers that do not exist.
        r->numConsumers = 0;
        FREEUP(r->name);
    }
    return FALSE;
}

bool_t xdr_Limit_RL_ConsRef(XDR *xdrs, struct Limit_RL_ConsRef *c, TAVHeader *hdr) {
    /* refused before the record is touched: a decode clears it */
    if (!xdrs || !c || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        strList(xdrs, c->numNames, &c->names);
        c->numNames = 0;
        FREEUP(c->v3);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // With every pointer NULL from the start, the release after a failure can run no matter which
    // field failed.
    if (dec) memset(c, 0, sizeof *c);
    bool ok = tq_xdrInt(xdrs, &c->numNames) && strList(xdrs, c->numNames > 0 ? c->numNames : 0, &c->names) &&
              xdr_var_string(xdrs, &c->v3);
    if (!ok && dec) {
        // If the name array was never made, the count that was read describes nothing, and the
        // release below must not walk it. If the array exists, the count is kept so that its names
        // are freed.
        if (!c->names) c->numNames = 0;
        xdr_tavfree((xdrFunc_t)xdr_Limit_RL_ConsRef, c, hdr);
    }
    return ok;
}

// The header is not used: the table describes the fields, and no version gates them. Whether the
// record travels at all is decided by xdr_Limit_RL_Reference().
bool_t xdr_Limit_ExtraInfo(XDR *xdrs, struct Limit_ExtraInfo *e, TAVHeader *) {
    if (!xdrs || !e) return FALSE;
    return xdr_complex(xdrs, e, _structinfo__limit_ReferenceExtraInfo);
}

bool_t xdr_Limit_RL_Reference(XDR *xdrs, struct Limit_RL_Reference *r, TAVHeader *hdr) {
    if (!xdrs || !r || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeReference(r, hdr);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // freeReference() relies on this: after a failure at any point, an array that was not made is
    // NULL.
    if (dec) memset(r, 0, sizeof *r);
    /* Until its rows are there, a count read here holds nothing. */
    if (!tq_xdrInt(xdrs, &r->numRows) || !tq_xdrInt(xdrs, &r->numConsumers) ||
        !tq_xdrInt(xdrs, &r->numResources) || r->numRows < 0 || r->numConsumers < 0 || r->numResources < 0 ||
        !strList(xdrs, r->numConsumers, &r->consumerNames) ||
        !strList(xdrs, r->numResources, &r->resourceNames)) {
        if (dec) freeReference(r, hdr);
        return FALSE;
    }
    /* The extra information travels whenever whoever built the header set
     * its bit, whatever the version. */
    bool extra = (hdr->reserved0 & TVQ_HDRBIT_LIMITEXTRA) != 0;
    bool ok = true;
    if (dec && r->numRows > 0) {
        // Widened before multiplying, as the product of two int counts can exceed an int. The
        // product is tested below because two counts that are acceptable alone can still make too
        // many cells together.
        long cells = (long)r->numRows * r->numConsumers;
        /* Every row still to come takes its cells (12 bytes each at least),
         * its limit values and its two strings: refuse counts the stream
         * cannot hold before allocating for them. */
        long left = tq_xdrRemaining(xdrs);
        // The last 8 bytes are the length words of the row's two strings. With 3 consumers and 2
        // resources a row needs at least 36 + 8 + 8 = 52 bytes, so 500 remaining bytes can back 9
        // rows and a count of 10 is refused. Extra information is not counted, which keeps this a
        // lower bound.
        long perRow = 12L * r->numConsumers + 4L * r->numResources + 8;
        // A negative remainder means the stream cannot tell, and the test is skipped. Dividing
        // avoids an overflow that multiplying by the row count could cause, and perRow is at least
        // 8, so it never divides by zero.
        if (left >= 0 && (long)r->numRows > left / perRow) ok = false;
        bool a = true, b = true, c = true, d = true, e = true;
        if (ok) {
            // Without consumers the count passed is 0, so cells stays NULL with a good result, and
            // the loops over consumers never index it. The limits follow the same rule for
            // resources.
            r->cells = (struct Limit_RL_ConsRef **)rows(xdrs, r->numConsumers ? r->numRows : 0,
                                                        sizeof(struct Limit_RL_ConsRef *), 0, &a);
            r->limits = (float **)rows(xdrs, r->numResources ? r->numRows : 0, sizeof(float *), 0, &b);
            // The minimum of 8 covers both strings of a row, which is why rowStr2 passes 0 for the
            // same rows.
            r->rowStr1 = (char **)rows(xdrs, r->numRows, sizeof(char *), 8, &c);
            r->rowStr2 = (char **)rows(xdrs, r->numRows, sizeof(char *), 0, &d);
            // Made even when the header bit is clear, so a decoded table with rows always has an
            // entry per row, empty if nothing was sent.
            r->extra =
                (struct Limit_ExtraInfo *)rows(xdrs, r->numRows, sizeof(struct Limit_ExtraInfo), 0, &e);
            ok = a && b && c && d && e && cells <= (long)TQ_XDR_MAX_COUNT;
        }
        for (int i = 0; ok && i < r->numRows; i++) {
            // The count is at least 1 here, so NULL can only mean a refusal, and rows() has then
            // cleared ok. The break leaves the remaining rows NULL for freeReference() to skip.
            if (r->numConsumers && !(r->cells[i] = (struct Limit_RL_ConsRef *)rows(
                                         xdrs, r->numConsumers, sizeof(struct Limit_RL_ConsRef), 12, &ok)))
                break;
            if (r->numResources &&
                !(r->limits[i] = (float *)rows(xdrs, r->numResources, sizeof(float), 4, &ok)))
                break;
        }
    }
    // The table travels by column group and not row by row: all cells of all rows, then all limit
    // values, then all first strings, all second strings and last the extra information. Merging
    // these loops would change the wire format.
    for (int i = 0; ok && i < r->numRows; i++)
        for (int c = 0; ok && c < r->numConsumers; c++)
            ok = xdr_arrayElement(xdrs, &r->cells[i][c], hdr, (xdrFunc_t)xdr_Limit_RL_ConsRef, nullptr);
    for (int i = 0; ok && i < r->numRows; i++)
        for (int c = 0; ok && c < r->numResources; c++)
            ok = tq_xdrFloat(xdrs, &r->limits[i][c]);
    for (int i = 0; ok && i < r->numRows; i++)
        ok = xdr_var_string(xdrs, &r->rowStr1[i]);
    for (int i = 0; ok && i < r->numRows; i++)
        ok = xdr_var_string(xdrs, &r->rowStr2[i]);
    // An encoder that works with the bit set must supply an extra entry for every row, because a
    // missing one fails the whole table.
    for (int i = 0; ok && extra && i < r->numRows; i++) {
        ok = xdr_Limit_ExtraInfo(xdrs, &r->extra[i], hdr);
        if (!ok) logFail("xdr_Limit_RL_Reference", "xdr_Limit_ExtraInfo");
    }
    if (!ok && dec) freeReference(r, hdr);
    return ok;
}

bool_t xdr_Limit_RsrcInfo(XDR *xdrs, struct Limit_RsrcInfo *r, TAVHeader *) {
    if (!xdrs) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (!r) return TRUE;
        FREEUP(r->name);
        // The type tells which member of the value is in use. Only the string owns storage, and
        // freeing it for a bool or float would treat a plain value as a pointer.
        if (r->type == LIMIT_VALUE_STRING) FREEUP(r->value.s);
        return TRUE;
    }
    if (!r) return FALSE;
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(r, 0, sizeof *r);
    const char *fn = "xdr_Limit_RsrcInfo";
    // The type has to be read before the value, as it decides how the value's bytes are read.
    if (!xdr_var_string(xdrs, &r->name) || !tq_xdrInt(xdrs, &r->v2) ||
        !tq_xdrEnum(xdrs, (enum_t *)&r->type)) {
        logFail(fn, "xdr_STRING");
        if (dec) FREEUP(r->name);
        return FALSE;
    }
    bool ok;
    switch (r->type) {
    case LIMIT_VALUE_BOOL:
        if (!(ok = tq_xdrBool(xdrs, &r->value.b))) logFail(fn, "xdr_BOOL");
        break;
    case LIMIT_VALUE_FLOAT:
        if (!(ok = tq_xdrFloat(xdrs, &r->value.f))) logFail(fn, "xdr_FLOAT32");
        break;
    case LIMIT_VALUE_STRING:
        if (!(ok = xdr_var_string(xdrs, &r->value.s))) logFail(fn, "xdr_STRING");
        break;
    // An unknown type gives no way to tell how long its value is, so the rest of the stream could
    // not be read in step.
    default: ok = false; break;
    }
    if (!ok && dec) {
        FREEUP(r->name);
        if (r->type == LIMIT_VALUE_STRING) FREEUP(r->value.s);
        // Once the string is gone, the record is marked as a type that owns nothing, so the
        // release in xdr_Limit_RL_ResourceSet(), which covers the failed entry too, finds nothing
        // left to free.
        r->type = LIMIT_VALUE_BOOL;
    }
    return ok;
}

bool_t xdr_Limit_RL_ResourceSet(XDR *xdrs, struct Limit_RL_ResourceSet *s, TAVHeader *hdr) {
    if (!xdrs) return FALSE;
    const char *fn = "xdr_Limit_RL_ResourceSet";
    if (xdrs->x_op == XDR_FREE) {
        if (!s) return TRUE;
        for (int i = 0; s->values && i < s->num; i++)
            xdr_Limit_RsrcInfo(xdrs, &s->values[i], hdr);
        FREEUP(s->values);
        s->num = 0;
        return TRUE;
    }
    if (!s) return FALSE;
    bool dec = xdrs->x_op == XDR_DECODE;
    // Cleared before the count is read: the release walks the array only if it exists, so a failed
    // count does no harm.
    if (dec) s->values = nullptr;
    if (!tq_xdrInt(xdrs, &s->num)) return logFail(fn, "xdr_int");
    if (dec) {
        bool ok;
        s->values = (struct Limit_RsrcInfo *)rows(xdrs, s->num, sizeof *s->values, 16, &ok);
        // rows() accepts a negative count as empty, so it is refused here and the set is left with
        // count 0.
        if (!ok || s->num < 0) {
            s->num = 0;
            return logFail(fn, "calloc");
        }
    }
    for (int i = 0; i < s->num; i++) {
        if (!xdr_arrayElement(xdrs, &s->values[i], hdr, (xdrFunc_t)xdr_Limit_RsrcInfo, nullptr)) {
            logFail3(fn, "xdr_CoreArrayElement", "resourceV");
            if (dec) {
                XDR f;
                tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
                // Includes the entry that failed, which its own codec has already left without
                // storage. The stream in hand is still decoding, hence the separate one for the
                // release.
                for (int j = 0; j <= i; j++)
                    xdr_Limit_RsrcInfo(&f, &s->values[j], hdr);
                xdr_destroy(&f);
                FREEUP(s->values);
                s->num = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_Limit_RL_RsrcUsageItem(XDR *xdrs, struct Limit_RL_RsrcUsageItem *it, TAVHeader *hdr) {
    if (!xdrs || !it || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(it->name);
        // The contents go first, since the set structure holds the only pointer to its values.
        if (it->set) xdr_Limit_RL_ResourceSet(xdrs, it->set, hdr);
        FREEUP(it->set);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        it->name = nullptr;
        // The decoder makes the set itself and the item owns it from then on; whatever pointer was
        // there before is overwritten, not freed.
        if (!(it->set = (struct Limit_RL_ResourceSet *)calloc(1, sizeof *it->set))) return FALSE;
    }
    // Reached by an encoder whose item has no set: the format has no way to mark one as absent, so
    // an empty set must be passed instead.
    if (!it->set) return FALSE;
    if (xdr_var_string(xdrs, &it->name) && xdr_Limit_RL_ResourceSet(xdrs, it->set, hdr)) return TRUE;
    if (dec) {
        FREEUP(it->name);
        // Freeing the structure alone is enough, because the set's codec has either released its
        // values on failure or never started.
        FREEUP(it->set);
    }
    return FALSE;
}

bool_t xdr_Limit_RL_RsrcUsage(XDR *xdrs, struct Limit_RL_RsrcUsage *u, TAVHeader *hdr) {
    return usageList(xdrs, u, hdr, false);
}

bool_t xdr_Limit_RL_RsrcUsage_GB(XDR *xdrs, struct Limit_RL_RsrcUsage *u, TAVHeader *hdr) {
    return usageList(xdrs, u, hdr, true);
}

bool_t xdr_Limit_RL_Info(XDR *xdrs, struct Limit_RL_Info *in, TAVHeader *hdr) {
    return info(xdrs, in, hdr, false);
}

bool_t xdr_Limit_RL_Info_GB(XDR *xdrs, struct Limit_RL_Info *in, TAVHeader *hdr) {
    return info(xdrs, in, hdr, true);
}

// The records always travel in the GB form, so the v3 of their usage lists is not carried. All
// names come first, then all records.
bool_t xdr_Limit_RL_Info_List(XDR *xdrs, struct Limit_RL_Info_List *l, TAVHeader *hdr) {
    if (!xdrs || !l) return FALSE;
    /* The count may be a peer's whose arrays were refused: walk only what
     * exists. */
    auto release = [&]() {
        for (int i = 0; l->names && i < l->num; i++)
            FREEUP(l->names[i]);
        for (int i = 0; l->infos && i < l->num; i++) {
            // Records are made one at a time during a decode, so after a failure the later entries
            // are still NULL.
            if (!l->infos[i]) continue;
            xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Info_GB, l->infos[i], hdr);
            FREEUP(l->infos[i]);
        }
        FREEUP(l->names);
        FREEUP(l->infos);
        l->num = 0;
    };
    if (xdrs->x_op == XDR_FREE) {
        release();
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        l->names = nullptr;
        l->infos = nullptr;
    }
    if (!tq_xdrInt(xdrs, &l->num)) return FALSE;
    // A negative count is refused for encoding as well; a decoder also resets it so that the list
    // reads as empty.
    if (l->num < 0) {
        if (dec) l->num = 0;
        return FALSE;
    }
    bool ok = true;
    if (dec && l->num > 0) {
        bool a, b;
        /* a name and a framed record of at least 24 bytes per limit */
        l->names = (char **)rows(xdrs, l->num, sizeof(char *), 28, &a);
        // The minimum is 0 because the 28 bytes tested for the names already include the record.
        l->infos = (struct Limit_RL_Info **)rows(xdrs, l->num, sizeof(struct Limit_RL_Info *), 0, &b);
        ok = a && b;
    }
    for (int i = 0; ok && i < l->num; i++)
        ok = xdr_var_string(xdrs, &l->names[i]);
    /* A record is large (it holds the cluster information tables): each is
     * made only when its element is about to be read, never for a count
     * the stream has not backed with bytes. */
    for (int i = 0; ok && i < l->num; i++) {
        if (dec && !(l->infos[i] = (struct Limit_RL_Info *)calloc(1, sizeof(struct Limit_RL_Info))))
            ok = false;
        ok = ok && xdr_arrayElement(xdrs, l->infos[i], hdr, (xdrFunc_t)xdr_Limit_RL_Info_GB, nullptr);
    }
    // Releases the names and also the record that was only partly read, which info() leaves to its
    // caller.
    if (!ok && dec) release();
    return ok;
}

int xdrsize_limitConsumer(const struct limitConsumer *c) {
    return c ? 20 + strRound(c->name) : 0;
}

int xdrsize_limitInfoReq(const struct limitInfoReq *r) {
    if (!r) return 0;
    int size = 16 + strRound(r->name);
    // The 4 bytes added per consumer are for the frame around each array element.
    for (int i = 0; r->consumers && i < r->numConsumers; i++)
        size += 4 + xdrsize_limitConsumer(&r->consumers[i]);
    // Clears the two low bits and adds 4, so the result is a multiple of 4 above the sum: 41
    // becomes 44, and 40 also becomes 44.
    return (size & ~3) + 4;
}

int xdrsize_Limit_RL_ConsRef(const struct Limit_RL_ConsRef *c) {
    if (!c) return 0;
    int size = 4;
    for (int i = 0; c->names && i < c->numNames; i++)
        size += 12 + strRound(c->names[i]);
    return size + 16 + strRound(c->v3);
}

int xdrsize_Limit_ExtraInfo(struct Limit_ExtraInfo *e) {
    return xdrsize_complex(e, _structinfo__limit_ReferenceExtraInfo);
}

int xdrsize_Limit_RL_Reference(const struct Limit_RL_Reference *r) {
    if (!r) return 0;
    int size = 12;
    for (int i = 0; r->consumerNames && i < r->numConsumers; i++)
        size += 12 + strRound(r->consumerNames[i]);
    for (int i = 0; r->resourceNames && i < r->numResources; i++)
        size += 12 + strRound(r->resourceNames[i]);
    for (int i = 0; i < r->numRows; i++) {
        for (int c = 0; r->cells && r->cells[i] && c < r->numConsumers; c++)
            size += xdrsize_Limit_RL_ConsRef(&r->cells[i][c]);
        size += 4 * r->numResources;
        size += 12 + strRound(r->rowStr1 ? r->rowStr1[i] : nullptr);
        size += 12 + strRound(r->rowStr2 ? r->rowStr2[i] : nullptr);
        // There is no header here to show whether the bit is set, so extra information is counted
        // whenever it is present, even if it is not sent.
        if (r->extra) size += xdrsize_Limit_ExtraInfo(&r->extra[i]);
    }
    return (size & ~3) + 4;
}

int xdrsize_Limit_RsrcInfo(const struct Limit_RsrcInfo *r) {
    if (!r) {
        tq_syslog(LOG_DEBUG, "%s: Input entry is NULL.", "xdrsize_Core_RsrcInfo");
        return 0;
    }
    switch (r->type) {
    case LIMIT_VALUE_BOOL:
    case LIMIT_VALUE_FLOAT: return 24 + strRound(r->name);
    case LIMIT_VALUE_STRING: return 28 + strRound(r->name) + strRound(r->value.s);
    // Only the fields before the value are counted, since the codec refuses a record of unknown
    // type.
    default: return 20 + strRound(r->name);
    }
}

int xdrsize_Limit_RL_ResourceSet(const struct Limit_RL_ResourceSet *s) {
    if (!s) {
        tq_syslog(LOG_DEBUG, "%s: Input entry is NULL.", "xdrsize_Limit_RL_ResourceSet");
        return 0;
    }
    // The same result as the formula below with no entries: 4 for the count, plus 4.
    if (s->num <= 0 || !s->values) return 8;
    int size = 4;
    for (int i = 0; i < s->num; i++)
        size += 4 + xdrsize_Limit_RsrcInfo(&s->values[i]);
    return (size & ~3) + 4;
}

int xdrsize_Limit_RL_RsrcUsageItem(const struct Limit_RL_RsrcUsageItem *it) {
    // Here and in the usage list NULL gives -1 and not 0. The callers in this tree pass addresses
    // of existing members, so the -1 never enters a sum.
    if (!it) return -1;
    return ((16 + strRound(it->name) + xdrsize_Limit_RL_ResourceSet(it->set)) & ~3) + 4;
}

int xdrsize_Limit_RL_RsrcUsage(const struct Limit_RL_RsrcUsage *u) {
    if (!u) return -1;
    if (u->num <= 0 || !u->items) return 12;
    // Room for the count and for v3, which is included even though the GB form does not send it.
    int size = 8;
    for (int i = 0; i < u->num; i++)
        size += 4 + xdrsize_Limit_RL_RsrcUsageItem(&u->items[i]);
    return (size & ~3) + 4;
}

int xdrsize_Limit_RL_Info(const struct Limit_RL_Info *in) {
    if (!in) return 0;
    // The cluster information is counted for every version as a fixed amount plus 312 bytes per
    // resource, so 10 resources add 3120. A negative resource count is taken as 0 so that it
    // cannot shrink the total.
    int size = xdrsize_Limit_RL_Reference(&in->ref) + xdrsize_Limit_RL_RsrcUsage(&in->usage) +
               xdrsize_groupInfoReply(&in->groups1) + xdrsize_groupInfoReply(&in->groups2) +
               312 * (in->clusterInfo.nRes > 0 ? in->clusterInfo.nRes : 0) + 195732;
    return (size & ~3) + 4;
}

int xdrsize_Limit_RL_info_List(const struct Limit_RL_Info_List *l) {
    if (!l) return 0;
    if (l->num <= 0) return 8;
    int size = 4;
    // A missing name or record does not stop the count: a NULL record adds 0 and only the fixed
    // part remains.
    for (int i = 0; i < l->num; i++)
        size += 8 + strRound(l->names ? l->names[i] : nullptr) +
                xdrsize_Limit_RL_Info(l->infos ? l->infos[i] : nullptr);
    return (size & ~3) + 4;
}
