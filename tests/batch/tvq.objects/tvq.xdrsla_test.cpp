/*
 * Runs xdr_serviceClasses over byte streams put together by the tests and checks the classes it
 * returns. A stream holds three parts in a fixed order: the classes from writeClasses, the control
 * entries with their extensions, and the pools. The pools come from poolBytes, which uses the
 * library's own pool codec, while the other parts are written word by word through Wire. The
 * version given to the writers has to match the header given to decode, because the version
 * decides which fields are on the wire.
 */
#include "batch/tvq.objects/tvq.xdrsla.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/subwire.h"

using subwire::Wire;
using tqtest::EncBuf;
using tqtest::hdrV;

namespace {

// writeClasses reads values[0] to values[3] for each goal and values[4] for types 1 and 2 from
// version 15, with no size check, so a shorter list would be read past its end.
struct Goal {
    int type;
    std::vector<int> values; /* five */
};

struct Class {
    std::string name;
    std::vector<Goal> goals;
};

/* The service class part as a peer of version v writes it. */
void writeClasses(Wire &w, const std::vector<Class> &classes, int v) {
    w.i32((int)classes.size());
    for (const Class &c : classes) {
        w.str(c.name);
        w.u32(0x3f800000); /* 1.0 */
        w.str("s2");
        w.str("s3");
        w.str("s4");
        // Counter i is written as i + 1, so a decoded counters[7] has to be 8 and a shift by one
        // word shows up at once.
        for (int i = 1; i <= 8; i++)
            w.i32(i);
        w.i32((int)c.goals.size());
        w.u32(0x40000000); /* 2.0 */
        for (const Goal &g : c.goals) {
            // The first value goes ahead of the type. Gold's goal {3, {1, 2, 3, 4, 5}} travels as
            // 1, 3, "goal", 2, 3, 4, and its 5 is not sent because the type is 3.
            w.i32(g.values[0]);
            w.i32(g.type);
            w.str("goal");
            w.i32(g.values[1]);
            w.i32(g.values[2]);
            w.i32(g.values[3]);
            if (v >= 15 && (g.type == 1 || g.type == 2)) w.i32(g.values[4]);
        }
        // These continue the numbering of the first eight, so counters[13] is 14 for a version-34
        // peer.
        if (v >= 19)
            for (int i = 9; i <= 14; i++)
                w.i32(i);
        if (v >= 24) {
            w.str("later");
            w.i32(24);
        }
    }
}

/* Pools encoded by the pool codec, each naming its consumers. */
std::vector<unsigned char>
poolBytes(const std::vector<std::vector<std::pair<std::string, const char *>>> &pools, TAVHeader &h) {
    std::vector<guaranteedResourcePoolEnt> ents(pools.size());
    std::vector<std::vector<guarConsumer>> cons(pools.size());
    // Four slots per pool, indexed p * 4 + u, so a pool may have at most four consumers: a fifth
    // one in pool 0 would land in slot 4, which belongs to pool 1.
    std::vector<std::vector<keyVal>> kvs(pools.size() * 4);
    std::vector<std::string> names;
    // keep hands out pointers into these strings, and a reallocation could move the characters of
    // short ones. The reserve holds for up to 64 strings; the largest call here, with two pools
    // and four consumers, uses 18.
    names.reserve(64);
    auto keep = [&](const std::string &s) {
        names.push_back(s);
        return names.back().data();
    };
    for (size_t p = 0; p < pools.size(); p++) {
        guaranteedResourcePoolEnt &e = ents[p];
        memset(&e, 0, sizeof e);
        e.name = keep("pool" + std::to_string(p));
        e.s2 = keep("text" + std::to_string(p));
        e.s4 = keep("");
        e.s13 = keep("");
        e.s14 = keep("");
        e.i3 = 100 + (int)p;
        for (size_t u = 0; u < pools[p].size(); u++) {
            guarConsumer c;
            memset(&c, 0, sizeof c);
            c.name = keep(pools[p][u].first);
            c.i[0] = 7;
            c.i[1] = 8;
            c.i[2] = 9;
            cons[p].push_back(c);
        }
        for (size_t u = 0; u < pools[p].size(); u++)
            if (pools[p][u].second != nullptr) {
                std::vector<keyVal> &list = kvs[p * 4 + u];
                // The pair ahead of allochosts makes the decoder look the key up: taking the first
                // pair would give "x". The address of the list is taken after both pairs are in,
                // since a push may move them.
                list.push_back({keep("other"), keep("x")});
                list.push_back({keep("allochosts"), keep(pools[p][u].second)});
                cons[p][u].numkvs = (int)list.size();
                cons[p][u].kvs = list.data();
            }
        e.numConsumers = (int)cons[p].size();
        e.consumers = cons[p].data();
    }
    guaranteedResourcePoolInfoReply reply = {(int)ents.size(), ents.data()};
    EncBuf e(1 << 16);
    EXPECT_TRUE(xdr_guaranteedResourcePoolInfoReply(&e.x, &reply, &h));
    return e.bytes();
}

// The header comes by value, so the codec works on a copy and the caller's header stays as it was.
// The static buffer outlives the call but is overwritten by the next one.
serviceClassInfoEnt *decode(const std::vector<unsigned char> &bytes, int *count, TAVHeader h) {
    /* the decoder destroys the stream itself */
    static std::vector<char> buf;
    buf.assign(bytes.begin(), bytes.end());
    // Gives an empty input a real address to point at; the stream length passed below is still 0.
    if (buf.empty()) buf.push_back(0);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)bytes.size(), XDR_DECODE);
    return xdr_serviceClasses(&x, count, &h);
}

