/* Look-ups by name for the configuration readers (not public).
 *
 * A start sets the rows of the library's table (some hundred and fifty
 * names) and of its command's from each line of tav.conf and kep.conf, and
 * then looks every name of both tables up in the environment.  Walking a
 * table for each line, or the environment for each name as getenv does,
 * costs the rows times the lines, or the names times the variables; these
 * indexes are built once per file read or per environment pass and make
 * each look-up the walk of one short chain.  Both chain by the same key,
 * the first eight characters of a name: the names of a table mostly share
 * their first four letters, and eight tell most of them apart. */
#ifndef TQ_LIB_CONFINDEX_INT_H
#define TQ_LIB_CONFINDEX_INT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.conf.h"

namespace tqconf {

/* The first eight characters of name, or all of a shorter one, and never
 * more than its first len, as one number.  A name of eight or more is read
 * at once. */
inline uint64_t nameKey(const char *name, size_t len = 8) {
    const size_t n = strnlen(name, len < 8 ? len : 8);
    uint64_t key = 0;
    if (n == 8) {
        memcpy(&key, name, sizeof key);
        return key;
    }
    for (size_t i = 0; i < n; i++)
        key |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return key;
}

/* A key spread over the top bits, which pick the chain. */
inline uint64_t spreadKey(uint64_t key) {
    return key * 0x9E3779B97F4A7C15ull;
}

/* Whether two names are the same.  The names of a table mostly share their
 * first four letters and differ in the fifth, so those are compared here
 * and only a name that agrees on them costs a call. */
inline bool sameName(const char *a, const char *b) {
    for (int i = 0; i < 5; i++) {
        if (a[i] != b[i]) return false;
        if (a[i] == '\0') return true;
    }
    return strcmp(a + 5, b + 5) == 0;
}

/* The rows of one table by name, for the lines of one file.  Rows are
 * chained in table order, so every row of a name is set, first to last, as
 * setConfEnv sets them. */
class RowIndex {
  public:
    explicit RowIndex(struct config_param *table);
    RowIndex(const RowIndex &) = delete;
    RowIndex &operator=(const RowIndex &) = delete;
    /* setConfEnv over the indexed rows: 0 when a copy cannot be made. */
    int set(const char *name, const char *value);

  private:
    static constexpr int kBuckets = 64;
    static unsigned bucketOf(const char *name) { return (unsigned)(spreadKey(nameKey(name)) >> 58); }
    /* The chains of a table of up to this many rows are kept in the
     * object itself, with no allocation. */
    static constexpr int kKeptRows = 512;
    struct config_param *table_;
    int rows_ = 0;
    int head_[kBuckets];
    int kept_[kKeptRows];
    std::vector<int> more_;
    int *next_ = kept_;
};

/* The environment by name.  Like getenv, the first of several entries of
 * one name is the one found.  The table has at least twice as many chains
 * as entries: a look-up costs the reading of a name's first eight
 * characters and, mostly, one compare of numbers.  It holds pointers into
 * environ, which must not change while it is in use. */
class EnvIndex {
  public:
    EnvIndex();
    /* The value of name, or null. */
    const char *get(const char *name) const;

  private:
    size_t chainOf(uint64_t key) const { return (size_t)(spreadKey(key) >> shift_); }
    struct Var {
        uint64_t key;
        const char *name;
        size_t len;
        const char *value;
        int next;
    };
    std::vector<Var> vars_;
    std::vector<int> head_;
    int shift_ = 64;
};

} // namespace tqconf

#endif
