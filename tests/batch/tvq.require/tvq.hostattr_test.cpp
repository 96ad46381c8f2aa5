#include "batch/tvq.require/tvq.hostattr.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

constexpr int kOpAttrReq = 233;
constexpr int kOpAttrInfo = 234;

char **heapList(std::vector<const char *> words) {
    char **v = (char **)calloc(words.size() + 1, sizeof(char *));
    for (size_t i = 0; i < words.size(); i++)
        v[i] = strdup(words[i]);
    return v;
}

std::vector<std::string> listOf(char **v, int n) {
    std::vector<std::string> out;
    for (int i = 0; v && i < n; i++)
        out.push_back(v[i]);
    return out;
}

/* A request the test owns; freed with the record's own free function. */
struct Req {
    struct _attrInfoReq r;
    Req(int action, std::vector<const char *> hosts, std::vector<const char *> attrs,
        const char *user = nullptr, const char *desc = nullptr) {
        r.action = action;
        r.hostNum = (int)hosts.size();
        r.hosts = hosts.empty() ? nullptr : heapList(hosts);
        r.attrNum = (int)attrs.size();
        r.attrs = attrs.empty() ? nullptr : heapList(attrs);
        r.user = user ? strdup(user) : nullptr;
        r.desc = desc ? strdup(desc) : nullptr;
    }
    ~Req() { freeAttrInfoReqFields(&r); }
};

std::string errReply(const char *attr, const char *host) {
    struct _attrErrReply r = {(char *)attr, (char *)host};
    return encodeHubBody(xdr_attrErrReply, &r);
}

struct Sent {
    int opCode;
    int action;
    std::vector<std::string> hosts, attrs;
    std::string desc;
};

struct HostAttr : ::testing::Test {
    StandinJhubd hub;
    HubClient client{hub};
    std::mutex mu;
    std::vector<Sent> sent;
    int16_t code = 0;
    std::string body;
    char *err = nullptr;
    void SetUp() override {
        for (int op : {kOpAttrReq, kOpAttrInfo})
            hub.on(op, [this](HubContext &ctx, const HubRequest &req) { serve(ctx, req); });
        hub.start();
    }
    void TearDown() override {
        hub.stop();
        free(err);
    }
    void serve(HubContext &ctx, const HubRequest &req) {
        Sent s{req.hdr.opCode, -1, {}, {}, {}};
        if (!decodeHubBody(req, xdr_attrInfoReq, [&s](const struct _attrInfoReq &r) {
                s.action = r.action;
                s.hosts = listOf(r.hosts, r.hostNum);
                s.attrs = listOf(r.attrs, r.attrNum);
                s.desc = r.desc ? r.desc : "";
            }))
            hub.fail("undecodable attribute request");
        {
            std::lock_guard<std::mutex> lock(mu);
            sent.push_back(s);
        }
        ctx.reply(code, body);
        ctx.closeAfter = true;
    }
    std::vector<Sent> got() {
        std::lock_guard<std::mutex> lock(mu);
        return sent;
    }
};

/* One name through a checker: its result, its text, its error number and
 * the name as the list keeps it. */
struct NameCase {
    std::string name;
    bool ok;
    std::string text;
    std::string stored = "";
};

