/* Supplementary groups, directory trees, the ticket user, container image
 * names, host-factory policy steps and the allocator's figures. */
#include "batch/tvq.proto/tvq.jobside.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <grp.h>
#include <limits.h>
#include <malloc.h>
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.krb.h"
#include "batch/tvq.submit/tvq.subenv.h"

namespace {

const int kNoLimit = 2147483647;
/* %M (the base library's message) is unknown to the compiler's format
 * check, so the text is not a literal. */
const char *kCallFailed = "%s: %s() failed. %M.";

std::string groupLine(const char *head, const std::vector<gid_t> &groups) {
    std::string line = head;
    for (size_t i = 1; i < groups.size(); i++)
        line += " " + std::to_string((int)groups[i]);
    return line;
}

} // namespace

int setSpecifiedGroups(const char *groups, gid_t egid, int useEgid, const char *jobId) {
    static const char fn[] = "setSpecifiedGroups";
    if (groups == nullptr) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.", fn);
        return -1;
    }
    std::vector<char> copy(groups, groups + strlen(groups) + 1);
    int n = 0;
    char **words = splitString(copy.data(), ' ', &n);
    if (words == nullptr) {
        tq_syslog(LOG_ERR, "%s: splitString() failed", fn);
        return -1;
    }
    std::vector<gid_t> wanted;
    for (int i = 0; i < n; i++)
        wanted.push_back((gid_t)atoi(words[i]));
    free(words);

    int have = getgroups(0, nullptr);
    std::vector<gid_t> current(have > 0 ? (size_t)have : 0);
    if (have > 0) have = getgroups(have, current.data());
    if (have < 0) have = 0;
    current.resize((size_t)have);
    gid_t rgid = getgid(), pegid = getegid();

    std::vector<gid_t> kept;
    for (gid_t g : wanted) {
        bool ok = false;
        if (!current.empty()) {
            for (gid_t c : current)
                ok = ok || c == g;
            ok = ok || (useEgid ? g == egid : (g == rgid || g == pegid));
        }
        if (ok) {
            kept.push_back(g);
            continue;
        }
        if (jobId != nullptr)
            tq_syslog(
                LOG_WARNING,
                "%s: The execution user does not belong to the user group <%d> on the execution host for "
                "job<%s>.",
                fn, (int)g, jobId);
        if (logclass & LC_TRACE) {
            tq_syslog(LOG_DEBUG, "%s: The supplementary groups from the submission side are %s.", fn, groups);
            char head[128];
            if (useEgid)
                snprintf(head, sizeof head,
                         "On execution side, the egid is %d; the supplementary groups are %d", (int)egid,
                         current.empty() ? -1 : (int)current[0]);
            else
                snprintf(head, sizeof head,
                         "On execution side, the gid is %d; the egid is %d; the supplementary groups are %d",
                         (int)rgid, (int)pegid, current.empty() ? -1 : (int)current[0]);
            tq_syslog(LOG_DEBUG, "%s: %s.", fn, groupLine(head, current).c_str());
        }
    }

    /* Changing the groups needs root; the caller's effective user comes
     * back afterwards, so that nothing after this runs as root by accident. */
    uid_t was = geteuid();
    if (was != 0 && seteuid(0) != 0) {
        tq_syslog(LOG_ERR, kCallFailed, fn, "seteuid");
        return -1;
    }
    int rc = setgroups(kept.size(), kept.empty() ? nullptr : kept.data());
    int err = errno;
    if (was != 0 && seteuid(was) != 0) tq_syslog(LOG_ERR, kCallFailed, fn, "seteuid");
    if (rc != 0) {
        errno = err;
        tq_syslog(LOG_ERR, kCallFailed, fn, "setgroups");
        return -1;
    }
    return 0;
}

int setSupplementaryGroups_forKvs(int count, keyValue *kvs, const char *key, const char *jobId) {
    if (kvs == nullptr || key == nullptr || count < 1) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.", "setSupplementaryGroups");
        return -1;
    }
    for (int i = 0; i < count; i++) {
        if (kvs[i].key == nullptr || strcmp(kvs[i].key, key) != 0) continue;
        if (kvs[i].value == nullptr) return 0;
        return setSpecifiedGroups(kvs[i].value, 0, 0, jobId);
    }
    return 0;
}

int setSupplementaryGroups(submit_ext *ext, int key, gid_t egid, const char *jobId) {
    if (ext == nullptr) {
        tq_syslog(LOG_ERR, "%s: Invalid argument.", "setSupplementaryGroups");
        return -1;
    }
    char *groups = get_pairFromSubmit_ext(ext, key);
    if (groups == nullptr) return 0;
    return setSpecifiedGroups(groups, egid, 1, jobId);
}

