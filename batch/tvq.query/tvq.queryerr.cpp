/* The not-found texts of job queries (see tvq.queryerr.h). */
#include "batch/tvq.query/tvq.queryerr.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <json-c/json.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"

// Words the message for a job query that failed or matched nothing, and sends it to stderr or, for
// a job ID in JSON mode, into an error record. Both entry points first build the selection phrase
// in a Where, then choose one text: kindText or a not-found line for a job ID, otherwise nameText,
// with generalText as the fallback. Between these helpers an empty string means that the case does
// not apply. jobInfoErr depends on tvqerrno, so the caller must keep it unchanged after the failed
// query; jobInfoErrForjlistSum neither reads it nor writes JSON.
int conflict_with_O = 0;
int ignore_formatstring_in_env = 0;
// When set, this array takes the error records ahead of the sink.
struct json_object *json_jlist_array = nullptr;
void (*jobInfoErrJsonSink_)(struct json_object *record) = nullptr;

namespace {

// Returns the first blank-delimited word: "  c1 h2" gives "c1", and a text of blanks alone gives
// an empty string. s must not be null; selection() tests it with given() first.
std::string firstWord(const char *s) {
    while (*s == ' ' || *s == '\t')
        s++;
    const char *e = s;
    while (*e && *e != ' ' && *e != '\t')
        e++;
    return std::string(s, e);
}

bool given(const char *s) {
    return s && *s;
}

/* " in queue <q>, on host/group <h>>...": each item after the first is
 * joined with ">, " in place of its leading blank. */
struct Where {
    std::string text;
    // The bracket stays open until the next item or close() supplies its end. Queue night and host
    // h1 append " in queue <night" and then ">, on host/group <h1". A null or empty value adds
    // nothing.
    void item(const char *intro, const char *value) {
        if (!given(value)) return;
        text += text.empty() ? std::string(intro) : std::string(">,") + intro;
        text += value;
    }
    /* The queue, host and application items; a host argument names a
     * cluster when its first word (or, without firstWordOnly, the whole
     * text) is a cluster name. */
    void selection(const char *queue, const char *host, const char *app, bool firstWordOnly) {
        item(" in queue <", queue);
        if (given(host)) {
            std::string test = firstWordOnly ? firstWord(host) : std::string(host);
            // The lookup decides only the wording; the whole host text is printed either way. If
            // c1 is a cluster, "c1 h2" becomes " in cluster <c1 h2" when firstWordOnly is set.
            // Without a lookup function the host/group wording is used.
            item(tvqIsClusterName_ && tvqIsClusterName_(test.c_str()) > 0 ? " in cluster <"
                                                                          : " on host/group <",
                 host);
        }
        item(" for application profile <", app);
    }
    // Call it once, after the last item: a second call, or an item added later, would put in one
    // bracket too many.
    void close() {
        if (!text.empty()) text += ">";
    }
};

/* The texts for a job array, Velmot or MapReduce selection of one job ID
 * or job name; empty for any other selection. */
std::string kindText(const char *subject, const char *name, bool element, int options, int flags,
                     const std::string &where, const char *mapReduce) {
    // The tests run in order of precedence, so an array selection hides a Velmot or MapReduce one.
    // The selection phrase reaches only the array text for a non-element.
    if (options & QERR_OPT_ARRAY)
        return element ? tvqFormat("%s <%s> is not a job array", subject, name)
                       : tvqFormat("%s array <%s> is not found%s", subject, name, where.c_str());
    if (options & QERR_OPT_VELMOT)
        return tvqFormat("%s <%s> is not a Velmot job or no Velmot job information for job", subject, name);
    // mapReduce serves as the format itself, so it must take exactly two strings, the subject and
    // then the name.
    if (flags & QERR_FLAG_MAPREDUCE) return tvqFormat(mapReduce, subject, name);
    return std::string();
}

const char *const kMapReduceText =
    "%s <%s> is not a MapReduce job or there is no MapReduce information for the job";

/* The text of a selection without a job ID or name (step by step, the
 * first that applies). */
std::string generalText(const char *kind, const std::string &w, int options, int flags, bool eligibleVariants,
                        bool planWithWhere) {
    const char *wh = w.c_str();
    if (options & QERR_OPT_VELMOT)
        return tvqFormat("No Velmot job found or no Velmot job information for jobs%s", wh);
    if (flags & QERR_FLAG_MAPREDUCE)
        return tvqFormat("No MapReduce job found or there is no MapReduce information for jobs%s", wh);
    // If several state bits are set, the first test wins: pending together with running gives the
    // pending text, and ALL outranks both.
    if (options & QERR_OPT_ALL) return tvqFormat("No%s job found%s", kind, wh);
    if (options & QERR_OPT_UNFINISHED) return tvqFormat("No unfinished%s job found%s", kind, wh);
    if (options & QERR_OPT_DONE) return tvqFormat("No DONE/EXIT%s job found%s", kind, wh);
    if (options & QERR_OPT_PEND) {
        // Only jobInfoErr asks for the eligible and ineligible wordings; the summary passes false
        // and gets the plain pending text.
        if (eligibleVariants && (flags & QERR_FLAG_ELIGIBLE))
            return tvqFormat("No eligible pending%s job found%s", kind, wh);
        if (eligibleVariants && (flags & QERR_FLAG_INELIGIBLE))
            return tvqFormat("No ineligible pending%s job found%s", kind, wh);
        return tvqFormat("No pending%s job found%s", kind, wh);
    }
    if (options & QERR_OPT_SUSP) return tvqFormat("No suspended%s job found%s", kind, wh);
    if (options & QERR_OPT_RUN) return tvqFormat("No running%s job found%s", kind, wh);
    if (options & QERR_OPT_RUN_OR_SUSP) return tvqFormat("No running or suspended%s job found%s", kind, wh);
    // jobInfoErr passes planWithWhere as false, so its plan text carries neither the forwarded
    // kind nor the selection phrase.
    if (flags & QERR_FLAG_PLAN)
        return planWithWhere ? tvqFormat("No planned%s jobs found%s", kind, wh) : "No planned jobs found";
    return "No job found";
}

/* The text of a job name selection, or of a job description one; empty
 * for neither. */
std::string nameText(const char *subject, const char *jobName, const char *jobDescription, int options,
                     int flags, const std::string &where, const char *mapReduce) {
    const char *wh = where.c_str();
    if (given(jobName)) {
        const bool root = strcmp(jobName, "/") == 0;
        std::string t;
        // The name "/" is left out of the text for a group or array selection, as in "Job group is
        // not found". Under other options it goes on like an ordinary name.
        if (root && (options & QERR_OPT_JGRP))
            t = tvqFormat("%s group is not found%s", subject, wh);
        else if (root && (options & QERR_OPT_ARRAY))
            t = tvqFormat("%s array is not found%s", subject, wh);
        else
            t = kindText(subject, jobName, strchr(jobName, '[') != nullptr, options, flags, where, mapReduce);
        return t.empty() ? tvqFormat("%s <%s> is not found%s", subject, jobName, wh) : t;
    }
    // A description counts only when no job name is given.
    if (given(jobDescription))
        return tvqFormat("%s with description <%s> is not found%s", subject, jobDescription, wh);
    return std::string();
}

void addJsonRecord(int64_t jobId, const std::string &text) {
    json_object *rec = json_object_new_object();
    if (!rec) return;
    json_object_object_add(rec, "JOBID",
                           json_object_new_string(tvqFormat("%d", JOBID_JOBNUM(jobId)).c_str()));
    // An index of 0 means that the ID names no array element, so JOBINDEX is left out.
    if (JOBID_ARRAYIDX(jobId))
        json_object_object_add(rec, "JOBINDEX",
                               json_object_new_string(tvqFormat("%d", JOBID_ARRAYIDX(jobId)).c_str()));
    json_object_object_add(rec, "ERROR", json_object_new_string(text.c_str()));
    // Adding to the array hands over the reference to rec, so it must not be released afterwards.
    // With neither an array nor a sink nobody takes the record, and it is dropped here to avoid a
    // leak.
    if (json_jlist_array)
        json_object_array_add(json_jlist_array, rec);
    else if (jobInfoErrJsonSink_)
        jobInfoErrJsonSink_(rec);
    else
        json_object_put(rec);
}

} // namespace

