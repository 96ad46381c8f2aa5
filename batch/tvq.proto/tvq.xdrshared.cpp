/* Codecs of the element records shared by job-side records. */
#include "batch/tvq.proto/tvq.xdrshared.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.copy.h"

// Encodes, decodes and frees the small records nested in larger job-side ones: a host list with
// its slots, a file to transfer and an information request. One function serves the three stream
// directions, so its encode and decode branches have to keep the same order of fields. Decoders
// allocate what they read, and a failed decode releases its own partial result. A transfer name
// too long for its entry travels in the set of the enclosing submission, which puts it back once
// the entries are decoded. The version stored here is not read by these codecs; xdr_submitReq uses
// it to pick a field order.
int hubClientHdrVersion = -1;

void setHubClientHdrVersion(int version) {
    hubClientHdrVersion = version;
}

// A decode clears *list without freeing an earlier list, so the caller releases that one first;
// the pointer is set once the last slot count has been read. Hosts "a" and "b" with 4 and 1 slots
// travel as 2, "a", "b", 4, 1.
bool_t xdr_allocHostInfo(XDR *xdrs, allocHostInfo **list, TAVHeader *) {
    if (!xdrs || !list) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeAllocHostInfo(list);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        allocHostInfo *a = *list;
        // A missing list and a num of 0 or less both travel as a single 0, which a decoder turns
        // back into a NULL pointer.
        int num = a && a->num > 0 ? a->num : 0;
        if (!tq_xdrInt(xdrs, &num)) return FALSE;
        if (num == 0) return TRUE;
        if (!a->hosts || !a->slots) return FALSE;
        for (int i = 0; i < num; i++)
            if (!xdr_var_string(xdrs, &a->hosts[i])) return FALSE;
        return tq_xdrVector(xdrs, (char *)a->slots, (u_int)num, sizeof(int), (xdrproc_t)tq_xdrInt);
    }
    *list = nullptr;
    int num = 0;
    if (!tq_xdrInt(xdrs, &num) || num < 0) return FALSE;
    if (num == 0) return TRUE;
    /* Each host takes at least its string length and its slot count. */
    allocHostInfo *a = (allocHostInfo *)calloc(1, sizeof *a);
    if (a) {
        a->hosts = (char **)tq_xdrAlloc(xdrs, num, 8, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        if (a->hosts) a->slots = (int *)calloc((size_t)num, sizeof(int));
    }
    if (!a || !a->hosts || !a->slots) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_hostFileInfo", "calloc");
        freeAllocHostInfo(&a);
        return FALSE;
    }
    a->num = num;
    bool ok = true;
    for (int i = 0; ok && i < num; i++)
        ok = xdr_var_string(xdrs, &a->hosts[i]);
    if (!ok || !tq_xdrVector(xdrs, (char *)a->slots, (u_int)num, sizeof(int), (xdrproc_t)tq_xdrInt)) {
        freeAllocHostInfo(&a);
        return FALSE;
    }
    *list = a;
    return TRUE;
}

// An absent list still counts 8 bytes, because its zero count travels too.
int xdrsize_allocHostInfo(const allocHostInfo *list) {
    int size = 8;
    for (int i = 0; list && list->hosts && i < list->num; i++)
        size += 12 + getXdrStrlen(list->hosts[i]);
    return size;
}

/* Longest transfer name that travels in the entry itself. */
#define XFILE_NAME_MAX 255

// The set is shared by the entries of the request and the id tells just which side is meant, so a
// long name carries its index: the third entry sends "2 /data/...". Without a ctx there is no
// index to send and the encode fails.
static bool_t encodeXFileName(XDR *xdrs, char *name, const struct xFileXdrCtx *ctx, int id) {
    if (!name) return FALSE;
    id_VarStringSet *set = ctx ? ctx->set : nullptr;
    if (strlen(name) <= XFILE_NAME_MAX) return xdr_longer_string(xdrs, name, set, id);
    /* The long text goes into the request's set, naming its entry. */
    if (!ctx) return FALSE;
    std::string text = std::to_string(ctx->index) + " " + name;
    return xdr_longer_string(xdrs, text.data(), set, id);
}

static bool_t decodeXFileName(XDR *xdrs, char **name) {
    char buf[XFILE_NAME_MAX + 2] = "";
    if (!xdr_longer_string(xdrs, buf, nullptr, 0)) return FALSE;
    *name = strdup(buf);
    return *name != nullptr;
}

bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, TAVHeader *hdr, void *ctx) {
    if (!xdrs || !xf || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(xf->subFn);
        FREEUP(xf->execFn);
        return TRUE;
    }
    const struct xFileXdrCtx *where = (const struct xFileXdrCtx *)ctx;
    if (xdrs->x_op == XDR_ENCODE) {
        if (!encodeXFileName(xdrs, xf->subFn, where, XFILE_ID_SUBFN) ||
            !encodeXFileName(xdrs, xf->execFn, where, XFILE_ID_EXECFN) || !tq_xdrInt(xdrs, &xf->options))
            return FALSE;
        if (hdr->version >= 17) {
            // The empty set still has to be written, since a decoder from version 17 on reads one
            // after the options.
            id_VarStringSet empty = {};
            if (!xdr_id_VarStringSet(xdrs, &empty)) return FALSE;
        }
        return TRUE;
    }
    xf->subFn = xf->execFn = nullptr;
    bool ok = decodeXFileName(xdrs, &xf->subFn) && decodeXFileName(xdrs, &xf->execFn) &&
              tq_xdrInt(xdrs, &xf->options);
    // The entry's own set can replace either name by id. Other ids are ignored and released with
    // the set.
    if (ok && hdr->version >= 17) {
        id_VarStringSet set = {};
        ok = xdr_id_VarStringSet(xdrs, &set);
        for (int i = 0; ok && i < set.setC; i++) {
            id_VarString &e = set.idVarStringV[i];
            char **slot = e.id == XFILE_ID_SUBFN    ? &xf->subFn
                          : e.id == XFILE_ID_EXECFN ? &xf->execFn
                                                    : nullptr;
            if (!slot) continue;
            free(*slot);
            *slot = e.varString;
            // The entry owns the text now; clearing the pointer keeps freeId_VarStringSet from
            // releasing it.
            e.varString = nullptr;
        }
        if (ok) freeId_VarStringSet(&set);
    }
    if (!ok) {
        FREEUP(xf->subFn);
        FREEUP(xf->execFn);
    }
    return ok;
}

/* The name slots an infoReq fills: numNames, plus one per option bit. */
static void freeInfoReqNames(struct infoReq *req, int filled) {
    if (!req->names) return;
    for (int i = 0; i < filled; i++)
        FREEUP(req->names[i]);
    // The extra slots have fixed places behind the names: with numNames 3 and just
    // INFOREQ_OPT_EXTRA2 set, slot 4 is filled and slot 3 stays empty. options and numNames must
    // therefore still hold the values the array was built with.
    if (req->options & INFOREQ_OPT_EXTRA1) FREEUP(req->names[req->numNames]);
    if (req->options & INFOREQ_OPT_EXTRA2) FREEUP(req->names[req->numNames + 1]);
    FREEUP(req->names);
}

// NULL travels as an empty string, so an encoder accepts unset names and the receiver cannot tell
// the two apart.
static bool_t encodeString(XDR *xdrs, char *s) {
    char *text = s ? s : (char *)"";
    return xdr_var_string(xdrs, &text);
}

bool_t xdr_infoReq(XDR *xdrs, struct infoReq *req, TAVHeader *hdr) {
    if (!xdrs || !req || !hdr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (req->numNames >= 0) freeInfoReqNames(req, req->numNames);
        FREEUP(req->reqText);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (!tq_xdrInt(xdrs, &req->options) || !tq_xdrInt(xdrs, &req->numNames) || req->numNames < 0)
            return FALSE;
        // An option bit needs the array even when numNames is 0, because its name is stored there.
        if (!req->names && (req->numNames > 0 || (req->options & (INFOREQ_OPT_EXTRA1 | INFOREQ_OPT_EXTRA2))))
            return FALSE;
        for (int i = 0; i < req->numNames; i++)
            if (!encodeString(xdrs, req->names[i])) return FALSE;
        if ((req->options & INFOREQ_OPT_EXTRA1) && !encodeString(xdrs, req->names[req->numNames]))
            return FALSE;
        if ((req->options & INFOREQ_OPT_EXTRA2) && !encodeString(xdrs, req->names[req->numNames + 1]))
            return FALSE;
        return hdr->version < 4 || encodeString(xdrs, req->reqText);
    }
    req->names = nullptr;
    req->reqText = nullptr;
    if (!tq_xdrInt(xdrs, &req->options) || !tq_xdrInt(xdrs, &req->numNames)) return FALSE;
    if (req->numNames < 0) return FALSE;
    // Two spare slots are allocated whatever the options say, so the array exists and the extra
    // names have a place even with numNames 0.
    req->names =
        (char **)tq_xdrAlloc(xdrs, req->numNames, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 2 * sizeof(char *));
    if (!req->names) return FALSE;
    bool ok = true;
    for (int i = 0; ok && i < req->numNames; i++)
        ok = xdr_var_string(xdrs, &req->names[i]);
    if (ok && (req->options & INFOREQ_OPT_EXTRA1)) ok = xdr_var_string(xdrs, &req->names[req->numNames]);
    if (ok && (req->options & INFOREQ_OPT_EXTRA2)) ok = xdr_var_string(xdrs, &req->names[req->numNames + 1]);
    if (ok) {
        if (hdr->version >= 4)
            ok = xdr_var_string(xdrs, &req->reqText);
        else
            ok = (req->reqText = strdup("")) != nullptr;
    }
    if (!ok) {
        /* The slots are zeroed, so the ones not reached are empty. */
        freeInfoReqNames(req, req->numNames);
        FREEUP(req->reqText);
    }
    return ok;
}
