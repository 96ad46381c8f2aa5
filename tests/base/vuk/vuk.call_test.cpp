/* The request path and the cluster and master queries against a loopback
 * stand-in VUK. */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.channel.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "tests/base/vuk/vukfixture.h"

using tqtest::masterInfoBody;
using tqtest::StandinVuk;
using tqtest::VukReply;
using tqtest::xdrString;

namespace {

// Leaves replyCode at its default, which the tests use as the successful answer. The body must
// already be XDR encoded.
VukReply ok(std::string body = "") {
    VukReply r;
    r.body = std::move(body);
    return r;
}

VukReply code(int c, std::string body = "") {
    VukReply r;
    r.replyCode = c;
    r.body = std::move(body);
    return r;
}

// The slot address keeps its port in network byte order, so it is swapped here before tests
// compare it with plain numbers.
int slotPort(int slot) {
    return ntohs((uint16_t)sockaddr_getport(vukSlotAddress_(slot)));
}

} // namespace

using VukCall = tqtest::VukTest;

TEST_F(VukCall, ClusterNameIsAskedOnceWithAWellFormedRequest) {
    vuk.on(VUK_GET_CLUSNAME, ok(xdrString("cluster1")));
    startWith();
    ASSERT_STREQ(tq_getclustername(), "cluster1");
    ASSERT_STREQ(tq_getclustername(), "cluster1");
    vuk.stop();
    ASSERT_EQ(vuk.count(VUK_GET_CLUSNAME), 1);
    const tqtest::VukRequest r = vuk.requests().at(0);
    EXPECT_FALSE(r.tcp);
    EXPECT_EQ(r.version, 34);
    EXPECT_EQ(r.body, "");
    EXPECT_NE(r.flags & 0x40000000u, 0u);
    // The first reference number is derived from the process id: pid 5000 leaves 86 modulo 1638,
    // and 86 * 20 + 1 is 1721. The check holds only while nothing else in this process has drawn a
    // number before.
    EXPECT_EQ(r.refCode, (int)(getpid() % 1638) * 20 + 1);
}

TEST_F(VukCall, AFailedClusterNameIsAskedAgain) {
    // The first answer is a refusal and the second a name. A failure must not be remembered, so
    // the second call sends a new request and succeeds.
    vuk.onSequence(VUK_GET_CLUSNAME, {code(VUKE_DENIED), ok(xdrString("cluster1"))});
    startWith();
    EXPECT_EQ(tq_getclustername(), nullptr);
    EXPECT_EQ(tqerrno, TQE_VUK_DENIED);
    EXPECT_STREQ(tq_getclustername(), "cluster1");
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_GET_CLUSNAME), 2);
}

TEST_F(VukCall, MasterReplyMovesTheMasterAndTcpSlots) {
    // The address in the reply is deliberately not a loopback one. The TCP slot must still end up
    // on loopback, which shows that its address is not taken from this field, whereas its port
    // 6878 is.
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "10.0.0.1", 6878)));
    startWith();
    ASSERT_STREQ(tq_getmastername(), "vukmaster");
    EXPECT_EQ(masterknown_, 1);
    // The master slot keeps the port the daemon is asked on; only the TCP slot takes the port from
    // the reply.
    EXPECT_EQ(slotPort(MASTER), vuk.port());
    EXPECT_EQ(slotPort(TCP), 6878);
    EXPECT_TRUE(sockaddr_isaddrspecial(vukSlotAddress_(TCP), SOCKADDR_LOOPBACK));
}

TEST_F(VukCall, ALongMasterNameIsCutToTheBuffer) {
    // With its terminator this name needs 65 bytes. The caller gets the first 63 letters back, so
    // the cut leaves room for the terminator in 64 bytes.
    std::string longName(64, 'm');
    tqtest::fakeResolverAdd(longName, {longName, {"127.0.0.1"}});
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody(longName, "127.0.0.1", 6878)));
    startWith();
    const char *m = tq_getmastername();
    ASSERT_NE(m, nullptr) << tqerrno;
    EXPECT_EQ(std::string(m), longName.substr(0, 63));
}

