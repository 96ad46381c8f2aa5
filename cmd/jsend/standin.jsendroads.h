/* Temporary stand-ins for the roads of jsend's entry that other units
 * build: the web-portal client.  It refuses its work with a message, so no
 * road claims a success it did not earn.  It lives in its own namespace so that they never clash with the
 * real one; this file and standin.jsendroads.cpp go away when that unit lands. */
#ifndef JSEND_STANDIN_ROADS_H
#define JSEND_STANDIN_ROADS_H

#include "batch/tvq.jsend/tvq.cmdhelp.h"

namespace jsendRoadsStandin {

/* -1 after a message: the web-portal client is not built. */
int call_QOF(int argc, char **argv);

} // namespace jsendRoadsStandin

using namespace jsendRoadsStandin;

#endif
