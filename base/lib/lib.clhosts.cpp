/* The Host section of the cluster file: one record per host, with its
 * model, type, thresholds, run window and resources; resource words with
 * values become instances of shared resources on the host. */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.confwindow.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.hostpattern.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.resdef.h"
#include "base/lib/lib.split.h"
#include "base/lib/lib.xtree.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Columns after the load-index rows. */
enum HostKey {
    // The values are offsets past the load-index rows, so column k sits in row numIndx + k of
    // keys. With 11 load indices, HK_MODEL is row 12.
    HK_HOSTNAME,
    HK_MODEL,
    HK_TYPE,
    HK_ND,
    HK_RESOURCES,
    HK_RUNWINDOW,
    HK_REXPRI,
    HK_SERVER,
    HK_R,
    HK_S
};
// Indexed by HostKey, so the order here must follow the enum, and kHostKeyCount must grow with
// both.
const char *const kHostKeys[] = {"HOSTNAME",  "MODEL",  "TYPE",   "ND", "RESOURCES",
                                 "RUNWINDOW", "REXPRI", "SERVER", "R",  "S"};
constexpr int kHostKeyCount = 10;
// Bounds the HOSTNAME cell as written, which may be a pattern; the length of a single host name is
// checked separately in addHost.
constexpr size_t kMaxHostText = 512;
/* Most hosts one pattern may stand for: a slip such as [1-99999999]
 * would otherwise take all memory before anything is reported. */
constexpr int kMaxPatternHosts = 1 << 20;
/* Held in a variable: the compiler's format check does not know %M (the
 * text of tqerrno). */
const char *kWindowFailed = "%s: %s() failed. %M.";
// The three bounds are 2^31, -2^31 and -2^63, all powers of two and so exact in a float; readLine
// relies on this when it compares a threshold with kHigh.
constexpr float kHigh = 2147483648.0f;
constexpr float kLow = -2147483648.0f;
constexpr float kLowest = -9223372036854775808.0f;

// The column table of the section being read: the load-index rows, the HostKey rows, then one row
// with a null key that ends it. do_Hosts rebuilds it on each call, and val and readLine read the
// current line from it.
std::vector<keymap> keys;
// For each load-index row, the place of its resource in resTable, or -1 when no resource filled
// the row.
std::vector<int> indexOf;
// Slots allocated in the record's hosts array, as opposed to numHosts, the slots in use. It keeps
// its value from one do_Hosts call to the next.
int hostCapacity;

// Null both when the keyword line lacks the column and when the line gave no value, so callers
// need a single test. An empty string can still come back, which is why they also test the first
// character.
const char *val(int numIndx, HostKey k) {
    const keymap &row = keys[numIndx + k];
    return row.position != -1 && row.val ? row.val : nullptr;
}

std::vector<std::string> words(const char *text) {
    return tqSplit(text ? text : "", " \t");
}

/* The default threshold of load-index row i. */
float defaultThreshold(int i, const struct tqInfo *info) {
    // The first 11 rows have fixed defaults: 0 to 6 get kHigh, 7 gets kLow, 8 to 10 get kLowest.
    // From row 11 on the resource's order decides: INCR gives kHigh, anything else kLow.
    if (i < 7) return kHigh;
    if (i == 7) return kLow;
    if (i < 11) return kLowest;
    // A row without a valid resource behind it falls back to kHigh rather than reading outside
    // resTable.
    int at = i < (int)indexOf.size() ? indexOf[(size_t)i] : -1;
    if (at < 0 || at >= info->nRes) return kHigh;
    return info->resTable[at].orderType != INCR ? kLow : kHigh;
}

/* What one value line gives every host it names. */
struct HostLine {
    std::string model, type;
    // Stays INT_MAX when the ND column is missing or blank.
    int nDisks = INT_MAX;
    std::vector<float> thresholds;
    std::vector<std::string> resources;
    int rexPriority = 0;
    int isServer = 1;
    std::string windows;
    bool hasWindows = false;
};

/* The lower-cased name up to its first dot: names equal as host names
 * share it. */
