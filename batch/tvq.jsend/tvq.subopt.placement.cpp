/* The handlers of the resource requirement and the placement: -R and the
 * merge of several -R, candidate hosts, task counts, host file, clusters and
 * external scheduler options. */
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
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/lib/lib.xdr.h"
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

const char kBlanks[] = " \t";

/* The longest requirement a submission request carries: it travels as one
 * string, and the request's codec sends none longer. */
const size_t kMaxSentReq = TQ_XDR_MAX_STRING - 1;

static std::string trimBlanks(std::string_view t) {
    size_t b = t.find_first_not_of(kBlanks), e = t.find_last_not_of(kBlanks);
    return b == std::string_view::npos ? std::string() : std::string(t.substr(b, e - b + 1));
}

/* trimBlanks in place.  A text trimmed before and only added to since
 * costs what was added, not its whole length. */
static void trimInPlace(std::string &t) {
    size_t e = t.find_last_not_of(kBlanks);
    if (e == std::string::npos) {
        t.clear();
        return;
    }
    t.resize(e + 1);
    size_t b = t.find_first_not_of(kBlanks);
    if (b != 0) t.erase(0, b);
}

/* Blanks at the start and at the end of t; all of t when it holds nothing
 * else. */
static size_t leadBlanks(const std::string &t) {
    size_t b = t.find_first_not_of(kBlanks);
    return b == std::string::npos ? t.size() : b;
}

static size_t trailBlanks(const std::string &t) {
    size_t e = t.find_last_not_of(kBlanks);
    return e == std::string::npos ? t.size() : t.size() - e - 1;
}

/* A section text that asks for nothing: empty or blanks only. */
static bool isFakeResString(std::string_view t) {
    return t.find_first_not_of(' ') == std::string_view::npos;
}

/* ---- the rusage alternatives joined, without building the join ---- */

/* The alternatives joined by "||" and trimmed give the empty text. */
static bool joinedBlank(const Ctx &c) {
    const std::vector<std::string> &l = c.rusageAlts;
    return l.empty() || (l.size() == 1 && leadBlanks(l[0]) == l[0].size());
}

static size_t joinedLength(const Ctx &c) {
    if (joinedBlank(c)) return 0;
    return c.rusageJoinLen - leadBlanks(c.rusageAlts.front()) - trailBlanks(c.rusageAlts.back());
}

/* Writes the alternatives joined and trimmed at p; returns the end. */
static char *putJoined(const Ctx &c, char *p) {
    if (joinedBlank(c)) return p;
    const std::vector<std::string> &l = c.rusageAlts;
    for (size_t k = 0; k < l.size(); k++) {
        size_t from = k == 0 ? leadBlanks(l[k]) : 0;
        size_t to = k + 1 == l.size() ? l[k].size() - trailBlanks(l[k]) : l[k].size();
        if (k) {
            memcpy(p, "||", 2);
            p += 2;
        }
        memcpy(p, l[k].data() + from, to - from);
        p += to - from;
    }
    return p;
}

/* ---- the accumulated text of a section: a text of its own, or for the
 * rusage section possibly its alternatives joined ---- */

static bool accJoined(const Ctx &c, int i) {
    return i == RESREQ_RUSAGE && c.rusageJoined;
}

static bool accEmpty(const Ctx &c, int i) {
    return accJoined(c, i) ? joinedBlank(c) : c.acc[i].empty();
}

static bool accFake(const Ctx &c, int i) {
    /* a trimmed join of blanks only is empty */
    return accJoined(c, i) ? joinedBlank(c) : isFakeResString(c.acc[i]);
}

/* The length the text will have once trimmed. */
static size_t accLength(const Ctx &c, int i) {
    if (accJoined(c, i)) return joinedLength(c);
    size_t lead = leadBlanks(c.acc[i]);
    return lead == c.acc[i].size() ? 0 : c.acc[i].size() - lead - trailBlanks(c.acc[i]);
}

static void setAcc(Ctx &c, int i, std::string_view t) {
    c.acc[i].assign(t);
    if (i == RESREQ_RUSAGE) c.rusageJoined = false;
}

static const std::string &accText(Ctx &c, int i) {
    if (accJoined(c, i)) {
        std::string t(joinedLength(c), '\0');
        putJoined(c, t.data());
        setAcc(c, i, t);
    }
    return c.acc[i];
}

/* Splits a rusage text at "||" into its trimmed alternatives; a trailing
 * "||" gives one more, empty, alternative. */
