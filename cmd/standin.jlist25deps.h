/* Stand-ins for what the job table uses from units that are not in the tree
 * yet; each part goes when its real unit lands:
 *  - the process-wide state of the command and the job record helpers
 *    (state word, execution hosts, cluster-name cut, task counters): the
 *    listing command's main, options and record helpers;
 *  - the report line printer: the command-line helpers;
 *  - the CPU factor look-up: the batch query client (none is found, so run
 *    times stay unscaled);
 *  - the pending and suspending reason texts and the data-staging lines:
 *    the reason texts and the long report's data section (they print a
 *    notice that the text is not available, never a made-up reason).
 * Everything lives in its own namespace so that the real units link beside
 * it without a clash. */
#ifndef CMD_STANDIN_JLIST25DEPS_H
#define CMD_STANDIN_JLIST25DEPS_H

struct jobInfoEnt;

namespace jl25 {

/* Process-wide state the printers read. */
extern int noheader;
extern int Wflag;
extern int reasonLevel;
extern int peiOption;
extern int bShowData;
extern int bShowClusterName;
extern int isServGridBroker;
extern int startShowIneligibleJob;
extern int startShowEligibleJob;
extern int time_format_change;

const char *get_status(const struct jobInfoEnt *job);
/* The record's execution hosts; 0, or -1 for a null argument. */
int getExHosts(const struct jobInfoEnt *job, char ***hosts, int *count);
void truncateClusterName(char **hosts, int count);
/* 1 with the counters of a task-scheduler job, else 0. */
int isSSJob(const struct jobInfoEnt *job, int *pend, int *run, int *done, int *exitCnt);
void prtLine(const char *text);
float *getCpuFactor(const char *name, int isHost);
void printDataStaging(const struct jobInfoEnt *job, int mode);

} // namespace jl25

#endif
