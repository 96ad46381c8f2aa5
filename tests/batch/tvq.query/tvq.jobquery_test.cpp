/* The classic job query against a scripted stand-in master: what the open
 * sends, the text limits, the head and the stream of job records at
 * several protocol versions, the reason cache, forced runs, host
 * condensing and the request size bound.  Head and record packets are
 * built here with the wire codecs. */
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.jobquery.int.h"

#include <arpa/inet.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_hub.h"
#include "tests/standins/standin_vuk.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

int fakeClusterMaster(const char *, char *master, int size, int *status) {
    snprintf(master, (size_t)size, "%s", "hubhost");
    *status = 1;
    return 0;
}
// The names fakeIsCluster accepts. The set outlives a test, so a test that fills it empties it
// again.
std::set<std::string> clusters;
int fakeIsCluster(const char *name) {
    return clusters.count(name) ? 1 : 0;
}
// Shared by the tests as well: the one that turns it off turns it back on at its end.
bool hostInfoAnswers = true;
int fakeHostInfo() {
    return hostInfoAnswers ? 1 : 0;
}

/* The master "hubhost" on the loopback, its main and query ports, fake
 * cluster and host look-ups, one try per call. */
struct QueryEnv {
    // The client needs the ports of both hubs, so they are declared, and thus built, before it.
    StandinHub main, query;
    HubClient client{main.port(), {.queryPort = query.port()}};
    QueryEnv() {
        // The official name differs from the alias, so a request shows whether the name was looked
        // up. The address itself plays no part in the checks.
        fakeResolverAdd("hosta", {"hosta-official", {"127.0.0.2"}});
        tvqClusterMaster_ = fakeClusterMaster;
        tvqIsClusterName_ = fakeIsCluster;
        tvqHostInfoAnswers_ = fakeHostInfo;
    }
};

/* ---- Packets ---- */

/* The 16-byte header as a daemon of that version writes it (our own
 * header encoder always writes the current version). */
std::string headerBytes(int16_t code, uint32_t length, int32_t flag, int version, int16_t reserved0 = 0) {
    // The code fills the upper half of the first word; the cast through uint16_t keeps a negative
    // code from spreading its sign. The second word has the version in its top byte and reserved0
    // in its low half: version 35 with reserved0 7 gives 0x23000007 before the byte order change.
    uint32_t words[4] = {htonl((uint32_t)(uint16_t)code << 16),
                         htonl((uint32_t)version << 24 | ((uint32_t)reserved0 & 0xffffu)), htonl(length),
                         htonl((uint32_t)flag)};
    return std::string(reinterpret_cast<const char *>(words), sizeof words);
}

// Runs a wire codec into memory and returns the body alone. The codecs choose their fields by the
// header's version, so the header that packet() puts in front must name the same version, or the
// reader would decode other fields than were written.
std::string encodeWith(const std::function<bool_t(XDR *, TAVHeader *)> &code, int version,
                       int16_t reserved0 = 0) {
    // One megabyte for whatever a test encodes. A body that did not fit would make the codec
    // return false, which the expectation below reports.
    std::vector<char> buf(1 << 20);
    TAVHeader h;
    initTAVHeader_(&h);
    // Replaces the version set by the initialiser, so that a body can be written as an older
    // daemon would write it.
    h.version = (uint8_t)version;
    h.reserved0 = reserved0;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    EXPECT_TRUE(code(&x, &h)) << "test-side encode at version " << version;
    // The position is the number of bytes written and has to be taken before the stream is
    // destroyed.
    std::string out(buf.data(), xdr_getpos(&x));
    xdr_destroy(&x);
    return out;
}

// The length field counts the body without the 16 header bytes. On a head the flag carries feature
// bits, while on a record it is the number the reader returns through its more argument, so a last
// record has flag 0.
std::string packet(const std::string &body, int32_t flag, int version, int16_t code = 0,
                   int16_t reserved0 = 0) {
    return headerBytes(code, (uint32_t)body.size(), flag, version, reserved0) + body;
}

/* A head of n jobs with IDs 1..n. */
struct Head {
    // h.jobIds points into this vector, so a copied Head would still refer to the IDs of the first
    // one.
    std::vector<int64_t> ids;
    struct jobInfoHead h;
    explicit Head(int n) {
        memset(&h, 0, sizeof h);
        for (int i = 1; i <= n; i++)
            ids.push_back(i);
        h.numJobs = n;
        // Taken after the last push_back, since a growing vector moves its elements.
        h.jobIds = ids.data();
    }
    std::string bytes(int version) {
        return encodeWith([&](XDR *x, TAVHeader *hd) { return xdr_jobInfoHead(x, &h, hd); }, version);
    }
};

// Wraps a plain head of n jobs together with its host groups. The groups are borrowed for the
// length of the encoding, and a reader decodes them only when its query asked for host groups.
std::string headWithGroups(int n, struct groupInfoReply *groups, int version) {
    Head head(n);
    struct jobInfoHeadExt he;
    memset(&he, 0, sizeof he);
    he.head = &head.h;
    he.groups = groups;
    return encodeWith([&](XDR *x, TAVHeader *hd) { return xdr_jobInfoHeadExt(x, &he, hd); }, version);
}

/* One job record as the master sends it; every text set. */
struct Rec {
    // The reply structure points at the bill and at the user array of the same object, so a Rec
    // has to stay where it was built and must not be copied.
    struct jobInfoReply r;
    struct submitReq bill;
    char user[JOBINFO_USERNAMELEN + 1] = "alice";
    std::vector<char *> hostPtrs;
    std::vector<std::string> hostStore;
    Rec(int64_t id) {
        memset(&r, 0, sizeof r);
        memset(&bill, 0, sizeof bill);
        EXPECT_EQ(allocSubmitReqBuffers(&bill), 0);
        // The XDR string codec needs a pointer even for an empty text, so whatever the allocation
        // left null gets an empty literal. A new text field in the bill needs an entry here if the
        // allocation does not fill it.
        for (char **s : {&bill.jobName,
                         &bill.queue,
                         &bill.resReq,
                         &bill.dependCond,
                         &bill.timeEvent,
                         &bill.command,
                         &bill.preExecCmd,
                         &bill.mailUser,
                         &bill.projectName,
                         &bill.loginShell,
                         &bill.schedHostType,
                         &bill.userGroup,
                         &bill.exceptList,
                         &bill.rsvId,
                         &bill.extsched,
                         &bill.warningAction,
                         &bill.jobGroup,
                         &bill.sla,
                         &bill.licenseProject,
                         &bill.app,
                         &bill.apsString,
                         &bill.postExecCmd,
                         &bill.requeueEValues,
                         &bill.notifyCmd,
                         &bill.jobDescription,
                         &bill.flow_id,
                         &bill.subcwd,
                         &bill.outdir,
                         &bill.zqTmpls,
                         &bill.zqVmActions,
                         &bill.allocHostfilePath,
                         &bill.dataGrp})
            if (*s == nullptr) *s = const_cast<char *>("");
        // Set in both widths, so it does not matter which one the codec writes at a given version.
        // With -1 the limit is unset, and the reader hands it on as -1.
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            bill.rLimits[i] = -1;
            bill.rLimits64[i] = -1;
        }
        r.jobId = id;
        r.status = JOB_STAT_PEND;
        r.userName = user;
        r.jobBill = &bill;
        r.jType = 1;
        for (char **s : {&r.execHome, &r.execCwd, &r.execUsername, &r.ver12Text, &r.additionalInfo,
                         &r.ver14Text, &r.chargeGroup, &r.ver26Text1, &r.ver26Text2, &r.combinedResReq,
                         &r.effectiveResReq, &r.srcCluster, &r.dstCluster, &r.outputdir, &r.ver29Text,
                         &r.apsdetail, &r.ver5Text1, &r.ver5Text2})
            *s = const_cast<char *>("");
        // These values differ from the defaults that the reader fills in for older versions (-1,
        // -1, -1 and a dash), so a test can tell a decoded field from a missing one.
        r.idleFactor = 2.5f;
        r.excptMask = 4;
        r.exitInfo = 7;
        // Comes after the loop above, which would otherwise reset it to the empty text.
        r.apsdetail = const_cast<char *>("aps-detail");
    }
    ~Rec() {
        // A test may point these two at string literals, as the group record test does, and a
        // literal must not reach the release below.
        bill.jobName = bill.queue = nullptr; /* the buffers below are ours */
        freeSubmitReqBuffers(&bill);
    }
    void hosts(const std::vector<std::string> &names) {
        // The record holds bare pointers into hostStore. Filling the store anew ends the old
        // strings, so the pointer list is rebuilt with it, and both must last until bytes() has
        // run.
        hostStore = names;
        hostPtrs.clear();
        for (auto &h : hostStore)
            hostPtrs.push_back(const_cast<char *>(h.c_str()));
        r.numToHosts = (int)hostPtrs.size();
        r.toHosts = hostPtrs.data();
    }
    std::string bytes(int version, int16_t reserved0 = 0) {
        return encodeWith([&](XDR *x, TAVHeader *hd) { return xdr_jobInfoReply(x, &r, hd); }, version,
                          reserved0);
    }
};

