/* The DNS cache file of daemons: resolver-learned names kept across
 * restarts, replaced atomically through a temporary file and a rename. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "base/lib/lib.nomem.h"
#include "kernel/modules/util/lib.dnscache.int.h"

namespace {

// Keeps resolver-learned names on disk as lines of address, official name and other names,
// tab-separated. Switches and flags in NsState steer it: nothing is loaded or written unless
// daemon mode and the file setting are both on, so setDaemonMode has to come first.
// loadTAVDnsCacheFile fills the name cache from the file once, checkDNSCacheFlush writes it back
// when the interval has passed, and ns_rebuildHostCache empties the caches in memory and refills
// them from the hosts file.
constexpr const char kFileName[] = ".hosts.dnscache";

bool fileOn() {
    return nsState().dnsCacheFile != 0;
}

// An empty result means that no directory is set; callers test for it before they touch the file
// system.
std::string cachePath(int size) {
    std::vector<char> buf((size_t)size);
    getDNSCachingFilePath(buf.data(), size);
    return buf.data();
}

/* In daemon mode with the file off, a file left by an earlier run would be
 * loaded again once the file is turned back on: it goes. */
void removeWhenOff() {
    NsState &s = nsState();
    if (s.daemonMode && !fileOn()) {
        std::string path = cachePath(4096);
        if (!path.empty()) unlink(path.c_str());
    }
}

void freeNameCache() {
    NsState &s = nsState();
    // The map holds bare pointers, so clear() alone would leak: the address list goes first, then
    // the entry that points to it.
    for (auto &kv : s.nameCache)
        for (nameCacheEntry_t *e : kv.second)
            if (e) {
                ns_freeaddrinfo(e->ai);
                free(e);
            }
    s.nameCache.clear();
    s.addrCache.clear();
    nsDropHostsIndexes();
}

} // namespace

void setDaemonMode(int mode) {
    nsState().daemonMode = mode;
}

int getDaemonMode(void) {
    return nsState().daemonMode;
}

void getDNSCachingFilePath(char *buf, int size) {
    if (buf == nullptr || size < 1) return;
    // Zeroing comes before the directory test, so the early return below leaves an empty string
    // and not old bytes.
    memset(buf, 0, (size_t)size);
    NsState &s = nsState();
    const std::optional<std::string> &dir = s.nonShared ? s.tavTmpDir : s.configDir;
    /* Without a directory there is no file: a relative name would land in
     * whatever directory the daemon runs in. */
    if (!dir || dir->empty()) return;
    snprintf(buf, (size_t)size, "%s/%s", dir->c_str(), kFileName);
}

void loadTAVDnsCacheFile(void) {
    NsState &s = nsState();
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG2, "%s: Entering...", "loadTAVDnsCacheFile");
    // dnsCacheFileLoaded makes this a one-time load. It is set only on success, so a failed load
    // is tried again at the next call.
    if (!fileOn() || s.dnsCacheFileLoaded || !s.daemonMode || !s.configDir || s.configDir->empty()) return;
    nsCreateCaches();
    std::string path = cachePath(1024);
    if (path.empty()) return;
    if (makeNameCacheFromFile(path.c_str(), FROM_HOST_DNS_CACHE) == 0) {
        nsLog(NS_LOG_DEBUG3, "%s: DNS Caching Loading file content successfully.", "loadTAVDnsCacheFile");
        s.dnsCacheFileLoaded = 1;
    }
}

