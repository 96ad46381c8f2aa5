/* Temporary stand-in for the socket-address unit's IPv6 switch.  Replaced by
 * the real controlSupport4IPv6 of the socket-address helpers; nothing reads
 * the switch until that unit lands, so the value is dropped. */
#include "base/lib/standin.hostname.h"

void controlSupport4IPv6(int) {}
