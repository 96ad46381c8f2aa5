/* The VUK query codecs against hand-written vectors, and their version
 * gates and limits. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/base/lib/golden.h"
#include "tests/base/vuk/xdrbytes.h"

namespace {

using tqtest::Bytes;
using tqtest::decode;
using tqtest::encode;
using tqtest::release;

// Both directions draw on the same vuk.hex entries, so a test that decodes a vector and encodes
// the result again holds reader and writer to the same bytes.
Bytes vec(const char *name) {
    return tqtest::golden("vuk.hex", name);
}

} // namespace

// The reply header is checked apart from the body: xdr_KEPHeader is called directly on a stream,
// while the bodies go through encode() and decode().
TEST(VukCodec, MasterInfoAndItsReplyHeader) {
    struct masterInfo mi = {};
    snprintf(mi.hostName, sizeof mi.hostName, "hostA");
    // Address and port are stored in network byte order. The decoded record must hold the same
    // stored values, so the checks below compare the fields without converting them.
    mi.addr = htonl(0x0A000001);
    mi.portno = htons(6878);
    EXPECT_EQ(encode(xdr_masterInfo, &mi), vec("mastinfo_hostA"));

    struct masterInfo back = {};
    ASSERT_TRUE(decode(xdr_masterInfo, &back, vec("mastinfo_hostA")));
    EXPECT_STREQ(back.hostName, "hostA");
    EXPECT_EQ(back.addr, mi.addr);
    EXPECT_EQ(back.portno, mi.portno);

    Bytes h = vec("mastinfo_reply_header");
    XDR x;
    tq_xdrMemCreate(&x, (char *)h.data(), (u_int)h.size(), XDR_DECODE);
    TAVHeader hdr = {};
    ASSERT_TRUE(xdr_KEPHeader(&x, &hdr));
    xdr_destroy(&x);
    EXPECT_EQ(hdr.opCode, VUKE_NO_ERR);
    EXPECT_EQ(hdr.refCode, 0x15);
    EXPECT_EQ(hdr.version, 34);
    EXPECT_EQ(hdr.length, 28u);
}

TEST(VukCodec, ClusterNameReplyTravelsAsAStringLen) {
    char name[40];
    // The caller owns the storage here: stringLen pairs the buffer with its capacity of 40 bytes,
    // and the decoder writes into name. Nothing is allocated for the text, so there is no release
    // step.
    struct stringLen sl = {name, sizeof name};
    ASSERT_TRUE(decode(xdr_stringLen, &sl, vec("clusname_reply_body")));
    EXPECT_STREQ(name, "cluster1");
}

TEST(VukCodec, ConfigurationFileWithAndWithoutText) {
    struct tavConfFile req = {};
    snprintf(req.fileName, sizeof req.fileName, "tav.conf");
    EXPECT_EQ(encode(xdr_tavConfFile, &req), vec("conffile_request"));

    struct tavConfFile rep = {};
    ASSERT_TRUE(decode(xdr_tavConfFile, &rep, vec("conffile_reply")));
    // A size of 1 says that a text is present, not how long it is: the text itself is 10
    // characters. A request carries 0 here and no text.
    EXPECT_EQ(rep.size, 1);
    ASSERT_NE(rep.buffer, nullptr);
    EXPECT_STREQ(rep.buffer, "A=1\nB=\"2\"\n");
    ASSERT_EQ(rep.num_resources, 1);
    EXPECT_STREQ(rep.res_names[0], "mem");
    // The re-encoding has to come before the release, which frees the text and sets buffer to
    // null.
    EXPECT_EQ(encode(xdr_tavConfFile, &rep), vec("conffile_reply"));
    release(xdr_tavConfFile, &rep);
    EXPECT_EQ(rep.buffer, nullptr);

    /* A peer before version 18 sends no resource names. */
    Bytes old = vec("conffile_request");
    // The last four bytes are the resource name count, a single XDR integer. Decoded as version
    // 17, the shortened body must still succeed, and num_resources becomes -1, which tells "not
    // sent" apart from a count of zero.
    old.resize(old.size() - 4);
    struct tavConfFile o = {};
    ASSERT_TRUE(decode(xdr_tavConfFile, &o, old, 17));
    EXPECT_EQ(o.buffer, nullptr);
    EXPECT_EQ(o.num_resources, -1);
}

TEST(VukCodec, ClusterList) {
    struct clusterList l = {};
    ASSERT_TRUE(decode(xdr_clusterList, &l, vec("clusterlist_two")));
    ASSERT_EQ(l.nClusters, 2);
    EXPECT_STREQ(l.clNames[1], "c2");
    EXPECT_EQ(encode(xdr_clusterList, &l), vec("clusterlist_two"));
    release(xdr_clusterList, &l);

    /* A count the bytes cannot hold is refused before anything is made. */
    Bytes lie = {0x7F, 0xFF, 0xFF, 0xFF};
    // The four bytes claim 2147483647 clusters with nothing behind them. Since clNames must stay
    // null after the failure, bad needs no release.
    struct clusterList bad = {};
    EXPECT_FALSE(decode(xdr_clusterList, &bad, lie));
    EXPECT_EQ(bad.clNames, nullptr);
}

