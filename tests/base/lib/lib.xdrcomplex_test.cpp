/*
 * Checks a table-driven record codec by comparing its encodings with stored golden bytes and by
 * passing structures through encode, decode and free. A round trip fills a structure, encodes it
 * into an EncBuf, hands those bytes to a DecBuf, decodes into a second structure and releases that
 * one. The tables give each field an id, and the small structures here supply tables that disagree
 * with each other, share blocks or describe something that cannot be sent. The same tables drive
 * the size and JSON functions, so those are tested beside the encoder.
 */
#include "base/lib/lib.xdrcomplex.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;

namespace {

TAVHeader hdr34() {
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    return h;
}

// The EXPECT does not stop the helper, so after a failed encode the caller still gets, and
// compares, whatever bytes the buffer holds.
std::vector<unsigned char> encodeKV(KVPair *l) {
    TAVHeader h = hdr34();
    EncBuf e;
    EXPECT_TRUE(xdr_KVPair(&e.x, l, &h));
    return e.bytes();
}

TEST(KVPairCodec, GoldenEncodings) {
    KVPair one = {0, nullptr};
    addKVPairs(&one, "ab", "abc");
    EXPECT_EQ(encodeKV(&one), golden("complex.hex", "kvpair_one"));
    // For these short strings the computed size equals the encoded length. The round trips below
    // only hold it to be an upper bound, so equality is not a general rule.
    EXPECT_EQ(xdrsize_KVPair(&one), (int)golden("complex.hex", "kvpair_one").size());
    freeKVPairs(&one);

    // This list points at a local pair and a string literal, so unlike the lists built with
    // addKVPairs it must not be given to freeKVPairs.
    keyValue nullValue = {(char *)"ab", nullptr};
    KVPair nv = {1, &nullValue};
    EXPECT_EQ(encodeKV(&nv), golden("complex.hex", "kvpair_null_value"));

    KVPair ab = {0, nullptr};
    addKVPairs(&ab, "a", "b");
    EXPECT_EQ(encodeKV(&ab), golden("complex.hex", "kvpair_a_b"));
    EXPECT_EQ(xdrsize_KVPair(&ab), (int)golden("complex.hex", "kvpair_a_b").size());
    freeKVPairs(&ab);

    KVPair empty = {0, nullptr};
    EXPECT_EQ(encodeKV(&empty), golden("complex.hex", "kvpair_empty"));
    /* A list emptied in place keeps its array; it travels as no list. */
    keyValue spare = {nullptr, nullptr};
    KVPair emptied = {0, &spare};
    EXPECT_EQ(encodeKV(&emptied), golden("complex.hex", "kvpair_empty"));
    EXPECT_EQ(xdrsize_KVPair(&emptied), xdrsize_KVPair(&empty));
    EXPECT_EQ(xdrsize_KVPair(nullptr), 0);
    EXPECT_EQ(xdrsize_jruKVP(&empty), xdrsize_KVPair(&empty) + 512);
}

TEST(KVPairCodec, DecodesGoldenAndEndsAfterTheEndWords) {
    TAVHeader h = hdr34();
    struct Case {
        const char *vec;
        const char *value; /* nullptr: decoded as NULL */
    } cases[] = {{"kvpair_one", "abc"},
                 {"kvpair_a_b", "b"},
                 {"kvpair_null_value", nullptr},
                 {"kvpair_newer_peer", "v"},
                 {"kvpair_extra_element", "b"}}; /* the pair past the count is released */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vec);
        auto bytes = golden("complex.hex", c.vec);
        DecBuf d(bytes);
        // The count starts at 7 to show that decoding replaces what the caller left there: it has
        // to come out as 1.
        KVPair l = {7, nullptr};
        ASSERT_TRUE(xdr_KVPair(&d.x, &l, &h));
        // The position must reach the last byte. Pairs past the count and anything else this side
        // does not use have to be read over, or the next item in a stream would start in the wrong
        // place.
        EXPECT_EQ(d.pos(), bytes.size());
        ASSERT_EQ(l.numKVP, 1);
        ASSERT_NE(l.array, nullptr);
        EXPECT_NE(l.array[0].key, nullptr);
        if (c.value == nullptr)
            EXPECT_EQ(l.array[0].value, nullptr);
        else
            EXPECT_STREQ(l.array[0].value, c.value);
        // Freeing runs through the codec that did the decoding and must also clear the count and
        // the pointer, so that a later loop or free finds an empty list.
        xdr_tavfree((xdrFunc_t)xdr_KVPair, &l, &h);
        EXPECT_EQ(l.numKVP, 0);
        EXPECT_EQ(l.array, nullptr);
    }
    DecBuf d(golden("complex.hex", "kvpair_empty"));
    KVPair l = {3, nullptr};
    ASSERT_TRUE(xdr_KVPair(&d.x, &l, &h));
    EXPECT_EQ(l.numKVP, 0);
    EXPECT_EQ(l.array, nullptr);
}

