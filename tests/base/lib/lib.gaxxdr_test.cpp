#include "base/lib/lib.gaxxdr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

gaxCmdBill sampleBill(char **argv) {
    gaxCmdBill c;
    memset(&c, 0, sizeof c);
    c.retport = htons(0x1234);
    c.rpid = 7;
    c.umask = 022;
    c.options = 16;
    strcpy(c.cwd, "/w");
    c.argv = argv;
    for (tavLimit &l : c.limits)
        l = {-1, 0x7fffffff, -1, 0x7fffffff};
    c.limits[0] = {100, 0, 200, 0};
    return c;
}

struct termios sampleTermios() {
    struct termios t;
    memset(&t, 0, sizeof t);
    t.c_iflag = ICRNL | IXON;
    t.c_oflag = OPOST | ONLCR | CR3;
    t.c_cflag = CS8 | CREAD;
    t.c_lflag = ISIG | ICANON | ECHO;
    cfsetospeed(&t, B9600);
    const struct {
        int index;
        cc_t value;
    } chars[] = {{VINTR, 3},       {VQUIT, 0x1c},   {VERASE, 0x7f}, {VKILL, 0x15}, {VEOF, 4},
                 {VSTART, 0x11},   {VSTOP, 0x13},   {VMIN, 1},      {VSUSP, 0x1a}, {VREPRINT, 0x12},
                 {VDISCARD, 0x0f}, {VWERASE, 0x17}, {VLNEXT, 0x16}};
    for (const auto &c : chars)
        t.c_cc[c.index] = c.value;
    return t;
}

} // namespace

TEST(GaxCodec, CommandRecordMatchesItsVectorBothWays) {
    char a[] = "a", bc[] = "bc";
    char *argv[] = {a, bc, nullptr};
    gaxCmdBill c = sampleBill(argv);
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_gaxCmdBill(&e.x, &c, &h));
    EXPECT_EQ(e.bytes(), golden("gax.hex", "cmdbill"));

    gaxCmdBill d;
    memset(&d, 0, sizeof d);
    DecBuf in(golden("gax.hex", "cmdbill"));
    ASSERT_TRUE(xdr_gaxCmdBill(&in.x, &d, &h));
    EXPECT_EQ(in.pos(), golden("gax.hex", "cmdbill").size());
    EXPECT_EQ(ntohs(d.retport), 0x1234);
    EXPECT_EQ(d.rpid, 7);
    EXPECT_EQ(d.umask, 022);
    EXPECT_STREQ(d.cwd, "/w");
    ASSERT_NE(d.argv, nullptr);
    EXPECT_STREQ(d.argv[0], "a");
    EXPECT_STREQ(d.argv[1], "bc");
    EXPECT_EQ(d.argv[2], nullptr);
    EXPECT_EQ(d.limits[0].rlim_maxl, 200);
    EXPECT_EQ(d.limits[11].rlim_curh, 0x7fffffff);
    xdr_tavfree((xdrFunc_t)xdr_gaxCmdBill, &d, &h);
    EXPECT_EQ(d.argv, nullptr);
}

TEST(GaxCodec, CommandRecordReadsOnlyTwelveLimitsOfMore) {
    /* A newer peer with 20 limits: the decoder takes 12 and leaves the rest
     * of the message to whoever reads on. */
    std::vector<unsigned char> v = golden("gax.hex", "cmdbill");
    size_t countAt = v.size() - 12 * 20 - 4;
    v[countAt + 3] = 20;
    for (int i = 0; i < 8 * 20; i++)
        v.push_back(0xEE);
    gaxCmdBill d;
    memset(&d, 0, sizeof d);
    TAVHeader h = hdrV(34);
    DecBuf in(v);
    ASSERT_TRUE(xdr_gaxCmdBill(&in.x, &d, &h));
    EXPECT_EQ(in.pos(), v.size() - 8 * 20);
    xdr_tavfree((xdrFunc_t)xdr_gaxCmdBill, &d, &h);
}