/* The connection of one query: handshake, the request, then the packets. */
Script queryScript(const std::vector<std::string> &packets) {
    // The read takes the request before the first packet goes out, so one connection stands for
    // exactly one query: a second open needs a script of its own.
    Script s{hubRead()};
    for (auto &p : packets)
        s.push_back(send(p));
    return hubShake(s);
}

// A request as the hub received it. Decoding allocates the texts in req, so a test that is done
// with them passes the object to release().
struct SentReq {
    TAVHeader hdr;
    struct tavAuth auth;
    struct jobInfoReq req;
    bool ok = false;
};

SentReq sentRequest(const StandinHub &hub, size_t conn = 0) {
    SentReq out;
    // XDR allocates a string when it decodes into a null pointer. Left unset, these pointers would
    // be taken for existing buffers and written through.
    memset(&out.req, 0, sizeof out.req);
    // A missing connection or request leaves ok false, so callers check ok before they look at any
    // text.
    if (conn >= hub.connections()) return out;
    auto reqs = hub.requests(conn);
    if (reqs.empty()) return out;
    out.hdr = reqs[0].hdr;
    out.auth = reqs[0].auth;
    XDR x;
    tq_xdrMemCreate(&x, reqs[0].body.data(), (u_int)reqs[0].body.size(), XDR_DECODE);
    // Decoded by the header that came with the request, since its version decides which fields are
    // present.
    out.ok = xdr_jobInfoReq(&x, &out.req, &out.hdr);
    xdr_destroy(&x);
    return out;
}

void release(SentReq &s) {
    XDR f;
    // XDR_FREE walks the structure without a buffer. It needs the header used for decoding, so
    // that it visits the same fields.
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_jobInfoReq(&f, &s.req, &s.hdr);
    xdr_destroy(&f);
}

std::string callerUser() {
    char u[512];
    EXPECT_EQ(getTAVUser_(u, sizeof u), 0);
    return u;
}

/* ---- What the open sends ---- */

struct SendCase {
    // set changes a zeroed selection before the open, and check looks at the decoded request after
    // the hub has stopped.
    const char *what;
    std::function<void(struct jobSelection &)> set;
    std::function<void(const SentReq &)> check;
};

/* Which head an answer carries: the one with host groups only when the
 * query asked for them, and for the column query only from the version
 * that brought it. */
TEST(JobQueryHead, HostGroupRuleOfBothQueries) {
    // The classic query gets groups as soon as the option is set, even at version 7. The column
    // query needs version 24 as well, so rows 23 and 24 mark the edge, and without the option not
    // even version 35 brings them.
    struct {
        int options, version, columnQuery, withGroups;
    } cases[] = {
        {JOBSEL_HOST_GROUPS, 7, 0, 1},  {0, 35, 0, 0}, {JOBSEL_HOST_GROUPS, 23, 1, 0},
        {JOBSEL_HOST_GROUPS, 24, 1, 1}, {0, 35, 1, 0},
    };
    for (auto &c : cases) {
        TAVHeader h;
        memset(&h, 0, sizeof h);
        h.version = (uint8_t)c.version;
        EXPECT_EQ(headWithHostGroups_(c.options, &h, c.columnQuery), c.withGroups)
            << c.options << " v" << c.version << (c.columnQuery ? " column" : " classic");
    }
}

