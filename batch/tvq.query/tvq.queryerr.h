/* Why a job query found nothing, in words built from the query's own
 * selection ("No pending job found in queue <normal>", "Job array <77> is
 * not found"), on the standard error, or for the listing command's JSON
 * output as one record per job. */
#ifndef TVQ_QUERYERR_H
#define TVQ_QUERYERR_H

#include <stdint.h>

struct json_object;

/* Set by the listing command; either switch turns the JSON form off. */
extern int conflict_with_O;
extern int ignore_formatstring_in_env;
/* The listing command's array of JSON records, when it keeps one. */
extern struct json_object *json_jlist_array;
/* Where a JSON record goes when json_jlist_array is NULL (the listing
 * streams its document); the record is handed over.  NULL drops it. */
extern void (*jobInfoErrJsonSink_)(struct json_object *record);

/* Query option bits that shape the texts. */
#define QERR_OPT_ALL 0x1
#define QERR_OPT_DONE 0x2
#define QERR_OPT_PEND 0x4
#define QERR_OPT_SUSP 0x8
#define QERR_OPT_UNFINISHED 0x30
#define QERR_OPT_RUN 0x40
#define QERR_OPT_JGRP 0x400
#define QERR_OPT_ARRAY 0x1000
#define QERR_OPT_FWD 0x40000
#define QERR_OPT_RUN_OR_SUSP 0x1c000000
#define QERR_OPT_VELMOT 0x20000000
/* Presentation flags. */
#define QERR_FLAG_MAPREDUCE 0x1
#define QERR_FLAG_ELIGIBLE 0x2
#define QERR_FLAG_INELIGIBLE 0x4
#define QERR_FLAG_RESOURCE 0x80
#define QERR_FLAG_JSON 0x100
#define QERR_FLAG_NO_PER_JOB 0x200
#define QERR_FLAG_PLAN 0x1000

/* Tells why the selection, or the job ID (0 for none), found nothing; a
 * batch error that names a selection item is told with that item.  The
 * cluster is the one written with the job ID (or NULL); resource is used
 * with QERR_FLAG_RESOURCE; rsvId points at a reservation name or NULL. */
void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *host,
                int options, const char *app, const char *jobDescription, const char *clusterName, int flags,
                const char *resource, char **rsvId);
/* The same for one ID text of the counter summary (the user is not
 * consulted); always 0. */
int jobInfoErrForjlistSum(const char *jobIdText, const char *jobName, const char *user, const char *queue,
                          const char *host, int options, const char *app, const char *jobDescription,
                          int flags);

#endif
