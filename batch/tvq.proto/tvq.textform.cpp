/* Text forms of job information and the helpers of job size lists. */
#include "batch/tvq.proto/tvq.textform.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.copy.h"

namespace {

/* The key=value tokens of a text, without its "<frame>[" prefix and the
 * closing ']': otherwise the prefix would stay part of the first key and
 * the bracket part of the last value, and neither would be read. */
template <typename Fn>
void eachToken(const char *text, const char *frame, const char *fn, const char *what, Fn take) {
    // Work on a copy, since erase and pop_back change the text. "GB[time=5:cluster=east]" becomes
    // "time=5:cluster=east", which gives two calls of take: ("time", "5") and ("cluster", "east").
    std::string body = text;
    size_t flen = strlen(frame);
    if (body.compare(0, flen, frame) == 0) {
        body.erase(0, flen);
        // The bracket is dropped only together with the prefix, so an unframed text that ends in
        // ']' keeps it as part of its last value.
        if (!body.empty() && body.back() == ']') body.pop_back();
    }
    size_t at = 0;
    // The bound includes body.size() so that an empty body or a trailing ':' still passes through
    // once as an empty token. After the last token at is size() + 1, which ends the loop.
    while (at <= body.size()) {
        size_t end = body.find(':', at);
        if (end == std::string::npos) end = body.size();
        std::string tok = body.substr(at, end - at);
        at = end + 1;
        if (tok.empty()) continue;
        // Only the first '=' splits, so a value may hold further '=' characters. A token without
        // one is logged and skipped, and the tokens after it are still read.
        size_t eq = tok.find('=');
        if (eq == std::string::npos) {
            tq_syslog(LOG_WARNING, "%s: unexpected format for %s information string %s", fn, what,
                      tok.c_str());
            continue;
        }
        take(tok.substr(0, eq), tok.substr(eq + 1));
    }
}

/* Stores a copy in *slot; what the caller had there is not ours, but an
 * earlier copy of this reader (mine) is freed. */
void replaceText(char **slot, const std::string &value, bool *mine) {
    // The copy is made before the old text is freed: when strdup fails, *slot still points to a
    // valid text. For a key that occurs twice the later value wins and the earlier copy is
    // released.
    char *copy = strdup(value.c_str());
    if (copy == nullptr) return;
    if (*mine) free(*slot);
    *slot = copy;
    *mine = true;
}

/* The two readers of time-and-name texts. */
void timeAndName(const char *text, int64_t *when, char **name, const char *nameKey, const char *fn,
                 const char *what) {
    // An empty text counts as "no information" and clears both outputs. A text without one of the
    // keys is different: that output keeps what the caller had in it, so callers should initialise
    // both. Either output pointer may be null when its value is not wanted.
    if (text == nullptr || *text == '\0') {
        if (when != nullptr) *when = 0;
        if (name != nullptr) *name = nullptr;
        return;
    }
    // Starts false because *name may hold a pointer of the caller on entry, or an uninitialised
    // one. It turns true once replaceText has stored a copy, and only such a copy is freed when
    // the key comes again.
    bool mine = false;
    eachToken(text, "GB[", fn, what, [&](const std::string &k, const std::string &v) {
        // Keys other than "time" and nameKey are passed over without a log line, so a text with
        // additional keys stays readable.
        if (k == "time" && when != nullptr)
            *when = atoi64_(v.c_str());
        else if (k == nameKey && name != nullptr)
            replaceText(name, v, &mine);
    });
}

/* Cuts the next item off *cursor at sep (runs of sep before it skipped);
 * null when the text has run out. */
char *nextItem(char **cursor, char sep) {
    // Works like a strtok without hidden state: the text is cut in place and the position lives in
    // *cursor. With ' ' as sep, "3  4" gives "3" and then "4", because the run of blanks is
    // skipped at the start of the second call.
    char *p = *cursor;
    while (*p == sep)
        p++;
    // *cursor is not moved here, so further calls return null again.
    if (*p == '\0') return nullptr;
    char *item = p;
    while (*p != '\0' && *p != sep)
        p++;
    // The step past the separator happens only when there is one. At the end of the text p stays
    // on the terminating zero, so the next call cannot read beyond it.
    if (*p != '\0') *p++ = '\0';
    *cursor = p;
    return item;
}

/* Reads num items of text with conv (which fills one entry and tells
 * whether the item converted); release frees what an entry holds. */
template <typename T, typename Conv, typename Release>
int toArray(int *count, T **array, int num, char *text, char sep, Conv conv, Release release) {
    // Tested before the null checks, so a num of 0 succeeds even with a null text or a null array
    // pointer.
    if (num == 0) {
        if (array != nullptr) *array = nullptr;
        if (count != nullptr) *count = 0;
        return 0;
    }
    // On this and the later failures *array and *count are not written, so the caller must go by
    // the return value and not by the outputs.
    if (array == nullptr || text == nullptr || num < 0) return -1;
    // The zeroed storage is what makes the cleanup work: a conv that gives up halfway leaves its
    // remaining pointers null, and free accepts null.
    T *out = static_cast<T *>(calloc((size_t)num, sizeof(T)));
    if (out == nullptr) return -1;
    char *cursor = text;
    for (int i = 0; i < num; i++) {
        char *item = nextItem(&cursor, sep);
        // Too few items and a failed conversion end the same way. Items beyond num are not looked
        // at and cause no error.
        if (item == nullptr || !conv(item, &out[i])) {
            // Entry i is released too, since conv may have stored some of its texts before it
            // failed. For example, an xFile may own subFn when the copy of execFn fails.
            for (int j = 0; j <= i && j < num; j++)
                release(&out[j]);
            free(out);
            return -1;
        }
    }
    *array = out;
    if (count != nullptr) *count = num;
    return 0;
}

/* The rest of a line after the numbers and blanks that %n consumed. */
const char *restAfter(const char *item, int used) {
    // used is the offset that %n stored. sscanf does not count %n in its result, which is why the
    // callers compare with the number of values alone.
    const char *p = item + used;
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

/* The first word of p (up to a blank) and the position after its blank. */
std::string firstWord(const char **p) {
    // For "a.in /bin/a" the word is "a.in" and *p then points to "/bin/a". Only one blank is
    // passed, so a second blank makes the next call return an empty word, which the callers
    // reject. A tab does not end a word.
    const char *s = *p;
    const char *e = s;
    while (*e != '\0' && *e != ' ')
        e++;
    std::string w(s, (size_t)(e - s));
    *p = *e == ' ' ? e + 1 : e;
    return w;
}

// Storage behind the pointers that getNetworkAllocAsString returns. It has to outlive the call, so
// a local string would not do.
std::string networkText;

} // namespace

// The result comes from strdup and belongs to the caller, who releases it with free. A time of 100
// and the cluster "east" give "GB[time=100:cluster=east]", which convert_str2fwdInfo reads back.
char *convert_fwdInfo2str(int64_t fwdTime, const char *cluster) {
    if (cluster == nullptr) return nullptr;
    std::string t = "GB[time=" + std::to_string((long long)fwdTime) + ":cluster=" + cluster + "]";
    return strdup(t.c_str());
}

void convert_str2fwdInfo(const char *text, int64_t *fwdTime, char **cluster) {
    timeAndName(text, fwdTime, cluster, "cluster", "convert_str2fwdInfo", "forwarded job");
}

// Uses the same "GB[" frame as the forwarding text; the two differ in the key of the name and in
// the words of the log line.
void convert_str2runJobInfo(const char *text, int64_t *runTime, char **user) {
    timeAndName(text, runTime, user, "user", "convert_str2runJobInfo", "jforce job job");
}

char *convert_qgjobinfo2str(const struct qgInfo *qg) {
    // A request ID alone or a host list alone is enough to write a record. The loop below
    // therefore tests hosts again, since with a request ID it can still be null.
    if (qg == nullptr || (qg->requestId == nullptr && (qg->numHosts < 1 || qg->hosts == nullptr)))
        return nullptr;
    // numVmHosts must stand before vmHosts, because the reader ignores a host list until it has a
    // count. A null request ID is written as "reqId=" and comes back as an empty text, not as
    // null.
    std::string t = "QG[flag=" + std::to_string(qg->flag) +
                    ":provStartTime=" + std::to_string((long)qg->time1) +
                    ":provEndTime=" + std::to_string((long)qg->time2) +
                    ":reqId=" + (qg->requestId != nullptr ? qg->requestId : "") +
                    ":numVmHosts=" + std::to_string(qg->numHosts) + ":vmHosts=";
    // Null hosts are left out although numHosts still counts them; the reader corrects the count
    // to the names it finds. Hosts a and b give "numVmHosts=2:vmHosts=a b ]", with a blank after
    // the last name as well.
    for (int i = 0; qg->hosts != nullptr && i < qg->numHosts; i++)
        if (qg->hosts[i] != nullptr) t += std::string(qg->hosts[i]) + " ";
    t += "]";
    return strdup(t.c_str());
}

struct qgInfo *convert_str2qgjobinfo(const char *text) {
    if (text == nullptr || *text == '\0') return nullptr;
    // Zeroed, so keys that the text lacks leave 0 or null in their fields, and freeQgInfo can be
    // given a partly filled record.
    auto *qg = static_cast<struct qgInfo *>(calloc(1, sizeof(struct qgInfo)));
    if (qg == nullptr) return nullptr;
    // mine may start true here, unlike in timeAndName: requestId is null from calloc, so the first
    // free does nothing and a repeated reqId releases the earlier copy. ok carries a failure out
    // of the lambda, whose return ends only the current token.
    bool ok = true, mine = true;
    eachToken(text, "QG[", "convert_str2qgjobinfo", "quagent cluster job",
              [&](const std::string &k, const std::string &v) {
                  if (k == "flag") {
                      qg->flag = atoi(v.c_str());
                  } else if (k == "reqId") {
                      replaceText(&qg->requestId, v, &mine);
                  } else if (k == "provStartTime") {
                      qg->time1 = (time_t)atoi64_(v.c_str());
                  } else if (k == "provEndTime") {
                      qg->time2 = (time_t)atoi64_(v.c_str());
                  } else if (k == "numVmHosts") {
                      int n = atoi(v.c_str());
                      // A negative or unreadable count becomes 0, which makes the vmHosts branch
                      // skip the list.
                      qg->numHosts = n > 0 ? n : 0;
                  } else if (k == "vmHosts" && qg->numHosts > 0 && qg->hosts == nullptr) {
                      /* The count comes from the text: the array holds only
                       * the names that are really there. */
                      std::vector<std::string> names;
                      std::string copy = v;
                      // The words are taken from a private copy because the cursor needs writable
                      // characters and v is const.
                      char *cursor = copy.data();
                      while ((int)names.size() < qg->numHosts) {
                          char *w = getNextWord_(&cursor);
                          if (w == nullptr) break;
                          names.emplace_back(w);
                      }
                      // From here numHosts counts the copies really stored. With numVmHosts=3 and
                      // the list "a b " it ends as 2, so the count never runs past the array.
                      qg->numHosts = 0;
                      if (names.empty()) return;
                      qg->hosts = static_cast<char **>(calloc(names.size(), sizeof(char *)));
                      if (qg->hosts == nullptr) {
                          ok = false;
                          return;
                      }
                      // numHosts is also the write index and moves on only after a successful
                      // strdup, so a name that could not be copied leaves no null gap.
                      for (const std::string &n : names)
                          if ((qg->hosts[qg->numHosts] = strdup(n.c_str())) != nullptr) qg->numHosts++;
                  }
              });
    /* numVmHosts without a host list names no hosts. */
    if (qg->hosts == nullptr) qg->numHosts = 0;
    if (!ok) {
        freeQgInfo(qg);
        return nullptr;
    }
    return qg;
}

char *getNetworkAllocAsString(int count, const struct networkAlloc *allocs) {
    if (count <= 0) {
        networkText.clear();
        return networkText.data();
    }
    if (allocs == nullptr) return nullptr;
    // Two entries (en0, 4) and (en1, 8) give "2:en0,4:en1,8". Assigning the count first also
    // discards the text of the previous call.
    networkText = std::to_string(count);
    for (int i = 0; i < count; i++)
        networkText += std::string(":") + (allocs[i].networkID != nullptr ? allocs[i].networkID : "") + "," +
                       std::to_string(allocs[i].num_window);
    return networkText.data();
}

int getNetworkAllocFromString(char *text, int *count, struct networkAlloc **allocs) {
    if (text == nullptr || count == nullptr || allocs == nullptr) return -1;
    *count = 0;
    *allocs = nullptr;
    if (*text == '\0') return 0;
    /* Read from a copy: the caller's text is never changed. */
    std::string t = text;
    // Traced for "2:en0,4:en1,8": the first colon gives n = 2, the two commas allow two entries,
    // and the loop then reads "en0" with 4 and "en1" with 8. A text without a colon has no count
    // and is refused.
    size_t colon = t.find(':');
    if (colon == std::string::npos) return -1;
    int n = atoi(t.substr(0, colon).c_str());
    // A written count of 0 is an error here; only the empty text stands for no entries, which is
    // also what getNetworkAllocAsString writes for them.
    if (n < 1) return -1;
    /* The count comes from the text: no more entries than it has names. */
    size_t names = 0;
    for (char ch : t)
        names += ch == ',';
    if ((size_t)n > names) return -1;
    auto *out = static_cast<struct networkAlloc *>(calloc((size_t)n, sizeof(struct networkAlloc)));
    if (out == nullptr) return -1;
    size_t at = colon + 1;
    int got = 0;
    for (; got < n; got++) {
        size_t comma = t.find(',', at);
        // Leaving the loop here, or on a failed strdup below, keeps got under n, which sends the
        // function to the cleanup.
        if (comma == std::string::npos) break;
        out[got].networkID = strdup(t.substr(at, comma - at).c_str());
        if (out[got].networkID == nullptr) break;
        size_t next = t.find(':', comma + 1);
        out[got].num_window = atoi(
            t.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1).c_str());
        if (next == std::string::npos) {
            // The last entry has no ':' after it, and break skips the got++ of the loop header.
            // Without this step a complete text would look one entry short and be refused.
            got++;
            break;
        }
        at = next + 1;
    }
    // All or nothing: with "3:a,1:b,2,5" the commas allow three entries but only two are found, so
    // both names are freed. Entries never reached hold null from calloc.
    if (got < n) {
        for (int i = 0; i < n; i++)
            free(out[i].networkID);
        free(out);
        return -1;
    }
    *count = n;
    *allocs = out;
    return 0;
}

