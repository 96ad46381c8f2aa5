/* The classic request of the listing command and the read timeout of its
 * record loop. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/lib/keplib.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"

namespace {

char *orEmpty(char *text) {
    return text ? text : (char *)"";
}

} // namespace

int jlistFillJobSelection(const struct jlistRun *run, struct jobSelection *sel) {
    memset(sel, 0, sizeof *sel);
    const bool noIds = numJids == 0;
    sel->options = (int)(run->widenedInUse ? run->widened : run->options);
    /* no user: the library sends the caller's cluster user name */
    sel->userName = run->user;
    sel->jobId = numJids == 1 ? usrJids[0] : 0;
    sel->jobName = orEmpty(run->jobName);
    sel->queueName = orEmpty(run->queue);
    sel->hostName = orEmpty(run->host);
    sel->appName = orEmpty(run->app);
    sel->jobDescription = orEmpty(run->jobDescription);
    sel->jobGroupName = orEmpty(noIds ? run->jobGroup : nullptr);
    sel->projectName = orEmpty(noIds ? run->project : nullptr);
    sel->licenseProjectName = orEmpty(noIds ? run->licenseProject : nullptr);
    sel->serviceClassName = orEmpty(noIds ? run->sla : nullptr);
    sel->clusterName = orEmpty(!noIds && run->idClusterNames ? run->idClusterNames[0] : nullptr);
    sel->options2 = (int)run->options2;
    sel->reasonLevelParam = reasonLevel;
    sel->rsvId = orEmpty(run->rsvId);

    /* Every pair travels, empty when its option is absent. */
    std::string ids, clusters;
    if (numJids > 1) {
        for (int i = 0; i < numJids; i++) {
            ids += tvq_jobidinstr(usrJids[i]);
            ids += ",";
            clusters += run->idClusterNames && run->idClusterNames[i] ? run->idClusterNames[i] : "";
            clusters += ",";
        }
    }
    const bool rusage = run->rusage && *run->rusage && (run->options2 & JL_OPT2_RUSAGE);
    struct {
        int key;
        std::string value;
    } pairs[] = {
        {1029, rusage ? run->rusage : ""},
        {JOBSEL_EXT_JOBIDS, ids},
        {1005, clusters},
        {1009, run->affinity ? "affinity" : ""},
        {1022, run->data || run->portalMode == JL_PORTAL_MODE ? "data" : ""},
        {1024, (run->format && *run->format) || run->kind == JL_KIND_LONG ? "estTime" : ""},
    };
    for (auto &p : pairs) {
        if (add_pair2submit_ext(&sel->ext, p.key, p.value.c_str()) < 0) {
            freeSubmitExt(&sel->ext);
            return -1;
        }
    }
    return 0;
}

int jlistAddPrioPair(const struct jlistRun *run, struct jobSelection *sel) {
    return add_pair2submit_ext(&sel->ext, 1059, run->prio ? "prio" : "");
}

int jlistReexec(char **argv) {
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    execv("/proc/self/exe", argv);
    return -1;
}
