/* Temporary stand-ins for services that the xsend modify-file readers and
 * the requested-xsend list call before their real units are in the tree.
 * Each block names the unit that replaces it.  They live in a namespace of
 * their own so that they never clash with the real ones at link time; this
 * file and standin.xsenddeps.cpp go away when those units land.  None of
 * them claims a success the real one would have to earn. */
#ifndef TVQ_STANDIN_XSENDDEPS_H
#define TVQ_STANDIN_XSENDDEPS_H

#include "batch/tvq.submit/tvq.submit.h"

namespace tvqXsStandin {

/* ---- list library of the base library (base/lib/list.h) ---- */
typedef struct LIST_ENTRY_T {
    struct LIST_ENTRY_T *forw;
    struct LIST_ENTRY_T *back;
} LIST_ENTRY_T;

typedef struct LIST_T {
    LIST_ENTRY_T *forw; /* the list head is a ring link itself */
    LIST_ENTRY_T *back;
    char *name;
    int numEnts;
} LIST_T;

typedef struct LIST_ITERATOR_T {
    LIST_T *list;
    LIST_ENTRY_T *curEnt;
} LIST_ITERATOR_T;

LIST_T *listCreate(const char *name);
int listInsertEntryAtBack(LIST_T *list, LIST_ENTRY_T *entry);
int listInsertEntryBefore(LIST_T *list, LIST_ENTRY_T *succ, LIST_ENTRY_T *entry);
void listRemoveEntry(LIST_T *list, LIST_ENTRY_T *entry);
void listDestroy(LIST_T *list, void (*destroy)(LIST_ENTRY_T *));
void listIteratorAttach(LIST_ITERATOR_T *iter, LIST_T *list);
LIST_ENTRY_T *listIteratorGetCurEntry(LIST_ITERATOR_T *iter);
void listIteratorNext(LIST_ITERATOR_T *iter, LIST_ENTRY_T **next);
/* The list library's message buffer. */
#define TQ_ERRMSG_LEN 4096
extern char errMsg[TQ_ERRMSG_LEN];

/* ---- job requirement parsers (job requirement features) ----
 * Each refuses every text (-1, tvqerrno TVQE_BAD_ARG). */
struct gpuReqStandin {
    int gpuNum;
    int unit;
    int mode;
    int mps;
    int jexclusive;
    char *gmodel;
    char *gmem;
    char *gtile;
    int affinity;
    int block;
    int pack;
    int nvlink;
    int vendor;
};
int getGpuReqFromString(const char *text, struct gpuReqStandin *req);
int parseStageReq(const char *text);
int getNetworkReqFromString(const char *text);
/* CPU frequency check of the configuration readers. */
int cpuFrequencyCheck(const char *text, int *freq);

} // namespace tvqXsStandin

#endif
