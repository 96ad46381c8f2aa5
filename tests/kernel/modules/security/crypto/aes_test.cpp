/*
 * Runs the library's AES-128, random bytes and MD5 against published vectors, edge cases and then
 * libcrypto on seeded random data. Single-block tests use one aes_context for both directions,
 * while mode tests keep separate contexts for encryption and decryption, because in the chained
 * modes each 16-byte call moves the state on. The whole-buffer CBC calls allocate their output,
 * which the tests release with free(). Helpers turn bytes into hex, so that a mismatch prints
 * readable text, and the reference functions supply libcrypto's answer for the same input.
 */
#include "kernel/modules/security/crypto/aes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "base/lib/md5.h"

namespace {

// Reads two digits at a time, so "0011" gives the bytes 0x00 and 0x11. A single digit left at the
// end is dropped, and an empty text gives an empty vector.
std::vector<unsigned char> hex(const std::string &s) {
    std::vector<unsigned char> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        v.push_back((unsigned char)std::stoul(s.substr(i, 2), nullptr, 16));
    return v;
}

// Writes the high four bits first, in lower case, so expected texts must be lower case too.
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
    // The same context decrypts, so one aes_set_key() call has to prepare both directions.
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
    // The ECB row shares the key and plaintext. It has no chaining, so the IV passed with it must
    // not affect the result.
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
        // Both contexts start from the same IV. In CBC and OFB enc has moved past it after the
        // first block, so decrypting with enc would begin from the wrong chaining value.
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
    // Setting the key succeeds even with this mode, so the sign that it is unknown is that
    // aes_mode_encrypt() writes nothing.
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
    // The output is a 16-byte IV plus the input padded by 1 to 16 bytes up to a whole block. So 15
    // bytes give 16 + 16 = 32, 16 bytes need a full extra block and give 48, and 100 bytes give 16
    // + 112 = 128.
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
        // An empty vector's data() may be null, and memcmp() must not be given a null pointer even
        // for 0 bytes.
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
    // Length 0 lacks even the IV, and 20 is not a multiple of the 16-byte block; both are refused
    // with -2.
    EXPECT_EQ(aes_cbc_decrypt(buf, 0, &out, &outlen, key), -2);
    EXPECT_EQ(aes_cbc_decrypt(buf, 20, &out, &outlen, key), -2);

    /* IV alone: an empty result. */
    ASSERT_EQ(aes_cbc_decrypt(buf, 16, &out, &outlen, key), 0);
    EXPECT_EQ(outlen, 0u);
    free(out);

    /* A block whose last plaintext byte is 0x20 (above 16) or 0. */
    for (unsigned char pad : {(unsigned char)0x20, (unsigned char)0}) {
        // The message is built by hand because aes_cbc_encrypt() would add valid padding.
        // Enciphering block as it stands makes its last byte the one read as the padding length.
        unsigned char iv[16] = {0}, block[16], msg[32];
        memset(block, 'x', 16);
        block[15] = pad;
        aes_mode_context ctx;
        aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, iv);
        memcpy(msg, iv, 16);
        aes_mode_encrypt(&ctx, block, msg + 16);
        // On the first pass out still holds a freed pointer. Resetting it lets the check below
        // show that a refused message leaves nothing to free.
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
    // 40 MiB is 8 MiB over the limit for one call, so at least two are needed. The buffer starts
    // as zeros, so an unfilled tail would count 4096 zero bytes, far above the 64 allowed.
    const unsigned len = 40u << 20;
    std::vector<unsigned char> buf(len, 0);
    ASSERT_EQ(randbytes(buf.data(), len), len);
    size_t zeros = 0;
    for (size_t i = len - 4096; i < len; i++)
        zeros += buf[i] == 0;
    EXPECT_LT(zeros, 64u); /* about 16 expected from random bytes */
    EXPECT_EQ(randbytes(nullptr, 16), 0u);
}

// Hashes s in steps of chunk bytes, the last cut to what remains: 10 bytes in steps of 7 go in as
// 7 and 3. chunk must be above 0 for a non-empty s, or off would never advance.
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
    // MD5 works on 64-byte blocks, so 63, 64 and 65 end the first update of a long text just
    // before, on and just past a block boundary.
    for (auto &c : cases)
        for (size_t chunk : {(size_t)1, (size_t)7, (size_t)63, (size_t)64, (size_t)65, (size_t)4096}) {
            SCOPED_TRACE(c.in.substr(0, 20) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(md5hex(c.in, chunk), c.digest);
        }
}

