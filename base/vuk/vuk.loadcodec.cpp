/* Codecs of the VUK load, placement and shared-resource records. */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.codec.int.h"

namespace {

using vukcodec::fixedString;
using vukcodec::peerVersion;

/* A peer's count: within cap and within what the stream still holds. */
bool countOk(XDR *xdrs, int n, long cap, unsigned wireMin) {
    // When encoding, the count is the caller's own, so only decoding is checked.
    if (xdrs->x_op != XDR_DECODE) return true;
    if (n < 0 || n > cap) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    // A negative result means the stream cannot tell, and then the cap alone decides. Otherwise
    // 100 entries of at least 12 bytes need 1200 bytes still unread, and a stream with 800 left is
    // refused before any memory is taken for them.
    long left = tq_xdrRemaining(xdrs);
    return left < 0 || (unsigned long)n * wireMin <= (unsigned long)left;
}

// Limits the load indices per host, and with them the arrays that xdr_hostLoad allocates for each
// row.
constexpr int kMaxIndex = 4096;

/* Storage of the last decoded records of each static kind. */
struct placeInfo *placeStore = nullptr;
// Kept apart from placeStore, so decoding a job transfer does not free the last placement reply.
struct placeInfo *xferStore = nullptr;

// Owns the names and rows that xdr_loadReply hands out as bare pointers. entries says how many
// rows may hold arrays, and it must be set before releaseMatrix is called or those arrays are not
// freed.
struct LoadStore {
    std::vector<char *> names; /* NULL-terminated */
    struct hostLoad *matrix = nullptr;
    int entries = 0;
    void releaseMatrix() {
        if (matrix) {
            // Each row owns two arrays of its own, which must go before the block of rows.
            for (int i = 0; i < entries; i++) {
                free(matrix[i].status);
                free(matrix[i].li);
            }
            free(matrix);
        }
        matrix = nullptr;
        entries = 0;
    }
    void releaseNames() {
        for (char *p : names)
            free(p);
        names.clear();
    }
    ~LoadStore() {
        releaseMatrix();
        releaseNames();
    }
} loadStore;

/* resReq as a string(512), a longer one through the long-string set. */
bool_t resReqField(XDR *xdrs, char **resReq, id_VarStringSet *set, char *buf) {
    if (xdrs->x_op == XDR_ENCODE) {
        const char *r = *resReq ? *resReq : "";
        // A text of TQ_MAXRESREQLEN or more characters does not fit inline. It goes into the set
        // under ID_STRINGLEN3, and the inline field is sent empty.
        if (strlen(r) >= TQ_MAXRESREQLEN) {
            if (add_VarStringSet(set, ID_STRINGLEN3, r) < 0) return FALSE;
            buf[0] = '\0';
        } else {
            snprintf(buf, TQ_MAXRESREQLEN + 1, "%s", r);
        }
    } else {
        // Decoding reads into the caller's buffer and leaves *resReq alone; xdr_jobXfer chooses
        // the final text later.
        buf[0] = '\0';
    }
    return tq_xdrString(xdrs, &buf, TQ_MAXRESREQLEN);
}

// Codes n placement entries. When decoding, the array belongs to *store and *out only points at
// it, so callers must not free it. When encoding, *out is the caller's array and the store is not
// touched.
bool_t placeArray(XDR *xdrs, struct placeInfo **store, struct placeInfo **out, int n, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_DECODE) {
        // The previous array goes before the new count is checked, so even a failed decode ends
        // the life of earlier results.
        FREEUP(*store);
        *out = nullptr;
        if (!countOk(xdrs, n, TQ_XDR_MAX_COUNT, 12)) return FALSE;
        if (n > 0) {
            *store =
                (struct placeInfo *)tq_xdrAlloc(xdrs, n, 12, TQ_XDR_MAX_COUNT, sizeof(struct placeInfo), 0);
            if (*store == nullptr) return FALSE;
        }
        *out = *store;
    }
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &(*out)[i], hdr, (xdrFunc_t)xdr_placeInfo, nullptr)) {
            // Clears both pointers together, so that no half-read array can be reached.
            if (xdrs->x_op == XDR_DECODE) {
                FREEUP(*store);
                *out = nullptr;
            }
            return FALSE;
        }
    return TRUE;
}

} // namespace

