/*
 * Checks the XDR helpers by encoding values, comparing the bytes with golden vectors, and decoding
 * those or altered bytes again. Encoding goes through EncBuf and decoding through DecBuf, while
 * raw memory streams serve misaligned, undersized and XDR_FREE cases. Strings decoded onto the
 * heap are released with free, those decoded into a tqArena go with the arena. The last tests run
 * a pulled stream over Reader, an in-memory source whose counters show how much the decoder waited
 * for and how far it read. A few cases depend on process-wide state, namely the syslog sink, the
 * log mask and the client version.
 */
#include "base/lib/lib.xdr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.arena.h"
#include "base/lib/lib.log.h"
#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// Encodes to 12 bytes, so with the length word in front an array element of it takes 16.
struct Three {
    int a, b, c;
};

bool_t xdrThree(XDR *x, Three *t, TAVHeader *) {
    return tq_xdrInt(x, &t->a) && tq_xdrInt(x, &t->b) && tq_xdrInt(x, &t->c);
}
// Plays a receiver that knows fewer fields than the sender wrote: it reads 4 of the 12 payload
// bytes and leaves the rest to xdr_arrayElement.
bool_t xdrFirstOnly(XDR *x, Three *t, TAVHeader *) {
    return tq_xdrInt(x, &t->a);
}

TEST(CheckedAllocation, CountsAreCheckedOnEveryMemoryStream) {
    /* A buffer that does not start on a word gets other stream operations
     * from the XDR library; the bytes left must be known there too. */
    alignas(8) char buf[32] = {0};
    // The largest offset uses bytes 3 to 18 of buf, so the 16-byte stream stays inside the 32
    // bytes at each offset.
    for (int offset : {0, 1, 2, 3}) {
        XDR x;
        tq_xdrMemCreate(&x, buf + offset, 16, XDR_DECODE);
        EXPECT_EQ(tq_xdrRemaining(&x), 16) << offset;
        // Five entries of 4 bytes need 20 of the 16 bytes left, so the count is refused; four need
        // exactly 16 and pass. The refusal must leave the stream usable, as the next call runs on
        // it.
        EXPECT_EQ(tq_xdrAlloc(&x, 5, 4, TQ_XDR_MAX_COUNT, 8, 0), nullptr) << offset;
        void *ok = tq_xdrAlloc(&x, 4, 4, TQ_XDR_MAX_COUNT, 8, 0);
        EXPECT_NE(ok, nullptr) << offset;
        free(ok);
        xdr_destroy(&x);
    }
}

TEST(ArrayElement, LengthCountsItselfAndReceiverSkipsTheRest) {
    TAVHeader h = hdrV(34);
    Three t{1, 2, 3};
    EncBuf e;
    ASSERT_TRUE(xdr_arrayElement(&e.x, &t, &h, (xdrFunc_t)xdrThree, nullptr));
    auto want = golden("xdrhelpers.hex", "element_three_ints");
    EXPECT_EQ(e.bytes(), want);

    // Two elements back to back show that the skip lands exactly on the next one: a decoder
    // stopping after the first int would take the 2 there for a length.
    auto twice = want;
    twice.insert(twice.end(), want.begin(), want.end());
    DecBuf d(twice);
    Three r{0, 0, 0};
    ASSERT_TRUE(xdr_arrayElement(&d.x, &r, &h, (xdrFunc_t)xdrFirstOnly, nullptr));
    EXPECT_EQ(r.a, 1);
    // 4 bytes of length plus 12 of payload, although the codec consumed just one int.
    EXPECT_EQ(d.pos(), 16u);
    ASSERT_TRUE(xdr_arrayElement(&d.x, &r, &h, (xdrFunc_t)xdrThree, nullptr));
    EXPECT_EQ(r.c, 3);
}

// The true length is 16. A length of 0 cannot even cover its own word, 8 leaves 4 payload bytes
// while xdrThree reads 12, and 0x40 announces 64 bytes where 16 exist.
TEST(ArrayElement, RefusesLyingLengths) {
    TAVHeader h = hdrV(34);
    auto v = golden("xdrhelpers.hex", "element_three_ints");
    struct {
        unsigned char len;
        const char *why;
    } cases[] = {
        {0x00, "below its own size"}, {0x08, "shorter than what the codec read"}, {0x40, "past the end"}};
    for (auto &c : cases) {
        auto bad = v;
        // XDR words are big-endian, so byte 3 is the low byte of the length word.
        bad[3] = c.len;
        DecBuf d(bad);
        Three r;
        EXPECT_FALSE(xdr_arrayElement(&d.x, &r, &h, (xdrFunc_t)xdrThree, nullptr)) << c.why;
    }
}

