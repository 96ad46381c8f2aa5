/* Stored-password ciphers.  The DES block cipher is nettle's: one key
 * schedule, set once and used block by block, is what the
 * one-schedule-at-a-time contract of my_deskey needs. */
#include <ctype.h>
#include <nettle/des.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>

#include "base/intlib/intlibout.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.i18n.h"
#include "kernel/modules/security/crypto/aes.h"

namespace {

constexpr unsigned char kPad = 28;

/* Built-in defaults of the key settings. */
constexpr unsigned char kDefaultAesKey[PASSWD_AES_KEY_LEN] = {0x54, 0x76, 0x71, 0x50, 0x61, 0x73, 0x73, 0x4b,
                                                              0x65, 0x79, 0x2d, 0x31, 0x32, 0x38, 0x21, 0x3a};
constexpr unsigned char kDefaultAesIv[PASSWD_AES_KEY_LEN] = {0x49, 0x76, 0x2e, 0x74, 0x61, 0x76, 0x71, 0x2e,
                                                             0x73, 0x74, 0x6f, 0x72, 0x65, 0x64, 0x2e, 0x70};
constexpr unsigned char kDefaultDesKey[PASSWD_DES_KEY_LEN] = {0x64, 0x45, 0x73, 0x2e, 0x6b, 0x45, 0x79, 0x21};

struct CipherState {
    unsigned char aesKey[PASSWD_AES_KEY_LEN];
    unsigned char keyBlock[PASSWD_AES_KEY_LEN];
    unsigned char iv[PASSWD_AES_KEY_LEN];
    unsigned char desKey[PASSWD_DES_KEY_LEN];
    int enableAes = 0;
    des_ctx schedule;
    int desEncrypt = 1;
    CipherState() {
        memcpy(aesKey, kDefaultAesKey, sizeof aesKey);
        memcpy(keyBlock, kDefaultAesKey, sizeof keyBlock);
        memcpy(iv, kDefaultAesIv, sizeof iv);
        memcpy(desKey, kDefaultDesKey, sizeof desKey);
        memset(&schedule, 0, sizeof schedule);
    }
};

CipherState &cs() {
    static CipherState s;
    return s;
}

bool printable(const char *text) {
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p < 0x20 || *p > 0x7f) return false;
    return true;
}

void putByte(char *out, unsigned char b, char base) {
    out[0] = (char)(base + (b & 15));
    out[1] = (char)(base + (b >> 4));
}

unsigned char getByte(const char *in, char base) {
    return (unsigned char)(((unsigned char)(in[0] - base) & 15) |
                           (((unsigned char)(in[1] - base) & 15) << 4));
}

/* Hexadecimal text of exactly 2 * n digits into n bytes. */
bool fromHex(const char *text, unsigned char *out, size_t n) {
    if (text == nullptr || strlen(text) != 2 * n) return false;
    for (size_t i = 0; i < 2 * n; i++)
        if (!isxdigit((unsigned char)text[i])) return false;
    for (size_t i = 0; i < n; i++) {
        char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        out[i] = (unsigned char)strtoul(pair, nullptr, 16);
    }
    return true;
}

char *aesEncrypt(const char *text, const unsigned char *key) {
    if (text == nullptr || !printable(text)) return nullptr;
    size_t n = strlen(text);
    size_t padded = (n + 15) / 16 * 16;
    aes_mode_context ctx;
    if (aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, cs().iv) != 0) return nullptr;
    char *out = (char *)malloc(2 * padded + 1);
    if (out == nullptr) return nullptr;
    for (size_t off = 0; off < padded; off += 16) {
        unsigned char in[16], enc[16];
        memset(in, kPad, sizeof in);
        memcpy(in, text + off, std::min<size_t>(16, n - off));
        aes_mode_encrypt(&ctx, in, enc);
        for (int i = 0; i < 16; i++)
            putByte(out + 2 * (off + i), enc[i], '1');
    }
    out[2 * padded] = '\0';
    return out;
}

