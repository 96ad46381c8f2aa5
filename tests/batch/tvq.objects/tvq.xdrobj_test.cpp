/* Group, user-share and user codecs: golden vectors written by hand from the
 * record tables, round trips over the versions where fields were added,
 * framing, defaults of old peers, size estimates and the free pass. */
#include "batch/tvq.objects/tvq.xdrobj.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.string.h"
#include "base/lib/lib.xdrcomplex.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

std::vector<unsigned char> vec(const char *name) {
    return golden("objects.hex", name);
}

/* ---- Groups ---- */

/* A group reply that owns its strings, built from plain values. */
struct GroupFixture {
    groupInfoReply reply{};
    std::vector<groupInfoEnt> ents;
    std::vector<userShares> shares;
    std::vector<char *> policies;
    // Holds the strings made by s(), which the destructor frees. Copying a fixture would copy
    // these raw pointers and free them twice.
    std::vector<char *> owned;

    char *s(const char *t) {
        owned.push_back(strdup(t));
        return owned.back();
    }
    GroupFixture() {
        // The vectors must be complete before data() is taken below, because a later push_back
        // could move their storage and leave the entry pointing at freed memory.
        shares = {{s("u1"), 5}};
        policies = {s("p1"), s("p22")};
        groupInfoEnt g{};
        g.groupName = s("hg1");
        g.groupMember = s("hostA hostB");
        g.groupAdmin = s("adm");
        g.numUserShares = 1;
        g.userShares = shares.data();
        g.numFsPolicy = 2;
        g.fsPolicy = policies.data();
        // Both 0x20000 and 0x2 are set. The round-trip cases show that priority travels when
        // 0x20000 is present, so the priority of 7 set below reaches a version 34 peer.
        g.options = 0x20002;
        g.cuType = 3;
        g.priority = 7;
        ents.push_back(g);
        reply.numGroups = 1;
        reply.groups = ents.data();
    }
    ~GroupFixture() {
        // Freeing from this list instead of walking the reply lets a test null or replace a
        // pointer in an entry, or let the encoder zero the count, without leaking the string.
        for (char *p : owned)
            free(p);
    }
};

// Releases a decoded reply at scope end, also when a failed ASSERT returns early from the test.
// The free pass uses hdr, so a test has to set it before the object goes out of scope.
struct DecodedGroups {
    groupInfoReply reply{};
    TAVHeader hdr;
    ~DecodedGroups() { xdr_tavfree((xdrFunc_t)xdr_groupInfoReply, &reply, &hdr); }
};

TEST(GroupReply, EncodesTheGoldenVersion34Reply) {
    GroupFixture f;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_groupInfoReply(&e.x, &f.reply, &h));
    EXPECT_EQ(e.bytes(), vec("group_reply_v34"));
    EXPECT_GE(xdrsize_groupInfoReply(&f.reply), (int)e.bytes().size());
}

TEST(GroupReply, DecodesTheGoldenVersion34Reply) {
    DecodedGroups d;
    d.hdr = hdrV(34);
    DecBuf b(vec("group_reply_v34"));
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &d.reply, &d.hdr));
    // Reaching the end of the buffer shows that the decoder consumed the whole message, which the
    // field checks alone would not reveal.
    EXPECT_EQ(b.pos(), b.buf.size());
    ASSERT_EQ(d.reply.numGroups, 1);
    const groupInfoEnt &g = d.reply.groups[0];
    EXPECT_STREQ(g.groupName, "hg1");
    EXPECT_STREQ(g.groupMember, "hostA hostB");
    ASSERT_EQ(g.numUserShares, 1);
    EXPECT_STREQ(g.userShares[0].user, "u1");
    EXPECT_EQ(g.userShares[0].shares, 5);
    EXPECT_EQ(g.options, 0x20002);
    EXPECT_STREQ(g.groupAdmin, "adm");
    EXPECT_EQ(g.cuType, 3);
    ASSERT_EQ(g.numFsPolicy, 2);
    EXPECT_STREQ(g.fsPolicy[0], "p1");
    EXPECT_STREQ(g.fsPolicy[1], "p22");
    EXPECT_EQ(g.priority, 7);
}

