/*
 * Checks the codecs of the single records: authentication, counted data, resource usage, parameter
 * lists, file status and tickets. Encoded bytes are compared with stored vectors or decoded again,
 * and damaged copies of the vectors must be refused without leaving allocated pointers in the
 * record. The version in the header passed to a codec decides which fields travel and how wide
 * they are, so many tests repeat a record under several versions. Decoded records own their memory
 * and are released through the codecs themselves, while the hand-built ones point at literals or
 * static data and must not be released that way.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.xdr.h"
#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

TEST(TavAuth, GoldenKinds) {
    TAVHeader h = hdrV(34);
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strcpy(a.tavUserName, "alice");
    a.kind = CLIENT_SETUID;
    EncBuf e;
    ASSERT_TRUE(xdr_tavAuth(&e.x, &a, &h));
    EXPECT_EQ(e.bytes(), golden("records.hex", "tavauth_setuid_alice"));
    EXPECT_EQ(a.options, 2);
    // The size function promises an upper bound for choosing a buffer, not the exact encoded size,
    // hence the comparison with GE.
    EXPECT_GE(xdr_tavAuthSize(&a), (int)e.bytes().size());

    struct tavAuth x;
    memset(&x, 0, sizeof x);
    x.kind = CLIENT_XCRED;
    x.k.xcred.len = 3;
    // The cast is harmless because encoding only reads the bytes; a literal must not reach the
    // releasing mode of the codec.
    x.k.xcred.data = (char *)"xyz";
    EncBuf e2;
    ASSERT_TRUE(xdr_tavAuth(&e2.x, &x, &h));
    EXPECT_EQ(e2.bytes(), golden("records.hex", "tavauth_xcred"));
    EXPECT_GE(xdr_tavAuthSize(&x), (int)e2.bytes().size());
    EXPECT_EQ(xdr_tavAuthSize(nullptr), 0);
}

TEST(TavAuth, KindOutsideTheTableIsRefused) {
    TAVHeader h = hdrV(34);
    auto v = golden("records.hex", "tavauth_setuid_alice");
    ASSERT_GT(v.size(), 24u);
    // Confirms the offset before the vector is damaged: 4 bytes uid, 4 bytes gid, then 4 + 5 + 3
    // bytes of counted and padded name put the kind word at 20 to 23.
    ASSERT_EQ(v[23], CLIENT_SETUID); /* uid, gid, "alice" in 12 bytes, then the kind */
    for (unsigned char kind : {(unsigned char)6, (unsigned char)0x29}) {
        auto bad = v;
        bad[23] = kind;
        DecBuf d(bad);
        struct tavAuth r;
        memset(&r, 0, sizeof r);
        EXPECT_FALSE(xdr_tavAuth(&d.x, &r, &h)) << (int)kind;
    }
    auto neg = v;
    // All four bytes 0xff make the kind -1, so the check has to cover negative values as well as
    // those above the table.
    neg[20] = neg[21] = neg[22] = neg[23] = 0xff;
    DecBuf d(neg);
    struct tavAuth r;
    memset(&r, 0, sizeof r);
    EXPECT_FALSE(xdr_tavAuth(&d.x, &r, &h));
}

TEST(TavAuth, DecodeAndVersionGate) {
    TAVHeader h34 = hdrV(34);
    struct tavAuth r;
    // Filled with a junk pattern so that any field the decoder forgets to set shows up, such as a
    // stale pointer or a name without its terminator.
    memset(&r, 0x55, sizeof r);
    DecBuf d(golden("records.hex", "tavauth_xcred"));
    ASSERT_TRUE(xdr_tavAuth(&d.x, &r, &h34));
    EXPECT_EQ(r.kind, CLIENT_XCRED);
    ASSERT_EQ(r.k.xcred.len, 3);
    EXPECT_EQ(memcmp(r.k.xcred.data, "xyz", 3), 0);
    EXPECT_STREQ(r.tavUserName, "");
    // The record codec is run again in releasing mode, which frees the credential and clears the
    // pointer, so the record can be decoded into again below.
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_tavAuth, &r, &h34));
    EXPECT_EQ(r.k.xcred.data, nullptr);

    TAVHeader h5 = hdrV(5);
    DecBuf d5(golden("records.hex", "tavauth_v5"));
    ASSERT_TRUE(xdr_tavAuth(&d5.x, &r, &h5));
    // The version 5 form carries no options, and the decoder reports that with -1 rather than 0.
    // The position check after it proves that no byte was left or overread.
    EXPECT_EQ(r.options, -1);
    EXPECT_STREQ(r.tavUserName, "b");
    EXPECT_EQ(d5.pos(), golden("records.hex", "tavauth_v5").size());
}

