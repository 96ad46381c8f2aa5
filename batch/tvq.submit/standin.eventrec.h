/* Temporary stand-in for the record reader of the event and accounting
 * log, as far as the restart of a checkpointed job reads a checkpoint log:
 * the record kinds it needs (a job's submission, its start, an external
 * message) with the members it uses.  The reader itself belongs to the
 * event log unit; until it lands, tvq_geteventrec reads no line format
 * and gives the records of an installed reader, or none (tvqerrno 52), so
 * a restart fails with "Checkpoint log is not found or is corrupted"
 * rather than inventing a job.  This file and standin.eventrec.cpp go away
 * when the event log unit lands. */
#ifndef TVQ_STANDIN_EVENTREC_H
#define TVQ_STANDIN_EVENTREC_H

#include <stdio.h>
#include <time.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"

#define EVENT_JOB_NEW 1
#define EVENT_JOB_START 2
#define EVENT_JOB_EXT_MSG 47

#define EVENT_QUEUE_LEN 60

/* A job's submission as the log keeps it. */
struct jobNewLog {
    int options, options2, options3, options4;
    int numProcessors, maxNumProcessors;
    int userPriority;
    time_t chkpntPeriod;
    int initChkpntPeriod, migThreshold;
    int umask;
    int sigValue;
    int warningTimePeriod;
    int runtimeEstimation;
    int nxf;
    struct xFile *xf;
    char queue[EVENT_QUEUE_LEN];
    char *resReq, *cwd, *inFile, *outFile, *errFile, *chkpntDir, *inFileSpool, *commandSpool, *jobSpoolDir,
        *subHomeDir, *jobFile, *jobName, *command, *mailUser, *projectName, *loginShell, *schedHostType,
        *warningAction, *licenseProject, *app, *jobGroup, *requeueEValues, *notifyCmd, *postExecCmd,
        *jobDescription, *subcwd, *outdir, *allocHostfilePath;
    submit_ext *submitExt;
    allocHostInfo *allocHosts;
};

/* A job's start. */
struct jobStartLog {
    int jobPGid;
    int numExHosts;
    char **execHosts;
};

/* An external message posted to a job. */
struct jobExtMsgLog {
    char *desc;
};

struct logRec {
    char version[12];
    int type;
    int64_t eventTime;
    union {
        struct jobNewLog jobNewLog;
        struct jobStartLog jobStartLog;
        struct jobExtMsgLog jobExtMsgLog;
    } eventLog;
};

namespace tvqEvStandin {
/* The next record of the log, valid until the next call; null at the end
 * or on a bad line. */
struct logRec *tvq_geteventrec(FILE *fp, int *lineNum);
/* The reader the stand-in hands its calls to, when one is installed. */
extern struct logRec *(*eventRecReader)(FILE *fp, int *lineNum);
} // namespace tvqEvStandin

using tvqEvStandin::tvq_geteventrec;

#endif
