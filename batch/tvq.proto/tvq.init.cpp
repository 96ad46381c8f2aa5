#include "batch/tvq.proto/tvq.init.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"

struct config_param tvqParams[TVQP_NPARAMS + 1] = {
    {"TVQ_DEBUG", nullptr},
    {"TVQ_SHAREDIR", nullptr},
    {"TVQ_SPOKE_PORT", nullptr},
    {"TVQ_HUB_PORT", nullptr},
    {"TVQ_DEBUG_CMD", nullptr},
    {"TVQ_TIME_CMD", nullptr},
    {"TVQ_CMD_LOGDIR", nullptr},
    {"TVQ_CMD_LOG_MASK", nullptr},
    {"TAV_LOG_MASK", nullptr},
    {"TVQ_API_CONNTIMEOUT", nullptr},
    {"TVQ_API_RECVTIMEOUT", nullptr},
    {"TAV_SERVERDIR", nullptr},
    {"TVQ_MODE", nullptr},
    {"TVQ_SHORT_HOSTLIST", nullptr},
    {"TVQ_QUERY_PORT", nullptr},
    {"TAV_INTERACTIVE_STDERR", nullptr},
    {"TVQ_LONG_MSGLIST", nullptr},
    {"TVQ_32_PAREN_ESC", nullptr},
    {"TVQ_SHORT_PROCINFO", nullptr},
    {"TVQ_API_QUOTE_CMD", nullptr},
    {"TAV_HPC_EXTENSIONS", nullptr},
    {"TVQ_HUB_BUSY_MSG", nullptr},
    {"TVQ_HUB_DOWN_MSG", nullptr},
    {"TVQ_HUB_CONNECT_FAIL_MSG", nullptr},
    {"TVQ_ENABLE_SUB_HANDSHAKE", nullptr},
    {"TVQ_DISABLE_DEFAULT_SPOOL_DIR", nullptr},
    {"TAV_UNIT_FOR_LIMITS", nullptr},
    {"TVQ_API_QUOTE_CMD_INVALID_CHARS", nullptr},
    {"TVQ_COMM_INTEGRITY_CHECK", nullptr},
    {"TVQ_JOBID_DISP_LENGTH", nullptr},
    {"TVQ_API_VERBOSE", nullptr},
    {"TAV_IOWELL_PORT_RANGE", nullptr},
    {"TVQ_JLIST_CONSISTENT_EXIT_CODE", nullptr},
    {"TVQ_JDEALER_PORT", nullptr},
    {"TAV_LIBDIR", nullptr},
    {"TVQ_MAX_ASKED_HOSTS_NUMBER", nullptr},
    {"TVQ_JDEALER_HOST", nullptr},
    {"TVQ_JSEND_ERR_RETRY", nullptr},
    {"TAV_CACHE_MASTER_NAME", nullptr},
    {"TVQ_JSEND_REJECT_COMMA", nullptr},
    {"TVQ_DISPLAY_YEAR", nullptr},
    {"TVQ_JLIST_DISPLAY_ENH", nullptr},
    {"TAV_MASTER_LIST", nullptr},
    {"TVQ_PACK_XSENDALL", nullptr},
    {"TVQ_MAX_PACK_JOBS", nullptr},
    {"TVQ_PACK_SKIP_ERROR", nullptr},
    {"TVQ_JLIST_CONDENSED", nullptr},
    {"TAV_QZ", nullptr},
    {"TVQ_QUERY_PORT_ENH", nullptr},
    {"TVQ_QUERY_ENH", nullptr},
    {"TVQ_ZQ_JLIST_DISABLE_HV_NAME", nullptr},
    {"TVQ_JLIST_DISPLAY_OLD_PGIDLIST", nullptr},
    {"TVQ_KRB_TGT_FWD", nullptr},
    {"TVQ_KRB_LIB_PATH", nullptr},
    {"TVQ_ZQ_DISP_PROVISION_TIME", nullptr},
    {"TVQ_XCRED_EACH_SUBPACK", nullptr},
    {"TVQ_MESH_PORT", nullptr},
    {"TVQ_MESH_CLUSTER", nullptr},
    {"TVQ_XSEND_METHOD", nullptr},
    {"TAV_FORWARD_USER_TGT", nullptr},
    {"TVQ_JLIST_FORMAT", nullptr},
    {"TAV_INCLUDE_CLUSTERNAME", nullptr},
    {"TVQ_XCRED_DATA_REUSE", nullptr},
    {"TVQ_SUB_ADDITIONAL_REMOVAL_FROM_PARAMFILE", nullptr},
    {"TVQ_JLIST_EXPAND_JOBID", nullptr},
    {"TVQ_ENABLE_HPC_ALLOCATION", nullptr},
    {"TVQ_DATA_SIGNATURE_CMD", nullptr},
    {"TVQ_QUERY_RETRY_INTERVAL_STEP", nullptr},
    {"TVQ_HUB_QUERY_RETRY_MSG", nullptr},
    {"TVQ_KRB_OLVOS_LOAD_HOLVA", nullptr},
    {"TVQ_SUPPRESS_CUSTOM_REASONS", nullptr},
    {"TVQ_JLIST_PENDREASON_LEVEL", nullptr},
    {"TVQ_XSEND_SINGLE_QUOTE", nullptr},
    {"TVQ_NOQ_RECALLED_JOBS_HIDE", nullptr},
    {"TVQ_JLEDGER_REQUEUE_JOB_DOUBLE_COUNTING", nullptr},
    {"TVQ_RESUME_ONLY_SUSPEND_JOB", nullptr},
    {"TVQ_JSTANDBY_REREG_INTERVAL", nullptr},
    {"TVQ_JLANES_FORMAT", nullptr},
    {"TVQ_JNODES_FORMAT", nullptr},
    {"TVQ_HMS_TIME_FORMAT", nullptr},
    {"TAV_PROXY_HOSTS", nullptr},
    {"TAV_PROXY_PORT", nullptr},
    {"TAV_PROXY_BYPASS", nullptr},
    {"TVQ_GPU_NEW_SYNTAX", nullptr},
    {"TAV_UGROUP_TRANSFER", nullptr},
    {"TVQ_VAK_JOBS", nullptr},
    {"TVQ_KUZ_DEFAULT", nullptr},
    {"TVQ_STEP_CGROUP_DEFAULT", nullptr},
    {"TVQ_EASY_PTILE", nullptr},
    {"TAV_QUERY_PSQ_FUNCTIONS", nullptr},
    {"TAV_QUERY_PSQ_SERVERS", nullptr},
    {"TVQ_XSHIFT_METHOD", nullptr},
    {"TAV_DATA_SSH_CMD", nullptr},
    {"TAV_DATA_SCP_CMD", nullptr},
    {"TVQ_DISPLAY_SCHED_PARAMS", nullptr},
    {"TVQ_VAK_DEFAULT_SMT", nullptr},
    {"TVQ_JOWNERS_FORMAT", nullptr},
    {"TAV_DATA_DO_CHECK", nullptr},
    {"TAV_DATA_JSEND_CHKSUM", nullptr},
    {"TAV_DATA_NO_SSH_CHK_HOSTS", nullptr},
    {"TVQ_KUBE_ENABLE", nullptr},
    {"TAV_DISPLAY_RESOURCE_LOCATION", nullptr},
    {"TVQ_DISABLE_PACK_HCLOSE", nullptr},
    {"TVQ_UNIT_FOR_JOBS_DISPLAY", nullptr},
    {"TAV_AUTH_QUERY_COMMANDS", nullptr},
    {"TVQ_KRB_IMPERSONATE", nullptr},
    {"TAV_AUTH", nullptr},
    /* The text the integrity digest's key material is made from; unset, a
     * built-in text that the master batch daemon also knows. */
    {"TVQ_COMM_INTEGRITY_KEY", nullptr},
    {nullptr, nullptr},
};

