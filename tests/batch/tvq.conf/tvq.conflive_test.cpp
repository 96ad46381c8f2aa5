/* Live changes of a configuration that the real readers loaded from small
 * users, hosts and queues files: hosts and user groups added in place,
 * lookups, records replaced, and the users-result holders. */
#include "batch/tvq.conf/tvq.conflive.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::TempDir;

// The largest 32-bit int, which the records hold for a limit that was not configured.
const int INF = 2147483647;

const char kUsers[] =
    "Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ngrpA (root daemon)\ngrpB (root)\nEnd UserGroup\n";
// Only hostA is configured, although the cluster has three hosts. That leaves hostB as a host that
// can be added live.
const char kHosts[] = "Begin Host\nHOST_NAME MXJ\nhostA 4\nEnd Host\n"
                      "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (hostA)\nEnd HostGroup\n"
                      "Begin HostPartition\nHPART_NAME = p1\nHOSTS = hostA\nEnd HostPartition\n";
const char kQueues[] = "Begin Queue\nQUEUE_NAME = q\nADMINISTRATORS = root\nEnd Queue\n";

/* The cluster hostA, hostB and hostC; the users, hosts and queues results
 * read from the files above, released with the object. */
struct Loaded {
    TempDir dir;
    tqInfo info{};
    // Backs cc.hosts, so it must not grow once the constructor has taken its data pointer.
    std::vector<hostInfo> cluster;
    clusterInfo cinfo{};
    clusterConf cc{};
    sharedConf sc{};
    std::vector<tqConf *> confs;

    tqConf *file(const char *name, const char *text) {
        confs.push_back(tq_getconf(dir.write(name, text).c_str()));
        return confs.back();
    }
    // The cluster has to be complete before the readers run, as each is given cc. cluster.data()
    // is taken after the last push_back because growing the vector would move the records. Users
    // are read first, then hosts, then queues.
    Loaded() {
        ns_setIgnoreHostNameCheck();
        for (const char *name : {"hostA", "hostB", "hostC"}) {
            hostInfo h{};
            strcpy(h.hostName, name);
            h.isServer = 1;
            cluster.push_back(h);
        }
        strcpy(cinfo.clusterName, "c1");
        cc.clinfo = &cinfo;
        cc.numHosts = (int)cluster.size();
        cc.hosts = cluster.data();
        tvq_readuser_ex(file("tvq.users", kUsers), 0, &cc, &sc);
        tvq_readhost(file("tvq.hosts", kHosts), &info, 1, &cc);
        tvq_readqueue(file("tvq.queues", kQueues), &info, 1, &sc, &cc);
    }
    // freeQConf releases what the result holds and the block itself is freed separately. The
    // pointer is then cleared so that the next fixture does not start from a dead result. The file
    // handles go last, after the results read from them.
    ~Loaded() {
        freeWorkQueue(1);
        if (qConf) freeQConf(qConf, 0);
        free(qConf);
        qConf = nullptr;
        tqtest::releaseHostAndUserResults();
        for (tqConf *c : confs)
            tq_freeconf(c);
        cConf = clusterConf{};
        sConf = sharedConf{};
    }
};

// Checks the counts that the other tests build on, so a failed load shows up here rather than as a
// puzzling failure in a live change.
TEST(LiveConf, TheFixtureIsLoaded) {
    Loaded l;
    ASSERT_NE(uConf, nullptr);
    ASSERT_NE(hConf, nullptr);
    ASSERT_NE(qConf, nullptr);
    EXPECT_EQ(uConf->nUgroups, 2);
    EXPECT_EQ(hConf->nHosts, 1);
    EXPECT_EQ(hConf->nHgroups, 1);
    EXPECT_EQ(hConf->nHparts, 1);
    EXPECT_EQ(qConf->numQueues, 1);
}