TEST(GroupReply, OldPeerEntryDefaultsAndTrailingBytesAreSkipped) {
    DecodedGroups d;
    d.hdr = hdrV(20);
    DecBuf b(vec("group_reply_v20_trailing"));
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &d.reply, &d.hdr));
    EXPECT_EQ(b.pos(), b.buf.size());
    ASSERT_EQ(d.reply.numGroups, 2);
    const groupInfoEnt &g = d.reply.groups[0];
    EXPECT_STREQ(g.groupName, "g");
    // An empty member list arrives as an empty string, not as null.
    EXPECT_STREQ(g.groupMember, "");
    EXPECT_EQ(g.options, 1);
    ASSERT_NE(g.groupAdmin, nullptr); /* a heap "" that the free pass releases */
    EXPECT_STREQ(g.groupAdmin, "");
    EXPECT_EQ(g.cuType, 0);
    EXPECT_EQ(g.numFsPolicy, 0);
    EXPECT_EQ(g.fsPolicy, nullptr);
    EXPECT_EQ(g.numUserShares, 0);
    EXPECT_EQ(g.userShares, nullptr);
    // The second entry matters here: if the first were left partly unread, this one would start at
    // the wrong offset and its name would be garbage.
    EXPECT_STREQ(d.reply.groups[1].groupName, "h");
    EXPECT_STREQ(d.reply.groups[1].groupMember, "m");
}

TEST(GroupReply, BeforeVersion15NothingIsCodedInEitherDirection) {
    GroupFixture f;
    TAVHeader h = hdrV(14);
    EncBuf e;
    ASSERT_TRUE(xdr_groupInfoReply(&e.x, &f.reply, &h));
    EXPECT_TRUE(e.bytes().empty());
    // Encoding for such an old peer succeeds without output, but it also zeroes the count in the
    // caller's own reply. A caller that wants to send the same reply to another peer has to
    // restore it.
    EXPECT_EQ(f.reply.numGroups, 0);

    DecodedGroups d;
    d.hdr = hdrV(14);
    // A stale count is planted so the test can see it cleared. Left at 9 beside a null groups
    // pointer, it would send a caller's loop through null.
    d.reply.numGroups = 9;
    DecBuf b(vec("group_reply_v34"));
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &d.reply, &d.hdr));
    // The buffer holds a complete reply, yet none of it may be consumed at this version.
    EXPECT_EQ(b.pos(), 0u);
    EXPECT_EQ(d.reply.numGroups, 0);
    EXPECT_EQ(d.reply.groups, nullptr);
}

TEST(GroupReply, RefusesCountsAndTruncationsTheStreamCannotHold) {
    DecodedGroups d;
    d.hdr = hdrV(34);
    DecBuf bad(vec("group_reply_bad_count"));
    EXPECT_FALSE(xdr_groupInfoReply(&bad.x, &d.reply, &d.hdr));
    // A refused count must leave no array behind, since the free pass in the destructor still runs
    // on this reply.
    EXPECT_EQ(d.reply.groups, nullptr);

    /* Every cut of a good reply fails cleanly and leaves nothing behind. */
    std::vector<unsigned char> whole = vec("group_reply_v34");
    // XDR data is made of four-byte units, so cutting at multiples of four visits each unit
    // boundary. The loop runs from the empty stream to the reply short of its last word; the full
    // length is left out because it decodes.
    for (size_t n = 0; n < whole.size(); n += 4) {
        DecodedGroups c;
        c.hdr = hdrV(34);
        DecBuf b(std::vector<unsigned char>(whole.begin(), whole.begin() + (long)n));
        EXPECT_FALSE(xdr_groupInfoReply(&b.x, &c.reply, &c.hdr)) << n;
        EXPECT_EQ(c.reply.numGroups, 0) << n;
        EXPECT_EQ(c.reply.groups, nullptr) << n;
    }
}

TEST(GroupReply, NullStringsFailOrTravelEmptyByTheirForm) {
    GroupFixture f;
    TAVHeader h = hdrV(34);
    f.ents[0].groupAdmin = nullptr; /* str2: sent as "" */
    EncBuf e;
    ASSERT_TRUE(xdr_groupInfoReply(&e.x, &f.reply, &h));
    DecodedGroups d;
    d.hdr = h;
    DecBuf b(e.bytes());
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &d.reply, &d.hdr));
    // Null and empty administrators cannot be told apart after a trip: the sender's null comes
    // back as an allocated empty string.
    EXPECT_STREQ(d.reply.groups[0].groupAdmin, "");

    f.ents[0].groupMember = nullptr; /* str: refused */
    EncBuf e2;
    EXPECT_FALSE(xdr_groupInfoReply(&e2.x, &f.reply, &h));
}

