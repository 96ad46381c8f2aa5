/* The column-selective job query: the request built from a selection (its
 * text clauses, extension pairs and columns), the selection limits, and the
 * query and fetch against the stand-in master daemon, which answers from
 * its job store. */
#include "batch/tvq.query/tvq.jobcolq.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_cols.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

std::string textOf(const jobInfoQuery &q) {
    return q.queryText != nullptr ? q.queryText : "";
}

std::vector<int64_t> colsOf(const jobInfoQuery &q) {
    return std::vector<int64_t>(q.cols, q.cols + q.numCols);
}

struct Req {
    jobInfoQuery q;
    char *cluster = nullptr;
    Req() { memset(&q, 0, sizeof q); }
    ~Req() {
        freeQueryReq(&q);
        free(cluster);
    }
};

/* ---- The request ---- */

TEST(BuildQueryReq, SelectionTextClauses) {
    int64_t ids[] = {12, (3LL << 32) | 40};
    char c1[] = "east", *clusters[] = {c1, nullptr};
    struct Case {
        const char *user;
        int options, options2, reasonLevel;
        bool withIds, withClusters;
        const char *text;
    } cases[] = {
        {"alice", 0, 0, 0, false, false, "user=(alice) "},
        {"all", 0, 0, 0, false, false, ""},
        {"", 0, 0, 0, false, false, ""},
        {"alice", 4, 0, 0, false, false, "user=(alice)  options=4 "},
        {"all", 0, 16384, 1, false, false, " options2=16384  reasonLevel=1 "},
        {"all", 0, 0, 2, false, false, ""},
        {"bob", 1, 2, 1, true, true,
         "user=(bob) jobIds=(12,40[3])jobSouceClusterNames=(east,) options=1  options2=2  reasonLevel=1 "},
        {"all", 0, 0, 0, true, false, "jobIds=(12,40[3])jobSouceClusterNames=(,)"},
    };
    for (const Case &c : cases) {
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        qi.reasonLevel = c.reasonLevel;
        if (c.withIds) {
            qi.jobListNum = 2;
            qi.jobList = ids;
            qi.sourceClusterName = c.withClusters ? clusters : nullptr;
        }
        Req r;
        ASSERT_EQ(0, buildQueryReq(&r.q, c.user, c.options, &qi, &r.cluster, nullptr, 0, c.options2));
        EXPECT_EQ(c.text, textOf(r.q)) << c.user << " " << c.options;
        EXPECT_EQ(nullptr, r.q.ext) << "no selection field, no pair";
    }
}

TEST(BuildQueryReq, KerberosImpersonationTakesTheTicketsUserOrEndsTheProcess) {
    ASSERT_NE(getpwnam("nobody"), nullptr);
    StandinKdc kdc("nobody");
    ASSERT_TRUE(kdc.start()) << kdc.error;
    ASSERT_TRUE(kdc.kinit()) << kdc.error;
    for (auto [row, value] : {std::pair<int, const char *>{TVQP_TVQ_KRB_IMPERSONATE, "y"},
                              {TVQP_TVQ_KRB_LIB_PATH, TQ_KRB_LIBDIR}}) {
        setParam(row, value);
    }
    {
        Req r;
        ASSERT_EQ(0, buildQueryReq(&r.q, nullptr, 0, nullptr, &r.cluster, nullptr, 0, 0)) << tvq_sysmsg();
        EXPECT_EQ("user=(nobody) ", textOf(r.q));
    }
    /* Without a ticket no other user may stand in for the ticket's. */
    TempDir d;
    EnvGuard cc("KRB5CCNAME", ("FILE:" + d.file("none")).c_str());
    Req r;
    EXPECT_EXIT(buildQueryReq(&r.q, nullptr, 0, nullptr, &r.cluster, nullptr, 0, 0),
                testing::ExitedWithCode(255), "External authentication failed");
}

