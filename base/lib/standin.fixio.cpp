/* Temporary stand-in for the exact-length I/O of lib.fixio.cpp (channel
 * layer); delete it with its block of standin.identdeps.h when that unit is
 * merged.  Plain blocking loops with the same results. */
#include <errno.h>
#include <sys/select.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/standin.identdeps.h"

__attribute__((weak)) int b_read_fix(int fd, char *buf, unsigned int len) {
    unsigned int done = 0;
    while (done < len) {
        ssize_t cc = read(fd, buf + done, len - done);
        if (cc > 0) {
            done += (unsigned int)cc;
        } else if (cc == 0) {
            errno = ECONNRESET;
            return 0;
        } else if (errno != EINTR) {
            return 0;
        }
    }
    return (int)len;
}

__attribute__((weak)) int b_write_fix(int fd, const char *buf, unsigned int len) {
    unsigned int done = 0;
    while (done < len) {
        ssize_t cc = write(fd, buf + done, len - done);
        if (cc > 0) {
            done += (unsigned int)cc;
        } else if (cc < 0 && errno != EINTR) {
            tqerrno = TQE_SOCK_SYS;
            return 0;
        }
    }
    return (int)len;
}

__attribute__((weak)) int rd_select_(int fd, struct timeval *timeout) {
    for (;;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        int n = select(fd + 1, &set, nullptr, nullptr, timeout);
        if (n >= 0 || errno != EINTR) return n;
    }
}