void expectChecks(int (*checker)(char *, char *), int errnum, const std::vector<NameCase> &cases) {
    for (const auto &c : cases) {
        std::string buf = c.name;
        char text[ATTR_ERRTEXT_LEN] = "";
        tvqerrno = 0;
        EXPECT_EQ(checker(buf.data(), text), c.ok ? 0 : -1) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(tvqerrno, c.ok ? 0 : errnum) << c.name;
        if (c.ok) {
            EXPECT_EQ(buf.c_str(), c.stored.empty() ? c.name : c.stored);
        }
    }
    char text[ATTR_ERRTEXT_LEN];
    EXPECT_EQ(checker(nullptr, text), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(HostAttrNames, HostNamesAreTrimmedAndChecked) {
    expectChecks(checkHostName, 238,
                 {
                     {"node[1-4]", true, ""},
                     {"node[1,3]", true, ""},
                     {"rack-1.b2", true, ""},
                     {"  h_1  ", true, "", "h_1"},
                     {std::string(1024, 'h'), true, ""},
                     {"node[1-]", false, "<node[1-]> is not a valid host name"},
                     {"node[[1]]", false, "<node[[1]]> is not a valid host name"},
                     {"node[]", false, "<node[]> is not a valid host name"},
                     {"node[1", false, "<node[1> is not a valid host name"},
                     {"n[1][2]", false, "<n[1][2]> is not a valid host name"},
                     {"a:b", false, "<a:b> is not a valid host name"},
                     {"   ", false, "Empty host name specified"},
                     {std::string(1025, 'h'), false,
                      "host name <" + std::string(1025, 'h') + "> must be less than 1025 characters"},
                 });
}

TEST(HostAttrNames, AttributeNamesAreTrimmedAndChecked) {
    const std::string invalid =
        "> is not valid. Attributes can only contain alphanumberic characters, or one "
        "of the following special characters: = . _ -";
    expectChecks(checkAttrName, 850,
                 {
                     {"gpu=2", true, ""},
                     {"fast.net", true, ""},
                     {" gpu ", true, "", "gpu"},
                     {std::string(39, 'a'), true, ""},
                     {"2gpu", false, "Attribute name <2gpu> must begin with a letter"},
                     {"samecu", false, "Attribute name <samecu> is a reserved TAV keyword"},
                     {"a b", false, "Attribute name <a b" + invalid},
                     {"gpu#", false, "Attribute name <gpu#" + invalid},
                     {"", false, "Empty attribute name specified"},
                     {std::string(40, 'a'), false,
                      "attribute name <" + std::string(40, 'a') + "> must be less than 40 characters"},
                 });
}

TEST(HostAttrNames, ListsLoseRepeatsAndCollapseToAll) {
    struct Case {
        std::vector<const char *> in;
        int allAllowed;
        std::vector<std::string> out; /* sorted */
    } cases[] = {
        {{"hostA", "hostA", "hostB"}, 0, {"hostA", "hostB"}},
        {{"all", "hostA"}, 1, {"all"}},
        {{"all", "all"}, 1, {"all"}},
        {{"all"}, 0, {"all"}},
        {{" hostA", "hostA "}, 0, {"hostA"}},
        {{"hostB", "hostA"}, 1, {"hostA", "hostB"}},
    };
    for (const auto &c : cases) {
        char **list = heapList(c.in);
        int n = (int)c.in.size();
        char text[ATTR_ERRTEXT_LEN] = "";
        ASSERT_EQ(validateAndRefineList(&list, &n, text, checkHostName, c.allAllowed), 0) << text;
        std::vector<std::string> got = listOf(list, n);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.out) << c.in[0];
        for (int i = 0; i < n; i++)
            free(list[i]);
        free(list);
    }
    char **bad = heapList({"ok", "node[]"});
    int n = 2;
    char text[ATTR_ERRTEXT_LEN] = "";
    EXPECT_EQ(validateAndRefineList(&bad, &n, text, checkHostName, 0), -1);
    EXPECT_STREQ(text, "<node[]> is not a valid host name");
    EXPECT_EQ(n, 2);
    struct _attrInfoReq holder = {0, 0, nullptr, n, bad, nullptr, nullptr};
    freeAttrInfoReqFields(&holder);
    EXPECT_EQ(holder.hosts, nullptr);
    EXPECT_EQ(holder.hostNum, 0);
}

TEST_F(HostAttr, RequestsAreTidiedBeforeTheyAreSent) {
    Req create(ATTR_ACTION_CREATE, {"hostA", "hostA", "hostB"}, {" gpu "}, nullptr, "  fast cards ");
    ASSERT_EQ(tvq_attrReq(&create.r, &err), 0) << err << " " << tvqerrno;
    Req del(ATTR_ACTION_DELETE, {"all", "hostA"}, {"gpu"});
    ASSERT_EQ(tvq_attrReq(&del.r, &err), 0) << err;
    Req plainAll(ATTR_ACTION_CREATE, {"all"}, {"gpu"});
    ASSERT_EQ(tvq_attrReq(&plainAll.r, &err), 0) << err;
    std::vector<Sent> s = got();
    ASSERT_EQ(s.size(), 3u);
    std::sort(s[0].hosts.begin(), s[0].hosts.end());
    EXPECT_EQ(s[0].opCode, kOpAttrReq);
    EXPECT_EQ(s[0].hosts, (std::vector<std::string>{"hostA", "hostB"}));
    EXPECT_EQ(s[0].attrs, (std::vector<std::string>{"gpu"}));
    EXPECT_EQ(s[0].desc, "fast cards");
    EXPECT_EQ(s[1].action, ATTR_ACTION_DELETE);
    EXPECT_EQ(s[1].hosts, (std::vector<std::string>{"all"}));
    EXPECT_EQ(s[2].hosts, (std::vector<std::string>{"all"}));
    EXPECT_TRUE(hub.errors().empty());
}

TEST_F(HostAttr, RefusedRequestsAreNeverSent) {
    std::string longDesc(512, 'd');
    struct Case {
        int action;
        std::vector<const char *> hosts, attrs;
        const char *user, *desc;
        int errnum;
        std::string text;
    } cases[] = {
        {ATTR_ACTION_CREATE, {}, {"gpu"}, nullptr, nullptr, 35, "'-m host' must be specified for <create>"},
        {ATTR_ACTION_DELETE, {"h"}, {}, nullptr, nullptr, 35, "attribute must be specified for <delete>"},
        {ATTR_ACTION_CREATE, {"h"}, {"gpu"}, "u1", nullptr, 35, "'-u user' is not supported for <create>"},
        {ATTR_ACTION_SHOW, {}, {}, nullptr, "d", 35, "'-d description' is not supported for <show>"},
        {ATTR_ACTION_DELETE,
         {"h"},
         {"gpu"},
         nullptr,
         "d",
         35,
         "'-d description' is not supported for <delete>"},
        {3, {"h"}, {"gpu"}, nullptr, nullptr, 35, ""},
        {ATTR_ACTION_CREATE, {"all"}, {"all"}, nullptr, nullptr, 0, ""},
        {ATTR_ACTION_CREATE,
         {"h"},
         {"2x"},
         nullptr,
         nullptr,
         850,
         "Attribute name <2x> must begin with a letter"},
        {ATTR_ACTION_CREATE, {"h!"}, {"x"}, nullptr, nullptr, 238, "<h!> is not a valid host name"},
        {ATTR_ACTION_CREATE,
         {"h"},
         {"x"},
         nullptr,
         longDesc.c_str(),
         35,
         "Description must be less than 512 characters"},
    };
    for (const auto &c : cases) {
        Req r(c.action, c.hosts, c.attrs, c.user, c.desc);
        int rc = tvq_attrReq(&r.r, &err);
        if (c.errnum == 0) { /* "all" is an attribute name like any other */
            EXPECT_EQ(rc, 0) << err;
            continue;
        }
        EXPECT_EQ(rc, -1) << c.text;
        EXPECT_EQ(tvqerrno, c.errnum) << c.text;
        EXPECT_EQ(err, c.text);
    }
    EXPECT_EQ(hub.count(kOpAttrReq), 1);
    EXPECT_EQ(tvq_attrReq(nullptr, &err), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST_F(HostAttr, DaemonRefusalsNameTheAttributeAndHost) {
    const std::string names = errReply("gpu", "hostA");
    struct Case {
        int16_t code;
        int action;
        std::string body, text;
    } cases[] = {
        {853, ATTR_ACTION_CREATE, names, "The specified attribute <gpu> already exists on host <hostA>"},
        {853, ATTR_ACTION_DELETE, names,
         "No permission to delete another user's attribute <gpu> on host <hostA>"},
        {17, ATTR_ACTION_DELETE, names, "No permission to delete another user's attribute <gpu>"},
        {852, ATTR_ACTION_CREATE, names, "The specified host <hostA> is not a valid server in cluster"},
        {855, ATTR_ACTION_DELETE, names, "The specified attribute <gpu> was not found"},
        {856, ATTR_ACTION_DELETE, names, "The specified attribute <gpu> was not found on host <hostA>"},
        {856, ATTR_ACTION_DELETE, errReply("gpu", nullptr), ""},
        {851, ATTR_ACTION_CREATE, names, ""},
    };
    for (const auto &c : cases) {
        code = c.code;
        body = c.body;
        Req r(c.action, {"hostA"}, {"gpu"});
        EXPECT_EQ(tvq_attrReq(&r.r, &err), -1);
        EXPECT_EQ(tvqerrno, c.code);
        EXPECT_EQ(err, c.text) << c.code;
    }
    code = 853;
    body = std::string("\0\0\0\x7f", 4); /* a name longer than the body */
    Req r(ATTR_ACTION_CREATE, {"hostA"}, {"gpu"});
    EXPECT_EQ(tvq_attrReq(&r.r, &err), -1);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
    EXPECT_STREQ(err, "");
}

TEST_F(HostAttr, ShowDecodesTheReplyAndFreesAnEarlierOne) {
    char *hosts[] = {(char *)"hostA", (char *)"hostB"};
    struct _attrUserHostInfo uh = {(char *)"ann", (char *)"cards", 2, hosts};
    struct _attrInfo info = {(char *)"gpu", 3600, 1, &uh};
    struct _attrInfoReply rep = {1, &info};
    body = encodeHubBody(xdr_attrInfoReply, &rep);
    ASSERT_FALSE(body.empty());

    Req show(ATTR_ACTION_SHOW, {}, {});
    struct _attrInfoReply *got = (struct _attrInfoReply *)calloc(1, sizeof *got);
    ASSERT_EQ(tvq_attrInfo(&show.r, &got), 0) << tvqerrno;
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->attrNum, 1);
    EXPECT_STREQ(got->attrInfos[0].attrName, "gpu");
    EXPECT_EQ(got->attrInfos[0].ttl, 3600);
    ASSERT_EQ(got->attrInfos[0].uNum, 1);
    EXPECT_STREQ(got->attrInfos[0].uHostInfos[0].creator, "ann");
    EXPECT_EQ(listOf(got->attrInfos[0].uHostInfos[0].hosts, got->attrInfos[0].uHostInfos[0].hostNum),
              (std::vector<std::string>{"hostA", "hostB"}));
    EXPECT_EQ(this->got().back().opCode, kOpAttrInfo);

    code = 855;
    EXPECT_EQ(tvq_attrInfo(&show.r, &got), -1);
    EXPECT_EQ(tvqerrno, 855);
    EXPECT_EQ(got, nullptr);

    code = 0;
    body = body.substr(0, body.size() - 4);
    EXPECT_EQ(tvq_attrInfo(&show.r, &got), -1);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(tvq_attrInfo(&show.r, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(HostAttrFree, DaemonTablesReleaseWhatTheyOwn) {
    static char shared[] = "hostA"; /* a host name the user table does not own */
    struct attrInfoHub *hub = (struct attrInfoHub *)calloc(1, sizeof *hub);
    h_initTab_(&hub->userTab, 5);
    for (const char *user : {"ann", "bob"}) {
        struct attrUserHub *u = (struct attrUserHub *)calloc(1, sizeof *u);
        u->name = strdup(user);
        h_initTab_(&u->hostTab, 5);
        int isNew;
        h_addEnt_(&u->hostTab, shared, &isNew)->hData = (int *)shared;
        h_addEnt_(&hub->userTab, user, &isNew)->hData = (int *)u;
        hub->num++;
    }
    freeAttrInfoHub(&hub); /* the sanitizer run finds a leak or a bad free */
    EXPECT_EQ(hub, nullptr);
    EXPECT_STREQ(shared, "hostA");

    struct hostAttrInfo *hi = (struct hostAttrInfo *)calloc(1, sizeof *hi);
    hi->attr = strdup("gpu");
    hi->ttl = 5;
    freeHostAttrInfo(&hi);
    EXPECT_EQ(hi, nullptr);
}

} // namespace
