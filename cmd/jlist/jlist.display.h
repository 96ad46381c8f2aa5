/* The printers of the listing command that main hands each job record to:
 * the default one-line job table with its wide and special forms, and the
 * custom columns and JSON objects of the flexible-output engine (declared in
 * cmd/jlist/flex/jlist.flex.h, the job columns in cmd/jlist/fields/jlist.fields.h).
 *
 * The printers read a record and never change it.  They read the
 * process-wide state of the command (noheader, Wflag, reasonLevel, ...).
 * Single-threaded; cells returned here live in static storage until the
 * next call of the same function. */
#ifndef CMD_JLIST_DISPLAY_H
#define CMD_JLIST_DISPLAY_H

#include <time.h>

#include <string>

#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/flex/jlist.flex.h"

struct jobInfoEnt;
struct jobInfoHead;
struct jobInfoHeadExt;

/* One line of the job table for the record (the header first when due),
 * continuation lines of further execution hosts and, when asked, the
 * reason and data-staging lines.  reply is the classic query's answer (its
 * head serves the pending reasons), null on the column road.  kind 2 is a
 * wide form. */
void displayJobs(const struct jobInfoEnt *job, struct jobInfoHead *head, struct jobInfoHeadExt *reply,
                 unsigned int options, int kind, unsigned int options2);

/* Execution host cell of the wide forms: the first cell extended by the
 * further hosts (":h2:h3", or ":1*h2" with the short list); static storage.
 * "   -   " when empty. */
const char *getExecHostWideFormat(const struct jobInfoEnt *job, const char *firstCell, int compressed);
/* The same over the hosts allocated for slots. */
const char *getToHost4SlotsWideFormat(const struct jobInfoEnt *job, const char *firstCell, int compressed);

/* CPU-normalised run-time estimate and run limit in seconds (-1 for none). */
void convertRunTime(const struct jobInfoEnt *job, int *estimate, int *limit);
/* Time-left, percentage-complete and finish-time cells (cell of at least 64
 * bytes); 0. */
int getTimeLeft(char *cell, int estimate, int limit, const struct jobInfoEnt *job);
int getComPercentage(char *cell, int estimate, int limit, const struct jobInfoEnt *job);
int getDoneTime(char *cell, int estimate, int limit, const struct jobInfoEnt *job);

/* How many of the count names of list name the host; with mode 1 each
 * entry is compared without its part from the "@" on. */
int countHostnameTimes_Forextern(const char *host, char **list, int count, int mode);

/* 1 when an APS value is shown for the job. */
int canDisplayAPS(const struct jobInfoEnt *job);

/* Right- or left-aligned number cell of the width; "" for a negative number
 * or a width below 1. */
void truncateNum(int number, int width, char *out, int rightAlign);
/* A time in the "%02d/%02d-%02d:%02d:%02d" form; static storage. */
const char *Time2String(time_t t);

/* One MapReduce job named in a job's marker message: its ID, fourteen
 * counters (indexes below) and the map and reduce progress in percent. */
enum {
    MR_PEND,
    MR_RUN,
    MR_DONE,
    MR_ERROR,
    MR_MAPPEND,
    MR_MAPRUN,
    MR_MAPDONE,
    MR_MAPERROR,
    MR_MAPCANCEL,
    MR_REDUCEPEND,
    MR_REDUCERUN,
    MR_REDUCEDONE,
    MR_REDUCEERROR,
    MR_REDUCECANCEL,
    MR_NCOUNTERS
};
struct mrJobRecord {
    std::string id;
    int counter[MR_NCOUNTERS] = {0};
    int mapProgress = 0;
    int reduceProgress = 0;
};
/* Parses one segment "ID=x MAPPEND=n ... MAPPROGRESS=p%" into the record
 * (blank-separated key=value tokens; unknown keys are passed over); 0, or
 * -1 at the MSGDONE key, which ends the message. */
int processOneMRExtMessage(const char *text, struct mrJobRecord *rec);
/* Sums over a record: all map tasks, all reduce tasks, and the finished
 * (done, failed or cancelled) ones of each. */
int getTotalMap(const struct mrJobRecord *rec);
int getTotalReduce(const struct mrJobRecord *rec);
int getMapFinish(const struct mrJobRecord *rec);
int getReduceFinish(const struct mrJobRecord *rec);

/* Blank trimming in place (isspace); each returns its argument. */
char *trim(char *s);
char *ltrim(char *s);
char *rtrim(char *s);
/* Replaces every from in text by to, in place; both must be of the same
 * length (else 0).  The number of replacements. */
int stringReplace(char *text, const char *from, const char *to);

/* Width of the job ID column (TVQ_JOBID_DISP_LENGTH when 7 to 10, else 7). */
int jobIdDisplayWidth(void);

#endif
