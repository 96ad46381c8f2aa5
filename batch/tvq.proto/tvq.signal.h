/* Job control actions of the batch system (negative signal values named
 * SIG_...), their conversions, and the names of job termination reasons. */
#ifndef TVQ_SIGNAL_H
#define TVQ_SIGNAL_H

#define TVQ_NSIG 31           /* rows of the action table */
#define TVQ_SIG_NULL (-65535) /* value of the unused rows */
#define TVQ_SIG_NONE 2147483647

enum tvqSigValue {
    SIG_CHKPNT = -1,
    SIG_CHKPNT_COPY = -2,
    SIG_DELETE_JOB = -3,
    SIG_SUSP_USER = -4,
    SIG_SUSP_LOAD = -5,
    SIG_SUSP_PREEMPT = -6,
    SIG_SUSP_WINDOW = -7,
    SIG_SUSP_OTHER = -8,
    SIG_RESUME_USER = -9,
    SIG_RESUME_LOAD = -10,
    SIG_RESUME_PREEMPT = -11,
    SIG_RESUME_WINDOW = -12,
    SIG_RESUME_OTHER = -13,
    SIG_TERM_USER = -14,
    SIG_TERM_LOAD = -15,
    SIG_TERM_PREEMPT = -16,
    SIG_TERM_WINDOW = -17,
    SIG_TERM_OTHER = -18,
    SIG_TERM_RUNLIMIT = -19,
    SIG_TERM_DEADLINE = -20,
    SIG_TERM_PROCESSLIMIT = -21,
    SIG_TERM_FORCE = -22,
    SIG_KILL_REQUEUE = -23,
    SIG_TERM_CPULIMIT = -24,
    SIG_TERM_MEMLIMIT = -25,
    SIG_TERM_THREADLIMIT = -28,
    SIG_TERM_SWAPLIMIT = -29,
    SIG_TERM_CTRL_PID = -30
};

/* Row i: name, batch value and the system signal it stands for when no
 * action is configured. */
extern const char tvqSigSymbol[TVQ_NSIG][40];
extern const int tvqSig_map[TVQ_NSIG];
extern const int defaultSigValue[TVQ_NSIG];

/* A system signal (name or number) or a batch action name to its value;
 * TVQ_SIG_NONE for a null, empty or unknown name. */
int sigNameToValue_(const char *name);
/* Name of a batch value (negative) or system signal; "UNKNOWN" otherwise.
 * Static storage overwritten by the next call of the same kind. */
char *getTvqSigSymbol(int value);
/* The system signal to send for a value, given the configured action name
 * (may be null). */
int getDefSigValue_(int value, const char *actionName);
int isSigTerm(int value);
int isSigSusp(int value);
/* Name of a termination reason code (TERM_...), or null when it has none. */
char *isTAVInternalSig(int reason);
/* Terminate-when settings of a queue: words 4 to 7 hold USER, LOAD,
 * PREEMPT and WINDOW. */
int terminateWhen_(const int *settings, const char *cause);

#endif
