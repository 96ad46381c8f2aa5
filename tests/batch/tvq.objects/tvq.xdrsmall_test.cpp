/*
 * Checks the codecs of the small request and reply records in both directions. A test takes a
 * golden vector or encodes a record built from local arrays, decodes the bytes into another record
 * and compares the fields. The version and bits in the TAVHeader decide which fields travel, so
 * old peers are imitated by lower versions and by cutting or patching bytes. Decoded records are
 * mostly released through xdr_tavfree with the codec and header that read them; records built by
 * hand point at local arrays and must not go there.
 */
#include "batch/tvq.objects/tvq.xdrsmall.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// Returns a copy, so a test may patch or shorten the bytes without changing the vector for the
// others.
std::vector<unsigned char> vec(const char *name) {
    return golden("smallobjects.hex", name);
}

TEST(HostPartitions, GoldenReplyDecodesAndEncodesAgain) {
    TAVHeader h = hdrV(34);
    // Sets two feature bits: with 0x80 the 64-bit figure v7 travels in two words, and with 0x01
    // the last figure v9 is present. The encoder below needs the same bits to give the golden
    // bytes again.
    h.reserved0 = 0x81;
    DecBuf d(vec("hpart_reply_v34"));
    struct hostPartInfoReply r = {};
    ASSERT_TRUE(xdr_hostPartInfoReply(&d.x, &r, &h));
    ASSERT_EQ(r.numHostParts, 1);
    const struct hostPartInfoEnt &p = r.hostParts[0];
    EXPECT_STREQ(p.hostPart, "hp1");
    EXPECT_STREQ(p.hostList, "h1 h2");
    ASSERT_EQ(p.numUsers, 1);
    const struct hostPartUserInfo &u = p.users[0];
    EXPECT_STREQ(u.user, "u1");
    EXPECT_EQ(u.v2, 10);
    EXPECT_EQ(u.v4, 3);
    EXPECT_FLOAT_EQ(u.v3, 1.5f);
    // High word 1 and low word 2, so a lost half or swapped halves would give another number.
    EXPECT_EQ(u.v7, 0x100000002LL);
    EXPECT_FLOAT_EQ(u.v9, 0.25f);

    EncBuf e;
    ASSERT_TRUE(xdr_hostPartInfoReply(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("hpart_reply_v34"));

    /* a second decode releases the first one's partitions (the sanitizer
     * build sees a leak or a double release otherwise) */
    DecBuf d2(vec("hpart_reply_v34"));
    struct hostPartInfoReply r2 = {};
    // From here on the partitions of r are gone, as the codec releases them itself, so r must be
    // neither read nor freed again.
    ASSERT_TRUE(xdr_hostPartInfoReply(&d2.x, &r2, &h));
    xdr_tavfree((xdrFunc_t)xdr_hostPartInfoReply, &r2, &h);
    EXPECT_EQ(r2.hostParts, nullptr);
}

TEST(HostPartitions, OldPeersAndFeatureBits) {
    TAVHeader v3 = hdrV(3);
    DecBuf d(vec("hpart_user_v3"));
    struct hostPartUserInfo u = {};
    ASSERT_TRUE(xdr_hostPartUserInfo(&d.x, &u, &v3));
    EXPECT_EQ(u.v6, (int)0x80000001);
    // The single word is widened as a signed int: 0x80000001 becomes -2147483647, where a
    // zero-extended word would give 2147483649.
    EXPECT_EQ(u.v7, (int64_t)(int)0x80000001);
    EXPECT_EQ(u.v8, 0);
    xdr_tavfree((xdrFunc_t)xdr_hostPartUserInfo, &u, &v3);

    /* without bit 0x80 the 64-bit figure is one word, sign-extended; a
     * version-34 header without bit 0x01 leaves the last figure out */
    TAVHeader v34 = hdrV(34);
    char name[] = "u";
    struct hostPartUserInfo w = {name, 1, 0, 2, 0, 3, -5, 0, 9.5f};
    EncBuf e;
    ASSERT_TRUE(xdr_hostPartUserInfo(&e.x, &w, &v34));
    // The name takes 8 bytes, a length word and a padded word. The seven fields v2 to v8 take one
    // word each, v7 included, which makes 36 bytes with no room for v9.
    EXPECT_EQ(e.bytes().size(), 8u + 16 + 4 + 4 + 4);
    // The encoder writes to the record it is given: v9 was 9.5 and is cleared because the header
    // leaves it out. Callers can't treat an encoded record as unchanged.
    EXPECT_EQ(w.v9, 0);
    DecBuf d2(e.bytes());
    struct hostPartUserInfo back = {};
    ASSERT_TRUE(xdr_hostPartUserInfo(&d2.x, &back, &v34));
    EXPECT_EQ(back.v7, -5);
    // The name is the record's one pointer, so freeing it directly releases everything.
    free(back.user);

    /* a reply with no partitions is two words */
    struct hostPartInfoReply empty = {};
    EncBuf e2;
    ASSERT_TRUE(xdr_hostPartInfoReply(&e2.x, &empty, &v34));
    EXPECT_EQ(e2.bytes().size(), 8u);
}

TEST(AppProfiles, GatesSizeAndAFailedPair) {
    char n[] = "app1", d[] = "d", k1[] = "k1", v1[] = "v1", k2[] = "k2", v2[] = "v2";
    struct keyVal kv[2] = {{k1, v1}, {k2, v2}};
    struct appInfo a = {};
    a.name = n;
    a.v2 = d;
    a.v3to10[0] = 4;
    a.numKVs = 2;
    a.kvs = kv;
    a.v13to17[4] = 17;
    struct appInfoReply r = {1, 0, &a};
    TAVHeader v30 = hdrV(30), v29 = hdrV(29);
    EncBuf e;
    ASSERT_TRUE(xdr_appInfoReply(&e.x, &r, &v30));
    // The size function gives an upper bound for the buffer, not the exact length, so it may be
    // larger than the encoding but never smaller.
    EXPECT_GE(xdrsize_appInfoReply(&r), (int)e.bytes().size());
    DecBuf dd(e.bytes());
    struct appInfoReply back = {};
    ASSERT_TRUE(xdr_appInfoReply(&dd.x, &back, &v30));
    ASSERT_EQ(back.numApps, 1);
    EXPECT_STREQ(back.apps[0].kvs[1].val, "v2");
    EXPECT_EQ(back.apps[0].v13to17[4], 17);
    xdr_tavfree((xdrFunc_t)xdr_appInfoReply, &back, &v30);

    /* a version-29 profile carries no fields 13 to 17 */
    EncBuf e29;
    ASSERT_TRUE(xdr_appInfo(&e29.x, &a, &v29));
    DecBuf d29(e29.bytes());
    struct appInfo old = {};
    ASSERT_TRUE(xdr_appInfo(&d29.x, &old, &v29));
    EXPECT_EQ(old.v13to17[4], 0);
    xdr_tavfree((xdrFunc_t)xdr_appInfo, &old, &v29);

    /* a profile cut inside its second pair leaves nothing allocated */
    std::vector<unsigned char> cut = e29.bytes();
    // The text "v2" takes eight bytes, a length word and a padded word. Dropping six cuts into
    // that length word, when the name and the whole first pair have already been read.
    cut.resize(cut.size() - 6);
    DecBuf dc(cut);
    struct appInfo broken = {};
    EXPECT_FALSE(xdr_appInfo(&dc.x, &broken, &v29));
    // The failed decode has released what it read and cleared the pointers, which is why no free
    // pass follows for this record.
    EXPECT_EQ(broken.name, nullptr);
    EXPECT_EQ(broken.kvs, nullptr);
    struct appInfoReply none = {};
    EXPECT_EQ(xdrsize_appInfoReply(&none), 4);
}

TEST(MigrationRequest, LongHostNamesTravelApartAndComeBackInOrder) {
    // The long name sits between two short ones, so it can only come back in the right place if
    // its position travels with it.
    std::string longName(63, 'h');
    char a[] = "a", b[] = "b";
    char *hosts[] = {a, longName.data(), b};
    struct migReq r = {};
    // The array index goes in the upper 32 bits: 1234 with index 5 is 5 * 4294967296 + 1234 =
    // 21474837714, and a shift right by 32 gives 5 again.
    jobId32To64(&r.jobId, 1234, 5);
    r.numAskedHosts = 3;
    r.askedHosts = hosts;
    r.v5 = -1;
    char empty[] = "";
    r.v6 = empty;
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_migReq(&e.x, &r, &v34));
    EXPECT_EQ(e.bytes(), vec("migreq_v34"));

    DecBuf d(vec("migreq_v34"));
    struct migReq back = {};
    ASSERT_TRUE(xdr_migReq(&d.x, &back, &v34));
    ASSERT_EQ(back.numAskedHosts, 3);
    EXPECT_STREQ(back.askedHosts[0], "a");
    EXPECT_EQ(std::string(back.askedHosts[1]), longName);
    EXPECT_STREQ(back.askedHosts[2], "b");
    EXPECT_EQ(back.jobId >> 32, 5);
    EXPECT_EQ(back.v5, -1);
    xdr_tavfree((xdrFunc_t)xdr_migReq, &back, &v34);

    /* a version-21 peer is sent only the short names */
    TAVHeader v21 = hdrV(21);
    EncBuf e21;
    ASSERT_TRUE(xdr_migReq(&e21.x, &r, &v21));
    DecBuf d21(e21.bytes());
    struct migReq old = {};
    ASSERT_TRUE(xdr_migReq(&d21.x, &old, &v21));
    ASSERT_EQ(old.numAskedHosts, 2);
    // The dropped long name leaves no gap: "b" moves from position 2 to position 1 and the count
    // goes from 3 to 2.
    EXPECT_STREQ(old.askedHosts[1], "b");
    EXPECT_EQ(old.v5, -1);
    EXPECT_STREQ(old.v6, "");
    xdr_tavfree((xdrFunc_t)xdr_migReq, &old, &v21);

    /* a long name whose position lies outside the list is refused */
    std::vector<unsigned char> bad = vec("migreq_v34");
    // Byte 39 is the low byte of a big-endian word, so the position becomes 9 while a list of
    // three names has only positions 0 to 2. Without the range check the decoder would store a
    // pointer beyond the list.
    bad[39] = 9; /* the long host's position */
    DecBuf db(bad);
    struct migReq refused = {};
    EXPECT_FALSE(xdr_migReq(&db.x, &refused, &v34));
    EXPECT_EQ(refused.askedHosts, nullptr);
}

