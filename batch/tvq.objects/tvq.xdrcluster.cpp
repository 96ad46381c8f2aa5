/* Cluster information and the batch view of shared resources. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrcluster.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

using namespace tvqobj;

namespace {

/* Decode storage of the resource-broker information. */
struct rmbCluInfoEnt *rmbStore = nullptr;
// Number of entries in rmbStore; the two are set and cleared together. The store belongs to the
// last decoded reply, and the next decode in xdr_rmbInfoReply releases it.
int rmbStoreNum = 0;

// Frees the contents of n entries and then the array itself, so the array has to come from the
// heap. A null header will do, because the free branches of the cluster and application entries
// test no version.
void releaseClusters(struct rmbCluInfoEnt *c, int n) {
    if (!c) return;
    for (int i = 0; i < n; i++)
        xdr_tavfree((xdrFunc_t)xdr_rmbCluInfoEnt, &c[i], nullptr);
    free(c);
}

// Shared codec of the consumer and provider entries: it fits a record with a cluster name and an
// integer v2, in that wire order. A failed decode releases the name itself, so its caller has
// nothing to clean up in the entry.
template <typename Ent> bool_t nameAndInt(XDR *xdrs, Ent *e) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->cluster);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) e->cluster = nullptr;
    if (xdr_var_string(xdrs, &e->cluster) && tq_xdrInt(xdrs, &e->v2)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) FREEUP(e->cluster);
    return FALSE;
}

/* A counted array of framed records whose failed element leaves the count
 * at the elements decoded before it (the free pass then releases those). */
