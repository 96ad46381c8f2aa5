#include "batch/tvq.proto/tvq.signal.h"

#include <stdio.h>
#include <string.h>

#include "base/lib/lib.osal.h"

const char tvqSigSymbol[TVQ_NSIG][40] = {"SIG_NULL",
                                         "SIG_CHKPNT",
                                         "SIG_CHKPNT_COPY",
                                         "SIG_DELETE_JOB",
                                         "SIG_SUSP_USER",
                                         "SIG_SUSP_LOAD",
                                         "SIG_SUSP_PREEMPT",
                                         "SIG_SUSP_WINDOW",
                                         "SIG_SUSP_OTHER",
                                         "SIG_RESUME_USER",
                                         "SIG_RESUME_LOAD",
                                         "SIG_RESUME_PREEMPT",
                                         "SIG_RESUME_WINDOW",
                                         "SIG_RESUME_OTHER",
                                         "SIG_TERM_USER",
                                         "SIG_TERM_LOAD",
                                         "SIG_TERM_PREEMPT",
                                         "SIG_TERM_WINDOW",
                                         "SIG_TERM_OTHER",
                                         "SIG_TERM_RUNLIMIT",
                                         "SIG_TERM_DEADLINE",
                                         "SIG_TERM_PROCESSLIMIT",
                                         "SIG_TERM_FORCE",
                                         "SIG_KILL_REQUEUE",
                                         "SIG_TERM_CPULIMIT",
                                         "SIG_TERM_MEMLIMIT",
                                         "SIG_NULL",
                                         "SIG_NULL",
                                         "SIG_TERM_THREADLIMIT",
                                         "SIG_TERM_SWAPLIMIT",
                                         "SIG_TERM_CTRL_PID"};

const int tvqSig_map[TVQ_NSIG] = {
    TVQ_SIG_NULL, -1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10,          -11,          -12, -13, -14, -15,
    -16,          -17, -18, -19, -20, -21, -22, -23, -24, -25, TVQ_SIG_NULL, TVQ_SIG_NULL, -28, -29, -30};

/* Suspend rows stop the job, resume rows continue it, the others kill it;
 * checkpoint and delete actions have no system signal of their own. */
const int defaultSigValue[TVQ_NSIG] = {TVQ_SIG_NULL,
                                       -1,
                                       -2,
                                       -3,
                                       19,
                                       19,
                                       19,
                                       19,
                                       19,
                                       18,
                                       18,
                                       18,
                                       18,
                                       18,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       9,
                                       TVQ_SIG_NULL,
                                       TVQ_SIG_NULL,
                                       9,
                                       9,
                                       9};

namespace {
const char *const termReasonName[] = {nullptr,
                                      "TERM_PREEMPT",
                                      "TERM_WINDOW",
                                      "TERM_LOAD",
                                      "TERM_OTHER",
                                      "TERM_RUNLIMIT",
                                      "TERM_DEADLINE",
                                      "TERM_PROCESSLIMIT",
                                      "TERM_FORCE_OWNER",
                                      "TERM_FORCE_ADMIN",
                                      "TERM_REQUEUE_OWNER",
                                      "TERM_REQUEUE_ADMIN",
                                      "TERM_CPULIMIT",
                                      "TERM_CHKPNT",
                                      "TERM_OWNER",
                                      "TERM_ADMIN",
                                      "TERM_MEMLIMIT",
                                      "TERM_EXTERNAL_SIGNAL",
                                      "TERM_RMS",
                                      "TERM_ZOMBIE",
                                      "TERM_SWAP",
                                      "TERM_THREADLIMIT",
                                      "TERM_SLURM",
                                      "TERM_BUCKET_KILL",
                                      "TERM_CTRL_PID",
                                      "TERM_CWD_NOTEXIST",
                                      "TERM_REMOVE_HUNG_JOB",
                                      "TERM_ORPHAN_SYSTEM",
                                      "TERM_PRE_EXEC_FAIL",
                                      "TERM_DATA",
                                      nullptr,
                                      "TERM_RC_RECLAIM",
                                      "TERM_VAK_ALLOC",
                                      "TERM_KUBE"};
const int nTermReasons = sizeof termReasonName / sizeof termReasonName[0];

char batchSigBuf[40];
char sysSigBuf[40];
char termReasonBuf[40];

/* The last row (SIG_TERM_CTRL_PID) is never matched by name. */
const int namedRows = TVQ_NSIG - 1;
} // namespace

int sigNameToValue_(const char *name) {
    if (!name || !*name) return TVQ_SIG_NONE;
    int sys = getSigVal(name);
    if (sys > 0) return sys;
    for (int i = 0; i < namedRows; i++)
        if (!strcmp(name, tvqSigSymbol[i])) return tvqSig_map[i];
    return TVQ_SIG_NONE;
}

char *getTvqSigSymbol(int value) {
    if (value < 0) {
        /* Compare as a magnitude without negating: -INT_MIN overflows. */
        if (value > -(TVQ_NSIG - 1))
            snprintf(batchSigBuf, sizeof batchSigBuf, "%s", tvqSigSymbol[-value]);
        else
            snprintf(batchSigBuf, sizeof batchSigBuf, "%s", "UNKNOWN");
        return batchSigBuf;
    }
    if (value < NSIG_MAP)
        snprintf(sysSigBuf, sizeof sysSigBuf, "%s", sigSymbol[value]);
    else
        snprintf(sysSigBuf, sizeof sysSigBuf, "%s", "UNKNOWN");
    return sysSigBuf;
}

int getDefSigValue_(int value, const char *actionName) {
    if (value >= 0 || value < -(TVQ_NSIG - 1)) return value;
    switch (value) {
    case SIG_CHKPNT:
    case SIG_CHKPNT_COPY:
    case SIG_DELETE_JOB:
    case SIG_KILL_REQUEUE:
    case -27: return value;
    default: break;
    }
    if (!actionName || !*actionName) return defaultSigValue[-value];
    int v = sigNameToValue_(actionName);
    if (v == TVQ_SIG_NONE || v == SIG_CHKPNT || v == SIG_CHKPNT_COPY) return value;
    return v;
}

int isSigTerm(int value) {
    return value == SIG_DELETE_JOB || (value <= SIG_TERM_USER && value >= SIG_TERM_MEMLIMIT) ||
           (value <= SIG_TERM_THREADLIMIT && value >= SIG_TERM_CTRL_PID);
}

int isSigSusp(int value) {
    return value <= SIG_SUSP_USER && value >= SIG_SUSP_OTHER;
}

char *isTAVInternalSig(int reason) {
    if (reason <= 0 || reason >= nTermReasons || !termReasonName[reason]) return nullptr;
    snprintf(termReasonBuf, sizeof termReasonBuf, "%s", termReasonName[reason]);
    return termReasonBuf;
}

int terminateWhen_(const int *settings, const char *cause) {
    if (!settings || !cause) return 0;
    if (!strcmp(cause, "WINDOW")) return settings[7] != 0;
    if (!strcmp(cause, "USER")) return settings[4] != 0;
    if (!strcmp(cause, "LOAD")) return settings[5] != 0;
    if (!strcmp(cause, "PREEMPT")) return settings[6] != 0;
    return 0;
}
