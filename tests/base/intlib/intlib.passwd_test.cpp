#include "base/intlib/intlibout.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

struct Freed {
    void operator()(char *p) const { free(p); }
};
using Text = std::unique_ptr<char, Freed>;

Text call(char *(*fn)(char *), std::string in) {
    return Text(fn(in.data()));
}

/* The stored text form of hexadecimal cipher bytes: low nibble first, each
 * nibble added to the form's base character. */
std::string textForm(const char *hex, char base) {
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        unsigned b = (unsigned)strtoul(std::string(hex + i, 2).c_str(), nullptr, 16);
        out += (char)(base + (b & 15));
        out += (char)(base + (b >> 4));
    }
    return out;
}

void bytes(const char *hex, unsigned char *out) {
    for (size_t i = 0; hex[2 * i]; i++)
        out[i] = (unsigned char)strtoul(std::string(hex + 2 * i, 2).c_str(), nullptr, 16);
}

} // namespace

TEST(PasswordCiphers, DesMatchesTheStandardKnownAnswer) {
    unsigned char key[8];
    bytes("133457799bbcdff1", key);
    setPasswordCipherKeys_(nullptr, nullptr, key);
    std::string plain = "\x01\x23\x45\x67\x89\xab\xcd\xef";
    Text enc = call(encryptPassSAS, plain);
    ASSERT_TRUE(enc);
    ASSERT_EQ(strlen(enc.get()), 32u); /* a whole pad block follows 8 bytes */
    EXPECT_EQ(std::string(enc.get(), 16), textForm("85e813540f0ab405", '!'));
    EXPECT_EQ(std::string(enc.get(), 2), "&)"); /* 0x85: '!'+5, '!'+8 */
    Text dec = call(decryptPassTAV, enc.get());
    ASSERT_TRUE(dec);
    EXPECT_EQ(std::string(dec.get()), plain);
}

TEST(PasswordCiphers, AesMatchesTheStandardCbcVector) {
    unsigned char key[16], iv[16];
    bytes("2b7e151628aed2a6abf7158809cf4f3c", key);
    bytes("000102030405060708090a0b0c0d0e0f", iv);
    setPasswordCipherKeys_(key, iv, nullptr);
    Text dec = call(decryptPassAES128, textForm("7649abac8119b246cee98e9b12e9197d", '1'));
    ASSERT_TRUE(dec);
    EXPECT_EQ(std::string(dec.get()), "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a");
}

TEST(PasswordCiphers, RoundTripsAndLengths) {
    struct {
        char *(*enc)(char *);
        char *(*dec)(char *);
        const char *plain;
        size_t len;
        char low, high;
    } cases[] = {
        {encryptPassAES128TAV, decryptPassAES128TAV, "0123456789abcdef", 32, 0x31, 0x40},
        {encryptPassAES128TAV, decryptPassAES128TAV, "0123456789abcdefg", 64, 0x31, 0x40},
        {encryptPassAES128, decryptPassAES128, "secret pass~\x7f", 32, 0x31, 0x40},
        {encryptPassAES128, decryptPassAES128, "", 0, 0x31, 0x40},
        {encryptPassTAV, decryptPassTAV, "", 16, 0x21, 0x30},
        {encryptPassTAV, decryptPassTAV, "12345678", 32, 0x21, 0x30},
        {encryptPassTAV, decryptPassTAV, "a b c", 16, 0x21, 0x30},
    };
    for (auto &c : cases) {
        Text enc = call(c.enc, c.plain);
        ASSERT_TRUE(enc) << c.plain;
        EXPECT_EQ(strlen(enc.get()), c.len) << c.plain;
        for (const char *p = enc.get(); *p; p++)
            EXPECT_TRUE(*p >= c.low && *p <= c.high) << c.plain;
        if (c.len == 0) continue; /* the empty AES text is not a cipher text */
        Text dec = call(c.dec, enc.get());
        ASSERT_TRUE(dec) << c.plain;
        EXPECT_STREQ(dec.get(), c.plain);
    }
}

