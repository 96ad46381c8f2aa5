/* The XDR memory stream and primitives: the standard encodings byte for
 * byte, the bounds of a decode, and the same bytes and answers as the
 * system's RPC library over many random values, lengths and buffer sizes
 * (this program links that library as the reference; the commands do not). */
#include "base/lib/lib.xdrmem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Turns pairs of hex digits into bytes and skips spaces between pairs, so "00000005 68" gives five
// bytes. Each group needs an even number of digits, since two characters are taken at a time.
Bytes hex(const char *s) {
    Bytes out;
    for (const char *p = s; *p != '\0';) {
        if (*p == ' ') {
            p++;
            continue;
        }
        out.push_back((unsigned char)std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return out;
}

/* Encodes with one step into a fresh stream of ours; the bytes written. */
template <typename F> Bytes encoded(F step, u_int room = 64) {
    // The room is filled with 0x55, so padding that a primitive skipped instead of writing as
    // zeros would show up in the comparison.
    std::vector<char> buf(room, '\x55');
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), room, XDR_ENCODE);
    EXPECT_TRUE(step(&x));
    return Bytes(buf.begin(), buf.begin() + xdr_getpos(&x));
}

TEST(XdrMemEncodings, EachPrimitiveWritesItsStandardForm) {
    int i = -1;
    u_int u = 0x01020304u;
    bool_t t = TRUE, f = FALSE;
    // A negative char or short is widened with its sign, so -3 becomes fffffffd, while the
    // unsigned short 0xBEEF is filled with zeros to 0000beef.
    char c = 'A', neg = (char)-3;
    short s = -2;
    u_short us = 0xBEEF;
    enum_t e = 7;
    float fl = 1.0f;
    double d = -2.5;
    char op[] = "abcde";
    char *str = (char *)"hello";
    char *empty = (char *)"";
    char raw[] = {1, 2, 3, 4};
    char *rawp = raw;
    u_int rawLen = 4;
    int vec[3] = {1, -2, 3};
    // Each row encodes into its own stream while the table is being built. Opaque data of 5 bytes
    // is padded with three zeros to 8, and data of 4 or 0 bytes gets none. A string and counted
    // bytes put a length word in front, but a vector does not, because both sides know its length.
    struct Row {
        const char *what;
        Bytes got;
        const char *want;
    } rows[] = {
        {"int -1", encoded([&](XDR *x) { return tq_xdrInt(x, &i); }), "ffffffff"},
        {"unsigned", encoded([&](XDR *x) { return tq_xdrUInt(x, &u); }), "01020304"},
        {"TRUE", encoded([&](XDR *x) { return tq_xdrBool(x, &t); }), "00000001"},
        {"FALSE", encoded([&](XDR *x) { return tq_xdrBool(x, &f); }), "00000000"},
        {"char", encoded([&](XDR *x) { return tq_xdrChar(x, &c); }), "00000041"},
        {"negative char", encoded([&](XDR *x) { return tq_xdrChar(x, &neg); }), "fffffffd"},
        {"short", encoded([&](XDR *x) { return tq_xdrShort(x, &s); }), "fffffffe"},
        {"unsigned short", encoded([&](XDR *x) { return tq_xdrUShort(x, &us); }), "0000beef"},
        {"enum", encoded([&](XDR *x) { return tq_xdrEnum(x, &e); }), "00000007"},
        {"float 1.0", encoded([&](XDR *x) { return tq_xdrFloat(x, &fl); }), "3f800000"},
        {"double -2.5", encoded([&](XDR *x) { return tq_xdrDouble(x, &d); }), "c004000000000000"},
        {"opaque of 5", encoded([&](XDR *x) { return tq_xdrOpaque(x, op, 5); }), "6162636465000000"},
        {"opaque of 4", encoded([&](XDR *x) { return tq_xdrOpaque(x, op, 4); }), "61626364"},
        {"opaque of 0", encoded([&](XDR *x) { return tq_xdrOpaque(x, op, 0); }), ""},
        {"string", encoded([&](XDR *x) { return tq_xdrString(x, &str, 5); }), "00000005 68656c6c6f000000"},
        {"empty string", encoded([&](XDR *x) { return tq_xdrString(x, &empty, 5); }), "00000000"},
        {"bytes", encoded([&](XDR *x) { return tq_xdrBytes(x, &rawp, &rawLen, 4); }), "00000004 01020304"},
        {"vector",
         encoded([&](XDR *x) { return tq_xdrVector(x, (char *)vec, 3, sizeof(int), (xdrproc_t)tq_xdrInt); }),
         "00000001 fffffffe 00000003"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.got, hex(r.want)) << r.what;
}

/* A decode stream over the given bytes, kept alive with it. */
struct Reader {
    // The stream keeps a pointer into buf, so buf must be built first and stay unchanged. A copied
    // Reader would still read from the storage of the first one.
    std::vector<char> buf;
    XDR x;
    explicit Reader(const Bytes &b) : buf(b.begin(), b.end()) {
        tq_xdrMemCreate(&x, buf.empty() ? nullptr : buf.data(), (u_int)buf.size(), XDR_DECODE);
    }
};

TEST(XdrMemDecode, ReadsTheStandardFormsBack) {
    // The items take 4, 12, 8, 8 and 4 bytes, 36 together. Each read must also consume its
    // padding, three bytes after "hello" and two after abcd, or the following item would be read
    // from the wrong place.
    Reader r(hex("ffffffff 00000005 68656c6c6f000000 c004000000000000 00000002 abcd0000 0000ffff"));
    int i = 0;
    // A null pointer asks the decoder to allocate the storage, which the XDR_FREE calls at the end
    // release.
    char *s = nullptr;
    double d = 0;
    char *b = nullptr;
    u_int n = 0;
    u_short us = 0;
    ASSERT_TRUE(tq_xdrInt(&r.x, &i));
    ASSERT_TRUE(tq_xdrString(&r.x, &s, 100));
    ASSERT_TRUE(tq_xdrDouble(&r.x, &d));
    ASSERT_TRUE(tq_xdrBytes(&r.x, &b, &n, 8));
    ASSERT_TRUE(tq_xdrUShort(&r.x, &us));
    EXPECT_EQ(i, -1);
    EXPECT_STREQ(s, "hello");
    EXPECT_EQ(d, -2.5);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ((unsigned char)b[0], 0xab);
    EXPECT_EQ((unsigned char)b[1], 0xcd);
    EXPECT_EQ(us, 0xffff);
    EXPECT_EQ(tq_xdrRemaining(&r.x), 0);
    EXPECT_FALSE(tq_xdrInt(&r.x, &i)) << "past the end";

    XDR f;
    // Freeing touches only the caller's pointers, so the stream needs no buffer. Both pointers
    // must come back null.
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    EXPECT_TRUE(tq_xdrString(&f, &s, 100));
    EXPECT_TRUE(tq_xdrBytes(&f, &b, &n, 8));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(XdrMemDecode, LengthsBeyondTheMaximumOrTheBufferAreRefusedWithNothingAllocated) {
    // Each row breaks a different limit. In the third, all five characters are present but not the
    // three padding bytes. In the fourth, rounding 2^32-1 up to a multiple of four wraps to 0 in
    // 32 bits, so a check made only on the rounded length would let it through.
    struct {
        const char *what;
        const char *bytes;
        u_int max;
    } rows[] = {
        {"longer than the maximum", "00000005 68656c6c6f000000", 4},
        {"longer than the buffer", "00000009 68656c6c6f000000", 100},
        {"padding missing", "00000005 68656c6c6f", 100},
        {"a length of 2^32-1", "ffffffff 00000000", 0xffffffffu},
        {"a huge length on a small buffer", "7fffffff 00", 0xffffffffu},
    };
    for (const auto &row : rows) {
        Reader r(hex(row.bytes));
        char *s = nullptr;
        EXPECT_FALSE(tq_xdrString(&r.x, &s, row.max)) << row.what;
        EXPECT_EQ(s, nullptr) << row.what;
        // The bytes are read again through a second Reader, because the failed string decode may
        // already have moved the first one past the length word.
        Reader rb(hex(row.bytes));
        char *b = nullptr;
        u_int n = 0;
        EXPECT_FALSE(tq_xdrBytes(&rb.x, &b, &n, row.max)) << row.what;
        EXPECT_EQ(b, nullptr) << row.what;
    }
}

TEST(XdrMemStream, PositionsInlineAndTheEndOfTheBuffer) {
    alignas(8) char buf[16] = {};
    XDR x;
    tq_xdrMemCreate(&x, buf, 12, XDR_ENCODE);
    int v = 0x11223344;
    EXPECT_TRUE(tq_xdrInt(&x, &v));
    EXPECT_EQ(xdr_getpos(&x), 4u);
    EXPECT_EQ(tq_xdrRemaining(&x), 8);
    // Position 12 is the end of the stream and may be set, though nothing more fits there. The
    // refused move to 13 must leave it at 12, which is why the next encode finds no room.
    EXPECT_TRUE(xdr_setpos(&x, 12));
    EXPECT_FALSE(xdr_setpos(&x, 13)) << "past the end";
    EXPECT_FALSE(tq_xdrInt(&x, &v)) << "no room left";
    EXPECT_TRUE(xdr_setpos(&x, 0));
    EXPECT_EQ(tq_xdrRemaining(&x), 12);
    // The call hands out the current address and moves the position by 8. The second request finds
    // only 4 bytes and must not move it, as the position check afterwards shows.
    int32_t *p = XDR_INLINE(&x, 8);
    ASSERT_EQ(p, reinterpret_cast<int32_t *>(buf));
    EXPECT_EQ(XDR_INLINE(&x, 8), nullptr) << "only 4 bytes left";
    EXPECT_EQ(xdr_getpos(&x), 8u);

    /* A buffer that does not start on a word boundary is coded the same,
     * but not handed out as words. */
    XDR odd;
    tq_xdrMemCreate(&odd, buf + 1, 8, XDR_ENCODE);
    EXPECT_EQ(XDR_INLINE(&odd, 4), nullptr);
    // The refused inline request has to leave the position at 0, since this word is expected at
    // the very start of the unaligned buffer.
    EXPECT_TRUE(tq_xdrInt(&odd, &v));
    EXPECT_EQ(Bytes(buf + 1, buf + 5), hex("11223344"));
}

/* ---- The same answers as the system's library ---- */

/* One primitive call with its arguments, run on any stream. */
struct Op {
    int kind;
    int i;
    u_int u;
    double d;
    float f;
    short s;
    char c;
    std::string text;
    u_int max;
};

// All fields are drawn whatever the kind, so one value can serve any primitive. The kind runs from
// 0 to 10, and 10 reaches the default branch of run.
Op randomOp(std::mt19937 &rng) {
    Op op{};
    op.kind = (int)(rng() % 11);
    op.i = (int)rng();
    op.u = (u_int)rng();
    uint64_t bits = (uint64_t)rng() << 32 | rng();
    // Copying random bits, rather than converting a random number, also yields NaNs, infinities
    // and denormal values.
    memcpy(&op.d, &bits, 8);
    uint32_t fb = (uint32_t)rng();
    memcpy(&op.f, &fb, 4);
    op.s = (short)rng();
    op.c = (char)rng();
    // Text has 0 to 22 characters and max lies between 0 and 24, so some strings are longer than
    // allowed and both refusals and successes get compared.
    size_t len = rng() % 23;
    for (size_t k = 0; k < len; k++)
        op.text.push_back((char)('a' + rng() % 26));
    op.max = (u_int)(rng() % 25);
    return op;
}

/* Runs op with our primitives (ours) or the library's; decoded values are
 * written back into op. */
bool_t run(XDR *x, Op &op, bool ours) {
    switch (op.kind) {
    case 0: return ours ? tq_xdrInt(x, &op.i) : xdr_int(x, &op.i);
    case 1: return ours ? tq_xdrUInt(x, &op.u) : xdr_u_int(x, &op.u);
    case 2: return ours ? tq_xdrDouble(x, &op.d) : xdr_double(x, &op.d);
    case 3: return ours ? tq_xdrFloat(x, &op.f) : xdr_float(x, &op.f);
    case 4: return ours ? tq_xdrShort(x, &op.s) : xdr_short(x, &op.s);
    case 5: return ours ? tq_xdrChar(x, &op.c) : xdr_char(x, &op.c);
    case 6: {
        // Only the lowest bit is used, so an encode sees a proper 0 or 1. The result goes back
        // into i, where the decode test compares it.
        bool_t b = op.i & 1;
        bool_t ok = ours ? tq_xdrBool(x, &b) : xdr_bool(x, &b);
        op.i = b;
        return ok;
    }
    case 7: {
        u_short us = (u_short)op.u;
        bool_t ok = ours ? tq_xdrUShort(x, &us) : xdr_u_short(x, &us);
        op.u = us;
        return ok;
    }
    case 8: {
        // Opaque data carries no length, so a decode reads as many bytes as the random text had.
        // At most 22 are needed, which fits the 32 here.
        char buf[32] = {};
        memcpy(buf, op.text.data(), op.text.size());
        bool_t ok =
            ours ? tq_xdrOpaque(x, buf, (u_int)op.text.size()) : xdr_opaque(x, buf, (u_int)op.text.size());
        op.text.assign(buf, op.text.size());
        return ok;
    }
    case 9: {
        // An encode reads the text in place, which the const_cast allows without writing to it. A
        // decode passes null so that the primitive allocates the result, which is copied into op
        // and then freed.
        char *s = x->x_op == XDR_ENCODE ? const_cast<char *>(op.text.c_str()) : nullptr;
        bool_t ok = ours ? tq_xdrString(x, &s, op.max) : xdr_string(x, &s, op.max);
        if (x->x_op == XDR_DECODE) {
            op.text = s != nullptr ? s : "<none>";
            free(s);
        }
        return ok;
    }
    default: {
        char *p = x->x_op == XDR_ENCODE ? const_cast<char *>(op.text.data()) : nullptr;
        u_int n = (u_int)op.text.size();
        bool_t ok = ours ? tq_xdrBytes(x, &p, &n, op.max) : xdr_bytes(x, &p, &n, op.max);
        if (x->x_op == XDR_DECODE) {
            op.text = p != nullptr ? std::string(p, n) : "<none>";
            free(p);
        }
        return ok;
    }
    }
}

TEST(XdrMemAgreesWithTheSystemLibrary, EncodingRandomSequencesIntoBuffersOfEverySize) {
    std::mt19937 rng(20261229);
    for (int round = 0; round < 3000; round++) {
        std::vector<Op> ops;
        for (int k = 1 + (int)(rng() % 8); k > 0; k--)
            ops.push_back(randomOp(rng));
        u_int room = (u_int)(rng() % 120);
        // One byte more than the room keeps the vectors non-empty when room is 0. The streams are
        // still told the true room, so the extra byte is outside their bounds.
        std::vector<char> a(room + 1, 0), b(room + 1, 0);
        XDR xa, xb;
        tq_xdrMemCreate(&xa, a.data(), room, XDR_ENCODE);
        xdrmem_create(&xb, b.data(), room, XDR_ENCODE);
        for (Op &op : ops) {
            // The second library gets its own copy, because run writes results back into the
            // operation and would otherwise pass one side's output to the other.
            Op other = op;
            bool_t oka = run(&xa, op, true), okb = run(&xb, other, false);
            ASSERT_EQ(oka, okb) << "round " << round << " kind " << op.kind;
            // Both sides must refuse at the same operation, and the round ends there. Positions
            // are compared only after successful steps.
            if (!oka) break;
            ASSERT_EQ(xdr_getpos(&xa), xdr_getpos(&xb)) << "round " << round;
        }
        ASSERT_EQ(0, memcmp(a.data(), b.data(), xdr_getpos(&xa))) << "round " << round;
    }
}

TEST(XdrMemAgreesWithTheSystemLibrary, DecodingRandomBytes) {
    std::mt19937 rng(4506);
    for (int round = 0; round < 3000; round++) {
        // Lengths from 0 to 63 need not be multiples of four, so some inputs end in the middle of
        // a word.
        size_t len = rng() % 64;
        std::vector<char> bytes(len);
        for (char &ch : bytes)
            /* small words now and then, so that lengths fit */
            ch = (char)(rng() % 4 == 0 ? rng() % 12 : rng());
        std::vector<char> a = bytes, b = bytes;
        XDR xa, xb;
        tq_xdrMemCreate(&xa, a.data(), (u_int)len, XDR_DECODE);
        xdrmem_create(&xb, b.data(), (u_int)len, XDR_DECODE);
        for (int k = 0; k < 6; k++) {
            Op op = randomOp(rng);
            Op other = op;
            bool_t oka = run(&xa, op, true), okb = run(&xb, other, false);
            ASSERT_EQ(oka, okb) << "round " << round << " kind " << op.kind;
            if (!oka) break;
            ASSERT_EQ(xdr_getpos(&xa), xdr_getpos(&xb));
            ASSERT_EQ(op.i, other.i);
            ASSERT_EQ(op.u, other.u);
            // Floating values are compared as bytes, since a NaN is not equal to itself and random
            // input produces NaNs. Fields the operation did not touch match because other began as
            // a copy.
            ASSERT_EQ(0, memcmp(&op.d, &other.d, 8));
            ASSERT_EQ(0, memcmp(&op.f, &other.f, 4));
            ASSERT_EQ(op.s, other.s);
            ASSERT_EQ(op.c, other.c);
            ASSERT_EQ(op.text, other.text);
        }
    }
}

TEST(XdrMemAgreesWithTheSystemLibrary, OurPrimitivesCodeAStreamTheLibraryMade) {
    char theirs[64], mine[64];
    XDR xt, xm;
    xdrmem_create(&xt, theirs, sizeof theirs, XDR_ENCODE);
    tq_xdrMemCreate(&xm, mine, sizeof mine, XDR_ENCODE);
    // Both streams get the same calls to our primitives, which must therefore work through a
    // stream's own operations and not assume the layout of our memory stream. The items take 4, 8,
    // 8 and 8 bytes, as each char of the vector fills a word.
    for (XDR *x : {&xt, &xm}) {
        int i = -7;
        double d = 3.25;
        char *s = (char *)"abc";
        char v[2] = {'x', 'y'};
        ASSERT_TRUE(tq_xdrInt(x, &i));
        ASSERT_TRUE(tq_xdrDouble(x, &d));
        ASSERT_TRUE(tq_xdrString(x, &s, 10));
        ASSERT_TRUE(tq_xdrVector(x, v, 2, 1, (xdrproc_t)tq_xdrChar));
    }
    ASSERT_EQ(xdr_getpos(&xt), xdr_getpos(&xm));
    EXPECT_EQ(0, memcmp(theirs, mine, xdr_getpos(&xm)));
    EXPECT_EQ(tq_xdrRemaining(&xt), -1) << "a stream of another kind has no known size";

    XDR dt;
    // This is the reverse direction: a library stream reads the bytes written through ours. The
    // vector at the end is left unread, so the stream is not used up.
    xdrmem_create(&dt, mine, xdr_getpos(&xm), XDR_DECODE);
    int i = 0;
    double d = 0;
    char *s = nullptr;
    ASSERT_TRUE(tq_xdrInt(&dt, &i));
    ASSERT_TRUE(tq_xdrDouble(&dt, &d));
    ASSERT_TRUE(tq_xdrString(&dt, &s, 10));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, 3.25);
    EXPECT_STREQ(s, "abc");
    free(s);
}

} // namespace