// Items are read in base 10, so "010" gives 10 and not the octal 8. Entries own no storage, hence
// the empty release.
int intStringToArray(int *count, int **array, int num, char *text) {
    return toArray(
        count, array, num, text, ' ',
        [](char *item, int *v) {
            *v = (int)strtol(item, nullptr, 10);
            return true;
        },
        [](int *) {});
}

int floatStringToArray(int *count, float **array, int num, char *text) {
    return toArray(
        count, array, num, text, ' ',
        [](char *item, float *v) {
            *v = (float)strtod(item, nullptr);
            return true;
        },
        [](float *) {});
}

// Each word is copied, so the array does not depend on text after the call. The caller frees every
// word and then the array.
int stringToArray(int *count, char ***array, int num, char *text) {
    return toArray(
        count, array, num, text, ' ',
        [](char *item, char **v) {
            *v = strdup(item);
            return *v != nullptr;
        },
        [](char **v) { free(*v); });
}

int pidInfoStringToArray(int *count, struct pidInfo **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct pidInfo *p) {
            // All four numbers must convert; a shorter line makes toArray drop the whole array.
            return sscanf(item, "%d %d %d %d ", &p->pid, &p->ppid, &p->pgid, &p->jobid) == 4;
        },
        [](struct pidInfo *) {});
}