TEST(BuildQueryReq, ExtensionPairsOnlyForGivenFields) {
    char job[] = "j1", queue[] = "night", app[] = "fluent", grp[] = "/g", proj[] = "p", lic[] = "l",
         sla[] = "gold", desc[] = "d", rus[] = "mem>1", rsv[] = "r#1";
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    qi.jobName = job;
    qi.queueName = queue;
    qi.appName = app;
    qi.jobGroupName = grp;
    qi.projectName = proj;
    qi.licenseProjectName = lic;
    qi.serviceClassName = sla;
    qi.jobDescription = desc;
    qi.rusageParam = rus;
    qi.rsvId = rsv;
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "all", 0, &qi, &r.cluster, nullptr, 0, 0));
    struct {
        int key;
        const char *value;
    } want[] = {{11, "j1"}, {29, "night"}, {31, "fluent"}, {26, "/g"},    {25, "p"},
                {28, "l"},  {27, "gold"},  {24, "d"},      {32, "mem>1"}, {36, "r#1"}};
    ASSERT_NE(nullptr, r.q.ext);
    EXPECT_EQ((int)(sizeof want / sizeof want[0]), r.q.ext->num);
    for (const auto &w : want)
        EXPECT_STREQ(w.value, get_pairFromSubmit_ext(r.q.ext, w.key)) << w.key;
    EXPECT_EQ(nullptr, get_pairFromSubmit_ext(r.q.ext, 30)) << "no host selection, no host pair";
    EXPECT_EQ(nullptr, r.cluster);
}

std::set<std::string> clusterNames;
int fakeIsCluster(const char *name) {
    return clusterNames.count(name) ? 1 : 0;
}

TEST(BuildQueryReq, ClusterNamedAsHostBecomesTheTarget) {
    tvqIsClusterName_ = fakeIsCluster;
    clusterNames = {"east"};
    char host[] = "east";
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    qi.hostName = host;
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "all", 0, &qi, &r.cluster, nullptr, 0, 0));
    ASSERT_NE(nullptr, r.cluster);
    EXPECT_STREQ("east", r.cluster);
    /* The host text came out empty: the selection's own text is sent. */
    EXPECT_STREQ("east", get_pairFromSubmit_ext(r.q.ext, 30));
}

TEST(BuildQueryReq, ColumnsAreTheFlaggedIndexesOrTheDefaultTen) {
    int flags[JOBINFO_NCOLUMNS] = {0};
    Req none;
    ASSERT_EQ(0, buildQueryReq(&none.q, "all", 0, nullptr, &none.cluster, flags, JOBINFO_NCOLUMNS, 0));
    EXPECT_EQ((std::vector<int64_t>{0, 2, 1, 3, 4, 5, 6, 7, 8, 10}), colsOf(none.q));

    flags[107] = 1;
    flags[8] = 1;
    flags[0] = 5;
    flags[55] = -1;
    Req some;
    ASSERT_EQ(0, buildQueryReq(&some.q, "all", 0, nullptr, &some.cluster, flags, JOBINFO_NCOLUMNS, 0));
    EXPECT_EQ((std::vector<int64_t>{0, 8, 55, 107}), colsOf(some.q));
    EXPECT_EQ(-1, buildQueryReq(nullptr, "all", 0, nullptr, nullptr, flags, JOBINFO_NCOLUMNS, 0));
}

TEST(BuildQueryReq, ManyJobIdsAllTravel) {
    std::vector<int64_t> ids;
    for (int i = 1; i <= 5000; i++)
        ids.push_back(100000 + i);
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    qi.jobListNum = (int)ids.size();
    qi.jobList = ids.data();
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "all", 0, &qi, &r.cluster, nullptr, 0, 0));
    std::string text = textOf(r.q);
    EXPECT_GT(text.size(), (size_t)JOBCOLQ_TEXT_START);
    std::string ids1 = text.substr(strlen("jobIds=("), text.find(')') - strlen("jobIds=("));
    size_t n = 0, at = 0;
    while (at <= ids1.size()) {
        size_t end = ids1.find(',', at);
        if (end == std::string::npos) end = ids1.size();
        ASSERT_EQ(std::to_string(ids[n]), ids1.substr(at, end - at));
        n++;
        at = end + 1;
    }
    EXPECT_EQ(ids.size(), n);
    EXPECT_EQ(std::string(4999, ','), std::string(text.substr(text.find("Names=(") + 7).c_str(), 4999))
        << "one empty cluster name per ID";
}

