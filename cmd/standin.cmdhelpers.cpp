/* Stand-in for command helpers of the batch query client (see the header):
 * replaced by the command-line helpers, command help, job ID list and job
 * query message units of the batch library. */
#include "cmd/standin.cmdhelpers.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/intlib/intlibout.h"
#include "base/lib/keplib.h"
#include "batch/tvq.submit/standin.subrest.h"
#include "batch/tvq.h"
#include "cmd/jlist/jlist.seam.h"

namespace cmdStandin {

// Matches by prefix, so with option "-J" the word "-Jd" counts as "-J" with the value "d". Matched
// words are removed from argv and *argc shrinks, so a later option reader does not see them. The
// value is a pointer into the caller's own strings, not a copy. On -1 *value stays null, since it
// is filled after the scan has ended.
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
        // The bound includes argv[*argc], so the closing null moves down with the words and the
        // slot at that index must exist. With *argc 5, i 1 and drop 2, slots 1 to 3 are filled
        // from 3 to 5 and *argc becomes 3.
        for (int j = i; j + drop <= *argc; j++)
            argv[j] = argv[j + drop];
        *argc -= drop;
    }
    if (value) *value = found;
    return 0;
}

// An unset variable and any other text both give 0. The word "yes" counts only when the caller
// allows it.
static int envYes(const char *name, bool allowYes) {
    const char *v = getenv(name);
    if (!v) return 0;
    return strcasecmp(v, "y") == 0 || (allowYes && strcasecmp(v, "yes") == 0);
}

int isDesktopClient(void) {
    return envYes("TAV_DESKTOP_CLIENT", true);
}

// Since "yes" is not accepted here, TVQ_INTERACTIVE set to "yes" still gives 1 inside a job.
int isNonInteractiveReqEnv(void) {
    if (!getenv("TVQ_JOBID")) return 0;
    return envYes("TVQ_INTERACTIVE", false) ? 0 : 1;
}

/* ---- Help printer ---- */

static std::string firstWord(const char *s) {
    // Cuts an item down to its name: leading blanks and tabs are skipped and the text after the
    // next one is dropped, so "  J name" gives "J". Help lookups can thus match an item that also
    // shows its argument.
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
    // With <= an empty last item is still looked at. The loop ends because pos becomes size + 1
    // after the last item: for "a,b" it runs 0, 2, 4.
    while (pos <= all.size()) {
        size_t end = all.find(sep, pos);
        if (end == std::string::npos) end = all.size();
        if (firstWord(all.substr(pos, end - pos).c_str()) == word) return true;
        pos = end + 1;
    }
    return false;
}

// Null and empty fields count alike. The one-line summary is not consulted, so a row holding
// nothing else also ends the table.
static bool endRow(const tvqCmdHelpRow *r) {
    return (!r->options || !*r->options) && (!r->categories || !*r->categories) && (!r->text || !*r->text);
}

// A null category lists every option row. The walk starts at the second row because the first
// holds the synopsis, and rows without option names, which describe categories, are passed over.
static void listOptions(const tvqCmdHelpRow *table, const std::string *category) {
    for (const tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (!r->options || !*r->options) continue;
        if (category && !listHas(r->categories, ',', *category)) continue;
        fprintf(stderr, "\t%s\t%s\n", r->options, r->brief ? r->brief : "");
    }
}

// The word is tried as a category, then as "all", then as an option, so a category hides an option
// of the same name. The table must have its synopsis row and its end row, as no length is passed.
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
        // The category named "description" is printed without the "Category: " prefix. Case is
        // ignored in this test, but the lookup before it needs an exact match.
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
    // No return inside this loop: an option described by several rows has all of them printed.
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
    // The limit of 15 digits keeps strtoll from overflowing before the value is compared with
    // maxValue. Signs, blanks and empty text are refused, and *out is written on success alone.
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
    // The caller has checked that list starts with '[' and ends with ']', so both can be cut off.
    // [1-10:2,15] yields 1, 3, 5, 7, 9, 15. An empty list or a trailing comma leaves an empty
    // item, which parseNumber refuses.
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
                // A range without a start begins at 1: "-5" is read as 1-5.
                if (a.empty()) a = "1";
                if (!parseNumber(a, 2147483646, &start) || !parseNumber(b, 2147483646, &last)) goto bad;
            }
        }
        if (start > last) {
            fprintf(stderr, "%lld-%lld: %s.\n", start, last, "Job Array index invalid range");
            return false;
        }
        if (start < 1) {
            fprintf(stderr, "%lld: %s.\n", start, "Job Array index out of valid range");
            return false;
        }
        if (step < 1) {
            fprintf(stderr, "%lld: %s.\n", step, "Job Array index step out of valid range");
            return false;
        }
        // The 64-bit counter cannot overflow when a step goes past last, and each stored index
        // fits an int because parseNumber capped last.
        for (long long i = start; i <= last; i += step)
            out.push_back((int)i);
        pos = end + 1;
    }
    return true;