TEST(PasswordCiphers, RefusesWhatCannotBeStored) {
    for (const char *bad : {"tab\there", "high\x80"}) {
        EXPECT_FALSE(call(encryptPassTAV, bad)) << bad;
        EXPECT_FALSE(call(encryptPassAES128, bad)) << bad;
        EXPECT_FALSE(call(encryptPassAES128TAV, bad)) << bad;
        Text sas = call(encryptPassSAS, bad);
        ASSERT_TRUE(sas);
        Text back = call(decryptPassTAV, sas.get());
        ASSERT_TRUE(back);
        EXPECT_STREQ(back.get(), bad);
    }
    for (const char *bad : {"", "1111111111111111111111111111111"}) {
        EXPECT_FALSE(call(decryptPassAES128, bad)) << strlen(bad);
        EXPECT_FALSE(call(decryptPassAES128TAV, bad)) << strlen(bad);
    }
    EXPECT_FALSE(call(decryptPassTAV, ""));
    EXPECT_FALSE(call(decryptPassTAV, "!!!!!!!!!!!!!!!")); /* 15 characters */
    EXPECT_EQ(encryptPassTAV(nullptr), nullptr);
    EXPECT_EQ(decryptPassAES128(nullptr), nullptr);
}

TEST(PasswordCiphers, KeyBlockDerivation) {
    /* A short key repeats; with the derived block a text encrypted under
     * one key does not come back under another. */
    char five[] = "abcde";
    char sixteen[] = "abcdeabcdeabcdea";
    std::string plain = "pw";
    updateKeyTAV(five);
    Text a = call(encryptPassAES128TAV, plain);
    updateKeyTAV(sixteen);
    Text b = call(encryptPassAES128TAV, plain);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a.get(), b.get());

    /* Sixteen or more bytes: the truncated average of j, j+16, ... as
     * signed bytes.  "A"(65) and "C"(67) average to "B"; -1 and 2 to 0. */
    std::string longKey(32, 'A');
    std::string avg(16, 'B');
    for (int j = 16; j < 32; j++)
        longKey[j] = 'C';
    longKey[0] = (char)0xff;
    longKey[16] = 2;
    avg[0] = 0; /* (-1 + 2) / 2 truncates to 0 */
    updateKeyTAV(longKey.data());
    Text c = call(encryptPassAES128TAV, plain);
    unsigned char block[16];
    memcpy(block, avg.data(), 16);
    setPasswordCipherKeys_(block, nullptr, nullptr);
    Text d = call(encryptPassAES128, plain);
    ASSERT_TRUE(c && d);
    EXPECT_STREQ(c.get(), d.get());

    char empty[] = "";
    updateKeyTAV(empty); /* leaves the block as it was */
    Text e = call(encryptPassAES128TAV, plain);
    EXPECT_STREQ(e.get(), d.get());
}

