/* In-memory job records for the printers' tests: a builder that owns every
 * text and list it hands the record. */
#ifndef TESTS_CMD_JOBFIXTURE_H
#define TESTS_CMD_JOBFIXTURE_H

#include <string.h>

#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "batch/tvq.query/tvq.jobquery.h"

namespace jobfixture {

/* 2026-12-21 10:05:30 UTC */
const time_t kSubmit = 1797847530;

// Setters fill one record and return the builder for chaining. The record points into the
// builder's own containers, so the builder must outlive every use of what get() returns.
struct JobBuilder {
    jobInfoEnt e{};
    // A list never moves its elements, so pointers from text() survive later additions. A replaced
    // text stays here until the builder is destroyed.
    std::list<std::string> texts;
    std::vector<char *> hostPtrs;
    std::vector<pidInfo> pids;
    std::vector<jobExternalMsg> msgs;
    std::vector<jobExternalMsg *> msgPtrs;

    JobBuilder() {
        for (int &l : e.submit.rLimits)
            l = -1;
        for (int64_t &l : e.submit.rLimits64)
            l = -1;
        e.submit.runtimeEstimation = -1;
        e.jobId = 1234;
        e.user = text("alice");
        e.status = JOB_STAT_RUN;
        e.submit.queue = text("normal");
        e.submit.jobName = text("sleep");
        e.fromHost = text("hostA");
        e.submitTime = kSubmit;
        e.recordKind = JOBINFO_KIND_JOB;
        hosts({"hostB"});
    }
    // A copied record would still point into the source builder's storage.
    JobBuilder(const JobBuilder &) = delete;

    char *text(const std::string &s) {
        texts.push_back(s);
        // For an empty string this is the address of its terminator, so the result is never null.
        return &texts.back()[0];
    }
    JobBuilder &id(int num, int index = 0) {
        // The index fills the high 32 bits: id(1234, 2) gives 2 * 4294967296 + 1234 = 8589935826.
        // Going through uint32_t keeps a negative num from sign-extending over the index.
        e.jobId = (int64_t)(uint32_t)num | ((int64_t)index << 32);
        return *this;
    }
    JobBuilder &status(int s) {
        e.status = s;
        return *this;
    }
    JobBuilder &user(const char *u) {
        e.user = text(u);
        return *this;
    }
    JobBuilder &name(const char *n) {
        e.submit.jobName = text(n);
        return *this;
    }
    JobBuilder &queue(const char *q) {
        e.submit.queue = text(q);
        return *this;
    }
    JobBuilder &hosts(std::initializer_list<const char *> hs) {
        hostPtrs.clear();
        for (const char *h : hs)
            hostPtrs.push_back(text(h));
        // An empty list is stored as a null pointer with a count of 0.
        e.exHosts = hostPtrs.empty() ? nullptr : hostPtrs.data();
        e.numExHosts = (int)hostPtrs.size();
        return *this;
    }
    JobBuilder &pidList(std::initializer_list<int> ps) {
        pids.clear();
        for (int p : ps) {
            pidInfo pi{};
            pi.pid = p;
            pids.push_back(pi);
        }
        e.runUsage.npids = (int)pids.size();
        e.runUsage.pidInfo = pids.data();
        return *this;
    }
    // Calls add up, whereas hosts() and pidList() replace their list.
    JobBuilder &message(int idx, const char *desc) {
        jobExternalMsg m{};
        m.msgIdx = idx;
        m.desc = text(desc);
        msgs.push_back(m);
        // The push_back above may have moved every element of msgs, so all the pointers are taken
        // afresh.
        msgPtrs.clear();
        for (jobExternalMsg &x : msgs)
            msgPtrs.push_back(&x);
        e.numExternalMsg = (int)msgs.size();
        e.externalMsg = msgPtrs.data();
        return *this;
    }
    const jobInfoEnt *get() const { return &e; }
};

} // namespace jobfixture

#endif
