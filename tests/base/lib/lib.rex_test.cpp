#include "base/lib/lib.rex.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.krb5.h"
#include "base/lib/lib.osal.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/gaxsite.h"
#include "tests/standins/standin_gax.h"
#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* A started client that talks to the stand-in server on loopback as host
 * "gaxhost" (and "gaxhost2", the same address under another name). */
struct GaxClient : ::testing::Test, GaxSite {
    StandinGax gax;

    void TearDown() override { gax.stop(); }

    /* tav.conf with the stand-in's port, then the stand-in and the client. */
    void startWith(const std::string &extra = "TAV_AUTH=none\n", int reserved = 1, int options = 0,
                   int port = 0) {
        writeConf((uint16_t)(port != 0 ? port : gax.port()), extra);
        gax.start();
        ASSERT_EQ(tq_initrex(reserved, options), reserved) << tqerrno;
    }

    /* A connection whose connect reply has been collected. */
    int connected(const char *host = "gaxhost") {
        int s = tq_connect((char *)host);
        EXPECT_GE(s, 0) << tqerrno;
        EXPECT_EQ(tqConnWait_((char *)host), 0) << tqerrno;
        return s;
    }

    std::vector<GaxRequest> of(int code) {
        std::vector<GaxRequest> out;
        for (const GaxRequest &r : gax.requests())
            if (r.opCode == code) out.push_back(r);
        return out;
    }
};

std::vector<std::string> envOf(const std::string &body) {
    char **env = decodeGaxBody<char **>(body, xdr_gaxSetenv);
    std::vector<std::string> out;
    for (char **p = env; p != nullptr && *p != nullptr; p++)
        out.push_back(*p);
    TAVHeader h;
    memset(&h, 0, sizeof h);
    xdr_tavfree((xdrFunc_t)xdr_gaxSetenv, &env, &h);
    return out;
}

bool contains(const std::vector<std::string> &v, const std::string &s) {
    for (const std::string &e : v)
        if (e == s) return true;
    return false;
}

/* A listening socket on 127.0.0.1 for call-backs. */
int listener(uint16_t *port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof sin;
    bind(fd, (struct sockaddr *)&sin, sizeof sin);
    listen(fd, 4);
    getsockname(fd, (struct sockaddr *)&sin, &l);
    *port = ntohs(sin.sin_port);
    return fd;
}

} // namespace

/* ---- Initialisation ---- */

struct PortCase {
    const char *port;  /* TAV_GAX_PORT, or null */
    const char *debug; /* TAV_GAX_DEBUG, or null */
    int want;          /* port, or -1 for a failed start */
};

struct GaxPort : GaxClient, ::testing::WithParamInterface<PortCase> {};

TEST_P(GaxPort, ComesFromTheKeysInOrder) {
    const PortCase &c = GetParam();
    std::string conf = "TAV_CONFDIR=/conf\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\nTAV_AUTH=none\n";
    if (c.port) conf += std::string("TAV_GAX_PORT=") + c.port + "\n";
    if (c.debug) conf += std::string("TAV_GAX_DEBUG=") + c.debug + "\n";
    envdir.write("tav.conf", conf);
    if (c.want < 0) {
        EXPECT_EQ(tq_initrex(1, 0), -1);
        EXPECT_EQ(tqerrno, TQE_GAX_NREG);
        return;
    }
    ASSERT_EQ(tq_initrex(1, 0), 1) << tqerrno;
    EXPECT_EQ(ntohs((uint16_t)sockaddr_getport(&gax_addr_)), c.want);
}

INSTANTIATE_TEST_SUITE_P(Keys, GaxPort,
                         ::testing::Values(PortCase{"0", nullptr, -1}, PortCase{"gax", nullptr, -1},
                                           PortCase{"4711", "y", 4711}, PortCase{nullptr, "y", 36002}));

/* ---- Connections ---- */