TEST(SmallRequests, OldPeersGetTheirDefaults) {
    /* a control request of a version-12 peer has no message */
    TAVHeader v12 = hdrV(12), v34 = hdrV(34), v7 = hdrV(7);
    char name[] = "host1";
    // The null message is accepted for version 12 because the field is not sent at all, and
    // refused below for version 34, where it would have to be written.
    struct controlReq c = {3, name, nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_controlReq(&e.x, &c, &v12));
    DecBuf d(e.bytes());
    struct controlReq back = {};
    ASSERT_TRUE(xdr_controlReq(&d.x, &back, &v12));
    EXPECT_STREQ(back.name, "host1");
    // The decoder fills in an empty string and not null, so a reader can use the message without
    // asking for the peer's version.
    EXPECT_STREQ(back.message, "");
    xdr_tavfree((xdrFunc_t)xdr_controlReq, &back, &v12);
    /* a missing message cannot be sent to a newer peer */
    EncBuf e2;
    EXPECT_FALSE(xdr_controlReq(&e2.x, &c, &v34));

    /* a job switch of a version-7 peer has index 0; the size is fixed */
    struct jobSwitchReq s = {};
    jobId32To64(&s.jobId, 77, 3);
    strcpy(s.queue, "night");
    EncBuf e3;
    ASSERT_TRUE(xdr_jobSwitchReq(&e3.x, &s, &v34));
    EXPECT_LE((int)e3.bytes().size(), xdrsize_jobSwitchReq());
    std::vector<unsigned char> b = e3.bytes();
    // The index is the last word of the encoding, so cutting four bytes gives what a version-7
    // peer sends. The job was encoded with index 3, and the plain 77 below shows that the index
    // became 0.
    b.resize(b.size() - 4);
    DecBuf d3(b);
    struct jobSwitchReq old = {};
    ASSERT_TRUE(xdr_jobSwitchReq(&d3.x, &old, &v7));
    EXPECT_EQ(old.jobId, 77);
    EXPECT_STREQ(old.queue, "night");

    /* a queue name of 61 characters does not fit its field */
    std::vector<unsigned char> over = {0, 0, 0, 1, 0, 0, 0, 61};
    over.insert(over.end(), 64, 'q');
    DecBuf d4(over);
    EXPECT_FALSE(xdr_jobSwitchReq(&d4.x, &old, &v34));

    /* the peek reply's file name is at most 256 characters */
    char file[] = "/out", dir[] = "/spool";
    struct jobPeekReply p = {file, dir};
    EncBuf e5;
    ASSERT_TRUE(xdr_jobPeekReply(&e5.x, &p, &v34));
    DecBuf d5(e5.bytes());
    struct jobPeekReply pb = {};
    ASSERT_TRUE(xdr_jobPeekReply(&d5.x, &pb, &v34));
    EXPECT_STREQ(pb.outFile, "/out");
    EXPECT_STREQ(pb.v2, "/spool");
    xdr_tavfree((xdrFunc_t)xdr_jobPeekReply, &pb, &v34);

    char h1[] = "h1", msg[] = "m";
    char *hosts[] = {h1};
    struct ctrlReqHostList hl = {1, 1, hosts, msg};
    EncBuf e6;
    ASSERT_TRUE(xdr_ctrlReqHostList(&e6.x, &hl, &v34));
    EXPECT_GE(xdr_sizeCtrlReqHostList(&hl), (int)e6.bytes().size());
}

