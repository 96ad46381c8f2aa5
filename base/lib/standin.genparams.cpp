/* Temporary stand-in for the base key table until the configuration unit
 * (key tables and parameter files) lands; that unit's definition of
 * genParams_ and sudoParams_ replaces this file.  Every value starts unset,
 * as before any parameter file has been read. */
#include "base/lib/lib.conf.h"

struct config_param genParams_[TAV_NPARAMS + 1] = {};
struct config_param sudoParams_[SUDO_NPARAMS + 1] = {};
