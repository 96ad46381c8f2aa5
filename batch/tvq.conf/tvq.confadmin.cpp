/* Group administrators. */
#include "batch/tvq.conf/tvq.confadmin.h"

#include <errno.h>
#include <grp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.error.h"

const struct adminRight adminRights[] = {
    {ADMIN_RIGHT_USERSHARES, "usershares"},
    {ADMIN_RIGHT_FULL, "full"},
    {0, nullptr},
};

namespace {

bool knownRight(const std::string &r) {
    for (int i = 0; adminRights[i].code; i++)
        if (r == adminRights[i].name) return true;
    return false;
}

struct Admin {
    groupInfoEnt *grp;
    const char *fname;
    int line;
    bool live;
    char *msg;
    const char *group() const { return grp->groupName ? grp->groupName : ""; }

    /* A refusal: logged with the file and line in file mode, the short
     * text added to the reply in live mode. */
    void refuse(int level, const std::string &fileText, const std::string &liveText) {
        if (live) {
            LiC_msglog(LOG_DEBUG, "addAdminMember", msg, "%s", liveText.c_str());
            tvqerrno = TVQE_LIC_REJECTED;
        } else {
            tq_syslog(level, "%s: File %s at line %d: %s", "tvq_addAdminMember", fname, line,
                      fileText.c_str());
            tvqerrno = TVQE_CONF_WARNING;
        }
    }
};

/* Logs an allocation that failed at the named step of the function. */
void logNoMem(const char *func, const char *step, size_t size) {
    errno = ENOMEM;
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", func, step, (int)size);
    tvqerrno = TVQE_NO_MEM;
}

/* The rights check.  -1 refuses the entry; otherwise *name is the
 * administrator's name and *keepRights whether the entry goes into the
 * list as written (else its name alone does). */
int checkRights(Admin &a, const std::string &entry, std::string *name, bool *keepRights) {
    static const char func[] = "checkAdminString";
    size_t open = entry.find('[');
    *name = entry.substr(0, open);
    *keepRights = true;
    if (open == std::string::npos) return 0;
    size_t close = entry.find(']', open);
    if (open == 0 || close == std::string::npos || close + 1 != entry.size()) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Format error. GROUP_ADMIN rights of <%s> for GROUP <%s> ignored.",
                  func, a.fname, a.line, entry.c_str(), a.group());
        tvqerrno = TVQE_CONF_WARNING;
        if (a.live) {
            LiC_msglog(LOG_DEBUG, "addAdminMember", a.msg, "The format error in group administrator");
            tvqerrno = TVQE_LIC_REJECTED;
        }
        return -1;
    }
    std::string inside = entry.substr(open + 1, close - open - 1);
    if (inside.find_first_not_of(' ') == std::string::npos) {
        tq_syslog(
            LOG_WARNING,
            "%s: File %s at line %d: GROUP_ADMIN rights <%s> in <%s> for GROUP <%s> is not valid syntax. "
            "GROUP_ADMIN rights ignored.",
            func, a.fname, a.line, entry.c_str() + open, entry.c_str(), a.group());
        tvqerrno = TVQE_CONF_WARNING;
        *keepRights = false;
        return 0;
    }
    size_t at = 0;
    for (;;) {
        size_t comma = inside.find(',', at);
        std::string right = inside.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!knownRight(right)) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: GROUP_ADMIN rights <%s> in <%s> for GROUP <%s> is not valid. "
                      "GROUP_ADMIN rights ignored.",
                      func, a.fname, a.line, right.c_str(), entry.c_str(), a.group());
            tvqerrno = TVQE_CONF_WARNING;
            *keepRights = false;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return 0;
}

