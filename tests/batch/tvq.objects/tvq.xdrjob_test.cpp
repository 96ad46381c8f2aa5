/*
 * Tests the XDR codecs for forced runs, job attributes, job messages, job groups and queue jobs.
 * The usual path encodes a filled record into an EncBuf, compares the bytes with a named vector of
 * jobobjects.hex, then decodes through a DecBuf and checks the fields. The TAVHeader handed to a
 * codec chooses the wire form by version and by bit 0x01 of reserved0, so bytes, header and record
 * have to match. Decoded records own heap memory and go back through release() or their own free
 * function before reuse. Further cases feed cut streams or false counts and expect a failure that
 * leaves nothing allocated.
 */
#include "batch/tvq.objects/tvq.xdrjob.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"
#include "tests/standins/testutil.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// The vector comes back by value, so a test may patch or cut its bytes without disturbing later
// lookups of the same name.
std::vector<unsigned char> vec(const char *name) {
    return golden("jobobjects.hex", name);
}

// T is deduced from both the codec and the record, so the compiler refuses a mismatched pair
// before the cast to xdrFunc_t erases the type. The header has to describe the form in which the
// record was decoded, because the codec itself is what walks the record.
template <typename T> void release(bool_t (*codec)(XDR *, T *, TAVHeader *), T *rec, TAVHeader *h) {
    xdr_tavfree((xdrFunc_t)codec, rec, h);
}

