/* Compute-unit types, units and members, and the checks over them. */
#include "batch/tvq.conf/tvq.cucheck.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// The three tables share one entry type whose hData is an int pointer. The type table holds the
// type's number, counted from 1 in list order, and the unit table the unit's type number. The
// member table holds a copied unit name behind a cast, so its readers must cast it back.
hTab cuTypesTab;
hTab cuMembersTab;
hTab cusTab;
// A table may be touched only while its flag is true; the flags say whether h_initTab_ has run
// since the last release.
bool cuTypesTabInitialized = false;
bool cuMembersTabInitialized = false;
bool cusTabInitialized = false;
// The names are borrowed from the table's entries, so this array must be emptied whenever the
// table is freed.
std::vector<const char *> cuTypesArray; /* keys of cuTypesTab, in list order */
int cuNumTypes = 0;
int cuDefaultType = 1;
int cuHasALL = 0;
int cuHasALLREMOTE = 0;

/* Characters a unit or type name may not hold. */
const char kRefusedChars[] = "@%()[],'\";:#*";

/* Nesting depth past which a group is taken as a cycle. */
const int kMaxGroupDepth = 64;

// Clearing the flag makes a second call do nothing, so callers need not know whether the table
// exists.
void freeTab(hTab &tab, bool &present) {
    if (present) h_freeTab_(&tab, nullptr);
    present = false;
}

void freeTypes() {
    freeTab(cuTypesTab, cuTypesTabInitialized);
    cuTypesArray.clear();
    cuNumTypes = 0;
}

bool typesConfigured() {
    // The count is set at the end of a successful parse. A table that is still being filled, or
    // one made from a blank value, therefore does not count as configured.
    return cuTypesTabInitialized && cuNumTypes > 0;
}

bool allTables() {
    return cuTypesTabInitialized && cuMembersTabInitialized && cusTabInitialized;
}

int *newInt(int v) {
    int *p = static_cast<int *>(malloc(sizeof(int)));
    if (p) *p = v;
    return p;
}

void copyWord(char *errBuf, const std::string &word) {
    // errBuf must have room for 512 bytes: a longer word is cut to 511 and the terminator.
    if (!errBuf) return;
    size_t n = word.size() < 511 ? word.size() : 511;
    memcpy(errBuf, word.data(), n);
    errBuf[n] = '\0';
}