TEST(GaxCodec, CommandRecordRefusesLyingCountsAndFreesWhatItRead) {
    TAVHeader h = hdrV(34);
    struct Case {
        const char *what;
        size_t at;      /* byte offset of a word to replace */
        uint32_t value; /* the new word */
    } cases[] = {
        {"argument count far beyond the message", 32, 0x00100000},
        {"second argument longer than the message", 44, 0x7ffffff0},
        {"limit element shorter than its own length word", 56, 3},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> v = golden("gax.hex", "cmdbill");
        uint32_t be = htonl(c.value);
        memcpy(&v[c.at], &be, 4);
        gaxCmdBill d;
        memset(&d, 0, sizeof d);
        DecBuf in(v);
        EXPECT_FALSE(xdr_gaxCmdBill(&in.x, &d, &h)) << c.what;
        EXPECT_EQ(d.argv, nullptr) << c.what;
    }
}

TEST(GaxCodec, SmallRecordsMatchTheirVectors) {
    TAVHeader h = hdrV(34);
    char a1[] = "A=1", b[] = "B=xy";
    char *envv[] = {a1, b, nullptr};
    char **env = envv;
    EncBuf e1;
    ASSERT_TRUE(xdr_gaxSetenv(&e1.x, &env, &h));
    EXPECT_EQ(e1.bytes(), golden("gax.hex", "setenv"));

    gaxRKill k = {5, 1, 15};
    EncBuf e2;
    ASSERT_TRUE(xdr_gaxRKill(&e2.x, &k, &h));
    EXPECT_EQ(e2.bytes(), golden("gax.hex", "rkill"));

    rlseekReq s = {3, SEEK_END, 100};
    EncBuf e3;
    ASSERT_TRUE(xdr_rlseekReq(&e3.x, &s, &h));
    EXPECT_EQ(e3.bytes(), golden("gax.hex", "lseek_end"));
    rlseekReq back = {0, -1, 0};
    DecBuf d3(golden("gax.hex", "lseek_end"));
    ASSERT_TRUE(xdr_rlseekReq(&d3.x, &back, &h));
    EXPECT_EQ(back.whence, SEEK_END);

    gaxSignal sigs[] = {{1, 9}, {2, 15}};
    gaxKillTasks kt = {2, sigs};
    EncBuf e4;
    ASSERT_TRUE(xdr_gaxKillTasks(&e4.x, &kt, &h));
    EXPECT_EQ(e4.bytes(), golden("gax.hex", "killtasks"));
    gaxKillTasks three = {3, nullptr};
    EXPECT_EQ(xdrsize_GaxKillTasks(&three), 40);

    gaxKillTasks kd = {0, nullptr};
    DecBuf d4(golden("gax.hex", "killtasks"));
    ASSERT_TRUE(xdr_gaxKillTasks(&d4.x, &kd, &h));
    ASSERT_EQ(kd.count, 2);
    EXPECT_EQ(kd.sigs[1].signal, 15);
    xdr_tavfree((xdrFunc_t)xdr_gaxKillTasks, &kd, &h);
}

TEST(GaxCodec, AttachInfoSendsTheFirstFieldTwiceAndKeepsTheSecond) {
    TAVHeader h = hdrV(34);
    gaxJobAttachInfo d;
    memset(&d, 0, sizeof d);
    DecBuf in(golden("gax.hex", "attach"));
    ASSERT_TRUE(xdr_gaxJobAttachInfo(&in.x, &d, &h));
    EXPECT_EQ(d.value1, 9);
    EXPECT_EQ(d.value2, 2);
    EXPECT_EQ(d.value3, 3);
    EXPECT_EQ(d.value4, 4);
    EXPECT_EQ(d.value6, 6);
    EXPECT_EQ(d.when, 16);
    EXPECT_STREQ(d.string1, "x");
    EXPECT_STREQ(d.string2, "");
    xdr_tavfree((xdrFunc_t)xdr_gaxJobAttachInfo, &d, &h);

    gaxJobAttachInfo r = {1, 2, 3, 4, 5, 6, 16, (char *)"x", (char *)""};
    EncBuf e;
    ASSERT_TRUE(xdr_gaxJobAttachInfo(&e.x, &r, &h));
    std::vector<unsigned char> want = golden("gax.hex", "attach");
    want[23] = 1; /* an encoder writes the same value1 both times */
    EXPECT_EQ(e.bytes(), want);
}

