/* Member tables, sorted integer lists, host list text forms, official host
 * names and the removal of repeated words. */
#include "batch/tvq.proto/tvq.namelist.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.hot.h"

namespace {

const char *const kCallFailed = "%s: %s() failed, %m.";
const size_t kNameBuf = 2048;

std::string numberKey(int64_t member) {
    char key[32];
    snprintf(key, sizeof key, "%lld", (long long)member);
    return key;
}

int removeKey(hTab *tab, const char *key) {
    if (tab == nullptr || key == nullptr) return 0;
    hEnt *e = h_getEnt_(tab, key);
    if (e == nullptr) return 0;
    e->hData = nullptr; /* the caller's data is not ours to free */
    h_delEnt_(tab, e);
    return 1;
}

hEnt *addKey(hTab *tab, const char *key) {
    if (tab == nullptr || key == nullptr) return nullptr;
    int isNew = 0;
    hEnt *e = h_addEnt_(tab, key, &isNew);
    return isNew ? e : nullptr;
}

/* The library-wide result of one of the list builders. */
void clearList(struct nameList &l) {
    for (int i = 0; i < l.count; i++)
        free(l.names != nullptr ? l.names[i] : nullptr);
    free(l.names);
    free(l.repeats);
    l = {0, nullptr, nullptr};
}

struct nameList *compress(struct nameList &out, const char *fn, char **names, int n) {
    clearList(out);
    if (n < 1) return &out;
    if (names == nullptr) return nullptr;
    out.names = static_cast<char **>(calloc((size_t)n, sizeof(char *)));
    out.repeats = static_cast<int *>(calloc((size_t)n, sizeof(int)));
    if (out.names == nullptr || out.repeats == nullptr) {
        tq_syslog(LOG_ERR, kCallFailed, fn, "calloc");
        clearList(out);
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        if (names[i] == nullptr) continue;
        int found = -1;
        for (int j = out.count - 1; j >= 0 && found < 0; j--)
            if (strcmp(out.names[j], names[i]) == 0) found = j;
        if (found >= 0) {
            out.repeats[found]++;
            continue;
        }
        if ((out.names[out.count] = strdup(names[i])) == nullptr) {
            tq_syslog(LOG_ERR, kCallFailed, fn, "strdup");
            clearList(out);
            return nullptr;
        }
        out.repeats[out.count++] = 1;
    }
    return &out;
}

/* Moves the gathered entries into the library-wide record, arrays cut to
 * their size. */
struct nameList *storeList(struct nameList &out, const char *fn, std::vector<std::string> &names,
                           std::vector<int> &repeats) {
    clearList(out);
    if (names.empty()) {
        /* Nothing to shrink to: the same end as a failed shrink. */
        tq_syslog(LOG_ERR, kCallFailed, fn, "realloc");
        return nullptr;
    }
    out.names = static_cast<char **>(calloc(names.size(), sizeof(char *)));
    out.repeats = static_cast<int *>(calloc(names.size(), sizeof(int)));
    if (out.names == nullptr || out.repeats == nullptr) {
        tq_syslog(LOG_ERR, kCallFailed, fn, "calloc");
        clearList(out);
        return nullptr;
    }
    for (size_t i = 0; i < names.size(); i++) {
        if ((out.names[i] = strdup(names[i].c_str())) == nullptr) {
            tq_syslog(LOG_ERR, kCallFailed, fn, "strdup");
            clearList(out);
            return nullptr;
        }
        out.repeats[i] = repeats[i];
        out.count = (int)i + 1;
    }
    return &out;
}

std::vector<std::string> words(const char *text) {
    std::vector<std::string> all;
    std::string copy = text;
    char *cursor = copy.data();
    while (char *w = getNextWord_(&cursor))
        all.emplace_back(w);
    return all;
}

struct nameList compressed1, compressed2, longParsed, shortParsed;
char splitBuf[kNameBuf];
TQ_HOT std::string printed;

} // namespace

void initTab(hTab *tab) {
    h_initTab_(tab, 50);
}

