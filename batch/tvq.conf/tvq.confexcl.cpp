/* Host lists with exclusions. */
#include "batch/tvq.conf/tvq.confexcl.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

struct Candidate {
    std::string name;
    std::string pref;
    bool hasPref = false;
};

/* The Host section's hosts, or every host of the cluster file when the
 * section lists none. */
std::vector<std::string> allHosts() {
    std::vector<std::string> out;
    for (int i = 0; hosts && i < numofhosts; i++)
        if (hosts[i] && hosts[i]->hostName) out.push_back(hosts[i]->hostName);
    if (out.empty())
        for (int i = 0; cConf.hosts && i < cConf.numHosts; i++)
            out.push_back(cConf.hosts[i].hostName);
    return out;
}

enum class Got { Members, Empty, NoMem };

/* expandGrp told apart: members, an empty group, or exhausted memory. */
Got expandHosts(const std::string &name, std::vector<std::string> &out) {
    out.clear();
    int count = 0;
    int saved = tvqerrno;
    tvqerrno = 0;
    char **m = expandGrp(name.c_str(), &count, HOST_GRP);
    if (!m) {
        if (tvqerrno == TVQE_NO_MEM) return Got::NoMem;
        tvqerrno = saved;
        return Got::Empty;
    }
    tvqerrno = saved;
    /* Released also when the copy runs out of storage. */
    tvqconf::HeldTexts held{m, count};
    for (int i = 0; i < count; i++)
        out.push_back(m[i]);
    return Got::Members;
}

void noMemory() {
    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "resolveBatchNegHosts()", "malloc");
    tvqerrno = TVQE_NO_MEM;
}

/* A group's members, for a name that is no batch host; Got::NoMem after
 * the failure is logged, and an empty group is said at debug level. */
Got groupMembers(const std::string &name, std::vector<std::string> &members) {
    tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", name.c_str());
    Got g = expandHosts(name, members);
    if (g == Got::NoMem)
        noMemory();
    else if (g == Got::Empty)
        tq_syslog(LOG_DEBUG, "The member list of group '%s' is empty and just ignore it", name.c_str());
    return g;
}

/* The hosts a word of the list adds, with the word's preference: all of
 * them, a host, or a group's members.  -1 when memory ran out, -2 for a bad
 * preference. */
int addCandidates(const std::string &word, int prefFlag, const std::vector<std::string> &all,
                  std::vector<std::string> &members, std::vector<Candidate> &cands) {
    std::string name = word, pref;
    bool hasPref = false;
    if (prefFlag) {
        size_t plus = name.find('+');
        if (plus != std::string::npos) {
            pref = name.substr(plus + 1);
            if (!pref.empty() && !isdigit((unsigned char)pref[0])) return -2;
            hasPref = true;
            name.resize(plus);
        }
    }
    auto add = [&](const std::string &n) { cands.push_back({n, pref, hasPref}); };
    if (name == "all" || name == "*") {
        for (const std::string &h : all)
            add(h);
    } else if (isBatchHost(name.c_str())) {
        add(name);
    } else {
        Got g = groupMembers(name, members);
        if (g == Got::NoMem) return -1;
        if (g == Got::Members && members[0] == "all") {
            for (const std::string &h : all)
                add(h);
        } else if (g == Got::Members) {
            for (const std::string &m : members)
                add(m);
        }
    }
    return 0;
}

/* What an exclusion word (after its '~') takes out: a pattern, kept for
 * later, a host, or a group's members by their official names.  -1 when
 * memory ran out, -2 for an empty word, -3 when every host would go. */