TEST(CheckQueryInfo, FirstViolatedLimit) {
    std::string c40(40, 'c'), u512(512, 'u'), j513(513, 'j'), q61(61, 'q'), g4097(4097, 'g');
    std::string c39(39, 'c'), j512(512, 'j'), q60(60, 'q'), g4096(4096, 'g');
    struct Case {
        const char *what;
        int want;
        void (*set)(queryInfo &, std::vector<std::string> &);
    };
    /* Each case sets one field from the strings table: 0 c40, 1 u512,
     * 2 j513, 3 q61, 4 g4097, 5 c39, 6 j512, 7 q60, 8 g4096. */
    std::vector<std::string> s = {c40, u512, j513, q61, g4097, c39, j512, q60, g4096};
    static char *clusterList[1];
    Case cases[] = {
        {"cluster 40", 83,
         [](queryInfo &q, std::vector<std::string> &v) {
             clusterList[0] = v[0].data();
             q.jobListNum = 1;
             q.sourceClusterName = clusterList;
         }},
        {"user 512", 16, [](queryInfo &q, std::vector<std::string> &v) { q.userName = v[1].data(); }},
        {"job name 513", 42, [](queryInfo &q, std::vector<std::string> &v) { q.jobName = v[2].data(); }},
        {"queue 61", 18, [](queryInfo &q, std::vector<std::string> &v) { q.queueName = v[3].data(); }},
        {"app 61", 255, [](queryInfo &q, std::vector<std::string> &v) { q.appName = v[3].data(); }},
        {"group 4097", 35, [](queryInfo &q, std::vector<std::string> &v) { q.jobGroupName = v[4].data(); }},
        {"sla 4097", 35, [](queryInfo &q, std::vector<std::string> &v) { q.serviceClassName = v[4].data(); }},
        {"description 4097", 410,
         [](queryInfo &q, std::vector<std::string> &v) { q.jobDescription = v[4].data(); }},
        {"at the limits", 0,
         [](queryInfo &q, std::vector<std::string> &v) {
             clusterList[0] = v[5].data();
             q.jobListNum = 1;
             q.sourceClusterName = clusterList;
             q.jobName = v[6].data();
             q.queueName = q.appName = v[7].data();
             q.jobGroupName = q.projectName = q.licenseProjectName = q.serviceClassName = q.jobDescription =
                 v[8].data();
         }},
    };
    for (const Case &c : cases) {
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        c.set(qi, s);
        EXPECT_EQ(c.want, checkQueryInfo(&qi)) << c.what;
    }
    EXPECT_EQ(35, checkQueryInfo(nullptr));
}

TEST(PutIntoQueryString, AppendsAndGrows) {
    int size = 8, room = 8;
    char *text = static_cast<char *>(calloc(1, (size_t)size));
    ASSERT_EQ(1, putIntoQueryString(&text, "user", "alice", &size, &room));
    EXPECT_STREQ(" user=(alice) ", text);
    EXPECT_GE(size, (int)strlen(text) + 1);
    EXPECT_EQ(size - (int)strlen(text), room + 0) << "room is what is left after the text";
    EXPECT_EQ(1, putIntoQueryString(&text, nullptr, "x", &size, &room));
    EXPECT_EQ(1, putIntoQueryString(&text, "k", nullptr, &size, &room));
    std::string big(JOBCOLQ_MAX_CLAUSE_VALUE + 1, 'v');
    EXPECT_EQ(0, putIntoQueryString(&text, "k", big.c_str(), &size, &room));
    int negative = -1;
    EXPECT_EQ(0, putIntoQueryString(&text, "k", "v", &size, &negative));
    EXPECT_STREQ(" user=(alice) ", text);
    free(text);
    char *none = nullptr;
    EXPECT_EQ(0, putIntoQueryString(&none, "k", "v", &size, &room));
}

/* ---- Against the stand-in master ---- */

/* The cluster-name hook stays the library's own. */
struct HubQuery : ::testing::Test {
    StandinJhubd hub{"normal", {"night"}};
    HubClient client{hub, {.cluster = nullptr}};
    void SetUp() override {
        registerColumnQueryHandler();
        hub.setNextJobId(101);
        hub.preload(2, "alice");
        hub.preload(1, "bob", HUB_JOB_RUN);
        hub.withJobs([](std::vector<HubJob> &jobs) {
            jobs[1].queue = "night";
            jobs[1].jobName = "second";
        });
        hub.start();
    }
    void TearDown() override {
        tvq_closejobinfo();
        hub.stop();
        EXPECT_TRUE(hub.errors().empty()) << hub.errors()[0];
    }
};