TEST_F(VukCall, ReplyCodesBecomeLibraryErrors) {
    // A reply code without a library error of its own becomes 10000 plus the code, as 99 becomes
    // 10099. The codes paired with a TQE_ name are translated one by one.
    const struct {
        int reply, err;
    } cases[] = {
        {VUKE_NO_ELCLUST, 10020},
        {VUKE_CONF_COLLECT, 10036},
        {VUKE_GPUINFO_NOT_READY, 10049},
        {VUKE_BAD_RESREQ, TQE_BAD_EXP},
        {VUKE_MASTER_UNKNW, TQE_MASTR_UNKNW},
        {VUKE_CONF_NOTREADY, TQE_VUKCONF_NOTRDY},
        {VUKE_NO_CPUBIND_INFO, TQE_CPUBIND_INIT},
        {99, 10099},
    };
    startWith();
    for (const auto &c : cases) {
        vuk.on(VUK_PING, code(c.reply));
        // Cleared for each case, so that an error left by the case before cannot satisfy the
        // check.
        tqerrno = 0;
        EXPECT_EQ(callVuk_(VUK_PING, nullptr, nullptr, nullptr, nullptr, nullptr, VUK_OPT_LOCAL, nullptr),
                  -1);
        EXPECT_EQ(tqerrno, c.err) << "reply code " << c.reply;
    }
    // A good answer after all these failures must succeed at once: an error reply leaves nothing
    // behind that spoils the next call.
    vuk.on(VUK_PING, ok());
    EXPECT_EQ(pingVuk(nullptr), 0);
}

TEST_F(VukCall, StrayRepliesAreIgnored) {
    // Each reply is preceded by a stray one, first with a foreign reference number, then from
    // another socket. The stray bodies hold different names, so taking the wrong packet would show
    // in the result.
    VukReply foreign = ok(xdrString("cluster1"));
    foreign.stray = VukReply::ForeignRef;
    foreign.strayBody = xdrString("stale");
    VukReply other = ok(xdrString("cluster1"));
    other.stray = VukReply::OtherSocket;
    other.strayBody = xdrString("intruder");
    vuk.onSequence(VUK_GET_CLUSNAME, {foreign, other});
    startWith();
    char name[40];
    // getname_ is called directly because tq_getclustername keeps its answer, and the second
    // scripted reply would then never be asked for.
    ASSERT_EQ(getname_(VUK_GET_CLUSNAME, name, sizeof name), 0) << tqerrno;
    EXPECT_STREQ(name, "cluster1");
    // Emptied so that the second comparison cannot pass on the name left by the first call.
    name[0] = '\0';
    ASSERT_EQ(getname_(VUK_GET_CLUSNAME, name, sizeof name), 0) << tqerrno;
    EXPECT_STREQ(name, "cluster1");
}

TEST_F(VukCall, WrongMasterRedirectsOnceAndARepeatTimesOut) {
    // The first ping is answered with the data of another master and the second with success. The
    // call has to move the TCP slot to port 7000, ask again and return 0, all within one pingVuk.
    vuk.onSequence(VUK_PING, {code(VUKE_WRONG_MASTER, masterInfoBody("vukmaster", "127.0.0.1", 7000)), ok()});
    startWith();
    EXPECT_EQ(pingVuk(nullptr), 0) << tqerrno;
    EXPECT_EQ(slotPort(TCP), 7000);
    EXPECT_EQ(vuk.count(VUK_PING), 2);

    // From now on every ping is answered with a redirect. One is followed, and the next ends the
    // call with a time-out error although replies did arrive, which keeps two daemons from sending
    // a caller around forever.
    vuk.on(VUK_PING, code(VUKE_WRONG_MASTER, masterInfoBody("vukmaster2", "127.0.0.1", 7001)));
    EXPECT_EQ(pingVuk(nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
}

TEST_F(VukCall, FailedAttemptsAreRepeatedASecondApart) {
    vuk.on(VUK_PING, code(VUKE_MASTER_UNKNW));
    // Three tries have two gaps between them, hence two recorded pauses of 1000 ms and none after
    // the last try. The error left in tqerrno is that of the reply.
    startWith("TAV_VUK_API_NTRIES=3\n");
    EXPECT_EQ(pingVuk(nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_MASTR_UNKNW);
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING), 3);
    EXPECT_EQ(tqtest::vukPauses(), (std::vector<int>{1000, 1000}));
}

/* The retry count is read once per process: one value per test case. */
struct RetryCase {
    // The text placed after TAV_VUK_API_NTRIES= in the configuration, which need not be a number.
    const char *value;
    int attempts;
    // False if the value must be reported in the log as not valid.
    bool valid;
};

// GoogleTest calls this to show the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const RetryCase &c, std::ostream *os) {
    *os << '"' << c.value << '"';
}

struct VukRetryCount : tqtest::VukTest, ::testing::WithParamInterface<RetryCase> {};

