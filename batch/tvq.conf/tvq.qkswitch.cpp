/* Queue windows, member lists and switches. */
#include "batch/tvq.conf/tvq.qkswitch.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confexcl.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "base/lib/lib.confwindow.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qmember.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Turns the keyword texts of one queue section into fields and attribute bits of the queue record.
// The table kSteps near the end pairs step numbers with functions and is exported through
// queueStepsSwitch. A step reads its keyword with qkText, qkValue or qkRow, changes s->qp and
// answers QSTEP_KEEP, QSTEP_DROP when the queue must be ignored, or QSTEP_FAIL when storage runs
// out. Most bad values cost only the keyword: they are reported, and the queue stays. Steps depend
// on each other through QUEUE_ATTR_NQS, tvqerrno and the keyword texts, so their order matters.
const int INF = 2147483647;
// A float has 24 significant bits and cannot hold 2147483647; the nearest float is this power of
// two, 2^31.
const float INFF = 2147483648.0f;
const char kQueues[] = "do_Queues";

// The value must not be NULL. Together with no() this gives three cases, since a text that is
// neither makes both false; callers test both to find bad values.
bool yes(const char *v) {
    return !strcasecmp(v, "y") || !strcasecmp(v, "yes");
}
bool no(const char *v) {
    return !strcasecmp(v, "n") || !strcasecmp(v, "no");
}

// Does the work of addBinaryAttributes and addBinaryAttributes2, which differ only in the word
// they pass. The NQS test reads qAttrib in both cases, and messages carry the name
// addBinaryAttributes for both.
void binary(const char *fname, const int *lineNum, queueInfoEnt *qp, const keymap *row, int bit,
            const char *keyName, int *word) {
    // A keyword that was not given leaves the bit as it was, so an earlier setting survives; an
    // unreadable value, by contrast, clears it further down.
    if (!row || !row->val) return;
    // Both formats must take the same five arguments in this order, which is why the NQS message
    // ends in a %s of its own. lineNum is read here, so it may not be NULL once a message is due.
    auto warn = [&](const char *fmt, const char *value) {
        tq_syslog(LOG_ERR, fmt, "addBinaryAttributes", fname, *lineNum, keyName, value);
        tvqerrno = TVQE_CONF_WARNING;
    };
    // Returns before the bit is touched, so a refused keyword on an NQS queue neither sets nor
    // clears it.
    if (qp->qAttrib & QUEUE_ATTR_NQS) {
        warn("%s: File %s in section Queue ending at line %d: %s cannot be specified for an NQS queue; "
             "ignored%s",
             "");
        return;
    }
    if (yes(row->val)) {
        *word |= bit;
    } else if (no(row->val)) {
        *word &= ~bit;
    } else {
        warn("%s: File %s in section Queue ending at line %d: %s value <%s> is not one of 'Y', 'y', 'n' or "
             "'N'; "
             "ignored",
             row->val);
        *word &= ~bit;
    }
}

