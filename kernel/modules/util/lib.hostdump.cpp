/* Read-only views of the name cache for diagnosis: one line per key to the
 * log sink or a file, or a text table for a caller to send elsewhere. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "kernel/modules/util/lib.dnscache.int.h"
#include "base/lib/lib.nomem.h"

namespace {

// Renders name cache entries as text for one host or, with the exact name "ALL_HOSTS", for every
// key. ns_logHostCache prints one line per key, from the first usable entry, to the log or to the
// end of a file. ns_getHostCacheStr builds a table with a row for each usable entry in a heap
// buffer that the caller frees. Both bring entries into NsState's nameCache before they search it,
// and both use allKeys for the full walk.
constexpr const char kAllHosts[] = "ALL_HOSTS";
constexpr const char kHeader[] = "KEY HOSTNAME OFFICIALNAME IP\n";

/* The first node's address text: "" without an address, "Unknown" for a
 * family the service does not know. */
std::string addrText(const struct addrinfo *ai, bool *known) {
    *known = true;
    if (ai->ai_addr == nullptr) return "";
    if (ai->ai_addr->sa_family != AF_INET && ai->ai_addr->sa_family != AF_INET6) return "Unknown";
    char text[128];
    // A failed conversion gives the same empty text as a missing address; the log line then shows
    // a blank, the table "Unknown".
    if (!sockaddr_ntop_address((const struct sockaddr_storage *)ai->ai_addr, text, sizeof text, 0)) {
        *known = false;
        return "";
    }
    return text;
}

// An entry must pass this before its official name is read. A missing address does not rule it
// out, since addrText copes with that.
bool suitable(const nameCacheEntry_t *e) {
    return e && e->ai && e->ai->ai_canonname;
}

/* Walks the keys for "ALL_HOSTS" with the counting rule of both views. */
template <typename Each> int allKeys(const char *op, Each each) {
    NsState &s = nsState();
    // Has to run before the size is taken, or the total would not cover the entries it adds.
    nsBringInAll();
    if (s.nameCache.empty()) {
        nsLog(NS_LOG_ERR, "%s: HTAB_NUM_ELEMENTS = 0. There is no entry in host cache.", op);
        return -1;
    }
    int total = (int)s.nameCache.size(), found = 0, logged = 0;
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: Total number of entries in host cache is %d", op, total);
    for (auto &kv : s.nameCache) {
        // A key without entries still counts in the total, so it makes the whole walk fail: with 3
        // keys and one of them empty, found is 2 and the result is -1.
        if (kv.second.empty()) continue;
        found++;
        // The last argument stays true until one call has returned 0; the log view uses it to
        // choose the title.
        if (each(kv.first, kv.second, logged == 0) == 0) logged++;
    }
    if (found == total && logged == total) {
        if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: All host cache info logged", op);
        return 0;
    }
    nsLog(NS_LOG_ERR, "%s: Total %d entries, found %d, logged %d.", op, total, found, logged);
    return -1;
}

} // namespace

// Takes over dest: on failure it is freed and null comes back, so a caller must replace its
// pointer with the result and never free the old one. dest must be terminated; piece need not be,
// as len rules. *size is the capacity and is updated on growth.
char *stringCat(char *dest, const char *piece, int len, int *size) {
    const char *fn = "stringCat";
    if (dest == nullptr || size == nullptr) {
        nsLog(NS_LOG_ERR, "%s: dest pointer is null.", fn);
        free(dest);
        return nullptr;
    }
    if (piece == nullptr || len < 0) {
        nsLog(NS_LOG_ERR, "%s: src pointer is null.", fn);
        free(dest);
        return nullptr;
    }
    size_t used = strlen(dest);
    if (used + (size_t)len + 1 > (size_t)*size) {
        // Growing by at least len + 1 is enough, because the text in use already fits the old
        // size. With size 64, 60 used and len 10, 71 bytes are needed and the buffer grows to 128.
        int grow = len + 1 > 64 ? len + 1 : 64;
        char *bigger = (char *)realloc(dest, (size_t)*size + (size_t)grow);
        if (bigger == nullptr) {
            nsLog(NS_LOG_ERR, "%s: realloc memory failed.", fn);
            free(dest);
            return nullptr;
        }
        dest = bigger;
        *size += grow;
    }
    memcpy(dest + used, piece, (size_t)len);
    dest[used + (size_t)len] = '\0';
    return dest;
}

