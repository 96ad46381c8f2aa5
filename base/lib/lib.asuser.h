/* Acting as the real user in a process whose effective user differs:
 * what the user or the environment names is opened, and run, only with
 * the rights of the real user. */
#ifndef TQ_LIB_ASUSER_H
#define TQ_LIB_ASUSER_H

#include <sys/types.h>
#include <unistd.h>

/* For the life of the holder the real user is the effective one (a
 * process running as its real user changes nothing). */
struct tqRealUserScope {
    uid_t saved;
    bool switched;
    tqRealUserScope();
    ~tqRealUserScope();
    tqRealUserScope(const tqRealUserScope &) = delete;
    tqRealUserScope &operator=(const tqRealUserScope &) = delete;
};

/* In a child about to run a program: gives up for good the effective
 * user and group the real ones do not have.  0, or -1 when that fails. */
int tqBecomeRealUser(void);

#endif