int enableXsendall = 1;
int skipErrorLine = 0;
int maxJobsPerPack = 0;
int filterRecalledJobs = 0;
int _tvq_conntimeout = 10;
int _tvq_recvtimeout = 0;
int tvqMode_ = 1;
int tvqCommIntegrityCheck = 0;
int tvqDisplayYear = 0;
int tvqZqDispProvisionTime = 0;
int _tvq_maxAskedHosts = 512;
int TAVHPCExtensions = 0;
int _tvq_nonPriviledgePort = 0;

const char *const embCmd[4] = {"jcontrol", "jtrail", "jledger", "jcaps"};

namespace {
bool started = false;

const char *value(int row) {
    return tvqParams[row].paramValue;
}

bool isYes(int row) {
    const char *v = value(row);
    return v && !strcasecmp(v, "y");
}

/* A time-out in seconds: leading digits as a decimal number (none give 0),
 * the default for a negative value.  Values beyond an int are capped so
 * that the later conversion to milliseconds stays in range. */
int timeoutValue(const char *v, int dflt) {
    long t = strtol(v, nullptr, 10);
    if (t < 0) return dflt;
    const long cap = 2147483647L / 1000;
    return static_cast<int>(t > cap ? cap : t);
}

void applyPackAndTimeoutRules() {
    const char *v = value(TVQP_TVQ_PACK_XSENDALL);
    if (v && !strcasecmp(v, "n")) enableXsendall = 0;
    if (isYes(TVQP_TVQ_PACK_SKIP_ERROR)) skipErrorLine = 1;
    v = value(TVQP_TVQ_MAX_PACK_JOBS);
    if (v) {
        if (isint_(v)) {
            maxJobsPerPack = atoi(v);
            if (maxJobsPerPack < 0) maxJobsPerPack = 0;
        } else {
            maxJobsPerPack = 0;
        }
    }
    filterRecalledJobs = isYes(TVQP_TVQ_NOQ_RECALLED_JOBS_HIDE) ? 1 : 0;
    if ((v = value(TVQP_TVQ_API_CONNTIMEOUT))) _tvq_conntimeout = timeoutValue(v, 10);
    if ((v = value(TVQP_TVQ_API_RECVTIMEOUT))) _tvq_recvtimeout = timeoutValue(v, 0);
}

void applyDisplayRules() {
    const char *v = value(TVQP_TVQ_MODE);
    if (v) {
        if (!strcasecmp(v, "krv"))
            tvqMode_ = 2;
        else if (!strcasecmp(v, "batch_krv"))
            tvqMode_ = 3;
    }
    v = value(TVQP_TVQ_COMM_INTEGRITY_CHECK);
    if (v && (!strcasecmp(v, "y") || !strcasecmp(v, "yes"))) tvqCommIntegrityCheck = 1;
    tvqDisplayYear = isYes(TVQP_TVQ_DISPLAY_YEAR) ? 1 : 0;
    tvqZqDispProvisionTime = isYes(TVQP_TVQ_ZQ_DISP_PROVISION_TIME) ? 1 : 0;
    v = value(TVQP_TVQ_MAX_ASKED_HOSTS_NUMBER);
    if (v && isint_(v)) {
        _tvq_maxAskedHosts = atoi(v);
        if (_tvq_maxAskedHosts < 1) _tvq_maxAskedHosts = 512;
    }
}

/* The base start-up fills only a table whose rows are all unset.  A call
 * that failed at the TVQ_SHAREDIR check, or sch_tvq_init, has left values
 * behind; they are moved aside (and stay valid, since callers may still hold
 * them) so that the next start-up reads the configuration afresh. */
void clearParams() {
    static std::vector<char *> *retired = nullptr;
    for (struct config_param *p = tvqParams; p->paramName; p++) {
        if (!p->paramValue) continue;
        if (!retired) retired = new std::vector<char *>;
        retired->push_back(p->paramValue);
        p->paramValue = nullptr;
    }
}

bool noLogFor(const char *appName) {
    static const char *const quiet[] = {"jcrew", "Flintor", "cargokeeper", "Quellor"};
    for (const char *q : quiet)
        if (!strcmp(appName, q)) return true;
    return false;
}
} // namespace