TEST_P(VukRetryCount, OnlyOneToSixtyFiveThousandFiveHundredThirtyFiveIsTaken) {
    vuk.on(VUK_PING, code(VUKE_MASTER_UNKNW));
    startWith(std::string("TAV_VUK_API_NTRIES=") + GetParam().value + "\n");
    // Standard error is captured before the log is opened on it, so the complaint about the value
    // ends up in the string searched below.
    tqtest::FdCapture err(2);
    tq_openlog("vuktest", nullptr, 1, "LOG_ERR");
    EXPECT_EQ(pingVuk(nullptr), -1);
    std::string log = err.stop();
    // Checks both directions at once: the message must appear for a refused value and must be
    // absent for an accepted one.
    EXPECT_EQ(log.find(std::string("The value you set for TAV_VUK_API_NTRIES <") + GetParam().value +
                       "> is not valid. Valid values are between 1 and 65535.") != std::string::npos,
              !GetParam().valid)
        << log;
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING), GetParam().attempts);
    // One pause lies between two attempts, so a single attempt has none. The attempts field must
    // be at least 1, or the subtraction would wrap around.
    EXPECT_EQ(tqtest::vukPauses().size(), (size_t)GetParam().attempts - 1);
}

/* Any number of digits is read for its value: leading zeros do not make a
 * count invalid, and a count too large for any integer is out of range. */
INSTANTIATE_TEST_SUITE_P(Values, VukRetryCount,
                         ::testing::Values(RetryCase{"0", 1, false}, RetryCase{"65536", 1, false},
                                           RetryCase{"3x", 1, false}, RetryCase{"2", 2, true},
                                           RetryCase{"000002", 2, true},
                                           RetryCase{"00000000000000000000000003", 3, true},
                                           RetryCase{"99999999999999999999999", 1, false}));

TEST_F(VukCall, SendOnlyReturnsAtOnce) {
    VukReply r = ok(xdrString("cluster1"));
    // The answer is held back for 300 ms, so a call that waited for it would have a name to store.
    r.delayMs = 300;
    vuk.on(VUK_GET_CLUSNAME, r);
    startWith();
    char name[40] = "untouched";
    struct stringLen sl = {name, (int)sizeof name};
    // The receive buffer and its decoder are passed all the same. With VUK_OPT_SENDONLY they must
    // not be used, and the buffer keeps its earlier text.
    EXPECT_EQ(callVuk_(VUK_GET_CLUSNAME, nullptr, nullptr, &sl, (xdrFunc_t)xdr_stringLen, nullptr,
                       VUK_OPT_SENDONLY | VUK_OPT_LOCAL, nullptr),
              0);
    EXPECT_STREQ(name, "untouched");
}

TEST_F(VukCall, BadPortsFailEveryCall) {
    for (const char *port : {"0", "abc"}) {
        SCOPED_TRACE(port);
        // The configuration is written here in full instead of through startWith, because the port
        // itself is what varies.
        envdir.write("tav.conf",
                     std::string("TAV_CONFDIR=/conf\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\nTAV_VUK_PORT=") +
                         port + "\n");
        ASSERT_EQ(initenv_(nullptr, nullptr), 0);
        setConfParam("TAV_VUK_PORT", port);
        EXPECT_EQ(pingVuk(nullptr), -1);
        // Zero and text without digits must give the same error; neither may be used as a port
        // number.
        EXPECT_EQ(tqerrno, TQE_VUK_NREG);
    }
}

TEST_F(VukCall, ATimeOutTriesTheLocalDaemonOnceMore) {
    VukReply silent;
    silent.silent = true;
    vuk.on(VUK_PING, silent);
    startWith("TAV_API_RECVTIMEOUT=1\n");
    EXPECT_EQ(pingVuk(nullptr), -1);
    // The silent local daemon is asked twice and then reported as down. A silent host that was
    // named by the caller gives TQE_TIME_OUT instead, as the last test shows.
    EXPECT_EQ(tqerrno, TQE_VUK_DOWN);
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING), 2);
}

/* The TCP road: the master is found over UDP, then asked over TCP at the
 * port it reported. */
TEST_F(VukCall, ResourceTableComesOverTcpFromTheReportedMaster) {
    // The body is put together by hand in wire order: a zero count, the type list, the model list
    // and the two index numbers. The CPU factor, the architecture and the model reference follow,
    // each with a single element.
    std::string info = tqtest::xdrInt(0) + tqtest::xdrInt(1) + xdrString("linux") + tqtest::xdrInt(1) +
                       xdrString("m1") + tqtest::xdrInt(3) + tqtest::xdrInt(5);
    float f = 2.5f;
    uint32_t bits;
    // A float travels as its 32-bit pattern in one XDR word, and memcpy takes that pattern without
    // converting the value: 2.5 becomes 0x40200000.
    memcpy(&bits, &f, 4);
    info += tqtest::xdrInt((int32_t)bits) + xdrString("x86_64") + tqtest::xdrInt(7);
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    vuk.on(VUK_GET_INFO, ok(info));
    startWith();
    struct tqInfo *ti = tq_info();
    ASSERT_NE(ti, nullptr) << tqerrno;
    EXPECT_EQ(ti->nTypes, 1);
    EXPECT_STREQ(ti->hostTypes[0], "linux");
    EXPECT_STREQ(ti->hostModels[0], "m1");
    EXPECT_EQ(ti->numUsrIndx, 3);
    EXPECT_EQ(ti->numIndx, 5);
    EXPECT_FLOAT_EQ(ti->cpuFactor[0], 2.5f);
    EXPECT_STREQ(ti->hostArchs[0], "x86_64");
    EXPECT_EQ(ti->modelRefs[0], 7);
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_GET_MASTINFO, false), 1);
    EXPECT_EQ(vuk.count(VUK_GET_INFO, true), 1);
}

