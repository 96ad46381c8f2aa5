/* The users file reader. */
#include "batch/tvq.conf/tvq.readuser.h"

#include <grp.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <time.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.groupsect.h"
#include "batch/tvq.proto/tvq.error.h"

// Turns the users configuration into one result block, uConf, in two stages. The section readers
// first fill working tables of pointers (users, usergroups, userMapping); buildResult then copies
// the records flat into arrays of uConf. Both sides point to the same texts afterwards, so after a
// successful read the result is freed deep and the working tables shallow, while a failed read
// does the reverse. Errors travel through tvqerrno: a warning costs a value, row or section and
// the reading goes on, but TVQE_NO_MEM ends the read.
int *adminIDarray = nullptr;
int numAdminIDs = 0;

namespace {

const char kReader[] = "tvq_readuser_ex";
constexpr float kUnsetFloat = CONF_INFINIT_FLOAT;
constexpr int kUgroupBuckets = 4096;

// Backs ugroupHT only while a read runs; emptyUgroupNames clears that pointer again on success and
// on failure.
hTab ugroupNames;

// Saves the name pointer across the memset, so the record must already hold its final name. Limits
// and job counters become unlimited or unset, and the priority stays at the 0 left by the memset.
void resetUser(userInfoEnt *u) {
    char *name = u->userName;
    memset(u, 0, sizeof *u);
    u->userName = name;
    u->pJobLimit = kUnsetFloat;
    u->maxJobs = u->numStartJobs = u->numJobs = u->numPend = u->numRun = u->numSsusp = u->numUsusp =
        u->numReserve = u->maxPendJobs = u->maxPendSlots = CONF_INFINIT_INT;
}

// The result is false in every case, so callers can return it directly; in a function returning
// int it becomes 0.
bool noMem(const char *func, const char *call, size_t size) {
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", func, call, (int)size);
    tvqerrno = TVQE_NO_MEM;
    return false;
}

// These values index the keymap built in doUsers, so the order here and the order of its entries
// must change together. U_NCOLS sizes that array, with one more entry for the null terminator.
enum UCol { U_NAME, U_MAXJOBS, U_JLP, U_MAXPEND, U_MAXSLOTS, U_PRIORITY, U_NCOLS };

// The initial values are what a row gets for a column that is absent, empty or rejected: no limit,
// and priority 0.
struct Limits {
    int maxJobs = CONF_INFINIT_INT;
    float pJobLimit = kUnsetFloat;
    int maxPendJobs = CONF_INFINIT_INT;
    int maxPendSlots = CONF_INFINIT_INT;
    int priority = 0;
};

// A bad value costs only its own limit: it is logged, tvqerrno becomes TVQE_CONF_WARNING, and the
// rest of the row still counts.
Limits readLimits(keymap *keys, const char *file, int line) {
    static const char func[] = "do_Users";
    Limits l;
    // The flag angled chooses only between two wordings of the message; the parsing is the same
    // for both.
    auto intKey = [&](UCol c, int *out, bool angled) {
        const char *v = keys[c].val;
        if (!v || !*v) return;
        int n = my_atoi(v, CONF_INFINIT_INT, -1);
        if (n == TQ_ATOI_FAIL) {
            tq_syslog(LOG_ERR,
                      angled ? "%s: File %s at line %d: Invalid value <%s> for key <%s>; ignored."
                             : "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.",
                      func, file, line, v, keys[c].key);
            tvqerrno = TVQE_CONF_WARNING;
            return;
        }
        *out = n;
    };
    intKey(U_MAXJOBS, &l.maxJobs, true);
    intKey(U_MAXPEND, &l.maxPendJobs, false);
    intKey(U_MAXSLOTS, &l.maxPendSlots, false);
    if (const char *v = keys[U_JLP].val; v && *v) {
        float f = my_atof(v, kUnsetFloat, -1.0f);
        // The failure value of my_atof is also the unset limit, so nothing needs storing here:
        // pJobLimit already holds it.
        if (f == kUnsetFloat) {
            tq_syslog(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.", func, file,
                      line, v, keys[U_JLP].key);
            tvqerrno = TVQE_CONF_WARNING;
        } else {
            l.pJobLimit = f;
        }
    }
    if (const char *v = keys[U_PRIORITY].val; v && *v) {
        int n = confPriorityValue(func, file, line, v, keys[U_PRIORITY].key);
        if (n != TQ_ATOI_FAIL) l.priority = n;
    }
    return l;
}

// Passes redefine as 1, so a name that already has a record takes over the new limits instead of
// being reported as a duplicate.
bool add(const std::string &name, const Limits &l, const char *fname) {
    return addUser(name.c_str(), l.maxJobs, l.maxPendJobs, l.maxPendSlots, fname, 1, l.priority,
                   l.pJobLimit) == 1;
}

/* The header checks of a vertical section of tvq.users; false skips it
 * (the caller returns 0). */
bool sectionStart(tqConf *conf, const char *func, int *lineNum, const char *name, char **header,
                  bool warnHorizontal) {
    const char *file = curConfFile(conf);
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (!line) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", func, file, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    // The end line has already been consumed here, so an empty section needs no
    // doSkipSection_conf, unlike the horizontal case below.
    if (isSectionEnd(line, file, lineNum, name)) {
        tq_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", func, file, *lineNum, name);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    // One '=' anywhere in the keyword line marks the horizontal format. The rest of the section is
    // passed over so that the caller's search for the next section does not start in the middle of
    // it.
    if (strchr(line, '=')) {
        tq_syslog(
            warnHorizontal ? LOG_WARNING : LOG_ERR,
            "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
            "ignored",
            func, file, *lineNum, name);
        doSkipSection_conf(conf, lineNum, file, name);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    *header = line;
    return true;
}

/* Whether a user row names a group: a user group of the configuration, or
 * a Unix group (checked or added as the options ask).  -1 when memory ran
 * out, 0 when the row is ignored, 1 to go on with *group set. */
int userRowGroup(const std::string &bare, const char *func, const char *file, int line, int options,
                 bool *group) {
    *group = findGroupInfo(bare.c_str(), USER_GRP) != nullptr;
    // Without options no account or Unix group is looked up: the name is accepted as it stands.
    if (!options || *group) return 1;
    struct group *gr = nullptr;
    // A trailing slash asks for a Unix group outright: "staff/" looks up "staff" and skips the
    // account lookup. Without the slash, an account wins over a Unix group of the same name.
    // back() needs a non-empty name, which doUsers ensures by dropping empty names and by not
    // stripping a lone "@".
    bool slash = bare.back() == '/';
    bool user = false;
    if (slash)
        gr = mygetgrnam(bare.substr(0, bare.size() - 1).c_str());
    else if (bare == "default" || getpwtavuserEnh(bare.c_str()))
        user = true;
    else
        gr = mygetgrnam(bare.c_str());
    // An unknown name is only warned about; the function still returns 1 and the row is kept as an
    // ordinary user.
    if (!user && !gr) {
        tq_syslog(LOG_WARNING,
                  "%s: File %s at line %d: Unknown user <%s>; Maybe a windows user or of another domain.",
                  func, file, line, bare.c_str());
        tvqerrno = TVQE_CONF_WARNING;
    } else if (gr && (options & (CONF_CHECK_UNIXGRP | CONF_EXPAND_UGRP | CONF_NO_EXPAND))) {
        // The name with its slash is passed on only when the row was written that way. A failure
        // drops just this row, unless memory ran out, which has to end the whole read.
        if (!addUnixGrp(gr, slash ? bare.c_str() : nullptr, file, line, "", 0)) {
            if (tvqerrno == TVQE_NO_MEM) return -1;
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignored", func,
                      file, line, bare.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            return 0;
        }
        *group = true;
    }
    return 1;
}

/* A group row, or one for each member: the row itself when groups stay as
 * written, else each member not on a row of its own.  -1 when memory ran
 * out. */
int addGroupRow(const std::string &name, const std::string &bare, bool group, const Limits &l,
                const char *func, const char *file, int line, int options,
                const std::set<std::string> &explicitUsers) {
    int n = 0;
    char **members = expandGrp(bare.c_str(), &n, USER_GRP);
    if (!members) {
        if (tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", func, "expandGrp");
            return -1;
        }
        /* A group without members expands to nothing. */
        n = 0;
    }
    /* The copy may run out of storage: the array goes either way. */
    tvqconf::HeldTexts held{members, n};
    std::vector<std::string> ms;
    for (int i = 0; members && i < n; i++)
        ms.emplace_back(members[i]);
    held.release();
    // A lone member "all" is refused like an empty group; otherwise the loop below would give the
    // limits to a record named "all". An empty expansion of a name that is not a group passes
    // without a message.
    if ((ms.size() == 1 && ms[0] == "all") || (group && ms.empty())) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: user group <%s> with no members is ignored", func, file,
                  line, bare.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    // The conditional applies to the whole && expression: -1 only if add failed for lack of
    // memory, else 0. The name goes in as written, so "dev@" keeps its "@" in the record.
    if (options & CONF_NO_EXPAND) return !add(name, l, file) && tvqerrno == TVQE_NO_MEM ? -1 : 0;
    for (const std::string &m : ms) {
        if (explicitUsers.count(m)) continue;
        if (!add(m, l, file)) {
            if (tvqerrno == TVQE_NO_MEM) return -1;
            continue;
        }
        if (group)
            addGroupInfo(bare.c_str(), l.maxJobs, l.maxPendJobs, l.maxPendSlots, l.priority, l.pJobLimit);
    }
    return 0;
}

/* 0 to go on with the file; -1 when memory ran out. */
int doUsers(tqConf *conf, int *lineNum, int options) {
    static const char func[] = "do_Users";
    const char *file = curConfFile(conf);
    // The entries follow the order of UCol, and the null key ends the list. The values are filled
    // anew by mapValues for each row.
    keymap keys[U_NCOLS + 1] = {{(char *)"USER_NAME", nullptr, -1},
                                {(char *)"MAX_JOBS", nullptr, -1},
                                {(char *)"JL/P", nullptr, -1},
                                {(char *)"MAX_PEND_JOBS", nullptr, -1},
                                {(char *)"MAX_PEND_SLOTS", nullptr, -1},
                                {(char *)"PRIORITY", nullptr, -1},
                                {nullptr, nullptr, -1}};
    /* The row values go also when a row runs out of storage. */
    struct KeysHeld {
        keymap *k;
        ~KeysHeld() { freekeyval(k); }
    } held{keys};
    char *line = nullptr;
    if (!sectionStart(conf, func, lineNum, "user", &line, false)) return 0;
    if (!keyMatch(keys, line, 0)) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Keyword line format error for User section; ignoring section",
                  func, file, *lineNum);
        doSkipSection_conf(conf, lineNum, file, "user");
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    // Only the name column is required, since no row could be tied to a user without it. A missing
    // limit column simply leaves the default of Limits in place.
    if (keys[U_NAME].position < 0) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: User name required for User section; ignoring section",
                  func, file, *lineNum);
        doSkipSection_conf(conf, lineNum, file, "user");
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    const bool expandRows = options & (CONF_EXPAND_UGRP | CONF_NO_EXPAND);
    // rowNames holds the names as written, so "dev" and "dev@" count as different rows.
    // explicitUsers holds the plain rows whose limits a later "@" row must not replace.
    std::set<std::string> rowNames, explicitUsers;
    int result = 0;
    for (;;) {
        line = getNextLineC_conf(conf, lineNum, 1);
        // Asked again after each line, so that messages name the file the reader is in now, not
        // the one where the section began.
        file = curConfFile(conf);
        if (!line) {
            tq_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", func, file, *lineNum);
            tvqerrno = TVQE_CONF_WARNING;
            // A file that ends inside the section is not fatal: the rows read so far stay, and
            // result is still 0.
            break;
        }
        if (isSectionEnd(line, file, lineNum, "user")) break;
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: Values do not match keys in User section; ignoring line", func,
                      file, *lineNum);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        std::string name = keys[U_NAME].val ? keys[U_NAME].val : "";
        if (name.empty()) continue;
        // A trailing "@" asks for one record per member: "dev@" gives bare "dev". A lone "@" is
        // too short for this and stays an ordinary name. The length check below applies only to
        // names without the suffix: 511 characters pass, 512 do not.
        bool perMember = name.size() >= 2 && name.back() == '@';
        std::string bare = perMember ? name.substr(0, name.size() - 1) : name;
        if (!perMember && name.size() > USER_MAX_NAME) {
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The user name <%s> cannot be longer than %d characters. "
                      "Ignoring line.",
                      func, file, *lineNum, name.c_str(), USER_MAX_NAME);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // The name is noted before the group lookup, so repeating a row that was ignored there is
        // still reported as a duplicate.
        if (!rowNames.insert(name).second) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d: User name <%s> cannot be specified more than once; ignoring line.",
                func, file, *lineNum, name.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        bool group = false;
        int looked = userRowGroup(bare, func, file, *lineNum, options, &group);
        if (looked < 0) {
            result = -1;
            break;
        }
        if (looked == 0) continue;
        Limits l = readLimits(keys, file, *lineNum);

        if (!perMember && !expandRows) {
            if (!add(name, l, file)) {
                if (tvqerrno == TVQE_NO_MEM) {
                    result = -1;
                    break;
                }
                continue;
            }
            // Makes a plain row win over a group row in either order. Take dev with members ann
            // and bob and no expanding option: after "ann 10", the row "dev@ 5" skips ann and
            // gives bob 5. If "dev@ 5" comes first, ann gets 5 and her own row then redefines her
            // to 10.
            explicitUsers.insert(name);
            continue;
        }
        if (addGroupRow(name, bare, group, l, func, file, *lineNum, options, explicitUsers) < 0) {
            result = -1;
            break;
        }
    }
    freekeyval(keys);
    return result;
}