// Checks name@host words, replaces the host by its official name and charges the accepted words to
// the global numNqsQueues. The total counts destinations, not queues: a queue with three good
// words uses up three.
int stepNqsQueues(queueSection *s) {
    const char *v = qkText(s, QK_NQS_QUEUES);
    if (!v) return QSTEP_KEEP;
    const char *qname = s->qp->queueName;
    // A limit of 0 drops the queue before its words are looked at, so even a value with only bad
    // words loses the queue here.
    if (maxNqsQueues == 0) {
        tq_syslog(LOG_ERR, "%s: No nqs queue is allowed. Queue %s will be ignored.", kQueues, qname);
        return QSTEP_DROP;
    }
    std::string accepted;
    int count = 0;
    for (const std::string &w : tvqconf::blankWords(v)) {
        size_t at = w.find('@');
        // Both sides of the '@' must have text: "@h" gives at 0, and "q@" gives at 1 with size 2,
        // so both are refused. Only the first '@' splits the word.
        if (at == std::string::npos || at == 0 || at + 1 == w.size()) {
            tq_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: Bad destination word definition <%s>; "
                      "ignored",
                      "parseNqsQueues", s->fname, *s->lineNum, w.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        char official[TQ_MAXHOSTNAMELEN + 1];
        if (!ns_getHostNameByName_(w.c_str() + at + 1, official, sizeof official)) {
            tq_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: Bad host name in destination word "
                      "definition <%s>; ignored",
                      "parseNqsQueues", s->fname, *s->lineNum, w.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // The cut keeps the '@': for "q@h" at is 1, "q@" is taken and the official host name
        // follows. The blank separates this word from the next one.
        accepted += w.substr(0, at + 1) + official + " ";
        count++;
    }
    // If no word was accepted, the queue stays an ordinary one: no NQS bit, nothing stored and
    // nothing counted.
    if (count > 0) {
        s->qp->qAttrib |= QUEUE_ATTR_NQS;
        if (!qkCopy(s, &s->qp->nqsQueues, accepted.c_str())) return QSTEP_FAIL;
    }
    // With a maximum of 5, 3 already counted and 3 new words, 6 > 5 drops the whole queue. The
    // counter is raised only after this test, so a later queue with two words still fits.
    if (numNqsQueues + count > maxNqsQueues) {
        tq_syslog(
            LOG_ERR,
            "%s: The maximal number of allowed nqs queue is reached. Nqs queue %s will be ignored.(MAX:%d "
            "Exist:%d Queue:%d)",
            kQueues, qname, maxNqsQueues, numNqsQueues, count);
        return QSTEP_DROP;
    }
    numNqsQueues += count;
    return QSTEP_KEEP;
}

// Shared by JOB_OVERRUN and JOB_UNDERRUN. The bounds given to my_atoi lie outside the accepted
// range, which the message gives as 1 to INF - 1. A refused value leaves TQ_ATOI_FAIL in the
// field, not the earlier number.
int tolerance(queueSection *s, int kw, int *field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    *field = my_atoi(v, INF, 0);
    if (*field == TQ_ATOI_FAIL)
        qkWarn(s, "%s value <%s> is not a positive integer between 1 and %d; ignored", queueKeywordNames[kw],
               v, INF - 1);
    return QSTEP_KEEP;
}
int stepOverrun(queueSection *s) {
    return tolerance(s, QK_JOB_OVERRUN, &s->qp->jobOverrun);
}
int stepUnderrun(queueSection *s) {
    return tolerance(s, QK_JOB_UNDERRUN, &s->qp->jobUnderrun);
}

// Accepts a fraction between 0 and 1. A refused value does not keep the earlier one: the field
// becomes INFF, far outside that range.
int stepIdle(queueSection *s) {
    const char *v = qkText(s, QK_JOB_IDLE);
    if (!v) return QSTEP_KEEP;
    float f = my_atof(v, 1.0f, 0.0f);
    if (f == TQ_ATOF_FAIL_32) {
        s->qp->jobIdle = INFF;
        qkWarn(s, "JOB_IDLE value <%s> is not a positive float between 0 and %d; ignored", v, 1);
    } else {
        s->qp->jobIdle = f;
    }
    return QSTEP_KEEP;
}

// Shared by both window keywords. Only the run window is refused on an NQS queue; a dispatch
// window is parsed there too.
int window(queueSection *s, int kw, char **field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    if (kw == QK_RUN_WINDOW && qkNqsRefuses(s, kw)) return QSTEP_KEEP;
    // The parser reports a syntax error only through tqerrno, so a code left by an earlier call
    // has to be cleared first or it would be taken for an error in this window.
    tqerrno = 0;
    char *w = parsewindow(v, s->fname, s->lineNum ? *s->lineNum : 0, "Queue");
    // Carries the library's error over into the batch error number as a warning, and clears it so
    // that it does not show up again in a later test.
    if (tqerrno == TQE_CONF_SYNTAX) {
        tqerrno = 0;
        tvqerrno = TVQE_CONF_WARNING;
    }
    // The old text is freed only now that parsing is over. Whatever the parser returned takes its
    // place, so a NULL result leaves the queue without a window.
    free(*field);
    *field = w;
    return QSTEP_KEEP;
}
int stepRunWindow(queueSection *s) {
    return window(s, QK_RUN_WINDOW, &s->qp->runWindow);
}
int stepDispatchWindow(queueSection *s) {
    return window(s, QK_DISPATCH_WINDOW, &s->qp->dispatchWindow);
}

// Shared by USERS and FWD_USERS. A NULL list has two meanings that only tvqerrno tells apart:
// TVQE_NO_MEM fails the step, anything else drops the queue.
int userList(queueSection *s, const char *value, char **field) {
    char *list = parseUConfig(value, s->fname, s->lineNum, s->options);
    if (!list && tvqerrno != TVQE_NO_MEM) {
        /* A user list that could not be checked would open the queue to
         * everyone: the queue goes instead. */
        qkWarnAt(s, "User list <%s> of queue <%s> cannot be checked; queue ignored", value,
                 s->qp->queueName ? s->qp->queueName : "");
        return QSTEP_DROP;
    }
    if (!list) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kQueues, "parseUConfig");
        return QSTEP_FAIL;
    }
    // Reached only with a new list in hand, so on the drop and fail paths the field still owns its
    // old text.
    free(*field);
    *field = list;
    return QSTEP_KEEP;
}

