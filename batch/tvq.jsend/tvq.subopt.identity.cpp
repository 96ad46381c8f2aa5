/* The handlers of the job's identity and notification (project, groups,
 * priority, xsend values, mail notification) and of the command's own
 * options (option file, version, help, pack, job description documents). */
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.jsend/tvq.subopt.int.h"

namespace subopt {

int hProject(Ctx &c, const OptRow &r) {
    if (strpbrk(c.value, "'\""))
        return say(c, "%s: Project names cannot contain single quotes ('), or double quotes (\")", c.value);
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (strlen(c.value) > 511)
        return say(c, "%s: The length of the project name cannot exceed 511 characters.", c.value);
    c.req->projectName = c.value;
    return setBits(c.req, 1, r.bit);
}

static void freeGroupList(char **list, int n) {
    for (int i = 0; i < n; i++)
        free(list[i]);
    free(list);
}

int hUserGroup(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    if (!strchr(c.value, '~')) {
        if (strlen(c.value) > 511) return say(c, "%s:  user group name too long", c.value);
        q->userGroup = c.value;
        q->options |= SUB_USER_GROUP;
        if (c.modify) q->delOptions4 |= SUB4_EXCLUDE_USER_GROUPS;
        return 0;
    }
    std::vector<char *> names;
    auto drop = [&names]() {
        for (char *g : names)
            free(g);
    };
    const char *p = c.value;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p) break;
        const char *e = p + strcspn(p, " \t");
        std::string w(p, (size_t)(e - p));
        if (w.find('~') == std::string::npos) {
            drop();
            tvqerrno = TVQE_EXCLUDE_AND_GROUP;
            return say(c, "%s: Cannot exclude and enforce user groups for the same job", c.value);
        }
        char *g = strndup(w.c_str() + 1, 64);
        if (!g) {
            drop();
            tvqerrno = TVQE_TQ_CALL;
            tqerrno = TQE_NO_MEM;
            return say(c, "%s", tq_sysmsg());
        }
        names.push_back(g);
        p = e;
    }
    char **list = static_cast<char **>(calloc(names.size() + 1, sizeof(char *)));
    if (!list) {
        drop();
        tvqerrno = TVQE_TQ_CALL;
        tqerrno = TQE_NO_MEM;
        return say(c, "%s", tq_sysmsg());
    }
    memcpy(list, names.data(), names.size() * sizeof(char *));
    /* The list this record held came from an earlier -G of the record. */
    freeGroupList(q->excludeUsrGroups, q->numExcludeUsrGroups);
    q->excludeUsrGroups = list;
    q->numExcludeUsrGroups = (int)names.size();
    if (!names.empty()) {
        q->options4 |= SUB4_EXCLUDE_USER_GROUPS;
        if (c.modify) q->delOptions |= SUB_USER_GROUP;
    }
    return 0;
}

int hJobGroup(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (strlen(c.value) > 511) return say(c, "%s:  job group name too long", c.value);
    c.req->jobGroup = c.value;
    c.req->options2 |= SUB2_JOB_GROUP;
    c.req->options3 &= ~0x8;
    return 0;
}

int hPriority(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!isint_(c.value) || atoi(c.value) < 1) return say(c, "%s: Illegal job priority", c.value);
    c.req->userPriority = atoi(c.value);
    c.req->options2 |= SUB2_JOB_PRIORITY;
    return 0;
}

/* The entries of an xsend program list, in order. */
static std::vector<xsendListEntry *> xsendEntries(LIST_T *list) {
    std::vector<xsendListEntry *> out;
    if (!list) return out;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, list);
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e))
        out.push_back(reinterpret_cast<xsendListEntry *>(e));
    return out;
}