// Owns a heap string after decoding, which lets the next test see whether a refused element gives
// its memory back.
struct Named {
    char *s;
};
bool_t xdrNamed(XDR *x, Named *n, TAVHeader *) {
    return tq_xdrString(x, &n->s, 100);
}

TEST(ArrayElement, ElementRefusedAfterItsCodecRanLeavesNothing) {
    TAVHeader h = hdrV(34);
    Named n{(char *)"abcdefgh"};
    EncBuf e;
    ASSERT_TRUE(xdr_arrayElement(&e.x, &n, &h, (xdrFunc_t)xdrNamed, nullptr));
    auto bytes = e.bytes();
    // Element length, string length and eight characters: 4 + 4 + 8, with no padding.
    ASSERT_EQ(bytes.size(), 16u);
    bytes[3] = 8; /* announces less than the string the codec reads */
    DecBuf d(bytes);
    // The string itself is intact, so the codec succeeds and allocates before the length mismatch
    // shows. The pointer must be null again afterwards, or the caller would hold text from an
    // element it was told to reject.
    Named r{nullptr};
    EXPECT_FALSE(xdr_arrayElement(&d.x, &r, &h, (xdrFunc_t)xdrNamed, nullptr));
    EXPECT_EQ(r.s, nullptr);
}

// NULL is treated differently by each codec: xdr_STRING_ has a form of its own for it,
// xdr_var_errMsg sends it as an empty string, and xdr_var_string refuses to encode it. For real
// text, xdr_STRING_ and xdr_var_string are held to the same vector.
TEST(Strings, GoldenForms) {
    char *null = nullptr;
    char ab[] = "ab";
    char *pab = ab;
    struct {
        bool_t (*codec)(XDR *, char **);
        char **value;
        const char *vector;
    } cases[] = {
        {xdr_STRING_, &null, "string_null"},
        {xdr_STRING_, &pab, "string_ab"},
        {xdr_var_string, &pab, "string_ab"},
        {xdr_var_errMsg, &null, "var_string_empty"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.vector);
        EncBuf e;
        ASSERT_TRUE(c.codec(&e.x, c.value));
        auto want = golden("xdrhelpers.hex", c.vector);
        EXPECT_EQ(e.bytes(), want);
    }
    EncBuf e;
    EXPECT_FALSE(xdr_var_string(&e.x, &null));
}

TEST(Strings, DecodeAllocatesAndStringNullComesBack) {
    DecBuf d(golden("xdrhelpers.hex", "string_null"));
    // Starting from a non-null pointer proves that the decoder stores the NULL itself rather than
    // leaving the variable alone.
    char *s = (char *)"not touched";
    ASSERT_TRUE(xdr_STRING_(&d.x, &s));
    EXPECT_EQ(s, nullptr);

    DecBuf d2(golden("xdrhelpers.hex", "string_ab"));
    ASSERT_TRUE(xdr_STRING_(&d2.x, &s));
    EXPECT_STREQ(s, "ab");
    free(s);

    DecBuf d3(golden("xdrhelpers.hex", "var_string_empty"));
    ASSERT_TRUE(xdr_var_string(&d3.x, &s));
    EXPECT_STREQ(s, "");
    XDR fx;
    char dummy[4];
    // An XDR_FREE stream carries no data; dummy is there because the create call wants a buffer.
    // The codec then releases the string and nulls the pointer.
    tq_xdrMemCreate(&fx, dummy, 4, XDR_FREE);
    ASSERT_TRUE(xdr_var_string(&fx, &s));
    EXPECT_EQ(s, nullptr);
}

// The lengths are picked for their arithmetic as well: adding 3 to 0xFFFFFFFE for padding wraps to
// 1 in 32 bits, and adding a terminator to 0x7FFFFFFF overflows a signed int. The 9 is a plausible
// length with just 4 bytes behind it. Heap and arena decoders must refuse all three and leave the
// pointer null.
TEST(Strings, PeerLengthsAreCheckedBeforeAllocating) {
    /* lengths far beyond the bytes that follow: refused, nothing leaked */
    for (std::vector<unsigned char> v :
         {std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFE},
          std::vector<unsigned char>{0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 0},
          std::vector<unsigned char>{0x00, 0x00, 0x00, 0x09, 'a', 'b', 0, 0}}) {
        char *s = nullptr;
        DecBuf d(v);
        EXPECT_FALSE(xdr_var_string(&d.x, &s));
        EXPECT_EQ(s, nullptr);
        DecBuf d2(v);
        EXPECT_FALSE(xdr_STRING_(&d2.x, &s));
        EXPECT_EQ(s, nullptr);
        tqArena arena = {nullptr};
        DecBuf d3(v);
        EXPECT_FALSE(tq_xdrArenaString(&d3.x, &s, &arena));
        EXPECT_EQ(s, nullptr);
        tq_arenaFree(&arena);
    }
}