/* Keeps the accepted words of a UserMap value; -1 when memory ran out. */
int checkUMapUserEntry(char **value, const char *file, int lineNum, bool checkUser, bool allowAll,
                       bool cluster) {
    static const char func[] = "do_UserMapping";
    std::string kept;
    for (const std::string &w : tvqconf::blankWords(*value)) {
        std::string name = w;
        if (cluster) {
            // Both "ann" and "ann@" are rejected here. "ann@east" splits at the first "@" into the
            // name "ann" and the cluster "east", which must equal a name in sConf exactly. With no
            // cluster names in sConf, no word passes.
            size_t at = w.find('@');
            if (at == std::string::npos || at + 1 == w.size()) {
                tq_syslog(LOG_WARNING, "%s: File %s at line %d: invalid entry: %s", func, file, lineNum,
                          w.c_str());
                tvqerrno = TVQE_CONF_WARNING;
                continue;
            }
            std::string clusterName = w.substr(at + 1);
            bool known = false;
            for (int i = 0; sConf.clusterNames && i < sConf.numCls; i++)
                if (sConf.clusterNames[i] && clusterName == sConf.clusterNames[i]) known = true;
            if (!known) {
                tq_syslog(LOG_ERR, "%s: File %s UserMap at line %d: %s is not a recognizable cluster name",
                          func, file, lineNum, clusterName.c_str());
                tvqerrno = TVQE_CONF_WARNING;
                continue;
            }
            name = w.substr(0, at);
        }
        if (checkUser) {
            // The working tables are asked before the account lookup, so users and groups from
            // sections read earlier are accepted even without an account. The order of the
            // sections in the file therefore matters.
            bool ok = getWorkingUser(name.c_str()) || findGroupInfo(name.c_str(), USER_GRP) ||
                      (allowAll && name == "all") || getpwtavuserEnh(name.c_str());
            if (!ok) {
                tq_syslog(LOG_WARNING,
                          "%s: File %s at line %d: invalid user or user group name: %s; ignoring entry", func,
                          file, lineNum, name.c_str());
                tvqerrno = TVQE_CONF_WARNING;
                continue;
            }
        }
        // Keeps the whole word, with its cluster part, not only the name that was checked.
        kept += w + " ";
    }
    char *copy = strdup(kept.c_str());
    // noMem returns false, so this yields -1. The old value is freed only after the copy exists,
    // so on failure the keymap still owns a valid text.
    if (!copy) return noMem(func, "malloc", kept.size() + 1) ? 0 : -1;
    free(*value);
    *value = copy;
    return 0;
}

