/* The shared resource map: location texts parsed into instances of
 * shared resources, kept in the cluster reader's record. */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.resdef.h"
#include "base/lib/lib.split.h"
#include "base/lib/lib.words.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Longest instance value kept. */
constexpr size_t kMaxValue = 255;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// An absent keyword and a present one without a value both come back as "", so callers test for
// emptiness and never for null. The pointer may refer into the key list, so copy the text before
// that list is freed.
const char *rowValue(struct keymap *keys, const char *key) {
    int row = LiC_checkKeywords(keys, key);
    return row >= 0 && keys[row].val ? keys[row].val : "";
}

/* The blank-separated words of a host list. */
std::vector<std::string> hostWords(const std::string &list) {
    return tqSplit(list, " \t\n\r\f\v");
}

} // namespace

// A null list is accepted, and null entries are harmless because free ignores them. The count must
// cover only slots that were set or zeroed, as with the calloc'ed lists made here.
void freeSA_(char **list, int count) {
    if (!list) return;
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

// Appends one instance to rec, copying the value and the host names, so the caller keeps its own
// strings. Needs at least one host; a null value is stored as "". Returns 0, or -1 with nInstances
// unchanged. The array may move, so pointers to earlier instances do not survive a call.
int addHostInstance(struct tqSharedResourceInfo *rec, int nHosts, char **hosts, const char *value) {
    static const char fn[] = "addHostInstance";
    if (!rec || nHosts < 1 || !hosts) return -1;
    auto *inst = (struct tqSharedResourceInstance *)realloc(
        rec->instances, (size_t)(rec->nInstances + 1) * sizeof(struct tqSharedResourceInstance));
    if (!inst) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "myrealloc");
        return -1;
    }
    // Stored at once because realloc may already have released the old block. A failure further
    // down then still leaves rec with a valid array, merely one slot larger than its count.
    rec->instances = inst;
    struct tqSharedResourceInstance &in = inst[rec->nInstances];
    in.value = strdup(value ? value : "");
    in.hostList = (char **)calloc((size_t)nHosts, sizeof(char *));
    // Counts the names copied so far rather than the names asked for, so that the cleanup below
    // frees exactly those when a copy fails midway.
    in.nHosts = 0;
    bool ok = in.value && in.hostList;
    if (!in.hostList)
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)(nHosts * sizeof(char *)));
    for (int i = 0; ok && i < nHosts; i++) {
        in.hostList[i] = strdup(hosts[i] ? hosts[i] : "");
        if (!in.hostList[i]) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "putstr_");
            ok = false;
        } else {
            in.nHosts++;
        }
    }
    if (!ok) {
        free(in.value);
        freeSA_(in.hostList, in.nHosts);
        return -1;
    }
    // The new slot becomes part of the record only here, once it is complete. After a failure the
    // next call fills the same slot again.
    rec->nInstances++;
    return 0;
}

// Appends a new record with its first instance to the cluster record. No search for an existing
// record of that name is made, so each call that succeeds adds one. The returned pointer lasts
// until the next call, whose realloc may move the array. The last two parameters are not used.
struct tqSharedResourceInfo *addResource(const char *resName, int nHosts, char **hosts, const char *value,
                                         const char *, int) {
    static const char fn[] = "addHostResource";
    struct clusterConf *conf = clusterConfRecord_();
    auto *list = (struct tqSharedResourceInfo *)realloc(
        conf->shareRes, (size_t)(conf->numShareRes + 1) * sizeof(struct tqSharedResourceInfo));
    if (!list) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "myrealloc");
        return nullptr;
    }
    conf->shareRes = list;
    struct tqSharedResourceInfo *rec = &list[conf->numShareRes];
    // Realloc leaves the new slot uninitialised. The zeroes give addHostInstance a null array and
    // a count of 0, so its realloc acts as a first allocation.
    memset(rec, 0, sizeof *rec);
    rec->resourceName = strdup(resName ? resName : "");
    if (!rec->resourceName) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        return nullptr;
    }
    // On failure the name and the instance array are released here, because numShareRes has not
    // been raised and nothing else would reach this slot.
    if (addHostInstance(rec, nHosts, hosts, value) < 0) {
        free(rec->resourceName);
        rec->resourceName = nullptr;
        /* The instance room may have been made before the failure. */
        free(rec->instances);
        rec->instances = nullptr;
        return nullptr;
    }
    conf->numShareRes++;
    return rec;
}

