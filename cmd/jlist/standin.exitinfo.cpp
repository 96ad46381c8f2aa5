/* Stand-in of cmd/jlist/standin.exitinfo.h; see there for what replaces
 * it. */
#include "cmd/jlist/standin.exitinfo.h"

#include <stdio.h>

namespace jlExitStandin {

const char *exitInfo2Str(int code) {
    static char text[96];
    snprintf(text, sizeof text, "exit reason %d (no text for it in this build)", code);
    return text;
}

} // namespace jlExitStandin