std::string trim(const char *text) {
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

/* The key a member is recorded under: the official host name when the name
 * service knows the name and it is no unit, else the name as written. */
std::string memberKey(const char *name) {
    // Folding aliases into one key lets a host listed under two names be found as a duplicate.
    // Units are tested first, so that a unit whose name is also a host name keeps its own. Adding,
    // looking up and removing hosts must go through this function to meet the same entry.
    if (!isA_CU(name)) {
        char official[1025];
        if (ns_getHostNameByName_(name, official, sizeof official)) return official;
    }
    return name;
}

/* Duplicate and keyword test of one name for a unit of type t. */
int checkCU_dupHost(const char *name, int t) {
    // The duplicate test comes first, so a keyword that has been recorded is reported as a
    // duplicate. The keywords are refused for type 1 alone, the lowest level, where hosts are
    // listed.
    if (cuMembersTabInitialized && h_getEnt_(&cuMembersTab, memberKey(name).c_str())) return CU_ERR_DUP;
    if (t == 1) {
        if (strcmp(name, "all") == 0) return CU_ERR_ALL;
        if (strcmp(name, "allremote") == 0) return CU_ERR_ALLREMOTE;
        if (strncmp(name, "all@", 4) == 0) return CU_ERR_ALL_AT;
    }
    return 0;
}

bool isUnitRecord(const groupInfoEnt *g) {
    return g && (g->options & GRP_OPT_CU);
}

/* The members of host group g for a unit of type 1: the first refusal,
 * with the offending name in bad. */
int ckeckCU_dupInGrp(groupInfoEnt *g, std::string &bad, std::set<std::string> &path) {
    if (!g->groupMember) return 0;
    // path holds the groups being walked from the top down to here. Meeting one of them again, or
    // going too deep, ends this branch without a refusal, so a cycle cannot recurse for ever.
    if (path.size() > (size_t)kMaxGroupDepth || !path.insert(g->groupName ? g->groupName : "").second)
        return 0;
    for (const std::string &w : tvqconf::blankWords(g->groupMember)) {
        groupInfoEnt *sub = getCU_HostGrpInfoEnt(w.c_str());
        if (isUnitRecord(sub)) {
            bad = w;
            return CU_ERR_CU_IN_LEAF;
        }
        int rc = checkCU_dupHost(w.c_str(), 1);
        // The nested call has already put the precise name in bad, so bad is set here only when
        // the direct test refused the word itself.
        if (rc == 0 && sub)
            rc = ckeckCU_dupInGrp(sub, bad, path);
        else if (rc != 0)
            bad = w;
        if (rc != 0) return rc;
    }
    // Leaving the group takes it off the path, so the same group may be reached again by another
    // branch without looking like a cycle. After a refusal this is skipped, since the whole walk
    // is abandoned.
    path.erase(g->groupName ? g->groupName : "");
    return 0;
}

int groupForm(int code) {
    // A refusal found inside a host group gets its own code, so that the message can name both the
    // group and the member. Codes without a group form pass through unchanged.
    switch (code) {
    case CU_ERR_DUP: return CU_ERR_GRP_DUP;
    case CU_ERR_ALL: return CU_ERR_GRP_ALL;
    case CU_ERR_ALLREMOTE: return CU_ERR_GRP_ALLREMOTE;
    case CU_ERR_ALL_AT: return CU_ERR_GRP_ALL_AT;
    default: return code;
    }
}

int aMember(groupInfoEnt *cu, const char *member, std::string &bad) {
    int t = cu->cuType;
    groupInfoEnt *g = getCU_HostGrpInfoEnt(member);
    bad = member;
    // Above type 1 a member has to be a unit, so a name without a group record can be refused at
    // once as a host.
    if (!g && t > 1) return CU_ERR_HOST_IN_UPPER;
    int rc = checkCU_dupHost(member, t);
    // Plain hosts are settled here, by the duplicate and keyword test alone. What follows needs a
    // group record with members.
    if (rc != 0 || !g || !g->groupMember) return rc;
    if (!isUnitRecord(cu) || t < 1) return CU_ERR_MEM;
    if (t > 1) {
        if (!isUnitRecord(g)) return CU_ERR_HOST_IN_UPPER;
        // Units nest exactly one level at a time: a type 3 unit takes type 2 units, and a type 1
        // unit is refused there.
        return g->cuType == t - 1 ? 0 : CU_ERR_WRONG_TYPE;
    }
    // Type 1 is the bottom level. It takes hosts and host groups, and a host group is then
    // searched to its depth for members that may not be there.
    if (isUnitRecord(g)) return CU_ERR_CU_IN_LEAF;
    std::set<std::string> path;
    rc = ckeckCU_dupInGrp(g, bad, path);
    return groupForm(rc);
}

/* Enters one member under the unit's name; an entry that is there stays. */
void addCU_aHost(const char *member, const char *unitName) {
    int isNew = 0;
    hEnt *e = h_addEnt_(&cuMembersTab, memberKey(member).c_str(), &isNew);
    // The first unit to claim a host keeps it. The name is copied, so the entry does not depend on
    // the life of the unit's record.
    if (e && isNew) e->hData = reinterpret_cast<int *>(strdup(unitName));
}

/* Enters every host of a host group, nested groups expanded. */
void addCU_hostsInGrp(const char *group, const char *unitName) {
    int count = 0;
    // The expanded array and its strings belong to this function, which frees them as it goes.
    char **hostsOf = expandGrp(group, &count, HOST_GRP);
    for (int i = 0; hostsOf && i < count; i++) {
        addCU_aHost(hostsOf[i], unitName);
        free(hostsOf[i]);
    }
    free(hostsOf);
}

/* Enters member under the unit (and, for a type-1 unit, every host of a
 * member group). */
void recordMember(groupInfoEnt *cu, const char *member) {
    if (!cuMembersTabInitialized || !cu || !cu->groupName) return;
    // A host group is entered under its own name besides its hosts. That makes a second use of the
    // group a duplicate and lets checkCU_dynMember find the unit from the group.
    addCU_aHost(member, cu->groupName);
    if (strcmp(member, "all") == 0) cuHasALL = 1;
    if (strcmp(member, "allremote") == 0) cuHasALLREMOTE = 1;
    groupInfoEnt *g = getCU_HostGrpInfoEnt(member);
    // For the upper types the member's name is enough, because the hosts are already recorded
    // under their type 1 units.
    if (cu->cuType != 1 || !g || isUnitRecord(g)) return;
    addCU_hostsInGrp(member, cu->groupName);
}

char *dupOrNull(const std::string &s) {
    return strdup(s.c_str());
}

} // namespace