// Parses a location such as "2@[hostA hostB] 3@[hostC]", which for a static resource gives one
// record with two instances: value 2 on hostA and hostB, value 3 on hostC. Many faults cost just
// the instance they occur in, and parsing goes on behind its closing bracket. So 0 means that the
// text was worked through, not that each instance, or even one, was added.
int addResourceMap(const char *resName, const char *location, const char *fname, int lineNum) {
    static const char fn[] = "addResourceMap";
    const char *f = fname ? fname : "";
    if (!resName || !location) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> location <%s>", fn, f, lineNum,
                  resName ? resName : "NULL", location ? location : "NULL");
        return -1;
    }
    // A location of just "!" is stored as an instance with an empty value and "!" as its single
    // host name. It is handled before the bracket syntax, which it would fail.
    if (strcmp(location, "!") == 0) {
        char bang[] = "!";
        char *list[] = {bang};
        if (!addResource(resName, 1, list, "", f, lineNum)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s>", fn, f, lineNum,
                      "addResource", "!");
            return -1;
        }
        return 0;
    }
    int at = findSharedRes_(resName);
    if (at < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> is  not defined; ignoring line", fn, f, lineNum,
                  resName);
        return -1;
    }
    // Decides how a value before the '@' is treated below: a static resource must have one, while
    // a dynamic resource has it logged and dropped.
    const bool dynamic = (sharedTqInfo_()->resTable[at].flags & RESF_DYNAMIC) != 0;
    int depth = 0;
    // Each '[' adds 1 and each ']' takes 1 away, so "2@[a b" ends at 1 and is refused before any
    // record is made. The sum says nothing about their order, which is why the loop below still
    // checks for a missing ']'.
    for (const char *p = location; *p; p++)
        depth += *p == '[' ? 1 : *p == ']' ? -1 : 0;
    if (depth != 0) {
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): number of '[' is not match that of ']' in <%s> for resource <%s>; ignoring",
                  fn, f, lineNum, location, resName);
        return -1;
    }
    // Empty text is accepted without adding anything; checkAndAdd refuses an empty LOCATION before
    // it gets here.
    if (*location == '\0') return 0;
    try {
        struct tqSharedResourceInfo *rec = nullptr;
        const char *p = location;
        while (*p) {
            while (isBlank(*p))
                p++;
            if (!*p) return -1;
            const char *start = p;
            std::string value;
            bool hasValue = false, noAt = false;
            // Text that starts with '[' has no value part, as in "[hostA]". Otherwise the value
            // runs up to the first '@' or blank, and reaching the end of the text there means that
            // no host list follows.
            if (*p != '[') {
                while (*p && *p != '@' && !isBlank(*p))
                    p++;
                value.assign(start, p);
                hasValue = true;
                if (!*p) {
                    tq_syslog(LOG_ERR, "%s: %s(%d): No <[>  for instance in <%s>; ignoring", fn, f, lineNum,
                              location);
                    return -1;
                }
                // One blank may stand before the '@', so "2 @[a]" reads like "2@[a]". With "2 [a]"
                // the '@' is missing; that is only noted here, so that the host list is still
                // passed over before the instance is refused.
                if (*p == '@')
                    p++;
                else if (isBlank(*p) && p[1] == '@')
                    p += 2;
                else
                    noAt = true;
            }
            if (isspace((unsigned char)*p)) p++;
            // A single stray character before the bracket is logged and skipped: "2@x[a]" still
            // yields value 2 on host a.
            if (*p && *p != '[') {
                tq_syslog(LOG_ERR, "%s: %s(%d): Bad character <%c> in instance; ignoring", fn, f, lineNum,
                          *p);
                p++;
                if (isspace((unsigned char)*p)) p++;
            }
            // Picks up again behind the next ']'. In "2@xy[a] 3@[b]" the x is skipped, y is not a
            // bracket, and reading continues with the instance 3@[b].
            if (*p != '[') {
                tq_syslog(LOG_ERR, "%s: %s(%d): No <[>  for instance in <%s>; ignoring", fn, f, lineNum,
                          location);
                const char *close = strchr(p, ']');
                if (!close) return -1;
                p = close + 1;
                continue;
            }
            const char *close = strchr(p, ']');
            // Holds the instance text without its closing bracket, which is why several messages
            // below append "]" themselves.
            std::string instance(start, close ? close : p + strlen(p));
            if (!close) {
                tq_syslog(LOG_ERR, "%s: %s(%d): Bad format for instance <%s>; ignoring the instance", fn, f,
                          lineNum, instance.c_str());
                return -1;
            }
            std::string hostList(p + 1, close);
            // Moved on before the checks that follow, so that each continue below starts at the
            // next instance instead of reading the same one again.
            p = close + 1;
            /* A longer value would be cut in what the daemons keep. */
            if (noAt || value.size() > kMaxValue) {
                tq_syslog(LOG_ERR, "%s: %s(%d): Bad format for instance <%s>; ignoringthe instance", fn, f,
                          lineNum, instance.c_str());
                continue;
            }
            if (!dynamic && !hasValue) {
                tq_syslog(
                    LOG_ERR,
                    "%s: %s(%d): Value must be defined for static resource; ignoring resource <%s>, instance "
                    "<%s%s>",
                    fn, f, lineNum, resName, instance.c_str(), "]");
                continue;
            }
            // Only the value is dropped; the instance itself is still added, with an empty value.
            if (dynamic && hasValue) {
                tq_syslog(LOG_ERR,
                          "%s: %s(%d): Value <%s> ignored for dynamic resource <%s>, instance <%s%s>", fn, f,
                          lineNum, value.c_str(), resName, instance.c_str(), "]");
                value.clear();
            }
            std::vector<std::string> hosts = hostWords(hostList);
            // Brackets with nothing but white space between them name no host, and addHostInstance
            // refuses a count of 0.
            if (hosts.empty()) {
                tq_syslog(LOG_ERR, "%s: %s(%d): %s(%s) failed; ignoring the instance <%s%s>", fn, f, lineNum,
                          "parseHostList", hostList.c_str(), instance.c_str(), "]");
                continue;
            }
            // These pointers borrow the buffers of the strings in hosts, so hosts must stay
            // unchanged until the call below has copied the names.
            std::vector<char *> names;
            for (std::string &h : hosts)
                names.push_back(h.data());
            // The first usable instance creates the record and later ones join it. If creation
            // fails, rec stays null and the next instance tries again. Adding to rec moves only
            // its own instance array, so rec stays valid throughout the loop.
            if (!rec) {
                rec = addResource(resName, (int)names.size(), names.data(), value.c_str(), f, lineNum);
                if (!rec)
                    tq_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s%s>", fn, f,
                              lineNum, "addResource", instance.c_str(), "]");
            } else if (addHostInstance(rec, (int)names.size(), names.data(), value.c_str()) < 0) {
                tq_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s%s>", fn, f, lineNum,
                          "addHostInstance", instance.c_str(), "]");
            }
        }
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseHostList", "malloc");
        return -1;
    }
    return 0;
}