int deleteDir_r(const char *path, int deleteFiles) {
    static const char fn[] = "deleteDir_r";
    if (path == nullptr || *path == '\0' || strcmp(path, "/") == 0) {
        tq_syslog(LOG_ERR, "%s: bad path", fn);
        return -1;
    }
    if (strlen(path) >= PATH_MAX) {
        tq_syslog(LOG_ERR, "%s: bad path", fn);
        return -1;
    }
    DIR *dir = opendir(path);
    if (dir == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "opendir", path);
        return -1;
    }
    std::string base = path;
    if (base.back() != '/') base += '/';
    int rc = 0;
    while (struct dirent *e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string full = base + e->d_name;
        if (full.size() >= PATH_MAX) {
            tq_syslog(LOG_ERR, "%s: bad path", fn);
            rc = -1;
            break;
        }
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            tq_syslog(LOG_ERR, "%s: stat(%s, ...) failed, errno = %d", fn, full.c_str(), errno);
            rc = -1;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            if (deleteDir_r(full.c_str(), deleteFiles) != 0) {
                tq_syslog(LOG_ERR, "%s: delete directory %s failed", fn, full.c_str());
                rc = -1;
                break;
            }
        } else if (deleteFiles && unlink(full.c_str()) != 0) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "unlink", full.c_str());
            rc = -1;
            break;
        }
    }
    closedir(dir);
    if (rc != 0) return rc;
    if (rmdir(path) != 0 && errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "rmdir", path);
        return -1;
    }
    return 0;
}

int krb5GetUserFromTicket(char *user, int size) {
    if (krb5Init(tvqParams[TVQP_TVQ_KRB_LIB_PATH].paramValue, 0) < 0) {
        tvqerrno = TVQE_EXT_LIBRARY;
        krb5_unload();
        return -1;
    }
    if (krb5_get_user_from_ticket(user, 1, size) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        tqerrno = TQE_EXTERNAL_AUTH;
        krb5_unload();
        return -1;
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG3, "%s: Successfully get user <%s> from ticket.", "krb5GetUserFromTicket", user);
    int rc = 0;
    if (getpwtavuser_(user) == nullptr) {
        tvqerrno = TVQE_PERMISSION;
        rc = -1;
    }
    krb5_unload();
    return rc;
}

void parseDockerImgFmt(const char *image, const char *value, char **name, char **tag) {
    if (name != nullptr) *name = nullptr;
    if (tag != nullptr) *tag = nullptr;
    if (image == nullptr || *image == '\0' || name == nullptr || tag == nullptr) return;
    std::string text = image;
    if (value != nullptr) {
        char pattern[128];
        snprintf(pattern, sizeof pattern, "%c$%c{%s%c}|%c$%s", '\\', '\\', "TVQ_CONTAINER_IMAGE", '\\', '\\',
                 "TVQ_CONTAINER_IMAGE");
        regex_t re;
        if (regcomp(&re, pattern, REG_EXTENDED) == 0) {
            std::string out;
            size_t at = 0;
            regmatch_t m;
            while (at <= text.size() &&
                   regexec(&re, text.c_str() + at, 1, &m, at > 0 ? REG_NOTBOL : 0) == 0) {
                size_t from = at + (size_t)m.rm_so, to = at + (size_t)m.rm_eo;
                out.append(text, at, from - at);
                bool braced = text[from + 1] == '{';
                /* "$TVQ_CONTAINER_IMAGEX" names another variable. */
                if (!braced && to < text.size() && isalnum((unsigned char)text[to]))
                    out.append(text, from, to - from);
                else
                    out += value;
                at = to > from ? to : from + 1;
            }
            if (at < text.size()) out.append(text, at, std::string::npos);
            text = out;
            regfree(&re);
        }
    }
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || text.find('/', colon) != std::string::npos) {
        *name = strdup(text.c_str());
        return;
    }
    *name = strdup(text.substr(0, colon).c_str());
    if (colon + 1 < text.size()) *tag = strdup(text.c_str() + colon + 1);
}

int parseHostFactoryPolicyStep(const char *step, int *first, int *second) {
    if (first == nullptr || second == nullptr) return -1;
    if (step == nullptr || *step == '\0') {
        *first = *second = kNoLimit;
        return 0;
    }
    std::string text = step;
    size_t colon = text.find(':');
    int b = kNoLimit;
    if (colon != std::string::npos) {
        b = my_atoi(text.c_str() + colon + 1, kNoLimit, 0);
        if (b == TQ_ATOI_FAIL) return -1;
        text.resize(colon);
    }
    int a = my_atoi(text.c_str(), kNoLimit, 0);
    if (a == TQ_ATOI_FAIL) return -1;
    *first = a;
    *second = b;
    return 0;
}

void tvq_dump_mallinfo(const char *label) {
    static double last[4];
    if (!(logclass & LC_MEMORY)) return;
    struct mallinfo2 mi = mallinfo2();
    const double mb = 1048576.0;
    double now[4] = {(double)mi.arena / mb, (double)mi.keepcost / mb, (double)mi.uordblks / mb,
                     (double)mi.fordblks / mb};
    tq_syslog(LOG_DEBUG,
              "dump_mallinfo(%s): TotalSize<%.1f>[%+.2f] KeepCost<%.1f>[%+.2f] Malloc<%.1f>[%+.2f] "
              "Free<%.1f>[%+.2f]",
              label ? label : "", now[0], now[0] - last[0], now[1], now[1] - last[1], now[2],
              now[2] - last[2], now[3], now[3] - last[3]);
    for (int i = 0; i < 4; i++)
        last[i] = now[i];
}