void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *host,
                int options, const char *app, const char *jobDescription, const char *clusterName, int flags,
                const char *resource, char **rsvId) {
    /* A refused selection item is named with the refusal; any other
     * failure is told by its own text, never as "not found".  A caller
     * that has not set the error number (0) means "no matching job". */
    int err = tvqerrno;
    if (err != TVQE_NO_JOB && err != 0) {
        const char *item = nullptr;
        if (user && err == TVQE_BAD_USER) item = user;
        // The host is blamed for a whole range of codes, both ends included, so those codes must
        // keep their adjoining numbers.
        if (queue && err == TVQE_BAD_QUEUE) item = queue;
        if (host &&
            (err == TVQE_BAD_HOST || (err >= TVQE_CONDENSED_OPEN_BRACKET && err <= TVQE_CONDENSED_INDEX)))
            item = host;
        if (app && err == TVQE_APP_NAME_LONG) item = app;
        if (jobDescription && err == TVQE_DESCRIPTION_LONG) item = jobDescription;
        // item is still null here when no given argument matches the error.
        tvq_perror(item);
        return;
    }
    const bool fwd = (options & QERR_OPT_FWD) != 0;
    const char *subject = fwd ? "Forwarded job" : "Job";
    const char *kind = fwd ? " forwarded" : "";
    Where w;
    w.selection(queue, host, app, true);
    if (rsvId && given(*rsvId)) w.item(" or does not use the specified resevation <", *rsvId);
    w.close();
    // This comes after close() because the phrase has its own parentheses and takes no angle
    // bracket. It also makes the selection phrase non-empty, which rules out the forwarded-state
    // text below.
    if ((flags & QERR_FLAG_RESOURCE) && resource)
        w.text += std::string(" that requires the resource (") + resource + ").";
    const std::string &where = w.text;
    // Take this pointer only after the last append to w.text, since an append may move the buffer.
    const char *wh = where.c_str();
    // JSON output needs the flag and both globals at zero; either global being nonzero brings back
    // the stderr text.
    const bool json = (flags & QERR_FLAG_JSON) && !conflict_with_O && !ignore_formatstring_in_env;

    std::string perJob, general;
    if (jobId != 0) {
        std::string id = tvq_jobid2str(jobId);
        const char *ids = id.c_str();
        const char *local = tvqGetClusterName_ ? tvqGetClusterName_() : nullptr;
        // When the local name is unknown, any given cluster name counts as another cluster.
        const bool otherCluster = given(clusterName) && !(local && strcmp(clusterName, local) == 0);
        perJob = kindText(subject, ids, JOBID_ARRAYIDX(jobId) != 0, options, flags, where, kMapReduceText);
        if (!perJob.empty()) {
            /* the array, Velmot or MapReduce text */
        } else if (fwd && where.empty()) {
            // Used only without a selection phrase. A forwarded query for local job 12 with queue
            // night goes on to "Forwarded job <12> is not found in queue <night>", unless a plan
            // was asked for.
            perJob = otherCluster ? tvqFormat("Job <%s@%s> is not in forwarded state or does not exist.", ids,
                                              clusterName)
                                  : tvqFormat("Job <%s> is not in forwarded state or does not exist.", ids);
        } else if (otherCluster) {
            perJob = (flags & QERR_FLAG_PLAN)
                         ? tvqFormat("No plan found for %s <%s@%s> %s", subject, ids, clusterName, wh)
                         : tvqFormat("%s <%s@%s> is not found%s", subject, ids, clusterName, wh);
        } else {
            perJob = (flags & QERR_FLAG_PLAN) ? tvqFormat("No plan found for %s <%s> %s", subject, ids, wh)
                                              : tvqFormat("%s <%s> is not found%s", subject, ids, wh);
        }
        if (json) {
            // QERR_FLAG_NO_PER_JOB holds back the record just as it holds back the stderr line.
            if (!(flags & QERR_FLAG_NO_PER_JOB)) addJsonRecord(jobId, perJob);
            return;
        }
    } else {
        general = nameText(subject, jobName, jobDescription, options, flags, where, kMapReduceText);
        if (general.empty()) general = generalText(kind, where, options, flags, true, false);
    }
    if (json) return;
    // At most one of the two texts is filled, depending on whether a job ID was given. Printing
    // through "%s\n" keeps a percent sign in a job name from being read as a format.
    if (!perJob.empty() && !(flags & QERR_FLAG_NO_PER_JOB)) fprintf(stderr, "%s\n", perJob.c_str());
    if (!general.empty()) fprintf(stderr, "%s\n", general.c_str());
}

