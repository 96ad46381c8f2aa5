/* The reader of one cluster's configuration file, tav.cluster.<name>:
 * the cluster's administrators, its hosts with their static properties,
 * and the instances of its shared resources; and the lookup of the
 * cluster the local host belongs to.
 *
 * The shared file must have been read first (lib.sharedconf.h): the Host
 * and ResourceMap sections look resources up in its table, and mark those
 * that get instances there. */
#ifndef TQ_LIB_CLUSTERCONF_H
#define TQ_LIB_CLUSTERCONF_H

#include <stdio.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.confsect.h"
#include "base/lib/lib.sharedconf.h"
#include "base/vuk/vukout.h"

struct clusterConf {
    struct clusterInfo *clinfo; /* the reader's one static clusterInfo */
    int numHosts;
    struct hostInfo *hosts;
    int numShareRes;
    struct tqSharedResourceInfo *shareRes;
};

/* tq_readcluster_ex with the administrator lookup on. */
struct clusterConf *tq_readcluster(const char *file, struct tqInfo *info);
/* Reads the cluster file into the reader's static records (rebuilt by
 * every call, never freed by the caller).  info serves the Host section's
 * load-index columns.  With lookup on, administrator names that are no
 * users are tried as groups, and a file without an administrator section
 * fails.  Null with tqerrno 80 for a null name or info or a file that
 * cannot be opened, 23 when memory runs out while setting up; null also
 * after the whole file was read when a section was in error, unless no
 * host was configured. */
struct clusterConf *tq_readcluster_ex(const char *file, struct tqInfo *info, int lookup);

/* One ClusterManager or ClusterAdmins section (first line read is the one
 * after Begin).  True when its administrators were merged. */
bool do_Manager(FILE *fp, const char *fname, int *lineNum, const char *secName, int lookup);
/* The names of one administrator section into the static work list,
 * merged into the cluster record.  0 or -1. */
int getClusAdmins(const char *value, const char *fname, int *lineNum, const char *secName, int lookup);
/* Merge modes of setAdmins: 1 the record's administrators first, then the
 * work list; 2 the work list first, then the record's; 3 the work list
 * alone. */
int setAdmins(const struct admins *work, int mode);

/* ---- Host section ---- */

/* One Host section into the static record.  True when it was read (also
 * at a premature end of the file). */
bool do_Hosts(FILE *fp, const char *fname, int *lineNum, struct tqInfo *info);
/* Prepares a keyword table of m rows (the last the end row): rows 0 to
 * n-1 cleared; the first rows named after the load indices, the dynamic
 * numeric resources of info in table order up to its numIndx (their table
 * indices into indx when given), or without info the built-in indices.
 * Names point into the tables.  The number of rows named. */
int initkeylist(struct keymap *keyList, int *indx, int m, int n, struct tqInfo *info);
/* Frees what a host record owns and clears those fields. */
void freeHostInfo(struct hostInfo *host);

/* ---- Shared resource map ---- */

/* One resource-map line (rows RESOURCENAME and LOCATION); the table's
 * values are freed in every case.  0 stored, 1 refused (with a message),
 * -1 out of memory. */
int checkAndAddResourceMap(struct keymap *keyList, const char *fname, int lineNum);
/* Parses a location into instances of the resource.  0 or -1. */
int addResourceMap(const char *resName, const char *location, const char *fname, int lineNum);
/* A new shared-resource record with its first instance; null on failure
 * (nothing added). */
struct tqSharedResourceInfo *addResource(const char *resName, int nHosts, char **hosts, const char *value,
                                         const char *fname, int lineNum);
/* Appends an instance to a record.  0, or -1 for a count below 1, no
 * names, or memory exhaustion (the record unchanged). */
int addHostInstance(struct tqSharedResourceInfo *rec, int nHosts, char **hosts, const char *value);
/* Rewrites the first negation form [all ~h1 ~h2] of *location (a heap
 * string, replaced) into the list of hosts other than those excluded; the
 * excluded names are handed back when asked for.  The number of hosts
 * left, or -1 on wrong syntax or exhausted memory (location unchanged). */
int convertNegNotation_(char **location, char **hosts, int nHosts, char ***excluded, int *numExcluded);
/* Frees count strings and the array. */
void freeSA_(char **list, int count);

/* ---- Local cluster ---- */

/* The first of the names whose cluster file lists the local host (the
 * caller's string), or null. */
char *getmyclustername(char **clusterNames, int numClusters, struct tqInfo *info);

/* The reader's static record, for the section readers. */
struct clusterConf *clusterConfRecord_(void);

#endif