// Reads rows of LOCAL, REMOTE and DIRECTION, addressed below as keys 0, 1 and 2. A row becomes a
// mapping only if both lists keep at least one word and the direction is valid.
int doUserMapping(tqConf *conf, int *lineNum) {
    static const char func[] = "do_UserMapping";
    const char *file = curConfFile(conf);
    keymap keys[] = {{(char *)"LOCAL", nullptr, -1},
                     {(char *)"REMOTE", nullptr, -1},
                     {(char *)"DIRECTION", nullptr, -1},
                     {nullptr, nullptr, -1}};
    /* The row values go also when a row runs out of storage. */
    struct KeysHeld {
        keymap *k;
        ~KeysHeld() { freekeyval(k); }
    } held{keys};
    char *line = nullptr;
    if (!sectionStart(conf, func, lineNum, "usermap", &line, true)) return 0;
    if (!keyMatch(keys, line, 1)) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Keyword line format error for section <%s>; ignoring section",
                  func, file, *lineNum, "usermap");
        doSkipSection_conf(conf, lineNum, file, "usermap");
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    int result = 0;
    for (;;) {
        line = getNextLineC_conf(conf, lineNum, 1);
        file = curConfFile(conf);
        if (!line) {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d, premature EOF", func, file, *lineNum);
            tvqerrno = TVQE_CONF_WARNING;
            break;
        }
        if (isSectionEnd(line, file, lineNum, "usermap")) break;
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: Values do not match keys in %s section; ignoring line", func,
                      file, *lineNum, "usermap");
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // numOfUserMapping counts over all UserMap sections of the read. Rows beyond the limit are
        // still read and logged one by one, so the loop reaches the section's end and the file can
        // go on.
        if (numOfUserMapping >= MAX_USER_MAPPING) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: the number of configured UserMapping reaches the limit <%d>; "
                      "ignoring "
                      "the rest defined",
                      func, file, *lineNum, MAX_USER_MAPPING);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // Local words must name a known user or group, or be "all". For remote words only the
        // cluster is checked, not the user name in front of it.
        if (checkUMapUserEntry(&keys[0].val, file, *lineNum, true, true, false) < 0 ||
            checkUMapUserEntry(&keys[1].val, file, *lineNum, false, false, true) < 0) {
            result = -1;
            break;
        }
        const char *dir = keys[2].val ? keys[2].val : "";
        // The comparison is exact, so "Export" is rejected, and so is a missing direction.
        if (strcmp(dir, "export") != 0 && strcmp(dir, "import") != 0) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: %s is an unknown direction specifier, should either be import "
                      "or export",
                      func, file, *lineNum, dir);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // One side lost all its words; the filter has already logged each rejected one, so the row
        // goes without a further message.
        if (!*keys[0].val || !*keys[1].val) continue;
        auto *m = (userMap *)calloc(1, sizeof(userMap));
        if (!m) {
            noMem(func, "calloc", sizeof(userMap));
            result = -1;
            break;
        }
        m->local = keys[0].val;
        m->remote = keys[1].val;
        m->direction = keys[2].val;
        // The record owns the three texts from here on. Without clearing the keys, freekeyval
        // would free them while the mapping still points to them.
        keys[0].val = keys[1].val = keys[2].val = nullptr;
        userMapping[numOfUserMapping++] = m;
    }
    freekeyval(keys);
    return result;
}