TEST(LiveConf, NewHostOfTheClusterIsAddedOnce) {
    Loaded l;
    ASSERT_NE(hConf, nullptr);
    // 1 means that the host is already configured. 0 covers both a host just added and a name that
    // was ignored, so the counts have to tell those two apart.
    EXPECT_EQ(LiC_updateNewHost("hostA"), 1);
    EXPECT_EQ(hConf->nHosts, 1);

    EXPECT_EQ(LiC_updateNewHost("hostB"), 0);
    ASSERT_EQ(hConf->nHosts, 2);
    EXPECT_EQ(numofhosts, 2);
    EXPECT_STREQ(hConf->hostRecList[0].hostName, "hostA");
    EXPECT_EQ(hConf->hostRecList[0].hostMaxJobs, 4);
    const hostInfoEnt &added = hConf->hostRecList[1];
    EXPECT_STREQ(added.hostName, "hostB");
    // hostB has no line in the Host section, so its limits are unlimited and it has no thresholds,
    // while hostA keeps its 4.
    EXPECT_EQ(added.hostMaxJobs, INF);
    EXPECT_EQ(added.userJobLimit, INF);
    EXPECT_EQ(added.loadSched, nullptr);
    /* The result record shares its strings with the working record. */
    EXPECT_EQ(added.hostName, hosts[1]->hostName);

    EXPECT_EQ(LiC_updateNewHost("hostB"), 1);
    EXPECT_EQ(hConf->nHosts, 2);
    EXPECT_EQ(LiC_updateNewHost("elsewhere"), 0);
    EXPECT_EQ(LiC_updateNewHost(nullptr), 0);
    EXPECT_EQ(hConf->nHosts, 2);
    EXPECT_EQ(numofhosts, 2);
}

TEST(LiveConf, LookupsByName) {
    Loaded l;
    groupInfoEnt *a = getUgrpInfoEnt("grpA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, &uConf->ugroupList[0]);
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry("grpA"), a);
    // The flag hides the group from the LiC_ lookup only; getUgrpInfoEnt still returns the record.
    a->options |= GRP_OPT_NOT_DEFINED;
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry("grpA"), nullptr);
    EXPECT_EQ(getUgrpInfoEnt("grpA"), a);
    EXPECT_EQ(getUgrpInfoEnt("grpZ"), nullptr);
    EXPECT_EQ(getUgrpInfoEnt(nullptr), nullptr);

    groupInfoEnt *hg = LiC_getHgrpData4GroupInfoEntry("hg1");
    ASSERT_NE(hg, nullptr);
    EXPECT_STREQ(hg->groupName, "hg1");
    // User and host groups are looked up separately, so a user group's name finds no host group.
    EXPECT_EQ(LiC_getHgrpData4GroupInfoEntry("grpA"), nullptr);
    hostPartInfoEnt *p = LiC_getHPData4HPInfoEntry("p1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, &hConf->hpartList[0]);
    EXPECT_EQ(LiC_getHPData4HPInfoEntry("p2"), nullptr);
    EXPECT_EQ(LiC_getHPData4HPInfoEntry(nullptr), nullptr);
}

TEST(LiveConf, AddingAUserGroup) {
    Loaded l;
    // Kept as a starting value because the working table is counted apart from the result, and
    // both must grow by one.
    const int working = numofugroups;
    groupInfoEnt *g = LiC_addGroupInfoEnt("grpNew");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->groupName, "grpNew");
    EXPECT_EQ(uConf->nUgroups, 3);
    EXPECT_EQ(numofugroups, working + 1);
    // The new record is the last element of the result array. Growing may move that array, so
    // record pointers obtained before an addition have to be looked up again.
    EXPECT_EQ(g, &uConf->ugroupList[2]);
    EXPECT_EQ(g->groupName, usergroups[numofugroups - 1]->groupName);
    /* The earlier records survive the array growing. */
    EXPECT_STREQ(uConf->ugroupList[0].groupName, "grpA");

    // Adding a known name returns the existing record and leaves both counts alone.
    EXPECT_EQ(LiC_addGroupInfoEnt("grpNew"), g);
    EXPECT_EQ(uConf->nUgroups, 3);
    EXPECT_EQ(numofugroups, working + 1);

    /* A group taken as not defined becomes defined again. */
    groupInfoEnt *b = getUgrpInfoEnt("grpB");
    ASSERT_NE(b, nullptr);
    b->options |= GRP_OPT_NOT_DEFINED;
    EXPECT_EQ(LiC_addGroupInfoEnt("grpB"), b);
    EXPECT_EQ(b->options & GRP_OPT_NOT_DEFINED, 0);
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry("grpB"), b);
    EXPECT_EQ(LiC_addGroupInfoEnt(nullptr), nullptr);
}