TEST(JobQueryOpen, WhatTheRequestCarries) {
    static submit_ext byIds = {};
    static int idKeys[] = {JOBSEL_EXT_JOBIDS};
    static char *idVals[] = {const_cast<char *>("1 2 3")};
    byIds.num = 1;
    byIds.keys = idKeys;
    byIds.values = idVals;
    /* the listing command's pair when it names fewer than two IDs */
    static submit_ext noIds = {};
    static char *noIdVals[] = {const_cast<char *>("")};
    noIds.num = 1;
    noIds.keys = idKeys;
    noIds.values = noIdVals;
    const std::string me = callerUser();
    SendCase cases[] = {
        {"no user: the caller's cluster user; defaults of both option words", [](jobSelection &) {},
         [&](const SentReq &s) {
             EXPECT_EQ(s.req.userName, me);
             EXPECT_EQ(s.req.options, JOBSEL_DEFAULT);
             // The fixed bits are added even though the caller left the second option word at 0.
             EXPECT_EQ(s.req.options2, JOBSEL2_ALWAYS);
             EXPECT_STREQ(s.req.host, "");
         }},
        {"user all travels unchanged", [](jobSelection &j) { j.userName = const_cast<char *>("all"); },
         [](const SentReq &s) { EXPECT_STREQ(s.req.userName, "all"); }},
        {"last job adds current job", [](jobSelection &j) { j.options = JOBSEL_LAST_JOB; },
         [](const SentReq &s) { EXPECT_EQ(s.req.options, JOBSEL_LAST_JOB | JOBSEL_CUR_JOB); }},
        {"bits outside the selection mask send the default plus the kept bits",
         [](jobSelection &j) { j.options = JOBSEL_KEEP | JOBSEL_NONINTERACT | 0x80; },
         [](const SentReq &s) {
             // KEEP and NONINTERACT choose no jobs by themselves, so the default selection joins
             // them, while 0x80 is dropped.
             EXPECT_EQ(s.req.options, JOBSEL_DEFAULT | JOBSEL_KEEP | JOBSEL_NONINTERACT);
             EXPECT_EQ(s.auth.options & 0x4, 0x4) << "non-interactive authentication";
         }},
        {"second word keeps its bits",
         [](jobSelection &j) {
             j.options2 = 0x5;
             j.reasonLevelParam = 3;
             // A job ID wider than 32 bits. Cut to 32 bits anywhere on the way it would arrive as
             // 42.
             j.jobId = ((int64_t)7 << 32) | 42;
         },
         [](const SentReq &s) {
             EXPECT_EQ(s.req.options2, 0x5 | JOBSEL2_ALWAYS);
             EXPECT_EQ(s.req.reasonLevel, 3);
             EXPECT_EQ(s.req.jobId, ((int64_t)7 << 32) | 42);
         }},
        {"hosts by their official names, each followed by a blank; names with a cluster kept",
         [](jobSelection &j) { j.hostName = const_cast<char *>(" hosta  nosuch h@c2 "); },
         [](const SentReq &s) { EXPECT_STREQ(s.req.host, "hosta-official nosuch h@c2 "); }},
        {"a job ID list sends the four group texts empty",
         [&](jobSelection &j) {
             j.ext = &byIds;
             j.jobGroupName = const_cast<char *>("/g");
             j.projectName = const_cast<char *>("p");
             j.serviceClassName = const_cast<char *>("s");
             // Not one of the four texts that an ID list empties, so it has to arrive and shows
             // that the others were dropped on purpose.
             j.jobDescription = const_cast<char *>("d");
         },
         [](const SentReq &s) {
             EXPECT_STREQ(s.req.jobGroup, "");
             EXPECT_STREQ(s.req.projectName, "");
             EXPECT_STREQ(s.req.sla, "");
             EXPECT_STREQ(s.req.jobDescription, "d");
             EXPECT_STREQ(get_pairFromSubmit_ext(s.req.submitExt, JOBSEL_EXT_JOBIDS), "1 2 3");
         }},
        {"without the list they travel",
         [](jobSelection &j) {
             j.jobGroupName = const_cast<char *>("/g");
             j.licenseProjectName = const_cast<char *>("lp");
             j.queueName = const_cast<char *>("normal");
             j.appName = const_cast<char *>("app1");
             j.clusterName = const_cast<char *>("c1");
             j.rsvId = const_cast<char *>("r1");
         },
         [](const SentReq &s) {
             EXPECT_STREQ(s.req.jobGroup, "/g");
             EXPECT_STREQ(s.req.licenseProject, "lp");
             EXPECT_STREQ(s.req.queue, "normal");
             EXPECT_STREQ(s.req.app, "app1");
             EXPECT_STREQ(s.req.clusterName, "c1");
             EXPECT_STREQ(s.req.rsvId, "r1");
         }},
        {"an empty job ID list names no job: the four group texts travel",
         [&](jobSelection &j) {
             j.ext = &noIds;
             j.jobGroupName = const_cast<char *>("/g");
             j.projectName = const_cast<char *>("p");
             j.licenseProjectName = const_cast<char *>("lp");
             j.serviceClassName = const_cast<char *>("s");
         },
         [](const SentReq &s) {
             EXPECT_STREQ(s.req.jobGroup, "/g");
             EXPECT_STREQ(s.req.projectName, "p");
             EXPECT_STREQ(s.req.licenseProject, "lp");
             EXPECT_STREQ(s.req.sla, "s");
         }},
    };
    QueryEnv env;
    Head head(0);
    // Each open makes a connection of its own, so there is one script per case, queued before the
    // hub starts. A head of no jobs still counts as a successful open.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        env.query.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.query.start();
    for (auto &c : cases) {
        struct jobSelection sel;
        memset(&sel, 0, sizeof sel);
        c.set(sel);
        struct jobInfoHeadExt *he = tvq_openjobinfo_req(&sel);
        EXPECT_NE(he, nullptr) << c.what << ": " << tvq_sysmsg();
        tvq_closejobinfo();
    }
    // The hub is stopped before the recorded requests are read back.
    env.query.stop();
    size_t n = 0;
    for (auto &c : cases) {
        // Connections are numbered in the order of the opens, so the nth one belongs to the nth
        // case. A case that never connected would shift the ones after it.
        SentReq s = sentRequest(env.query, n++);
        ASSERT_TRUE(s.ok) << c.what;
        EXPECT_EQ(s.hdr.opCode, 2) << c.what;
        SCOPED_TRACE(c.what);
        c.check(s);
        release(s);
    }
}

TEST(JobQueryOpen, KerberosImpersonationAsksForTheTicketsUser) {
    // The test needs this account on the machine, because the ticket is issued for it.
    ASSERT_NE(getpwnam("nobody"), nullptr);
    StandinKdc kdc("nobody");
    ASSERT_TRUE(kdc.start()) << kdc.error;
    ASSERT_TRUE(kdc.kinit()) << kdc.error;
    QueryEnv env;
    Head head(0);
    env.query.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.query.start();
    // The parameters have to be in place before the open, which is the call that builds the
    // request.
    for (auto [row, value] : {std::pair<int, const char *>{TVQP_TVQ_KRB_IMPERSONATE, "Y"},
                              {TVQP_TVQ_KRB_LIB_PATH, TQ_KRB_LIBDIR}}) {
        setParam(row, value);
    }
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    EXPECT_NE(tvq_openjobinfo_req(&sel), nullptr) << tvq_sysmsg();
    tvq_closejobinfo();
    env.query.stop();
    SentReq sent = sentRequest(env.query, 0);
    ASSERT_TRUE(sent.ok);
    // The selection names no user. With impersonation on, the ticket's user takes the place of the
    // caller's name that an ordinary query sends.
    EXPECT_STREQ(sent.req.userName, "nobody");
    release(sent);
}

// A null selection has to act like a zeroed one: default options, and empty texts where a null
// pointer could not be encoded.
TEST(JobQueryOpen, NullSelectionSelectsWithEveryFieldEmpty) {
    QueryEnv env;
    Head head(0);
    env.query.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.query.start();
    ASSERT_NE(tvq_openjobinfo_req(nullptr), nullptr) << tvq_sysmsg();
    tvq_closejobinfo();
    env.query.stop();
    SentReq s = sentRequest(env.query);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.req.options, JOBSEL_DEFAULT);
    EXPECT_STREQ(s.req.queue, "");
    EXPECT_STREQ(s.req.jobName, "");
    release(s);
}

// The server name passed in each call of fakeGetAuth. An empty list means that it was not called.
std::vector<std::string> authServers;
int fakeGetAuth(struct tavAuth *auth, char *, xcredparams *params) {
    authServers.push_back(params && params->server ? params->server : "");
    memset(auth, 0, sizeof *auth);
    auth->kind = CLIENT_SETUID;
    // A user name that an ordinary request would not carry, so its presence in the sent header
    // proves that this function supplied the authentication.
    snprintf(auth->tavUserName, sizeof auth->tavUserName, "%s", "viaxcred");
    return 0;
}

