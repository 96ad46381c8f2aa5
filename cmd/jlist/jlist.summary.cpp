/* The counter and pending summaries and the job-group lines (see
 * jlist.summary.h). */
#include "cmd/jlist/jlist.summary.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "base/lib/keplib.h"
#include "base/lib/lib.id.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.queryerr.h"
#include "batch/tvq.query/tvq.oneshot.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.output.h"
#include "cmd/jlist/jlist.seam.h"

namespace {

enum { C_RUN, C_SSUSP, C_USUSP, C_UNKNOWN, C_PEND, C_FWDPEND, C_PROV, C_PSUSP };

/* Replaces every from by to (both of one length) in s. */
void replaceAll(std::string &s, const char *from, const char *to) {
    size_t n = strlen(from);
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + n))
        s.replace(at, n, to);
}

/* Cuts a reason text at its first newline and ';' and strips the white
 * space around what is left, in place. */
void cutReason(char *text) {
    if (!text) return;
    text[strcspn(text, "\n;")] = '\0';
    size_t len = strlen(text);
    while (len > 0 && isspace((unsigned char)text[len - 1]))
        text[--len] = '\0';
    size_t lead = 0;
    while (isspace((unsigned char)text[lead]))
        lead++;
    memmove(text, text + lead, len - lead + 1);
}

void reasonLines(FILE *out, const struct jobPendingSummaryElem *e, int n, bool jobs) {
    for (int i = 0; e && i < n; i++) {
        long count = jobs ? e[i].pendjobsnum : e[i].occurrence;
        if (count <= 0) continue;
        const char *text = e[i].reasonmsg ? e[i].reasonmsg : "";
        const char *unit = jobs ? (count == 1 ? "job" : "jobs") : (count == 1 ? "occurrence" : "occurrences");
        /* the reason text is the master's: data, never a format */
        fprintf(out, "  %-64s %-ld %s\n", text, count, unit);
    }
}

void reportIds(const struct jlistRun *run) {
    if (numJids > 0) {
        for (int i = 0; i < numJids; i++)
            jobInfoErr(usrJids[i], run->jobName, run->user, run->queue, run->host, (int)run->options,
                       run->app, run->jobDescription, run->idClusterNames ? run->idClusterNames[i] : nullptr,
                       (int)run->options2, run->rusage, (char **)&run->rsvId);
    } else {
        jobInfoErr(0, run->jobName, run->user, run->queue, run->host, (int)run->options, run->app,
                   run->jobDescription, nullptr, (int)run->options2, run->rusage, (char **)&run->rsvId);
    }
}

/* The state word of a group record. */
const char *groupState(int state) {
    switch (state) {
    case 0: return "INACTIVE";
    case 1: return "ACTIVE";
    case 2: return "HOLD";
    default: return "UNKNOWN";
    }
}

/* The current parent groups of the table and long forms, and which
 * sections of the table form have begun under the current one. */
std::string tableParent, longParent;
bool jobTitle, groupTitle, arrayTitle;

std::string groupOwner(const char *user) {
    char os[512];
    if (user && getOSUserName_(user, os, sizeof os) == 0) {
        os[sizeof os - 1] = '\0';
        return os;
    }
    return std::string(user ? user : "").substr(0, 511);
}

} // namespace

void jlistPrintCounters(FILE *out, const int *c, int noheader_, int provision) {
    int last = provision ? c[C_PROV] : c[C_PSUSP];
    if (!noheader_)
        fprintf(out, "%-10s %-10s %-10s %-10s %-10s %-10s %-10s\n", "RUN", "SSUSP", "USUSP", "UNKNOWN",
                "PEND", "FWD_PEND", provision ? "PROV" : "PSUSP");
    char line[8 * 12 + 2];
    snprintf(line, sizeof line, "%-10d %-10d %-10d %-10d %-10d %-10d %-10d\n", c[C_RUN], c[C_SSUSP],
             c[C_USUSP], c[C_UNKNOWN], c[C_PEND], c[C_FWDPEND], last);
    std::string text = line;
    /* both substitutes keep the width, so the columns stay aligned */
    replaceAll(text, "-1", "- ");
    replaceAll(text, "2147483647", "INFINITE  ");
    fputs(text.c_str(), out);
}

void jlistReportMissingIds(const struct jlistRun *run, const char *list) {
    if (!list) return;
    std::string text = list;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        std::string id = text.substr(start, comma - start);
        jobInfoErrForjlistSum(id.c_str(), run->jobName, run->user, run->queue, run->host, (int)run->options,
                              run->app, run->jobDescription, (int)run->options2);
        start = comma + 1;
        if (start >= text.size()) break;
    }
}

void jlistCounterSummary(struct jlistRun *run) {
    struct queryInfo qi;
    memset(&qi, 0, sizeof qi);
    jlistFillQueryInfo(run, &qi);
    int *counters = jlistOps.tvq_queryjobcounters(&qi);
    std::string missing;
    bool haveMissing = tvqerrno == TVQE_NO_MATCH && errorMsg != nullptr;
    if (haveMissing) missing = errorMsg;
    if (counters && tvqerrno != 0 && tvqerrno != TVQE_NO_MATCH) {
        /* The master refused the question: the library answers zeros then,
         * which printed would pass for the cluster's real counts. */
        free(counters);
        counters = nullptr;
    }
    if (!counters) {
        reportIds(run);
        jlistNoMatchExit();
    }
    jlistPrintCounters(stdout, counters, noheader, tvqZqDispProvisionTime);
    jlistFlushOutput();
    if (haveMissing) jlistReportMissingIds(run, missing.c_str());
    free(counters);
    exit(0);
}

