/* Temporary stand-in for the descriptor slots of the load information client
 * (vukchans_) and of the interactive I/O helper (cli_iowell_fd); delete it
 * with its block of standin.identdeps.h when those units are merged.  Until
 * then nothing opens them, so every slot is closed. */
#include "base/lib/standin.identdeps.h"

__attribute__((weak)) int vukchans_[4] = {-1, -1, -1, -1};
__attribute__((weak)) int cli_iowell_fd[2] = {-1, -1};
