/* Rewriting compute-unit member lists that hold patterns or exclusions. */
#include "batch/tvq.conf/tvq.curegexp.h"

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* Nesting depth past which a group is taken as a cycle. */
const int kMaxGroupDepth = 64;

bool isExcluded(groupInfoEnt *cu, const char *name) {
    if (cu->configMembers && excludeByConf(cu->configMembers, name)) return true;
    return cu->negRegExp && checkCU_regExp(cu->negRegExp, name) > 0;
}

int groupHasExcluded(groupInfoEnt *cu, groupInfoEnt *grp, int depth) {
    if (!grp || depth > kMaxGroupDepth) return 0;
    if ((grp->options & GRP_OPT_REGEXP) && !(grp->options & GRP_OPT_CU)) {
        char *all = nullptr;
        if (expandHostgroup(&all, grp->groupName) != 0) return -1;
        int hit = 0;
        for (const std::string &w : tvqconf::blankWords(all))
            if (isExcluded(cu, w.c_str())) hit = 1;
        free(all);
        return hit;
    }
    for (const std::string &w : tvqconf::blankWords(grp->groupMember)) {
        if (isExcluded(cu, w.c_str())) return 1;
        groupInfoEnt *sub = getCU_HostGrpInfoEnt(w.c_str());
        if (sub && sub != grp) {
            int rc = groupHasExcluded(cu, sub, depth + 1);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

/* Appends name and a blank to the caller's output list. */
bool append(const char *name, char **out, int *cap, int *len) {
    size_t need = (size_t)*len + strlen(name) + 2;
    if (need > (size_t)*cap || !*out) {
        size_t ncap = need * 2 + 64;
        char *n = static_cast<char *>(realloc(*out, ncap));
        if (!n) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyCU_aMemberWithoutNegExp", "realloc");
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        if (!*out) n[0] = '\0';
        *out = n;
        *cap = (int)ncap;
    }
    memcpy(*out + *len, name, strlen(name));
    *len += (int)strlen(name);
    (*out)[(*len)++] = ' ';
    (*out)[*len] = '\0';
    return true;
}

/* The member check of one name, then its addition. */
int checkAndAdd(groupInfoEnt *cu, const char *name, char **out, int *cap, int *len, char **bad) {
    int rc = checkCU_aMember(cu, name, bad);
    if (rc < 0) return rc;
    return append(name, out, cap, len) ? 0 : -1;
}

int expandGroup(groupInfoEnt *cu, groupInfoEnt *grp, char **out, int *cap, int *len, char **bad, int depth) {
    if (depth > kMaxGroupDepth) return 0;
    std::vector<std::string> names;
    if ((grp->options & GRP_OPT_REGEXP) && !(grp->options & GRP_OPT_CU)) {
        char *all = nullptr;
        if (expandHostgroup(&all, grp->groupName) != 0) return -1;
        names = tvqconf::blankWords(all);
        free(all);
    } else {
        names = tvqconf::blankWords(grp->groupMember);
    }
    for (const std::string &w : names) {
        if (isExcluded(cu, w.c_str())) continue;
        groupInfoEnt *sub = getCU_HostGrpInfoEnt(w.c_str());
        int rc;
        /* A nested host group goes in as its own members, each checked;
         * a unit stays whole, for the member check to refuse. */
        if (sub && sub != grp && !(sub->options & GRP_OPT_CU)) {
            rc = expandGroup(cu, sub, out, cap, len, bad, depth + 1);
            if (rc < -1)
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandCU_aGroupWithoutNegExp",
                          "expandCU_aGroupWithoutNegExp");
        } else {
            rc = checkAndAdd(cu, w.c_str(), out, cap, len, bad);
            if (rc < -1)
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandCU_aGroupWithoutNegExp",
                          "copyCU_aMemberWithoutNegExp");
        }
        if (rc != 0) return rc;
    }
    return 0;
}

bool hasPatternWord(const std::vector<std::string> &words) {
    for (const std::string &w : words)
        if (isRegExp(w.c_str())) return true;
    return false;
}

bool hasStar(const std::vector<std::string> &words) {
    for (const std::string &w : words)
        if (w == "*") return true;
    return false;
}

std::string join(const std::vector<std::string> &words) {
    std::string s;
    for (const std::string &w : words) {
        if (!s.empty()) s += ' ';
        s += w;
    }
    return s;
}

/* A pattern word with commas written out as one pattern per alternative. */
void addPattern(std::vector<std::string> &list, const std::string &w) {
    if (w.find(',') == std::string::npos) {
        list.push_back(w);
        return;
    }
    int alternatives = 1;
    for (char ch : w)
        alternatives += ch == ',';
    char *expanded = expandCU_regExp(w.c_str(), alternatives);
    if (!expanded) {
        list.push_back(w);
        return;
    }
    for (const std::string &p : tvqconf::blankWords(expanded))
        list.push_back(p);
    free(expanded);
}

} // namespace

int hasCU_aGroupWithNegExp(struct groupInfoEnt *cu, struct groupInfoEnt *grp) {
    if (!cu || !grp) return 0;
    return tvqconf::noThrow<int>(-1, [&] { return groupHasExcluded(cu, grp, 0); });
}