TEST(CalendarsAndEvents, GatesRoundTripsAndStaticBuffers) {
    TAVHeader v4 = hdrV(4), v5 = hdrV(5), v7 = hdrV(7), v34 = hdrV(34);
    char n1[] = "cal", x[] = "x";
    char *names[] = {n1};
    struct calendarReq c = {1, 2, x, 1, names, x, x, 8, 9};
    EncBuf e;
    ASSERT_TRUE(xdr_calendarReq(&e.x, &c, &v4));
    std::vector<unsigned char> fromV4 = e.bytes();
    fromV4.resize(fromV4.size() - 8); /* a version-4 peer sends no fields 8 and 9 */
    DecBuf d(fromV4);
    struct calendarReq back = {};
    // A marker value: the decoder does not touch the field for an old peer, so whoever reads such
    // a request must set v8 and v9 beforehand.
    back.v8 = 42;
    ASSERT_TRUE(xdr_calendarReq(&d.x, &back, &v4));
    EXPECT_STREQ(back.names[0], "cal");
    EXPECT_EQ(back.v8, 42) << "fields 8 and 9 are left alone for a version-4 peer";
    xdr_tavfree((xdrFunc_t)xdr_calendarReq, &back, &v4);
    /* an encoder always sends them; a version-5 reader takes them */
    DecBuf d5(e.bytes());
    struct calendarReq back5 = {};
    ASSERT_TRUE(xdr_calendarReq(&d5.x, &back5, &v5));
    EXPECT_EQ(back5.v9, 9);
    // The reader has used up every byte, so nothing would be left in the stream to be taken for
    // the start of the next item.
    EXPECT_EQ(d5.pos(), e.bytes().size());
    xdr_tavfree((xdrFunc_t)xdr_calendarReq, &back5, &v5);

    char s1[] = "e", s4[] = "a", s5[] = "u";
    struct eventInfoEnt ev = {s1, 1, 2, s4, s5, 3, 100, 0, 200};
    jobId32To64(&ev.jobId, 9, 4);
    struct eventInfoReply er = {0, 1, &ev};
    EncBuf e7;
    ASSERT_TRUE(xdr_eventInfoReply(&e7.x, &er, &v34));
    DecBuf d7(e7.bytes());
    struct eventInfoReply eb = {};
    ASSERT_TRUE(xdr_eventInfoReply(&d7.x, &eb, &v34));
    ASSERT_EQ(eb.numEvents, 1);
    EXPECT_EQ(eb.events[0].jobId >> 32, 4);
    EXPECT_EQ(eb.events[0].v9, 200);
    xdr_tavfree((xdrFunc_t)xdr_eventInfoReply, &eb, &v34);
    /* an entry of a version-7 peer has no array index */
    struct eventInfoEnt one = {};
    EncBuf e8;
    // The record still carries index 4 here, so the plain 9 read back proves that the index was
    // dropped on the way.
    ASSERT_TRUE(xdr_eventInfoEnt(&e8.x, &ev, &v7));
    DecBuf d8(e8.bytes());
    ASSERT_TRUE(xdr_eventInfoEnt(&d8.x, &one, &v7));
    EXPECT_EQ(one.jobId, 9);
    xdr_tavfree((xdrFunc_t)xdr_eventInfoEnt, &one, &v7);

    /* two decoded NQS requests share the codec's name buffers */
    char q1[] = "q1", u1[] = "u1", hA[] = "hostA", q2[] = "q2", u2[] = "u2", hB[] = "hostB";
    struct nqsStatusReq n1r = {1, 2, 3, q1, 5, u1, hA}, n2r = {1, 2, 3, q2, 5, u2, hB};
    EncBuf ea, eb2;
    ASSERT_TRUE(xdr_nqsStatusReq(&ea.x, &n1r, &v34));
    ASSERT_TRUE(xdr_nqsStatusReq(&eb2.x, &n2r, &v34));
    DecBuf da(ea.bytes()), db(eb2.bytes());
    struct nqsStatusReq ra = {}, rb = {};
    ASSERT_TRUE(xdr_nqsStatusReq(&da.x, &ra, &v34));
    EXPECT_STREQ(ra.fromHostName, "hostA");
    ASSERT_TRUE(xdr_nqsStatusReq(&db.x, &rb, &v34));
    // ra was not touched by the second decode, yet its host name has changed, since both records
    // point into buffers owned by the codec. A caller has to copy the names before the next decode
    // and must not free them.
    EXPECT_STREQ(ra.fromHostName, "hostB");
    EXPECT_EQ(ra.nqsQueue, rb.nqsQueue);
}

