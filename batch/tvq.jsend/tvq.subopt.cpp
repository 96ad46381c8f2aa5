/* The submission option parser: one row per option name of the templates,
 * each with its gate, its bits and the handler that checks and stores the
 * value. */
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

int subQuietAbort;
int subDisableSpool;
char subOptFileName[SUBOPT_OPTFILE_LEN];
int subOptFileFlag;

namespace {

/* Process-wide state that outlives one call. */
/* The -f array of the record being filled, and its room; a record that
 * does not hold it yet (a new record, a new pack line) gets a new one and
 * the old one stays with the record that holds it. */
xFile *xfArray;
int xfRoom;
/* -a was given outside pack mode (its value is in additionXsendInfo). */
bool rawXsendSeen;

const unsigned MARK_RUN = 0x800;
const unsigned MARK_OTHER = 0x1000;

struct Ctx {
    int argc;
    char **argv;
    struct submit *req;
    unsigned mask[6];
    char *errMsg;
    const char *name;
    char *value;
    bool modify;
    /* per-call state */
    int interactive;
    int jsdlSeen;
    int xfCount;
    bool sawN, sawNn, sawNe;
    bool sawOut, sawErr;
    int weForms; /* -We, -We+ and -Wep given in this call */
    bool resReqThisPass;
    bool firstPass;
    /* Merge of several -R of this pass: the accumulated text of each
     * section (when present), its first-merge flag and the counts. */
    bool accHas[RESREQ_NSECTIONS];
    std::string acc[RESREQ_NSECTIONS];
    int accFlag[RESREQ_NSECTIONS];
    int accCount[RESREQ_NSECTIONS];
    bool compound, multiPhase, severalR;
    /* The alternatives of the merged rusage section, joined by "||".  They
     * belong to this call like the sections: kept from an earlier record
     * they would be joined into this one's requirement. */
    std::vector<std::string> rusageAlts;
};

/* ---- messages ---- */

void vsay(Ctx &c, bool always, const char *fmt, va_list ap) {
    if (c.errMsg && !always)
        vsnprintf(c.errMsg, SUBOPT_ERRMSG_LEN, fmt, ap);
    else
        vfprintf(stderr, fmt, ap);
}

__attribute__((format(printf, 2, 3))) int say(Ctx &c, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsay(c, false, fmt, ap);
    va_end(ap);
    return -1;
}

__attribute__((format(printf, 2, 3))) int sayStderr(Ctx &c, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsay(c, true, fmt, ap);
    va_end(ap);
    return -1;
}

/* A refusal reported through the batch error. */
int batchErr(Ctx &c, int err, const char *text) {
    tvqerrno = err;
    if (c.errMsg)
        snprintf(c.errMsg, SUBOPT_ERRMSG_LEN, "%s", tvq_sysmsg());
    else if (text)
        fprintf(stderr, "%s: %s", text, tvq_sysmsg());
    else
        fprintf(stderr, "%s", tvq_sysmsg());
    return -1;
}

int usage(Ctx &c) {
    int pair[2] = {c.req->options, 0};
    tvq_throw(TVQ_BAD_JSENDARGS_NAME, pair);
    return -1;
}

/* ---- option words ---- */

unsigned word(const submit *r, int w) {
    switch (w) {
    case 1: return (unsigned)r->options;
    case 2: return (unsigned)r->options2;
    case 3: return (unsigned)r->options3;
    case 4: return (unsigned)r->options4;
    case 5: return getvalue4key(r->submitExt, SUBEXT_OPTIONS5);
    default: return getvalue4key(r->submitExt, SUBEXT_OPTIONS6);
    }
}

int *wordField(submit *r, int w) {
    switch (w) {
    case 1: return &r->options;
    case 2: return &r->options2;
    case 3: return &r->options3;
    case 4: return &r->options4;
    default: return nullptr;
    }
}

int setBits(submit *r, int w, unsigned bits) {
    if (int *f = wordField(r, w)) {
        *f = (int)((unsigned)*f | bits);
        return 0;
    }
    return setbit4key(&r->submitExt, bits, w == 5 ? SUBEXT_OPTIONS5 : SUBEXT_OPTIONS6);
}

bool gateOpen(const Ctx &c, int w, unsigned bit) {
    return (c.mask[w - 1] & bit) != 0;
}

int setExt(Ctx &c, int key, const char *value) {
    if (add_pair2submit_ext(&c.req->submitExt, key, value) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
    return 0;
}

/* ---- the option table ---- */

struct OptRow;
typedef int (*Handler)(Ctx &c, const OptRow &r);

/* One option name.  word/bit: the bit the option sets (its gate unless
 * gated is false); marker: the marker bit of options2; field: offset of a
 * text field (or of the limit index for the limit handlers); extKey: the
 * extension key of a stored value; maxLen/tooLong: a length check. */
/* The name is held in the row and the handler and message are named by
 * number, so that the table needs no relocation at start and stays
 * read-only; a name too long for its field, or a handler or message
 * missing from its list, does not compile. */
struct OptRow {
    char name[16];
    unsigned char fn;
    unsigned char why; /* 0: no message */
    int word;
    unsigned bit;
    bool gated;
    unsigned marker;
    ptrdiff_t field;
    int extKey;
    size_t maxLen;
};

const char *tooLongOf(const OptRow &r);

#define FIELD(f) ((ptrdiff_t)offsetof(struct submit, f))

char *&textField(submit *r, ptrdiff_t off) {
    return *reinterpret_cast<char **>(reinterpret_cast<char *>(r) + off);
}

int tooLongCheck(Ctx &c, const OptRow &r) {
    if (r.maxLen && strlen(c.value) > r.maxLen) {
        const char *why = tooLongOf(r);
        if (strstr(why, "%s")) return say(c, why, c.value);
        return say(c, "%s", why);
    }
    return 0;
}

/* A text field: gate, length check, store, bit. */
int hText(Ctx &c, const OptRow &r) {
    if (r.gated && !gateOpen(c, r.word, r.bit)) return 0;
    if (tooLongCheck(c, r)) return -1;
    textField(c.req, r.field) = c.value;
    if (r.bit) setBits(c.req, r.word, r.bit);
    return 0;
}

/* A flag: gate, bit. */
int hFlag(Ctx &c, const OptRow &r) {
    if (r.gated && !gateOpen(c, r.word, r.bit)) return 0;
    return setBits(c.req, r.word, r.bit);
}

/* A value kept unchanged under an extension key. */
int hExt(Ctx &c, const OptRow &r) {
    if (r.gated && r.bit && !gateOpen(c, r.word, r.bit)) return 0;
    if (setExt(c, r.extKey, c.value)) return -1;
    return r.bit ? setBits(c.req, r.word, r.bit) : 0;
}

/* An extension value stored only while the key is absent. */
int hExtOnce(Ctx &c, const OptRow &r) {
    if (get_pairFromSubmit_ext(c.req->submitExt, r.extKey)) return 0;
    if (r.why && !isint_(c.value)) return say(c, "-%s: %s", r.name, tooLongOf(r));
    if (setExt(c, r.extKey, c.value)) return -1;
    return r.bit ? setBits(c.req, r.word, r.bit) : 0;
}

/* -kuz, -step_cgroup, -core_isolation: one character of a fixed set. */
struct Choice {
    const char *name;
    const char *allowed;
    const char *why;
};
const Choice choices[] = {
    {"kuz", "yYnNdD", "value must be y, Y, n, N, d, or D"},
    {"step_cgroup", "yYnN", "value must be y, Y, n, or N"},
    {"core_isolation", "0123456", "value must be 0|1|2|3|4|5|6"},
};

int hExtChoice(Ctx &c, const OptRow &r) {
    for (const Choice &ch : choices) {
        if (strcmp(ch.name, r.name) != 0) continue;
        if (strlen(c.value) != 1 || !strchr(ch.allowed, c.value[0]))
            return say(c, "-%s: %s", ch.name, ch.why);
        if (!gateOpen(c, r.word, r.bit)) return 0;
        if (setExt(c, r.extKey, c.value)) return -1;
        return setBits(c.req, r.word, r.bit);
    }
    return usage(c);
}

int hCnMem(Ctx &c, const OptRow &r) {
    if (!isint_(c.value)) return say(c, "%s: %s", "-cn_mem", "the value must be a positive integer");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (setExt(c, r.extKey, c.value)) return -1;
    return setBits(c.req, r.word, r.bit);
}

int hSmt(Ctx &c, const OptRow &r) {
    if (!isint_(c.value) || atoi(c.value) < 0)
        return say(c, "%s: %s", "-smt", "This value must be a positive integer");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    char buf[16];
    snprintf(buf, sizeof buf, "%d", atoi(c.value));
    if (setExt(c, r.extKey, buf)) return -1;
    return setBits(c.req, r.word, r.bit);
}

/* ---- identity, queue and notification ---- */

int hProject(Ctx &c, const OptRow &r) {
    if (strpbrk(c.value, "'\""))
        return say(c, "%s: Project names cannot contain single quotes ('), or double quotes (\")", c.value);
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (strlen(c.value) > 511)
        return say(c, "%s: The length of the project name cannot exceed 511 characters.", c.value);
    c.req->projectName = c.value;
    return setBits(c.req, 1, r.bit);
}

void freeGroupList(char **list, int n) {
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
std::vector<xsendListEntry *> xsendEntries(LIST_T *list) {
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
    std::vector<xsendListEntry *> order = xsendEntries(conf);
    for (xsendListEntry *e : xsendEntries(user))
        if (!conf || !findXsend(conf, e->name)) order.push_back(e);
    std::string text;
    for (xsendListEntry *e : order) {
        if (!text.empty()) text += ' ';
        text += e->name ? e->name : "";
        if (e->rawArgs && *e->rawArgs) text += std::string("(") + e->rawArgs + ")";
    }
    if (text.size() > 16416) text.resize(16416);
    freeXsendList(user);
    freeXsendList(conf);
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

/* ---- time, dependency, checkpoint, execution ---- */

int hTime(Ctx &c, const OptRow &r) {
    time_t &field = r.bit ? c.req->beginTime : c.req->termTime;
    if (field != 0) return 0;
    time_t t = 0;
    int rc = gettimeforTodayNew(c.value, &t);
    if (rc == -2) {
        time_t last = 2147483647;
        return say(c, "%s: Time specified must be earlier than %s", c.value, i18n_ctime(0, 0, &last));
    }
    if (rc < 0) {
        tvqerrno = TVQE_BAD_TIME;
        if (c.errMsg) return say(c, "%s: %s", c.value, tvq_sysmsg());
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    field = t;
    return 0;
}

int hWarnTime(Ctx &c, const OptRow &) {
    int s = parseWarningPeriod(c.value);
    if (s < 1) {
        tvqerrno = TVQE_BAD_WARNING_TIME;
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    c.req->warningTimePeriod = s;
    c.req->options2 |= SUB2_WARNING_TIME_PERIOD;
    return 0;
}

int hWarnAction(Ctx &c, const OptRow &) {
    char *copy = strdup(c.value);
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->warningAction);
    c.req->warningAction = copy;
    if (getSigVal(c.value) < 0) {
        tvqerrno = TVQE_BAD_WARNING_ACTION;
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    c.req->options2 |= SUB2_WARNING_ACTION;
    return 0;
}

int hTi(Ctx &c, const OptRow &) {
    /* The reset forms are only in the modification vocabulary. */
    if (c.req->delOptions & SUB_DEPEND_COND) return say(c, "Cannot specify -wn and -ti at the same time");
    c.req->options4 |= SUB4_ORPHAN_TERM_NO_WAIT;
    return 0;
}

int hCheckpoint(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    char *p = c.value;
    while (*p == ' ')
        p++;
    char *dir = p;
    p += strcspn(p, " ");
    bool more = *p != '\0';
    if (more) *p++ = '\0';
    bool havePeriod = false, haveInit = false, haveMethod = false;
    while (more) {
        while (*p == ' ')
            p++;
        if (!*p) break;
        char *w = p;
        p += strcspn(p, " ");
        more = *p != '\0';
        if (more) *p++ = '\0';
        if (isdigit((unsigned char)w[0])) {
            if (havePeriod || !isint_(w) || atoll(w) * 60 < 1)
                return say(c, "%s: Bad checkpoint period value", w);
            havePeriod = true;
            q->chkpntPeriod = (time_t)atoll(w) * 60;
            q->options |= SUB_CHKPNT_PERIOD;
        } else if (strncmp(w, "init=", 5) == 0) {
            const char *v = w + 5;
            if (haveInit)
                return say(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
            if (!*v)
                return say(c,
                           "%s: Syntax error. Specify a positive integer for initial checkpoint period: "
                           "init=<minutes>",
                           w);
            /* The initial period travels in seconds in a 32-bit field. */
            if (!isint_(v) || atoll(v) * 60 < 1 || atoll(v) * 60 > 2147483647LL)
                return say(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
            haveInit = true;
            q->initChkpntPeriod = (int)(atoll(v) * 60);
            q->options3 |= SUB3_INIT_CHKPNT_PERIOD;
        } else if (strncmp(w, "method=", 7) == 0) {
            if (haveMethod || !w[7])
                return say(c, "%s: Syntax error. Correct syntax is method=name of your checkpoint method", w);
            haveMethod = true;
            setenv("TVQ_XFREEZE_METHOD", w + 7, 1);
        } else {
            return say(
                c,
                "%s: Syntax error. Correct syntax is jsend -k \"chkpnt_dir "
                "[init=<initial_checkpoint_period>] [<checkpoint_period>] [method=<checkpoint_method>]\"",
                w);
        }
    }
    q->chkpntDir = dir;
    q->options |= SUB_CHKPNT_DIR;
    return 0;
}

int hMig(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!isint_(c.value) || atoll(c.value) * 60 < 0 || atoll(c.value) * 60 > 2147483647LL)
        return say(
            c, "%s: Incorrect migration threshold value. Specify a number greater than or equal to zero (0)",
            c.value);
    c.req->migThreshold = atoi(c.value) * 60;
    c.req->options3 |= SUB3_MIG_THRESHOLD;
    return 0;
}

int hRequeue(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    c.req->options3 |= SUB3_JOB_REQUEUE;
    if (strlen(c.value) > 511) return say(c, "%s: Requeue exit values are too long", c.value);
    c.req->requeueEValues = c.value;
    return 0;
}

int hRerun(Ctx &c, const OptRow &) {
    if (c.req->options3 & 0x100)
        return say(c, "You cannot set a job to be rerunnable and not-rerunnable at the same time");
    c.req->options |= SUB_RERUNNABLE;
    return 0;
}

/* Outside modify mode only: there -rn is the reset form of -r. */
int hNoRerun(Ctx &c, const OptRow &) {
    if (c.req->options & SUB_RERUNNABLE)
        return say(c, "You cannot set a job to be rerunnable and not-rerunnable at the same time");
    c.req->options3 |= 0x100;
    return 0;
}

int hSignal(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    int sig = getSigVal(c.value);
    if (sig < 0) return say(c, "%s: Illegal signal value", c.value);
    c.req->sigValue = sig;
    c.req->options |= SUB_WINDOW_SIG;
    return 0;
}

/* -X: exception handlers; every -X of the record adds its text after a
 * ";". */
int hExcept(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    const char *v = c.value;
    while (*v == ' ' || *v == '\t')
        v++;
    size_t old = q->exceptList ? strlen(q->exceptList) : 0;
    size_t len = strlen(v);
    char *grown = static_cast<char *>(realloc(q->exceptList, old + 1 + len + 1));
    if (!grown) {
        if (!c.errMsg) return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory for -X option");
        if (q->exceptList) return say(c, "Unable to allocate memory for -X option");
        return say(c, "%s: %s() failed, %m.", "addExcept", "malloc");
    }
    if (old) grown[old++] = ';';
    memcpy(grown + old, v, len + 1);
    q->exceptList = grown;
    q->options |= SUB_EXCEPT;
    return 0;
}

/* ---- requirement and placement ---- */

std::string trimBlanks(const std::string &t) {
    size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

bool blankOnly(const std::string &t) {
    return t.find_first_not_of(' ') == std::string::npos;
}

/* Combines one rusage text with the alternatives gathered so far. */
void checkRSibling(const std::string &text, std::vector<std::string> &list) {
    std::vector<std::string> alts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find("||", from);
        alts.push_back(
            trimBlanks(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    if (alts.size() == 1 && !list.empty()) {
        for (std::string &e : list) {
            if (blankOnly(e))
                e = ",";
            else
                e += ",";
            if (!blankOnly(text)) e += text;
        }
        return;
    }
    if (list.empty()) {
        list = alts;
        return;
    }
    std::vector<std::string> out;
    for (const std::string &a : alts)
        for (const std::string &e : list) {
            bool ha = !blankOnly(a), he = !blankOnly(e);
            out.push_back(ha && he ? e + "," + a : ha ? "," + a : he ? e + "," : std::string());
        }
    list.swap(out);
}

const char *const sectionNames[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                    "span",   "same",  "cu",     "affinity"};

/* Merges one requirement into the accumulated sections.  0, or -1 with
 * tvqerrno set. */
int sortBySections(Ctx &c, const char *text) {
    char *sec[RESREQ_NSECTIONS];
    if (!text || getSections(text, sec, c.accCount) != 0) {
        tvqerrno = TVQE_BAD_RESREQ;
        return -1;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (c.accCount[i] > 1 && (!c.accHas[i] || c.acc[i].empty())) {
            c.accHas[i] = true;
            c.acc[i] = " ";
        }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        std::string nt = sec[i];
        if (nt.empty()) continue;
        if (!c.accHas[i]) {
            c.accHas[i] = true;
            c.acc[i] = nt;
            c.accFlag[i] = 1;
            continue;
        }
        if (i == RESREQ_FILTER || i == RESREQ_SPAN || i == RESREQ_CU || i == RESREQ_AFFINITY) {
            fputs(
                "Syntax Error: Multiple -R resource requirement strings are not supported on \"span\", "
                "\"cu\" "
                "and \"affinity\" sections. Specify multiple -R resource requirement strings only on order, "
                "same, rusage, and select sections.\n",
                stderr);
            tvqerrno = TVQE_BAD_RESREQ;
            return -1;
        }
        if (blankOnly(nt)) continue;
        if (blankOnly(c.acc[i])) {
            c.acc[i] = nt;
            continue;
        }
        if (c.accFlag[i] == 1) {
            if (i == RESREQ_SELECT) c.acc[i] = "(" + c.acc[i] + ")";
            if (i == RESREQ_RUSAGE) checkRSibling(c.acc[i], c.rusageAlts);
            c.accFlag[i] = 0;
        }
        switch (i) {
        case RESREQ_SELECT: c.acc[i] += "&&(" + nt + ")"; break;
        case RESREQ_ORDER:
            if (nt[0] == '!') {
                nt.erase(0, 1);
                if (c.acc[i][0] != '!') c.acc[i] = "!" + c.acc[i];
            }
            c.acc[i] += ":" + nt;
            break;
        case RESREQ_RUSAGE: {
            checkRSibling(nt, c.rusageAlts);
            std::string joined;
            for (size_t k = 0; k < c.rusageAlts.size(); k++)
                joined += (k ? "||" : "") + c.rusageAlts[k];
            c.acc[i] = joined;
            break;
        }
        case RESREQ_SAME: c.acc[i] += ":" + nt; break;
        default: break;
        }
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (c.accHas[i]) c.acc[i] = trimBlanks(c.acc[i]);
    return 0;
}

/* After the last -R of a pass: merge it and rebuild the requirement. */
int mergeSections(Ctx &c) {
    if (!c.severalR) return 0;
    if (sortBySections(c, c.req->resReq) != 0) return batchErr(c, tvqerrno, c.req->resReq);
    std::string out;
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (c.accHas[i])
            out += std::string(" ") + sectionNames[i] + "[" + c.acc[i] + "]";
        else if (c.accCount[i] != 0)
            out += std::string(" ") + sectionNames[i] + "[]";
    }
    char *rebuilt = strdup(out.c_str());
    if (!rebuilt) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->resReq);
    c.req->resReq = rebuilt;
    return 0;
}

int hResReq(Ctx &c, const OptRow &r) {
    if (chkCompoundResReq(c.value)) c.compound = true;
    if (const char *ru = strstr(c.value, "rusage")) {
        const char *close = strchr(ru, ']');
        const char *paren = strchr(ru, '(');
        if (close && paren && paren < close) c.multiPhase = true;
    }
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (c.resReqThisPass) {
        c.severalR = true;
        if (c.compound)
            return say(c,
                       "Compound and alternative resource requirement cannot work with multiple -R options");
        if (c.multiPhase)
            return say(c, "Multi-phase resource requirement cannot work with multiple -R options");
        if (sortBySections(c, c.req->resReq) != 0) return batchErr(c, tvqerrno, c.value);
        free(c.req->resReq);
        c.req->resReq = nullptr;
    }
    char *req = replaceDashwithTypeEqualAny(c.value);
    if (!req) return batchErr(c, TVQE_NO_MEM, nullptr);
    convertCusValInResreq(&req);
    char *sec[RESREQ_NSECTIONS];
    int counts[RESREQ_NSECTIONS] = {};
    if (getSections(req, sec, counts) != 0) {
        free(req);
        return batchErr(c, TVQE_BAD_RESREQ, c.value);
    }
    const char *reject = tvqParams[TVQP_TVQ_JSEND_REJECT_COMMA].paramValue;
    if (reject && strcasecmp(reject, "y") == 0 && strchr(sec[RESREQ_SELECT], ',')) {
        free(req);
        return say(c,
                   "Syntax error in resource requirements. Commas are not supported in the select statement");
    }
    std::string order = sec[RESREQ_ORDER];
    if (order != " ") {
        size_t b = order.find_first_not_of(" \t");
        order = b == std::string::npos ? "" : order.substr(b);
        if (order.find('!', 1) != std::string::npos) {
            free(req);
            return say(c, "Specify \"!\" at the start of the order[] section for resource requirement");
        }
    }
    std::string rus = sec[RESREQ_RUSAGE];
    for (size_t at = rus.find("slots"); at != std::string::npos; at = rus.find("slots", at + 1)) {
        bool startOk = at == 0 || strchr(" :|,", rus[at - 1]);
        bool endOk = at + 5 == rus.size() || rus[at + 5] == ' ' || rus[at + 5] == '=';
        if (startOk && endOk) {
            free(req);
            return say(c, "Built-in resource \"slots\" is not supported in an rusage[] section. Specify the "
                          "built-in resource \"slots\" in the select[] or order[] section of the resource "
                          "requirement");
        }
    }
    free(c.req->resReq);
    c.req->resReq = req;
    c.req->options |= SUB_RES_REQ;
    c.resReqThisPass = true;
    return 0;
}

/* Splits a blank-separated list into a new array of copies. */
int splitWords(const char *text, char ***out, int *count) {
    std::vector<char *> words;
    const char *p = text;
    for (;;) {
        while (*p && isspace((unsigned char)*p))
            p++;
        if (!*p) break;
        const char *e = p;
        while (*e && !isspace((unsigned char)*e))
            e++;
        char *w = strndup(p, (size_t)(e - p));
        if (!w) {
            for (char *x : words)
                free(x);
            return -1;
        }
        words.push_back(w);
        p = e;
    }
    char **arr = nullptr;
    if (!words.empty()) {
        arr = static_cast<char **>(calloc(words.size(), sizeof(char *)));
        if (!arr) {
            for (char *x : words)
                free(x);
            return -1;
        }
        memcpy(arr, words.data(), words.size() * sizeof(char *));
    }
    *out = arr;
    *count = (int)words.size();
    return 0;
}

void freeWords(char **arr, int n) {
    for (int i = 0; i < n; i++)
        free(arr[i]);
    free(arr);
}

/* A new array of copies of n words, or null when memory runs out. */
char **copyWords(char *const *words, int n) {
    char **arr = static_cast<char **>(calloc((size_t)n, sizeof(char *)));
    for (int i = 0; arr && i < n; i++)
        if (!(arr[i] = strdup(words[i]))) {
            freeWords(arr, i);
            arr = nullptr;
        }
    return arr;
}

/* -hostfile after -m or -n, and -m or -n after -hostfile: two wordings */
const char hostFileConflict[] =
    "You cannot specify a candidate host list (-m option) or number of tasks for a job "
    "(-n option) with a user-specified host file (-hostfile option)";
const char hostFileGiven[] = "Cannot specify a candidate host list (-m option) or number of tasks for a job "
                             "(-n option) with a user-specified host file (-hostfile option)";

int hHosts(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (c.req->options4 & SUB4_HOST_FILE) return say(c, "%s", hostFileGiven);
    c.req->options |= SUB_HOST;
    char **hosts = nullptr;
    int n = 0, bad = 0;
    /* The record owns the array: a pack line keeps its hosts while later
     * lines are read.  Names that do not resolve are the master's to
     * judge, so only a failure of the split itself refuses. */
    if (getAskedHosts2_(c.value, &hosts, &n, &bad, 0) != 0 && tqerrno != TQE_BAD_HOSTNAME) {
        tvqerrno = TVQE_TQ_CALL;
        return say(c, "%s", tq_sysmsg());
    }
    if (n == 0) {
        free(hosts);
        return usage(c);
    }
    freeWords(c.req->askedHosts, c.req->numAskedHosts);
    c.req->askedHosts = hosts;
    c.req->numAskedHosts = n;
    return 0;
}

int hTasks(Ctx &c, const OptRow &) {
    submit *q = c.req;
    if (q->numProcessors != 0) return 0;
    if (q->options4 & SUB4_HOST_FILE) return say(c, "%s", hostFileGiven);
    char *cursor = c.value;
    int lo = 0, hi = 0;
    if (getValPair(&cursor, &lo, &hi) != 0 || (lo == 2147483647 && hi == 2147483647))
        return say(c, "Bad argument for option -n");
    const char *hpc = tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue;
    bool tasks = hpc && strcasecmp(hpc, "Y") == 0;
    if ((lo != 2147483647 && lo < 1) || (hi != 2147483647 && hi < 1))
        return say(c, tasks ? "The number of tasks must be a positive integer"
                            : "The number of processors must be a positive integer");
    int minP = 0, maxP = 0;
    if (lo != 2147483647) minP = maxP = lo;
    if (hi != 2147483647) {
        maxP = hi;
        if (lo == 2147483647) minP = 1;
    }
    if (minP > maxP) return say(c, "Bad argument for option -n");
    q->numProcessors = minP;
    q->maxNumProcessors = maxP;
    return 0;
}

int hHostFile(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    if (strlen(c.value) > 4094)
        return say(c, "User-specified host file path too long. Limited to %d characters", 4095);
    auto ordinary = [](int v) { return v != 0 && v != 0x7fffffff && v != 0x7ffffffe; };
    if (q->numAskedHosts != 0 || (ordinary(q->numProcessors) && ordinary(q->maxNumProcessors)))
        return say(c, "%s", hostFileConflict);
    if (q->options2 & SUB2_EXTSCHED)
        return say(c, "Cannot specify external scheduling options (-ext[sched]) with a user-specified host "
                      "file (-hostfile option)");
    q->hostFile = c.value;
    q->options4 |= SUB4_HOST_FILE;
    return 0;
}

int hClusters(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    c.req->options4 |= SUB4_CLUSTERS;
    char **kept = nullptr;
    int n = 0;
    if (getAskedClusters_(c.value, &kept, &n) != 0) {
        tvqerrno = TVQE_TQ_CALL;
        return say(c, "%s", tq_sysmsg());
    }
    if (n == 0) return usage(c);
    /* The split list is the library's until its next call: the record
     * gets copies. */
    char **names = copyWords(kept, n);
    if (!names) return batchErr(c, TVQE_NO_MEM, nullptr);
    freeWords(c.req->askedClusters, c.req->numAskedClusters);
    c.req->askedClusters = names;
    c.req->numAskedClusters = n;
    return 0;
}

int hExtsched(Ctx &c, const OptRow &) {
    if (c.req->options4 & SUB4_HOST_FILE)
        return say(c,
                   "Cannot specify external scheduling options (-ext[sched]) with a user-specified host file "
                   "(-hostfile option)");
    if (c.req->extsched) return 0;
    if (extSyntaxChk(c.value) != 1) {
        if (!c.errMsg) fprintf(stderr, "%s\n", extStrError());
        return say(c, "Extsched option syntax error");
    }
    c.req->extsched = c.value;
    c.req->options2 |= SUB2_EXTSCHED;
    return 0;
}

/* ---- limits ---- */

const char *const limitNames[TVQ_SUB_NLIMITS] = {
    "CPULIMIT", "FILELIMIT", "DATALIMIT", "STACKLIMIT", "CORELIMIT",    "MEMLIMIT",
    "",         "",          "SWAPLIMIT", "RUNLIMIT",   "PROCESSLIMIT", "THREADLIMIT"};

bool limitSet(const submit *q, int i) {
    return q->rLimits[i] != -1 || q->rLimits64[i] != -1;
}

int hMemLimit(Ctx &c, const OptRow &r) {
    int i = (int)r.field;
    submit *q = c.req;
    if (limitSet(q, i)) return 0;
    std::string v = c.value;
    if (i == 5) {
        bool hard = v.size() > 1 && v.back() == '!';
        if (hard) v.pop_back();
        if ((hard ? enableJobHardMemoryLimit(&q->submitExt) : disableJobHardMemoryLimit(&q->submitExt)) != 0)
            return batchErr(c, TVQE_NO_MEM, nullptr);
    }
    int minimum = i == 4 ? 0 : 1;
    if (isint_(v.c_str()) && atoi(v.c_str()) >= minimum) {
        q->rLimits[i] = atoi(v.c_str());
        return 0;
    }
    if (islongint_(v.c_str())) {
        q->rLimits64[i] = strtoll(v.c_str(), nullptr, 10);
        if (q->rLimits64[i] > 0) return 0;
    }
    int64_t conv = convCustomizedUnit4Limit64(v.c_str(), i == 1 ? 1 : 0);
    if (conv < 0) {
        q->rLimits64[i] = -1;
        return say(
            c,
            "%s value <%s> is not valid. Limit must be a positive integer. You can use the following units "
            "for the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)",
            limitNames[i], c.value);
    }
    if (conv < 2147483648LL) {
        q->rLimits[i] = (int)conv;
        q->rLimits64[i] = -1;
    } else {
        q->rLimits64[i] = conv;
    }
    return 0;
}

int hCountLimit(Ctx &c, const OptRow &r) {
    int i = (int)r.field;
    if (limitSet(c.req, i)) return 0;
    if (!isint_(c.value) || atoi(c.value) < 1) {
        if (i == 10) return say(c, "%s: PROCESSLIMIT value should be a positive integer", c.value);
        return say(c, "%s: THREADLIMIT value should be a positive integer\n", c.value);
    }
    c.req->rLimits[i] = atoi(c.value);
    return 0;
}

/* The normalising host of a CPU or run time: one name per record. */
int applyHostSpec(Ctx &c, const char *host) {
    submit *q = c.req;
    q->options |= SUB_HOST_SPEC;
    if (q->hostSpec && strcmp(q->hostSpec, host) != 0)
        return say(c, "More than one host_spec is specified: <%s> and <%s>", q->hostSpec, host);
    /* The name lies inside the value, which outlives the record's use. */
    if (!q->hostSpec) q->hostSpec = const_cast<char *>(host);
    return 0;
}

const char hostNotAllowed[] =
    "%s: Host specification is not allowed for -We+ or -Wep. Execution host specification will be used";

/* How a time value treats its "/host" part. */
enum HostPart {
    HOST_TAKEN,        /* "/host" names the normalising host; a bare "/" is dropped */
    HOST_TAKEN_STRICT, /* the same, but a bare "/" makes the time bad */
    HOST_REFUSED       /* a "/host" is refused */
};

/* "[hours:]minutes[/host]" in minutes; -1 after a message.  what names the
 * figure in the messages. */
long long readRunTime(Ctx &c, const char *what, HostPart hostPart) {
    std::string v = c.value;
    size_t slash = v.find('/');
    if (slash != std::string::npos && slash + 1 < v.size()) {
        if (hostPart == HOST_REFUSED) {
            say(c, hostNotAllowed, c.value);
            return -1;
        }
        if (applyHostSpec(c, c.value + slash + 1)) return -1;
        v.resize(slash);
    } else if (slash != std::string::npos && hostPart != HOST_TAKEN_STRICT) {
        v.resize(slash);
    }
    size_t colon = v.find(':');
    std::string h = colon == std::string::npos ? "0" : v.substr(0, colon);
    std::string m = colon == std::string::npos ? v : v.substr(colon + 1);
    if (!isint_(h.c_str()) || !isint_(m.c_str()) || atoll(h.c_str()) < 0 || atoll(m.c_str()) < 0) {
        say(c, "%s: Bad %s specification", c.value, what);
        return -1;
    }
    long long total = atoll(h.c_str()) * 60 + atoll(m.c_str());
    if (total * 60 >= 2147483648LL) {
        say(c, "%s: %s value is too big", c.value, what);
        return -1;
    }
    return total;
}

int hTimeLimit(Ctx &c, const OptRow &r) {
    int i = (int)r.field;
    if (c.req->rLimits[i] != -1) return 0;
    long long minutes =
        i == 0 ? readRunTime(c, "CPULIMIT", HOST_TAKEN) : readRunTime(c, "RUNLIMIT", HOST_TAKEN_STRICT);
    if (minutes < 0) return -1;
    c.req->rLimits[i] = (int)(minutes * 60);
    return 0;
}

/* A completion percentage "N[.d[d]]", 0 < N.dd <= 100, packed as N * 2^24
 * plus hundredths; -1 after a message. */
long long readPercentage(Ctx &c) {
    const char *v = c.value;
    const char *slash = strchr(v, '/');
    if (slash && slash[1]) {
        say(c, hostNotAllowed, v);
        return -1;
    }
    const char *dot = strchr(v, '.');
    std::string whole = dot ? std::string(v, (size_t)(dot - v)) : v;
    std::string frac = dot ? dot + 1 : "";
    bool good = isdigitstr_(whole.c_str()) && isint_(whole.c_str()) && (!dot || isdigitstr_(frac.c_str()));
    if (good && frac.size() > 2) {
        say(c, "%s: More than 2 digits after the decimal point", v);
        return -1;
    }
    if (!good) {
        if (strchr(v, '%'))
            say(c, "%s: Do not include the '%%' symbol when running jamend -Wep", v);
        else
            say(c, "%s: Bad percentage specification", v);
        return -1;
    }
    long long n = atoll(whole.c_str());
    long long hundredths = frac.empty() ? 0 : frac.size() == 1 ? (frac[0] - '0') * 10 : atoll(frac.c_str());
    if (n * 100 + hundredths <= 0 || n * 100 + hundredths > 10000) {
        say(c, "%s: Completion percentage must be a value greater than 0 and less than or equal to 100", v);
        return -1;
    }
    return n * (1LL << 24) + hundredths;
}

/* -We (minutes, may name a host), -We+ (minutes to add) and -Wep (a
 * completion percentage); the last two come from the modification
 * vocabulary. */
int hRunEstimate(Ctx &c, const OptRow &r) {
    if (c.modify && c.weForms++)
        return say(c, "You must use only one of -We, -We+, or -Wep to modify estimated run time");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    long long estimate;
    if (r.extKey == SUB3_RUNTIME_ESTIMATION_PERC) {
        estimate = readPercentage(c);
    } else {
        long long minutes =
            readRunTime(c, "RUNTIME", r.extKey == SUB3_RUNTIME_ESTIMATION_ACC ? HOST_REFUSED : HOST_TAKEN);
        estimate = minutes < 0 ? -1 : minutes * 60;
    }
    if (estimate < 0) return -1;
    c.req->options3 |= (int)(SUB3_RUNTIME_ESTIMATION | (unsigned)r.extKey);
    c.req->runtimeEstimation = (int)estimate;
    return 0;
}

/* ---- input, output, transfer, interactive ---- */

int hInFile(Ctx &c, const OptRow &r) {
    bool spool = r.bit == SUB2_IN_FILE_SPOOL;
    submit *q = c.req;
    if (spool && subDisableSpool) return say(c, "The SPOOL_DIR Feature is disabled");
    bool other = spool ? ((q->options & SUB_IN_FILE) || (q->delOptions & SUB_IN_FILE))
                       : ((q->options2 & SUB2_IN_FILE_SPOOL) || (q->delOptions2 & SUB2_IN_FILE_SPOOL));
    if (other) return say(c, "%s options are exclusive", "is|i");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    q->inFile = c.value;
    return setBits(q, r.word, r.bit);
}

int hOutFile(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, 1, r.bit)) return 0;
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    bool err = r.bit == SUB_ERR_FILE;
    unsigned over = err ? 0x800000 : 0x400000;
    textField(c.req, r.field) = c.value;
    c.req->options |= (int)r.bit;
    c.req->options2 &= ~(int)over;
    if (r.extKey) c.req->options2 |= (int)over;
    (err ? c.sawErr : c.sawOut) = true;
    /* an error file that is the output file adds nothing: both streams go
     * to the output file */
    if (c.sawOut && c.sawErr && c.req->errFile && c.req->outFile &&
        strcmp(c.req->errFile, c.req->outFile) == 0) {
        c.req->errFile = (char *)"";
        c.req->options &= ~(int)SUB_ERR_FILE;
    }
    return 0;
}

/* -Zs spools the job command; in modify mode it names the new command,
 * which is spooled too. */
int hSpoolCmd(Ctx &c, const OptRow &r) {
    submit *q = c.req;
    if (subDisableSpool) return say(c, "The SPOOL_DIR Feature is disabled");
    /* -Z sets the new-command bit without the spool bit. */
    if ((q->options2 & SUB2_MODIFY_CMD) && !(q->options2 & SUB2_JOB_CMD_SPOOL))
        return say(c, "%s options are exclusive", "Zsn|Zs|Z");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (c.modify) {
        if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
        q->newCommand = c.value;
        q->options2 |= SUB2_MODIFY_CMD;
    }
    q->options2 |= SUB2_JOB_CMD_SPOOL;
    return 0;
}

/* -Z (modify mode): the job's new command, not spooled. */
int hNewCmd(Ctx &c, const OptRow &) {
    submit *q = c.req;
    if ((q->options2 & SUB2_JOB_CMD_SPOOL) || (q->delOptions2 & SUB2_JOB_CMD_SPOOL))
        return say(c, "%s options are exclusive", "Zsn|Zs|Z");
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    q->newCommand = c.value;
    q->options2 |= SUB2_MODIFY_CMD;
    return 0;
}

int hFileTransfer(Ctx &c, const OptRow &r) {
    submit *q = c.req;
    if (q->options & SUB_RESTART) {
        q->options |= SUB_RESTART_FORCE;
        return 0;
    }
    if (!gateOpen(c, r.word, r.bit)) return 0;
    /* A cut name would transfer some other file. */
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    std::string v = c.value;
    static const struct {
        const char *op;
        int flags;
    } ops[] = {{"<<", 10}, {"><", 3}, {"<>", 3}, {">>", -1}, {"<", 2}, {">", 1}};
    size_t at = std::string::npos;
    const char *op = "";
    int flags = 0;
    for (const auto &o : ops) {
        at = v.find(o.op);
        if (at != std::string::npos) {
            op = o.op;
            flags = o.flags;
            break;
        }
    }
    auto invalid = [&]() {
        return say(c, "Invalid file operation \"%s\" specification in -f \"%s\"", op, c.value);
    };
    if (at == std::string::npos || flags < 0) return invalid();
    std::string local = v.substr(0, at), remote = v.substr(at + strlen(op));
    if (local.find('>') != std::string::npos || remote.find_first_of("<>") != std::string::npos)
        return invalid();
    if (local.empty()) return say(c, "Invalid local file specification in -f \"%s\"", c.value);
    char before = local.back();
    if (before == '@') {
        flags += 32;
        local.pop_back();
    } else if (before != ' ') {
        return invalid();
    }
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    local = trim(local);
    if (local.empty()) return say(c, "Invalid local file specification in -f \"%s\"", c.value);
    if (!remote.empty() && remote[0] != ' ') return invalid();
    remote = trim(remote);
    if (remote.empty()) remote = local;
    xFile x{strdup(local.c_str()), strdup(remote.c_str()), flags};
    if (!x.subFn || !x.execFn) {
        free(x.subFn);
        free(x.execFn);
        return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory");
    }
    if (q->xf != xfArray) {
        xfArray = nullptr;
        xfRoom = 0;
    }
    if (q->nxf >= xfRoom) {
        xFile *grown = static_cast<xFile *>(realloc(xfArray, (size_t)(xfRoom + 10) * sizeof(xFile)));
        if (!grown) {
            free(x.subFn);
            free(x.execFn);
            if (c.errMsg) return say(c, "%s: %s() failed, %s.", "parseXF", "myrealloc", tvq_sysmsg());
            return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory for -f option");
        }
        memset(grown + xfRoom, 0, 10 * sizeof(xFile));
        xfArray = grown;
        xfRoom += 10;
    }
    xfArray[q->nxf++] = x;
    q->xf = xfArray;
    q->options |= SUB_OTHER_FILES;
    return 0;
}

int hInteractive(Ctx &c, const OptRow &r) {
    if (c.interactive++) return usage(c);
    if (strcmp(r.name, "IX") == 0 && !getenv("DISPLAY"))
        return say(
            c, "You cannot submit an interactive X-window job without setting the DISPLAY environment "
               "variable. \nDefine DISPLAY in your environment before submitting interactive X-window job");
    c.req->options |= (int)r.bit;
    c.req->options3 |= r.extKey;
    return 0;
}

int hBlock(Ctx &c, const OptRow &) {
    if (c.interactive++) return usage(c);
    c.req->options2 |= SUB2_BLOCK;
    return 0;
}

int hXForward(Ctx &c, const OptRow &) {
    c.xfCount++;
    return 0;
}

int hDataGrp(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!c.value || !*c.value) return say(c, "Data group must be specified");
    std::string v = c.value;
    size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
    if (b == std::string::npos)
        return say(c, "Data group <%s> is not valid. Specify an existing group", c.value);
    char *copy = strdup(v.substr(b, e - b + 1).c_str());
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->dataGrp);
    c.req->dataGrp = copy;
    c.req->options4 |= SUB4_DATA_USER_GROUP;
    return 0;
}

int hData(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!c.value || !*c.value) return say(c, "Data specification file must be specified");
    std::string joined = c.req->dataReq ? std::string(c.req->dataReq) + " " + c.value : c.value;
    char *copy = strdup(joined.c_str());
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->dataReq);
    c.req->dataReq = copy;
    c.req->options4 |= SUB4_DATA_REQ;
    return 0;
}

int hStage(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (get_pairFromSubmit_ext(c.req->submitExt, SUBEXT_STAGE))
        return say(c, "Multiple -stage options are not supported");
    if (!*c.value) return say(c, "Stage requirement must be specified");
    int64_t least = 0, most = 0;
    if (parseStageReq(c.value, &least, &most, nullptr, nullptr) != 0)
        return say(c, "Stage requirement syntax is not valid");
    if (setExt(c, SUBEXT_STAGE, c.value)) return -1;
    c.req->options4 |= SUB4_STAGE;
    return 0;
}

int hNetwork(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    struct networkReq scratch;
    int rc = getNetworkReqFromString(c.value, &scratch);
    freeNetworkReq(&scratch);
    if (rc != 0) return batchErr(c, rc, nullptr);
    return hText(c, r);
}

/* Checked even when an earlier source already gave the requirement.  The
 * syntax error goes to the standard error stream whoever called, also when
 * the caller collects the other refusals in its buffer; such a caller
 * reports the refusal on a line of its own later (a pack line by its
 * number), so the text ends its line. */
int hJobAff(Ctx &c, const OptRow &r) {
    if (hExt(c, r)) return -1;
    if (parseJobAff(c.value, nullptr, JOBAFF_STRICT) != 0)
        return sayStderr(c, c.errMsg ? "%s\n" : "%s", getJobaffReqSynErrMsg());
    return 0;
}

/* Under the newer GPU syntax the model, tile, memory, link and affinity
 * settings belong to other options, so a -gpu value may not name them. */
bool usesMovedGpuKeywords(const GpuReq &g) {
    return g.gmodel[0] || g.gtile[0] || g.gmem[0] || g.glink > 0 || g.aff >= 0;
}

int hGpu(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    GpuReq g;
    initGpuReq(&g);
    int rc = getGpuReqFromString(c.value, &g);
    const char *newSyntax = tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue;
    if (newSyntax && strcasecmp(newSyntax, "y") == 0 && usesMovedGpuKeywords(g))
        return batchErr(c, TVQE_GPUREQ_SYNTAX, c.value);
    if (strcmp(c.value, "-") == 0) {
        /* "-" asks for the cluster's default GPU requirement. */
        g.num = -1;
        g.mode = 4;
        g.mps = g.jExclusive = g.aff = -1;
    } else if (rc != 0) {
        return batchErr(c, rc, c.value);
    }
    auto num = [&](int key, int v) { return setExt(c, key, std::to_string(v).c_str()); };
    if (num(SUBEXT_GPU_NUM, g.num) || num(SUBEXT_GPU_MODE, g.mode) || num(SUBEXT_GPU_MPS, g.mps) ||
        num(SUBEXT_GPU_JEXCLUSIVE, g.jExclusive) || setExt(c, SUBEXT_GPU_MODEL, g.gmodel) ||
        setExt(c, SUBEXT_GPU_MEM, g.gmem) || setExt(c, SUBEXT_GPU_TILE, g.gtile))
        return -1;
    if (g.glink > 0 && num(SUBEXT_GPU_NVLINK, g.glink)) return -1;
    if (num(SUBEXT_GPU_AFFINITY, g.aff) || num(SUBEXT_GPU_UNIT, g.numUnit) ||
        num(SUBEXT_GPU_BLOCK, g.block) || num(SUBEXT_GPU_PACK, g.gpack) || num(SUBEXT_GPU_VENDOR, g.gvendor))
        return -1;
    c.req->options4 |= SUB4_GPU_REQ;
    return 0;
}

int hFreq(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    int k = 0;
    if (cpuFrequencyCheck(c.value, &k) != 0)
        return say(
            c,
            "CPU frequency <%s> is not valid. CPU frequency must be between 1KHz and 1000GHz and include a "
            "supported unit (KHz, MHz or GHz - unit is GHz if not specified)",
            c.value);
    char buf[24];
    snprintf(buf, sizeof buf, "%d", k);
    if (setExt(c, SUBEXT_FREQUENCY, buf)) return -1;
    c.req->options4 |= SUB4_FREQUENCY;
    return 0;
}

int hPendLimit(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    const char *what = r.extKey == SUBEXT_PEND_TIME_LIMIT ? "PendTimeLimit" : "EligiblePendTimeLimit";
    /* The reader the queue file and the xsend modify file use, so that the
     * same text means the same limit everywhere. */
    int minutes = parsePendTimeLimit(c.value);
    if (minutes == -2)
        return say(c, "%s: The specified value for %s must be a positive integer", c.value, what);
    if (minutes == -3)
        return say(c, "%s: The specified value for %s is too large. %s cannot be greater than %d minutes",
                   c.value, what, what, 35791394);
    if (minutes < 0) return say(c, "%s: Invalid specified value for %s", c.value, what);
    char buf[24];
    snprintf(buf, sizeof buf, "%lld", (long long)minutes * 60);
    if (setExt(c, r.extKey, buf)) return -1;
    return setBits(c.req, 4, r.bit);
}

int hZqTmpl(Ctx &c, const OptRow &) {
    char **w = nullptr;
    int n = 0;
    if (splitWords(c.value, &w, &n) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
    bool allNone = n > 0;
    for (int i = 0; i < n; i++)
        allNone = allNone && strcasecmp(w[i], "none") == 0;
    freeWords(w, n);
    if (gateOpen(c, 4, 0x1) && allNone) c.req->options4 |= 0x1;
    if (c.req->options4 & 0x1) return 0;
    if (!gateOpen(c, 4, SUB4_ZQ_TEMPLATE)) return 0;
    c.req->zqTmpls = c.value;
    c.req->options4 |= SUB4_ZQ_TEMPLATE;
    return 0;
}

int hZqMtype(Ctx &c, const OptRow &) {
    if (strcasecmp(c.value, "vm") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_VM;
    else if (strcasecmp(c.value, "pm") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_PM;
    else if (strcasecmp(c.value, "any") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_ANY;
    else
        return say(c, "%s: Incorrect machine type. Specify vm or pm or any", c.value);
    return 0;
}

int hZqLiveMig(Ctx &c, const OptRow &) {
    bool yes = strcasecmp(c.value, "y") == 0 || strcasecmp(c.value, "yes") == 0;
    bool no = strcasecmp(c.value, "n") == 0 || strcasecmp(c.value, "no") == 0;
    if (!yes && !no) return say(c, "zq_livemigvm %s is not valid. Valid values are y|yes|n|no.", c.value);
    unsigned bit = yes ? SUB4_ZQ_MIGRATABLE : SUB4_ZQ_NOT_MIGRATABLE;
    if (!gateOpen(c, 4, bit)) return 0;
    c.req->options4 |= (int)bit;
    return 0;
}

/* ---- reset forms ---- */

const char modifyAndReset[] = "You cannot modify and reset at the same time";

/* How a reset form clears what a job has. */
enum ResetKind {
    RESET_BITS,  /* a reset bit in a reset word (or in option word 5 or 6) */
    RESET_LIMIT, /* -2 in the limit */
    RESET_TIME,  /* -2 in the begin or termination time */
    RESET_TASKS  /* the largest task counts and a reset bit */
};

/* One reset form.  of: the options it resets, blank-separated.  setWord,
 * setBit: what those options set (a reset form given after them is a
 * conflict).  delWord, delBit: the reset bit, in delOptions to
 * delOptions4 (1 to 4) or in option word 5 or 6.  index: the limit, or 0
 * begin / 1 termination time.  conflict: the message of a conflict, the
 * common one going to the standard error stream.  extra: a further check,
 * run first. */
enum ResetExtra : unsigned char { EXTRA_NONE, EXTRA_NOTIFY, EXTRA_DEPEND };
enum ResetConflict : unsigned char { CONFLICT_COMMON, CONFLICT_TI_TIN };
/* The names are held in the row and the further check and message are
 * named by number, so that the table needs no relocation at start and
 * stays read-only; a name too long for its field does not compile. */
struct ResetRow {
    char name[16];
    char of[16];
    ResetKind kind;
    int setWord;
    unsigned setBit;
    int delWord;
    unsigned delBit;
    int index;
    ResetConflict conflict;
    ResetExtra extra;
};

int resetNotify(Ctx &c) {
    if (c.sawNe) return say(c, "Cannot specify -Nn and -Ne at the same time");
    c.sawNn = true;
    return setBits(c.req, 6, 0x2);
}

int resetDepend(Ctx &c) {
    if (c.req->options4 & SUB4_ORPHAN_TERM_NO_WAIT)
        return say(c, "Cannot specify -wn and -ti at the same time");
    return 0;
}

const char tiAndTin[] = "Cannot specify -ti and -tin at the same time";

#define BITS(n, of, sw, sb, dw, db)                                                                          \
    { n, of, RESET_BITS, sw, sb, dw, db, 0, CONFLICT_COMMON, EXTRA_NONE }
#define LIMIT(n, of, i)                                                                                      \
    { n, of, RESET_LIMIT, 0, 0, 0, 0, i, CONFLICT_COMMON, EXTRA_NONE }

const ResetRow resets[] = {
    BITS("Jn", "J", 1, SUB_JOB_NAME, 1, 0x1),
    BITS("Jdn", "Jd", 3, SUB3_JOB_DESCRIPTION, 3, 0x2000000),
    BITS("qn", "q", 1, SUB_QUEUE, 1, 0x2),
    BITS("Pn", "P", 1, SUB_PROJECT_NAME, 1, 0x2000000),
    BITS("Lpn", "Lp", 2, SUB2_LICENSE_PROJECT, 2, 0x200000),
    BITS("Gn", "G", 1, SUB_USER_GROUP, 1, 0x200),
    BITS("gn", "g", 2, SUB2_JOB_GROUP, 2, 0x40000),
    BITS("slan", "sla", 2, SUB2_SLA, 2, 0x80000),
    BITS("spn", "sp", 2, SUB2_JOB_PRIORITY, 2, 0x200),
    BITS("Un", "U", 2, SUB2_USE_RSV, 2, 0x8000),
    BITS("appn", "app", 3, SUB3_APP, 3, 0x1),
    BITS("apsn", "aps", 3, SUB3_ABSOLUTE_PRIORITY, 3, 0x4),
    BITS("Bn", "B", 1, SUB_NOTIFY_BEGIN, 1, 0x100),
    BITS("xn", "x", 1, SUB_EXCLUSIVE, 1, 0x40),
    BITS("un", "u", 1, SUB_MAIL_USER, 1, 0x400000),
    {"Nn", "N", RESET_BITS, 1, SUB_NOTIFY_END, 1, 0x80, 0, CONFLICT_COMMON, EXTRA_NOTIFY},
    BITS("notifyn", "notify", 6, 0x4, 6, SUB6_NOTIFY),
    {"bn", "b", RESET_TIME, 0, 0, 0, 0, 0, CONFLICT_COMMON, EXTRA_NONE},
    {"tn", "t", RESET_TIME, 0, 0, 0, 0, 1, CONFLICT_COMMON, EXTRA_NONE},
    {"wn", "w", RESET_BITS, 1, SUB_DEPEND_COND, 1, 0x20000, 0, CONFLICT_COMMON, EXTRA_DEPEND},
    {"tin", "ti", RESET_BITS, 4, SUB4_ORPHAN_TERM_NO_WAIT, 4, 0x8000, 0, CONFLICT_TI_TIN, EXTRA_NONE},
    BITS("wtn", "wt", 2, SUB2_WARNING_TIME_PERIOD, 2, 0x2000),
    BITS("wan", "wa", 2, SUB2_WARNING_ACTION, 2, 0x4000),
    BITS("kn", "k", 1, SUB_CHKPNT_DIR | SUB_CHKPNT_PERIOD, 1, 0xc00),
    BITS("mign", "mig", 3, SUB3_MIG_THRESHOLD, 3, 0x800),
    BITS("Qn", "Q", 3, SUB3_JOB_REQUEUE, 3, 0x200),
    BITS("arn", "ar", 3, SUB3_AUTO_RESIZABLE, 3, 0x40000),
    BITS("rn", "r", 1, SUB_RERUNNABLE, 1, 0x4000),
    BITS("rncn", "rnc", 3, SUB3_NOTIFY_CMD, 3, 0x80000),
    BITS("En", "E", 1, SUB_PRE_EXEC, 1, 0x100000),
    BITS("Epn", "Ep", 3, SUB3_POST_EXEC, 3, 0x10),
    BITS("Ln", "L", 1, SUB_LOGIN_SHELL, 1, 0x200000),
    BITS("uln", "ul", 3, SUB3_USER_SHELL_LIMITS, 3, 0x20),
    BITS("cwdn", "cwd", 3, SUB3_CWD, 3, 0x40),
    BITS("sn", "s", 1, SUB_WINDOW_SIG, 1, 0x8000),
    BITS("Xn", "X", 1, SUB_EXCEPT, 1, 0x20000000),
    BITS("Rn", "R", 1, SUB_RES_REQ, 1, 0x40000),
    BITS("mn", "m", 1, SUB_HOST, 1, 0x4),
    {"nn", "n", RESET_TASKS, 0, 0, 2, 0x400, 0, CONFLICT_COMMON, EXTRA_NONE},
    BITS("hostfilen", "hostfile", 4, SUB4_HOST_FILE, 4, 0x10000),
    BITS("clustersn", "clusters", 4, SUB4_CLUSTERS, 4, 0x80),
    LIMIT("cn", "c", 0),
    LIMIT("Fn", "F", 1),
    LIMIT("Dn", "D", 2),
    LIMIT("Sn", "S", 3),
    LIMIT("Cn", "C", 4),
    LIMIT("Mn", "M", 5),
    LIMIT("vn", "v", 8),
    LIMIT("Wn", "W", 9),
    LIMIT("pn", "p", 10),
    LIMIT("Tn", "T", 11),
    BITS("Wen", "We We+ Wep", 3, SUB3_RUNTIME_ESTIMATION, 3, 0x80),
    BITS("hln", "hl", 4, SUB4_MEM_SWAP_HOST_LIMIT, 4, 0x20000),
    BITS("in", "i", 1, SUB_IN_FILE, 1, 0x8),
    BITS("isn", "is", 2, SUB2_IN_FILE_SPOOL, 2, 0x80),
    BITS("on", "o oo", 1, SUB_OUT_FILE, 1, 0x10),
    BITS("en", "e eo", 1, SUB_ERR_FILE, 1, 0x20),
    BITS("fn", "f", 1, SUB_OTHER_FILES, 1, 0x80000),
    BITS("outdirn", "outdir", 4, SUB4_OUTDIR, 4, 0x40),
    BITS("Zsn", "Zs", 2, SUB2_JOB_CMD_SPOOL, 2, 0x100),
    BITS("gpun", "gpu", 4, SUB4_GPU_REQ, 4, 0x10000000),
    BITS("networkn", "network", 4, SUB4_NETWORK, 4, 0x200),
    BITS("datan", "data", 4, SUB4_DATA_REQ, 4, 0x200000),
    BITS("datagrpn", "datagrp", 4, SUB4_DATA_USER_GROUP, 4, 0x800000),
    BITS("stagen", "stage", 4, SUB4_STAGE, 4, 0x40000000),
    BITS("jobaffn", "jobaff", 6, SUB6_JOBAFF, 6, 0x20),
    BITS("freqn", "freq", 4, SUB4_FREQUENCY, 4, 0x800),
    BITS("ptln", "ptl", 4, SUB4_PEND_TIME_LIMIT, 4, 0x2000000),
    BITS("eptln", "eptl", 4, SUB4_ELIGIBLE_PEND_TIME_LIMIT, 4, 0x4000000),
    BITS("zq_tmpln", "zq_tmpl", 4, 0x1 | SUB4_ZQ_TEMPLATE, 4, 0x2),
    BITS("zq_vmactionn", "zq_vmaction", 4, SUB4_ZQ_PREEMPTACTION_VM, 4, 0x10),
    BITS("zq_livemigvmn", "zq_livemigvm", 4, SUB4_ZQ_MIGRATABLE | SUB4_ZQ_NOT_MIGRATABLE, 4, 0x180000),
    BITS("smtn", "smt", 5, SUB5_SMT, 5, 0x4000000),
    BITS("core_isolationn", "core_isolation", 5, SUB5_CORE_ISOLATION, 5, 0x8000000),
    BITS("cn_memn", "cn_mem", 5, SUB5_CN_MEM, 5, 0x10000000),
    BITS("kuzn", "kuz", 5, SUB5_KUZ, 5, 0x20000000),
    BITS("step_cgroupn", "step_cgroup", 5, SUB5_STEP_CGROUP, 5, 0x40000000),
    BITS("alloc_flagsn", "alloc_flags", 5, SUB5_ALLOC_FLAGS, 5, 0x80000000u),
    BITS("rcacctn", "rcacct", 6, SUB6_RC_ACCOUNT, 6, 0x80),
};

#undef BITS
#undef LIMIT

const ResetRow *findReset(const char *name) {
    for (const ResetRow &r : resets)
        if (strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

/* The reset form of an option, if it has one. */
const ResetRow *resetOf(const char *name) {
    for (const ResetRow &r : resets) {
        for (const char *p = r.of; *p;) {
            size_t n = strcspn(p, " ");
            if (n == strlen(name) && strncmp(p, name, n) == 0) return &r;
            p += n;
            p += strspn(p, " ");
        }
    }
    return nullptr;
}

template <typename Record> auto &resetTime(Record &q, const ResetRow &r) {
    return r.index == 0 ? q.beginTime : q.termTime;
}

bool limitHeld(const submit *q, int i) {
    return (q->rLimits[i] != -1 && q->rLimits[i] != -2) || (q->rLimits64[i] != -1 && q->rLimits64[i] != -2);
}

/* Whether the reset form was given for this record already. */
bool resetGiven(const Ctx &c, const ResetRow &r) {
    const submit *q = c.req;
    switch (r.kind) {
    case RESET_LIMIT: return q->rLimits[r.index] == -2;
    case RESET_TIME: return resetTime(*q, r) == -2;
    case RESET_TASKS: return (q->delOptions2 & (int)r.delBit) != 0;
    default: break;
    }
    switch (r.delWord) {
    case 1: return (q->delOptions & (int)r.delBit) != 0;
    case 2: return (q->delOptions2 & (int)r.delBit) != 0;
    case 3: return (q->delOptions3 & (int)r.delBit) != 0;
    case 4: return (q->delOptions4 & (int)r.delBit) != 0;
    default: return (word(q, r.delWord) & r.delBit) != 0;
    }
}

/* A conflict between an option and its reset form.  The common message
 * goes to the standard error stream even with an error buffer, except for
 * the times and task counts. */
int resetConflict(Ctx &c, const ResetRow &r) {
    if (r.conflict == CONFLICT_TI_TIN) return say(c, "%s", tiAndTin);
    if (r.kind == RESET_TIME || r.kind == RESET_TASKS) return say(c, "%s", modifyAndReset);
    return sayStderr(c, "%s", modifyAndReset);
}

int setResetBit(submit *q, int w, unsigned bit) {
    int *del = w == 1   ? &q->delOptions
               : w == 2 ? &q->delOptions2
               : w == 3 ? &q->delOptions3
                        : &q->delOptions4;
    if (w > 4) return setBits(q, w, bit);
    *del = (int)((unsigned)*del | bit);
    return 0;
}

const OptRow *findRow(const char *name);

int applyReset(Ctx &c, const ResetRow &r) {
    submit *q = c.req;
    if (r.extra == EXTRA_NOTIFY && resetNotify(c) != 0) return -1;
    if (r.extra == EXTRA_DEPEND && resetDepend(c) != 0) return -1;
    switch (r.kind) {
    case RESET_LIMIT:
        if (limitHeld(q, r.index)) return resetConflict(c, r);
        q->rLimits[r.index] = -2;
        if (r.index == 5 && disableJobHardMemoryLimit(&q->submitExt) != 0)
            return batchErr(c, TVQE_NO_MEM, nullptr);
        break;
    case RESET_TIME: {
        time_t &t = resetTime(*q, r);
        if (t != 0 && t != -2) return resetConflict(c, r);
        t = -2;
        break;
    }
    case RESET_TASKS:
        if (q->numProcessors != 0 && !resetGiven(c, r)) return resetConflict(c, r);
        q->numProcessors = q->maxNumProcessors = 0x7fffffff;
        q->delOptions2 |= (int)r.delBit;
        break;
    default:
        if (word(q, r.setWord) & r.setBit) return resetConflict(c, r);
        if (setResetBit(q, r.delWord, r.delBit) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
        break;
    }
    /* A reset changes the job as the option would. */
    std::string first(r.of, strcspn(r.of, " "));
    if (const OptRow *opt = findRow(first.c_str())) q->options2 |= (int)opt->marker;
    return 0;
}

/* The reset forms that the submission vocabulary also lists as flags. */
int hReset(Ctx &c, const OptRow &r) {
    return applyReset(c, *findReset(r.name));
}

/* ---- the table ---- */

#define T(n, f, w, b, g, m, fld, k, len, msg)                                                                \
    { n, handlerNumber(f), whyNumber(msg), w, b, g, m, fld, k, len }
#define NOF ((ptrdiff_t)-1)

constexpr char intWhy[] = "the value should be a positive integer";

constexpr Handler kHandlers[] = {
    hStage,       hExtOnce,    hHostFile, hHelp,      hFlag,      hText,         hCountLimit,  hReset,
    hZqTmpl,      hZqMtype,    hExt,      hZqLiveMig, hNotify,    hJobAff,       hXsend,       hDataGrp,
    hData,        hWarnAction, hWarnTime, hTi,        hFreq,      hFileTransfer, hCheckpoint,  hResReq,
    hMig,         hHosts,      hInFile,   hOutFile,   hPendLimit, hExtsched,     hSmt,         hNetwork,
    hExtChoice,   hCnMem,      hSpoolCmd, hNewCmd,    hTasks,     hRequeue,      hTime,        hPriority,
    hSignal,      hClusters,   hGpu,      hTimeLimit, hMemLimit,  hPack,         hRunEstimate, hProject,
    hInteractive, hNoRerun,    hRerun,    hXForward,  hNotifyNe,  hNotifyN,      hVersion,     hUserGroup,
    hBlock,       hJobGroup,   hJsdl,     hOptFile,   hExcept,
};

consteval unsigned char handlerNumber(Handler f) {
    for (size_t i = 0; i < std::size(kHandlers); i++)
        if (kHandlers[i] == f) return (unsigned char)i;
    throw "a handler of the table is missing from kHandlers";
}

constexpr const char *kWhys[] = {
    nullptr,
    intWhy,
    "Invalid syntax for option -env",
    "%s: Application profile name too long",
    "%s: licenseProject is too long",
    "%s: Mail destination name too long",
    "%s: output directory name too long",
    "%s:  SLA name too long",
    "%s: current working directory name too long",
    "%s: Notification command is too long",
};

consteval unsigned char whyNumber(const char *msg) {
    if (msg == nullptr) return 0;
    for (size_t i = 1; i < std::size(kWhys); i++)
        if (std::string_view(kWhys[i]) == msg) return (unsigned char)i;
    throw "a message of the table is missing from kWhys";
}

const OptRow rows[] = {
    T("stage", hStage, 4, SUB4_STAGE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("nnodes", hExtOnce, 5, 0x40, false, 0, NOF, SUBEXT_NNODES, 0, intWhy),
    T("ln_slots", hExtOnce, 5, 0, false, 0, NOF, SUBEXT_LN_SLOTS, 0, intWhy),
    T("ln_mem", hExtOnce, 5, 0, false, 0, NOF, SUBEXT_LN_MEM, 0, intWhy),
    T("cn_cu", hExtOnce, 5, 0, false, 0, NOF, SUBEXT_CN_CU, 0, nullptr),
    T("hostfile", hHostFile, 4, SUB4_HOST_FILE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("help", hHelp, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("hl", hFlag, 4, SUB4_MEM_SWAP_HOST_LIMIT, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("Ep", hText, 3, SUB3_POST_EXEC, true, MARK_OTHER, FIELD(postExecCmd), 0, 0, nullptr),
    T("E", hText, 1, SUB_PRE_EXEC, true, MARK_OTHER, FIELD(preExecCmd), 0, 0, nullptr),
    T("T", hCountLimit, 0, 0, false, MARK_OTHER, 11, 0, 0, nullptr),
    T("env", hText, 4, SUB4_SUB_ENV_VARS, true, 0, FIELD(subEnvVars), 0, 4094,
      "Invalid syntax for option -env"),
    T("zq_tmpln", hReset, 4, SUB4_ZQ_TEMPLATE, false, 0, NOF, 0, 0, nullptr),
    T("zq_tmpl", hZqTmpl, 4, SUB4_ZQ_TEMPLATE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("zq_mtype", hZqMtype, 4, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("zq_vmactionn", hReset, 4, SUB4_ZQ_PREEMPTACTION_VM, false, 0, NOF, 0, 0, nullptr),
    T("zq_vmaction", hText, 4, SUB4_ZQ_PREEMPTACTION_VM, true, MARK_OTHER, FIELD(zqVmActions), 0, 0, nullptr),
    T("zq_chkpntvm", hExt, 4, SUB4_ZQ_LIVEMIG_VM, true, MARK_OTHER, NOF, SUBEXT_ZQ_LIVEMIG_VM, 0, nullptr),
    T("zq_livemigvmn", hReset, 4, SUB4_ZQ_MIGRATABLE | SUB4_ZQ_NOT_MIGRATABLE, false, 0, NOF, 0, 0, nullptr),
    T("zq_livemigvm", hZqLiveMig, 4, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("alloc_flags", hExt, 5, SUB5_ALLOC_FLAGS, true, MARK_OTHER, NOF, SUBEXT_ALLOC_FLAGS, 0, nullptr),
    T("notify", hNotify, 6, 0x4, false, 0, NOF, 0, 0, nullptr),
    T("jobaffn", hFlag, 6, 0x20, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("jobaff", hJobAff, 6, SUB6_JOBAFF, true, MARK_OTHER, NOF, SUBEXT_JOBAFF, 0, nullptr),
    T("ar", hFlag, 3, SUB3_AUTO_RESIZABLE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("app", hText, 3, SUB3_APP, true, MARK_OTHER, FIELD(app), 0, 60,
      "%s: Application profile name too long"),
    T("aps", hText, 3, SUB3_ABSOLUTE_PRIORITY, true, MARK_OTHER, FIELD(apsString), 0, 0, nullptr),
    T("a", hXsend, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("datachk", hExt, 0, 0, false, 0, NOF, SUBEXT_DATA_CHECK, 0, nullptr),
    T("datagrp", hDataGrp, 4, SUB4_DATA_USER_GROUP, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("data", hData, 4, SUB4_DATA_REQ, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("user", hExt, 0, 0, false, 0, NOF, SUBEXT_USER, 0, nullptr),
    T("k8s", hExt, 0, 0, false, 0, NOF, SUBEXT_K8S, 0, nullptr),
    T("wa", hWarnAction, 2, SUB2_WARNING_ACTION, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("wt", hWarnTime, 2, SUB2_WARNING_TIME_PERIOD, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("w", hText, 1, SUB_DEPEND_COND, true, MARK_OTHER, FIELD(dependCond), 0, 0, nullptr),
    T("ti", hTi, 4, SUB4_ORPHAN_TERM_NO_WAIT, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("freq", hFreq, 4, SUB4_FREQUENCY, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("fid", hText, 0, 0, false, 0, FIELD(flow_id), 0, 0, nullptr),
    T("f", hFileTransfer, 1, SUB_OTHER_FILES, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("k", hCheckpoint, 1, SUB_CHKPNT_DIR, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("R", hResReq, 1, SUB_RES_REQ, true, 0, NOF, 0, 0, nullptr),
    T("mig", hMig, 3, SUB3_MIG_THRESHOLD, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("m", hHosts, 1, SUB_HOST, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("Jd", hText, 3, SUB3_JOB_DESCRIPTION, true, MARK_RUN, FIELD(jobDescription), 0, 0, nullptr),
    T("J", hText, 1, SUB_JOB_NAME, true, MARK_OTHER, FIELD(jobName), 0, 0, nullptr),
    T("Lp", hText, 2, SUB2_LICENSE_PROJECT, false, MARK_OTHER, FIELD(licenseProject), 0, 2047,
      "%s: licenseProject is too long"),
    T("L", hText, 1, SUB_LOGIN_SHELL, true, MARK_OTHER, FIELD(loginShell), 0, 0, nullptr),
    T("ul", hFlag, 3, SUB3_USER_SHELL_LIMITS, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("u", hText, 1, SUB_MAIL_USER, true, MARK_OTHER, FIELD(mailUser), 0, 511,
      "%s: Mail destination name too long"),
    T("is", hInFile, 2, SUB2_IN_FILE_SPOOL, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("i", hInFile, 1, SUB_IN_FILE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("outdir", hText, 4, SUB4_OUTDIR, true, MARK_OTHER, FIELD(outdir), 0, 4094,
      "%s: output directory name too long"),
    T("oo", hOutFile, 1, SUB_OUT_FILE, true, MARK_RUN, FIELD(outFile), 1, 0, nullptr),
    T("o", hOutFile, 1, SUB_OUT_FILE, true, MARK_RUN, FIELD(outFile), 0, 0, nullptr),
    T("eptl", hPendLimit, 4, SUB4_ELIGIBLE_PEND_TIME_LIMIT, true, MARK_OTHER, NOF,
      SUBEXT_ELIGIBLE_PEND_TIME_LIMIT, 0, nullptr),
    T("extsched", hExtsched, 2, SUB2_EXTSCHED, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("ext", hExtsched, 2, SUB2_EXTSCHED, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("smt", hSmt, 5, SUB5_SMT, true, MARK_OTHER, NOF, SUBEXT_SMT, 0, nullptr),
    T("network", hNetwork, 4, SUB4_NETWORK, true, MARK_OTHER, FIELD(networkReq), 0, 0, nullptr),
    T("vak", hExt, 5, 0x1, true, 0, NOF, SUBEXT_VAK, 0, nullptr),
    T("kuz", hExtChoice, 5, SUB5_KUZ, true, MARK_OTHER, NOF, SUBEXT_KUZ, 0, nullptr),
    T("step_cgroup", hExtChoice, 5, SUB5_STEP_CGROUP, true, MARK_OTHER, NOF, SUBEXT_STEP_CGROUP, 0, nullptr),
    T("core_isolation", hExtChoice, 5, SUB5_CORE_ISOLATION, true, MARK_OTHER, NOF, SUBEXT_CORE_ISOLATION, 0,
      nullptr),
    T("cn_mem", hCnMem, 5, SUB5_CN_MEM, true, MARK_OTHER, NOF, SUBEXT_CN_MEM, 0, nullptr),
    T("eo", hOutFile, 1, SUB_ERR_FILE, true, MARK_RUN, FIELD(errFile), 1, 0, nullptr),
    T("e", hOutFile, 1, SUB_ERR_FILE, true, MARK_RUN, FIELD(errFile), 0, 0, nullptr),
    T("Zs", hSpoolCmd, 2, SUB2_JOB_CMD_SPOOL, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("Z", hNewCmd, 2, SUB2_MODIFY_CMD, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("ns", hTasks, 0, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("n", hTasks, 0, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("q", hText, 1, SUB_QUEUE, true, MARK_OTHER, FIELD(queue), 0, 0, nullptr),
    T("Q", hRequeue, 3, SUB3_JOB_REQUEUE, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("b", hTime, 0, 1, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("tty", hFlag, 3, SUB3_INTERACTIVE_TTY, false, 0, NOF, 0, 0, nullptr),
    T("t", hTime, 0, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("sla", hText, 2, SUB2_SLA, true, MARK_OTHER, FIELD(sla), 0, 59, "%s:  SLA name too long"),
    T("sp", hPriority, 2, SUB2_JOB_PRIORITY, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("s", hSignal, 1, SUB_WINDOW_SIG, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("clusters", hClusters, 4, SUB4_CLUSTERS, true, 0, NOF, 0, 0, nullptr),
    T("gpu", hGpu, 4, SUB4_GPU_REQ, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("cwd", hText, 3, SUB3_CWD, true, MARK_OTHER, FIELD(cwd), 0, 4094,
      "%s: current working directory name too long"),
    T("c", hTimeLimit, 0, 0, false, MARK_RUN, 0, 0, 0, nullptr),
    T("v", hMemLimit, 0, 0, false, MARK_RUN, 8, 0, 0, nullptr),
    T("ptl", hPendLimit, 4, SUB4_PEND_TIME_LIMIT, true, MARK_OTHER, NOF, SUBEXT_PEND_TIME_LIMIT, 0, nullptr),
    T("pack", hPack, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("p", hCountLimit, 0, 0, false, MARK_OTHER, 10, 0, 0, nullptr),
    T("We+", hRunEstimate, 3, SUB3_RUNTIME_ESTIMATION, true, MARK_RUN, NOF, SUB3_RUNTIME_ESTIMATION_ACC, 0,
      nullptr),
    T("Wep", hRunEstimate, 3, SUB3_RUNTIME_ESTIMATION, true, MARK_RUN, NOF, SUB3_RUNTIME_ESTIMATION_PERC, 0,
      nullptr),
    T("We", hRunEstimate, 3, SUB3_RUNTIME_ESTIMATION, true, MARK_RUN, NOF, 0, 0, nullptr),
    T("W", hTimeLimit, 0, 0, false, MARK_RUN, 9, 0, 0, nullptr),
    T("F", hMemLimit, 0, 0, false, MARK_OTHER, 1, 0, 0, nullptr),
    T("D", hMemLimit, 0, 0, false, MARK_OTHER, 2, 0, 0, nullptr),
    T("S", hMemLimit, 0, 0, false, MARK_OTHER, 3, 0, 0, nullptr),
    T("C", hMemLimit, 0, 0, false, MARK_OTHER, 4, 0, 0, nullptr),
    T("M", hMemLimit, 0, 0, false, MARK_RUN, 5, 0, 0, nullptr),
    T("U", hText, 2, SUB2_USE_RSV, true, MARK_OTHER, FIELD(rsvId), 0, 0, nullptr),
    T("P", hProject, 1, SUB_PROJECT_NAME, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("ISp", hInteractive, 0, SUB_INTERACTIVE | SUB_PTY, false, 0, NOF, SUB3_INTERACTIVE_SSH, 0, nullptr),
    T("ISs", hInteractive, 0, SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, false, 0, NOF, SUB3_INTERACTIVE_SSH,
      0, nullptr),
    T("Ip", hInteractive, 0, SUB_INTERACTIVE | SUB_PTY, false, 0, NOF, 0, 0, nullptr),
    T("Is", hInteractive, 0, SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, false, 0, NOF, 0, 0, nullptr),
    T("IS", hInteractive, 0, SUB_INTERACTIVE, false, 0, NOF, SUB3_INTERACTIVE_SSH, 0, nullptr),
    T("IX", hInteractive, 0, SUB_INTERACTIVE, false, 0, NOF, SUB3_INTERACTIVE_SSH | SUB3_XJOB_SSH, 0,
      nullptr),
    T("I", hInteractive, 0, SUB_INTERACTIVE, false, 0, NOF, 0, 0, nullptr),
    T("rcacctn", hFlag, 6, 0x80, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("rcacct", hExt, 6, SUB6_RC_ACCOUNT, true, MARK_OTHER, NOF, SUBEXT_RC_ACCOUNT, 0, nullptr),
    T("rnc", hText, 3, SUB3_NOTIFY_CMD, true, MARK_RUN, FIELD(notifyCmd), 0, 4095,
      "%s: Notification command is too long"),
    T("rn", hNoRerun, 0, 0, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("r", hRerun, 0, 0, false, MARK_RUN, NOF, 0, 0, nullptr),
    T("H", hFlag, 2, SUB2_HOLD, false, 0, NOF, 0, 0, nullptr),
    T("XF", hXForward, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("x", hFlag, 1, SUB_EXCLUSIVE, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("Ne", hNotifyNe, 0, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("N", hNotifyN, 0, 0, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("B", hFlag, 1, SUB_NOTIFY_BEGIN, false, MARK_OTHER, NOF, 0, 0, nullptr),
    T("V", hVersion, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("G", hUserGroup, 1, SUB_USER_GROUP, true, MARK_OTHER, NOF, 0, 0, nullptr),
    T("K", hBlock, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("g", hJobGroup, 2, SUB2_JOB_GROUP, true, 0, NOF, 0, 0, nullptr),
    T("jsdl_strict", hJsdl, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("jsdl", hJsdl, 0, 1, false, 0, NOF, 0, 0, nullptr),
    T("O", hOptFile, 0, 0, false, 0, NOF, 0, 0, nullptr),
    T("X", hExcept, 1, SUB_EXCEPT, true, MARK_OTHER, NOF, 0, 0, nullptr),
};

const char *tooLongOf(const OptRow &r) {
    return kWhys[r.why];
}

const OptRow *findRow(const char *name) {
    for (const OptRow &r : rows)
        if (strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

bool refusedInPack(const char *name) {
    static const char *const names[] = {"I", "Ip", "Is", "IS",   "ISp",         "ISs",  "IX",
                                        "K", "V",  "XF", "jsdl", "jsdl_strict", "pack", "help"};
    for (const char *n : names)
        if (strcmp(n, name) == 0) return true;
    return false;
}

/* -datachk is a flag whose stored value is fixed. */
char yes[] = "Y";

int dispatch(Ctx &c) {
    if (c.modify) {
        if (const ResetRow *reset = findReset(c.name)) return applyReset(c, *reset);
        /* An option after its own reset form. */
        if (const ResetRow *reset = resetOf(c.name); reset && resetGiven(c, *reset))
            return resetConflict(c, *reset);
    }
    const OptRow *r = findRow(c.name);
    if (!r) {
        /* A name this table does not know: the letter's group decides. */
        char first = c.name[0];
        if (strchr("jlX", first)) return 0;
        if (strchr("dhIz", first)) return usage(c);
        char one[2] = {first, '\0'};
        r = findRow(one);
        if (!r) return usage(c);
    }
    if (packMode && refusedInPack(c.name))
        return say(c, "Option -%s is not supported in -pack job submission file", c.name);
    if (strcmp(r->name, "datachk") == 0) c.value = yes;
    int rc = kHandlers[r->fn](c, *r);
    if (rc == 0 && r->marker) c.req->options2 |= (int)r->marker;
    return rc;
}

int closingChecks(Ctx &c) {
    submit *q = c.req;
    if (c.firstPass && (q->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && !(q->options & SUB_DEPEND_COND))
        return say(c, "Cannot specify -ti without -w");
    if ((c.firstPass || c.modify) && (q->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && q->dependCond &&
        q->dependCond[0] == '\0')
        return say(c, "Cannot specify -ti with an empty -w string");
    if (q->projectName && strlen(q->projectName) > 511)
        return say(c, "%s: The length of the project name cannot exceed 511 characters", q->projectName);
    if (mergeSections(c) != 0) return -1;
    bool array = q->jobName && strchr(q->jobName, '[');
    if ((q->options & SUB_INTERACTIVE) && array)
        return say(c, "Interactive job not supported for job arrays");
    if ((q->options2 & SUB2_BLOCK) && array) return say(c, "Job array doesn't support -K option");
    if (c.xfCount) {
        if (q->options & SUB_RERUNNABLE) return say(c, "ssh X11 forwarding job cannot be rerunnable");
        if (q->options3 & SUB3_XJOB_SSH) return say(c, "ssh X11 forwarding job does not support -IX option");
        if (q->options2 & SUB2_BLOCK) return say(c, "ssh X11 forwarding job does not support -K option");
        if (array) return say(c, "ssh X11 forwarding does not work with job arrays");
        if (!(q->options & SUB_INTERACTIVE)) {
            q->options |= SUB_INTERACTIVE;
            q->options3 |= SUB3_XFJOB_EXCLUSIVE;
        } else {
            q->options3 |= SUB3_XFJOB;
        }
    }
    if (lseek(0, 0, SEEK_CUR) == 0 && setExt(c, SUBEXT_STDIN_AT_START, "1")) return -1;
    return 0;
}

} // namespace

int setOption_(int argc, char **argv, const char *tmpl, struct submit *req, int mask1, int mask2, int mask3,
               int mask4, int mask5, int mask6, char *errMsg) {
    if (!req || !argv || !tmpl) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    for (const char *v : {"TVQ_SHMODE", "TVQ_USEPTY", "TVQ_DOCKER_OPTIONS", "TVQ_CONTAINER_OPTIONS",
                          "TVQ_DOCKER_LIMITS_OPTIONS"})
        if (getenv(v) != nullptr) unsetenv(v); /* unsetenv walks the environment even for a name not in it */
    Ctx c{};
    c.argc = argc;
    c.argv = argv;
    c.req = req;
    const int masks[6] = {mask1, mask2, mask3, mask4, mask5, mask6};
    for (int i = 0; i < 6; i++)
        c.mask[i] = (unsigned)masks[i];
    c.errMsg = errMsg;
    c.modify = (req->options & SUB_MODIFY) != 0;
    c.firstPass = req->options == 0;
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        c.accFlag[i] = -1;
    /* The template reader's messages are shorter than the caller's buffer. */
    char *readerBuf = errMsg;
    for (;;) {
        char *name = my_getopt(argc, argv, tmpl, errMsg ? &readerBuf : nullptr);
        if (!name) break;
        if (strcmp(name, ":") == 0) return usage(c);
        c.name = name;
        c.value = optarg;
        if (dispatch(c) != 0) return -1;
    }
    return closingChecks(c);
}

const char *jsendVersionBanner(void) {
    static const char banner[] =
        "jsend: TAV batch submission client, release 1.0, build 1, " __DATE__
        "\nUse of this program is subject to the terms of the site that installed it."
        "\nBuilt for Linux.\nFixes: none.\n";
    static const char compat[] =
        "jsend: TAV batch submission client (compatibility mode), release 1.0, build 1, " __DATE__
        "\nUse of this program is subject to the terms of the site that installed it."
        "\nBuilt for Linux.\nFixes: none.\n";
    return isTAVOrvaneCompatible() ? compat : banner;
}
