/*
 * Runs a process with the rights of its real user, either for a scope, whose destructor restores
 * the effective user, or for good before a program is run.
 */
#include "base/lib/lib.asuser.h"

#include "base/lib/lib.log.h"

namespace {
/* The real and the effective user in one system call. */
void realAndEffective(uid_t *real, uid_t *effective) {
    uid_t saved;
    if (getresuid(real, effective, &saved) != 0) {
        *real = getuid();
        *effective = geteuid();
    }
}
} // namespace

tqRealUserScope::tqRealUserScope() : saved(0), switched(false) {
    uid_t real;
    realAndEffective(&real, &saved);
    switched = saved != real && seteuid(real) == 0;
}

tqRealUserScope::~tqRealUserScope() {
    if (switched && seteuid(saved) != 0)
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "tqRealUserScope", "seteuid");
}

int tqBecomeRealUser(void) {
    // The group goes first: once the user is given up, the process may lack the right to change
    // its group.
    if (getegid() != getgid() && setgid(getgid()) != 0) return -1;
    if (geteuid() != getuid() && setuid(getuid()) != 0) return -1;
    return 0;
}
