/* Queue keywords of forwarding: the queues of other clusters a queue sends
 * jobs to or receives them from, and how long and where forwarded jobs
 * may wait. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confname.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.remoteq.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Reads the keywords that tie a queue to queues of other clusters and stores the checked lists and
// limits in the queue record. SNDJOBS_TO comes first at rank 1100, because MAX_RSCHED_TIME,
// ABS_CLUSTER_PREFERENCE and NOQ_FORWARD_DELAY are refused when sndJobsTo is still empty. The
// record's hosts must be filled in before these steps, since they decide whether the queue may
// forward and whether it is remote only. When the section's options are zero the two lists are
// copied as written; otherwise they go through parseRemoteQ.
const int INF = 2147483647;
const char kQueues[] = "do_Queues";
const char kContext[] = " in section Queue ending";

// Only the exact text "none" counts, and a queue with no hosts value is not remote only.
bool remoteOnly(const queueInfoEnt *q) {
    return q->hosts && !strcmp(q->hosts, "none");
}

/* Whether the queue's hosts reach another cluster, directly or through a
 * host group: such a queue cannot also forward. */
bool hostsAreRemote(const queueInfoEnt *q) {
    // Each word is first tried as "allremote" or a cluster name. The group search over the whole
    // list runs only when no word matched.
    for (const std::string &w : tvqconf::blankWords(q->hosts))
        if (w == "allremote" || checkClusterName(w.c_str())) return true;
    return searchAllRemoteGrp(q->hosts) != 0;
}

/* Forwarded users mean nothing without somewhere to forward to. */
void dropFwdUsers(queueSection *s) {
    // Does nothing when forwarded users were neither given in the section nor stored in the
    // record. The pointer is cleared after the free, so a second call cannot free it twice.
    if (!qkText(s, QK_FWD_USERS) && !s->qp->fwdUsers) return;
    free(s->qp->fwdUsers);
    s->qp->fwdUsers = nullptr;
    tq_syslog(LOG_ERR,
              "%s: file %s line %d \"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO "
              "specification: ignored %s parameter for queue <%s>",
              kQueues, s->fname, *s->lineNum, "FWD_USERS", s->qp->queueName);
    tvqerrno = TVQE_CONF_WARNING;
}

/* The list through parseRemoteQ.  *warned tells whether the parser itself
 * reported a refused word during this call, whatever earlier keywords left
 * in tvqerrno. */
char *remoteList(queueSection *s, const char *value, int sending, bool *warned, bool *noMem) {
    const int before = tvqerrno;
    // Without this reset an old TVQE_CONF_WARNING would look like the parser's own, and the
    // callers would skip their message that no valid entry was found. The old number returns below
    // if the parser set none. The returned list belongs to the caller.
    tvqerrno = 0;
    char *list = parseRemoteQ(s->qp, value, s->fname, *s->lineNum, kContext, s->options, sending);
    *warned = tvqerrno == TVQE_CONF_WARNING;
    *noMem = tvqerrno == TVQE_NO_MEM;
    if (tvqerrno == 0) tvqerrno = before;
    if (*noMem) tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", kQueues, "parseRemoteQ", value);
    return list;
}

