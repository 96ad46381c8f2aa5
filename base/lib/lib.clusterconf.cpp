/* The cluster configuration file reader: the section walk, the
 * administrator, Parameters and ResourceMap sections, and the resource
 * maps of the predefined external resources. */
#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.textfile.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.profile.h"
#include "base/lib/lib.resdef.h"

namespace {

// Reads a cluster configuration file section by section into one static record and hands out its
// address. tq_readcluster_ex empties the record, reorders the caller's resource table for the Host
// section, then sends each Begin line to the reader for that section. Administrator sections pass
// through do_Manager, getClusAdmins and setAdmins, which merge them into info, the part of the
// record reached through clinfo. Problems inside a section are logged and remembered while the
// walk goes on, so one run reports as many as it can. Because all state is static, each read
// replaces the result of the one before.
struct clusterConf record;
struct clusterInfo info;
/* The Host section's view of the shared table: dynamic resources first. */
struct tqInfo hostView;
// Name of the administrator section handled last; getClusAdmins compares it with the current one
// to choose how the two lists are merged.
char lastAdminSection[TQ_MAXLSFNAMELEN];
// Scratch list that getClusAdmins fills through putInLists. It stays allocated after the call and
// is released by emptyWork at the start of the next one.
struct admins work;
int workCapacity;

void freeList(char **list, int n) {
    freeSA_(list, n);
}

// Frees what the previous read stored, so pointers a caller kept into the old hosts, shared
// resources or administrators are invalid afterwards. The hosts are emptied one by one, but the
// record.hosts pointer itself is left as it is.
void resetRecord() {
    for (int i = 0; i < record.numHosts; i++)
        freeHostInfo(&record.hosts[i]);
    record.numHosts = 0;
    for (int i = 0; i < record.numShareRes; i++) {
        struct tqSharedResourceInfo &r = record.shareRes[i];
        free(r.resourceName);
        for (int j = 0; j < r.nInstances; j++) {
            free(r.instances[j].value);
            freeList(r.instances[j].hostList, r.instances[j].nHosts);
        }
        free(r.instances);
    }
    free(record.shareRes);
    record.shareRes = nullptr;
    record.numShareRes = 0;
    freeList(info.resources, info.nRes);
    freeList(info.hostTypes, info.nTypes);
    freeList(info.hostModels, info.nModels);
    freeList(info.admins, info.nAdmins);
    free(info.adminIds);
    // Clears the pointers just freed along with their counts, so a second reset finds nothing to
    // free twice.
    memset(&info, 0, sizeof info);
    record.clinfo = &info;
}

/* hostView: a copy of the given table with the dynamic resources first. */
bool makeHostView(const struct tqInfo *given) {
    // The old table has to go before the struct assignment below, which overwrites the only
    // pointer to it.
    free(hostView.resTable);
    hostView = *given;
    // The extra element keeps the size above zero, so a null result means failure even when nRes
    // is 0. Only the table is new; pointers inside the items are still shared with the given
    // table.
    hostView.resTable = (struct resItem *)calloc((size_t)given->nRes + 1, sizeof(struct resItem));
    if (!hostView.resTable) return false;
    // Pass 0 takes the dynamic items and pass 1 the others, each group in its original order. With
    // items 0 and 2 dynamic and item 1 not, the view holds 0, 2, 1.
    int n = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < given->nRes; i++)
            if (((given->resTable[i].flags & RESF_DYNAMIC) != 0) == (pass == 0))
                hostView.resTable[n++] = given->resTable[i];
    return true;
}

void emptyWork() {
    for (int i = 0; i < work.nAdmins; i++)
        free(work.adminNames[i]);
    free(work.adminIds);
    free(work.adminGIds);
    free(work.adminNames);
    // Zeroing the struct leaves null pointers and a zero count, so emptying an already empty list
    // does no harm.
    work = admins{};
    workCapacity = 0;
}

// A key without a value gives an empty string, since the callers build a std::string from the
// result and that must not be done from null.
const char *rowValue(struct keymap &k) {
    return k.val ? k.val : "";
}

void sectionPrematureEof(const char *fn, const char *f, int lineNum, const char *section) {
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, lineNum, section);
}

/* The Parameters section: key = value lines checked against the
 * keywords; false on a section error. */