TEST(KVPairCodec, HostileRecordsAreRefused) {
    TAVHeader h = hdr34();
    for (const char *vec : {"kvpair_wrong_type", "kvpair_count_beyond_array", "kvpair_huge_count"}) {
        SCOPED_TRACE(vec);
        DecBuf d(golden("complex.hex", vec));
        KVPair l = {0, nullptr};
        // The list must be empty after a refusal, because the caller cannot tell how far the
        // decode got. The test therefore has nothing to free here.
        EXPECT_FALSE(xdr_KVPair(&d.x, &l, &h));
        EXPECT_EQ(l.numKVP, 0);
        EXPECT_EQ(l.array, nullptr);
    }
    /* Every cut of a good encoding fails without leaving storage behind. */
    auto good = golden("complex.hex", "kvpair_one");
    // XDR items fill whole four-byte words, so the cuts fall between words: 0, 4, 8 and so on,
    // ending one word short. The full length is left out because that decode succeeds.
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + (long)n);
        DecBuf d(cut);
        KVPair l = {0, nullptr};
        EXPECT_FALSE(xdr_KVPair(&d.x, &l, &h)) << n;
        EXPECT_EQ(l.array, nullptr);
    }
}

TEST(KVPairCodec, RoundTripAndJson) {
    TAVHeader h = hdr34();
    KVPair l = {0, nullptr};
    addKVPairs(&l, "a", "1");
    addKVPairs(&l, "b", "two");
    EncBuf e;
    ASSERT_TRUE(xdr_KVPair(&e.x, &l, &h));
    EXPECT_LE(xdr_getpos(&e.x), (u_int)xdrsize_KVPair(&l));
    DecBuf d(e.bytes());
    KVPair r = {0, nullptr};
    ASSERT_TRUE(xdr_KVPair(&d.x, &r, &h));
    ASSERT_EQ(r.numKVP, 2);
    EXPECT_STREQ(r.array[1].key, "b");
    EXPECT_STREQ(r.array[1].value, "two");
    freeKVPairs(&r);

    char *text = nullptr;
    // Zero means success, and the text then belongs to the caller, who releases it with free. The
    // tree parsed from it is separate and needs cJSON_Delete.
    ASSERT_EQ(convertCtoJSON_string(&l, _structinfo_KVPair, &text), 0);
    cJSON *j = cJSON_Parse(text);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(j, "numKVP")->valueint, 2);
    cJSON *arr = cJSON_GetObjectItem(j, "array");
    ASSERT_EQ(cJSON_GetArraySize(arr), 2);
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(arr, 1), "value")->valuestring, "two");
    cJSON_Delete(j);
    free(text);
    freeKVPairs(&l);
}