// Codes one row of the load matrix. The row does not carry its own index count; the caller passes
// it through nIndex, and it must be the same value for coding and sizing.
bool_t xdr_hostLoad(XDR *xdrs, struct hostLoad *hl, TAVHeader *, int *nIndex) {
    if (xdrs == nullptr || hl == nullptr || nIndex == nullptr || *nIndex < 0 || *nIndex > kMaxIndex)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(hl->status);
        FREEUP(hl->li);
        return TRUE;
    }
    // The status array has one int for each full 32 indices plus two more: 31 indices give 2 ints,
    // 32 give 3 and 40 also give 3. Both ends have to use this same formula, or the fields after
    // it are read out of place.
    int words = *nIndex / 32 + 2;
    if (xdrs->x_op == XDR_DECODE) {
        // Nulled before the first read, so a failure on the host name leaves nothing stale for a
        // later free.
        hl->status = nullptr;
        hl->li = nullptr;
    }
    if (!fixedString(xdrs, hl->hostName, TQ_MAXHOSTNAMELEN)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        hl->status = (int *)tq_xdrAlloc(xdrs, words, 4, kMaxIndex, sizeof(int), 0);
        // At least one element is asked for, since calloc of zero may return null and would be
        // taken for a lack of memory.
        hl->li = (float *)calloc((size_t)(*nIndex > 0 ? *nIndex : 1), sizeof(float));
        if (hl->status == nullptr || hl->li == nullptr) {
            FREEUP(hl->status);
            FREEUP(hl->li);
            return FALSE;
        }
    }
    // On a failure from here on, the arrays stay in the row; xdr_loadReply counts that row in when
    // it cleans up.
    for (int i = 0; i < words; i++)
        if (!tq_xdrInt(xdrs, &hl->status[i])) return FALSE;
    for (int i = 0; i < *nIndex; i++)
        if (!tq_xdrFloat(xdrs, &hl->li[i])) return FALSE;
    return TRUE;
}

bool_t xdr_placeReply(XDR *xdrs, struct placeReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    // Nothing to free, as the array belongs to placeStore.
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &reply->numHosts)) return FALSE;
    return placeArray(xdrs, &placeStore, &reply->placeInfo, reply->numHosts, hdr);
}