int tvq_init(const char *appName) {
    if (started) return 0;
    clearParams();

    /* The pack rows are not taken from the environment here; a value of
     * the variable that says so is dropped from the environment, as the
     * start has always done.  A flag, not the variable: setting and
     * removing a variable copies and walks the whole environment. */
    auto endPackEnvIgnored = []() {
        packEnvIgnored = 0;
        if (getenv("TVQ_INTERNAL_DISABLE_PACK_ENV")) unsetenv("TVQ_INTERNAL_DISABLE_PACK_ENV");
    };
    packEnvIgnored = 1;
    if (initenv_(tvqParams, nullptr) < 0) {
        if (tqerrno == TQE_TAV_CONF || tqerrno == TQE_KEP_CONF) {
            int savedErr = tqerrno, savedErrno = errno;
            _tq_openlog(appName ? appName : "tvqcmd", nullptr, 1, nullptr);
            errno = savedErrno;
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "tvq_init", "initenv_:fopen", confFullPath);
            tqerrno = savedErr;
        }
        endPackEnvIgnored();
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    endPackEnvIgnored();

    applyPackAndTimeoutRules();

    if (!value(TVQP_TVQ_SHAREDIR)) {
        tvqerrno = TVQE_NO_SHAREDIR;
        return -1;
    }

    applyDisplayRules();

    if (!value(TVQP_TVQ_JLIST_EXPAND_JOBID)) tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = strdup("Y");

    started = true;

    if (appName && isServerGridExecutionCluster() == 1) {
        const char *slash = zfc_strrchr(appName, '/');
        const char *base = slash ? slash + 1 : appName;
        for (const char *cmd : embCmd) {
            if (!strcmp(base, cmd) && isEmbCmdFromGBJob()) {
                tvqerrno = TVQE_EMBED_CMD;
                return -1;
            }
        }
    }

    const char *mask;
    if (value(TVQP_TVQ_CMD_LOG_MASK))
        mask = value(TVQP_TVQ_CMD_LOG_MASK);
    else if (appName && (!strcmp(appName, "jcargo") || !strcmp(appName, "jferry")))
        mask = nullptr;
    else
        mask = value(TVQP_TAV_LOG_MASK);

    if (!appName || !noLogFor(appName)) {
        const char *logDir = value(TVQP_TVQ_CMD_LOGDIR);
        tq_openlog(appName ? appName : "jtool", logDir, logDir ? 0 : 1, mask);
    }

    getLogClass_(value(TVQP_TVQ_DEBUG_CMD), value(TVQP_TVQ_TIME_CMD));
    TAVHPCExtensions = getTAVHPCExtensions_(value(TVQP_TAV_HPC_EXTENSIONS));

    if (bExceptionTabInit() != 0) {
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    if (tvq_catch("TVQ_BAD_JSENDARGS", mySubUsage_) != 0) return -1;

    if (appName && !strncmp(appName, "CANTREL_", 8)) _tvq_nonPriviledgePort = 1;

    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: TAV_UNIT_FOR_LIMITS=<%d>", "tvq_init()", static_cast<int>(unifiedUnit));

    tvqerrno = 0;
    tqerrno = 0;
    return 0;
}

int sch_tvq_init(void) {
    if (value(TVQP_TVQ_SHAREDIR)) return 0;
    return initenv_(tvqParams, nullptr);
}

int isServerGridExecutionCluster(void) {
    const char *qz = value(TVQP_TAV_QZ);
    if (!qz) return 0;
    const char *local = tq_getclustername();
    if (!local) return -1;
    return strcmp(local, qz) != 0 ? 1 : 0;
}

int isEmbCmdFromGBJob(void) {
    return getenv("TAV_QZ_CLUSTER") ? 1 : 0;
}

char *isCmdFromGBJob(void) {
    if (isServerGridExecutionCluster() != 1) return nullptr;
    const char *c = getenv("TAV_QZ_CLUSTER");
    if (c && !strcmp(c, value(TVQP_TAV_QZ))) return tvqParams[TVQP_TAV_QZ].paramValue;
    return nullptr;
}

int isServerGridBroker(void) {
    const char *qz = value(TVQP_TAV_QZ);
    if (!qz) return 0;
    if (isCmdFromGBJob()) return 1;
    const char *local = tq_getclustername();
    if (!local) return -1;
    return strcmp(local, qz) == 0 ? 1 : 0;
}

int isCmdFromNOQForwardJob(void) {
    if (!getenv("TVQ_SUB_CLUSTER")) return 0;
    return isServerGridExecutionCluster() == 0 ? 1 : 0;
}

int HPC_Allocation_configured(void) {
    return isYes(TVQP_TVQ_ENABLE_HPC_ALLOCATION) ? 1 : 0;
}