// Replaces a host list of the form "all ~x ~y" by the names in hosts that are not excluded. With
// hosts a, b and c, "2@[all ~b]" becomes "2@[a c]" and 2 is returned. One call rewrites one list,
// the first in which "all " is found. A return of 0 means that no host remains; -1 means wrong
// syntax or no memory, and leaves *location as it was. *location must come from malloc, since it
// is freed when replaced.
int convertNegNotation_(char **location, char **hosts, int nHosts, char ***excluded, int *numExcluded) {
    static const char fn[] = "convertNegNotation_";
    if (excluded) *excluded = nullptr;
    if (numExcluded) *numExcluded = 0;
    if (!location || !*location) return -1;
    try {
        std::string text = *location;
        size_t all = text.find("all ");
        if (all == std::string::npos) return -1;
        size_t open = text.rfind('[', all);
        if (open == std::string::npos) return -1;
        // Drops what stands between the bracket and the word, so "[ all ~b]" becomes "[all ~b]".
        // The closing bracket is searched afterwards because the erase shifts the positions behind
        // it.
        text.erase(open + 1, all - open - 1);
        size_t close = text.find(']', open);
        if (close == std::string::npos) return -1;
        if (logclass & LC_EXEC)
            tq_syslog(LOG_DEBUG, "convertNegNotation_: the original string is '%s'", *location);
        std::vector<std::string> words = hostWords(text.substr(open + 1, close - open - 1));
        if (words.empty() || words[0] != "all") return -1;
        std::vector<std::string> out;
        for (size_t i = 1; i < words.size(); i++) {
            // Words without '~' have no effect, because the new list is built from hosts alone. A
            // '~' not followed by a letter or digit makes the whole conversion fail.
            if (words[i][0] != '~') continue;
            if (words[i].size() < 2 || !isalnum((unsigned char)words[i][1])) return -1;
            out.push_back(words[i].substr(1));
        }
        std::string kept;
        int left = 0;
        for (int i = 0; i < nHosts; i++) {
            // Null entries are left out and not counted in the result.
            if (!hosts[i]) continue;
            bool drop = false;
            for (const std::string &x : out)
                drop = drop || equalHost_(hosts[i], x.c_str());
            if (drop) continue;
            if (!kept.empty()) kept += ' ';
            kept += hosts[i];
            left++;
        }
        // The tail starts at the closing bracket itself, so the bracket and any further instances
        // behind it are carried over unchanged.
        std::string rebuilt = text.substr(0, open) + "[" + kept + text.substr(close);
        char *copy = strdup(rebuilt.c_str());
        if (!copy) throw std::bad_alloc();
        if (excluded) {
            // The extra zeroed slot ends the list with a null and keeps the allocation non-empty
            // when nothing was excluded. The caller owns the list and can release it with freeSA_.
            // The count is reported only when the list was asked for too.
            char **list = (char **)calloc(out.size() + 1, sizeof(char *));
            if (!list) {
                free(copy);
                throw std::bad_alloc();
            }
            for (size_t i = 0; i < out.size(); i++)
                list[i] = strdup(out[i].c_str());
            *excluded = list;
            if (numExcluded) *numExcluded = (int)out.size();
        }
        // The old text is given up only after the allocations have succeeded, so the out-of-memory
        // path still leaves the caller its original string.
        free(*location);
        *location = copy;
        return left;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        tqerrno = TQE_MALLOC;
        return -1;
    }
}

