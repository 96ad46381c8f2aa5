/* The listing's standard output, held and checked (see jlist.output.h). */
#include "cmd/jlist/jlist.output.h"

#include "cmd/stdfds.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char *commandName = "jlist";

[[noreturn]] void outputFailed(int err) {
    static bool reported = false;
    if (!reported) {
        reported = true;
        if (err != 0)
            fprintf(stderr, "%s: Cannot write to the standard output: %s\n", commandName, strerror(err));
        else
            fprintf(stderr, "%s: Cannot write to the standard output\n", commandName);
    }
    /* what other streams hold (a log file) still goes out */
    fflush(nullptr);
    _exit(255);
}

/* Why the standard output failed, when that can still be learnt: the
 * bytes the stream holds are written once more, or else a write of nothing
 * is tried, which writes nothing but is refused already by some outputs
 * (a full device, a descriptor not open for writing).  0 when unknown. */
int whyFailed() {
    errno = 0;
    if (fflush(stdout) != 0 && errno != 0) return errno;
    errno = 0;
    if (write(STDOUT_FILENO, "", 0) < 0) return errno;
    return 0;
}

void checkAtExit() {
    if (ferror(stdout)) outputFailed(whyFailed());
    errno = 0;
    if (fflush(stdout) != 0) outputFailed(errno != 0 ? errno : whyFailed());
}

} // namespace

void jlistGuardOutput(const char *name) {
    if (name && *name) commandName = name;
    cmdHoldStandardDescriptors(false);
    atexit(checkAtExit);
}

void jlistCheckOutput(void) {
    if (ferror(stdout)) outputFailed(whyFailed());
}

void jlistFlushOutput(void) {
    errno = 0;
    if (fflush(stdout) != 0) outputFailed(errno != 0 ? errno : whyFailed());
    if (ferror(stdout)) outputFailed(whyFailed());
}