int hasCU_aMemberWithNegExp(struct groupInfoEnt *cu, const char *name) {
    if (!cu || !name) return 0;
    if (isExcluded(cu, name)) return 1;
    groupInfoEnt *g = getCU_HostGrpInfoEnt(name);
    return g ? hasCU_aGroupWithNegExp(cu, g) : 0;
}

int expandCU_aGroupWithoutNegExp(struct groupInfoEnt *cu, struct groupInfoEnt *grp, char **out, int *cap,
                                 int *len, char **bad) {
    if (bad) *bad = nullptr;
    if (!cu || !grp || !out || !cap || !len) return -1;
    char *ignored = nullptr;
    int rc = tvqconf::noThrow<int>(
        -1, [&] { return expandGroup(cu, grp, out, cap, len, bad ? bad : &ignored, 0); });
    free(ignored);
    return rc;
}

int expandCU_aMemberWithoutNegExp(struct groupInfoEnt *cu, const char *name, char **out, int *cap, int *len,
                                  char **bad) {
    if (bad) *bad = nullptr;
    if (!cu || !name) return -1;
    if (isExcluded(cu, name)) return 0;
    groupInfoEnt *g = getCU_HostGrpInfoEnt(name);
    if (!g) return 0;
    return expandCU_aGroupWithoutNegExp(cu, g, out, cap, len, bad);
}

/* A warning over the unit's list for a pattern it refuses; the code. */
static int refuseCuPattern(const char *f, int lineNum, struct groupInfoEnt *cu, const std::string &written,
                           int code, const char *badName) {
    displayCU_warningOverMember(f, lineNum, "checkCU_memberRegExp", cu, written.c_str(), code,
                                CU_WARN_PATTERN, badName);
    return code;
}

/* A pattern list compiled, or null; memory running out is told apart from
 * a list that does not compile. */
static void *compileCuList(const std::vector<std::string> &list, bool *noMemory) {
    const int before = tvqerrno; /* a warning noted earlier stays */
    tvqerrno = 0;
    void *re = getCU_regExp(join(list).c_str());
    if (re) tvqerrno = before;
    if (!re && tvqerrno == TVQE_NO_MEM) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseCU_memberRegExp", "getCU_regExp");
        *noMemory = true;
    }
    return re;
}

/* The unit's exclusion and inclusion patterns; 0, -1 when memory ran out,
 * or the code of a refused pattern. */
static int compileCuPatterns(struct groupInfoEnt *cu, const char *f, int lineNum, const std::string &written,
                             const std::vector<std::string> &incl, std::vector<std::string> &excl,
                             struct groupInfoEnt **hgList, int numHgroups) {
    bool noMemory = false;
    if (hasPatternWord(excl)) {
        if (hasStar(excl)) return refuseCuPattern(f, lineNum, cu, written, CU_ERR_NEG_STAR, nullptr);
        void *probe = compileCuList(excl, &noMemory);
        if (!probe)
            return noMemory ? -1 : refuseCuPattern(f, lineNum, cu, written, CU_ERR_BAD_PATTERN, nullptr);
        /* Host groups the exclusions name take all their hosts along. */
        std::vector<std::string> more;
        for (int i = 0; i < numHgroups && hgList; i++) {
            groupInfoEnt *g = hgList[i];
            if (!g || !g->groupName || (g->options & GRP_OPT_CU)) continue;
            if (checkCU_regExp(probe, g->groupName) <= 0) continue;
            char *all = nullptr;
            if (expandHostgroup(&all, g->groupName) != 0) {
                releaseRegExp(probe);
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "constructExpanded", "realloc");
                return -1;
            }
            for (const std::string &h : tvqconf::blankWords(all))
                more.push_back(h);
            free(all);
        }
        if (more.empty()) {
            cu->negRegExp = probe;
        } else {
            releaseRegExp(probe);
            excl.insert(excl.end(), more.begin(), more.end());
            cu->negRegExp = compileCuList(excl, &noMemory);
            if (!cu->negRegExp)
                return noMemory ? -1 : refuseCuPattern(f, lineNum, cu, written, CU_ERR_BAD_PATTERN, nullptr);
        }
        cu->options |= GRP_OPT_REGEXP;
    }
    if (!incl.empty()) {
        if (hasStar(incl)) return refuseCuPattern(f, lineNum, cu, written, CU_ERR_STAR, nullptr);
        cu->regExp = compileCuList(incl, &noMemory);
        if (!cu->regExp)
            return noMemory ? -1 : refuseCuPattern(f, lineNum, cu, written, CU_ERR_BAD_PATTERN, nullptr);
        cu->options |= GRP_OPT_REGEXP;
    }
    return 0;
}

/* The names the inclusion pattern matches: host groups and hosts for a
 * unit of the lowest type, else the units of the type below.  0, or the
 * code the first refused name gave. */