// The sink receives no context pointer, so the captured text has to live outside the test.
std::string stringLog;
void stringSink(int, const char *msg) {
    stringLog += msg;
    stringLog += '\n';
}

TEST(Strings, NullableStringFailureIsLogged) {
    tq_setSyslogSink(stringSink);
    // Lets every priority through, so the outcome does not depend on the level at which the
    // failure is logged.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG));
    // Looked up as a substring, so anything the logger puts around the message does not matter.
    const char *line = "xdr_VAR_string: xdr_string() failed.";
    /* a text announced longer than the bytes that follow */
    char *s = nullptr;
    DecBuf d(std::vector<unsigned char>{0, 0, 0, 9, 'a', 'b', 0, 0});
    stringLog.clear();
    EXPECT_FALSE(xdr_STRING_(&d.x, &s));
    EXPECT_NE(stringLog.find(line), std::string::npos) << stringLog;
    /* a text that does not fit in the encode buffer */
    char room[8];
    XDR e;
    tq_xdrMemCreate(&e, room, sizeof room, XDR_ENCODE);
    // The 21 characters cannot fit: after the length word, the 8-byte buffer has room for 4.
    char *big = (char *)"more than eight bytes";
    tq_syslog(LOG_ERR, "between the cases"); /* a repeated line would be folded */
    // Without this, the line left by the decode case would satisfy the check on the encode case.
    stringLog.clear();
    EXPECT_FALSE(xdr_STRING_(&e, &big));
    EXPECT_NE(stringLog.find(line), std::string::npos) << stringLog;
    xdr_destroy(&e);
    /* NULL is no failure */
    tq_xdrMemCreate(&e, room, sizeof room, XDR_ENCODE);
    char *none = nullptr;
    stringLog.clear();
    EXPECT_TRUE(xdr_STRING_(&e, &none));
    EXPECT_EQ(stringLog.find(line), std::string::npos) << stringLog;
    xdr_destroy(&e);
    // Detaches stringSink, so that log output of later tests no longer ends up in stringLog.
    tq_setSyslogSink(nullptr);
}

TEST(Strings, ArenaDecodeReadsWhatTheHeapDecodeReads) {
    /* texts of each padding, back to back, then a word after them */
    std::vector<unsigned char> v = {0, 0, 0,   5,   'h', 'e', 'l', 'l', 'o', 0, 0,   0,   0, 0, 0, 0, 0, 0,
                                    0, 4, 'a', 'b', 'c', 'd', 0,   0,   0,   2, 'x', 'y', 0, 0, 0, 0, 0, 42};
    // Holds "hello", "", "abcd" and "xy" with 3, 0, 0 and 2 padding bytes, then the word 42. A
    // decoder that skips the wrong amount of padding fails on the next text or misses the 42.
    DecBuf heap(v), in(v);
    tqArena arena = {nullptr};
    // The second round decodes the same bytes into an arena that has been reset, so reused storage
    // must give the same texts as fresh storage.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 4; i++) {
            char *h = nullptr, *a = nullptr;
            ASSERT_TRUE(xdr_var_string(&heap.x, &h));
            ASSERT_TRUE(tq_xdrArenaString(&in.x, &a, &arena));
            EXPECT_STREQ(a, h);
            EXPECT_TRUE(tq_arenaOwns(&arena, a));
            // Checked while h is still allocated; after free its address could be handed out
            // again.
            EXPECT_FALSE(tq_arenaOwns(&arena, h));
            free(h);
        }
        int hw = 0, aw = 0;
        ASSERT_TRUE(tq_xdrInt(&heap.x, &hw));
        ASSERT_TRUE(tq_xdrInt(&in.x, &aw));
        EXPECT_EQ(aw, 42);
        EXPECT_EQ(aw, hw);
        /* the next record reuses the storage */
        tq_arenaReset(&arena);
        xdr_setpos(&heap.x, 0);
        xdr_setpos(&in.x, 0);
    }
    /* Without an arena the text is the heap's. */
    char *h = nullptr;
    // The loop left both streams rewound to 0, so this reads the first text again. With no arena
    // the caller owns the result and must free it.
    ASSERT_TRUE(tq_xdrArenaString(&in.x, &h, nullptr));
    EXPECT_STREQ(h, "hello");
    EXPECT_FALSE(tq_arenaOwns(&arena, h));
    free(h);
    tq_arenaFree(&arena);
}