TEST(TavAuth, UntrustedLengthsAreRefused) {
    TAVHeader h = hdrV(34);
    struct tavAuth r;
    memset(&r, 0, sizeof r);
    DecBuf d(golden("records.hex", "tavauth_huge_cred"));
    EXPECT_FALSE(xdr_tavAuth(&d.x, &r, &h));
    // After a refused length the pointer is still null, so the caller has nothing to free.
    EXPECT_EQ(r.k.authToken.data, nullptr);

    /* a 41-character name does not fit the 40-character field */
    auto v = golden("records.hex", "tavauth_setuid_alice");
    // Byte 11 is the low byte of the name length, after uid and gid. The 40 bytes inserted after
    // "alice" give 5 + 40 = 45, so the 41 announced ones are really present.
    v[11] = 41;
    v.insert(v.begin() + 17, 40, 'n');
    DecBuf d2(v);
    EXPECT_FALSE(xdr_tavAuth(&d2.x, &r, &h));

    /* a 40-character name does, with its terminating zero */
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    // Fills exactly the 40 characters; the zero behind them comes from the memset of the whole
    // record.
    memset(a.tavUserName, 'n', TAV_USERNAME_LEN);
    EncBuf e;
    ASSERT_TRUE(xdr_tavAuth(&e.x, &a, &h));
    DecBuf d3(e.bytes());
    ASSERT_TRUE(xdr_tavAuth(&d3.x, &r, &h));
    EXPECT_EQ(strlen(r.tavUserName), 40u);

    /* a credential cut short by the end of the message */
    auto c = golden("records.hex", "tavauth_xcred");
    // uid, gid, the empty name and the kind take 4 bytes each, 16 in all, so the cut leaves only 8
    // bytes of what follows them.
    c.resize(24);
    DecBuf d4(c);
    EXPECT_FALSE(xdr_tavAuth(&d4.x, &r, &h));
}

TEST(LenData, GoldenAndLimits) {
    struct lenData ld = {3, (char *)"abc"};
    EncBuf e;
    ASSERT_TRUE(xdr_lenData(&e.x, &ld));
    EXPECT_EQ(e.bytes(), golden("records.hex", "lendata_abc"));
    // Left uninitialized: the decoder must set both fields whatever they held before.
    struct lenData r;
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_lenData(&d.x, &r));
    ASSERT_EQ(r.len, 3);
    EXPECT_EQ(memcmp(r.data, "abc", 3), 0);
    XDR fx;
    char dummy[4];
    // A stream in releasing mode moves no data, but creating one still takes a buffer, hence the
    // dummy.
    tq_xdrMemCreate(&fx, dummy, 4, XDR_FREE);
    ASSERT_TRUE(xdr_lenData(&fx, &r));
    EXPECT_EQ(r.data, nullptr);

    auto bad = golden("records.hex", "lendata_abc");
    bad[3] = 2; /* announced 2, then 3 bytes follow */
    DecBuf d2(bad);
    EXPECT_FALSE(xdr_lenData(&d2.x, &r));
    EXPECT_EQ(r.data, nullptr);

    std::vector<unsigned char> zero = {0, 0, 0, 0};
    DecBuf d3(zero);
    ASSERT_TRUE(xdr_lenData(&d3.x, &r));
    // Zero length decodes successfully with a null pointer, so success alone does not mean that
    // data may be read.
    EXPECT_EQ(r.data, nullptr);
}

