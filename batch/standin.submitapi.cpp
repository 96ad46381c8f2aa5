/* Temporary stand-ins; see standin.submitapi.h for the unit that replaces
 * it. */
#include "batch/standin.submitapi.h"

#include "batch/tvq.error.h"

namespace tvqSubmitStandin {

int tvq_submitPack(struct packSubmit *, void *, int *submitted, int *failed) {
    if (submitted) *submitted = -1;
    if (failed) *failed = -1;
    tvqerrno = 67;
    return -1;
}

} // namespace tvqSubmitStandin
