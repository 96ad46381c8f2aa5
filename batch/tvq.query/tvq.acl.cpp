/* The access-control file and the checks built on it. */
#include "batch/tvq.query/tvq.acl.h"

#include <json-c/json.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.words.h"

// Null until a file has been read and again after cleanupACL; the lookups then find nobody. It is
// shared by all checks in this unit and replaced as a whole, so entries obtained from it do not
// outlive the next successful read.
struct aclInfo *aclInfo = NULL;

namespace {

// Log messages carry this name, although the public function is readACLInfo.
const char kFn[] = "readUserInfo";
const size_t kMaxPath = 4096;

struct Bad {}; /* a required key or element is missing: the read fails */

json_object *need(json_object *o, const char *key) {
    json_object *v = nullptr;
    // json-c represents a JSON null as a null pointer, so a key with the value null counts as
    // missing.
    if (o == nullptr || !json_object_object_get_ex(o, key, &v) || v == nullptr) throw Bad();
    return v;
}

json_object *needType(json_object *o, const char *key, json_type t) {
    json_object *v = need(o, key);
    if (!json_object_is_type(v, t)) throw Bad();
    return v;
}

const char *text(json_object *o, const char *key) {
    // The string belongs to the JSON tree and dies with it, so whatever the tables keep is copied
    // with dup.
    return json_object_get_string(needType(o, key, json_type_string));
}

int integer(json_object *v) {
    // Numbers written as strings or with a fraction are refused, not converted.
    if (!json_object_is_type(v, json_type_int)) throw Bad();
    return json_object_get_int(v);
}

json_object *array(json_object *o, const char *key) {
    return needType(o, key, json_type_array);
}

struct NoMem {};

char *dup(const char *s) {
    char *c = strdup(s ? s : "");
    if (c == nullptr) throw NoMem();
    return c;
}

/* A bit set of indices; an index outside what a set may hold is a
 * damaged file. */
TQ_BITSET_T *indexSet(json_object *list, const char *name, bool *failed) {
    // There are two ways to fail: if the set cannot be created, the flag is raised and null
    // returned, while a bad index throws Bad.
    TQ_BITSET_T *set = setCreate(ACL_SET_SIZE, nullptr, nullptr, name);
    if (set == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, errmsg: %s.", kFn, "setCreate", name, setPerror(bitseterrno));
        *failed = true;
        return nullptr;
    }
    size_t n = json_object_array_length(list);
    try {
        for (size_t i = 0; i < n; i++) {
            int idx = integer(json_object_array_get_idx(list, i));
            // The set stores the index itself in the pointer value, not an address. Accepted are 0
            // to ACL_MAX_INDEX - 1, so an index of -1 rejects the file.
            if (idx < 0 || idx >= ACL_MAX_INDEX || setAddElement(set, (void *)(intptr_t)idx) < 0) throw Bad();
        }
    } catch (const Bad &) {
        /* The set is not the entry's yet: it goes here. */
        setDestroy(set);
        throw;
    }
    return set;
}

void freeTabs(struct aclInfo *info) {
    // Also used on a half-built struct after a failed read. That works because the counts are
    // raised only once a string is in place.
    if (info == nullptr) return;
    h_freeTab_(&info->userTab, freeUtabHdata);
    h_freeTab_(&info->queueTab, freeQtabHdata);
    for (int i = 0; i < info->numClusterAdmins; i++)
        free(info->clusterAdmins[i]);
    free(info->clusterAdmins);
    free(info);
}

void readUsers(struct aclInfo *info, json_object *users) {
    size_t n = json_object_array_length(users);
    for (size_t i = 0; i < n; i++) {
        json_object *u = json_object_array_get_idx(users, i);
        // All keys are checked before the test for a duplicate, so a damaged entry fails the read
        // even if its user is already known.
        const char *name = text(u, "name");
        int idx = integer(need(u, "userIndex"));
        json_object *anc = array(u, "ancestors"), *desc = array(u, "descendants");
        json_object *parents = array(u, "parents"), *admins = array(u, "admins");
        int isNew = 0;
        // The first entry for a name wins; later ones are skipped.
        if (h_getEnt_(&info->userTab, name) != nullptr) continue;
        aclUserEnt *e = (aclUserEnt *)calloc(1, sizeof *e);
        if (e == nullptr) throw NoMem();
        hEnt *he = h_addEnt_(&info->userTab, name, &isNew);
        if (he == nullptr) {
            free(e);
            throw NoMem();
        }
        // From here on the table owns the entry, so any later throw leaves its release to
        // freeTabs. It is therefore hooked in before it is filled.
        he->hData = (int *)e;
        // This must come before the first step that can throw, because freeUtabHdata always frees
        // this table.
        h_initTab_(&e->adminTab, ACL_TAB_BUCKETS);
        e->name = dup(name);
        e->userIndex = idx;
        bool failed = false;
        e->ancestors = indexSet(anc, "ancestors", &failed);
        if (!failed) e->descendants = indexSet(desc, "descendants", &failed);
        if (failed) throw Bad();
        size_t np = json_object_array_length(parents);
        // The extra slot keeps the size above zero: for an empty list calloc could otherwise
        // return null, which would look like a lack of memory.
        e->parents = (char **)calloc(np + 1, sizeof(char *));
        if (e->parents == nullptr) throw NoMem();
        for (size_t k = 0; k < np; k++) {
            json_object *p = json_object_array_get_idx(parents, k);
            if (!json_object_is_type(p, json_type_string)) throw Bad();
            e->parents[k] = dup(json_object_get_string(p));
            // Raised one by one, so that if the second name fails, numParents is 1 and only
            // parents[0] is freed.
            e->numParents = (int)k + 1;
        }
        size_t na = json_object_array_length(admins);
        for (size_t k = 0; k < na; k++) {
            json_object *a = json_object_array_get_idx(admins, k);
            const char *admin = text(a, "adminName");
            int rights = integer(need(a, "adminRight"));
            hEnt *ae = h_addEnt_(&e->adminTab, admin, &isNew);
            if (ae == nullptr) throw NoMem();
            // If an administrator is listed twice, the rights given first are kept.
            if (!isNew) continue;
            int *r = (int *)malloc(sizeof(int));
            if (r == nullptr) throw NoMem();
            *r = rights;
            ae->hData = r;
        }
    }
}

void readQueues(struct aclInfo *info, json_object *queues) {
    size_t n = json_object_array_length(queues);
    for (size_t i = 0; i < n; i++) {
        json_object *q = json_object_array_get_idx(queues, i);
        const char *name = text(q, "qname");
        const char *admin = text(q, "qadmin");
        int isNew = 0;
        hEnt *e = h_addEnt_(&info->queueTab, name, &isNew);
        if (e == nullptr) throw NoMem();
        // The administrators stay one string of words, which isAclQueAdmin splits at each check. A
        // queue listed twice keeps its first string.
        if (isNew) e->hData = (int *)dup(admin);
    }
}

void readClusterAdmins(struct aclInfo *info, json_object *root) {
    json_object *ca = needType(root, "clusterAdmins", json_type_object);
    int n = integer(need(ca, "nAdmin"));
    // With no administrators the list of names is not even looked up, so it may be missing.
    if (n < 1) return;
    json_object *names = array(ca, "tqAdmins");
    size_t have = json_object_array_length(names);
    // The smaller number counts: nAdmin 5 with three names keeps 3, nAdmin 2 with three names
    // keeps 2.
    size_t keep = have < (size_t)n ? have : (size_t)n;
    info->clusterAdmins = (char **)calloc(keep + 1, sizeof(char *));
    if (info->clusterAdmins == nullptr) throw NoMem();
    for (size_t i = 0; i < keep; i++) {
        json_object *v = json_object_array_get_idx(names, i);
        if (!json_object_is_type(v, json_type_string)) throw Bad();
        info->clusterAdmins[i] = dup(json_object_get_string(v));
        info->numClusterAdmins = (int)i + 1;
    }
}

bool hasWord(const char *list, const char *word) {
    if (list == nullptr || word == nullptr) return false;
    // The word reader gets a copy, terminator included, so the stored list cannot be changed by
    // it. The copy can throw std::bad_alloc, which aclCheckAdminRights turns into no rights.
    std::vector<char> work(list, list + strlen(list) + 1);
    char *cursor = work.data(), *w;
    while ((w = getNextWord_(&cursor)) != nullptr)
        if (strcmp(w, word) == 0) return true;
    return false;
}

bool isOwner(const struct aclJobInfo *job, const char *user) {
    return job->userName != nullptr && strcmp(job->userName, user) == 0;
}

bool hasGroup(const struct aclJobInfo *job) {
    return job->userGroup != nullptr && job->userGroup[0] != '\0';
}

bool holdsAdmin(aclUserEnt *ent, const char *user) {
    // Being listed is enough here; the value of the rights is tested only by
    // checkUserGroupAdminRight.
    return ent != nullptr && h_getEnt_(&ent->adminTab, user) != nullptr;
}

} // namespace

