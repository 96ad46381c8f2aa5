/* The record loops of the listing command: the column road and the classic
 * road, with the requested-ID filter, the privacy filter and the printers. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <json-c/json.h>

#include <string>
#include <vector>

#include "base/lib/lib.osal.h"
#include "base/lib/lib.profile.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.jsondoc.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/jlist.output.h"
#include "cmd/jlist/jlist.roadparts.h"
#include "batch/tvq.query/tvq.jobcolq.h"
#include "batch/tvq.query/tvq.queryerr.h"
#include "cmd/jlist/jlist.summary.h"

namespace jl25 {
int checkQueryInfo(struct queryInfo *qi);
struct jobInfoHead4Query *queryjobinfo_ext_2(void *req, char **text);
struct jobInfoEnt *fetchjobinfo_ext(int *more, void *req, struct jobInfoHead4Query *reply);
} // namespace jl25

struct jlistQueryOps jlistQueryOps = {
    jl25::buildQueryReq,    jl25::freeQueryReq,  jl25::checkQueryInfo, jl25::queryjobinfo_ext_2,
    jl25::fetchjobinfo_ext, tvq_openjobinfo_req, tvq_readjobinfo_cond, tvq_closejobinfo,
};

namespace {

const unsigned OPT_PEND = 0x4, OPT_RUN = 0x40, OPT_EXCEPT = 0x10000, OPT_FWD = 0x40000, OPT_SS = 0x20000000;
const unsigned OPT2_MR = 0x1;
const unsigned OPT_NOT_FOUND_MASK = 0x20000000; /* cleared in not-found reports of requested IDs */

void report(const struct jlistRun *run, int64_t jobId, const char *cluster, unsigned options,
            unsigned options2) {
    fflush(stdout);
    jobInfoErr(jobId, run->jobName, run->user, run->queue, run->host, (int)options, run->app,
               run->jobDescription, cluster, (int)options2, run->rusage, (char **)&run->rsvId);
}

/* jobInfoErr per requested ID, or once without one. */
void reportAll(const struct jlistRun *run, unsigned options, unsigned options2) {
    if (numJids > 0) {
        for (int i = 0; i < numJids; i++)
            report(run, usrJids[i], run->idClusterNames ? run->idClusterNames[i] : nullptr, options,
                   options2);
    } else {
        report(run, 0, nullptr, options, options2);
    }
}

int jsonJobs(const struct jlistRun *run) {
    return run->ignoreBadIdMode == JL_IGNOREBADID_MODE ? 0 : numJids;
}

/* The privacy filter; true when the record is dropped. */
bool privacyDrops(struct jlistRun *run, const struct jobInfoEnt *job) {
    if (jlistMaySee(run, job->user)) return false;
    if (numJids > 0) {
        tvqerrno = TVQE_NO_JOB;
        int64_t number = job->jobId == -1 ? -1 : (int64_t)JOBID_JOBNUM(job->jobId);
        report(run, number, nullptr, run->options, run->options2);
    }
    return true;
}

bool jsonOutput(const struct jlistRun *run) {
    return run->jsonMode == JL_JSON_MODE && !conflict_with_O && !ignore_formatstring_in_env;
}

/* The read time-out.  The rows printed so far must reach a redirected
 * standard output too, but stdio may be flushed only where the loop is not
 * inside it: while it waits on the master the handler ends the command at
 * once; while it prints, the handler leaves a mark that the loop obeys
 * before its next read. */
volatile sig_atomic_t inRead = 0, timedOut = 0;

[[noreturn]] void readTimedOut() {
    static const char msg[] = "Timeout receiving job information from the server.\n";
    ssize_t r = write(2, msg, sizeof msg - 1);
    (void)r;
    jlistQueryOps.closejobinfo();
    fflush(stdout);
    _exit(255);
}

void sigAlarm(int) {
    if (inRead) readTimedOut();
    timedOut = 1;
}

const struct jlistRun *peiRun = nullptr;
void peiNotice(unsigned options2) {
    tvqerrno = TVQE_NO_JOB;
    report(peiRun, 0, nullptr, peiRun->options, options2);
}

/* A long listing reaches a file or a pipe in few writes, where stdio would
 * write a page at a time.  A terminal keeps its line buffering. */
void widenOutputBuffer() {
    static char buffer[64 * 1024];
    static bool widened = false;
    if (widened) return;
    widened = true;
    if (isatty(STDOUT_FILENO)) return;
    fflush(stdout);
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

bool inRequested(int64_t id) {
    for (int i = 0; i < numJids; i++) {
        if (usrJids[i] == id) return true;
    }
    return false;
}

} // namespace

