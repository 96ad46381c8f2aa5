/* Outputs the listing command prints itself rather than through a record
 * printer: the slot counters by job state (-sum), the master's summary of
 * why jobs pend (-psum), and the lines of job-group records on the classic
 * road.  The roads end the process; the printers are separate so that
 * what they write can be checked. */
#ifndef CMD_JLIST_SUMMARY_H
#define CMD_JLIST_SUMMARY_H

#include <stdio.h>
#include <time.h>

struct jlistRun;
struct jobInfoEnt;
struct jobPendingSummary;

/* The counter summary road: asks the counters, prints them, reports the
 * IDs the master did not find; ends the process. */
[[noreturn]] void jlistCounterSummary(struct jlistRun *run);
/* The receive timeout the pending summary waits with: the master sums up
 * every pending job before it answers, so a timeout of 1 to 59 seconds
 * is raised to 60; others stay. */
int jlistPendingSummaryTimeout(int seconds);
/* The pending reason summary road; ends the process. */
[[noreturn]] void jlistPendingSummary(struct jlistRun *run);

/* The header (unless noheader) and the value line of the eight counters
 * (RUN, SSUSP, USUSP, UNKNOWN, PEND, FWDPEND, PROV, PSUSP); provision shows
 * PROV in the last column instead of PSUSP. */
void jlistPrintCounters(FILE *out, const int *counters, int noheader, int provision);
/* Hands every ","-ended ID of list to the not-found report; a last part
 * without its "," is not reported. */
void jlistReportMissingIds(const struct jlistRun *run, const char *list);
/* Cuts the reason texts of the main and host lists (in place) and prints
 * the summary published at now for cluster at the given reason level. */
void jlistPrintPendingSummary(FILE *out, struct jobPendingSummary *s, const char *cluster, time_t now,
                              int level);

/* The group-record step of the classic loop.  1 when the record was a
 * group and has been printed; 0 when it goes on to the record printer.
 * Keeps the current parent groups and section titles between calls;
 * prints on the standard output (the long form through prtLine). */
int jlistGroupRecord(const struct jlistRun *run, const struct jobInfoEnt *job);

#endif