int hXsend(Ctx &c, const OptRow &) {
    LIST_T *user = nullptr;
    switch (parseXsendNameAndArgs(c.value, &user)) {
    case XSEND_PARSE_OK: break;
    case XSEND_PARSE_PAREN:
        return say(c, "%s: Parentheses specifying xsend/xpostsend arguments do not match", c.value);
    case XSEND_PARSE_NONAME:
        return say(c, "%s: Incorrect use of xsend/xpostsend argument parentheses", c.value);
    case XSEND_PARSE_NARGS:
        return say(c, "%s: The number of xsend/xpostsend arguments exceeds %d", c.value, XSEND_MAX_ARGS);
    case XSEND_PARSE_ARGLEN:
        return say(c, "%s: Xsend/Xpostsend argument exceeds %d characters", c.value, XSEND_MAX_ARGLEN);
    default: return -1;
    }
    LIST_T *conf = nullptr;
    const char *method = tvqParams[TVQP_TVQ_XSEND_METHOD].paramValue;
    if (method && parseXsendNameAndArgs(method, &conf) != XSEND_PARSE_OK) conf = nullptr;
    /* The configured programs come first; the user's others follow. */
    std::string text;
    bool built = tq_withMemory([&] {
        std::vector<xsendListEntry *> order = xsendEntries(conf);
        for (xsendListEntry *e : xsendEntries(user))
            if (!conf || !findXsend(conf, e->name)) order.push_back(e);
        for (xsendListEntry *e : order) {
            if (!text.empty()) text += ' ';
            text += e->name ? e->name : "";
            if (e->rawArgs && *e->rawArgs) text += std::string("(") + e->rawArgs + ")";
        }
        if (text.size() > 16416) text.resize(16416);
    });
    freeXsendList(user);
    freeXsendList(conf);
    if (!built) return batchErr(c, TVQE_NO_MEM, nullptr);
    if (setExt(c, SUBEXT_XSEND_METHODS, text.c_str())) return -1;
    if (packMode)
        return setXsendAdditonal4PackJob(c.req, c.value) == 0 ? 0 : batchErr(c, TVQE_NO_MEM, nullptr);
    if (packFileName) return usage(c);
    /* The copy that the parameter file of xsendall carries, and that makes
     * the -a programs a reason to run xsendall at all. */
    if (setXsendAdditonal(c.value) == nullptr) return batchErr(c, TVQE_NO_MEM, nullptr);
    rawXsendSeen = true;
    return 0;
}

int hNotifyN(Ctx &c, const OptRow &) {
    if (c.sawNe) return say(c, "Cannot specify -N and -Ne at the same time");
    c.sawN = true;
    if (setBits(c.req, 6, 0x2)) return -1;
    c.req->options |= SUB_NOTIFY_END;
    return 0;
}

int hNotifyNe(Ctx &c, const OptRow &) {
    if (c.sawNn) return say(c, "Cannot specify -Nn and -Ne at the same time");
    if (c.sawN) return say(c, "Cannot specify -N and -Ne at the same time");
    c.sawNe = true;
    if (gateOpen(c, 6, 0x1) && setBits(c.req, 6, 0x1)) return -1;
    c.req->options &= ~SUB_NOTIFY_END;
    return 0;
}

int hNotify(Ctx &c, const OptRow &) {
    char *list = checkNotificationStatus(c.value);
    if (!list)
        return say(c,
                   "%s: The notification request only supports one or more of the following arguments: "
                   "exit, done, start, and suspend",
                   c.value);
    int rc = setExt(c, SUBEXT_NOTIFY, list);
    free(list);
    if (rc) return -1;
    if (gateOpen(c, 6, 0x4)) return setBits(c.req, 6, 0x4);
    return 0;
}

int hOptFile(Ctx &c, const OptRow &) {
    if (c.value && c.req->options == 0) {
        /* A cut name would read some other file. */
        if (strlen(c.value) >= sizeof subOptFileName)
            return say(c, "%s: Option file name too long. Limited to %d characters", c.value,
                       (int)sizeof subOptFileName - 1);
        snprintf(subOptFileName, sizeof subOptFileName, "%s", c.value);
        subOptFileFlag = 1;
    } else {
        c.req->options |= SUB_MODIFY_ONCE;
    }
    return 0;
}

int hVersion(Ctx &, const OptRow &) {
    fputs(jsendVersionBanner(), stderr);
    exit(0);
}

int hHelp(Ctx &c, const OptRow &) {
    /* The topic is the vector's third word: the one after -help when it is
     * the first option. */
    const char *topic = c.argc < 3 ? nullptr : c.argv[2];
    if (!tvqPrintCommandHelpMsg(c.argv[0], topic, jsend_help)) usage(c);
    exit(0);
}

int hPack(Ctx &c, const OptRow &) {
    if (rawXsendSeen) return usage(c);
    free(packFileName);
    packFileName = strdup(c.value);
    if (!packFileName) return batchErr(c, TVQE_NO_MEM, nullptr);
    return 0;
}

int hJsdl(Ctx &c, const OptRow &r) {
    if (c.jsdlSeen++) return usage(c);
    c.req->jsdlDoc = c.value;
    c.req->jsdlFlag = r.bit ? 1 : 0;
    return 0;
}

} // namespace subopt