bool do_Clparams(FILE *fp, const char *f, int *lineNum) {
    static const char fn[] = "do_Clparams";
    static const char *const names[] = {"EXINTERVAL",
                                        "XVUKARGS",
                                        "PROBE_TIMEOUT",
                                        "XVUK_POLL_INTERVAL",
                                        "HOST_INACTIVITY_LIMIT",
                                        "MASTER_INACTIVITY_LIMIT",
                                        "RETRY_LIMIT",
                                        "ADJUST_DURATION",
                                        "CLUSTER_CACHE_INTERVAL",
                                        "FLOAT_CLIENTS",
                                        "FLOAT_CLIENTS_ADDR_RANGE",
                                        "TAV_XVUK_DEBUG",
                                        "TAV_XVUK_BLOCKTIME",
                                        "TAV_XVUK_RESTARTS",
                                        "TAV_HOST_ADDR_RANGE",
                                        "XVUK_REPEAT_INTERVAL",
                                        "KEP_XVUK_DEBUG",
                                        "KEP_XVUK_BLOCKTIME",
                                        "KEP_XVUK_RESTARTS",
                                        "KEP_HOST_ADDR_RANGE",
                                        nullptr};
    // The array size counts the closing nullptr too, so the 20 keywords give 21 rows and the last
    // one, with a null key, ends the table.
    keymap keys[sizeof names / sizeof names[0]];
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++)
        keys[i] = {(char *)names[i], nullptr, -1};
    char *line = getNextLineC_(fp, lineNum, 1);
    if (!line) {
        sectionPrematureEof(fn, f, *lineNum, "parameters");
        return false;
    }
    // An empty Parameters section is accepted, unlike an empty ResourceMap or administrator
    // section.
    if (isSectionEnd(line, f, lineNum, "parameters")) return true;
    if (!strchr(line, '=')) {
        tq_syslog(LOG_ERR, "%s: %s(%d): vertical section not supported, ignoring section", fn, f, *lineNum);
        doSkipSection(fp, lineNum, f, "parameters");
        return false;
    }
    // The line already taken from the file is passed along, otherwise its key would be lost. The
    // values are freed straight after the check and none is stored in the record.
    bool ok = readHvalues(keys, line, fp, f, lineNum, 0, "parameters") == 0;
    freekeyval(keys);
    return ok;
}

/* The ResourceMap section; false on a section error. */
bool doResourceMap(FILE *fp, const char *f, int *lineNum) {
    static const char fn[] = "doResourceMap";
    keymap keys[] = {
        {(char *)"RESOURCENAME", nullptr, -1}, {(char *)"LOCATION", nullptr, -1}, {nullptr, nullptr, -1}};
    char *line = getNextLineC_(fp, lineNum, 1);
    if (!line) {
        sectionPrematureEof(fn, f, *lineNum, "resourceMap");
        return false;
    }
    if (isSectionEnd(line, f, lineNum, "resourceMap")) {
        tq_syslog(LOG_WARNING, "%s: %s(%d): Empty resourceMap, no keywords or resources defined.", fn, f,
                  *lineNum);
        return false;
    }
    if (tqconf::horizontalRefused(line, fp, lineNum, fn, f, "resource", "resourceMap")) return false;
    if (!keyMatch(keys, line, 1)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section resource, ignoring section", fn,
                  f, *lineNum);
        doSkipSection(fp, lineNum, f, "resourceMap");
        return false;
    }
    // The two kinds of bad row differ: one whose values do not fit the keys is skipped and reading
    // goes on, while one refused by checkAndAddResourceMap ends the section with an error.
    while ((line = getNextLineC_(fp, lineNum, 1)) != nullptr) {
        if (isSectionEnd(line, f, lineNum, "resourceMap")) return true;
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for resourceMap section, ignoring line",
                      fn, f, *lineNum);
            continue;
        }
        if (checkAndAddResourceMap(keys, f, *lineNum) < 0) {
            doSkipSection(fp, lineNum, f, "resourceMap");
            return false;
        }
    }
    // Running out of file before the End line is logged but still counts as success, so the rows
    // added so far stay usable.
    sectionPrematureEof(fn, f, *lineNum, "resourceMap");
    return true;
}

/* The enabled predefined external resources with a location get their
 * resource maps. */
