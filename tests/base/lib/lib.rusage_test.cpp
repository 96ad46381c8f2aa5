/*
 * Checks that a resource usage record survives the forms it is turned into (text, XDR bytes and
 * the system's struct rusage) and that two records can be summed. The tests rest on one
 * convention: -1 in a field means unknown. unknown() supplies such a record and a test then sets
 * the fields it cares about. Text goes out through text() and comes back through str2tavRu, which
 * reports both the number of fields read and the characters used.
 */
#include "base/lib/lib.rusage.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

tavRusage unknown() {
    tavRusage r;
    cleanTavRusage(&r);
    return r;
}

std::string text(const tavRusage &r) {
    // open_memstream settles buf and len at fclose, so they are read after it. The buffer is
    // malloc'd and is freed here once copied.
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int n = tavRu2Str(fp, &r);
    fclose(fp);
    std::string out(buf, len);
    free(buf);
    EXPECT_EQ(n, (int)out.size());
    return out;
}

TEST(Rusage, TextFormAndBack) {
    tavRusage r = unknown();
    r.ru_utime = 1.5;
    std::string want = " 1.500000 -1.000000";
    // Two times with six decimals and 17 plain numbers make the 19 fields that str2tavRu must
    // count below.
    for (int i = 0; i < 17; i++)
        want += " -1";
    EXPECT_EQ(text(r), want);

    r.ru_stime = 0.1234567; /* six decimals survive */
    r.ru_maxrss = 2048;
    r.ru_exutime = 7;
    std::string t = text(r) + " trailing words";
    tavRusage back;
    memset(&back, 0, sizeof back);
    int cc = 0;
    EXPECT_EQ(str2tavRu(t.c_str(), &back, &cc), 19);
    EXPECT_EQ(t.substr((size_t)cc), " trailing words");
    EXPECT_DOUBLE_EQ(back.ru_utime, 1.5);
    EXPECT_DOUBLE_EQ(back.ru_stime, 0.123457);
    EXPECT_DOUBLE_EQ(back.ru_maxrss, 2048);
    EXPECT_DOUBLE_EQ(back.ru_nivcsw, -1);
    EXPECT_DOUBLE_EQ(back.ru_exutime, 7);
}

TEST(Rusage, ShortAndEmptyTexts) {
    std::string eighteen;
    for (int i = 0; i < 18; i++)
        eighteen += " " + std::to_string(i);
    tavRusage r = unknown();
    int cc = -5;
    EXPECT_EQ(str2tavRu(eighteen.c_str(), &r, &cc), 18);
    EXPECT_EQ(cc, (int)eighteen.size());
    EXPECT_DOUBLE_EQ(r.ru_nivcsw, 17);
    EXPECT_DOUBLE_EQ(r.ru_exutime, -1); /* untouched */
    // Parsing stops at the x: two fields are read and cc is 3, the length of "1 2". Blank text
    // gives -1 instead, and text that does not start with a number gives 0.
    EXPECT_EQ(str2tavRu("1 2 x 4", &r, &cc), 2);
    EXPECT_EQ(cc, 3);
    EXPECT_EQ(str2tavRu("   ", &r, &cc), -1);
    EXPECT_EQ(str2tavRu("x", &r, &cc), 0);
}

TEST(Rusage, CodecMatchesTheGoldenVector) {
    tavRusage r = unknown();
    r.ru_utime = 1.5;
    r.ru_stime = 0.25;
    r.ru_maxrss = 1024;
    r.ru_exutime = 2;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_tavRusage(&e.x, &r, &h));
    auto want = golden("rusage.hex", "rusage_mixed");
    // 19 fields at 8 bytes per XDR double come to 152.
    ASSERT_EQ(want.size(), 152u);
    EXPECT_EQ(e.bytes(), want);

    DecBuf d(want);
    tavRusage back;
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(xdr_tavRusage(&d.x, &back, &h));
    EXPECT_EQ(memcmp(&back, &r, sizeof r), 0);
    // One byte less leaves the last double incomplete, so decoding must fail.
    want.pop_back();
    DecBuf cut(want);
    EXPECT_FALSE(xdr_tavRusage(&cut.x, &back, &h));
}

TEST(Rusage, ConversionsWithTheSystemRecord) {
    struct rusage ru;
    memset(&ru, 0, sizeof ru);
    ru.ru_utime = {3, 250000};
    ru.ru_stime = {0, 1};
    ru.ru_maxrss = 4096;
    ru.ru_nivcsw = 12;
    tavRusage t;
    tq_ruunix2tav(&ru, &t);
    EXPECT_DOUBLE_EQ(t.ru_utime, 3.25);
    EXPECT_DOUBLE_EQ(t.ru_stime, 0.000001);
    EXPECT_DOUBLE_EQ(t.ru_maxrss, 4096);
    EXPECT_DOUBLE_EQ(t.ru_nivcsw, 12);
    EXPECT_DOUBLE_EQ(t.ru_ismrss, -1);
    EXPECT_DOUBLE_EQ(t.ru_ioch, -1);
    EXPECT_DOUBLE_EQ(t.ru_exutime, -1);

    struct rusage back;
    // The nonzero fill exposes a field that the conversion leaves unwritten.
    memset(&back, 0x55, sizeof back);
    tq_rutav2unix(&t, &back);
    EXPECT_EQ(back.ru_utime.tv_sec, 3);
    EXPECT_EQ(back.ru_utime.tv_usec, 250000);
    EXPECT_EQ(back.ru_maxrss, 4096);
    EXPECT_EQ(back.ru_nivcsw, 12);

    // Values out of range are capped at LONG_MAX and fractions are cut, so 9.9 becomes 9 and not
    // 10.
    t.ru_minflt = 1e30; /* beyond every 64-bit count */
    t.ru_majflt = 9.9;
    t.ru_utime = 1e300;
    tq_rutav2unix(&t, &back);
    EXPECT_EQ(back.ru_minflt, LONG_MAX);
    EXPECT_EQ(back.ru_majflt, 9);
    EXPECT_EQ(back.ru_utime.tv_sec, LONG_MAX);

    cleanRusage(&back);
    EXPECT_EQ(back.ru_utime.tv_sec, -1);
    EXPECT_EQ(back.ru_stime.tv_usec, -1);
    EXPECT_EQ(back.ru_nswap, -1);
    EXPECT_EQ(back.ru_nivcsw, -1);
}

TEST(Rusage, AddingKeepsUnknownsApart) {
    tavRusage acc = unknown(), add = unknown();
    // Unknown plus 5 must be 5; adding the raw -1 would give 4.
    add.ru_utime = 5;
    tavRusageAdd_(&acc, &add);
    EXPECT_DOUBLE_EQ(acc.ru_utime, 5);
    EXPECT_DOUBLE_EQ(acc.ru_stime, -1);

    acc = unknown();
    add = unknown();
    acc.ru_utime = 5;
    acc.ru_stime = 1;
    add.ru_utime = 2;
    add.ru_stime = 3;
    // Zero is a known value, so unknown plus 0 becomes 0 and does not stay -1.
    add.ru_exutime = 0;
    tavRusageAdd_(&acc, &add);
    EXPECT_DOUBLE_EQ(acc.ru_utime, 7);
    EXPECT_DOUBLE_EQ(acc.ru_stime, 4);
    EXPECT_DOUBLE_EQ(acc.ru_exutime, 0);
    EXPECT_DOUBLE_EQ(acc.ru_nswap, -1);
}

} // namespace
