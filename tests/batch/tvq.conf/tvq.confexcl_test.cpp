/* Host lists with '~' exclusions. */
#include "batch/tvq.conf/tvq.confexcl.h"

#include <regex.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;

// A positive rc is the number of hosts removed and 0 means none were. -1 is a pattern that could
// not be converted, -2 a malformed list and -3 a list with no host left.
struct Outcome {
    int rc;
    std::string text;
};

// Frees the returned list after copying it. "<unset>" marks an output that was never stored, which
// an empty string could not be told from.
Outcome resolve(const char *list, int prefFlag = 0, char **removal = nullptr) {
    char *out = nullptr;
    int rc = resolveBatchNegHosts(list, &out, prefFlag, removal);
    Outcome o{rc, out ? out : "<unset>"};
    free(out);
    return o;
}

struct Cluster : ::testing::Test {
    ConfWorld w{{{"hostA", 1}, {"hostB", 1}, {"hostC", 1}}, {"hostA", "hostB", "hostC"}};
    void SetUp() override {
        w.hostGroup("grpA", "hostA hostB");
        w.hostGroup("grpB", "hostB");
        // Nested on purpose: inner is all, so grpAll covers the three hosts and "hostC ~grpAll"
        // leaves nothing, giving -3.
        w.hostGroup("grpAll", "hostC inner");
        w.hostGroup("inner", "all");
        w.hostGroup("grpEmpty", nullptr);
    }
};

TEST_F(Cluster, Results) {
    // Groups are expanded only when there is something to exclude: "grpAll" alone comes back as
    // written, "grpAll ~hostB" as hostA hostC. A preference goes to each host of the expansion, so
    // all+3 without hostC becomes hostA+3 hostB+3. Exclusions ignore case and domain, and a
    // trailing ! does not protect a host. An empty group with nothing beside it is -3 even without
    // an exclusion.
    struct {
        const char *list;
        int prefFlag;
        int rc;
        const char *text;
    } cases[] = {
        {"all ~hostA", 0, 1, "hostB hostC"},
        {"hostA hostB", 0, 0, "hostA hostB"},
        {"hostA+2 hostB ~hostB", 1, 1, "hostA+2"},
        {"hostA+2 hostB ~hostB", 0, 1, "hostA+2"},
        {"hostA+ hostC ~hostC", 1, 1, "hostA+"},
        {"hostA+x", 1, -2, "<unset>"},
        {"all ~", 0, -2, "<unset>"},
        {"all ~all", 0, -3, "<unset>"},
        {"hostA ~hostA", 0, -3, "<unset>"},
        {"hostC ~grpAll", 0, -3, "<unset>"},
        {"grpA ~grpB", 0, 1, "hostA"},
        {"* ~grpA", 0, 2, "hostC"},
        {"grpAll", 0, 0, "grpAll"},
        {"grpAll ~hostB", 0, 1, "hostA hostC"},
        {"all+3 ~hostC", 1, 1, "hostA+3 hostB+3"},
        {"grpEmpty hostA ~hostB", 0, 0, "grpEmpty hostA"}, /* nothing removed: as given */
        {"grpEmpty hostA ~hostA", 0, -3, "<unset>"},
        {"grpEmpty", 0, -3, "<unset>"},
        {"hostA! hostB ~hostA", 0, 1, "hostB"},
        {"all ~HOSTB.example.com", 0, 1, "hostA hostC"},
        {"all ~rack1*", 0, 0, "hostA hostB hostC"},
    };
    for (auto &c : cases) {
        Outcome o = resolve(c.list, c.prefFlag);
        EXPECT_EQ(o.rc, c.rc) << c.list;
        EXPECT_EQ(o.text, c.text) << c.list;
    }
}

TEST_F(Cluster, UnknownExclusionsLeaveTheCallersList) {
    tqtest::LogCapture log;
    // On the heap, since the test frees whatever the pointer holds after the call. The text comes
    // back rebuilt with one blank after each word, hence the single inner blank and the trailing
    // one.
    char *removal = strdup("all  ~nosuch ~others");
    tvqerrno = 0;
    Outcome o = resolve("all ~nosuch ~others", 0, &removal);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.text, "all");
    // Neither name is a host or group of this fixture, yet only ~nosuch is reported and taken out;
    // ~others stays in the caller's list.
    EXPECT_STREQ(removal, "all ~others ");
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    EXPECT_TRUE(log.has("resolveBatchNegHosts(): host/group name \"~nosuch\" is ignored.")) << log.text();
    EXPECT_FALSE(log.has("\"~others\" is ignored")) << log.text();
    free(removal);
}

TEST(ExclusionHosts, WithoutAHostSectionTheClusterFileCounts) {
    // With the second list empty, "all" expands to both cluster hosts, so removing c1h through g
    // leaves c2h.
    ConfWorld w({{"c1h", 1}, {"c2h", 2}}, {});
    w.hostGroup("g", "c1h");
    Outcome o = resolve("all ~g");
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.text, "c2h");
}

TEST(ExclusionPatterns, MatchedThroughTheHooks) {
    ConfWorld w({{"rack1n1", 1}, {"rack1n2", 1}, {"rack2n1", 1}, {"node5", 1}, {"node12", 1}},
                {"rack1n1", "rack1n2", "rack2n1", "node5", "node12"});
    tqtest::RegexHooks hooks;
    // Patterns match whole names: node[1-9] takes node5 but not node12, and node[5,12] takes both
    // numbers. rack*n1 removes two hosts and ~node12 a third, so rc is 3. A bare ~* removes
    // nothing; had it matched each name, the result would be -3.
    struct {
        const char *list;
        int rc;
        const char *text;
    } cases[] = {
        {"all ~rack1*", 2, "rack2n1 node5 node12"},
        {"all ~node[1-9]", 1, "rack1n1 rack1n2 rack2n1 node12"},
        {"all ~node[5,12]", 2, "rack1n1 rack1n2 rack2n1"},
        {"all ~rack*n1 ~node12", 3, "rack1n2 node5"},
        {"all ~node[01-05]", -1, "<unset>"}, /* refused by the conversion */
        {"all ~*", 0, "rack1n1 rack1n2 rack2n1 node5 node12"},
    };
    for (auto &c : cases) {
        tqtest::LogCapture log;
        Outcome o = resolve(c.list);
        EXPECT_EQ(o.rc, c.rc) << c.list;
        EXPECT_EQ(o.text, c.text) << c.list;
        /* A list that cannot be resolved says so. */
        EXPECT_EQ(log.has("resolveBatchNegHosts(): malloc() failed,"), c.rc == -1) << c.list << log.text();
    }
}

} // namespace