TEST(VukCodec, ShortClusterInfoBitmapsAndGates) {
    struct shortCInfo ci = {};
    ASSERT_TRUE(decode(xdr_shortCInfo, &ci, vec("shortcinfo_v34_33res")));
    EXPECT_STREQ(ci.clName, "c1");
    EXPECT_EQ(ci.managerId, 1000);
    ASSERT_EQ(ci.nAdmins, 1);
    EXPECT_STREQ(ci.admins[0], "a");
    EXPECT_EQ(ci.nRes, 33);
    ASSERT_NE(ci.resBitMaps, nullptr);
    // Resource bits are packed 32 to a word, so 33 resources need two words. 0x80000001 has bits 0
    // and 31 set, for the first and the 32nd resource; the 33rd is bit 0 of the second word. The
    // cast allows for the top bit being the sign bit of an int.
    EXPECT_EQ((unsigned)ci.resBitMaps[0], 0x80000001u);
    EXPECT_EQ(ci.resBitMaps[1], 1);
    EXPECT_EQ(ci.hostTypeBitMaps, nullptr);
    EXPECT_EQ(encode(xdr_shortCInfo, &ci), vec("shortcinfo_v34_33res"));
    release(xdr_shortCInfo, &ci);

    /* A version-2 peer stops after the ten integers. */
    Bytes v2 = vec("shortcinfo_v34_33res");
    // Ten integers of four bytes make the 40; the 24 are the bytes that stand before them in the
    // vector. The fields behind the cut must come back zero or empty, not make the decode fail.
    v2.resize(24 + 40);
    struct shortCInfo old = {};
    ASSERT_TRUE(decode(xdr_shortCInfo, &old, v2, 2));
    EXPECT_EQ(old.nAdmins, 0);
    EXPECT_EQ(old.nRes, 0);
    EXPECT_STREQ(old.afterHoursWindow, "");
}

TEST(VukCodec, ResourceTableOfAnOlderPeer) {
    static struct tqInfo info; /* large: not on the stack */
    memset(&info, 0, sizeof info);
    ASSERT_TRUE(decode(xdr_tqInfo, &info, vec("tqinfo_v7"), 7));
    ASSERT_EQ(info.nRes, 1);
    EXPECT_STREQ(info.resTable[0].name, "mem");
    EXPECT_EQ(info.resTable[0].interval, 15);
    EXPECT_STREQ(info.hostTypes[0], "linux");
    EXPECT_EQ(info.numUsrIndx, 2);
    EXPECT_EQ(info.numIndx, 11);
    EXPECT_FLOAT_EQ(info.cpuFactor[0], 2.5f);
    EXPECT_STREQ(info.hostArchs[0], "");
    EXPECT_EQ(info.modelRefs[0], 1);
    // The version is passed to the encoder too, because the fields it writes depend on the peer.
    // With the default version the bytes need not match a version-7 vector.
    EXPECT_EQ(encode(xdr_tqInfo, &info, 7), vec("tqinfo_v7"));
    release(xdr_tqInfo, &info);
    EXPECT_EQ(info.resTable, nullptr);

    /* More host types than the table holds is refused. */
    Bytes many = {0, 0, 0, 0, 0, 0, 0, 200};
    // The second integer is the host type count, 200. The 1600 zero bytes behind it would hold 200
    // empty names, at four bytes each, twice over, so the refusal comes from the table limit and
    // not from running out of input.
    many.resize(many.size() + 200 * 8, 0);
    EXPECT_FALSE(decode(xdr_tqInfo, &info, many, 7));
}

TEST(VukCodec, LongRequirementTravelsInTheLongStringSet) {
    // At 600 characters the requirement is too long for its ordinary field. The encoder leaves
    // that field empty and sends the text after the host list, and the decoder puts it back into
    // resReq, so callers see no difference.
    std::string req(600, 'r');
    struct decisionReq d = {};
    d.ofWhat = OF_HOSTS;
    snprintf(d.hostType, sizeof d.hostType, "linux");
    // d only borrows its strings: resReq points into req and the host list into local arrays. That
    // is why release is called on decoded copies and not on d.
    d.resReq = (char *)req.c_str();
    char h1[] = "hostA";
    char *hosts[] = {h1};
    d.numPrefs = 1;
    d.preferredHosts = hosts;
    Bytes wire = encode(xdr_decisionReq, &d);
    /* The field itself is empty: ofWhat, options, "linux", numHosts, "". */
    ASSERT_GT(wire.size(), 28u);
    // Offset 24 is 4 for ofWhat, 4 for options, 12 for "linux" with its length and padding, and 4
    // for numHosts. Bytes 24 to 27 are then the length of the requirement. A length of 600 is
    // 0x258, so byte 27 would be 0x58 if the text were sent here.
    EXPECT_EQ(wire[24], 0);
    EXPECT_EQ(wire[27], 0);
    struct decisionReq back = {};
    ASSERT_TRUE(decode(xdr_decisionReq, &back, wire));
    EXPECT_EQ(std::string(back.resReq), req);
    ASSERT_EQ(back.numPrefs, 1);
    EXPECT_STREQ(back.preferredHosts[0], "hostA");
    release(xdr_decisionReq, &back);

    /* A version-33 peer has no set after the host list. */
    d.resReq = (char *)"select[mem>1]";
    Bytes short34 = encode(xdr_decisionReq, &d, 34);
    Bytes short33 = encode(xdr_decisionReq, &d, 33);
    EXPECT_LT(short33.size(), short34.size());
    struct decisionReq b33 = {};
    ASSERT_TRUE(decode(xdr_decisionReq, &b33, short33, 33));
    EXPECT_STREQ(b33.resReq, "select[mem>1]");
    release(xdr_decisionReq, &b33);
}

