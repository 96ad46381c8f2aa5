/* Stand-in for command helpers of the batch query client (see the header):
 * replaced by the command-line helpers, command help, job ID list and job
 * query message units of the batch library. */
#include "cmd/standin.cmdhelpers.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include <json-c/json.h>

#include "base/intlib/intlibout.h"
#include "base/lib/keplib.h"
#include "batch/tvq.submit/standin.subrest.h"
#include "batch/tvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.jsondoc.h"
#include "cmd/jlist/jlist.seam.h"

namespace cmdStandin {

int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option) {
    if (value) *value = nullptr;
    if (!argc || !argv || !option || *argc < 2) return 0;
    size_t olen = strlen(option);
    char *found = nullptr;
    for (int i = 1; i < *argc; i++) {
        if (!argv[i] || strncmp(argv[i], option, olen) != 0) continue;
        int drop = 1;
        if (argv[i][olen] == '\0') {
            if (i + 1 >= *argc) {
                fprintf(stderr, "%s: option requires an argument -- %s\n", argv[0], option + 1);
                return -1;
            }
            found = argv[i + 1];
            drop = 2;
        } else {
            found = argv[i] + olen;
        }
        for (int j = i; j + drop <= *argc; j++)
            argv[j] = argv[j + drop];
        *argc -= drop;
    }
    if (value) *value = found;
    return 0;
}

static int envYes(const char *name, bool allowYes) {
    const char *v = getenv(name);
    if (!v) return 0;
    return strcasecmp(v, "y") == 0 || (allowYes && strcasecmp(v, "yes") == 0);
}

int isDesktopClient(void) {
    return envYes("TAV_DESKTOP_CLIENT", true);
}

int isNonInteractiveReqEnv(void) {
    if (!getenv("TVQ_JOBID")) return 0;
    return envYes("TVQ_INTERACTIVE", false) ? 0 : 1;
}

/* ---- Help printer ---- */

static std::string firstWord(const char *s) {
    while (*s == ' ' || *s == '\t')
        s++;
    const char *e = s;
    while (*e && *e != ' ' && *e != '\t')
        e++;
    return std::string(s, e);
}

/* Whether one of the sep-separated items of list equals word. */
static bool listHas(const char *list, char sep, const std::string &word) {
    if (!list) return false;
    std::string all(list);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(sep, pos);
        if (end == std::string::npos) end = all.size();
        if (firstWord(all.substr(pos, end - pos).c_str()) == word) return true;
        pos = end + 1;
    }
    return false;
}

static bool endRow(const tvqCmdHelpRow *r) {
    return (!r->options || !*r->options) && (!r->categories || !*r->categories) && (!r->text || !*r->text);
}

static void listOptions(const tvqCmdHelpRow *table, const std::string *category) {
    for (const tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (!r->options || !*r->options) continue;
        if (category && !listHas(r->categories, ',', *category)) continue;
        fprintf(stderr, "\t%s\t%s\n", r->options, r->brief ? r->brief : "");
    }
}

int tvqPrintCommandHelpMsg(const char *commandName, const char *word, const struct tvqCmdHelpRow *table) {
    if (!table) return 0;
    const char *name = commandName ? commandName : "";
    if (!word) {
        if (table[0].text && *table[0].text) fprintf(stderr, "\n%s\n%s", name, table[0].text);
        return 1;
    }
    std::string w = firstWord(word);
    for (const tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (r->options && *r->options) continue;
        if (!listHas(r->categories, ',', w)) continue;
        fprintf(stderr, "\n%s%s\n%s", strcasecmp(w.c_str(), "description") == 0 ? "" : "Category: ",
                r->categories ? r->categories : "", r->text ? r->text : "");
        listOptions(table, &w);
        return 1;
    }
    if (w == "all") {
        listOptions(table, nullptr);
        return 1;
    }
    int printed = 0;
    for (const tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (!r->options || !*r->options || !listHas(r->options, '|', w)) continue;
        fprintf(stderr, "\n%s %s\n\n", name, r->options);
        if (r->brief && *r->brief) fprintf(stderr, "%s\n\n", r->brief);
        if (r->categories && *r->categories) fprintf(stderr, "Category\n       %s\n\n", r->categories);
        fputs(r->text ? r->text : "", stderr);
        printed = 1;
    }
    if (!printed) fprintf(stderr, "-help: unknown option %s\n\n", word);
    return printed;
}

