/* Temporary stand-ins for the roads of jsend's entry that other units
 * build: the velmot task-line mode and the web-portal client.  Each refuses its work with a message, so no
 * road claims a success it did not earn.  They live in their own namespace so that they never clash with the
 * real ones; this file and standin.jsendroads.cpp go away when those units land. */
#ifndef JSEND_STANDIN_ROADS_H
#define JSEND_STANDIN_ROADS_H

#include "batch/tvq.jsend/tvq.cmdhelp.h"

namespace jsendRoadsStandin {

/* -1 after a message: the velmot task-line mode is not built. */
int do_velmot_sub(int argc, char **argv);
/* -1 after a message: the web-portal client is not built. */
int call_QOF(int argc, char **argv);

} // namespace jsendRoadsStandin

using namespace jsendRoadsStandin;

#endif
