/* Group members, UNIX groups and group expansion. */
#include "batch/tvq.conf/tvq.confmember.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confname.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Only the blank character is stripped, at both ends; tabs stay. A null text gives the empty
// string, so callers can test the result with empty() and need no null check of their own.
std::string trimmed(const char *text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        i++;
    return s.substr(i);
}

// A type other than USER_GRP looks at the host groups first and then at the host partitions, since
// both may stand in a host list. User groups have no such second table.
bool sameKindGroup(const char *name, int type) {
    if (findGroupInfo(name, type == USER_GRP ? USER_GRP : HOST_GRP)) return true;
    return type != USER_GRP && findHostPart(name) != nullptr;
}

/* ---- the UNIX group cache ---- */

hTab grentryHT;
// 1 while grentryHT holds the complete set of UNIX groups, 0 before the first look-up, after
// freeUnixGrpCache and after a failed build. mygetgrnam builds the table whenever it finds 0 here.
int cache_grentry = 0;
constexpr int kGrentryBuckets = 4095;

// The release hook h_freeTab_ gets for grentryHT. Table values are stored as int pointers, so the
// entry is turned back into the group record that copyUnixGrp allocated.
void releaseGrentry(void *p) {
    freeUnixGrp(static_cast<struct group *>(p));
}

/* Appends the member names of src to dst; false on exhausted memory (dst
 * keeps what it had). */
bool mergeMembers(struct group *dst, const struct group *src) {
    int have = 0, add = 0;
    while (dst->gr_mem && dst->gr_mem[have])
        have++;
    while (src->gr_mem && src->gr_mem[add])
        add++;
    // Nothing to add leaves dst as it is, even when its gr_mem is null.
    if (add == 0) return true;
    // Room for both lists and the closing null: with 2 names in dst and 3 in src, 6 pointers. The
    // block may move, so dst->gr_mem is set before any name is copied.
    char **mem = (char **)realloc(dst->gr_mem, sizeof(char *) * (size_t)(have + add + 1));
    if (!mem) return false;
    dst->gr_mem = mem;
    for (int i = 0; i < add; i++) {
        mem[have + i] = strdup(src->gr_mem[i]);
        if (!mem[have + i]) {
            mem[have + i] = nullptr;
            return false;
        }
        // The list is closed again after each name, so that a strdup failing on a later one still
        // leaves a list that freeUnixGrp can walk.
        mem[have + i + 1] = nullptr;
    }
    return true;
}

