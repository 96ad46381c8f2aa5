/* The cluster, host and group questions against the stand-in master: what
 * each request carries, the host-group summary, and the refusals. */
#include "batch/tvq.query/tvq.hostquery.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

/* What the master read of a host or group request. */
struct Asked {
    // Still -1 if the decoding callback never runs, which no expected option value equals.
    int options = -1;
    std::vector<std::string> names;
    std::string reqText;
    // Taken from the request header, not from the body.
    int reserved1 = 0;
};

// Host and group requests share the infoReq body, so one decoder serves both. The strings are
// copied inside the callback, which leaves the result independent of the decoded structure.
Asked decodeInfoReq(const HubRequest &req) {
    Asked a;
    decodeHubBody(req, xdr_infoReq, [&a](const struct infoReq &r) {
        a.options = r.options;
        // With INFOREQ_OPT_EXTRA1 set, the array holds one name more than numNames says. Reading
        // only numNames entries would lose it.
        int n = r.numNames + ((r.options & INFOREQ_OPT_EXTRA1) ? 1 : 0);
        for (int i = 0; i < n; i++)
            a.names.emplace_back(r.names[i] ? r.names[i] : "(null)");
        // A null text is recorded as an empty one, so the cases without a resource request expect
        // "".
        a.reqText = r.reqText ? r.reqText : "";
    });
    a.reserved1 = req.hdr.reserved1;
    return a;
}

/* A host record as the master sends it (no load indexes). */
struct FakeHostRec {
    std::string name;
    int status;
    int maxJobs;
    int numJobs;
};

// Fills recs as scratch space and returns the encoded reply. The names in recs point into hosts,
// which the callers pass as a temporary, so after the call only the returned body may be used, not
// the names in recs.
std::string hostReplyBody(const std::vector<FakeHostRec> &hosts, std::vector<struct hostInfoEnt> &recs) {
    // Static, so zero from the start; all records point to the same two rows.
    static int busy[2][64];
    static char windows[] = "-";
    // Value-initialised records leave every field not set below at zero or null, among them the
    // load index fields.
    recs.assign(hosts.size(), hostInfoEnt{});
    for (size_t i = 0; i < hosts.size(); i++) {
        recs[i].hostName = const_cast<char *>(hosts[i].name.c_str());
        recs[i].hStatus = hosts[i].status;
        recs[i].busySched = busy[0];
        recs[i].busyStop = busy[1];
        recs[i].windows = windows;
        recs[i].hostMaxJobs = hosts[i].maxJobs;
        recs[i].numJobs = hosts[i].numJobs;
        recs[i].cpuFactor = 1.0f;
        recs[i].hCtrlMsg = const_cast<char *>("");
        recs[i].affinity = const_cast<char *>("");
    }
    struct hostDataReply r = {0, (int)recs.size(), 0, 0, recs.data()};
    return encodeHubBody(xdr_hostDataReply, &r);
}

struct FakeGroup {
    // members is one string with blanks between the names; "-" stands for no members and "all" for
    // every host. Option bit 0x2 is what makes a group count in the summary.
    std::string name, members;
    int options;
};

// The entries only borrow the strings of groups. That is enough, because the reply is encoded
// before either goes away.
std::string groupReplyBody(const std::vector<FakeGroup> &groups) {
    std::vector<struct groupInfoEnt> ents(groups.size());
    for (size_t i = 0; i < groups.size(); i++) {
        memset(&ents[i], 0, sizeof ents[i]);
        ents[i].groupName = const_cast<char *>(groups[i].name.c_str());
        ents[i].groupMember = const_cast<char *>(groups[i].members.c_str());
        ents[i].groupAdmin = const_cast<char *>("");
        ents[i].options = groups[i].options;
    }
    struct groupInfoReply r = {(int)ents.size(), ents.data()};
    return encodeHubBody(xdr_groupInfoReply, &r);
}

// A body of one integer as XDR writes it: four bytes, highest first. So 1 becomes 00 00 00 01.
std::string intBody(int v) {
    std::string out(4, '\0');
    uint32_t n = htonl((uint32_t)v);
    memcpy(&out[0], &n, 4);
    return out;
}