int requeueValuesStringToArray(int *count, struct requeueExitValue **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct requeueExitValue *r) {
            return sscanf(item, "%d %d %d ", &r->kind, &r->value, &r->valid) == 3;
        },
        [](struct requeueExitValue *) {});
}

int xfileStringToArray(int *count, struct xFile **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct xFile *x) {
            int used = 0;
            // The blank before %n also consumes the spaces after the number, so used points at the
            // first file name. For "3 a.in /bin/a" used is 2.
            if (sscanf(item, "%d %n", &x->options, &used) != 1) return false;
            const char *p = restAfter(item, used);
            std::string sub = firstWord(&p), exec = firstWord(&p);
            // Both names are required. Text after the second one is ignored.
            if (sub.empty() || exec.empty()) return false;
            x->subFn = strdup(sub.c_str());
            x->execFn = strdup(exec.c_str());
            return x->subFn != nullptr && x->execFn != nullptr;
        },
        [](struct xFile *x) {
            free(x->subFn);
            free(x->execFn);
        });
}

int extMsgStringToArray(int64_t jobId, int *count, struct jobExternalMsgReply **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [jobId](char *item, struct jobExternalMsgReply *r) {
            int used = 0;
            // %ld writes a long, so size and post are read into locals and then assigned, whatever
            // the width of the fields they go to.
            long size = 0, post = 0;
            struct jobExternalMsg *m = &r->msg;
            if (sscanf(item, "%d %d %ld %ld %d %n", &m->msgIdx, &m->userId, &size, &post, &m->dataStatus,
                       &used) != 5)
                return false;
            // The job ID is not part of the line; each entry gets the one passed by the caller.
            r->jobId = jobId;
            m->dataSize = size;
            m->postTime = (time_t)post;
            const char *p = restAfter(item, used);
            std::string word = firstWord(&p);
            if (word.empty()) return false;
            m->userName = strdup(word.c_str());
            // The description is the rest of the line with its blanks kept, and it may be empty.
            m->desc = strdup(p);
            return m->userName != nullptr && m->desc != nullptr;
        },
        [](struct jobExternalMsgReply *r) {
            free(r->msg.userName);
            free(r->msg.desc);
        });
}

