/* The common part of a submission request. */
#include "batch/tvq.submit/tvq.subcommon.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.limit.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

/* Every unset string field of a request points here; nothing writes it. */
char emptyString[] = "";

char *orEmpty(char *value, bool set) {
    return set && value != nullptr ? value : emptyString;
}

/* A value that must be present when its bit is set, of at most max
 * characters. */
bool boundedValue(const char *value, size_t max) {
    return value != nullptr && strlen(value) <= max;
}

enum limitRule { LIMIT_AT_LEAST_ZERO, LIMIT_ABOVE_ZERO };
struct limitCopy {
    limitRule rule;
    bool converted; /* a size: kilobytes to bytes when converting */
    bool wide;      /* the 64-bit value travels too */
};

/* Indexed by limit: CPU, file size, data, stack, core, memory, open files,
 * open files (second form), swap, run, processes, threads. */
const limitCopy limitCopies[TVQ_SUB_NLIMITS] = {
    {LIMIT_AT_LEAST_ZERO, false, false}, {LIMIT_ABOVE_ZERO, true, true},    {LIMIT_ABOVE_ZERO, true, true},
    {LIMIT_ABOVE_ZERO, true, true},      {LIMIT_AT_LEAST_ZERO, true, true}, {LIMIT_ABOVE_ZERO, true, true},
    {LIMIT_ABOVE_ZERO, false, false},    {LIMIT_ABOVE_ZERO, false, false},  {LIMIT_ABOVE_ZERO, true, true},
    {LIMIT_AT_LEAST_ZERO, false, false}, {LIMIT_ABOVE_ZERO, false, false},  {LIMIT_ABOVE_ZERO, false, false}};

bool passes(limitRule rule, int64_t v) {
    return rule == LIMIT_AT_LEAST_ZERO ? v >= 0 : v > 0;
}

void copyLimits(const struct submit *sub, struct submitReq *req) {
    bool convert = false;
    if (unifiedUnit < UNIT_KB) {
        if (!limitIsOk_(sub->rLimits) || !limitIsOk64_(sub->rLimits64))
            req->options |= SUB_RLIMIT_UNIT_IS_KB;
        else
            convert = true;
    }
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        const limitCopy &c = limitCopies[i];
        req->rLimits[i] = -1;
        req->rLimits64[i] = -1;
        /* The fit test keeps a converted 32-bit value within 31 bits. */
        int scale = convert && c.converted ? 1024 : 1;
        if (passes(c.rule, sub->rLimits[i])) req->rLimits[i] = sub->rLimits[i] * scale;
        if (c.wide && passes(c.rule, sub->rLimits64[i])) req->rLimits64[i] = sub->rLimits64[i] * scale;
    }
}

int fail(int err) {
    if (err != 0) tvqerrno = err;
    return -1;
}

} // namespace

uint64_t convertRlimit(uint64_t bytes, int unit) {
    if (bytes == ~(uint64_t)0) return bytes;
    /* The divisor is 2^(10 * unit); from zettabytes on it passes every
     * 64-bit count, so any non-zero count rounds up to one. */
    int shift = unit < 2 ? 10 : 10 * unit;
    uint64_t result;
    if (shift >= 64) {
        result = bytes != 0 ? 1 : 0;
    } else {
        uint64_t divisor = (uint64_t)1 << shift;
        result = bytes / divisor + (bytes % divisor != 0 ? 1 : 0);
    }
    if ((int64_t)result < 0) result = ~(uint64_t)0;
    return result;
}

int getUserShellLimits(int rLimits[TVQ_SUB_NLIMITS], int64_t rLimits64[TVQ_SUB_NLIMITS]) {
    static_assert(TVQ_SUB_NLIMITS == TQ_NLIMITS, "the submission limits are the portable ones");
    tavLimit limits[TQ_NLIMITS];
    if (getLimits(limits) < 0) return -1;
    const uint64_t fits32 = (uint64_t)1 << 31;
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        if (rLimits[i] != -1 || rLimits64[i] != -1) continue;
        struct rlimit rl;
        rlimitDecode_(&limits[i], &rl, i);
        /* In bytes or seconds; all ones for unlimited. */
        const uint64_t soft = rl.rlim_cur;
        switch (i) {
        case TVQ_RLIMIT_CPU:
        case TVQ_RLIMIT_NOFILE:
        case TVQ_RLIMIT_OPEN_MAX:
        case TVQ_RLIMIT_PROCESS:
        case TVQ_RLIMIT_THREAD: rLimits[i] = soft < fits32 ? (int)soft : -1; break;
        case TVQ_RLIMIT_FSIZE:
        case TVQ_RLIMIT_DATA:
        case TVQ_RLIMIT_STACK:
        case TVQ_RLIMIT_CORE:
        case TVQ_RLIMIT_RSS:
        case TVQ_RLIMIT_SWAP: {
            uint64_t v = convertRlimit(soft, i == TVQ_RLIMIT_FSIZE ? UNIT_KB : (int)unifiedUnit);
            if (v < fits32) {
                rLimits[i] = (int)v;
                rLimits64[i] = -1;
            } else {
                rLimits64[i] = (int64_t)v;
            }
            break;
        }
        default: /* the run limit never comes from the shell */ break;
        }
    }
    return 0;
}

