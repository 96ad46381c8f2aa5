/* Temporary stand-ins; see standin.spooldeps.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.spooldeps.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSpStandin {

namespace {

/* No connection to the remote execution server. */
const int E_CONNECT = 70;

/* The directory part of a path (up to its last "/" or "\"), empty when it
 * has none or only at the first character. */
std::string dirPart(const std::string &path) {
    // '/a/b/c' gives '/a/b', while '/c' and 'c' both give an empty string.
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos || cut == 0 ? std::string() : path.substr(0, cut);
}

// Tests by opening, so a directory the process may not read counts as missing.
bool opensAsDir(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d == nullptr) return false;
    closedir(d);
    return true;
}

} // namespace

// Takes the path of a file and makes up to two missing levels above it. For '/s/u/j/f' it creates
// '/s/u' with mode 0777 and then '/s/u/j' with 0755; '/s' must already exist. A path without a
// directory part needs nothing and gives 0.
int createSpoolSubDir(const char *path) {
    if (path == nullptr) return -1;
    std::string dir = dirPart(path);
    if (dir.empty() || dir.size() >= 4096) return dir.empty() ? 0 : -1;
    // With the mask at 0 mkdir applies the modes exactly as given. The mask belongs to the whole
    // process, so the code below reaches the restore without returning early.
    mode_t saved = umask(0);
    int rc = 0;
    if (!opensAsDir(dir)) {
        std::string parent = dirPart(dir);
        if (!parent.empty() && !opensAsDir(parent) && mkdir(parent.c_str(), 0777) != 0) rc = -1;
        if (rc == 0 && mkdir(dir.c_str(), 0755) != 0) rc = -1;
    }
    umask(saved);
    return rc;
}

int rmDirAndFiles(const char *path) {
    if (path == nullptr) return -1;
    struct stat st;
    // A symbolic link is itself removed and its target left alone. This has to come before chmod
    // and opendir, which would both follow the link.
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) return unlink(path);
    chmod(path, 0777);
    DIR *d = opendir(path);
    if (d == nullptr) return -1;
    while (struct dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string entry = std::string(path) + "/" + e->d_name;
        // rmdir fails on a plain file, which unlink then removes. Only one level is emptied: a
        // subdirectory with contents stays, and the final rmdir reports the failure.
        if (rmdir(entry.c_str()) != 0) unlink(entry.c_str());
    }
    closedir(d);
    return rmdir(path);
}

// Overwrites the record without freeing, so one that already holds strings must go through
// destroyXfer first.
int createXfer(struct xFer *xf) {
    if (xf == nullptr) return -1;
    memset(xf, 0, sizeof *xf);
    xf->nFiles = 1;
    return 0;
}

// The strings must come from malloc or strdup. Zeroing the record afterwards makes a second call
// harmless.
int destroyXfer(struct xFer *xf) {
    if (xf == nullptr) return -1;
    for (char *s : {xf->srcArg, xf->dstArg, xf->srcUser, xf->dstUser, xf->srcHost, xf->dstHost, xf->srcPath,
                    xf->dstPath})
        free(s);
    memset(xf, 0, sizeof *xf);
    return 0;
}

int parseXferArg(const char *arg, char **user, char **host, char **path) {
    if (arg == nullptr || arg[0] == '\0' || user == nullptr || host == nullptr || path == nullptr) return -1;
    char me[512];
    if (getTAVUser_(me, sizeof me) != 0) return -1;
    std::string a = arg, u = me, h, p;
    // The search starts at 1, so a leading colon does not end a host name. 'u@h:/p' gives u, h and
    // /p; 'h:/p' takes the current user; '/p' also takes the local host. In 'u@:/p' the colon
    // follows the '@', so the whole text is a local path.
    size_t colon = a.find(':', 1);
    if (colon != std::string::npos && a[colon - 1] != '@') {
        std::string left = a.substr(0, colon);
        p = a.substr(colon + 1);
        if (p.empty()) return -1;
        size_t at = left.find('@');
        if (at != std::string::npos) {
            if (at > 0) u = left.substr(0, at);
            h = left.substr(at + 1);
        } else {
            h = left;
        }
        char official[256];
        if (ns_getHostNameByName_(h.c_str(), official, sizeof official) != nullptr) h = official;
    } else {
        const char *local = tq_getmyhostname2();
        if (local == nullptr) return -1;
        h = local;
        p = a;
    }
    *user = strdup(u.c_str());
    *host = strdup(h.c_str());
    *path = strdup(p.c_str());
    return *user && *host && *path ? 0 : -1;
}

int copyFile(struct xFer *, char *, int) {
    tqerrno = E_CONNECT;
    return -1;
}

int doXferRcp(struct xFer *, int) {
    tqerrno = E_CONNECT;
    return -1;
}

int tq_rstat(const char *, const char *, struct stat *) {
    tqerrno = E_CONNECT;
    return -1;
}

int tq_runlink(const char *, const char *) {
    tqerrno = E_CONNECT;
    return -1;
}

void tq_donerex(void) {}

} // namespace tvqSpStandin
