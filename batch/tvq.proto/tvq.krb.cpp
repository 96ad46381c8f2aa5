/* Kerberos 5 libraries loaded at run time, the forwardable ticket of a
 * submission, the user of the default credential cache, ticket renewal,
 * and the AFS process authentication group. */
#include "batch/tvq.proto/tvq.krb.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.krb.int.h"

struct tav_krb5_handle tavKrb5Handle;
int newCredAPI = 0;

namespace {

const char *const kDefaultDirs[] = {"/lib64", "/usr/lib64", "/usr/local/lib64"};
const char *const kPagDirs[] = {"/lib",       "/lib64",         "/usr/lib",
                                "/usr/lib64", "/usr/local/lib", "/usr/local/lib64"};

bool krbDebug() {
    return logclassArray != nullptr && logclassArray[LC2_KRB] == '1';
}

#define KRB_DEBUG(...)                                                                                       \
    do {                                                                                                     \
        if (krbDebug()) tq_syslog(LOG_DEBUG, __VA_ARGS__);                                                   \
    } while (0)

std::vector<std::string> splitWords(const char *list, const char *seps) {
    std::vector<std::string> words;
    if (list == nullptr) return words;
    std::string cur;
    for (const char *p = list;; p++) {
        if (*p == '\0' || strchr(seps, *p) != nullptr) {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
            if (*p == '\0') break;
        } else {
            cur += *p;
        }
    }
    return words;
}

/* Opens a library file only when root controls it: the file (after any
 * links) owned by root and not writable by group or other, and a link
 * itself root's own.  Links are followed because the distributions install
 * the versioned names as links to the real files; the resolved path is what
 * gets opened.  why receives the reason of a refusal or the loader's text. */
void *openTrusted(const std::string &path, std::string *why) {
    static const char fn[] = "openTrusted";
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        *why = strerror(errno);
        return nullptr;
    }
    if (S_ISLNK(st.st_mode) && st.st_uid != 0) {
        tq_syslog(LOG_WARNING, "%s: Library %s is a symbolic link that is not owned by root", fn,
                  path.c_str());
        *why = "symbolic link not owned by root";
        return nullptr;
    }
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr || stat(real, &st) != 0) {
        *why = strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        return nullptr;
    }
    if (st.st_uid != 0) {
        tq_syslog(LOG_WARNING, "%s: Library %s must be owned by root", fn, real);
        *why = "not owned by root";
        return nullptr;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        tq_syslog(LOG_WARNING, "%s: Library %s must not be writable by group or other", fn, real);
        *why = "writable by group or other";
        return nullptr;
    }
    void *h = dlopen(real, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char *e = dlerror();
        *why = e != nullptr ? e : "no message";
    }
    return h;
}

void closeAll() {
    void **libs[] = {&tavKrb5Handle.libkrb5, &tavKrb5Handle.libcom_err, &tavKrb5Handle.libkrb5support,
                     &tavKrb5Handle.libk5crypto};
    for (void **h : libs) {
        if (*h != nullptr) dlclose(*h);
        *h = nullptr;
    }
    memset(&tavKrb5Handle, 0, sizeof tavKrb5Handle);
}

/* One of the four libraries from dir: the plain name first, then the
 * versioned one. */
void *openKrbLib(const char *dir, const char *name, int version) {
    std::string why;
    std::string plain = std::string(dir) + "/" + name + ".so";
    void *h = openTrusted(plain, &why);
    if (h != nullptr) return h;
    KRB_DEBUG("%s: unable to load %s.%s from <%s>, trying %s.%s.%d", "krb5Init_real", name, "so", dir, name,
              "so", version);
    std::string versioned = plain + "." + std::to_string(version);
    h = openTrusted(versioned, &why);
    if (h == nullptr)
        KRB_DEBUG("%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", versioned.c_str(),
                  why.empty() ? "no message" : why.c_str());
    return h;
}

