/* Temporary stand-in for the configuration unit (key tables, parameter
 * files and initenv_), which replaces this file and standin.logconf.h when
 * it lands.  The definitions are weak so that the real ones win wherever
 * both are linked.
 *
 * Nothing here reads a configuration: the key table starts empty, start-up
 * reports that the environment could not be read, and the temporary
 * directory is the one an unset configuration gives. */
#include "base/lib/standin.logconf.h"

#include <stdlib.h>

#include "base/lib/lib.error.h"

__attribute__((weak)) struct config_param genParams_[TAV_NPARAMS + 1];
__attribute__((weak)) char *confFullPath = nullptr;

__attribute__((weak)) int initenv_(struct config_param *, const char *) {
    tqerrno = TQE_BAD_ENV;
    return -1;
}

__attribute__((weak)) char *getTempDir_(void) {
    static char fallback[] = "/tmp";
    if (genParams_[TAV_TMPDIR].paramValue && genParams_[TAV_TMPDIR].paramValue[0])
        return genParams_[TAV_TMPDIR].paramValue;
    char *env = getenv("TMPDIR");
    if (env && env[0]) return env;
    return fallback;
}
