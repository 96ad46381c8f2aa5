/* Internal helper of the configuration reader units. */
#ifndef TVQ_CONFINT_H
#define TVQ_CONFINT_H

#include <ctype.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqconf {

/* Runs body; exhausted memory inside it (a container that could not grow)
 * becomes tvqerrno TVQE_NO_MEM and the failure value, so no exception leaves
 * the public functions. */
template <typename R, typename F> R noThrow(R onFail, F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return onFail;
    }
}

/* The text without white space at either end. */
inline std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isspace((unsigned char)s[b]))
        b++;
    while (e > b && isspace((unsigned char)s[e - 1]))
        e--;
    return std::string(s.substr(b, e - b));
}

/* The words of a member list: runs of characters other than the blank
 * (tabs stay inside words); none for NULL. */
inline std::vector<std::string> blankWords(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            i++;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            i++;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}
inline std::vector<std::string> blankWords(const char *text) {
    return text ? blankWords(std::string_view(text)) : std::vector<std::string>();
}

/* Flat copies of n working records into a new array *to (the records'
 * strings and arrays pass over without being copied).  false when the
 * array could not be allocated; *to and *count stay untouched then. */
template <typename T> bool flatCopy(T *const *from, int n, T **to, int *count) {
    if (n <= 0) return true;
    T *a = static_cast<T *>(calloc((size_t)n, sizeof(T)));
    if (!a) return false;
    for (int i = 0; i < n; i++)
        a[i] = *from[i];
    *to = a;
    *count = n;
    return true;
}

/* The positions of a working table's records under a key, kept while a
 * reader fills the table, so that finding a record costs a probe instead
 * of a scan of every record before it (a file of 100,000 hosts, users or
 * queues read in seconds instead of minutes).  While a read runs only the
 * reader changes its table; the index also checks that the table is the
 * array it indexed, with the count it last saw, and whenever it cannot
 * answer the caller scans the table as before.  A record's key never
 * changes while it is indexed. */
class NameIndex {
  public:
    /* Indexes table[0..count), key(record) each; a record without a name
     * (key() false) is left out. */
    template <typename T, typename Key> void start(T *const *table, int count, Key key) {
        stop();
        try {
            std::string k;
            for (int i = 0; i < count; i++)
                if (table[i] && key(table[i], &k)) at_[k].push_back(i);
            table_ = table;
            count_ = count;
            on_ = true;
        } catch (const std::bad_alloc &) {
            stop();
        }
    }
    void stop() noexcept {
        on_ = false;
        at_.clear();
    }
    /* The positions under the key, in table order (none: an empty list);
     * null when the index cannot answer for this table. */
    const std::vector<int> *find(const std::string &k, const void *table, int count) const {
        static const std::vector<int> none;
        if (!on_ || table != table_ || count != count_) return nullptr;
        auto it = at_.find(k);
        return it == at_.end() ? &none : &it->second;
    }
    /* A record appended at pos; table and count as they are now. */
    void added(const std::string &k, int pos, const void *table, int count) noexcept {
        if (!on_ || pos != count_ || count != count_ + 1) {
            stop();
            return;
        }
        try {
            at_[k].push_back(pos);
            table_ = table;
            count_ = count;
        } catch (const std::bad_alloc &) {
            stop();
        }
    }

  private:
    std::unordered_map<std::string, std::vector<int>> at_;
    const void *table_ = nullptr;
    int count_ = 0;
    bool on_ = false;
};

/* Stops an index when the read that started it ends, however it ends. */
struct IndexedRead {
    NameIndex &index;
    ~IndexedRead() { index.stop(); }
};

/* The indexes of the working tables of hosts (by the lower-cased name up
 * to its first dot: names equal as host names share it), users and queues
 * (by the name). */
extern NameIndex hostIndex, userIndex, queueIndex;
bool hostKey(const char *name, std::string *key);

/* The cluster file's first host that is the name as a host name, NULL
 * when none; the hosts of a large cluster are found by key (a cluster
 * file's hosts stay as they were read). */
struct hostInfo *clusterHost(const char *name);

/* Real, user and system time of a step, logged at timing level 2. */
struct Stopwatch {
    bool on = timinglevel >= 2;
    struct timespec t0 {};
    struct rusage r0 {};
    Stopwatch() {
        if (!on) return;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        getrusage(RUSAGE_SELF, &r0);
    }
    static double ms(const struct timeval &a, const struct timeval &b) {
        return (double)(b.tv_sec - a.tv_sec) * 1000.0 + (double)(b.tv_usec - a.tv_usec) / 1000.0;
    }
    void report(const char *label) const {
        if (!on) return;
        struct timespec t1 {};
        struct rusage r1 {};
        clock_gettime(CLOCK_MONOTONIC, &t1);
        getrusage(RUSAGE_SELF, &r1);
        double real = (double)(t1.tv_sec - t0.tv_sec) * 1000.0 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
        tq_syslog(LOG_NOTICE, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", timinglevel, label, real,
                  ms(r0.ru_utime, r1.ru_utime), ms(r0.ru_stime, r1.ru_stime));
    }
};

/* An array of n texts, each and the array from malloc, released when the
 * holder goes (also when copying out of it runs out of storage), or
 * earlier by release(). */
struct HeldTexts {
    char **m;
    int n;
    void release() {
        for (int i = 0; m && i < n; i++)
            free(m[i]);
        free(m);
        m = nullptr;
    }
    ~HeldTexts() { release(); }
};

} // namespace tvqconf

#endif
