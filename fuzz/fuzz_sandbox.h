/* Shared by the fuzz targets that read files and environment values: one
 * private directory per process (removed when the process ends) for the
 * files a reader is pointed at, resolvers that answer every question with
 * "no such host" (no name server is ever asked), the splitting of an input
 * at zero bytes, and a silenced standard error for readers that talk. */
#ifndef TQ_FUZZ_SANDBOX_H
#define TQ_FUZZ_SANDBOX_H

#include <arpa/inet.h>
#include <ctype.h>
#include <fcntl.h>
#include <ftw.h>
#include <netdb.h>
#include <sanitizer/common_interface_defs.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/modules/util/lib.dnscache.int.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace tqfuzz {

inline int removeOne(const char *path, const struct stat *, int, struct FTW *) {
    return remove(path);
}

/* The process's private directory, made on first use. */
inline const std::string &sandboxDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/tqfuzzdir.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) abort();
        static std::string kept = tmpl;
        atexit([] { nftw(kept.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS); });
        return std::string(tmpl);
    }();
    return dir;
}

inline std::string sandboxPath(const std::string &name) {
    return sandboxDir() + "/" + name;
}

/* Writes the bytes as the whole file name of the directory; its path, or
 * an empty text when it cannot be written. */
inline std::string putFile(const std::string &name, const void *data, size_t size, mode_t mode = 0600) {
    std::string path = sandboxPath(name);
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return std::string();
    bool ok = size == 0 || write(fd, data, size) == (ssize_t)size;
    ok = close(fd) == 0 && ok;
    return ok ? path : std::string();
}

inline std::string putFile(const std::string &name, const std::string &text, mode_t mode = 0600) {
    return putFile(name, text.data(), text.size(), mode);
}

/* The input cut at each zero byte; at least one piece. */
inline std::vector<std::string> pieces(const uint8_t *data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back().push_back((char)data[i]);
    }
    return out;
}

namespace detail {

/* Address literals are answered (the loopback peers of some targets are
 * named by theirs), without ever asking a name server. */
inline int literalsOnly(const char *host, int port, int flags, int family, int socktype,
                        struct addrinfo **out) {
    *out = nullptr;
    unsigned char buf[sizeof(struct in6_addr)];
    if (host == nullptr || (inet_pton(AF_INET, host, buf) != 1 && inet_pton(AF_INET6, host, buf) != 1))
        return EAI_NONAME;
    return my_getaddrinfo_(host, port, flags | AI_NUMERICHOST, family, socktype, out);
}
inline void freeNone(struct addrinfo *ai) {
    if (ai) freeaddrinfo(ai);
}
inline int noName(const struct sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int) {
    return EAI_NONAME;
}
inline struct hostent *noHostByName(const char *) {
    return nullptr;
}
inline struct hostent *noHostByAddr(const void *, socklen_t, int) {
    return nullptr;
}

} // namespace detail

/* Resolvers of the host name service and of the older IPv4 code that
 * know no host name: lookups end in the files the target wrote. */
inline void offlineResolvers() {
    ns_resolver_t r = {detail::literalsOnly, detail::freeNone, detail::noName};
    ns_setResolver_(&r);
    legacyResolver_t l = {detail::noHostByName, detail::noHostByAddr};
    setLegacyResolver_(&l);
}

/* The environment back to what it was at the first call: readers that put
 * what they read into the environment must not let it grow from input to
 * input. */
inline void restoreEnvironment() {
    static std::vector<std::string> first = [] {
        std::vector<std::string> v;
        for (char **e = environ; e && *e; e++)
            v.emplace_back(*e);
        return v;
    }();
    bool same = true;
    size_t n = 0;
    for (char **e = environ; e && *e && same; e++, n++)
        same = n < first.size() && first[n] == *e;
    if (same && n == first.size()) return;
    clearenv();
    for (const std::string &kv : first) {
        size_t eq = kv.find('=');
        if (eq != std::string::npos) setenv(kv.substr(0, eq).c_str(), kv.c_str() + eq + 1, 1);
    }
}

/* The host name service back to one that has loaded nothing: every cached
 * name and address and the registered hosts dropped, the files to be read
 * again at the next start. */
inline void resetHostService() {
    NsState &s = nsState();
    for (auto &kv : s.nameCache)
        for (nameCacheEntry_t *e : kv.second)
            if (e) {
                ns_freeaddrinfo(e->ai);
                free(e);
            }
    s.nameCache.clear();
    s.addrCache.clear();
    s.regMap.clear();
    s.hostFileLoaded = 0;
    s.dnsCacheFileLoaded = 0;
    s.regModifiedTime = 0;
    s.regPathDone = 0;
    s.regPath.reset();
    s.dnsCacheFile = 0;
    setDaemonMode(0);
}

/* Standard error goes to /dev/null while the object lives.  Sanitizer
 * reports keep going to the standard error the process began with. */
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        static bool reportsKept = [] {
            int fd = fcntl(2, F_DUPFD_CLOEXEC, 3);
            if (fd >= 0) __sanitizer_set_report_fd(reinterpret_cast<void *>((intptr_t)fd));
            return true;
        }();
        (void)reportsKept;
        fflush(stderr);
        saved = dup(2);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr() {
        fflush(stderr);
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
    }
};

/* -V and -h print and end the process, as the command should, wherever
 * the option parser meets them: inputs that may hold them as a word are
 * left out. */
inline bool endsProcess(const uint8_t *data, size_t size) {
    for (size_t i = 0; i + 1 < size; i++) {
        if (data[i] != '-' || (data[i + 1] != 'V' && data[i + 1] != 'h')) continue;
        size_t end = i + 2;
        if (data[i + 1] == 'h' && size - end >= 3 && memcmp(data + end, "elp", 3) == 0) end += 3;
        if (end == size || !(isalnum(data[end]) || data[end] == '_')) return true;
    }
    return false;
}

} // namespace tqfuzz

#endif