// The data of the entries is kept because the table does not own it. Clearing ugroupHT stops later
// lookups from reaching a freed table, and the readiness test allows a call before the first
// h_initTab_.
void emptyUgroupNames() {
    if (h_tabReady_(&ugroupNames)) h_freeTab_(&ugroupNames, HTAB_KEEP_DATA);
    ugroupHT = nullptr;
}

/* Flat copies of the working records into the result. */
bool buildResult() {
    static const char func[] = "tvq_readuser_ex";
    /* UNIX groups taken over during the read were already appended; the
     * working table holds them too. */
    free(uConf->ugroupList);
    uConf->ugroupList = nullptr;
    uConf->nUgroups = 0;
    using tvqconf::flatCopy;
    // The copies are shallow: texts and member lists are shared with the working records, not
    // duplicated. From a successful end on, only one side may be freed deep.
    if (!flatCopy(usergroups, numofugroups, &uConf->ugroupList, &uConf->nUgroups))
        return noMem(func, "calloc", (size_t)numofugroups * sizeof(groupInfoEnt));
    emptyUgroupNames();
    if (!flatCopy(users, numofusers, &uConf->userList, &uConf->nUsers))
        return noMem(func, "calloc", (size_t)numofusers * sizeof(userInfoEnt));
    if (!flatCopy(userMapping, numOfUserMapping, &uConf->mappingList, &uConf->nUserMapping))
        return noMem(func, "calloc", (size_t)numOfUserMapping * sizeof(userMap));
    return true;
}

