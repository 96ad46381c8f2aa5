/* Small helpers over one job record that the listing command's loops and
 * printers share. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/keplib.h"
#include "base/lib/lib.profile.h"
#include "batch/tvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"

namespace {

const int64_t allOnes = -1;

/* An entry asked for the job's own ID, or for the whole array the job is an
 * element of. */
bool idMatches(int64_t asked, int64_t id) {
    if (id == allOnes) return asked == allOnes;
    return asked == id || asked == (id & 0xffffffffLL);
}

bool hvNamesHidden(void) {
    const char *v = tvqParams[TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME].paramValue;
    return v && strcasecmp(v, "y") == 0;
}

} // namespace

int skip_job(struct jobInfoEnt *job, char **idClusterNames) {
    if (!job || !idClusterNames || numJids == 0) return 1;
    int result = 1;
    for (int i = 0; i < numLocalIdandCluster; i++) {
        const localIdandCluster &e = localIdandClusterArray[i];
        if (job->jobId == allOnes ? (e.jobId != allOnes) : !idMatches(e.jobId, job->jobId)) continue;
        if (numJobs) numJobs[e.index]++;
        if (e.jobId == job->jobId) foundJids++;
        result = 0;
        break;
    }
    if (!job->srcCluster) return result;
    const char *local = jlistOps.tq_getclustername();
    if (*job->srcCluster && local && strcmp(job->srcCluster, local) == 0) return result;
    for (int i = 0; i < numSrcIdandCluster; i++) {
        const srcIdandCluster &e = srcIdandClusterArray[i];
        if (!e.clusterName || strcmp(e.clusterName, job->srcCluster) != 0) continue;
        if (!idMatches(e.jobId, job->srcJobId)) continue;
        if (numJobs) numJobs[e.index]++;
        if (e.jobId == job->srcJobId) foundJids++;
        result = 0;
        break;
    }
    return result;
}

const char *get_status(struct jobInfoEnt *job) {
    if (job->recordKind == JOBINFO_KIND_3) {
        /* counters of a job-array record: NJOBS, PEND, PSUSP, RUN, SSUSP,
         * USUSP, EXIT, DONE */
        const int *c = job->groupCounters;
        if (c[6] > 0) return "EXIT";
        struct {
            int counter;
            const char *word;
        } order[] = {{c[1], "PEND"},  {c[7], "DONE"},  {c[3], "RUN"},
                     {c[4], "SSUSP"}, {c[5], "USUSP"}, {c[2], "PSUSP"}};
        for (auto &o : order)
            if (o.counter == c[0]) return o.word;
        return "-";
    }
    switch (job->status) {
    case 0: return "NULL";
    case JOB_STAT_PEND: return "PEND";
    case JOB_STAT_PSUSP: return "PSUSP";
    case JOB_STAT_RUN: return job->provisioning ? "PROV" : "RUN";
    case JOB_STAT_SSUSP: return "SSUSP";
    case JOB_STAT_USUSP: return "USUSP";
    case JOB_STAT_EXIT: return (job->suspReasons & 0x2) ? "ZOMBI" : "EXIT";
    /* finished jobs that also carry post-processing flags keep their word */
    case 0xA0:
    case 0x120: return "EXIT";
    case 0x40:
    case 0xC0:
    case 0x140:
    case 0x240: return "DONE";
    case 0x204: return "WAIT";
    case 0x20004: return "PROV";
    default: return (job->status & JOB_STAT_UNKWN) ? "UNKWN" : "ERROR";
    }
}

struct loadIndexLog *initLoadIndex(struct jobInfoEnt *job, struct tqInfo *info) {
    static struct loadIndexLog result;
    /* Copies of every name: a later tq_info call, here or in the batch
     * library, replaces the resource table the names came from, and the
     * job record goes away after it is printed. */
    static std::vector<std::string> store;
    static std::vector<char *> names;
    /* in the order of the load-index numbers used everywhere else */
    static const char *builtIn[] = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp", "swp", "mem"};