int reserveItemStringToArray(int *count, struct reserveItem **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct reserveItem *r) {
            int used = 0, k = 0;
            // Traced for "2 1.5 0.5 1 h1": k = 2, the loop reads 1.5 and 0.5, then option is 1 and
            // name is "h1".
            if (sscanf(item, "%d %n", &k, &used) != 1 || k < 0) return false;
            const char *p = item + used;
            /* No more values than the line can hold: k comes from the text. */
            if ((size_t)k > strlen(p)) return false;
            // With k = 0 values stays null, and the line goes on directly with the option.
            if (k > 0 && (r->values = static_cast<float *>(calloc((size_t)k, sizeof(float)))) == nullptr)
                return false;
            for (int i = 0; i < k; i++) {
                // used is relative to p, so it is cleared for each scan and p then moves on by
                // just what that scan consumed.
                used = 0;
                if (sscanf(p, "%f %n", &r->values[i], &used) != 1) return false;
                p += used;
            }
            used = 0;
            if (sscanf(p, "%d %n", &r->option, &used) != 1) return false;
            r->numValues = k;
            r->name = strdup(restAfter(p, used));
            return r->name != nullptr;
        },
        [](struct reserveItem *r) {
            free(r->values);
            free(r->name);
        });
}

int shareAcctInfoEntToArray(int *count, struct shareAcctInfoEnt **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct shareAcctInfoEnt *s) {
            int used = 0;
            long runTime = 0;
            // Seven numbers come before the path; %n is not among the 7. The path is the rest of
            // the line, so blanks inside it survive.
            if (sscanf(item, "%d %f %d %f %d %ld %f %n", &s->shares, &s->priority, &s->numStartJobs,
                       &s->histCpuTime, &s->numReserveJobs, &runTime, &s->shareAdjustment, &used) != 7)
                return false;
            s->runTime = runTime;
            s->shareAcctPath = strdup(restAfter(item, used));
            return s->shareAcctPath != nullptr;
        },
        [](struct shareAcctInfoEnt *s) { free(s->shareAcctPath); });
}