TEST(KVPairCodec, UsageListCarriesLargeMemory) {
    TAVHeader h = hdr34();
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    // Three billion is above 2147483647, the largest signed 32-bit value, so it comes back intact
    // only if the memory figure travels wider than one word.
    ru.mem = 3000000000LL;
    addKVPairs(&ru.KVP, "other", "x");
    EncBuf e;
    ASSERT_TRUE(xdr_jruKVP(&e.x, &ru, &h));
    ASSERT_EQ(ru.KVP.numKVP, 1);
    freeKVPairs(&ru.KVP);
    DecBuf d(e.bytes());
    struct jRusage r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(xdr_jruKVP(&d.x, &r, &h));
    EXPECT_EQ(r.mem, 3000000000LL);
    ASSERT_EQ(r.KVP.numKVP, 1);
    EXPECT_STREQ(r.KVP.array[0].key, "other");
    freeKVPairs(&r.KVP);
}

/* ---- Version skew, shared blocks and the other primitives ---- */

struct Old {
    int a;
    char *s;
    int n;
    double *vals;
};
// The first number of a row is the field's id on the wire. The 2 in the array row is the id of the
// field that holds the element count, here n, and not a length.
const xdr_structinfo_t _structinfo_Old[] = {
    XDR_FIELD_ELEM(0, Old, a, xdr_prim_int),
    XDR_FIELD_ELEM(1, Old, s, xdr_prim_string),
    XDR_FIELD_ELEM(2, Old, n, xdr_prim_int),
    XDR_FIELD_ARRAY(3, Old, vals, 2, &xdr_prim_double, nullptr),
    XDR_FIELD_END(Old),
};

struct New {
    int a;
    time_t t;            /* id 7: the old side lacks it */
    char name[1024 + 1]; /* id 8 */
    char *s;
    int n;
    double *vals;
    opaqueData blob; /* id 9 */
};
// Ids 0 to 3 mean the same as in the Old table, but 7, 8 and 9 are mixed in between them. A
// decoder that matched fields by position would put the time into s, so matching has to go by id.
const xdr_structinfo_t _structinfo_New[] = {
    XDR_FIELD_ELEM(0, New, a, xdr_prim_int),
    XDR_FIELD_ELEM(7, New, t, xdr_prim_time),
    XDR_FIELD_ELEM(8, New, name, xdr_prim_char_array),
    XDR_FIELD_ELEM(1, New, s, xdr_prim_string),
    XDR_FIELD_ELEM(9, New, blob, xdr_prim_opaque),
    XDR_FIELD_ELEM(2, New, n, xdr_prim_int),
    XDR_FIELD_ARRAY(3, New, vals, 2, &xdr_prim_double, nullptr),
    XDR_FIELD_END(New),
};

TEST(ComplexCodec, EitherSideMayHaveFieldsTheOtherLacks) {
    static double vals[2] = {1.5, -2.25};
    char blob[3] = {1, 2, 3};
    New nw;
    memset(&nw, 0, sizeof nw);
    nw.a = 5;
    nw.t = 1700000000;
    strcpy(nw.name, "host1");
    nw.s = (char *)"text";
    nw.blob = {3, blob};
    nw.n = 2;
    nw.vals = vals;
    EncBuf e;
    ASSERT_TRUE(xdr_complex(&e.x, &nw, _structinfo_New));
    EXPECT_LE(xdr_getpos(&e.x), (u_int)xdrsize_complex(&nw, _structinfo_New));

    DecBuf d(e.bytes());
    // The structure is left uninitialised on purpose of the check: decoding has to set each field
    // itself, and skip ids 7, 8 and 9, which Old does not have.
    Old old;
    ASSERT_TRUE(xdr_complex(&d.x, &old, _structinfo_Old));
    EXPECT_EQ(old.a, 5);
    EXPECT_STREQ(old.s, "text");
    ASSERT_EQ(old.n, 2);
    EXPECT_EQ(old.vals[1], -2.25);
    // The record is sent on from Old, so these bytes carry only ids 0 to 3 and serve as input from
    // an older sender.
    EncBuf back;
    ASSERT_TRUE(xdr_complex(&back.x, &old, _structinfo_Old));
    xdrfree_complex(&old, _structinfo_Old);
    EXPECT_EQ(old.s, nullptr);
    EXPECT_EQ(old.vals, nullptr);

    DecBuf d2(back.bytes());
    New r;
    // The 0x5A filling makes the next checks meaningful: the zero time, empty name and null blob
    // can only come from the decoder clearing fields that the record lacks.
    memset(&r, 0x5A, sizeof r);
    ASSERT_TRUE(xdr_complex(&d2.x, &r, _structinfo_New));
    EXPECT_EQ(r.t, 0);
    EXPECT_STREQ(r.name, "");
    EXPECT_EQ(r.blob.data, nullptr);
    EXPECT_STREQ(r.s, "text");
    xdrfree_complex(&r, _structinfo_New);

    DecBuf d3(e.bytes());
    ASSERT_TRUE(xdr_complex(&d3.x, &r, _structinfo_New));
    EXPECT_EQ(r.t, 1700000000);
    EXPECT_STREQ(r.name, "host1");
    ASSERT_EQ(r.blob.size, 3);
    EXPECT_EQ(r.blob.data[2], 3);
    xdrfree_complex(&r, _structinfo_New);
    EXPECT_EQ(r.blob.data, nullptr);
}

