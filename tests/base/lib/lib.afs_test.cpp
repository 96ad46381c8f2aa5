/*
 * Drives xdr_afsTokens in its encode, decode and free directions, along with xdrsize_afsTokens and
 * freeAFSTokens_. The helpers build a token blob in host byte order and wrap it in a one-element
 * list. EncBuf takes the encoder's output for comparison with bytes stored in afs.hex, and DecBuf
 * feeds such bytes, whole or damaged, back to the decoder. The refusal tests share one rule: the
 * call returns false, and a failed decode leaves the list with num 0 and a null tok.
 */
#include "base/lib/lib.afs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// memcpy in both helpers keeps the access valid at any offset, as a char buffer promises no int
// alignment.
void putInt(std::vector<char> &b, size_t off, int v) {
    memcpy(b.data() + off, &v, sizeof v);
}

int getInt(const char *b, size_t off) {
    int v;
    memcpy(&v, b + off, sizeof v);
    return v;
}

/* The blob the AFS interface would return: secret token "SSSS", the
 * clear token of the vector and the cell name, in native order. */
std::vector<char> blob(int clearLen = 24, size_t size = 48, const char *cell = "ab.org") {
    // The zero fill supplies the terminator of the cell name. At the default size "ab.org" takes
    // bytes 40 to 45 and byte 46 stays zero; with size 46 the name ends exactly at the end of the
    // blob and no terminator is left.
    std::vector<char> b(size, 0);
    putInt(b, 0, 4);
    memcpy(b.data() + 4, "SSSS", 4);
    putInt(b, 8, clearLen);
    putInt(b, 12, 7);
    const char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    memcpy(b.data() + 16, key, 8);
    putInt(b, 24, 1001);
    putInt(b, 28, 0x10000000);
    putInt(b, 32, 0x20000000);
    putInt(b, 36, 1);
    memcpy(b.data() + 40, cell, strnlen(cell, size - 40));
    return b;
}

// Owns the storage that tok and list point into. The pointers refer to this very object, so it
// must outlive each use of list, and a copy would still point into the object it was copied from.
struct OneToken {
    std::vector<char> data;
    char enc[3] = {'x', 'y', 'z'};
    struct afsToken tok;
    struct afsTokens list;
    explicit OneToken(std::vector<char> b) : data(std::move(b)) {
        tok.len = (int)data.size();
        tok.data = data.data();
        tok.enc.len = 3;
        tok.enc.data = enc;
        list = {1, &tok};
    }
};

TEST(AfsTokens, EmptyListIsOneWord) {
    TAVHeader h = hdrV(34);
    struct afsTokens none = {0, nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_afsTokens(&e.x, &none, &h));
    EXPECT_EQ(e.bytes(), golden("afs.hex", "tokens_empty"));

    DecBuf d(golden("afs.hex", "tokens_empty"));
    // Starts from a nonsense count and pointer to show that decoding overwrites both and does not
    // follow the old pointer.
    struct afsTokens got = {5, reinterpret_cast<struct afsToken *>(0x1)};
    ASSERT_TRUE(xdr_afsTokens(&d.x, &got, &h));
    EXPECT_EQ(got.num, 0);
    EXPECT_EQ(got.tok, nullptr);
}

TEST(AfsTokens, TokenMatchesTheGoldenVectorWithoutItsSecret) {
    TAVHeader h = hdrV(34);
    OneToken t(blob());
    EncBuf e;
    ASSERT_TRUE(xdr_afsTokens(&e.x, &t.list, &h));
    auto want = golden("afs.hex", "tokens_one");
    EXPECT_EQ(e.bytes(), want);

    DecBuf d(want);
    struct afsTokens got = {0, nullptr};
    ASSERT_TRUE(xdr_afsTokens(&d.x, &got, &h));
    ASSERT_EQ(got.num, 1);
    const struct afsToken &g = got.tok[0];
    ASSERT_EQ(g.len, 48);
    EXPECT_EQ(getInt(g.data, 0), 4);
    // The length word still says 4 and four zero bytes hold the secret's place, so the later
    // fields keep the offsets they have in blob().
    EXPECT_EQ(std::string(g.data + 4, 4), std::string(4, '\0')); /* no secret */
    EXPECT_EQ(getInt(g.data, 8), 24);
    EXPECT_EQ(getInt(g.data, 12), 7);
    EXPECT_EQ(memcmp(g.data + 16, t.data.data() + 16, 8), 0);
    EXPECT_EQ(getInt(g.data, 24), 1001);
    EXPECT_EQ(getInt(g.data, 28), 0x10000000);
    EXPECT_EQ(getInt(g.data, 32), 0x20000000);
    EXPECT_EQ(getInt(g.data, 36), 1);
    EXPECT_STREQ(g.data + 40, "ab.org");
    ASSERT_EQ(g.enc.len, 3);
    EXPECT_EQ(std::string(g.enc.data, 3), "xyz");
    // The decoder must stop exactly at the end of the vector, or whatever follows the tokens in a
    // stream would be misread.
    EXPECT_EQ(d.pos(), want.size());

    XDR f;
    // The free pass needs no stream, so x_op is the one member set here.
    f.x_op = XDR_FREE;
    EXPECT_TRUE(xdr_afsTokens(&f, &got, &h));
    EXPECT_EQ(got.num, 0);
    EXPECT_EQ(got.tok, nullptr);
}