// Wire order is the two counts, the index names, the rows, and then the fields that depend on the
// peer's version. Decoded names and rows stay in loadStore until the next decode.
bool_t xdr_loadReply(XDR *xdrs, struct loadReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &reply->nEntry) || !tq_xdrInt(xdrs, &reply->nIndex)) return FALSE;
    // Checked in both directions, because the count also sizes the arrays of each row.
    if (reply->nIndex < 0 || reply->nIndex > kMaxIndex) return FALSE;
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        // Pointers from the previous reply end here, before the new one is known to be good.
        loadStore.releaseMatrix();
        loadStore.releaseNames();
        reply->indicies = nullptr;
        reply->loadMatrix = nullptr;
        // Both counts are tested before any storage is taken: a name needs at least 4 bytes on the
        // wire and a row at least 8.
        if (!countOk(xdrs, reply->nIndex, kMaxIndex, 4) || !countOk(xdrs, reply->nEntry, TQ_XDR_MAX_COUNT, 8))
            return FALSE;
        // One extra slot stays null and ends the list, so 11 indices take 12 slots. tq_loadinfo
        // relies on that null when it walks a list of names.
        loadStore.names.assign((size_t)reply->nIndex + 1, nullptr);
        if (!xdr_array_string(xdrs, loadStore.names.data(), TQ_MAXLSFNAMELEN, reply->nIndex)) {
            loadStore.names.clear();
            return FALSE;
        }
        reply->indicies = loadStore.names.data();
        if (reply->nEntry > 0) {
            loadStore.matrix = (struct hostLoad *)tq_xdrAlloc(xdrs, reply->nEntry, 8, TQ_XDR_MAX_COUNT,
                                                              sizeof(struct hostLoad), 0);
            if (loadStore.matrix == nullptr) {
                loadStore.releaseNames();
                return FALSE;
            }
        }
    } else if (!xdr_array_string(xdrs, reply->indicies, TQ_MAXLSFNAMELEN, reply->nIndex)) {
        return FALSE;
    }
    // While decoding, the rows are reached through the store, and the reply gets the matrix only
    // after all of them have been read.
    struct hostLoad *m = decode ? loadStore.matrix : reply->loadMatrix;
    for (int i = 0; i < reply->nEntry; i++) {
        if (!xdr_arrayElement(xdrs, &m[i], hdr, (xdrFunc_t)(void *)xdr_hostLoad, &reply->nIndex)) {
            if (decode) {
                // Row i is counted in, because it may have got its arrays before the failure. If
                // row 2 fails, rows 0 to 2 are released.
                loadStore.entries = i + 1;
                loadStore.releaseMatrix();
                loadStore.releaseNames();
                reply->indicies = nullptr;
            }
            return FALSE;
        }
    }
    if (decode) {
        loadStore.entries = reply->nEntry;
        reply->loadMatrix = loadStore.matrix;
        // Defaults for peers too old to send these fields.
        reply->flags = 0;
        reply->updHostInfoCnt = 0;
    }
    // Each field is sent only from a certain peer version on: at version 10 flags is coded and
    // updHostInfoCnt stays 0. The two tests must keep this order, which is the order on the wire.
    if (peerVersion(hdr) >= 5 && !tq_xdrInt(xdrs, &reply->flags)) return FALSE;
    if (peerVersion(hdr) >= 13 && !tq_xdrUInt(xdrs, &reply->updHostInfoCnt)) return FALSE;
    return TRUE;
}

// Codes the host count, the requirement, the placement entries and, from version 34 on, the set
// that carries a long requirement. A decoded resReq is a heap copy that the caller frees, while
// placeInfo points into xferStore.
bool_t xdr_jobXfer(XDR *xdrs, struct jobXfer *jx, TAVHeader *hdr) {
    if (xdrs == nullptr || jx == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(jx->resReq);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) jx->resReq = nullptr;
    id_VarStringSet set;
    // Zeroed so that the set can be freed at the end on every path, even if nothing was put in it.
    memset(&set, 0, sizeof set);
    char buf[TQ_MAXRESREQLEN + 1];
    bool ok = tq_xdrInt(xdrs, &jx->numHosts) && resReqField(xdrs, &jx->resReq, &set, buf) &&
              placeArray(xdrs, &xferStore, &jx->placeInfo, jx->numHosts, hdr);
    if (ok && peerVersion(hdr) >= 34) ok = xdr_id_VarStringSet(xdrs, &set);
    if (ok && decode) {
        const char *text = buf;
        // A text in the set replaces the inline one, which is empty in that case. If several
        // entries have this id, the last one wins.
        for (int i = 0; i < set.setC; i++)
            if (set.idVarStringV[i].id == ID_STRINGLEN3 && set.idVarStringV[i].varString)
                text = set.idVarStringV[i].varString;
        // Copied because text points into buf or into the set, and neither outlives this function.
        jx->resReq = putstr_(text);
        if (jx->resReq == nullptr) {
            tqerrno = TQE_MALLOC;
            ok = false;
        }
    }
    freeId_VarStringSet(&set);
    return ok ? TRUE : FALSE;
}