// Follows the same steps as jobInfoErr but takes the job ID as text. The unnamed third argument is
// ignored, and the result is 0 in every case.
int jobInfoErrForjlistSum(const char *jobIdText, const char *jobName, const char *, const char *queue,
                          const char *host, int options, const char *app, const char *jobDescription,
                          int flags) {
    const bool fwd = (options & QERR_OPT_FWD) != 0;
    const char *subject = fwd ? "Forwarded job" : "Job";
    const char *kind = fwd ? " forwarded" : "";
    Where w;
    /* the summary tests the host argument as a whole */
    w.selection(queue, host, app, false);
    w.close();
    const std::string &where = w.text;
    const char *wh = where.c_str();
    std::string perJob, general;
    if (given(jobIdText)) {
        /* the summary passes the ID as written: a bracket names an element */
        const bool element = strchr(jobIdText, '[') != nullptr;
        // The array case is settled here, so kindText is called only for the other kinds and its
        // own array branch is not reached from this path.
        if (options & QERR_OPT_ARRAY)
            perJob = element ? tvqFormat("%s array <%s> is not found%s", subject, jobIdText, wh)
                             : tvqFormat("%s <%s> is not a job array", subject, jobIdText);
        else
            perJob = kindText(subject, jobIdText, element, options, flags, where, kMapReduceText);
        // kindText returns an empty string for a plain ID, which then gets the ordinary not-found
        // line.
        if (perJob.empty()) perJob = tvqFormat("%s <%s> is not found%s", subject, jobIdText, wh);
    } else {
        general = nameText(subject, jobName, jobDescription, options, flags, where,
                           "%s <%s> is not a MapReduce job or ther is no MapReduce information for the job");
        if (general.empty()) general = generalText(kind, where, options, flags, false, true);
    }
    if (!perJob.empty() && !(flags & QERR_FLAG_NO_PER_JOB)) fprintf(stderr, "%s\n", perJob.c_str());
    if (!general.empty()) fprintf(stderr, "%s\n", general.c_str());
    return 0;
}