// titleKind 1 puts a title for one host above the line, 2 a title for all hosts, and other values
// none.
int logOneHostCache(NsCacheArray *arr, const char *key, const char *logFile, int titleKind) {
    const char *fn = "logOneHostCache";
    if (arr == nullptr || key == nullptr) {
        nsLog(NS_LOG_ERR, "%s: cacheEnt/key null.", fn);
        return -1;
    }
    const nameCacheEntry_t *e = nullptr;
    for (const nameCacheEntry_t *c : *arr)
        if (suitable(c)) {
            e = c;
            break;
        }
    // A key with no usable entry is not an error: nothing is written and the caller still counts
    // it as done.
    if (e == nullptr) return 0;
    int size = 64;
    // Zeroed memory makes the buffer an empty string, which stringCat needs to find the end.
    char *line = (char *)calloc(1, (size_t)size);
    if (line == nullptr) {
        nsLog(NS_LOG_ERR, "%s: Failed in malloc.", fn);
        return -1;
    }
    bool known;
    std::string ip = addrText(e->ai, &known);
    char when[128] = "";
    struct tm tmv;
    if (localtime_r(&e->entryUpdateTime, &tmv) == nullptr) {
        nsLog(NS_LOG_ERR, "%s: localtime() failed.", fn);
        // A time that cannot be broken down is shown as plain seconds, so the entry is still
        // logged.
        snprintf(when, sizeof when, "%ld", (long)e->entryUpdateTime);
    } else if (strftime(when, sizeof when, "%b %d %H:%M:%S %Y", &tmv) == 0) {
        nsLog(NS_LOG_ERR, "%s: strftime() returned 0.", fn);
        snprintf(when, sizeof when, "0");
    }
    const char *pieces[] = {"Key:", key,        " Host name:",   e->ai->ai_canonname,
                            " IP:", ip.c_str(), " Update time:", when};
    for (const char *p : pieces) {
        line = stringCat(line, p, (int)strlen(p), &size);
        // stringCat has already freed the buffer here; freeing it again would be a double free.
        if (line == nullptr) return -1;
    }
    const char *title = titleKind == 1   ? "Host cache information for host %s:"
                        : titleKind == 2 ? "Host cache information for all hosts:"
                                         : nullptr;
    char titleText[NS_MAXHOSTNAMELEN + 64] = "";
    // The title for all hosts has no %s; the surplus key argument is then ignored, as the C
    // standard allows.
    if (title) snprintf(titleText, sizeof titleText, title, key);
    int rc = 0;
    if (logFile == nullptr || *logFile == '\0') {
        if (title) nsLog(NS_LOG_ERR, "%s", titleText);
        nsLog(NS_LOG_ERR, "%s", line);
    } else {
        std::string head;
        if (title) {
            time_t now = time(nullptr);
            char stamp[64];
            if (localtime_r(&now, &tmv) == nullptr) {
                nsLog(NS_LOG_ERR, "%s: localtime() failed.", fn);
                free(line);
                return -1;
            }
            if (strftime(stamp, sizeof stamp, "%b %d %H:%M:%S %Y ", &tmv) == 0) {
                nsLog(NS_LOG_ERR, "%s: strftime() failed.", fn);
                free(line);
                return -1;
            }
            head = std::string("\n") + stamp + titleText + "\n";
        }
        // Append mode lets a walk over all keys add its lines one call at a time.
        FILE *fp = fopen(logFile, "a");
        if (fp == nullptr) {
            nsLog(NS_LOG_ERR, "%s: fopen(%s) Error!", fn, logFile);
            free(line);
            return -1;
        }
        std::string body = std::string(line) + "\n";
        // The line is tried only if the title went in whole.
        if (!head.empty() && fwrite(head.data(), 1, head.size(), fp) != head.size()) {
            nsLog(NS_LOG_ERR, "%s: fwrite(titleBuff) Error!", fn);
            rc = -1;
        } else if (fwrite(body.data(), 1, body.size(), fp) != body.size()) {
            nsLog(NS_LOG_ERR, "%s: fwrite(hostCacheBuff) Error!", fn);
            rc = -1;
        }
        // fclose comes first in the test so that the file is closed after a failed write too; its
        // own failure is reported only if nothing failed before.
        if (fclose(fp) != 0 && rc == 0) {
            nsLog(NS_LOG_ERR, "%s: fwrite(hostCacheBuff) Error!", fn);
            rc = -1;
        }
    }
    free(line);
    return rc;
}

int ns_logHostCache(const char *name, const char *logFile) {
    if (name == nullptr || *name == '\0') {
        nsLog(NS_LOG_ERR, "%s: Failed due to host name is empty.", "ns_logHostCache");
        return -1;
    }
    if (strcmp(name, kAllHosts) == 0)
        return allKeys("logAllHostCache", [&](const std::string &key, NsCacheArray &arr, bool first) {
            return logOneHostCache(&arr, key.c_str(), logFile, first ? 2 : 0);
        });
    std::string key = nsShortKey(name);
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "key=%s:", key.c_str());
    // Comes before the search so that an entry brought in by this call can be found.
    nsBringIn(key);
    auto it = nsState().nameCache.find(key);
    if (it == nsState().nameCache.end() || it->second.empty()) {
        nsLog(NS_LOG_ERR, "%s: h_getEnt_() failed. Host %s not found in cache.", "ns_logHostCache",
              key.c_str());
        return -1;
    }
    return logOneHostCache(&it->second, key.c_str(), logFile, 1);
}