TEST(ForcedRun, HostsCarryTheirSlotCountsBothWays) {
    TAVHeader h = hdrV(34);
    char a[] = "hostA", b[] = "hostB";
    char *hosts[] = {a, b};
    int slots[] = {4, 0};
    // The job id packs an array index into the upper 32 bits and the job number into the lower
    // ones: index 3 and job 77 give 12884901965. The strings are local arrays, so this record must
    // never be passed to release().
    struct runJobReq r = {(int64_t)3 << 32 | 77, 2, hosts, 1, slots};
    EncBuf e;
    ASSERT_TRUE(xdr_runJobReq(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("runjob_v34"));

    // Decoding starts from the stored vector rather than from e.bytes(), because an error made
    // alike in encoder and decoder would survive a plain round trip.
    DecBuf d(vec("runjob_v34"));
    struct runJobReq back = {};
    ASSERT_TRUE(xdr_runJobReq(&d.x, &back, &h));
    EXPECT_EQ(back.jobId, (int64_t)3 << 32 | 77);
    ASSERT_EQ(back.numHosts, 2);
    EXPECT_STREQ(back.hostname[0], "hostA");
    EXPECT_STREQ(back.hostname[1], "hostB");
    EXPECT_EQ(back.slots[0], 4);
    EXPECT_EQ(back.slots[1], 0);
    release(xdr_runJobReq, &back, &h);
    // Releasing must clear the pointer and the count together; a count of 2 left over a null array
    // would send the next pass through freed hosts.
    EXPECT_EQ(back.hostname, nullptr);
    EXPECT_EQ(back.numHosts, 0);

    /* without a slot array the names go bare */
    r.slots = nullptr;
    EncBuf bare;
    ASSERT_TRUE(xdr_runJobReq(&bare.x, &r, &h));
    DecBuf d2(bare.bytes());
    struct runJobReq back2 = {};
    ASSERT_TRUE(xdr_runJobReq(&d2.x, &back2, &h));
    EXPECT_STREQ(back2.hostname[0], "hostA");
    // The decoder supplies a slots array even for bare names, so an index into it is valid, and 0
    // reads the same as an explicit count of 0.
    EXPECT_EQ(back2.slots[0], 0);
    release(xdr_runJobReq, &back2, &h);
}

// Covers the form without an index word, where the upper half of the job id stays 0 and the id is
// plainly 9, and the splitting of a host name from its slot count. A wire name such as a#b#2 gives
// the host a#b with 2 slots.
TEST(ForcedRun, OldPeerAndNamesWithHashes) {
    TAVHeader v7 = hdrV(7);
    DecBuf d(vec("runjob_v7"));
    struct runJobReq r = {};
    ASSERT_TRUE(xdr_runJobReq(&d.x, &r, &v7));
    EXPECT_EQ(r.jobId, 9); /* no index word below version 8 */
    EXPECT_EQ(r.options, 2);
    EXPECT_STREQ(r.hostname[0], "a#b"); /* cut at the last '#' only */
    EXPECT_EQ(r.slots[0], 2);
    // The position shows that the whole vector was consumed; bytes left over would be taken for
    // the start of whatever follows in a real stream.
    EXPECT_EQ(d.pos(), vec("runjob_v7").size());
    release(xdr_runJobReq, &r, &v7);

    /* a host count the stream cannot hold allocates nothing */
    TAVHeader h = hdrV(34);
    // The first word announces 0x00100000, that is 1048576 hosts, while 8 bytes remain. Even empty
    // names need 4 bytes apiece, so the count can be refused before memory is requested for it.
    std::vector<unsigned char> lie = {0x00, 0x10, 0x00, 0x00, 0, 0, 0, 1, 0, 0, 0, 1};
    DecBuf dl(lie);
    struct runJobReq bad = {};
    EXPECT_FALSE(xdr_runJobReq(&dl.x, &bad, &h));
    // A failed decode has to leave the record in a state that the ordinary free pass accepts,
    // since callers release without asking how far the decode came.
    release(xdr_runJobReq, &bad, &h);
}

TEST(JobAttributes, GoldenAndTheNameLimit) {
    TAVHeader h = hdrV(34);
    struct jobAttrReq r = {(int64_t)1 << 32 | 42, 7, "name"};
    EncBuf e;
    ASSERT_TRUE(xdr_jobAttrReq(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("jobattr_v34"));
    DecBuf d(vec("jobattr_v34"));
    struct jobAttrReq back;
    // Filling the record with 'x' removes any zero byte that could end the name by luck, so the
    // string comparison below passes only if the decoder writes the terminator itself. The name is
    // an array inside the record, which is why nothing is released in this test.
    memset(&back, 'x', sizeof back);
    ASSERT_TRUE(xdr_jobAttrReq(&d.x, &back, &h));
    EXPECT_EQ(back.jobId, r.jobId);
    EXPECT_EQ(back.value, 7);
    EXPECT_STREQ(back.name, "name");

    /* 64 characters fit; a peer's 65 are refused */
    struct jobAttrReq full = {1, 0, {}};
    // The empty initializer zeroed the whole array, so the 64 characters written here still have a
    // terminator behind them.
    memset(full.name, 'n', JOBATTR_NAMELEN);
    EncBuf e64;
    ASSERT_TRUE(xdr_jobAttrReq(&e64.x, &full, &h));
    DecBuf d64(e64.bytes());
    ASSERT_TRUE(xdr_jobAttrReq(&d64.x, &back, &h));
    EXPECT_EQ(strlen(back.name), (size_t)JOBATTR_NAMELEN);
    // The last word is the string length, 65. XDR pads strings to a multiple of four, hence the 68
    // bytes appended next: the text is complete, and the refusal comes from its length and not
    // from a short stream.
    std::vector<unsigned char> longer = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 65};
    longer.resize(longer.size() + 68, 'n');
    DecBuf d65(longer);
    EXPECT_FALSE(xdr_jobAttrReq(&d65.x, &back, &h));
}

TEST(JobMessages, RequestWithExtrasAndWithout) {
    TAVHeader h = hdrV(34);
    char name[] = "j", desc[] = "hi", user[] = "bob";
    struct jobExternalMsgReq r = {
        EXT_MSG_OPT_EXTRA, (int64_t)2 << 32 | 12, name, 1, desc, 7, 5, 100, user, 3, 4};
    EncBuf e;
    ASSERT_TRUE(xdr_jobExternalMsgReq(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("extmsgreq_v34_extra"));
    // The estimate is a bound and not an exact size: it may exceed the encoded bytes but must not
    // fall below them.
    EXPECT_GE(xdrsize_jobExternalMsgReq(&r), (int)e.bytes().size());

    DecBuf d(vec("extmsgreq_v34_extra"));
    struct jobExternalMsgReq back = {};
    ASSERT_TRUE(xdr_jobExternalMsgReq(&d.x, &back, &h));
    EXPECT_EQ(back.jobId, r.jobId);
    EXPECT_STREQ(back.jobName, "j");
    EXPECT_STREQ(back.desc, "hi");
    EXPECT_STREQ(back.userName, "bob");
    EXPECT_EQ(back.dataSize, 5);
    EXPECT_EQ(back.postTime, 100);
    EXPECT_EQ(back.extra1, 3);
    EXPECT_EQ(back.extra2, 4);

    /* decoding into a record that still holds strings releases them first
     * (the sanitizer build sees the leak otherwise); without bit 0x200 both
     * extras are -1 */
    r.options = 0;
    EncBuf e2;
    ASSERT_TRUE(xdr_jobExternalMsgReq(&e2.x, &r, &h));
    // The record still holds 3 and 4 in its extras, yet with the option bit cleared neither
    // travels. Two integers of 4 bytes make the difference of 8.
    EXPECT_EQ(e2.bytes().size(), vec("extmsgreq_v34_extra").size() - 8);
    DecBuf d2(e2.bytes());
    ASSERT_TRUE(xdr_jobExternalMsgReq(&d2.x, &back, &h));
    EXPECT_EQ(back.extra1, -1);
    EXPECT_EQ(back.extra2, -1);
    release(xdr_jobExternalMsgReq, &back, &h);
    EXPECT_EQ(back.desc, nullptr);

    /* a data size that one word cannot carry is not sent cut short */
    r.dataSize = (int64_t)1 << 32;
    // The low 32 bits of this size are 0, so a codec that merely narrowed the value would announce
    // an empty message instead of failing.
    EncBuf e3;
    EXPECT_FALSE(xdr_jobExternalMsgReq(&e3.x, &r, &h));
}

// Requests and replies from old peers carry a numeric user id, and the decoder looks the name up
// on the local machine. The two differ for an id without an account: the request decodes with an
// empty name, while the reply is refused.
TEST(JobMessages, OldPeersGetTheUserNameFromTheUserId) {
    TAVHeader v8 = hdrV(8);
    struct passwd *pw = getpwuid(0);
    ASSERT_NE(pw, nullptr);
    // getpwuid returns static storage that a later call may overwrite, and both this test and the
    // codec call it again, so the name is copied at once.
    std::string rootName = pw->pw_name;
    uid_t unknown = 0x7ffffff0;
    // The test depends on the machine having no account with this id. The value also fits a
    // positive int, which the cast in the reply record below needs.
    ASSERT_EQ(getpwuid(unknown), nullptr);

    struct {
        uid_t uid;
        const char *reqName;
        bool replyDecodes;
    } cases[] = {{0, rootName.c_str(), true}, {unknown, "", false}};
    for (auto &c : cases) {
        std::vector<unsigned char> b = vec("extmsgreq_v8");
        // Writes the id over bytes 28 to 31 in big-endian order, as XDR integers travel. For
        // 0x7ffffff0 the shifts 24, 16, 8 and 0 give 7f, ff, ff, f0.
        for (int k = 0; k < 4; k++)
            b[28 + k] = (unsigned char)(c.uid >> (24 - 8 * k));
        DecBuf d(b);
        struct jobExternalMsgReq r = {};
        ASSERT_TRUE(xdr_jobExternalMsgReq(&d.x, &r, &v8)) << c.uid;
        EXPECT_EQ(r.jobId, (int64_t)2 << 32 | 12);
        EXPECT_STREQ(r.userName, c.reqName);
        EXPECT_EQ(d.pos(), b.size());
        release(xdr_jobExternalMsgReq, &r, &v8);

        /* the reply of such a peer: the same fields without the name */
        char desc[] = "hi";
        struct jobExternalMsgReply rep = {12, {0, 1, desc, (int)c.uid, 5, 100, 1, nullptr}, 0};
        char nm[] = "x";
        rep.msg.userName = nm;
        // The bytes of an old reply are made by encoding the current form and trimming its tail.
        // The name "x" costs 8 of the 16 bytes removed: a length word and one character padded to
        // four.
        TAVHeader enc = hdrV(34);
        EncBuf e;
        ASSERT_TRUE(xdr_jobExternalMsgReply(&e.x, &rep, &enc));
        std::vector<unsigned char> old = e.bytes();
        old.resize(old.size() - 4 - 8 - 4); /* no further integer, name or index word */
        DecBuf dr(old);
        struct jobExternalMsgReply back = {};
        EXPECT_EQ(xdr_jobExternalMsgReply(&dr.x, &back, &v8 /* index word expected */), FALSE);
        release(xdr_jobExternalMsgReply, &back, &v8); /* a failed decode leaves it freeable */
        TAVHeader v7 = hdrV(7);
        // The failed attempt has already moved the first stream, so the version-7 decode gets a
        // fresh one over the same bytes.
        DecBuf dr7(old);
        EXPECT_EQ(xdr_jobExternalMsgReply(&dr7.x, &back, &v7) != 0, c.replyDecodes) << c.uid;
        if (c.replyDecodes) {
            EXPECT_EQ(back.msg.userName, rootName);
        }
        release(xdr_jobExternalMsgReply, &back, &v7);
    }
}

TEST(JobMessages, ReplyAlwaysAnnouncesItsLastInteger) {
    char desc[] = "hi", user[] = "bob";
    struct jobExternalMsgReply r = {(int64_t)2 << 32 | 12, {0, 1, desc, 7, 5, 100, 1, user}, 9};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_jobExternalMsgReply(&e.x, &r, &h));
    // The encoder sets this bit in the caller's header. The decode below reuses h and reads the
    // last integer only because the encode ran first.
    EXPECT_EQ(h.reserved0 & 0x01, 0x01);
    EXPECT_EQ(e.bytes(), vec("extmsgreply_v34"));
    EXPECT_GE(xdrsize_jobExternalMsgReply(&r), (int)e.bytes().size());

    DecBuf d(vec("extmsgreply_v34"));
    struct jobExternalMsgReply back = {};
    ASSERT_TRUE(xdr_jobExternalMsgReply(&d.x, &back, &h));
    EXPECT_EQ(back.jobId, r.jobId);
    EXPECT_EQ(back.msg.msgIdx, 1);
    EXPECT_STREQ(back.msg.desc, "hi");
    EXPECT_EQ(back.msg.dataStatus, 1);
    EXPECT_STREQ(back.msg.userName, "bob");
    EXPECT_EQ(back.further, 9);
    release(xdr_jobExternalMsgReply, &back, &h);

    /* a version-34 header without the bit: the last word is not read */
    TAVHeader plain = hdrV(34);
    // A separate header is needed because h now carries the bit. The final 4 bytes stay unread,
    // and the field is reported as 0.
    DecBuf d2(vec("extmsgreply_v34"));
    ASSERT_TRUE(xdr_jobExternalMsgReply(&d2.x, &back, &plain));
    EXPECT_EQ(back.further, 0);
    EXPECT_EQ(d2.pos(), vec("extmsgreply_v34").size() - 4);
    release(xdr_jobExternalMsgReply, &back, &plain);

    /* the bit alone decides, at any version */
    struct {
        int version, reserved0;
        bool read;
    } gates[] = {{20, 0x01, true}, {33, 0x01, true}, {35, 0x01, true}, {35, 0, false}, {20, 0, false}};
    for (const auto &g : gates) {
        SCOPED_TRACE(g.version);
        SCOPED_TRACE(g.reserved0);
        // The encoder sets the bit in the header it is given, so the decode takes its own header;
        // with a shared one the cases without the bit could not be expressed.
        TAVHeader eh = hdrV(g.version);
        EncBuf eg;
        ASSERT_TRUE(xdr_jobExternalMsgReply(&eg.x, &r, &eh));
        EXPECT_EQ(eh.reserved0 & 0x01, 0x01);
        TAVHeader dh = hdrV(g.version, g.reserved0);
        DecBuf dg(eg.bytes());
        struct jobExternalMsgReply got = {};
        ASSERT_TRUE(xdr_jobExternalMsgReply(&dg.x, &got, &dh));
        EXPECT_EQ(got.further, g.read ? 9 : 0);
        // Where the bit is missing, as in version 35 with reserved0 0, the decode succeeds and
        // stops exactly 4 bytes before the end.
        EXPECT_EQ(dg.pos(), eg.bytes().size() - (g.read ? 0 : 4));
        release(xdr_jobExternalMsgReply, &got, &dh);
    }
}

TEST(JobGroups, RequestAcrossVersions) {
    // Both vectors hold the same values apart from what their version leaves out: at 16 the fifth
    // string becomes empty, and at 16 and 18 the field v19 becomes -1.
    struct {
        const char *vector;
        int version;
        const char *fifth;
        int v19;
    } cases[] = {{"jgrpreq_v18", 18, "e", -1}, {"jgrpreq_v16", 16, "", -1}};
    for (auto &c : cases) {
        TAVHeader h = hdrV(c.version);
        DecBuf d(vec(c.vector));
        struct jgrpReq r;
        // The pattern proves that the decoder also assigns the fields the stream does not carry.
        // An untouched integer would read 0x5a5a5a5a, and an untouched new_owner would hand a wild
        // pointer to the release.
        memset(&r, 0x5a, sizeof r);
        ASSERT_TRUE(xdr_jgrpReq(&d.x, &r, &h)) << c.vector;
        EXPECT_EQ(r.time, 1000);
        EXPECT_EQ(r.options, 1);
        EXPECT_STREQ(r.str1, "/a");
        EXPECT_STREQ(r.str2, "b");
        EXPECT_STREQ(r.str3, "c");
        EXPECT_STREQ(r.str4, "d");
        EXPECT_STREQ(r.str5, c.fifth);
        EXPECT_EQ(r.v8, 5);
        EXPECT_EQ(r.v19, c.v19);
        EXPECT_EQ(r.ext.new_owner, nullptr);
        EXPECT_EQ(d.pos(), vec(c.vector).size());
        release(xdr_jgrpReq, &r, &h);
    }

    /* the owner extension only with bit 0x01 of a version-34 header */
    char s1[] = "/a", s2[] = "b", s3[] = "c", s4[] = "d", s5[] = "e", owner[] = "alice";
    struct jgrpReq r = {s1, s2, s3, s4, s5, 1000, 1, 5, 19, 0, {42, owner}};
    TAVHeader noBit = hdrV(34), bit = hdrV(34, 0x01);
    EncBuf e1, e2;
    ASSERT_TRUE(xdr_jgrpReq(&e1.x, &r, &noBit));
    ASSERT_TRUE(xdr_jgrpReq(&e2.x, &r, &bit));
    // The strings equal those of the version-18 vector, so the 4 extra bytes are the integer v19,
    // which version 18 does not send.
    EXPECT_EQ(e1.bytes().size(), vec("jgrpreq_v18").size() + 4);
    EXPECT_GT(e2.bytes().size(), e1.bytes().size());
    EXPECT_EQ(noBit.reserved0, 0); /* the requester sets it, not the codec */
    DecBuf d(e2.bytes());
    struct jgrpReq back = {};
    ASSERT_TRUE(xdr_jgrpReq(&d.x, &back, &bit));
    EXPECT_EQ(back.v19, 19);
    EXPECT_EQ(back.ext.new_owner_id, 42);
    EXPECT_STREQ(back.ext.new_owner, "alice");
    EXPECT_GT(xdrsize_jgrpReqExt(&back.ext), 0);
    release(xdr_jgrpReq, &back, &bit);
    EXPECT_EQ(back.ext.new_owner, nullptr);

    /* a NULL string cannot be sent */
    r.str3 = nullptr;
    EncBuf e3;
    EXPECT_FALSE(xdr_jgrpReq(&e3.x, &r, &bit));
}

TEST(JobGroups, ReplyAndControl) {
    // The two headers stand on either side of version 20, where the reply gains its list of names
    // and the control record its second string.
    TAVHeader v20 = hdrV(20), v19 = hdrV(19);
    DecBuf d(vec("jgrpreply_v20"));
    struct jgrpReply r = {};
    ASSERT_TRUE(xdr_jgrpReply(&d.x, &r, &v20));
    EXPECT_STREQ(r.str, "ok");
    ASSERT_EQ(r.numNames, 2);
    EXPECT_STREQ(r.names[1], "bb");
    EncBuf e;
    ASSERT_TRUE(xdr_jgrpReply(&e.x, &r, &v20));
    EXPECT_EQ(e.bytes(), vec("jgrpreply_v20"));
    release(xdr_jgrpReply, &r, &v20);
    EXPECT_EQ(r.names, nullptr);
    EXPECT_EQ(r.numNames, 0);

    /* below version 20 the reply ends after its string */
    DecBuf d19(vec("jgrpreply_v20"));
    ASSERT_TRUE(xdr_jgrpReply(&d19.x, &r, &v19));
    EXPECT_EQ(r.numNames, 0);
    EXPECT_EQ(r.names, nullptr);
    // Eight bytes are the string alone: a length word and "ok" padded to four. The names behind it
    // remain in the stream.
    EXPECT_EQ(d19.pos(), 8u);
    release(xdr_jgrpReply, &r, &v19);

    /* a negative count codes no names */
    std::vector<unsigned char> neg = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xfe};
    // The stream is an empty string followed by 0xfffffffe, which is -2 as a signed integer. The
    // count comes back as 0, so a loop over the names has nothing to visit.
    DecBuf dn(neg);
    ASSERT_TRUE(xdr_jgrpReply(&dn.x, &r, &v20));
    EXPECT_EQ(r.numNames, 0);
    EXPECT_EQ(r.names, nullptr);
    release(xdr_jgrpReply, &r, &v20);

    DecBuf dc(vec("jgrpctrl_v20"));
    struct jgrpCtrl c = {};
    ASSERT_TRUE(xdr_jgrpCtrl(&dc.x, &c, &v20));
    EXPECT_EQ(c.int1, 3);
    EXPECT_EQ(c.int2, 4);
    EXPECT_STREQ(c.str1, "/g");
    EXPECT_STREQ(c.str2, "z");
    EncBuf ec;
    ASSERT_TRUE(xdr_jgrpCtrl(&ec.x, &c, &v19)); /* always coded */
    EXPECT_EQ(ec.bytes(), vec("jgrpctrl_v20"));
    release(xdr_jgrpCtrl, &c, &v20);
    DecBuf dc19(vec("jgrpctrl_v20"));
    // Encoding and decoding are not symmetric here: the encoder writes the second string even at
    // version 19, but a version-19 decode leaves it empty although the bytes hold "z".
    ASSERT_TRUE(xdr_jgrpCtrl(&dc19.x, &c, &v19));
    EXPECT_STREQ(c.str2, "");
    release(xdr_jgrpCtrl, &c, &v19);
}

