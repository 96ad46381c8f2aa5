/* The cluster the local host belongs to, found in the cluster files
 * without asking any daemon. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* The orchestration component's directory of cluster files, or "" when
 * none is set; false when the configuration environment fails. */
bool kepConfDir(std::string *dir) {
    // The null name ends the table. paramValue starts null and is still null after initenv_ when
    // the parameter is not set, which becomes the empty string below.
    struct config_param table[] = {{"KEP_CONFDIR", nullptr}, {nullptr, nullptr}};
    bool ok;
    if (kepEnabled) {
        // The first directory found wins: KEP_ENVDIR, then KEP_CONFDIR from the environment, then
        // tqEtcDir_.
        const char *envDir = getenv("KEP_ENVDIR");
        if (!envDir) envDir = getenv("KEP_CONFDIR");
        if (!envDir) envDir = tqEtcDir_;
        ok = initenv_(table, envDir) >= 0;
    } else {
        ok = initenv_(table, nullptr) >= 0;
        if (ok) replaceTavByKep(&table[0].paramValue, &genParams_[TAV_KEP_ENVDIR].paramValue);
    }
    *dir = table[0].paramValue ? table[0].paramValue : "";
    // The text was copied into *dir just above, so the table's own storage can go whether or not
    // the read succeeded.
    free(table[0].paramValue);
    return ok;
}

/* Looks for me in the Host sections of one open file; quiet once found. */
bool searchFile(FILE *fp, const char *path, const char *me, const char *cluster, const char **found,
                std::vector<keymap> &keys, int hostRow) {
    static const char fn[] = "getmyclustername";
    int lineNum = 0;
    bool match = false;
    char *rest;
    // Each pass starts at a Begin line, with rest pointing at what follows it. A continue in this
    // loop gives up the current section only and the search resumes at the next Begin, while a
    // break ends the work on the file.
    while ((rest = getBeginLine(fp, &lineNum)) != nullptr) {
        char *cursor = rest;
        tqconf::Word w;
        if (!w.next(&cursor)) {
            if (!match)
                tq_syslog(LOG_ERR, "%s: %s(%d): Section name expected after Begin; section ignored.", fn,
                          path, lineNum);
            continue;
        }
        if (strcasecmp(w.text, "host") != 0) continue;
        char *line = getNextLineC_(fp, &lineNum, 1);
        if (!line) {
            if (!match)
                tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, path, lineNum, "host");
            break;
        }
        // A section that ends before its keyword line has no hosts and is passed over without a
        // message.
        if (isSectionEnd(line, path, &lineNum, "host")) continue;
        // The first line of a vertical section holds only column names, so an equals sign there
        // marks the horizontal key=value form.
        if (strchr(line, '=')) {
            if (!match)
                tq_syslog(
                    LOG_ERR,
                    "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; "
                    "section ignored",
                    fn, path, lineNum, "host");
            continue;
        }
        if (!keyMatch(keys.data(), line, 0)) {
            if (!match)
                tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section Host, section ignored",
                          fn, path, lineNum);
            continue;
        }
        // A position of -1 means that the keyword line has no such column. Without this test the
        // rows below would be read with no host name to compare.
        if (keys[(size_t)hostRow].position == -1) {
            if (!match)
                tq_syslog(LOG_ERR, "%s: %s(%d): key HOSTNAME is missing in section host, section ignored", fn,
                          path, lineNum);
            continue;
        }
        while ((line = getNextLineC_(fp, &lineNum, 1)) != nullptr) {
            if (isSectionEnd(line, path, &lineNum, "host")) break;
            // A bad row drops the rest of its section, but a match from an earlier row stands.
            // line is not null here, so the outer loop goes on to the next section.
            if (mapValues(keys.data(), line) < 0) {
                if (!match)
                    tq_syslog(LOG_ERR,
                              "%s: %s(%d): values do not match keys for section Host, section ignored", fn,
                              path, lineNum);
                break;
            }
            const char *name = keys[(size_t)hostRow].val ? keys[(size_t)hostRow].val : "";
            char official[TQ_MAXHOSTNAMELEN * 4];
            // The name in the file may be an alias, so its official form is what gets compared
            // with me. A name that cannot be resolved costs only its own row.
            if (!ns_getHostNameByName_(name, official, sizeof official)) {
                if (!match)
                    tq_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host, host ignored", fn,
                              path, lineNum, name);
                continue;
            }
            if (strcasecmp(official, me) != 0) continue;
            if (!match) {
                // The scan does not stop here. The remaining rows are still read, and match mutes
                // the complaints about them.
                match = true;
                *found = cluster;
                if (logclass & LC_EXEC)
                    tq_syslog(LOG_DEBUG, "%s: local host %s belongs to cluster %s", fn, me, cluster);
            } else {
                tq_syslog(LOG_ERR,
                          "%s: %s(%d): local host %s defined in more than one cluster file. Previous "
                          "definition was "
                          "in tav.cluster.%s, ignoring current definition",
                          fn, path, lineNum, me, cluster);
            }
        }
        freekeyval(keys.data());
        // A null line means that the file ended inside the section, so there is nothing left to
        // search.
        if (!line) break;
    }
    // Needed for the exits that skip the release inside the loop. After an end of file among the
    // rows the two calls run back to back, so freekeyval must accept values already released.
    freekeyval(keys.data());
    return match;
}

} // namespace

