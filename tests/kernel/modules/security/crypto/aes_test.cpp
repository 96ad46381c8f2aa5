#include "kernel/modules/security/crypto/aes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/md5.h"

namespace {

std::vector<unsigned char> hex(const std::string &s) {
    std::vector<unsigned char> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        v.push_back((unsigned char)std::stoul(s.substr(i, 2), nullptr, 16));
    return v;
}

std::string tohex(const unsigned char *p, size_t n) {
    static const char *d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

TEST(Aes, Fips197BlockBothDirections) {
    auto key = hex("000102030405060708090a0b0c0d0e0f");
    auto pt = hex("00112233445566778899aabbccddeeff");
    aes_context ctx;
    ASSERT_EQ(aes_set_key(&ctx, key.data(), AES_128), 0);
    EXPECT_EQ(ctx.nr, 10);
    unsigned char ct[16], back[16];
    aes_encrypt(&ctx, pt.data(), ct);
    EXPECT_EQ(tohex(ct, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    aes_decrypt(&ctx, ct, back);
    EXPECT_EQ(memcmp(back, pt.data(), 16), 0);
}

TEST(Aes, OnlyShortKeysAccepted) {
    unsigned char key[32] = {0};
    aes_context ctx;
    EXPECT_EQ(aes_set_key(&ctx, key, AES_192), -1);
    EXPECT_EQ(aes_set_key(&ctx, key, AES_256), -1);
}

/* SP 800-38A F.2.1 (CBC) and F.4.1 (OFB), AES-128, first two blocks. */
TEST(Aes, Sp80038aModes) {
    auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    auto iv = hex("000102030405060708090a0b0c0d0e0f");
    auto pt = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    struct {
        block_mode_t mode;
        const char *ct;
    } cases[] = {
        {MODE_CBC, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {MODE_OFB, "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"},
        {MODE_ECB, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.mode);
        aes_mode_context enc, dec;
        ASSERT_EQ(aes_mode_set_key(&enc, key.data(), AES_128, c.mode, iv.data()), 0);
        ASSERT_EQ(aes_mode_set_key(&dec, key.data(), AES_128, c.mode, iv.data()), 0);
        unsigned char out[32], back[32];
        aes_mode_encrypt(&enc, pt.data(), out);
        aes_mode_encrypt(&enc, pt.data() + 16, out + 16);
        EXPECT_EQ(tohex(out, 32), c.ct);
        aes_mode_decrypt(&dec, out, back);
        aes_mode_decrypt(&dec, out + 16, back + 16);
        EXPECT_EQ(memcmp(back, pt.data(), 32), 0);
    }
}

TEST(Aes, UnknownModeLeavesOutputAlone) {
    unsigned char key[16] = {1}, iv[16] = {0}, in[16] = {2}, out[16];
    aes_mode_context ctx;
    ASSERT_EQ(aes_mode_set_key(&ctx, key, AES_128, (block_mode_t)7, iv), 0);
    memset(out, 0xAB, sizeof out);
    aes_mode_encrypt(&ctx, in, out);
    for (unsigned char b : out)
        EXPECT_EQ(b, 0xAB);
}

TEST(AesCbc, LengthsAndRoundTrip) {
    unsigned char key[16];
    for (int i = 0; i < 16; i++)
        key[i] = (unsigned char)(i * 7);
    struct {
        unsigned in;
        unsigned out;
    } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 48}, {17, 48}, {100, 128}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<unsigned char> data(c.in);
        for (unsigned i = 0; i < c.in; i++)
            data[i] = (unsigned char)(i + 1);
        unsigned char *enc = nullptr, *dec = nullptr;
        unsigned elen = 0, dlen = 0;
        ASSERT_EQ(aes_cbc_encrypt(data.data(), c.in, &enc, &elen, key), 0);
        EXPECT_EQ(elen, c.out);
        ASSERT_EQ(aes_cbc_decrypt(enc, elen, &dec, &dlen, key), 0);
        ASSERT_EQ(dlen, c.in);
        if (c.in > 0) {
            EXPECT_EQ(memcmp(dec, data.data(), c.in), 0);
        }
        free(enc);
        free(dec);
    }
}

TEST(AesCbc, DecryptRejectsBadLengthAndPadding) {
    unsigned char key[16] = {9};
    unsigned char buf[48] = {0};
    unsigned char *out = nullptr;
    unsigned outlen = 0;
    EXPECT_EQ(aes_cbc_decrypt(buf, 0, &out, &outlen, key), -2);
    EXPECT_EQ(aes_cbc_decrypt(buf, 20, &out, &outlen, key), -2);

    /* IV alone: an empty result. */
    ASSERT_EQ(aes_cbc_decrypt(buf, 16, &out, &outlen, key), 0);
    EXPECT_EQ(outlen, 0u);
    free(out);

    /* A block whose last plaintext byte is 0x20 (above 16) or 0. */
    for (unsigned char pad : {(unsigned char)0x20, (unsigned char)0}) {
        unsigned char iv[16] = {0}, block[16], msg[32];
        memset(block, 'x', 16);
        block[15] = pad;
        aes_mode_context ctx;
        aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, iv);
        memcpy(msg, iv, 16);
        aes_mode_encrypt(&ctx, block, msg + 16);
        out = nullptr;
        EXPECT_EQ(aes_cbc_decrypt(msg, 32, &out, &outlen, key), -2);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(RandBytes, SuccessiveCallsDiffer) {
    unsigned char a[32], b[32];
    EXPECT_EQ(randbytes(a, sizeof a), sizeof a);
    EXPECT_EQ(randbytes(b, sizeof b), sizeof b);
    EXPECT_NE(memcmp(a, b, sizeof a), 0);
    unsigned char odd[7];
    EXPECT_EQ(randbytes(odd, 7), 7u);
}

/* The kernel hands out at most 32 MiB per call: a larger request is filled
 * to its end, not cut where the first call stopped. */
TEST(RandBytes, LargeRequestFilledToTheEnd) {
    const unsigned len = 40u << 20;
    std::vector<unsigned char> buf(len, 0);
    ASSERT_EQ(randbytes(buf.data(), len), len);
    size_t zeros = 0;
    for (size_t i = len - 4096; i < len; i++)
        zeros += buf[i] == 0;
    EXPECT_LT(zeros, 64u); /* about 16 expected from random bytes */
    EXPECT_EQ(randbytes(nullptr, 16), 0u);
}

std::string md5hex(const std::string &s, size_t chunk) {
    MD5_CTX c;
    MD5Init(&c);
    for (size_t off = 0; off < s.size(); off += chunk)
        MD5Update(&c, (const unsigned char *)s.data() + off, (unsigned)std::min(chunk, s.size() - off));
    unsigned char d[16];
    MD5Final(d, &c);
    for (unsigned char b : c.buffer)
        EXPECT_EQ(b, 0); /* context cleared */
    return tohex(d, 16);
}

TEST(Md5, Rfc1321SuiteInAnyChunking) {
    struct {
        std::string in;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (auto &c : cases)
        for (size_t chunk : {(size_t)1, (size_t)7, (size_t)63, (size_t)64, (size_t)65, (size_t)4096}) {
            SCOPED_TRACE(c.in.substr(0, 20) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(md5hex(c.in, chunk), c.digest);
        }
}

} // namespace