/* The working records' contents now belong to the result: a failed read
 * frees them through the working tables, so the result keeps only its
 * arrays. */
struct userConf *failRead() {
    // Replaces TVQE_NO_MEM, so the caller sees the same code for every failed read.
    tvqerrno = TVQE_CONF_FATAL;
    emptyUgroupNames();
    freeWorkUser(1);
    if (uConf) freeUConf(uConf, 0);
    return nullptr;
}

// Starts from empty tables. The old result is freed deep and the working tables shallow, because
// both point to the same texts after a successful read; freeing both deep would free them twice.
bool prepareResult() {
    if (!uConf) {
        uConf = (userConf *)calloc(1, sizeof(userConf));
        if (!uConf) return noMem(kReader, "calloc", sizeof(userConf));
    } else {
        freeUConf(uConf, 1);
    }
    freeWorkUser(0);
    // freeWorkUser clears only the slots below numofugroups; this covers the whole table.
    for (int i = 0; i < MAX_GROUPS; i++)
        usergroups[i] = nullptr;
    numofugroups = 0;
    usersize = 0;
    return true;
}

struct userConf *readUsers(struct tqConf *conf, int options, struct clusterConf *cc, struct sharedConf *sc) {
    // Cleared first, because the section loop tests tvqerrno for TVQE_NO_MEM and a value from an
    // earlier call would end this read.
    tvqerrno = 0;
    if (!conf) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "conf");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    if (sc) sConf = *sc;
    if (!conf->confhandle) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "confhandle");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    /* A checking read compares names with the cluster file. */
    if (!cc && options) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "clusterConf");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    // Comes after the argument checks, so a call refused above leaves the previous result in uConf
    // untouched.
    if (!prepareResult()) return failRead();
    /* Group members are checked against the batch hosts. */
    tvqconf::IndexedRead hostsIndexed{tvqconf::hostIndex};
    tvqconf::hostIndex.start(hosts, numofhosts, [](const hostInfoEnt *h, std::string *k) {
        return tvqconf::hostKey(h->hostName, k);
    });
    tvqconf::IndexedRead indexed{tvqconf::userIndex};
    // Must follow prepareResult, whose freeWorkUser stops this index. The table is still empty
    // here; addUser reports each new record to the index as it goes in.
    tvqconf::userIndex.start(users, numofusers, [](const userInfoEnt *u, std::string *k) {
        if (u->userName) *k = u->userName;
        return u->userName != nullptr;
    });
    // Rewinds the handle, so a configuration that has been read before is read again from its
    // first line.
    conf->confhandle->curNode = conf->confhandle->rootNode;
    conf->confhandle->lineCount = 0;
    emptyUgroupNames();
    h_initTab_(&ugroupNames, kUgroupBuckets);
    ugroupHT = &ugroupNames;
    if (cc) cConf = *cc;

    int lineNum = 0;
    std::string section;
    const char *file = nullptr;
    while (tvqconf::nextSectionName(conf, &lineNum, kReader, &section, &file)) {
        int rc = 0;
        if (strcasecmp(section.c_str(), "user") == 0) {
            rc = doUsers(conf, &lineNum, options);
        } else if (strcasecmp(section.c_str(), "usergroup") == 0) {
            tvqconf::Stopwatch watch;
            // A failure other than lack of memory does not end the read; the loop goes on to the
            // next section.
            if (!do_Groups(usergroups, conf, file, &lineNum, &numofugroups, options) &&
                tvqerrno == TVQE_NO_MEM)
                rc = -1;
            watch.report("tvq_readuser_ex/do_Groups");
        } else if (strcasecmp(section.c_str(), "usermap") == 0) {
            rc = doUserMapping(conf, &lineNum);
        } else {
            tq_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name %s; ignoring section", kReader,
                      file, lineNum, section.c_str());
            doSkipSection_conf(conf, &lineNum, file, section.c_str());
            tvqerrno = TVQE_CONF_WARNING;
        }
        // tvqerrno is tested besides rc, so an allocation failure that a section reader left there
        // without returning -1 also ends the read.
        if (rc < 0 || tvqerrno == TVQE_NO_MEM) return failRead();
    }
    if (!buildResult()) return failRead();
    return uConf;
}

} // namespace