static std::vector<std::string> alternativesOf(std::string_view text) {
    std::vector<std::string> alts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find("||", from);
        alts.push_back(trimBlanks(text.substr(from, at == std::string_view::npos ? at : at - from)));
        if (at == std::string_view::npos) break;
        from = at + 2;
    }
    return alts;
}

/* Combines one rusage text with the alternatives gathered so far; joinLen
 * is their length joined by "||".  The alternatives of several -R
 * multiply, so the length of the result is worked out before it is built:
 * false, with nothing changed, when it would be longer than room. */
static bool checkRSibling(std::string_view text, std::vector<std::string> &list, size_t &joinLen,
                          size_t room) {
    std::vector<std::string> alts = alternativesOf(text);
    if (alts.size() == 1 && !list.empty()) {
        /* every entry extended in place */
        const bool add = !isFakeResString(text);
        size_t len = 2 * (list.size() - 1);
        for (const std::string &e : list) {
            len += (isFakeResString(e) ? 1 : e.size() + 1) + (add ? text.size() : 0);
            if (len > room) return false;
        }
        for (std::string &e : list) {
            if (isFakeResString(e))
                e = ",";
            else
                e += ",";
            if (add) e += text;
        }
        joinLen = len;
        return true;
    }
    if (list.empty()) {
        size_t len = 2 * (alts.size() - 1);
        for (const std::string &a : alts)
            len += a.size();
        if (len > room) return false;
        list.swap(alts);
        joinLen = len;
        return true;
    }
    /* alternatives x entries: more items than room would need more room
     * for their separators alone */
    const size_t n = list.size();
    if (alts.size() > room / n) return false;
    size_t len = 2 * (alts.size() * n - 1);
    if (len > room) return false;
    size_t filled = 0, filledLen = 0;
    for (const std::string &e : list)
        if (!isFakeResString(e)) {
            filled++;
            filledLen += e.size();
        }
    for (const std::string &a : alts) {
        len += isFakeResString(a) ? filledLen + filled : filledLen + n * (a.size() + 1);
        if (len > room) return false;
    }
    std::vector<std::string> out;
    out.reserve(alts.size() * n);
    for (const std::string &a : alts)
        for (const std::string &e : list) {
            bool ha = !isFakeResString(a), he = !isFakeResString(e);
            out.push_back(ha && he ? e + "," + a : ha ? "," + a : he ? e + "," : std::string());
        }
    list.swap(out);
    joinLen = len;
    return true;
}

const char *const sectionNames[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                    "span",   "same",  "cu",     "affinity"};

/* The length of the requirement rebuilt from the accumulated sections,
 * leaving out section skip. */
static size_t rebuiltLength(const Ctx &c, int skip = -1) {
    size_t n = 0;
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (i != skip && (c.accHas[i] || c.accCount[i] != 0))
            n += strlen(sectionNames[i]) + 3 + (c.accHas[i] ? accLength(c, i) : 0);
    return n;
}

/* How long the rusage alternatives joined may be beside the other
 * sections as they stand; these only grow in a merge, so a join longer
 * than this makes the whole too long. */
static size_t rusageRoom(const Ctx &c) {
    size_t others = rebuiltLength(c, RESREQ_RUSAGE) + strlen(sectionNames[RESREQ_RUSAGE]) + 3;
    return others < kMaxSentReq ? kMaxSentReq - others : 0;
}

enum { MERGED = 0, MERGE_FAILED = -1, MERGE_TOO_LONG = -2 };

/* Merges one requirement into the accumulated sections: MERGED,
 * MERGE_FAILED with tvqerrno set, or MERGE_TOO_LONG when the requirement
 * rebuilt would be longer than a request carries (a merge only ever
 * lengthens it, so the first -R that goes beyond the limit is refused). */