TEST(GaxCodec, MonitorRecordPairsItsListsAndSizes) {
    TAVHeader h = hdrV(34);
    gaxMonitorTasks m;
    memset(&m, 0, sizeof m);
    DecBuf in(golden("gax.hex", "monitor"));
    ASSERT_TRUE(xdr_gaxMonitorTasks(&in.x, &m, &h));
    EXPECT_STREQ(m.host, "h1");
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.listA[1], 12);
    EXPECT_EQ(m.listB[0], 21);
    EXPECT_EQ(m.value3, 3);
    EXPECT_EQ(xdrsize_GaxMonitorTasks(&m), 1644 + 8 + 16);
    EncBuf e;
    ASSERT_TRUE(xdr_gaxMonitorTasks(&e.x, &m, &h));
    EXPECT_EQ(e.bytes(), golden("gax.hex", "monitor"));
    xdr_tavfree((xdrFunc_t)xdr_gaxMonitorTasks, &m, &h);
    EXPECT_EQ(m.listA, nullptr);
    EXPECT_EQ(xdrsize_GaxMonitorTasks(nullptr), 0);
}

TEST(GaxCodec, OpenRequestCarriesALongPathOnlyToNewerPeers) {
    char path[] = "/tmp/f";
    ropenReq r = {path, O_RDWR | O_NONBLOCK | O_CREAT, 0644, nullptr};
    TAVHeader h34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_ropenReq(&e.x, &r, &h34));
    EXPECT_EQ(e.bytes(), golden("gax.hex", "ropen"));
    EXPECT_EQ(encodeOpenFlags_(O_RDWR | O_NONBLOCK), 2 + 4 + 8 + 2048);

    std::string longPath = "/" + std::string(299, 'p');
    for (int version : {17, 16}) {
        ropenReq lr = {longPath.data(), O_WRONLY, 0600, nullptr};
        TAVHeader h = hdrV(version);
        EncBuf le;
        ASSERT_TRUE(xdr_ropenReq(&le.x, &lr, &h));
        char buf[GAX_RPATH_LEN];
        ropenReq d = {buf, 0, 0, nullptr};
        DecBuf in(le.bytes());
        ASSERT_TRUE(xdr_ropenReq(&in.x, &d, &h));
        EXPECT_EQ(d.flags, O_WRONLY);
        EXPECT_EQ(std::string(d.path), version >= 17 ? longPath : "") << version;
        xdr_tavfree((xdrFunc_t)xdr_ropenReq, &d, &h);
        EXPECT_EQ(d.longPath, nullptr);
    }
}

TEST(GaxCodec, PortableFormsOfOpenFlagsAndWhence) {
    const struct {
        int wire;
        int local;
    } flags[] = {{1, O_WRONLY},      {2, O_RDWR},     {4, O_NONBLOCK}, {8, O_NONBLOCK},
                 {2048, O_NONBLOCK}, {16, O_APPEND},  {32, O_CREAT},   {64, O_TRUNC},
                 {128, O_EXCL},      {256, O_NOCTTY}, {0, O_RDONLY}};
    for (const auto &f : flags)
        EXPECT_EQ(decodeOpenFlags_(f.wire), f.local) << f.wire;
    const struct {
        int local;
        int wire;
    } whence[] = {{SEEK_SET, 0}, {SEEK_CUR, 2}, {SEEK_END, 4}};
    for (const auto &w : whence) {
        EXPECT_EQ(encodeWhence_(w.local), w.wire);
        EXPECT_EQ(decodeWhence_(w.wire), w.local);
    }
}