TEST_F(HubQuery, FetchesTheSelectedJobsWithTheAskedColumns) {
    int flags[JOBINFO_NCOLUMNS] = {0};
    for (int c : {0, 1, 2, 3, 15})
        flags[c] = 1;
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "alice", 0, &qi, &r.cluster, flags, JOBINFO_NCOLUMNS, 0));
    jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, r.cluster);
    ASSERT_NE(nullptr, he) << tvqerrno;
    ASSERT_NE(nullptr, he->head);
    EXPECT_EQ(2, he->head->numJobs);
    EXPECT_EQ(JOBINFO_NCOLUMNS, he->numSupportedColumns);

    struct {
        int64_t id;
        const char *queue, *name, *command;
        int more;
    } want[] = {{101, "normal", "job1", "job1", 1}, {102, "night", "second", "job2", 0}};
    for (const auto &w : want) {
        int more = -1;
        jobInfoEnt *e = tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he);
        ASSERT_NE(nullptr, e) << tvqerrno;
        EXPECT_EQ(w.id, e->jobId);
        EXPECT_STREQ("alice", e->user);
        EXPECT_EQ(JOB_STAT_PEND, e->status);
        EXPECT_STREQ(w.queue, e->submit.queue);
        EXPECT_STREQ(w.name, e->submit.jobName);
        EXPECT_STREQ(w.command, e->submit.command);
        EXPECT_EQ(w.more, more);
        EXPECT_EQ(nullptr, e->appResReq) << "no requirement texts on this road";
    }
    int more = -1;
    EXPECT_EQ(nullptr, tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he));
    EXPECT_EQ(TVQE_EOF, tvqerrno);
    EXPECT_EQ(0, more);
    EXPECT_EQ(1, hub.count(91));
}

TEST_F(HubQuery, DefaultColumnsAndSelections) {
    int64_t ids[] = {103};
    struct Case {
        const char *what, *user, *queue;
        int64_t *ids;
        std::vector<int64_t> got;
    } cases[] = {
        {"everyone", "all", nullptr, nullptr, {101, 102, 103}},
        {"queue", "all", "night", nullptr, {102}},
        {"job IDs", "all", nullptr, ids, {103}},
    };
    for (const Case &c : cases) {
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        qi.queueName = const_cast<char *>(c.queue);
        if (c.ids != nullptr) {
            qi.jobListNum = 1;
            qi.jobList = c.ids;
        }
        Req r;
        ASSERT_EQ(0, buildQueryReq(&r.q, c.user, 0, &qi, &r.cluster, nullptr, 0, 0));
        jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, nullptr);
        ASSERT_NE(nullptr, he) << c.what << ": " << tvqerrno;
        std::vector<int64_t> got;
        int more = 1;
        while (more) {
            jobInfoEnt *e = tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he);
            ASSERT_NE(nullptr, e) << c.what << ": " << tvqerrno;
            got.push_back(e->jobId);
            EXPECT_NE(nullptr, e->user);
        }
        EXPECT_EQ(c.got, got) << c.what;
        tvq_closejobinfo();
    }
}

TEST_F(HubQuery, HostGroupSelectionReadsTheHeadWithGroups) {
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "bob", JOBSEL_HOST_GROUPS, &qi, &r.cluster, nullptr, 0, 0));
    jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, nullptr);
    ASSERT_NE(nullptr, he) << tvqerrno;
    ASSERT_NE(nullptr, he->groups) << "the head with host groups was decoded";
    EXPECT_EQ(JOBINFO_NCOLUMNS, he->numSupportedColumns);
    ASSERT_EQ(1, he->head->numJobs);
    int more = -1;
    jobInfoEnt *e = tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he);
    ASSERT_NE(nullptr, e) << tvqerrno;
    EXPECT_EQ(103, e->jobId);
    EXPECT_EQ(JOB_STAT_RUN, e->status);
    EXPECT_EQ(0, more);
}

/* A head far larger than one read of the socket is decoded as it comes,
 * and the records after it still line up with it. */
