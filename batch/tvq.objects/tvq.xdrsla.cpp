/* Service class reply and guaranteed resource pool reply. */
#include "batch/tvq.objects/tvq.xdrsla.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* The decoder's storage: the classes of its last reply. */
serviceClassInfoEnt *stored = nullptr;
int storedCount = 0;

// Releases a class that may be only partly decoded. Every pointer in it must be null or a heap
// block, so an array entry has to start out zeroed before decoding. The controlStr member is not
// freed here because it points into the control record, whose own string is freed below; freeing
// both would be a double free.
void releaseClass(serviceClassInfoEnt *c) {
    free(c->name);
    free(c->text2);
    free(c->text3);
    free(c->text4);
    for (int g = 0; c->goals != nullptr && g < c->numGoals; g++)
        free(c->goals[g].text);
    free(c->goals);
    if (c->control != nullptr) {
        free(c->control->name);
        free(c->control->controlStr);
        free(c->control->text);
        free(c->control);
    }
    if (c->controlExt != nullptr) {
        free(c->controlExt->text);
        free(c->controlExt);
    }
    free(c->laterText);
    for (int a = 0; c->attachments != nullptr && a < c->numAttachments; a++) {
        free(c->attachments[a].poolName);
        free(c->attachments[a].poolText);
        free(c->attachments[a].allocHosts);
    }
    free(c->attachments);
    memset(c, 0, sizeof *c);
}

// Runs at the start of each decode and on every path that gives up midway, so the static pair
// never describes a half-built result. It walks storedCount entries, including those the decoder
// had not reached yet.
void releaseStored() {
    for (int i = 0; stored != nullptr && i < storedCount; i++)
        releaseClass(&stored[i]);
    FREEUP(stored);
    storedCount = 0;
}

