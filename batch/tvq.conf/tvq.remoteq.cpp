/* Remote queue lists and the word list they grow in. */
#include "batch/tvq.conf/tvq.remoteq.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const char kRemote[] = "parseRemoteQ";

// An empty text is no number, so a plus with nothing behind it fails this test and is left to the
// bare '+' case.
bool allDigits(const char *s) {
    if (!*s) return false;
    for (; *s; s++)
        if (!isdigit((unsigned char)*s)) return false;
    return true;
}

/* The cluster name a sending list's cluster text stands for (its
 * preference cut off); false for a bad preference. */
bool cutPreference(const std::string &text, std::string *name) {
    // "c1+2" has digits after the plus and gives "c1"; "c1+" ends in its plus and gives "c1"
    // through the second test. "c1+x" and "c1+2+3" fail both tests, because the first plus is
    // neither the last character nor followed by digits alone.
    size_t plus = text.find('+');
    if (text.size() >= 3 && plus != std::string::npos && allDigits(text.c_str() + plus + 1)) {
        *name = text.substr(0, plus);
        return true;
    }
    if (text.size() >= 2 && plus != std::string::npos) {
        if (plus != text.size() - 1) return false;
        *name = text.substr(0, plus);
        return true;
    }
    *name = text;
    return true;
}

// The match is exact and case-sensitive; a missing name table or an empty slot in it counts as no
// match.
bool knownCluster(const std::string &name) {
    for (int i = 0; i < sConf.numCls; i++)
        if (sConf.clusterNames && sConf.clusterNames[i] && name == sConf.clusterNames[i]) return true;
    return false;
}

/* Whether item stands as a whole word in list. */
bool hasWord(const char *list, const std::string &item) {
    // A hit inside a longer word is passed over and the search resumes one character on: for
    // "q@c1" in "q@c10 q@c1 " the first hit is followed by '0', the second by a blank.
    for (const char *p = strstr(list, item.c_str()); p; p = strstr(p + 1, item.c_str())) {
        char after = p[item.size()];
        if ((p == list || p[-1] == ' ') && (after == ' ' || after == '\0')) return true;
    }
    return false;
}

} // namespace

char *putIntoList(char **list, int *size, const char *word, const char *what) {
    if (!list) return nullptr;
    if (!word) return *list;
    if (!*list) return nullptr;
    if (**list && *word) {
        for (const std::string &w : tvqconf::blankWords(*list)) {
            if (w == word) {
                tq_syslog(LOG_ERR, "%s: %s is repeatedly specified %s; ignoring", "putIntoList", word,
                          what ? what : "");
                return *list;
            }
        }
    }
    // The 2 covers the blank and the terminating NUL. With 500 bytes in the list and a word of 10,
    // need is 512, so a 512-byte block already counts as too small and doubles to 1024.
    size_t need = strlen(*list) + strlen(word) + 2;
    if ((size_t)*size <= need) {
        // A size of zero or less restarts from the standard capacity, since doubling zero would
        // never reach need.
        size_t cap = *size > 0 ? (size_t)*size : REMOTEQ_LIST_START;
        while (cap <= need)
            cap *= 2;
        // The result goes to a second pointer because a failed realloc leaves the old block
        // allocated, and it must still be reachable to be freed. Clearing *list then keeps the
        // caller from freeing it again.
        char *grown = static_cast<char *>(realloc(*list, cap));
        if (!grown) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "putIntoList", "myrealloc", (int)cap);
            free(*list);
            *list = nullptr;
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        *list = grown;
        *size = (int)cap;
    }
    // The trailing blank separates this word from the next append and gives hasWord its word end.
    strcat(*list, word);
    strcat(*list, " ");
    return *list;
}