// The two arrays are static, so the pointers stay valid in the returned copy, and all copies share
// them. They must never be released with xdr_tavfree. The user time of 5000000000 does not fit in
// 32 bits on purpose.
struct jRusage sampleUsage() {
    static struct pidInfo pi = {10, 1, 10, 99};
    static int pg = 10;
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    ru.mem = 100;
    ru.swap = 200;
    ru.utime = 5000000000LL;
    ru.stime = 7;
    ru.npids = 1;
    ru.pidInfo = &pi;
    ru.npgids = 1;
    ru.pgid = &pg;
    return ru;
}

TEST(JRusage, GoldenVersion34) {
    TAVHeader h = hdrV(34);
    struct jRusage ru = sampleUsage();
    EncBuf e;
    ASSERT_TRUE(xdr_jRusage(&e.x, &ru, &h));
    EXPECT_EQ(e.bytes(), golden("records.hex", "jrusage_v34"));

    struct jRusage r;
    memset(&r, 0, sizeof r);
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_jRusage(&d.x, &r, &h));
    EXPECT_EQ(r.utime, 5000000000LL);
    EXPECT_EQ(r.stime, 7);
    ASSERT_EQ(r.npids, 1);
    EXPECT_EQ(r.pidInfo[0].jobid, 99);
    ASSERT_EQ(r.npgids, 1);
    EXPECT_EQ(r.pgid[0], 10);
    xdr_tavfree((xdrFunc_t)xdr_jRusage, &r, &h);
    EXPECT_EQ(r.pidInfo, nullptr);
}

TEST(JRusage, OlderPeersAndLargeMemory) {
    TAVHeader h33 = hdrV(33);
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    // Above 2147483647, the largest signed 32-bit value, so the version 33 form needs special
    // treatment. The caller's record must still hold the full number afterwards.
    ru.mem = 3000000000LL;
    ru.utime = 5;
    ru.stime = 6;
    EncBuf e;
    ASSERT_TRUE(xdr_jRusage(&e.x, &ru, &h33));
    EXPECT_EQ(e.bytes(), golden("records.hex", "jrusage_bigmem_v33"));
    EXPECT_EQ(ru.mem, 3000000000LL);

    /* 5000000000 to a version-33 peer: only the low half, sign-extended */
    struct jRusage big = sampleUsage();
    big.npids = big.npgids = 0;
    big.utime = 0x1F0000000LL; /* low half 0xF0000000 */
    EncBuf e2;
    ASSERT_TRUE(xdr_jRusage(&e2.x, &big, &h33));
    struct jRusage r;
    DecBuf d(e2.bytes());
    ASSERT_TRUE(xdr_jRusage(&d.x, &r, &h33));
    // 0xF0000000 read as a signed 32-bit number is -268435456, and widening it keeps the sign.
    EXPECT_EQ(r.utime, (int64_t)(int32_t)0xF0000000u);

    /* a newer client version gate on the sender side */
    setClientXdrVersion(33);
    TAVHeader h34 = hdrV(34);
    EncBuf e3;
    ASSERT_TRUE(xdr_jRusage(&e3.x, &big, &h34));
    // 24 bytes are six 4-byte words, which leaves no room for 64-bit times: the client version 33
    // wins over the 34 in the header.
    EXPECT_EQ(e3.bytes().size(), 24u);
}

TEST(JRusage, CountsBeyondTheMessageAreRefused) {
    TAVHeader h = hdrV(34);
    auto v = golden("records.hex", "jrusage_v34");
    struct {
        size_t byte;
        unsigned char val;
    } cases[] = {{16, 0x7F}, {19, 0x02}, {43, 0x09}, {20, 0x7F}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.byte);
        auto bad = v;
        bad[c.byte] = c.val;
        struct jRusage r;
        memset(&r, 0, sizeof r);
        DecBuf d(bad);
        EXPECT_FALSE(xdr_jRusage(&d.x, &r, &h));
        // Both pointers must be null even when the damage sits behind an array that was already
        // decoded, as with byte 43.
        EXPECT_EQ(r.pidInfo, nullptr);
        EXPECT_EQ(r.pgid, nullptr);
    }
}