int checkCU_param_types(const char *value, char *errBuf) {
    return tvqconf::noThrow<int>(CU_ERR_MEM, [&]() -> int {
        // The previous types go first, even when the new value turns out bad. After an error no
        // types are configured, rather than the old ones.
        freeTypes();
        h_initTab_(&cuTypesTab, 5);
        cuTypesTabInitialized = true;
        cuDefaultType = 1;
        // NULL is an error, but a blank text is not: it returns 0 with a table that holds no
        // types.
        if (!value) {
            freeTypes();
            return CU_ERR_NULL_TYPES;
        }
        std::vector<std::string> words = tvqconf::blankWords(value);
        bool marked = false;
        int rc = 0;
        int defType = 1;
        for (size_t n = 0; n < words.size() && rc == 0; n++) {
            std::string w = words[n];
            size_t bang = w.find('!');
            // A single '!' at the end of one word marks the default. "enclosure rack! cabinet"
            // numbers the types 1, 2 and 3 and makes 2 the default. A second mark, or one inside a
            // word, is refused.
            if (bang != std::string::npos) {
                /* A lone mark would leave a type without a name. */
                if (marked || bang != w.size() - 1 || w.size() == 1) {
                    copyWord(errBuf, w);
                    rc = CU_ERR_TYPE_DEFAULT;
                    break;
                }
                marked = true;
                // The mark is removed before the tests below, because '!' is not part of the name
                // and must not reach the table or count towards its length.
                w.pop_back();
                defType = (int)n + 1;
            }
            if (w.size() > CU_MAX_TYPE_NAME)
                rc = CU_ERR_TYPE_LONG;
            else if (w.find_first_of(kRefusedChars) != std::string::npos || w.find('-') != std::string::npos)
                rc = CU_ERR_TYPE_CHAR;
            else if (h_getEnt_(&cuTypesTab, w.c_str()))
                rc = CU_ERR_TYPE_DUP;
            if (rc != 0) {
                copyWord(errBuf, w);
                break;
            }
            int *num = newInt((int)n + 1);
            if (!num) {
                rc = CU_ERR_MEM;
                break;
            }
            hEnt *e = h_addEnt_(&cuTypesTab, w.c_str(), nullptr);
            if (!e) {
                // Until the number is stored in the entry no table owns it, so it has to be freed
                // here.
                free(num);
                rc = CU_ERR_MEM;
                break;
            }
            e->hData = num;
            cuTypesArray.push_back(e->keyname);
        }
        if (rc != 0) {
            freeTypes();
            cuDefaultType = 1;
            return rc;
        }
        // The default and the count take effect together, after the last word has passed. Until
        // then typesConfigured() answers false.
        cuDefaultType = defType;
        cuNumTypes = (int)cuTypesArray.size();
        return 0;
    });
}

void resetCU_info(void) {
    freeTypes();
    freeTab(cuMembersTab, cuMembersTabInitialized);
    freeTab(cusTab, cusTabInitialized);
    cuHasALL = 0;
    cuHasALLREMOTE = 0;
}

void initCU_info(void) {
    cuHasALL = 0;
    cuHasALLREMOTE = 0;
    // The types are left alone, unlike in resetCU_info, so they can be read before this call and
    // stay valid for the units that follow.
    freeTab(cuMembersTab, cuMembersTabInitialized);
    freeTab(cusTab, cusTabInitialized);
    h_initTab_(&cuMembersTab, 4095);
    cuMembersTabInitialized = true;
    h_initTab_(&cusTab, 4096);
    cusTabInitialized = true;
}