char *parseRemoteQ(struct queueInfoEnt *qp, const char *value, const char *fname, int lineNum,
                   const char *context, int options, int sending) {
    const char *ctx = context ? context : "";
    const char *file = fname ? fname : "";
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        std::vector<std::string> words = tvqconf::blankWords(value);
        if (words.empty()) {
            tq_syslog(LOG_ERR, "%s:File %s %s at line %d: No remote queues defined", kRemote, file, ctx,
                      lineNum);
            return nullptr;
        }
        int size = REMOTEQ_LIST_START;
        char *list = static_cast<char *>(malloc((size_t)size));
        if (!list) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kRemote, "malloc", size);
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        // putIntoList reads the text already in the block and appends with strcat, so the fresh
        // block has to start as an empty string.
        list[0] = '\0';
        /* The cluster file names the local cluster; only without one is the
         * load information daemon asked. */
        const char *local = cConf.clinfo ? cConf.clinfo->clusterName : tq_getclustername();
        // Words without '@' borrow this name; without a queue it is empty and such an item begins
        // with '@'.
        const std::string own = qp && qp->queueName ? qp->queueName : "";
        int accepted = 0;
        // Every format handed in must take its arguments in this order: function, file, context,
        // line number, offending text. tvqerrno keeps the warning even when other words are
        // accepted and a list is returned.
        auto refuse = [&](const char *fmt, const std::string &what) {
            tq_syslog(LOG_ERR, fmt, kRemote, file, ctx, lineNum, what.c_str());
            tvqerrno = TVQE_CONF_WARNING;
        };
        // When this returns false, putIntoList has already freed the list and cleared the pointer,
        // so the callers can return nullptr without releasing anything. A repeated word that
        // putIntoList leaves out still returns true.
        auto add = [&](const std::string &item) {
            if (!putIntoList(&list, &size, item.c_str(), "in queue's SEND_TO or RCV_FROM list")) {
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kRemote, "putIntoList");
                return false;
            }
            accepted++;
            return true;
        };
        for (const std::string &w : words) {
            // For queue "night", the word "c1" gives night and c1, while "day@c1" gives day and
            // c1; the split is at the first '@'.
            size_t at = w.find('@');
            std::string queue = at == std::string::npos ? own : w.substr(0, at);
            std::string cluster = at == std::string::npos ? w : w.substr(at + 1);
            // This word is handled ahead of the cluster checks because it is a keyword and need
            // not be in the name table. The names it expands to are added without those checks.
            if (cluster == "allclusters") {
                if (options & 0x2) {
                    for (int i = 0; i < sConf.numCls; i++)
                        if (sConf.clusterNames && sConf.clusterNames[i] &&
                            !add(queue + "@" + sConf.clusterNames[i]))
                            return nullptr;
                } else if (!add(queue + "@" + cluster)) {
                    return nullptr;
                }
                continue;
            }
            std::string name = cluster;
            // In a receiving list the suffix is not cut, so "c1+2" is looked up whole.
            if (sending && !cutPreference(cluster, &name)) {
                refuse("%s: File %s%s at line %d: Cluster <%s> is specified with bad cluster preference "
                       "expression; ignored",
                       cluster);
                continue;
            }
            if (!knownCluster(name)) {
                if (!name.empty() && name.back() == '!')
                    refuse("%s:File %s %s at line %d: Remote cluster error <%s>, '!' is not supported for "
                           "cluster preference",
                           cluster);
                else
                    refuse("%s:File %s %s at line %d: %s is not a recognized cluster name", cluster);
                continue;
            }
            // With no local name known, this check is skipped and no word is refused for being
            // local.
            if (local && name == local) {
                refuse("%s:File %s %s at line %d: Not valid. %s is local cluster; ignored.", cluster);
                continue;
            }
            // The item is compared without its preference, so "c1 c1+2" keeps the first word and
            // refuses the second.
            std::string item = queue + "@" + name;
            if (hasWord(list, item)) {
                refuse("%s: File %s %s at line %d: queue <%s> is multiply defined in SNDJOBS_TO string. "
                       "Ignored.",
                       item);
                continue;
            }
            // The stored text keeps the preference: "c1+2" on queue q is added as "q@c1+2", though
            // the checks above used "c1".
            if (!add(queue + "@" + cluster)) return nullptr;
        }
        // An empty result is reported as NULL, not as an empty text; tvqerrno stays as the
        // refusals set it.
        if (accepted == 0) {
            tq_syslog(LOG_ERR, "%s:File %s %s at line %d: No valid remote queues <%s>", kRemote, file, ctx,
                      lineNum, value);
            free(list);
            return nullptr;
        }
        // The block comes from malloc or realloc and passes to the caller, who releases it with
        // free().
        return list;
    });
}

int searchAllRemoteGrp(const char *list) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        // The first group that reaches it ends the search; words that name no host group are
        // passed over.
        for (const std::string &w : tvqconf::blankWords(list)) {
            groupInfoEnt *g = findGroupInfo(w.c_str(), HOST_GRP);
            if (g && searchAllRemoteInGroup(g->groupMember, HOST_GRP)) return 1;
        }
        return 0;
    });
}