/* The cluster-name hook stays the library's own. */
struct HostQuery : ::testing::Test {
    /* A tav.conf with what every start-up needs, so that configuration
     * keys given in the environment are read. */
    TempDir conf, etc;
    // Set in SetUp, once the configuration file exists. Declared after conf, so the guard goes
    // away before the directory it names.
    std::unique_ptr<EnvGuard> envDir;
    StandinJhubd hub;
    // Built on hub, so it must stay declared after it: members are constructed in this order and
    // destroyed in reverse.
    HubClient client{hub, {.cluster = nullptr}};
    // One entry for each request that reached the handler, oldest first.
    std::vector<Asked> asked;
    std::string myName;
    void SetUp() override {
        static std::string etcPath; /* outlives every use of tqEtcDir_ */
        etcPath = etc.path;
        // Taken again for each test, since the assignment above may have moved the string's
        // buffer.
        tqEtcDir_ = etcPath.data();
        conf.write("tav.conf",
                   "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path + "\nTAV_ENABLE_KEP=n\n");
        envDir = std::make_unique<EnvGuard>("TAV_ENVDIR", conf.path.c_str());
        // One byte less than the buffer is offered, so the final zero stays even if a long name is
        // cut without a terminator.
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        myName = host;
        for (char &c : myName)
            c = (char)tolower((unsigned char)c);
        // The resolver is asked with the name as the system spells it and answers with the
        // lower-case one, which is the spelling the requests are expected to carry.
        fakeResolverAdd(host, {myName, {"127.0.0.2"}});
    }
    /* The master answers code op with code and body, recording the request. */
    void answer(int op, int16_t code, const std::string &body, int16_t reserved1 = 0) {
        // Code and body are captured by value, because callers pass temporaries and the handler
        // runs long after this method has returned.
        hub.on(op, [this, code, body, reserved1](HubContext &ctx, const HubRequest &req) {
            // Recorded before the reply goes out, so the entry is there when the client's call
            // returns.
            asked.push_back(decodeInfoReq(req));
            std::string hdr;
            ctx.reply(code, body);
            (void)reserved1;
            ctx.closeAfter = true;
        });
        // Started only after the handler is in place. A test therefore calls this before its first
        // query.
        hub.start();
    }
    // The handler writes to asked, which is destroyed before hub, so the hub is stopped while all
    // members still exist.
    void TearDown() override { hub.stop(); }
};

// Every case gets the same two-host reply; only the request differs. This separates what the
// caller passes from what is sent.
TEST_F(HostQuery, RequestsCarryTheNamesTheCallerMeant) {
    std::vector<struct hostInfoEnt> recs;
    answer(TVQ_OP_HOST_INFO, 0, hostReplyBody({{"h1", 0, 4, 1}, {"h2", 1, 2, 2}}, recs));
    struct Case {
        std::vector<std::string> names;
        // Goes in as the number of names and comes back as the number of records, so it ends as 2
        // even where one name was given.
        int count;
        const char *resReq;
        int wantOptions;
        std::vector<std::string> wantNames;
        std::string wantReq;
    } cases[] = {
        {{}, 0, nullptr, 0, {}, ""},                               /* every host */
        {{}, 1, nullptr, 0, {myName}, ""},                         /* the local host alone */
        {{}, 0, "mem>1", 0x80 | 0x200, {myName}, "mem>1"},         /* the local host goes first */
        {{"h1", "n[1-2]"}, 2, nullptr, 0, {"h1", "n1", "n2"}, ""}, /* condensed names are expanded */
        {{"h1"}, 1, "swp>2", 0x200, {"h1"}, "swp>2"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the entry at 0 belongs to the current call and a second
        // request would be noticed.
        asked.clear();
        std::vector<char *> names;
        for (const std::string &n : c.names)
            names.push_back(const_cast<char *>(n.c_str()));
        int count = c.count;
        // An empty list is passed as a null pointer; count then decides between every host (0) and
        // the local one (1).
        struct hostInfoEnt *h = tvq_hostinfo_ex(c.names.empty() ? nullptr : names.data(), &count,
                                                const_cast<char *>(c.resReq), 0);
        ASSERT_NE(h, nullptr) << tvqerrno;
        EXPECT_EQ(count, 2);
        EXPECT_STREQ(h[0].hostName, "h1");
        EXPECT_STREQ(h[1].hostName, "h2");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].options, c.wantOptions);
        EXPECT_EQ(asked[0].names, c.wantNames);
        EXPECT_EQ(asked[0].reqText, c.wantReq);
    }
}

