/* The part of a submission that runs as the submitting user: the
 * submission directory, the xsend programs and the account map.  When the
 * process runs with another effective user (set-user-ID), a child drops
 * to the real user, does the work and sends the results back over a
 * socket pair: a status block, then each result as a length and its
 * bytes.  The parent trusts no length the child sends: each is checked
 * against the room of its destination before anything is read or
 * allocated, and nothing but plain bytes crosses (no record images). */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.hot.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.submit/tvq.xsendparm.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.childio.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.proto/tvq.xdr.h"

TQ_HOT char subSavedCwd[TVQ_SUB_CWD_LEN] = "";

namespace {

const char kFn[] = "getUserInfo()";
/* Largest xsend output and account map the parent takes from the child. */
constexpr int32_t kMaxXsendOutput = 64 << 20;
constexpr int32_t kMaxAcctMap = 16 << 20;

bool sendBytes(int fd, const char *data, int32_t len) {
    if (!subChildWrite(fd, &len, sizeof len)) return false;
    return len <= 0 || subChildWrite(fd, data, (size_t)len);
}

[[noreturn]] void childReport(int fd) {
    _exit(subChildSendStatus(fd, true) ? 0 : 255);
}

bool runXsendNow(struct submit *sub) {
    return (!packMode || enableXsendall) && needInvokeXsendall(sub, 0);
}

void keepCwd(struct submitReq *req, const char *dir) {
    joinTexts(subSavedCwd, sizeof subSavedCwd, {dir});
    if (req->cwd != dir) joinTexts(req->cwd, TVQ_SUB_CWD_LEN, {dir});
    free(req->subcwd);
    req->subcwd = strdup(req->cwd);
}

[[noreturn]] void child(int fd, struct submitReq *req, struct submit *sub, const char *user) {
    if (setuid(getuid()) != 0) {
        tvqerrno = TVQE_BAD_USER;
        childReport(fd);
    }
    char dir[TVQ_SUB_CWD_LEN];
    if (mygetwd_(dir) == nullptr) {
        tvqerrno = TVQE_SYS_CALL;
        childReport(fd);
    }
    dir[TVQ_SUB_CWD_LEN - 1] = '\0';
    snprintf(req->cwd, TVQ_SUB_CWD_LEN, "%s", dir);
    if (!subChildSendStatus(fd, false) || !sendBytes(fd, req->cwd, (int32_t)strlen(req->cwd) + 1)) _exit(255);
    if (runXsendNow(sub)) {
        free(ed.data);
        ed.data = nullptr;
        ed.len = 0;
        if (runBatchXsend(&ed, sub, 0) < 0) childReport(fd);
        if (!subChildSendStatus(fd, false) || !sendBytes(fd, ed.data, ed.len)) _exit(255);
    }
    int fail = 0;
    char *map = acctMapGet(&fail, user);
    if (fail) childReport(fd);
    bool ok = subChildSendStatus(fd, false) && sendBytes(fd, map, map ? (int32_t)strlen(map) + 1 : 0);
    _exit(ok ? 0 : 255);
}

} // namespace

int readUserInfoReply(int fd, struct submitReq *req, int xsend) {
    bool failed = false;
    int keptErrno = 0;
    auto shortRead = [&](const char *what) {
        tq_syslog(LOG_DEBUG, what, kFn);
        tvqerrno = TVQE_SYS_CALL;
        keptErrno = errno ? errno : EIO;
        failed = true;
    };
    auto status = [&]() -> bool {
        SubChildStatus st;
        if (!subChildReadStatus(fd, &st)) {
            shortRead("%s: read() failed, %m");
            return false;
        }
        if (st.failed) {
            errno = st.sysErrno;
            tqerrno = st.tqErr;
            tvqerrno = st.tvqErr;
            keptErrno = st.sysErrno;
            tq_syslog(LOG_DEBUG, "%s: Child report error, tvqerrno=%d tqerrno=%d errno=%d", kFn, tvqerrno,
                      tqerrno, errno);
            failed = true;
            return false;
        }
        return true;
    };
    /* A length from the child, refused unless 0 <= len <= max. */
    auto length = [&](int32_t max, int32_t *len) -> bool {
        if (!subChildRead(fd, len, sizeof *len)) {
            shortRead("%s: read() failed, %m");
            return false;
        }
        if (*len < 0 || *len > max) {
            errno = EPROTO;
            shortRead("%s: read() failed, %m");
            return false;
        }
        return true;
    };
    do {
        int32_t len = 0;
        if (!status() || !length(TVQ_SUB_CWD_LEN, &len)) break;
        char dir[TVQ_SUB_CWD_LEN];
        if (len > 0 && !subChildRead(fd, dir, (size_t)len)) {
            shortRead("%s: read() failed, %m");
            break;
        }
        dir[len > 0 ? len - 1 : 0] = '\0';
        keepCwd(req, dir);
        if (xsend) {
            if (!status() || !length(kMaxXsendOutput, &len)) break;
            free(ed.data);
            ed.data = nullptr;
            ed.len = 0;
            if (len > 0) {
                ed.data = static_cast<char *>(malloc((size_t)len));
                if (ed.data == nullptr) {
                    tq_syslog(LOG_DEBUG, "%s: malloc() failed, %m", kFn);
                    tvqerrno = TVQE_NO_MEM;
                    keptErrno = ENOMEM;
                    failed = true;
                    break;
                }
                if (!subChildRead(fd, ed.data, (size_t)len)) {
                    free(ed.data);
                    ed.data = nullptr;
                    shortRead("%s: b_read_fix() failed, %m");
                    break;
                }
                ed.len = len;
            }
        }
        if (!status() || !length(kMaxAcctMap, &len)) break;
        /* A length of 0 (the user has no map) keeps the text in place. */
        if (len > 0) {
            char *map = static_cast<char *>(malloc((size_t)len));
            if (map == nullptr) {
                tq_syslog(LOG_DEBUG, "%s: malloc() failed, %m", kFn);
                tvqerrno = TVQE_NO_MEM;
                keptErrno = ENOMEM;
                failed = true;
                break;
            }
            if (!subChildRead(fd, map, (size_t)len)) {
                free(map);
                shortRead("%s: read() failed, %m");
                break;
            }
            map[len - 1] = '\0';
            acctMapReplace(map);
        }
    } while (false);
    if (failed) {
        errno = keptErrno;
        return -1;
    }
    return 0;
}

