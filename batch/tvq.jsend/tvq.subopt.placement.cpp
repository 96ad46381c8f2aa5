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

static std::string trimBlanks(const std::string &t) {
    size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

/* A section text that asks for nothing: empty or blanks only. */
static bool isFakeResString(const std::string &t) {
    return t.find_first_not_of(' ') == std::string::npos;
}

/* Combines one rusage text with the alternatives gathered so far. */
static void checkRSibling(const std::string &text, std::vector<std::string> &list) {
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
            if (isFakeResString(e))
                e = ",";
            else
                e += ",";
            if (!isFakeResString(text)) e += text;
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
            bool ha = !isFakeResString(a), he = !isFakeResString(e);
            out.push_back(ha && he ? e + "," + a : ha ? "," + a : he ? e + "," : std::string());
        }
    list.swap(out);
}

const char *const sectionNames[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                    "span",   "same",  "cu",     "affinity"};

/* Merges one requirement into the accumulated sections.  0, or -1 with
 * tvqerrno set. */
static int sortBySections(Ctx &c, const char *text) {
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
        if (isFakeResString(nt)) continue;
        if (isFakeResString(c.acc[i])) {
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
    if (!rebuilt) {
        tq_syslog(LOG_DEBUG, "%s: reqSect realloc (%d) failed: %m", "mergeSections()", (int)out.size() + 1);
        return batchErr(c, TVQE_NO_MEM, nullptr);
    }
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