bool lookUpEntries() {
    void *lib = tavKrb5Handle.libkrb5;
#define TAV_KRB5_NEED(name)                                                                                  \
    tavKrb5Handle.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                             \
    if (tavKrb5Handle.name == nullptr) {                                                                     \
        KRB_DEBUG("%s: loading function : %s error!", "krb5Init_real", #name);                               \
        return false;                                                                                        \
    }
    TAV_KRB5_REQUIRED(TAV_KRB5_NEED)
#undef TAV_KRB5_NEED
    newCredAPI = 1;
#define TAV_KRB5_WANT(name)                                                                                  \
    tavKrb5Handle.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                             \
    if (tavKrb5Handle.name == nullptr) {                                                                     \
        KRB_DEBUG("%s: loading function : %s error!", "krb5Init_real", #name);                               \
        newCredAPI = 0;                                                                                      \
    }
    TAV_KRB5_OPTIONAL(TAV_KRB5_WANT)
#undef TAV_KRB5_WANT
    return true;
}

int krb5Init_real(const char *dir, int options) {
    closeAll();
    if (options & KRB5_INIT_ARCHIVE_MEMBER) {
        std::string why;
        std::string member = std::string(dir) + "/libkrb5.a(libkrb5.a.so)";
        tavKrb5Handle.libkrb5 = openTrusted(member, &why);
        if (tavKrb5Handle.libkrb5 == nullptr) {
            KRB_DEBUG("%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", member.c_str(),
                      why.empty() ? "no message" : why.c_str());
            return -1;
        }
    } else {
        /* Dependencies first, so that the Kerberos library binds to these. */
        tavKrb5Handle.libkrb5support = openKrbLib(dir, "libkrb5support", 0);
        tavKrb5Handle.libk5crypto = openKrbLib(dir, "libk5crypto", 3);
        tavKrb5Handle.libcom_err = openKrbLib(dir, "libcom_err", 2);
        tavKrb5Handle.libkrb5 = openKrbLib(dir, "libkrb5", 3);
        if (!tavKrb5Handle.libkrb5support || !tavKrb5Handle.libk5crypto || !tavKrb5Handle.libcom_err ||
            !tavKrb5Handle.libkrb5) {
            closeAll();
            return -1;
        }
    }
    if (!lookUpEntries()) {
        closeAll();
        newCredAPI = 0;
        return -1;
    }
    tavKrb5Handle.loaded = 1;
    return 0;
}

/* What one call of the Kerberos library holds, released on every path. */
struct KrbCall {
    krb5_context ctx = nullptr;
    krb5_ccache cache = nullptr;
    krb5_principal user = nullptr;
    krb5_principal tgs = nullptr;
    krb5_creds tgt;
    bool haveTgt = false;
    KrbCall() { memset(&tgt, 0, sizeof tgt); }
    ~KrbCall() {
        if (ctx == nullptr) return;
        if (haveTgt) tavKrb5Handle.krb5_free_cred_contents(ctx, &tgt);
        if (tgs != nullptr) tavKrb5Handle.krb5_free_principal(ctx, tgs);
        if (user != nullptr) tavKrb5Handle.krb5_free_principal(ctx, user);
        if (cache != nullptr) tavKrb5Handle.krb5_cc_close(ctx, cache);
        tavKrb5Handle.krb5_free_context(ctx);
    }
    KrbCall(const KrbCall &) = delete;
    KrbCall &operator=(const KrbCall &) = delete;

    /* krbtgt/<realm>@<realm> of the user's realm. */
    krb5_error_code buildTgs() {
        const krb5_data *realm = krb5_princ_realm(ctx, user);
        return tavKrb5Handle.krb5_build_principal_ext(ctx, &tgs, realm->length, realm->data,
                                                      KRB5_TGS_NAME_SIZE, KRB5_TGS_NAME, realm->length,
                                                      realm->data, 0);
    }
    krb5_error_code retrieveTgt() {
        krb5_creds match;
        memset(&match, 0, sizeof match);
        match.client = user;
        match.server = tgs;
        krb5_error_code rc = tavKrb5Handle.krb5_cc_retrieve_cred(ctx, cache, 0, &match, &tgt);
        haveTgt = rc == 0;
        return rc;
    }
};

/* A context, the default cache and its principal; the failing step is
 * logged under the caller's name with the caller's end of sentence. */
bool openDefaultCache(KrbCall &k, const char *fn, char end) {
    if (tavKrb5Handle.krb5_init_context(&k.ctx) != 0) {
        k.ctx = nullptr;
        KRB_DEBUG("%s: initialize krb5 context error%c", fn, end);
        return false;
    }
    if (tavKrb5Handle.krb5_cc_default(k.ctx, &k.cache) != 0) {
        k.cache = nullptr;
        KRB_DEBUG("%s: resolving default krb5 cache error%c", fn, end);
        return false;
    }
    if (tavKrb5Handle.krb5_cc_get_principal(k.ctx, k.cache, &k.user) != 0) {
        k.user = nullptr;
        KRB_DEBUG("%s: retrieving user principal from krb5 cache error%c", fn, end);
        return false;
    }
    return true;
}

/* A private directory for the temporary cache, so that no other user can
 * guess, pre-create or read the file that briefly holds the ticket. */
std::string privateCacheDir() {
    const char *base = getenv("TMPDIR");
    struct stat st;
    if (base == nullptr || *base == '\0' || stat(base, &st) != 0 || !S_ISDIR(st.st_mode)) base = "/tmp";
    std::string tmpl = std::string(base) + "/krb5cXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return std::string();
    return std::string(buf.data());
}

/* Reads the whole file; false when it cannot be opened or comes short. */
bool readWhole(const std::string &path, std::vector<char> *out) {
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return false;
    bool ok = fseek(fp, 0, SEEK_END) == 0;
    long size = ok ? ftell(fp) : -1;
    ok = ok && size > 0 && fseek(fp, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize((size_t)size);
        ok = fread(out->data(), 1, (size_t)size, fp) == (size_t)size;
    }
    fclose(fp);
    return ok;
}

void apiError(const char *fn, const char *call, krb5_error_code rc, const char *ccname,
              const char *extra = "") {
    tq_syslog(LOG_ERR, "%s: API call %s failed and returned error code %d for file %s.%s", fn, call, (int)rc,
              ccname, extra);
}

/* The ticket-granting ticket of a named cache, for the renewal helpers;
 * the failing entry point is logged with fmt. */
bool namedCacheTgt(KrbCall &k, const char *fn, const char *ccname, bool renewLog) {
    krb5_error_code rc;
    const char *call = nullptr;
    if ((rc = tavKrb5Handle.krb5_init_context(&k.ctx)) != 0) {
        k.ctx = nullptr;
        call = "krb5_init_context";
    } else if ((rc = tavKrb5Handle.krb5_cc_resolve(k.ctx, ccname, &k.cache)) != 0) {
        k.cache = nullptr;
        call = "krb5_cc_resolve";
    } else if ((rc = tavKrb5Handle.krb5_cc_get_principal(k.ctx, k.cache, &k.user)) != 0) {
        k.user = nullptr;
        call = "krb5_cc_get_principal";
    } else if ((rc = k.buildTgs()) != 0) {
        k.tgs = nullptr;
        call = "krb5_build_principal_ext";
    } else if ((rc = k.retrieveTgt()) != 0) {
        call = "krb5_cc_retrieve_cred";
    }
    if (call == nullptr) return true;
    if (renewLog)
        apiError(fn, call, rc, ccname);
    else
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, call);
    return false;
}

const char *errorText(krb5_context ctx, krb5_error_code rc, std::string *keep) {
    if (tavKrb5Handle.krb5_get_error_message != nullptr) {
        const char *m = tavKrb5Handle.krb5_get_error_message(ctx, rc);
        *keep = m != nullptr ? m : "";
        if (m != nullptr && tavKrb5Handle.krb5_free_error_message != nullptr)
            tavKrb5Handle.krb5_free_error_message(ctx, m);
    } else {
        *keep = std::to_string((long)rc);
    }
    return keep->c_str();
}

bool samePrincipalText(krb5_context ctx, krb5_const_principal a, krb5_const_principal b) {
    char *ta = nullptr, *tb = nullptr;
    bool same = tavKrb5Handle.krb5_unparse_name(ctx, a, &ta) == 0 &&
                tavKrb5Handle.krb5_unparse_name(ctx, b, &tb) == 0 && strcmp(ta, tb) == 0;
    if (ta != nullptr) tavKrb5Handle.krb5_free_unparsed_name(ctx, ta);
    if (tb != nullptr) tavKrb5Handle.krb5_free_unparsed_name(ctx, tb);
    return same;
}

} // namespace