std::string hostKey(const char *name) {
    // "NodeA.lab" and "nodea" both give "nodea". The key only narrows the search, since
    // "nodea.lab" and "nodea.test" share it as well.
    std::string k;
    for (const char *p = name; *p && *p != '.'; p++)
        k.push_back((char)tolower((unsigned char)*p));
    return k;
}

/* The record's hosts by key, so that a file of many hosts is read in
 * linear time; it follows the record's array, taken in again whenever the
 * array is not the one it last saw. */
struct HostKeys {
    // The array address and host count last taken in; the count of -1 matches no real record, so
    // the first look-up fills the map.
    const struct hostInfo *hosts = nullptr;
    int count = -1;
    // Holds positions in the array and not pointers, so the entries stay right when realloc moves
    // the hosts.
    std::unordered_map<std::string, std::vector<int>> at;
    void follow(const struct clusterConf *conf) {
        // Only the address and the count are compared. Code that renames a host in place changes
        // neither, and the map would keep the old key.
        if (conf->hosts == hosts && conf->numHosts == count) return;
        at.clear();
        for (int i = 0; i < conf->numHosts; i++)
            at[hostKey(conf->hosts[i].hostName)].push_back(i);
        hosts = conf->hosts;
        count = conf->numHosts;
    }
};
HostKeys *hostKeys = new HostKeys;

// Looks up the candidates that share the key and lets equalHost_ decide among them. When memory
// for the map runs out, the map is emptied and the whole array is scanned instead, so the answer
// is the same, only slower.
bool hostExists(const char *name) {
    struct clusterConf *conf = clusterConfRecord_();
    try {
        hostKeys->follow(conf);
        auto it = hostKeys->at.find(hostKey(name));
        if (it == hostKeys->at.end()) return false;
        for (int i : it->second)
            if (equalHost_(conf->hosts[i].hostName, name)) return true;
        return false;
    } catch (const std::bad_alloc &) {
        *hostKeys = HostKeys();
    }
    for (int i = 0; i < conf->numHosts; i++)
        if (equalHost_(conf->hosts[i].hostName, name)) return true;
    return false;
}

/* The host just appended at the end of the record. */
void hostAdded(const struct clusterConf *conf) {
    // The new host may be added singly only if the map holds all the others: with numHosts now 6,
    // count must be 5, and the host goes in as position 5.
    if (hostKeys->count != conf->numHosts - 1) return; /* taken in whole at the next look-up */
    try {
        hostKeys->at[hostKey(conf->hosts[conf->numHosts - 1].hostName)].push_back(conf->numHosts - 1);
        // addHost may just have moved the array. Taking the new address here spares the next
        // look-up a full rebuild.
        hostKeys->hosts = conf->hosts;
        hostKeys->count = conf->numHosts;
    } catch (const std::bad_alloc &) {
        *hostKeys = HostKeys();
    }
}

// ADD_SKIPPED passes over one host and the section goes on. ADD_NOMEM and ADD_MAPFULL both end the
// section, but only ADD_NOMEM makes do_Hosts return false.
enum AddResult { ADD_OK, ADD_SKIPPED, ADD_NOMEM, ADD_MAPFULL };

/* Turns the resource words of an added host into its Boolean resources
 * and instances of shared resources. */
