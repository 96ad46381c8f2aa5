/* Temporary stand-in for the preferred address masks.  Replaced by the real
 * zfc_init_ip_mask_list of the address-ordering unit.  No text is parsed:
 * an absent mask text is accepted as the real one does, any mask text is
 * refused so that start-up does not run as if the masks had been taken. */
#include "base/lib/standin.hostname.h"

#include <stddef.h>

int zfc_init_ip_mask_list(const char *text, ZFC_IP_MASK_LIST *out) {
    if (!text) return 0;
    if (!out) return -1;
    *out = NULL;
    return -1;
}