// Appends rows at *len and keeps *buf, *size and *len in step, so calls for several keys can share
// one buffer. After a failure the buffer still belongs to the caller.
int getOneHostCacheStr_(NsCacheArray *arr, const char *key, char **buf, int *size, int *len) {
    const char *fn = "getOneHostCacheStr_";
    if (arr == nullptr || key == nullptr || buf == nullptr || *buf == nullptr || size == nullptr ||
        len == nullptr) {
        nsLog(NS_LOG_ERR, "%s: input parameters null.", fn);
        return -1;
    }
    for (const nameCacheEntry_t *e : *arr) {
        if (e == nullptr) {
            if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: nameEnt empty for key <%s>", fn, key);
            continue;
        }
        if (!suitable(e)) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_DEBUG, "%s: nameEnt->ai/nameEnt->ai->ai_canonname empty for key <%s>", fn, key);
            continue;
        }
        bool known;
        std::string ip = addrText(e->ai, &known);
        if (ip.empty()) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_DEBUG, "%s: The ip cached in nameCache is NULL for key <%s>, set it unknown.",
                      fn, key);
            ip = "Unknown";
        }
        std::string row = std::string(key) + " " + e->hname + " " + e->ai->ai_canonname + " " + ip + "\n";
        int need = (int)row.size();
        // Keeps room for the row and its terminator. With 1000 used, a row of 40 and size 1024,
        // 1041 is too much, and one step of 512 gives 1536.
        if (*len + 1 + need >= *size) {
            int newSize = *size;
            while (*len + 1 + need >= newSize)
                newSize += 512;
            // The result goes into a separate pointer first: if realloc fails, *buf is still valid
            // and the caller can free it.
            char *bigger = (char *)realloc(*buf, (size_t)newSize);
            if (bigger == nullptr) {
                nsLog(NS_LOG_ERR, "%s: realloc memory failed.", fn);
                return -1;
            }
            *buf = bigger;
            *size = newSize;
        }
        // The terminator is copied too but not counted in *len, so the text is always complete and
        // the next row overwrites it.
        memcpy(*buf + *len, row.data(), row.size() + 1);
        *len += need;
    }
    return 0;
}

namespace {

// Returns the text length without the terminator, or -1 with *buf set to null. A host whose
// entries are all unusable gives just the header, length 29.
int hostCacheTextSteps(const char *name, char **buf) {
    const char *fn = "ns_getHostCacheStr";
    if (name == nullptr || *name == '\0' || buf == nullptr) {
        nsLog(NS_LOG_ERR, "%s: Failed due to host name or buf is empty.", fn);
        if (buf) *buf = nullptr;
        return -1;
    }
    int size = 1024;
    *buf = (char *)calloc(1, (size_t)size);
    if (*buf == nullptr) {
        nsLog(NS_LOG_ERR, "%s: malloc memory failed.", fn);
        return -1;
    }
    int len = (int)strlen(kHeader);
    memcpy(*buf, kHeader, (size_t)len + 1);
    int rc;
    if (strcmp(name, kAllHosts) == 0) {
        // size and len live outside the callback, so each key continues where the last one ended.
        rc = allKeys("getAllHostCacheStr_", [&](const std::string &key, NsCacheArray &arr, bool) {
            return getOneHostCacheStr_(&arr, key.c_str(), buf, &size, &len);
        });
    } else {
        std::string key = nsShortKey(name);
        nsBringIn(key);
        auto it = nsState().nameCache.find(key);
        if (it == nsState().nameCache.end() || it->second.empty()) {
            nsLog(NS_LOG_ERR, "%s: Cannot find <%s> in hosts cache inside TAV daemons.", fn, name);
            rc = -1;
        } else {
            rc = getOneHostCacheStr_(&it->second, key.c_str(), buf, &size, &len);
        }
    }
    // One failure discards the whole table, including rows already built; there is no partial
    // result.
    if (rc != 0) {
        free(*buf);
        *buf = nullptr;
        return -1;
    }
    return len;
}

} // namespace

/* A dump that cannot be made for want of memory fails. */
int ns_getHostCacheStr(const char *name, char **buf) {
    return tq_onNoMemory([&] { return hostCacheTextSteps(name, buf); },
                         [&]() -> int {
                             if (buf != nullptr) {
                                 // The steps set *buf before they build any string, so this
                                 // releases the unfinished table.
                                 free(*buf);
                                 *buf = nullptr;
                             }
                             return -1;
                         });
}