TEST_F(VukCall, TcpRedirectToTheSameMasterTimesOut) {
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    // The redirect names the master that was just asked, so there is no new place to go. The call
    // must give up with a time-out error and not connect again and again.
    vuk.on(VUK_GET_INFO, code(VUKE_WRONG_MASTER, masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    startWith();
    EXPECT_EQ(tq_info(), nullptr);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
}

TEST_F(VukCall, ChannelsOfTheRequestPathCountAsTheLibrarysOwnDescriptors) {
    vuk.on(VUK_PING, ok());
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    startWith();
    ASSERT_EQ(pingVuk("vukmaster"), 0) << tqerrno;
    int open = 0;
    for (int slot = 0; slot < 3; slot++) {
        // A negative entry means that no channel was opened for that slot. The open counter makes
        // sure that the loop has checked at least one.
        if (vukchans_[slot] < 0) continue;
        open++;
        // Whoever closes unused descriptors can ask tq_fdbusy first; it must answer 1 for the
        // sockets held by the request path.
        EXPECT_EQ(tq_fdbusy(chanSock_(vukchans_[slot])), 1) << "slot " << slot;
    }
    EXPECT_GT(open, 0);
}

TEST_F(VukCall, WithTheTcpSwitchANamedHostIsAskedOverTcp) {
    vuk.on(VUK_PING, ok());
    startWith("TAV_CALL_VUK_WITH_TCP=y\n");
    EXPECT_EQ(pingVuk("vukmaster"), 0) << tqerrno;
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING, true), 1);
    // The host is already named, so the master is not looked up first.
    EXPECT_EQ(vuk.count(VUK_GET_MASTINFO), 0);
}

TEST_F(VukCall, ClusterInfoChecksNamesFirstAndExpandsTheSets) {
    using tqtest::xdrInt;
    // The answer to the names request. Requested clusters are compared with this list before any
    // information about them is fetched.
    std::string names = xdrInt(2) + xdrString("c1") + xdrString("c2");
    /* shortTqInfo: 2 resources, 1 type, 1 model. */
    std::string tq = xdrInt(2) + xdrInt(1) + xdrInt(1) + xdrString("mem") + xdrString("swp") +
                     xdrString("linux") + xdrString("m1") + xdrInt(0x3f800000);
    std::string ci = xdrString("c1") + xdrString("vukmaster") + xdrString("admin");
    for (int v : {0, 3, 4, 1000, 0, 0, 0, 0, 0, 0}) /* status .. usrIndxClass */
        ci += xdrInt(v);
    ci += xdrInt(1) + xdrString("admin") + xdrInt(1000); /* admins */
    // Resources are sent as a bitmap over the table built above. The value 2 has only bit 1 set,
    // and index 1 of "mem", "swp" is "swp", so the caller sees one resource although the table has
    // two.
    ci += xdrInt(2) + xdrInt(2);                         /* nRes 2, bitmap: swp */
    ci += xdrInt(0);                                     /* reserved */
    ci += xdrInt(1) + xdrInt(1) + xdrInt(0);             /* types: linux; no models */
    ci += xdrString("") + xdrString("") + xdrString("");
    // Puts the length in front of an element, and that length counts its own 4 bytes: 12 bytes of
    // content are announced as 16.
    auto element = [](const std::string &s) { return xdrInt((int32_t)s.size() + 4) + s; };
    std::string reply = xdrInt(1) + element(tq) + element(ci);
    vuk.on(VUK_GET_CLUSNAMES, ok(names));
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    vuk.on(VUK_GET_CLUSINFO, ok(reply));
    startWith();

    // One unknown name is enough to refuse the whole list, even beside a known one, and no
    // information request is sent.
    char *bad[] = {(char *)"c1", (char *)"nope"};
    EXPECT_EQ(tq_clusterinfo(nullptr, nullptr, bad, 2, 0), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_CLUSTER);
    EXPECT_EQ(vuk.count(VUK_GET_CLUSINFO), 0);

    int n = 0;
    char *good[] = {(char *)"c1"};
    struct clusterInfo *c = tq_clusterinfo(nullptr, &n, good, 1, 0);
    ASSERT_NE(c, nullptr) << tqerrno;
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(c[0].clusterName, "c1");
    EXPECT_STREQ(c[0].masterName, "vukmaster");
    ASSERT_EQ(c[0].nRes, 1);
    EXPECT_STREQ(c[0].resources[0], "swp");
    ASSERT_EQ(c[0].nTypes, 1);
    EXPECT_STREQ(c[0].hostTypes[0], "linux");
    EXPECT_EQ(c[0].nModels, 0); /* modelClass 0 selects nothing */
    ASSERT_EQ(c[0].nAdmins, 1);
    EXPECT_STREQ(c[0].admins[0], "admin");
    EXPECT_EQ(tq_isclustername(nullptr), 0);
    vuk.stop();
    // Both tq_clusterinfo calls share one names request, so the list has been kept after the
    // first.
    EXPECT_EQ(vuk.count(VUK_GET_CLUSNAMES), 1);
    EXPECT_EQ(vuk.count(VUK_GET_CLUSINFO, true), 1);
}

