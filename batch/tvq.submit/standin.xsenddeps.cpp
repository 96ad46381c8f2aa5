/* Temporary stand-ins named in standin.xsenddeps.h; deleted with it. */
#include "batch/tvq.submit/standin.xsenddeps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqXsStandin {

char errMsg[TQ_ERRMSG_LEN];

static LIST_ENTRY_T *head(LIST_T *list) {
    return reinterpret_cast<LIST_ENTRY_T *>(list);
}

LIST_T *listCreate(const char *name) {
    LIST_T *list = static_cast<LIST_T *>(calloc(1, sizeof(LIST_T)));
    if (!list) return nullptr;
    list->name = strdup(name ? name : "");
    if (!list->name) {
        free(list);
        return nullptr;
    }
    list->forw = list->back = head(list);
    return list;
}

int listInsertEntryBefore(LIST_T *list, LIST_ENTRY_T *succ, LIST_ENTRY_T *entry) {
    if (!list || !succ || !entry) return -1;
    entry->forw = succ;
    entry->back = succ->back;
    succ->back->forw = entry;
    succ->back = entry;
    list->numEnts++;
    return 0;
}

int listInsertEntryAtBack(LIST_T *list, LIST_ENTRY_T *entry) {
    return listInsertEntryBefore(list, list ? head(list) : nullptr, entry);
}

void listRemoveEntry(LIST_T *list, LIST_ENTRY_T *entry) {
    if (!list || !entry || entry == head(list)) return;
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
    entry->forw = entry->back = nullptr;
    list->numEnts--;
}

void listDestroy(LIST_T *list, void (*destroy)(LIST_ENTRY_T *)) {
    if (!list) return;
    LIST_ENTRY_T *e = list->forw;
    while (e != head(list)) {
        LIST_ENTRY_T *next = e->forw;
        if (destroy)
            destroy(e);
        else
            free(e);
        e = next;
    }
    free(list->name);
    free(list);
}

void listIteratorAttach(LIST_ITERATOR_T *iter, LIST_T *list) {
    iter->list = list;
    iter->curEnt = list ? list->forw : nullptr;
}

LIST_ENTRY_T *listIteratorGetCurEntry(LIST_ITERATOR_T *iter) {
    if (!iter->list || iter->curEnt == head(iter->list)) return nullptr;
    return iter->curEnt;
}

void listIteratorNext(LIST_ITERATOR_T *iter, LIST_ENTRY_T **next) {
    if (iter->list && iter->curEnt != head(iter->list)) iter->curEnt = iter->curEnt->forw;
    if (next) *next = listIteratorGetCurEntry(iter);
}

int getGpuReqFromString(const char *, struct gpuReqStandin *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int parseStageReq(const char *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int getNetworkReqFromString(const char *) {
    tvqerrno = TVQE_BAD_ARG;
    return -1;
}

int cpuFrequencyCheck(const char *, int *) {
    return -1;
}

} // namespace tvqXsStandin