bad:
    fprintf(stderr, "%s: Bad job array index list.\n", word);
    return false;
}

// The IDs live in a static vector that the next call clears, so a caller must be done with *ids,
// or have copied it, before calling again. *options is written only for job ID 0, so the caller
// sets its starting value. linux_optind moves on past the operands read.
int getSpecJobIds(int argc, char **argv, int64_t **ids, int *options, char ***clusterNames) {
    static std::vector<int64_t> idStore;
    idStore.clear();
    if (ids) *ids = nullptr;
    if (clusterNames) *clusterNames = nullptr;
    if (!argv || linux_optind >= argc) return 0;
    const char *defCluster = nullptr;
    // Default cluster for words without one: the name isCmdFromGBJob gives, else the one from the
    // library, else an empty string.
    if (isEmbCmdFromGBJob()) defCluster = isCmdFromGBJob();
    if (!defCluster) defCluster = jlistOps.tq_getclustername();
    if (!defCluster) defCluster = "";
    std::vector<std::string> names;
    for (; linux_optind < argc; linux_optind++) {
        char *word = argv[linux_optind];
        std::string cluster = defCluster;
        bool namedCluster = false;
        // The '@' is looked for only when the caller wants cluster names; otherwise it stays in
        // the word and the number check refuses it. The word is cut in argv itself, so later
        // messages show it without the cluster. "12@" keeps the default cluster.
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
            // Refuses a missing bracket and also text after it, such as "12[1]x", and so
            // guarantees the form expandIndexList relies on.
            if (w.back() != ']') {
                fprintf(stderr, "%s: Bad job array index list.\n", word);
                exit(-1);
            }
            if (!expandIndexList(word, w.substr(br), idx)) exit(-1);
        }
        // Job ID 0 replaces the whole selection: IDs already collected are dropped, later operands
        // are not read, and the result is 0 with *options set. "0[1]" does not get here, as it was
        // refused above.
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
        // The array index goes in the upper 32 bits and the job number in the lower: 12[3] becomes
        // 3 * 4294967296 + 12 = 12884901900. The number is at most 2147483647, so it cannot reach
        // the index half.
        for (int i : idx)
            add.push_back(((int64_t)i << 32) | jobNum);
        for (int64_t id : add) {
            bool dup = false;
            // idStore and names run in parallel, so index k means the same job in both. The same
            // ID under two clusters is kept twice if names were asked for, and once otherwise. The
            // order of first appearance is kept.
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
        // One entry more than there are names; calloc leaves it null, which ends the list.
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

// Works from the tvqerrno the failed query left, so nothing may change it before this call. The
// unnamed parameters are ignored.
void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *host,
                int, const char *app, const char *jobDescription, const char *, int options2, const char *,
                char **) {
    /* A refused selection item is named with the refusal; any other
     * failure (a broken or cut answer of the master among them) is told by
     * its own text, never as "not found". */
    if (tvqerrno != 1 && tvqerrno != 0) {
        // The error numbers tested are disjoint, so at most one item is chosen; it stays null when
        // the error concerns none of the given selections.
        const char *item = nullptr;
        if (user && tvqerrno == 16) item = user;
        if (queue && tvqerrno == 18) item = queue;
        if (host && (tvqerrno == 23 || (tvqerrno >= 341 && tvqerrno <= 349))) item = host;
        if (app && tvqerrno == 255) item = app;
        if (jobDescription && tvqerrno == 410) item = jobDescription;
        tvq_perror(item);
        return;
    }
    if (jobId != 0) {
        fprintf(stderr, "Job <%s> is not found\n", tvq_jobid2str(jobId));
        return;
    }
    if (jobName && *jobName) {
        fprintf(stderr, "Job <%s> is not found\n", jobName);
        return;
    }
    // Reached when neither a job ID nor a name was given. Bit 0x2 is tested first and wins when
    // both bits are set.
    if (options2 & 0x2)
        fputs("No eligible pending job found\n", stderr);
    else if (options2 & 0x4)
        fputs("No ineligible pending job found\n", stderr);
    else
        fputs("No unfinished job found\n", stderr);
}

} // namespace cmdStandin