// Reads the whole group database once and keeps a copy of each entry, as getgrent may reuse its
// storage on the next call. The build is all or nothing: on exhausted memory the table is released
// and false returned with TVQE_NO_MEM, so that no half-filled cache answers look-ups.
bool buildGrentryCache() {
    h_initTab_(&grentryHT, kGrentryBuckets);
    setgrent();
    struct group *gr;
    bool ok = true;
    while (ok && (gr = getgrent()) != nullptr) {
        if (!gr->gr_name) continue;
        int isNew = 0;
        hEnt *e = h_addEnt_(&grentryHT, gr->gr_name, &isNew);
        if (!e) {
            ok = false;
        } else if (e->hData) {
            // The database can list one group name several times, for instance from several
            // sources. The members of later entries join the first copy, whose gid and password
            // stay: "staff" with "ann" and again with "bob" ends as one record with both.
            ok = mergeMembers(reinterpret_cast<struct group *>(e->hData), gr);
        } else {
            struct group *copy = copyUnixGrp(gr);
            if (!copy) {
                // The entry was just added and has no record. It is taken out so that the table
                // holds no name without a value when it is released below.
                h_delEnt_(&grentryHT, e);
                ok = false;
            } else {
                e->hData = reinterpret_cast<int *>(copy);
            }
        }
    }
    endgrent();
    if (!ok) {
        h_freeTab_(&grentryHT, releaseGrentry);
        cache_grentry = 0;
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    cache_grentry = 1;
    return true;
}

/* The UNIX group a member name stands for in the all-means-everyone test:
 * a trailing '/' forces the group look-up; otherwise only names that are no
 * user, "default" or "others" are looked up. */
struct group *unixGroupOf(const char *name) {
    std::string n = name;
    // "staff/" is looked up as "staff", and without the user test below, which is how a
    // configuration names a group that shares its name with a user.
    if (!n.empty() && n.back() == '/') {
        n.pop_back();
        return mygetgrnam(n.c_str());
    }
    // A user wins over a UNIX group of the same name here, so a plain "ann" that is both yields
    // null.
    if (n == "default" || n == "others" || getpwtavuserEnh(name)) return nullptr;
    return mygetgrnam(name);
}

/* ---- expansion ---- */

enum class Expand { Ok, Empty, All, NoMem };

// Appends to out the plain names that name stands for, going down through nested groups. A name
// that is no group or partition stands for itself. Duplicates are kept: a host reached through two
// subgroups appears twice. Empty and All leave it to the caller to decide what to put in the list.
Expand expandInto(const std::string &name, int type, std::set<std::string> &path,
                  std::vector<std::string> &out) {
    static const char fname[] = "expandGrp";
    // A group hides a host partition of the same name: the partitions are searched when no group
    // was found, and never for users.
    groupInfoEnt *g = findGroupInfo(name.c_str(), type == USER_GRP ? USER_GRP : HOST_GRP);
    hostPartInfoEnt *part = !g && type != USER_GRP ? findHostPart(name.c_str()) : nullptr;
    if (!g && !part) {
        out.push_back(name);
        return Expand::Ok;
    }
    tq_syslog(LOG_DEBUG3, g ? "%s: word <%s> is a GROUP" : "%s: word <%s> is a PARTITION", fname,
              name.c_str());
    // For a host group with a regular expression the update hook runs the first time the name is
    // entered in hGroupExpandResultTab; while the entry stays there, later expansions use the
    // members as they are.
    if (g && type != USER_GRP && (g->options & GRP_OPT_REGEXP) && pt2HGUpdFunc) {
        if (!h_tabReady_(&hGroupExpandResultTab)) h_initTab_(&hGroupExpandResultTab, CONF_LOOKUP_BUCKETS);
        int isNew = 0;
        if (h_addEnt_(&hGroupExpandResultTab, name.c_str(), &isNew) && isNew) pt2HGUpdFunc(g, 0);
    }
    // Read after the hook, which is handed the group and may have given it another member list.
    const char *text = g ? g->groupMember : part->partHosts;
    if (!text || trimmed(text).empty()) return Expand::Empty;
    if (trimmed(text) == "all") return Expand::All;
    // path holds the groups open on the way down to this one, not all groups met so far. That is
    // why it is erased on the returns below: a group listed in two separate branches is no cycle
    // and must expand in both. With g1 "h1 g2" and g2 "h2 g1", g1 expands to h1 h2.
    path.insert(name);
    for (const std::string &w : tvqconf::blankWords(text)) {
        if (!sameKindGroup(w.c_str(), type)) {
            out.push_back(w);
            continue;
        }
        if (path.count(w)) {
            /* A cycle the section readers let through: the group is already
             * being expanded further up. */
            tq_syslog(LOG_DEBUG, "%s: group <%s> is a member of itself through <%s>; ignored", fname,
                      w.c_str(), name.c_str());
            continue;
        }
        std::vector<std::string> sub;
        Expand r = expandInto(w, type, path, sub);
        // "all" in a subgroup swallows everything collected so far, so the answer goes straight
        // up. Empty is not treated here: an empty subgroup adds no names and the remaining words
        // still count.
        if (r == Expand::NoMem || r == Expand::All) {
            path.erase(name);
            return r;
        }
        // Catches a subgroup whose list starts with "all" but has more words. The whole-text test
        // above let it through, and the word was taken as a plain name.
        if (!sub.empty() && sub[0] == "all") {
            path.erase(name);
            return Expand::All;
        }
        out.insert(out.end(), sub.begin(), sub.end());
    }
    path.erase(name);
    return Expand::Ok;
}

// Searches grp and its subgroups for name. 1 when it is a member; 2 when name is a cluster and
// this group's own text mentions "allremote"; 0 otherwise. A hit of either kind in a subgroup
// comes back as 1. Excluded names, those with a leading '~', are never members.
int isInGrpRec(const char *name, groupInfoEnt *grp, int type, int allFlag, std::set<groupInfoEnt *> &path) {
    if (!grp || !grp->groupMember || !name || !*name || name[0] == '~') return 0;
    std::string members = trimmed(grp->groupMember);
    if (members == "all" && allFlag == 1) {
        if (type != USER_GRP) return 1;
        // For users "all" means every user but no group: a name that is a configured user group or
        // a UNIX group falls through to the word test. For hosts "all" covers any name.
        if (!findGroupInfo(name, USER_GRP) && !unixGroupOf(name)) return 1;
    }
    path.insert(grp);
    for (const std::string &w : tvqconf::blankWords(grp->groupMember)) {
        // User names must match exactly; host names are left to equalHost_.
        if (type == USER_GRP ? w == name : equalHost_(w.c_str(), name)) return 1;
        groupInfoEnt *sub = findGroupInfo(w.c_str(), type == USER_GRP ? USER_GRP : HOST_GRP);
        // path stops groups that contain each other from recursing forever. It is not restored on
        // a hit, which is harmless because a hit ends the whole search.
        if (sub && !path.count(sub) && isInGrpRec(name, sub, type, allFlag, path)) return 1;
    }
    path.erase(grp);
    // Tested after all the words, so that a cluster listed by name, here or in a subgroup, gives 1
    // and not 2.
    if (type != USER_GRP && checkClusterName(name) && strstr(grp->groupMember, "allremote")) return 2;
    return 0;
}

// Goes down through host groups looking for the exact word "allremote". Host partitions are not
// followed. path holds the open groups, so a cycle is skipped, while a group listed twice side by
// side is searched twice.
bool searchAllRemoteRec(const char *text, std::set<std::string> &path) {
    for (const std::string &w : tvqconf::blankWords(text)) {
        if (w == "allremote") return true;
        groupInfoEnt *g = findGroupInfo(w.c_str(), HOST_GRP);
        if (!g || path.count(w)) continue;
        path.insert(w);
        bool hit = searchAllRemoteRec(g->groupMember, path);
        path.erase(w);
        if (hit) return true;
    }
    return false;
}

/* A visited table for callers that pass none. */
struct LocalTab {
    hTab tab;
    LocalTab() { h_initTab_(&tab, kGrentryBuckets); }
    ~LocalTab() { h_freeTab_(&tab, nullptr); }
};

} // namespace