struct Two {
    int *p;
    int *q;
    int cnt;
    time_t *badArr; /* counted by a field that is not an int */
    time_t when;
};
// The array row names id 4 as its count, and that field is a time_t. The table is usable as long
// as badArr is null, and encoding fails once it points at something.
const xdr_structinfo_t _structinfo_Two[] = {
    XDR_FIELD_PTR(0, Two, p, &xdr_prim_int, nullptr),
    XDR_FIELD_PTR(1, Two, q, &xdr_prim_int, nullptr),
    XDR_FIELD_ELEM(2, Two, cnt, xdr_prim_int),
    XDR_FIELD_ARRAY(3, Two, badArr, 4, &xdr_prim_time, nullptr),
    XDR_FIELD_ELEM(4, Two, when, xdr_prim_time),
    XDR_FIELD_END(Two),
};

TEST(ComplexCodec, SharedBlocksTravelOnceAndBadCountsCannotBeSent) {
    int v = 42;
    // Both pointers lead to the same int. badArr is null, so the unsuitable count of 2 in when
    // does not stop this encode.
    Two t = {&v, &v, 0, nullptr, 2};
    EncBuf e;
    ASSERT_TRUE(xdr_complex(&e.x, &t, _structinfo_Two));
    DecBuf d(e.bytes());
    Two r;
    ASSERT_TRUE(xdr_complex(&d.x, &r, _structinfo_Two));
    ASSERT_NE(r.p, nullptr);
    // Equal pointers show that the sharing survived the trip. Two separate copies of 42 would pass
    // a comparison of values but not this one.
    EXPECT_EQ(r.p, r.q);
    EXPECT_EQ(*r.p, 42);
    xdrfree_complex(&r, _structinfo_Two); /* one block, freed once */
    EXPECT_EQ(r.p, nullptr);

    time_t arr[2] = {1, 2};
    Two bad = {nullptr, nullptr, 0, arr, 2};
    EncBuf e2;
    EXPECT_FALSE(xdr_complex(&e2.x, &bad, _structinfo_Two));
    EXPECT_EQ(xdrsize_complex(&bad, _structinfo_Two), -1);

    /* A non-empty array pointer with a count of 0 cannot be sent either. */
    double one = 1;
    // The generic codec is stricter here than xdr_KVPair, which accepts a list with an array and a
    // count of 0 and writes it as an empty one.
    Old zero = {1, nullptr, 0, &one};
    EncBuf e3;
    EXPECT_FALSE(xdr_complex(&e3.x, &zero, _structinfo_Old));
}

/* A block reached a second time gives no member, elements without
 * members drop out of their array, and a structure with none gives no
 * item at all. */