TEST(JRusage, LaterFieldsByVersion) {
    struct jRusage ru = sampleUsage();
    ru.nthreads = 4;
    ru.power = 12.5;
    for (int i = 0; i < 5; i++)
        ru.hwCounters[i] = i + 1;
    struct {
        int version;
        double power;
        double counter0;
    } cases[] = {{34, 12.5, 1}, {29, 12.5, 1}, {28, 12.5, 0}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.version);
        TAVHeader h = hdrV(c.version);
        EncBuf e;
        ASSERT_TRUE(xdr_jRusage2(&e.x, &ru, &h));
        struct jRusage r;
        memset(&r, 0, sizeof r);
        // A stale value that version 28, which does not carry the counters, must replace with 0
        // and not leave in place.
        r.hwCounters[0] = 99;
        DecBuf d(e.bytes());
        ASSERT_TRUE(xdr_jRusage2(&d.x, &r, &h));
        EXPECT_EQ(r.nthreads, 4);
        EXPECT_EQ(r.power, c.power);
        EXPECT_EQ(r.hwCounters[0], c.counter0);
        xdr_tavfree((xdrFunc_t)xdr_jRusage, &r, &h);
    }

    TAVHeader h30 = hdrV(30);
    EncBuf e;
    ASSERT_TRUE(xdr_jRusageExtension(&e.x, &ru, &h30));
    // The encoder fills in the count itself; sampleUsage() left it at 0.
    EXPECT_EQ(ru.nHwCounters, 5);
    // 8 bytes of power, a 4-byte count and 5 counters of 8 bytes. The count therefore ends at byte
    // 11, which the damaged copy below sets to 6.
    EXPECT_EQ(e.bytes().size(), 8u + 4u + 40u);
    struct jRusage r;
    memset(&r, 0, sizeof r);
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_jRusageExtension(&d.x, &r, &h30));
    EXPECT_EQ(r.hwCounters[4], 5);
    auto bad = e.bytes();
    bad[11] = 6; /* six counters do not fit */
    DecBuf d2(bad);
    EXPECT_FALSE(xdr_jRusageExtension(&d2.x, &r, &h30));

    TAVHeader h29 = hdrV(29);
    EncBuf none;
    ASSERT_TRUE(xdr_jRusageExtension(&none.x, &ru, &h29));
    EXPECT_EQ(none.bytes().size(), 0u);
    EXPECT_EQ(xdrsize_jRusage2(&ru), 132 + 20 + 8);
}

TEST(Params, GoldenEntriesAndLists) {
    TAVHeader h = hdrV(34);
    struct param_entry pe = {0, (char *)"k", nullptr, (char *)"d"};
    EncBuf e;
    ASSERT_TRUE(xdr_param_entry(&e.x, &pe, &h));
    // The encoder derives the flags from the pointers present: a default without a value gives 2.
    EXPECT_EQ(pe.flags, 2);
    EXPECT_EQ(e.bytes(), golden("records.hex", "param_default_only"));

    PKVP empty = {0, (char *)"t1", nullptr};
    EncBuf e2;
    ASSERT_TRUE(xdr_PKVPs(&e2.x, &empty, &h));
    EXPECT_EQ(e2.bytes(), golden("records.hex", "pkvps_empty"));

    struct param_entry one = {0, (char *)"KEY", (char *)"value", nullptr};
    PKVP p = {1, (char *)"t1", &one};
    EncBuf e3;
    ASSERT_TRUE(xdr_PKVPs(&e3.x, &p, &h));
    EXPECT_EQ(e3.bytes(), golden("records.hex", "pkvps_one"));
    EXPECT_GE(xdrsize_PKVPs(&p), 0);

    PKVP r;
    DecBuf d(e3.bytes());
    ASSERT_TRUE(xdr_PKVPs(&d.x, &r, &h));
    ASSERT_EQ(r.num_params, 1);
    EXPECT_STREQ(r.daemon_time, "t1");
    EXPECT_STREQ(r.param[0].value, "value");
    // A string that was absent comes back as null, not as an empty string.
    EXPECT_EQ(r.param[0].default_value, nullptr);
    xdr_tavfree((xdrFunc_t)xdr_PKVPs, &r, &h);
    EXPECT_EQ(r.param, nullptr);
}