char *aesDecrypt(const char *text, const unsigned char *key, bool multiByteCut) {
    if (text == nullptr) return nullptr;
    size_t len = strlen(text);
    if (len == 0 || len % 32 != 0) return nullptr;
    aes_mode_context ctx;
    if (aes_mode_set_key(&ctx, key, AES_128, MODE_CBC, cs().iv) != 0) return nullptr;
    size_t bytes = len / 2;
    char *out = (char *)malloc(bytes + 1);
    if (out == nullptr) return nullptr;
    for (size_t off = 0; off < bytes; off += 16) {
        unsigned char in[16];
        for (int i = 0; i < 16; i++)
            in[i] = getByte(text + 2 * (off + i), '1');
        aes_mode_decrypt(&ctx, in, (unsigned char *)out + off);
    }
    out[bytes] = '\0';
    char *cut = multiByteCut ? zfc_strchr(out, kPad) : strchr(out, kPad);
    if (cut) *cut = '\0';
    return out;
}

char *desEncrypt(const char *plain) {
    if (plain == nullptr) return nullptr;
    size_t n = strlen(plain);
    /* Always at least one pad byte, so an 8-byte password takes two blocks. */
    size_t padded = n / 8 * 8 + 8;
    std::string buf(padded, (char)kPad);
    memcpy(buf.data(), plain, n);
    my_deskey(cs().desKey, 1);
    char *out = (char *)malloc(2 * padded + 1);
    if (out == nullptr) return nullptr;
    for (size_t off = 0; off < padded; off += 8) {
        unsigned char *block = (unsigned char *)buf.data() + off;
        my_descrypt(block, block);
        for (int i = 0; i < 8; i++)
            putByte(out + 2 * (off + i), block[i], '!');
    }
    out[2 * padded] = '\0';
    return out;
}

} // namespace

void setPasswordCipherKeys_(const unsigned char *aesKey, const unsigned char *aesIv,
                            const unsigned char *desKey) {
    CipherState &s = cs();
    if (aesKey) {
        memcpy(s.aesKey, aesKey, sizeof s.aesKey);
        memcpy(s.keyBlock, aesKey, sizeof s.keyBlock);
    }
    if (aesIv) memcpy(s.iv, aesIv, sizeof s.iv);
    if (desKey) memcpy(s.desKey, desKey, sizeof s.desKey);
}

int readAesConf(char *confpath) {
    if (confpath == nullptr) return -1;
    struct config_param table[] = {{"TAV_ENABLE_KEP", nullptr},
                                   {"TAV_EXEC_PASSWORD_CIPHER", nullptr},
                                   {"KEP_EXEC_PASSWORD_CIPHER", nullptr},
                                   {"TAV_PASSWORD_AES_KEY", nullptr},
                                   {"TAV_PASSWORD_AES_IV", nullptr},
                                   {"TAV_PASSWORD_DES_KEY", nullptr},
                                   {nullptr, nullptr}};
    std::string file = std::string(confpath) + "/tav.conf";
    int rc = readfileconfenv(table, nullptr, file.c_str(), nullptr);
    if (rc == 0) {
        const char *kep = table[0].paramValue, *tav = table[1].paramValue, *kepc = table[2].paramValue;
        if (kep && strcasecmp(kep, "y") == 0) {
            if (kepc && strcasecmp(kepc, "aes128") == 0) cs().enableAes = 1;
        } else if (tav && strcasecmp(tav, "aes128") == 0) {
            cs().enableAes = 1;
        }
        unsigned char key[PASSWD_AES_KEY_LEN], iv[PASSWD_AES_KEY_LEN], des[PASSWD_DES_KEY_LEN];
        bool hasKey = fromHex(table[3].paramValue, key, sizeof key);
        bool hasIv = fromHex(table[4].paramValue, iv, sizeof iv);
        bool hasDes = fromHex(table[5].paramValue, des, sizeof des);
        setPasswordCipherKeys_(hasKey ? key : nullptr, hasIv ? iv : nullptr, hasDes ? des : nullptr);
        explicit_bzero(key, sizeof key);
        explicit_bzero(des, sizeof des);
    }
    for (struct config_param *p = table; p->paramName; p++) {
        if (p->paramValue) explicit_bzero(p->paramValue, strlen(p->paramValue));
        free(p->paramValue);
    }
    return rc == 0 ? 0 : -1;
}

