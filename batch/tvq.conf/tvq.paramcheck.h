/* Value checks of single keywords of the parameters and queues files. */
#ifndef TVQ_PARAMCHECK_H
#define TVQ_PARAMCHECK_H

/* Settings of REMOVE_HUNG_JOBS_FOR once applied (waits in minutes). */
extern int forceKillRunLimit;
extern int forceKillRunLimitTimeout;
extern int removeJobHostUnavailable;
extern int removeJobHostUnavailableTimeout;

/* A new copy of a command value without surrounding white space and one
 * pair of enclosing double quotes; NULL for NULL or exhausted memory. */
char *dupStringCommand(const char *value);
/* REMOVE_HUNG_JOBS_FOR: 0 valid, TVQE_BAD_ARG for a NULL, empty or oversized
 * value, TVQE_CONF_WARNING for bad syntax.  apply non-zero also sets the four
 * settings. */
int parseRemoveHungJob(const char *value, int apply);
/* PLAN: 1 enabled, 0 disabled, -1 invalid.  The outputs start at -1, -1
 * and 2147483647. */
int validatePlanSettings(const char *value, int *delay, int *maxJobs, int *reschedTime);
/* DEFAULT_JOB_CWD and DEFAULT_JOB_OUTDIR ("unix|windows" allowed): 0 valid,
 * -1 invalid.  Leading white space of a value without '|' is removed in
 * place. */
int checkJobCwdDir(char *value, const char *keyword);
/* A watchdog value of items key[value]: script (any text, a new copy into
 * *script, the old one freed), init and period (integers of at least 30).
 * 0 valid (also for an empty value), -1 invalid; outputs not given, or not
 * named by the value, keep the caller's values. */
int validateWatchdog(const char *value, char **script, int *init, int *period);
/* Spool directory forms (JOB_SPOOL_DIR and kin, "unix|windows" allowed,
 * "%" patterns such as %U accepted): 0 valid, -1 invalid.  Leading white
 * space of a value without '|' is removed in place. */
int checkSpoolDir(char *value);
/* 1 when checkSpoolDir accepts the value and it names an existing
 * directory (one trailing '/' or '\' is cut in place first), else 0. */
int checkJobAttaDir(char *value);
/* Whether CPU frequency management is on (0 until set); queues may name a
 * CPU_FREQUENCY only while it is. */
void setFrequencyFlag4Lib(int flag);
int getFrequencyFlag4Lib(void);

#endif
