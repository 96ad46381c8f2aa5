/* Stand-in for the column-selective job query of the batch query client
 * (building the request, sending it, fetching its records), until that unit
 * lands and jlistQueryOps takes its functions.  It fails as an unreachable
 * master would: no request, with the batch error of a failed library call. */
#include "batch/tvq.error.h"
#include "cmd/jlist.roads.h"

namespace jl25 {

int buildQueryReq(void **req, const char *, unsigned int, struct queryInfo *, int *, const int *, int,
                  unsigned int) {
    if (req) *req = nullptr;
    tvqerrno = TVQE_INTERNAL;
    return -1;
}
void freeQueryReq(void *) {}
int checkQueryInfo(struct queryInfo *) {
    return 0;
}
struct jobInfoHead4Query *queryjobinfo_ext_2(void *, char **text) {
    if (text) *text = nullptr;
    tvqerrno = TVQE_INTERNAL;
    return nullptr;
}
struct jobInfoEnt *fetchjobinfo_ext(int *more, void *, struct jobInfoHead4Query *) {
    if (more) *more = 0;
    tvqerrno = TVQE_INTERNAL;
    return nullptr;
}

} // namespace jl25