/* What a decoder of the given version holds after a round trip. */
struct GroupCase {
    int version;
    int bits;
    int options;
    // Each flag tells whether that field survives the trip. Where it is false, the decoder must
    // supply the default: an empty string for admin, zero for the others.
    bool admin, cuType, policies, priority;
};

class GroupRoundTrip : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupRoundTrip, KeepsWhatTheVersionCarries) {
    const GroupCase c = GetParam();
    GroupFixture f;
    f.ents[0].options = c.options;
    TAVHeader h = hdrV(c.version, c.bits);
    EncBuf e(8192);
    ASSERT_TRUE(xdr_groupInfoReply(&e.x, &f.reply, &h));
    // The estimate takes no header, so it cannot know which fields the version will carry. It has
    // to be large enough for all the versions in the table.
    EXPECT_GE(xdrsize_groupInfoReply(&f.reply), (int)e.bytes().size());

    DecodedGroups d;
    d.hdr = hdrV(c.version, c.bits);
    DecBuf b(e.bytes());
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &d.reply, &d.hdr));
    EXPECT_EQ(b.pos(), b.buf.size());
    ASSERT_EQ(d.reply.numGroups, 1);
    const groupInfoEnt &g = d.reply.groups[0];
    EXPECT_STREQ(g.groupName, "hg1");
    EXPECT_STREQ(g.groupMember, "hostA hostB");
    ASSERT_EQ(g.numUserShares, 1);
    EXPECT_STREQ(g.userShares[0].user, "u1");
    EXPECT_EQ(g.options, c.options);
    EXPECT_STREQ(g.groupAdmin, c.admin ? "adm" : "");
    EXPECT_EQ(g.cuType, c.cuType ? 3 : 0);
    EXPECT_EQ(g.numFsPolicy, c.policies ? 2 : 0);
    if (c.policies) {
        EXPECT_STREQ(g.fsPolicy[1], "p22");
    }
    EXPECT_EQ(g.priority, c.priority ? 7 : 0);
}

// The rows place the fields by version: administrators are absent at 15 and present at 21, cuType
// appears at 22, policies at 27 and priority at 34. Priority also needs option 0x20000, so the row
// with version 34 and options 0x2 expects the fixture's 7 to come back as 0. Setting feature bit
// 0x01 changes nothing for groups.
INSTANTIATE_TEST_SUITE_P(Versions, GroupRoundTrip,
                         ::testing::Values(GroupCase{15, 0, 0x20000, false, false, false, false},
                                           GroupCase{21, 0, 0x20000, true, false, false, false},
                                           GroupCase{22, 0, 0x20000, true, true, false, false},
                                           GroupCase{27, 0, 0x20000, true, true, true, false},
                                           GroupCase{34, 0, 0x20000, true, true, true, true},
                                           GroupCase{34, 0x01, 0x20000, true, true, true, true},
                                           GroupCase{34, 0, 0x2, true, true, true, false},
                                           GroupCase{34, 0x01, 0x2, true, true, true, false},
                                           GroupCase{35, 0, 0x20000, true, true, true, true}));

TEST(GroupEntry, Version4PeerSendsNoShares) {
    TAVHeader h = hdrV(4);
    groupInfoEnt g{};
    DecBuf b(vec("group_entry_v4"));
    // The entry codec is called directly because the reply codec transfers nothing below version
    // 15, so a version 4 entry could not be reached through it.
    ASSERT_TRUE(xdr_groupInfoEnt(&b.x, &g, &h));
    EXPECT_EQ(b.pos(), b.buf.size());
    EXPECT_STREQ(g.groupName, "g");
    EXPECT_STREQ(g.groupMember, "m");
    EXPECT_EQ(g.options, 2);
    EXPECT_EQ(g.numUserShares, 0);
    EXPECT_EQ(g.userShares, nullptr);
    EXPECT_STREQ(g.groupAdmin, "");
    xdr_tavfree((xdrFunc_t)xdr_groupInfoEnt, &g, &h);
    EXPECT_EQ(g.groupName, nullptr);
    EXPECT_EQ(g.groupAdmin, nullptr);
}