int krb5Loaded(void) {
    return tavKrb5Handle.loaded && tavKrb5Handle.libkrb5 != nullptr;
}

int krb5Init(const char *dirList, int options) {
    if (krb5Loaded()) return 1;
    std::vector<std::string> dirs = splitWords(dirList, " ;:,");
    for (const char *d : kDefaultDirs)
        dirs.emplace_back(d);
    for (const std::string &d : dirs) {
        if (krb5Init_real(d.c_str(), options) == 0) {
            KRB_DEBUG("%s: successfully loaded krb5 symbols from %s", "krb5Init", d.c_str());
            return 0;
        }
    }
    return -1;
}

int krb5_unload(void) {
    closeAll();
    return 0;
}

int krb5_getforwardable_ticket(struct lenData *out) {
    static const char fn[] = "krb5_getforwardable_ticket";
    if (out == nullptr || !krb5Loaded()) return -1;
    KrbCall k;
    if (!openDefaultCache(k, fn, '!')) return -1;
    if (k.buildTgs() != 0) {
        k.tgs = nullptr;
        KRB_DEBUG("%s: building principal for TGS error!", fn);
        return -1;
    }
    if (k.retrieveTgt() != 0) {
        KRB_DEBUG("%s: retrieving TGT from local ccache error!", fn);
        return -1;
    }

    std::string dir = privateCacheDir();
    if (dir.empty()) {
        KRB_DEBUG("%s: %s() failed, %s.", fn, "mkdtemp", strerror(errno));
        return -1;
    }
    std::string file = dir + "/ccache";
    std::string name = "FILE:" + file;
    krb5_ccache tmp = nullptr;
    bool ok = tavKrb5Handle.krb5_cc_resolve(k.ctx, name.c_str(), &tmp) == 0;
    ok = ok && tavKrb5Handle.krb5_cc_initialize(k.ctx, tmp, k.user) == 0;
    ok = ok && tavKrb5Handle.krb5_cc_store_cred(k.ctx, tmp, &k.tgt) == 0;
    if (tmp != nullptr) tavKrb5Handle.krb5_cc_close(k.ctx, tmp);
    std::vector<char> image;
    if (ok && !readWhole(file, &image)) {
        KRB_DEBUG("%s:reading temp file error!", fn);
        ok = false;
    }
    unlink(file.c_str());
    rmdir(dir.c_str());
    if (!ok) return -1;
    char *data = static_cast<char *>(malloc(image.size()));
    if (data == nullptr) return -1;
    memcpy(data, image.data(), image.size());
    out->len = (int)image.size();
    out->data = data;
    return 0;
}