TEST(ServiceClasses, EmptyReplyIsNullWithoutAnError) {
    Wire w;
    w.i32(0);
    int count = -1;
    // Both outputs start with values the decoder would not produce here, so the checks prove that
    // it writes them. The errno of 0 is what tells an empty reply from a failed one, as both
    // return null.
    tvqerrno = 99;
    EXPECT_EQ(decode(w.b, &count, hdrV(34)), nullptr);
    EXPECT_EQ(tvqerrno, 0);
    EXPECT_EQ(count, 0);
}

TEST(ServiceClasses, GuaranteeClassesGetThePoolsThatServeThem) {
    TAVHeader h = hdrV(34, TVQ_HDRBIT_GUARKVS);
    // One class per case: gold has a single type-3 goal, twoGoals has a type-3 goal plus another,
    // silver has a single goal of type 1. The pools below name all three, yet only gold may get
    // attachments.
    std::vector<Class> classes = {
        {"gold", {{3, {1, 2, 3, 4, 5}}}},
        {"twoGoals", {{3, {1, 2, 3, 4, 5}}, {1, {6, 7, 8, 9, 10}}}},
        {"silver", {{1, {1, 2, 3, 4, 55}}}},
    };
    Wire w;
    writeClasses(w, classes, 34);
    w.i32(0); /* no control entries */
    // Gold is the first consumer of pool 0 and the second of pool 1, so the match has to go by
    // name and not by position. The header is the one decode gets, since its bits affect the
    // layout.
    std::vector<unsigned char> pools =
        poolBytes({{{"gold", "h1 h2"}, {"twoGoals", nullptr}}, {{"silver", nullptr}, {"gold", nullptr}}}, h);
    w.b.insert(w.b.end(), pools.begin(), pools.end());
    int count = 0;
    serviceClassInfoEnt *c = decode(w.b, &count, h);
    ASSERT_NE(c, nullptr) << tvqerrno;
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(c[0].name, "gold");
    EXPECT_EQ(c[0].counters[7], 8);
    EXPECT_EQ(c[2].goals[0].value[4], 55); /* a type-1 goal carries its fifth value from 15 */
    EXPECT_EQ(c[0].control, nullptr);
    ASSERT_EQ(c[0].numAttachments, 2); /* in pool order */
    EXPECT_STREQ(c[0].attachments[0].poolName, "pool0");
    EXPECT_EQ(c[0].attachments[0].poolValue, 100);
    EXPECT_STREQ(c[0].attachments[0].poolText, "text0");
    EXPECT_EQ(c[0].attachments[0].consumerValues[2], 9);
    EXPECT_STREQ(c[0].attachments[0].allocHosts, "h1 h2");
    EXPECT_STREQ(c[0].attachments[1].poolName, "pool1");
    EXPECT_EQ(c[0].attachments[1].allocHosts, nullptr);
    EXPECT_EQ(c[1].numAttachments, 0); /* two goals: not a guarantee class */
    EXPECT_EQ(c[2].numAttachments, 0); /* not a guarantee goal */

    /* a version-16 peer: no later counters, no control entries, and
     * without its pool part the classes still come back */
    Wire old;
    writeClasses(old, classes, 16);
    c = decode(old.b, &count, hdrV(16));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(c[0].counters[8], 0);
    EXPECT_EQ(c[0].numAttachments, 0);
}