TEST_F(GaxClient, ConnectSendsAuthenticationAndItsRecordOnce) {
    serverdir.write("xsendall", "#!/bin/sh\necho \"for=$RUN_FOR_CON_GAX\"\n", 0755);
    startWith();
    int s = tq_connect((char *)"gaxhost");
    ASSERT_GE(s, 0) << tqerrno;
    EXPECT_EQ(tq_connect((char *)"gaxhost"), s) << "a second connect reuses the connection";
    EXPECT_EQ(tq_isconnected("gaxhost"), 1);
    EXPECT_STREQ(getenv("RUN_FOR_CON_GAX"), "");
    ASSERT_TRUE(gax.waitFor(1));
    gax.stop();
    ASSERT_EQ(gax.count(GAX_CONNECT), 1);
    GaxRequest r = gax.requests()[0];
    EXPECT_EQ(r.refCode, 0);

    std::vector<char> buf(r.body.begin(), r.body.end());
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_DECODE);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    ASSERT_TRUE(xdr_tavAuth(&x, &auth, &h));
    EXPECT_EQ(auth.uid, (int)getuid());
    EXPECT_EQ(auth.kind, CLIENT_NONE);
    gaxConnect c;
    memset(&c, 0, sizeof c);
    ASSERT_TRUE(xdr_gaxConnect(&x, &c, &h));
    EXPECT_EQ(xdr_getpos(&x), buf.size());
    xdr_destroy(&x);
    EXPECT_EQ(std::string(c.eData.data, (size_t)c.eData.len), "for=yes\n");
    EXPECT_EQ(c.options, 0);
    EXPECT_EQ(c.tokens.num, 0);
    xdr_tavfree((xdrFunc_t)xdr_gaxConnect, &c, &h);
    xdr_tavfree((xdrFunc_t)xdr_tavAuth, &auth, &h);
}

TEST_F(GaxClient, RefusedUserFailsTheFirstOperationAndDropsTheConnection) {
    gax.onSequence(GAX_CONNECT, {{.code = 3}, {.code = 0}});
    startWith();
    ASSERT_GE(tq_connect((char *)"gaxhost"), 0);
    EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
    EXPECT_EQ(tq_isconnected("gaxhost"), 0);
    EXPECT_EQ(gax.count(GAX_CHDIR), 0) << "nothing is sent on a refused connection";

    /* The next operation connects anew. */
    EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), 0) << tqerrno;
    gax.stop();
    EXPECT_EQ(gax.count(GAX_CONNECT), 2);
    EXPECT_EQ(gax.connections(), 2);
}

TEST_F(GaxClient, UnreachableServerAndUnknownHost) {
    struct sockaddr_storage closed = closedAddress(SOCK_STREAM);
    startWith("TAV_AUTH=none\n", 1, 0, ntohs((uint16_t)sockaddr_getport(&closed)));
    EXPECT_EQ(tq_connect((char *)"nosuchhost"), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    EXPECT_EQ(tq_connect((char *)"gaxhost"), -1);
    EXPECT_EQ(tqerrno, TQE_CONN_SYS);
    EXPECT_EQ(tq_isconnected("gaxhost"), 0);
}

TEST_F(GaxClient, JcrewConnectionsShareOneAuthentication) {
    serverdir.write("xsendall", "#!/bin/sh\necho run >> " + serverdir.file("runs") + "\n", 0755);
    startWith();
    ASSERT_GE(tq_jcrew_connect((char *)"gaxhost"), 0) << tqerrno;
    ASSERT_GE(tq_jcrew_connect((char *)"gaxhost2"), 0) << tqerrno;
    ASSERT_TRUE(gax.waitFor(2));
    gax.stop();
    std::vector<GaxRequest> c = of(GAX_CONNECT);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].body, c[1].body);
    EXPECT_EQ(readFile(serverdir.file("runs")), "run\n") << "xsendall runs once per process";
}