int krb5_get_user_from_ticket(char *buf, int cutRealm, int size) {
    static const char fn[] = "krb5_get_user_from_ticket";
    if (buf == nullptr || size < 1 || !krb5Loaded()) return -1;
    KrbCall k;
    if (!openDefaultCache(k, fn, '.')) return -1;
    char *text = nullptr;
    if (tavKrb5Handle.krb5_unparse_name == nullptr ||
        tavKrb5Handle.krb5_unparse_name(k.ctx, k.user, &text) != 0) {
        KRB_DEBUG("%s: get user name from krb5 cache error.", fn);
        return -1;
    }
    std::string name(text);
    if (tavKrb5Handle.krb5_free_unparsed_name != nullptr)
        tavKrb5Handle.krb5_free_unparsed_name(k.ctx, text);
    else
        free(text);
    if (cutRealm) {
        size_t at = name.find('@');
        if (at != std::string::npos) name.resize(at);
    }
    snprintf(buf, (size_t)size, "%s", name.c_str());
    return 0;
}

int krb5_trytoNewTicket(const char *ccname, int interval) {
    static const char fn[] = "krb5_trytoNewTicket";
    if (ccname == nullptr || interval < 0 || !krb5Loaded()) return -1;
    KrbCall k;
    if (!namedCacheTgt(k, fn, ccname, true)) return -1;
    krb5_timestamp now = 0;
    krb5_error_code rc = tavKrb5Handle.krb5_timeofday(k.ctx, &now);
    if (rc != 0) {
        apiError(fn, "krb5_timeofday", rc, ccname);
        return -1;
    }
    const krb5_ticket_times &t = k.tgt.times;
    KRB_DEBUG(
        "%s: ticket timestamp - issued: %d, start: %d, end: %d, renew-till: %d, update interval: %d, now: "
        "%d, time diff: %d",
        fn, (int)t.authtime, (int)t.starttime, (int)t.endtime, (int)t.renew_till, interval, (int)now,
        (int)(t.endtime - now));
    if (t.endtime < now) {
        apiError(fn, "krb5_cc_retrieve_cred", 0, ccname, ": ticket already expired");
        return -2;
    }
    if ((long)now + interval < (long)t.endtime) {
        KRB_DEBUG("%s: TGT will not expired during next renew interval, so don't need renew", fn);
        return 0;
    }
    krb5_creds in;
    memset(&in, 0, sizeof in);
    in.client = k.user;
    in.server = k.tgs;
    krb5_creds *renewed = nullptr;
    rc = tavKrb5Handle.krb5_get_credentials_renew(k.ctx, 0, k.cache, &in, &renewed);
    if (rc == 0) {
        if (renewed != nullptr) tavKrb5Handle.krb5_free_creds(k.ctx, renewed);
        KRB_DEBUG("%s: TGT %s renewed successfully", fn, ccname);
        return 1;
    }
    if (!newCredAPI) {
        apiError(fn, "krb5_get_credentials_renew", rc, ccname);
        return -1;
    }
    std::string why;
    KRB_DEBUG("%s: krb5_get_credentials_renew failed with <%s> and krb5_get_renewed_creds will be used", fn,
              errorText(k.ctx, rc, &why));
    krb5_creds fresh;
    memset(&fresh, 0, sizeof fresh);
    rc = tavKrb5Handle.krb5_get_renewed_creds(k.ctx, &fresh, k.user, k.cache, nullptr);
    if (rc != 0) {
        tq_syslog(LOG_ERR, "%s: krb5_get_renewed_creds failed with <%s>", fn, errorText(k.ctx, rc, &why));
        return -1;
    }
    int result = 1;
    if (tavKrb5Handle.krb5_cc_initialize(k.ctx, k.cache, k.user) != 0) {
        tq_syslog(LOG_ERR, "%s: Fail to re-initialize cache file %s after ticket has been renwed", fn,
                  ccname);
        result = -1;
    } else if (tavKrb5Handle.krb5_cc_store_cred(k.ctx, k.cache, &fresh) != 0) {
        tq_syslog(LOG_ERR, "%s: Fail to store the renewed ticket in cache file %s", fn, ccname);
        result = -1;
    } else {
        KRB_DEBUG(
            "%s: ticket has been successfully renewed. Ticket timestamp - issued: %d, start: %d, end: %d, "
            "renew-till: %d",
            fn, (int)fresh.times.authtime, (int)fresh.times.starttime, (int)fresh.times.endtime,
            (int)fresh.times.renew_till);
    }
    tavKrb5Handle.krb5_free_cred_contents(k.ctx, &fresh);
    return result;
}