TEST(JobGroups, ListDecodeOwnsItsEntries) {
    TAVHeader v19 = hdrV(19);
    int count = -1;
    std::vector<unsigned char> b = vec("jgrplist_v19");
    // A memory stream works on the buffer it is given, so this copy has to outlive the stream.
    std::vector<char> buf(b.begin(), b.end());
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_DECODE);
    struct jgrplist *l = xdr_jgrplist(&x, &count, &v19); /* destroys x */
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(l[0].str1, "/g");
    EXPECT_STREQ(l[0].str2, "p");
    EXPECT_STREQ(l[0].str3, "y");
    EXPECT_STREQ(l[0].str4, "x");
    EXPECT_EQ(l[0].v19, 99);
    // The counters hold 1, 2, 3 and so on, so two fields read in the wrong order would show.
    for (int k = 0; k < JGRPLIST_COUNTERS; k++)
        EXPECT_EQ(l[0].counters[k], k + 1);

    // A null result is ambiguous, since an empty list gives it as well as a failure. The caller
    // has to look at tvqerrno, where 0 means empty.
    struct {
        std::vector<unsigned char> bytes;
        int err;
    } cases[] = {
        {{0, 0, 0, 0}, 0},                                              /* empty: NULL, yet no failure */
        {{0, 0, 0, 2, 0, 0, 0, 1, 0x70, 0, 0, 0}, TVQE_NO_MEM},         /* more entries than bytes */
        {std::vector<unsigned char>(b.begin(), b.end() - 4), TVQE_XDR}, /* cut short */
    };
    for (auto &c : cases) {
        std::vector<char> cb(c.bytes.begin(), c.bytes.end());
        XDR cx;
        tq_xdrMemCreate(&cx, cb.data(), (u_int)cb.size(), XDR_DECODE);
        // Starting from -1 shows that the codec writes both the error and the count, including the
        // 0 of the empty list.
        tvqerrno = -1;
        count = -1;
        EXPECT_EQ(xdr_jgrplist(&cx, &count, &v19), nullptr);
        EXPECT_EQ(tvqerrno, c.err);
        EXPECT_EQ(count, 0);
    }
}

