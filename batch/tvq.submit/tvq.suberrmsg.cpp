#include "batch/tvq.submit/tvq.suberrmsg.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.hostpattern.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subcheck.h"

namespace {

/* What stands in front of the text (or instead of it). */
enum class Item : unsigned char {
    Job,               /* the command when the reply names a job, else the bad name, else the job name */
    DependCond,        /* the dependency condition */
    Queue,             /* the record's queue when the queue was asked for, else the reply's */
    AskedHostExpanded, /* the asked host at the reply's index once the list is expanded; the bad name
                          with a host file */
    HostFileBadName,   /* the bad name, with a host file only */
    LimitName,         /* the name of the limit at the reply's index */
    BadName,           /* the bad name, even an empty one */
    BadNameGiven,      /* the bad name when it is not empty */
    TimeEvent,
    HostSpec,
    RsvId,
    App,
    AskedHost,           /* the asked host at the reply's index, as given */
    AskedCluster,        /* the asked cluster at the reply's index */
    DataGroup,           /* the data user group */
    ReplyTextGiven,      /* the bad name replaces the text when it is not empty */
    AtLine,              /* " at line N" after the text, N the reply's index when above 0 */
    ResReqTooLong,       /* a text of its own for a requirement over kResReqMax characters */
    LimitTooLarge,       /* a text of its own naming the limit options given */
    OldExecutionCluster, /* a text of its own */
    SpoolSource          /* the file whose spooling copy failed */
};

constexpr int S = SUBERR_SINGLE, P = SUBERR_PACK, B = SUBERR_SINGLE | SUBERR_PACK;

struct Row {
    int err;
    Item item;
    int printers;
};

const Row kRows[] = {
    {TVQE_NO_JOB, Item::Job, B},
    {TVQE_NO_JGRP, Item::Job, B},
    {TVQE_NO_ARRAY, Item::Job, B},
    {TVQE_DEPEND_SYNTAX, Item::DependCond, B},
    {TVQE_QUEUE_NO_EXCLUSIVE, Item::Queue, B},
    {TVQE_BAD_QUEUE, Item::Queue, B},
    {TVQE_QUEUE_CLOSED, Item::Queue, B},
    {TVQE_QUEUE_USER_REFUSED, Item::Queue, B},
    {TVQE_CU_EXCLUSIVE_QUEUE, Item::Queue, B},
    {TVQE_CU_EXCLUSIVE_LEVEL, Item::Queue, B},
    {TVQE_AFFINITY_EXCLUSIVE_QUEUE, Item::Queue, B},
    {TVQE_BAD_HOST, Item::AskedHostExpanded, B},
    {TVQE_HOST_NOT_IN_QUEUE, Item::AskedHostExpanded, B},
    {TVQE_HOST_MULTI_CLUSTER, Item::AskedHostExpanded, S},
    {TVQE_BAD_HOST_FORMAT, Item::AskedHostExpanded, S},
    {TVQE_HOST_NOT_FOR_QUEUE, Item::AskedHostExpanded, S},
    {TVQE_TOO_MANY_PROCS, Item::HostFileBadName, B},
    {TVQE_RSV_HOSTS_NOT_IN, Item::HostFileBadName, B},
    {TVQE_BAD_CPULIMIT, Item::LimitTooLarge, S},
    {TVQE_QUEUE_HARD_LIMIT, Item::LimitName, B},
    {TVQE_APP_QUEUE_HARD_LIMIT, Item::LimitName, B},
    {TVQE_NO_CALENDAR_MATCH, Item::BadName, B},
    {TVQE_BAD_EXCEPTION_HANDLER, Item::BadName, B},
    {TVQE_BAD_EXCEPTION_COND, Item::BadName, B},
    {TVQE_BAD_ACTION, Item::BadName, B},
    {TVQE_PEND_JOB_THRESHOLD, Item::BadName, B},
    {TVQE_ACTIVE_JOB_THRESHOLD, Item::BadName, B},
    {TVQE_PEND_SLOTS_THRESHOLD, Item::BadName, B},
    {TVQE_BAD_TIME_EXPR, Item::TimeEvent, B},
    {TVQE_BAD_RESREQ, Item::ResReqTooLong, P},
    {TVQE_BAD_HOST_SPEC, Item::HostSpec, B},
    {TVQE_HOST_SPEC_MULTI_CLUSTER, Item::HostSpec, S},
    {TVQE_RESERVE_HOSTS_QUEUE, Item::RsvId, B},
    {TVQE_NO_APP, Item::App, B},
    {TVQE_NOT_APS_QUEUE, Item::BadNameGiven, B},
    {TVQE_BAD_APS_VALUE, Item::BadNameGiven, B},
    {TVQE_APS_UNDEFINED, Item::BadNameGiven, B},
    {TVQE_ATTR_REQ_INVALID, Item::BadNameGiven, S},
    {TVQE_RESREQ_VALID, Item::ReplyTextGiven, B},
    {TVQE_RESREQ_INVALID, Item::ReplyTextGiven, B},
    {TVQE_CONDENSED_OPEN_BRACKET, Item::AskedHost, B},
    {TVQE_CONDENSED_END_INDEX, Item::AskedHost, B},
    {TVQE_CONDENSED_COMMA, Item::AskedHost, B},
    {TVQE_CONDENSED_HOST_SPEC, Item::AskedHost, B},
    {TVQE_CONDENSED_START_END, Item::AskedHost, B},
    {TVQE_CONDENSED_DIGITS, Item::AskedHost, B},
    {TVQE_CONDENSED_END_DIGITS, Item::AskedHost, B},
    {TVQE_CONDENSED_END_ZEROES, Item::AskedHost, B},
    {TVQE_CONDENSED_INDEX, Item::AskedHost, B},
    {TVQE_BAD_PROJECT_NAME, Item::ReplyTextGiven, B},
    {TVQE_CLUSTERS_DUPLICATE, Item::AskedCluster, S},
    {TVQE_CLUSTERS_BAD_NAME, Item::AskedCluster, S},
    {TVQE_CLUSTERS_NOT_IN_QUEUE, Item::AskedCluster, S},
    {TVQE_HOSTFILE_FORMAT, Item::AtLine, B},
    {TVQE_NO_DATA_GROUP, Item::DataGroup, S},
    {TVQE_RESREQ_LONG_OLD_CLUSTER, Item::OldExecutionCluster, S},
    {TVQE_SPOOL_NO_SOURCE, Item::SpoolSource, B},
    {TVQE_SPOOL_COPY, Item::SpoolSource, B},
};

/* Longest resource requirement the pack's message lets through. */
constexpr size_t kResReqMax = 511;
/* Most names one expansion of the asked hosts may give. */
constexpr int kMaxNames = 1 << 20;

const Row *rowOf(int err, int printer) {
    for (const Row &r : kRows)
        if (r.err == err) return (r.printers & printer) ? &r : nullptr;
    return nullptr;
}

bool hasText(const char *s) {
    return s && *s;
}

/* The host at index of the asked-host list expanded at once from its
 * condensed forms; empty when the index lies outside it. */
std::string hostOfWholeList(const struct submit *req, int index) {
    if (!req->askedHosts || req->numAskedHosts <= 0 || index < 0) return "";
    char **names = nullptr;
    int bad = 0, result = 0;
    int n = expandHostlist(req->askedHosts, req->numAskedHosts, &names, &bad, &result);
    std::string host;
    if (n > 0 && names) {
        if (index < n && names[index]) host = names[index];
        for (int i = 0; i < n; i++)
            free(names[i]);
    }
    free(names);
    return host;
}

/* The host at index of the names the asked hosts expand to, one entry
 * after the other; empty when an entry does not expand or the index lies
 * outside the names. */
std::string hostOfEachEntry(const struct submit *req, int index) {
    if (!req->askedHosts) return "";
    int n = 0, result = 0;
    char **names = nullptr;
    bool whole = true;
    for (int i = 0; whole && i < req->numAskedHosts; i++)
        if (req->askedHosts[i] &&
            expandCondensedHosts_ext_r(req->askedHosts[i], &n, kMaxNames, &result, &names) < 0)
            whole = false;
    std::string host;
    if (whole && names && index >= 0 && index < n) host = names[index];
    for (int i = 0; names && i < n; i++)
        free(names[i]);
    free(names);
    return host;
}

const char *limitTooLarge(const struct submit *req) {
    bool run = req->rLimits[9] != -1 || req->rLimits64[9] != -1;
    bool cpu = req->rLimits[0] != -1 || req->rLimits64[0] != -1;
    if (run && !cpu) return "Run time limit (jsend -W) is too large";
    if (cpu && !run) return "CPU time limit (jsend -c) is too large";
    return "CPU time limit (jsend -c) or run time limit (jsend -W) is too large";
}

} // namespace