TEST(GroupEntry, FreePassReleasesEverythingAndEmptiesTheCounts) {
    TAVHeader h = hdrV(34);
    DecBuf b(vec("group_reply_v34"));
    groupInfoReply r{};
    ASSERT_TRUE(xdr_groupInfoReply(&b.x, &r, &h));
    groupInfoEnt *g = &r.groups[0];
    // Frees one entry while the reply still refers to it. The pointers must be null and the counts
    // zero afterwards, or the free of the whole reply below would release the same memory again.
    ASSERT_TRUE(xdr_tavfree((xdrFunc_t)xdr_groupInfoEnt, g, &h));
    EXPECT_EQ(g->groupName, nullptr);
    EXPECT_EQ(g->groupMember, nullptr);
    EXPECT_EQ(g->groupAdmin, nullptr);
    EXPECT_EQ(g->userShares, nullptr);
    EXPECT_EQ(g->numUserShares, 0);
    EXPECT_EQ(g->fsPolicy, nullptr);
    EXPECT_EQ(g->numFsPolicy, 0);
    ASSERT_TRUE(xdr_tavfree((xdrFunc_t)xdr_groupInfoReply, &r, &h));
    EXPECT_EQ(r.groups, nullptr);
    EXPECT_EQ(r.numGroups, 0);
    /* An empty reply frees as a no-op. */
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_groupInfoReply, &r, &h));
}

TEST(GroupEntry, FreeWithAnOldHeaderStillReleasesWhatTheEntryOwns) {
    /* A heap entry built by a caller, freed under a version-4 header, which
     * carries neither shares nor administrators: nothing may leak. */
    groupInfoEnt g{};
    // The free pass takes ownership, so every piece has to be a separate heap block. A
    // GroupFixture would not do here, because its destructor would free the strings a second time.
    g.groupName = putstr_("g");
    g.groupMember = putstr_("a b");
    g.groupAdmin = putstr_("adm");
    g.numUserShares = 1;
    g.userShares = (userShares *)calloc(1, sizeof(userShares));
    g.userShares[0].user = putstr_("u");
    g.numFsPolicy = 1;
    g.fsPolicy = (char **)calloc(1, sizeof(char *));
    g.fsPolicy[0] = putstr_("p");
    // The header version decides what is coded, but it must not limit what is freed: shares,
    // administrators and policies are all released under version 4 too.
    TAVHeader h = hdrV(4);
    ASSERT_TRUE(xdr_tavfree((xdrFunc_t)xdr_groupInfoEnt, &g, &h));
    EXPECT_EQ(g.groupAdmin, nullptr);
    EXPECT_EQ(g.userShares, nullptr);
    EXPECT_EQ(g.fsPolicy, nullptr);
    EXPECT_EQ(g.numUserShares + g.numFsPolicy, 0);
}

/* ---- Users ---- */

userInfoEnt userOf(char *name) {
    userInfoEnt u{};
    // The entry keeps the caller's pointer, so the name buffer has to outlive it. The numbers
    // below are all different, so that two fields swapped by the codec show up as a wrong value.
    u.userName = name;
    u.pJobLimit = 1.5f;
    u.maxJobs = 10;
    u.numStartJobs = 1;
    u.numJobs = 2;
    u.numPend = 3;
    u.numRun = 4;
    u.numSsusp = 5;
    u.numUsusp = 6;
    u.numReserve = 7;
    u.maxPendJobs = 8;
    u.maxPendSlots = 9;
    u.numPendJobs = 11;
    u.priority = 14;
    u.ngpus = 15;
    u.ngpus_excl = 16;
    u.ngpus_shared = 17;
    u.ngpus_shared_jexcl = 18;
    return u;
}

