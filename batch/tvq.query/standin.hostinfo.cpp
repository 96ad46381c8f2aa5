/* Stand-in for the host information request of the load information
 * client, which the job query uses only to learn whether the daemon
 * answers.  Replaced when the host information client (tq_gethostinfo)
 * lands: until then the daemon counts as not answering, so host names of
 * a job query selection travel as the user wrote them. */
#include "batch/tvq.query/tvq.jobquery.h"

namespace {

int hostInfoNotAvailable(void) {
    return 0;
}

} // namespace

int (*tvqHostInfoAnswers_)(void) = hostInfoNotAvailable;
