/* Questions to the master batch daemon about clusters, batch hosts (alone
 * or summarised per host group), and user groups, host groups and compute
 * units.  Neither command asks them; they are part of the library's
 * interface.  Every answer lives in the library's storage until the next
 * question of the same kind, unless its comment says otherwise. */
#ifndef TVQ_HOSTQUERY_H
#define TVQ_HOSTQUERY_H

#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrcluster.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.error.h"

#define TVQ_OP_HOST_INFO 5
#define TVQ_OP_GROUP_INFO 7
#define TVQ_OP_CLUSTER_INFO 24

/* Options of the host query. */
#define HOST_OPT_GROUP_SUMMARY 0x8 /* one record per host group */
#define HOST_OPT_LOCAL_FIRST 0x80  /* the local host travels first (with a requirement) */
#define HOST_OPT_RESREQ 0x200      /* a resource requirement travels */
#define HOST_OPT_NONINTERACT 0x800 /* the authentication is not interactive */

/* Options of the group queries. */
#define GRP_INFO_USER 0x1
#define GRP_INFO_HOST 0x2
#define GRP_INFO_ALL 0x10
#define GRP_INFO_CU 0x1000
#define GRP_INFO_ALLREMOTE 0x4000
#define GRP_INFO_NONINTERACT 0x8000

/* Option of the cluster query: the authentication is not interactive. */
#define CLUSTER_OPT_NONINTERACT 0x1

/* Most names a group query may carry. */
#define GRP_INFO_MAX_NAMES 4096
/* Longest host name a host query carries. */
#define HOST_QUERY_MAXNAME 62

/* Hosts of one host group, or one host that belongs to no group.  The
 * fourth counter is kept for the record layout; this query never counts
 * in it. */
struct hostGroupStat {
    char *groupName; /* null for a host of no group */
    int numOk;
    int numBusy;
    int numClosed;
    int numFull;
    int numUnreach;
    int numUnavail;
    struct hostInfoEnt *hostInfo; /* the merged record, under the group's name */
};

/* The extended cluster answer: the clusters stay in the library's storage
 * (until the next cluster query), the rest belongs to the record, which
 * the caller releases with tvq_freeClusterInfoEx. */
struct clusterInfoEx {
    struct rmbCluInfoEnt *clusters;
    int v2;
    int numConsumers;
    struct consumerCluEnt *consumers;
    int numProviders;
    struct providerCluEnt *providers;
};

/* The clusters named (all with no names), their count in *count; null
 * with tvqerrno set (3 in tqerrno for names missing with a count). */
struct rmbCluInfoEnt *tvq_clusterinfo(int *count, char **clusters, int numClusters);
struct clusterInfoEx *tvq_clusterinfoEx_2(int *count, char **clusters, int numClusters, int options);
struct clusterInfoEx *tvq_clusterinfoEx(int *count, char **clusters, int numClusters);
void tvq_freeClusterInfoEx(struct clusterInfoEx *info);

/* Hosts, or with HOST_OPT_GROUP_SUMMARY one record per host group.  *count
 * gives the number of names (0: every host; 1 with no names: the local
 * host) and receives the number of records, or -1, or the position of a
 * refused name. */
struct hostGroupStat *tvq_hostinfo_cond(char **hosts, int *count, char *resReq, int options);
/* The host records alone (the summary option is ignored). */
struct hostInfoEnt *tvq_hostinfo_ex(char **hosts, int *count, char *resReq, int options);
struct hostInfoEnt *tvq_hostinfo(char **hosts, int *count);

/* Groups: entries in the library's storage, their number in *count. */
struct groupInfoEnt *getGrpInfo(char **names, int *count, int options, char **cuType);
struct groupInfoEnt *tvq_usergrpinfo(char **names, int *count, int options);
struct groupInfoEnt *tvq_hostgrpinfo(char **names, int *count, int options);
/* Compute units: the caller adds GRP_INFO_CU and owns the type text. */
struct groupInfoEnt *tvq_cu_info(char **names, int *count, int options, char **cuType);
void freeGroupInfoReply(struct groupInfoReply *reply);
void freeCuInfoReply(struct cuInfoReply *reply);

#endif
