/* Member lists of queues (USERS, HOSTS) and of host partitions. */
#include "batch/tvq.conf/tvq.qmember.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;

// Runs the member-list parsers on a small made-up world of hosts, groups and partitions, and
// compares the exact text they return. Members ties together that world, a log capture and a line
// number, and its hosts() and users() wrap parseGroups and parseUConfig; partition lists call
// parseGroups directly. A refused list shows up as "<null>", which keeps it apart from a list that
// is just a blank. Groups and partitions have to be added to the world before a list that names
// them is parsed.
const char kSect[] = " in section Queue ending";

/* hostA, hostB static servers, client1 a client; all three batch hosts. */
struct Members {
    // The number after a host tells a server (1) from a client (2). As client1 is also a batch
    // host, its refusal comes from not being a server and not from being unknown.
    tqtest::ConfWorld world{{{"hostA", 1}, {"hostB", 1}, {"client1", 2}}, {"hostA", "hostB", "client1"}};
    // Declared after world, so it is constructed later and captures from the point where the world
    // already stands.
    LogCapture log;
    int line = 12;
    // With options 1 the names are checked against the world. A removal list, when given, is a
    // second text from which the parser takes out the words it drops.
    std::string hosts(const char *list, int options = 1, char **removal = nullptr) {
        return tqtest::takeText(
            parseGroups(list, "tvq.queues", &line, kSect, MEMBERS_QUEUE_HOSTS, options, removal));
    }
    std::string users(const char *value, int options = 0) {
        return tqtest::takeText(parseUConfig(value, "tvq.queues", &line, options));
    }
};

TEST(QueueHostList, PreferencesMarksAndKeywords) {
    struct Case {
        const char *list;
        // Accepted words are each followed by a blank, while "none" stands without one. A bad word
        // does not cost its neighbours: "nohost hostB" still gives "hostB ". When no word
        // survives, as with "others!", the result is "<null>".
        const char *want;
        // A nullptr means that no message is looked for, not that the log must be empty.
        const char *message;
    } cases[] = {
        {"hostA+2 hostB! others+1", "hostA+2 hostB! others+1 ", nullptr},
        {"hostA++1 hostB", "hostB ",
         "Host <hostA++1> is specified with bad host preference expression; ignored"},
        {"hostA++12", "hostA++12 ", nullptr},
        {"hostA+ hostB+1+", "hostA+ ", "Host <hostB+1+> is specified with bad host preference expression"},
        {"hostA hostA", "hostA ", "hostA is repeatedly specified in queue's HOSTS list; ignoring"},
        {"none hostA", "none", "host names <hostA > should not be specified together with \"none\", ignored"},
        {"others others+2", "others ",
         "More than one <others> or host group with <all> as its member specified"},
        {"client1 hostA", "hostA ", "Host <client1> is not a static server; ignored"},
        {"nohost hostB", "hostB ", "Unknown host, host group or host partition <nohost>; ignored"},
        {"others!", "<null>", "\"others\" specified as first execution host; ignored."},
        {"nohost!", "<null>", "Invalid first execution host <nohost>, not a valid host name; ignored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // A new world and capture for each row, so a message from an earlier row cannot satisfy a
        // later one.
        Members m;
        EXPECT_EQ(m.hosts(c.list), c.want);
        if (c.message) {
            EXPECT_TRUE(m.log.has(c.message)) << m.log.text();
        }
    }
}

TEST(QueueHostList, GroupsAndAnOverLongWord) {
    Members m;
    // Both every and also stand for all hosts, and a list may hold one such entry: the first in
    // the list stays and the second is dropped.
    m.world.hostGroup("every", "all");
    m.world.hostGroup("also", "all");
    m.world.hostGroup("pair", "hostA hostB");
    EXPECT_EQ(m.hosts("pair every also"), "pair every ");
    EXPECT_TRUE(m.log.has(
        "More than one host group with <all> as its members or <others> specified; <also> is ignored"));
    // The mark needs a group with real hosts to start on. Here pair has two, while every holds
    // just "all" and is refused.
    EXPECT_EQ(m.hosts("pair!"), "pair! ");
    EXPECT_EQ(m.hosts("every!"), "<null>");
    EXPECT_TRUE(
        m.log.has("host group <every> with only \"all\" or \"allremote\" specified as first execution host"));
    /* A group with no host (a pattern group, say) has none to start on. */
    m.world.hostGroup("nohosts", "");
    EXPECT_EQ(m.hosts("nohosts! hostA"), "hostA ");
    EXPECT_TRUE(m.log.has("Invalid first execution host <nohosts>, not a valid host name; ignored."))
        << m.log.text();

    // This message goes to stderr and not to the captured log, hence the separate capture around
    // the one call.
    testing::internal::CaptureStderr();
    // A word of 63 characters refuses the whole list, hostA included. At 62 characters it is
    // merely an unknown name that is skipped, and hostA stays.
    EXPECT_EQ(m.hosts((std::string(63, 'h') + " hostA").c_str()), "<null>");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Bad host name, host group name or cluster name"), std::string::npos) << err;
    EXPECT_EQ(m.hosts((std::string(62, 'h') + " hostA").c_str()), "hostA ");
}

TEST(HostLists, AClusterFileWithoutHostsHasNoServerToTake) {
    /* Batch hosts hostA and hostB, but a cluster file that lists no host. */
    tqtest::ConfWorld world{{}, {"hostA", "hostB"}};
    LogCapture log;
    int line = 3;
    struct Case {
        // Both kinds of list are refused when checking is on (options 1), since no name can be
        // shown to be a server.
        int kind, options;
        const char *want;
    } cases[] = {
        {MEMBERS_QUEUE_HOSTS, 1, "<null>"},
        {MEMBERS_PART_HOSTS, 1, "<null>"},
        {MEMBERS_QUEUE_HOSTS, 0, "hostA hostB "}, /* a plain read takes names as written */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.options));
        EXPECT_EQ(tqtest::takeText(parseGroups("hostA hostB", "f", &line, kSect, c.kind, c.options, nullptr)),
                  c.want);
    }
}