/* ---- Against libcrypto, the cipher and digest the library used to call:
 * every output must stay what it was. ---- */

using Bytes = std::vector<unsigned char>;

// Uses one draw per byte. Callers share gen across calls, so adding or moving a call changes the
// data that follow.
Bytes randomBytes(std::mt19937 &gen, size_t n) {
    Bytes b(n);
    for (auto &x : b)
        x = (unsigned char)gen();
    return b;
}

/* libcrypto's AES-128 in the given mode; with pad, PKCS#7 padding. */
Bytes reference(const EVP_CIPHER *cipher, bool encrypt, const unsigned char *key, const unsigned char *iv,
                const Bytes &in, bool pad = false) {
    // The spare 32 bytes leave room for the padding block and for the extra block
    // EVP_CipherUpdate() may need.
    Bytes out(in.size() + 32);
    int n = 0, m = 0;
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    // The steps stop at the first failure. libcrypto pads by default, so padding must be set
    // before any data: left on, a 16-byte message would encrypt to 32 bytes.
    bool ok = c != nullptr && EVP_CipherInit_ex(c, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(c, pad ? 1 : 0) == 1 &&
              EVP_CipherUpdate(c, out.data(), &n, in.data(), (int)in.size()) == 1 &&
              EVP_CipherFinal_ex(c, out.data() + n, &m) == 1;
    EVP_CIPHER_CTX_free(c);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and an empty result returned.
    EXPECT_TRUE(ok) << "libcrypto refused the reference operation";
    out.resize(ok ? (size_t)(n + m) : 0);
    return out;
}

std::string referenceMd5(const unsigned char *p, size_t n) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EXPECT_EQ(EVP_Digest(p, n, d, &len, EVP_md5(), nullptr), 1);
    return tohex(d, len);
}

TEST(AesReference, BlocksMatchOverRandomKeys) {
    std::mt19937 gen(130);
    for (int trial = 0; trial < 500; trial++) {
        Bytes key = randomBytes(gen, 16), block = randomBytes(gen, 16);
        SCOPED_TRACE("key " + tohex(key.data(), 16) + " block " + tohex(block.data(), 16));
        aes_context ctx;
        ASSERT_EQ(aes_set_key(&ctx, key.data(), AES_128), 0);
        unsigned char out[16], back[16];
        aes_encrypt(&ctx, block.data(), out);
        EXPECT_EQ(Bytes(out, out + 16), reference(EVP_aes_128_ecb(), true, key.data(), nullptr, block));
        aes_decrypt(&ctx, out, back);
        EXPECT_EQ(Bytes(back, back + 16), block);
        // This block did not come from aes_encrypt(), which matters because two errors that cancel
        // out would pass the round trip above.
        aes_decrypt(&ctx, block.data(), out);
        EXPECT_EQ(Bytes(out, out + 16), reference(EVP_aes_128_ecb(), false, key.data(), nullptr, block));
    }
}

TEST(AesReference, ModesMatchOverRandomMessages) {
    struct {
        block_mode_t mode;
        const EVP_CIPHER *(*cipher)();
    } modes[] = {{MODE_ECB, EVP_aes_128_ecb}, {MODE_CBC, EVP_aes_128_cbc}, {MODE_OFB, EVP_aes_128_ofb}};
    std::mt19937 gen(1321);
    for (auto &m : modes)
        for (int trial = 0; trial < 100; trial++) {
            Bytes key = randomBytes(gen, 16), iv = randomBytes(gen, 16);
            // Lengths run from 16 to 16 * 33 = 528 bytes in whole blocks, since the mode calls
            // take one block at a time and the reference adds no padding.
            Bytes msg = randomBytes(gen, 16 * (1 + gen() % 33));
            SCOPED_TRACE("mode " + std::to_string(m.mode) + ", " + std::to_string(msg.size()) + " bytes");
            const unsigned char *ivp = m.mode == MODE_ECB ? nullptr : iv.data();
            aes_mode_context enc, dec;
            ASSERT_EQ(aes_mode_set_key(&enc, key.data(), AES_128, m.mode, iv.data()), 0);
            ASSERT_EQ(aes_mode_set_key(&dec, key.data(), AES_128, m.mode, iv.data()), 0);
            Bytes out(msg.size()), back(msg.size());
            for (size_t off = 0; off < msg.size(); off += 16)
                aes_mode_encrypt(&enc, msg.data() + off, out.data() + off);
            EXPECT_EQ(out, reference(m.cipher(), true, key.data(), ivp, msg));
            /* A random text decrypts as libcrypto decrypts it. */
            for (size_t off = 0; off < msg.size(); off += 16)
                aes_mode_decrypt(&dec, msg.data() + off, back.data() + off);
            EXPECT_EQ(back, reference(m.cipher(), false, key.data(), ivp, msg));
        }
}

