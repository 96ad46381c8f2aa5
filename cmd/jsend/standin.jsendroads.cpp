/* Temporary stand-ins; see standin.jsendroads.h for the units that
 * replace them. */
#include "cmd/jsend/standin.jsendroads.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

namespace jsendRoadsStandin {

int call_QOF(int, char **) {
    fputs("jsend: submission through the web portal is not available in this build.\n", stderr);
    return -1;
}

} // namespace jsendRoadsStandin