TEST(VukRefNum, StartsFromTheProcessAndWraps) {
    int first = getRefNum_();
    // This holds only for the first number drawn in the process, so the test needs a process in
    // which no call has been made yet.
    EXPECT_EQ(first, (int)(getpid() % 1638) * 20 + 1);
    int prev = first;
    bool wrapped = false;
    // The numbers run from 1 to 32759, so 32760 draws pass the upper end whatever the start.
    // Starting at 32741, 18 draws reach 32759 and the next one gives 1.
    for (int i = 0; i < 32760; i++) {
        int v = getRefNum_();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 32759);
        // A smaller number is accepted only as the step from 32759 to 1; any other draw must be
        // exactly one higher than the one before.
        if (v < prev) {
            EXPECT_EQ(prev, 32759);
            EXPECT_EQ(v, 1);
            wrapped = true;
        } else {
            ASSERT_EQ(v, prev + 1);
        }
        prev = v;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(VukCall, CommandCallSendsAnEncodedRequestOverTcp) {
    vuk.on(VUK_GET_CLUSNAME, ok(xdrString("cluster1")));
    startWith();
    // cmdCallVUK_ takes a request that is already encoded, here a header alone with reference
    // number 77, which must come back in h.
    std::string req = tqtest::vukHeader(VUK_GET_CLUSNAME, 77, 0);
    char *body = nullptr;
    TAVHeader h = {};
    // The return value is the length of the body without its header: 4 bytes of length and the 8
    // letters of "cluster1" make 12.
    ASSERT_EQ(cmdCallVUK_("vukmaster", req.data(), (int)req.size(), &body, &h), 12) << tqerrno;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, 12), xdrString("cluster1"));
    EXPECT_EQ(h.refCode, 77);
    // The body is allocated for the caller, who has to free it.
    free(body);
    // An unknown host must fail before a request goes out, so the count below stays at 1.
    EXPECT_EQ(cmdCallVUK_("nosuchhost", req.data(), (int)req.size(), &body, &h), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_GET_CLUSNAME, true), 1);
}

namespace {

// Gives n XDR words of the same value, 4 * n bytes in all, so that traces of one message are easy
// to tell from another.
std::string repeatedInt(int32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += tqtest::xdrInt(v);
    return s;
}

/* Reads 64 words of a reply body, whatever the reply holds. */
bool_t read64(XDR *x, void *out, TAVHeader *) {
    auto *v = static_cast<std::vector<int> *>(out);
    // The words start as -1, so a zero found later was really decoded and is not a leftover of the
    // initialisation.
    v->assign(64, -1);
    for (int &w : *v)
        if (!tq_xdrInt(x, &w)) return FALSE;
    return TRUE;
}

// A ping to the local daemon with a free choice of body in both directions. A null routine means
// no body that way.
int pingWith(void *send, xdrFunc_t enc, void *recv, xdrFunc_t dec) {
    return callVuk_(VUK_PING, send, enc, recv, dec, nullptr, VUK_OPT_LOCAL, nullptr);
}

/* The bodies of the pings the stand-in received, in order. */
std::vector<std::string> pingBodies(const StandinVuk &vuk) {
    // The order matters to the callers, which compare the entries by index.
    std::vector<std::string> bodies;
    for (const auto &r : vuk.requests())
        if (r.opCode == VUK_PING) bodies.push_back(r.body);
    return bodies;
}

} // namespace