hEnt *addMemb(hTab *tab, int64_t member) {
    return addKey(tab, numberKey(member).c_str());
}
int remvMemb(hTab *tab, int64_t member) {
    return removeKey(tab, numberKey(member).c_str());
}
hEnt *chekMemb(hTab *tab, int64_t member) {
    return tab != nullptr ? h_getEnt_(tab, numberKey(member).c_str()) : nullptr;
}
hEnt *addMembStr(hTab *tab, const char *name) {
    return addKey(tab, name);
}
int remvMembStr(hTab *tab, const char *name) {
    return removeKey(tab, name);
}
hEnt *chekMembStr(hTab *tab, const char *name) {
    return tab != nullptr && name != nullptr ? h_getEnt_(tab, name) : nullptr;
}

struct sortIntList *initSortIntList(int ascending) {
    auto *head = static_cast<struct sortIntList *>(malloc(sizeof(struct sortIntList)));
    if (head == nullptr) return nullptr;
    head->value = ascending;
    head->forw = head->back = head;
    return head;
}

int insertSortIntList(struct sortIntList *list, int value) {
    if (list == nullptr) return -1;
    struct sortIntList *at = list->forw;
    for (; at != list; at = at->forw) {
        if (at->value == value) return 0;
        if (list->value ? at->value > value : at->value < value) break;
    }
    auto *node = static_cast<struct sortIntList *>(malloc(sizeof(struct sortIntList)));
    if (node == nullptr) return -1;
    node->value = value;
    node->forw = at;
    node->back = at->back;
    at->back->forw = node;
    at->back = node;
    return 0;
}

struct sortIntList *getNextSortIntList(struct sortIntList *list, struct sortIntList *node, int *value) {
    if (list == nullptr || node == nullptr || node->forw == list) return nullptr;
    if (value != nullptr) *value = node->forw->value;
    return node->forw;
}

int getMinSortIntList(struct sortIntList *list, int *value) {
    if (list == nullptr || list->forw == list || value == nullptr) return -1;
    *value = list->value ? list->forw->value : list->back->value;
    return 0;
}

int getMaxSortIntList(struct sortIntList *list, int *value) {
    if (list == nullptr || list->forw == list || value == nullptr) return -1;
    *value = list->value ? list->back->value : list->forw->value;
    return 0;
}

int getTotalSortIntList(struct sortIntList *list) {
    int n = 0;
    for (struct sortIntList *at = list != nullptr ? list->forw : nullptr; at != nullptr && at != list;
         at = at->forw)
        n++;
    return n;
}

void freeSortIntList(struct sortIntList *list) {
    if (list == nullptr) return;
    struct sortIntList *at = list->forw;
    while (at != list) {
        struct sortIntList *next = at->forw;
        free(at);
        at = next;
    }
    free(list);
}

char *tvq_splitName(const char *word, int *count) {
    static const char fn[] = "tvq_splitName";
    if (word == nullptr || count == nullptr) {
        tq_syslog(LOG_ERR, "%s: bad input.\n", fn);
        return nullptr;
    }
    if (strlen(word) >= kNameBuf) {
        tq_syslog(LOG_ERR, "%s: bad input.\n", fn);
        return nullptr;
    }
    int n = 1;
    bool counted = false;
    size_t len = 0;
    for (const char *p = word; *p != '\0'; p++) {
        if (*p == '*') {
            splitBuf[len] = '\0';
            if (sscanf(splitBuf, "%d", &n) != 1 || n < 1) {
                tq_syslog(LOG_ERR, "%s: bad input format.  Assuming 1 host.\n", fn);
                n = 1;
            }
            counted = true;
            len = 0;
            continue;
        }
        splitBuf[len++] = *p;
    }
    splitBuf[len] = '\0';
    if (!counted || len == 0) n = 1;
    *count = n;
    return splitBuf;
}

struct nameList *tvq_compressStrList(char **names, int n) {
    return compress(compressed1, "tvq_compressStrList", names, n);
}

struct nameList *tvq_compressStrList2(char **names, int n) {
    return compress(compressed2, "tvq_compressStrList2", names, n);
}

char *tvq_printNameList(struct nameList *list, int form) {
    static const char fn[] = "tvq_printNameList";
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: NULL input.\n", fn);
        return nullptr;
    }
    printed.clear();
    for (int i = 0; i < list->count; i++) {
        const char *name = list->names != nullptr && list->names[i] != nullptr ? list->names[i] : "";
        int rep = list->repeats != nullptr ? list->repeats[i] : 1;
        if (form == NAMELIST_FORM_SHORT) {
            printed += std::to_string(rep) + "*" + name + " ";
        } else if (form == NAMELIST_FORM_PAIRS) {
            printed += std::string(name) + " " + std::to_string(rep) + " ";
        } else {
            for (int r = 0; r < rep; r++)
                printed += std::string(name) + " ";
        }
    }
    return printed.data();
}

