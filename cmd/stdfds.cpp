/* The standard descriptors held (see stdfds.h). */
#include "cmd/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

/* Holds a closed descriptor with /dev/null, opened with flags. */
void holdDescriptor(int fd, int flags) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    int held = open("/dev/null", flags);
    if (held < 0 || held == fd) return;
    /* a lower descriptor was closed too and took the place */
    dup2(held, fd);
    close(held);
}

} // namespace

void cmdHoldStandardDescriptors(void) {
    holdDescriptor(STDIN_FILENO, O_RDONLY);
    holdDescriptor(STDOUT_FILENO, O_RDONLY);
    holdDescriptor(STDERR_FILENO, O_WRONLY);
}