// The new tables are built beside the current ones and swapped in at the end. On any failure the
// result is -1 and the tables read before stay in force.
int readACLInfo(const char *path) {
    if (path == nullptr || strlen(path) > kMaxPath) {
        tq_syslog(LOG_DEBUG, "%s: Unable to open tvq.acl.json, file path too long", kFn);
        return -1;
    }
    FILE *fp = tqOpenText(path, TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: Unable to open file %s", kFn, path);
        return -1;
    }
    std::string body;
    // Growing the string can throw; catching it here makes sure the file is still closed.
    bool held = tq_withMemory([&] {
        char chunk[8192];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0)
            body.append(chunk, n);
    });
    fclose(fp);
    if (!held) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kFn, "malloc");
        return -1;
    }
    if (body.empty()) {
        tq_syslog(LOG_DEBUG, "%s: file %s size 0", kFn, path);
        return -1;
    }
    json_object *root = json_tokener_parse(body.c_str());
    struct aclInfo *info = nullptr;
    int rc = 0;
    try {
        // Text that does not parse gives a null root and is handled like a file of the wrong
        // shape.
        if (root == nullptr || !json_object_is_type(root, json_type_object)) throw Bad();
        info = (struct aclInfo *)calloc(1, sizeof *info);
        if (info == nullptr) throw NoMem();
        // Both tables are set up before any reader runs, because freeTabs walks them after a
        // throw.
        h_initTab_(&info->userTab, ACL_TAB_BUCKETS);
        h_initTab_(&info->queueTab, ACL_TAB_BUCKETS);
        readUsers(info, array(root, "users"));
        readQueues(info, array(root, "queues"));
        readClusterAdmins(info, root);
    } catch (const Bad &) {
        tq_syslog(LOG_DEBUG, "%s unable to parse json %s.", kFn, path);
        rc = -1;
    } catch (const NoMem &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kFn, "calloc");
        rc = -1;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kFn, "malloc");
        rc = -1;
    }
    // The tree can go before the outcome is tested, since the tables hold only copies of its
    // strings.
    if (root != nullptr) json_object_put(root);
    if (rc < 0) {
        freeTabs(info);
        return -1;
    }
    /* A second read replaces the tables; the old ones go. */
    freeTabs(aclInfo);
    aclInfo = info;
    return 0;
}

