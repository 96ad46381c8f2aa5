/* The readers' shared state, the lookup tables and the horizontal section
 * reader. */
#include "batch/tvq.conf/tvq.confbase.h"

#include <ctype.h>

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.hot.h"

struct userConf *uConf = nullptr;
struct hostConf *hConf = nullptr;
struct clusterConf cConf;
struct sharedConf sConf;

struct userInfoEnt **users = nullptr;
int numofusers = 0, usersize = 0;
struct hostInfoEnt **hosts = nullptr;
int numofhosts = 0, hostsize = 0;
struct hostPartInfoEnt **hostparts = nullptr;
int numofhparts = 0, hpartsize = 0;
struct groupInfoEnt *usergroups[MAX_GROUPS];
int numofugroups = 0;
struct groupInfoEnt *hostgroups[MAX_GROUPS];
int numofhgroups = 0;
char *userEquivalent[MAX_USER_EQUIVALENT];
int numOfUserEquivalent = 0;
struct userMap *userMapping[MAX_USER_MAPPING];
int numOfUserMapping = 0;
struct queueInfoEnt **queues = nullptr;
int numofqueues = 0, queuesize = 0;

hTab userInfoTab;
hTab uAllMemberTab;
hTab hostNameTab;
hTab hGroupInfoTab;
hTab hAllMemberTab;
hTab uGroupDataTab;
hTab hGroupExpandResultTab;
int validUserHostCacheTab = 0;
hTab *ugroupHT = nullptr;

void freeUserInfo_(void *entry) {
    if (!entry) return;
    auto *u = static_cast<userInfoEnt *>(entry);
    free(u->userName);
    free(u);
}

void tvq_initUserHostTmpTbls(int flag) {
    if (validUserHostCacheTab == 1) return;
    h_initTab_(&userInfoTab, CONF_LOOKUP_BUCKETS);
    h_initTab_(&uAllMemberTab, CONF_LOOKUP_BUCKETS);
    h_initTab_(&hostNameTab, CONF_LOOKUP_BUCKETS);
    h_initTab_(&hGroupInfoTab, CONF_LOOKUP_BUCKETS);
    h_initTab_(&hAllMemberTab, CONF_LOOKUP_BUCKETS);
    if (flag && h_tabReady_(&uGroupDataTab)) h_freeTab_(&uGroupDataTab, freeUserInfo_);
    /* A table left from before stays as it is without the flag. */
    if (!h_tabReady_(&uGroupDataTab)) h_initTab_(&uGroupDataTab, CONF_LOOKUP_BUCKETS);
    validUserHostCacheTab = 1;
    h_initTab_(&hGroupExpandResultTab, CONF_LOOKUP_BUCKETS);
}

void tvq_freeUserHostTmpTbls(void) {
    h_freeTab_(&userInfoTab, HTAB_KEEP_DATA);
    h_freeTab_(&hGroupInfoTab, HTAB_KEEP_DATA);
    h_freeTab_(&uAllMemberTab, nullptr);
    h_freeTab_(&hostNameTab, nullptr);
    h_freeTab_(&hAllMemberTab, nullptr);
    h_freeTab_(&hGroupExpandResultTab, nullptr);
    validUserHostCacheTab = 0;
}

const char *curConfFile(struct tqConf *conf) {
    if (!conf || !conf->confhandle) return "";
    confHandle *h = conf->confhandle;
    if (h->curNode && h->curNode->fname) return h->curNode->fname;
    return h->fname ? h->fname : "";
}

int ingoreCheckSpecKeyValueLen(const char *keyword) {
    static const char *const exempt[] = {"VAK_REQ",     "RES_REQ",   "RES_SELECT",           "NETWORK_REQ",
                                         "RESUME_COND", "STOP_COND", "DEFAULT_RESREQ_ORDER", nullptr};
    if (!keyword) return 0;
    for (int i = 0; exempt[i]; i++) {
        if (strcmp(keyword, exempt[i]) == 0) {
            if (logclass & TVQ_CONF_LOGCLASS)
                tq_syslog(LOG_DEBUG, "%s: ignore check <%s> value's size", "ingoreCheckSpecKeyValueLen",
                          keyword);
            return 1;
        }
    }
    return 0;
}

