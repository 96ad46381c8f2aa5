/* The pipe between a submission and the child it runs as the real user:
 * whole reads and writes, and the status block with which the child says
 * whether it got on (four 32-bit integers in a fixed order: failed flag,
 * errno, tqerrno, tvqerrno). */
#ifndef TVQ_CHILDIO_H
#define TVQ_CHILDIO_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

/* Writes or reads exactly n bytes (interrupted calls are resumed); false
 * on an error or, for a read, the end of the data. */
bool subChildWrite(int fd, const void *p, size_t n);
bool subChildRead(int fd, void *p, size_t n);

struct SubChildStatus {
    int32_t failed;
    int32_t sysErrno;
    int32_t tqErr;
    int32_t tvqErr;
};
/* The child's status block, with the error numbers it has now. */
bool subChildSendStatus(int fd, bool failed);
bool subChildReadStatus(int fd, struct SubChildStatus *st);

/* A connected socket pair and a child process.  In the parent: the child's
 * process ID, *fd the parent's end; in the child: 0, *fd the child's end.  -1
 * with tvqerrno TVQE_SYS_CALL (logged as fn's) when the pair or the child
 * cannot be made. */
pid_t subStartChild(int *fd, const char *fn);
/* Waits for the child; false (logged as fn's) when the wait fails. */
bool subWaitChild(pid_t pid, const char *fn);

/* A submission waits for the children it starts, which it cannot do while
 * SIGCHLD is ignored (the system reaps them itself).  While one of these
 * lives, an ignored SIGCHLD takes the default action; the caller's setting
 * comes back when it goes. */
class SubChildSignalDefault {
  public:
    SubChildSignalDefault();
    ~SubChildSignalDefault();
    SubChildSignalDefault(const SubChildSignalDefault &) = delete;
    SubChildSignalDefault &operator=(const SubChildSignalDefault &) = delete;

  private:
    struct sigaction old_;
    bool restore_ = false;
};

#endif