TEST_F(HubQuery, HeadOfManyJobsThenItsRecords) {
    const int n = 20000;
    hub.preload(n, "dave");
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    int flags[JOBINFO_NCOLUMNS] = {0};
    flags[0] = 1;
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "dave", 0, &qi, &r.cluster, flags, JOBINFO_NCOLUMNS, 0));
    jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, nullptr);
    ASSERT_NE(nullptr, he) << tvqerrno;
    ASSERT_EQ(n, he->head->numJobs);
    EXPECT_EQ(JOBINFO_NCOLUMNS, he->numSupportedColumns);
    EXPECT_EQ(104, he->head->jobIds[0]);
    EXPECT_EQ(104 + n - 1, he->head->jobIds[n - 1]);
    int more = 1, got = 0;
    while (more) {
        jobInfoEnt *e = tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he);
        ASSERT_NE(nullptr, e) << got << ": " << tvqerrno;
        ASSERT_EQ(he->head->jobIds[got], e->jobId);
        got++;
    }
    EXPECT_EQ(n, got);
}

/* A head that stops part way fails the open as a short reply does, with
 * the connection closed, whatever the decoder made of its first half. */
TEST_F(HubQuery, HeadCutShortFailsTheOpen) {
    hub.preload(5000, "dave");
    _tvq_recvtimeout = 1;
    struct {
        const char *name;
        HubFaultKind kind;
        int tqerr;
    } cases[] = {
        {"closed", HubFaultKind::TruncBody, TQE_MSG_SYS},
        {"stalled", HubFaultKind::StallBody, TQE_TIME_OUT},
    };
    for (const auto &c : cases) {
        hub.setFault({c.kind, 0});
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        Req r;
        ASSERT_EQ(0, buildQueryReq(&r.q, "dave", 0, &qi, &r.cluster, nullptr, 0, 0));
        tqerrno = 0;
        EXPECT_EQ(nullptr, tvq_queryjobinfo_ext_2(&r.q, nullptr)) << c.name;
        EXPECT_EQ(TVQE_TQ_CALL, tvqerrno) << c.name;
        EXPECT_EQ(c.tqerr, tqerrno) << c.name;
        EXPECT_EQ(-1, jobQueryChan_) << c.name;
    }
    hub.setFault({});
}

TEST_F(HubQuery, NoMatchingJobGivesAnEmptyHead) {
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "carol", 0, &qi, &r.cluster, nullptr, 0, 0));
    jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, nullptr);
    ASSERT_NE(nullptr, he);
    ASSERT_NE(nullptr, he->head);
    EXPECT_EQ(0, he->head->numJobs);
    EXPECT_EQ(1, tvqerrno);
    EXPECT_EQ(-1, tvq_queryjobinfo_2(&r.q, nullptr)) << "no job is a failure for the count form";
}

TEST_F(HubQuery, RefusalOfTheMasterIsTheError) {
    hub.on(91, [](HubContext &ctx, const HubRequest &) { ctx.reply(16); });
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "all", 0, &qi, &r.cluster, nullptr, 0, 0));
    EXPECT_EQ(nullptr, tvq_queryjobinfo_ext_2(&r.q, nullptr));
    EXPECT_EQ(16, tvqerrno);
}

TEST_F(HubQuery, RecordThatDoesNotDecodeEndsTheQuery) {
    hub.on(91, [](HubContext &ctx, const HubRequest &) {
        struct jobInfoHead head;
        memset(&head, 0, sizeof head);
        int64_t id = 7;
        head.numJobs = 1;
        head.jobIds = &id;
        head.numReasonMsgs = -1;
        struct jobInfoHead4Query hq = {&head, JOBINFO_NCOLUMNS};
        ctx.reply(0, encodeHubBody(xdr_jobInfoHead4Query, &hq));
        /* A string column whose length word claims more than follows. */
        ctx.reply(0, std::string("\0\0\0\7\x7f\0\0\0", 8), 0);
    });
    int flags[JOBINFO_NCOLUMNS] = {0};
    flags[0] = flags[2] = 1;
    queryInfo qi;
    memset(&qi, 0, sizeof qi);
    Req r;
    ASSERT_EQ(0, buildQueryReq(&r.q, "all", 0, &qi, &r.cluster, flags, JOBINFO_NCOLUMNS, 0));
    jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(&r.q, nullptr);
    ASSERT_NE(nullptr, he);
    int more = -1;
    EXPECT_EQ(nullptr, tvq_fetchjobinfo_ext(&more, r.q.numCols, r.q.cols, 0, he));
    EXPECT_EQ(TVQE_XDR, tvqerrno);
    EXPECT_EQ(-1, jobQueryChan_) << "the connection is closed";
}

} // namespace