int addExclusion(const char *fn, const std::string &word, std::string &patterns,
                 std::vector<std::string> &excluded, std::vector<std::string> &members, char **removal) {
    std::string name = word.substr(1);
    if (name.empty()) return -2;
    if (isRegExp(name.c_str())) {
        size_t open = name.find('['), close = name.find(']');
        bool commaList = open != std::string::npos && close != std::string::npos && close > open &&
                         name.substr(open, close - open).find(',') != std::string::npos;
        char *exp = commaList ? expandMultiplePattern(name.c_str(), 0) : nullptr;
        if (commaList && !exp) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "realloc", (int)name.size());
            tvqerrno = TVQE_CONF_FATAL;
            return -1;
        }
        patterns += exp ? std::string(exp) : " " + name;
        free(exp);
        return 0;
    }
    if (isBatchHost(name.c_str())) {
        excluded.push_back(name);
        return 0;
    }
    bool isGroup = findGroupInfo(name.c_str(), HOST_GRP) || findHostPart(name.c_str());
    Got g = groupMembers(name, members);
    if (g == Got::NoMem) return -1;
    if (g == Got::Empty) return 0;
    if (!isGroup && name != "all" && name != "others" && name != "none" && name != "allremote") {
        if (removal) removeTokenFromString(removal, word.c_str(), 0);
        tq_syslog(LOG_ERR, "%s: host/group name \"%s\" is ignored.", "resolveBatchNegHosts()", word.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    for (const std::string &m : members) {
        if (m == "all") return -3;
        char official[1025];
        if (ns_getHostNameByName_(m.c_str(), official, sizeof official)) {
            excluded.push_back(official);
        } else {
            tq_syslog(LOG_WARNING, "%s:Failed to official name for %s. Bad host", fn, m.c_str());
            excluded.push_back(m);
        }
    }
    return 0;
}

/* Marks the candidates an exclusion names (a name with a trailing '!'
 * also by its name without it); the number marked. */
int markExcluded(const std::vector<Candidate> &cands, const std::vector<std::string> &excluded,
                 std::vector<bool> &gone) {
    int removed = 0;
    for (const std::string &x : excluded) {
        for (size_t i = 0; i < cands.size(); i++) {
            if (gone[i]) continue;
            const Candidate &c = cands[i];
            bool hit = equalHost_(x.c_str(), c.name.c_str());
            if (!hit && !c.hasPref && c.name.size() > 1 && c.name.back() == '!' &&
                !isBatchHost(c.name.c_str()))
                hit = equalHost_(x.c_str(), c.name.substr(0, c.name.size() - 1).c_str());
            if (hit) {
                gone[i] = true;
                removed++;
            }
        }
    }
    return removed;
}

int resolveImpl(const char *hostList, char **result, int prefFlag, char **removal) {
    static const char fn[] = "resolveBatchNegHosts";
    std::vector<Candidate> cands;
    std::vector<std::string> excluded;
    std::string patterns;
    std::vector<std::string> all = allHosts();
    std::vector<std::string> members;

    for (const std::string &word : tvqconf::blankWords(hostList)) {
        int rc = word[0] != '~' ? addCandidates(word, prefFlag, all, members, cands)
                                : addExclusion(fn, word, patterns, excluded, members, removal);
        if (rc < 0) return rc;
    }

    if (!patterns.empty() && pt2RegCompFunc && pt2RegExecFunc) {
        void *re = convertToRegExp(patterns.c_str());
        if (!re) {
            /* The list cannot be resolved; the number the conversion left
             * tells the caller why. */
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "resolveBatchNegHosts()", "malloc");
            return -1;
        }
        for (const Candidate &c : cands)
            if (checkCU_regExp(re, c.name.c_str()) > 0) excluded.push_back(c.name);
        releaseRegExp(re);
    }

    std::vector<bool> gone(cands.size(), false);
    int removed = markExcluded(cands, excluded, gone);
    std::string text;
    size_t left = 0;
    for (size_t i = 0; i < cands.size(); i++) {
        if (gone[i]) continue;
        left++;
        if (!text.empty()) text += ' ';
        text += cands[i].name;
        if (cands[i].hasPref) text += "+" + cands[i].pref;
    }
    if (left == 0) return -3;
    if (removed == 0 && patterns.empty()) {
        text.clear();
        for (const std::string &w : tvqconf::blankWords(hostList)) {
            if (w[0] == '~') continue;
            if (!text.empty()) text += ' ';
            text += w;
        }
    }
    char *out = strdup(text.c_str());
    if (!out) {
        noMemory();
        return -1;
    }
    *result = out;
    return removed;
}

} // namespace

int resolveBatchNegHosts(const char *hostList, char **result, int prefFlag, char **removal) {
    if (!hostList || !result) return -2;
    try {
        return resolveImpl(hostList, result, prefFlag, removal);
    } catch (const std::bad_alloc &) {
        noMemory();
        return -1;
    }
}