namespace {

struct PackUser {
    bool known = false;
    uid_t uid = 0;
    std::string name;
    bool haveMap = false; /* the account map, when the user has one */
    std::string map;
    void forget() { known = false; }
    void keep(uid_t u, const char *n, const char *m) {
        try {
            uid = u;
            name = n;
            haveMap = m != nullptr;
            map = m != nullptr ? m : "";
            known = true;
        } catch (...) {
            known = false;
        }
    }
};
/* The pack's caches are made on first use: a single submission neither
 * builds nor touches them. */
PackUser &packUser() {
    static PackUser kept;
    return kept;
}

/* The lines of one pack call run in one directory: it is found once. */
struct PackCwd {
    unsigned run = 0;
    bool known = false;
    char dir[TVQ_SUB_CWD_LEN] = "";
};
PackCwd &packCwd() {
    static PackCwd kept;
    return kept;
}

} // namespace

int getUserInfo(struct submitReq *req, struct submit *sub) {
    if (req == nullptr || sub == nullptr || req->cwd == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    char user[512];
    uid_t ruid = getuid();
    /* The lines of a pack are the same user's jobs: the user's name and
     * account map (each a read of the password database) are looked up for
     * its first job only. */
    if (packMode && packUser().known && packUser().uid == ruid) {
        snprintf(user, sizeof user, "%s", packUser().name.c_str());
    } else {
        if (getTAVUser_(user, sizeof user) < 0) {
            tq_syslog(LOG_DEBUG, "%s: getTAVUser_() failed, tqerrno=%d, errno=%d", kFn, tqerrno, errno);
            return -1;
        }
        if (packMode) packUser().forget();
    }
    if (packMode && !enableXsendall && subSavedCwd[0] != '\0') {
        keepCwd(req, subSavedCwd);
        return 0;
    }
    bool xsend = runXsendNow(sub);
    bool sameUser = !xsend && geteuid() == ruid;
    /* The run happens in the child below: its writes are not seen here. */
    if (xsend) xsendModifyFilesMayExist();
    /* A child started for a different effective user decides on its own
     * whether a site program runs: the stale files go before it starts. */
    else if (!sameUser)
        xsendRemoveStaleModifyFiles();
    if (sameUser) {
        char dir[TVQ_SUB_CWD_LEN];
        const char *cwd = dir;
        if (packMode && packCwd().known && packCwd().run == subPackRun) {
            cwd = packCwd().dir;
        } else {
            if (mygetwd_(dir) == nullptr) {
                tvqerrno = TVQE_SYS_CALL;
                return -1;
            }
            dir[TVQ_SUB_CWD_LEN - 1] = '\0';
            if (packMode) {
                PackCwd &kept = packCwd();
                snprintf(kept.dir, sizeof kept.dir, "%s", dir);
                kept.known = true;
                kept.run = subPackRun;
            }
        }
        keepCwd(req, cwd);
        if (packMode && packUser().known && packUser().uid == ruid) {
            const PackUser &kept = packUser();
            char *map = kept.haveMap ? strdup(kept.map.c_str()) : nullptr;
            if (kept.haveMap && map == nullptr) {
                tvqerrno = TVQE_NO_MEM;
                return -1;
            }
            acctMapReplace(map);
            return 0;
        }
        int fail = 0;
        char *map = acctMapGet(&fail, user);
        acctMapReplace(map);
        if (packMode && !fail) packUser().keep(ruid, user, map);
        return 0;
    }

    int fd = -1;
    pid_t pid = subStartChild(&fd, kFn);
    if (pid < 0) return -1;
    if (pid == 0) child(fd, req, sub, user);
    int rc = readUserInfoReply(fd, req, xsend ? 1 : 0);
    int keptErrno = errno;
    close(fd);
    if (!subWaitChild(pid, kFn)) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    if (rc < 0) {
        errno = keptErrno;
        tq_syslog(LOG_DEBUG, "%s: failed, %m", kFn);
        return -1;
    }
    return 0;
}

int runXpostsend(struct submit *sub) {
    if (sub == nullptr) return -1;
    if (packMode && !enableXsendall) return 0;
    if (!needInvokeXsendall(sub, 1)) return 0;
    int out = dup(1), err = dup(2);
    struct lenData local = {0, nullptr};
    int rc = runBatchXsend(&local, sub, 0);
    if (out >= 0) {
        dup2(out, 1);
        close(out);
    }
    if (err >= 0) {
        dup2(err, 2);
        close(err);
    }
    free(local.data);
    return rc < 0 ? -1 : 0;
}