// The record belongs to the cache or to the C library's static storage: the caller must not free
// it, and should copy it with copyUnixGrp to keep it across further look-ups. NULL means no such
// group, a null name, or no memory for the cache, the last with tvqerrno TVQE_NO_MEM.
struct group *mygetgrnam(const char *name) {
    if (!name) return nullptr;
    if (!cache_grentry && !buildGrentryCache()) return nullptr;
    hEnt *e = h_getEnt_(&grentryHT, name);
    if (e && e->hData) return reinterpret_cast<struct group *>(e->hData);
    // Some name services answer a look-up by name but do not list their groups, so a name absent
    // from the cache is still asked for directly. The answer is not cached.
    return getgrnam(name);
}

// Pointers handed out by mygetgrnam from the cache are dead after this. The next mygetgrnam reads
// the group database again, which makes changed groups visible.
void freeUnixGrpCache(void) {
    h_freeTab_(&grentryHT, releaseGrentry);
    cache_grentry = 0;
}

// A deep copy the caller releases with freeUnixGrp. A missing name or password becomes an empty
// string, and a missing member list an empty one. NULL when gr is null or memory ran out.
struct group *copyUnixGrp(const struct group *gr) {
    if (!gr) return nullptr;
    auto *c = (struct group *)calloc(1, sizeof(struct group));
    if (!c) return nullptr;
    c->gr_gid = gr->gr_gid;
    int n = 0;
    while (gr->gr_mem && gr->gr_mem[n])
        n++;
    // The record and its member array are zeroed, and the first failed copy stops the rest.
    // freeUnixGrp can therefore release a copy at any stage: fields not reached are null and the
    // names end at the first null.
    bool ok = (c->gr_name = strdup(gr->gr_name ? gr->gr_name : "")) &&
              (c->gr_passwd = strdup(gr->gr_passwd ? gr->gr_passwd : "")) &&
              (c->gr_mem = (char **)calloc((size_t)n + 1, sizeof(char *)));
    for (int i = 0; ok && i < n; i++)
        ok = (c->gr_mem[i] = strdup(gr->gr_mem[i])) != nullptr;
    if (!ok) {
        freeUnixGrp(c);
        return nullptr;
    }
    return c;
}

// For records from copyUnixGrp, complete or partly built. A record of the C library must not come
// here, since its strings are not separate heap blocks.
void freeUnixGrp(struct group *gr) {
    if (!gr) return;
    free(gr->gr_name);
    free(gr->gr_passwd);
    for (int i = 0; gr->gr_mem && gr->gr_mem[i]; i++)
        free(gr->gr_mem[i]);
    free(gr->gr_mem);
    free(gr);
}

namespace {

/* A group's member list while addMember adds to it: the words already
 * there are kept by name (host names by the lower-cased name up to the
 * first dot, which names equal as host names share), its length known and
 * its room doubled, so that adding each of many members costs a probe and
 * a copy of the member, not a pass over the list.  isInGrp2 answers the
 * same questions by reading the list. */
class MemberList {
  public:
    // The list may already have members; load indexes them first. The object refers to grp, which
    // must stay in place as long as it is used.
    MemberList(groupInfoEnt *grp, bool users) : grp_(grp), users_(users) { load(); }

    /* What isInGrp2 (name, grp, users, allFlag) tells, as a truth. */
    bool holds(const std::string &name, int allFlag) {
        // A different pointer means that other code replaced or moved the list since the last
        // call, so the index is rebuilt. A change made inside the same block would go unnoticed.
        if (grp_->groupMember != text_) load();
        if (!text_ || name.empty() || name[0] == '~') return false;
        // With "all" already in the list every further name counts as held, and addMemberImpl
        // leaves it out.
        if (allFlag == 1 && isAll()) return true;
        if (users_) {
            if (names_.count(name)) return true;
        } else {
            std::string key;
            // The key narrows the search and equalHost_ decides: "h1.a" and "h1.b" share the key
            // "h1" without necessarily being the same host.
            tvqconf::hostKey(name.c_str(), &key);
            auto it = byKey_.find(key);
            if (it != byKey_.end())
                for (const std::string &w : it->second)
                    if (equalHost_(w.c_str(), name.c_str())) return true;
        }
        return !users_ && allRemote_ && checkClusterName(name.c_str());
    }

