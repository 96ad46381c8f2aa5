/* Temporary stand-ins; see standin.submitapi.h for the unit that replaces
 * them. */
#include "batch/standin.submitapi.h"

#include "batch/tvq.error.h"

namespace tvqSubmitStandin {

int64_t tvq_submit(struct submit *, struct submitReply *) {
    tvqerrno = 67;
    return -1;
}

int tvq_submitPack(struct packSubmit *, void *, int *submitted, int *failed) {
    if (submitted) *submitted = -1;
    if (failed) *failed = -1;
    tvqerrno = 67;
    return -1;
}

} // namespace tvqSubmitStandin