int apsFactorInfoToArray(int *count, struct apsFactorInfo **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct apsFactorInfo *f) {
            int used = 0;
            if (sscanf(item, "%f %f %d %n", &f->weight, &f->limit, &f->gracePeriod, &used) != 3) return false;
            // The name is whatever follows the three numbers, blanks included.
            f->name = strdup(restAfter(item, used));
            return f->name != nullptr;
        },
        [](struct apsFactorInfo *f) { free(f->name); });
}

namespace {

/* {first word, rest of the line} into a two-text entry. */
bool wordAndRest(char *item, char **first, char **rest) {
    const char *p = item;
    std::string word = firstWord(&p);
    // A line that is empty or begins with a blank has no first word and is refused, while an empty
    // rest is accepted and stored as "". If one of the two copies fails, the release function of
    // the caller frees the other.
    if (word.empty()) return false;
    *first = strdup(word.c_str());
    *rest = strdup(restAfter(p, 0));
    return *first != nullptr && *rest != nullptr;
}

} // namespace

int apsFactorMapToArray(int *count, struct apsFactorMap **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct apsFactorMap *m) { return wordAndRest(item, &m->factor, &m->subFactor); },
        [](struct apsFactorMap *m) {
            free(m->factor);
            free(m->subFactor);
        });
}