TEST(QueueJobs, RequestNamesAreFramed) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("extsch_req"));
    struct jobExtschInfoReq r = {};
    ASSERT_TRUE(xdr_jobExtschInfoReq(&d.x, &r, &h));
    ASSERT_EQ(r.numQueues, 3);
    EXPECT_STREQ(r.queues[0], "q1");
    EXPECT_STREQ(r.queues[1], "normal");
    EXPECT_STREQ(r.queues[2], "q3"); /* the extra bytes of frame 2 skipped */

    /* encoding writes exact frames, within the size estimate */
    EncBuf e;
    ASSERT_TRUE(xdr_jobExtschInfoReq(&e.x, &r, &h));
    std::vector<unsigned char> want = vec("extsch_req");
    // Frame 2 starts at byte 16 with its own length word. "normal" needs that word, a string
    // length and 8 padded characters, 16 bytes or 0x10 in all, so bytes 32 to 35 are the surplus
    // that an exact encoder does not write.
    want.erase(want.begin() + 32, want.begin() + 36);
    want[19] = 0x10;
    EXPECT_EQ(e.bytes(), want);
    EXPECT_GE(xdrsize_jobExtschInfoReq(&r), (int)want.size());
    free_jobExtschInfoReq(&r);
    EXPECT_EQ(r.queues, nullptr);
    // A second free and a null record must both be accepted, which relies on the first call
    // clearing the array pointer.
    free_jobExtschInfoReq(&r);
    free_jobExtschInfoReq(nullptr);

    /* a name that fails releases the ones before it */
    std::vector<unsigned char> cut = vec("extsch_req");
    // The last frame is 12 bytes long, so removing 6 breaks the third name after two have been
    // decoded and allocated.
    cut.resize(cut.size() - 6);
    DecBuf dc(cut);
    EXPECT_FALSE(xdr_jobExtschInfoReq(&dc.x, &r, &h));
    EXPECT_EQ(r.numQueues, 0);
    EXPECT_EQ(r.queues, nullptr);
    EXPECT_FALSE(xdr_jobExtschInfoReq(&dc.x, &r, nullptr));
}