AddResult hostResources(struct hostInfo &h, const HostLine &l, const char *fname, int lineNum) {
    static const char fn[] = "do_Hosts";
    std::vector<std::string> kept;
    for (const std::string &word : l.resources) {
        // Splits at the first '=' only: "lic=4" gives name "lic" and value "4", and a word without
        // '=' is all name.
        size_t eq = word.find('=');
        std::string name = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        // These characters are the syntax of the LOCATION text built below, so a value containing
        // them would change its meaning.
        if (eq != std::string::npos && value.find_first_of("@[]") != std::string::npos) {
            tq_syslog(
                LOG_ERR,
                "%s: %s(%d): character \"@\", \"[\", and \"]\" are not allowed in <%s> of resource <%s>; "
                "ignoring the resource",
                fn, fname, lineNum, value.c_str(), name.c_str());
            continue;
        }
        // The '!' is dropped for the look-up only; a Boolean resource is kept with it, as written.
        std::string bare = name[0] == '!' ? name.substr(1) : name;
        int at = findSharedRes_(bare.c_str());
        if (at >= 0 && sharedTqInfo_()->resTable[at].valueType == TQ_BOOLEAN) {
            if (eq != std::string::npos)
                tq_syslog(LOG_ERR,
                          "%s: %s(%d): boolean resource <%s> cannot have value <%s>; ignoring the value", fn,
                          fname, lineNum, name.c_str(), value.c_str());
            kept.push_back(name);
            continue;
        }
        // On host a1, "lic=4" becomes "4@[a1]" and plain "lic" becomes "[a1]". Names that
        // findSharedRes_ does not know also take this path and are left to checkAndAddResourceMap.
        std::string location = eq == std::string::npos ? "[" + std::string(h.hostName) + "]"
                                                       : value + "@[" + std::string(h.hostName) + "]";
        keymap map[] = {{(char *)"RESOURCENAME", strdup(name.c_str()), 0},
                        {(char *)"LOCATION", strdup(location.c_str()), 1},
                        {nullptr, nullptr, -1}};
        if (!map[0].val || !map[1].val) {
            freeKeyList(map);
            tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "malloc");
            return ADD_MAPFULL;
        }
        if (checkAndAddResourceMap(map, fname, lineNum) < 0) return ADD_MAPFULL;
    }
    // The extra slot keeps the size above zero; calloc of nothing may return null, which would
    // look like a lack of memory.
    h.resources = (char **)calloc(kept.size() + 1, sizeof(char *));
    if (!h.resources) return ADD_NOMEM;
    for (const std::string &k : kept) {
        h.resources[h.nRes] = strdup(k.c_str());
        if (!h.resources[h.nRes]) return ADD_NOMEM;
        // Counted only after the copy succeeded, so nRes never covers an empty slot if a later
        // strdup fails.
        h.nRes++;
    }
    return ADD_OK;
}

// The first definition of a host wins. The host enters the record before its resource words are
// handled, so a failure in hostResources leaves it there with the resources gathered so far.
AddResult addHost(const char *name, const HostLine &l, const char *fname, int lineNum) {
    if (hostExists(name)) {
        tq_syslog(LOG_WARNING, "%s: %s(%d): host <%s> redefined, using previous definition", "addHost", fname,
                  lineNum, name);
        return ADD_SKIPPED;
    }
    if (strlen(name) >= TQ_MAXHOSTNAMELEN) {
        tq_syslog(LOG_ERR, "%s: %s(%d): too long host name, ignored.", "do_Hosts", fname, lineNum);
        return ADD_SKIPPED;
    }
    struct clusterConf *conf = clusterConfRecord_();
    // Capacity starts at 32 and doubles. The test for a null array covers a record whose array is
    // gone while hostCapacity still has its old value.
    if (conf->numHosts >= hostCapacity || !conf->hosts) {
        int size = hostCapacity > 0 ? hostCapacity * 2 : 32;
        // The record may hold more hosts than hostCapacity knows of: with a capacity of 0 and 40
        // hosts, the size goes from 32 to 80.
        if (conf->numHosts >= size) size = conf->numHosts * 2;
        // Kept in a separate pointer, because on failure realloc leaves the old array valid and
        // the record must go on using it. On success the array may have moved, so pointers to
        // hosts taken earlier no longer hold.
        auto *grown = (struct hostInfo *)realloc(conf->hosts, (size_t)size * sizeof(struct hostInfo));
        if (!grown) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addHost", "realloc",
                      (int)(size * sizeof(struct hostInfo)));
            tqerrno = TQE_MALLOC;
            return ADD_SKIPPED;
        }
        conf->hosts = grown;
        hostCapacity = size;
    }
    struct hostInfo &h = conf->hosts[conf->numHosts];
    // The slot is raw memory from realloc or the remains of a failed attempt. Zeroing it lets
    // freeHostInfo run on a half-filled host.
    memset(&h, 0, sizeof h);
    snprintf(h.hostName, sizeof h.hostName, "%s", name);
    h.hostModel = strdup(l.model.c_str());
    h.hostType = strdup(l.type.c_str());
    h.nDisks = l.nDisks;
    h.numIndx = (int)l.thresholds.size();
    h.busyThreshold = (float *)calloc(l.thresholds.size() + 1, sizeof(float));
    h.isServer = (char)l.isServer;
    h.rexPriority = l.rexPriority;
    if (l.hasWindows) h.windows = strdup(l.windows.c_str());
    // A null windows is a failure only if the line gave a run window.
    bool ok = h.hostModel && h.hostType && h.busyThreshold && (!l.hasWindows || h.windows);
    if (ok) {
        std::copy(l.thresholds.begin(), l.thresholds.end(), h.busyThreshold);
        // The count rises only once the host is complete, so a failed one stays outside the record
        // and its slot is used again. hostAdded expects the new count.
        conf->numHosts++;
        hostAdded(conf);
    } else {
        freeHostInfo(&h);
        return ADD_NOMEM;
    }
    return hostResources(conf->hosts[conf->numHosts - 1], l, fname, lineNum);
}