TEST(AfsTokens, ClearTokenLengthMustBe24) {
    TAVHeader h = hdrV(34);
    // Just the length word is changed to 12; the fields behind it stay where they were, so the
    // refusal can come from that word alone.
    OneToken t(blob(12));
    EncBuf e;
    EXPECT_FALSE(xdr_afsTokens(&e.x, &t.list, &h));

    DecBuf d(golden("afs.hex", "tokens_clear12"));
    struct afsTokens got = {0, nullptr};
    EXPECT_FALSE(xdr_afsTokens(&d.x, &got, &h));
    EXPECT_EQ(got.num, 0);
    EXPECT_EQ(got.tok, nullptr);
}

TEST(AfsTokens, BlobsThatDoNotHoldTheirFieldsAreRefused) {
    TAVHeader h = hdrV(34);
    struct {
        const char *why;
        std::vector<char> b;
        int n; /* secret token length written into the blob */
    } cases[] = {
        {"secret token longer than the blob", blob(), 100},
        {"negative secret token length", blob(), -8},
        {"no room for the cell name's terminator", blob(24, 46), 4},
        {"blob below the fixed part", std::vector<char>(20, 0), 0},
    };
    for (auto &c : cases) {
        // Overwrites the length word at offset 0. The third case writes back the correct 4, which
        // leaves the blob's size of 46 as its one defect.
        if (c.b.size() >= 4) putInt(c.b, 0, c.n);
        OneToken t(c.b);
        EncBuf e;
        EXPECT_FALSE(xdr_afsTokens(&e.x, &t.list, &h)) << c.why;
    }

    /* The same lies from a peer. */
    auto v = golden("afs.hex", "tokens_one");
    // Each entry replaces one big-endian word of the good vector at byte offset at. For example
    // 0x30 is 48, the size of the whole blob, which leaves no room for the length word and the
    // other fields. A cell name of 8 letters would fill bytes 40 to 47 and leave none for its
    // terminator.
    struct {
        const char *why;
        size_t at;
        std::vector<unsigned char> word;
    } lies[] = {
        {"secret token longer than the blob", 12, {0x00, 0x00, 0x00, 0x30}},
        {"blob beyond the cap", 8, {0x7F, 0x00, 0x00, 0x00}},
        {"cell name longer than its room", 52, {0x00, 0x00, 0x00, 0x08}},
        {"enc longer than what follows", 64, {0x00, 0x00, 0x40, 0x00}},
        {"enc bytes beyond the announced length", 68, {0x00, 0x00, 0x00, 0x04}},
        {"negative enc length", 64, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"more tokens than bytes", 0, {0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (auto &l : lies) {
        auto bad = v;
        std::copy(l.word.begin(), l.word.end(), bad.begin() + (long)l.at);
        DecBuf d(bad);
        struct afsTokens got = {0, nullptr};
        EXPECT_FALSE(xdr_afsTokens(&d.x, &got, &h)) << l.why;
        EXPECT_EQ(got.tok, nullptr) << l.why;
        EXPECT_EQ(got.num, 0) << l.why;
    }
}

TEST(AfsTokens, AFailedSecondTokenReleasesTheFirst) {
    TAVHeader h = hdrV(34);
    OneToken a(blob()), b(blob());
    struct afsToken two[2] = {a.tok, b.tok};
    struct afsTokens list = {2, two};
    EncBuf e;
    ASSERT_TRUE(xdr_afsTokens(&e.x, &list, &h));
    auto bytes = e.bytes();
    // XDR pads the three enc bytes to four, so cutting eight also removes the word before them. By
    // then the first token is fully decoded, and its memory has to be given back on the failure
    // path.
    bytes.resize(bytes.size() - 8); /* the second token's enc bytes are cut */
    DecBuf d(bytes);
    struct afsTokens got = {0, nullptr};
    EXPECT_FALSE(xdr_afsTokens(&d.x, &got, &h));
    EXPECT_EQ(got.num, 0);
    EXPECT_EQ(got.tok, nullptr);
}

TEST(AfsTokens, SizeEstimateAndRelease) {
    struct afsToken toks[2] = {{100, nullptr, {0, nullptr}}, {120, nullptr, {0, nullptr}}};
    struct afsTokens list = {2, toks};
    // The data lengths add up to 220, so 64 bytes are counted on top for the two tokens. The data
    // pointers are null because the estimate works from the lengths alone.
    EXPECT_EQ(xdrsize_afsTokens(&list), 284);
    EXPECT_EQ(xdrsize_afsTokens(nullptr), 0);
    toks[1].enc.len = 10;
    // Ten enc bytes add exactly ten; the estimate does not round up to the XDR unit of four.
    EXPECT_EQ(xdrsize_afsTokens(&list), 294);

    /* The estimate bounds what the codec writes. */
    TAVHeader h = hdrV(34);
    OneToken t(blob());
    EncBuf e;
    ASSERT_TRUE(xdr_afsTokens(&e.x, &t.list, &h));
    // The bound is checked with four bytes of slack, one XDR word.
    EXPECT_LE(e.bytes().size(), (size_t)xdrsize_afsTokens(&t.list) + 4);

    // The array and both buffers come from the heap because freeAFSTokens_ releases them. The list
    // itself is on the stack and is merely reset to zero and null, which is what makes the second
    // call below harmless.
    struct afsTokens heap = {1, static_cast<struct afsToken *>(calloc(1, sizeof(struct afsToken)))};
    heap.tok[0].len = 8;
    heap.tok[0].data = static_cast<char *>(malloc(8));
    heap.tok[0].enc.len = 2;
    heap.tok[0].enc.data = static_cast<char *>(malloc(2));
    freeAFSTokens_(&heap);
    EXPECT_EQ(heap.num, 0);
    EXPECT_EQ(heap.tok, nullptr);
    freeAFSTokens_(&heap); /* twice is harmless */
}

} // namespace