TEST(MegaHosts, BigFiguresTravelInFull) {
    char m[] = "m", t[] = "t", md[] = "md", r[] = "r", s[] = "s", h1[] = "h1";
    char *list[] = {h1};
    struct megaHostInfo mh = {};
    char *strs[] = {m, t, md, r, s};
    for (int i = 0; i < 5; i++)
        mh.v1to5[i] = strs[i];
    // This is 2 to the power of 32, the first value that needs a 33rd bit; cut down to one word it
    // would read as 0.
    mh.v6 = 4294967296LL;
    mh.v7 = 5;
    mh.v8 = 2;
    mh.numList1 = 1;
    mh.list1 = list;
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_megaHostInfo(&e.x, &mh, &v34));
    EXPECT_EQ(e.bytes(), vec("megahost_big"));
    // The record started with flags of 0: the encoder itself sets the bit in the caller's record
    // when a figure does not fit in one word.
    EXPECT_EQ(mh.flags & MEGAHOST_LONG64, MEGAHOST_LONG64);
    EXPECT_GE(xdrsize_megaHostInfo(&mh), (int)e.bytes().size());
    DecBuf d(vec("megahost_big"));
    struct megaHostInfo back = {};
    ASSERT_TRUE(xdr_megaHostInfo(&d.x, &back, &v34));
    EXPECT_EQ(back.v6, 4294967296LL);
    EXPECT_STREQ(back.list1[0], "h1");
    xdr_tavfree((xdrFunc_t)xdr_megaHostInfo, &back, &v34);

    /* without the flag the single words stay, sign-extended */
    std::vector<unsigned char> b = vec("megahost_big");
    // Byte 71 is the low byte of the flags word. With the flag off the full-width figures are no
    // longer part of the message, so the last 16 bytes are cut off below as well.
    b[71] = 0;                                              /* flags */
    b[47] = 0xFF, b[46] = 0xFF, b[45] = 0xFF, b[44] = 0xFF; /* field 7 as one word: -1 */
    b.resize(b.size() - 16);
    DecBuf d2(b);
    struct megaHostInfo small = {};
    ASSERT_TRUE(xdr_megaHostInfo(&d2.x, &small, &v34));
    EXPECT_EQ(small.v7, -1);
    xdr_tavfree((xdrFunc_t)xdr_megaHostInfo, &small, &v34);

    /* a grid broker reply whose third element fails is left empty */
    struct megaHostInfo three[3] = {mh, mh, mh};
    struct gridBrokerInfoReply gr = {3, 0, three};
    EncBuf e3;
    ASSERT_TRUE(xdr_gridBrokerInfoReply(&e3.x, &gr, &v34));
    std::vector<unsigned char> cut = e3.bytes();
    // One element is over 70 bytes long, so losing 20 reaches only into the third. Two complete
    // elements exist when the decode fails, and these have to be released too.
    cut.resize(cut.size() - 20);
    DecBuf d3(cut);
    struct gridBrokerInfoReply gb = {};
    EXPECT_FALSE(xdr_gridBrokerInfoReply(&d3.x, &gb, &v34));
    EXPECT_EQ(gb.numMegaHosts, 0);
    EXPECT_EQ(gb.megaHosts, nullptr);
}

