/* The configuration fetch from VUK: hosts that keep no tav.conf of their
 * own ask the master's daemon for its text and fill the keys they have not
 * set themselves. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vuk.conf.int.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

// Fetches the configuration text from the master's daemon and merges it into one or two parameter
// tables. readvukconfenv raises vukConfFetchActive_ around fetch, which sees that the name service
// is initialised, calls VUK until a reply arrives or the tries run out, and hands the text to
// applyVukConfText_. That function cuts the text into lines and passes each pair to fillUnset, so
// a value the host has set itself wins over the master's. The genParams_ rows for the master list
// and the retries must be filled before this runs. Last, kepEnabled is compared with
// masterKepEnabled, and a mismatch fails the fetch.
extern int ns_init_called;

namespace {

constexpr int kDefaultTries = 90;
constexpr int kPauseMs = 10000;

// Returns the row's own pointer, not a copy; NULL means the parameter is unset.
char *gp(int row) {
    return genParams_[row].paramValue;
}

/* The value of a pair, the KEP_ key first while the orchestration layer is
 * on, the TAV_ key first otherwise. */
char *pairValue(int tavRow, int kepRow) {
    // An empty string counts as set here and hides the partner row; the second row is used when
    // the first is NULL.
    int first = kepEnabled ? kepRow : tavRow, second = kepEnabled ? tavRow : kepRow;
    return gp(first) ? gp(first) : gp(second);
}

// The argument order swaps with the mode; fetch calls this first and then reads the KEP_ row in
// both modes.
void mirror(int tavRow, int kepRow) {
    if (kepEnabled)
        replaceTavByKep(&genParams_[tavRow].paramValue, &genParams_[kepRow].paramValue);
    else
        replaceTavByKep(&genParams_[kepRow].paramValue, &genParams_[tavRow].paramValue);
}

bool nonEmpty(const char *s) {
    return s && *s;
}

void nsInitWrapper() {
    applyIPv6Switch_();
    if (!isDNSCacheDisabled()) {
        ns_initarg_t arg;
        memset(&arg, 0, sizeof arg);
        const char *kepConf = gp(KEP_CONFDIR);
        // nonEmpty must come first, since building a std::string from a null pointer is undefined.
        if (kepEnabled && nonEmpty(kepConf) && access((std::string(kepConf) + "/hosts").c_str(), F_OK) == 0) {
            arg.confDir = gp(KEP_CONFDIR);
        } else {
            if (kepEnabled)
                tq_syslog(LOG_NOTICE, "%s: could not find a hosts file in KEP_CONFDIR, using TAV_CONFDIR.",
                          "ns_init_wrapper");
            arg.confDir = gp(TAV_CONFDIR);
        }
        arg.pttl = pairValue(TAV_HOST_CACHE_PTTL, KEP_HOST_CACHE_PTTL);
        arg.nttl = pairValue(TAV_HOST_CACHE_NTTL, KEP_HOST_CACHE_NTTL);
        arg.hostCacheDisable = pairValue(TAV_HOST_CACHE_DISABLE, KEP_HOST_CACHE_DISABLE);
        arg.dhcpEnv = pairValue(TAV_DHCP_ENV, KEP_DHCP_ENV);
        arg.stripDomain = pairValue(TAV_STRIP_DOMAIN, KEP_STRIP_DOMAIN);
        arg.dualstackPreferIPv6 =
            isEnableSupport4IPv6() ? pairValue(TAV_DUALSTACK_PREFER_IPV6, KEP_DUALSTACK_PREFER_IPV6) : NULL;
        arg.preferredIPMask = pairValue(TAV_HOST_NET_FILTER, KEP_PREFERRED_IP_MASK);
        arg.syslogFunctionP = dnscache_syslog;
        arg.logclass = logclass;
        arg.sharedDir = gp(TVQ_SHAREDIR);
        arg.lookupRegHostsCache = gp(TAV_REG_HOSTCACHE);
        arg.lookupRegHostsCache_float = gp(TAV_REG_FLOAT_HOSTS);
        arg.nonShared = getConfFromVuk();
        arg.tavTmpDir = getTempDir_();
        // The whole value must be "y" or "Y"; "yes" gives 0, as does an unset row.
        arg.tavDnsCache = gp(TAV_DNS_CACHE) && strcasecmp(gp(TAV_DNS_CACHE), "y") == 0 ? 1 : 0;
        ns_init_(&arg);
    }
    // Set even when the DNS cache is disabled and ns_init_ was skipped, so fetch does not come
    // back here.
    ns_init_called = 1;
}

/* Copies the value into the rows of that name that are still unset. */
bool fillUnset(struct config_param *list, const char *key, const char *value) {
    if (list == nullptr) return true;
    for (struct config_param *p = list; p->paramName; p++) {
        // A filled row is no longer null, so when the text repeats a key its first value stays.
        if (strcmp(p->paramName, key) != 0 || p->paramValue != nullptr) continue;
        // A key without a value is stored as an empty string, which marks the row as set and keeps
        // null free to mean a failed allocation.
        p->paramValue = putstr_(value ? value : "");
        if (p->paramValue == nullptr) return false;
    }
    return true;
}

} // namespace