TEST_F(GaxClient, RootTakesReservedSocketsUntilTheyRunOut) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    startWith("", 2, REXINIT_KEEP_ROOT);
    int a = tq_connect((char *)"gaxhost");
    int b = tq_connect((char *)"gaxhost2");
    EXPECT_EQ(a, TQ_RESERVED_SOCK_BASE);
    EXPECT_EQ(b, TQ_RESERVED_SOCK_BASE + 1);
    EXPECT_EQ(tq_connect((char *)"gaxhost3"), -1);
    EXPECT_EQ(tqerrno, TQE_RUNOUT_PRIV);
    EXPECT_EQ(tqConnWait_((char *)"gaxhost"), 0) << tqerrno;
}

/* ---- Sequence numbers and return codes ---- */

TEST_F(GaxClient, SequenceNumbersSkipFrom65534ToTen) {
    startWith();
    connected();
    requestSN = 65534;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), 0) << tqerrno;
    gax.stop();
    std::vector<GaxRequest> r = of(GAX_CHDIR);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].refCode, 65534);
    EXPECT_EQ(r[1].refCode, 10);
    EXPECT_EQ(r[2].refCode, 11);
}

TEST(GaxReplyCodes, MapToBaseErrors) {
    const struct {
        int rc;
        int err;
    } cases[] = {{0, 0},    {38, 0},  {2, 28},  {3, 29},   {4, 30},     {6, 33},    {10, 37},  {11, 37},
                 {13, 39},  {15, 54}, {16, 43}, {19, 55},  {21, 57},    {24, 91},   {33, 104}, {34, 106},
                 {35, 105}, {36, 92}, {39, 69}, {40, 153}, {50, 10050}, {1, 10001}, {-1, 9999}};
    for (const auto &c : cases) {
        EXPECT_EQ(gaxRC2TQErr_(c.rc), c.err) << c.rc;
        EXPECT_EQ(tqerrno, c.err) << c.rc;
    }
}

TEST_F(GaxClient, ReplyForNoOutstandingRequestIsAProtocolError) {
    gax.on(GAX_CHDIR, {.refDelta = 5});
    startWith();
    connected();
    EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), -1);
    EXPECT_EQ(tqerrno, TQE_PROTOC_GAX);
}

/* ---- Task messages ---- */

TEST_F(GaxClient, TaskMessagesAreQueuedWhileAReplyIsAwaited) {
    gax.on(GAX_CHDIR, {.before = {taskData(5, "hello"), taskEof(5)}});
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(5, s, 0, "gaxhost", 1), 0);
    ASSERT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), 0) << tqerrno;
    int len = -1;
    EXPECT_EQ(tqMsgRdy_(5, &len), 1);
    EXPECT_EQ(len, 5);
    char buf[64];
    ASSERT_EQ(tqMsgRcv_(5, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(tqMsgRcv_(5, buf, sizeof buf), 0) << "end of stream";
    EXPECT_EQ(tqMsgRcv_(5, buf, sizeof buf), -1);
    EXPECT_EQ(tqerrno, TQE_NO_RCHILD);
    EXPECT_EQ(tqMsgRdy_(99, nullptr), -1);
}

TEST_F(GaxClient, TaskMessagesThatComeLaterAreWaitedFor) {
    GaxTaskMsg flagged = taskData(5, "late");
    flagged.reserved1 = 0x40000000; /* a status word with only the codec's flag: still data */
    gax.on(GAX_CHDIR, {.after = {taskData(5, "too long"), flagged, taskEof(5)}});
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(5, s, 0, "gaxhost", 1), 0);
    ASSERT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), 0) << tqerrno;
    char buf[8];
    EXPECT_EQ(tqMsgRcv_(5, buf, 4), -1) << "a message longer than the buffer is discarded";
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    ASSERT_EQ(tqMsgRcv_(5, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "late");
    EXPECT_EQ(tqMsgRcv_(5, buf, 4), 0);
}

