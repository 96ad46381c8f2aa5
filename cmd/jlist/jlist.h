/* The job listing command: its selection, the process-wide state that main
 * and the options reader set and the printers read, the options reader,
 * the road choice, and the small helpers over one job record.
 *
 * Texts of the selection point into the argument vector and live for the
 * whole run.  Every refusal of the options reader ends the process (status
 * -1, which the shell sees as 255); help and -V end it with 0. */
#ifndef CMD_JLIST_H
#define CMD_JLIST_H

#include <stdint.h>
#include <time.h>

#include "batch/tvq.query/tvq.reasons.h"

/* ---- Bits of the first option word ---- */
#define JL_OPT_ALL 0x1
#define JL_OPT_DONE 0x2
#define JL_OPT_PEND 0x4
#define JL_OPT_SUSP 0x8
#define JL_OPT_UNFINISHED 0x10
#define JL_OPT_RUN 0x40
#define JL_OPT_LONGPEND 0x100
#define JL_OPT_NO_PEND_REASONS                                                                               \
    0x200 /* no -p and not the long form: the listing prints no pending reasons;                             \
            carried for the master and dropped before the classic reads */
#define JL_OPT_R 0x800
#define JL_OPT_ARRAY 0x1000
#define JL_OPT_S 0x8000
#define JL_OPT_EXCEPT 0x10000
#define JL_OPT_HOSTFILE 0x20000
#define JL_OPT_FWD 0x40000
#define JL_OPT_RECALLED 0x80000
#define JL_OPT_CONDENSED 0x200000
#define JL_OPT_ALWAYS 0x400000
#define JL_OPT_LONG 0x800000
#define JL_OPT_APS 0x1000000
#define JL_OPT_UGROUP 0x2000000
#define JL_OPT_WL 0x4000000
#define JL_OPT_WF 0x8000000
#define JL_OPT_WP 0x10000000
#define JL_OPT_SS 0x20000000
#define JL_OPT_NONINTERACT 0x40000000u
#define JL_OPT_INITIAL (JL_OPT_CONDENSED | JL_OPT_ALWAYS)

/* ---- Bits of the second option word ---- */
#define JL_OPT2_MR 0x1
#define JL_OPT2_PE 0x2
#define JL_OPT2_PI 0x4
#define JL_OPT2_PEI 0x8
#define JL_OPT2_TRACKELIG 0x10
#define JL_OPT2_NOCUSTOMREASON 0x20
#define JL_OPT2_PSUM 0x40
#define JL_OPT2_RUSAGE 0x80
#define JL_OPT2_JSON 0x100
#define JL_OPT2_IGNOREBADID 0x200
#define JL_OPT2_HMS 0x400
#define JL_OPT2_PRIO 0x800
#define JL_OPT2_PLAN 0x1000
#define JL_OPT2_K8S 0x10000
#define JL_OPT2_ENV 0x20000
#define JL_OPT2_SCRIPT 0x40000

/* ---- Output kinds and modes ---- */
#define JL_KIND_DEFAULT 0
#define JL_KIND_LONG 1
#define JL_KIND_WIDE 2
#define JL_KIND_SUM 3
#define JL_KIND_PSUM 5
#define JL_PORTAL_MODE 4
#define JL_JSON_MODE 6
#define JL_IGNOREBADID_MODE 7

#define JL_RUSAGE_MAXLEN 199 /* characters of a -rusage filter */

/* The one-line usage that follows the command name. */
#define JL_USAGE_LINE "-h[elp] [all] [description] [category_name ...] [-option_name ...]"

/* ---- Process-wide state (single instances) ---- */
extern char **orig_argv;             /* argc + 1 slots, the last null */
extern int flag_o_field_norlimits64; /* TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64 was present */
extern int calledByJlistFlag;
extern int isServGridBroker;
extern int reasonLevel; /* pending-reason level 0 to 3 */
extern int useJobQuery; /* 1 column road, 0 classic road */
extern int noheader;    /* -noheader */
extern float cpuFactor; /* -1.0, or the factor named by -N */
extern int Wflag;       /* -W */
extern int uflag;       /* -u or -G */
extern int Jflag;       /* -json */
extern int bShowClusterName;
extern int ignore_formatstring_in_env;
extern int conflict_with_O;
extern char tavUserName[512];
extern int bShowAffinity, bShowGPU, bShowAllocFile, bShowData, bShowEstResults, bShowPrio;
extern time_t scoutStartedTime;
extern int displayedSSJob, displayedQmrJob;
extern int startShowEligibleJob, startShowIneligibleJob, startShowNotPendingJob;
extern int clusterSpecified;
/* The column query's head, which the pending-reason column hands to the
 * reason texts; null on the classic road. */
