/* Temporary declaration of the port-range parser of the number helpers;
 * lib.number.h declares the real one, and this header and
 * standin.textutil.cpp go away when it lands. */
#ifndef TQ_STANDIN_TEXTUTIL_H
#define TQ_STANDIN_TEXTUTIL_H

#include <stdint.h>

/* "low-high" into the two ports; unchanged outputs when the text is no
 * such range. */
void parseIowellPortRange(const char *s, uint16_t *low, uint16_t *high);

#endif
