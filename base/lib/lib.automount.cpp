/* Automounter-aware wrappers of the file system calls. */
#include "base/lib/lib.automount.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.hooks.h"
#include "kernel/modules/util/lib.table.h"

const char *tqAmNetDir_ = "/net";
// Holds the path of the latest attempt made through choose. The next attempt overwrites it, so it
// must be read before another wrapper is called; myrename_ does not set it.
char chosenPath[AM_PATH_LEN];

namespace {

const char kTmpMnt[] = "/tmp_mnt";

bool hasOption(const char *word) {
    // The word is found anywhere in the value, so options need no particular separator or order.
    const char *v = genParams_[TAV_AM_OPTIONS].paramValue;
    return v != nullptr && strstr(v, word) != nullptr;
}

bool startsWith(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

/* Under the automounter's tree or the legacy prefix already. */
bool alreadyMounted(const std::string &p) {
    return startsWith(p, std::string(tqAmNetDir_) + "/") || startsWith(p, std::string(kTmpMnt) + "/");
}

/* Copies the path of an attempt into chosenPath; false (errno set) when
 * it does not fit. */
bool choose(const std::string &p) {
    if (p.size() >= sizeof chosenPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(chosenPath, p.c_str(), p.size() + 1);
    return true;
}

/* The common pattern of the wrappers: call(path) returns the result, and
 * good(result) tells success. */
template <typename R, typename Call, typename Good>
R automounted(const char *path, struct addrinfo *host, R fail, Call call, Good good) {
    if (path == nullptr) {
        errno = EFAULT;
        return fail;
    }
    std::string p = path;
    auto attempt = [&](const std::string &q) { return choose(q) ? call(chosenPath) : fail; };
    // Without a host, for a relative path or under AMNEVER there is just this one attempt.
    if (host == nullptr || p[0] != '/' || hasOption("AMNEVER")) return attempt(p);
    // For /data/x on host h1 the order is /data/x, /net/h1/data/x, /data/x again. AMFIRST drops
    // the first of these, so the mounted path is preferred.
    if (!hasOption("AMFIRST")) {
        R r = attempt(p);
        if (good(r)) return r;
    }
    if (!alreadyMounted(p)) {
        if (const char *pre = mountNet_(host)) {
            R r = attempt(std::string(pre) + p);
            if (good(r)) return r;
        }
    }
    // Ending with the plain path gives the caller its result and errno rather than those of the
    // prefixed path.
    return attempt(p);
}

bool okInt(int r) {
    return r >= 0;
}

/* The directory the process is in, or empty. */
std::string cwd() {
    char buf[AM_PATH_LEN];
    return getcwd(buf, sizeof buf) != nullptr ? buf : std::string();
}

/* ---- NIS map of automount points ---- */

/* The NIS client is loaded at run time: hosts without it simply have no
 * automount points to try. */
struct ypCallback {
    int (*foreach)(int, char *, int, char *, int, char *);
    char *data;
};

hTab mountPoints;
bool mountPointsRead = false;
bool mountPointsOk = false;

bool readMountPoints() {
    if (mountPointsRead) return mountPointsOk;
    // Set before the work starts, so a failed read is not repeated and the table is set up only
    // once.
    mountPointsRead = true;
    h_initTab_(&mountPoints, 64);
    void *lib = dlopen("libnsl.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) lib = dlopen("libnsl.so.1", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return false;
    auto domainFn = (int (*)(char **))dlsym(lib, "yp_get_default_domain");
    auto allFn = (int (*)(const char *, const char *, const ypCallback *))dlsym(lib, "yp_all");
    char *domain = nullptr;
    if (domainFn == nullptr || allFn == nullptr || domainFn(&domain) != 0 || domain == nullptr) return false;
    // The client calls putin_ for the records of the map, and data carries the table to fill.
    ypCallback cb = {putin_, (char *)&mountPoints};
    mountPointsOk = allFn(domain, "auto.master", &cb) == 0;
    return mountPointsOk;
}

/* The path from its n-th component on ("/b/c" is /a/b/c from the second);
 * empty when it has no such component. */
std::string fromComponent(const std::string &p, int n) {
    size_t pos = 0;
    for (int i = 1; i < n; i++) {
        pos = p.find('/', pos + 1);
        if (pos == std::string::npos) return std::string();
    }
    // A trailing slash is not a component: "/a/" from the second gives the empty string.
    return pos + 1 < p.size() ? p.substr(pos) : std::string();
}

/* The first n components of a path ("/a/b" for n 2 of /a/b/c). */
std::string firstComponents(const std::string &p, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; i++) {
        pos = p.find('/', pos + 1);
        // A path with n components or fewer comes back whole: "/a" stays "/a" for n 2.
        if (pos == std::string::npos) return p;
    }
    return p.substr(0, pos);
}

bool tryDir(const std::string &p) {
    return choose(p) && chdir(chosenPath) == 0;
}

} // namespace

// Returns the directory under which the host's file systems appear, in a static buffer that the
// next successful call overwrites. It changes the working directory of the whole process for a
// moment, which other threads would notice.
char *mountNet_(struct addrinfo *host) {
    static char prefix[AM_PATH_LEN];
    if (host == nullptr || host->ai_canonname == nullptr) return nullptr;
    std::string saved = cwd();
    // Without a known directory to return to, nothing is tried.
    if (saved.empty()) return nullptr;
    std::string full(host->ai_canonname, strnlen(host->ai_canonname, AM_HOSTNAME_LEN));
    std::vector<std::string> names;
    size_t dot = full.find('.');
    // The short name comes first: h1.dom is looked for as /net/h1, then as /net/h1.dom.
    if (dot != std::string::npos) names.push_back(full.substr(0, dot));
    names.push_back(full);
    for (const std::string &n : names) {
        std::string dir = std::string(tqAmNetDir_) + "/" + n;
        if (dir.size() >= sizeof prefix || chdir(dir.c_str()) != 0) continue;
        /* Entering the directory made the automounter mount it. */
        if (chdir(saved.c_str()) != 0) return nullptr;
        memcpy(prefix, dir.c_str(), dir.size() + 1);
        return prefix;
    }
    return nullptr;
}

int myopen_(char *path, int flags, int mode, struct addrinfo *host) {
    return automounted(
        path, host, -1, [&](const char *p) { return open(p, flags, mode); }, okInt);
}

FILE *myfopen_(char *path, char *type, struct addrinfo *host) {
    return automounted<FILE *>(
        path, host, nullptr, [&](const char *p) { return fopen(p, type); },
        [](FILE *f) { return f != nullptr; });
}

int mystat_(char *path, struct stat *buf, struct addrinfo *host) {
    return automounted(
        path, host, -1, [&](const char *p) { return stat(p, buf); }, okInt);
}

int mychmod_(char *path, mode_t mode, struct addrinfo *host) {
    return automounted(
        path, host, -1, [&](const char *p) { return chmod(p, mode); }, okInt);
}

int mymkdir_(char *path, mode_t mode, struct addrinfo *host) {
    return automounted(
        path, host, -1, [&](const char *p) { return mkdir(p, mode); }, okInt);
}

int myunlink_(char *path, struct addrinfo *host, int doMount) {
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    std::string p = path;
    auto plain = [&] { return choose(p) ? unlink(chosenPath) : -1; };
    if (host == nullptr || p[0] != '/' || hasOption("AMNEVER")) return plain();
    if (!hasOption("AMFIRST") && plain() == 0) return 1;
    if (!doMount) return plain();
    if (alreadyMounted(p)) return plain();
    const char *pre = mountNet_(host);
    if (pre == nullptr) {
        plain();
        return 1;
    }
    if (choose(std::string(pre) + p) && unlink(chosenPath) == 0) return 0;
    return plain();
}

int myrename_(char *from, char *to, struct addrinfo *host) {
    if (from == nullptr || to == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (host == nullptr || hasOption("AMNEVER")) return rename(from, to);
    if (!hasOption("AMFIRST") && rename(from, to) == 0) return 0;
    std::string f = from, t = to, net = tqAmNetDir_;
    // Names already in a mounted tree must not get a second prefix.
    if ((startsWith(f, net + "/") && startsWith(t, net)) ||
        (startsWith(f, std::string(kTmpMnt) + "/") && startsWith(t, std::string(kTmpMnt) + "/")))
        return rename(from, to);
    if (const char *pre = mountNet_(host)) {
        // Both absolute names get the same prefix, since a rename cannot cross from one mounted
        // file system to another. Relative names stay as they are.
        std::string pf = f[0] == '/' ? pre + f : f;
        std::string pt = t[0] == '/' ? pre + t : t;
        if (rename(pf.c_str(), pt.c_str()) == 0) return 0;
    }
    return rename(from, to);
}

int myexecv_(char *path, char **argv, struct addrinfo *host) {
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    std::string p = path;
    // Unlike the other wrappers, this one looks for a mounted path only under AMFIRST.
    if (host != nullptr && p[0] == '/' && hasOption("AMFIRST") && !hasOption("AMNEVER") &&
        !alreadyMounted(p)) {
        if (const char *pre = mountNet_(host)) {
            std::string full = pre + p;
            // execv returns only when it fails, so going on from here means trying the plain path.
            if (choose(full)) tavExecX(chosenPath, argv, (tqExecFn_t)execv);
        }
    }
    if (!choose(p)) return -1;
    return tavExecX(chosenPath, argv, (tqExecFn_t)execv);
}

int putin_(int status, char *key, int keylen, char *, int, char *data) {
    /* 1 is the NIS client's "a record follows". */
    if (status != 1) return 1;
    if (key == nullptr || keylen <= 0 || data == nullptr) return 0;
    // The length is given separately, so the key is not taken to be zero-terminated.
    std::string k(key, (size_t)keylen);
    // In the automounter's master map this key stands for direct maps and names no directory.
    if (k == "/-") return 0;
    int isNew = 0;
    h_addEnt_((hTab *)data, k.c_str(), &isNew);
    return 0;
}

// Tries ever looser readings of the path until one can be entered: as given, under the host's
// mount, without /tmp_mnt, relative to parts of PWD, and below the NIS mount points. Success may
// thus lead to a directory other than the literal path; chosenPath tells which.
int mychdir_(char *path, struct addrinfo *host) {
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    std::string p = path;
    if (p.empty() || p[0] != '/' || hasOption("AMNEVER")) return choose(p) ? chdir(chosenPath) : -1;
    if (host != nullptr) {
        if (!hasOption("AMFIRST") && tryDir(p)) return 0;
        if (!alreadyMounted(p)) {
            if (const char *pre = mountNet_(host))
                if (tryDir(pre + p)) return 0;
        }
    }
    bool tmpMnt = startsWith(p, kTmpMnt);
    // /tmp_mnt/a/b becomes /a/b; the 1 taken off is the terminating zero that sizeof counts.
    std::string bare = tmpMnt ? p.substr(sizeof kTmpMnt - 1) : p;
    if (tryDir(bare)) return 0;
    // Guessing helps only when the path was not found. A refusal such as EACCES ends the search
    // with its errno intact.
    if (errno != ENOENT && errno != ENOTDIR) return -1;

    /* Entering the home directory may mount the file system the path is
     * on. */
    std::string saved = cwd();
    if (const char *home = getenv("HOME")) {
        if (chdir(home) == 0 && !saved.empty() && chdir(saved.c_str()) != 0) return -1;
    }
    size_t exp = p.find("/exp/tav");
    // /x/exp/tav/lib is tried as /exp/tav/lib.
    if (exp != std::string::npos && tryDir(p.substr(exp))) return 0;
    if (!tmpMnt) {
        if (tryDir(p)) return 0;
        const char *pwd = getenv("PWD");
        if (pwd != nullptr && pwd[0] == '/' && strcmp(pwd, "/") != 0) {
            std::string w = pwd;
            // With PWD /a/b/c and path /x/y/z the parts are p1 /a, p2 /a/b, s1 /y/z and s2 /z, so
            // the loop tries /a/x/y/z, /a/y/z, /a/b/z and /a/b/y/z in that order.
            std::string p1 = firstComponents(w, 1), p2 = firstComponents(w, 2);
            std::string s1 = fromComponent(p, 2), s2 = fromComponent(p, 3);
            if (s2.empty()) s2 = s1;
            for (const std::string &c : {p1 + p, p1 + s1, p2 + s2, p2 + s1})
                if (tryDir(c)) return 0;
        }
    }
    std::string rest = fromComponent(bare, 2);
    // A path of one component leaves nothing to append to a mount point.
    if (rest.empty()) return -1;
    // The map is read only after the cheaper guesses have failed, and at most once in the process.
    if (!readMountPoints()) return -1;
    auto eachMount = [&](const std::string &tail) {
        sTab cursor;
        for (hEnt *e = h_firstEnt_(&mountPoints, &cursor); e != nullptr; e = h_nextEnt_(&cursor))
            if (tryDir(std::string(e->keyname) + tail)) return true;
        return false;
    };
    // For /x/y/z and a mount point /m this tries /m/y/z; the shorter form below tries /m/z and
    // finally /z alone.
    if (eachMount(rest)) return 0;
    std::string shorter = fromComponent(rest, 2);
    if (shorter.empty()) return -1;
    if (eachMount(shorter) || tryDir(shorter)) return 0;
    if (!tmpMnt) return -1;
    /* /tmp_mnt/a/b/c/...: without b, then without b and c. */
    std::string head = firstComponents(p, 2);
    // For /tmp_mnt/a/b/c/d the head is /tmp_mnt/a and the tails are /c/d and /d. The count starts
    // at tmp_mnt, which makes c the fourth component.
    std::string tail1 = fromComponent(p, 4), tail2 = fromComponent(p, 5);
    if (!tail1.empty() && tryDir(head + tail1)) return 0;
    if (!tail2.empty() && tryDir(head + tail2)) return 0;
    // The path as given goes last, so the errno left on failure belongs to what the caller asked
    // for.
    return tryDir(p) ? 0 : -1;
}