TEST(UserReply, GoldenVersion34WithAndWithoutTheExtension) {
    struct {
        const char *vector, *name;
        int bits;
    } cases[] = {{"user_reply_v34_ext", "alice", 0x01}, {"user_reply_v34_plain", "bob", 0}};
    for (auto &c : cases) {
        char name[USERINFO_NAMELEN + 1];
        strcpy(name, c.name);
        userInfoEnt u = userOf(name);
        userInfoReply r{0, 1, &u};
        TAVHeader h = hdrV(34, c.bits);
        EncBuf e;
        ASSERT_TRUE(xdr_userInfoReply(&e.x, &r, &h)) << c.vector;
        EXPECT_EQ(e.bytes(), vec(c.vector)) << c.vector;

        // Nothing frees this reply because the decoder hands out storage that it keeps and reuses;
        // SecondDecodeReusesTheStorageOfTheFirst below pins that down.
        userInfoReply d{};
        DecBuf b(vec(c.vector));
        ASSERT_TRUE(xdr_userInfoReply(&b.x, &d, &h)) << c.vector;
        EXPECT_EQ(b.pos(), b.buf.size());
        ASSERT_EQ(d.numUsers, 1);
        const userInfoEnt &g = d.users[0];
        EXPECT_STREQ(g.userName, c.name);
        EXPECT_EQ(g.pJobLimit, 1.5f);
        EXPECT_EQ(g.numReserve, 7);
        EXPECT_EQ(g.maxPendSlots, 9);
        EXPECT_EQ(g.priority, 14);
        if (c.bits) {
            EXPECT_EQ(g.maxPendJobs, 8);
            EXPECT_EQ(g.numPendJobs, 11);
            EXPECT_EQ(g.ngpus, 15);
            EXPECT_EQ(g.ngpus_shared_jexcl, 18);
        } else {
            // The defaults differ by field when the extension is missing: the pending job limit
            // becomes TVQ_INFINIT_INT, while the pending job count and the GPU count become 0.
            EXPECT_EQ(g.maxPendJobs, TVQ_INFINIT_INT);
            EXPECT_EQ(g.numPendJobs, 0);
            EXPECT_EQ(g.ngpus, 0);
        }
    }
}

TEST(UserReply, Version1PeerLeavesLimitsUnlimited) {
    TAVHeader h = hdrV(1);
    userInfoReply d{};
    DecBuf b(vec("user_reply_v1"));
    ASSERT_TRUE(xdr_userInfoReply(&b.x, &d, &h));
    ASSERT_EQ(d.numUsers, 1);
    const userInfoEnt &g = d.users[0];
    EXPECT_STREQ(g.userName, "old");
    EXPECT_EQ(g.maxJobs, 4);
    EXPECT_EQ(g.numStartJobs, 2);
    // Here even the counters a version 1 peer does not send, such as numJobs and numRun, read as
    // TVQ_INFINIT_INT and not as 0. Code that adds them up has to allow for that.
    for (int v : {g.numJobs, g.numPend, g.numRun, g.numSsusp, g.numUsusp, g.numReserve, g.maxPendSlots})
        EXPECT_EQ(v, TVQ_INFINIT_INT);
    EXPECT_EQ(g.priority, 0);
}

struct UserCase {
    int version;
    int bits;
    // longList tells whether the user with the 60-character name arrives at all. The other flags
    // say whether a field keeps its sent value or falls back to its default.
    bool longList, reserve, slots, ext, priority;
};

class UserRoundTrip : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserRoundTrip, SplitsLongNamesAndKeepsWhatTheVersionCarries) {
    const UserCase c = GetParam();
    // The two lengths straddle the limit for the main list: a name of 59 characters still travels
    // there, while one of 60 belongs to the separate list of long names.
    std::string n60(60, 'L'), n59(59, 'S');
    char a[USERINFO_NAMELEN + 1], b[USERINFO_NAMELEN + 1], s[USERINFO_NAMELEN + 1];
    strcpy(a, n60.c_str());
    strcpy(b, "bob");
    strcpy(s, n59.c_str());
    userInfoEnt users[3] = {userOf(a), userOf(b), userOf(s)};
    userInfoReply r{3, 3, users};
    TAVHeader h = hdrV(c.version, c.bits);
    EncBuf e(8192);
    ASSERT_TRUE(xdr_userInfoReply(&e.x, &r, &h));
    /* The caller's array now holds the short names first, in their order. */
    EXPECT_EQ(users[0].userName, b);
    // These compare pointers, not text. They show that the encoder reorders the caller's entries
    // in place, from a, b, s to b, s, a, so indexes taken before the call no longer match.
    EXPECT_EQ(users[1].userName, s);
    EXPECT_EQ(users[2].userName, a);