hTab *getCUtypesTab(void) {
    return cuTypesTabInitialized ? &cuTypesTab : nullptr;
}
hTab *getCUmembersTab(void) {
    // The member and unit tables are hidden while there are no types, even if initCU_info has
    // created them.
    return cuMembersTabInitialized && cuNumTypes > 0 ? &cuMembersTab : nullptr;
}
hTab *getCUsTab(void) {
    return cusTabInitialized && cuNumTypes > 0 ? &cusTab : nullptr;
}
int getCUTypeDefault(void) {
    return cuDefaultType;
}
int getCUNumTypes(void) {
    return cuNumTypes;
}
const char *getCUTypeName(int t) {
    // Types count from 1 and the array from 0. Asking for type 0 gives NULL, which
    // displayCU_warningOverMember relies on when it looks below type 1.
    return t >= 1 && t <= (int)cuTypesArray.size() ? cuTypesArray[t - 1] : nullptr;
}
int getCUHasALL(void) {
    return cuHasALL;
}
int getCUHasALLREMOTE(void) {
    return cuHasALLREMOTE;
}

int checkCU_type(const char *text, const char *fname, int *lineNum, int flags, int *typeNum) {
    (void)fname;
    (void)lineNum;
    (void)flags;
    if (!text || !typeNum || !typesConfigured()) return 0;
    char *copy = strdup(text);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "checkCU_type", "strdup");
        tvqerrno = TVQE_CONF_FATAL;
        return 0;
    }
    // Blanks and tabs around the name do not matter, and a value made of nothing else counts as
    // unknown. *typeNum is left as it was unless the type is found.
    std::string name = tvqconf::noThrow<std::string>("", [&] { return trim(copy); });
    free(copy);
    hEnt *e = name.empty() ? nullptr : h_getEnt_(&cuTypesTab, name.c_str());
    if (!e || !e->hData) return 0;
    *typeNum = *e->hData;
    return 1;
}

int checkCU_name(const char *name) {
    // Success is 1 here, not 0 as in the member checks, so the results of the two must not be
    // tested alike.
    if (!name || !*name || strpbrk(name, kRefusedChars)) return CU_ERR_NAME_CHAR;
    if (getCU_HpartData(name)) return CU_ERR_NAME_HPART;
    return 1;
}

int isA_CU(const char *name) {
    // Before initCU_info has run no name is a unit, so memberKey would then take unit names for
    // possible host names.
    return name && cusTabInitialized && h_getEnt_(&cusTab, name) ? 1 : 0;
}

int addCU_name(struct groupInfoEnt *cu) {
    if (!cu || !cu->groupName || !cusTabInitialized) return 0;
    // A repeated name keeps its first type and is no error; 0 also comes back when there is
    // nothing to enter.
    if (h_getEnt_(&cusTab, cu->groupName)) return 0;
    int *num = newInt(cu->cuType);
    hEnt *e = num ? h_addEnt_(&cusTab, cu->groupName, nullptr) : nullptr;
    if (!e) {
        free(num);
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "addCU_name", "calloc");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    e->hData = num;
    return 0;
}

int checkCU_aMember(struct groupInfoEnt *cu, const char *member, char **bad) {
    if (bad) *bad = nullptr;
    if (!cu || !member) return CU_ERR_MEM;
    return tvqconf::noThrow<int>(CU_ERR_MEM, [&]() -> int {
        std::string who;
        int rc = aMember(cu, member, who);
        // The caller owns the offending name and frees it. It is set on a refusal alone, and can
        // be NULL even then if the copy failed.
        if (rc < 0 && bad) *bad = dupOrNull(who);
        return rc;
    });
}