TEST_F(HostQuery, BadNamesAreRefusedBeforeAnyRequest) {
    // The master would answer, so a count of 0 requests at the end shows that the refusals
    // happened on the client's side.
    answer(TVQ_OP_HOST_INFO, 0, "");
    // 63 characters are already too many for a host name.
    std::string longName(63, 'h');
    char ok[] = "fine";
    char *names[] = {ok, const_cast<char *>(longName.c_str())};
    int count = 2;
    EXPECT_EQ(tvq_hostinfo(names, &count), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_HOST);
    // count names the culprit by its index: the good name is at 0, the long one at 1.
    EXPECT_EQ(count, 1);
    // A pattern followed by another word cannot be expanded. Here count becomes -1 instead of an
    // index.
    char two[] = "n[1-2] extra";
    char *words[] = {two};
    count = 1;
    EXPECT_EQ(tvq_hostinfo(words, &count), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_HOST);
    EXPECT_EQ(count, -1);
    // With no names given, a negative count is a bad argument, and so is a missing count below.
    count = -1;
    EXPECT_EQ(tvq_hostinfo(nullptr, &count), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_EQ(tvq_hostinfo(nullptr, nullptr), nullptr);
    EXPECT_EQ(hub.count(TVQ_OP_HOST_INFO), 0);
}

TEST_F(HostQuery, AHostTheMasterRefusesIsNamed) {
    // The body of this refusal is the index of the bad name, so 1 stands for beta.
    answer(TVQ_OP_HOST_INFO, TVQE_BAD_HOST, intBody(1));
    char a[] = "alpha", b[] = "beta";
    char *names[] = {a, b};
    int count = 2;
    // Descriptor 2 is captured because the name is printed to standard error; the caller's count
    // only becomes -1.
    FdCapture err(2);
    EXPECT_EQ(tvq_hostinfo(names, &count), nullptr);
    std::string said = err.stop();
    EXPECT_EQ(count, -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_HOST);
    EXPECT_NE(said.find("beta"), std::string::npos) << said;
}

TEST_F(HostQuery, TheGroupSummaryMergesHostsAndOutlivesTheReply) {
    std::vector<struct hostInfoEnt> recs;
    // The summary reply is two bodies back to back, hosts first and then groups. The order
    // matters, as nothing marks where the second begins.
    std::string body = hostReplyBody({{"h1", 0, INT_MAX, 1},
                                      {"h2", 0x1, 2, 2},
                                      {"h3", 0x40, 3, 0},
                                      {"h4", 0x4, 1, 0},
                                      {"h5", 0x100000, 1, 0}},
                                     recs) +
                       groupReplyBody({{"busyg", "h2 h1", 0x2},
                                       {"deadg", "h3", 0x2},
                                       {"quiet", "h4", 0x0}, /* not summarised */
                                       {"empty", "-", 0x2},
                                       {"everyone", "all", 0x2}});
    answer(TVQ_OP_HOST_INFO, 0, body);
    int count = 0;
    struct hostGroupStat *s = tvq_hostinfo_cond(nullptr, &count, nullptr, HOST_OPT_GROUP_SUMMARY);
    ASSERT_NE(s, nullptr) << tvqerrno;
    // everyone takes in all five hosts: h1 and h5 are ok, h2 is busy, h4 closed, h3 unavailable,
    // with 1 + 2 = 3 jobs. deadg has only h3 and so takes its status 0x40. The group without
    // members yields no entry, and the results do not follow the reply's order: everyone was sent
    // last but stands before deadg.
    struct Want {
        const char *group;
        int ok, busy, closed, unreach, unavail, maxJobs, numJobs, status;
    } want[] = {
        {"busyg", 1, 1, 0, 0, 0, INT_MAX, 3, 0}, /* the limit saturates; one ok host makes it ok */
        {"everyone", 2, 1, 1, 0, 1, INT_MAX, 3, 0},
        {"deadg", 0, 0, 0, 0, 1, 3, 0, 0x40},
    };
    // An assertion, because the loop below uses count to index want.
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(want[i].group);
        ASSERT_NE(s[i].groupName, nullptr);
        EXPECT_STREQ(s[i].groupName, want[i].group);
        EXPECT_STREQ(s[i].hostInfo->hostName, want[i].group);
        EXPECT_EQ(s[i].numOk, want[i].ok);
        EXPECT_EQ(s[i].numBusy, want[i].busy);
        EXPECT_EQ(s[i].numClosed, want[i].closed);
        EXPECT_EQ(s[i].numUnreach, want[i].unreach);
        EXPECT_EQ(s[i].numUnavail, want[i].unavail);
        EXPECT_EQ(s[i].numFull, 0);
        EXPECT_EQ(s[i].hostInfo->hostMaxJobs, want[i].maxJobs);
        EXPECT_EQ(s[i].hostInfo->numJobs, want[i].numJobs);
        EXPECT_EQ(s[i].hostInfo->hStatus, want[i].status);
        /* The copies are the caller's to read after the reply is gone. */
        EXPECT_STREQ(s[i].hostInfo->windows, "-");
    }
    EXPECT_EQ(asked.at(0).options, HOST_OPT_GROUP_SUMMARY);
}