    userInfoReply d{};
    TAVHeader dh = hdrV(c.version, c.bits);
    DecBuf db(e.bytes());
    ASSERT_TRUE(xdr_userInfoReply(&db.x, &d, &dh));
    EXPECT_EQ(db.pos(), db.buf.size());
    EXPECT_EQ(d.status, 3);
    // Versions without the long list lose the 60-character user silently: two of the three users
    // arrive and both calls still report success.
    ASSERT_EQ(d.numUsers, c.longList ? 3 : 2);
    EXPECT_STREQ(d.users[0].userName, "bob");
    EXPECT_EQ(d.users[1].userName, n59);
    if (c.longList) {
        EXPECT_EQ(d.users[2].userName, n60);
    }
    const userInfoEnt &g = d.users[0];
    EXPECT_EQ(g.numUsusp, 6);
    EXPECT_EQ(g.numReserve, c.reserve ? 7 : TVQ_INFINIT_INT);
    EXPECT_EQ(g.maxPendSlots, c.slots ? 9 : TVQ_INFINIT_INT);
    EXPECT_EQ(g.maxPendJobs, c.ext ? 8 : TVQ_INFINIT_INT);
    EXPECT_EQ(g.ngpus_excl, c.ext ? 16 : 0);
    EXPECT_EQ(g.priority, c.priority ? 14 : 0);
}

// The rows place the fields by version: numReserve is absent at 3 and present at 7, maxPendSlots
// is present by 14, long names arrive from 22 and priority is present at 34. The extension needs
// both version and bit: at version 27 bit 0x01 has no effect, and at 35 a header without the bit
// still gets no extension.
INSTANTIATE_TEST_SUITE_P(Versions, UserRoundTrip,
                         ::testing::Values(UserCase{3, 0, false, false, false, false, false},
                                           UserCase{7, 0, false, true, false, false, false},
                                           UserCase{14, 0, false, true, true, false, false},
                                           UserCase{15, 0, false, true, true, false, false},
                                           UserCase{21, 0, false, true, true, false, false},
                                           UserCase{22, 0, true, true, true, false, false},
                                           UserCase{27, 0x01, true, true, true, false, false},
                                           UserCase{34, 0, true, true, true, false, true},
                                           UserCase{34, 0x01, true, true, true, true, true},
                                           UserCase{35, 0, true, true, true, false, true},
                                           UserCase{35, 0x01, true, true, true, true, true}));

TEST(UserEntry, NameOfExactlyTheFieldLimit) {
    std::string full(USERINFO_NAMELEN, 'n');
    std::vector<char> name(full.begin(), full.end());
    name.push_back('\0');
    userInfoEnt u = userOf(name.data());
    TAVHeader h = hdrV(34);
    EncBuf e(8192);
    ASSERT_TRUE(xdr_userInfoEnt(&e.x, &u, &h));

    /* Decoded into a buffer of the limit plus one, nothing beyond it. */
    std::vector<char> buf(USERINFO_NAMELEN + 1 + 8, 'X');
    userInfoEnt d{};
    // The entry codec writes the name into a buffer supplied by the caller, so this pointer must
    // be set before decoding and must have room for USERINFO_NAMELEN characters and the
    // terminator.
    d.userName = buf.data();
    DecBuf b(e.bytes());
    ASSERT_TRUE(xdr_userInfoEnt(&b.x, &d, &h));
    EXPECT_EQ(std::string(d.userName), full);
    // The eight spare bytes act as a guard: a terminator or padding written past the limit would
    // overwrite an X.
    for (size_t i = USERINFO_NAMELEN + 1; i < buf.size(); i++)
        EXPECT_EQ(buf[i], 'X');

    /* One byte more is refused by both sides. */
    name.back() = 'n';
    // The old terminator has become a letter, so the name is now one character over the limit. The
    // push may move the vector's storage, which is why userName is assigned again afterwards.
    name.push_back('\0');
    u.userName = name.data();
    EncBuf e2(8192);
    EXPECT_FALSE(xdr_userInfoEnt(&e2.x, &u, &h));
    std::vector<unsigned char> wire = e.bytes();
    wire[3] = 0x01; /* length word 0x201: 513 bytes */
    // A name of 513 bytes is padded to 516 in XDR, so one letter and three zeros go in after the
    // first 512. The fields behind it stay aligned, which leaves the length as the reason for
    // refusal.
    wire.insert(wire.begin() + 4 + USERINFO_NAMELEN, {'n', 0, 0, 0});
    DecBuf b2(wire);
    EXPECT_FALSE(xdr_userInfoEnt(&b2.x, &d, &h));
    for (size_t i = USERINFO_NAMELEN + 1; i < buf.size(); i++)
        EXPECT_EQ(buf[i], 'X');
}