aclUserEnt *getUserInfo(const char *name) {
    // Groups are looked up here too, as they share the table with users. A null name gives null,
    // so callers may pass a job's userName or userGroup without testing it.
    if (aclInfo == nullptr || name == nullptr) return nullptr;
    hEnt *e = h_getEnt_(&aclInfo->userTab, name);
    return e ? (aclUserEnt *)e->hData : nullptr;
}

int isClusterAdmin(const char *user) {
    if (aclInfo == nullptr || user == nullptr) return 0;
    for (int i = 0; i < aclInfo->numClusterAdmins; i++)
        if (strcmp(aclInfo->clusterAdmins[i], user) == 0) return 1;
    return 0;
}

int isAclQueAdmin(const struct aclJobInfo *job, const char *user) {
    if (aclInfo == nullptr || job == nullptr || user == nullptr || job->queue == nullptr) return 0;
    hEnt *e = h_getEnt_(&aclInfo->queueTab, job->queue);
    const char *admins = e ? (const char *)e->hData : nullptr;
    if (admins == nullptr) return 0;
    // This matches only when it is the whole string; within a longer list the two words are
    // compared one by one like other names.
    if (strcmp(admins, "all users") == 0) return 1;
    return hasWord(admins, user) ? 1 : 0;
}

int isUserGroupAdminEX(const struct aclJobInfo *job, const char *user) {
    if (job == nullptr || user == nullptr) return 0;
    aclUserEnt *u = getUserInfo(user), *owner = getUserInfo(job->userName);
    // Both the user and the job's owner must be in the table, even when only the job's group is
    // consulted below.
    if (u == nullptr || owner == nullptr) return 0;
    // A group named by the job decides alone. The owner's parent groups count only for a job
    // without one.
    if (hasGroup(job)) return holdsAdmin(getUserInfo(job->userGroup), user) ? 1 : 0;
    for (int i = 0; i < owner->numParents; i++)
        if (holdsAdmin(getUserInfo(owner->parents[i]), user)) return 1;
    return 0;
}

