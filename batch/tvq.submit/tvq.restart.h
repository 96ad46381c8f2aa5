/* Restart of a checkpointed job: the job is submitted anew with what it
 * was first submitted with, as its checkpoint log records it.  The log is
 * the user's file, so a child running as the real user reads it and sends
 * the recorded submission to the parent field by field over a socket
 * pair; the parent trusts no length or count of it. */
#ifndef TVQ_RESTART_H
#define TVQ_RESTART_H

#include <stdint.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"

struct submitReq;

/* sub->command names the checkpoint directory (the job's own, whose last
 * component is its job ID, or the directory above it).  req holds the
 * common part built from sub; it is left as it is (the restart fills and
 * sends its own copy).  send 0, the preparing pass: only the recorded job
 * name, processor counts and project are carried into sub (copies in copy
 * mode; library storage kept until the next call otherwise); the result
 * is -1.  send 1: the job file is written and the request sent; the job
 * ID, or -1 with tvqerrno set (32 no checkpoint log or a corrupted one, 17
 * the log may not be read, 16 the real user cannot be taken, 54 a broken
 * transfer or a recorded value beyond its limit). */
int64_t sudIvidadi(struct submit *sub, struct submitReq *req, struct submitReply *reply, struct tavAuth *auth,
                   int send, int copyMode);

#endif