int jlistColumnRoad(struct jlistRun *run) {
    widenOutputBuffer();
    static struct colFmt recs[FLEX_MAX_COLUMNS];
    int fields[FLEX_NFIELDS] = {0};
    int nColFmt = 0;
    struct jlistFormatAsks asks = {0, 0, 0};
    bool haveFormat = run->format && run->format[0];
    if (haveFormat) nColFmt = jlistPrepareFormat(run->format, noheader, recs, fields, &asks);
    /* The privacy filter judges each record by its owner, so the owner is
     * asked whether the format shows it or not (without a format the
     * default columns, which hold it, are asked). */
    if (haveFormat && !jlistMaySee(run, nullptr)) fields[JLIST_FIELD_USER] = 1;

    struct queryInfo qi;
    memset(&qi, 0, sizeof qi);
    qi.jobListNum = numJids;
    qi.jobList = usrJids;
    qi.jobName = run->jobName;
    qi.queueName = run->queue;
    qi.hostName = run->host;
    qi.appName = run->app;
    qi.jobGroupName = run->jobGroup;
    qi.projectName = run->project;
    qi.licenseProjectName = run->licenseProject;
    qi.serviceClassName = run->sla;
    qi.jobDescription = run->jobDescription;
    qi.sourceClusterName = run->idClusterNames;
    qi.rusageParam = run->rusage;
    qi.reasonLevel = asks.pendReasonField;
    qi.rsvId = run->rsvId;

    void *req = nullptr;
    int more = 0;
    if (jlistQueryOps.buildQueryReq(&req, run->user, run->options, &qi, &more, fields, FLEX_NFIELDS,
                                    run->options2) < 0) {
        perror("BuildQueryReq");
        exit(-1);
    }
    struct jobInfoHead4Query *reply = nullptr;
    tvqerrno = jlistQueryOps.checkQueryInfo(&qi);
    if (tvqerrno == 0) {
        char *text = nullptr;
        reply = jlistQueryOps.queryjobinfo_ext_2(req, &text);
        free(text);
    }
    if (haveFormat && tvqerrno == 0 && reply)
        jlistCheckOldMaster(reply->numSupportedFields, fields, flag_o_field_norlimits64, orig_argv);
    if (!reply || !reply->head) {
        reportAll(run, run->options, run->options2);
        jlistQueryOps.freeQueryReq(req);
        exit(-1);
    }
    tmpHeadForSingleReason = reply->head;
    int expected = reply->head->numJobs;
    if (expected == 0) {
        tvqerrno = TVQE_NO_JOB;
        reportAll(run, run->options, run->options2);
        jlistQueryOps.closejobinfo();
        jlistQueryOps.freeQueryReq(req);
        jlistPrintJson(run, jsonJobs(run));
        jlistNoMatchExit();
    }

    struct jlistColumnPrint how = {
        run->options, run->options2,           run->kind,       haveFormat ? recs : nullptr,
        nColFmt,      jsonOutput(run) ? 1 : 0, json_jlist_array};
    /* Where no record can be left out, the announced count is the one the
     * document ends with, and the document goes out as records arrive. */
    const bool mayDrop = numJids > 0 || run->secureUsers || run->ignoreBadIdMode == JL_IGNOREBADID_MODE ||
                         (reply->numSupportedFields == 0 && (run->options & OPT_EXCEPT));
    if (how.json && !how.jsonArray && !mayDrop) jlistJsonStreamTo(stdout, expected);
    run->displayed = 0;
    while (more) {
        /* a listing whose output is gone stops reading */
        jlistCheckOutput();
        struct jobInfoEnt *job = jlistQueryOps.fetchjobinfo_ext(&more, req, reply);
        if (!job) {
            /* Only the end of file after the last announced record ends
             * the listing; any other failure cuts it short. */
            if (!more && tvqerrno == TVQE_EOF) break;
            reportAll(run, run->options, run->options2);
            jlistPrintJson(run, jsonJobs(run));
            exit(-1);
        }
        if (numJids > 0 && skip_job(job, run->idClusterNames)) continue;
        if (reply->numSupportedFields == 0 && (run->options & OPT_EXCEPT) && !(job->exceptMask & 0x10000)) {
            if (--expected == 0) {
                tvqerrno = TVQE_NO_JOB;
                reportAll(run, run->options, run->options2);
            }
            continue;
        }
        if (privacyDrops(run, job)) continue;
        if (how.recs) jlistFetchAnalytics(job, asks.energy, asks.kirnio);
        run->displayed += jlistPrintColumnRecord(job, &how);
        jlistFreeAnalytics();
    }
    jlistQueryOps.closejobinfo();
    jlistQueryOps.freeQueryReq(req);
    return 0;
}