int stepUsers(queueSection *s) {
    const char *v = qkValue(s, QK_USERS);
    return v ? userList(s, v, &s->qp->users) : QSTEP_KEEP;
}

// Forwarding users make sense only for a queue that sends jobs on, so a missing SNDJOBS_TO drops
// the queue instead of just ignoring the keyword.
int stepFwdUsers(queueSection *s) {
    const char *v = qkValue(s, QK_FWD_USERS);
    if (!v) return QSTEP_KEEP;
    if (!qkText(s, QK_SNDJOBS_TO)) {
        qkWarnAt(s, "\"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO specification, queue "
                    "ignored");
        return QSTEP_DROP;
    }
    return userList(s, v, &s->qp->fwdUsers);
}

/* Whether every '~' word of the value may be resolved (a group built from
 * name patterns may not). */
bool exclusionsAllowed(queueSection *s, const char *value) {
    for (const std::string &w : tvqconf::blankWords(value)) {
        // Words without '~' go through the same test, so "grp ~h1" is refused too when grp was
        // built from patterns.
        std::string name = w[0] == '~' ? w.substr(1) : w;
        // Hosts are looked up first, so a name that is both a host and a group counts as the host
        // and passes.
        if (isBatchHost(name.c_str())) continue;
        tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", name.c_str());
        groupInfoEnt *g = findGroupInfo(name.c_str(), HOST_GRP);
        if (g && (g->options & GRP_OPT_REGEXP)) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: not operator (~) cannot be used with group <%s> which defines "
                      "regular expression; ignoring the queue",
                      kQueues, s->fname, *s->lineNum, name.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            return false;
        }
    }
    return true;
}

