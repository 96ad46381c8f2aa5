/* Stand-in of the load information client's master look-up; see
 * standin.vuk.h. */
#include "batch/standin.vuk.h"

#include "base/lib/lib.error.h"

int flagFloatClient = 0;

namespace tvqStandin {

char *tq_getmastername(void) {
    tqerrno = TQE_VUK_DOWN;
    return nullptr;
}

} // namespace tvqStandin