TEST(UserReply, SecondDecodeReusesTheStorageOfTheFirst) {
    TAVHeader h = hdrV(34, 0x01);
    userInfoReply first{}, second{};
    DecBuf b1(vec("user_reply_v34_ext"));
    ASSERT_TRUE(xdr_userInfoReply(&b1.x, &first, &h));
    TAVHeader h2 = hdrV(34);
    DecBuf b2(vec("user_reply_v34_plain"));
    ASSERT_TRUE(xdr_userInfoReply(&b2.x, &second, &h2));
    // Both replies point at the same array, so the second decode overwrites the first: alice is
    // gone and first now reads bob. A caller that needs a reply beyond the next decode must copy
    // it.
    EXPECT_EQ(first.users, second.users);
    EXPECT_STREQ(first.users[0].userName, "bob");
    /* The free pass leaves the storage alone. */
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_userInfoReply, &second, &h2));
    EXPECT_STREQ(second.users[0].userName, "bob");
}

TEST(UserReply, RefusesCountsBeyondTheStream) {
    TAVHeader h = hdrV(34);
    // The first word asks for 0x00100000, or 1048576, entries although one word follows it. The
    // count has to be checked against the bytes left before it is used.
    std::vector<unsigned char> v = {0x00, 0x10, 0x00, 0x00, 0, 0, 0, 0};
    userInfoReply d{};
    DecBuf b(v);
    EXPECT_FALSE(xdr_userInfoReply(&b.x, &d, &h));
    // 0xFFFFFFFE reads as -2 when signed. It must be refused as well, and not pass an upper bound
    // check because it is negative.
    std::vector<unsigned char> neg = {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0};
    DecBuf b2(neg);
    EXPECT_FALSE(xdr_userInfoReply(&b2.x, &d, &h));
}

TEST(UserEntry, ExtensionFromANewerPeerMapsFieldsById) {
    TAVHeader h = hdrV(34, 0x01);
    char name[USERINFO_NAMELEN + 1];
    userInfoEnt d{};
    d.userName = name;
    DecBuf b(vec("user_entry_ext_newer_peer"));
    ASSERT_TRUE(xdr_userInfoEnt(&b.x, &d, &h));
    // The extension has to be consumed whole, whatever the peer put in it, or the next item in a
    // stream would be read from the wrong offset.
    EXPECT_EQ(b.pos(), b.buf.size());
    EXPECT_STREQ(d.userName, "carl");
    EXPECT_EQ(d.maxPendJobs, 2);
    EXPECT_EQ(d.maxPendSlots, 1);
    EXPECT_EQ(d.numPendJobs, 2);
    EXPECT_EQ(d.ngpus, 3);
    EXPECT_EQ(d.ngpus_excl, 4);
    EXPECT_EQ(d.ngpus_shared, 5);
    EXPECT_EQ(d.ngpus_shared_jexcl, 6);
    EXPECT_EQ(d.priority, 10);
}

TEST(UserReply, EveryCutOfAGoodReplyFails) {
    TAVHeader h = hdrV(34, 0x01);
    std::vector<unsigned char> whole = vec("user_reply_v34_ext");
    // As with groups, the cuts fall on four-byte boundaries and stop one word short of the full
    // reply. Since this vector carries the extension, cuts inside it are covered too.
    for (size_t n = 0; n < whole.size(); n += 4) {
        userInfoReply d{};
        DecBuf b(std::vector<unsigned char>(whole.begin(), whole.begin() + (long)n));
        EXPECT_FALSE(xdr_userInfoReply(&b.x, &d, &h)) << n;
    }
}

TEST(UserExt, SizeCoversTheEncodingAndFreeClears) {
    userInfoExt_t ext = {1, 2, 3, 4, 5, 6};
    // A short buffer is enough because the entry is only encoded here; decoding into it would need
    // USERINFO_NAMELEN + 1 bytes.
    char name[8] = "x";
    userInfoEnt u = userOf(name);
    TAVHeader h = hdrV(34, 0x01);
    EncBuf with, without;
    ASSERT_TRUE(xdr_userInfoEnt(&with.x, &u, &h));
    TAVHeader h0 = hdrV(34);
    ASSERT_TRUE(xdr_userInfoEnt(&without.x, &u, &h0));
    /* The extension replaces one word by the maxPendJobs word and itself. */
    int extBytes = (int)with.bytes().size() - (int)without.bytes().size();
    // The word dropped and the word added cancel out, so the difference between the two encodings
    // is the size of the extension itself. The values in ext and u differ, but XDR integers have a
    // fixed width.
    EXPECT_GE(xdrsize_userInfoExt(&ext), extBytes);
    // The structure lives on the stack, so this call may clear its fields but must not release the
    // structure.
    xdrfree_complex_userInfoExt(&ext);
    EXPECT_EQ(ext.maxPendSlots, 0);
    EXPECT_EQ(ext.ngpus_shared_jexcl, 0);
}