/* The whole-buffer form is the IV, then standard CBC of the input under
 * PKCS#7 padding, both ways. */
TEST(AesReference, WholeBufferCbcIsTheIvThenPaddedCbc) {
    std::mt19937 gen(4506);
    for (unsigned len = 0; len <= 300; len++) {
        SCOPED_TRACE(len);
        Bytes key = randomBytes(gen, 16), msg = randomBytes(gen, len);
        unsigned char *enc = nullptr, *dec = nullptr;
        unsigned elen = 0, dlen = 0;
        ASSERT_EQ(aes_cbc_encrypt(msg.data(), len, &enc, &elen, key.data()), 0);
        ASSERT_GE(elen, 16u);
        // The caller cannot choose the IV, so the reference takes it from the first 16 bytes of
        // the output.
        EXPECT_EQ(Bytes(enc + 16, enc + elen),
                  reference(EVP_aes_128_cbc(), true, key.data(), enc, msg, true));
        free(enc);

        Bytes iv = randomBytes(gen, 16);
        Bytes theirs = iv;
        Bytes body = reference(EVP_aes_128_cbc(), true, key.data(), iv.data(), msg, true);
        theirs.insert(theirs.end(), body.begin(), body.end());
        ASSERT_EQ(aes_cbc_decrypt(theirs.data(), (unsigned)theirs.size(), &dec, &dlen, key.data()), 0);
        EXPECT_EQ(Bytes(dec, dec + dlen), msg);
        free(dec);
    }
}

TEST(Md5Reference, RandomMessagesMatch) {
    std::mt19937 gen(1992);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 1100; n++)
        lengths.push_back(n);
    for (int i = 0; i < 20; i++)
        lengths.push_back(1 + gen() % 300000);
    for (size_t n : lengths) {
        Bytes msg = randomBytes(gen, n);
        std::string s(msg.begin(), msg.end());
        SCOPED_TRACE(n);
        EXPECT_EQ(md5hex(s, n > 0 ? n : 1), referenceMd5(msg.data(), n));
    }
}

/* Chunks of every size, against the digest of the message in one go: the
 * buffered tail and the block boundaries meet at every offset.  A chunk of
 * 0 bytes is an empty update among the others. */
TEST(Md5, ChunksOfEverySizeGiveTheOneShotDigest) {
    std::mt19937 gen(64);
    Bytes all = randomBytes(gen, 300);
    for (size_t len = 0; len <= all.size(); len++) {
        std::string oneShot = referenceMd5(all.data(), len);
        ASSERT_EQ(md5hex(std::string(all.begin(), all.begin() + len), len > 0 ? len : 1), oneShot) << len;
        // A chunk of 0 means the whole message in one update, because a step of 0 would never end
        // the loop. With 130, 300 bytes go in as 130, 130 and 40.
        for (size_t chunk = 0; chunk <= 130; chunk++) {
            MD5_CTX c;
            MD5Init(&c);
            size_t off = 0;
            while (off < len) {
                size_t n = chunk > 0 ? std::min(chunk, len - off) : len - off;
                MD5Update(&c, all.data() + off, 0);
                MD5Update(&c, all.data() + off, (unsigned)n);
                off += n;
            }
            // For a message of 0 bytes the loop is not entered, and this is its only update.
            MD5Update(&c, all.data(), 0);
            unsigned char d[16];
            MD5Final(d, &c);
            ASSERT_EQ(tohex(d, 16), oneShot) << len << " bytes in chunks of " << chunk;
        }
    }
}

} // namespace