time_t krb5_getTGTtime(const char *ccname) {
    if (ccname == nullptr || !krb5Loaded()) return -1;
    KrbCall k;
    if (!namedCacheTgt(k, "krb5_getTGTtime", ccname, false)) return -1;
    return (time_t)k.tgt.times.endtime;
}

int tav_retrieve_last_matched_cred_from_cache(struct _krb5_context *ctx, struct _krb5_ccache *cache,
                                              struct _krb5_creds *match, struct _krb5_creds *out,
                                              int32_t flags) {
    static const char fn[] = "tav_retrieve_last_matched_cred_from_cache";
    if (match == nullptr || out == nullptr) {
        KRB_DEBUG("%s: Invalid parameter", fn);
        return -1;
    }
    if (!krb5Loaded()) return -1;
    if (!newCredAPI) return tavKrb5Handle.krb5_cc_retrieve_cred(ctx, cache, flags, match, out);
    krb5_cc_cursor cursor;
    krb5_error_code rc = tavKrb5Handle.krb5_cc_start_seq_get(ctx, cache, &cursor);
    if (rc != 0) return rc;
    int found = 0;
    krb5_creds cred;
    while (tavKrb5Handle.krb5_cc_next_cred(ctx, cache, &cursor, &cred) == 0) {
        if (samePrincipalText(ctx, cred.client, match->client) &&
            samePrincipalText(ctx, cred.server, match->server)) {
            if (found) tavKrb5Handle.krb5_free_cred_contents(ctx, out);
            *out = cred;
            found++;
        } else {
            tavKrb5Handle.krb5_free_cred_contents(ctx, &cred);
        }
    }
    tavKrb5Handle.krb5_cc_end_seq_get(ctx, cache, &cursor);
    KRB_DEBUG("%s: got %d credential(s)", fn, found);
    return found ? 0 : -1;
}