namespace {

/* Cuts value after the 4095th character of its first run longer than the
 * limit; true when it did. */
bool cutLongRun(std::string &value) {
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(' ', start);
        if (end == std::string::npos) end = value.size();
        if (end - start > MAX_SERIATE_CHARS) {
            value.resize(start + MAX_SERIATE_CHARS + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

namespace {

int readHvaluesImpl(struct keymap *keyList, char *line, struct tqConf *conf, int *lineNum, int requireAll,
                    const char *sectionName) {
    static const char fname[] = "readHvalues_conf";
    int localLine = 0;
    if (!lineNum) lineNum = &localLine;
    const char *sec = sectionName ? sectionName : "";

    for (;;) {
        std::string key, value;
        switch (tvqconf::horizontalLine(line, key, value)) {
        case tvqconf::HL_NO_EQUAL:
            tq_syslog(LOG_ERR, "%s: %s(%d): missing '=' after keyword %s, section %s ignoring the line",
                      fname, curConfFile(conf), *lineNum, key.c_str(), sec);
            tvqerrno = TVQE_CONF_WARNING;
            break;
        case tvqconf::HL_NO_VALUE:
            tq_syslog(LOG_ERR, "%s: %s(%d): null value after keyword %s, section %s ignoring the line", fname,
                      curConfFile(conf), *lineNum, key.c_str(), sec);
            tvqerrno = TVQE_CONF_WARNING;
            break;
        case tvqconf::HL_VALUE:
            if (!ingoreCheckSpecKeyValueLen(key.c_str()) && cutLongRun(value)) {
                tq_syslog(LOG_ERR,
                          "%s: %s(%d): the seriate characters of %s is too long, the number of seriate "
                          "characters must be less than or equal to %d",
                          fname, curConfFile(conf), *lineNum, key.c_str(), MAX_SERIATE_CHARS);
                tvqerrno = TVQE_CONF_WARNING;
            }
            if (putValue(keyList, key.c_str(), value.c_str()) < 0) {
                tq_syslog(LOG_ERR, "%s: %s(%d): bad keyword %s in section %s, ignoring the line", fname,
                          curConfFile(conf), *lineNum, key.c_str(), sec);
                tvqerrno = TVQE_CONF_WARNING;
            }
            break;
        }

        line = getNextLineC_conf(conf, lineNum, 1);
        if (!line) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fname, curConfFile(conf), *lineNum,
                      sec);
            return -1;
        }
        if (isSectionEnd(line, curConfFile(conf), lineNum, sec)) break;
    }

    if (!requireAll || !keyList || !keyList[0].key) return 0;
    bool missing = false;
    for (int i = 0; keyList[i].key; i++) {
        if (keyList[i].val) continue;
        tq_syslog(LOG_ERR, "%s: %s(%d): required keyword %s is missing in section %s, ignoring the section",
                  fname, curConfFile(conf), *lineNum, keyList[i].key, sec);
        missing = true;
    }
    if (!missing) return 0;
    freekeyval(keyList);
    return -1;
}

} // namespace

int readHvalues_conf(struct keymap *keyList, char *line, struct tqConf *conf, int *lineNum, int requireAll,
                     const char *sectionName) {
    if (!conf || !line) return -1;
    try {
        return readHvaluesImpl(keyList, line, conf, lineNum, requireAll, sectionName);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "readHvalues_conf", "malloc");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

namespace tvqconf {

TQ_HOT NameIndex hostIndex, userIndex, queueIndex;

bool hostKey(const char *name, std::string *key) {
    if (!name) return false;
    key->clear();
    for (const char *p = name; *p && *p != '.'; p++)
        key->push_back((char)tolower((unsigned char)*p));
    return true;
}

hostInfo *clusterHost(const char *name) {
    struct Index {
        const hostInfo *hosts = nullptr;
        int count = -1;
        std::unordered_map<std::string, std::vector<int>> at;
    };
    static Index *index = new Index;
    hostInfo *hosts = cConf.hosts;
    int n = hosts && name ? cConf.numHosts : 0;
    std::string key;
    if (n >= 64 && hostKey(name, &key)) {
        try {
            if (index->hosts != hosts || index->count != n) {
                index->at.clear();
                index->count = -1;
                std::string k;
                for (int i = 0; i < n; i++)
                    if (hostKey(hosts[i].hostName, &k)) index->at[k].push_back(i);
                index->hosts = hosts;
                index->count = n;
            }
            auto it = index->at.find(key);
            if (it == index->at.end()) return nullptr;
            for (int i : it->second)
                if (equalHost_(hosts[i].hostName, name)) return &hosts[i];
            return nullptr;
        } catch (const std::bad_alloc &) {
            index->at.clear();
            index->count = -1;
        }
    }
    for (int i = 0; i < n; i++)
        if (equalHost_(hosts[i].hostName, name)) return &hosts[i];
    return nullptr;
}

} // namespace tvqconf

struct queueInfoEnt *tvq_getQueueData(const char *queueName) {
    if (!queueName || !queues) return nullptr;
    try {
        if (const std::vector<int> *at = tvqconf::queueIndex.find(queueName, queues, numofqueues)) {
            for (int i : *at)
                if (queues[i] && queues[i]->queueName && strcmp(queues[i]->queueName, queueName) == 0)
                    return queues[i];
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        /* no key: the scan answers */
    }
    for (int i = 0; i < numofqueues; i++)
        if (queues[i] && queues[i]->queueName && strcmp(queues[i]->queueName, queueName) == 0)
            return queues[i];
    return nullptr;
}

const char *batchHostName(const char *name) {
    if (!name) return nullptr;
    bool useTab = validUserHostCacheTab && h_tabReady_(&hostNameTab);
    if (useTab) {
        hEnt *e = h_getEnt_(&hostNameTab, name);
        if (e && e->hData) return reinterpret_cast<const char *>(e->hData);
    }
    const std::vector<int> *at = nullptr;
    try {
        std::string key;
        if (tvqconf::hostKey(name, &key)) at = tvqconf::hostIndex.find(key, hosts, numofhosts);
    } catch (const std::bad_alloc &) {
        at = nullptr; /* the scan answers */
    }
    for (int k = 0, n = at ? (int)at->size() : numofhosts; hosts && k < n; k++) {
        hostInfoEnt *h = hosts[at ? (*at)[k] : k];
        if (!h || !h->hostName || !equalHost_(name, h->hostName)) continue;
        if (useTab) {
            /* Both spellings hit next time; the table owns its copies. */
            for (const char *k : {name, (const char *)h->hostName}) {
                hEnt *e = h_addEnt_(&hostNameTab, k, nullptr);
                if (e && !e->hData) e->hData = reinterpret_cast<int *>(strdup(h->hostName));
            }
        }
        return h->hostName;
    }
    return nullptr;
}

int isBatchHost(const char *name) {
    return batchHostName(name) != nullptr;
}

struct userInfoEnt *getWorkingUser(const char *name) {
    if (!name || !users) return nullptr;
    bool useTab = validUserHostCacheTab && h_tabReady_(&userInfoTab);
    if (useTab) {
        hEnt *e = h_getEnt_(&userInfoTab, name);
        if (e && e->hData) return reinterpret_cast<userInfoEnt *>(e->hData);
        if (userInfoTab.numEnts >= numofusers) return nullptr;
    }
    try {
        if (const std::vector<int> *at = tvqconf::userIndex.find(name, users, numofusers)) {
            for (int i : *at)
                if (users[i] && users[i]->userName && strcmp(users[i]->userName, name) == 0) return users[i];
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        /* no key: the scan answers */
    }
    for (int i = 0; i < numofusers; i++) {
        if (!users[i] || !users[i]->userName || strcmp(users[i]->userName, name) != 0) continue;
        if (useTab) {
            hEnt *e = h_addEnt_(&userInfoTab, name, nullptr);
            if (e) e->hData = reinterpret_cast<int *>(users[i]);
        }
        return users[i];
    }
    return nullptr;
}
