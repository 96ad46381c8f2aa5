/* Stand-in definition of the classic job query's eligible-pending flag,
 * declared by the query interface header; the classic query unit defines
 * it.  Delete this file when that lands. */
#include "batch/tvq.jobquery.h"

int trackEligiblePendInfo = 0;
