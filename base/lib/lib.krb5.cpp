#include "base/lib/lib.krb5.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <krb5.h>

/* Exported by libkrb5 but left out of its public header; declared only to
 * type its slot in the table (nothing links against it). */
extern "C" krb5_error_code krb5_get_cred_via_tkt(krb5_context, krb5_creds *, krb5_flags,
                                                 krb5_address *const *, krb5_creds *, krb5_creds **);

#include <string>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.krb5names.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"

namespace {

/* Entry points of libkrb5, in the order they are resolved; all must be
 * there for a load to count. */
#define KRB5_ENTRIES(X) TQ_KRB5_REQUIRED_ENTRIES(X)

struct KrbTable {
    int loaded;
    void *krb5;
    void *comErr;
    void *support;
    void *crypto;
#define SLOT(name) decltype(&::name) name;
    KRB5_ENTRIES(SLOT)
#undef SLOT
};

KrbTable base_tav_krb5_handle;

const char *const defaultLibs[] = {"/lib64", "/usr/lib64", "/usr/local/lib64"};

/* The temporary credential cache of the last ticket read. */
char aux_file_buf[4096];

void krbLog(const char *fmt, const char *a, const char *b = nullptr, const char *c = nullptr) {
    if (!LC2_ON(LC2_KRB)) return;
    tq_syslog(LOG_DEBUG, fmt, a, b, c);
}

void closeAll() {
    for (void *h : {base_tav_krb5_handle.krb5, base_tav_krb5_handle.comErr, base_tav_krb5_handle.support,
                    base_tav_krb5_handle.crypto})
        if (h != nullptr) dlclose(h);
    memset(&base_tav_krb5_handle, 0, sizeof base_tav_krb5_handle);
}

/* Opens dir/name with immediate binding after the trust checks; null when
 * it cannot be had. */
void *openLib(const char *dir, const char *name) {
    std::string path = std::string(dir) + "/" + name;
    if (soCheckTrusted_("openkrb5Lib", path.c_str()) < 0) {
        krbLog("%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", path.c_str(),
               "the file fails the ownership checks");
        return nullptr;
    }
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char *why = dlerror();
        krbLog("%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", path.c_str(),
               why != nullptr ? why : "no message");
    }
    return h;
}

/* Zeroes and frees a secret. */
void wipe(char *p, size_t n) {
    if (p == nullptr) return;
    explicit_bzero(p, n);
    free(p);
}

} // namespace

int base_krb5Loaded(void) {
    return base_tav_krb5_handle.loaded && base_tav_krb5_handle.krb5 != nullptr;
}

