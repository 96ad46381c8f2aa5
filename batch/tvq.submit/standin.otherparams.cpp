/* Temporary stand-ins; see standin.otherparams.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.otherparams.h"

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqOpStandin {

namespace {

enum { E_DATA_AND_RESET = 690, E_DATA_AND_CHKPNT = 699, E_DATA_GROUP_AND_RESET = 734 };

} // namespace

// Sets *clean to null before refusing, so the caller does not go on with an old pointer.
int requeueEValuesCheck(char **clean, const char *text, const char *, const char *, int, int) {
    if (clean != nullptr) *clean = nullptr;
    tq_syslog(LOG_DEBUG, "%s: requeue exit values <%s> cannot be checked in this build",
              "requeueEValuesCheck", text != nullptr ? text : "");
    return -1;
}

int requeueEStructParse(struct requeueExitValue **values, const char *, int *, int) {
    if (values != nullptr) *values = nullptr;
    return -1;
}

int preProcessDataOption(struct submit *sub, struct submitReq *req) {
    // Here and below the error code is stored in tvqerrno and returned in one step, so the return
    // value equals tvqerrno.
    if (sub == nullptr || req == nullptr) return tvqerrno = TVQE_BAD_ARG;
    bool data = sub->options4 & SUB4_DATA_REQ;
    bool dataReset = sub->delOptions4 & SUB4_DATA_REQ;
    // The contradictions are tested before the reset below; otherwise a request that both sets and
    // resets its data requirement would pass as a plain reset.
    if (data && dataReset) return tvqerrno = E_DATA_AND_RESET;
    if ((sub->options4 & SUB4_DATA_USER_GROUP) && (sub->delOptions4 & SUB4_DATA_USER_GROUP))
        return tvqerrno = E_DATA_GROUP_AND_RESET;
    if (data && (sub->options & SUB_CHKPNT_DIR)) return tvqerrno = E_DATA_AND_CHKPNT;
    // A reset counts as having no data requirement: the staging list is emptied and any earlier
    // tvqerrno is cleared.
    if (dataReset || !data) {
        req->nStinFile = 0;
        req->stinFile = nullptr;
        tvqerrno = 0;
        return 0;
    }
    tq_syslog(LOG_DEBUG, "%s: data requirements cannot be staged in this build", "preProcessDataOption");
    return tvqerrno = TVQE_BAD_ARG;
}

} // namespace tvqOpStandin