TEST(JobQueryOpen, FullAuthenticationOnlyWhenTheKeySaysSo) {
    struct {
        const char *value;
        bool full;
    } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {nullptr, false}};
    QueryEnv env;
    Head head(0);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        env.query.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.query.start();
    tvqGetAuth_ = fakeGetAuth;
    for (auto &c : cases) {
        // Emptied for each case, so the comparison below demands exactly one authentication for a
        // Y and none otherwise.
        authServers.clear();
        // A null value stands for a key that is not set, which has to act like n.
        setParam(TVQP_TAV_AUTH_QUERY_COMMANDS, c.value);
        EXPECT_NE(tvq_openjobinfo_req(nullptr), nullptr) << tvq_sysmsg();
        tvq_closejobinfo();
        if (c.full)
            EXPECT_EQ(authServers, std::vector<std::string>{"jhubd@mine"}) << (c.value ? c.value : "unset");
        else
            EXPECT_TRUE(authServers.empty()) << (c.value ? c.value : "unset");
    }
    env.query.stop();
    size_t n = 0;
    for (auto &c : cases) {
        SentReq s = sentRequest(env.query, n++);
        ASSERT_TRUE(s.ok);
        // Checks the other end: the authentication obtained above must also be the one that
        // travelled in the request.
        EXPECT_EQ(std::string(s.auth.tavUserName) == "viaxcred", c.full);
        release(s);
    }
}

TEST(JobQueryOpen, TooLongTextsAreRefusedBeforeAnythingIsSent) {
    // Each row fills one field of a zeroed selection, so the error belongs to that field's check.
    // The group texts and the negative job ID share code 35.
    std::string s4095(4095, 'g'), s61(61, 'a'), s59(59, 'q'), s63(63, 'h'), s511(511, 'j'), s512(512, 'u'),
        s40(40, 'c'), s41(41, 'r');
    struct {
        std::function<void(jobSelection &)> set;
        int err;
    } cases[] = {
        {[&](jobSelection &j) { j.jobGroupName = s4095.data(); }, 35},
        {[&](jobSelection &j) { j.projectName = s4095.data(); }, 35},
        {[&](jobSelection &j) { j.licenseProjectName = s4095.data(); }, 35},
        {[&](jobSelection &j) { j.serviceClassName = s4095.data(); }, 35},
        {[&](jobSelection &j) { j.jobDescription = s4095.data(); }, 410},
        {[&](jobSelection &j) { j.appName = s61.data(); }, 255},
        {[&](jobSelection &j) { j.queueName = s59.data(); }, 18},
        {[&](jobSelection &j) { j.hostName = s63.data(); }, 23},
        {[&](jobSelection &j) { j.jobName = s511.data(); }, 42},
        {[&](jobSelection &j) { j.userName = s512.data(); }, 16},
        {[&](jobSelection &j) { j.jobId = -1; }, 35},
        {[&](jobSelection &j) { j.clusterName = s40.data(); }, 83},
        {[&](jobSelection &j) { j.rsvId = s41.data(); }, 322},
    };
    QueryEnv env;
    // The hub listens without any script, so a request that slipped through would show up in the
    // connection count checked at the end.
    env.query.start();
    int n = 0;
    for (auto &c : cases) {
        struct jobSelection sel;
        memset(&sel, 0, sizeof sel);
        c.set(sel);
        // Several rows in a row expect 35, so a code left over from the row before would hide a
        // check that set none.
        tvqerrno = 0;
        EXPECT_EQ(tvq_openjobinfo_req(&sel), nullptr) << n;
        EXPECT_EQ(tvqerrno, c.err) << n;
        n++;
    }
    env.query.stop();
    EXPECT_EQ(env.query.connections(), 0u);
}

TEST(JobQueryOpen, HostSelectionNamingAClusterGoesToThatClusterWithNoHosts) {
    QueryEnv env;
    clusters = {"far"};
    Head head(0);
    /* Another cluster is reached on its main port. */
    env.main.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.main.start();
    // Started without a script so that a query wrongly sent to the query port is counted, not
    // refused by a closed port.
    env.query.start();
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    // The cluster name need not come first. The host in front of it is dropped too, and the
    // request arrives with an empty host list.
    sel.hostName = const_cast<char *>("hostA far");
    ASSERT_NE(tvq_openjobinfo_req(&sel), nullptr) << tvq_sysmsg();
    tvq_closejobinfo();
    env.main.stop();
    env.query.stop();
    EXPECT_EQ(env.query.connections(), 0u);
    SentReq s = sentRequest(env.main);
    ASSERT_TRUE(s.ok);
    EXPECT_STREQ(s.req.host, "");
    release(s);
    clusters.clear();
}

TEST(JobQueryOpen, ANameThatDoesNotResolveMayBeLongOnlyWhenTheLookupAnswers) {
    QueryEnv env;
    // fakeHostInfo now answers 0, as if the load information daemon were not there.
    hostInfoAnswers = false;
    std::string longName(63, 'x');
    // The resolver does know the name, so the refusal below comes from the lookup being skipped
    // and not from an unknown host.
    fakeResolverAdd(longName, {longName + ".example", {"127.0.0.3"}});
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.hostName = const_cast<char *>(longName.c_str());
    env.query.start();
    EXPECT_EQ(tvq_openjobinfo_req(&sel), nullptr);
    EXPECT_EQ(tvqerrno, 23) << "without the load information daemon the name stays unresolved";
    env.query.stop();
    // The flag is shared, and later tests expect lookups to answer.
    hostInfoAnswers = true;
}

TEST(JobQueryOpen, ReplyCodesAndHeadFlags) {
    QueryEnv env;
    Head head(3);
    // Three connections, used in this order by the three opens below: a refusal code without a
    // body, a head of three jobs with both low flag bits set, and eight bytes that do not decode
    // as a head.
    env.query.serve(queryScript({packet("", 0, 35, 1)}));
    env.query.serve(queryScript({packet(head.bytes(35), 0x3, 35)}));
    env.query.serve(queryScript({packet(std::string(8, '\xff'), 0, 35)}));
    env.query.start();

    EXPECT_EQ(tvq_openjobinfo(0, nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(tvqerrno, 1) << "no matching job";
    // A failed open must not leave the channel set, as a later read or close would act on it.
    EXPECT_EQ(jobQueryChan_, -1);

    // This form returns the number of jobs in the head, so 0 would be a success and -1 is the
    // failure.
    EXPECT_EQ(tvq_openjobinfo(0, nullptr, nullptr, nullptr, nullptr, 0), 3);
    // The two low flag bits of the head end up in these two globals.
    EXPECT_EQ(g_hub_support_3Thost, 1);
    EXPECT_EQ(trackEligiblePendInfo, 1);
    EXPECT_GE(jobQueryChan_, 0) << "the connection stays open for the reads";
    EXPECT_EQ(tvq_closejobinfo(), 0);
    EXPECT_EQ(jobQueryChan_, -1);

    EXPECT_EQ(tvq_openjobinfo_req(nullptr), nullptr);
    // The reply code was 0, so this error comes from decoding the body.
    EXPECT_EQ(tvqerrno, 61);
    EXPECT_EQ(jobQueryChan_, -1);
    env.query.stop();
}

TEST(JobQueryOpen, HeadTablesForTheReasonRenderer) {
    QueryEnv env;
    Head head(0);
    // Keys are repeated on both levels: string ID 5 occurs twice within a table, and table ID 9
    // comes again with no strings. The first one has to win both times.
    struct strRefEntry strs[] = {{5, const_cast<char *>("five")}, {5, const_cast<char *>("again")}};
    StrRefTable tabs[] = {{9, 2, strs}, {9, 0, nullptr}};
    // One message that lists two codes has to be found under each of them.
    int codes[] = {100, 101};
    ReasonMsgConf msgs[] = {{2, codes, const_cast<char *>("custom")}};
    ResourceMsgConf rsrc[] = {{const_cast<char *>("mem"), nullptr, const_cast<char *>("no mem")}};
    head.h.numStrTabs = 2;
    head.h.strTabs = tabs;
    head.h.numReasonMsgs = 1;
    head.h.reasonMsgs = msgs;
    head.h.numResourceMsgs = 1;
    head.h.resourceMsgs = rsrc;
    env.query.serve(queryScript({packet(head.bytes(35), 0, 35)}));
    env.query.start();
    ASSERT_NE(tvq_openjobinfo_req(nullptr), nullptr) << tvq_sysmsg();
    // The tables are keyed by the number written as decimal text, and the data of an outer entry
    // is itself a table.
    hEnt *t = h_getEnt_(&strRefTab, "9");
    ASSERT_NE(t, nullptr);
    hTab *inner = reinterpret_cast<hTab *>(t->hData);
    hEnt *s = h_getEnt_(inner, "5");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(s->hData), "five") << "the first of a repeated string ID stays";
    // Had the second table 9 replaced the first, this count would be 0; had the repeated string
    // been added, it would be 2.
    EXPECT_EQ(inner->numEnts, 1) << "the repeated table ID is skipped";
    for (const char *code : {"100", "101"}) {
        hEnt *m = h_getEnt_(&reasonMsgTab, code);
        ASSERT_NE(m, nullptr) << code;
        EXPECT_STREQ(reinterpret_cast<char *>(m->hData), "custom");
    }
    hEnt *r = h_getEnt_(&rsrcMsgTab, "mem");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(r->hData), "no mem");
    tvq_closejobinfo();
    env.query.stop();

    /* Released, the string tables are empty; releasing again is harmless. */
    freeStrRefTab(&strRefTab);
    // A released table has no slots, and both a lookup in it and a second release have to cope
    // with that.
    EXPECT_EQ(strRefTab.slotPtr, nullptr);
    EXPECT_EQ(h_getEnt_(&strRefTab, "9"), nullptr);
    freeStrRefTab(&strRefTab);
    freeStrRefTab(nullptr);
}