TEST_F(VukCall, EveryCallSeesOnlyItsOwnMessageInTheStorage) {
    // The first reply fills 256 bytes and the second only 4. Decoding 64 words from the second
    // must give 7 and then zeros, not the 0x41 bytes of the first.
    vuk.onSequence(VUK_PING, {ok(repeatedInt(0x41414141, 64)), ok(tqtest::xdrInt(7)), ok(), ok(), ok()});
    startWith();
    std::vector<int> first, second;
    ASSERT_EQ(pingWith(nullptr, nullptr, &first, read64), 0) << tqerrno;
    EXPECT_EQ(first, std::vector<int>(64, 0x41414141));
    /* A short reply read past its end gives zeros, as fresh storage did. */
    ASSERT_EQ(pingWith(nullptr, nullptr, &second, read64), 0) << tqerrno;
    std::vector<int> expect(64, 0);
    expect[0] = 7;
    EXPECT_EQ(second, expect);

    /* A request that leaves part of its body unwritten sends zeros there,
     * after a long request and after one whose encoding failed. */
    int dummy = 0;
    // Leaves 256 bytes of 0x42 behind, the same length that skip claims later. The lambda captures
    // nothing, as it must to convert to the plain function pointer xdrFunc_t.
    xdrFunc_t fill = [](XDR *x, void *, TAVHeader *) -> bool_t {
        int w = 0x42424242;
        for (int i = 0; i < 64; i++)
            if (!tq_xdrInt(x, &w)) return FALSE;
        return TRUE;
    };
    // Writes up to 512 bytes and then reports failure, so the storage is dirty well past the 256
    // bytes of the next request while nothing may be sent.
    xdrFunc_t fillThenFail = [](XDR *x, void *, TAVHeader *) -> bool_t {
        int w = 0x43434343;
        for (int i = 0; i < 128; i++)
            tq_xdrInt(x, &w);
        return FALSE;
    };
    // Moves the write position 256 bytes on without writing. The request then has that length, and
    // its content is whatever the storage held before.
    xdrFunc_t skip = [](XDR *x, void *, TAVHeader *) -> bool_t { return xdr_setpos(x, xdr_getpos(x) + 256); };
    ASSERT_EQ(pingWith(&dummy, fill, nullptr, nullptr), 0) << tqerrno;
    ASSERT_EQ(pingWith(&dummy, skip, nullptr, nullptr), 0) << tqerrno;
    tqerrno = 0;
    EXPECT_EQ(pingWith(&dummy, fillThenFail, nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_XDR);
    ASSERT_EQ(pingWith(&dummy, skip, nullptr, nullptr), 0) << tqerrno;
    vuk.stop();
    std::vector<std::string> bodies = pingBodies(vuk);
    // Six calls were made but five requests arrived: the one whose encoding failed never left the
    // process.
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[2], repeatedInt(0x42424242, 64));
    EXPECT_EQ(bodies[3], std::string(256, '\0'));
    EXPECT_EQ(bodies[4], std::string(256, '\0'));
}

namespace {

/* A call made from inside the encoding and the decoding of another. */
std::vector<int> innerReply;

// The request body of the inner call, 8 words that would be easy to spot if they landed in the
// outer message.
bool_t innerWords(XDR *x, void *, TAVHeader *) {
    int w = 0x22222222;
    for (int i = 0; i < 8; i++)
        if (!tq_xdrInt(x, &w)) return FALSE;
    return TRUE;
}

// Writes one word, completes a whole call and writes the second word. If both calls used the same
// storage, the inner request would overwrite the first word or move the place of the second.
bool_t encodeAroundACall(XDR *x, void *, TAVHeader *) {
    int a = 0x11111111, b = 0x44444444;
    if (!tq_xdrInt(x, &a)) return FALSE;
    int dummy = 0;
    if (pingWith(&dummy, innerWords, &innerReply, read64) != 0) return FALSE;
    return tq_xdrInt(x, &b);
}

// The same on the receiving side: one word is read, an inner call receives its own reply, and the
// other seven words must still be there. The -1 fill marks words that were never read.
bool_t decodeAroundACall(XDR *x, void *out, TAVHeader *) {
    auto *v = static_cast<std::vector<int> *>(out);
    v->assign(8, -1);
    if (!tq_xdrInt(x, &(*v)[0])) return FALSE;
    if (pingWith(nullptr, nullptr, &innerReply, read64) != 0) return FALSE;
    for (size_t i = 1; i < v->size(); i++)
        if (!tq_xdrInt(x, &(*v)[i])) return FALSE;
    return TRUE;
}

} // namespace