// Reads one class in wire order, which differs from the order of the struct members. On failure
// nothing is released here: what was read stays in the entry, and the caller drops the whole
// array.
bool readClass(XDR *x, serviceClassInfoEnt *c, TAVHeader *h) {
    if (!xdr_var_string(x, &c->name) || !tq_xdrFloat(x, &c->value1) || !xdr_var_string(x, &c->text2) ||
        !xdr_var_string(x, &c->text3) || !xdr_var_string(x, &c->text4))
        return false;
    // The first eight counters are present in every version; the other six (8 to 13) come after
    // the goals, and only from version 19.
    for (int i = 0; i < 8; i++) {
        int v = 0;
        if (!tq_xdrInt(x, &v)) return false;
        c->counters[i] = v;
    }
    int n = 0;
    if (!tq_xdrInt(x, &n) || n < 0 || !tq_xdrFloat(x, &c->value2)) return false;
    if (n > 0) {
        /* a goal takes at least six words */
        c->goals = (slaGoal *)tq_xdrAlloc(x, n, 24, TQ_XDR_MAX_COUNT, sizeof(slaGoal), 0);
        // Overrides the TVQE_XDR that the caller sets before each class, so a failed allocation is
        // reported apart from a damaged field.
        if (c->goals == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        // Set only once the array exists, so releaseClass never counts goals that have no storage.
        c->numGoals = n;
    }
    for (int g = 0; g < n; g++) {
        slaGoal &goal = c->goals[g];
        if (!tq_xdrInt(x, &goal.value[0]) || !tq_xdrInt(x, &goal.type) || !xdr_var_string(x, &goal.text) ||
            !tq_xdrInt(x, &goal.value[1]) || !tq_xdrInt(x, &goal.value[2]) || !tq_xdrInt(x, &goal.value[3]))
            return false;
        // Only goal types 1 and 2 carry a fifth value, and only from version 15. A guarantee goal
        // (type 3) has none on the wire, so reading one would shift every field after it.
        if (tvqXdrFrom(h, 15) && (goal.type == 1 || goal.type == 2) && !tq_xdrInt(x, &goal.value[4]))
            return false;
    }
    if (tvqXdrFrom(h, 19))
        for (int i = 8; i < SLA_NCOUNTERS; i++) {
            int v = 0;
            if (!tq_xdrInt(x, &v)) return false;
            c->counters[i] = v;
        }
    if (tvqXdrFrom(h, 24) && (!xdr_var_string(x, &c->laterText) || !tq_xdrInt(x, &c->laterValue)))
        return false;
    return true;
}

bool_t extElement(XDR *x, void *ext, TAVHeader *h) {
    return xdr_slaControlExt(x, (slaControlExt *)ext, h);
}

// The control part has two runs: first all n control entries, then n framed extensions in the same
// order without a class name. The first pass therefore records which class each entry belongs to,
// and the second pass uses that list.
bool readControls(XDR *x, serviceClassInfoEnt *classes, int count, TAVHeader *h) {
    int n = 0;
    if (!tq_xdrInt(x, &n) || n < 0) return false;
    long left = tq_xdrRemaining(x);
    // An entry takes at least six words (two strings, three integers, one string), or 24 bytes. A
    // count of 10 with 200 bytes left is refused, since 240 are needed, before any memory is
    // reserved for it.
    if (left >= 0 && (long)n * 24 > left) return false;
    std::vector<serviceClassInfoEnt *> positions;
    positions.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        char *name = nullptr, *ctrl = nullptr;
        if (!xdr_var_string(x, &name) || !xdr_var_string(x, &ctrl)) {
            free(name);
            free(ctrl);
            return false;
        }
        serviceClassInfoEnt *c = nullptr;
        for (int k = 0; k < count && c == nullptr; k++)
            if (strcmp(classes[k].name, name) == 0) c = &classes[k];
        /* a control entry of a class the reply does not hold cannot be placed */
        if (c == nullptr) {
            free(name);
            free(ctrl);
            return false;
        }
        /* a later entry for the same class replaces the earlier one */
        if (c->control != nullptr) {
            free(c->control->name);
            free(c->control->controlStr);
            free(c->control->text);
            FREEUP(c->control);
            // The alias pointed into the record just freed, so it is cleared in case the
            // allocation below fails.
            c->controlStr = nullptr;
        }
        c->control = (slaControl *)calloc(1, sizeof(slaControl));
        if (c->control == nullptr) {
            free(name);
            free(ctrl);
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        // From here the class owns both strings. Later failures return without freeing them, and
        // releaseStored does it.
        c->control->name = name;
        c->control->controlStr = ctrl;
        c->controlStr = ctrl;
        // Pushed for repeated classes too, so the list keeps one position per extension on the
        // wire.
        positions.push_back(c);
        for (int &v : c->control->values)
            if (!tq_xdrInt(x, &v)) return false;
        if (!xdr_var_string(x, &c->control->text)) return false;
    }
    for (serviceClassInfoEnt *c : positions) {
        // A class named by two control entries appears twice in the list; its later extension
        // replaces the earlier one.
        if (c->controlExt != nullptr) {
            free(c->controlExt->text);
            FREEUP(c->controlExt);
        }
        c->controlExt = (slaControlExt *)calloc(1, sizeof(slaControlExt));
        if (c->controlExt == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        if (!xdr_arrayElement(x, c->controlExt, h, extElement, nullptr)) return false;
    }
    return true;
}

char *dupOrNull(const char *s) {
    return s != nullptr ? strdup(s) : nullptr;
}

/* Each pool naming a guarantee-type class as a consumer is attached to it. */
void attachPools(serviceClassInfoEnt *classes, int count, const guaranteedResourcePoolInfoReply &pools) {
    for (int k = 0; k < count; k++) {
        serviceClassInfoEnt *c = &classes[k];
        // Checking for exactly one goal first also keeps goals[0] from being read in a class
        // without goals.
        if (c->numGoals != 1 || c->goals[0].type != SLA_GOAL_GUARANTEE) continue;
        for (int p = 0; p < pools.numPools; p++) {
            const guaranteedResourcePoolEnt &pool = pools.pools[p];
            for (int u = 0; pool.consumers != nullptr && u < pool.numConsumers; u++) {
                const guarConsumer &con = pool.consumers[u];
                if (con.name == nullptr || strcmp(con.name, c->name) != 0) continue;
                // The result goes to a separate pointer so that a failed realloc leaves the
                // existing attachments in place; that one attachment is then skipped.
                slaPoolAttachment *grown = (slaPoolAttachment *)realloc(
                    c->attachments, sizeof(slaPoolAttachment) * (size_t)(c->numAttachments + 1));
                if (grown == nullptr) continue;
                c->attachments = grown;
                // Memory gained from realloc is not zeroed, so each member of the new entry has to
                // be assigned below, including any added later.
                slaPoolAttachment &a = grown[c->numAttachments++];
                // Strings are duplicated because the caller frees the pool reply right after
                // attaching. A missing pool name becomes an empty string, while a missing text
                // stays null.
                a.poolName = dupOrNull(pool.name != nullptr ? pool.name : "");
                a.poolValue = pool.i3;
                a.poolText = dupOrNull(pool.s2);
                for (int v = 0; v < 3; v++)
                    a.consumerValues[v] = con.i[v];
                const char *hosts = nullptr;
                // The loop does not stop at a match, so the last "allochosts" pair wins.
                for (int kv = 0; con.kvs != nullptr && kv < con.numkvs; kv++)
                    if (con.kvs[kv].key != nullptr && strcmp(con.kvs[kv].key, "allochosts") == 0)
                        hosts = con.kvs[kv].val;
                a.allocHosts = dupOrNull(hosts);
            }
        }
    }
}

bool_t poolElement(XDR *x, void *p, TAVHeader *h) {
    return xdr_guaranteedResourcePoolEnt(x, (guaranteedResourcePoolEnt *)p, h);
}

} // namespace

bool_t xdr_slaControlExt(XDR *xdrs, struct slaControlExt *ext, TAVHeader *hdr) {
    if (xdrs == nullptr || ext == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ext->text);
        return TRUE;
    }
    // Below version 30 no text is read, so the pointer must already be null for a later release.
    if (xdrs->x_op == XDR_DECODE) ext->text = nullptr;
    if (tvqXdrFrom(hdr, 18) && (!tq_xdrInt(xdrs, &ext->value1) || !tq_xdrInt(xdrs, &ext->value2)))
        return FALSE;
    if (tvqXdrFrom(hdr, 30) && !xdr_var_string(xdrs, &ext->text)) return FALSE;
    return TRUE;
}