/* ---- Job IDs ---- */

static bool parseNumber(const std::string &s, long long maxValue, long long *out) {
    if (s.empty() || s.size() > 15) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long long v = strtoll(s.c_str(), nullptr, 10);
    if (v > maxValue) return false;
    *out = v;
    return true;
}

/* Indices of a closed bracket list such as [1-10:2,15]; false after a message. */
static bool expandIndexList(const char *word, const std::string &list, std::vector<int> &out) {
    std::string body = list.substr(1, list.size() - 2);
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t end = body.find(',', pos);
        if (end == std::string::npos) end = body.size();
        std::string item = body.substr(pos, end - pos);
        long long start = 0, last = 0, step = 1;
        std::string range = item;
        size_t colon = item.find(':');
        if (colon != std::string::npos) {
            range = item.substr(0, colon);
            if (!parseNumber(item.substr(colon + 1), 2147483646, &step)) goto bad;
        }
        {
            size_t dash = range.find('-');
            if (dash == std::string::npos) {
                if (!parseNumber(range, 2147483646, &start)) goto bad;
                last = start;
            } else {
                std::string a = range.substr(0, dash), b = range.substr(dash + 1);
                if (b.empty()) {
                    fprintf(stderr, "%s: an open index range is not supported in this build.\n", word);
                    return false;
                }
                if (a.empty()) a = "1";
                if (!parseNumber(a, 2147483646, &start) || !parseNumber(b, 2147483646, &last)) goto bad;
            }
        }
        /* the grammar's own boundary check refuses the whole word */
        if (start < 1 || start > last || step < 1) goto bad;
        for (long long i = start; i <= last; i += step)
            out.push_back((int)i);
        pos = end + 1;
    }
    return true;
bad:
    fprintf(stderr, "%s: Bad job array index list.\n", word);
    return false;
}

int getSpecJobIds(int argc, char **argv, int64_t **ids, int *options, char ***clusterNames) {
    static std::vector<int64_t> idStore;
    idStore.clear();
    if (ids) *ids = nullptr;
    if (clusterNames) *clusterNames = nullptr;
    if (!argv || linux_optind >= argc) return 0;
    const char *defCluster = nullptr;
    if (isEmbCmdFromGBJob()) defCluster = isCmdFromGBJob();
    if (!defCluster) defCluster = jlistOps.tq_getclustername();
    if (!defCluster) defCluster = "";
    std::vector<std::string> names;
    for (; linux_optind < argc; linux_optind++) {
        char *word = argv[linux_optind];
        std::string cluster = defCluster;
        bool namedCluster = false;
        if (clusterNames) {
            char *at = strchr(word, '@');
            if (at) {
                *at = '\0';
                if (at[1]) {
                    if (strlen(at + 1) > 39) {
                        fprintf(
                            stderr,
                            "The cluster name %s is too long. The length should not exceed %d characters.\n",
                            at + 1, 39);
                        exit(-1);
                    }
                    cluster = at + 1;
                    namedCluster = true;
                }
            }
        }
        std::string w(word);
        if (w.size() > 512) {
            fprintf(stderr, "%s: Illegal job ID.\n", word);
            exit(-1);
        }
        size_t br = w.find('[');
        std::string num = br == std::string::npos ? w : w.substr(0, br);
        long long jobNum = 0;
        if (br != std::string::npos && num.size() > 15) {
            fprintf(stderr, "Job Id (%s) is too long.\n", word);
            exit(-1);
        }
        if (!parseNumber(num, 2147483647, &jobNum)) {
            fprintf(stderr, "%s: Illegal job ID.\n", word);
            exit(-1);
        }
        std::vector<int> idx;
        if (br != std::string::npos) {
            if (jobNum < 1) {
                fprintf(stderr, "%s: Job ID out of valid range.\n", word);
                exit(-1);
            }
            /* "[...]" may be followed by a "%" limit, which the job ID
             * parsers ignore */
            size_t close = w.find(']', br);
            long long limit = 0;
            if (close == std::string::npos ||
                (close + 1 < w.size() &&
                 (w[close + 1] != '%' || !parseNumber(w.substr(close + 2), 2147483646, &limit)))) {
                fprintf(stderr, "%s: Bad job array index list.\n", word);
                exit(-1);
            }
            if (!expandIndexList(word, w.substr(br, close + 1 - br), idx)) exit(-1);
        }
        if (jobNum == 0) {
            if (namedCluster) {
                fprintf(stderr, "%s: the cluster name is not supported for job ID equal to 0.\n", word);
                exit(-1);
            }
            if (options) *options = 16;
            idStore.clear();
            names.clear();
            break;
        }
        std::vector<int64_t> add;
        if (idx.empty()) add.push_back(jobNum);
        for (int i : idx)
            add.push_back(((int64_t)i << 32) | jobNum);
        for (int64_t id : add) {
            bool dup = false;
            for (size_t k = 0; k < idStore.size(); k++)
                if (idStore[k] == id && (!clusterNames || names[k] == cluster)) dup = true;
            if (dup) continue;
            idStore.push_back(id);
            names.push_back(cluster);
        }
    }
    if (idStore.empty()) return 0;
    if (ids) *ids = idStore.data();
    if (clusterNames) {
        char **list = (char **)calloc(names.size() + 1, sizeof(char *));
        if (!list) {
            perror("calloc");
            exit(-1);
        }
        for (size_t k = 0; k < names.size(); k++) {
            list[k] = strdup(names[k].c_str());
            if (!list[k]) {
                perror("calloc");
                exit(-1);
            }
        }
        *clusterNames = list;
    }
    return (int)idStore.size();
}

