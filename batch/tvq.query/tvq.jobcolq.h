/* The column-selective job query and the key-value job queries.
 *
 * A column query names the record columns the caller will print: the
 * request carries a selection text, extension pairs and the column numbers,
 * and every job record of the answer carries only those columns.  It shares
 * the kept connection, the head tables, the reason cache and the host
 * condensing of the classic query (tvq.jobquery.h), and its records follow
 * the same ownership rules: the record a fetch returns lives in library
 * storage until the next fetch, open or close.
 *
 * The key-value queries (slot counters by job state, the job script or the
 * job environment of one job) send the selection as a list of key/value
 * text pairs and read the answer back out of the pairs by key.
 *
 * One query at a time per process; nothing here is re-entrant. */
#ifndef TVQ_JOBCOLQ_H
#define TVQ_JOBCOLQ_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.proto/tvq.jobreq.h"

/* The selection of the column, counter and job-file queries. */
struct queryInfo {
    int jobListNum;
    int64_t *jobList;
    int options;
    char *userName;
    char *jobName;
    char *queueName;
    char *hostName;
    char *appName;
    char *jobGroupName;
    char *projectName;
    char *licenseProjectName;
    char *serviceClassName;
    char *jobDescription;
    char **sourceClusterName; /* one per entry of jobList, or null */
    char *rusageParam;
    int options2;
    int reasonLevel; /* 1 asks for reason level 1 */
    char *rsvId;
};

/* Request code of the column query. */
#define TVQ_OP_COLUMN_QUERY 91
/* Room the selection text starts with. */
#define JOBCOLQ_TEXT_START 10240
/* Longest value putIntoQueryString appends. */
#define JOBCOLQ_MAX_CLAUSE_VALUE 4900

/* Longest selection texts these queries accept (characters); user names
 * and cluster names as in jobSelection. */
#define JOBCOLQ_MAXLEN_JOBNAME 512
#define JOBCOLQ_MAXLEN_QUEUE 60   /* also the application profile */
#define JOBCOLQ_MAXLEN_GROUP 4096 /* also project, licence project, service class, description */

/* Extension keys of the column request. */
enum {
    JOBCOLQ_EXT_JOBDESC = 24,
    JOBCOLQ_EXT_PROJECT = 25,
    JOBCOLQ_EXT_JOBGROUP = 26,
    JOBCOLQ_EXT_SLA = 27,
    JOBCOLQ_EXT_LICPROJECT = 28,
    JOBCOLQ_EXT_QUEUE = 29,
    JOBCOLQ_EXT_HOST = 30,
    JOBCOLQ_EXT_APP = 31,
    JOBCOLQ_EXT_RUSAGE = 32,
    JOBCOLQ_EXT_RSVID = 36,
    JOBCOLQ_EXT_JOBNAME = 11
};

/* Fills req from the selection: the selection text (user, job IDs with
 * their clusters, the option words, the reason level), the extension pairs
 * and the columns whose flag is non-zero among the numFlags flags (the ten
 * default columns when none is).  user "all" or "" sends no user clause;
 * a null user is the caller's.  *cluster receives a cluster named in
 * hostName (a new text the caller frees), else stays as it was.  0, or -1
 * (null request, storage, no user name). */
int buildQueryReq(struct jobInfoQuery *req, const char *user, int options, struct queryInfo *qi,
                  char **cluster, const int *colFlags, int numFlags, int options2);
/* Frees the text, the column list and the extension list; 0. */
int freeQueryReq(struct jobInfoQuery *req);
/* Sets the four fields to zero (owning nothing). */
void clearjobInfoQueryContent(struct jobInfoQuery *req);
/* 0, or the batch error number of the first selection text over its
 * limit (TVQE_BAD_ARG for a null selection). */
int checkQueryInfo(struct queryInfo *qi);

/* Sends the query (to cluster, or the local one when null) and returns the
 * library's head, or null with tvqerrno set.  When no job matches the head
 * holds 0 jobs and tvqerrno is TVQE_NO_JOB.  The connection stays open for the
 * fetches. */
struct jobInfoHeadExt *tvq_queryjobinfo_ext_2(struct jobInfoQuery *req, char *cluster);
/* The same without extension pairs and target cluster. */
struct jobInfoHeadExt *tvq_queryjobinfo_ext(int numCols, int64_t *cols, char *queryText);
/* The number of jobs; -1 on failure or when no job matches. */
int tvq_queryjobinfo(int numCols, int64_t *cols, char *queryText);
int tvq_queryjobinfo_2(struct jobInfoQuery *req, char *cluster);

/* The next record of the open column query, or null with tvqerrno set
 * (TVQE_EOF after the last).  cols must be the columns of the query; *more
 * receives the number of records still to come.  head, when given and
 * carrying host groups, condenses the execution hosts.  unused is not looked
 * at. */
struct jobInfoEnt *tvq_fetchjobinfo_ext(int *more, int numCols, int64_t *cols, int unused,
                                        struct jobInfoHeadExt *head);
struct jobInfoEnt *tvq_fetchjobinfo(int *more, int numCols, int64_t *cols, int unused);

/* Adds the pair only when value is not null; 0, or -1 (storage). */
int add_pair2submit_ext_wrap(submit_ext **ext, int key, const char *value);
/* Appends " key=(value) " to *text, growing it when *room is short.  1, also
 * when key or value is null (nothing appended); 0 when *text is null, *room
 * is negative, value is longer than JOBCOLQ_MAX_CLAUSE_VALUE or the growth
 * fails (*text is then as it was). */
int putIntoQueryString(char **text, const char *key, const char *value, int *size, int *room);

/* Turns a host selection into the request's host text: the words expanded
 * from their condensed notation, each looked up for its official name and
 * followed by one blank (bit 0x8000 of *options cleared); when one of them
 * is a cluster name, *cluster gets a copy of it and *hosts "".  Both outs
 * are new texts the caller frees; nothing is done when either is already
 * set.  0, or -1 with tvqerrno set and both outs unset. */
int processHostname(const char *hostName, int *options, char **cluster, char **hosts);

#endif