void addBuiltInResourceMaps() {
    static const char fn[] = "tq_addBuiltInExtResourceMap";
    static int timerSite;
    for (const struct predefExtRes *p = predefExtRes_; p->res.name[0]; p++) {
        if (!p->location || !tq_isBuiltInExtRes(p->res.name)) continue;
        // The position is looked up before the map is added, because the flags of that table entry
        // are changed afterwards. A resource absent from the table is skipped with a warning.
        int at = findSharedRes_(p->res.name);
        if (at < 0) {
            tq_syslog(LOG_WARNING, "%s: no built-in resource <%s> defined in resource list", fn, p->res.name);
            continue;
        }
        tqCallTimer timer;
        tq_timerStart(&timer, &timerSite, 1);
        int rc = addResourceMap(p->res.name, p->location, "built-in", 0);
        tq_timerStop(&timer, &timerSite, "addResourceMap");
        if (rc < 0) {
            tq_syslog(LOG_WARNING, "%s: addResourceMap() failed for built-in resource <%s>", fn, p->res.name);
            // One failure ends the whole loop, so the predefined resources after this one get no
            // map either.
            return;
        }
        struct resItem &r = sharedTqInfo_()->resTable[at];
        // Now that it has a map, the resource is marked shared instead of global. Its other flag
        // bits are kept.
        r.flags = (r.flags & ~RESF_GLOBAL) | RESF_SHARED;
    }
}

} // namespace

// Gives the same address on every call; the contents change with the next tq_readcluster_ex.
struct clusterConf *clusterConfRecord_(void) {
    return &record;
}

// Mode 1 appends the given list to the current administrators, mode 2 puts the given list in front
// of them, and another mode replaces them. With a, b current and b, c given, mode 1 yields a, b, c
// and mode 2 yields b, c, a. A null list counts as empty. On failure the current administrators
// stay unchanged.
int setAdmins(const struct admins *list, int mode) {
    static const char fn[] = "setAdmins";
    try {
        std::vector<std::string> names;
        std::vector<int> ids;
        auto has = [&](const char *n) {
            for (const std::string &s : names)
                if (s == n) return true;
            return false;
        };
        /* The first list, then the list appended to it. */
        std::vector<std::pair<std::string, int>> first, second;
        std::vector<std::pair<std::string, int>> current, worked;
        for (int i = 0; i < info.nAdmins; i++)
            current.push_back({info.admins[i], info.adminIds ? info.adminIds[i] : -1});
        for (int i = 0; list && i < list->nAdmins; i++)
            worked.push_back({list->adminNames[i], list->adminIds[i]});
        first = mode == 1 ? current : worked;
        if (mode == 1) second = worked;
        if (mode == 2) second = current;
        for (size_t i = 0; i < first.size(); i++) {
            if (first[i].first == "root") {
                // Position 0 is the primary administrator, so root is refused there but only
                // warned about further down the first list.
                if (i == 0) {
                    tq_syslog(LOG_ERR, "%s: root can not be the primary administrator", fn);
                    return -1;
                }
                tq_syslog(LOG_WARNING, "%s: root is defined as an administrator. This is not recommended.",
                          fn);
            }
            names.push_back(first[i].first);
            ids.push_back(first[i].second);
        }
        for (const auto &[n, id] : second) {
            // A name already taken keeps its earlier position and id. Since names grows in this
            // loop, repeats within the second list are dropped as well.
            if (has(n.c_str())) continue;
            names.push_back(n);
            ids.push_back(id);
        }
        // One spare element leaves a null pointer after the last name and avoids a zero-sized
        // request for an empty list.
        char **newNames = (char **)calloc(names.size() + 1, sizeof(char *));
        int *newIds = (int *)calloc(names.size() + 1, sizeof(int));
        bool ok = newNames && newIds;
        for (size_t i = 0; ok && i < names.size(); i++) {
            newNames[i] = strdup(names[i].c_str());
            newIds[i] = ids[i];
            ok = newNames[i] != nullptr;
        }
        if (!ok) {
            freeList(newNames, (int)names.size());
            free(newIds);
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
            return -1;
        }
        // The old arrays are released only here, once the new ones are complete, so running out of
        // memory earlier cannot leave info half replaced.
        freeList(info.admins, info.nAdmins);
        free(info.adminIds);
        info.admins = newNames;
        info.adminIds = newIds;
        info.nAdmins = (int)names.size();
        return 0;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        return -1;
    }
}

