#include "base/lib/lib.asuser.h"

#include "base/lib/lib.log.h"

tqRealUserScope::tqRealUserScope()
    : saved(geteuid()), switched(saved != getuid() && seteuid(getuid()) == 0) {}

tqRealUserScope::~tqRealUserScope() {
    if (switched && seteuid(saved) != 0)
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "tqRealUserScope", "seteuid");
}

int tqBecomeRealUser(void) {
    if (getegid() != getgid() && setgid(getgid()) != 0) return -1;
    if (geteuid() != getuid() && setuid(getuid()) != 0) return -1;
    return 0;
}
