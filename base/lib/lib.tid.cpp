/* The table of remote tasks: 23 chains by task id, newest first.  A task
 * whose connection is lost stays with sock -1 so that the messages already
 * queued for it can still be read. */
#include <stdlib.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.string.h"

tidEntry *tid_buckets[TID_BUCKETS];

namespace {

tidEntry *&chain(int rtid) {
    unsigned i = (unsigned)rtid % TID_BUCKETS;
    return tid_buckets[i];
}

tidEntry *lookup(int rtid) {
    for (tidEntry *e = chain(rtid); e != nullptr; e = e->next)
        if (e->rtid == rtid) return e;
    return nullptr;
}

template <typename F> void forEach(F f) {
    for (tidEntry *head : tid_buckets)
        for (tidEntry *e = head; e != nullptr; e = e->next)
            f(e);
}

} // namespace

void tMsgDestroy_(void *p) {
    tMsg *m = (tMsg *)p;
    if (m == nullptr) return;
    free(m->data);
    free(m);
}

int tid_register(int rtid, int sock, uint16_t taskPort, const char *hostName, int withQueue) {
    tidEntry *e = (tidEntry *)calloc(1, sizeof *e);
    if (e == nullptr || (e->hostname = putstr_(hostName)) == nullptr) {
        free(e);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    e->rtid = rtid;
    e->sock = sock;
    e->taskPort = taskPort;
    if (withQueue) {
        if (tqQueueInit_(&e->msgQueue, nullptr, tMsgDestroy_) < 0) {
            free(e->hostname);
            free(e);
            return -1;
        }
        e->refCount = 2;
        e->isEOF = 0;
    } else {
        e->refCount = 1;
        e->isEOF = 1;
    }
    e->next = chain(rtid);
    chain(rtid) = e;
    return 0;
}

tidEntry *tidFindIgnoreConn_(int rtid) {
    tidEntry *e = lookup(rtid);
    if (e == nullptr) tqerrno = TQE_NO_RCHILD;
    return e;
}

tidEntry *tid_find(int rtid) {
    tidEntry *e = tidFindIgnoreConn_(rtid);
    if (e != nullptr && e->sock == -1) {
        tqerrno = TQE_LOSTCON;
        return nullptr;
    }
    return e;
}

int tid_remove(int rtid) {
    for (tidEntry **pp = &chain(rtid); *pp != nullptr; pp = &(*pp)->next) {
        tidEntry *e = *pp;
        if (e->rtid != rtid) continue;
        if (--e->refCount > 0) return 0;
        *pp = e->next;
        if (e->msgQueue != nullptr) tqQueueDestroy_(e->msgQueue);
        free(e->hostname);
        free(e);
        return 0;
    }
    return -1;
}

void tid_lostconnection(int sock) {
    forEach([sock](tidEntry *e) {
        if (e->sock == sock) e->sock = -1;
    });
}

int tidSameConnection_(int sock, int *count, int **list) {
    int n = 0;
    forEach([&](tidEntry *e) { n += e->sock == sock; });
    int *ids = (int *)calloc((size_t)n + 1, sizeof(int));
    if (ids == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int i = 0;
    forEach([&](tidEntry *e) {
        if (e->sock == sock) ids[i++] = e->rtid;
    });
    if (count != nullptr) *count = n;
    if (list != nullptr)
        *list = ids;
    else
        free(ids);
    return 0;
}