// Adds 4 bytes for the count, the coded string and 68 bytes per host, so two hosts add 136. A null
// requirement is sized as an empty string, matching what resReqField sends, and a negative count
// adds nothing.
int xdrsize_jobXfer(struct jobXfer *jx) {
    if (jx == nullptr) return 0;
    return 4 + getXdrStrlen(jx->resReq ? jx->resReq : "") + 68 * (jx->numHosts > 0 ? jx->numHosts : 0);
}

// Codes a query for shared resources: the names wanted, the options and a host name. Unlike the
// load replies, a decoded request owns its memory and is released by a call with XDR_FREE.
bool_t xdr_resourceInfoReq(XDR *xdrs, struct resourceInfoReq *req, TAVHeader *) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (req->resourceNames) {
            for (int i = 0; i < req->numResourceNames; i++)
                FREEUP(req->resourceNames[i]);
            FREEUP(req->resourceNames);
        }
        FREEUP(req->hostName);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // Cleared so that the cleanup after a failure cannot free pointers left over in the caller's
    // struct.
    if (decode) {
        req->resourceNames = nullptr;
        req->hostName = nullptr;
    }
    if (!tq_xdrInt(xdrs, &req->numResourceNames) || !tq_xdrInt(xdrs, &req->options)) return FALSE;
    if (!countOk(xdrs, req->numResourceNames, TQ_XDR_MAX_COUNT, 4)) return FALSE;
    if (decode && req->numResourceNames > 0) {
        req->resourceNames =
            (char **)tq_xdrAlloc(xdrs, req->numResourceNames, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        if (req->resourceNames == nullptr) return FALSE;
    }
    // Undoes a partial decode by running this same function on a stream in free mode. When
    // encoding it only reports failure, since the record is the caller's.
    auto fail = [&]() {
        if (decode) {
            XDR f;
            tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
            xdr_resourceInfoReq(&f, req, nullptr);
        }
        return FALSE;
    };
    for (int i = 0; i < req->numResourceNames; i++)
        if (!xdr_var_string(xdrs, &req->resourceNames[i])) return fail();
    // A null host name goes out as an empty string through this local pointer, which keeps the
    // caller's request unchanged.
    char *empty = (char *)"";
    if (!decode && req->hostName == nullptr) return xdr_var_string(xdrs, &empty);
    if (!xdr_var_string(xdrs, &req->hostName)) return fail();
    return TRUE;
}