struct jobInfoHead;
extern struct jobInfoHead *tmpHeadForSingleReason;
/* The local cluster's name (empty until a format is parsed). */
#define JL_CLUSTERNAME_LEN 128
extern char the_local_cluster_name[JL_CLUSTERNAME_LEN];

/* Requested job IDs (after the options) and the tables built from them. */
extern int numJids;
extern int64_t *usrJids;
extern int *numJobs; /* one hit counter per requested ID */
extern int foundJids;

struct localIdandCluster {
    int64_t jobId;
    int index; /* into usrJids and numJobs */
};
struct srcIdandCluster {
    char *clusterName; /* own copy */
    int64_t jobId;
    int index;
};
extern struct localIdandCluster *localIdandClusterArray;
extern int numLocalIdandCluster;
extern struct srcIdandCluster *srcIdandClusterArray;
extern int numSrcIdandCluster;

/* Named IDs that turned out to be no task-scheduler job (-ss), resp. no
 * MapReduce job (-mr); grown by at least 1,000 slots when full. */
extern int64_t *noneSSJobIds;
extern int numNoneSSJobIds, sizeNoneSSJobIds;
extern int64_t *noneQmrJobIds;
extern int numNoneQmrJobIds, sizeNoneQmrJobIds;
/* Appends an ID; 0, or -1 when storage runs out. */
int jlistAddJobId(int64_t **ids, int *count, int *capacity, int64_t id);

/* The whole selection and what main derives from it, for the roads. */
struct jlistRun {
    const char *cmd; /* argv[0] */
    unsigned int options;
    unsigned int options2;
    char *user, *queue, *host, *jobName;
    int kind;
    char *project, *jobGroup, *sla, *licenseProject, *app, *jobDescription, *rsvId;
    char **idClusterNames; /* one per requested ID */
    int portalMode, jsonMode, ignoreBadIdMode;
    int timeFormatChange;
    int affinity, hostFile, data, estimate, peiOption, prio, gpu;
    char *format; /* -o, or TVQ_JLIST_FORMAT */
    char *rusage;
    int condensed;       /* host groups condensed */
    int groupRecordMode; /* job-group lines */
    int64_t singleJobId; /* the one named ID, else 0 */
    const char *embeddingCluster;
    unsigned int widened; /* options word of the classic request */
    int widenedInUse;
    int readTimeout;   /* seconds of the classic read loop, 0 none */
    char *secureUsers; /* TVQ_SECURE_JOBINFO_USERS (files only), or null */
    int displayed;     /* records printed */
};
extern struct jlistRun jlRun;

/* ---- Options ---- */

/* Reads the command line into the selection (33 parameters, in the order of
 * the selection record); ends the process on help, -V and every refusal. */
void do_options(int argc, char **argv, unsigned int *options, char **user, char **queue, char **host,
                char **jobName, float *cpuFactorOut, int *kind, char **project, char **jobGroup, char **sla,
                char **licenseProject, char **app, char **jobDescription, char **rsvId,
                char ***idClusterNames, int *portalMode, int *jsonMode, int *ignoreBadIdMode,
                int *time_format_change, int *affinity, char **format, int *noheaderOut, int *hostFile,
                unsigned int *options2, int *data, int *estimate, int *peiOption, char **rusage, int *prio,
                int *gpu, int *conflictWithO);

/* The whole help, else the one-line usage, on the standard error; exit -1. */
[[noreturn]] void usage(const char *name);

/* Whether the cluster tracks eligible pending time (asked once per run). */
int initTrackEligiblePendInfo(void);

/* The version banner of -V. */
const char *jlistBanner(void);

/* ---- The command ---- */