TEST_F(GaxClient, LostConnectionEndsEveryTaskOnIt) {
    gax.on(GAX_CHDIR, {.close = true});
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(5, s, 0, "gaxhost", 1), 0);
    ASSERT_EQ(tid_register(6, s, 0, "gaxhost", 1), 0);
    EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), -1);
    char buf[8];
    int tids[] = {5, 6};
    int ready = 0;
    struct timeval tv = {5, 0};
    ASSERT_EQ(tqMsgWait_(2, tids, &ready, 0, nullptr, nullptr, nullptr, &tv, 0), 0) << tqerrno;
    EXPECT_EQ(ready, 2);
    EXPECT_EQ(tq_isconnected("gaxhost"), 0);
    for (int t : tids) {
        EXPECT_EQ(tqMsgRcv_(t, buf, sizeof buf), -1);
        EXPECT_EQ(tqerrno, TQE_LOSTCON);
        EXPECT_EQ(tqMsgRcv_(t, buf, sizeof buf), -1) << "nothing left: the task goes";
        EXPECT_EQ(tqerrno, TQE_LOSTCON);
    }
    EXPECT_EQ(tid_find(5), nullptr);
}

TEST_F(GaxClient, WaitReportsReadyDescriptorsAndTimesOut) {
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(5, s, 0, "gaxhost", 1), 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    int fds[] = {p[0]};
    int ready = -1, readyFds = -1, out[1] = {7};
    int tids[] = {5};
    struct timeval tv = {0, 50000};
    ASSERT_EQ(tqMsgWait_(1, tids, &ready, 1, fds, &readyFds, out, &tv, 0), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(readyFds, 0);
    EXPECT_EQ(out[0], -1);
    ASSERT_EQ(write(p[1], "x", 1), 1);
    ASSERT_EQ(tqMsgWait_(1, tids, &ready, 1, fds, &readyFds, out, &tv, 0), 0);
    EXPECT_EQ(readyFds, 1);
    EXPECT_EQ(out[0], p[0]);
    int bad[] = {-1};
    EXPECT_EQ(tqMsgWait_(0, nullptr, &ready, 1, bad, &readyFds, out, &tv, 0), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    close(p[0]);
    close(p[1]);
}

TEST_F(GaxClient, MessagesToATaskCarryItsIdAndWaitForTheirCode) {
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(5, s, 0, "gaxhost", 0), 0);
    EXPECT_EQ(tqMsgSnd_(5, (char *)"abc", 3), 3) << tqerrno;
    EXPECT_EQ(tqMsgSnd_(77, (char *)"abc", 3), -1);
    gax.stop();
    std::vector<GaxRequest> m = of(GAX_TASK_MSG);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].body, "abc");
    EXPECT_EQ(m[0].reserved0, 5);
    EXPECT_EQ(m[0].reserved1 & 0xffff, 5);
}

/* A peer that went away before a task message: the socket is closed and
 * forgotten and the connection reported lost, through either sender. */
TEST_F(GaxClient, BrokenPipeOnATaskMessageLosesTheConnection) {
    startWith();
    struct sigaction ign, old;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old);
    for (bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "tqMsgSnd2_" : "tqMsgSnd_");
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        close(sv[1]);
        int s = sv[0];
        tqerrno = 0;
        if (bare) {
            EXPECT_EQ(tqMsgSnd2_(&s, GAX_TASK_MSG, (char *)"abc", 3), -1);
            EXPECT_EQ(s, -1);
        } else {
            ASSERT_EQ(tid_register(9, s, 0, "gaxhost", 0), 0);
            EXPECT_EQ(tqMsgSnd_(9, (char *)"abc", 3), -1);
            EXPECT_EQ(tid_find(9), nullptr);
        }
        EXPECT_EQ(tqerrno, TQE_LOSTCON);
        EXPECT_EQ(fcntl(sv[0], F_GETFD), -1) << "the socket is closed";
    }
    sigaction(SIGPIPE, &old, nullptr);
}

/* ---- Asynchronous requests ---- */