struct userConf *tvq_readuser_ex(struct tqConf *conf, int options, struct clusterConf *cc,
                                 struct sharedConf *sc) {
    struct userConf *r = nullptr;
    try {
        r = readUsers(conf, options, cc, sc);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kReader, "malloc");
        r = failRead();
    }
    return r;
}

// Without a sharedConf, sConf keeps what it held before, and remote entries of UserMap are checked
// against those cluster names.
struct userConf *tvq_readuser(struct tqConf *conf, int options, struct clusterConf *cc) {
    return tvq_readuser_ex(conf, options, cc, nullptr);
}

int addUser(const char *name, int maxJobs, int maxPendJobs, int maxPendSlots, const char *fname, int redefine,
            int priority, float pJobLimit) {
    static const char func[] = "addUser";
    if (!name) return 0;
    userInfoEnt *u = getWorkingUser(name);
    if (u && !redefine) {
        if (fname) {
            tq_syslog(LOG_ERR, "addUser: %s: User <%s> is multiply defined; retaining old definition", fname,
                      name);
            tvqerrno = TVQE_CONF_WARNING;
        }
        return 0;
    }
    // Copied before anything changes: a failure leaves an existing record whole, and name may even
    // point to the userName that is freed below.
    char *copy = strdup(name);
    if (!copy) return noMem(func, "malloc", strlen(name) + 1);
    if (!u) {
        if (numofusers >= usersize) {
            // The table grows from 5 to 10 to 20 entries and so on. Only the array of pointers
            // moves, so pointers to the records themselves stay valid.
            int size = usersize > 0 ? usersize * 2 : 5;
            auto **grown = (userInfoEnt **)realloc(users, (size_t)size * sizeof(userInfoEnt *));
            if (!grown) {
                free(copy);
                return noMem(func, "myrealloc", (size_t)size * sizeof(userInfoEnt *));
            }
            // Stored at once, because realloc has already given up the old array; if the calloc
            // below fails, the table is still consistent.
            users = grown;
            usersize = size;
        }
        u = (userInfoEnt *)calloc(1, sizeof(userInfoEnt));
        if (!u) {
            free(copy);
            return noMem(func, "malloc", sizeof(userInfoEnt));
        }
        users[numofusers++] = u;
        tvqconf::userIndex.added(name, numofusers - 1, users, numofusers);
        // The lookup table is kept up only while the cache is in use. Its entry points to the
        // record itself, so freeWorkUser has to empty it together with the records.
        if (validUserHostCacheTab && h_tabReady_(&userInfoTab)) {
            hEnt *e = h_addEnt_(&userInfoTab, name, nullptr);
            if (e) e->hData = reinterpret_cast<int *>(u);
        }
    } else {
        free(u->userName);
    }
    // The order matters: resetUser keeps the name but wipes everything else, so the name goes in
    // before it and the limits after it.
    u->userName = copy;
    resetUser(u);
    u->maxJobs = maxJobs;
    u->maxPendJobs = maxPendJobs;
    u->maxPendSlots = maxPendSlots;
    u->priority = priority;
    u->pJobLimit = pJobLimit;
    return 1;
}