int stepSndJobsTo(queueSection *s) {
    const char *v = qkText(s, QK_SNDJOBS_TO);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    // With options zero the text is stored unchecked, and the tests on hosts below are skipped as
    // well.
    if (!s->options) return qkCopy(s, &q->sndJobsTo, v) ? QSTEP_KEEP : QSTEP_FAIL;
    if (hostsAreRemote(q)) {
        tq_syslog(LOG_ERR,
                  "%s: file %s line %d HOSTS specifies remote hosts: ignored %s parameter for queue <%s>.",
                  kQueues, s->fname, *s->lineNum, "SNDJOBS_TO", q->queueName);
        tvqerrno = TVQE_CONF_WARNING;
        dropFwdUsers(s);
        return QSTEP_KEEP;
    }
    bool warned = false, noMem = false;
    char *list = remoteList(s, v, 1, &warned, &noMem);
    // A list counts even if the parser warned about some of its words: the entries it returned
    // replace the old list.
    if (list) {
        free(q->sndJobsTo);
        q->sndJobsTo = list;
        return QSTEP_KEEP;
    }
    // Must come before the test on hosts, or a memory failure would be reported as a configuration
    // fault and merely drop the queue.
    if (noMem) return QSTEP_FAIL;
    // With hosts "none" and nowhere to send, the queue could run no job at all, so this is the one
    // case here that drops it.
    if (remoteOnly(q)) {
        qkWarnAt(
            s, "\"none\" specified but the queue does not have any SNDJOBS_TO specification, queue ignored");
        return QSTEP_DROP;
    }
    // The parser has already named the refused word, so the general message below would only
    // repeat it.
    if (warned) return QSTEP_KEEP;
    tq_syslog(LOG_ERR, "%s: No valid remote queues specified in SNDJOBS_TO <%s> for queue <%s>; ignored.",
              kQueues, v, q->queueName);
    tvqerrno = TVQE_CONF_WARNING;
    dropFwdUsers(s);
    return QSTEP_KEEP;
}

int stepRcvJobsFrom(queueSection *s) {
    const char *v = qkText(s, QK_RCVJOBS_FROM);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    if (!s->options) return qkCopy(s, &q->rcvJobsFrom, v) ? QSTEP_KEEP : QSTEP_FAIL;
    const char *hosts = qkValue(s, QK_HOSTS);
    // Receiving needs local hosts to run the jobs on. Unlike a failed SNDJOBS_TO, a refusal here
    // never drops the queue.
    if (hosts && strstr(hosts, "none")) {
        tq_syslog(LOG_ERR,
                  "%s: file %s line %d queue %s does not have any local host attempts to receive jobs from "
                  "remote cluster <%s>; RCVJOBS_FROM specification ignored",
                  kQueues, s->fname, *s->lineNum, q->queueName, v);
        tvqerrno = TVQE_CONF_WARNING;
        return QSTEP_KEEP;
    }
    bool warned = false, noMem = false;
    char *list = remoteList(s, v, 0, &warned, &noMem);
    if (list) {
        free(q->rcvJobsFrom);
        q->rcvJobsFrom = list;
        return QSTEP_KEEP;
    }
    if (noMem) return QSTEP_FAIL;
    if (warned) return QSTEP_KEEP;
    tq_syslog(LOG_ERR, "%s: No valid remote clusters specified in RCVJOBS_FROM <%s> for queue <%s>; ignored.",
              kQueues, v, q->queueName);
    tvqerrno = TVQE_CONF_WARNING;
    return QSTEP_KEEP;
}

/* One word of MAX_RSCHED_TIME; every valid word is shorter than 16
 * characters, so a longer one is refused outright. */
bool rschedWord(const std::string &w, int *out) {
    if (w.size() >= 16) return false;
    if (!strcasecmp(w.c_str(), "infinit")) {
        *out = INF;
        return true;
    }
    // The bounds are exclusive: 1 to 2147483646 pass and 0 is refused, so INF itself can come only
    // from the word "infinit". *out is written only on success.
    int n = my_atoi(w.c_str(), INF, 0);
    if (n == TQ_ATOI_FAIL) return false;
    *out = n;
    return true;
}

