/* Stand-ins of cmd/standin.jlist25deps.h and of the reason texts; see there
 * for the units that replace each part. */
#include "cmd/standin.jlist25deps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.jobquery.h"
#include "cmd/jlist.display.h"

namespace jl25 {

int noheader = 0;
int Wflag = 0;
int reasonLevel = 0;
int peiOption = 0;
int bShowData = 0;
int bShowClusterName = 0;
int isServGridBroker = 0;
int startShowIneligibleJob = 0;
int startShowEligibleJob = 0;
int time_format_change = 0;

const char *get_status(const struct jobInfoEnt *job) {
    if (job->recordKind == JOBINFO_KIND_3) {
        const int *c = job->groupCounters; /* jobs, PEND, PSUSP, RUN, SSUSP, USUSP, EXIT, DONE */
        if (c[6] > 0) return "EXIT";
        static const struct {
            int idx;
            const char *word;
        } order[] = {{1, "PEND"}, {7, "DONE"}, {3, "RUN"}, {4, "SSUSP"}, {5, "USUSP"}, {2, "PSUSP"}};
        for (const auto &o : order) {
            if (c[o.idx] == c[0]) return o.word;
        }
        return "-";
    }
    switch (job->status) {
    case 0: return "NULL";
    case 0x1: return "PEND";
    case 0x2: return "PSUSP";
    case 0x4: return job->provisioning ? "PROV" : "RUN";
    case 0x8: return "SSUSP";
    case 0x10: return "USUSP";
    case 0x20: return "EXIT";
    /* finished forms that also carry post-processing flags */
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

int getExHosts(const struct jobInfoEnt *job, char ***hosts, int *count) {
    if (!job || !hosts || !count) return -1;
    *hosts = job->exHosts;
    *count = job->exHosts ? job->numExHosts : 0;
    return 0;
}

void truncateClusterName(char **hosts, int count) {
    if (!hosts) return;
    for (int i = 0; i < count; i++) {
        char *at = hosts[i] ? strchr(hosts[i], '@') : nullptr;
        if (at) *at = '\0';
    }
}

namespace {
bool counter(const char *text, const char *key, int *out) {
    const char *p = strstr(text, key);
    if (!p) return false;
    char *end = nullptr;
    long v = strtol(p + strlen(key), &end, 10);
    if (end == p + strlen(key)) return false;
    *out = (int)v;
    return true;
}
} // namespace

int isSSJob(const struct jobInfoEnt *job, int *pend, int *run, int *done, int *exitCnt) {
    bool parsed = false;
    int p = 0, r = 0, d = 0, e = 0;
    for (int i = 0; i < job->numExternalMsg && job->externalMsg; i++) {
        const struct jobExternalMsg *m = job->externalMsg[i];
        if (!m || m->msgIdx != 0) continue;
        const char *desc = m->desc ? m->desc : "";
        const char *tasks = strstr(desc, "Tasks:");
        if (!tasks || !counter(tasks, "PEND=", &p) || !counter(tasks, "RUN=", &r) ||
            !counter(tasks, "DONE=", &d) || !counter(tasks, "EXIT=", &e))
            return 0;
        parsed = true;
    }
    if (!parsed) return 0;
    *pend = p;
    *run = r;
    *done = d;
    *exitCnt = e;
    return (p || r || d || e) ? 1 : 0;
}

void prtLine(const char *text) {
    fputs(text, stdout);
}

float *getCpuFactor(const char *, int) {
    return nullptr;
}

void printDataStaging(const struct jobInfoEnt *, int) {
    fputs("Data staging information is not available.\n", stdout);
}

} // namespace jl25

const char *jlistPendReasonText(int, const struct jobInfoEnt *, struct jobInfoHead *, int) {
    return " Pending reasons are not available.\n";
}

const char *jlistSuspReasonText(const struct jobInfoEnt *) {
    return " Suspending reasons are not available.\n";
}