TEST_F(VukCall, ACallInsideACallHasStorageOfItsOwn) {
    std::string words;
    for (int i = 1; i <= 8; i++)
        words += tqtest::xdrInt(i);
    // The replies follow the order on the wire. The call made while encoding is sent first, then
    // the outer request, and last the call made while the outer reply is being decoded.
    vuk.onSequence(VUK_PING, {ok(repeatedInt(0x33333333, 8)), ok(words), ok(repeatedInt(0x55555555, 8))});
    startWith();
    int dummy = 0;
    std::vector<int> outer;
    ASSERT_EQ(pingWith(&dummy, encodeAroundACall, &outer, decodeAroundACall), 0) << tqerrno;
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // innerReply holds what the last inner call read: the 8 words of the third reply, then zeros,
    // because read64 reads 64 words from a body of 32 bytes.
    std::vector<int> inner(64, 0);
    for (int i = 0; i < 8; i++)
        inner[(size_t)i] = 0x55555555;
    EXPECT_EQ(innerReply, inner);
    vuk.stop();
    std::vector<std::string> bodies = pingBodies(vuk);
    ASSERT_EQ(bodies.size(), 3u);
    // The inner request arrives before the outer one, which cannot be sent until its encoder has
    // returned.
    EXPECT_EQ(bodies[0], repeatedInt(0x22222222, 8));
    EXPECT_EQ(bodies[1], tqtest::xdrInt(0x11111111) + tqtest::xdrInt(0x44444444));
    EXPECT_EQ(bodies[2], "");
}

/* A daemon on a host with several addresses may answer from another one
 * than the request went to; a reply from an address that is not the
 * asked host's is still refused. */
TEST_F(VukCall, AReplyIsTakenFromAnyAddressOfTheAskedHostOnly) {
    tqtest::fakeResolverAdd("vukmulti", {"vukmulti", {"127.0.0.2", "127.0.0.1"}});
    tqtest::fakeResolverAdd("vukother", {"vukother", {"127.0.0.2"}});
    ASSERT_TRUE(vuk.alsoReceiveOn("127.0.0.2"));
    vuk.on(VUK_PING, ok());
    startWith("TAV_API_RECVTIMEOUT=1\n");
    const struct {
        const char *host;
        int rc, err;
    } cases[] = {{"vukmulti", 0, 0}, {"vukother", -1, TQE_TIME_OUT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        // Counted before the call, to show that the request did arrive. The time-out of "vukother"
        // then comes from refusing the answer and not from a request that was lost.
        int before = vuk.count(VUK_PING);
        tqerrno = 0;
        EXPECT_EQ(pingVuk(c.host), c.rc);
        EXPECT_EQ(tqerrno, c.err);
        EXPECT_GT(vuk.count(VUK_PING), before) << "the stand-in was asked and answered";
    }
}

TEST_F(VukCall, ANamedHostsPortGoesToTheLocalDaemonInAVirtualCluster) {
    StandinVuk other;
    other.on(VUK_PING, ok());
    other.start();
    vuk.on(VUK_PING, ok());
    startWith();
    std::string named = "vukhost:" + std::to_string(other.port());
    {
        // Unsets VIRTUAL_HOSTNAME for this block only. When the guard goes out of scope the
        // earlier setting returns, and the second call runs inside a virtual cluster.
        tqtest::EnvGuard plain("VIRTUAL_HOSTNAME", nullptr);
        ASSERT_EQ(
            callVuk_(VUK_PING, nullptr, nullptr, nullptr, nullptr, named.c_str(), VUK_OPT_LOCAL, nullptr), 0)
            << tqerrno;
    }
    EXPECT_EQ(vuk.count(VUK_PING), 1) << "outside a virtual cluster the port suffix is not used";
    EXPECT_EQ(other.count(VUK_PING), 0);
    ASSERT_EQ(callVuk_(VUK_PING, nullptr, nullptr, nullptr, nullptr, named.c_str(), VUK_OPT_LOCAL, nullptr),
              0)
        << tqerrno;
    // In the virtual cluster the port after the colon is used and is stored in the primary slot.
    EXPECT_EQ(slotPort(PRIMARY), other.port());
    other.stop();
    vuk.stop();
    // One ping each: the first call went to the configured port and the second to the port in the
    // name.
    EXPECT_EQ(other.count(VUK_PING), 1);
    EXPECT_EQ(vuk.count(VUK_PING), 1);
}

TEST_F(VukCall, ANamedHostsRoadIsLogged) {
    vuk.on(VUK_PING, ok());
    startWith();
    tqtest::FdCapture err(2);
    // The log is opened at debug level with the LC_COMM class added before the two calls, so that
    // the messages about the chosen socket are written.
    tq_openlog("vuktest", nullptr, 1, "LOG_DEBUG");
    logclass |= LC_COMM;
    EXPECT_EQ(pingVuk("vukmaster"), 0) << tqerrno;
    // The same kind of request with VUK_OPT_PRIMARY must be logged with the PRIMARY socket, where
    // the plain ping above uses an UNBOUND one.
    EXPECT_EQ(callVuk_(VUK_PING, nullptr, nullptr, nullptr, nullptr, "vukmaster2", VUK_OPT_PRIMARY, nullptr),
              0)
        << tqerrno;
    std::string log = err.stop();
    EXPECT_NE(log.find("callVukUdp_: Calling vuk on host <vukmaster> using UNBOUND socket, reqCode <10>"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" callVukUdp_: Calling vuk on host <vukmaster2> using PRIMARY socket, reqCode <10>"),
              std::string::npos)
        << log;
}

TEST_F(VukCall, AnEmptyTcpReplyDecodesAsZeros) {
    vuk.on(VUK_GET_MASTINFO, ok(masterInfoBody("vukmaster", "127.0.0.1", vuk.port())));
    vuk.on(VUK_PING, ok());
    startWith();
    std::vector<int> words;
    // The successful reply has no body at all. Reading 64 words from it must succeed and give
    // zeros, as for a short reply over UDP.
    ASSERT_EQ(callVuk_(VUK_PING, nullptr, nullptr, &words, read64, nullptr, VUK_OPT_TCP, nullptr), 0)
        << tqerrno;
    EXPECT_EQ(words, std::vector<int>(64, 0));
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING, true), 1);
}