bool_t xdr_guaranteedResourcePoolInfoReply(XDR *xdrs, struct guaranteedResourcePoolInfoReply *reply,
                                           TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    // A free pass does nothing here; tvq_freeGuaranteedResourcePoolEntArray releases the pools and
    // their array.
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &reply->numPools)) return FALSE;
    const int n = reply->numPools;
    if (xdrs->x_op == XDR_DECODE) {
        reply->pools = nullptr;
        if (n < 0) {
            reply->numPools = 0;
            return FALSE;
        }
        if (n > 0) {
            reply->pools = (guaranteedResourcePoolEnt *)tq_xdrAlloc(xdrs, n, 48, TQ_XDR_MAX_COUNT,
                                                                    sizeof(guaranteedResourcePoolEnt), 0);
            if (reply->pools == nullptr) {
                reply->numPools = 0;
                tqerrno = TQE_MALLOC;
                return FALSE;
            }
        }
    } else if (n < 0 || (n > 0 && reply->pools == nullptr)) {
        return FALSE;
    }
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &reply->pools[i], hdr, poolElement, nullptr)) return FALSE;
    return TRUE;
}

void tvq_freeGuaranteedResourcePoolEntArray(struct guaranteedResourcePoolEnt *pools, int count) {
    if (pools == nullptr || count < 1) return;
    TAVHeader h;
    memset(&h, 0, sizeof h);
    // The pools come without the header they were decoded with, so a zeroed one carrying
    // TAV_HDR_VERSION is passed to the free pass.
    h.version = TAV_HDR_VERSION;
    for (int i = 0; i < count; i++)
        xdr_tavfree((xdrFunc_t)xdr_guaranteedResourcePoolEnt, &pools[i], &h);
    free(pools);
}

struct serviceClassInfoEnt *xdr_serviceClasses(XDR *xdrs, int *count, TAVHeader *hdr) {
    // Done before any check, so even a call that fails invalidates the array returned earlier.
    releaseStored();
    if (count != nullptr) *count = 0;
    auto finish = [&](serviceClassInfoEnt *result) {
        xdr_destroy(xdrs);
        return result;
    };
    int n = 0;
    if (xdrs == nullptr || xdrs->x_op != XDR_DECODE || !tq_xdrInt(xdrs, &n) || n < 0) {
        tvqerrno = TVQE_XDR;
        if (xdrs != nullptr) xdr_destroy(xdrs);
        return nullptr;
    }
    if (n == 0) {
        tvqerrno = 0;
        return finish(nullptr);
    }
    /* a class takes at least fourteen words */
    stored =
        (serviceClassInfoEnt *)tq_xdrAlloc(xdrs, n, 56, TQ_XDR_MAX_COUNT, sizeof(serviceClassInfoEnt), 0);
    if (stored == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return finish(nullptr);
    }
    storedCount = n;
    for (int i = 0; i < n; i++) {
        // Set again for each class, as the default reason should readClass fail without naming
        // another.
        tvqerrno = TVQE_XDR;
        if (!readClass(xdrs, &stored[i], hdr)) {
            releaseStored();
            return finish(nullptr);
        }
    }
    tvqerrno = TVQE_XDR;
    if (tvqXdrFrom(hdr, 17) && !readControls(xdrs, stored, n, hdr)) {
        releaseStored();
        return finish(nullptr);
    }
    // Starts empty so that the release below has nothing to free if decoding fails before an array
    // is allocated.
    guaranteedResourcePoolInfoReply pools = {0, nullptr};
    /* a missing or damaged pool part leaves the classes as they are */
    if (xdr_guaranteedResourcePoolInfoReply(xdrs, &pools, hdr) && pools.numPools > 0)
        attachPools(stored, n, pools);
    tvq_freeGuaranteedResourcePoolEntArray(pools.pools, pools.numPools);
    // Clears the TVQE_XDR set before the control part, since a failed pool part still counts as
    // success.
    tvqerrno = 0;
    if (count != nullptr) *count = n;
    return finish(stored);
}