int applyVukConfText_(char *text, struct config_param *pList1, struct config_param *pList2) {
    errLineNum_ = 0;
    int badErr = 0;
    int lineNum = 0;
    char *cursor = text;
    char *line;
    int tooLong = 0;
    /* Lines as tav.conf's: one too long for a key is a bad line, and the
     * lines after it are read. */
    while ((line = getBufNextParamLine_(&cursor, &lineNum, TQ_PARAM_LINE_MAX, &tooLong)) != nullptr) {
        char *key, *value;
        if (tooLong || parseLine(line, &key, &value) < 0) {
            if (errLineNum_ == 0) {
                errLineNum_ = lineNum;
                badErr = tooLong ? TQE_BAD_ENV : tqerrno;
            }
            continue;
        }
        if (strcmp(key, "TAV_ENABLE_KEP") == 0 && value && strcasecmp(value, "N") == 0) masterKepEnabled = 0;
        if (!fillUnset(pList1, key, value) || !fillUnset(pList2, key, value)) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
    }
    if (errLineNum_ != 0) {
        tqerrno = badErr;
        return -1;
    }
    return 0;
}

namespace {

int fetch(struct config_param *pList1, struct config_param *pList2);

} // namespace

int readvukconfenv(struct config_param *pList1, struct config_param *pList2) {
    // The flag is set and cleared out here so that each early return inside fetch still clears it.
    vukConfFetchActive_ = 1;
    int rc = fetch(pList1, pList2);
    vukConfFetchActive_ = 0;
    return rc;
}

namespace {

int fetch(struct config_param *pList1, struct config_param *pList2) {
    static const char fn[] = "readvukconfenv";
    const int failErr = isKepMode() ? TQE_KEP_GETCONF_FAILED : TQE_GETCONF_FAILED;
    // With no master list and no server hosts there is no one to ask, so this fails at once
    // instead of going through the retries.
    if (!nonEmpty(gp(TAV_MASTER_LIST)) && !nonEmpty(gp(KEP_MASTER_LIST)) && !nonEmpty(gp(TAV_SERVER_HOSTS))) {
        tqerrno = failErr;
        return -1;
    }
    if (!ns_init_called) nsInitWrapper();

    struct tavConfFile req;
    memset(&req, 0, sizeof req);
    snprintf(req.fileName, sizeof req.fileName, "%s", kepEnabled ? "kep.conf" : "tav.conf");
    req.size = 0;
    req.num_resources = 0;

    mirror(TAV_GETCONF_MAX, KEP_GETCONF_MAX);
    int tries = kDefaultTries;
    if (const char *m = gp(KEP_GETCONF_MAX)) {
        char *end = nullptr;
        long v = strtol(m, &end, 10);
        // The whole string must be a number from 1 to 999999; "5x", "0" or an empty value leaves
        // the default of 90.
        if (end != m && *end == '\0' && v > 0 && v < 1000000) tries = (int)v;
    }
    bool tcpLater = gp(TAV_CALL_VUK_WITH_TCP) && strcasecmp(gp(TAV_CALL_VUK_WITH_TCP), "y") == 0;

    struct tavConfFile reply;
    for (int attempt = 1;; attempt++) {
        // Cleared before each attempt, so the decode starts from null pointers and zero counts.
        memset(&reply, 0, sizeof reply);
        // The first two attempts use the default options; TCP is asked for from the third on, and
        // then only if the parameter says so.
        int options = (tcpLater && attempt >= 3) ? VUK_OPT_TCP : 0;
        if (callVuk_(VUK_GET_CONF, &req, (xdrFunc_t)xdr_tavConfFile, &reply, (xdrFunc_t)xdr_tavConfFile,
                     nullptr, options, nullptr) == 0)
            break;
        // Tested after the call, so there is one call more than tries: the default 90 gives 91
        // calls with 90 pauses of 10 seconds, about 15 minutes of waiting in all.
        if (attempt > tries) {
            tqerrno = failErr;
            return -1;
        }
        if (logclass & (LC_TRACE | LC_COMM))
            tq_syslog(LOG_DEBUG, "%s: fails to get conf from master: retry in 10 seconds", fn);
        vukSleepMs_(kPauseMs);
    }
    // The resource names in the reply are not used here, but the decode allocated them, so they
    // are released before any later return.
    if (reply.res_names) {
        for (int i = 0; i < reply.num_resources; i++)
            free(reply.res_names[i]);
        FREEUP(reply.res_names);
    }
    if (reply.buffer == nullptr) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }

    int rc = applyVukConfText_(reply.buffer, pList1, pList2);
    free(reply.buffer);
    if (rc < 0) return -1;
    // The comparison has to follow the parsing, which may clear masterKepEnabled. Rows filled by
    // then stay filled even though the call fails.
    if (kepEnabled != masterKepEnabled) {
        tq_syslog(
            LOG_ERR,
            "readvukconfenv(): The administrator has %s KEP for this cluster. You cannot %s KEP on a compute "
            "host only. Modify TAV_ENABLE_KEP in tav.conf on this host to match what is set on the master "
            "host "
            "for this cluster (TAV_ENABLE_KEP=%s).",
            masterKepEnabled ? "enabled" : "disabled", kepEnabled ? "enable" : "disable",
            masterKepEnabled ? "Y" : "N");
        /* The caller's message must say why start-up stopped: the host's
         * orchestration setting disagrees with the master's. */
        tqerrno = TQE_BAD_KEP_ENV;
        return -1;
    }
    return 0;
}

} // namespace
