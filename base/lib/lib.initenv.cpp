#include <arpa/inet.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.nsscache.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.initenv.int.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.words.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "kernel/modules/util/zfcutil.h"
#include "base/lib/keplib.h"

char *tqTmpDir_ = NULL;
char *stripDomains_ = NULL;

/* Set once the host name service was started; the configuration fetch
 * starts it itself when it runs first. */
int ns_init_called = 0;

namespace {

int tavenvset = 0;
int disableDNSCacheFlag = 0;
int callvuk = 1;
int portPolicy = -1;
int tqcontrolCalled = 0;
int enforcePPortFlag = 0;
ZFC_IP_MASK_LIST kepPreferredIPMaskList = NULL;

char **m_masterCandidates = NULL;
int m_numMasterCandidates = 0;
int m_isMasterCandidate = 0;
int masterListBuilt = 0;

inline char *&gp(int row) {
    return genParams_[row].paramValue;
}

bool isDir(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool yes(const char *v) {
    return v && strcasecmp(v, "y") == 0;
}

/* Brings a TAV_/KEP_ pair to one value, the KEP_ side winning while the
 * orchestration layer is on. */
int mirrorPair(int tavRow, int kepRow) {
    return kepEnabled ? replaceTavByKep(&gp(tavRow), &gp(kepRow)) : replaceTavByKep(&gp(kepRow), &gp(tavRow));
}

void quotesToBlanks(char *s) {
    for (; s && *s; s++)
        if (*s == '"') *s = ' ';
}

int mirrorAll(void) {
    if (kepEnabled) {
        char *&kepUsers = sudoParams_[SUDO_KEP_STARTUP_USERS].paramValue;
        const char *tavUsers = sudoParams_[SUDO_TAV_STARTUP_USERS].paramValue;
        if (tavUsers) {
            std::string joined = kepUsers ? std::string(kepUsers) + " " + tavUsers : std::string(tavUsers);
            char *copy = putstr_(joined.c_str());
            if (!copy) return -1;
            free(kepUsers);
            kepUsers = copy;
        }
        static const int kepWins[][2] = {{TAV_VUK_DEBUG, KEP_VUK_DEBUG},
                                         {TAV_STRIP_DOMAIN, KEP_STRIP_DOMAIN},
                                         {TAV_VUK_PORT, KEP_VUK_PORT},
                                         {TAV_MASTER_LIST, KEP_MASTER_LIST},
                                         {TAV_API_CONNTIMEOUT, KEP_VUK_CONNTIMEOUT},
                                         {TAV_API_RECVTIMEOUT, KEP_VUK_RECVTIMEOUT},
                                         {TAV_CLUSTER_ID, KEP_CLUSTER_ID},
                                         {TAV_GET_CONF, KEP_GET_CONF},
                                         {TAV_GETCONF_MAX, KEP_GETCONF_MAX},
                                         {TAV_DEBUG_VUK, KEP_DEBUG_VUK},
                                         {TAV_TIME_VUK, KEP_TIME_VUK},
                                         {TAV_HOST_CACHE_DISABLE, KEP_HOST_CACHE_DISABLE},
                                         {TAV_RSH, KEP_RSH},
                                         {TAV_DUALSTACK_PREFER_IPV6, KEP_DUALSTACK_PREFER_IPV6},
                                         {TAV_HOST_CACHE_PTTL, KEP_HOST_CACHE_PTTL},
                                         {TAV_HOST_CACHE_NTTL, KEP_HOST_CACHE_NTTL},
                                         {TAV_DHCP_ENV, KEP_DHCP_ENV},
                                         {TAV_HOST_NET_FILTER, KEP_PREFERRED_IP_MASK},
                                         {TAV_ENABLE_SUPPORT_IPV6, KEP_ENABLE_SUPPORT_IPV6}};
        for (auto &p : kepWins)
            if (replaceTavByKep(&gp(p[0]), &gp(p[1])) < 0) return -1;
        static const int fillKep[][2] = {
            {KEP_LOGDIR, TAV_LOGDIR}, {KEP_LOG_MASK, TAV_LOG_MASK}, {KEP_TMPDIR, TAV_TMPDIR}};
        for (auto &p : fillKep) {
            char *&kep = gp(p[0]);
            if ((kep && *kep) || !gp(p[1])) continue;
            char *copy = putstr_(gp(p[1]));
            if (!copy) return -1;
            free(kep);
            kep = copy;
        }
    } else {
        for (const struct tavKepPair *p = tavKepParamPairs_; p->kepRow >= 0; p++)
            if (replaceTavByKep(&gp(p->kepRow), &gp(p->tavRow)) < 0) return -1;
    }
    return 0;
}

void startHostNameService(void) {
    if (!isDNSCacheDisabled()) {
        ns_initarg_t arg;
        memset(&arg, 0, sizeof arg);
        if (kepEnabled) {
            const char *kepConf = gp(KEP_CONFDIR);
            if (kepConf && *kepConf && access((std::string(kepConf) + "/" + "hosts").c_str(), F_OK) == 0) {
                arg.confDir = gp(KEP_CONFDIR);
            } else {
                tq_syslog(LOG_NOTICE,
                          "initenv_: could not find a hosts file in KEP_CONFDIR, using TAV_CONFDIR.");
                arg.confDir = gp(TAV_CONFDIR);
            }
        } else {
            arg.confDir = gp(TAV_CONFDIR);
        }
        arg.pttl = gp(KEP_HOST_CACHE_PTTL);
        arg.nttl = gp(KEP_HOST_CACHE_NTTL);
        arg.hostCacheDisable = gp(KEP_HOST_CACHE_DISABLE);
        arg.dhcpEnv = gp(KEP_DHCP_ENV);
        arg.stripDomain = gp(KEP_STRIP_DOMAIN);
        arg.dualstackPreferIPv6 = isEnableSupport4IPv6() ? gp(KEP_DUALSTACK_PREFER_IPV6) : NULL;
        arg.preferredIPMask = gp(KEP_PREFERRED_IP_MASK);
        arg.syslogFunctionP = dnscache_syslog;
        arg.logclass = logclass;
        arg.simMode = 0;
        arg.sharedDir = gp(TVQ_SHAREDIR);
        arg.lookupRegHostsCache = gp(TAV_REG_HOSTCACHE);
        arg.lookupRegHostsCache_float = gp(TAV_REG_FLOAT_HOSTS);
        arg.nonShared = getConfFromVuk();
        arg.tavTmpDir = getTempDir_();
        arg.tavDnsCache = yes(gp(TAV_DNS_CACHE)) ? 1 : 0;
        ns_init_(&arg);
        free(stripDomains_);
        stripDomains_ = ns_getDupOfStripDomain_();
    }
    ns_init_called = 1;
}

} // namespace

void dnscache_syslog(int level, const char *msg, ...) {
    if (!msg) return;
    char buf[1024];
    va_list ap;
    va_start(ap, msg);
    vsnprintf(buf, sizeof buf, msg, ap);
    va_end(ap);
    tq_syslog(level, "%s", buf);
}

void logBadTavHostNetFIlters(const char *caller, const char *note) {
    if (tavHostNetFilter.badFiltersCnt <= 0) return;
    if (!caller) caller = "logBadTavHostNetFIlters";
    if (note) tq_syslog(LOG_WARNING, "%s: %s", caller, note);
    for (int i = 0; i < tavHostNetFilter.badFiltersCnt; i++) {
        const char *bad = tavHostNetFilter.badFilters ? tavHostNetFilter.badFilters[i] : NULL;
        tq_syslog(LOG_WARNING, "%s: a component of TAV_HOST_NET_FILTER has an incorrect format, <%s>", caller,
                  bad ? bad : "NULL");
    }
}

namespace {

int initenvSteps(struct config_param *userEnv, const char *pathname) {
    skipAbsentNameCache_();
    if (osInit_() < 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    ns_initThreadInfo();
    getOverride_();

    if (tavenvset) {
        if (!userEnv) return 0;
        calledFromInitenv = 1;
        int rc = readconfenv_(NULL, userEnv, pathname);
        int err = tqerrno;
        int rcEnv = doEnvParams_(userEnv);
        if (rc < 0) tqerrno = err;
        return (rc < 0 || rcEnv < 0) ? -1 : 0;
    }

    /* A failed read leaves start-up undone, so the next call reads again
     * (and reports why it cannot) instead of claiming the library is up. */
    calledFromInitenv = 1;
    if (readconfenv_(genParams_, userEnv, pathname) < 0) return -1;
    int userErr = 0;
    if (doEnvParamsPair_(getAllowOverride() == 1 ? genParams_ : nullptr, userEnv, &userErr) < 0) return -1;

    tavenvset = 1;

    if (isKepMode()) {
        if (!gp(KEP_CONFDIR) || !gp(KEP_SERVERDIR)) {
            tqerrno = TQE_BAD_KEP_ENV;
            return -1;
        }
    } else if (!gp(TAV_CONFDIR) || !gp(TAV_SERVERDIR)) {
        tqerrno = TQE_BAD_ENV;
        return -1;
    }

    std::string sudoers = std::string(tqEtcDir_) + (kepEnabled ? "/kep.sudoers" : "/tav.sudoers");
    readconfenv_(sudoParams_, NULL, sudoers.c_str());

    if (mirrorAll() < 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }

    if (!gp(TAV_KRB_SERVICE) && !(gp(TAV_KRB_SERVICE) = putstr_("tavd"))) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    if (!gp(TAV_KRB_SRVTAB_FILE) && !(gp(TAV_KRB_SRVTAB_FILE) = putstr_("/etc/krb-srvtab"))) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    quotesToBlanks(gp(TAV_SERVER_HOSTS));
    quotesToBlanks(gp(TAV_MASTER_LIST));

    if (zfc_init_ip_mask_list(gp(KEP_PREFERRED_IP_MASK), &kepPreferredIPMaskList) != 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    tqTmpDir_ = getTempDir_();
    if (yes(gp(TAV_SHIFT_JIS_INPUT))) zfc_set_shift_jis(1);
    applyIPv6Switch_();
    startHostNameService();
    getUnifiedUnit(gp(TAV_UNIT_FOR_LIMITS));

    if (userErr) {
        tqerrno = userErr;
        return -1;
    }
    tqerrno = TQE_NO_ERR;
    return 0;
}

} // namespace

/* Start-up builds its tables and texts in memory; when memory runs out it
 * fails with TQE_MALLOC, and a start that had not been made before stays
 * unmade, so that the next call starts again. */
int initenv_(struct config_param *userEnv, const char *pathname) {
    const int wasSet = tavenvset;
    return tq_onNoMemory([&] { return initenvSteps(userEnv, pathname); },
                         [&] {
                             if (!wasSet) tavenvset = 0;
                             tqerrno = TQE_MALLOC;
                             return -1;
                         });
}

char *getTempDir_(void) {
    static char *dir = NULL;
    if (dir) return dir;
    /* A copy, not the row's own text: setConfParam may free the row later
     * while callers still hold the directory. */
    if (isDir(gp(TAV_TMPDIR))) {
        dir = putstr_(gp(TAV_TMPDIR));
    } else {
        const char *env = getenv("TMPDIR");
        if (isDir(env)) dir = putstr_(env);
    }
    if (!dir) dir = const_cast<char *>("/tmp");
    return dir;
}

unsigned short getVukPort(void) {
    static unsigned short port = 0;
    mirrorPair(TAV_VUK_PORT, KEP_VUK_PORT);
    if (port) return port;
    const char *v = gp(KEP_VUK_PORT);
    if (!v) return 0;
    char *end;
    long n = strtol(v, &end, 10);
    if (end == v || *end || n <= 0 || n > 65535) return 0;
    port = htons(static_cast<unsigned short>(n));
    return port;
}

int getConfFromVuk(void) {
    mirrorPair(TAV_GET_CONF, KEP_GET_CONF);
    const char *v = gp(KEP_GET_CONF);
    return (v && strcasecmp(v, "VUK") == 0 && callvuk) ? 1 : 0;
}

void setCallvuk(int v) {
    callvuk = v;
}

int nonPrivilegedPorts(void) {
    static const char fn[] = "nonPrivilegedPorts()";
    if (portPolicy != -1) return portPolicy;
    const char *wem = gp(KEP_SIMPLIFIED_WEM);
    const char *v = gp(TAV_NON_PRIVILEGED_PORTS);
    if (wem && strcasecmp(wem, "Y") == 0) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s: TAV will use non-privileged ports to communicate", fn);
        portPolicy = 1;
    } else if (v && strcasecmp(v, "Y") == 0) {
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: TAV will use non-privileged ports to communicate", fn);
        portPolicy = 1;
    } else if (!v) {
        portPolicy = 1;
    } else if (strcasecmp(v, "N") == 0) {
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: TAV will use privileged ports to communicate", fn);
        portPolicy = 0;
    } else {
        tq_syslog(LOG_WARNING, "%s: TAV_NON_PRIVILEGED_PORTS has invalid value.", fn);
        portPolicy = 1;
    }
    return portPolicy;
}

void setTqcontrolUsed(void) {
    tqcontrolCalled = 1;
}
void setEnforcePPort(void) {
    enforcePPortFlag = 1;
}
int overrideNonPriPortsSetting(void) {
    return tqcontrolCalled && getuid() == 0;
}
int enforcePPort(void) {
    return enforcePPortFlag && getuid() == 0;
}

int isDNSCacheDisabled(void) {
    return disableDNSCacheFlag;
}
void setDisableDNSCache(int flag) {
    if (flag == 0 || flag == 1) disableDNSCacheFlag = flag;
}

int getTAVHPCExtensions_(const char *sp) {
    static const struct {
        const char *word;
        int bit;
    } words[] = {{"SHORT_PIDLIST", TAV_HPC_SHORT_PIDLIST},
                 {"SHORT_EVENTFILE", TAV_HPC_SHORT_EVENTFILE},
                 {"TV_SGIJCREW", TAV_HPC_TV_SGIJCREW},
                 {"CUMULATIVE_RUSAGE", TAV_HPC_CUMULATIVE_RUSAGE},
                 {"DISP_RES_USAGE_LIMITS", TAV_HPC_DISP_RES_USAGE_LIMITS},
                 {"RESERVE_BY_STARTTIME", TAV_HPC_RESERVE_BY_STARTTIME},
                 {"JFORCE_WITH_TOPOLOGY", TAV_HPC_JFORCE_WITH_TOPOLOGY},
                 {"TVQ_KOLRUN_AUTHENTICATION", TAV_HPC_KOLRUN_AUTHENTICATION},
                 {"TVQ_KOLRUN_ALLOCATION", TAV_HPC_KOLRUN_ALLOCATION},
                 {"TASK_SWAPLIMIT", TAV_HPC_TASK_SWAPLIMIT},
                 {"TASK_MEMLIMIT", TAV_HPC_TASK_MEMLIMIT},
                 {"SCH_SERIAL_JOB_SAME", TAV_HPC_SCH_SERIAL_JOB_SAME},
                 {"TVQ_HCLOSE_BY_GAX", TAV_HPC_HCLOSE_BY_GAX},
                 {"JCREW_REQUEUE_SELECT_TIMEOUT", TAV_HPC_JCREW_REQUEUE_SELECT_TIMEOUT},
                 {"JCREW_GAX_PING_ENH", TAV_HPC_JCREW_GAX_PING_ENH}};
    int bits = 0;
    bool noHost = false, noCumulative = false;
    /* The words are only read, so the text is walked where it is. */
    char *cursor = const_cast<char *>(sp ? sp : "");
    char *w;
    while ((w = getNextWord_(&cursor)) != NULL) {
        if (strcasecmp(w, "NO_HOST_RUSAGE") == 0) noHost = true;
        if (strcasecmp(w, "NO_CUMULATIVE_RUSAGE") == 0) noCumulative = true;
        for (auto &e : words)
            if (strcasecmp(w, e.word) == 0) bits |= e.bit;
    }
    if (!noCumulative) bits |= TAV_HPC_CUMULATIVE_RUSAGE;
    if (!noHost) bits |= TAV_HPC_HOST_RUSAGE;
    return bits;
}

int initMasterList_(void) {
    if (masterListBuilt) return 0;
    char *list = kepEnabled ? gp(KEP_MASTER_LIST) : gp(TAV_MASTER_LIST);
    if (!list) {
        m_isMasterCandidate = 1;
        return 0;
    }
    quotesToBlanks(list);
    int count = 0;
    {
        std::string copy = list;
        char *c = copy.data();
        while (getNextWord_(&c))
            count++;
    }
    if (count == 0) {
        tqerrno = TQE_NO_HOST;
        return -1;
    }
    char **names = static_cast<char **>(calloc(static_cast<size_t>(count), sizeof(char *)));
    if (!names) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int n = 0;
    std::string copy = list;
    char *c = copy.data();
    char *w;
    while ((w = getNextWord_(&c)) != NULL) {
        if (strcasecmp(w, "localhost") == 0) {
            tqerrno = TQE_VUK_IGNORE;
            continue;
        }
        struct addrinfo *ai = ns_getAddrinfoByName_(w);
        if (!ai) {
            tqerrno = TQE_VUK_IGNORE;
            continue;
        }
        const char *canon = ai->ai_canonname ? ai->ai_canonname : w;
        bool dup = false;
        for (int i = 0; i < n; i++)
            if (equalHost_(names[i], canon)) dup = true;
        if (dup) {
            ns_freeaddrinfo(ai);
            tqerrno = TQE_VUK_IGNORE;
            continue;
        }
        names[n] = putstr_(canon);
        ns_freeaddrinfo(ai);
        if (!names[n]) {
            for (int i = 0; i < n; i++)
                free(names[i]);
            free(names);
            tqerrno = TQE_MALLOC;
            return -1;
        }
        n++;
    }
    const char *me = n > 0 ? tq_getmyhostname2() : NULL;
    if (n == 0 || !me) {
        for (int i = 0; i < n; i++)
            free(names[i]);
        free(names);
        tqerrno = TQE_NO_HOST;
        return -1;
    }
    m_masterCandidates = names;
    m_numMasterCandidates = n;
    m_isMasterCandidate = 0;
    for (int i = 0; i < n; i++)
        if (equalHost_(names[i], me)) m_isMasterCandidate = 1;
    masterListBuilt = 1;
    return 0;
}

int getMasterCandidateNoByName_(const char *hname) {
    if (!hname) return -1;
    for (int i = 0; i < m_numMasterCandidates; i++)
        if (m_masterCandidates[i] && equalHost_(m_masterCandidates[i], hname)) return i;
    return -1;
}

int isAMasterCandidate(const char *hname) {
    return getMasterCandidateNoByName_(hname) >= 0;
}

char *getMasterCandidateNameByNo_(int candidateNo) {
    if (candidateNo < 0 || candidateNo >= m_numMasterCandidates) return NULL;
    return m_masterCandidates[candidateNo];
}

int getNumMasterCandidates_(void) {
    return m_numMasterCandidates;
}
int getIsMasterCandidate_(void) {
    return m_isMasterCandidate;
}

void freeupMasterCandidate_(int index) {
    if (index < 0 || index >= m_numMasterCandidates) return;
    FREEUP(m_masterCandidates[index]);
}

int getMasterCandidateList(char ***list) {
    if (list) *list = m_masterCandidates;
    return m_numMasterCandidates;
}

int isFirstMaster(const char *hostnm) {
    char *list = kepEnabled ? gp(KEP_MASTER_LIST) : gp(TAV_MASTER_LIST);
    if (!list || !hostnm) return 0;
    quotesToBlanks(list);
    std::string copy = list;
    char *c = copy.data();
    char *first = getNextWord_(&c);
    return first && equalHost_(first, hostnm) ? 1 : 0;
}

void setGenParamsVukPort(const char *port) {
    char *copy = port ? putstr_(port) : NULL;
    if (port && !copy) return;
    free(gp(KEP_VUK_PORT));
    gp(KEP_VUK_PORT) = copy;
}

void resetGenParamsStrictCheck(const char *newValue) {
    if (!newValue) return;
    char *copy = putstr_(newValue);
    if (!copy) return;
    free(gp(TAV_STRICT_CHECKING));
    gp(TAV_STRICT_CHECKING) = copy;
}

char *getQGConfDir(void) {
    return gp(TAV_ZQ_CONFDIR);
}
char *getQG_noltTopDir(void) {
    return gp(TAV_VARNO_INSTALL_DIR);
}
int isQGEnabled(void) {
    return gp(TAV_ZQ_CONFDIR) || gp(TAV_VARNO_INSTALL_DIR);
}

int get_QG_timeout(void) {
    const char *v = gp(TAV_ZQ_TIMEOUT);
    if (!v || !*v) return 5;
    char *end;
    long n = strtol(v, &end, 10);
    if (*end || n < 0 || n > 2147483647L) return 5;
    return static_cast<int>(n);
}

int isTAVOrvaneCompatible(void) {
    struct config_param own[] = {{"TAV_ORVANE_COMPATIBILITY", NULL}, {NULL, NULL}};
    const char *dir = getenv("TAV_ENVDIR");
    tq_readconfenv(own, dir ? dir : tqEtcDir_);
    int result = yes(own[0].paramValue) ? 1 : 0;
    FREEUP(own[0].paramValue);
    return result;
}

void initenvRestart_(void) {
    for (struct config_param *p = genParams_; p->paramName; p++)
        FREEUP(p->paramValue);
    for (struct config_param *p = sudoParams_; p->paramName; p++)
        FREEUP(p->paramValue);
    tavenvset = 0;
    ns_init_called = 0;
    kepEnabled = 1;
    masterKepEnabled = 1;
    calledFromInitenv = 0;
    portPolicy = -1;
    for (int i = 0; i < m_numMasterCandidates; i++)
        free(m_masterCandidates[i]);
    free(m_masterCandidates);
    m_masterCandidates = NULL;
    m_numMasterCandidates = 0;
    m_isMasterCandidate = 0;
    masterListBuilt = 0;
    if (kepPreferredIPMaskList) zfc_free_ip_mask_list(kepPreferredIPMaskList);
    kepPreferredIPMaskList = NULL;
    free(stripDomains_);
    stripDomains_ = NULL;
}