TEST(QueueHostList, ANameThatIsNoBatchHostLeavesATrace) {
    Members m;
    m.world.hostGroup("pair", "hostA hostB");
    // The words pair and nohost both fail the host name lookup and leave a trace, although pair is
    // then accepted as a group. hostA is found as a host and must leave none.
    EXPECT_EQ(m.hosts("pair nohost hostA"), "pair hostA ");
    for (const char *name : {"pair", "nohost"})
        /* a debug-level trace (the capture tells the debug levels as one) */
        EXPECT_EQ(m.log.level(std::string("isHostName: <") + name + "> is not a tqbatch server host name"),
                  LOG_DEBUG)
            << name << "\n"
            << m.log.text();
    EXPECT_FALSE(m.log.has("isHostName: <hostA>"));
}

TEST(QueueHostList, DroppedWordsLeaveTheRemovalList) {
    Members m;
    // Held in a heap copy that the parser may change through the pointer; the pointer is read
    // again after the call and freed by the test.
    char *removal = strdup("hostA nohost hostB ");
    EXPECT_EQ(m.hosts("hostA nohost hostB", 1, &removal), "hostA hostB ");
    EXPECT_STREQ(removal, "hostA hostB ");
    free(removal);
}

TEST(QueueUserList, IncludedAndExcludedNames) {
    struct Case {
        const char *value;
        // "all" and an empty value both become a single blank. Included names end with a blank, a
        // list that ends in an exclusion does not. Once an exclusion has been read a plain name is
        // refused, so "userA ~userB userC" stops after ~userB.
        const char *want;
        const char *message;
    } cases[] = {
        {"all ~userA", " ~userA", nullptr},
        {"userA userB ~userC", "userA userB ~userC", nullptr},
        {"", " ", nullptr},
        {"all", " ", nullptr},
        {"userA ~userB userC", "userA ~userB",
         "Expect an exclusive user/user group '~userC' in queue user list"},
        {"userA ~all", "userA ", "~all is not allowed as a queue user"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Members m;
        EXPECT_EQ(m.users(c.value), c.want);
        if (c.message) {
            EXPECT_TRUE(m.log.has(c.message)) << m.log.text();
        }
    }
}

TEST(QueueUserList, UnknownNamesAreKeptWithAWarning) {
    Members m;
    // Checking is on here (options 1), yet unknown users are kept, unlike unknown hosts, which are
    // dropped from a host list.
    std::string got = m.users("nosuchuser1 nosuchuser2", 1);
    EXPECT_EQ(got, "nosuchuser1 nosuchuser2 ");
    EXPECT_TRUE(
        m.log.has("Unknown user or user group <nosuchuser1>; Maybe a windows user or of another domain"));
    EXPECT_TRUE(m.log.has("Unknown user or user group <nosuchuser2>"));
    EXPECT_TRUE(m.log.has(" in section  Queue ending at line 12"));
}

/* user groups ug0, ug1, ... until the table holds n. */
void fillUserGroups(Members &m, int n) {
    // Starts from the present count, so a later call adds just what is missing: going from 4095 to
    // 4096 creates ug4095 alone. The helper returns void because ASSERT_* needs that.
    for (int i = numofugroups; i < n; i++)
        ASSERT_NE(m.world.userGroup(("ug" + std::to_string(i)).c_str(), "root"), nullptr) << i;
    ASSERT_EQ(numofugroups, n);
}

TEST(QueueUserList, AFullGroupTableRefusesTheListAndNeverOpensTheQueue) {
    struct Case {
        const char *value;
        const char *with4095;
    } cases[] = {
        {"root ~daemon", "root ~daemon"},
        {"all ~daemon", " ~daemon"},
        {"root", "root "},
    };
    // Shared by both halves of the test, because the second half tops up the table that the first
    // half filled.
    Members m;
    fillUserGroups(m, MAX_GROUPS - 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The rows run one after another over a single free slot, so no list may use it up for the
        // next.
        EXPECT_EQ(m.users(c.value), c.with4095) << "the last slot is still free";
    }
    // Nothing was refused so far, so the MAX_GROUPS message expected below must come from the full
    // table.
    EXPECT_FALSE(m.log.has("MAX_GROUPS")) << m.log.text();

    fillUserGroups(m, MAX_GROUPS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Reset for each row, so each refusal has to set the warning itself.
        tvqerrno = 0;
        // If "all ~daemon" merely lost its refused exclusion, a blank would remain, the same text
        // that "all" gives, and the queue would be open to everybody. The result must therefore be
        // no list at all.
        EXPECT_EQ(m.users(c.value), "<null>") << "a refused part must not leave the bare blank";
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
    EXPECT_TRUE(m.log.has("number of user group <4096> is equal to or greater than MAX_GROUPS <4096>; "
                          "ignored the group <root>"))
        << m.log.text();
    /* Nothing to check, nothing refused. */
    EXPECT_EQ(m.users("all"), " ");
}

TEST(PartitionHostList, HostsOfAnotherPartition) {
    Members m;
    // The partition has to exist before the new list is parsed. ga is refused through its member
    // hostA, as the group itself is in no partition.
    m.world.partition("p1", "hostA");
    m.world.hostGroup("ga", "hostA");
    int line = 3;
    std::string got =
        tqtest::takeText(parseGroups("hostA hostB ga", "tvq.hosts", &line, " in section Hostpartition ending",
                                     MEMBERS_PART_HOSTS, 1, nullptr));
    // Unlike a queue's list, this one has no trailing blank.
    EXPECT_EQ(got, "hostB");
    EXPECT_TRUE(m.log.has("Host /Host group <hostA> is defined in more than one host partition"));
    EXPECT_TRUE(m.log.has("Host /Host group <ga> is defined in more than one host partition"));
}

TEST(PartitionHostList, ExclusionsKeptAsWrittenStayExclusions) {
    /* With exclusions left unresolved, an excluded host keeps its '~': it
     * must not become a host of the partition. */
    Members m;
    int line = 3;
    std::string got =
        tqtest::takeText(parseGroups("all ~hostA", "tvq.hosts", &line, " in section Hostpartition ending",
                                     MEMBERS_PART_HOSTS, 1 | CONF_NO_EXPAND, nullptr));
    // Compared as sorted words, so the order in the text does not matter. '~' sorts after the
    // letters, which puts "all" first.
    std::vector<std::string> words = tvqconf::blankWords(got);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"all", "~hostA"})) << got;
    /* A queue's list is the text as written either way. */
    EXPECT_EQ(m.hosts("all ~hostA", 1 | CONF_NO_EXPAND), "all ~hostA ") << m.log.text();
}

} // namespace