int base_krb5Init_real(const char *dir) {
    if (dir == nullptr) return -1;
    if (base_tav_krb5_handle.krb5 != nullptr) dlclose(base_tav_krb5_handle.krb5);
    memset(&base_tav_krb5_handle, 0, sizeof base_tav_krb5_handle);
    KrbTable &t = base_tav_krb5_handle;
    t.support = openLib(dir, "libkrb5support.so");
    t.crypto = openLib(dir, "libk5crypto.so");
    t.comErr = openLib(dir, "libcom_err.so");
    if (t.comErr != nullptr) t.krb5 = openLib(dir, "libkrb5.so");
    if (t.comErr == nullptr || t.krb5 == nullptr) {
        closeAll();
        return -1;
    }
    bool ok = true;
#define RESOLVE(name)                                                                                        \
    if (ok) {                                                                                                \
        t.name = reinterpret_cast<decltype(&::name)>(dlsym(t.krb5, #name));                                  \
        if (t.name == nullptr) {                                                                             \
            krbLog("%s: loading function : %s error!", "krb5Init_real", #name);                              \
            ok = false;                                                                                      \
        }                                                                                                    \
    }
    KRB5_ENTRIES(RESOLVE)
#undef RESOLVE
    if (!ok) {
        closeAll();
        return -1;
    }
    t.loaded = 1;
    return 0;
}

int base_krb5Init(const char *dirList) {
    if (base_krb5Loaded()) return 1;
    auto tryDir = [](const char *dir) {
        if (base_krb5Init_real(dir) != 0) return false;
        krbLog("%s: load krb5 libs from : %s successfully", "krb5Init", dir);
        return true;
    };
    if (dirList != nullptr) {
        std::string list(dirList);
        char *cursor = list.data();
        char *word;
        while ((word = getNextWordSet(&cursor, " ;:,")) != nullptr)
            if (tryDir(word)) return 0;
    }
    for (const char *dir : defaultLibs)
        if (tryDir(dir)) return 0;
    return -1;
}

int base_krb5_unload(void) {
    closeAll();
    return 0;
}

int base_krb5_getforwardable_ticket(tgtBuffer *out) {
    static const char fn[] = "krb5_getforwardable_ticket";
    if (out == nullptr || !base_krb5Loaded()) return -1;
    KrbTable &k = base_tav_krb5_handle;
    krb5_context ctx = nullptr;
    if (k.krb5_init_context(&ctx) != 0) {
        krbLog("%s: initialize krb5 context error!", fn);
        return -1;
    }
    krb5_ccache cc = nullptr;
    krb5_principal client = nullptr, server = nullptr;
    krb5_creds creds;
    bool haveCreds = false;
    int fd = -1;
    int rc = -1;
    memset(&creds, 0, sizeof creds);
    aux_file_buf[0] = '\0';
    do {
        if (k.krb5_cc_default(ctx, &cc) != 0) {
            krbLog("%s: resolving default krb5 cache error!", fn);
            break;
        }
        if (k.krb5_cc_get_principal(ctx, cc, &client) != 0) {
            krbLog("%s: retrieving user principal from krb5 cache error!", fn);
            break;
        }
        const krb5_data &realm = client->realm;
        if (k.krb5_build_principal_ext(ctx, &server, realm.length, realm.data, 6, "krbtgt", realm.length,
                                       realm.data, 0) != 0) {
            krbLog("%s: building principal for TGS error!", fn);
            break;
        }
        krb5_creds match;
        memset(&match, 0, sizeof match);
        match.client = client;
        match.server = server;
        if (k.krb5_cc_retrieve_cred(ctx, cc, 0, &match, &creds) != 0) {
            krbLog("%s: retrieving TGT from local ccache error!", fn);
            break;
        }
        haveCreds = true;
        /* A name only this process can have made: the file is created
         * here, mode 0600, before the library writes the ticket into it. */
        snprintf(aux_file_buf, sizeof aux_file_buf, "/tmp/krb5cXXXXXX");
        fd = mkstemp(aux_file_buf);
        if (fd < 0) {
            aux_file_buf[0] = '\0';
            break;
        }
        std::string name = std::string("FILE:") + aux_file_buf;
        krb5_ccache tmp = nullptr;
        if (k.krb5_cc_resolve(ctx, name.c_str(), &tmp) != 0) break;
        bool stored =
            k.krb5_cc_initialize(ctx, tmp, client) == 0 && k.krb5_cc_store_cred(ctx, tmp, &creds) == 0;
        k.krb5_cc_close(ctx, tmp);
        if (!stored) break;
        FILE *fp = fopen(aux_file_buf, "rb");
        if (fp == nullptr) {
            krbLog("%s:reading temp file error!", fn);
            break;
        }
        long size = fseek(fp, 0, SEEK_END) == 0 ? ftell(fp) : -1;
        char *data = nullptr;
        bool ok = size >= 0 && fseek(fp, 0, SEEK_SET) == 0;
        if (ok && size > 0) {
            data = (char *)malloc((size_t)size);
            ok = data != nullptr && fread(data, 1, (size_t)size, fp) == (size_t)size;
        }
        fclose(fp);
        if (!ok) {
            wipe(data, size > 0 ? (size_t)size : 0);
            break;
        }
        out->len = (int)size;
        out->data = data;
        rc = 0;
    } while (false);
    if (fd >= 0) close(fd);
    if (aux_file_buf[0] != '\0') unlink(aux_file_buf);
    if (haveCreds) k.krb5_free_cred_contents(ctx, &creds);
    if (server != nullptr) k.krb5_free_principal(ctx, server);
    if (client != nullptr) k.krb5_free_principal(ctx, client);
    if (cc != nullptr) k.krb5_cc_close(ctx, cc);
    k.krb5_free_context(ctx);
    return rc;
}

char *base_GetTGTEncoded(const tgtBuffer *tgt) {
    static const char digits[] = "0123456789ABCDEF";
    if (tgt == nullptr || tgt->len < 0) return nullptr;
    char *text = (char *)calloc((size_t)tgt->len * 2 + 1, 1);
    if (text == nullptr) {
        tq_perror("calloc");
        return nullptr;
    }
    for (int i = 0; i < tgt->len; i++) {
        unsigned char b = (unsigned char)tgt->data[i];
        text[2 * i] = digits[b >> 4];
        text[2 * i + 1] = digits[b & 0xF];
    }
    return text;
}

int base_setTGTdataenv(void) {
    static const char fn[] = "base_setTGTdataenv";
    unsetenv(TGT_ENV_NAME);
    if (base_krb5Init(tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue) < 0) {
        krbLog("%s: %s() failed.", fn, "base_krb5Init");
        return 0;
    }
    tgtBuffer tgt = {0, nullptr};
    if (base_krb5_getforwardable_ticket(&tgt) < 0) {
        krbLog("%s: %s() failed.", fn, "base_krb5_getforwardable_ticket");
        return 0;
    }
    char *text = base_GetTGTEncoded(&tgt);
    if (text != nullptr) {
        putEnv(TGT_ENV_NAME, text);
        wipe(text, strlen(text));
    } else {
        krbLog("%s: %s() failed.", fn, "base_GetTGTEncoded");
    }
    wipe(tgt.data, (size_t)tgt.len);
    return 0;
}
