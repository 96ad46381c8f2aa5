/* APS_PRIORITY: the named factors of absolute priority scheduling, each
 * with a weight, an optional limit and an optional grace period, written
 * as WEIGHT[[name, value] ...] LIMIT[[...]] GRACE_PERIOD[[...]]. */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"

namespace {

// Reads the factors of a queue's APS_PRIORITY and hangs them on the queue record. stepApsPriority
// first turns the key down when another scheduling policy is in the way, then fills a Parse with
// the bounds. parseSections walks through the text and hands each item to takeItem, which merges
// the three sections into one Factor per name. closeFactors drops factors without a weight and
// swaps the finished array into the record. Whatever goes wrong, the step returns QSTEP_KEEP, so
// the queue itself survives.
const int INF = 2147483647;
// Marks a factor whose WEIGHT has not been given. The number is a power of two, which a float
// holds exactly, so the == and != tests on it are reliable.
const float kNoWeight = 2147483648.0f;
const char kParse[] = "parseAbsPriority";
const char kSanity[] = "sanityCheck4Factors";
const char kSection[] = "in section Queue ending";

// The names are compared exactly, so "fs" is not accepted for FS.
const char *const kFactorNames[] = {"FS",   "RSRC", "WORK", "JPRIORITY", "QPRIORITY", "MEM",
                                    "SWAP", "PROC", "APP",  "USER",      "UG"};

// The values index kPartNames here and seen in parseSections, so the order of the enum and of the
// names must stay the same.
enum Part { WEIGHT, LIMIT, GRACE };
const char *const kPartNames[] = {"WEIGHT", "LIMIT", "GRACE_PERIOD"};

// One factor as gathered from all sections. Until a section supplies a value, weight holds
// kNoWeight, limit holds the bound of the parse and gracePeriod holds 0; takeItem tells from these
// marks whether a value was already given.
struct Factor {
    std::string name;
    float weight;
    float limit;
    int gracePeriod;
};

// The state of one read, passed by reference through all the helpers. The section is borrowed; the
// factors belong to the parse and go away with it, since closeFactors copies what it keeps.
struct Parse {
    queueSection *s;
    // The open upper end for weights and limits and, negated, the lower end for weights. It also
    // stands for a limit that was not given.
    float bound;
    int maxUserPriority;
    std::vector<Factor> factors;

