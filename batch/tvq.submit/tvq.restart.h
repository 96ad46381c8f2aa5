/* Restart of a checkpointed job: the job is submitted anew with what it
 * was first submitted with, as its checkpoint log records it.  The log is
 * the user's file, so a child running as the real user reads it and sends
 * the recorded submission to the parent field by field over a socket
 * pair; the parent trusts no length or count of it. */
#ifndef TVQ_RESTART_H
#define TVQ_RESTART_H

#include <stdint.h>

#include <string>
#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "batch/tvq.submit/tvq.submit.h"

struct submitReq;

/* sub->command names the checkpoint directory (the job's own, whose last
 * component is its job ID, or the directory above it).  req holds the common
 * part built from sub; it is left as it is (the restart fills and sends its
 * own copy).  send 0, the preparing pass: only the recorded job name,
 * processor counts and project are carried into sub (copies in copy mode;
 * library storage kept until the next call otherwise); the result is -1.
 * send 1: the job file is written and the request sent; the job ID, or -1
 * with tvqerrno set (TVQE_BAD_CHKLOG no checkpoint log or a corrupted one,
 * TVQE_PERMISSION the log may not be read, TVQE_BAD_USER the real user cannot
 * be taken, TVQE_SYS_CALL a broken transfer or a recorded value beyond its
 * limit). */
int64_t sudIvidadi(struct submit *sub, struct submitReq *req, struct submitReply *reply, struct tavAuth *auth,
                   int send, int copyMode);

/* The recorded submission as the parent rebuilt it from the child's
 * transfer: the job's checkpoint directory, then the values of the job's
 * submission record and of its start record. */
struct restartRecord {
    char chkDir[TVQ_CHKDIR_LEN];
    bool childFailed = false; /* the child sent its error numbers */
    int options = 0, options2 = 0, options3 = 0, options4 = 0;
    int numProcessors = 0, maxNumProcessors = 0, userPriority = 0, chkpntPeriod = 0;
    int initChkpntPeriod = 0, migThreshold = 0, umask = 0, sigValue = 0, warningTimePeriod = 0,
        runtimeEstimation = 0;
    std::string queue, resReq, cwd, inFile, errFile, outFile, chkpntDir, inFileSpool, commandSpool,
        jobSpoolDir, subHomeDir, jobFile, jobName, command;
    std::vector<std::string> xfNames; /* two per transfer entry */
    std::vector<int> xfOptions;
    std::string mailUser, projectName, loginShell, schedHostType, warningAction, licenseProject, app,
        jobGroup, requeueEValues, notifyCmd, postExecCmd, jobDescription, subcwd, outdir;
    std::string allocHostfilePath;
    std::vector<std::string> hostNames;
    std::vector<int> hostSlots;
    int jobPGid = 0;
    std::string execHost; /* the first execution host */
    bool haveExtMsg = false;
    std::string extMsg;
};

/* The parent's side of the transfer on fd: the checkpoint directory
 * (TVQ_CHKDIR_LEN bytes), the status block and, when the child got on, the
 * items in their fixed order (32-bit integers and counted texts).  A text
 * beyond its limit, a count beyond its cap or a negative one, or a stream
 * that ends early is refused before anything is allocated for it.  The xsend
 * output the child sends replaces the job file's.  0; -1 with tvqerrno
 * TVQE_SYS_CALL (the child's numbers and r->childFailed when it reported its
 * own failure). */
int readRestartReply(int fd, struct restartRecord *r, int extMsg);

#endif