namespace {

int flushSteps(const char *fn) {
    NsState &s = nsState();
    if (!fileOn() || !s.initFlag || !s.daemonMode) {
        removeWhenOff();
        return 0;
    }
    // With nothing to write, here or after the filter below, the result is 0 and a file already on
    // disk stays as it is.
    if (s.nameCache.empty()) {
        nsLog(NS_LOG_DEBUG3, "%s: name cache has no entry.", fn);
        return 0;
    }
    /* "address<TAB>official name" to the other names cached for it. */
    std::map<std::string, std::set<std::string>> records;
    for (const auto &kv : s.nameCache) {
        for (const nameCacheEntry_t *e : kv.second) {
            if (e == nullptr || e->ai == nullptr || e->from != FROM_HOST_DNS_CACHE) continue;
            // The value -1 has all bits set and would match the mask, so it is tested first: -1 is
            // kept, while 0x10 or 0x20 drops the entry.
            if (e->attrib != -1 && (e->attrib & 0x30)) continue;
            for (const struct addrinfo *n = e->ai; n; n = n->ai_next) {
                if (n->ai_canonname == nullptr || n->ai_addr == nullptr) continue;
                char text[128];
                if (!sockaddr_ntop_address((const struct sockaddr_storage *)n->ai_addr, text, sizeof text, 0))
                    continue;
                if (strcmp(text, "127.0.0.1") == 0) continue;
                std::string key = std::string(text) + "\t" + n->ai_canonname;
                if (key.size() > 2049) key.resize(2049);
                // Indexing creates the record even when no alias follows, so a host known only by
                // its official name still gets its line.
                std::set<std::string> &aliases = records[key];
                if (strcmp(e->hname, n->ai_canonname) != 0) aliases.insert(e->hname);
            }
        }
    }
    if (records.empty()) return 0;
    /* The whole text is made before the file is: a want of memory then
     * leaves no half-written temporary file behind. */
    std::string text;
    for (const auto &r : records) {
        text += r.first;
        for (const std::string &a : r.second)
            text += "\t" + a;
        text += "\n";
    }
    std::string path = cachePath(4096);
    char tmp[4096 + 32];
    // The temporary file sits in the same directory as the target, since rename cannot cross file
    // systems. The 32 spare bytes hold ".swap.", the process number and the terminator.
    snprintf(tmp, sizeof tmp, "%s%s.%d", path.c_str(), ".swap", (int)getpid());
    /* A name of a dead process with our number may be left over; a link
     * placed there is never followed. */
    int fd = -1;
    if (!path.empty()) {
        unlink(tmp);
        fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    FILE *fp = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (fp == nullptr) {
        if (fd >= 0) close(fd);
        nsLog(NS_LOG_DEBUG3, "%s: can not create temporary name cache file %s", fn, tmp);
        return -1;
    }
    // A full disk may show only when buffered data is pushed out, so the results of fflush and
    // fclose count too. fclose runs whatever came before, or the descriptor would leak.
    bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    if (fflush(fp) != 0) ok = false;
    if (fclose(fp) != 0) ok = false;
    if (!ok || rename(tmp, path.c_str()) != 0) {
        // Saved at once, because unlink may change errno before it is logged.
        int err = errno;
        unlink(tmp);
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: Fail to rename <%s> as <%s> and error is <%s>", fn, tmp, path.c_str(),
                  strerror(err));
        return -1;
    }
    // The umask cuts the mode given to open, for example to 0600 under 077; this sets exactly
    // 0644.
    chmod(path.c_str(), 0644);
    return 0;
}

} // namespace

int flushHostDNSNameCacheToFile(void) {
    const char *fn = "flushHostDNSNameCacheToFile";
    return tq_onNoMemory([&] { return flushSteps(fn); },
                         [&] {
                             nsLog(NS_LOG_ERR, "%s: %s() failed, %s.", fn, "malloc", strerror(ENOMEM));
                             return -1;
                         });
}

void checkDNSCacheFlush(const char *interval) {
    NsState &s = nsState();
    time_t now = nsNow();
    if (!fileOn() || !s.daemonMode) {
        removeWhenOff();
        return;
    }
    long secs = 86400;
    if (interval) {
        char *end = nullptr;
        secs = strtol(interval, &end, 10);
    }
    // Zero, a negative number or text without leading digits (strtol gives 0) turns periodic
    // flushing off; a null interval means one day.
    if (secs < 1) return;
    if (now - s.dnsCacheFlushTime > secs) {
        flushHostDNSNameCacheToFile();
        // The time moves on whatever the flush returned, so the next attempt waits a full
        // interval. With 3600, a flush comes at 3601 seconds, not at 3600.
        s.dnsCacheFlushTime = now;
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: DNS Caching file is flushed with interval %d", "checkDNSCacheFlush",
                  (int)secs);
    }
}

void ns_rebuildHostCache(void) {
    NsState &s = nsState();
    if (!fileOn() || !s.initFlag || !s.dnsCacheFileLoaded || !s.daemonMode) return;
    freeNameCache();
    if (s.hostFileLoaded) {
        s.hostFileLoaded = 0;
        makeNameCacheFromTAVHostFile();
    }
    // While this is 1, loadTAVDnsCacheFile returns early, so the names just dropped are not read
    // back from the file.
    s.dnsCacheFileLoaded = 1;
}