    /* Appends text to the list; false on exhausted memory. */
    bool append(const std::string &text) {
        if (grp_->groupMember != text_) load();
        // Old text, a separating blank unless the list is empty, the new text and the end mark.
        // For "h1 h2" in 6 bytes, adding "h3" needs 5+1+2+1 = 9, so the room becomes 12; adding
        // "h4" then needs 8+1+2+1 = 12 and fits without another realloc.
        size_t need = len_ + (len_ ? 1 : 0) + text.size() + 1;
        if (need > room_) {
            size_t more = room_ * 2 > need ? room_ * 2 : need;
            char *n = (char *)realloc(grp_->groupMember, more);
            // A failed realloc leaves the old block valid, so the group keeps the members it had.
            if (!n) {
                tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addMember", "myrealloc", (int)need);
                return false;
            }
            // Both pointers change together; otherwise the next call would take the move for a
            // foreign change and index the whole list again.
            grp_->groupMember = text_ = n;
            room_ = more;
        }
        if (len_) text_[len_++] = ' ';
        memcpy(text_ + len_, text.c_str(), text.size() + 1);
        len_ += text.size();
        take(text.c_str());
        return true;
    }

  private:
    void load() {
        text_ = grp_->groupMember;
        len_ = text_ ? strlen(text_) : 0;
        // The real size of the block is unknown, so the least it must have is assumed. The first
        // append after a load therefore reallocates.
        room_ = text_ ? len_ + 1 : 0;
        names_.clear();
        byKey_.clear();
        allRemote_ = false;
        if (text_) take(text_);
    }
    void take(const char *words) {
        // Looked for as a part of the text, the way isInGrpRec does it. Once set, it stays until
        // the next load, as append only ever adds words.
        allRemote_ = allRemote_ || strstr(words, "allremote") != nullptr;
        /* The room is made before each insertion: a table that fails to
         * grow while inserting keeps the new node from its release. */
        for (std::string &w : tvqconf::blankWords(words)) {
            if (users_) {
                tq_roomForOne(names_);
                names_.insert(std::move(w));
            } else {
                std::string key;
                tvqconf::hostKey(w.c_str(), &key);
                tq_roomForOne(byKey_);
                byKey_[key].push_back(std::move(w));
            }
        }
    }
    /* The list, less its trailing blanks, is "all". */
    bool isAll() const {
        // The character after the prefix decides: "all  " is the whole list, "allremote" and "all
        // h1" are not. The caller has made sure that text_ is not null.
        if (strncmp(text_, "all", 3) != 0) return false;
        for (const char *p = text_ + 3; *p; p++)
            if (*p != ' ') return false;
        return true;
    }

