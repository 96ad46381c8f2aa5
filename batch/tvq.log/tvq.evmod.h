/* JOB_MODIFY2: a change to the submission parameters of an existing job.
 *
 * The four option words say which parameters the change sets, the four
 * delete words which it resets to their defaults; the line carries the
 * value of a parameter only when its option bit is set (and the record's
 * version has the field).  A string whose bit is clear stays null; one of
 * a version older than its field holds "" where the field's default is a
 * text.  Members run in line order of their first appearance. */
#ifndef TVQ_EVMOD_H
#define TVQ_EVMOD_H

#include <stdint.h>
#include <stdio.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.xdr.h"

struct jobModLog {
    char *jobIdStr;
    int options, options2, delOptions, delOptions2;
    int userId;
    char *userName;
    int submitTime, umask, numProcessors, beginTime, termTime;
    int sigValue, restartPid;
    char *jobName, *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[12]; /* 32-bit form as on the line; -1 means no limit */
    char *hostSpec, *dependCond, *timeEvent, *subHomeDir, *inFile, *outFile, *errFile, *command;
    char *inFileSpool, *commandSpool;
    int chkpntPeriod;
    char *chkpntDir;
    int nxf;
    struct xFile *xf;
    char *jobFile, *fromHost, *cwd, *preExecCmd, *mailUser, *projectName;
    int iowellPort, maxNumProcessors;
    char *loginShell, *schedHostType, *userGroup, *exceptList;
    int userPriority;
    char *rsvId, *extsched;
    int warningTimePeriod; /* -1 when not given */
    char *warningAction;
    char *jobGroup, *sla, *licenseProject;
    int options3, delOptions3;
    char *app, *spsString, *postExecCmd;
    int runtimeEstimation; /* -1 when not given */
    char *requeueEValues;
    int initChkpntPeriod, migThreshold; /* migThreshold -1 when not given */
    char *notifyCmd, *jobDescription;
    submit_ext *submitExt;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int options4, delOptions4;
    int numAskedClusters;
    char **askedClusters;
    int rmtJobCtrlStage; /* -1 before 9.1 */
    int numRmtCtrl;
    struct rmtJobCtrlRecord *rmtCtrl;
    char *outdir, *zqTmpls, *zqVmActions;
    struct networkReq networkReq;
    char *allocHostfilePath;
    allocHostInfo *allocHosts; /* null when the line lists no host */
    int nStinFile;
    struct stinfile *stinFile;
    char *dataGrp;
    int numRmtCtrlResult2;
    struct rmtJobCtrlRecord2 *rmtCtrlResult2;
    /* The twelve limits whole: from extension key 1086 when the change
     * carries it, else (and where it leaves -1) from rLimits. */
    int64_t rLimits64[12];
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

/* Writes the body from the newest version's fields: the limits from rLimits64
 * (2147483648 or more as -1, no unit scaling), the project name cut to 59
 * characters (a longer one travels whole under extension key 1062), and the
 * dependency condition, pre- and post-execution commands and requeue exit
 * values without their newlines (removed in place).  Absent protocols and
 * host file path go out as "".  0, TVQE_SYS_CALL, or the code of a remote job
 * control result that cannot be written. */
int writeJobMod(FILE *fp, struct jobModLog *log);

/* Reads the body into a zeroed member: 0, TVQE_EVENT_FORMAT (detail appended
 * to tvqEventErrMsg), TVQE_NO_MEM, or the code of a remote job control result
 * that fails to read.  What was read before a failure stays for the
 * release. */
int readJobMod(const char *body, struct jobModLog *log);

void free_jobModLog(struct jobModLog *log);
/* A deep copy into dst (overwritten): 0, or TVQE_NO_MEM when memory ran out,
 * what was copied then being owned by dst. */
int cp_jobModLog(struct jobModLog *dst, const struct jobModLog *src);

#endif
