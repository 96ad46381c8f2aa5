/* Temporary declarations of the library start-up services that the log
 * facility and the debug classes call.  lib.conf.h declares the real ones
 * once the configuration unit (key tables, parameter files, initenv_) is
 * in; this header and standin.logconf.cpp then go away. */
#ifndef TQ_STANDIN_LOGCONF_H
#define TQ_STANDIN_LOGCONF_H

#include "base/lib/lib.conf.h"

int initenv_(struct config_param *userEnv, const char *pathname);
char *getTempDir_(void);
extern char *confFullPath;

#endif