int stepMaxRschedTime(queueSection *s) {
    const char *v = qkText(s, QK_MAX_RSCHED_TIME);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    if (qkNqsRefuses(s, QK_MAX_RSCHED_TIME)) return QSTEP_KEEP;
    if (!q->sndJobsTo) {
        qkWarn(s, "MAX_RSCHED_TIME cannot be specified for a queue without SNDJOBS_TO; ignored");
        return QSTEP_KEEP;
    }
    std::vector<std::string> words = tvqconf::blankWords(v);
    int first = 0, second = -1;
    // The tests run left to right, so words[0] is not touched when the value held only blanks.
    // Parsing into locals keeps a half-valid value out of the record: "20 infinit" stores 20 and
    // 2147483647, while "20 0" is refused whole and gives 0 and -1.
    bool ok = !words.empty() && words.size() <= 2 && rschedWord(words[0], &first) &&
              (words.size() == 1 || rschedWord(words[1], &second));
    if (!ok) {
        q->maxRschedTime = 0;
        q->maxRschedTime2 = -1;
        qkWarn(s, "Invalid value <%s> for MAX_RSCHED_TIME;ignoring", v);
        return QSTEP_KEEP;
    }
    q->maxRschedTime = first;
    // With a single word the second field keeps the value it had.
    if (words.size() == 2) q->maxRschedTime2 = second;
    return QSTEP_KEEP;
}

int stepAbsClusterPreference(queueSection *s) {
    // qkValue, unlike qkText, also returns an empty value, so a keyword with nothing after the
    // equal sign reaches the warning below.
    const char *v = qkValue(s, QK_ABS_CLUSTER_PREFERENCE);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    const bool yes = !strcasecmp(v, "y") || !strcasecmp(v, "yes");
    const bool no = !strcasecmp(v, "n") || !strcasecmp(v, "no");
    // Set ahead of the tests, so both refusals leave -1 and only an accepted word changes it to 1
    // or 0.
    q->absClusterPreference = -1;
    if (!yes && !no) {
        qkWarn(s, " options for ABS_CLUSTER_PREFERENCE of the queue <%s> is not y|yes|n|no; ignoring",
               q->queueName);
    } else if (!q->sndJobsTo) {
        qkWarn(s, "ABS_CLUSTER_PREFERENCE cannot be specified for a queue without SNDJOBS_TO; ignored");
    } else {
        q->absClusterPreference = yes ? 1 : 0;
    }
    return QSTEP_KEEP;
}

int stepNoqForwardDelay(queueSection *s) {
    const char *v = qkValue(s, QK_NOQ_FORWARD_DELAY);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    const char *key = "NOQ_FORWARD_DELAY";
    // Each refusal below returns with the delay at 0, which is why 0 is not accepted as a value.
    q->noqForwardDelay = 0;
    if (!q->sndJobsTo) {
        qkWarn(s, "%s cannot be specified for a queue without SNDJOBS_TO; ignored", key);
        return QSTEP_KEEP;
    }
    // Negative numbers are allowed: anything from -2147483646 to 2147483646 except 0.
    int n = my_atoi(v, INF, -INF);
    if (n == TQ_ATOI_FAIL || n == 0) {
        qkWarn(s, "Invalid value <%s> for %s; ignored", v, key);
        return QSTEP_KEEP;
    }
    if (remoteOnly(q)) {
        qkWarn(s, "%s cannot be specified for a remote only queue; ignored", key);
        return QSTEP_KEEP;
    }
    q->noqForwardDelay = n;
    // The longest int takes 11 characters and a terminator, so 16 is enough.
    char text[16];
    snprintf(text, sizeof text, "%d", n);
    // The delay is kept both as a field and as a pair in the record's key/value list. If the pair
    // cannot be added, that is logged and the field keeps its value.
    if (!qkAddPair(s, key, text))
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(text) + 1);
    return QSTEP_KEEP;
}

// NOQ_FORWARD_DELAY has the band for the last keyword of a section, so its step sees the final
// sndJobsTo and hosts.
const queueKeyStep kSteps[] = {
    {1100, stepSndJobsTo},       {1110, stepRcvJobsFrom},
    {1120, stepMaxRschedTime},   {1130, stepAbsClusterPreference},
    {9000, stepNoqForwardDelay},
};

} // namespace

const struct queueKeySteps queueStepsForward = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