// Returns the entry of clusterNames itself, not a copy, so it lives only as long as the caller's
// list. Null means that no readable file lists the local host, or that the setup before the search
// failed.
char *getmyclustername(char **clusterNames, int numClusters, struct tqInfo *info) {
    static const char fn[] = "getmyclustername";
    // The table outlives the call and is shared by all calls, so two of them must not overlap.
    static std::vector<keymap> keys;
    static const char *const hostKeys[] = {"HOSTNAME",  "MODEL",  "TYPE",   "ND", "RESOURCES",
                                           "RUNWINDOW", "REXPRI", "SERVER", "R",  "S"};
    int numIndx = info && info->numIndx > 0 ? info->numIndx : 11;
    try {
        // Room for numIndx leading entries, the ten host keys and one more. With the default of 11
        // that is 22 entries: HOSTNAME is at 11, S at 20, and 21 gets no host key. Old val
        // pointers are overwritten without being freed, which relies on searchFile releasing them
        // before it returns.
        keys.assign((size_t)numIndx + 11, keymap{nullptr, nullptr, -1});
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    initkeylist(keys.data(), nullptr, (int)keys.size(), (int)keys.size(), info);
    // Runs after initkeylist so that the host keys have the last word on their entries. HOSTNAME
    // comes first, which is why numIndx serves as hostRow in searchFile.
    for (int k = 0; k < 10; k++)
        keys[(size_t)numIndx + k].key = (char *)hostKeys[k];
    std::string kepDir;
    if (!kepConfDir(&kepDir)) return nullptr;
    const char *me = tq_getmyhostname2();
    if (!me) return nullptr;
    // A copy, so that the host lookups during the search cannot change the name being compared.
    std::string mine = me;
    const char *tavDir = genParams_[TAV_CONFDIR].paramValue ? genParams_[TAV_CONFDIR].paramValue : "";
    for (int i = 0; clusterNames && i < numClusters; i++) {
        if (logclass & LC_EXEC) tq_syslog(LOG_DEBUG, "getmyclustername: searching cluster files ...");
        std::string path = kepDir + "/kep.cluster." + clusterNames[i];
        // For a cluster c1 the file kep.cluster.c1 is tried first; tav.cluster.c1 is the fallback
        // when kepDir is empty or that file does not open.
        FILE *fp = kepDir.empty() ? nullptr : tqOpenText(path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
        if (!fp) {
            path = std::string(tavDir) + "/tav.cluster." + clusterNames[i];
            fp = tqOpenText(path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
        }
        if (!fp) {
            tq_syslog(LOG_ERR, "%s: Can't open file <%s>, ignored.", fn, path.c_str());
            // The search goes on, so a later file may still match and the function then returns a
            // name with tqerrno left set. Callers should judge by the return value.
            tqerrno = TQE_NO_FILE;
            continue;
        }
        const char *found = nullptr;
        bool match = searchFile(fp, path.c_str(), mine.c_str(), clusterNames[i], &found, keys, numIndx);
        fclose(fp);
        // The first matching file in list order decides, and the files after it are not opened.
        if (match) return clusterNames[i];
        if (logclass & LC_EXEC)
            tq_syslog(LOG_DEBUG, "getmyclustername: Local host %s not defined in cluster file %s",
                      mine.c_str(), path.c_str());
    }
    // Also reached when clusterNames is null or numClusters is not positive, since the loop then
    // never runs.
    tq_syslog(LOG_ERR, "%s: unable to find the cluster file containing local host %s", fn, mine.c_str());
    return nullptr;
}