int isEnableAes(void) {
    return cs().enableAes;
}

void updateKeyTAV(char *key) {
    if (key == nullptr || *key == '\0') return;
    size_t n = strlen(key);
    unsigned char *block = cs().keyBlock;
    if (n < 16) {
        for (size_t j = 0; j < 16; j++)
            block[j] = (unsigned char)key[j % n];
        return;
    }
    for (size_t j = 0; j < 16; j++) {
        int sum = 0, count = 0;
        for (size_t i = j; i < n; i += 16, count++)
            sum += (signed char)key[i];
        block[j] = (unsigned char)(signed char)(sum / count);
    }
}

char *encryptPassAES128(char *text) {
    return aesEncrypt(text, cs().aesKey);
}
char *decryptPassAES128(char *text) {
    return aesDecrypt(text, cs().aesKey, false);
}
char *encryptPassAES128TAV(char *text) {
    return aesEncrypt(text, cs().keyBlock);
}
char *decryptPassAES128TAV(char *text) {
    return aesDecrypt(text, cs().keyBlock, true);
}

char *encryptByKey_(char *key, char *plain) {
    if (cs().enableAes) return encryptPassAES128(plain);
    updateKeyTAV(key);
    return encryptPassAES128TAV(plain);
}

char *decryptByKey_(char *key, char *cipher) {
    if (cs().enableAes) return decryptPassAES128(cipher);
    updateKeyTAV(key);
    return decryptPassAES128TAV(cipher);
}

char *encryptPassTAV(char *plain) {
    if (plain == nullptr || !printable(plain)) return nullptr;
    return desEncrypt(plain);
}

char *encryptPassSAS(char *plain) {
    return desEncrypt(plain);
}

char *decryptPassTAV(char *cipher) {
    if (cipher == nullptr) return nullptr;
    size_t len = strlen(cipher);
    if (len == 0 || len % 16 != 0) return nullptr;
    size_t bytes = len / 2;
    char *out = (char *)malloc(bytes + 1);
    if (out == nullptr) return nullptr;
    my_deskey(cs().desKey, 0);
    for (size_t off = 0; off < bytes; off += 8) {
        unsigned char *block = (unsigned char *)out + off;
        for (int i = 0; i < 8; i++)
            block[i] = getByte(cipher + 2 * (off + i), '!');
        my_descrypt(block, block);
    }
    out[bytes] = '\0';
    char *cut = zfc_strchr(out, kPad);
    if (cut) *cut = '\0';
    return out;
}

void my_deskey(unsigned char *key, int edf) {
    unsigned char k[DES_KEY_SIZE];
    memcpy(k, key, sizeof k);
    /* A weak or semi-weak key is refused by the return value only: the
     * schedule is made all the same, and a site's configured key, whatever
     * it is, must keep reading the passwords stored under it. */
    (void)des_set_key(&cs().schedule, k);
    explicit_bzero(k, sizeof k);
    cs().desEncrypt = edf == 1;
}

void my_descrypt(unsigned char *in, unsigned char *out) {
    unsigned char i[DES_BLOCK_SIZE], o[DES_BLOCK_SIZE];
    memcpy(i, in, sizeof i);
    if (cs().desEncrypt)
        des_encrypt(&cs().schedule, sizeof i, o, i);
    else
        des_decrypt(&cs().schedule, sizeof i, o, i);
    memcpy(out, o, sizeof o);
}