int checkCU_member(struct groupInfoEnt *cu, const char *member, const char *fname, int lineNum, int flags) {
    if (!cu || !member || cu->cuType == 0) return 0;
    char *bad = nullptr;
    int rc = checkCU_aMember(cu, member, &bad);
    if (rc < 0) {
        // Without a file name the refusal is not logged, though tvqerrno still tells of it.
        if (fname) displayCU_warningOverMember(fname, lineNum, "checkCU_member", cu, member, rc, 0, bad);
        free(bad);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    // Checking and recording are separate, so a caller can test a member without claiming it. When
    // it does record, later checks see the member as a duplicate.
    if (flags & CU_RECORD_MEMBER) tvqconf::noThrow<int>(0, [&] { return recordMember(cu, member), 0; });
    return 1;
}

int checkCU_dupMember(const char *unitName, const char *member, char **bad) {
    if (bad) *bad = nullptr;
    // The name must be entered as a unit and also have a group record, since the check needs the
    // record's type.
    if (!isA_CU(unitName)) return CU_ERR_MEM;
    groupInfoEnt *cu = getCU_HostGrpInfoEnt(unitName);
    if (!cu) return CU_ERR_MEM;
    return checkCU_aMember(cu, member, bad);
}

int addCU_member(const char *unitName, const char *member) {
    groupInfoEnt *cu = unitName ? getCU_HostGrpInfoEnt(unitName) : nullptr;
    // No check is made here: the caller is expected to have run one. A host that is already
    // recorded keeps its first unit.
    if (cu && member) tvqconf::noThrow<int>(0, [&] { return recordMember(cu, member), 0; });
    return 0;
}

int checkCU_dynMember(struct groupInfoEnt *grp, const char *host) {
    if (!grp || !host || !grp->groupName || !allTables()) return 0;
    groupInfoEnt *cu = nullptr;
    // The host may be joining a unit directly or a host group that belongs to one. In the second
    // case the unit is found through the group's own entry in the member table, made by
    // recordMember.
    if (isUnitRecord(grp) && grp->cuType > 0) {
        cu = grp;
    } else {
        hEnt *e = h_getEnt_(&cuMembersTab, grp->groupName);
        const char *unitName = e ? reinterpret_cast<const char *>(e->hData) : nullptr;
        // A group that belongs to no unit puts no limit on its hosts, so the result is 0 and
        // nothing is recorded.
        if (!unitName || !h_getEnt_(&cusTab, unitName)) return 0;
        cu = getCU_HostGrpInfoEnt(unitName);
        if (!cu) return 0;
    }
    char *bad = nullptr;
    int rc = checkCU_aMember(cu, host, &bad);
    free(bad);
    // The internal codes become tvqerrno values for the caller. A host already in a unit gives
    // TVQE_CU_OVERLAP whether it was met directly or inside a group.
    switch (rc) {
    case CU_ERR_HOST_IN_UPPER: return TVQE_CU_CONTAINS_HOST;
    case CU_ERR_CU_IN_LEAF: return TVQE_CU_CONTAINS_CU;
    case CU_ERR_DUP:
    case CU_ERR_GRP_DUP: return TVQE_CU_OVERLAP;
    default: break;
    }
    // The remaining refusals, such as the keywords or a wrong type, share one code.
    if (rc < 0) return TVQE_HOST_IN_GROUP;
    // The accepted host is recorded at once, so that the next one is checked against it too.
    tvqconf::noThrow<int>(0, [&] { return recordMember(cu, host), 0; });
    return 0;
}

int removeCU_aHost(const char *host) {
    if (!host || !allTables()) return 0;
    tvqconf::noThrow<int>(0, [&] {
        // The key is built as it was when the host was entered, so an alias removes the entry of
        // the official name. Afterwards the host can join another unit.
        hEnt *e = h_getEnt_(&cuMembersTab, memberKey(host).c_str());
        if (e) h_delEnt_(&cuMembersTab, e);
        return 0;
    });
    return 0;
}

void displayCU_warningOverMember(const char *fname, int lineNum, const char *func, struct groupInfoEnt *cu,
                                 const char *member, int code, int flags, const char *bad) {
    // Without configured types the function returns before it logs or sets tvqerrno.
    if (cuTypesArray.empty() || !cu) return;
    tvqerrno = TVQE_CONF_WARNING;
    const char *f = fname ? fname : "";
    const char *fn = func ? func : "";
    const char *m = member ? member : "null";
    const char *b = bad ? bad : "null";
    // A unit of type t holds units of type t - 1, so the messages for upper units name that type
    // as the one allowed. At type 1 there is none, and "null" stands in.
    const char *lower = getCUTypeName(cu->cuType - 1);
    const char *own = getCUTypeName(cu->cuType);
    lower = lower ? lower : "null";
    own = own ? own : "null";
#define CU_WARN(fmt, ...) tq_syslog(LOG_WARNING, "%s: File %s at line %d: " fmt, fn, f, lineNum, __VA_ARGS__)
    // For a pattern the whole line is dropped, not a single member, so these messages differ from
    // the ones below. They name the expanded host where one is to blame, else the pattern itself.
    if (flags & CU_WARN_PATTERN) {
        switch (code) {
        case CU_ERR_DUP:
        case CU_ERR_GRP_DUP: CU_WARN("<%s> multiply specified. Ignoring line.", b); break;
        case CU_ERR_BAD_PATTERN: CU_WARN("Regular expression <%s> not valid; ignoring line.", m); break;
        case CU_ERR_STAR:
            CU_WARN(
                "<%s> includes the member \"all\" and cannot be a member of any compute unit. Ignoring line.",
                m);
            break;
        case CU_ERR_NEG_STAR:
            CU_WARN("<%s> contains \"~*\" which removes all compute unit members and leaves the compute unit "
                    "empty. Ignoring line.",
                    m);
            break;
        default: CU_WARN("<%s> belonging to the regular expression is not valid. Ignoring line.", b); break;
        }
        return;
    }
    switch (code) {
    case CU_ERR_ALL:
        // The macro puts a comma before its arguments and so needs at least one, which is why a
        // fixed text goes through "%s".
        CU_WARN("%s", "The keyword \"all\" cannot be a member of a compute unit. It will be ignored.");
        break;
    case CU_ERR_ALLREMOTE:
        CU_WARN("%s", "The keyword \"allremote\" cannot be a member of a compute unit. It will be ignored.");
        break;
    case CU_ERR_ALL_AT: CU_WARN("<%s> cannot be a member of a compute unit. It will be ignored.", m); break;
    case CU_ERR_CU_IN_LEAF:
        CU_WARN("The compute unit cannot contain compute unit <%s> as a member. This compute unit can only "
                "contain host or host group. Compute unit entry ignored.",
                b);
        break;
    case CU_ERR_HOST_IN_UPPER:
        CU_WARN(
            "The compute unit cannot contain host or host group <%s> as a member. This compute unit can only "
            "contain <%s> type. Host or host group entry ignored.",
            m, lower);
        break;
    case CU_ERR_WRONG_TYPE:
        CU_WARN("The compute unit cannot contain compute unit <%s> as a member. This compute unit can only "
                "contain <%s> type.",
                m, lower);
        break;
    case CU_ERR_DUP:
        CU_WARN("<%s> appears in more than one compute unit of type <%s> in tvq.hosts. Ignored after first "
                "entry.",
                m, own);
        break;
    case CU_ERR_GRP_DUP:
        // Both names are needed here: m is the group as written in the unit, b the host inside it
        // that was taken before.
        CU_WARN(
            "Host group <%s> contains a member <%s> already specified in a compute unit. Host group entry "
            "ignored.",
            m, b);
        break;
    case CU_ERR_GRP_ALL:
        CU_WARN(
            "<%s> contains the member \"all\". The host group with member \"all\" cannot be a member of any "
            "compute unit. It will be ignored.",
            m);
        break;
    case CU_ERR_GRP_ALLREMOTE:
        CU_WARN("<%s> contains a member \"allremote\". The host group with member \"allremote\" cannot be a "
                "member of any compute units. It will be ignored.",
                m);
        break;
    case CU_ERR_GRP_ALL_AT:
        CU_WARN(
            "<%s> contains a member <%s>.  The host group with member <%s> cannot be a member of any compute "
            "units. It will be ignored.",
            m, b, m);
        break;
    // Other codes log nothing, but tvqerrno has been set above.
    default: break;
    }
#undef CU_WARN
}

namespace {

/* The yes/no form of an EXCLUSIVE value. */
int exclusiveYesNo(const char *fname, int line, queueInfoEnt *q, const char *value, int flagBit,
                   const char *keyName) {
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0) {
        q->qAttrib |= flagBit;
    } else if (strcasecmp(value, "n") == 0 || strcasecmp(value, "no") == 0) {
        q->qAttrib &= ~flagBit;
    } else {
        tq_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d: %s value <%s> is not valid; line ignored",
                  "checkCU_exclusive", fname, line, keyName, value);
        // A bad value turns the setting off instead of keeping an earlier one.
        q->qAttrib &= ~flagBit;
        q->exclusiveCuType = 0;
        tvqerrno = TVQE_CONF_WARNING;
        return CU_ERR_EXCL_VALUE;
    }
    // Type 0 means exclusive without a compute unit. EXCLUSIVE=CU stores at least 1, since types
    // count from 1, and so the two forms can be told apart.
    q->exclusiveCuType = 0;
    free(q->exclusiveCuTypeName);
    q->exclusiveCuTypeName = nullptr;
    return 0;
}

} // namespace

