/* Renderers of the job field table for the identity, plain-text, time and
 * execution-host columns.  Each follows the engine's contract and only reads
 * the record. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"
#include "cmd/jlist/jlist.h"

namespace {

using jlfield::pending;
using jlfield::putEmpty;
using jlfield::putText;

const int EXT_XSEND_CMD = 1060;
const int EXT_K8S = 1098;

int putDashed(const char *s, char *buf, int size) {
    return putText((s && *s) ? s : "-", buf, size);
}

int putTime(time_t t, char *buf, int size) {
    if (t == 0) return putEmpty(buf, size);
    return jlfield::putTimeText(t, buf, size);
}

/* The job's execution host list; a failure to make it ends the listing. */
char **exHostsOf(const struct jobInfoEnt *job, int *count) {
    char **hosts = nullptr;
    *count = 0;
    if (getExHosts(const_cast<struct jobInfoEnt *>(job), &hosts, count) != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "getValue", "getExHosts");
        exit(99);
    }
    return hosts;
}

std::vector<std::string> shownHosts(const struct jobInfoEnt *job) {
    int count = 0;
    char **hosts = exHostsOf(job, &count);
    std::vector<std::string> out;
    for (int i = 0; i < count && hosts; i++) {
        if (hosts[i]) out.push_back(jlfield::shownHostName(hosts[i]));
    }
    return out;
}

/* The first host shownHosts would list (unchanged), or null. */
const char *firstShownHost(const struct jobInfoEnt *job) {
    int count = 0;
    char **hosts = exHostsOf(job, &count);
    for (int i = 0; i < count && hosts; i++) {
        if (hosts[i]) return hosts[i];
    }
    return nullptr;
}

} // namespace

int getValue_jobId(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    return jlfield::putNumber(JOBID_JOBNUM(job->jobId), buf, size);
}
int getValue_longJobId(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    return jlfield::putNumber((long long)job->jobId, buf, size);
}
int getValue_jobindex(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    return jlfield::putNumber(job->jobId == -1 ? 0 : JOBID_ARRAYIDX(job->jobId), buf, size);
}
int getValue_user(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    char os[512];
    const char *user = job->user ? job->user : "";
    if (getOSUserName_(user, os, sizeof os) == 0) return putText(os, buf, size);
    return putText(std::string(user).substr(0, 511), buf, size);
}
int getValue_jobName(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    const char *name = job->submit.jobName ? job->submit.jobName : "";
    int idx = JOBID_ARRAYIDX(job->jobId);
    const char *br = strchr(name, '[');
    if (idx == 0 || !br) return putText(name, buf, size);
    return putText(std::string(name, br) + "[" + std::to_string(idx) + "]", buf, size);
}
void print_name(const char *text, const struct colFmt *fmt) {
    size_t len = text ? strlen(text) : 0;
    if (fmt->width > 0 && len > (size_t)fmt->width) {
        std::string cut = "*" + std::string(text + len - (size_t)(fmt->width - 1));
        print_default(cut.c_str(), fmt);
        return;
    }
    print_default(text, fmt);
}
int getValue_stat(const struct jobInfoEnt *job, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    if (job->recordKind != JOBINFO_KIND_3 && (job->status == 0xA0 || job->status == 0x120))
        return putText("EXIT", buf, size);
    return putText(get_status(const_cast<struct jobInfoEnt *>(job)), buf, size);
}

