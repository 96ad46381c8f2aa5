/* Stand-in compute-unit member check: refuses, because nothing can check. */
#include "batch/tvq.conf/standin.cucheck.h"

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.proto/tvq.error.h"

int checkCU_member(struct groupInfoEnt *cu, const char *member, const char *fname, int lineNum, int options,
                   int record) {
    (void)options;
    (void)record;
    if (fname)
        tq_syslog(LOG_WARNING,
                  "%s: File %s at line %d: compute unit member checks are not available; member <%s> of <%s> "
                  "ignored",
                  "checkCU_member", fname, lineNum, member ? member : "",
                  cu && cu->groupName ? cu->groupName : "");
    tvqerrno = TVQE_CONF_WARNING;
    return 0;
}
