/* Name tests and member cells. */
#include "batch/tvq.conf/tvq.confname.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "kernel/modules/util/lib.dnscache.h"

// Answers small questions about one name: whether it belongs to a remote cluster, whether a group
// lists it directly, and whether it carries the '!' mark; it also packs a name and a preference
// into one cell. The membership test leans on the cluster test, which reads cConf and sConf, so a
// user@cluster name counts as remote only once those tables are filled.
int checkClusterName(const char *name) {
    if (!name) return 0;
    if (strcmp(name, "allremote") == 0) return 1;
    const char *at = strchr(name, '@');
    if (!at || !at[1] || !cConf.clinfo) return 0;
    const char *cluster = at + 1;
    if (strcmp(cluster, cConf.clinfo->clusterName) == 0) return 0;
    for (int i = 0; sConf.clusterNames && i < sConf.numCls; i++)
        if (sConf.clusterNames[i] && strcmp(sConf.clusterNames[i], cluster) == 0) return 1;
    return 0;
}

int limit_checkClusterName(const char *name) {
    return checkClusterName(name);
}

int isInGrp2(const char *name, struct groupInfoEnt *grp, int userFlag, int allFlag) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!name || !grp || !grp->groupMember || name[0] == '~') return 0;
        std::string members = grp->groupMember;
        while (!members.empty() && members.back() == ' ')
            members.pop_back();
        // Only a list of exactly "all" takes this shortcut, which is why trailing blanks go first;
        // "all hostA" is compared word by word.
        if (members == "all" && allFlag == 1) return 1;
        for (const std::string &w : tvqconf::blankWords(members.c_str()))
            if (userFlag ? w == name : equalHost_(w.c_str(), name)) return 1;
        if (userFlag == 1) return 0;
        // The answer 2 needs both a name that checkClusterName takes as remote and "allremote" in
        // the member text.
        return checkClusterName(name) && strstr(grp->groupMember, "allremote") ? 2 : 0;
    });
}

int fillCell(struct memberCell *cell, const char *first, const char *second) {
    if (!cell || !first) return 0;
    size_t lf = strlen(first), ls = second ? strlen(second) : 0;
    // Both texts and their NULs share one block: "hostA" with "12" takes 5 + 1 + 2 + 1 = 9 bytes,
    // which is also the result.
    size_t size = lf + 1 + (second ? ls + 1 : 0);
    char *text = (char *)malloc(size);
    if (!text) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "fillCell()", "malloc");
        tqerrno = TQE_MALLOC;
        return 0;
    }
    /* The split is where the two texts meet, so a '+' inside the first
     * text stays part of the name. */
    memcpy(text, first, lf);
    text[lf] = '\0';
    cell->name = text;
    cell->pref = nullptr;
    if (second) {
        memcpy(text + lf + 1, second, ls + 1);
        cell->pref = text + lf + 1;
    }
    return (int)size;
}

int chkFirstHost(char *word, int *flag) {
    if (!word) return 0;
    size_t n = strlen(word);
    if (n == 0 || word[n - 1] != '!') return 0;
    // The mark is cut before the lookup, so "hostA!" is looked up as "hostA"; word stays shortened
    // even when no such host is found.
    word[n - 1] = '\0';
    if (strchr(word, '@') || isBatchHost(word)) {
        if (flag) *flag = 0;
    } else {
        tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", word);
    }
    return 1;
}