TEST(Arena, LargeAndManyPiecesStayApartAndOwned) {
    tqArena arena = {nullptr};
    std::vector<char *> pieces;
    // Mixes tiny requests with ones of 20000 and 70000 bytes, so small pieces are also placed
    // after a large one. A request for 0 bytes must still return a non-null pointer.
    for (size_t n : {1u, 100u, 70000u, 3u, 20000u, 0u}) {
        char *p = static_cast<char *>(tq_arenaAlloc(&arena, n));
        ASSERT_NE(p, nullptr);
        // Fills each piece with a letter of its own, 'a' for the first, 'b' for the second, so
        // that an overlap shows up in the last-byte check below.
        memset(p, (int)(pieces.size() + 'a'), n);
        pieces.push_back(p);
    }
    // Leaves out the 0-byte piece, which has no last byte to look at.
    const size_t sizes[] = {1, 100, 70000, 3, 20000};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_TRUE(tq_arenaOwns(&arena, pieces[i]));
        EXPECT_TRUE(tq_arenaOwns(&arena, pieces[i] + sizes[i] - 1));
        /* the inline look at the first block, then the others */
        EXPECT_TRUE(tq_arenaHolds(&arena, pieces[i])) << i;
        EXPECT_TRUE(tq_arenaHolds(&arena, pieces[i] + sizes[i] - 1)) << i;
        EXPECT_EQ(pieces[i][sizes[i] - 1], (char)(i + 'a')) << i; /* nothing overwrote it */
    }
    int local = 0;
    EXPECT_FALSE(tq_arenaOwns(&arena, &local));
    EXPECT_FALSE(tq_arenaOwns(&arena, nullptr));
    EXPECT_FALSE(tq_arenaHolds(&arena, &local));
    EXPECT_FALSE(tq_arenaHolds(&arena, nullptr));
    tq_arenaFree(&arena);
    // pieces[0] is stale now and serves purely as an address to look up; a freed arena must no
    // longer claim it. tq_arenaHolds must also accept a null arena.
    EXPECT_FALSE(tq_arenaOwns(&arena, pieces[0]));
    EXPECT_FALSE(tq_arenaHolds(&arena, pieces[0]));
    EXPECT_FALSE(tq_arenaHolds(nullptr, pieces[0]));
}

TEST(Numbers, GoldenWords) {
    // Different high and low words, 1 and 2, make a swapped word order visible.
    uint64_t u = 0x0000000100000002ull;
    EncBuf e1;
    ASSERT_TRUE(xdr_ulonglong(&e1.x, &u));
    EXPECT_EQ(e1.bytes(), golden("xdrhelpers.hex", "ulonglong_1_2"));
    DecBuf d1(golden("xdrhelpers.hex", "ulonglong_1_2"));
    uint64_t ru = 0;
    ASSERT_TRUE(xdr_ulonglong(&d1.x, &ru));
    EXPECT_EQ(ru, u);

    // 4294967301 is 2^32 + 5. Its vector decodes to 5 below, so the sender writes the low 32 bits
    // and drops the excess instead of clamping; clamping is the receiver's part.
    struct {
        int64_t in;
        const char *vector;
    } sent[] = {{4294967301LL, "tavlong_2p32_plus_5"}, {-7, "tavlong_negative"}};
    for (auto &c : sent) {
        EncBuf e;
        int64_t v = c.in;
        ASSERT_TRUE(xdr_TAVlong(&e.x, &v));
        EXPECT_EQ(e.bytes(), golden("xdrhelpers.hex", c.vector)) << c.vector;
    }
    struct {
        const char *vector;
        int64_t out;
    } got[] = {{"tavlong_clamp", 2147483647}, {"tavlong_2p32_plus_5", 5}, {"tavlong_negative", -7}};
    for (auto &c : got) {
        DecBuf d(golden("xdrhelpers.hex", c.vector));
        int64_t v = 0;
        ASSERT_TRUE(xdr_TAVlong(&d.x, &v));
        EXPECT_EQ(v, c.out) << c.vector;
    }
    /* the other clamps: high word above 0, below -1, -1 with a positive low */
    struct {
        int hi, lo;
        // A high word of -1 is a plain sign extension only when the low word is negative, as with
        // -7. With low word 5 the value is -2^32 + 5, below the int range, so it becomes the
        // minimum.
        int64_t out;
    } clamps[] = {{1, 0, 2147483647}, {-2, 0, -2147483648LL}, {-1, 5, -2147483648LL}};
    for (auto &c : clamps) {
        EncBuf e;
        int hi = c.hi, lo = c.lo;
        // Builds the wire form by hand, high word first, because xdr_TAVlong does not send such
        // pairs itself.
        tq_xdrInt(&e.x, &hi);
        tq_xdrInt(&e.x, &lo);
        DecBuf d(e.bytes());
        int64_t v = 0;
        ASSERT_TRUE(xdr_TAVlong(&d.x, &v));
        EXPECT_EQ(v, c.out);
    }
}

