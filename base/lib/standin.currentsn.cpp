/* Temporary stand-in for the request serial number of the remote execution
 * client until that client lands; its definition of currentSN replaces this
 * file. */
#include "base/lib/lib.xdr.h"

int currentSN = 0;
