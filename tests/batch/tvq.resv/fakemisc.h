/* A stand-in for the owner of the reservation engine: the ten helper
 * slots over small in-memory tables of jobs, hosts and queues, installed
 * with install().  Tables are cleared by each test's fresh process. */
#ifndef TQ_TESTS_BATCH_RESV_FAKEMISC_H
#define TQ_TESTS_BATCH_RESV_FAKEMISC_H

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.jsend/fakeclock.h"

namespace fakemisc {

struct Job {
    rsvJobView view;
    std::vector<std::string> hosts;
    std::vector<char *> ptrs;
};

inline std::map<int64_t, Job> jobs;
inline std::map<std::string, rsvHostView> hosts;
inline std::map<std::string, std::string> official; /* alias -> official name */
inline std::set<std::string> queues;
inline int limit = 0;
inline int failCallocAfter = -1; /* calls left before slot 1 fails; -1 never */
inline hTab names;

inline void *fcalloc(size_t n, size_t size, const char *) {
    if (failCallocAfter == 0) return nullptr;
    if (failCallocAfter > 0) failCallocAfter--;
    return calloc(n, size);
}
inline char *fstrdup(const char *s) {
    return strdup(s);
}
inline rsvJobView *fjob(int64_t id) {
    auto it = jobs.find(id);
    if (it == jobs.end()) return nullptr;
    Job &j = it->second;
    j.ptrs.clear();
    for (std::string &h : j.hosts)
        j.ptrs.push_back(h.data());
    j.view.numExecHosts = (int)j.ptrs.size();
    j.view.execHosts = j.ptrs.data();
    return &j.view;
}
inline rsvHostView *fhost(const char *name) {
    auto it = hosts.find(name);
    return it == hosts.end() ? nullptr : &it->second;
}
inline char *fofficial(const char *name) {
    auto it = official.find(name);
    return it == official.end() ? nullptr : strdup(it->second.c_str());
}
inline hTab *fnames() {
    return &names;
}
inline int flimit() {
    return limit;
}
inline void *fqueue(const char *q) {
    return queues.count(q) ? (void *)1 : nullptr;
}

inline void install() {
    RsvMiscFuncs f{};
    f.calloc = fcalloc;
    f.strdup = fstrdup;
    f.getJob = fjob;
    f.getHost = fhost;
    f.officialName = fofficial;
    f.idNames = fnames;
    f.userLimit = flimit;
    f.getQueue = fqueue;
    RsvMod_init(&f);
}

/* The setting every reservation test starts from: UTC, the program clock
 * fixed on Wednesday 2024-03-13 10:00:20, and the helper table installed. */
inline void setUp() {
    setenv("TZ", "UTC", 1);
    tzset();
    tqtest::installFakeClock();
    tqtest::fakeClockAt(2024, 3, 13, 10, 0);
    install();
}

/* A new reservation for tests, with the given ID and users. */
inline RsvEnt *make(const char *id, const char *users, const char *window = "") {
    RsvEnt *r = RsvEnt_new(0, "", window);
    free(r->rsvId);
    r->rsvId = strdup(id);
    RsvEnt_setUser(nullptr, users, nullptr, r);
    return r;
}

inline void release(RsvEnt *r) {
    RsvEnt_destroy(r);
    free(r);
}

/* Adds ResAlloc rows {host, count, used, suspended}. */
struct AllocRow {
    const char *host;
    int count, used, susp;
};
inline void setAlloc(RsvEnt *r, std::vector<AllocRow> rows) {
    r->numAlloc = (int)rows.size();
    r->alloc = (ResAlloc *)calloc(rows.size(), sizeof(ResAlloc));
    for (size_t i = 0; i < rows.size(); i++)
        r->alloc[i] = {strdup(rows[i].host), rows[i].count, rows[i].used, rows[i].susp};
}

/* A reservation request of user u for the hosts over window; the texts
 * stay the caller's. */
inline addRsvRequest request(std::vector<const char *> &hosts, const char *window, int min, int max,
                             const char *unit = "", int options = 0x1) {
    addRsvRequest q{};
    q.options = options;
    q.name = (char *)"u";
    q.count1 = min;
    q.count2 = max;
    q.numHosts = (int)hosts.size();
    q.hosts = (char **)hosts.data();
    q.timeWindow = (char *)window;
    q.v11 = (char *)unit;
    return q;
}

} // namespace fakemisc

#endif