/* The pre-execution command and where the job may run: queue, hosts,
 * clusters and host model. */
static int commonPlaces(struct submit *sub, struct submitReq *req, struct submitReply *reply) {
    if (sub->options & SUB_PRE_EXEC) {
        if (!boundedValue(sub->preExecCmd, TVQ_SUB_EXEC_CMD_MAX)) return fail(0);
        req->preExecCmd = sub->preExecCmd;
    } else {
        req->preExecCmd = emptyString;
    }

    if (sub->options & SUB_QUEUE) {
        if (sub->queue == nullptr) return fail(TVQE_BAD_QUEUE);
        req->queue = sub->queue;
    } else {
        req->queue = emptyString;
    }

    req->numAskedHosts = 0;
    req->askedHosts = nullptr;
    if (sub->options & SUB_HOST) {
        if (sub->numAskedHosts < 0) return fail(0);
        req->numAskedHosts = sub->numAskedHosts;
        req->askedHosts = sub->askedHosts;
        for (int i = 0; i < sub->numAskedHosts; i++) {
            const char *host = sub->askedHosts != nullptr ? sub->askedHosts[i] : nullptr;
            bool ok = host != nullptr && (strlen(host) < TVQ_SUB_HOST_RANGE_LEN ||
                                          (strchr(host, '[') != nullptr && strchr(host, ']') != nullptr));
            if (!ok) {
                reply->badReqIndx = i;
                return fail(TVQE_BAD_HOST);
            }
        }
    }

    req->numAskedClusters = 0;
    req->askedClusters = nullptr;
    if (sub->options4 & SUB4_CLUSTERS) {
        req->numAskedClusters = sub->numAskedClusters;
        req->askedClusters = sub->askedClusters;
    }

    if (sub->options & SUB_HOST_SPEC) {
        if (!boundedValue(sub->hostSpec, TVQ_SUB_HOST_SPEC_MAX)) return fail(0);
        req->hostSpec = sub->hostSpec;
    } else {
        req->hostSpec = emptyString;
    }
    return 0;
}

/* The begin and end times and the limits, with those of the shell when
 * asked. */
static int commonLimits(struct submit *sub, struct submitReq *req) {
    req->beginTime = sub->beginTime;
    req->termTime = sub->termTime;

    if (sub->options3 & SUB3_USER_SHELL_LIMITS) {
        if (getUserShellLimits(sub->rLimits, sub->rLimits64) < 0) return fail(TVQE_SYS_CALL);
    } else if (sub->delOptions3 & SUB3_USER_SHELL_LIMITS) {
        /* Resetting the shell limits of a job marks every limit it does not
         * set itself for reset; the run limit never came from the shell. */
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
            if (i == TVQ_RLIMIT_RUN || sub->rLimits[i] != -1 || sub->rLimits64[i] != -1) continue;
            sub->rLimits[i] = -2;
        }
    }
    copyLimits(sub, req);

    if (sub->beginTime >= 1 && sub->termTime >= 1 && sub->beginTime > sub->termTime)
        return fail(TVQE_START_AFTER_TERM);
    return 0;
}

/* The user group, the excluded groups and the job group. */
static int commonGroups(struct submit *sub, struct submitReq *req) {
    if (sub->options & SUB_USER_GROUP) {
        if (sub->userGroup == nullptr) return fail(TVQE_BAD_ARG);
        if (strlen(sub->userGroup) > TVQ_SUB_GROUP_MAX) {
            errno = ENAMETOOLONG;
            return fail(TVQE_BAD_ARG);
        }
        if (sub->options4 & SUB4_EXCLUDE_USER_GROUPS) return fail(TVQE_EXCLUDE_AND_GROUP);
        req->userGroup = sub->userGroup;
    } else {
        req->userGroup = emptyString;
    }

    req->numExcludeUsrGroups = 0;
    req->excludeUsrGroups = nullptr;
    if (sub->options4 & SUB4_EXCLUDE_USER_GROUPS) {
        req->numExcludeUsrGroups = sub->numExcludeUsrGroups;
        req->excludeUsrGroups = sub->excludeUsrGroups;
    }

    if (sub->options2 & SUB2_JOB_GROUP) {
        if (!boundedValue(sub->jobGroup, TVQ_SUB_GROUP_MAX) || !checkJgrpOption(sub->jobGroup))
            return fail(TVQE_BAD_JGRP);
        req->jobGroup = sub->jobGroup;
    } else {
        req->jobGroup = emptyString;
    }
    return 0;
}

/* The texts of the request: service class, application, project,
 * exceptions, warning, reservation, scheduler options, commands and the
 * description. */