    if (!info) {
        info = tq_timedCall("tq_info", 1, [] { return jlistOps.tq_info(); });
        /* the record may be the one an earlier call already extended */
        bool extended =
            info && info->nRes > 0 && strcmp(info->resTable[info->nRes - 1].name, "maxslots") == 0;
        if (info && !extended) addBatchBuiltInResource(info);
    }
    try {
        store.clear();
        if (!info) {
            store.assign(builtIn, builtIn + 11);
        } else {
            for (int i = 0; i < info->nRes; i++)
                store.emplace_back(info->resTable[i].name);
            for (int i = 0; job && job->auxNames && i < job->numAuxNames; i++)
                store.emplace_back(job->auxNames[i] ? job->auxNames[i] : "");
        }
        names.clear();
        for (std::string &n : store)
            names.push_back(n.data());
    } catch (const std::bad_alloc &) {
        tqerrno = TQE_MALLOC;
        tq_perror("initLoadIndex");
        return nullptr;
    }
    result.nIdx = (int)names.size();
    result.name = names.data();
    return &result;
}

int getExHosts(struct jobInfoEnt *job, char ***hosts, int *count) {
    if (!job || !hosts || !count) return -1;
    if (hvNamesHidden() && job->qgInfo && job->qgInfo->numHosts > 0) {
        *hosts = job->qgInfo->hosts;
        *count = job->qgInfo->numHosts;
    } else {
        *hosts = job->exHosts;
        *count = job->numExHosts;
    }
    return 0;
}

void truncateClusterName(char **hosts, int count) {
    if (!hosts || count < 1) return;
    for (int i = 0; i < count; i++) {
        if (!hosts[i]) continue;
        char *at = strchr(hosts[i], '@');
        if (at) *at = '\0';
    }
}

void fakePredispatchedQGJobToPending(struct jobInfoEnt *job) {
    if (!job || !hvNamesHidden()) return;
    if ((job->status & JOB_STAT_RUN) && job->qgInfo && (job->qgInfo->flag & 0x3) == 0x3)
        job->status = JOB_STAT_PEND;
}

int parseTaskStatus(const char *text, int *pend, int *run, int *done, int *exitCnt) {
    if (!text) return -1;
    std::string copy(text);
    size_t tasks = copy.find("Tasks:");
    if (tasks == std::string::npos) return -1;
    struct {
        const char *key;
        int *out;
    } keys[] = {{"PEND=", pend}, {"RUN=", run}, {"DONE=", done}, {"EXIT=", exitCnt}};
    for (auto &k : keys) {
        size_t at = copy.find(k.key, tasks);
        if (at == std::string::npos) return -1;
        const char *num = copy.c_str() + at + strlen(k.key);
        char *end = nullptr;
        long v = strtol(num, &end, 10);
        /* a counter must be a decimal number that fits an int */
        if (end == num || v < 0 || v > 2147483647L) return -1;
        if (k.out) *k.out = (int)v;
    }
    return 0;
}

int isSSJob(struct jobInfoEnt *job, int *pend, int *run, int *done, int *exitCnt) {
    int p = 0, r = 0, d = 0, e = 0;
    bool parsed = false;
    for (int i = 0; job && job->externalMsg && i < job->numExternalMsg; i++) {
        struct jobExternalMsg *m = job->externalMsg[i];
        if (!m || m->msgIdx != 0) continue;
        if (parseTaskStatus(m->desc, &p, &r, &d, &e) != 0) return 0;
        parsed = true;
    }
    if (!parsed) return 0;
    if (pend) *pend = p;
    if (run) *run = r;
    if (done) *done = d;
    if (exitCnt) *exitCnt = e;
    return (p || r || d || e) ? 1 : 0;
}

int jlistReasonCluster(const struct jobInfoEnt *job, const struct jobInfoHead *head) {
    if (!job || !head || !job->dstCluster || !*job->dstCluster || !head->clusterNames) return -1;
    for (int i = 0; i < head->numClusters; i++)
        if (head->clusterNames[i] && strcmp(head->clusterNames[i], job->dstCluster) == 0) return i;
    return -1;
}