// Codes one instance of a shared resource: its value and the hosts that share it. After a failed
// decode it has released its own parts, and the callers that clean up arrays of instances count on
// that.
bool_t xdr_tqResourceInstance(XDR *xdrs, struct tqSharedResourceInstance *inst, TAVHeader *) {
    if (xdrs == nullptr || inst == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(inst->value);
        if (inst->hostList) {
            // In free mode this call deals with the strings, and the array that holds them
            // follows, so the order matters.
            xdr_array_string(xdrs, inst->hostList, TQ_MAXHOSTNAMELEN, inst->nHosts);
            FREEUP(inst->hostList);
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        inst->value = nullptr;
        inst->hostList = nullptr;
    }
    if (!xdr_var_string(xdrs, &inst->value) || !tq_xdrInt(xdrs, &inst->nHosts) ||
        !countOk(xdrs, inst->nHosts, TQ_XDR_MAX_COUNT, 4)) {
        // The value may already have been read when the count turns out bad.
        if (decode) FREEUP(inst->value);
        return FALSE;
    }
    // With no hosts, hostList stays null.
    if (decode && inst->nHosts > 0) {
        inst->hostList = (char **)tq_xdrAlloc(xdrs, inst->nHosts, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        if (inst->hostList == nullptr) {
            FREEUP(inst->value);
            return FALSE;
        }
    }
    if (!xdr_array_string(xdrs, inst->hostList, TQ_MAXHOSTNAMELEN, inst->nHosts)) {
        if (decode) {
            FREEUP(inst->value);
            FREEUP(inst->hostList);
        }
        return FALSE;
    }
    return TRUE;
}

// Codes one resource with its instances. The decoded tree owns all its memory, and XDR_FREE
// releases it from the leaves up.
bool_t xdr_tqResourceInfo(XDR *xdrs, struct tqSharedResourceInfo *ri, TAVHeader *hdr) {
    if (xdrs == nullptr || ri == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ri->resourceName);
        if (ri->instances) {
            for (int i = 0; i < ri->nInstances; i++)
                xdr_tqResourceInstance(xdrs, &ri->instances[i], hdr);
            FREEUP(ri->instances);
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        ri->resourceName = nullptr;
        ri->instances = nullptr;
    }
    // Frees a partial decode. built is the number of complete instances, and nInstances is lowered
    // to it so that the free pass visits no others. A failure at index 2 of 5 frees instances 0
    // and 1; number 2 has cleaned up after itself. The count is put back afterwards.
    auto fail = [&](int built) {
        if (decode) {
            XDR f;
            tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
            int n = ri->nInstances;
            ri->nInstances = built;
            xdr_tqResourceInfo(&f, ri, hdr);
            ri->nInstances = n;
        }
        return FALSE;
    };
    if (!xdr_var_string(xdrs, &ri->resourceName) || !tq_xdrInt(xdrs, &ri->nInstances) ||
        !countOk(xdrs, ri->nInstances, TQ_XDR_MAX_COUNT, 12))
        return fail(0);
    if (decode && ri->nInstances > 0) {
        ri->instances = (struct tqSharedResourceInstance *)tq_xdrAlloc(
            xdrs, ri->nInstances, 12, TQ_XDR_MAX_COUNT, sizeof(struct tqSharedResourceInstance), 0);
        if (ri->instances == nullptr) return fail(0);
    }
    for (int i = 0; i < ri->nInstances; i++)
        if (!xdr_arrayElement(xdrs, &ri->instances[i], hdr, (xdrFunc_t)xdr_tqResourceInstance, nullptr))
            return fail(i);
    return TRUE;
}

// Codes the whole answer as an array of resources, each handled by xdr_tqResourceInfo. The
// receiver releases it with XDR_FREE.
bool_t xdr_resourceInfoReply(XDR *xdrs, struct resourceInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (reply->resources) {
            for (int i = 0; i < reply->numResources; i++)
                xdr_tqResourceInfo(xdrs, &reply->resources[i], hdr);
            FREEUP(reply->resources);
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // Nulled before the counts are read, so a failure there leaves nothing to free.
    if (decode) reply->resources = nullptr;
    if (!tq_xdrInt(xdrs, &reply->numResources) || !tq_xdrInt(xdrs, &reply->badResource) ||
        !countOk(xdrs, reply->numResources, TQ_XDR_MAX_COUNT, 12))
        return FALSE;
    if (decode && reply->numResources > 0) {
        reply->resources = (struct tqSharedResourceInfo *)tq_xdrAlloc(
            xdrs, reply->numResources, 12, TQ_XDR_MAX_COUNT, sizeof(struct tqSharedResourceInfo), 0);
        if (reply->resources == nullptr) return FALSE;
    }
    for (int i = 0; i < reply->numResources; i++)
        if (!xdr_arrayElement(xdrs, &reply->resources[i], hdr, (xdrFunc_t)xdr_tqResourceInfo, nullptr)) {
            if (decode) {
                XDR f;
                tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
                int n = reply->numResources;
                // Only the resources before i are complete; the failing one releases its own
                // parts. The count is lowered for the free pass and then restored.
                reply->numResources = i;
                xdr_resourceInfoReply(&f, reply, hdr);
                reply->numResources = n;
            }
            return FALSE;
        }
    return TRUE;
}
