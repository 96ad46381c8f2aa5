/* The listing command's column-road calls over the batch library's column
 * query: the request and its target cluster travel together behind the
 * opaque handle the record loop passes around. */
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.query/tvq.jobcolq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.roadparts.h"

namespace jl25 {

namespace {

struct ColumnReq {
    struct jobInfoQuery q;
    char *cluster;
    struct jobInfoHeadExt *head;
};

/* The answer as the record loop reads it: the head and the number of
 * columns the master serves. */
struct jobInfoHead4Query answer;

} // namespace

int buildQueryReq(void **req, const char *user, unsigned int options, struct queryInfo *qi, int *more,
                  const int *fields, int numFields, unsigned int options2) {
    if (req == nullptr) return -1;
    *req = nullptr;
    ColumnReq *r = static_cast<ColumnReq *>(calloc(1, sizeof(ColumnReq)));
    if (r == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (::buildQueryReq(&r->q, user, (int)options, qi, &r->cluster, fields, numFields, (int)options2) < 0) {
        free(r);
        return -1;
    }
    /* a listing from inside a batch job tells the master so, as the
     * classic road's selection bit does */
    if ((options & JL_OPT_NONINTERACT) &&
        add_pair2submit_ext_wrap(&r->q.ext, JOBSEL_EXT_NONINTERACT, "noninteract") != 0) {
        ::freeQueryReq(&r->q);
        free(r->cluster);
        free(r);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    *req = r;
    /* Records may follow until a fetch says none does. */
    if (more != nullptr) *more = 1;
    return 0;
}

struct jobInfoQuery *columnQueryOf(void *req) {
    return req ? &static_cast<ColumnReq *>(req)->q : nullptr;
}

void freeQueryReq(void *req) {
    ColumnReq *r = static_cast<ColumnReq *>(req);
    if (r == nullptr) return;
    ::freeQueryReq(&r->q);
    free(r->cluster);
    free(r);
}

int checkQueryInfo(struct queryInfo *qi) {
    return ::checkQueryInfo(qi);
}

struct jobInfoHead4Query *queryjobinfo_ext_2(void *req, char **text) {
    if (text != nullptr) *text = nullptr;
    ColumnReq *r = static_cast<ColumnReq *>(req);
    if (r == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    /* The listing reads every record it prints and never the head's ID
     * list: a head of many jobs need not hold one. */
    jobHeadDropIds_ = 1;
    r->head = tvq_queryjobinfo_ext_2(&r->q, r->cluster);
    jobHeadDropIds_ = 0;
    if (r->head == nullptr) return nullptr;
    answer.head = r->head->head;
    answer.numSupportedFields = r->head->numSupportedColumns;
    return &answer;
}

struct jobInfoEnt *fetchjobinfo_ext(int *more, void *req, struct jobInfoHead4Query *) {
    ColumnReq *r = static_cast<ColumnReq *>(req);
    if (r == nullptr) {
        if (more != nullptr) *more = 0;
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    return tvq_fetchjobinfo_ext(more, r->q.numCols, r->q.cols, 0, r->head);
}

} // namespace jl25