static int mergeOne(Ctx &c, const char *text) {
    char *sec[RESREQ_NSECTIONS];
    if (!text || getSections(text, sec, c.accCount) != 0) {
        tvqerrno = TVQE_BAD_RESREQ;
        return MERGE_FAILED;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (c.accCount[i] > 1 && (!c.accHas[i] || accEmpty(c, i))) {
            c.accHas[i] = true;
            setAcc(c, i, " ");
        }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        std::string_view nt = sec[i];
        if (nt.empty()) continue;
        if (!c.accHas[i]) {
            c.accHas[i] = true;
            setAcc(c, i, nt);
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
            return MERGE_FAILED;
        }
        if (isFakeResString(nt)) continue;
        if (accFake(c, i)) {
            setAcc(c, i, nt);
            continue;
        }
        std::string &acc = c.acc[i];
        if (c.accFlag[i] == 1) {
            if (i == RESREQ_SELECT) {
                acc.insert(0, 1, '(');
                acc += ')';
            }
            if (i == RESREQ_RUSAGE &&
                !checkRSibling(accText(c, i), c.rusageAlts, c.rusageJoinLen, rusageRoom(c)))
                return MERGE_TOO_LONG;
            c.accFlag[i] = 0;
        }
        switch (i) {
        case RESREQ_SELECT: acc.append("&&(").append(nt).append(")"); break;
        case RESREQ_ORDER:
            if (nt[0] == '!') {
                nt.remove_prefix(1);
                if (acc[0] != '!') acc.insert(0, 1, '!');
            }
            acc.append(":").append(nt);
            break;
        case RESREQ_RUSAGE:
            if (!checkRSibling(nt, c.rusageAlts, c.rusageJoinLen, rusageRoom(c))) return MERGE_TOO_LONG;
            c.rusageJoined = true;
            acc.clear();
            break;
        case RESREQ_SAME: acc.append(":").append(nt); break;
        default: break;
        }
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (c.accHas[i] && !accJoined(c, i)) trimInPlace(c.acc[i]);
    return rebuiltLength(c) > kMaxSentReq ? MERGE_TOO_LONG : MERGED;
}

/* Merges one requirement and reports a failure: through the batch error
 * with the text what, or as a result too long to send.  0, or -1. */
static int sortBySections(Ctx &c, const char *text, const char *what) {
    int rc = tq_onNoMemory([&] { return mergeOne(c, text); },
                           [&] {
                               tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "sortBySections", "malloc");
                               for (std::string &t : c.acc)
                                   std::string().swap(t);
                               std::vector<std::string>().swap(c.rusageAlts);
                               c.rusageJoined = false;
                               tvqerrno = TVQE_NO_MEM;
                               return (int)MERGE_FAILED;
                           });
    if (rc == MERGE_TOO_LONG)
        return say(c,
                   "The resource requirement merged from multiple -R options would be longer than %zu "
                   "characters and cannot be sent",
                   kMaxSentReq);
    return rc == MERGED ? 0 : batchErr(c, tvqerrno, what);
}

/* After the last -R of a pass: merge it and rebuild the requirement. */
int mergeSections(Ctx &c) {
    if (!c.severalR) return 0;
    if (sortBySections(c, c.req->resReq, c.req->resReq) != 0) return -1;
    size_t size = rebuiltLength(c) + 1;
    char *rebuilt = static_cast<char *>(malloc(size));
    if (!rebuilt) {
        tq_syslog(LOG_DEBUG, "%s: reqSect realloc (%d) failed: %m", "mergeSections()", (int)size);
        return batchErr(c, TVQE_NO_MEM, nullptr);
    }
    char *p = rebuilt;
    auto put = [&p](const char *t, size_t n) {
        memcpy(p, t, n);
        p += n;
    };
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (!c.accHas[i] && c.accCount[i] == 0) continue;
        *p++ = ' ';
        put(sectionNames[i], strlen(sectionNames[i]));
        *p++ = '[';
        if (accJoined(c, i))
            p = putJoined(c, p);
        else if (c.accHas[i])
            put(c.acc[i].data(), c.acc[i].size());
        *p++ = ']';
    }
    *p = '\0';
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
        if (sortBySections(c, c.req->resReq, c.value) != 0) return -1;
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
    /* views into the sections: no allocation can fail here */
    std::string_view order = sec[RESREQ_ORDER];
    if (order != " ") {
        size_t b = order.find_first_not_of(" \t");
        order = b == std::string_view::npos ? std::string_view() : order.substr(b);
        if (order.find('!', 1) != std::string_view::npos) {
            free(req);
            return say(c, "Specify \"!\" at the start of the order[] section for resource requirement");
        }
    }
    std::string_view rus = sec[RESREQ_RUSAGE];
    for (size_t at = rus.find("slots"); at != std::string_view::npos; at = rus.find("slots", at + 1)) {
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
static char **copyWords(char *const *words, int n) {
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
    if (c.req->options4 & SUB4_HOST_FILE) {
        freeWords(hosts, n);
        return say(c, "%s", hostFileGiven);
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

} // namespace subopt