// Works in three stages: "none" is checked against other keywords, '~' words are resolved into a
// plain list, and parseGroups checks the remaining names. qp->hosts is replaced only at the very
// end or by noHosts, so the other exits leave it alone.
int stepHosts(queueSection *s) {
    const char *given = qkValue(s, QK_HOSTS);
    if (!given) return QSTEP_KEEP;
    if (qkNqsRefuses(s, QK_HOSTS)) return QSTEP_KEEP;
    const char *qname = s->qp->queueName;
    // Matches only when "none" is the whole value, in lower case. Mixed with other names it gets
    // past this test, and parseGroups sorts it out.
    if (!strcmp(given, "none")) {
        const char *dt = qkText(s, QK_DATA_TRANSFER);
        if (dt && yes(dt)) {
            qkWarnAt(s, "You cannot specify \"HOSTS = none\" in a data transfer queue. Queue ignored.");
            return QSTEP_DROP;
        }
        if (!qkText(s, QK_SNDJOBS_TO)) {
            qkWarnAt(s, "\"none\" specified but the queue does not have any SNDJOBS_TO specification, queue "
                        "ignored");
            return QSTEP_DROP;
        }
    }
    std::string value = given;
    char *hostsText = nullptr;
    // Holds a reference to the pointer, not a copy of it. resolveBatchNegHosts and parseGroups get
    // the pointer's address and may replace the text, and whatever it points at on leaving is
    // freed.
    struct Holder {
        char *&p;
        ~Holder() { free(p); }
    } holder{hostsText};
    // A queue with CPU_REQ survives without hosts and gets "none"; without CPU_REQ it is dropped.
    auto noHosts = [&]() {
        qkWarn(s, "No valid hosts or host group specified in HOSTS for <%s>; ignoring the queue", qname);
        if (!qkText(s, QK_CPU_REQ)) return QSTEP_DROP;
        return qkCopy(s, &s->qp->hosts, "none") ? QSTEP_KEEP : QSTEP_FAIL;
    };
    // With QCONF_KEEP_LIMITS the exclusions are not resolved, and parseGroups receives the '~'
    // words as they were written.
    if (value.find('~') != std::string::npos && !(s->options & QCONF_KEEP_LIMITS)) {
        if (!exclusionsAllowed(s, value.c_str())) return QSTEP_DROP;
        if (!(hostsText = strdup(value.c_str()))) return QSTEP_FAIL;
        tq_syslog(LOG_DEBUG, "resolveBatchNegHosts: for do_Queues the string is '%s'", value.c_str());
        char *result = nullptr;
        // A positive result means hosts were excluded, 0 that there were none to exclude; both
        // supply a replacement list. Any negative result ends in noHosts, and -3 only adds its own
        // message.
        int r = resolveBatchNegHosts(value.c_str(), &result, 1, &hostsText);
        if (r >= 0) {
            value = result ? result : "";
            free(result);
            if (r > 0)
                tq_syslog(LOG_DEBUG, "resolveBatchNegHosts: for do_Queues the string is replaced with '%s'",
                          value.c_str());
            else
                tq_syslog(LOG_WARNING,
                          "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'",
                          kQueues, s->fname, *s->lineNum, value.c_str());
        } else {
            if (r == -3)
                tq_syslog(LOG_WARNING, "%s: '%s' The result is that all the hosts are to be excluded.",
                          kQueues, given);
            return noHosts();
        }
    }
    // The text copy goes along only if exclusions were resolved above; parseGroups then cuts
    // refused words from it as well.
    char *list = parseGroups(value.c_str(), s->fname, s->lineNum, " in section Queue ending",
                             MEMBERS_QUEUE_HOSTS, s->options, hostsText ? &hostsText : nullptr);
    if (!list) {
        if (tvqerrno == TVQE_NO_MEM) {
            /* Only the host list is lost; the queue and the read go on. */
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kQueues, "parseGroups");
            // TVQE_NO_MEM must not stay behind: stepExclusive, further down the table, tests for
            // that code and would fail the queue because of it.
            tvqerrno = TVQE_CONF_WARNING;
            return QSTEP_KEEP;
        }
        return noHosts();
    }
    free(s->qp->hosts);
    s->qp->hosts = list;
    return QSTEP_KEEP;
}

// Takes a directory and an optional period in minutes, stored in seconds. An overlong directory
// loses only the keyword, while a negative period drops the queue.
int stepChkpnt(queueSection *s) {
    const char *v = qkText(s, QK_CHKPNT);
    if (!v || qkNqsRefuses(s, QK_CHKPNT)) return QSTEP_KEEP;
    std::vector<std::string> words = tvqconf::blankWords(v);
    if (words.empty()) return QSTEP_KEEP;
    const std::string &dir = words[0];
    // strtol stops at the first character that is no digit: "10x" gives 10 and "abc" gives 0, the
    // same as a missing period.
    long period = words.size() > 1 ? strtol(words[1].c_str(), nullptr, 10) : 0;
    if (dir.size() > 4000) {
        qkWarn(s, "CHKPNT of the queue <%s> is too long <%s>; ignoring", s->qp->queueName, dir.c_str());
        return QSTEP_KEEP;
    }
    if (period < 0) {
        qkWarn(s, " options for CHKPNT of the queue <%s> is invalid ; ignoring", s->qp->queueName);
        tq_syslog(LOG_ERR, "%s: invalid checkpoint period", kQueues);
        return QSTEP_DROP;
    }
    // INF / 60 is 35791394, and 35791394 * 60 = 2147483640 still fits an int; one minute more
    // would overflow the product below.
    if (period > INF / 60) period = INF / 60;
    if (!qkCopy(s, &s->qp->chkpntDir, dir.c_str())) return QSTEP_FAIL;
    s->qp->chkpntPeriod = (int)period * 60;
    s->qp->qAttrib |= QUEUE_ATTR_CHKPNT;
    return QSTEP_KEEP;
}

