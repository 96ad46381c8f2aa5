/* The common part of a submission request: the option words, scalars and
 * names of a submit record copied into the wire submitReq with their
 * checks, the user's shell limits and the conversion of the resource
 * limits into the units the master batch daemon expects.  The files,
 * command and directories are filled by a second step that needs the
 * user's identity. */
#ifndef TVQ_SUBCOMMON_H
#define TVQ_SUBCOMMON_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"

/* Longest pre- and post-execution command and job description. */
#define TVQ_SUB_EXEC_CMD_MAX 4094
#define TVQ_SUB_NOTIFY_CMD_MAX 4095
#define TVQ_SUB_DESCRIPTION_MAX 4094
/* Longest host specification, user group and job group. */
#define TVQ_SUB_HOST_SPEC_MAX 62
#define TVQ_SUB_GROUP_MAX 511
/* A host name this long must hold a bracketed host range. */
#define TVQ_SUB_HOST_RANGE_LEN 63

/* Fills the common fields of *req from *sub.  The request's strings point
 * into the record or at a shared empty string, except dataGrp, a new empty
 * string the caller frees.  The record is changed where the job asks for
 * it: unset limits filled from the shell (or marked -2 for a reset), and
 * the newlines of the job description removed.  0; -1 with tvqerrno set
 * (checks without a number of their own leave the caller's tvqerrno); for a
 * bad host, reply->badReqIndx is the entry's index. */
int getCommonParams(struct submit *sub, struct submitReq *req, struct submitReply *reply);

/* Fills every limit that is unset in both arrays (index 9, the run limit,
 * excepted) from the process's soft limits: counts and CPU time into the
 * 32-bit array; sizes converted into the unit for limits (file size into
 * kilobytes), into the 32-bit array when they fit 31 bits, else into the
 * 64-bit one.  0, or -1 when the limits cannot be read. */
int getUserShellLimits(int rLimits[TVQ_SUB_NLIMITS], int64_t rLimits64[TVQ_SUB_NLIMITS]);

/* A byte count in a unit (1 kilobytes ... 7 zettabytes; below 2 counts as
 * kilobytes), rounded up; all ones (unlimited) stays all ones. */
uint64_t convertRlimit(uint64_t bytes, int unit);

/* Size of each of the two spool-name buffers of getOtherParams. */
#define TVQ_SPOOL_NAME_LEN 4096

struct tavAuth;

/* The second step, after the user-identity work has put the submission
 * directory into req->cwd (a 4096-byte buffer) and req->subcwd: job name,
 * standard files with spooling of the input file, checkpoint values, task
 * counts, the command text (req->command, a 4096-byte buffer) with
 * spooling of the program, the default resource requirement, submission
 * host and umask, transfer files, the home and working directories,
 * requeue exit values, signal and warning values, the host file and the
 * data staging entries.  The spooled input and command file names go into
 * spoolNames[0] and [1] (left untouched when nothing is spooled; the
 * caller empties them first and removes what they name when the
 * submission fails).  Heap results the caller frees: resReq (unless the
 * caller gave the buffer), allocHostfilePath, allocHosts, dataGrp and,
 * with options3 SUB3_JOB_REQUEUE in the request, requeueEValues and
 * requeue.reqValues.  0; -1 with tvqerrno set (left as the caller set it
 * for checks without a number of their own); a bad host file line goes
 * into reply->badReqIndx. */
int getOtherParams(struct submit *sub, struct submitReq *req, struct submitReply *reply, struct tavAuth *auth,
                   char spoolNames[2][TVQ_SPOOL_NAME_LEN]);

#endif