int addAdmin(Admin &a, const std::string &entry) {
    std::string name;
    bool keepRights;
    if (checkRights(a, entry, &name, &keepRights) < 0) return 0;
    const std::string &stored = keepRights ? entry : name;
    const std::string grpName = a.group();
    std::string allFile =
        "Reserved word <all> is not permitted directly or recursively in GROUP_ADMIN of group <" + grpName +
        ">; It will be ignored.";
    std::string allLive =
        "Reserved word <all> is not permitted directly or recursively in GROUP_ADMIN of group <" + grpName +
        ">";

    if (name == grpName) {
        bool holdsAll = (a.grp->groupMember && strcmp(a.grp->groupMember, "all") == 0) ||
                        isInGrp("all", a.grp, USER_GRP, 1) != 0;
        if (holdsAll) {
            a.refuse(LOG_ERR, allFile, allLive);
            return 0;
        }
        if (a.live) return 1;
    }

    groupInfoEnt *g = findGroupInfo(name.c_str(), USER_GRP);
    bool user = !g && getpwtavuserEnh(name.c_str()) != nullptr;

    if (name.find('!') != std::string::npos) {
        a.refuse(LOG_ERR,
                 "The use of xmembers is not supported as a group administrator. The administrative "
                 "privileges of <" +
                     name + "> for GROUP <" + grpName + "> are ignored.",
                 "The use of xmembers is not supported as a group administrator");
        return 0;
    }
    if (name == "all") {
        a.refuse(LOG_ERR, allFile, allLive);
        return 0;
    }
    for (const char *reserved : {"others", "default"}) {
        if (name != reserved) continue;
        std::string text = std::string("Reserved word <") + reserved +
                           "> is not permitted in GROUP_ADMIN of group <" + grpName + ">";
        a.refuse(LOG_ERR, text + "; It will be ignored.", text);
        return 0;
    }

    if (!user && !(g && !(g->options & GRP_OPT_NOT_DEFINED))) {
        std::string unixName = name;
        if (!unixName.empty() && unixName.back() == '/') unixName.pop_back();
        struct group *gr = mygetgrnam(unixName.c_str());
        std::string unknown = "The user or user group  <" + name + "> in group <" + grpName + "> is unknown";
        if (a.live) {
            if (gr && (!gr->gr_mem || !gr->gr_mem[0]))
                a.refuse(LOG_DEBUG, "", "No valid users in Unix group <" + name + ">");
            else if (!gr)
                a.refuse(LOG_DEBUG, "", unknown);
        } else if (!gr) {
            a.refuse(
                LOG_WARNING,
                unknown +
                    ". If it is a Windows user or belongs to another domain, include the domain name in all "
                    "caps: DOMAIN/user.",
                "");
        }
    }

    for (const std::string &w : tvqconf::blankWords(a.grp->groupAdmin)) {
        if (w.substr(0, w.find('[')) != name) continue;
        std::string kind = user ? "user" : "group";
        a.refuse(LOG_ERR,
                 "You specified " + kind + " <" + name +
                     "> more than once in the GROUP_ADMIN field for group <" + grpName +
                     ">. The duplicate will be ignored.",
                 "You specified <" + name + "> more than once in the GROUP_ADMIN field for group <" +
                     grpName + ">");
        return 0;
    }

    /* The first administrator becomes the whole value; a later one grows
     * it by a blank and the stored form. */
    const bool first = !a.grp->groupAdmin || !*a.grp->groupAdmin;
    const size_t size = (first ? 0 : strlen(a.grp->groupAdmin) + 1) + stored.size() + 1;
    char *copy = nullptr;
    try {
        std::string list;
        list.reserve(size - 1);
        if (!first) list.append(a.grp->groupAdmin).append(" ");
        list.append(stored);
        copy = strdup(list.c_str());
    } catch (const std::bad_alloc &) {
    }
    if (!copy) {
        logNoMem("tvq_addAdminMember", first ? "malloc" : "myrealloc", size);
        return 0;
    }
    free(a.grp->groupAdmin);
    a.grp->groupAdmin = copy;
    return 1;
}

} // namespace

int tvq_addAdminMember(struct groupInfoEnt *grp, const char *entry, const char *fname, int lineNum, int live,
                       char *msg) {
    if (!grp || !entry) return 0;
    Admin a{grp, fname ? fname : "", lineNum, live != 0, msg};
    return tvqconf::noThrow(0, [&] {
        /* The rights check works on its own copy of the entry. */
        std::string text;
        try {
            text = entry;
        } catch (const std::bad_alloc &) {
            logNoMem("checkAdminString", "putstr_", strlen(entry) + 1);
            return 0;
        }
        return addAdmin(a, text);
    });
}