// Splits the value into words, turns them into a list of administrators and merges that into info.
// A nonzero lookup makes a word that is not a user be tried as a group. Returns 0, or -1 when
// nothing usable was found or a step failed.
int getClusAdmins(const char *value, const char *fname, int *lineNum, const char *secName, int lookup) {
    static const char fn[] = "getClusAdmins";
    const char *f = fname ? fname : "";
    const char *text = value ? value : "";
    emptyWork();
    char *copy = strdup(text);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "getAdmins", "malloc");
        tqerrno = TQE_MALLOC;
        return -1;
    }
    std::vector<std::string> names;
    try {
        char *cursor = copy;
        tqconf::Word w;
        while (w.next(&cursor))
            names.push_back(w.text);
    } catch (const std::bad_alloc &) {
        free(copy);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    free(copy);
    // Room for each word plus one, so "ann bob" starts with 3. Group members can exceed this,
    // which is why putInLists receives the capacity by address.
    workCapacity = (int)names.size() + 1;
    work.adminIds = (int *)calloc((size_t)workCapacity, sizeof(int));
    work.adminGIds = (int *)calloc((size_t)workCapacity, sizeof(int));
    work.adminNames = (char **)calloc((size_t)workCapacity, sizeof(char *));
    if (!work.adminIds || !work.adminGIds || !work.adminNames) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "getAdmins", "malloc");
        emptyWork();
        tqerrno = TQE_MALLOC;
        return -1;
    }
    static const char purpose[] = "for TAV administrator";
    for (const std::string &n : names) {
        // The user lookup comes first, so a name that is both a user and a group means the user.
        if (lookup && !getpwtavuser_(n.c_str())) {
            if (struct group *g = getgrnam(n.c_str())) {
                // The members are copied before they are used, because getgrnam returns static
                // storage that a later group lookup may overwrite.
                std::vector<std::string> members;
                for (char **m = g->gr_mem; m && *m; m++)
                    members.push_back(*m);
                for (const std::string &m : members)
                    if (putInLists(m.c_str(), &work, &workCapacity, purpose) < 0) return -1;
                // The group is replaced by its members and its own name is not added; an empty
                // group adds nothing. A name that is neither user nor group falls through to
                // putInLists below.
                continue;
            }
        }
        if (putInLists(n.c_str(), &work, &workCapacity, purpose) < 0) return -1;
    }
    if (work.nAdmins == 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): No valid user for section %s: %s", fn, f, *lineNum, secName, text);
        return -1;
    }
    // The manager ends up first whichever section comes first. Take manager ann and administrators
    // bob, ann: if the administrators come second, mode 1 keeps ann and appends bob; if the
    // manager comes second, mode 2 puts ann in front and then adds bob. Otherwise mode 3 replaces
    // the list.
    int mode = 3;
    if (strcasecmp(secName, "ClusterManager") == 0 && strcasecmp(lastAdminSection, "ClusterAdmins") == 0)
        mode = 2;
    if (strcasecmp(secName, "ClusterAdmins") == 0 && strcasecmp(lastAdminSection, "ClusterManager") == 0)
        mode = 1;
    snprintf(lastAdminSection, sizeof lastAdminSection, "%s", secName);
    return setAdmins(&work, mode) < 0 ? -1 : 0;
}

// Accepts the section either as key = value lines or as a keyword line followed by one row of
// values, told apart by an equals sign in the first line. Both forms yield one string for
// getClusAdmins. An empty section returns false.
bool do_Manager(FILE *fp, const char *fname, int *lineNum, const char *secName, int lookup) {
    static const char fn[] = "do_Manager";
    const char *f = fname ? fname : "";
    const bool manager = strcasecmp(secName, "ClusterManager") == 0;
    keymap keys[] = {{(char *)(manager ? "MANAGER" : "ADMINISTRATORS"), nullptr, -1}, {nullptr, nullptr, -1}};
    char *line = getNextLineC_(fp, lineNum, 1);
    if (!line) {
        sectionPrematureEof(fn, f, *lineNum, secName);
        return false;
    }
    if (isSectionEnd(line, f, lineNum, secName)) return false;
    std::string value;
    if (strchr(line, '=')) {
        if (readHvalues(keys, line, fp, f, lineNum, 1, secName) < 0) {
            freekeyval(keys); /* a section cut short keeps what it read */
            return false;
        }
        // The value is copied into the string first, since freekeyval releases the keymap's own
        // text.
        value = rowValue(keys[0]);
        freekeyval(keys);
    } else {
        if (!keyMatch(keys, line, 1)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section %s, ignoring section", fn,
                      f, *lineNum, secName);
            doSkipSection(fp, lineNum, f, secName);
            return false;
        }
        line = getNextLineC_(fp, lineNum, 1);
        if (!line) return true;
        if (isSectionEnd(line, f, lineNum, secName)) return false;
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section %s, ignoring section", fn, f,
                      *lineNum, secName);
            doSkipSection(fp, lineNum, f, secName);
            return false;
        }
        value = rowValue(keys[0]);
        freekeyval(keys);
    }
    return getClusAdmins(value.c_str(), f, lineNum, secName, lookup) == 0;
}

