/* The process-wide state of the listing command (see jlist.h). */
#include "cmd/jlist/jlist.h"

#include "cmd/jlist/jlist.analytics.h"

#include <stdlib.h>

char **orig_argv = nullptr;
int flag_o_field_norlimits64 = 0;
int calledByJlistFlag = 0;
int isServGridBroker = 0;
int reasonLevel = 0;
int useJobQuery = 1;
int noheader = 0;
float cpuFactor = -1.0f;
int Wflag = 0;
int uflag = 0;
int Jflag = 0;
int bShowClusterName = 0;
char tavUserName[512];
int bShowAffinity = 0, bShowGPU = 0, bShowAllocFile = 0, bShowData = 0, bShowEstResults = 0, bShowPrio = 0;
time_t scoutStartedTime = 0;
int displayedSSJob = 0, displayedQmrJob = 0;
int startShowEligibleJob = 0, startShowIneligibleJob = 0, startShowNotPendingJob = 0;
int clusterSpecified = 0;
struct jobInfoHead *tmpHeadForSingleReason = nullptr;
char the_local_cluster_name[JL_CLUSTERNAME_LEN];
struct jobEnergy *jEnergy = nullptr;
struct jobIO *jIO = nullptr;

int numJids = 0;
int64_t *usrJids = nullptr;
int *numJobs = nullptr;
int foundJids = 0;
struct localIdandCluster *localIdandClusterArray = nullptr;
int numLocalIdandCluster = 0;
struct srcIdandCluster *srcIdandClusterArray = nullptr;
int numSrcIdandCluster = 0;

int64_t *noneSSJobIds = nullptr;
int numNoneSSJobIds = 0, sizeNoneSSJobIds = 0;
int64_t *noneQmrJobIds = nullptr;
int numNoneQmrJobIds = 0, sizeNoneQmrJobIds = 0;
struct jlistRun jlRun;
struct json_object *json_jlist_root = nullptr;

int jlistAddJobId(int64_t **ids, int *count, int *capacity, int64_t id) {
    if (*count >= *capacity) {
        int grown = *capacity + (*capacity > 1000 ? *capacity : 1000);
        int64_t *more = (int64_t *)realloc(*ids, sizeof(int64_t) * (size_t)grown);
        if (!more) return -1;
        *ids = more;
        *capacity = grown;
    }
    (*ids)[(*count)++] = id;
    return 0;
}
