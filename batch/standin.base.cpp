/* Stand-in for the cluster name lookup; see standin.base.h. */
#include "batch/standin.base.h"

#include <stdio.h>

#include "base/lib/lib.error.h"

namespace tvqStandin {

const char *clusterName = nullptr;

char *tq_getclustername(void) {
    if (!clusterName) {
        tqerrno = TQE_VUK_DOWN;
        return nullptr;
    }
    static char buf[40];
    snprintf(buf, sizeof buf, "%s", clusterName);
    return buf;
}

} // namespace tvqStandin