TEST(MegaHosts, MultiClusterReplyRoundTrips) {
    char a[] = "a", b[] = "b", c[] = "c", l[] = "l", v[] = "v";
    char *list[] = {l};
    struct noqNameValue nv = {l, 1.5f};
    struct noqNameText nt = {l, v};
    struct noqMegaHost mh = {};
    mh.v1to3[0] = a;
    mh.v1to3[1] = b;
    mh.v1to3[2] = c;
    mh.numList2 = 1;
    mh.list2 = list;
    mh.numValues = 1;
    mh.values = &nv;
    mh.numTexts = 1;
    mh.texts = &nt;
    char *names[] = {a};
    struct noqMegaHostInfo info = {1, names, 1, &mh};
    // The remote half is an empty record and not a null pointer, and decoding gives back a remote
    // record that can be read, with a count of 0.
    struct noqMegaHostInfo none = {};
    struct noqMegaHostInfoReply r = {&info, &none};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_noqMegaHostInfoReply(&e.x, &r, &v34));
    EXPECT_GE(xdrsize_noqMegaHostInfoReply(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct noqMegaHostInfoReply back = {};
    ASSERT_TRUE(xdr_noqMegaHostInfoReply(&d.x, &back, &v34));
    ASSERT_EQ(back.local->numMegaHosts, 1);
    EXPECT_STREQ(back.local->megaHosts[0].texts[0].text, "v");
    EXPECT_FLOAT_EQ(back.local->megaHosts[0].values[0].value, 1.5f);
    EXPECT_EQ(back.remote->numMegaHosts, 0);
    xdr_tavfree((xdrFunc_t)xdr_noqMegaHostInfoReply, &back, &v34);
    // The free pass releases the two halves themselves as well as their contents and clears the
    // pointers.
    EXPECT_EQ(back.local, nullptr);
}

TEST(ClusterInfo, GoldenReplyGatesAndDecodeStorage) {
    TAVHeader v11 = hdrV(11);
    DecBuf d(vec("cinfo_reply_v11"));
    struct cInfoReply r = {};
    ASSERT_TRUE(xdr_cInfoReply(&d.x, &r, &v11));
    ASSERT_EQ(r.rmbInfo.numClusters, 1);
    EXPECT_STREQ(r.rmbInfo.clusters[0].cluster, "c1");
    EXPECT_STREQ(r.rmbInfo.clusters[0].queues[0].name2, "q2");
    EXPECT_EQ(r.rmbInfo.clusters[0].numApps, 0);
    EXPECT_EQ(r.v2, 7);
    ASSERT_EQ(r.numConsumers, 1);
    EXPECT_STREQ(r.consumers[0].cluster, "c2");
    EncBuf e;
    // The golden reply has to be encoded again before the next decode of a cluster list, because
    // that one releases the clusters r points at.
    ASSERT_TRUE(xdr_cInfoReply(&e.x, &r, &v11));
    EXPECT_EQ(e.bytes(), vec("cinfo_reply_v11"));
    EXPECT_GE(xdrSize_cInfoReply(&r), (int)e.bytes().size());

    /* below version 11 only the cluster list; the rest keeps its values */
    TAVHeader v10 = hdrV(10);
    std::vector<unsigned char> list = vec("cinfo_reply_v11");
    // The first 52 bytes of the golden reply hold just its cluster list, which is the whole
    // message for a version-10 peer.
    list.resize(52);
    DecBuf d10(list);
    struct cInfoReply old = {};
    // Marker values that the decoder has to leave alone, so a caller with an old peer must set
    // these fields itself.
    old.v2 = 99;
    old.numConsumers = 5;
    ASSERT_TRUE(xdr_cInfoReply(&d10.x, &old, &v10));
    EXPECT_EQ(old.v2, 99);
    EXPECT_EQ(old.numConsumers, 5);
    ASSERT_EQ(old.rmbInfo.numClusters, 1);
    EXPECT_STREQ(old.rmbInfo.clusters[0].cluster, "c1");
    /* the second decode of the cluster list released the first one's (a
     * leak or a double release shows in the sanitizer build) */
    xdr_tavfree((xdrFunc_t)xdr_cInfoReply, &r, &v11);
    // Only the cluster list is released. The record as a whole claims five consumers behind a null
    // pointer, which the full codec's free pass should not be given.
    xdr_tavfree((xdrFunc_t)xdr_rmbInfoReply, &old.rmbInfo, &v10);
}

TEST(SharedResources, AFailedInstanceKeepsTheOnesBeforeIt) {
    char v1[] = "1", v2[] = "2", h[] = "hostA";
    char *hosts[] = {h};
    struct tvqShareResourceInstance in[3] = {{v1, v2, 1, hosts}, {v1, v2, 1, hosts}, {v1, v2, 1, hosts}};
    char name[] = "lic";
    struct tvqSharedResourceInfo res = {name, 3, in};
    struct tvqShareResourceInfoReply r = {1, &res, 4};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_tvqShareResourceInfoReply(&e.x, &r, &v34));
    DecBuf d(e.bytes());
    struct tvqShareResourceInfoReply back = {};
    ASSERT_TRUE(xdr_tvqShareResourceInfoReply(&d.x, &back, &v34));
    EXPECT_EQ(back.v3, 4);
    ASSERT_EQ(back.numResources, 1);
    EXPECT_STREQ(back.resources[0].instances[2].hosts[0], "hostA");
    xdr_tavfree((xdrFunc_t)xdr_tvqShareResourceInfoReply, &back, &v34);

    /* a third instance with a negative host count fails; the two before it
     * stay counted so that the free pass releases exactly them */
    EncBuf er;
    ASSERT_TRUE(xdr_tvqSharedResourceInfo(&er.x, &res, &v34));
    std::vector<unsigned char> bad = er.bytes();
    // The host count takes 4 bytes and "hostA" takes 12, a length word and five characters padded
    // to eight, so the count starts 16 bytes before the end.
    size_t hostCount = bad.size() - 16; /* the last instance: frame, "1", "2", count, "hostA" */
    // Four bytes of 0xFF read as -1 in a signed word.
    for (int i = 0; i < 4; i++)
        bad[hostCount + i] = 0xFF;
    DecBuf dr(bad);
    struct tvqSharedResourceInfo part = {};
    EXPECT_FALSE(xdr_tvqSharedResourceInfo(&dr.x, &part, &v34));
    // The count is lowered to the complete instances, so the free pass does not reach the third
    // one, which was only partly read.
    EXPECT_EQ(part.numInstances, 2);
    xdr_tavfree((xdrFunc_t)xdr_tvqSharedResourceInfo, &part, &v34);
    /* inside a reply the failed resource is released with what it read */
    std::vector<unsigned char> whole = e.bytes();
    for (int i = 0; i < 4; i++)
        whole[whole.size() - 16 + i] = 0xFF;
    DecBuf dw(whole);
    struct tvqShareResourceInfoReply failed = {};
    EXPECT_FALSE(xdr_tvqShareResourceInfoReply(&dw.x, &failed, &v34));
    // The reply announced one resource and that one failed, so none is left to count, unlike the
    // resource decoded alone above, which keeps its two instances.
    EXPECT_EQ(failed.numResources, 0);
    xdr_tavfree((xdrFunc_t)xdr_tvqShareResourceInfoReply, &failed, &v34);

    /* a host name of 65 characters does not fit */
    std::string longHost(65, 'x');
    char *lh[] = {longHost.data()};
    struct tvqShareResourceInstance big = {v1, v2, 1, lh};
    EncBuf e2;
    // The length is checked when encoding too, so a name that a peer would refuse is never sent.
    EXPECT_FALSE(xdr_tvqShareResourceInstance(&e2.x, &big, &v34));
}

} // namespace
