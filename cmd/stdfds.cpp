/* The standard descriptors held (see stdfds.h). */
#include "cmd/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

/* Whether fd is closed, asked of the descriptor alone. */
bool closedOne(int fd) {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

/* Holds a closed descriptor with /dev/null, opened with flags. */
void holdDescriptor(int fd, int flags) {
    int held = open("/dev/null", flags);
    if (held < 0 || held == fd) return;
    /* a lower descriptor was closed too and took the place */
    dup2(held, fd);
    close(held);
}

} // namespace

void cmdHoldStandardDescriptors(bool errorCarriesOutput) {
    const int flags[3] = {O_RDONLY, O_RDONLY, errorCarriesOutput ? O_RDONLY : O_WRONLY};
    /* One poll, which waits for nothing, tells of all three at once: a
     * closed descriptor comes back marked invalid.  Where the poll itself
     * fails, each is asked on its own. */
    struct pollfd p[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    int saved = errno;
    bool polled = poll(p, 3, 0) >= 0;
    errno = saved;
    /* In rising order: a descriptor opened to hold one lands on the lowest
     * free number, which is then the one being held. */
    for (int fd = 0; fd < 3; fd++)
        if (polled ? (p[fd].revents & POLLNVAL) != 0 : closedOne(fd)) holdDescriptor(fd, flags[fd]);
}
