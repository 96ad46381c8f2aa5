/* Stand-ins for base library services; see standin.base.h for what
 * replaces each of them. */
#include "batch/standin.base.h"

#include <stdio.h>

#include "base/lib/lib.error.h"

namespace tvqStandin {

OpenlogCall lastOpenlog;

namespace {
void record(bool versioned, const char *name, const char *dir, int useStderr, const char *mask) {
    lastOpenlog.calls++;
    lastOpenlog.versioned = versioned;
    lastOpenlog.name = name ? name : "";
    lastOpenlog.hasDir = dir != nullptr;
    lastOpenlog.dir = dir ? dir : "";
    lastOpenlog.useStderr = useStderr;
    lastOpenlog.hasMask = mask != nullptr;
    lastOpenlog.mask = mask ? mask : "";
}
} // namespace

void tq_openlog(const char *name, const char *dir, int useStderr, const char *mask) {
    record(true, name, dir, useStderr, mask);
}

void _tq_openlog(const char *name, const char *dir, int useStderr, const char *mask) {
    record(false, name, dir, useStderr, mask);
}

int getLogClass_(const char *, const char *) {
    return 0;
}

const char *clusterName = nullptr;

char *tq_getclustername(void) {
    if (!clusterName) {
        tqerrno = TQE_VUK_DOWN;
        return nullptr;
    }
    static char buf[40];
    snprintf(buf, sizeof buf, "%s", clusterName);
    return buf;
}

} // namespace tvqStandin
