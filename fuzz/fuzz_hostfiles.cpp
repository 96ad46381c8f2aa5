/* The host files every command start may read: the cluster hosts file, the
 * DNS cache file of daemons, the registered-hosts cache and the older IPv4
 * resolver's reading of the hosts file.  The first byte: bits 0-1 pick the
 * file, bit 2 turns the hosts cache off (the file is read at each lookup),
 * bit 3 strips a domain.  The rest is the file.  The names of its lines
 * and its first address are then looked up every way the service offers,
 * and the caches are emptied again before the next input. */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <utime.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "fuzz/fuzz_sandbox.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

/* The first two words of the first lines: an address and a name each. */
void wordsOf(const std::string &text, std::vector<std::string> &addrs, std::vector<std::string> &names) {
    std::istringstream in(text);
    std::string line;
    for (int n = 0; n < 6 && std::getline(in, line); n++) {
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        if (!a.empty()) addrs.push_back(a);
        if (!b.empty()) names.push_back(b);
        if (!a.empty()) names.push_back(a);
    }
    names.push_back("hostA");
}

void lookups(const std::vector<std::string> &addrs, const std::vector<std::string> &names) {
    char buf[NS_MAXHOSTNAMELEN + 1];
    for (const std::string &n : names) {
        ns_freeaddrinfo(ns_getAddrinfoByName_(n.c_str()));
        ns_freeaddrinfo(getAiFromTAVHostFileByName(n.c_str()));
        ns_getHostNameByName_(n.c_str(), buf, sizeof buf);
        (void)existInRegHostsCahe(n.c_str());
        ns_freeaddrinfo(getAddrFromRegHostsCacheFilebyName(n.c_str()));
        (void)equalHost_(n.c_str(), names.front().c_str());
        (void)Gethostbyname_ex_(n.c_str(), HOSTNS_FILE_ONLY | HOSTNS_ALWAYS_RELOAD);
    }
    for (const std::string &a : addrs) {
        struct sockaddr_storage ss;
        memset(&ss, 0, sizeof ss);
        if (sockaddr_pton(&ss, a.c_str()) != 0) continue;
        (void)getNiFromTAVHostFileBySockaddr(&ss, buf, sizeof buf);
        (void)getNiFromRegHostsCacheFileBySockaddr(&ss, buf, sizeof buf);
        ns_getHostNameBySockaddr_(&ss, buf, sizeof buf);
        if (ss.ss_family == AF_INET) (void)Gethostbyaddr_(&((struct sockaddr_in *)&ss)->sin_addr);
    }
    char *table = nullptr;
    if (ns_getHostCacheStr("ALL_HOSTS", &table) >= 0) free(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        /* the older resolver reads $TAV_CONFDIR/hosts */
        genParams_[TAV_CONFDIR].paramValue = strdup(tqfuzz::sandboxDir().c_str());
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    int kind = data[0] & 3;
    bool disabled = (data[0] & 4) != 0;
    tqfuzz::resetHostService();
    /* Only the file of this input is there to be found. */
    for (const char *name : {"hosts", ".hosts.dnscache", "reghostscache"})
        unlink(tqfuzz::sandboxPath(name).c_str());
    static const char *const files[] = {"hosts", ".hosts.dnscache", "reghostscache", "hosts"};
    std::string path = tqfuzz::putFile(files[kind], text);
    if (path.empty()) return 0;
    if (kind == 2) {
        /* a file older than now, so that its reading is not put off */
        struct utimbuf t = {1000000, 1000000};
        utime(path.c_str(), &t);
    }
    free(genParams_[TAV_HOST_CACHE_DISABLE].paramValue);
    genParams_[TAV_HOST_CACHE_DISABLE].paramValue = disabled ? strdup("y") : nullptr;
    if (kind == 1) setDaemonMode(1);

    ns_initarg_t arg;
    memset(&arg, 0, sizeof arg);
    std::string dir = tqfuzz::sandboxDir();
    arg.confDir = dir.data();
    char yes[] = "y", strip[] = "dom1.example:x";
    arg.hostCacheDisable = disabled ? yes : nullptr;
    arg.stripDomain = (data[0] & 8) ? strip : nullptr;
    arg.sharedDir = dir.data();
    arg.lookupRegHostsCache_float = kind == 2 ? yes : nullptr;
    arg.tavDnsCache = kind == 1 ? 1 : 0;
    ns_init_(&arg);

    std::vector<std::string> addrs, names;
    wordsOf(text, addrs, names);
    lookups(addrs, names);
    if (kind == 1) (void)flushHostDNSNameCacheToFile();
    if (kind == 2) (void)dumpRegHostsCacheFile();
    tqfuzz::resetHostService();
    return 0;
}