    // Borrowed, not owned: append changes the group's groupMember in place.
    groupInfoEnt *grp_;
    // Chooses the index in use: names_ for user names, byKey_ for host names.
    bool users_;
    // The list as last seen, equal to grp_->groupMember while the index is up to date.
    char *text_ = nullptr;
    // Length without the end mark, and bytes counted as allocated including it. Both are 0 when
    // there is no list.
    size_t len_ = 0, room_ = 0;
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, std::vector<std::string>> byKey_;
    bool allRemote_ = false;
};

/* What addMember decided for one name. */
enum class Verdict { Add, AddPartition, Skip, NoMem };

/* A group listed among its own members (found, or named like it while it
 * is not in a table yet) is logged and dropped; the same text serves user
 * and host groups. */
bool namesItself(groupInfoEnt *grp, groupInfoEnt *found, const std::string &name, const char *fname,
                 int lineNum) {
    // Compares the record as well as the name, so a group is also caught when the table look-up
    // finds nothing or another record.
    if (found != grp && !(grp->groupName && name == grp->groupName)) return false;
    tq_syslog(LOG_ERR, "%s: File %s at line %d: Recursive member in Unix group <%s>; ignored", "addMember",
              fname, lineNum, name.c_str());
    tvqerrno = TVQE_CONF_WARNING;
    return true;
}

// Tries the name as configured user group, user and UNIX group, in that order. A name that is none
// of these is still added, with a warning, because it may exist in another domain.
Verdict checkUserName(groupInfoEnt *grp, const std::string &name, const char *fname, int lineNum,
                      const char *section, int checkOpts) {
    static const char fn[] = "addMember";
    groupInfoEnt *g = findGroupInfo(name.c_str(), USER_GRP);
    if (namesItself(grp, g, name, fname, lineNum)) return Verdict::Skip;
    if (g || getpwtavuserEnh(name.c_str())) return Verdict::Add;
    std::string lookup = name;
    // The slash is dropped for the look-up alone; the member list and the record addUnixGrp makes
    // keep the name as written.
    if (!lookup.empty() && lookup.back() == '/') lookup.pop_back();
    struct group *gr = mygetgrnam(lookup.c_str());
    if (gr) {
        // Without CONF_EXPAND_UGRP the name of the UNIX group is kept as a member and its users
        // are not read.
        if (!(checkOpts & CONF_EXPAND_UGRP)) return Verdict::Add;
        /* Only this call's number tells a lack of memory; a warning noted
         * before it stays. */
        const int before = tvqerrno;
        tvqerrno = 0;
        // Makes a user group record of the UNIX group and comes back into addMember for its users.
        // This goes no deeper, since addUnixGrp hands on only names that are known users.
        if (addUnixGrp(gr, name.c_str(), fname, lineNum, section, 1)) {
            if (tvqerrno == 0) tvqerrno = before;
            return Verdict::Add;
        }
        // Any other failure, such as a full group table or a group without known users, costs just
        // this member and not the whole list.
        if (tvqerrno == TVQE_NO_MEM) return Verdict::NoMem;
        tq_syslog(LOG_WARNING, "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignored",
                  fn, fname, lineNum, name.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return Verdict::Skip;
    }
    if (grp->groupName)
        tq_syslog(
            LOG_WARNING,
            "%s: File %s%s at line %d: Unknown user <%s> in group <%s>; Maybe a windows user or of another "
            "domain.",
            fn, fname, section, lineNum, name.c_str(), grp->groupName);
    else
        tq_syslog(LOG_WARNING,
                  "%s: File %s%s at line %d: Unknown user or group <%s>; Maybe a windows user or of another "
                  "domain.",
                  fn, fname, section, lineNum, name.c_str());
    tvqerrno = TVQE_CONF_WARNING;
    return Verdict::Add;
}

// The tests run from what needs no host look-up to what does. A name that passes is added as
// written, not in its official form.
Verdict checkHostName(groupInfoEnt *grp, const std::string &name, const char *fname, int lineNum,
                      const char *section, int checkOpts) {
    static const char fn[] = "addMember";
    groupInfoEnt *g = findGroupInfo(name.c_str(), HOST_GRP);
    if (namesItself(grp, g, name, fname, lineNum)) return Verdict::Skip;
    if (g) return Verdict::Add;
    // Once host partitions are configured, a name that is no group is accepted without any host
    // check. A partition is told apart because addMemberImpl skips the duplicate test for it.
    if (numofhparts > 0) return findHostPart(name.c_str()) ? Verdict::AddPartition : Verdict::Add;
    if (strchr(name.c_str(), '@') && (checkOpts & CONF_CU_SECTION)) return Verdict::Add;
    if (checkClusterName(name.c_str())) return Verdict::Add;
    if (isRegExp(name.c_str()) || (checkOpts & CONF_NO_HOST_CHECK)) return Verdict::Add;
    char official[1025];
    if (!ns_getHostNameByName_(name.c_str(), official, sizeof official)) {
        tq_syslog(LOG_ERR,
                  "%s: File %s%s at line %d: Bad host/group name <%s> in group <%s>; entry <%s> ignored", fn,
                  fname, section, lineNum, name.c_str(), grp->groupName ? grp->groupName : "", name.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return Verdict::Skip;
    }
    // While no batch hosts are loaded there is nothing to compare with, and the test is left out.
    if (numofhosts > 0 && !isBatchHost(official)) {
        tq_syslog(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not used by the batch system; ignored", fn,
                  fname, section, lineNum, official);
        tvqerrno = TVQE_CONF_WARNING;
        return Verdict::Skip;
    }
    const hostInfo *known = tvqconf::clusterHost(official);
    if (known && known->isServer == 1) {
        /* Job virtual machines come and go with their jobs: no group may
         * list one by name. */
        if (grp->groupName && fname && *fname && isJobvmHost(official)) {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d: jobvm <%s> cannot be specified. Ignoring line.",
                      "check_if_member_is_a_jobvm", fname, lineNum, official);
            return Verdict::Skip;
        }
        return Verdict::Add;
    }
    // In a group defined by a regular expression, hosts that are no static servers are expected
    // among the matches, so they are dropped without a message or warning number.
    if (grp->options & GRP_OPT_REGEXP) return Verdict::Skip;
    tq_syslog(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not a static server; ignored", fn, fname,
              section, lineNum, official);
    tvqerrno = TVQE_CONF_WARNING;
    return Verdict::Skip;
}

// Adds each name of memberTab to grp after the checks checkOpts asks for. Rejected names and
// duplicates are skipped and the result is still 1; 0 means memory ran out. Members appended
// before that stay in the group, and the name that failed is taken out of *removal.
int addMemberImpl(groupInfoEnt *grp, hTab *memberTab, int type, const char *fname, int lineNum,
                  const char *section, int checkOpts, int allFlag, char **removal) {
    static const char fn[] = "addMember";
    char **words = nullptr;
    int nwords = 0;
    if (removal && *removal && **removal) {
        nwords = Str2ArrayList(*removal, &words);
        if (nwords == 0 && tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "Str2ArrayList", (int)strlen(*removal));
            return 0;
        }
    }
    /* The split list goes also when a container runs out of storage. */
    struct WordsHeld {
        char ***words;
        int *n;
        ~WordsHeld() {
            for (int i = 0; *words && i < *n; i++)
                free((*words)[i]);
            free(*words);
        }
    } held{&words, &nwords};
    auto rebuild = [&]() {
        if (removal && words && (type == HOST_GRP || type == HPART_GRP))
            ArrayList2Str(removal, words, nwords);
        for (int i = 0; i < nwords; i++)
            free(words[i]);
        free(words);
        // Nulling words keeps the holder above from freeing the list a second time on return.
        words = nullptr;
    };
    MemberList members(grp, type == USER_GRP);
    // The table's order is not the order of writing, and "all" placed first would make holds
    // reject "allremote" under allFlag 1. So whichever of the two comes up first is written as
    // "allremote" and the second as "all".
    bool both = h_getEnt_(memberTab, "all") && h_getEnt_(memberTab, "allremote");
    int pairSeen = 0;
    sTab cursor;
    for (hEnt *e = h_firstEnt_(memberTab, &cursor); e; e = h_nextEnt_(&cursor)) {
        std::string written = e->keyname;
        if (both && (written == "all" || written == "allremote"))
            written = pairSeen++ == 0 ? "allremote" : "all";
        std::string name = written;
        // An exclusion is checked by the bare name but stored with its mark: "~h1" is tested as
        // "h1" and appended as "~h1".
        if ((checkOpts & CONF_NO_EXPAND) && !name.empty() && name[0] == '~') name.erase(0, 1);
        const std::string &text = (checkOpts & CONF_NO_EXPAND) ? written : name;

        Verdict v = Verdict::Add;
        // checkOpts 0 takes the names unchecked. Host partition lists, HPART_GRP, have no name
        // check at all.
        if (name != "all" && checkOpts != 0) {
            if (type == USER_GRP)
                v = checkUserName(grp, name, fname, lineNum, section, checkOpts);
            else if (type == HOST_GRP)
                v = checkHostName(grp, name, fname, lineNum, section, checkOpts);
        }
        if (v == Verdict::Skip) continue;
        if (v != Verdict::NoMem) {
            // The duplicate test is left out for unchecked hosts, for partitions, and for users
            // while getTavGroupEnh is on, so such names may appear repeatedly.
            bool dupTest = !(checkOpts & CONF_NO_HOST_CHECK) && v != Verdict::AddPartition &&
                           !(type == USER_GRP && getTavGroupEnh());
            if (dupTest && members.holds(text, allFlag)) continue;
            if ((checkOpts & CONF_CU_SECTION) && (grp->options & GRP_OPT_CU) && !strchr(name.c_str(), '@') &&
                !checkCU_member(grp, name.c_str(), fname, lineNum, CU_RECORD_MEMBER))
                continue;
            if (members.append(text)) continue;
        }
        /* Out of memory: the name leaves the caller's list too. */
        tvqerrno = TVQE_NO_MEM;
        // Reached when a check or the append ran out of memory. The name is cut from the split
        // list before the caller's string is written anew from it.
        int at = isTokenMatch(words, nwords, text.c_str(), 0);
        if (at >= 0) {
            free(words[at]);
            words[at] = nullptr;
        }
        if (removal && words) ArrayList2Str(removal, words, nwords);
        for (int i = 0; i < nwords; i++)
            free(words[i]);
        free(words);
        words = nullptr;
        // Set once more so that the caller finds this number whatever the rewriting of the list
        // left behind.
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    rebuild();
    return 1;
}

} // namespace

int addMember(struct groupInfoEnt *grp, hTab *memberTab, int type, const char *fname, int lineNum,
              const char *section, int checkOpts, int allFlag, char **removal) {
    // No group or no usable table means nothing to add, which counts as success.
    if (!grp || !memberTab || !h_tabReady_(memberTab)) return 1;
    try {
        return addMemberImpl(grp, memberTab, type, fname ? fname : "", lineNum, section ? section : "",
                             checkOpts, allFlag, removal);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addMember", "malloc", 0);
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
}

// Turns a configured member text into a table of distinct words and passes it to addMember. 0 on
// success and also for a null grp or value, -1 when memory ran out. Rejected members do not change
// the result.
int handleMemberAdd(struct groupInfoEnt *grp, const char *value, const char *fname, int *lineNum, int type,
                    int checkOpts, int allremote, int exclResult) {
    if (!grp || !value) return 0;
    try {
        std::vector<std::string> words = tvqconf::blankWords(value);
        bool hasTilde = strchr(value, '~') != nullptr;
        bool allFlag = false, starFlag = false, hasAllRemote = false;
        for (const std::string &w : words) {
            // For hosts an exclusion in the text cancels the shortcut: "all ~h1" must keep both
            // words, while "all h1" is reduced to "all".
            if (w == "all" && (type == USER_GRP || (type == HOST_GRP && !hasTilde))) allFlag = true;
            if (w == "allremote") hasAllRemote = true;
        }
        if (searchAsterik(value) && !hasTilde) starFlag = true;

        struct TabHeld {
            hTab tab;
            TabHeld() { h_initTab_(&tab, 16); }
            ~TabHeld() { h_freeTab_(&tab, nullptr); }
        } held;
        hTab &tab = held.tab;
        auto offer = [&](const std::string &w) { return h_addEnt_(&tab, w.c_str(), nullptr) != nullptr; };
        auto setConfig = [&](const std::string &text) {
            char *n = strdup(text.c_str());
            if (!n) return false;
            free(grp->configMembers);
            grp->configMembers = n;
            return true;
        };
        bool ok = true;
        // Single words count only when nothing wider covers them. Regular expressions are left out
        // here, as are user names longer than 511 characters.
        if (!starFlag && !allFlag && !allremote && exclResult != -3) {
            for (const std::string &w : words) {
                if (isRegExp(w.c_str())) continue;
                if (type == USER_GRP && w.size() > 511) continue;
                ok = ok && offer(w);
            }
        }
        if (starFlag || allFlag) {
            // The configured text is replaced by its short form. For the host text "all allremote
            // h1", configMembers becomes "all allremote " and the table gets just "allremote" and
            // "all"; h1 is dropped, being covered already.
            std::string cm = starFlag ? "* " : "all ";
            if (hasAllRemote) {
                cm += "allremote ";
                ok = ok && offer("allremote");
            }
            ok = ok && setConfig(cm) && offer("all");
        }
        if (allremote) ok = ok && setConfig("allremote ") && offer("allremote");
        int rc = 0;
        if (!ok) {
            tvqerrno = TVQE_NO_MEM;
            rc = -1;
        } else if (tab.numEnts > 0 && !addMember(grp, &tab, type, fname, lineNum ? *lineNum : 0, "",
                                                 checkOpts, 1, &grp->configMembers)) {
            rc = -1;
        }
        return rc;
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

// Makes a user group record from a UNIX group, with the members that are known users, and enters
// it in the working groups and in uConf. It returns the working record, or NULL; tvqerrno then
// tells TVQE_NO_MEM from a mere TVQE_CONF_WARNING.
struct groupInfoEnt *addUnixGrp(struct group *gr, const char *name, const char *fname, int lineNum,
                                const char *section, int beforeLast) {
    return tvqconf::noThrow<struct groupInfoEnt *>(
        nullptr, [&]() -> struct groupInfoEnt * {
            if (!gr || !gr->gr_name) return nullptr;
            const char *file = fname ? fname : "";
            const char *sec = section ? section : "";
            if (numofugroups >= MAX_GROUPS) {
                tq_syslog(LOG_ERR,
                          "addUnixGrp: File %s at line %d: numofugroups <%d> is equal to or greater than "
                          "MAX_GROUPS <%d>; "
                          "ignoring the group <%s>",
                          file, lineNum, numofugroups, MAX_GROUPS, gr->gr_name);
                tvqerrno = TVQE_CONF_WARNING;
                return nullptr;
            }
            /* The entry may live in storage that the look-ups below reuse. */
            struct group *entry = copyUnixGrp(gr);
            if (!entry) {
                tvqerrno = TVQE_NO_MEM;
                return nullptr;
            }
            // The record takes the name as the configuration wrote it, so that a later
            // findGroupInfo with the same word finds it and the group is not added again.
            groupInfoEnt *rec = addGroup(usergroups, name ? name : entry->gr_name, &numofugroups, beforeLast);
            if (!rec) {
                freeUnixGrp(entry);
                return nullptr;
            }
            hTab tab;
            h_initTab_(&tab, CONF_LOOKUP_BUCKETS);
            bool mem = true;
            for (int i = 0; entry->gr_mem && entry->gr_mem[i]; i++) {
                const char *m = entry->gr_mem[i];
                if (getpwtavuserEnh(m)) {
                    mem = mem && h_addEnt_(&tab, m, nullptr) != nullptr;
                } else {
                    tq_syslog(LOG_ERR,
                              "addUnixGrp: File %s%s at line %d: Bad user name <%s> in group <%s>; ignored",
                              file, sec, lineNum, m, rec->groupName);
                    tvqerrno = TVQE_CONF_WARNING;
                }
            }
            freeUnixGrp(entry);
            if (!mem || !addMember(rec, &tab, USER_GRP, file, lineNum, sec, CONF_EXPAND_UGRP, 1,
                                   &rec->configMembers)) {
                if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "addUnixGrp: addMember failed");
                h_freeTab_(&tab, nullptr);
                tvqerrno = TVQE_NO_MEM;
                return nullptr;
            }
            h_freeTab_(&tab, nullptr);
            // No user was accepted. The new record is withdrawn, since an empty group is of no use
            // to the caller, who then skips the member.
            if (!rec->groupMember) {
                removeGroup(usergroups, &numofugroups, rec);
                tvqerrno = TVQE_CONF_WARNING;
                return nullptr;
            }
            // Done last because the copy in uConf is flat and takes over the string pointers as
            // they are now. Growing rec's member list later may move it, and the copy would not
            // follow.
            if (uConf) {
                bool there = false;
                for (int i = 0; i < uConf->nUgroups && uConf->ugroupList; i++)
                    if (uConf->ugroupList[i].groupName &&
                        strcmp(uConf->ugroupList[i].groupName, rec->groupName) == 0)
                        there = true;
                if (!there) {
                    // May move the array, so pointers into uConf->ugroupList taken earlier must be
                    // fetched again.
                    auto *list = (groupInfoEnt *)realloc(
                        uConf->ugroupList, sizeof(groupInfoEnt) * (size_t)(uConf->nUgroups + 1));
                    if (list) {
                        list[uConf->nUgroups++] = *rec;
                        uConf->ugroupList = list;
                    }
                }
            }
            return rec;
        });
}

// Returns an array of *count strings; the caller frees each string and the array, which has no
// closing null. "all" comes back as that single word, and a name that is no group as itself. NULL
// means no members or no memory, and *count is then left untouched, so callers should set it
// beforehand.
char **expandGrp(const char *name, int *count, int type) {
    if (!name || !count) return nullptr;
    try {
        std::set<std::string> path;
        std::vector<std::string> out;
        Expand r = expandInto(name, type, path, out);
        if (r == Expand::All) out.assign(1, "all");
        if (r == Expand::Empty || (r == Expand::Ok && out.empty())) return nullptr;
        char **arr = (char **)calloc(out.size(), sizeof(char *));
        if (!arr) {
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        for (size_t i = 0; i < out.size(); i++) {
            if (!(arr[i] = strdup(out[i].c_str()))) {
                for (size_t j = 0; j < i; j++)
                    free(arr[j]);
                free(arr);
                tvqerrno = TVQE_NO_MEM;
                return nullptr;
            }
        }
        *count = (int)out.size();
        return arr;
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
}

// Starts the search with an empty path. 0 may also mean that memory ran out, which tvqerrno tells.
int isInGrp(const char *name, struct groupInfoEnt *grp, int type, int allFlag) {
    try {
        std::set<groupInfoEnt *> path;
        return isInGrpRec(name, grp, type, allFlag, path);
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
}

// 1 when a '~' word of text excludes host, directly or through a group or partition. With g1
// holding "h1 h2", the text "all ~g1" excludes h2. Words without '~' and regular expressions are
// ignored.
int excludeByConf(const char *text, const char *host) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!text || !host) return 0;
        for (const std::string &w : tvqconf::blankWords(text)) {
            if (w[0] != '~' || isRegExp(w.c_str())) continue;
            std::string n = w.substr(1);
            if (n == host) return 1;
            if (findGroupInfo(n.c_str(), HOST_GRP) || findHostPart(n.c_str())) {
                int count = 0;
                char **members = expandGrp(n.c_str(), &count, HOST_GRP);
                bool hit = false;
                for (int i = 0; members && i < count; i++)
                    if (sameHost_(members[i], host)) hit = true;
                for (int i = 0; members && i < count; i++)
                    free(members[i]);
                free(members);
                if (hit) return 1;
            } else if (sameHost_(n.c_str(), host)) {
                return 1;
            }
        }
        return 0;
    });
}

// 1 when word is "all" or leads to it through nested groups, -1 when a group is met inside itself,
// else 0. Members are read in order and the first nonzero answer ends the search, so g1 "all g1"
// gives 1 and g1 "g1 all" gives -1.
int isAllInGroupField(const char *word, int type, hTab *visited) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!word) return 0;
        if (strcmp(word, "all") == 0) return 1;
        if (word[0] == '~') return 0;
        groupInfoEnt *g = findGroupInfo(word, type == USER_GRP ? USER_GRP : HOST_GRP);
        if (!g) return 0;
        if (!visited || !h_tabReady_(visited)) {
            LocalTab local;
            // Calls itself once more with a table that is ready, so the local one lives for the
            // whole search below it.
            return isAllInGroupField(word, type, &local.tab);
        }
        hTab *v = visited;
        if (h_getEnt_(v, word)) return -1;
        h_addEnt_(v, word, nullptr);
        for (const std::string &m : tvqconf::blankWords(g->groupMember)) {
            int r = isAllInGroupField(m.c_str(), type, v);
            if (r != 0) return r;
        }
        // The group is closed again, so that the same group in a neighbouring branch is not taken
        // for a cycle.
        if (hEnt *e = h_getEnt_(v, word)) h_delEnt_(v, e);
        return 0;
    });
}

