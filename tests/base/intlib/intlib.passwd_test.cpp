#include "base/intlib/intlibout.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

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