TEST(Params, BrokenListsFreeWhatWasDecoded) {
    TAVHeader h = hdrV(34);
    auto v = golden("records.hex", "pkvps_one");
    auto more = v;
    more[3] = 2; /* two entries announced, one present */
    auto huge = v;
    // Turns the count of 1 into 0x10000001, about 268 million entries, which must be refused
    // before it is used as an array size.
    huge[0] = 0x10; /* a count no message can hold */
    auto cut = v;
    cut.resize(cut.size() - 6);
    for (auto *bad : {&more, &huge, &cut}) {
        // Uninitialized, so the null checks below also show that the decoder clears the pointers
        // itself on the failing paths.
        PKVP r;
        DecBuf d(*bad);
        EXPECT_FALSE(xdr_PKVPs(&d.x, &r, &h));
        EXPECT_EQ(r.param, nullptr);
        EXPECT_EQ(r.daemon_time, nullptr);
    }
}

TEST(SmallRecords, StatKtextPidInfo) {
    TAVHeader h = hdrV(34);
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_mode = 0100644;
    st.st_size = 1234;
    st.st_mtime = 1700000000;
    EncBuf e;
    ASSERT_TRUE(xdr_stat(&e.x, &st, &h));
    EXPECT_EQ(e.bytes().size(), 44u);
    struct stat r;
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_stat(&d.x, &r, &h));
    EXPECT_EQ(r.st_mode, st.st_mode);
    EXPECT_EQ(r.st_size, 1234);
    EXPECT_EQ(r.st_mtime, 1700000000);

    struct ktext kt;
    memset(&kt, 0, sizeof kt);
    kt.length = 5;
    // Copies only "ticke", so the data carries no terminator and the length alone marks its end.
    memcpy(kt.dat, "ticket", 5);
    EncBuf e2;
    ASSERT_TRUE(xdr_ktext(&e2.x, &kt, &h));
    struct ktext rk;
    // Preset to a nonzero value to show that decoding clears this field.
    rk.mbz = 7;
    DecBuf d2(e2.bytes());
    ASSERT_TRUE(xdr_ktext(&d2.x, &rk, &h));
    EXPECT_EQ(rk.length, 5);
    EXPECT_EQ(rk.mbz, 0u);
    std::vector<unsigned char> over = {0, 0, 0x04, 0xE3}; /* 1251 */
    DecBuf d3(over);
    EXPECT_FALSE(xdr_ktext(&d3.x, &rk, &h));

    EXPECT_EQ(xdrsize_pidInfo(nullptr), 0);
}

} // namespace

namespace {

TEST(JruKVP, CallersListIsUnchangedAfterEncode) {
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    ru.mem = 3000000000LL;
    ru.swap = 5;
    // The caller already uses the key JOBRUSAGE_MEM_KEY, while mem is too large for a signed
    // 32-bit field. Encoding must neither overwrite this entry nor leave others behind.
    addKVPairs(&ru.KVP, "JOBRUSAGE_MEM_KEY", "caller's own");
    addKVPairs(&ru.KVP, "other", "x");
    EncBuf e;
    xdr_jruKVP(&e.x, &ru, &h); /* whatever the list codec makes of it */
    ASSERT_EQ(ru.KVP.numKVP, 2);
    EXPECT_STREQ(ru.KVP.array[0].value, "caller's own");
    EXPECT_STREQ(ru.KVP.array[1].key, "other");
    EXPECT_EQ(ru.mem, 3000000000LL);
    freeKVPairs(&ru.KVP);

    struct jRusage empty;
    memset(&empty, 0, sizeof empty);
    empty.swap = 4000000000LL;
    EncBuf e2;
    xdr_jruKVP(&e2.x, &empty, &h);
    EXPECT_EQ(empty.KVP.numKVP, 0);
    // An empty list has to end without an array too, so there is nothing for the caller to free.
    EXPECT_EQ(empty.KVP.array, nullptr);
}

} // namespace