struct nameList *tvq_parseLongStr(const char *text) {
    static const char fn[] = "tvq_parseLongStr";
    if (text == nullptr || *text == '\0') {
        tq_syslog(LOG_ERR, "%s: bad input", fn);
        return nullptr;
    }
    std::vector<std::string> all = words(text);
    if (all.empty()) {
        tq_syslog(LOG_ERR, "%s: blank input\n", fn);
        clearList(longParsed);
        return &longParsed;
    }
    std::vector<std::string> names;
    std::vector<int> repeats;
    for (const std::string &w : all) {
        if (!names.empty() && names.back() == w) {
            repeats.back()++;
        } else {
            names.push_back(w);
            repeats.push_back(1);
        }
    }
    return storeList(longParsed, fn, names, repeats);
}

struct nameList *tvq_parseShortStr(const char *text, int form) {
    static const char fn[] = "tvq_parseShortStr";
    if (text == nullptr || *text == '\0') return nullptr;
    std::vector<std::string> all = words(text);
    std::vector<std::string> names;
    std::vector<int> repeats;
    if (form == NAMELIST_FORM_PAIRS) {
        for (size_t i = 0; i < all.size(); i += 2) {
            if (i + 1 >= all.size()) {
                tq_syslog(LOG_ERR, "%s: TVQ_MCPU_HOSTS format error\n", fn);
                clearList(shortParsed);
                return nullptr;
            }
            if (all[i].size() >= kNameBuf) continue;
            names.push_back(all[i]);
            repeats.push_back(atoi(all[i + 1].c_str()));
        }
    } else {
        for (const std::string &w : all) {
            int n = 1;
            char *name = tvq_splitName(w.c_str(), &n);
            if (name == nullptr) continue;
            names.emplace_back(name);
            repeats.push_back(n);
        }
    }
    return storeList(shortParsed, fn, names, repeats);
}

char *generateHostOfficialName(const char *name) {
    static const char fn[] = "generateHostOfficialName";
    if (name == nullptr) return nullptr;
    if (strcmp(name, "lost_and_found") == 0) {
        char *copy = strdup(name);
        if (copy == nullptr) {
            tq_syslog(LOG_ERR, kCallFailed, fn, "strdup");
            tvqerrno = TVQE_NO_MEM;
        }
        return copy;
    }
    std::string host = name, cluster;
    size_t at = host.find('@');
    bool withCluster = at != std::string::npos;
    if (withCluster) {
        cluster = host.substr(at + 1);
        host.resize(at);
    }
    size_t dot = host.find('.');
    if (dot != std::string::npos) host.resize(dot);
    std::string result;
    bool found = false;
    if (host.find(':') == std::string::npos) {
        char official[1025];
        if (ns_getHostNameByName_(host.c_str(), official, sizeof official) != nullptr) {
            result = withCluster ? std::string(official) + "@" + cluster : std::string(official);
            found = true;
        }
    }
    if (!found) {
        if (!withCluster) return nullptr;
        result = name;
    }
    char *copy = strdup(result.c_str());
    if (copy == nullptr) {
        tq_syslog(LOG_ERR, kCallFailed, fn, "strdup");
        tvqerrno = TVQE_NO_MEM;
    }
    return copy;
}

int removeDuplicates(const char *text, char **result) {
    if (text == nullptr || result == nullptr) return -1;
    hTab seen;
    h_initTab_(&seen, 20);
    free(*result);
    *result = nullptr;
    std::string copy = text, out;
    char *cursor = copy.data();
    while (char *w = getNextWord2_(&cursor)) {
        int isNew = 0;
        if (h_addEnt_(&seen, w, &isNew) == nullptr) {
            h_freeTab_(&seen, HTAB_KEEP_DATA);
            tvqerrno = TVQE_NO_MEM;
            return -2;
        }
        if (!isNew) continue;
        if (!out.empty()) out += ' ';
        out += w;
    }
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    *result = strdup(out.c_str());
    if (*result == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -2;
    }
    return out.empty() ? -1 : 0;
}
