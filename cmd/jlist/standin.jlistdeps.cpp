/* Stand-ins for units the listing command needs that are not in the tree
 * yet; see the header for what replaces each. */
#include "cmd/jlist/standin.jlistdeps.h"

#include <stdio.h>

namespace jlStandin {

int call_QOF(int, char **argv, const char *) {
    fprintf(stderr, "%s: the web portal client is not available in this build.\n",
            argv && argv[0] ? argv[0] : "");
    return -1;
}

} // namespace jlStandin