int setDefaultUser(void) {
    static const char func[] = "handleUserMem";
    if (!uConf) {
        uConf = (userConf *)calloc(1, sizeof(userConf));
        if (!uConf) {
            noMem(func, "calloc", sizeof(userConf));
            tvqerrno = TVQE_CONF_FATAL;
            return -1;
        }
    } else {
        freeUConf(uConf, 1);
    }
    freeWorkUser(0);
    // The working table was just emptied, so the new record is users[0], which the copy below
    // relies on.
    if (!addUser("default", CONF_INFINIT_INT, CONF_INFINIT_INT, CONF_INFINIT_INT, "setDefaultUser", 1, 0,
                 kUnsetFloat) ||
        !(uConf->userList = (userInfoEnt *)calloc(1, sizeof(userInfoEnt)))) {
        // No record has reached the result yet, so the name is freed through the working table and
        // the result gives up only its arrays.
        freeWorkUser(1);
        freeUConf(uConf, 0);
        tvqerrno = TVQE_CONF_FATAL;
        return -1;
    }
    // Shares the name with the working record, as buildResult does, so the same rule of freeing
    // only one side deep holds here.
    uConf->userList[0] = *users[0];
    uConf->nUsers = 1;
    return 0;
}

void freeUConf(struct userConf *uc, int deep) {
    if (!uc) return;
    // Only the value 1 frees the contents; any other value frees just the arrays.
    if (deep == 1) {
        for (int i = 0; uc->ugroupList && i < uc->nUgroups; i++)
            freeGroupInfo(&uc->ugroupList[i]);
        for (int i = 0; uc->userList && i < uc->nUsers; i++)
            free(uc->userList[i].userName);
        for (int i = 0; uc->equivalentList && i < uc->nUserEquivalent; i++)
            free(uc->equivalentList[i]);
        for (int i = 0; uc->mappingList && i < uc->nUserMapping; i++) {
            free(uc->mappingList[i].local);
            free(uc->mappingList[i].remote);
            free(uc->mappingList[i].direction);
        }
    }
    free(uc->ugroupList);
    free(uc->userList);
    free(uc->equivalentList);
    free(uc->mappingList);
    uc->ugroupList = nullptr;
    uc->userList = nullptr;
    uc->equivalentList = nullptr;
    uc->mappingList = nullptr;
    // With the counts at zero and the pointers null, the block can be filled again, and a second
    // call finds nothing to free.
    uc->nUgroups = uc->nUsers = uc->nUserEquivalent = uc->nUserMapping = 0;
}