TEST(ComplexCodec, JsonLeavesOutRepeatedBlocksAndEmptyElements) {
    int v = 42;
    Two t = {&v, &v, 3, nullptr, 2};
    cJSON *j = nullptr;
    ASSERT_EQ(convertCtoJSON(&t, _structinfo_Two, &j), 0);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(j, "p")->valueint, 42);
    EXPECT_EQ(cJSON_GetObjectItem(j, "q"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(j, "cnt")->valueint, 3);
    EXPECT_EQ(cJSON_GetObjectItem(j, "badArr"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(j, "when")->valueint, 2);
    cJSON_Delete(j);

    // The middle pair has no members and drops out, so three elements give an array of two and the
    // pair holding "c" moves from index 2 to index 1. Indexes in the JSON need not match those in
    // the C array.
    keyValue pairs[3] = {{(char *)"a", nullptr}, {nullptr, nullptr}, {nullptr, (char *)"c"}};
    KVPair l = {3, pairs};
    ASSERT_EQ(convertCtoJSON(&l, _structinfo_KVPair, &j), 0);
    cJSON *arr = cJSON_GetObjectItem(j, "array");
    ASSERT_EQ(cJSON_GetArraySize(arr), 2);
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(arr, 0), "key")->valuestring, "a");
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(arr, 0), "value"), nullptr);
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(arr, 1), "value")->valuestring, "c");
    cJSON_Delete(j);

    keyValue empty = {nullptr, nullptr};
    j = (cJSON *)&empty; /* must be replaced */
    ASSERT_EQ(convertCtoJSON(&empty, _structinfo_keyValue, &j), 0);
    EXPECT_EQ(j, nullptr);
    // The old pointer refers to a literal, so the function must overwrite it without freeing it.
    // Success with a null text is the answer for a structure without members.
    char *text = (char *)"stale";
    ASSERT_EQ(convertCtoJSON_string(&empty, _structinfo_keyValue, &text), 0);
    EXPECT_EQ(text, nullptr);
}

/* A NULL string travels as the single word -1 and comes back NULL; an
 * empty one comes back empty. */
TEST(ComplexCodec, NullAndEmptyStringsStayApart) {
    keyValue kv = {(char *)"", nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_complex(&e.x, &kv, _structinfo_keyValue));
    std::vector<unsigned char> wire = e.bytes();
    /* metadata: 1 entry {0, 2 fields {0,-2,-1} {1,-2,-1}}; record head
     * {0, 0, 1, size}; then "" (length 0) and -1 */
    ASSERT_GE(wire.size(), 4u * 15);
    // The words before the data are 1 for the entry count, 2 for the id and field count, 2 times 3
    // for the fields and 4 for the record head, 13 in all. Word 13 is thus the length of key and
    // word 14 stands for the null value.
    const unsigned char none[4] = {0xff, 0xff, 0xff, 0xff}, zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(memcmp(&wire[4 * 13], zero, 4), 0);
    EXPECT_EQ(memcmp(&wire[4 * 14], none, 4), 0);
    DecBuf d(wire);
    keyValue r = {(char *)"stale", (char *)"stale"};
    ASSERT_TRUE(xdr_complex(&d.x, &r, _structinfo_keyValue));
    ASSERT_NE(r.key, nullptr);
    EXPECT_STREQ(r.key, "");
    EXPECT_EQ(r.value, nullptr);
    xdrfree_complex(&r, _structinfo_keyValue);
}

