/* Look-ups by name for the configuration readers: the rows of a table for
 * the lines of a file, the environment for the names of a table. */
#include "base/lib/lib.confindex.int.h"

#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.string.h"

extern char **environ;

namespace tqconf {

RowIndex::RowIndex(struct config_param *table) : table_(table) {
    if (!table) return;
    for (struct config_param *r = table; r->paramName; r++)
        rows_++;
    if (rows_ > kKeptRows) {
        more_.assign(rows_, -1);
        next_ = more_.data();
    }
    for (int &h : head_)
        h = -1;
    int tail[kBuckets];
    for (int i = 0; i < rows_; i++) {
        next_[i] = -1;
        unsigned b = bucketOf(table[i].paramName);
        if (head_[b] < 0)
            head_[b] = i;
        else
            next_[tail[b]] = i;
        tail[b] = i;
    }
}

int RowIndex::set(const char *name, const char *value) {
    if (!name || !table_) return 1;
    for (int i = head_[bucketOf(name)]; i >= 0; i = next_[i]) {
        struct config_param &row = table_[i];
        if (!sameName(row.paramName, name)) continue;
        char *copy = putstr_(value ? value : "");
        if (!copy) {
            tqerrno = TQE_MALLOC;
            return 0;
        }
        free(row.paramValue);
        row.paramValue = copy;
    }
    return 1;
}

EnvIndex::EnvIndex() {
    size_t n = 0;
    for (char **e = environ; e && *e; e++)
        n++;
    vars_.reserve(n);
    for (char **e = environ; e && *e; e++) {
        const char *entry = *e;
        const char *eq = strchr(entry, '=');
        if (!eq) continue;
        size_t len = (size_t)(eq - entry);
        vars_.push_back({nameKey(entry, len), entry, len, eq + 1, -1});
    }
    size_t chains = 16;
    while (chains < 2 * vars_.size())
        chains *= 2;
    shift_ = 64;
    for (size_t c = chains; c > 1; c /= 2)
        shift_--;
    head_.assign(chains, -1);
    /* From the last entry to the first, so each chain runs in the
     * environment's order and the first entry of a name is met first. */
    for (size_t i = vars_.size(); i-- > 0;) {
        int &h = head_[chainOf(vars_[i].key)];
        vars_[i].next = h;
        h = (int)i;
    }
}

const char *EnvIndex::get(const char *name) const {
    const uint64_t key = nameKey(name);
    for (int i = head_[chainOf(key)]; i >= 0; i = vars_[i].next) {
        const Var &v = vars_[i];
        if (v.key == key && strncmp(v.name, name, v.len) == 0 && name[v.len] == '\0') return v.value;
    }
    return nullptr;
}

} // namespace tqconf