/* ---- Reading records ---- */

/* The streams of one test, one connection each, queued before the
 * stand-in starts; next() opens the following one. */
struct Streams {
    // Declared first and so destroyed last, which leaves the hub alive while the destructor closes
    // the query and stops it.
    QueryEnv env;
    bool started = false;
    struct jobInfoHeadExt *he = nullptr;
    void add(const std::vector<std::string> &packets) { env.query.serve(queryScript(packets)); }
    bool next(int options = 0) {
        // The start waits for the first next(), so add() has to be called for all streams before
        // that.
        if (!started) env.query.start();
        started = true;
        // The open query is kept in globals such as jobQueryChan_, so the former one is closed
        // before the next open. On the first call there is nothing to close.
        tvq_closejobinfo();
        he = tvq_openjobinfo_a_ext(0, nullptr, nullptr, nullptr, nullptr, options);
        EXPECT_NE(he, nullptr) << tvqerrno << " " << tvq_sysmsg();
        return he != nullptr;
    }
    ~Streams() {
        // Covers tests that leave early with a query still open; it is closed before the hub
        // stops.
        tvq_closejobinfo();
        if (started) env.query.stop();
    }
};

// The rows climb through the versions and one field after another changes from its default to the
// value set in Rec: the idle factor and exception mask by 22, the exit information by 33, the
// detail text by 35.
TEST(JobQueryRead, VersionDefaultsAndTheEndOfTheRecords) {
    struct {
        int version;
        float idle;
        int except, exitInfo;
        const char *auxText1;
    } cases[] = {{12, -1.0f, -1, -1, "-"},
                 {22, 2.5f, 4, -1, "-"},
                 {33, 2.5f, 4, 7, "-"},
                 {35, 2.5f, 4, 7, "aps-detail"}};
    Streams st;
    for (auto &c : cases) {
        Head head(2);
        Rec a(1), b(2);
        // The flags 1 and 0 are what the reads return through more: one record still to come, then
        // none.
        st.add({packet(head.bytes(c.version), 0, c.version), packet(a.bytes(c.version), 1, c.version),
                packet(b.bytes(c.version), 0, c.version)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(st.next());
        // Starts at -1, so a value that the read did not store cannot pass for 1 or 0.
        int more = -1;
        struct jobInfoEnt *e = tvq_readjobinfo(&more);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        EXPECT_EQ(more, 1);
        EXPECT_EQ(e->jobId, 1);
        EXPECT_STREQ(e->user, "alice");
        EXPECT_FLOAT_EQ(e->idleFactor, c.idle);
        EXPECT_EQ(e->exceptMask, c.except);
        EXPECT_EQ(e->exitInfo, c.exitInfo);
        EXPECT_STREQ(e->auxText1, c.auxText1);
        EXPECT_EQ(e->pendReasonInfo, nullptr);
        EXPECT_EQ(e->spareText2, nullptr);
        e = tvq_readjobinfo(&more);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        EXPECT_EQ(more, 0);
        EXPECT_EQ(e->jobId, 2);
        // No packet is left for this third read. It has to report 47, the end of the records, and
        // drop the connection by itself without a call to close.
        EXPECT_EQ(tvq_readjobinfo(&more), nullptr);
        EXPECT_EQ(tvqerrno, 47);
        EXPECT_EQ(jobQueryChan_, -1);
    }
}

TEST(JobQueryRead, AStreamThatEndsBeforeItsLastRecordIsAFailedRead) {
    Streams st;
    Head head(2);
    Rec a(1);
    // The record's flag promises one more, but the script ends there. The second read has to fail
    // with something other than 47, so that a caller does not take a cut stream for a complete
    // list.
    st.add({packet(head.bytes(35), 0, 35), packet(a.bytes(35), 1, 35)});
    ASSERT_TRUE(st.next());
    ASSERT_NE(tvq_readjobinfo(nullptr), nullptr);
    EXPECT_EQ(tvq_readjobinfo(nullptr), nullptr);
    EXPECT_NE(tvqerrno, 47);
    EXPECT_EQ(jobQueryChan_, -1);
}

TEST(JobQueryRead, ABadRecordIsACodecError) {
    Streams st;
    Head head(1);
    // The header is well formed and its length matches, so the packet itself arrives whole and the
    // error comes from decoding the record.
    st.add({packet(head.bytes(35), 0, 35), packet(std::string(12, '\x7f'), 0, 35)});
    ASSERT_TRUE(st.next());
    EXPECT_EQ(tvq_readjobinfo(nullptr), nullptr);
    EXPECT_EQ(tvqerrno, 61);
    EXPECT_EQ(jobQueryChan_, -1);
}

TEST(JobQueryRead, ArrayElementsShareTheirFirstJobsReasons) {
    Streams st;
    Head head(3);
    int codes[] = {11, 12, 13};
    struct reasonRefEntry ref = {nullptr, 0, -1, 0, 11};
    struct pendingReasonInfo info = {1, &ref, 1, 2, 3, 4, nullptr};
    // Two elements of one array: the index is in the upper 32 bits and the job number 10 in the
    // lower, so the IDs differ while the job is the same.
    int64_t first = ((int64_t)1 << 32) | 10, second = ((int64_t)2 << 32) | 10;
    Rec a(first), b(second), none(20);
    a.r.numReasons = 3;
    a.r.reasonTb = codes;
    a.r.numPendingReasonInfo = 1;
    a.r.pendingReasonInfo = &info;
    // This record announces three reasons but brings no codes, just the ID of the element that
    // did. The reader has to find them among what it kept from the first record.
    b.r.numReasons = 3;
    b.r.firstJobId = first;
    // The element with the reasons has to come first, since the second one refers back to it. Job
    // 20 comes last to show that kept reasons do not leak into a job that has none.
    st.add({packet(head.bytes(34), 0, 34), packet(a.bytes(34), 2, 34), packet(b.bytes(34), 1, 34),
            packet(none.bytes(34), 0, 34)});
    ASSERT_TRUE(st.next());
    struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr) << tvq_sysmsg();
    // Held across the next read on purpose: the equal pointers below show that both records refer
    // to one array, so a caller must not free it through a record.
    int *codesA = e->pendReasonCodes;
    struct pendingReasonInfo *infoA = e->pendReasonInfo;
    ASSERT_EQ(e->numPendReasons, 3);
    EXPECT_EQ(codesA[2], 13);
    ASSERT_NE(infoA, nullptr);
    EXPECT_EQ(infoA->refEntries[0].reasonId, 11);
    e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr) << tvq_sysmsg();
    EXPECT_EQ(e->jobId, second);
    EXPECT_EQ(e->pendReasonCodes, codesA) << "one code array";
    EXPECT_EQ(e->pendReasonInfo, infoA) << "one reason record";
    EXPECT_EQ(e->numPendReasons, 3);
    e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->numPendReasons, 0);
    EXPECT_EQ(e->pendReasonCodes, nullptr);
    EXPECT_EQ(e->pendReasonInfo, nullptr);
}