// Any value other than yes clears the bit, an unreadable one with a warning on top.
int stepRerunnable(queueSection *s) {
    const char *v = qkValue(s, QK_RERUNNABLE);
    if (!v || qkNqsRefuses(s, QK_RERUNNABLE)) return QSTEP_KEEP;
    if (yes(v)) {
        s->qp->qAttrib |= QUEUE_ATTR_RERUNNABLE;
        return QSTEP_KEEP;
    }
    s->qp->qAttrib &= ~QUEUE_ATTR_RERUNNABLE;
    if (!no(v))
        qkWarn(s, " options for RERUNNABLE of the queue <%s> is not y|yes|n|no; ignoring", s->qp->queueName);
    return QSTEP_KEEP;
}

int stepPamCreds(queueSection *s) {
    const char *v = qkValue(s, QK_USE_PAM_CREDS);
    if (!v) return QSTEP_KEEP;
    if (parseUsePamCreds(v, &s->qp->usePamCreds, &s->qp->usePamCredsFlags) < 0) {
        qkWarn(s,
               " options for USE_PAM_CREDS of the queue <%s> is not y|yes|n|no|[limits] [session]; ignoring",
               s->qp->queueName);
        // Needed for an empty value, which parseUsePamCreds refuses before it writes to either
        // field.
        s->qp->usePamCreds = -1;
        s->qp->usePamCredsFlags = 0;
    }
    return QSTEP_KEEP;
}

int stepExclusive(queueSection *s) {
    checkCU_exclusive(s->fname, s->lineNum, s->qp, qkRow(s, QK_EXCLUSIVE), QUEUE_ATTR_EXCLUSIVE, "EXCLUSIVE");
    // The check reports running out of storage only through tvqerrno, so a TVQE_NO_MEM left by an
    // earlier step would fail the queue here too.
    return tvqerrno == TVQE_NO_MEM ? QSTEP_FAIL : QSTEP_KEEP;
}

int attribute(queueSection *s, int kw, int bit) {
    addBinaryAttributes(s->fname, s->lineNum, s->qp, qkRow(s, kw), bit, queueKeywordNames[kw]);
    return QSTEP_KEEP;
}
int stepBackfill(queueSection *s) {
    return attribute(s, QK_BACKFILL, QUEUE_ATTR_BACKFILL);
}
int stepIgnoreDeadline(queueSection *s) {
    return attribute(s, QK_IGNORE_DEADLINE, QUEUE_ATTR_IGNORE_DEADLINE);
}
int stepEnqueAhead(queueSection *s) {
    return attribute(s, QK_ENQUE_INTERACTIVE_AHEAD, QUEUE_ATTR_ENQUE_INTERACTIVE_AHEAD);
}

// Nothing is stored for such a keyword; its presence gives a warning and the queue is kept.
int obsolete(queueSection *s, int kw) {
    if (qkValue(s, kw)) qkWarn(s, "%s is obsolete. This parameter will be ignored.", queueKeywordNames[kw]);
    return QSTEP_KEEP;
}
int stepExclRmtJob(queueSection *s) {
    return obsolete(s, QK_EXCL_RMTJOB);
}
int stepNoqFastSchedule(queueSection *s) {
    return obsolete(s, QK_NOQ_FAST_SCHEDULE);
}

/* "infinit" (any case) or an integer from 0; false when neither. */
bool backlog(const char *v, int *out) {
    // Callers pass a local number and copy it to the queue only on true, because after a refusal
    // it holds TQ_ATOI_FAIL. The lower bound of -1 lets 0 through.
    if (!strcasecmp(v, "infinit")) {
        *out = INF;
        return true;
    }
    *out = my_atoi(v, INF, -1);
    return *out != TQ_ATOI_FAIL;
}

// A refused value resets the field to -1. "infinit" is exempt from the RCVJOBS_FROM warning.
int stepImptJobBklg(queueSection *s) {
    const char *v = qkText(s, QK_IMPT_JOBBKLG);
    if (!v || qkNqsRefuses(s, QK_IMPT_JOBBKLG)) return QSTEP_KEEP;
    int n = 0;
    if (!backlog(v, &n)) {
        s->qp->imptJobBklg = -1;
        qkWarn(s, "IMPT_JOBBKLG value <%s> is not an integer greater than -1; ignored", v);
        return QSTEP_KEEP;
    }
    s->qp->imptJobBklg = n;
    if (strcasecmp(v, "infinit") != 0 && !qkText(s, QK_RCVJOBS_FROM))
        qkWarn(s, "IMPT_JOBBKLG value <%s> does not apply to a local or sent queue; ignored", v);
    return QSTEP_KEEP;
}

