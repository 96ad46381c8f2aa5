/* Remote queue lists and the word list they grow in. */
#include "batch/tvq.conf/tvq.remoteq.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;

/* Clusters c1 (local), c2 and c3; a queue named short. */
struct Remote {
    // Built before the constructor body, which then overwrites the cluster list in sConf.
    tqtest::ConfWorld world{{{"hostA", 1}}, {"hostA"}};
    // Heap copies owned by this struct; sConf.clusterNames only points at the array, and the
    // destructor frees each name.
    char *three[3] = {strdup("c1"), strdup("c2"), strdup("c3")};
    queueInfoEnt q{};
    LogCapture log;
    Remote() {
        sConf.numCls = 3;
        sConf.clusterNames = three;
        q.queueName = strdup("short");
    }
    ~Remote() {
        for (char *c : three)
            free(c);
        free(q.queueName);
    }
    // The result is compared as text, with "<null>" expected where no valid queue is left.
    std::string parse(const char *value, int options, int sending) {
        return tqtest::takeText(
            parseRemoteQ(&q, value, "tvq.queues", 9, " in section Queue ending", options, sending));
    }
};

// With sending 1 a "+2" is split off as a preference; with 0 it stays part of the name, so c2+2 is
// unknown. A bare cluster takes the queue's own name, giving short@c2. The preference does not
// make an item distinct: q2@c2+1 repeats q2@c2. Option 0x2 expands allclusters, local c1 included,
// though c1 named directly is refused.
TEST(RemoteQueues, ItemsOfAValue) {
    struct Case {
        const char *value;
        int options, sending;
        const char *want;
        // Part of an expected log line; null means the log is not checked for that case.
        const char *message;
    } cases[] = {
        {"q1@c2+2", 0, 1, "q1@c2+2 ", nullptr},
        {"c2+2", 0, 0, "<null>", "c2+2 is not a recognized cluster name"},
        {"c2", 0, 1, "short@c2 ", nullptr},
        {"q1@c2 q1@c2", 0, 1, "q1@c2 ", "queue <q1@c2> is multiply defined in SNDJOBS_TO string. Ignored."},
        {"q2@c2 q2@c2+1", 0, 1, "q2@c2 ", "queue <q2@c2> is multiply defined"},
        {"allclusters", 0x2, 1, "short@c1 short@c2 short@c3 ", nullptr},
        {"allclusters", 0, 1, "short@allclusters ", nullptr},
        {"q@c1 c1", 0, 1, "<null>", "No valid remote queues <q@c1 c1>"},
        {"q@c1", 0, 1, "<null>", "Not valid. c1 is local cluster; ignored."},
        {"q@c2+x", 0, 1, "<null>", "Cluster <c2+x> is specified with bad cluster preference expression"},
        {"q@c2+", 0, 1, "q@c2+ ", nullptr},
        /* A preference alone leaves no cluster name. */
        {"q@+22", 0, 1, "<null>", "+22 is not a recognized cluster name"},
        {"q@c9!", 0, 1, "<null>", "Remote cluster error <c9!>, '!' is not supported for cluster preference"},
        {"   ", 0, 1, "<null>", "No remote queues defined"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Built inside the loop so that each case sees only its own messages.
        Remote r;
        tvqerrno = 0;
        EXPECT_EQ(r.parse(c.value, c.options, c.sending), c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

TEST(RemoteQueues, WordListGrowsAndRefusesRepeats) {
    LogCapture log;
    int size = REMOTEQ_LIST_START;
    // Zeroed memory makes the list start as an empty string.
    char *list = static_cast<char *>(calloc(1, (size_t)size));
    std::string want;
    for (int i = 0; i < 100; i++) {
        std::string w = "queue" + std::to_string(i) + "@cluster";
        // List and size go in by address because growing may move the block and changes the size;
        // use list only through the updated pointer afterwards.
        ASSERT_NE(putIntoList(&list, &size, w.c_str(), "in test list"), nullptr);
        want += w + " ";
    }
    EXPECT_EQ(list, want);
    EXPECT_GT(size, REMOTEQ_LIST_START);
    EXPECT_EQ(size % REMOTEQ_LIST_START, 0);
    // A repeat returns the unchanged list, not null, so only the log tells it from an added word.
    EXPECT_EQ(putIntoList(&list, &size, "queue7@cluster", "in test list"), list);
    EXPECT_EQ(list, want);
    EXPECT_TRUE(log.has("putIntoList: queue7@cluster is repeatedly specified in test list; ignoring"));
    EXPECT_EQ(putIntoList(&list, &size, nullptr, "x"), list);
    EXPECT_EQ(putIntoList(nullptr, &size, "w", "x"), nullptr);
    free(list);
}

// g1 reaches allremote only through g2, so the search must follow nested groups. The word
// allremote written directly in the list does not count, hence 0 for the second call, where g3
// holds just hostA.
TEST(RemoteQueues, GroupsReachingAllRemote) {
    tqtest::ConfWorld world{{{"hostA", 1}}, {"hostA"}};
    world.hostGroup("g2", "allremote");
    world.hostGroup("g1", "hostA g2");
    world.hostGroup("g3", "hostA");
    EXPECT_EQ(searchAllRemoteGrp("hostA g1"), 1);
    EXPECT_EQ(searchAllRemoteGrp("g3 hostA allremote"), 0);
    EXPECT_EQ(searchAllRemoteGrp(nullptr), 0);
}

} // namespace