int jlistClassicRoad(struct jlistRun *run) {
    widenOutputBuffer();
    if (run->kind == JL_KIND_PSUM) jlistPendingSummary(run);
    /* The sections the options ask the printers to add; an option not
     * given leaves its section as it was. */
    if (run->affinity) bShowAffinity = 1;
    if (run->gpu) bShowGPU = 1;
    if (run->hostFile) bShowAllocFile = 1;
    if (run->data) bShowData = 1;
    if (run->estimate) bShowEstResults = 1;
    if (run->prio) bShowPrio = 1;
    struct jobSelection sel;
    if (jlistFillJobSelection(run, &sel) < 0 || jlistAddPrioPair(run, &sel) < 0) {
        /* only storage can run out here */
        freeSubmitExt(&sel.ext);
        perror(run->cmd ? run->cmd : "jlist");
        exit(-1);
    }
    struct jobInfoHeadExt *reply =
        tq_timedCall("tvq_openjobinfo_req", 0, [&] { return jlistQueryOps.openjobinfo_req(&sel); });
    freeSubmitExt(&sel.ext);

    struct jobInfoHead *head = (reply && !run->condensed) ? reply->head : nullptr;
    const time_t scoutStarted = head ? head->ext.planTime : 0;
    if (!reply || !reply->head) {
        reportAll(run, run->options & ~OPT_NOT_FOUND_MASK, run->options2 & ~OPT2_MR);
        jlistPrintJson(run, jsonJobs(run));
        jlistNoMatchExit();
    }
    int count = reply->head->numJobs;
    if (run->readTimeout > 0) {
        Signal_(SIGALRM, sigAlarm);
        alarm((unsigned)run->readTimeout);
    }
    run->options &= ~JL_OPT_NO_PEND_REASONS;

    struct jlistPei pei = {0, 0, 0, peiNotice};
    peiRun = run;
    bool pei_ = run->peiOption && trackEligiblePendInfo && run->kind != JL_KIND_LONG;
    run->displayed = 0;
    for (int i = 0; i < count; i++) {
        jlistCheckOutput();
        inRead = 1;
        if (timedOut) readTimedOut();
        struct jobInfoEnt *job = tq_timedCall("tvq_readjobinfo_cond", 0,
                                              [&] { return jlistQueryOps.readjobinfo_cond(nullptr, reply); });
        inRead = 0;
        if (!job) {
            reportAll(run, run->options, run->options2);
            jlistPrintJson(run, jsonJobs(run));
            exit(-1);
        }
        if (!bShowClusterName && isServGridBroker) job->subClusterName = nullptr;
        if (run->widenedInUse) {
            fakePredispatchedQGJobToPending(job);
            if ((run->options & OPT_PEND) && (job->status & JOB_STAT_RUN)) continue;
            if ((run->options & OPT_RUN) && (job->status & JOB_STAT_PEND)) continue;
        }
        if ((run->options & OPT_FWD) && (job->status & (JOB_STAT_DONE | JOB_STAT_EXIT))) continue;
        if (numJids > 0 && skip_job(job, run->idClusterNames)) continue;
        if (privacyDrops(run, job)) continue;
        if (run->options & OPT_SS) {
            int p, r, d, e;
            if (!isSSJob(job, &p, &r, &d, &e)) {
                if (inRequested(job->jobId) &&
                    jlistAddJobId(&noneSSJobIds, &numNoneSSJobIds, &sizeNoneSSJobIds, job->jobId) < 0)
                    exit(-1);
                if (inRequested(job->jobId)) displayedSSJob = 1;
                continue;
            }
            displayedSSJob = 1;
        }
        if (run->options2 & OPT2_MR) {
            const struct jobExternalMsg *m =
                (job->numExternalMsg > 0 && job->externalMsg) ? job->externalMsg[0] : nullptr;
            if (m && m->desc && strncmp(m->desc, "MRJobs:", 7) == 0) {
                displayedQmrJob = 1;
            } else {
                if (inRequested(job->jobId)) {
                    if (jlistAddJobId(&noneQmrJobIds, &numNoneQmrJobIds, &sizeNoneQmrJobIds, job->jobId) < 0)
                        exit(-1);
                    displayedQmrJob = 1;
                }
                continue;
            }
        }
        if (run->groupRecordMode && jlistGroupRecord(run, job)) {
            run->displayed++;
            continue;
        }
        if (run->portalMode == JL_PORTAL_MODE) {
            displayPortalRecord(job, head);
            run->displayed++;
            continue;
        }
        if (run->kind == JL_KIND_LONG) {
            if (run->displayed > 0) prtLine((std::string(78, '-') + "\n").c_str());
            /* A report of pending jobs asks the service nothing. */
            bool pendOnly = run->options & OPT_PEND;
            if (!pendOnly)
                jlistFetchAnalytics(job, queryPSQFor & PSQ_QUERY_ENERGY, queryPSQFor & PSQ_QUERY_IO);
            displayLong(job, pendOnly ? head : nullptr, trackEligiblePendInfo, reasonLevel, scoutStarted,
                        cpuFactor);
            jlistFreeAnalytics();
            run->displayed++;
            continue;
        }
        if (pei_) jlistPeiBefore(&pei, job, run->displayed, run->options2);
        displayJobs(job, head, reply, run->options, run->kind, run->options2);
        run->displayed++;
    }
    if (pei_ && run->portalMode != JL_PORTAL_MODE) {
        jlistPeiAfter(&pei, run->options2);
    }
    if (run->kind == JL_KIND_LONG) prtLine("\n");
    return 0;
}