namespace {

// Checks one resource map row and adds it. Returns 0 when the row was taken, 1 when it was logged
// and passed over, and -1 when memory ran out, so a caller can tell a bad line from a failure that
// concerns more than this line. The key list is used up here.
int checkAndAdd(struct keymap *keyList, const char *fname, int lineNum) {
    static const char fn[] = "checkAndAddResourceMap()";
    const char *f = fname ? fname : "";
    std::string name = rowValue(keyList, "RESOURCENAME");
    std::string location = rowValue(keyList, "LOCATION");
    // Name and location were copied into strings first, because rowValue hands out pointers into
    // this list.
    freeKeyList(keyList);
    const char *n = name.c_str();
    if (tq_isBuiltInExtRes(n)) {
        tq_syslog(
            LOG_WARNING,
            "%s: %s(%d): Resource <%s> is already specified as a predefined external resource in tav.conf or "
            "kep.conf with the parameter KEP_PREDEFINED_RESOURCES; ignoring resource <%s> as a shared "
            "resource",
            fn, f, lineNum, n, n);
        return 1;
    }
    if (getGpuAutoConfigInLib() == 1 && isGpuConfKey(n, nullptr)) {
        tq_syslog(LOG_WARNING,
                  "%s: %s(%d): Resource <%s> is already specified as a predefined external resource when "
                  "TAV_GPU_AUTOCONFIG is enabled; ignoring <%s> as a shared resource",
                  fn, f, lineNum, n, n);
        return 1;
    }
    int at = findSharedRes_(n);
    if (at < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> is not defined; ignoring line", fn, f, lineNum, n);
        return 1;
    }
    struct resItem &r = sharedTqInfo_()->resTable[at];
    // A built-in resource is refused unless it also carries the redefinable flag.
    if ((r.flags & RESF_BUILTIN) && !(r.flags & RESF_REDEFINABLE)) {
        tq_syslog(
            LOG_ERR,
            "%s: %s(%d): Built-in resource %s can't be redefined as shared resource here. Ignoring line", fn,
            f, lineNum, n);
        return 1;
    }
    // Has to be caught here: addResourceMap returns 0 for empty text, and the resource would then
    // be marked shared without any location.
    if (location.empty()) {
        tq_syslog(LOG_ERR, "%s: %s(%d): No LOCATION specified for resource <%s>; ignoring the line", fn, f,
                  lineNum, n);
        return 1;
    }
    // Only lists with exclusions need expanding. A plain "[all]" matches neither test and is
    // passed on with "all" as an ordinary word.
    if (location.find("all ") != std::string::npos && location.find('~') != std::string::npos) {
        struct clusterConf *conf = clusterConfRecord_();
        // The extra element avoids a request for zero bytes when there are no hosts, for which
        // calloc may return null and look like a failure.
        char **names = (char **)calloc((size_t)conf->numHosts + 1, sizeof(char *));
        char *loc = strdup(location.c_str());
        if (!names || !loc) {
            free(names);
            free(loc);
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "doresourcemap", "malloc");
            return -1;
        }
        // The names still belong to the cluster record, so later only the array is freed.
        for (int i = 0; i < conf->numHosts; i++)
            names[i] = conf->hosts[i].hostName;
        // On -1 loc still holds the original text, which is then parsed as it stands. On 0 the
        // list has become "[]", and addResourceMap logs and skips that instance.
        int left = convertNegNotation_(&loc, names, conf->numHosts, nullptr, nullptr);
        free(names);
        if (left == 0)
            tq_syslog(LOG_WARNING, "%s: %s(%d): convertNegNotation_: all the hosts are to be excluded %s !",
                      fn, f, lineNum, loc);
        else if (left < 0)
            tq_syslog(LOG_WARNING, "%s: %s(%d): convertNegNotation_: Wrong syntax '%s'", fn, f, lineNum, loc);
        // Copying into the string can throw, so ownership of loc is handed over first to have it
        // freed on that path too.
        std::unique_ptr<char, decltype(&free)> held(loc, &free);
        location = loc;
    }
    if (addResourceMap(n, location.c_str(), f, lineNum) < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): addResourceMap() failed for resource <%s>; ignoring line", fn, f,
                  lineNum, n);
        return 1;
    }
    // Flags change only after the map was accepted, so a refused line leaves the resource as it
    // was defined. A shared resource gives up its global mark.
    r.flags = (r.flags & ~RESF_GLOBAL) | RESF_SHARED;
    return 0;
}

} // namespace

// Turns memory exhaustion inside checkAndAdd into -1, the value it uses for its own failed
// allocations; its other results are passed through.
int checkAndAddResourceMap(struct keymap *keyList, const char *fname, int lineNum) {
    return tq_onNoMemory([&] { return checkAndAdd(keyList, fname, lineNum); },
                         [&] {
                             freeKeyList(keyList);
                             tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "doresourcemap", "malloc");
                             return -1;
                         });
}