int getValue_queue(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.queue, b, n);
}
int getValue_jobDescription(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.jobDescription, b, n);
}
int getValue_projName(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.projectName, b, n);
}
int getValue_application(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.app, b, n);
}
int getValue_serviceClass(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.sla, b, n);
}
int getValue_userGroup(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.userGroup, b, n);
}
int getValue_jobGroup(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.jobGroup, b, n);
}
int getValue_dependency(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.dependCond, b, n);
}
int getValue_command(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.command, b, n);
}
int getValue_preExecCommand(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.preExecCmd, b, n);
}
int getValue_postExecCommand(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.postExecCmd, b, n);
}
int getValue_effectiveResreq(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->effectiveResReq, b, n);
}
int getValue_combinedResreq(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->combinedResReq, b, n);
}
int getValue_outputDir(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->outputDir, b, n);
}
int getValue_execHome(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->execHome, b, n);
}
int getValue_execCwd(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->execCwd, b, n);
}
int getValue_forwardCluster(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->dstCluster, b, n);
}
int getValue_chargedSaap(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->chargedSAAP, b, n);
}
int getValue_licproject(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.licenseProject, b, n);
}
int getValue_rsvid(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(j->submit.rsvId, b, n);
}
int getValue_image(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putDashed(j->containerImage, b, n);
}
int getValue_ctxuser(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putDashed(j->ctxUser, b, n);
}
int getValue_containerName(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putDashed(j->containerName, b, n);
}
int getValue_xsend(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putDashed(get_pairFromSubmit_ext(j->submit.submitExt, EXT_XSEND_CMD), b, n);
}
int getValue_k8s(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(get_pairFromSubmit_ext(j->submit.submitExt, EXT_K8S), b, n);
}
int getValue_fromHost(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return jlfield::putHostName(j->fromHost, b, n);
}

int getValue_submitTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putTime(j->submitTime, b, n);
}
int getValue_startTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putTime(j->startTime, b, n);
}

int getValue_firstHost(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    const char *first = firstShownHost(j);
    if (pending(j) || !first) return putEmpty(b, n);
    return jlfield::putHostName(first, b, n);
}
int getValue_execHost(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    if (!jlfield::shortHostList()) {
        /* only the first host counts: no list of them all */
        const char *first = firstShownHost(j);
        if (pending(j) || !first) return putEmpty(b, n);
        return putText(getExecHostWideFormat(j, jlfield::shownHostName(first).c_str(), 0), b, n);
    }
    std::vector<std::string> hosts = shownHosts(j);
    if (pending(j) || hosts.empty()) return putText("", b, n);
    bool shortList = hosts.size() >= 2;
    std::string firstCell = hosts[0];
    if (shortList) {
        int c = 0;
        for (const std::string &h : hosts)
            c += h == hosts[0];
        firstCell = std::to_string(c) + "*" + hosts[0];
        /* every slot on the one host: its count already says it all, and the
         * wide list would repeat the host once per further slot */
        if (c == (int)hosts.size()) return putText(firstCell, b, n);
    }
    return putText(getExecHostWideFormat(j, firstCell.c_str(), shortList ? 1 : 0), b, n);
}
int getValue_nExecHost(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    std::vector<std::string> hosts = shownHosts(j);
    if (pending(j) || hosts.empty()) return putText("", b, n);
    std::vector<std::string> distinct;
    for (const std::string &h : hosts) {
        bool seen = false;
        for (const std::string &d : distinct)
            seen = seen || d == h;
        if (!seen) distinct.push_back(h);
    }
    return putText(std::to_string(distinct.size()), b, n);
}
int getValue_slots(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    if (pending(j)) return putText("", b, n);
    return putText(std::to_string(shownHosts(j).size()), b, n);
}

namespace {
/* The time-left and completion cells of the table, without their "-". */
int putRunCell(int (*cell)(char *, int, int, const struct jobInfoEnt *), const struct jobInfoEnt *j, char *b,
               int n) {
    char text[64];
    int est = -1, lim = -1;
    convertRunTime(j, &est, &lim);
    cell(text, est, lim, j);
    if (strcmp(text, "   -   ") == 0) text[0] = '\0';
    return putText(text, b, n);
}
} // namespace

int getValue_timeLeft(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putRunCell(getTimeLeft, j, b, n);
}
int getValue_percentComplete(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putRunCell(getComPercentage, j, b, n);
}
int getValue_runTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    long long r = j->runTime < 0 ? 0 : j->runTime;
    return putText(jlfield::durationText(r, std::to_string(r) + " second(s)"), b, n);
}
int getValue_pendTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putText(jlfield::durationText(j->pendTime, std::to_string(j->pendTime)), b, n);
}