template <typename Ent>
bool countedKeep(XDR *xdrs, int *n, Ent **arr, TAVHeader *hdr, bool_t (*fn)(XDR *, Ent *, TAVHeader *),
                 unsigned wireMin) {
    if (xdrs->x_op == XDR_FREE) {
        // The array is tested along with the index, so a count left over beside a null array does
        // no harm.
        for (int i = 0; *arr && i < *n; i++)
            fn(xdrs, &(*arr)[i], hdr);
        FREEUP(*arr);
        *n = 0;
        return true;
    }
    if (!tq_xdrInt(xdrs, n)) return false;
    if (xdrs->x_op == XDR_DECODE) {
        *arr = nullptr;
        if (*n < 0) {
            *n = 0;
            return false;
        }
        if (*n == 0) return true;
        *arr = (Ent *)tq_xdrAlloc(xdrs, *n, wireMin, TQ_XDR_MAX_COUNT, sizeof(Ent), 0);
        if (!*arr) {
            // TQE_BAD_XDR is kept when it is already set, so that a bad count is told from a lack
            // of memory; any other failure is reported as TQE_MALLOC.
            if (tqerrno != TQE_BAD_XDR) tqerrno = TQE_MALLOC;
            *n = 0;
            return false;
        }
    }
    for (int i = 0; i < *n; i++) {
        // Suppose 5 elements are announced and the one at index 2 fails. It is released here and
        // the count becomes 2, so the later free pass releases elements 0 and 1 and then the
        // array.
        if (!xdr_arrayElement(xdrs, &(*arr)[i], hdr, (xdrFunc_t)fn, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                /* the failed element releases what it had read itself */
                xdr_tavfree((xdrFunc_t)fn, &(*arr)[i], hdr);
                *n = i;
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool_t xdr_cInfoReq(XDR *xdrs, struct cInfoReq *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    // Nulled for a decode only: encoding and freeing go through the same countedStrs call and need
    // the caller's array.
    if (xdrs->x_op == XDR_DECODE) r->clusters = nullptr;
    return countedStrs(xdrs, &r->numClusters, &r->clusters);
}

bool_t xdr_queuePairEnt(XDR *xdrs, struct queuePairEnt *q, TAVHeader *) {
    if (!xdrs || !q) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(q->name1);
        FREEUP(q->name2);
        return TRUE;
    }
    // Both names are nulled before the first read, so that the cleanup below can free the two
    // without knowing which one failed.
    if (xdrs->x_op == XDR_DECODE) q->name1 = q->name2 = nullptr;
    if (xdr_var_string(xdrs, &q->name1) && xdr_var_string(xdrs, &q->name2) && tq_xdrInt(xdrs, &q->v3) &&
        tq_xdrInt(xdrs, &q->v4))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        FREEUP(q->name1);
        FREEUP(q->name2);
    }
    return FALSE;
}

// Two names, followed from version 27 on by a counted list of key and value records.
bool_t xdr_rmbCluAppEnt(XDR *xdrs, struct rmbCluAppEnt *a, TAVHeader *hdr) {
    if (!xdrs || !a) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(a->name1);
        FREEUP(a->name2);
        recList(xdrs, a->numKVs > 0 ? a->numKVs : 0, (void **)&a->kvs, sizeof *a->kvs, 0,
                (xdrFunc_t)xdr_keyVal, hdr);
        a->numKVs = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        a->name1 = a->name2 = nullptr;
        a->numKVs = 0;
        a->kvs = nullptr;
    }
    bool ok = xdr_var_string(xdrs, &a->name1) && xdr_var_string(xdrs, &a->name2);
    // Unlike most version gates in this codec family, this one holds for encoding too: with an
    // older header the list is not written. A decoder then keeps the count of 0 and the null list
    // set above.
    if (ok && tvqXdrFrom(hdr, 27)) {
        // The 12 is the least one element takes on the wire: a frame of 4 and two empty strings of
        // 4 each.
        ok = tq_xdrInt(xdrs, &a->numKVs) &&
             recList(xdrs, a->numKVs, (void **)&a->kvs, sizeof *a->kvs, 12, (xdrFunc_t)xdr_keyVal, hdr);
        if (!ok && dec) a->numKVs = 0;
    }
    if (!ok && dec) {
        FREEUP(a->name1);
        FREEUP(a->name2);
    }
    return ok;
}

// One cluster: its name, its queue pairs and, from version 17 on, its applications. Failures of a
// decode leave through fail(), which frees by running this function again in free mode.
bool_t xdr_rmbCluInfoEnt(XDR *xdrs, struct rmbCluInfoEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->cluster);
        recList(xdrs, e->numPairs > 0 ? e->numPairs : 0, (void **)&e->queues, sizeof *e->queues, 0,
                (xdrFunc_t)xdr_queuePairEnt, hdr);
        recList(xdrs, e->numApps > 0 ? e->numApps : 0, (void **)&e->apps, sizeof *e->apps, 0,
                (xdrFunc_t)xdr_rmbCluAppEnt, hdr);
        e->numPairs = e->numApps = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        e->cluster = nullptr;
        e->queues = nullptr;
        e->apps = nullptr;
        e->numApps = 0;
    }
    /* A failed decode releases what it read, so the entry is left empty. */
    auto fail = [&]() {
        if (dec) {
            // A count may have been read before its array existed. It is cleared so that the free
            // pass does not look for elements behind a null pointer.
            if (!e->queues) e->numPairs = 0;
            if (!e->apps) e->numApps = 0;
            xdr_tavfree((xdrFunc_t)xdr_rmbCluInfoEnt, e, hdr);
        }
        return FALSE;
    };
    if (!xdr_var_string(xdrs, &e->cluster) || !tq_xdrInt(xdrs, &e->numPairs)) return fail();
    // A negative count of pairs is taken as none and is no error; the field itself keeps the
    // negative value, and the free branch clamps it in the same way.
    int pairs = e->numPairs > 0 ? e->numPairs : 0;
    // An element takes at least 20 bytes: a frame of 4, two empty strings of 4 each and two
    // integers of 4 each.
    if (!recList(xdrs, pairs, (void **)&e->queues, sizeof *e->queues, 20, (xdrFunc_t)xdr_queuePairEnt, hdr))
        return fail();
    // A decoder stops here for an older header, with the application list already empty. An
    // encoder goes on and writes the list whatever the version.
    if (dec && !tvqXdrFrom(hdr, 17)) return TRUE;
    if (!tq_xdrInt(xdrs, &e->numApps)) return fail();
    /* cleared so that a failed allocation is told from an earlier error */
    if (dec) tqerrno = 0;
    if (!recList(xdrs, e->numApps, (void **)&e->apps, sizeof *e->apps, 12, (xdrFunc_t)xdr_rmbCluAppEnt,
                 hdr)) {
        if (dec && tqerrno == TQE_MALLOC)
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_rmbCluInfoEnt", "calloc");
        return fail();
    }
    return TRUE;
}