static int commonTexts(struct submit *sub, struct submitReq *req) {
    req->sla = orEmpty(sub->sla, sub->options2 & SUB2_SLA);
    req->app = orEmpty(sub->app, sub->options3 & SUB3_APP);
    req->licenseProject = orEmpty(sub->licenseProject, sub->options2 & SUB2_LICENSE_PROJECT);
    req->exceptList = orEmpty(sub->exceptList, sub->options & SUB_EXCEPT);
    req->warningAction = orEmpty(sub->warningAction, sub->options2 & SUB2_WARNING_ACTION);
    req->rsvId = orEmpty(sub->rsvId, sub->options2 & SUB2_USE_RSV);

    req->submitTime = time(nullptr);
    req->userPriority = (sub->options2 & SUB2_JOB_PRIORITY) ? sub->userPriority : -1;
    req->warningTimePeriod = (sub->options2 & SUB2_WARNING_TIME_PERIOD) ? sub->warningTimePeriod : -1;

    if (sub->options2 & SUB2_EXTSCHED) {
        char *text = sub->extsched != nullptr ? sub->extsched : emptyString;
        if (!extSyntaxChk(text)) {
            fprintf(stderr, "%s\n", extStrError());
            return fail(TVQE_EXTSCHED_SYNTAX);
        }
        req->extsched = text;
    } else {
        req->extsched = emptyString;
    }

    req->jobFileDataLen = 0;
    req->jobFileData = emptyString;
    req->apsString = emptyString;

    if (sub->options3 & SUB3_POST_EXEC) {
        if (!boundedValue(sub->postExecCmd, TVQ_SUB_EXEC_CMD_MAX)) return fail(0);
        req->postExecCmd = sub->postExecCmd;
    } else {
        req->postExecCmd = emptyString;
    }

    if (sub->options3 & SUB3_RUNTIME_ESTIMATION)
        req->runtimeEstimation = sub->runtimeEstimation < 0 ? -1 : sub->runtimeEstimation;
    else
        req->runtimeEstimation = -1;

    if (sub->options3 & SUB3_NOTIFY_CMD) {
        if (sub->notifyCmd == nullptr) return fail(0);
        if (strlen(sub->notifyCmd) > TVQ_SUB_NOTIFY_CMD_MAX) return fail(TVQE_NOTIFY_CMD_LONG);
        req->notifyCmd = sub->notifyCmd;
    } else {
        req->notifyCmd = emptyString;
    }

    if (sub->options3 & SUB3_JOB_DESCRIPTION) {
        if (sub->jobDescription == nullptr) return fail(0);
        if (strlen(sub->jobDescription) > TVQ_SUB_DESCRIPTION_MAX) return fail(TVQE_DESCRIPTION_LONG);
        subNewLine_(sub->jobDescription);
        req->jobDescription = sub->jobDescription;
    } else {
        req->jobDescription = emptyString;
    }
    return 0;
}

/* The extension texts, the network request and the data group. */
static int commonTail(struct submit *sub, struct submitReq *req) {
    req->submitExt = sub->submitExt;
    req->flow_id = sub->flow_id != nullptr ? sub->flow_id : emptyString;
    req->outdir = sub->outdir != nullptr ? sub->outdir : emptyString;
    req->zqTmpls = sub->zqTmpls != nullptr ? sub->zqTmpls : emptyString;
    req->zqVmActions = sub->zqVmActions != nullptr ? sub->zqVmActions : emptyString;
    req->tgtLen = 0;
    req->tgtData = nullptr;

    req->network.options = 0;
    req->network.nInstance = -1;
    req->network.nProtocol = 0;
    req->network.protocols = nullptr;
    if (sub->options4 & SUB4_NETWORK) {
        if (sub->networkReq == nullptr) return fail(0);
        int rc = getNetworkReqFromString(sub->networkReq, &req->network);
        if (rc != 0) return fail(rc);
        if (sub->options & SUB_CHKPNT_DIR) {
            freeNetworkReq(&req->network);
            return fail(TVQE_CHKPNT_NETWORK);
        }
    }

    req->dataGrp = putstr_("");
    if (req->dataGrp == nullptr) return fail(TVQE_NO_MEM);

    if (!(sub->options & SUB_MODIFY) && (req->options4 & SUB4_ORPHAN_TERM_NO_WAIT) &&
        !(sub->options & SUB_DEPEND_COND)) {
        FREEUP(req->dataGrp);
        if (sub->options4 & SUB4_NETWORK) freeNetworkReq(&req->network);
        return fail(TVQE_ORPHAN_NO_DEPEND);
    }
    return 0;
}

int getCommonParams(struct submit *sub, struct submitReq *req, struct submitReply *reply) {
    static const char fname[] = "getCommonParams";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (sub == nullptr || req == nullptr || reply == nullptr) return -1;

    req->options = sub->options;
    req->options2 = sub->options2;
    req->options3 = sub->options3;
    req->options4 = sub->options4;

    req->dependCond = orEmpty(sub->dependCond, sub->options & SUB_DEPEND_COND);
    req->timeEvent = orEmpty(sub->timeEvent, sub->options & SUB_TIME_EVENT);

    if (commonPlaces(sub, req, reply) < 0 || commonLimits(sub, req) < 0 || commonGroups(sub, req) < 0 ||
        commonTexts(sub, req) < 0 || commonTail(sub, req) < 0)
        return -1;

    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Okay", fname);
    return 0;
}