/* " in queue <q>, on host/group <h>" and so on: each item after the first
 * is joined with ">, " in place of its leading blank. */
static std::string whereClause(const char *queue, const char *host, const char *app, const char *rsv,
                               int flags, const char *rusage) {
    std::string w;
    auto item = [&w](const char *intro, const char *value) {
        if (!value || !*value) return;
        w += w.empty() ? intro : std::string(">,") + intro;
        w += value;
    };
    item(" in queue <", queue);
    if (host && *host) {
        std::string first = firstWord(host);
        item(jlistOps.tq_isclustername(first.c_str()) > 0 ? " in cluster <" : " on host/group <", host);
    }
    item(" for application profile <", app);
    item(" or does not use the specified resevation <", rsv);
    if (!w.empty()) w += ">";
    if ((flags & 0x80) && rusage) w += std::string(" that requires the resource (") + rusage + ").";
    return w;
}

static std::string fmtText(const char *format, ...) __attribute__((format(printf, 1, 2)));
static std::string fmtText(const char *format, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *host,
                int options, const char *app, const char *jobDescription, const char *clusterName, int flags,
                const char *rusage, char **rsvId) {
    /* A refused selection item is named with the refusal; any other
     * failure (a broken or cut answer of the master among them) is told by
     * its own text, never as "not found". */
    if (tvqerrno != 1 && tvqerrno != 0) {
        const char *item = nullptr;
        if (user && tvqerrno == 16) item = user;
        if (queue && tvqerrno == 18) item = queue;
        if (host && (tvqerrno == 23 || (tvqerrno >= 341 && tvqerrno <= 349))) item = host;
        if (app && tvqerrno == 255) item = app;
        if (jobDescription && tvqerrno == 410) item = jobDescription;
        tvq_perror(item);
        return;
    }
    const bool fwd = (options & 0x40000) != 0;
    const char *subject = fwd ? "Forwarded job" : "Job";
    const char *kind = fwd ? " forwarded" : "";
    const std::string where =
        whereClause(queue, host, app, rsvId && *rsvId && **rsvId ? *rsvId : nullptr, flags, rusage);
    const char *wh = where.c_str();
    /* in the JSON form a per-job text becomes a record and nothing is printed */
    const bool json = (flags & 0x100) && !conflict_with_O && !ignore_formatstring_in_env;

    /* The texts of a job array, Velmot or MapReduce selection, for an ID or
     * a job name; empty for any other selection. */
    auto kindText = [&](const char *name, bool element) -> std::string {
        if (options & 0x1000)
            return element ? fmtText("%s <%s> is not a job array", subject, name)
                           : fmtText("%s array <%s> is not found%s", subject, name, wh);
        if (options & 0x20000000)
            return fmtText("%s <%s> is not a Velmot job or no Velmot job information for job", subject, name);
        if (flags & 1)
            return fmtText("%s <%s> is not a MapReduce job or there is no MapReduce information for the job",
                           subject, name);
        return std::string();
    };

    std::string perJob;
    if (jobId != 0) {
        std::string id = tvq_jobid2str(jobId);
        const char *ids = id.c_str();
        const char *local = jlistOps.tq_getclustername();
        const bool otherCluster = clusterName && *clusterName && !(local && strcmp(clusterName, local) == 0);
        perJob = kindText(ids, JOBID_ARRAYIDX(jobId) != 0);
        if (!perJob.empty()) {
            /* the array, Velmot or MapReduce text */
        } else if (fwd && where.empty()) {
            perJob = otherCluster ? fmtText("Job <%s@%s> is not in forwarded state or does not exist.", ids,
                                            clusterName)
                                  : fmtText("Job <%s> is not in forwarded state or does not exist.", ids);
        } else if (otherCluster) {
            perJob = (flags & 0x1000)
                         ? fmtText("No plan found for %s <%s@%s> %s", subject, ids, clusterName, wh)
                         : fmtText("%s <%s@%s> is not found%s", subject, ids, clusterName, wh);
        } else {
            perJob = (flags & 0x1000) ? fmtText("No plan found for %s <%s> %s", subject, ids, wh)
                                      : fmtText("%s <%s> is not found%s", subject, ids, wh);
        }
        if (json && !(flags & 0x200)) {
            json_object *rec = json_object_new_object();
            json_object_object_add(rec, "JOBID",
                                   json_object_new_string(fmtText("%d", JOBID_JOBNUM(jobId)).c_str()));
            if (JOBID_ARRAYIDX(jobId))
                json_object_object_add(rec, "JOBINDEX",
                                       json_object_new_string(fmtText("%d", JOBID_ARRAYIDX(jobId)).c_str()));
            json_object_object_add(rec, "ERROR", json_object_new_string(perJob.c_str()));
            /* into the caller's array when it keeps one, else the listing's document */
            if (json_jlist_array)
                json_object_array_add(json_jlist_array, rec);
            else
                jlistJsonAddRecord(rec);
            return;
        }
    }

    std::string general;
    if (jobId != 0) {
        /* the per-job text says it all */
    } else if (jobName && *jobName) {
        const bool root = strcmp(jobName, "/") == 0;
        if (root && (options & 0x400))
            general = fmtText("%s group is not found%s", subject, wh);
        else if (root && (options & 0x1000))
            general = fmtText("%s array is not found%s", subject, wh);
        else
            general = kindText(jobName, strchr(jobName, '[') != nullptr);
        if (general.empty()) general = fmtText("%s <%s> is not found%s", subject, jobName, wh);
    } else if (jobDescription && *jobDescription) {
        general = fmtText("%s with description <%s> is not found%s", subject, jobDescription, wh);
    } else if (options & 0x20000000) {
        general = fmtText("No Velmot job found or no Velmot job information for jobs%s", wh);
    } else if (flags & 1) {
        general = fmtText("No MapReduce job found or there is no MapReduce information for jobs%s", wh);
    } else if (options & 1) {
        general = fmtText("No%s job found%s", kind, wh);
    } else if (options & 48) {
        general = fmtText("No unfinished%s job found%s", kind, wh);
    } else if (options & 2) {
        general = fmtText("No DONE/EXIT%s job found%s", kind, wh);
    } else if (options & 4) {
        const char *which = (flags & 2) ? " eligible" : (flags & 4) ? " ineligible" : "";
        general = fmtText("No%s pending%s job found%s", which, kind, wh);
    } else if (options & 8) {
        general = fmtText("No suspended%s job found%s", kind, wh);
    } else if (options & 64) {
        general = fmtText("No running%s job found%s", kind, wh);
    } else if (options & 0x1c000000) {
        general = fmtText("No running or suspended%s job found%s", kind, wh);
    } else if (flags & 0x1000) {
        general = "No planned jobs found";
    } else {
        general = "No job found";
    }
    if (json) return;
    if (!perJob.empty() && !(flags & 0x200)) fprintf(stderr, "%s\n", perJob.c_str());
    if (!general.empty()) fprintf(stderr, "%s\n", general.c_str());
}

} // namespace cmdStandin