int createPAG_real(const char *dir) {
    if (dir == nullptr) return -1;
    std::string why;
    void *h = openTrusted(std::string(dir) + "/libkopenafs.so", &why);
    if (h == nullptr) h = openTrusted(std::string(dir) + "/libkopenafs.so.1", &why);
    if (h == nullptr) return -1;
    auto setpag = reinterpret_cast<int (*)(void)>(dlsym(h, "k_setpag"));
    if (setpag == nullptr) {
        dlclose(h);
        return -2;
    }
    if (setpag() != 0) {
        tq_syslog(LOG_WARNING, "%s: %s() failed.", "createPAG_real", "k_setpag");
        dlclose(h);
        return -3;
    }
    dlclose(h);
    return 0;
}

int createPAG(void) {
    int rc = -1;
    for (const char *d : kPagDirs)
        if ((rc = createPAG_real(d)) == 0) break;
    return rc;
}

int createPAG_2(const char *dirList) {
    int rc = -1;
    if (dirList != nullptr) {
        for (const std::string &d : splitWords(dirList, " ,;\t"))
            if ((rc = createPAG_real(d.c_str())) == 0) return 0;
        tq_syslog(
            LOG_WARNING,
            "%s:Can't load symbol: k_setpag from either libkopenafs.so or libkopenafs.so.1 in configured "
            "locations: <%s>, will search in default locations",
            "createPAG_2", dirList);
    }
    for (const char *d : kPagDirs)
        if ((rc = createPAG_real(d)) == 0) return 0;
    tq_syslog(
        LOG_WARNING,
        "%s:Can't load symbol: k_setpag from either libkopenafs.so or libkopenafs.so.1 in defalut "
        "locations: </lib /lib64 /usr/lib /usr/lib64 /usr/local/lib /usr/local/lib64>, AFS support will "
        "not work",
        "createPAG_2");
    return rc;
}