// Old peers do not send the thread count, so it has to arrive as 0 at version 12 and as 6 at
// version 33. The second half sends a full reply through the version-34 form.
TEST(QueueJobs, JobRecordByPeerVersion) {
    struct {
        const char *vector;
        int version;
        int nthreads;
    } cases[] = {{"extsch_job_v12", 12, 0}, {"extsch_job_v33", 33, 6}};
    for (auto &c : cases) {
        TAVHeader h = hdrV(c.version);
        DecBuf d(vec(c.vector));
        struct jobExtschInfo j = {};
        ASSERT_TRUE(xdr_jobExtschInfo(&d.x, &j, &h)) << c.vector;
        EXPECT_EQ(j.jobId, (int64_t)1 << 32 | 5);
        EXPECT_EQ(j.value, 2);
        EXPECT_EQ(j.time, 100);
        EXPECT_EQ(j.usage.mem, 10);
        EXPECT_EQ(j.usage.stime, 4);
        EXPECT_EQ(j.usage.nthreads, c.nthreads);
        EXPECT_EQ(j.usage.KVP.numKVP, 0);
        EXPECT_EQ(d.pos(), vec(c.vector).size());
        release(xdr_jobExtschInfo, &j, &h);
    }

    /* a version-34 reply round trip, with processes and a key-value list
     * from a memory figure beyond an int */
    TAVHeader h = hdrV(34);
    struct pidInfo pids[2] = {{10, 1, 10, 5}, {11, 10, 10, 5}};
    int pgids[1] = {10};
    struct jobExtschInfo j = {};
    j.jobId = 77;
    j.value = 3;
    j.time = 200;
    // This is 21474836480, whose low 32 bits are 0, so a figure cut to one word would come back as
    // 0 instead of something nearly right.
    j.usage.mem = (int64_t)5 << 32;
    j.usage.npids = 2;
    j.usage.pidInfo = pids;
    j.usage.npgids = 1;
    j.usage.pgid = pgids;
    j.usage.nthreads = 8;
    // The reply holds pointers to records, so freeing a decoded one has to release the jobs one by
    // one before the array. The record built here borrows stack memory and is not freed.
    struct jobExtschInfo *jobs[] = {&j};
    struct jobExtschInfoReply rep = {1, 0, jobs};
    EncBuf e(8192);
    ASSERT_TRUE(xdr_jobExtschInfoReply(&e.x, &rep, &h));
    EXPECT_GE(xdrsize_jobExtschInfoReply(&rep), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct jobExtschInfoReply back = {};
    ASSERT_TRUE(xdr_jobExtschInfoReply(&d.x, &back, &h));
    ASSERT_EQ(back.numJobs, 1);
    EXPECT_EQ(back.jobs[0]->jobId, 77);
    EXPECT_EQ(back.jobs[0]->usage.mem, (int64_t)5 << 32);
    EXPECT_EQ(back.jobs[0]->usage.npids, 2);
    EXPECT_EQ(back.jobs[0]->usage.pidInfo[1].ppid, 10);
    EXPECT_EQ(back.jobs[0]->usage.nthreads, 8);
    free_jobExtschInfoReply(&back);
    EXPECT_EQ(back.jobs, nullptr);
    EXPECT_EQ(back.numJobs, 0);
    free_jobExtschInfoReply(&back); /* twice is harmless */
}

TEST(QueueJobs, AFailedJobReleasesTheReply) {
    TAVHeader v12 = hdrV(12);
    struct {
        // The second stream announces 127 jobs with 4 bytes left, and the third a count of -1.
        // Neither may reach an allocation sized by the count.
        std::vector<unsigned char> bytes;
    } cases[] = {
        {vec("extsch_reply_v12_bad2")},
        {{0, 0, 0, 0x7f, 0, 0, 0, 0}}, /* more jobs than bytes */
        {{0xff, 0xff, 0xff, 0xff}},    /* a negative count */
    };
    for (auto &c : cases) {
        DecBuf d(c.bytes);
        struct jobExtschInfoReply r = {};
        EXPECT_FALSE(xdr_jobExtschInfoReply(&d.x, &r, &v12));
        EXPECT_EQ(r.numJobs, 0);
        EXPECT_EQ(r.jobs, nullptr); /* the sanitizer build sees any job left */
    }
    // A count of 0 is a complete reply: the decode succeeds with a null array, so null jobs alone
    // do not mean failure.
    DecBuf empty(std::vector<unsigned char>{0, 0, 0, 0});
    struct jobExtschInfoReply r = {};
    EXPECT_TRUE(xdr_jobExtschInfoReply(&empty.x, &r, &v12));
    EXPECT_EQ(r.jobs, nullptr);
    EXPECT_FALSE(xdr_jobExtschInfoReply(&empty.x, &r, nullptr));
}

/* The sub-records of a job group request and of a queue job are logged by
 * name when they fail. */
TEST(JobGroups, AFailedSubRecordIsLoggedByName) {
    using Bytes = std::vector<unsigned char>;
    char s1[] = "/a", s2[] = "b", s3[] = "c", s4[] = "d", s5[] = "e", owner[] = "alice";
    struct jgrpReq req = {s1, s2, s3, s4, s5, 1000, 1, 5, 19, 0, {42, owner}};
    // The bit is required here, because without it the owner extension would not be encoded and
    // the cut would hit another field.
    TAVHeader bit = hdrV(34, 0x01), v34 = hdrV(34);
    EncBuf eg;
    ASSERT_TRUE(xdr_jgrpReq(&eg.x, &req, &bit));
    struct jobExtschInfo job = {};
    job.jobId = 77;
    EncBuf ej;
    ASSERT_TRUE(xdr_jobExtschInfo(&ej.x, &job, &v34));
    auto cut = [](Bytes b) {
        // XDR data comes in units of four bytes, so dropping two leaves the last unit incomplete.
        // The fields before it still decode, and the failure falls in the sub-record written last.
        b.resize(b.size() - 2);
        return b;
    };
    // A case pairs the damaged bytes with a decoder, its header and the expected log line. The
    // decoders release whatever a failed attempt kept, so the runs stay free of leaks.
    std::vector<tqtest::FailureLine> cases = {
        {"owner extension cut", cut(eg.bytes()),
         [](XDR *x, TAVHeader *h) {
             struct jgrpReq r = {};
             bool_t ok = xdr_jgrpReq(x, &r, h);
             release(xdr_jgrpReq, &r, h);
             return ok;
         },
         bit, "xdr_jgrpReq: xdr_complex() failed."},
        {"usage key-value list cut", cut(ej.bytes()),
         [](XDR *x, TAVHeader *h) {
             struct jobExtschInfo j = {};
             bool_t ok = xdr_jobExtschInfo(x, &j, h);
             release(xdr_jobExtschInfo, &j, h);
             return ok;
         },
         v34, "xdr_jobExtschInfo: xdr_jruKVP() failed."},
    };
    tqtest::expectFailureLines(cases);
}

} // namespace

TEST(JobMessages, SizeEstimatesCountEachStringRoundedDown) {
    char name[] = "job1", desc[] = "ab", user[] = "u"; /* r: 4, 0, 0 */
    struct jobExternalMsgReq req = {};
    req.jobName = name;
    req.desc = desc;
    req.userName = user;
    struct jobExternalMsgReply reply = {};
    reply.msg.desc = name;
    reply.msg.userName = nullptr;
    struct Case {
        const char *what;
        int got, want;
    };
    // The expected values are a fixed part plus string lengths rounded down to a multiple of four.
    // The request adds 4 for "job1" and 0 for "ab" and "u"; the reply adds 4 for its text, and its
    // null user name adds nothing.
    for (const Case &c : {Case{"request", xdrsize_jobExternalMsgReq(&req), 68 + 4},
                          Case{"reply", xdrsize_jobExternalMsgReply(&reply), 52 + 4},
                          Case{"no request", xdrsize_jobExternalMsgReq(nullptr), 0},
                          Case{"no reply", xdrsize_jobExternalMsgReply(nullptr), 0}})
        EXPECT_EQ(c.got, c.want) << c.what;
}