int apsLongNameMapToArray(int *count, struct apsLongNameMap **array, int num, char *text) {
    return toArray(
        count, array, num, text, '\n',
        [](char *item, struct apsLongNameMap *m) { return wordAndRest(item, &m->shortName, &m->longName); },
        [](struct apsLongNameMap *m) {
            free(m->shortName);
            free(m->longName);
        });
}

// "h1" equals "h1@east", because the second name is cut at its '@'. "h1@east" and "h1@west"
// differ, because a first name with a cluster is compared in full. The sign is that of strcmp.
int cmpHost(const char *host, const char *hostAtCluster) {
    if (strchr(host, '@') != nullptr) return strcmp(host, hostAtCluster);
    const char *at = strchr(hostAtCluster, '@');
    if (at == nullptr) return strcmp(host, hostAtCluster);
    std::string plain(hostAtCluster, (size_t)(at - hostAtCluster));
    return strcmp(host, plain.c_str());
}

int removeDuplicateJobSize(int *sizes, int *count) {
    if (sizes == nullptr || count == nullptr || *count < 2) return 0;
    int kept = 0;
    // sizes[0..kept) holds the distinct values so far in their first order. kept never exceeds i,
    // so no unread value is overwritten. {4, 2, 4, 8, 2} becomes {4, 2, 8} with a count of 3; the
    // slots after it keep old values.
    for (int i = 0; i < *count; i++) {
        bool seen = false;
        for (int j = 0; j < kept && !seen; j++)
            seen = sizes[j] == sizes[i];
        if (!seen) sizes[kept++] = sizes[i];
    }
    if (kept == *count) return 0;
    *count = kept;
    return 1;
}

int chkJobSizeList(int minSlots, int maxSlots, int count, const int *sizes) {
    if (sizes == nullptr || count < 1) return 1;
    // Only a fixed size can suit a list, so a range such as 2 to 4 fails even when both ends are
    // in it. The comparison with the first and last entry relies on the ascending order. For {2,
    // 4, 8}, 4 suits, 16 fails here, and 6 passes here but fails the search below.
    if (minSlots != maxSlots || minSlots < sizes[0] || minSlots > sizes[count - 1]) return 0;
    for (int i = 0; i < count; i++)
        if (sizes[i] == minSlots) return 1;
    return 0;
}

int cmp_params_key_jobSizeList(const void *a, const void *b) {
    return *static_cast<const int *>(a) > *static_cast<const int *>(b) ? 1 : 0;
}
