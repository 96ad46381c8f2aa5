/* Stand-in for command helpers of the batch query client that the listing
 * command calls and that are not built yet: the multi-letter option helper,
 * the two environment tests, the help printer, the job ID collector and the
 * not-found reporter.  Replaced by the command-line helpers unit, the command
 * help unit, the job ID list unit and the job query message unit of the batch
 * library; delete this file and its .cpp when they land. */
#ifndef CMD_STANDIN_CMDHELPERS_H
#define CMD_STANDIN_CMDHELPERS_H

#include <stdint.h>

/* A namespace of its own keeps these from clashing with the real units at
 * link time. */
namespace cmdStandin {

/* One row of a command help table: option names ("|"-separated), categories
 * (","-separated), a one-line summary and the full text.  A table ends with a
 * row whose names, categories and text are all empty. */
struct tvqCmdHelpRow {
    const char *options;
    const char *categories;
    const char *brief;
    const char *text;
};

/* Takes an option with a value out of the vector: "-opt value" or "-optvalue";
 * the last match gives *value (null when none).  0, or -1 when the option
 * word ends the vector (message printed). */
int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option);
/* 1 when TAV_DESKTOP_CLIENT is "y" or "yes" (any case). */
int isDesktopClient(void);
/* 1 when TVQ_JOBID is set and TVQ_INTERACTIVE is unset or not "y". */
int isNonInteractiveReqEnv(void);
/* Prints the synopsis (null word), a category, "all" or one option on the
 * standard error; 1 when something was printed, else 0. */
int tvqPrintCommandHelpMsg(const char *commandName, const char *word, const struct tvqCmdHelpRow *table);
/* The job IDs of the operands from the option reader's index on; the array is
 * storage of the function, the cluster names (when asked) new copies.  Any bad
 * word ends the process with -1.  An open index range, which needs the
 * master, is refused in this build. */
int getSpecJobIds(int argc, char **argv, int64_t **ids, int *options, char ***clusterNames);
/* Tells why a selection or a job ID found nothing (standard error). */
void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *host,
                int options, const char *app, const char *jobDescription, const char *clusterName,
                int options2, const char *rusage, char **rsvId);

} // namespace cmdStandin

using cmdStandin::getSpecJobIds;
using cmdStandin::handleMultiCharOpt;
using cmdStandin::isDesktopClient;
using cmdStandin::isNonInteractiveReqEnv;
using cmdStandin::jobInfoErr;
using cmdStandin::tvqCmdHelpRow;
using cmdStandin::tvqPrintCommandHelpMsg;

#endif