// Decoded clusters live in the static store, so a reply stays valid until the next decode, which
// frees them. A caller that needs them longer has to copy them.
bool_t xdr_rmbInfoReply(XDR *xdrs, struct rmbInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // A reply that points at the store is released with the store's own count, and the store
        // is cleared so that the next decode does not free it again. Any other array is taken as
        // the caller's heap memory and freed as well.
        if (r->clusters == rmbStore) {
            releaseClusters(rmbStore, rmbStoreNum);
            rmbStore = nullptr;
            rmbStoreNum = 0;
        } else {
            releaseClusters(r->clusters, r->numClusters);
        }
        r->clusters = nullptr;
        r->numClusters = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // The count is read before the old store is released, so a failure here leaves the clusters of
    // the previous reply in place.
    if (!tq_xdrInt(xdrs, &r->numClusters)) return FALSE;
    if (dec) {
        // From here on the previous reply's clusters are gone, even if the new reply turns out to
        // be empty or bad.
        releaseClusters(rmbStore, rmbStoreNum);
        rmbStore = nullptr;
        rmbStoreNum = 0;
        r->clusters = nullptr;
        if (r->numClusters < 0) {
            r->numClusters = 0;
            return FALSE;
        }
        if (r->numClusters == 0) return TRUE;
        r->clusters = (struct rmbCluInfoEnt *)tq_xdrAlloc(xdrs, r->numClusters, 16, TQ_XDR_MAX_COUNT,
                                                          sizeof(struct rmbCluInfoEnt), 0);
        if (!r->clusters) {
            r->numClusters = 0;
            return FALSE;
        }
        rmbStore = r->clusters;
        rmbStoreNum = r->numClusters;
    }
    for (int i = 0; i < r->numClusters; i++) {
        if (!xdr_arrayElement(xdrs, &r->clusters[i], hdr, (xdrFunc_t)xdr_rmbCluInfoEnt, nullptr)) {
            if (dec) {
                // The failed entry is counted in: a failure at index 2 releases entries 0 to 2 and
                // then the array. The entries after it were not decoded and are not visited.
                releaseClusters(rmbStore, i + 1);
                rmbStore = nullptr;
                rmbStoreNum = 0;
                r->clusters = nullptr;
                r->numClusters = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_consumerCluEnt(XDR *xdrs, struct consumerCluEnt *e, TAVHeader *) {
    return nameAndInt(xdrs, e);
}

bool_t xdr_providerCluEnt(XDR *xdrs, struct providerCluEnt *e, TAVHeader *) {
    return nameAndInt(xdrs, e);
}

// The cluster part comes first; v2, the consumers and the providers follow from version 11 on, for
// encoding and decoding alike.
bool_t xdr_cInfoReply(XDR *xdrs, struct cInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    bool from11 = tvqXdrFrom(hdr, 11);
    if (xdrs->x_op == XDR_FREE) {
        // With an older header a decode returns before it sets the consumer and provider fields,
        // so they must not be touched here. Freeing therefore needs the same header as decoding.
        // The clusters are not freed in either case: they stay in the store of xdr_rmbInfoReply.
        if (!from11) return TRUE;
        recList(xdrs, r->numConsumers > 0 ? r->numConsumers : 0, (void **)&r->consumers, sizeof *r->consumers,
                0, (xdrFunc_t)xdr_consumerCluEnt, hdr);
        recList(xdrs, r->numProviders > 0 ? r->numProviders : 0, (void **)&r->providers, sizeof *r->providers,
                0, (xdrFunc_t)xdr_providerCluEnt, hdr);
        r->numConsumers = r->numProviders = 0;
        return TRUE;
    }
    if (!xdr_rmbInfoReply(xdrs, &r->rmbInfo, hdr)) return FALSE;
    if (!from11) return TRUE;
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->numConsumers = r->numProviders = 0;
        r->consumers = nullptr;
        r->providers = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->v2) || !tq_xdrInt(xdrs, &r->numConsumers)) return FALSE;
    // The 12 is a frame, an empty name and an integer, 4 bytes each; the providers below have the
    // same layout.
    if (!recList(xdrs, r->numConsumers, (void **)&r->consumers, sizeof *r->consumers, 12,
                 (xdrFunc_t)xdr_consumerCluEnt, hdr)) {
        if (dec) r->numConsumers = 0;
        return FALSE;
    }
    if (!tq_xdrInt(xdrs, &r->numProviders) ||
        !recList(xdrs, r->numProviders, (void **)&r->providers, sizeof *r->providers, 12,
                 (xdrFunc_t)xdr_providerCluEnt, hdr)) {
        if (dec) {
            r->numProviders = 0;
            // The consumers are complete by now, so the free pass is run to release them. The
            // provider count is zeroed first, as there are no providers to visit.
            xdr_tavfree((xdrFunc_t)xdr_cInfoReply, r, hdr);
        }
        return FALSE;
    }
    return TRUE;
}

// The fixed 4 is for the count of the list, which is added even where the header's version keeps
// the list off the wire. Each listed record adds 4 for its frame.
int xdrsize_rmbCluAppEnt(const struct rmbCluAppEnt *a) {
    if (!a) return 4;
    int size = strSize(a->name1) + strSize(a->name2) + 4;
    for (int i = 0; a->kvs && i < a->numKVs; i++)
        size += 4 + xdrsize_keyVal(&a->kvs[i]);
    return size;
}

int xdrSize_cInfoReply(const struct cInfoReply *r) {
    int size = 100 + 16;
    // Gives 132, the same as a reply without clusters, consumers and providers gets below: 116 + 8
    // + 4 + 4.
    if (!r) return size + 8 + 4 + 4;
    /* The allowances per cluster and queue pair, and beyond them what longer
     * names take, so that the estimate never falls below the encoding. */
    for (int i = 0; r->rmbInfo.clusters && i < r->rmbInfo.numClusters; i++) {
        const struct rmbCluInfoEnt &c = r->rmbInfo.clusters[i];
        size += 100 + strRound(c.cluster);
        // Two queue pairs add 288 to the cluster's 100, so a reply with one such cluster and
        // nothing else comes to 132 + 388 = 520, plus what strRound gives for the names.
        for (int q = 0; c.queues && q < c.numPairs; q++)
            size += 144 + strRound(c.queues[q].name1) + strRound(c.queues[q].name2);
        for (int k = 0; c.apps && k < c.numApps; k++)
            size += 4 + xdrsize_rmbCluAppEnt(&c.apps[k]);
    }
    // Room for v2 and the consumer count; the 4 added after the consumers is for the provider
    // count.
    size += 8;
    for (int i = 0; r->consumers && i < r->numConsumers; i++)
        size += 12 + strRound(r->consumers[i].cluster);
    size += 4;
    for (int i = 0; r->providers && i < r->numProviders; i++)
        size += 12 + strRound(r->providers[i].cluster);
    return size + 4;
}

bool_t xdr_tvqShareResourceInstance(XDR *xdrs, struct tvqShareResourceInstance *in, TAVHeader *) {
    if (!xdrs || !in) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(in->value1);
        FREEUP(in->value2);
        // The host strings go before the array that points at them; the other way round they could
        // no longer be reached.
        if (in->hosts) xdr_array_string(xdrs, in->hosts, SHARERES_HOSTLEN, in->numHosts);
        FREEUP(in->hosts);
        in->numHosts = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        in->value1 = in->value2 = nullptr;
        in->hosts = nullptr;
    }
    // Strings read before a failure are left in the record. countedKeep runs the free pass on the
    // element that failed, and that releases them.
    if (!xdr_var_string(xdrs, &in->value1) || !xdr_var_string(xdrs, &in->value2) ||
        !tq_xdrInt(xdrs, &in->numHosts))
        return FALSE;
    if (in->numHosts < 0) {
        if (dec) in->numHosts = 0;
        return FALSE;
    }
    if (dec && in->numHosts > 0) {
        in->hosts = (char **)tq_xdrAlloc(xdrs, in->numHosts, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        if (!in->hosts) {
            if (tqerrno != TQE_BAD_XDR) tqerrno = TQE_MALLOC;
            in->numHosts = 0;
            return FALSE;
        }
    }
    if (in->numHosts > 0 && !xdr_array_string(xdrs, in->hosts, SHARERES_HOSTLEN, in->numHosts)) {
        if (dec) {
            FREEUP(in->hosts);
            in->numHosts = 0;
        }
        return FALSE;
    }
    return TRUE;
}

// A failed decode leaves the name and the finished instances in place for the caller's free pass.
// If the name itself fails, the null instance array keeps that pass from using the unset count.
bool_t xdr_tvqSharedResourceInfo(XDR *xdrs, struct tvqSharedResourceInfo *res, TAVHeader *hdr) {
    if (!xdrs || !res) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(res->name);
        return countedKeep(xdrs, &res->numInstances, &res->instances, hdr, xdr_tvqShareResourceInstance, 0);
    }
    if (xdrs->x_op == XDR_DECODE) {
        res->name = nullptr;
        res->instances = nullptr;
    }
    return xdr_var_string(xdrs, &res->name) &&
           countedKeep(xdrs, &res->numInstances, &res->instances, hdr, xdr_tvqShareResourceInstance, 16);
}

bool_t xdr_tvqShareResourceInfoReply(XDR *xdrs, struct tvqShareResourceInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return countedKeep(xdrs, &r->numResources, &r->resources, hdr, xdr_tvqSharedResourceInfo, 0);
    /* The count comes first on the wire, then the trailing integer, then
     * the resources. */
    int n = r->numResources;
    // The count goes through a local variable, so that on a decode numResources does not show
    // elements which have not arrived yet.
    if (!tq_xdrInt(xdrs, &n) || !tq_xdrInt(xdrs, &r->v3)) return FALSE;
    XDR *x = xdrs;
    if (xdrs->x_op == XDR_DECODE) {
        r->resources = nullptr;
        r->numResources = 0;
        if (n < 0) return FALSE;
        if (n == 0) return TRUE;
        // The 12 is the least a resource takes: a frame, an empty name and an instance count, 4
        // bytes each.
        r->resources = (struct tvqSharedResourceInfo *)tq_xdrAlloc(x, n, 12, TQ_XDR_MAX_COUNT,
                                                                   sizeof(struct tvqSharedResourceInfo), 0);
        if (!r->resources) {
            if (tqerrno != TQE_BAD_XDR) tqerrno = TQE_MALLOC;
            return FALSE;
        }
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_arrayElement(xdrs, &r->resources[i], hdr, (xdrFunc_t)xdr_tvqSharedResourceInfo, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                // With 4 resources announced and a failure at index 1, that element is released
                // here and numResources is 1. The first resource and the array stay in the reply,
                // and the caller has to free them.
                xdr_tavfree((xdrFunc_t)xdr_tvqSharedResourceInfo, &r->resources[i], hdr);
                r->numResources = i;
            }
            return FALSE;
        }
        // The count follows the loop, so after each step it covers exactly the resources that are
        // complete.
        if (xdrs->x_op == XDR_DECODE) r->numResources = i + 1;
    }
    return TRUE;
}