void subPrintErrMsg(int printer, const struct submit *req, const struct submitHubReply *reply) {
    const Row *row = rowOf(tvqerrno, printer);
    if (!row) {
        sub_perror(nullptr);
        return;
    }
    const char *bad = hasText(reply->badJobName) ? reply->badJobName : nullptr;
    const int idx = reply->badReqIndx;
    const bool hostFile = req && (req->options4 & SUB4_HOST_FILE);
    std::string held;
    const char *item = nullptr;
    switch (row->item) {
    case Item::Job:
        if (req && reply->jobId != 0)
            item = req->command ? req->command : "";
        else
            item = bad ? bad : (req ? req->jobName : nullptr);
        break;
    case Item::DependCond: item = req ? req->dependCond : nullptr; break;
    case Item::Queue: item = req && (req->options & SUB_QUEUE) ? req->queue : reply->queue; break;
    case Item::AskedHostExpanded:
        if (hostFile) {
            item = bad;
        } else if (req) {
            held = printer == SUBERR_PACK ? hostOfEachEntry(req, idx) : hostOfWholeList(req, idx);
            if (!held.empty()) item = held.c_str();
        }
        break;
    case Item::HostFileBadName: item = hostFile ? bad : nullptr; break;
    case Item::LimitName:
        if (idx >= 0 && idx < TVQ_SUB_NLIMITS) item = subRLimitText[idx];
        break;
    case Item::BadName: item = reply->badJobName; break;
    case Item::BadNameGiven: item = bad; break;
    case Item::TimeEvent: item = req ? req->timeEvent : nullptr; break;
    case Item::HostSpec: item = req ? req->hostSpec : nullptr; break;
    case Item::RsvId: item = req ? req->rsvId : nullptr; break;
    case Item::App: item = req ? req->app : nullptr; break;
    case Item::AskedHost:
        if (req && req->askedHosts && idx >= 0 && idx < req->numAskedHosts) item = req->askedHosts[idx];
        break;
    case Item::AskedCluster:
        if (req && req->askedClusters && idx >= 0 && idx < req->numAskedClusters)
            item = req->askedClusters[idx];
        break;
    case Item::DataGroup: item = req ? req->dataGrp : nullptr; break;
    case Item::ReplyTextGiven:
        if (bad) {
            fputs(bad, stderr);
            return;
        }
        break;
    case Item::AtLine:
        if (idx > 0) {
            fprintf(stderr, "%s at line %d", tvq_sysmsg(), idx);
            return;
        }
        break;
    case Item::ResReqTooLong:
        if (req && req->resReq && strlen(req->resReq) > kResReqMax) {
            fprintf(stderr, "Resource requirement string is over maximum length(%d)", (int)kResReqMax);
            return;
        }
        break;
    case Item::LimitTooLarge:
        if (req) {
            fputs(limitTooLarge(req), stderr);
            return;
        }
        break;
    case Item::OldExecutionCluster:
        fputs("The execution cluster does not support resource requirement strings longer than 511 bytes "
              "because it is not running TAV version 10.1, or later",
              stderr);
        return;
    case Item::SpoolSource: item = chUserSpoolFailedFile(); break;
    }
    if (printer != SUBERR_PACK && item && !*item) item = nullptr;
    sub_perror(item);
}