TEST(JobQueryRead, GroupRecordsAndCounters) {
    /* A job record carries all 14 counters from version 19, 8 before; a
     * group record carries its names and the first 8. */
    struct {
        int version, jType, counters;
    } cases[] = {{18, 1, 8}, {19, 1, 14}, {19, JOBINFO_KIND_JGRP, 8}};
    Streams st;
    for (auto &c : cases) {
        Head head(1);
        Rec g(5);
        g.r.jType = c.jType;
        g.bill.queue = const_cast<char *>("normal");
        g.bill.jobName = const_cast<char *>("jn");
        g.r.ver5Text1 = const_cast<char *>("/");
        g.r.ver5Text2 = const_cast<char *>("/proj");
        // Each counter holds its position plus one, so a shifted or missing counter is visible.
        for (int i = 0; i < JOBINFO_NGRPCOUNTERS; i++)
            g.r.counter[i] = i + 1;
        st.add({packet(head.bytes(c.version), 0, c.version), packet(g.bytes(c.version), 0, c.version)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " kind " + std::to_string(c.jType));
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        EXPECT_EQ(e->recordKind, c.jType);
        EXPECT_STREQ(e->parentGroup, "/");
        EXPECT_STREQ(e->groupName, "/proj");
        // At version 18 counter 7 reads 8 and counter 8 reads 0, since just eight were sent. The
        // rest has to be cleared, or values from an earlier record would show.
        for (int i = 0; i < JOBINFO_NGRPCOUNTERS; i++)
            EXPECT_EQ(e->groupCounters[i], i < c.counters ? i + 1 : 0) << i;
        EXPECT_STREQ(e->submit.jobName, "jn");
        // The group record's bill has a queue as well, but it does not travel. The stream before
        // left normal in this field, which must not survive.
        if (c.jType == JOBINFO_KIND_JGRP)
            EXPECT_EQ(e->submit.queue, nullptr) << "nothing left of the job read before";
        else
            EXPECT_STREQ(e->submit.queue, "normal");
    }
}

TEST(JobQueryRead, ForcedRunMarkerIsSplitOut) {
    struct {
        const char *info;
        int version;
        // The marker goes with its brackets and the text around it is joined unchanged, which is
        // why two blanks stay between before and after. Null stands for a version that carries no
        // such text.
        const char *left;
        // A marker without a time leaves 0, and the user is still taken from it.
        int64_t when;
        const char *user;
    } cases[] = {
        {"before DADERAR[time=1700000000:user=adm] after", 35, "before  after", 1700000000, "adm"},
        {"DADERAR[user=ops]", 35, "", 0, "ops"},
        {"plain", 35, "plain", 0, nullptr},
        {"JFORCEJOB[time=5:user=x] tail", 35, " tail", 5, "x"},
        {"a JFORCEJOB[user=y]", 35, "a ", 0, "y"},
        {"JFORCEJOB[time=5:user=x]", 12, nullptr, 0, nullptr},
        /* another bracketed word is the job's own text */
        {"OTHER[time=5:user=x]", 35, "OTHER[time=5:user=x]", 0, nullptr},
        {"DADERAR[time=5:user=x]", 12, nullptr, 0, nullptr}, /* no such text before version 13 */
    };
    Streams st;
    for (auto &c : cases) {
        Head head(1);
        Rec a(1);
        a.r.additionalInfo = const_cast<char *>(c.info);
        st.add({packet(head.bytes(c.version), 0, c.version), packet(a.bytes(c.version), 0, c.version)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(c.info);
        // Each case has a stream of its own, so a user found in one record could show up in the
        // next if the reader did not reset it.
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        if (c.left)
            EXPECT_STREQ(e->additionalInfo, c.left);
        else
            EXPECT_TRUE(e->additionalInfo == nullptr || strstr(e->additionalInfo, "DADERAR") == nullptr ||
                        strstr(e->additionalInfo, "JFORCEJOB") == nullptr);
        EXPECT_EQ(e->jforceTime, c.when);
        if (c.user)
            EXPECT_STREQ(e->jforceUser, c.user);
        else
            EXPECT_EQ(e->jforceUser, nullptr);
    }
}

/* The record's network requirement as text, from the version that
 * carries it and only when the job asked for one. */
TEST(JobQueryRead, NetworkRequirementIsWrittenBackAsText) {
    struct {
        int version;
        int options4;
        const char *text;
    } cases[] = {
        {35, SUB4_NETWORK, "type=sn_all:protocol=mpi(2),abc:mode=US:usage=dedicated:instance=2"},
        {35, 0, ""},
        {26, SUB4_NETWORK, ""},
    };
    // The list contains a comma and brackets of its own, which have to come back unchanged inside
    // the text made from it.
    char protocols[] = "mpi(2),abc";
    Streams st;
    for (auto &c : cases) {
        Head head(1);
        Rec a(1);
        a.bill.options4 = c.options4;
        // Filled in for all three cases, so an empty text is due to the option bit in the second
        // and to version 26 in the third, not to missing data.
        a.bill.network = {3, 2, 3, protocols};
        st.add({packet(head.bytes(c.version), 0, c.version), packet(a.bytes(c.version), 0, c.version)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        // Without a requirement the text is empty, not null, so callers can print it as it is.
        ASSERT_NE(e->submit.networkReq, nullptr);
        EXPECT_STREQ(e->submit.networkReq, c.text);
        /* The record keeps its text when the writer is used again. */
        struct networkReq other = {7, 1, 1, protocols};
        // Formats another requirement between the two checks. If the record merely pointed at the
        // writer's result, its text could change here.
        getNetworkReqAsString(&other);
        EXPECT_STREQ(e->submit.networkReq, c.text);
    }
}

/* A job's GPU allocation arrives from the version that carries it (34
 * only with its feature bit), each GPU entry counting the tasks that hold
 * it before the record is handed out. */
TEST(JobQueryRead, GpuAllocationIsPreparedForItsHolders) {
    // At version 34 the values 0x7 and 0x3 differ in bit 0x4, which decides there. Version 35
    // needs no bit, and at 33 the bits do not help.
    struct {
        int version;
        int16_t reserved0;
        bool present;
    } cases[] = {{35, 0, true}, {34, 0x7, true}, {34, 0x3, false}, {33, 0x7, false}};
    struct gpuData g0 = {}, g1 = {};
    g0.id = 0;
    g1.id = 1;
    // GPU 1 is listed by both tasks through the same entry, so its count has to become 2 and that
    // of GPU 0, held by the first task alone, 1.
    struct gpuData *t0[] = {&g0, &g1}, *t1[] = {&g1};
    struct gpuTaskData tasks[2] = {};
    tasks[0] = {0, 2, t0, 0, nullptr};
    tasks[1] = {1, 1, t1, 0, nullptr};
    struct gpuJobHostData host = {};
    host.hostname = const_cast<char *>("hostA");
    host.num_task = 2;
    host.tdata = tasks;
    struct gpuJobData alloc = {1, &host};
    Streams st;
    for (auto &c : cases) {
        Head head(1);
        Rec a(1);
        a.r.ext.gpuAlloc = &alloc;
        // The bits go into both the encoding and the packet header. The reader decides by the
        // header, so a difference would make it misread the record.
        st.add({packet(head.bytes(c.version), 0, c.version),
                packet(a.bytes(c.version, c.reserved0), 0, c.version, 0, c.reserved0)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " bits " + std::to_string(c.reserved0));
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        if (!c.present) {
            EXPECT_EQ(e->ext.gpuAlloc, nullptr);
            continue;
        }
        ASSERT_NE(e->ext.gpuAlloc, nullptr);
        ASSERT_EQ(e->ext.gpuAlloc->num_hosts, 1);
        const struct gpuJobHostData *h = &e->ext.gpuAlloc->hData[0];
        ASSERT_EQ(h->num_task, 2);
        /* The sender's counts were 0.  GPU 1 stays one entry held by both
         * tasks. */
        EXPECT_EQ(h->tdata[0].gdata[0]->ref, 1);
        // Compares pointers, not IDs: two separate copies of GPU 1 would each count a single
        // holder.
        ASSERT_EQ(h->tdata[0].gdata[1], h->tdata[1].gdata[0]);
        EXPECT_EQ(h->tdata[1].gdata[0]->ref, 2);
    }
}

TEST(JobQueryRead, ResourceRequirementDashTakesTheLastTextOfItsApplication) {
    Streams st;
    Head head(3);
    Rec a(1), b(2), c(3);
    char app[] = "app1", other[] = "app2";
    a.bill.app = app;
    // The first record brings both texts in full and has to be read first. The second sends
    // dashes, which the reader replaces by the texts last seen for the same application and the
    // same queue.
    a.r.ver26Text1 = const_cast<char *>("rusage[mem=10]");
    a.r.ver26Text2 = const_cast<char *>("select[q]");
    b.bill.app = app;
    b.r.ver26Text1 = const_cast<char *>("-");
    b.r.ver26Text2 = const_cast<char *>("-");
    // Another application, for which nothing was stored, so its dash has to stay and must not pick
    // up the text of app1.
    c.bill.app = other;
    c.r.ver26Text1 = const_cast<char *>("-");
    st.add({packet(head.bytes(35), 0, 35), packet(a.bytes(35), 2, 35), packet(b.bytes(35), 1, 35),
            packet(c.bytes(35), 0, 35)});
    ASSERT_TRUE(st.next());
    ASSERT_NE(tvq_readjobinfo(nullptr), nullptr);
    struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->appResReq, "rusage[mem=10]");
    EXPECT_STREQ(e->queueResReq, "select[q]") << "same (empty) queue name";
    e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->appResReq, "-") << "nothing stored for that application";
}

// Version 4 limits without a configured unit are divided by 1024, so 2048 becomes 2. With a unit
// set, or from version 5 on, the number stands as sent.
TEST(JobQueryRead, OldPeersLimitsAreConvertedToKilobytes) {
    struct {
        int version;
        TAV_UNIT unit;
        int want;
    } cases[] = {
        {4, UNIT_UNCHECKED, 2}, {4, UNIT_UNDEFINED, 2}, {4, UNIT_MB, 2048}, {5, UNIT_UNCHECKED, 2048}};
    Streams st;
    for (auto &c : cases) {
        Head head(1);
        Rec a(1);
        a.bill.rLimits[TVQ_RLIMIT_DATA] = 2048;
        a.bill.rLimits64[TVQ_RLIMIT_DATA] = 2048;
        st.add({packet(head.bytes(c.version), 0, c.version), packet(a.bytes(c.version), 0, c.version)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(c.version);
        // The unit is a global that the reader consults, so it is set before the stream is opened.
        unifiedUnit = c.unit;
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        EXPECT_EQ(e->submit.rLimits[TVQ_RLIMIT_DATA], c.want);
        // An unset limit skips the conversion. Divided by 1024 in integers, -1 would become 0 and
        // turn no limit into a limit of nothing.
        EXPECT_EQ(e->submit.rLimits[TVQ_RLIMIT_CPU], -1);
    }
}

TEST(JobQueryRead, SubmissionClusterOnlyWhenAsked) {
    struct {
        const char *value;
        bool kept;
    } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {nullptr, false}};
    Streams st;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        Head head(1);
        Rec a(1);
        // The name is in each of the records, so whether it reaches the caller depends on the
        // parameter alone.
        a.r.ver29Text = const_cast<char *>("subcl");
        st.add({packet(head.bytes(35), 0, 35), packet(a.bytes(35), 0, 35)});
    }
    for (auto &c : cases) {
        setParam(TVQP_TAV_INCLUDE_CLUSTERNAME, c.value);
        ASSERT_TRUE(st.next());
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        ASSERT_NE(e, nullptr);
        if (c.kept)
            EXPECT_STREQ(e->subClusterName, "subcl");
        else
            EXPECT_EQ(e->subClusterName, nullptr);
    }
}

TEST(JobQueryRead, NegativeCpuTimesReadAsZero) {
    Streams st;
    Head head(1);
    Rec a(1);
    // One negative time beside two good values: it has to become 0 without touching the others.
    a.r.runRusage.utime = -5;
    a.r.runRusage.stime = 9;
    a.r.runRusage.mem = 77;
    st.add({packet(head.bytes(35), 0, 35), packet(a.bytes(35), 0, 35)});
    ASSERT_TRUE(st.next());
    struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->runUsage.utime, 0);
    EXPECT_EQ(e->runUsage.stime, 9);
    EXPECT_EQ(e->runUsage.mem, 77);
}

/* ---- Host condensing ---- */

struct Groups {
    std::vector<struct groupInfoEnt> ents;
    struct groupInfoReply reply;
    // The default 0x2 is the condense bit. One case passes 0x1 in its place to get a group that
    // must be ignored.
    Groups(std::initializer_list<std::pair<const char *, const char *>> groups, int options = 0x2) {
        for (auto &g : groups) {
            struct groupInfoEnt e;
            memset(&e, 0, sizeof e);
            e.groupName = const_cast<char *>(g.first);
            e.groupMember = const_cast<char *>(g.second);
            e.groupAdmin = const_cast<char *>("");
            e.options = options;
            ents.push_back(e);
        }
        memset(&reply, 0, sizeof reply);
        reply.numGroups = (int)ents.size();
        // Points into ents, so it is set after the last push_back, and the object has to stay
        // where it was built.
        reply.groups = ents.data();
    }
};

TEST(JobQueryRead, HostNamesCondenseIntoTheirGroups) {
    struct {
        const char *what;
        Groups groups;
        std::vector<std::string> in, out;
    } cases[] = {
        {"members, first group wins",
         Groups{{"g1", "hostA hostB"}, {"g2", "hostB"}},
         {"hostA", "hostB", "hostC"},
         {"g1", "g1", "hostC"}},
        {"all takes local names, allremote the others",
         Groups{{"gall", "all"}},
         {"hostA", "h@c2"},
         {"gall", "h@c2"}},
        {"allremote", Groups{{"grem", "allremote"}}, {"hostA", "h@c2"}, {"hostA", "grem"}},
        {"groups without the condense bit stay apart", Groups({{"g1", "hostA"}}, 0x1), {"hostA"}, {"hostA"}},
        {"an empty or dash member list condenses nothing",
         Groups{{"g1", "-"}, {"g2", ""}},
         {"hostA"},
         {"hostA"}},
    };
    Streams st;
    for (auto &c : cases) {
        Rec a(1);
        // Names are replaced one for one and not merged: hostA, hostB and hostC give g1, g1 and
        // hostC. hostB is also in g2, but g1 comes first.
        a.hosts(c.in);
        st.add({packet(headWithGroups(1, &c.groups.reply, 35), 0, 35), packet(a.bytes(35), 0, 35)});
    }
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The option is needed here, since without it the head would be decoded as one that has no
        // groups.
        ASSERT_TRUE(st.next(JOBSEL_HOST_GROUPS));
        ASSERT_NE(st.he->groups, nullptr);
        // This form takes the head of the open query and finds the groups in it.
        struct jobInfoEnt *e = tvq_readjobinfo_cond(nullptr, st.he);
        ASSERT_NE(e, nullptr) << tvq_sysmsg();
        ASSERT_EQ(e->numExHosts, (int)c.out.size());
        for (size_t i = 0; i < c.out.size(); i++)
            EXPECT_STREQ(e->exHosts[i], c.out[i].c_str()) << i;
    }
}

TEST(JobQueryRead, NoCondensingWithoutTheHead) {
    Streams st;
    Groups g{{"g1", "hostA"}};
    Rec a(1);
    a.hosts({"hostA"});
    st.add({packet(headWithGroups(1, &g.reply, 35), 0, 35), packet(a.bytes(35), 0, 35)});
    ASSERT_TRUE(st.next(JOBSEL_HOST_GROUPS));
    // The groups arrived with this head too, but the plain read is not given it, so the names stay
    // as sent.
    struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->exHosts[0], "hostA");
}

/* ---- The keys in the configuration file ---- */

TEST(JobQueryConfig, TheTwoKeysReadFromTavConf) {
    QueryEnv env;
    TempDir dir, etc;
    // A heap copy, so the global does not point into a string that ends with this test.
    tqEtcDir_ = strdup(etc.path.c_str());
    StandinVuk vuk;
    VukReply named;
    named.body = xdrString("mine");
    vuk.on(VUK_GET_CLUSNAME, named);
    vuk.start();
    // Both environment settings and the file have to be in place before tvq_init, which reads
    // them.
    EnvGuard vukPort("TAV_VUK_PORT", std::to_string(vuk.port()).c_str());
    // The two keys under test are written once as Y and once as y. The query port has to be in the
    // file as well, since the hub's port is chosen at run time.
    dir.write("tav.conf", "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path +
                              "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + dir.path + "/share\n" +
                              "TAV_AUTH_QUERY_COMMANDS=Y\nTAV_INCLUDE_CLUSTERNAME=y\n" +
                              "TVQ_QUERY_PORT=" + std::to_string(env.query.port()) + "\n");
    EnvGuard envDir("TAV_ENVDIR", dir.path.c_str());
    ASSERT_EQ(tvq_init("jlist"), 0) << tvq_sysmsg();
    // Installed after the initialisation, so the open below gets its authentication from the fake
    // and records the server name.
    tvqGetAuth_ = fakeGetAuth;
    authServers.clear();

    Head head(1);
    Rec a(1);
    a.r.ver29Text = const_cast<char *>("subcl");
    env.query.serve(queryScript({packet(head.bytes(35), 0, 35), packet(a.bytes(35), 0, 35)}));
    env.query.start();
    ASSERT_NE(tvq_openjobinfo_req(nullptr), nullptr) << tvq_sysmsg();
    struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
    ASSERT_NE(e, nullptr) << tvq_sysmsg();
    EXPECT_STREQ(e->subClusterName, "subcl");
    EXPECT_EQ(authServers, std::vector<std::string>{"jhubd@mine"});
    tvq_closejobinfo();
    env.query.stop();
    vuk.stop();
}

/* ---- Request size ---- */

TEST(JobInfoReqSize, HoldsTheEncodedRequest) {
    std::vector<std::string> store;
    // XDR pads strings to a multiple of four after a four-byte length: 5 characters take 4 + 8 =
    // 12 bytes. The short lengths cover each remainder, and 4094 is one below the length that the
    // open refuses for the group texts.
    for (size_t len : {0, 1, 2, 3, 4, 5, 7, 8, 63, 4094})
        store.push_back(std::string(len, 'x'));
    // Starts once store is complete, because the request below points into its strings and a
    // growing vector could move them.
    for (const std::string &t : store) {
        for (int pairs : {0, 1, 5}) {
            SCOPED_TRACE(std::to_string(t.size()) + " " + std::to_string(pairs));
            struct jobInfoReq req;
            memset(&req, 0, sizeof req);
            char *s = const_cast<char *>(t.c_str());
            req.userName = req.jobName = req.queue = req.host = req.app = req.jobDescription = s;
            req.jobGroup = req.projectName = req.licenseProject = req.sla = req.clusterName = req.rsvId = s;
            submit_ext *ext = nullptr;
            // With no pairs the list stays null, which the size function has to accept too.
            for (int i = 0; i < pairs; i++)
                ASSERT_EQ(add_pair2submit_ext(&ext, 1003 + i, t.c_str()), 0);
            req.submitExt = ext;
            std::string wire =
                encodeWith([&](XDR *x, TAVHeader *h) { return xdr_jobInfoReq(x, &req, h); }, 35);
            // The size is an upper bound, not an exact length. Too large costs a little memory,
            // while too small would make the encoding of a valid request fail.
            EXPECT_GE(xdrJobInfoReqSize(&req), (int)wire.size());
            // Releases just the list of pairs; the other texts of the request belong to store and
            // are used again in the next round.
            freeSubmitExt(&ext);
        }
    }
}

} // namespace
