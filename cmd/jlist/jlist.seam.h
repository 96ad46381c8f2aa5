/* The listing command's calls into the libraries and the daemons, gathered in
 * one table of function pointers so that tests can record what the command
 * asks and answer it with canned replies.  jlistOps starts with the real
 * functions; a test assigns its own.
 * The query calls of the two record roads are in their own table,
 * jlistQueryOps (cmd/jlist/jlist.roadparts.h). */
#ifndef CMD_JLIST_SEAM_H
#define CMD_JLIST_SEAM_H

#include <stdint.h>

struct clusterInfo;
struct tqInfo;
struct jlistRun;
struct queryInfo;
struct jobQueryJobFile;
struct jobSelection;

struct jlistOps {
    /* start-up */
    int (*tvq_init)(const char *appName);
    int (*isServerGridBroker)(void);
    int (*call_QOF)(int argc, char **argv);
    /* cluster and host information */
    char *(*tq_getclustername)(void);
    int (*tq_isclustername)(const char *name);
    struct clusterInfo *(*tq_clusterinfo)(const char *resReq, int *numclusters, char **clusterList,
                                          int listsize, int options);
    struct tqInfo *(*tq_info)(void);
    float *(*getCpuFactor)(const char *name, int isHost);
    int (*tq_gethostfactor4GridBroker)(const char *name, float *factor);
    int (*expandCondensedHosts_r)(const char *word, int *count, int max, int *err, char ***names);
    /* whether the master tracks eligible pending time; -1 when it cannot
     * be asked (the batch parameter query) */
    int (*parameterTrackEligible)(int nonInteractive);
    int (*getTAVUser_)(char *name, unsigned int size);
    /* the job-file query of one job */
    struct jobQueryJobFile *(*tvq_queryjob_jobfile)(struct queryInfo *qi);
    void (*free_jobQueryJobFile)(struct jobQueryJobFile *jf);
    /* the record roads and the counter summary (read, filter, print and
     * count in run->displayed; a failing road ends the process) */
    int (*columnRoad)(struct jlistRun *run);
    int (*classicRoad)(struct jlistRun *run);
    void (*counterSummary)(struct jlistRun *run);
    /* the CPU factor of one host (the load information daemon's) */
    float *(*tq_gethostfactor)(const char *host);
    /* the slot counters by job state and the pending reason summary */
    int *(*tvq_queryjobcounters)(struct queryInfo *qi);
    struct jobPendingSummary *(*tvq_jobpendingsummary)(struct jobSelection *sel);
};

extern struct jlistOps jlistOps;

#endif