TEST(PasswordCiphers, ConfigurationChoosesTheCipherAndKeys) {
    struct {
        const char *conf;
        int aes;
    } cases[] = {
        {"TAV_ENABLE_KEP=Y\nTAV_EXEC_PASSWORD_CIPHER=AES128\n", 0},
        {"TAV_ENABLE_KEP=y\nKEP_EXEC_PASSWORD_CIPHER=aes128\n", 1},
        {"TAV_EXEC_PASSWORD_CIPHER=Aes128\n", 1},
        {"TAV_EXEC_PASSWORD_CIPHER=des\n", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.conf);
        EXPECT_EXIT(
            {
                tqtest::TempDir dir;
                dir.write("tav.conf", c.conf);
                if (readAesConf(dir.path.data()) != 0) exit(2);
                exit(isEnableAes() == c.aes ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    char missing[] = "/nonexistent/dir";
    EXPECT_EQ(readAesConf(missing), -1);

    /* With the cipher on, the key argument is not used. */
    tqtest::TempDir dir;
    dir.write("tav.conf", "TAV_EXEC_PASSWORD_CIPHER=aes128\n"
                          "TAV_PASSWORD_AES_KEY=000102030405060708090a0b0c0d0e0f\n");
    ASSERT_EQ(readAesConf(dir.path.data()), 0);
    char k1[] = "one", k2[] = "two", pw[] = "pw";
    Text x(encryptByKey_(k1, pw));
    Text y(encryptByKey_(k2, pw));
    ASSERT_TRUE(x && y);
    EXPECT_STREQ(x.get(), y.get());
    Text back(decryptByKey_(k2, x.get()));
    EXPECT_STREQ(back.get(), "pw");
    unsigned char key[16];
    bytes("000102030405060708090a0b0c0d0e0f", key);
    setPasswordCipherKeys_(key, nullptr, nullptr);
    Text z = call(encryptPassAES128, pw);
    EXPECT_STREQ(z.get(), x.get()); /* the configured key is the one in force */
}

namespace {

/* libcrypto's DES in ECB mode with its key schedule taken as it is, the
 * block cipher the stored passwords were made with. */
std::string referenceDesHex(const unsigned char key[8], const unsigned char *in, size_t n, bool encrypt) {
    DES_cblock k;
    DES_key_schedule ks;
    memcpy(k, key, 8);
    DES_set_key_unchecked(&k, &ks);
    std::string hex;
    for (size_t off = 0; off < n; off += 8) {
        DES_cblock i, o;
        memcpy(i, in + off, 8);
        DES_ecb_encrypt(&i, &o, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        char two[3];
        for (int j = 0; j < 8; j++) {
            snprintf(two, sizeof two, "%02x", o[j]);
            hex += two;
        }
    }
    return hex;
}

std::string hexOf(const unsigned char *p, size_t n) {
    std::string hex;
    char two[3];
    for (size_t i = 0; i < n; i++) {
        snprintf(two, sizeof two, "%02x", p[i]);
        hex += two;
    }
    return hex;
}

} // namespace

/* Whatever key a site configured, weak and semi-weak ones included (and
 * with any parity bits), the blocks and the stored texts are what they
 * were under the former cipher library. */
TEST(PasswordCiphers, DesMatchesTheReferenceUnderAnyKey) {
    std::vector<std::string> keys = {
        /* weak, with and without parity */
        "0101010101010101", "fefefefefefefefe", "e0e0e0e0f1f1f1f1", "1f1f1f1f0e0e0e0e", "0000000000000000",
        "ffffffffffffffff", "e1e1e1e1f0f0f0f0", "1e1e1e1e0f0f0f0f",
        /* semi-weak pairs */
        "01fe01fe01fe01fe", "fe01fe01fe01fe01", "1fe01fe00ef10ef1", "e01fe01ff10ef10e", "01e001e001f101f1",
        "e001e001f101f101", "1ffe1ffe0efe0efe", "fe1ffe1ffe0efe0e", "011f011f010e010e", "1f011f010e010e01",
        "e0fee0fef1fef1fe", "fee0fee0fef1fef1",
        /* the built-in key, and the standard one */
        "6445732e6b457921", "133457799bbcdff1"};
    std::mt19937 gen(8);
    for (int i = 0; i < 100; i++) {
        unsigned char k[8];
        for (auto &b : k)
            b = (unsigned char)gen();
        keys.push_back(hexOf(k, 8));
    }
    for (const std::string &hex : keys) {
        SCOPED_TRACE("key " + hex);
        unsigned char key[8];
        bytes(hex.c_str(), key);
        unsigned char blocks[64];
        for (auto &b : blocks)
            b = (unsigned char)gen();
        for (bool encrypt : {true, false}) {
            my_deskey(key, encrypt ? 1 : 0);
            unsigned char out[64];
            for (size_t off = 0; off < sizeof blocks; off += 8)
                my_descrypt(blocks + off, out + off);
            EXPECT_EQ(hexOf(out, sizeof out), referenceDesHex(key, blocks, sizeof blocks, encrypt))
                << (encrypt ? "encrypting" : "decrypting");
        }

        /* The stored text: the password and its pad bytes (28) enciphered,
         * in the text form; and back. */
        setPasswordCipherKeys_(nullptr, nullptr, key);
        std::string plain = "pass word " + hex.substr(0, 3 + gen() % 13);
        std::string padded = plain + std::string(8 - plain.size() % 8, '\x1c');
        Text enc = call(encryptPassTAV, plain);
        ASSERT_TRUE(enc);
        EXPECT_EQ(
            std::string(enc.get()),
            textForm(referenceDesHex(key, (const unsigned char *)padded.data(), padded.size(), true).c_str(),
                     '!'));
        Text dec = call(decryptPassTAV, enc.get());
        ASSERT_TRUE(dec);
        EXPECT_EQ(std::string(dec.get()), plain);
    }
}