TEST(ServiceClasses, ControlEntriesAndTheirExtensions) {
    TAVHeader h = hdrV(34);
    std::vector<Class> classes = {{"a", {{2, {1, 2, 3, 4, 5}}}}, {"b", {}}};
    Wire w;
    writeClasses(w, classes, 34);
    w.i32(2);
    // The entries come in the order b, a while the classes are a, b, which shows that they are
    // joined by name.
    for (const char *name : {"b", "a"}) {
        w.str(name);
        w.str(std::string("ctl-") + name);
        w.i32(1);
        w.i32(2);
        w.i32(3);
        w.str("t");
    }
    // Extensions follow after all the entries, one for each and in the same order, so the first
    // belongs to b and the second, with 21 as its second value, to a.
    for (int i = 0; i < 2; i++) {
        Wire e;
        e.i32(10 + i);
        e.i32(20 + i);
        e.str(i == 0 ? "for b" : "for a");
        w.element(e);
    }
    w.i32(0); /* no pools */
    int count = 0;
    serviceClassInfoEnt *c = decode(w.b, &count, h);
    ASSERT_NE(c, nullptr) << tvqerrno;
    EXPECT_STREQ(c[0].laterText, "later");
    EXPECT_EQ(c[0].counters[13], 14);
    ASSERT_NE(c[1].control, nullptr);
    EXPECT_STREQ(c[1].controlStr, "ctl-b");
    // Compares addresses, not text: the class shares the string of its control entry and holds no
    // copy of its own.
    EXPECT_EQ(c[1].controlStr, c[1].control->controlStr);
    EXPECT_EQ(c[1].control->values[2], 3);
    ASSERT_NE(c[1].controlExt, nullptr);
    EXPECT_STREQ(c[1].controlExt->text, "for b");
    EXPECT_EQ(c[0].controlExt->value2, 21);

    /* a control entry for a class the reply does not hold fails the reply */
    Wire bad;
    writeClasses(bad, classes, 34);
    bad.i32(1);
    bad.str("zzz");
    bad.str("c");
    for (int i = 0; i < 3; i++)
        bad.i32(i);
    bad.str("t");
    EXPECT_EQ(decode(bad.b, &count, h), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
    EXPECT_EQ(count, 0);

    /* two control entries for one class: the reply decodes, the later
     * entry and its extension are the ones kept */
    Wire twice;
    writeClasses(twice, classes, 34);
    twice.i32(2);
    for (const char *ctl : {"first", "second"}) {
        twice.str("a");
        twice.str(ctl);
        for (int i = 0; i < 3; i++)
            twice.i32(i);
        twice.str("t");
    }
    for (const char *text : {"ext1", "ext2"}) {
        Wire e;
        e.i32(1);
        e.i32(2);
        e.str(text);
        twice.element(e);
    }
    twice.i32(0);
    serviceClassInfoEnt *t = decode(twice.b, &count, h);
    ASSERT_NE(t, nullptr) << tvqerrno;
    EXPECT_STREQ(t[0].controlStr, "second");
    EXPECT_STREQ(t[0].controlExt->text, "ext2");
    EXPECT_EQ(t[1].control, nullptr);

    /* every cut before the pool part fails cleanly; without the pool
     * part the classes come back */
    for (size_t n = 4; n + 4 < w.b.size(); n += 4) {
        std::vector<unsigned char> cut(w.b.begin(), w.b.begin() + (long)n);
        EXPECT_EQ(decode(cut, &count, h), nullptr) << n;
    }
    std::vector<unsigned char> noPools(w.b.begin(), w.b.end() - 4);
    EXPECT_NE(decode(noPools, &count, h), nullptr);
}

TEST(ServiceClasses, PoolReplyOnItsOwn) {
    TAVHeader h = hdrV(34);
    std::vector<unsigned char> b = poolBytes({{{"gold", "h"}}}, h);
    guaranteedResourcePoolInfoReply r = {0, nullptr};
    tqtest::DecBuf d(b);
    ASSERT_TRUE(xdr_guaranteedResourcePoolInfoReply(&d.x, &r, &h));
    ASSERT_EQ(r.numPools, 1);
    EXPECT_STREQ(r.pools[0].consumers[0].name, "gold");
    tvq_freeGuaranteedResourcePoolEntArray(r.pools, r.numPools);
    // A null array must be accepted even with a count that is not zero.
    tvq_freeGuaranteedResourcePoolEntArray(nullptr, 3);
    EXPECT_FALSE(xdr_guaranteedResourcePoolInfoReply(&d.x, nullptr, &h));
    /* a count no message can hold */
    std::vector<unsigned char> big = {0x7f, 0, 0, 0};
    tqtest::DecBuf d2(big);
    EXPECT_FALSE(xdr_guaranteedResourcePoolInfoReply(&d2.x, &r, &h));
    EXPECT_EQ(r.numPools, 0);
}

} // namespace