TEST_F(GaxClient, AsyncReplyIsCompletedByAnotherWait) {
    gax.on(GAX_GETPID, {.data = be32(3) + be32(4321)});
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(3, s, 0, "gaxhost", 0), 0);
    int pid = 0;
    tqRequest *r = tqRGetpidAsync_(3, &pid);
    ASSERT_NE(r, nullptr) << tqerrno;
    EXPECT_EQ(tqReqTest_(r), 0);
    /* The reply comes in while the directory change waits for its own. */
    ASSERT_EQ(tq_chdir((char *)"gaxhost", (char *)"/tmp"), 0) << tqerrno;
    EXPECT_EQ(tqReqTest_(r), 1);
    EXPECT_EQ(pid, 4321);
    EXPECT_EQ(tqReqWait_(r), 0);
    tqReqFree_(r);

    EXPECT_EQ(tqRGetpid_(3), 4321);
    gax.stop();
    gaxGetpid g = decodeGaxBody<gaxGetpid>(of(GAX_GETPID)[0].body, xdr_gaxGetpid);
    EXPECT_EQ(g.rtid, 3);
    EXPECT_EQ(g.pid, -1);
}

TEST_F(GaxClient, ResourceUsageDecodesByTheServersVersion) {
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    ru.mem = 3000000000LL; /* beyond an int: travels in the key-value list */
    ru.utime = 12;
    std::vector<char> buf(4096);
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    ASSERT_TRUE(xdr_jRusage2(&x, &ru, &h));
    ASSERT_TRUE(xdr_jruKVP(&x, &ru, &h));
    std::string data(buf.data(), xdr_getpos(&x));
    xdr_destroy(&x);
    gax.onSequence(GAX_RUSAGE, {{.data = data}, {.code = 23}});
    startWith();
    int s = connected();
    ASSERT_EQ(tid_register(3, s, 0, "gaxhost", 0), 0);
    struct jRusage got;
    memset(&got, 0, sizeof got);
    ASSERT_EQ(tqRGetRusage(3, &got, 0), 0) << tqerrno;
    EXPECT_EQ(got.mem, 3000000000LL);
    EXPECT_EQ(got.utime, 12);
    xdr_tavfree((xdrFunc_t)xdr_jRusage2, &got, &h);
    xdr_tavfree((xdrFunc_t)xdr_jruKVP, &got, &h);
    EXPECT_EQ(tqRGetRusage(3, &got, 0), -1);
    EXPECT_EQ(tqerrno, TQE_RES_RUSAGE);
}

/* ---- Process operations ---- */