/* The whole command; returns the exit status (main exits with it). */
int jlistMain(int argc, char **argv);
/* After an empty answer or a failed query: -1 unless the only trouble is
 * that no job matched, which is 0 unless TVQ_JLIST_CONSISTENT_EXIT_CODE is
 * "y". */
[[noreturn]] void jlistNoMatchExit(void);
/* The end after either record road: reports what was asked and not found,
 * prints the JSON document and exits. */
[[noreturn]] void jlistCommonEnd(struct jlistRun *run);
/* Why nothing was found for the project, job group, service class or
 * licence project (printed on the standard error; nothing without any). */
void jlistNothingFound(const struct jlistRun *run);
/* The query selection of the run: requested IDs, names and both option
 * words. */
void jlistFillQueryInfo(const struct jlistRun *run, struct queryInfo *qi);
/* The JSON document with "JOBS" = jobs, when JSON output is on. */
void jlistPrintJson(const struct jlistRun *run, int jobs);
/* Whether the caller may see the record of user (the privacy filter). */
int jlistMaySee(const struct jlistRun *run, const char *user);

/* The classic request (and the pending summary's): the selection, the
 * single named ID, and the extension pairs, each added even when empty.
 * 0, or -1 when storage runs out.  The caller frees sel->ext. */
struct jobSelection;
int jlistFillJobSelection(const struct jlistRun *run, struct jobSelection *sel);
/* The priority pair of the classic road (after the pending summary). */
int jlistAddPrioPair(const struct jlistRun *run, struct jobSelection *sel);
/* Runs this same program again with argv (the saved vector), through
 * /proc/self/exe: neither the search path nor what argv[0] says can put
 * another program in its place.  Returns only on failure (-1, errno set). */
int jlistReexec(char **argv);

/* TVQ_JOBID_DISP_LENGTH, when set to a whole number the engine accepts
 * as a width (1 to 4096), becomes the width of the job ID row (field 0)
 * of the field table; any other value leaves the table as it is. */
struct column;
void jlistApplyJobIdWidth(struct column *table, int count);

/* The JSON document (json-c objects) of -json.  The listing streams its
 * records (cmd/jlist/jlist.jsondoc.h); a caller that sets json_jlist_array
 * has the column printer keep the records there instead. */
struct json_object;
extern struct json_object *json_jlist_root;
extern struct json_object *json_jlist_array;

/* ---- Road choice ---- */

/* What the column road cannot serve, as the options left it. */
struct jlistRoadInput {
    unsigned int options;
    unsigned int options2;
    const char *format; /* null or empty: no format */
    float cpuFactor;
    int kind;
    int wflag;
    int dataFlag;
    const char *disableHvName; /* TVQ_ZQ_JLIST_DISABLE_HV_NAME, or null */
};
struct jlistRoad {
    int useJobQuery;      /* 1 column road, 0 classic road */
    int kind;             /* may become long (a -N factor without a format) */
    unsigned int options; /* may gain the long bit for the same reason */
    unsigned int widened; /* options word of the classic request */
    int widenedInUse;     /* the virtual-machine names are hidden */
};
/* Pure: no state is read or written. */
struct jlistRoad jlistChooseRoad(const struct jlistRoadInput *in);

/* ---- Job record helpers ---- */
struct jobInfoEnt;
struct tqInfo;

/* Load index names of a job (struct loadIndexLog of the reason texts;
 * static storage, grown as needed). */
int skip_job(struct jobInfoEnt *job, char **idClusterNames);
const char *get_status(struct jobInfoEnt *job);
struct loadIndexLog *initLoadIndex(struct jobInfoEnt *job, struct tqInfo *info);
int getExHosts(struct jobInfoEnt *job, char ***hosts, int *count);
void truncateClusterName(char **hosts, int count);
void fakePredispatchedQGJobToPending(struct jobInfoEnt *job);
int isSSJob(struct jobInfoEnt *job, int *pend, int *run, int *done, int *exitCnt);
int parseTaskStatus(const char *text, int *pend, int *run, int *done, int *exitCnt);
struct jobInfoHead;
/* The cluster whose host table the numbers of the job's old-form pending
 * reasons index in head: the remote cluster the job was forwarded to when
 * head lists its hosts, else -1, the local cluster. */
int jlistReasonCluster(const struct jobInfoEnt *job, const struct jobInfoHead *head);

#endif