static int addCuMatches(struct groupInfoEnt *cu, const char *f, int lineNum, const std::string &written,
                        struct hostInfoEnt **hostList, int numHosts, struct groupInfoEnt **hgList,
                        int numHgroups, char **out, int *cap, int *len) {
    const int t = cu->cuType;
    char *bad = nullptr;
    auto candidateRc = [&](int code) {
        if (code < -1) refuseCuPattern(f, lineNum, cu, written, code, bad);
        free(bad);
        bad = nullptr;
        return code;
    };
    if (cu->regExp && t == 1) {
        std::vector<const char *> names;
        for (int i = 0; i < numHgroups && hgList; i++)
            if (hgList[i] && hgList[i]->groupName) names.push_back(hgList[i]->groupName);
        for (int i = 0; i < numHosts && hostList; i++)
            if (hostList[i] && hostList[i]->hostName) names.push_back(hostList[i]->hostName);
        for (const char *n : names) {
            if (cu->groupName && strcmp(n, cu->groupName) == 0) continue;
            if (checkCU_regExp(cu->regExp, n) <= 0) continue;
            int r = hasCU_aMemberWithNegExp(cu, n) != 0
                        ? expandCU_aMemberWithoutNegExp(cu, n, out, cap, len, &bad)
                        : checkAndAdd(cu, n, out, cap, len, &bad);
            if (r != 0) return candidateRc(r);
        }
    } else if (cu->regExp) {
        hTab *units = getCUsTab();
        if (!units || units->numEnts == 0) return CU_ERR_HOST_IN_UPPER;
        sTab cur;
        for (hEnt *e = h_firstEnt_(units, &cur); e; e = h_nextEnt_(&cur)) {
            if (!e->hData || *e->hData != t - 1) continue;
            const char *n = e->keyname;
            if (checkCU_regExp(cu->regExp, n) <= 0 || isExcluded(cu, n)) continue;
            int r = checkAndAdd(cu, n, out, cap, len, &bad);
            if (r != 0) return candidateRc(r);
        }
    }
    free(bad);
    return 0;
}

/* The plain names of the list, each with a warning when refused; -1 when
 * memory ran out. */
static int addCuPlain(struct groupInfoEnt *cu, const char *f, int lineNum,
                      const std::vector<std::string> &plain, char **out, int *cap, int *len) {
    const int t = cu->cuType;
    char *bad = nullptr;
    for (const std::string &n : plain) {
        int r;
        if (hasCU_aMemberWithNegExp(cu, n.c_str()) != 0) {
            if (t > 1) continue;
            r = expandCU_aMemberWithoutNegExp(cu, n.c_str(), out, cap, len, &bad);
        } else {
            r = checkAndAdd(cu, n.c_str(), out, cap, len, &bad);
        }
        if (r == -1 && tvqerrno == TVQE_NO_MEM) return -1;
        if (r < 0) displayCU_warningOverMember(f, lineNum, "checkCU_memberRegExp", cu, n.c_str(), r, 0, bad);
        free(bad);
        bad = nullptr;
    }
    return 0;
}

int checkCU_memberRegExp(char **memberList, struct groupInfoEnt *cu, const char *fname, int lineNum,
                         struct hostInfoEnt **hostList, int numHosts, struct groupInfoEnt **hgList,
                         int numHgroups) {
    if (!memberList || !*memberList || !cu) return 0;
    if (!strpbrk(*memberList, "*[]~")) return 0;
    const std::string written = *memberList;
    const char *f = fname ? fname : "";
    char *out = nullptr;
    int cap = 0, len = 0;
    int rc = tvqconf::noThrow<int>(-1, [&]() -> int {
        std::vector<std::string> words = tvqconf::blankWords(written.c_str());
        std::vector<std::string> plain, incl, excl;
        bool hadTilde = false;
        for (const std::string &w : words) {
            if (w[0] == '~') {
                hadTilde = true;
                if (w.size() > 1) addPattern(excl, w.substr(1));
            } else if (isRegExp(w.c_str())) {
                addPattern(incl, w);
            } else {
                plain.push_back(w);
            }
        }
        releaseRegExp(cu->regExp);
        releaseRegExp(cu->negRegExp);
        cu->regExp = cu->negRegExp = nullptr;
        /* The list as written is the unit's exclusion text from now on. */
        char *config = strdup(written.c_str());
        if (config) {
            free(cu->configMembers);
            cu->configMembers = config;
        }
        if (!config) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseCU_memberRegExp", "strdup");
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        int step = compileCuPatterns(cu, f, lineNum, written, incl, excl, hgList, numHgroups);
        if (step != 0) return step;
        std::string plainText = join(plain);
        char *p = strdup(plainText.c_str());
        if (!p) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        free(*memberList);
        *memberList = p;
        if (!cu->regExp && !cu->negRegExp && !hadTilde) return 0;

        step =
            addCuMatches(cu, f, lineNum, written, hostList, numHosts, hgList, numHgroups, &out, &cap, &len);
        if (step != 0) return step;
        if (addCuPlain(cu, f, lineNum, plain, &out, &cap, &len) < 0) return -1;
        char *final = strdup(out ? out : "");
        if (!final) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "checkCU_memberRegExp", "strdup");
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        free(*memberList);
        *memberList = final;
        return 0;
    });
    free(out);
    return rc;
}