TEST(Numbers, TimeIsClampedAndWrittenBack) {
    // Above 2147483647, the largest signed 32-bit value. The encoder sends that maximum and also
    // stores it in t, so callers must expect their variable to change.
    time_t t = 4102444800;
    EncBuf e;
    ASSERT_TRUE(xdr_time_t(&e.x, &t));
    EXPECT_EQ(e.bytes(), golden("xdrhelpers.hex", "time_clamped"));
    EXPECT_EQ(t, 2147483647);

    t = -5;
    EncBuf e2;
    ASSERT_TRUE(xdr_time_t(&e2.x, &t));
    EXPECT_EQ(e2.bytes(), golden("xdrhelpers.hex", "time_minus5"));
    DecBuf d(e2.bytes());
    time_t r = 0;
    ASSERT_TRUE(xdr_time_t(&d.x, &r));
    EXPECT_EQ(r, -5);

    // Below the signed 32-bit range the encoder fails instead of clamping, unlike at the upper
    // end.
    t = -3000000000LL;
    EncBuf e3;
    EXPECT_FALSE(xdr_time_t(&e3.x, &t));
}

TEST(Numbers, PortAddressAndLimit) {
    // The port is held in network byte order in memory, before encoding and after decoding alike,
    // so the round trip is compared with the htons value.
    uint16_t port = htons(36000);
    EncBuf e;
    ASSERT_TRUE(xdr_portno(&e.x, &port));
    EXPECT_EQ(e.bytes(), golden("xdrhelpers.hex", "portno_36000"));
    DecBuf d(e.bytes());
    uint16_t rp = 1;
    ASSERT_TRUE(xdr_portno(&d.x, &rp));
    EXPECT_EQ(rp, port);

    uint32_t addr = inet_addr("10.0.0.1");
    EncBuf e2;
    ASSERT_TRUE(xdr_address(&e2.x, &addr));
    EXPECT_EQ(e2.bytes(), golden("xdrhelpers.hex", "address_10_0_0_1"));
    /* a port field that carries four bytes does not fit */
    DecBuf d2(e2.bytes());
    EXPECT_FALSE(xdr_portno(&d2.x, &rp));

    tavLimit l = {-1, 0x7FFFFFFF, -1, 0x7FFFFFFF};
    TAVHeader h = hdrV(34);
    EncBuf e3;
    ASSERT_TRUE(xdr_tavLimit(&e3.x, &l, &h));
    EXPECT_EQ(e3.bytes(), golden("xdrhelpers.hex", "tavlimit_unlimited"));
}

// Version 17 is the first of the two tried that carries the 300 characters. For 16 the encoder
// still succeeds but sends an empty string, a single zero word, so the receiver gets "" and no
// error.
TEST(LongStrings, StringLen2CarriesLongTextInTheSet) {
    std::string longName(300, 'x');
    struct {
        int version;
        bool arrives;
    } cases[] = {{17, true}, {16, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.version);
        TAVHeader h = hdrV(c.version);
        std::vector<char> src(longName.begin(), longName.end());
        src.push_back('\0');
        struct stringLen s = {src.data(), (int)src.size()};
        EncBuf e;
        ASSERT_TRUE(xdr_stringLen2(&e.x, &s, &h));
        auto b = e.bytes();
        auto head = golden("xdrhelpers.hex", "stringlen2_long_v17");
        if (c.arrives) {
            // The vector covers what precedes the text. 300 is a multiple of 4, so no padding
            // follows the characters.
            ASSERT_EQ(b.size(), head.size() + 300);
            EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
        } else {
            EXPECT_EQ(b, std::vector<unsigned char>(4, 0));
        }
        char out[512];
        // Filling with 'q' means the terminator has to come from the decoder; otherwise the
        // comparison would run on into the filler.
        memset(out, 'q', sizeof out);
        struct stringLen r = {out, (int)sizeof out};
        DecBuf d(b);
        ASSERT_TRUE(xdr_stringLen2(&d.x, &r, &h));
        EXPECT_EQ(std::string(out), c.arrives ? longName : "");

        /* a receiving buffer smaller than the text gets it cut, terminated */
        char small[10];
        struct stringLen rs = {small, (int)sizeof small};
        DecBuf d2(b);
        // Cutting counts as success: 10 bytes hold nine characters and the terminator.
        ASSERT_TRUE(xdr_stringLen2(&d2.x, &rs, &h));
        EXPECT_EQ(std::string(small), c.arrives ? std::string(9, 'x') : "");
    }
}