    /* A message in the routine's own form: "<routine>: File <file> in
     * section Queue ending at line <n>: <text>" (tight: no blank after the
     * first colon). */
    void say(int level, const char *routine, bool tight, const std::string &text) const {
        // Without a file name nothing is logged, but refuse still sets tvqerrno.
        if (!s->fname) return;
        tq_syslog(level, tight ? "%s:File %s %s at line %d: %s" : "%s: File %s %s at line %d: %s", routine,
                  s->fname, kSection, *s->lineNum, text.c_str());
    }
    void refuse(const char *text, bool tight = false) const {
        say(LOG_ERR, kParse, tight, text);
        tvqerrno = TVQE_CONF_WARNING;
    }
};

// Moves the caller's own pointer and stops at the terminator at the latest.
void skipSpace(const char *&p) {
    while (*p && isspace((unsigned char)*p))
        p++;
}

/* A grace period in seconds: digits with an optional unit s, m or h
 * (hours when none), white space around; -1 when invalid. */
int gracePeriod(const char *text) {
    const char *p = text;
    skipSpace(p);
    const char *digits = p;
    while (isdigit((unsigned char)*p))
        p++;
    std::string number(digits, (size_t)(p - digits));
    char unit = 'h';
    // The unit must touch the digits: "5m" gives 300 and "2" gives 7200, but "5 m" is refused
    // because the m is left over after the blanks.
    if (*p == 's' || *p == 'm' || *p == 'h') unit = *p++;
    skipSpace(p);
    if (*p || number.empty()) return -1;
    int n = my_atoi(number.c_str(), INF, 0);
    if (n == TQ_ATOI_FAIL) return -1;
    switch (unit) {
    case 's': return n;
    // The limits keep the products in an int: 35791393 * 60 = 2147483580, and for hours 596522 *
    // 3600 = 2147479200.
    case 'm': return n <= 35791393 ? n * 60 : -1;
    default: return n <= 596522 ? n * 3600 : -1;
    }
}

/* Checks one [name, value] item of a section and stores it; a refused item
 * is reported and skipped. */
void takeItem(Parse &P, Part part, const std::string &name, const std::string &value) {
    bool known = false;
    for (const char *f : kFactorNames)
        known = known || name == f;
    if (!known) {
        P.refuse(tvqFormat("Invalid factor value <%s>, ignored", name.c_str()).c_str());
        return;
    }
    if (name == "JPRIORITY" && P.maxUserPriority <= 0) {
        P.refuse("APS factor JPRIORITY not permitted unless MAX_USER_PRIORITY is defined in tvq.params.");
        return;
    }
    // This looks at the queue record and not at the section text, so the fairshare attribute must
    // already be set when this step runs.
    if (name == "FS" && !(P.s->qp->qAttrib & QUEUE_ATTR_FAIRSHARE)) {
        P.refuse("FAIRSHARE must be defined for this queue in order to use the FS factor in its APS_PRIORITY "
                 "string. Ignoring FS factor.");
        return;
    }
    const float B = P.bound;
    float number = 0;
    int grace = 0;
    // Stays null as long as the value is acceptable; otherwise it points to a literal or to the
    // explanation buffer, which must live until the message is written.
    const char *why = nullptr;
    char explanation[256];
    if (part == GRACE) {
        grace = gracePeriod(value.c_str());
        if (grace < 0)
            why = "The GRACE_PERIOD of an APS factor must be a positive integer, possibly followed by s/m/h.";
    } else {
        number = my_atof(value.c_str(), 2147483648.0f, -2147483648.0f);
        // Both ends are excluded: with a bound of 100, 99.5 and -99.5 pass while 100 and -100 do
        // not. A weight may be negative, a limit must be above zero.
        if (part == WEIGHT && (number == 0 || number <= -B || number >= B)) {
            snprintf(explanation, sizeof explanation,
                     "The WEIGHT of an APS factor must be non-zero and within the range %.2f to %.2f", -B, B);
            why = explanation;
        } else if (part == LIMIT && (number <= 0 || number >= B)) {
            snprintf(explanation, sizeof explanation,
                     "The LIMIT of an APS factor must be a positive value less than %.2f", B);
            why = explanation;
        }
    }
    const char *partName = kPartNames[part];
    // The return comes before the search in P.factors, so a bad value neither creates a factor nor
    // changes one.
    if (why) {
        tq_syslog(LOG_ERR,
                  "%s: %s. Incorrect value <%s> given for %s of factor <%s>. Ignoring %s for this factor.",
                  P.s->fname, why, value.c_str(), partName, name.c_str(), partName);
        tvqerrno = TVQE_CONF_WARNING;
        return;
    }
    // Exact zeros were refused above, so only tiny values arrive here, such as 1e-9. Grace periods
    // are skipped because number stays 0 for them.
    if (part != GRACE && fabsf(number) < 1e-8f) {
        /* Too small to weigh anything; refused without counting as a
         * configuration warning. */
        tq_syslog(
            LOG_ERR,
            "%s: The WEIGHT and LIMIT of an APS factor may not be within %.2e of zero.  Ignoring value <%s> "
            "given for WEIGHT or LIMIT of factor <%s>.",
            P.s->fname, 1e-8, value.c_str(), name.c_str());
        return;
    }
    // Sections are joined by name: WEIGHT[[JPRIORITY, 1]] LIMIT[[JPRIORITY, 50]] ends in one
    // Factor with weight 1 and limit 50.
    Factor *f = nullptr;
    for (Factor &x : P.factors)
        if (x.name == name) f = &x;
    if (!f) {
        P.factors.push_back({name, kNoWeight, B, 0});
        // The pointer is taken after push_back, which may move the elements, and nothing is added
        // while it is in use.
        f = &P.factors.back();
    }
    // Compares with the marks of an unset value. An accepted limit is below B, so it cannot be
    // mistaken for one that is missing.
    bool held = part == WEIGHT ? f->weight != kNoWeight : part == LIMIT ? f->limit != B : f->gracePeriod != 0;
    // The first value stays and the later one is dropped with a warning.
    if (held) {
        tq_syslog(
            LOG_ERR,
            "%s: Factor <%s> cannot be specified more than once in each of WEIGHT/LIMIT/GRACE_PERIOD. Only "
            "the first %s definition for this factor is used.",
            P.s->fname, name.c_str(), partName);
        tvqerrno = TVQE_CONF_WARNING;
        return;
    }
    if (part == WEIGHT)
        f->weight = number;
    else if (part == LIMIT)
        f->limit = number < B ? number : B;
    else
        f->gracePeriod = grace;
}

/* Reads the sections of the value; false when the keyword is refused. */
bool parseSections(Parse &P, const char *value) {
    // Indexed by Part. A second section of the same kind voids the whole line, unlike a bad item,
    // which costs only itself.
    bool seen[3] = {false, false, false};
    const char *p = value;
    // Each pass reads one section, a keyword and its outer brackets; the end of the text is
    // accepted only here, between sections.
    for (;;) {
        skipSpace(p);
        if (!*p) return true;
        const char *start = p;
        while (*p && !isspace((unsigned char)*p) && !strchr(",[]", *p))
            p++;
        std::string word(start, (size_t)(p - start));
        // Happens when a comma or bracket stands where a keyword should begin.
        if (word.empty()) {
            P.refuse("WEIGHT, LIMIT or GRACE_PERIOD is missing", true);
            // A false result keeps closeFactors from running, so factors gathered so far are
            // thrown away and the queue record stays untouched.
            return false;
        }
        int part = -1;
        for (int i = 0; i < 3; i++)
            if (word == kPartNames[i]) part = i;
        if (part < 0) {
            P.refuse("wrong KEYWORD", true);
            return false;
        }
        if (seen[part]) {
            tq_syslog(LOG_WARNING,
                      "%s: Only one instance of WEIGHT/LIMIT/GRACE_PERIOD is allowed in APS_PRIORITY line. "
                      "Ignoring APS_PRIORITY line.",
                      P.s->fname);
            tvqerrno = TVQE_CONF_WARNING;
            return false;
        }
        seen[part] = true;
        skipSpace(p);
        if (*p != '[') {
            P.refuse("'[' is missing");
            return false;
        }
        p++;
        skipSpace(p);
        for (;;) {
            // Ends the section. It is tested before the first item, so an empty section such as
            // LIMIT[] is accepted.
            if (*p == ']') {
                p++;
                break;
            }
            if (*p != '[') {
                P.refuse("'[' or ']' is missing. Ignoring APS_PRIORITY");
                return false;
            }
            p++;
            skipSpace(p);
            start = p;
            // Only white space or a comma ends a name. Brackets do not, so in "[FS]" the name
            // takes in the bracket and the missing comma is then reported.
            while (*p && !isspace((unsigned char)*p) && *p != ',')
                p++;
            std::string name(start, (size_t)(p - start));
            if (name.empty()) {
                P.refuse("No factor name specified");
                return false;
            }
            skipSpace(p);
            if (*p != ',') {
                P.refuse("','is missing");
                return false;
            }
            p++;
            skipSpace(p);
            // The value runs to the next ']' and may carry blanks before it.
            const char *close = strchr(p, ']');
            if (!close) {
                P.refuse("']' is missing");
                return false;
            }
            // takeItem has no result to test: a refused item is reported there and the section is
            // read on.
            takeItem(P, (Part)part, name, std::string(p, (size_t)(close - p)));
            p = close + 1;
            skipSpace(p);
        }
    }
}

/* Drops the factors without a weight and moves the others into the
 * record; false when memory ran out. */
bool closeFactors(Parse &P) {
    // The factors keep the order in which their names first appeared, whichever section that was.
    std::vector<Factor> kept;
    for (Factor &f : P.factors) {
        if (f.weight == kNoWeight) {
            P.say(LOG_WARNING, kSanity, false,
                  tvqFormat("There is no WEIGHT Factor defined for the resource %s; Ignoring.",
                            f.name.c_str()));
            continue;
        }
        kept.push_back(f);
    }
    if (kept.empty()) {
        P.say(LOG_ERR, kSanity, false, "No valid APS factor is defined. Ignored");
        tvqerrno = TVQE_CONF_WARNING;
        // True here means only that memory did not run out. The record keeps what it had and
        // QUEUE_ATTR_APS is not set.
        return true;
    }
    auto *a = static_cast<apsFactorInfo *>(calloc(kept.size(), sizeof(apsFactorInfo)));
    // The test of a ends the loop once a failed copy has set it to null.
    for (size_t i = 0; a && i < kept.size(); i++) {
        a[i] = {strdup(kept[i].name.c_str()), kept[i].weight, kept[i].limit, kept[i].gracePeriod};
        if (a[i].name) continue;
        // Undoes the copies made before the failed one, then the array, so nothing is left behind.
        for (size_t j = 0; j < i; j++)
            free(a[j].name);
        free(a);
        a = nullptr;
    }
    if (!a) return false;
    queueInfoEnt *qp = P.s->qp;
    // The old names and array are released only now that the new array is complete, so a failure
    // above leaves the record usable.
    for (int i = 0; qp->apsFactors && i < qp->numApsFactors; i++)
        free(qp->apsFactors[i].name);
    free(qp->apsFactors);
    qp->apsFactors = a;
    // Array, count and attribute change together; code that sees QUEUE_ATTR_APS can expect at
    // least one factor from here.
    qp->numApsFactors = (int)kept.size();
    qp->qAttrib |= QUEUE_ATTR_APS;
    return true;
}

int stepApsPriority(queueSection *s) {
    const char *v = qkText(s, QK_APS_PRIORITY);
    if (!v) return QSTEP_KEEP;
    if (qkIsNqs(s)) {
        qkWarn(s, "Absolute Priority Scheduling Policy cannot be specified for an NQS queue. Ignored");
        return QSTEP_KEEP;
    }
    if (numofhparts > 0) {
        qkWarn(
            s,
            "Absolute Priority Scheduling policy cannot be specified when a host partition is defined in the "
            "system. Ignoring <%s>",
            "APS_PRIORITY");
        return QSTEP_KEEP;
    }
    const char *share = qkText(s, QK_SLOT_SHARE);
    // Only a share that my_atoi accepts within the bounds given counts as queue-level fairshare; a
    // malformed one does not block the key.
    if (share && my_atoi(share, 101, 0) != TQ_ATOI_FAIL) {
        qkWarn(
            s,
            "Absolute Priority Scheduling policy cannot be specified when queue-level fairshare is defined. "
            "Ignoring <%s>",
            "APS_PRIORITY");
        return QSTEP_KEEP;
    }
    const char *order = qkText(s, QK_DISPATCH_ORDER);
    if (order && !strcasecmp(order, "queue")) {
        qkWarn(s,
               "Absolute Priority Scheduling policy cannot be specified when DISPATCH_ORDER in queue is "
               "defined. "
               "Ignoring <%s>",
               "APS_PRIORITY");
        return QSTEP_KEEP;
    }
    // There may be no parameters yet: then the default bound applies and a user priority of 0
    // makes takeItem refuse JPRIORITY.
    const paramConf *holder = paramHolder();
    Parse P{s,
            holder ? holder->maxApsValue : APS_DEFAULT_BOUND,
            holder && holder->param ? holder->param->maxUserPriority : 0,
            {}};
    try {
        // The order matters: a refused text stops at the first test and closeFactors is not
        // called. Only a false from closeFactors or a bad_alloc falls through to the out-of-memory
        // message below.
        if (!parseSections(P, v) || closeFactors(P)) return QSTEP_KEEP;
    } catch (const std::bad_alloc &) {
    }
    /* Out of memory: the queue stays, only without absolute priority
     * scheduling. */
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kParse, "malloc", 48);
    tvqerrno = TVQE_CONF_WARNING;
    return QSTEP_KEEP;
}

const queueKeyStep kSteps[] = {
    {1560, stepApsPriority},
};

} // namespace

// The count is computed from the table, so a new step needs only its row.
const struct queueKeySteps queueStepsAps = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
