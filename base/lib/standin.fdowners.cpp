/* Temporary stand-in for the socket pair of the interactive I/O helper
 * (cli_iowell_fd); delete it with its block of standin.identdeps.h when the
 * iowell control unit is merged.  Until then nothing opens the pair, so
 * both ends are closed. */
#include "base/lib/standin.identdeps.h"

__attribute__((weak)) int cli_iowell_fd[2] = {-1, -1};