void jlistPrintPendingSummary(FILE *out, struct jobPendingSummary *s, const char *cluster, time_t now,
                              int level) {
    for (int i = 0; s->mainreasons && i < s->nMainreasons; i++)
        cutReason(s->mainreasons[i].reasonmsg);
    for (int i = 0; s->hostreasons && i < s->nHostreasons; i++)
        cutReason(s->hostreasons[i].reasonmsg);
    long total = 0;
    for (int i = 0; s->mainreasons && i < s->nMainreasons; i++)
        total += s->mainreasons[i].pendjobsnum;

    char published[64] = "";
    struct tm tmv;
    if (localtime_r(&now, &tmv)) strftime(published, sizeof published, "%c", &tmv);
    fprintf(out, "Pending reason summary: published %s\n", published);
    fprintf(out, "Summarizing %ld pending jobs in cluster (%s): \n", total, cluster ? cluster : "");
    reasonLines(out, s->mainreasons, s->nMainreasons, true);
    if (s->nHostreasons > 0) {
        fputs("\nIndividual host based reasons:\n", out);
        if (level != 2 && level != 3) reasonLines(out, s->hostreasons, s->nHostreasons, false);
    }
    if ((level == 2 || level == 3) && s->nCandidaterns > 0) {
        fputs(" Candidate host pending reasons:\n", out);
        reasonLines(out, s->candidaterns, s->nCandidaterns, false);
    }
    if (level == 3 && s->nNoncandidaterns > 0) {
        fputs("\n Non-candidate host pending reasons:\n", out);
        reasonLines(out, s->noncandidaterns, s->nNoncandidaterns, false);
    }
}

int jlistPendingSummaryTimeout(int seconds) {
    return seconds >= 1 && seconds <= 59 ? 60 : seconds;
}

void jlistPendingSummary(struct jlistRun *run) {
    _tvq_recvtimeout = jlistPendingSummaryTimeout(_tvq_recvtimeout);
    struct jobSelection sel;
    if (jlistFillJobSelection(run, &sel) < 0) {
        freeSubmitExt(&sel.ext);
        perror(run->cmd ? run->cmd : "jlist");
        exit(-1);
    }
    struct jobPendingSummary *s = jlistOps.tvq_jobpendingsummary(&sel);
    freeSubmitExt(&sel.ext);
    if (!s) {
        reportIds(run);
        jlistPrintJson(run, run->ignoreBadIdMode == JL_IGNOREBADID_MODE ? 0 : numJids);
        jlistNoMatchExit();
    }
    const char *cluster =
        run->host && jlistOps.tq_isclustername(run->host) > 0 ? run->host : jlistOps.tq_getclustername();
    jlistPrintPendingSummary(stdout, s, cluster, time(nullptr), reasonLevel);
    jlistFlushOutput();
    exit(0);
}

int jlistGroupRecord(const struct jlistRun *run, const struct jobInfoEnt *job) {
    const char *parent = job->parentGroup ? job->parentGroup : "";
    const char *name = job->groupName ? job->groupName : "";
    const int *n = job->groupCounters;
    if (run->kind != JL_KIND_LONG) {
        std::string owner = groupOwner(job->user);
        if (tableParent != parent) {
            tableParent = parent;
            jobTitle = groupTitle = arrayTitle = false;
            if (tvqMode_ != 1) printf("%s: %s\n", "Parent", parent);
        }
        if (job->recordKind == JOBINFO_KIND_JOB || job->recordKind == JOBINFO_KIND_3) {
            bool &mine = job->recordKind == JOBINFO_KIND_JOB ? jobTitle : arrayTitle;
            bool &other = job->recordKind == JOBINFO_KIND_JOB ? arrayTitle : jobTitle;
            if (!mine) {
                if (groupTitle || other) putchar('\n');
                mine = true;
            }
            return 0;
        }
        if (job->recordKind != JOBINFO_KIND_JGRP) return 0;
        if (!groupTitle) {
            if (jobTitle || arrayTitle) putchar('\n');
            puts("GROUP        STAT    OWNER NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP");
            groupTitle = true;
        }
        if (run->kind == JL_KIND_WIDE)
            printf("%-8s ", name);
        else if (strlen(name) < 9)
            printf("%-8.8s ", name);
        else
            printf("%-7.7s* ", name);
        printf("%8.8s", groupState(job->status));
        printf("%9.9s ", owner.c_str());
        printf("%5d %5d %5d %5d %5d %5d %5d %5d\n", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
        return 1;
    }
    std::string line;
    if (longParent != parent) {
        longParent = parent;
        if (tvqMode_ != 1) prtLine(("\nParent: " + std::string(parent) + "\n").c_str());
    }
    if (job->recordKind != JOBINFO_KIND_JGRP) return 0;
    printf("%s\n\n", std::string(80, '-').c_str());
    const struct submit &sb = job->submit;
    auto orNull = [](const char *t) { return std::string(t && *t ? t : "NULL"); };
    if (strcmp(parent, "/") == 0)
        line = "Group name</" + std::string(name) + ">, ";
    else
        line = "Group name<" + std::string(parent) + "/" + name + ">, ";
    prtLine(line.c_str());
    prtLine(("Owner<" + std::string(job->user ? job->user : "") + ">, ").c_str());
    prtLine(("Status<" + std::string(groupState(job->status)) + ">, ").c_str());
    prtLine(("Time Event<" + orNull(sb.timeEvent) + ">, ").c_str());
    prtLine(("Dependency Condition<" + orNull(sb.dependCond) + ">, ").c_str());
    prtLine("\n Job counters:\n");
    prtLine(" NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n");
    char counters[8 * 12 + 4];
    snprintf(counters, sizeof counters, " %5d %5d %5d %5d %5d %5d %5d %5d\n", n[0], n[1], n[2], n[3], n[4],
             n[5], n[6], n[7]);
    prtLine(counters);
    return 1;
}