// h1 is in no summarised group and gets an entry of its own without a group name. r1@far falls
// under allremote, the group of hosts that carry a cluster after the '@'.
TEST_F(HostQuery, HostsOfNoSummarisedGroupStandAlone) {
    std::vector<struct hostInfoEnt> recs;
    std::string body = hostReplyBody({{"h1", 0, 1, 0}, {"r1@far", 0, 1, 0}}, recs) +
                       groupReplyBody({{"remote", "allremote", 0x2}});
    answer(TVQ_OP_HOST_INFO, 0, body);
    int count = 0;
    struct hostGroupStat *s = tvq_hostinfo_cond(nullptr, &count, nullptr, HOST_OPT_GROUP_SUMMARY);
    ASSERT_NE(s, nullptr) << tvqerrno;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(s[0].groupName, nullptr);
    EXPECT_STREQ(s[0].hostInfo->hostName, "h1");
    EXPECT_EQ(s[0].numOk, 1);
    EXPECT_STREQ(s[1].groupName, "remote");
}

TEST_F(HostQuery, GroupQueriesAskWhatTheCallerMeant) {
    answer(TVQ_OP_GROUP_INFO, 0, groupReplyBody({{"g1", "a b", 0}}));
    int count = 0;
    // No names and a count of 0 ask for all groups, and the ones of remote clusters too unless the
    // environment says otherwise.
    struct groupInfoEnt *g = tvq_hostgrpinfo(nullptr, &count, 0);
    ASSERT_NE(g, nullptr) << tvqerrno;
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(g[0].groupName, "g1");
    EXPECT_STREQ(g[0].groupMember, "a b");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].options, GRP_INFO_HOST | GRP_INFO_ALL | GRP_INFO_ALLREMOTE);
    // The lowest bit tells host group queries (0) from user group queries (1), as the check after
    // tvq_usergrpinfo shows.
    EXPECT_EQ(asked[0].reserved1 & 1, 0);
    {
        // The inner block confines the setting to this one query.
        EnvGuard off("TVQ_JNODESETS_ALLREMOTE_EXPAND", "No");
        count = 0;
        ASSERT_NE(tvq_hostgrpinfo(nullptr, &count, 0), nullptr);
        EXPECT_EQ(asked.back().options, GRP_INFO_HOST | GRP_INFO_ALL);
    }
    char u1[] = "staff";
    char *names[] = {u1};
    count = 1;
    ASSERT_NE(tvq_usergrpinfo(names, &count, 0), nullptr);
    // Named groups are asked for by name alone, so the flag for all groups is absent.
    EXPECT_EQ(asked.back().options, GRP_INFO_USER);
    EXPECT_EQ(asked.back().names, std::vector<std::string>{"staff"});
    EXPECT_EQ(asked.back().reserved1 & 1, 1);

    // Neither refusal below may reach the master, so the number of requests has to stay the same.
    size_t before = asked.size();
    // names holds a single entry, so the count must be refused before the array is walked.
    count = GRP_INFO_MAX_NAMES + 1;
    EXPECT_EQ(tvq_usergrpinfo(names, &count, 0), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    count = 0;
    // The unit type is returned through the last argument, which therefore must not be null.
    EXPECT_EQ(tvq_cu_info(nullptr, &count, GRP_INFO_CU, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_EQ(asked.size(), before);
}

// A result and an error together: the caller gets the known group and a count lowered from 2 to 1,
// while tvqerrno reports the missing one. A non-null result alone does not mean that every name
// was found.
TEST_F(HostQuery, UnknownGroupsStillReturnTheKnownOnes) {
    answer(TVQ_OP_GROUP_INFO, TVQE_BAD_GROUP, groupReplyBody({{"known", "x", 0}}));
    char a[] = "known", b[] = "nosuch";
    char *names[] = {a, b};
    int count = 2;
    struct groupInfoEnt *g = tvq_usergrpinfo(names, &count, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_GROUP);
}

TEST_F(HostQuery, ComputeUnitsCarryTheirType) {
    struct groupInfoEnt e;
    memset(&e, 0, sizeof e);
    e.groupName = const_cast<char *>("rack1");
    e.groupMember = const_cast<char *>("h1 h2");
    e.groupAdmin = const_cast<char *>("");
    struct cuInfoReply r;
    r.type = const_cast<char *>("rack");
    // The number of groups and the pointer to the first one.
    r.groups = {1, &e};
    answer(TVQ_OP_GROUP_INFO, 0, encodeHubBody(xdr_cuInfoReply, &r));
    int count = 0;
    char *type = nullptr;
    struct groupInfoEnt *g = tvq_cu_info(nullptr, &count, GRP_INFO_CU, &type);
    ASSERT_NE(g, nullptr) << tvqerrno;
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(g[0].groupName, "rack1");
    EXPECT_STREQ(type, "rack");
    // The type is a separate allocation that the caller owns.
    free(type);
    EXPECT_EQ(asked.at(0).options, GRP_INFO_HOST | GRP_INFO_ALL | GRP_INFO_ALLREMOTE | GRP_INFO_CU);
}

TEST_F(HostQuery, ClustersAndTheirConsumers) {
    struct rmbCluInfoEnt c;
    memset(&c, 0, sizeof c);
    c.cluster = const_cast<char *>("east");
    // The 7 has to come back unchanged in v2 of the consumer.
    struct consumerCluEnt cons = {const_cast<char *>("west"), 7};
    struct cInfoReply r;
    memset(&r, 0, sizeof r);
    r.rmbInfo = {1, &c};
    r.numConsumers = 1;
    r.consumers = &cons;
    answer(TVQ_OP_CLUSTER_INFO, 0, encodeHubBody(xdr_cInfoReply, &r));
    int count = 0;
    struct clusterInfoEx *info = tvq_clusterinfoEx(&count, nullptr, 0);
    ASSERT_NE(info, nullptr) << tvqerrno;
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(info->clusters[0].cluster, "east");
    ASSERT_EQ(info->numConsumers, 1);
    EXPECT_STREQ(info->consumers[0].cluster, "west");
    EXPECT_EQ(info->consumers[0].v2, 7);
    // One call releases the whole result, clusters and consumers included; nothing of info may be
    // read after it.
    tvq_freeClusterInfoEx(info);

    tqerrno = 0;
    // Starts at 5 to show that a refusal sets the count to 0. A null list with a size of 2 is
    // refused, and the error is in tqerrno, not in tvqerrno.
    count = 5;
    EXPECT_EQ(tvq_clusterinfo(&count, nullptr, 2), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(count, 0);
}

} // namespace