TEST(LongStrings, StringLen3ReplacesTheNameFromTheSet) {
    TAVHeader h = hdrV(34);
    std::string longName(600, 'y');
    // The length is 0, yet all 600 characters must arrive, so the encoder goes by the terminator
    // and not by this field.
    struct stringLen s = {(char *)longName.c_str(), 0};
    EncBuf e;
    ASSERT_TRUE(xdr_stringLen3(&e.x, &s, &h));
    // Unlike xdr_stringLen2, which fills the caller's buffer, this decoder allocates the name, and
    // the caller frees it.
    struct stringLen r = {nullptr, 0};
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_stringLen3(&d.x, &r, &h));
    EXPECT_EQ(std::string(r.name), longName);
    free(r.name);

    struct stringLen n = {nullptr, 0};
    EncBuf e2;
    ASSERT_TRUE(xdr_stringLen3(&e2.x, &n, &h));
    DecBuf d2(e2.bytes());
    r = {nullptr, 0};
    ASSERT_TRUE(xdr_stringLen3(&d2.x, &r, &h));
    // A null name is not preserved: it comes back as an allocated empty string, which needs
    // freeing too.
    EXPECT_STREQ(r.name, "");
    free(r.name);
}

TEST(VarStringSet, GoldenCapAndRefusal) {
    id_VarStringSet set;
    // The count must be zero before the first add, as the set is a plain local with no initial
    // contents.
    set.setC = 0;
    ASSERT_EQ(add_VarStringSet(&set, 33, "abc"), 1);
    ASSERT_EQ(add_VarStringSet(&set, 5, "z"), 1);
    EncBuf e;
    ASSERT_TRUE(xdr_id_VarStringSet(&e.x, &set));
    EXPECT_EQ(e.bytes(), golden("xdrhelpers.hex", "idset_two"));
    for (int i = 2; i < ID_VARSTRINGSET_MAX; i++)
        ASSERT_EQ(add_VarStringSet(&set, i, "s"), 1);
    // A full set reports 0 and keeps its count. Two entries plus the loop's additions make 40, the
    // value of ID_VARSTRINGSET_MAX.
    EXPECT_EQ(add_VarStringSet(&set, 99, "over"), 0);
    EXPECT_EQ(set.setC, 40);
    freeId_VarStringSet(&set);
    EXPECT_EQ(set.idVarStringV[0].varString, nullptr);

    auto v = golden("xdrhelpers.hex", "idset_two");
    // Changes the low byte of the entry count to 41, one above the limit.
    v[3] = 41; /* more entries than a set holds */
    DecBuf d(v);
    id_VarStringSet r;
    EXPECT_FALSE(xdr_id_VarStringSet(&d.x, &r));

    auto trunc = golden("xdrhelpers.hex", "idset_two");
    trunc.resize(trunc.size() - 4); /* second string cut off: first freed */
    DecBuf d2(trunc);
    EXPECT_FALSE(xdr_id_VarStringSet(&d2.x, &r));
}

TEST(Misc, ArrayStringDebugReqAndSizes) {
    char *arr[3] = {(char *)"a", (char *)"bb", nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_array_string(&e.x, arr, 40, 3));
    // The entries start as null so that the decoder allocates them. The null third entry was sent
    // as an empty string and returns as one.
    char *back[3] = {nullptr, nullptr, nullptr};
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_array_string(&d.x, back, 40, 3));
    EXPECT_STREQ(back[1], "bb");
    EXPECT_STREQ(back[2], "");
    XDR fx;
    char dummy[4];
    tq_xdrMemCreate(&fx, dummy, 4, XDR_FREE);
    // One pass in XDR_FREE mode releases the strings of the whole array and nulls the entries.
    ASSERT_TRUE(xdr_array_string(&fx, back, 40, 3));
    EXPECT_EQ(back[0], nullptr);

    TAVHeader h34 = hdrV(34);
    struct debugReq req;
    // Zeroed first, so that fields not set below encode to known bytes and the golden comparison
    // is repeatable.
    memset(&req, 0, sizeof req);
    req.opCode = 1;
    req.level = 2;
    req.logClass = 8;
    req.hostName = (char *)"h1";
    strcpy(req.logFileName, "/tmp/l");
    req.logClassStr = (char *)"LC_COMM";
    req.logQueSize = 5;
    EncBuf e2;
    ASSERT_TRUE(xdr_debugReq(&e2.x, &req, &h34));
    EXPECT_EQ(e2.bytes(), golden("xdrhelpers.hex", "debugreq_v34"));
    struct debugReq got;
    memset(&got, 0, sizeof got);
    DecBuf d2(e2.bytes());
    ASSERT_TRUE(xdr_debugReq(&d2.x, &got, &h34));
    EXPECT_STREQ(got.hostName, "h1");
    EXPECT_STREQ(got.logClassStr, "LC_COMM");
    EXPECT_EQ(got.logQueSize, 5);

    // Counts the length word plus the text padded to 4, without the terminator: "abcd" gives 4 +
    // 4. NULL counts like an empty string.
    EXPECT_EQ(getXdrStrlen("abcd"), 8);
    EXPECT_EQ(getXdrStrlen(""), 4);
    EXPECT_EQ(getXdrStrlen(nullptr), 4);
    // The version is kept between calls and is -1 until set, so this needs a process in which
    // nothing set it earlier. The setter returns the previous value.
    EXPECT_EQ(getClientXdrVersion(), -1);
    EXPECT_EQ(setClientXdrVersion(30), -1);
    EXPECT_EQ(getClientXdrVersion(), 30);
}

} // namespace