// Copies the old keyword's text to IMPT_TASKBKLG and leaves the parsing to stepImptTaskBklg, so it
// has to run before that step.
int stepImptSlotBklg(queueSection *s) {
    const char *v = qkText(s, QK_IMPT_SLOTBKLG);
    if (!v) return QSTEP_KEEP;
    // The renaming is only a notice: the error number is put back below, so this step leaves no
    // warning code behind.
    int saved = tvqerrno;
    if (!qkSetValue(s, QK_IMPT_TASKBKLG, v)) qkSetValue(s, QK_IMPT_TASKBKLG, nullptr);
    tq_syslog(LOG_NOTICE,
              "%s: File %s in section Queue ending at line %d: IMPT_SLOTBKLG is obsolete. Please use "
              "IMPT_TASKBKLG. "
              "IMPT_SLOTBKLG is taken as IMPT_TASKBKLG.",
              kQueues, s->fname, *s->lineNum);
    tvqerrno = saved;
    return QSTEP_KEEP;
}

// Unlike IMPT_JOBBKLG, a refused value leaves the field as it was.
int stepImptTaskBklg(queueSection *s) {
    const char *v = qkText(s, QK_IMPT_TASKBKLG);
    if (!v) return QSTEP_KEEP;
    if (qkIsNqs(s)) {
        qkWarn(s, "IMPT_TASKBKLG cannot be specified for an NQS queue. Line ignored.");
        return QSTEP_KEEP;
    }
    int n = 0;
    if (!backlog(v, &n)) {
        qkWarn(s, "Value <%s> of IMPT_TASKBKLG is not an integer between 0 and %d. Line ignored", v, INF - 1);
        return QSTEP_KEEP;
    }
    s->qp->imptTaskBklg = n;
    if (strcasecmp(v, "infinit") != 0 && !qkText(s, QK_RCVJOBS_FROM))
        qkWarn(s,
               "IMPT_TASKBKLG must be set on a receive queue. IMPT_TASKBKLG value <%s> cannot apply to a "
               "local or "
               "send queue. Line ignored.",
               v);
    return QSTEP_KEEP;
}

// "yes" needs no action, because this step only sets bits and neither bit is cleared here.
int stepInteractive(queueSection *s) {
    const char *v = qkValue(s, QK_INTERACTIVE);
    if (!v) return QSTEP_KEEP;
    if (no(v))
        s->qp->qAttrib |= QUEUE_ATTR_NO_INTERACTIVE;
    else if (!strcasecmp(v, "only"))
        s->qp->qAttrib |= QUEUE_ATTR_ONLY_INTERACTIVE;
    else if (!yes(v))
        qkWarn(s, "INTERACTIVE value <%s> is not one of 'Y', 'y', 'N', 'n' or 'ONLY'; ignored", v);
    return QSTEP_KEEP;
}

// Reads a number with an optional unit letter. "30" gives 30 and unit 0, "30s" gives 30 and unit
// 1, "5M" gives 5 and unit 2. The number is not converted; users of it must look at
// jobAcceptIntervalUnit as well.
int stepAcceptInterval(queueSection *s) {
    const char *v = qkText(s, QK_JOB_ACCEPT_INTERVAL);
    if (!v || qkNqsRefuses(s, QK_JOB_ACCEPT_INTERVAL)) return QSTEP_KEEP;
    std::string text = v;
    int unit = 0;
    int n = my_atoi(text.c_str(), INF, -1);
    // The suffix is tried only after the whole text failed as a number. The size test keeps a lone
    // "s" from being cut down to nothing.
    if (n == TQ_ATOI_FAIL && text.size() > 1) {
        char last = text.back();
        unit = (last == 's' || last == 'S') ? 1 : (last == 'm' || last == 'M') ? 2 : 0;
        if (unit) n = my_atoi(text.substr(0, text.size() - 1).c_str(), INF, -1);
    }
    if (n == TQ_ATOI_FAIL) {
        qkWarn(s,
               "Incorrect JOB_ACCEPT_INTERVAL value <%s>. JOB_ACCEPT_INTERVAL must be an integer between 0 "
               "and %d. "
               "Optional interval units are S|s|M|m. Ignored.",
               v, INF - 1);
        return QSTEP_KEEP;
    }
    s->qp->jobAcceptInterval = n;
    s->qp->jobAcceptIntervalUnit = unit;
    return QSTEP_KEEP;
}

