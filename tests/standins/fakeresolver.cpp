#include "tests/standins/fakeresolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <set>

#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.clock.h"

namespace tqtest {
namespace {

std::map<std::string, FakeHost> table;
std::map<std::string, int> calls;
std::set<std::string> hanging;
std::string logPath;
time_t fakeNow = 0;
pid_t installer = 0;

time_t fakeClock() {
    return fakeNow;
}

void note(const std::string &what) {
    if (logPath.empty()) return;
    FILE *fp = fopen(logPath.c_str(), "a");
    if (fp == nullptr) return;
    fprintf(fp, "%d %s\n", (int)getpid(), what.c_str());
    fclose(fp);
}

int fakeGetaddrinfo(const char *host, int, int flags, int, int socktype, struct addrinfo **out) {
    std::string name = host ? host : "";
    note(name);
    calls[name]++;
    if (hanging.count(name) && getpid() != installer) sleep(60);
    auto it = table.find(name);
    if (it == table.end() || it->second.addrs.empty()) return EAI_NONAME;
    *out =
        fakeAddrinfo(it->second.addrs, socktype, (flags & AI_CANONNAME) ? it->second.canon.c_str() : nullptr);
    return 0;
}

int fakeGetnameinfo(const struct sockaddr *sa, socklen_t, char *host, socklen_t hostlen, char *, socklen_t,
                    int) {
    char text[INET6_ADDRSTRLEN] = "";
    if (sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &((const struct sockaddr_in *)sa)->sin_addr, text, sizeof text);
    note(std::string("addr ") + text);
    for (const auto &kv : table) {
        for (const std::string &a : kv.second.addrs) {
            if (a == text) {
                snprintf(host, hostlen, "%s", kv.second.canon.c_str());
                return 0;
            }
        }
    }
    return EAI_NONAME;
}

} // namespace

void fakeAddrinfoFree(struct addrinfo *ai) {
    while (ai) {
        struct addrinfo *next = ai->ai_next;
        free(ai->ai_addr);
        free(ai->ai_canonname);
        free(ai);
        ai = next;
    }
}

struct addrinfo *fakeAddrinfo(const std::vector<std::string> &addrs, int socktype, const char *canon) {
    struct addrinfo *head = nullptr, **tail = &head;
    for (const std::string &a : addrs) {
        struct addrinfo *n = (struct addrinfo *)calloc(1, sizeof *n);
        struct sockaddr_storage *ss = (struct sockaddr_storage *)calloc(1, sizeof *ss);
        if (inet_pton(AF_INET, a.c_str(), &((struct sockaddr_in *)ss)->sin_addr) == 1) {
            ss->ss_family = AF_INET;
            n->ai_addrlen = sizeof(struct sockaddr_in);
        } else {
            inet_pton(AF_INET6, a.c_str(), &((struct sockaddr_in6 *)ss)->sin6_addr);
            ss->ss_family = AF_INET6;
            n->ai_addrlen = sizeof(struct sockaddr_in6);
        }
        n->ai_family = ss->ss_family;
        n->ai_socktype = socktype;
        n->ai_addr = (struct sockaddr *)ss;
        *tail = n;
        tail = &n->ai_next;
    }
    if (head && canon) head->ai_canonname = strdup(canon);
    return head;
}

void fakeResolverInstall(time_t start) {
    table.clear();
    calls.clear();
    hanging.clear();
    installer = getpid();
    const ns_resolver_t r = {fakeGetaddrinfo, fakeAddrinfoFree, fakeGetnameinfo};
    ns_setResolver_(&r);
    fakeNow = start;
    setBatchNow(fakeClock);
    setBatchEstimatorMode(1);
}

void fakeResolverAdd(const std::string &name, const FakeHost &host) {
    table[name] = host;
}
void fakeResolverRemove(const std::string &name) {
    table.erase(name);
}
void fakeResolverHang(const std::string &name) {
    hanging.insert(name);
}
int fakeResolverCalls(const std::string &name) {
    return calls.count(name) ? calls[name] : 0;
}
void fakeResolverLogTo(const std::string &path) {
    logPath = path;
}
void fakeClockSet(time_t now) {
    fakeNow = now;
}
void fakeClockAdvance(time_t seconds) {
    fakeNow += seconds;
}

} // namespace tqtest