namespace {

/* A reader of a byte string: pull waits for (here: simply gives) exactly
 * what is asked; take gives at most what it "holds", a varying amount. */
struct Reader {
    std::string bytes;
    size_t at = 0;
    size_t held = 0;   /* the most one take hands out */
    unsigned turn = 0; /* varies what a take finds */
    // Stands for the longest wait: a real source would block until that many bytes had arrived.
    size_t largestPull = 0;
    bool overTaken = false; /* a take asked past the end */

    // All or nothing: when too few bytes are left it returns -1 and neither copies nor advances.
    static int pull(void *ctx, char *buf, u_int len) {
        Reader *r = static_cast<Reader *>(ctx);
        // Comparing with the bytes left, not adding len to at, keeps the test free of overflow; at
        // never exceeds the size.
        if (len > r->bytes.size() - r->at) return -1;
        memcpy(buf, r->bytes.data() + r->at, len);
        r->at += len;
        if (len > r->largestPull) r->largestPull = len;
        return 0;
    }
    // May return less than asked, even 0, without that being an error, so the decoder has to cope
    // with words split between calls.
    static u_int take(void *ctx, char *buf, u_int len) {
        Reader *r = static_cast<Reader *>(ctx);
        if (r->at + len > r->bytes.size()) r->overTaken = true;
        unsigned turn = r->turn++ % 3;
        size_t n = turn == 2 ? len : turn * 1500 + 3; /* 3 bytes, 1503, all it is asked */
        // The limits apply in turn: what is held, what was asked for, what is left. With held at 0
        // each take finds nothing and the decoder must fall back on pull.
        if (n > r->held) n = r->held;
        if (n > len) n = len;
        if (n > r->bytes.size() - r->at) n = r->bytes.size() - r->at;
        memcpy(buf, r->bytes.data() + r->at, n);
        r->at += n;
        return (u_int)n;
    }
};

// Word i holds the value i in network order, so a decoded value tells at once which position it
// was read from.
std::string countingWords(int n) {
    std::string out;
    for (int i = 0; i < n; i++) {
        uint32_t w = htonl((uint32_t)i);
        out.append(reinterpret_cast<const char *>(&w), 4);
    }
    return out;
}

} // namespace

/* Reading ahead through take changes nothing a decoder sees: the words in
 * order, the way back as far as promised and no further, nothing taken
 * past the stream's end, and the reader never waited on for more than
 * the decoder asked. */