/* Reads the columns of one value line; false when the section is to end
 * (memory, or a run window that yields nothing). */
bool readLine(HostLine &l, int numIndx, const struct tqInfo *info, const char *fname, int lineNum) {
    static const char fn[] = "do_Hosts";
    l.model = val(numIndx, HK_MODEL) ? val(numIndx, HK_MODEL) : "";
    l.type = val(numIndx, HK_TYPE) ? val(numIndx, HK_TYPE) : "";
    if (const char *nd = val(numIndx, HK_ND); nd && *nd) l.nDisks = atoi(nd);
    l.thresholds.resize((size_t)numIndx);
    for (int i = 0; i < numIndx; i++) {
        const keymap &row = keys[(size_t)i];
        // A missing column and a blank cell both take the default.
        l.thresholds[(size_t)i] =
            row.position != -1 && row.val && *row.val ? (float)atof(row.val) : defaultThreshold(i, info);
    }
    // Row 3 is a fraction, and larger figures are read as per cent: 90 becomes 0.9, while 1 stays
    // 1. The upper bound keeps the default kHigh from being divided.
    if (numIndx > 3 && l.thresholds[3] > 1.0f && l.thresholds[3] < kHigh) {
        tq_syslog(LOG_INFO,
                  "%s: %s(%d): value for threshold ut <%2.2f> is greater than 1, assumming <%5.1f%%>", fn,
                  fname, lineNum, (double)l.thresholds[3], (double)l.thresholds[3]);
        l.thresholds[3] /= 100.0f;
    }
    for (const std::string &w : words(val(numIndx, HK_RESOURCES))) {
        bool dup = false;
        // Whole words are compared, so "lic=1" and "lic=2" both stay, while a second "lic=1" is
        // dropped.
        for (const std::string &k : l.resources)
            dup = dup || k == w;
        if (dup)
            tq_syslog(LOG_ERR,
                      "%s: %s(%d): Resource <%s> multiply specified for host %s in section host. Ignored.",
                      fn, fname, lineNum, w.c_str(), val(numIndx, HK_HOSTNAME));
        else
            l.resources.push_back(w);
    }
    if (const char *rex = val(numIndx, HK_REXPRI); rex && *rex) l.rexPriority = atoi(rex);
    const char *server = val(numIndx, HK_SERVER);
    const char *r = val(numIndx, HK_R);
    // R counts only when the keyword line has no SERVER column. With the column present but the
    // cell blank, R is not consulted and isServer stays 1.
    if (server && *server)
        l.isServer = atoi(server);
    else if (r && *r && keys[(size_t)numIndx + HK_SERVER].position == -1)
        l.isServer = atoi(r);
    if (const char *window = val(numIndx, HK_RUNWINDOW); window && *window) {
        // Cleared so that, after a null from parsewindow, a nonzero errno can only come from that
        // call and selects the message.
        errno = 0;
        char *list = parsewindow(window, fname, lineNum, "Host");
        if (!list) {
            if (errno)
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
            else
                tq_syslog(LOG_ERR, kWindowFailed, fn, "validWindow");
            tqerrno = TQE_MALLOC;
            return false;
        }
        l.windows = list;
        l.hasWindows = true;
        // The list is the caller's to free; l keeps its own copy.
        free(list);
    }
    return true;
}

/* The official name of a host as written, or "" when it is unknown. */
std::string official(const char *name, bool vnode) {
    // A vnode's name is taken as written, without a look-up.
    if (vnode) return name;
    char buf[TQ_MAXHOSTNAMELEN * 4];
    return ns_getHostNameByName_(name, buf, sizeof buf) ? buf : "";
}

} // namespace

