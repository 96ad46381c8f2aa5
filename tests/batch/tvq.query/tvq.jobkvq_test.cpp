/* The key-value job queries against the stand-in master: the 17 request
 * pairs, the counters with the states the selection did not ask for, and
 * the job file answers. */
#include "batch/tvq.query/tvq.jobkvq.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;
using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string encodePairs(const Pairs &pairs) {
    std::vector<param_entry> e(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
        e[i].key = const_cast<char *>(pairs[i].first.c_str());
        e[i].value = const_cast<char *>(pairs[i].second.c_str());
        e[i].default_value = const_cast<char *>("");
    }
    PKVP p = {(int)pairs.size(), const_cast<char *>("Mon Dec 21 10:00:00 2026\n"), e.data()};
    return encodeHubBody(xdr_PKVPs, &p);
}

/* The pairs of a request as the master decodes them. */
Pairs decodePairs(const HubRequest &req) {
    Pairs out;
    decodeHubBody(req, xdr_PKVPs, [&out](const PKVP &p) {
        for (int i = 0; i < p.num_params; i++)
            out.emplace_back(p.param[i].key ? p.param[i].key : "(null)",
                             p.param[i].value ? p.param[i].value : "(null)");
    });
    return out;
}

/* The cluster-name hook stays the library's own. */
struct KvQuery : ::testing::Test {
    StandinJhubd hub;
    HubClient client{hub, {.cluster = nullptr}};
    Pairs asked;
    int askedCode = 0;
    /* The master answers every one of the codes with code and pairs. */
    void answer(std::vector<int> ops, int16_t code, const Pairs &pairs) {
        for (int op : ops)
            hub.on(op, [this, code, pairs, op](HubContext &ctx, const HubRequest &req) {
                asked = decodePairs(req);
                askedCode = op;
                ctx.reply(code, encodePairs(pairs));
                ctx.closeAfter = true;
            });
        hub.start();
    }
    void TearDown() override { hub.stop(); }
};

const Pairs kCounters = {{"Slots of run jobs", "1"},   {"Slots of SSUSP jobs", "2"},
                         {"Slots of USUSP jobs", "3"}, {"Slots of UNKNOWN jobs", "4"},
                         {"Slots of PEND jobs", "5"},  {"Slots of FWDPEND jobs", "6"},
                         {"Slots of PROV jobs", "7"},  {"Slots of PSUSP jobs", "8"}};

TEST_F(KvQuery, CountersSendTheSeventeenPairsAndMaskUnaskedStates) {
    answer({161}, 0, kCounters);
    int64_t ids[] = {5, (2LL << 32) | 77};
    struct Case {
        int options;
        bool withIds;
        std::vector<int> want;
    } cases[] = {
        {0x4, false, {-1, -1, -1, 4, 5, 6, 7, 8}},  {0x40, false, {1, -1, -1, 4, 5, 6, 7, 8}},
        {0x8, false, {-1, 2, 3, -1, -1, -1, 7, 8}}, {0x4 | 0x8 | 0x40, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0x4, true, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        qi.options = c.options;
        char all[] = "all", q[] = "night";
        qi.userName = all;
        qi.queueName = q;
        if (c.withIds) {
            qi.jobListNum = 2;
            qi.jobList = ids;
        }
        int *got = tvq_queryjobcounters(&qi);
        ASSERT_NE(nullptr, got) << tvqerrno;
        EXPECT_EQ(c.want, std::vector<int>(got, got + JOBKVQ_NCOUNTERS)) << c.options << " " << c.withIds;
        free(got);
        ASSERT_EQ(17u, asked.size());
        EXPECT_EQ(161, askedCode);
        EXPECT_EQ(Pairs({{"jobListNum", c.withIds ? "2" : "0"},
                         {"jobList", c.withIds ? "5,77[2]" : "(null)"},
                         {"options", std::to_string(c.options)},
                         {"userName", "(null)"},
                         {"jobName", "(null)"},
                         {"queueName", "night"},
                         {"hostName", "(null)"},
                         {"appName", "(null)"},
                         {"jobGroupName", "(null)"},
                         {"projectName", "(null)"},
                         {"licenseProjectName", "(null)"},
                         {"serviceClassName", "(null)"},
                         {"jobDescription", "(null)"},
                         {"sourceClusterName", c.withIds ? "" : "(null)"},
                         {"options2", "0"},
                         {"rusageParam", "(null)"},
                         {"rsvId", "(null)"}}),
                  asked);
    }
}

TEST_F(KvQuery, NoMatchingJobStillReadsThePairs) {
    answer({161}, 463, {{"Slots of PEND jobs", "9"}, {"Error Message", "12,13,"}});
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    char all[] = "all";
    qi.userName = all;
    int *got = tvq_queryjobcounters(&qi);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(463, tvqerrno);
    EXPECT_EQ(9, got[4]);
    EXPECT_STREQ("12,13,", errorMsg);
    free(got);
}

TEST_F(KvQuery, SelectionTooLongIsRefusedBeforeSending) {
    answer({161}, 0, kCounters);
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    std::string q(61, 'q');
    qi.queueName = q.data();
    EXPECT_EQ(nullptr, tvq_queryjobcounters(&qi));
    EXPECT_EQ(18, tvqerrno);
    EXPECT_EQ(0, hub.count(161));
}

TEST_F(KvQuery, JobFileEnvironmentAndScript) {
    answer({163, 164}, 0, {{"Prefix of Env Key 1", "A=1"}, {"other", "x"}, {"Prefix of Env Key 2", "B=2"}});
    int64_t id = 42;
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    char all[] = "all";
    qi.userName = all;
    qi.jobListNum = 1;
    qi.jobList = &id;
    qi.options2 = JOBKVQ_OPT2_ENV;
    jobQueryJobFile *jf = tvq_queryjob_jobfile(&qi);
    ASSERT_NE(nullptr, jf);
    EXPECT_EQ(0, tvqerrno);
    EXPECT_EQ(164, askedCode);
    ASSERT_EQ(3, jf->numEnvLines);
    EXPECT_STREQ("A=1", jf->envLines[0]);
    EXPECT_EQ(nullptr, jf->envLines[1]);
    EXPECT_STREQ("B=2", jf->envLines[2]);
    free_jobQueryJobFile(jf);
    EXPECT_EQ(0, jf->numEnvLines);
    free(jf);
}

TEST_F(KvQuery, JobFileScriptIsTheOnePair) {
    answer({163}, 0, {{"Content of Job Scipt", "#!/bin/sh\nsleep 1\n"}});
    int64_t id = 42;
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    char all[] = "all";
    qi.userName = all;
    qi.jobListNum = 1;
    qi.jobList = &id;
    qi.options2 = JOBKVQ_OPT2_SCRIPT;
    jobQueryJobFile *jf = tvq_queryjob_jobfile(&qi);
    ASSERT_NE(nullptr, jf);
    EXPECT_EQ(163, askedCode);
    EXPECT_STREQ("#!/bin/sh\nsleep 1\n", jf->script);
    EXPECT_EQ(0, jf->numEnvLines);
    free_jobQueryJobFile(jf);
    free(jf);
}

} // namespace