TEST(LiveConf, UpdatesOfWorkingRecords) {
    Loaded l;
    /* The working group takes the result record's fields over. */
    groupInfoEnt *a = getUgrpInfoEnt("grpA");
    ASSERT_NE(a, nullptr);
    // The working table is searched by name, since its order need not be that of the result.
    int slot = -1;
    for (int i = 0; i < numofugroups; i++)
        if (!strcmp(usergroups[i]->groupName, "grpA")) slot = i;
    ASSERT_GE(slot, 0);
    a->priority = 17;
    EXPECT_EQ(LiC_updateUsergroups(a), 0);
    EXPECT_EQ(usergroups[slot]->priority, 17);

    groupInfoEnt stranger{};
    char name[] = "grpZ";
    stranger.groupName = name;
    stranger.priority = 99;
    // An unknown group also returns 0, so only the values show that no working record took the 99.
    EXPECT_EQ(LiC_updateUsergroups(&stranger), 0);
    for (int i = 0; i < numofugroups; i++)
        EXPECT_NE(usergroups[i]->priority, 99);

    hostPartInfoEnt *p = LiC_getHPData4HPInfoEntry("p1");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(numofhparts, 1);
    ASSERT_EQ(p->numUsers, 1);
    /* A new share array that the working record takes over (the old one
     * stays with the result record's caller, here the test). */
    hostPartUserInfo *shared = p->partUsers;
    auto *mine = static_cast<hostPartUserInfo *>(calloc(1, sizeof(hostPartUserInfo)));
    *mine = *shared;
    mine->shares = 42;
    p->partUsers = mine;
    EXPECT_EQ(LiC_updateHostparts(p), 0);
    EXPECT_EQ(hostparts[0]->partUsers, mine);
    EXPECT_EQ(hostparts[0]->partUsers[0].shares, 42);
    EXPECT_EQ(hostparts[0]->partHosts, p->partHosts);
    // Held back until the update, because the working record used the old array up to then. The
    // element was copied member by member, so anything it points to now belongs to mine and only
    // the array is freed.
    free(shared);
}

TEST(LiveConf, QueueAdministratorsAreTakenOver) {
    Loaded l;
    ASSERT_EQ(qConf->numQueues, 1);
    char *old = qConf->queues[0].administrators;
    ASSERT_NE(old, nullptr);
    char *admins = strdup("root adm1");
    // The queue result keeps this very pointer instead of a copy, so the text must outlive its use
    // there.
    update_qConfAdmins("q", admins);
    EXPECT_EQ(qConf->queues[0].administrators, admins);
    // An unknown queue changes nothing, even with a null list.
    update_qConfAdmins("nosuch", nullptr);
    EXPECT_EQ(qConf->queues[0].administrators, admins);
    /* The working record still holds the old text and frees it. */
    EXPECT_EQ(queues[0]->administrators, old);
    // Once admins is freed the result would point to dead memory, so the old text is put back
    // before the fixture is torn down.
    free(admins);
    qConf->queues[0].administrators = old;
}

TEST(LiveConf, WordInAList) {
    // Words match whole, so root is not found in rootless. A +preference in the text and a leading
    // ~ on the word are left out of the comparison: host1+2 matches host1 and ~adm2 matches adm2.
    // A null on either side gives 0.
    struct Case {
        const char *text, *word;
        int want;
    } cases[] = {
        {"adm1 root adm2", "root", 1}, {"adm1  root", "adm1", 1}, {"host1+2 host2", "host1", 1},
        {"adm1 adm2", "~adm2", 1},     {"rootless", "root", 0},   {"", "root", 0},
        {nullptr, "root", 0},          {"root", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "<null>") + " / " + (c.word ? c.word : "<null>"));
        EXPECT_EQ(searchTokenInString(c.text, c.word), c.want);
    }
}

TEST(LiveConf, UsersResultHolders) {
    Loaded l;
    userConf *loaded = uConf;
    /* A holder of the live result is left alone by both. */
    userConf *same = uConf;
    freeUserConf1(&same);
    EXPECT_EQ(same, loaded);
    syncUpUConf(&same);
    EXPECT_EQ(same, loaded);
    EXPECT_EQ(uConf->nUgroups, 2);

    /* A separate block loses only its block; its contents stay the caller's. */
    auto *shell = static_cast<userConf *>(calloc(1, sizeof(userConf)));
    freeUserConf1(&shell);
    EXPECT_EQ(shell, nullptr);
    // The first call cleared the holder, so this one has nothing to free and must simply return.
    freeUserConf1(&shell);

    /* A separate result is freed with its contents and replaced by the
     * live one. */
    auto *other = static_cast<userConf *>(calloc(1, sizeof(userConf)));
    // The count has to agree with userList, as it tells the release how many entries to go
    // through; the list and the name are on the heap because they are freed with the block.
    other->nUsers = 1;
    other->userList = static_cast<userInfoEnt *>(calloc(1, sizeof(userInfoEnt)));
    other->userList[0].userName = strdup("someone");
    syncUpUConf(&other);
    EXPECT_EQ(other, uConf);
    userConf *none = nullptr;
    // An empty holder just receives the live result. other and none now both refer to it, so
    // neither may be freed here; the fixture releases it once.
    syncUpUConf(&none);
    EXPECT_EQ(none, uConf);
}

} // namespace