TEST(GaxCodec, TerminalSettingsMatchTheirVector) {
    gaxStty s;
    memset(&s, 0, sizeof s);
    s.attr = sampleTermios();
    s.ws.ws_row = 24;
    s.ws.ws_col = 80;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_gaxStty(&e.x, &s, &h));
    EXPECT_EQ(e.bytes(), golden("gax.hex", "stty"));

    gaxStty d;
    memset(&d, 0xAB, sizeof d);
    DecBuf in(golden("gax.hex", "stty"));
    ASSERT_TRUE(xdr_gaxStty(&in.x, &d, &h));
    /* CR3 went out as the bits of CRDLY, CR1, CR2 and CR3 and comes back
     * as CRDLY's value. */
    EXPECT_EQ(d.attr.c_oflag, (tcflag_t)(OPOST | ONLCR | CRDLY));
    EXPECT_EQ(d.attr.c_iflag, s.attr.c_iflag);
    EXPECT_EQ(d.attr.c_cflag, s.attr.c_cflag);
    EXPECT_EQ(d.attr.c_lflag, s.attr.c_lflag);
    EXPECT_EQ(cfgetospeed(&d.attr), (speed_t)B9600);
    EXPECT_EQ(memcmp(d.attr.c_cc, s.attr.c_cc, sizeof d.attr.c_cc), 0);
    EXPECT_EQ(d.ws.ws_col, 80);
}

TEST(GaxCodec, TerminalSpeedsOutsideTheTable) {
    struct termios t = sampleTermios();
    cfsetospeed(&t, B57600);
    EncBuf e;
    ASSERT_TRUE(encodeTermios_(&e.x, &t));
    std::vector<unsigned char> b = e.bytes();
    EXPECT_EQ(b[19], 0) << "a speed the table lacks travels as index 0";

    b[19] = 16; /* an index beyond the table fails the decode */
    struct termios d;
    DecBuf in(b);
    EXPECT_FALSE(decodeTermios_(&in.x, &d));
}

TEST(GaxCodec, ConnectRecordFollowsThePeersVersion) {
    char abc[] = "abc";
    gaxConnect c;
    memset(&c, 0, sizeof c);
    c.eData = {3, abc};
    c.options = 5;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_gaxConnect(&e.x, &c, &h));
    EXPECT_EQ(e.bytes(), golden("gax.hex", "connect"));

    const struct {
        int version;
        int len;
        int options;
    } cases[] = {{34, 3, 5}, {19, 3, 5}, {18, 3, 0}, {2, 0, 0}};
    for (const auto &k : cases) {
        gaxConnect d;
        memset(&d, 0x5A, sizeof d);
        TAVHeader hv = hdrV(k.version);
        DecBuf in(golden("gax.hex", "connect"));
        ASSERT_TRUE(xdr_gaxConnect(&in.x, &d, &hv)) << k.version;
        EXPECT_EQ(d.eData.len, k.len) << k.version;
        EXPECT_EQ(d.options, k.options) << k.version;
        xdr_tavfree((xdrFunc_t)xdr_gaxConnect, &d, &hv);
    }
}

TEST(GaxCodec, DirectoryNamesBeyondTheirFieldDoNotEncode) {
    gaxChdir c;
    memset(&c, 'd', sizeof c);
    c.dir[sizeof c.dir - 1] = '\0'; /* 255 characters: fits */
    TAVHeader h = hdrV(34);
    EncBuf e;
    EXPECT_TRUE(xdr_gaxChdir(&e.x, &c, &h));
    gaxChdir d;
    DecBuf in(e.bytes());
    ASSERT_TRUE(xdr_gaxChdir(&in.x, &d, &h));
    EXPECT_EQ(strlen(d.dir), 255u);

    /* A peer's 300-character name does not fit the 256-byte field. */
    std::string text(300, 'x');
    char *p = text.data();
    EncBuf big;
    ASSERT_TRUE(tq_xdrString(&big.x, &p, 400));
    DecBuf in2(big.bytes());
    EXPECT_FALSE(xdr_gaxChdir(&in2.x, &d, &h));
}