TEST(ComplexCodec, FullCharacterArrayKeepsItsTerminator) {
    New nw;
    memset(&nw, 0, sizeof nw);
    // The x's fill name[0] to name[1023] and leave the zero in name[1024], the longest text the
    // field can hold. On the receiving side that byte starts as 0x5A, so a length of 1024 proves
    // that the decoder wrote the terminator.
    memset(nw.name, 'x', 1024);
    EncBuf e(8192);
    ASSERT_TRUE(xdr_complex(&e.x, &nw, _structinfo_New));
    EXPECT_LE(xdr_getpos(&e.x), (u_int)xdrsize_complex(&nw, _structinfo_New));
    DecBuf d(e.bytes());
    New r;
    memset(&r, 0x5A, sizeof r);
    ASSERT_TRUE(xdr_complex(&d.x, &r, _structinfo_New));
    EXPECT_EQ(strlen(r.name), 1024u);
    xdrfree_complex(&r, _structinfo_New);
}

struct NoPrim {
    int x;
};
// The row is spelled out instead of using XDR_FIELD_ELEM, which leaves room for a null primitive.
// Encoding must then return false and sizing -1, rather than calling through the null pointer.
const xdr_structinfo_t _structinfo_NoPrim[] = {
    {0, "x", 0, FIELDTYPE_ELEM, nullptr, nullptr},
    XDR_FIELD_END(NoPrim),
};

TEST(ComplexCodec, ElementWithoutPrimitiveFailsAndStringPrimitives) {
    NoPrim np = {1};
    EncBuf e;
    EXPECT_FALSE(xdr_complex(&e.x, &np, _structinfo_NoPrim));
    EXPECT_EQ(xdrsize_complex(&np, _structinfo_NoPrim), -1);

    char *none = nullptr, *abcd = (char *)"abcd";
    EXPECT_EQ(xdrsize_STRING_(&none), 4);
    // The result is a bound: a length word and four characters need only 8 bytes in standard XDR,
    // yet 12 are counted. A null string needs just its single word.
    EXPECT_EQ(xdrsize_STRING_(&abcd), 12);
    opaqueData od = {2, nullptr};
    EXPECT_EQ(xdrsize_OPAQUEDATA_(&od), 16);
    EXPECT_EQ(xdrsize_OPAQUEDATA_(nullptr), 8);
}

TEST(DockerImgs, ClusterInventoryReachesAHostOnlyReceiver) {
    // The data is nested three arrays deep, from images to versions to hostBitMap, so each level
    // needs its own count to be right for the last check on the value 3 to hold.
    int bits[1] = {0x3};
    DockerImgVer ver = {(char *)"1.2", 1, bits};
    DockerImgInfo img = {(char *)"base", 1, &ver};
    char *hosts[2] = {(char *)"h1", (char *)"h2"};
    clsDockerImgs cls = {2, hosts, 1, &img};
    TAVHeader h = hdr34();
    EncBuf e;
    ASSERT_TRUE(xdr_clsDockerImgs(&e.x, &cls, &h));
    EXPECT_LE(xdr_getpos(&e.x), (u_int)xdrsize_clsDockerImgs(&cls));
    DecBuf d(e.bytes());
    clsDockerImgs r;
    ASSERT_TRUE(xdr_clsDockerImgs(&d.x, &r, &h));
    ASSERT_EQ(r.hostNum, 2);
    EXPECT_STREQ(r.hosts[1], "h2");
    EXPECT_EQ(r.images[0].versions[0].hostBitMap[0], 3);
    xdrfree_complex(&r, _structinfo_clsDockerImgs);

    /* Read with the host form, field 1 is an array of strings where the
     * receiver expects images: it is left out, and its count with it. */
    DecBuf d2(e.bytes());
    hostDockerImgs hr;
    ASSERT_TRUE(xdr_hostDockerImgs(&d2.x, &hr, &h));
    EXPECT_EQ(hr.images, nullptr);
    // The count has to go together with the array it belongs to, or a loop up to imageNum would
    // read through a null pointer.
    EXPECT_EQ(hr.imageNum, 0);
    xdrfree_complex(&hr, _structinfo_hostDockerImgs);
    EXPECT_FALSE(xdr_hostDockerImgs(&d2.x, &hr, nullptr));
    EXPECT_EQ(xdrsize_hostDockerImgs(nullptr), 0);
}

} // namespace
