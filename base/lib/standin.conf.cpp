/* Temporary stand-in for the key table and port policy of library start-up.
 * Replaced by the configuration unit (key tables and initenv_): delete this
 * file and standin.conf.h when it lands.  The definitions are weak so the
 * real ones win wherever both are linked.
 *
 * Nothing here reads a configuration: the key table is empty (every value
 * unset) and the switches answer what an unset configuration gives, which
 * is non-privileged ports, no override, no enforcement and no IPv6. */
#include "base/lib/lib.conf.h"
#include "base/lib/standin.conf.h"

__attribute__((weak)) struct config_param genParams_[TAV_NPARAMS + 1];

__attribute__((weak)) int nonPrivilegedPorts(void) {
    const char *v = genParams_[TAV_NON_PRIVILEGED_PORTS].paramValue;
    /* Only an explicit "N" asks for reserved ports. */
    return !(v && (v[0] == 'N' || v[0] == 'n') && v[1] == '\0');
}
__attribute__((weak)) int overrideNonPriPortsSetting(void) {
    return 0;
}
__attribute__((weak)) int enforcePPort(void) {
    return 0;
}
__attribute__((weak)) int isEnableSupport4IPv6(void) {
    return 0;
}