TEST(PullStream, ReadingAheadKeepsWhatTheDecoderSees) {
    const int n = 3 * (int)TQ_XDR_PULL_BACK / 4; /* three ways back of words */
    // With 0 held, pull does the work; with 2, no take ever completes a word; with 1 << 30, the
    // reader's own holding sets no practical limit.
    for (size_t held : {(size_t)0, (size_t)2, (size_t)1 << 30}) {
        Reader r;
        // Lies beyond the n * 4 bytes given to the stream, as the start of whatever follows on the
        // same source.
        r.bytes = countingWords(n) + "tail";
        r.held = held;
        XDR x;
        tq_xdrPullState st;
        tq_xdrPullCreate(&x, &st, (u_int)n * 4, Reader::pull, &r);
        // The create call receives pull alone. Without a take function, as in
        // IntRunsReadAsEachIntWould, the stream has just pull to read from.
        st.take = Reader::take;
        int v = -1;
        const int back = (int)TQ_XDR_PULL_BACK / 4;
        for (int i = 0; i < n / 2; i++) {
            ASSERT_TRUE(tq_xdrInt(&x, &v)) << held;
            ASSERT_EQ(v, i) << held;
            // Samples every 97th word, and not before a full way back has been read, since an
            // earlier jump would aim before the start.
            if (i % 97 != 0 || i < back) continue;
            /* the whole way back, wherever the stream stands */
            u_int at = xdr_getpos(&x);
            ASSERT_TRUE(xdr_setpos(&x, at - TQ_XDR_PULL_BACK)) << held << " " << i;
            ASSERT_TRUE(tq_xdrInt(&x, &v));
            // After word i the position is (i + 1) * 4; going back TQ_XDR_PULL_BACK bytes, that is
            // back words, lands on word i + 1 - back.
            ASSERT_EQ(v, i + 1 - back) << held;
            // Returning forward over bytes already read must work too, or the next ASSERT_EQ in
            // the loop would see the wrong word.
            ASSERT_TRUE(xdr_setpos(&x, at));
        }
        u_int here = xdr_getpos(&x);
        // Bytes read ahead but not yet decoded still count as remaining.
        EXPECT_EQ(tq_xdrRemaining(&x), (long)(n - n / 2) * 4);
        // The stream stands about one and a half ways back from its start, so two ways back lies
        // before it, and the unsigned subtraction wraps to a huge position. Either reading must be
        // refused, without disturbing the reads that follow.
        EXPECT_FALSE(xdr_setpos(&x, here - 2 * TQ_XDR_PULL_BACK)) << held;
        char block[40000];
        ASSERT_TRUE(tq_xdrOpaque(&x, block, sizeof block)) << held;
        uint32_t w;
        memcpy(&w, block + sizeof block - 4, 4);
        // The block spans 10000 words, so its last one is word here / 4 + 9999. Bytes read ahead
        // earlier must come first in it, or the number would be off.
        EXPECT_EQ((int)ntohl(w), (int)(here / 4 + sizeof block / 4 - 1)) << held;
        for (int i = (int)(here / 4 + sizeof block / 4); i < n; i++) {
            ASSERT_TRUE(tq_xdrInt(&x, &v)) << held;
            ASSERT_EQ(v, i) << held;
        }
        EXPECT_FALSE(tq_xdrInt(&x, &v)) << "nothing past the end";
        xdr_destroy(&x);
        EXPECT_FALSE(r.overTaken) << held;
        // Complements overTaken, which notices requests beyond the tail: this one also catches
        // bytes of the tail itself being consumed.
        EXPECT_EQ(r.at, (size_t)n * 4) << "the tail is the next reader's";
        if (held == 0) {
            // The largest wait is the block itself, so reading ahead never made a pull exceed a
            // decoder's request.
            EXPECT_EQ(r.largestPull, sizeof block);
        } else if (held > sizeof block) {
            // Although some takes return just 3 bytes, the decoder must go on taking rather than
            // pull the missing part.
            EXPECT_EQ(r.largestPull, 0u) << "what the reader holds needs no wait";
        }
    }
}

/* A run of ints reads as that many tq_xdrInt calls would, from a buffer
 * aligned to a word (taken in one piece), one that is not (word by word)
 * and a pulled stream, and fails the same way on a buffer one word short. */
TEST(Numbers, IntRunsReadAsEachIntWould) {
    // Includes both ends of the int range. The minimum is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const int want[] = {0, 1, -1, 2147483647, -2147483647 - 1, 77, 1 << 20};
    const u_int n = sizeof want / sizeof want[0];
    std::string words;
    for (int w : want) {
        uint32_t be = htonl((uint32_t)w);
        words.append(reinterpret_cast<const char *>(&be), 4);
    }
    alignas(8) char store[64];
    for (size_t shift : {(size_t)0, (size_t)1}) {
        // With n - 1 words, 24 bytes for 7 ints, the run must fail as a whole; what got then holds
        // is not checked.
        for (u_int have : {n, n - 1}) {
            SCOPED_TRACE(std::to_string(shift) + " " + std::to_string(have));
            memcpy(store + shift, words.data(), have * 4);
            XDR x;
            tq_xdrMemCreate(&x, store + shift, have * 4, XDR_DECODE);
            int got[n] = {};
            EXPECT_EQ(tq_xdrInts(&x, got, n) != 0, have == n);
            if (have == n) {
                EXPECT_EQ(memcmp(got, want, sizeof want), 0);
                EXPECT_EQ(xdr_getpos(&x), n * 4);
            }
            xdr_destroy(&x);
        }
    }
    Reader r;
    r.bytes = words;
    XDR x;
    tq_xdrPullState st;
    // This stream has no take function, so the whole run arrives through pull.
    tq_xdrPullCreate(&x, &st, n * 4, Reader::pull, &r);
    int got[n] = {};
    ASSERT_TRUE(tq_xdrInts(&x, got, n));
    EXPECT_EQ(memcmp(got, want, sizeof want), 0);
    xdr_destroy(&x);

    EncBuf e;
    // The codec takes a non-const pointer even when encoding, hence the copy of want.
    int out[n];
    memcpy(out, want, sizeof want);
    ASSERT_TRUE(tq_xdrInts(&e.x, out, n));
    EXPECT_EQ(e.bytes(), std::vector<unsigned char>(words.begin(), words.end()));
}