TEST(VukCodec, LoadReplyFieldsByPeerVersion) {
    char n0[] = "r15s", n1[] = "mem";
    char *names[] = {n0, n1};
    // With two indices the status takes 2/32 + 2 = 2 words, so the third value lies beyond what is
    // sent.
    int st[3] = {1, 2, 3};
    float li[2] = {0.5f, 100.0f};
    struct hostLoad hl = {};
    snprintf(hl.hostName, sizeof hl.hostName, "hostA");
    hl.status = st;
    hl.li = li;
    struct loadReply lr = {};
    lr.nEntry = 1;
    lr.nIndex = 2;
    lr.indicies = names;
    lr.loadMatrix = &hl;
    lr.flags = 9;
    lr.updHostInfoCnt = 4;
    // Each row gives a peer version and what must arrive when 9 and 4 are sent. Version 4 gets
    // neither field, version 12 gets flags alone and version 34 gets both; a field that is not
    // sent stays zero.
    const struct {
        int version, flags;
        unsigned upd;
    } cases[] = {{4, 0, 0}, {12, 9, 0}, {34, 9, 4}};
    for (const auto &c : cases) {
        Bytes wire = encode(xdr_loadReply, &lr, c.version);
        struct loadReply back = {};
        ASSERT_TRUE(decode(xdr_loadReply, &back, wire, c.version)) << c.version;
        EXPECT_EQ(back.flags, c.flags) << c.version;
        EXPECT_EQ(back.updHostInfoCnt, c.upd) << c.version;
        ASSERT_EQ(back.nEntry, 1);
        EXPECT_STREQ(back.indicies[1], "mem");
        // The decoded name list ends in a null pointer, so it has one slot more than nIndex.
        EXPECT_EQ(back.indicies[2], nullptr);
        EXPECT_STREQ(back.loadMatrix[0].hostName, "hostA");
        EXPECT_EQ(back.loadMatrix[0].status[1], 2); /* nIndex/32 + 2 words */
        EXPECT_FLOAT_EQ(back.loadMatrix[0].li[1], 100.0f);
    }
}

TEST(VukCodec, JobTransferAndSharedResources) {
    std::string req(700, 'q');
    struct placeInfo pi = {};
    snprintf(pi.hostName, sizeof pi.hostName, "hostB");
    pi.numtask = 4;
    struct jobXfer jx = {1, (char *)req.c_str(), &pi};
    // The size is 4 for the task count, the wire length of the requirement, and 68 for the single
    // placeInfo entry.
    EXPECT_EQ(xdrsize_jobXfer(&jx), 4 + getXdrStrlen(req.c_str()) + 68);
    struct jobXfer back = {};
    ASSERT_TRUE(decode(xdr_jobXfer, &back, encode(xdr_jobXfer, &jx)));
    EXPECT_EQ(std::string(back.resReq), req);
    EXPECT_EQ(back.placeInfo[0].numtask, 4);
    release(xdr_jobXfer, &back);

    char h1[] = "hostA", h2[] = "hostB", v[] = "10";
    char *hosts[] = {h1, h2};
    // Reply, resource and instance are nested on locals. Releasing the decoded copy must free each
    // level, down to the host list, and leave resources null.
    struct tqSharedResourceInstance inst = {v, 2, hosts};
    char rn[] = "licA";
    struct tqSharedResourceInfo info = {rn, 1, &inst};
    struct resourceInfoReply rep = {1, -1, &info};
    struct resourceInfoReply got = {};
    ASSERT_TRUE(decode(xdr_resourceInfoReply, &got, encode(xdr_resourceInfoReply, &rep)));
    ASSERT_EQ(got.numResources, 1);
    EXPECT_EQ(got.badResource, -1);
    EXPECT_STREQ(got.resources[0].resourceName, "licA");
    ASSERT_EQ(got.resources[0].nInstances, 1);
    EXPECT_STREQ(got.resources[0].instances[0].value, "10");
    EXPECT_STREQ(got.resources[0].instances[0].hostList[1], "hostB");
    release(xdr_resourceInfoReply, &got);
    EXPECT_EQ(got.resources, nullptr);
}