TEST_F(GaxClient, SignalsAreCheckedThenSentToTasksOrEveryConnection) {
    startWith();
    EXPECT_EQ(tq_rkill(0, SIGTERM), 0) << "no connections: nothing to do";
    EXPECT_EQ(tq_rkill(-1, SIGTERM), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    int s = connected();
    connected("gaxhost2");
    EXPECT_EQ(sendSig_((char *)"gaxhost", 1, 65, RSIG_TASKID), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(tqRSig_((char *)"gaxhost", 1, SIGTERM, 8), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    ASSERT_EQ(tid_register(4, s, 0, "gaxhost", 0), 0);
    EXPECT_EQ(tq_rkill(4, SIGTERM), 0) << tqerrno;
    EXPECT_EQ(tq_rkill(0, SIGKILL), 0) << tqerrno;
    EXPECT_EQ(tqRSig_((char *)"gaxhost", 1234, SIGINT, RSIG_PID), 0) << tqerrno;
    gax.stop();
    std::vector<GaxRequest> k = of(GAX_RKILL);
    ASSERT_EQ(k.size(), 4u) << "one for the task, one per connection, one for the process";
    gaxRKill first = decodeGaxBody<gaxRKill>(k[0].body, xdr_gaxRKill);
    EXPECT_EQ(first.rid, 4);
    EXPECT_EQ(first.whatid, 1);
    EXPECT_EQ(first.signal, sig_encode(SIGTERM));
    for (int i : {1, 2}) {
        gaxRKill all = decodeGaxBody<gaxRKill>(k[i].body, xdr_gaxRKill);
        EXPECT_EQ(all.rid, 0);
        EXPECT_EQ(all.signal, sig_encode(SIGKILL));
    }
    EXPECT_NE(k[1].conn, k[2].conn);
    gaxRKill byPid = decodeGaxBody<gaxRKill>(k[3].body, xdr_gaxRKill);
    EXPECT_EQ(byPid.rid, 1234);
    EXPECT_EQ(byPid.whatid, 2);
}

TEST_F(GaxClient, WorkingDirectoryMustBeAbsolute) {
    gax.onSequence(GAX_CHDIR, {{}, {}, {}, {.code = 19}});
    startWith();
    connected();
    const struct {
        const char *dir;
        int rc;
    } cases[] = {{"relative/dir", -1}, {"/abs", 0}, {"C:\\tmp", 0}, {"\\\\srv\\share", 0}, {"/denied", -2}};
    for (const auto &c : cases)
        EXPECT_EQ(tq_chdir((char *)"gaxhost", (char *)c.dir), c.rc) << c.dir;
    EXPECT_EQ(tq_isconnected("gaxhost"), 1) << "a refused directory keeps the connection";
    std::string longDir = "/" + std::string(300, 'd');
    EXPECT_EQ(tq_chdir((char *)"gaxhost", longDir.data()), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_XDR);
    gax.stop();
    std::vector<GaxRequest> r = of(GAX_CHDIR);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_STREQ(decodeGaxBody<gaxChdir>(r[2].body, xdr_gaxChdir).dir, "\\\\srv\\share");
}

TEST_F(GaxClient, DirectoryCreationLeavesNoNewConnectionBehind) {
    startWith();
    EXPECT_EQ(tq_createdir((char *)"gaxhost", (char *)"/spool/d"), 0) << tqerrno;
    EXPECT_EQ(tq_isconnected("gaxhost"), 0);
    connected("gaxhost2");
    EXPECT_EQ(tq_createdir((char *)"gaxhost2", (char *)"/spool/e"), 0) << tqerrno;
    EXPECT_EQ(tq_isconnected("gaxhost2"), 1) << "an existing connection stays";
    gax.stop();
    std::vector<GaxRequest> r = of(GAX_CREATEDIR);
    ASSERT_EQ(r.size(), 2u);
    char *path = decodeGaxBody<char *>(r[0].body, xdr_rcreatedir);
    EXPECT_STREQ(path, "/spool/d");
    free(path);
}

TEST_F(GaxClient, EnvironmentTravelsWithTheDisplayNamed) {
    setEnv("DISPLAY", ":0.0");
    setEnv("GAXTEST_VALUE", "v1");
    startWith();
    ASSERT_EQ(tq_rsetenv((char *)"gaxhost"), 0) << tqerrno;
    char *envv[] = {(char *)"ONLY=this", nullptr};
    ASSERT_EQ(tq_rsetenv_async((char *)"gaxhost", envv), 0);
    ASSERT_TRUE(gax.waitFor(3));
    gax.stop();
    std::vector<std::string> sent = envOf(of(GAX_SETENV)[0].body);
    EXPECT_TRUE(contains(sent, "GAXTEST_VALUE=v1"));
    EXPECT_TRUE(contains(sent, "DISPLAY=gaxlocal:0.0"));
    EXPECT_EQ(envOf(of(GAX_SETENV_ASYNC)[0].body), std::vector<std::string>{"ONLY=this"});
}

TEST_F(GaxClient, ForwardingWithoutKerberosDropsAStaleTicket) {
    TempDir empty;
    setEnv(TGT_ENV_NAME, "STALE");
    startWith("TAV_AUTH=none\nTVQ_KRB_TGT_FWD=y\nTVQ_KRB_LIB_PATH=" + empty.path + "\n");
    ASSERT_EQ(tq_rsetenv((char *)"gaxhost"), 0) << tqerrno;
    EXPECT_EQ(getenv(TGT_ENV_NAME), nullptr);
    ASSERT_TRUE(gax.waitFor(2));
    gax.stop();
    for (const std::string &e : envOf(of(GAX_SETENV)[0].body))
        EXPECT_NE(e.rfind(TGT_ENV_NAME, 0), 0u) << e;
}

TEST_F(GaxClient, CommandRecordCarriesThisProcessesSettings) {
    uint16_t port = 0;
    int ls = listener(&port);
    gax.on(GAX_RTASK, {.silent = true, .callbackPort = port, .callbackFrom = {"127.0.0.2", "127.0.0.1"}});
    startWith();
    int s = connected();
    char prog[] = "prog";
    char *argv[] = {prog, nullptr};
    gaxCmdBill cmd;
    memset(&cmd, 0, sizeof cmd);
    strcpy(cmd.cwd, "/work");
    cmd.argv = argv;
    cmd.rpid = 9;
    struct timeval tv = {5, 0};
    ASSERT_EQ(sendCmdBill_(s, GAX_RTASK, &cmd, &ls, &tv), 0) << tqerrno;
    struct sockaddr_in peer;
    socklen_t pl = sizeof peer;
    ASSERT_EQ(getpeername(ls, (struct sockaddr *)&peer, &pl), 0);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK) << "only the server's own call-back is taken";
    close(ls);
    gax.stop();
    gaxCmdBill got = decodeGaxBody<gaxCmdBill>(of(GAX_RTASK)[0].body, xdr_gaxCmdBill);
    mode_t m = umask(0);
    umask(m);
    EXPECT_EQ(got.umask, (int)m);
    EXPECT_EQ(got.rpid, 9);
    EXPECT_STREQ(got.argv[0], "prog");
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    EXPECT_EQ((rlim_t)(uint32_t)got.limits[6].rlim_curl, rl.rlim_cur);
    TAVHeader h;
    memset(&h, 0, sizeof h);
    xdr_tavfree((xdrFunc_t)xdr_gaxCmdBill, &got, &h);
}

TEST_F(GaxClient, CallBackFromAnotherAddressIsRefused) {
    uint16_t port = 0;
    int ls = listener(&port);
    gax.on(GAX_RTASK, {.silent = true, .callbackPort = port, .callbackFrom = {"127.0.0.2"}});
    startWith();
    int s = connected();
    gaxCmdBill cmd;
    memset(&cmd, 0, sizeof cmd);
    struct timeval tv = {1, 0};
    EXPECT_EQ(sendCmdBill_(s, GAX_RTASK, &cmd, &ls, &tv), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    close(ls);
}

TEST_F(GaxClient, TerminalSettingsAreCapturedOnceAndSentOnlyForATerminal) {
    startWith();
    int saved0 = dup(0), saved1 = dup(1);
    int devnull = open("/dev/null", O_RDWR);
    PtyPair pty;
    int slave = pty.slave;
    ASSERT_GE(slave, 0);
    struct termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    t.c_cc[VINTR] = 7;
    tcsetattr(slave, TCSANOW, &t);

    dup2(devnull, 0);
    dup2(devnull, 1);
    int none = rstty_((char *)"gaxhost");
    dup2(slave, 0);
    dup2(slave, 1);
    int first = rstty_((char *)"gaxhost");
    t.c_cc[VINTR] = 9;
    tcsetattr(slave, TCSANOW, &t);
    int second = rstty_async_((char *)"gaxhost");
    dup2(saved0, 0);
    dup2(saved1, 1);
    for (int fd : {saved0, saved1, devnull})
        close(fd);

    EXPECT_EQ(none, 0);
    EXPECT_EQ(first, 0) << tqerrno;
    EXPECT_EQ(second, 0) << tqerrno;
    ASSERT_TRUE(gax.waitFor(3));
    gax.stop();
    std::vector<GaxRequest> sync = of(GAX_SETTTY), async = of(GAX_SETTTY_ASYNC);
    ASSERT_EQ(sync.size(), 1u) << "nothing is sent without a terminal";
    ASSERT_EQ(async.size(), 1u);
    EXPECT_EQ(sync[0].body, async[0].body) << "the settings of the first call are sent again";
    gaxStty sent = decodeGaxBody<gaxStty>(sync[0].body, xdr_gaxStty);
    EXPECT_EQ(sent.attr.c_cc[VINTR], 7);
    EXPECT_EQ(sent.attr.c_cc[VEOF], 4) << "not the terminal's foreground group";
    EXPECT_TRUE(sent.attr.c_lflag & ICANON);
}
