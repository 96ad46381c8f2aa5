/* A command started with some of its standard descriptors closed holds each
 * closed one with /dev/null (the input and output read-only, the error for
 * writing unless it carries the command's output) and leaves the open ones
 * and every other number as they were. */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cmd/stdfds.h"

namespace {

/* What a child found wrong, one bit a fault; 0 when all is well. */
enum Fault {
    kNotHeld = 1,   /* a closed descriptor is still closed */
    kNotNull = 2,   /* a held one is not /dev/null */
    kWrongMode = 4, /* a held one has the wrong access mode */
    kTouched = 8,   /* an open one was replaced */
    kLeaked = 16,   /* the descriptors above the three changed */
    kSetupFailed = 64,
};

/* In a child: the three standard descriptors made pipe ends, those in the
 * closed mask (bit n: descriptor n) closed, the descriptor limit lowered to
 * limit when it is not 0, and the holding run (the standard error carrying
 * output when errorOut); the faults found. */
int faultsAfterHolding(unsigned closed, rlim_t limit, bool errorOut) {
    struct stat null;
    int in[2], out[2];
    if (stat("/dev/null", &null) != 0 || pipe(in) != 0 || pipe(out) != 0) return kSetupFailed;
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) return kSetupFailed;
    for (int fd : {in[0], in[1], out[0], out[1]})
        if (fd > 2) close(fd);
    for (int fd = 0; fd < 3; fd++)
        if (closed & (1u << fd)) close(fd);
    if (limit != 0) {
        struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return kSetupFailed;
    }
    auto above = [] {
        unsigned long long open = 0;
        for (int fd = 3; fd < 64; fd++)
            if (fcntl(fd, F_GETFD) != -1) open |= 1ull << fd;
        return open;
    };
    unsigned long long before = above();
    cmdHoldStandardDescriptors(errorOut);
    int faults = above() != before ? kLeaked : 0;
    const int modes[3] = {O_RDONLY, O_RDONLY, errorOut ? O_RDONLY : O_WRONLY};
    for (int fd = 0; fd < 3; fd++) {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            faults |= kNotHeld;
            continue;
        }
        bool isNull = S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
        if (!(closed & (1u << fd))) {
            if (!S_ISFIFO(st.st_mode)) faults |= kTouched;
            continue;
        }
        if (!isNull) faults |= kNotNull;
        if ((fcntl(fd, F_GETFL) & O_ACCMODE) != modes[fd]) faults |= kWrongMode;
    }
    return faults;
}

int inChild(unsigned closed, rlim_t limit, bool errorOut = false) {
    pid_t pid = fork();
    if (pid == 0) _exit(faultsAfterHolding(closed, limit, errorOut));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StandardDescriptors, EachClosedOneIsHeldAndTheOthersAreLeftAlone) {
    /* Every mix of the three closed and open, with the standard error a
     * place for messages only or carrying output. */
    for (bool errorOut : {false, true})
        for (unsigned closed = 0; closed < 8; closed++) {
            SCOPED_TRACE("closed mask " + std::to_string(closed) +
                         (errorOut ? ", error carries output" : ""));
            EXPECT_EQ(inChild(closed, 0, errorOut), 0);
        }
}

TEST(StandardDescriptors, HeldWhereTheLimitLeavesNoRoomToAskAllThreeAtOnce) {
    /* Under a limit of two descriptors the three cannot be asked of in
     * one call; the two below the limit are held all the same. */
    for (unsigned closed : {1u, 2u, 3u}) {
        SCOPED_TRACE("closed mask " + std::to_string(closed));
        EXPECT_EQ(inChild(closed, 2), 0);
    }
}

} // namespace
