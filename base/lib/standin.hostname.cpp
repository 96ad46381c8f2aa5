/* Temporary stand-in for the host network filter list of the legacy host
 * resolution; delete with standin.hostname.h when that unit lands.  Nothing
 * fills the list. */
#include "base/lib/standin.hostname.h"

#include <stddef.h>

tavHostNetFilter_t tavHostNetFilter = {0, NULL, 0, NULL};