void freeWorkUser(int deep) {
    // Stopped first, since the index refers to the table and records that are freed below.
    tvqconf::userIndex.stop();
    for (int i = 0; i < numofugroups && i < MAX_GROUPS; i++) {
        if (!usergroups[i]) continue;
        // freeGroupInfo releases what the record points to, not the record, so the free below is
        // needed in both modes.
        if (deep == 1) freeGroupInfo(usergroups[i]);
        free(usergroups[i]);
        usergroups[i] = nullptr;
    }
    numofugroups = 0;
    for (int i = 0; users && i < numofusers; i++) {
        if (deep == 1) free(users[i]->userName);
        free(users[i]);
    }
    free(users);
    users = nullptr;
    numofusers = usersize = 0;
    if (validUserHostCacheTab && h_tabReady_(&userInfoTab)) {
        // The entries point to user records freed just above, so the table is dropped without
        // touching its data and set up again at once, ready for the next addUser.
        h_freeTab_(&userInfoTab, HTAB_KEEP_DATA);
        h_initTab_(&userInfoTab, CONF_LOOKUP_BUCKETS);
    }
    for (int i = 0; i < numOfUserEquivalent && i < MAX_USER_EQUIVALENT; i++) {
        if (deep == 1) free(userEquivalent[i]);
        userEquivalent[i] = nullptr;
    }
    numOfUserEquivalent = 0;
    for (int i = 0; i < numOfUserMapping && i < MAX_USER_MAPPING; i++) {
        if (deep == 1) {
            free(userMapping[i]->local);
            free(userMapping[i]->remote);
            free(userMapping[i]->direction);
        }
        free(userMapping[i]);
        userMapping[i] = nullptr;
    }
    numOfUserMapping = 0;
}

int getnumofugroups(void) {
    return numofugroups;
}

int setAdminIds(struct clusterInfo *info) {
    // The old list goes before the new one is made, so it is empty, not stale, after a failed
    // allocation. For the same reason info->adminIds must not be adminIDarray itself.
    free(adminIDarray);
    adminIDarray = nullptr;
    numAdminIDs = 0;
    if (!info || info->nAdmins <= 0 || !info->adminIds) return 0;
    adminIDarray = (int *)malloc((size_t)info->nAdmins * sizeof(int));
    if (!adminIDarray) return -1;
    memcpy(adminIDarray, info->adminIds, (size_t)info->nAdmins * sizeof(int));
    numAdminIDs = info->nAdmins;
    return 0;
}