int checkCU_exclusive(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row,
                      int flagBit, const char *keyName) {
    // An absent or empty value returns -1 with the queue untouched, and no message is logged.
    if (!q || !row || !row->val || !*row->val) return -1;
    const char *f = fname ? fname : "";
    const char *key = keyName ? keyName : "EXCLUSIVE";
    int line = lineNum ? *lineNum : 0;
    const char *value = row->val;
    // An NQS queue is refused before the value is read, and its attributes stay as they were.
    if (q->qAttrib & CU_QUEUE_NQS) {
        tq_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d: %s cannot be specified for an NQS queue; "
                  "ignored",
                  "checkCU_exclusive", f, line, key);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    auto refuse = [&](int rc) {
        // The flag and the type number must go together. A type number left behind would still
        // describe a unit whose exclusive flag is gone.
        q->qAttrib &= ~flagBit;
        q->exclusiveCuType = 0;
        tvqerrno = TVQE_CONF_WARNING;
        return rc;
    };
    // The first two letters alone choose the form, in upper or lower case. "CUx" therefore comes
    // to the bracket test below and is refused there as malformed, not as a bad yes/no value.
    if (strncasecmp(value, "CU", 2) != 0) return exclusiveYesNo(f, line, q, value, flagBit, key);

    const char *rest = value + 2;
    while (*rest == ' ' || *rest == '\t')
        rest++;
    std::string type; /* between the brackets, blanks around it removed */
    /* A malformed CU value; while no types are configured it is judged as
     * a yes/no value instead. */
    auto malformed = [&](const char *near, bool afterBracket) {
        if (!typesConfigured()) return exclusiveYesNo(f, line, q, value, flagBit, key);
        if (afterBracket)
            tq_syslog(LOG_WARNING,
                      "%s: File %s in section Queue ending at line %d: Error near \"%s\", no value expected "
                      "after ']'. Ignoring line.",
                      "checkCU_exclusive", f, line, near);
        else
            tq_syslog(
                LOG_WARNING,
                "%s: File %s in section Queue ending at line %d: Error near \"%s\", Expected \"[compute "
                "unit type]\". Ignoring line.",
                "checkCU_exclusive", f, line, near);
        return refuse(-1);
    };
    // A bare "CU" skips this block and leaves type empty, which later selects the default. "CU [
    // rack ] " gives "rack", as blanks are allowed around the brackets and inside them.
    if (*rest) {
        const char *close = *rest == '[' ? strchr(rest, ']') : nullptr;
        if (!close) return malformed(rest, false);
        const char *after = close + 1;
        while (*after == ' ' || *after == '\t')
            after++;
        if (*after) return malformed(after, true);
        if (!tvqconf::noThrow<bool>(false, [&] {
                type = trim(std::string(rest + 1, close).c_str());
                return true;
            })) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "checkCU_exclusive", "calloc");
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        // Empty brackets are refused and do not stand for the default type.
        if (type.empty()) return refuse(-1);
    }
    // This point is reached by well-formed CU values only, so the message can name the missing
    // types as the cause.
    if (!typesConfigured()) {
        tq_syslog(LOG_WARNING,
                  "%s: File %s at line %d: You cannot set a queue to EXCLUSIVE=CU until you have specified "
                  "COMPUTE_UNIT_TYPES in tvq.params. Ignoring the exclusive setting.",
                  "checkCU_exclusive", f, line);
        return refuse(-1);
    }
    int typeNum = cuDefaultType;
    if (!type.empty()) {
        hEnt *e = h_getEnt_(&cuTypesTab, type.c_str());
        if (!e || !e->hData) {
            tq_syslog(LOG_WARNING,
                      "%s: File %s in section Queue ending at line %d: The type <%s> is not defined in "
                      "COMPUTE_UNIT_TYPES in tvq.params. Ignoring line.",
                      "checkCU_exclusive", f, line, type.c_str());
            return refuse(-1);
        }
        typeNum = *e->hData;
    }
    // The name is copied before the queue is changed, so a failure leaves its old setting whole.
    // For a bare "CU" the stored name is an empty text, and the type number carries the default.
    char *name = strdup(type.c_str());
    if (!name) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "checkCU_exclusive", "calloc");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    free(q->exclusiveCuTypeName);
    q->exclusiveCuTypeName = name;
    q->exclusiveCuType = typeNum;
    q->qAttrib |= flagBit;
    return 0;
}