TEST_F(VukCall, CommandCallStartsTheLibraryToFindThePort) {
    vuk.on(VUK_GET_CLUSNAME, ok(xdrString("cluster1")));
    // With false as its second argument startWith leaves the library unstarted, so cmdCallVUK_ has
    // to read the configuration itself before it knows the port.
    startWith("", false);
    std::string req = tqtest::vukHeader(VUK_GET_CLUSNAME, 78, 0);
    char *body = nullptr;
    TAVHeader h = {};
    ASSERT_EQ(cmdCallVUK_("vukmaster", req.data(), (int)req.size(), &body, &h), 12) << tqerrno;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, 12), xdrString("cluster1"));
    free(body);
}

/* A late reply of an earlier multicast reaches the next one first: the
 * call goes on asking the servers not yet asked instead of waiting only on
 * the local daemon. */
TEST_F(VukCall, AStrayReplyDuringAMulticastResumesIt) {
    StandinVuk server;
    server.on(VUK_PING, ok());
    server.start();
    VukReply late = ok();
    // A delay of 300 ms is below the receive time-out of 1 second, yet long enough for the call to
    // turn to the server, which answers first.
    late.delayMs = 300;
    vuk.on(VUK_PING, late);
    startWith("TAV_API_RECVTIMEOUT=1\nTAV_SERVER_HOSTS=vukmaster:" + std::to_string(server.port()) + "\n");
    ASSERT_EQ(pingVuk(nullptr), 0) << tqerrno;
    EXPECT_EQ(flagFloatClient, 1);
    /* The local daemon's answer to the first ping is sent and waits in the
     * socket; the daemon answers nothing more. */
    vuk.stop();
    ASSERT_EQ(server.count(VUK_PING), 1) << "the server was asked while the local daemon was slow";
    // The old answer waits in the socket and carries the reference number of the first ping. It
    // has to be dropped, and the server must be asked again within the same attempt.
    EXPECT_EQ(pingVuk(nullptr), 0) << tqerrno;
    server.stop();
    EXPECT_EQ(server.count(VUK_PING), 2);
    // No pause was recorded, so neither ping needed a second try.
    EXPECT_EQ(tqtest::vukPauses().size(), 0u);
}

/* A resend after a time-out refreshes a host's address only when the
 * host has not been refreshed for before. */
TEST_F(VukCall, AResendRefreshesOnlyAHostNotSeenBefore) {
    VukReply silent;
    silent.silent = true;
    vuk.on(VUK_PING, silent);
    startWith("TAV_API_RECVTIMEOUT=1\n");
    // The first question about a host returns 1 and also records the host as refreshed. That is
    // why the resend for "vukmaster2" asks the resolver nothing, while "vukmaster" is still new
    // and costs one question.
    ASSERT_EQ(hostNeedRefresh("vukmaster2"), 1);
    const struct {
        const char *host;
        int asked; /* questions to the resolver for the resend */
    } cases[] = {{"vukmaster", 1}, {"vukmaster2", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        // Looks the name up once and frees the result before the resolver calls are counted, so
        // the difference taken below covers the resend and not the first lookup.
        ns_freeaddrinfo(ns_getAddrinfoByName_(c.host));
        int before = tqtest::fakeResolverCalls(c.host);
        int pings = vuk.count(VUK_PING);
        EXPECT_EQ(pingVuk(c.host), -1);
        EXPECT_EQ(tqerrno, TQE_TIME_OUT);
        EXPECT_EQ(tqtest::fakeResolverCalls(c.host) - before, c.asked);
        // Each call sends its request twice, the original and the resend. Differences are compared
        // because the counts go on from one case to the next.
        EXPECT_EQ(vuk.count(VUK_PING) - pings, 2);
    }
}