// Reads with lookup on, which also makes an administrator section mandatory.
struct clusterConf *tq_readcluster(const char *file, struct tqInfo *given) {
    return tq_readcluster_ex(file, given, 1);
}

// Returns the static record, or null on failure, so the caller must not free it and should expect
// the next read to overwrite it. With lookup 0, groups are not expanded and a file without
// administrator sections is accepted.
struct clusterConf *tq_readcluster_ex(const char *file, struct tqInfo *given, int lookup) {
    static const char fn[] = "tq_readcluster";
    if (!file || !given) {
        tq_syslog(LOG_ERR, file ? "%s: TAV information is NULL" : "%s: filename is NULL", fn);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    // The reset comes before the file is opened, so even a read that fails to open it discards the
    // previous configuration.
    resetRecord();
    if (!makeHostView(given)) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    FILE *fp = tqOpenText(file, TQ_TEXT_AS_PROCESS, nullptr);
    if (!fp) {
        if (logclass & LC_EXEC) tq_syslog(LOG_DEBUG, "%s: %s(%s) failed.", fn, "fopen", file);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    int lineNum = 0;
    bool sectionError = false, adminSeen = false, adminOk = false, managerSeen = false, adminsSeen = false;
    char *rest;
    while ((rest = getBeginLine(fp, &lineNum)) != nullptr) {
        char *cursor = rest;
        tqconf::Word w;
        if (!w.next(&cursor)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Keyword expected after Begin. Ignoring section",
                      "tq_readclusterfname", file, lineNum);
            doSkipSection(fp, &lineNum, file, "unknown");
            continue;
        }
        std::string name = w.text;
        const char *sec = name.c_str();
        if (strcasecmp(sec, "clustermanager") == 0 || strcasecmp(sec, "clusteradmins") == 0) {
            // A reference, so that setting seen below marks the right section kind. Each kind is
            // read once, and a repeat is skipped without counting as an error.
            bool &seen = strcasecmp(sec, "clustermanager") == 0 ? managerSeen : adminsSeen;
            if (seen) {
                tq_syslog(LOG_ERR, "%s: %s(%d): More than one %s section defined; ignored.", fn, file,
                          lineNum, sec);
                doSkipSection(fp, &lineNum, file, sec);
                continue;
            }
            seen = adminSeen = true;
            const char *canonical =
                strcasecmp(sec, "clustermanager") == 0 ? "ClusterManager" : "ClusterAdmins";
            // A failed administrator section is an error only if none succeeded before it. A later
            // success does not clear an error already noted.
            if (do_Manager(fp, file, &lineNum, canonical, lookup))
                adminOk = true;
            else if (!adminOk)
                sectionError = true;
        } else if (strcasecmp(sec, "parameters") == 0) {
            if (!do_Clparams(fp, file, &lineNum)) sectionError = true;
        } else if (strcasecmp(sec, "remoteclusters") == 0) {
            doSkipSection(fp, &lineNum, file, sec);
        } else if (strcasecmp(sec, "host") == 0) {
            if (!do_Hosts(fp, file, &lineNum, &hostView)) sectionError = true;
        } else if (strcasecmp(sec, "resourceMap") == 0) {
            if (!doResourceMap(fp, file, &lineNum)) sectionError = true;
        } else {
            // An unknown section is logged and skipped but does not make the read fail.
            tq_syslog(LOG_ERR, "%s %s(%d): Invalid section name %s, ignoring section", fn, file, lineNum,
                      sec);
            doSkipSection(fp, &lineNum, file, sec);
        }
    }
    fclose(fp);
    // Tests whether a section was present, not whether it was good; a bad one is covered by
    // sectionError.
    if (lookup && !adminSeen) {
        tq_syslog(LOG_ERR, "%s: %s(%d): ClusterAdmins section missing or not valid", fn, file, lineNum);
        return nullptr;
    }
    // This check precedes the one for section errors, so a file without hosts gives a non-null
    // record with numHosts 0, and callers have to look at the count.
    if (record.numHosts == 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): No hosts configured.", fn, file, lineNum);
        return &record;
    }
    if (sectionError) return nullptr;
    // Runs last, after every section of the file has been handled and only when none reported an
    // error.
    addBuiltInResourceMaps();
    return &record;
}