// Prepares a table of m rows and returns how many got a load-index name. Rows in between hold an
// empty key, which the caller may overwrite, and the last row's null key ends the table, so at
// most m - 1 names fit.
int initkeylist(struct keymap *keyList, int *indx, int m, int n, struct tqInfo *info) {
    if (!keyList || m < 1) return 0;
    for (int i = 0; i < m - 1; i++)
        keyList[i].key = (char *)"";
    keyList[m - 1].key = nullptr;
    for (int i = 0; i < n && i < m; i++) {
        keyList[i].val = nullptr;
        keyList[i].position = -1;
    }
    int named = 0;
    if (info) {
        for (int j = 0; j < info->nRes && named < info->numIndx && named < m - 1; j++) {
            struct resItem &r = info->resTable[j];
            // Only dynamic numeric resources count as load indices here; the built-in table below
            // is filtered by the dynamic flag alone.
            if (!(r.flags & RESF_DYNAMIC) || r.valueType != TQ_NUMERIC) continue;
            // The key shares the name held in resTable, so that table has to outlast the use of
            // keyList.
            keyList[named].key = r.name;
            if (indx) indx[named] = j;
            named++;
        }
    } else {
        int count = 0;
        const struct resItem *builtIn = builtInResTable_(&count);
        for (int j = 0; j < count && named < m - 1; j++)
            if (builtIn[j].flags & RESF_DYNAMIC) {
                keyList[named].key = (char *)builtIn[j].name;
                if (indx) indx[named] = j;
                named++;
            }
    }
    return named;
}

// Releases what the host owns but not the struct, which is normally a slot in the record's array.
// Clearing the pointers and counts leaves nothing stale in that slot.
void freeHostInfo(struct hostInfo *host) {
    if (!host) return;
    free(host->hostType);
    free(host->hostModel);
    freeSA_(host->resources, host->nRes);
    freeSA_(host->DResources, host->nDRes);
    free(host->windows);
    free(host->busyThreshold);
    xtree_destroy((xtree_t *)host->top);
    host->hostType = host->hostModel = host->windows = nullptr;
    host->resources = host->DResources = nullptr;
    host->nRes = host->nDRes = 0;
    host->busyThreshold = nullptr;
    host->top = nullptr;
}