int checkUserGroupAdminRight(aclUserEnt *ent, const char *name, int rights) {
    // Asking for no rights succeeds even without an entry or a name.
    if (rights == 0) return 1;
    if (ent == nullptr || name == nullptr) return 0;
    hEnt *e = h_getEnt_(&ent->adminTab, name);
    // One common bit is enough: with stored rights 6, asking for 2 gives 1 and asking for 9 gives
    // 0.
    return e != nullptr && e->hData != nullptr && (*e->hData & rights) ? 1 : 0;
}

int isSameGroup(const struct aclJobInfo *job, const char *user) {
    if (job == nullptr || user == nullptr) return 0;
    aclUserEnt *u = getUserInfo(user), *owner = getUserInfo(job->userName);
    if (u == nullptr || owner == nullptr) return 0;
    if (hasGroup(job)) {
        aclUserEnt *g = getUserInfo(job->userGroup);
        // The user's index is not checked against the range when the file is read, so it is
        // checked here before it is used on the set.
        return g != nullptr && g->descendants != nullptr && u->userIndex >= 0 &&
                       u->userIndex < ACL_MAX_INDEX &&
                       setIsMember(g->descendants, (void *)(intptr_t)u->userIndex) == 1
                   ? 1
                   : 0;
    }
    // Without a group on the job, one common ancestor at any level is enough; a missing set means
    // no match.
    return owner->ancestors && u->ancestors && setIsOverlap(owner->ancestors, u->ancestors) ? 1 : 0;
}

namespace {

int adminRightsSteps(const struct aclJobInfo *job, const char *user, int skip) {
    // Bits in skip name the checks to leave out. The first check that succeeds ends the search,
    // and the result is 2 or 0, never 1.
    if (!(skip & ACL_ADMIN_QUEUE) && isAclQueAdmin(job, user)) return 2;
    if (!(skip & ACL_ADMIN_UGROUP) && isUserGroupAdminEX(job, user)) return 2;
    if (!(skip & ACL_ADMIN_CLUSTER) && isClusterAdmin(user)) return 2;
    return 0;
}

} // namespace

/* Rights that cannot be checked for want of memory are not granted. */
int aclCheckAdminRights(const struct aclJobInfo *job, const char *user, int skip) {
    return tq_onNoMemory([&] { return adminRightsSteps(job, user, skip); }, [&]() -> int { return 0; });
}

int aclCheckJobEvent(const struct aclJobInfo *job, const char *user, int kind, int consider) {
    // The range test also protects the table at the end, which has one entry for each kind from 0
    // to 5.
    if (job == nullptr || user == nullptr || kind < 0 || kind > 5) return ACL_SEE_NOTHING;
    if (isOwner(job, user)) return ACL_SEE_ALL;
    // The two masks have opposite senses: consider names the checks wanted, skip those to omit.
    // With only ACL_ADMIN_QUEUE in consider, the cluster and group checks are skipped; with 0, all
    // three are.
    int skip = ~consider & (ACL_ADMIN_CLUSTER | ACL_ADMIN_QUEUE | ACL_ADMIN_UGROUP);
    if (aclCheckAdminRights(job, user, skip) == 2) return ACL_SEE_ALL;
    // Group membership matters for kinds 0 to 3 only, and for kind 3 it gives just a partial view.
    // For kinds 4 and 5 it changes nothing.
    if (kind <= 3 && isSameGroup(job, user)) return kind == 3 ? ACL_SEE_PART : ACL_SEE_ALL;
    // What anybody else sees, indexed by kind: everything for 0, a part for 1 and 5, nothing for
    // 2, 3 and 4.
    static const int otherwise[6] = {ACL_SEE_ALL,     ACL_SEE_PART,    ACL_SEE_NOTHING,
                                     ACL_SEE_NOTHING, ACL_SEE_NOTHING, ACL_SEE_PART};
    return otherwise[kind];
}

void freeUtabHdata(void *p) {
    aclUserEnt *e = (aclUserEnt *)p;
    // The entry may be incomplete after a failed read: sets may be null, and only numParents names
    // are in place.
    if (e == nullptr) return;
    free(e->name);
    if (e->ancestors) setDestroy(e->ancestors);
    if (e->descendants) setDestroy(e->descendants);
    for (int i = 0; i < e->numParents; i++)
        free(e->parents[i]);
    free(e->parents);
    h_freeTab_(&e->adminTab, nullptr);
    free(e);
}

void freeQtabHdata(void *text) {
    // The table's data pointer is typed int *, but for queues it holds the string made by dup.
    free(text);
}

void cleanupACL(void) {
    freeTabs(aclInfo);
    // Clearing the pointer makes later lookups find nothing and a second cleanup harmless.
    aclInfo = nullptr;
}