/* ---- Conventions ---- */

TEST(Gates, VersionAndFeatureBitTests) {
    // h33 carries the same bit as h34 but fails the test below, because feature bits count from
    // version 34 on.
    TAVHeader h33 = hdrV(33, 0x01), h34 = hdrV(34, 0x01), h34n = hdrV(34, 0x100), h35 = hdrV(35);
    EXPECT_FALSE(tvqXdrBit(&h33, 0x01));
    EXPECT_TRUE(tvqXdrBit(&h34, 0x01));
    EXPECT_FALSE(tvqXdrBit(&h34, 0x80));
    EXPECT_FALSE(tvqXdrBit(&h34n, 0x01)); /* only the low byte holds features */
    // From version 35 the test holds even with no bit set in the header. The user extension does
    // not follow this rule: its round-trip cases still expect it to depend on bit 0x01 at 35.
    EXPECT_TRUE(tvqXdrBit(&h35, 0x80));
    EXPECT_TRUE(tvqXdrFrom(&h34, 34));
    EXPECT_FALSE(tvqXdrFrom(&h33, 34));

    TAVHeader e34 = hdrV(34, 0x04), e35 = hdrV(35);
    // At version 34 the new bit is merged with those present, 0x04 and 0x10 giving 0x14. At 35 the
    // call leaves reserved0 alone.
    tvqXdrSetBit(&e34, 0x10);
    tvqXdrSetBit(&e35, 0x10);
    EXPECT_EQ(e34.reserved0, 0x14);
    EXPECT_EQ(e35.reserved0, 0);
}

TEST(WireForms, Long64LowWordFirst) {
    // The low word is 2 and the high word is 1, so the wire carries 2 before 1, the reverse of the
    // usual XDR order for 64-bit integers.
    int64_t v = 0x100000002LL;
    EncBuf e;
    ASSERT_TRUE(my_xdr_long(&e.x, &v));
    EXPECT_EQ(e.bytes(), vec("long64_bit80"));
    int64_t back = 0;
    DecBuf b(vec("long64_bit80"));
    ASSERT_TRUE(my_xdr_long(&b.x, &back));
    EXPECT_EQ(back, v);

    /* the high word joins the low one whole: no sign spreads from the low
     * word, and a negative value keeps its sign */
    int64_t neg = -5;
    EncBuf e1;
    ASSERT_TRUE(my_xdr_long(&e1.x, &neg));
    EXPECT_EQ(e1.bytes(), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The low word is 0x80000000 and the high word 0, so the result must be 2147483648. Widening
    // the low word as a signed value would give -2147483648 instead.
    DecBuf b1(std::vector<unsigned char>{0x80, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(my_xdr_long(&b1.x, &back));
    EXPECT_EQ(back, 0x80000000LL);
    DecBuf b2(e1.bytes());
    ASSERT_TRUE(my_xdr_long(&b2.x, &back));
    EXPECT_EQ(back, -5);
    EXPECT_FALSE(my_xdr_long(nullptr, &back));
    EXPECT_FALSE(my_xdr_long(&b2.x, nullptr));
}

TEST(WireForms, JobIdIndexWordReadFromVersion8) {
    // The job number 1234 sits in the low 32 bits and the index 5 in the high 32 bits.
    int64_t id = (5LL << 32) | 1234;
    TAVHeader h = hdrV(7);
    EncBuf e;
    ASSERT_TRUE(xdr_jobID(&e.x, &id, &h));
    EXPECT_EQ(e.bytes(), vec("jobid_index")); /* written whatever the version */

    struct {
        // The same bytes give the full id from version 8 on, but plain 1234 under version 7, where
        // the index is left out of the result.
        int version;
        int64_t expect;
    } cases[] = {{8, id}, {34, id}, {7, 1234}};
    for (auto &c : cases) {
        TAVHeader dh = hdrV(c.version);
        // Starting from -1 sets all the high bits, so a decoder that filled just the low half
        // would fail the version 7 case.
        int64_t back = -1;
        DecBuf b(vec("jobid_index"));
        ASSERT_TRUE(xdr_jobID(&b.x, &back, &dh));
        EXPECT_EQ(back, c.expect) << c.version;
    }
}

} // namespace