int isAsteriskAllInGroupField(const char *text, int type, hTab *visited) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!text) return 0;
        std::vector<std::string> words = tvqconf::blankWords(text);
        if (searchAsterik(text)) return 1;
        // A text made up of exclusions alone, such as "~h1 ~h2", counts as all hosts or users less
        // those named. An empty text does not.
        bool allTilde = !words.empty();
        for (const std::string &w : words)
            if (w[0] != '~') allTilde = false;
        if (allTilde) return 1;
        if (!visited || !h_tabReady_(visited)) {
            LocalTab local;
            return isAsteriskAllInGroupField(text, type, &local.tab);
        }
        hTab *v = visited;
        for (const std::string &w : words) {
            groupInfoEnt *g = findGroupInfo(w.c_str(), type == USER_GRP ? USER_GRP : HOST_GRP);
            if (!g) continue;
            if (h_getEnt_(v, w.c_str())) return -1;
            h_addEnt_(v, w.c_str(), nullptr);
            int r = 0;
            for (const std::string &m : tvqconf::blankWords(g->groupMember)) {
                r = isAsteriskAllInGroupField(m.c_str(), type, v);
                if (r != 0) break;
            }
            // Removed before r is looked at, so the table is left without this group whatever the
            // answer was.
            if (hEnt *e = h_getEnt_(v, w.c_str())) h_delEnt_(v, e);
            if (r != 0) return r;
        }
        return 0;
    });
}

// Host groups only: other types give 0, and so does exhausted memory.
int searchAllRemoteInGroup(const char *text, int type) {
    if (!text || type != HOST_GRP) return 0;
    try {
        std::set<std::string> path;
        return searchAllRemoteRec(text, path) ? 1 : 0;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}