// False means the section's head was unusable, memory ran out or a run window yielded nothing. Bad
// value lines, unknown hosts and an end of file after the keyword line are only logged, and hosts
// added before a failure stay in the record.
bool do_Hosts(FILE *fp, const char *fname, int *lineNum, struct tqInfo *info) {
    static const char fn[] = "do_Hosts";
    const char *f = fname ? fname : "";
    if (!info) return false;
    int numIndx = info->numIndx > 0 ? info->numIndx : 0;
    try {
        // With 11 load indices this makes 11 + 10 + 1 = 22 rows: the host columns are rows 11 to
        // 20, and row 21 ends the table.
        keys.assign((size_t)numIndx + kHostKeyCount + 1, keymap{nullptr, nullptr, -1});
        indexOf.assign((size_t)numIndx, -1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    int m = (int)keys.size();
    // Has to come before the host columns are named, since it sets the key of every row but the
    // last to an empty string.
    initkeylist(keys.data(), indexOf.data(), m, m, info);
    for (int k = 0; k < kHostKeyCount; k++)
        keys[(size_t)numIndx + k].key = (char *)kHostKeys[k];
    keymap *table = keys.data();
    char *line = getNextLineC_(fp, lineNum, 1);
    if (!line) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, *lineNum, "host");
        return false;
    }
    if (isSectionEnd(line, f, lineNum, "host")) {
        tq_syslog(LOG_ERR, "%s: %s(%d): empty host section", fn, f, *lineNum);
        return false;
    }
    if (tqconf::horizontalRefused(line, fp, lineNum, fn, f, "host", "host")) return false;
    if (!keyMatch(table, line, 0)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section host, ignoring section", fn, f,
                  *lineNum);
        doSkipSection(fp, lineNum, f, "host");
        return false;
    }
    // Only these four columns are required; the others have defaults in HostLine or
    // defaultThreshold.
    for (HostKey k : {HK_HOSTNAME, HK_MODEL, HK_TYPE, HK_RESOURCES})
        if (table[numIndx + k].position == -1) {
            tq_syslog(LOG_ERR,
                      "%s: %s(%d): keyword line: key %s is missing in section host, ignoring section", fn, f,
                      *lineNum, kHostKeys[k]);
            doSkipSection(fp, lineNum, f, "host");
            return false;
        }
    if (table[numIndx + HK_R].position != -1 && table[numIndx + HK_SERVER].position != -1)
        tq_syslog(LOG_WARNING,
                  "%s: %s(%d): keyword line: conflicting keyword definition: you cannot define both 'R' and "
                  "'SERVER'. "
                  "'R' ignored",
                  fn, f, *lineNum);
    bool result = true;
    try {
        while ((line = getNextLineC_(fp, lineNum, 1)) != nullptr) {
            if (isSectionEnd(line, f, lineNum, "host")) break;
            if (mapValues(table, line) < 0) {
                tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section host, ignoring line", fn,
                          f, *lineNum);
                continue;
            }
            std::string name = val(numIndx, HK_HOSTNAME) ? val(numIndx, HK_HOSTNAME) : "";
            if (name.size() > kMaxHostText) {
                tq_syslog(LOG_ERR, "%s: %s(%d): too long host name, ignored.", fn, f, *lineNum);
                continue;
            }
            // Needed before any call of official, so the resource words are looked through here,
            // ahead of readLine.
            bool vnode = false;
            for (const std::string &w : words(val(numIndx, HK_RESOURCES)))
                vnode = vnode || w == "vnode";
            const bool pattern = name.find('[') != std::string::npos;
            std::vector<std::string> names;
            if (!pattern) {
                std::string off = official(name.c_str(), vnode);
                if (off.empty()) {
                    tq_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host. Ignoring host", fn,
                              f, *lineNum, name.c_str());
                    continue;
                }
                names.push_back(off);
            }
            // A fresh one for each line, so that no value or default carries over from the line
            // before.
            HostLine l;
            if (!readLine(l, numIndx, info, f, *lineNum)) {
                doSkipSection(fp, lineNum, f, "host");
                result = false;
                break;
            }
            if (pattern) {
                int count = 0, rc = 0;
                // Gives null, with the reason in rc, when the pattern cannot be expanded; only
                // this line is then lost.
                char **list = expandCondensedHosts_ext(name.c_str(), &count, kMaxPatternHosts, &rc);
                if (!list) {
                    tq_syslog(LOG_ERR, "Invalid hostname %s in section host. Ignoring host", name.c_str());
                    if (logclass & LC_EXEC) tq_syslog(LOG_DEBUG, "%s: hostList is NULL, result=%d", fn, rc);
                    continue;
                }
                // Each expanded name is resolved by itself, so an unknown host drops out and the
                // rest of the pattern is still added.
                for (int i = 0; i < count; i++) {
                    std::string off = official(list[i], vnode);
                    if (off.empty())
                        tq_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host. Ignoring host",
                                  fn, f, *lineNum, list[i]);
                    else
                        names.push_back(off);
                }
                freeSA_(list, count); /* the expanded names are ours */
            }
            bool stop = false;
            // All names of the line share the same HostLine; addHost copies its strings for each
            // host. A skipped host does not stop the ones after it.
            for (const std::string &n : names) {
                AddResult r = addHost(n.c_str(), l, f, *lineNum);
                if (r == ADD_NOMEM) {
                    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
                    tqerrno = TQE_MALLOC;
                    doSkipSection(fp, lineNum, f, "host");
                    result = false;
                    stop = true;
                    break;
                }
                if (r == ADD_MAPFULL) {
                    doSkipSection(fp, lineNum, f, "host");
                    stop = true;
                    break;
                }
            }
            // The breaks above leave only the loop over names; this one ends the section.
            if (stop) break;
        }
        // Null only when the input ran out: each break out of the loop happens with a line in
        // hand.
        if (!line) tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, *lineNum, "host");
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        tqerrno = TQE_MALLOC;
        result = false;
    }
    freekeyval(table);
    return result;
}
