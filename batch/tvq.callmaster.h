/* The one road of every batch request to the cluster: the job broker, the
 * master batch daemon of the local or another cluster, its main and query
 * ports, query proxies and the retries. */
#ifndef TVQ_CALLMASTER_H
#define TVQ_CALLMASTER_H

#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

/* Attempts allowed: TVQ_NTRIES from the environment (read once), else
 * 2147483647. */
int hubTries(void);

#endif
