/* Temporary stand-in for the configuration fetch from VUK.  Replaced by the
 * real readvukconfenv, built with the VUK client; until then a host that
 * asks for its configuration from VUK fails start-up instead of running
 * without it. */
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"

int readvukconfenv(struct config_param *, struct config_param *) {
    tq_syslog(LOG_ERR, "%s: fetching the configuration from VUK is not available in this build",
              "readvukconfenv");
    tqerrno = isKepMode() ? TQE_KEP_GETCONF_FAILED : TQE_GETCONF_FAILED;
    return -1;
}