// The lower bound of -1 makes 0 valid. A refused value leaves TQ_ATOI_FAIL in the field.
int stepNewJobSchedDelay(queueSection *s) {
    const char *v = qkText(s, QK_NEW_JOB_SCHED_DELAY);
    if (!v || qkNqsRefuses(s, QK_NEW_JOB_SCHED_DELAY)) return QSTEP_KEEP;
    s->qp->newJobSchedDelay = my_atoi(v, INF, -1);
    if (s->qp->newJobSchedDelay == TQ_ATOI_FAIL)
        qkWarn(s, "NEW_JOB_SCHED_DELAY value <%s> is not an integer greater than -1; ignored", v);
    return QSTEP_KEEP;
}

// The numbers rise down the table and give the order the steps rely on: 100 sets the NQS bit that
// the yes/no steps test, and 830 fills the text that 840 parses. A new step needs a number after
// the steps whose results it reads.
const queueKeyStep kSteps[] = {
    {100, stepNqsQueues},   {300, stepOverrun},        {310, stepUnderrun},
    {320, stepIdle},        {330, stepRunWindow},      {340, stepDispatchWindow},
    {700, stepUsers},       {710, stepFwdUsers},       {720, stepHosts},
    {730, stepChkpnt},      {740, stepRerunnable},     {750, stepPamCreds},
    {760, stepExclusive},   {770, stepBackfill},       {780, stepIgnoreDeadline},
    {790, stepExclRmtJob},  {800, stepEnqueAhead},     {810, stepNoqFastSchedule},
    {820, stepImptJobBklg}, {830, stepImptSlotBklg},   {840, stepImptTaskBklg},
    {850, stepInteractive}, {860, stepAcceptInterval}, {870, stepNewJobSchedDelay},
};

} // namespace

// The count comes from the array itself, so a new row needs no other change.
const struct queueKeySteps queueStepsSwitch = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};

void addBinaryAttributes(const char *fname, const int *lineNum, struct queueInfoEnt *qp,
                         const struct keymap *row, int bit, const char *keyName) {
    binary(fname, lineNum, qp, row, bit, keyName, &qp->qAttrib);
}

// Only the target word differs from addBinaryAttributes: bit must be a bit of qAttribExt, whose
// values are separate from those of qAttrib.
void addBinaryAttributes2(const char *fname, const int *lineNum, struct queueInfoEnt *qp,
                          const struct keymap *row, int bit, const char *keyName) {
    binary(fname, lineNum, qp, row, bit, keyName, &qp->qAttribExt);
}

int parseUsePamCreds(const char *value, int *use, int *flags) {
    if (!value || !*value) return -1;
    if (yes(value)) {
        *use = 1;
        *flags = PAM_CREDS_YES;
        return 0;
    }
    if (no(value)) {
        *use = 0;
        *flags = 0;
        return 0;
    }
    *use = -1;
    *flags = 0;
    // Words are first only noted, and the results are written after the last one passed, so a
    // refusal halfway leaves use -1 and flags 0. "limits session" ends with use 1 and flags 0x2 |
    // 0x4 = 0x6.
    bool limits = false, session = false;
    std::vector<std::string> words = tvqconf::blankWords(value);
    for (const std::string &w : words) {
        bool *seen = !strcasecmp(w.c_str(), "limits")    ? &limits
                     : !strcasecmp(w.c_str(), "session") ? &session
                                                         : nullptr;
        // An unknown word has no flag to point at, and a repeated one finds its flag already true;
        // both refuse the whole value.
        if (!seen || *seen) return -1;
        *seen = true;
    }
    // A value of blanks only passes the test for an empty text but yields no words, so it is
    // refused here.
    if (words.empty()) return -1;
    if (limits) {
        *use = 1;
        *flags |= PAM_CREDS_LIMITS;
    }
    if (session) *flags |= PAM_CREDS_SESSION;
    return 0;
}
