/* Host and cluster name lists, with cluster names from a stand-in VUK. */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/base/vuk/vukhosts.h"

using tqtest::Names;

namespace {

// Copies n names out of a library array so that they can be compared as a whole. It frees nothing:
// the array stays with its owner.
Names names(char **arr, int n) {
    return Names(arr, arr + n);
}

} // namespace

using NameLists = tqtest::VukHosts;

TEST_F(NameLists, RangesAndClustersStayOtherNamesResolve) {
    startWith();
    char **hosts = nullptr;
    // Both start at -1, a value that success does not leave, so the checks show that the call
    // wrote them.
    int n = -1, bad = -1;
    ASSERT_EQ(getAskedHosts_("hosta  host[1 - 3] c1", &hosts, &n, &bad, 1), 0) << tqerrno;
    EXPECT_EQ(names(hosts, n), Names({"hosta.dom", "host[1-3]", "c1"}));
    EXPECT_EQ(bad, 0);
}

TEST_F(NameLists, UnknownNamesAreReportedButKept) {
    startWith();
    char **hosts = nullptr;
    int n = 0, bad = -1;
    EXPECT_EQ(getAskedHosts_("hosta nohost1 nohost2", &hosts, &n, &bad, 1), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    // This is the index of the first unknown name, not a count: two names are unknown, and nohost1
    // stands at index 1.
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(names(hosts, n), Names({"hosta.dom", "nohost1", "nohost2"}));
}

TEST_F(NameLists, WithoutTheCheckNothingIsAsked) {
    startWith();
    std::string text;
    Names want;
    for (int i = 0; i < 70; i++) {
        want.push_back("h" + std::to_string(i));
        text += want.back() + " ";
    }
    // 70 letters go in and 64 are expected back.
    want.push_back(std::string(64, 'x')); /* a longer name is cut */
    text += std::string(70, 'x');
    char **hosts = nullptr;
    int n = 0, bad = -1;
    ASSERT_EQ(getAskedHosts_(text.c_str(), &hosts, &n, &bad, 0), 0);
    EXPECT_EQ(names(hosts, n), want);
    // An empty text succeeds with a count of 0 and an array that is still not null.
    ASSERT_EQ(getAskedHosts_("", &hosts, &n, &bad, 0), 0);
    EXPECT_EQ(n, 0);
    ASSERT_NE(hosts, nullptr);
    vuk.stop();
    // With the check off (last argument 0) not even the cluster names are fetched, so names come
    // back without official forms.
    EXPECT_EQ(vuk.count(VUK_GET_CLUSNAMES), 0);
}

TEST_F(NameLists, AHandedOverArrayOutlivesTheNextCall) {
    startWith();
    char **mine = nullptr, **kept = nullptr;
    int n = 0, m = 0, bad = 0;
    // getAskedHosts2_ gives the array to the caller, who frees each name and then the array.
    // getAskedHosts_ keeps its result, so the two later calls must not disturb mine.
    ASSERT_EQ(getAskedHosts2_("a b", &mine, &n, &bad, 0), 0);
    ASSERT_EQ(getAskedHosts_("c", &kept, &m, &bad, 0), 0);
    ASSERT_EQ(getAskedHosts_("d", &kept, &m, &bad, 0), 0);
    EXPECT_EQ(names(mine, n), Names({"a", "b"}));
    EXPECT_EQ(names(kept, m), Names({"d"}));
    for (int i = 0; i < n; i++)
        free(mine[i]);
    free(mine);
}

TEST(ClusterLists, WordsAreTakenAsTheyAre) {
    char **cl = nullptr;
    int n = -1;
    ASSERT_EQ(getAskedClusters_((std::string(" c1  c2 ") + std::string(65, 'z')).c_str(), &cl, &n), 0);
    EXPECT_EQ(names(cl, n), Names({"c1", "c2", std::string(64, 'z')}));
    ASSERT_EQ(getAskedClusters_(nullptr, &cl, &n), 0);
    EXPECT_EQ(n, 0);
    free4hostinfo();
}

/* However long a word is, it stays one word: only its name is cut. */
TEST(ClusterLists, LongWordsStayOneNameInBothLists) {
    // The words are 4097 (4094 + 3), 100000 and 5003 (2 + 5000 + 1) characters long. A word broken
    // up on the way would show as an extra name in the list. The range word is cut to 64 in the
    // cluster list only.
    const std::string c4094(4094, 'c'), range = "h[" + std::string(5000, '1') + "]";
    struct {
        std::string text;
        Names clusters, hosts;
    } cases[] = {
        {c4094 + "XYZ c2", {std::string(64, 'c'), "c2"}, {std::string(64, 'c'), "c2"}},
        {std::string(100000, 'q'), {std::string(64, 'q')}, {std::string(64, 'q')}},
        /* a range word is kept as written, whatever its length */
        {range + " b", {std::string(range, 0, 64), "b"}, {range, "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 8) + "... of " + std::to_string(c.text.size()));
        char **cl = nullptr, **hosts = nullptr;
        int n = -1, m = -1, bad = -1;
        ASSERT_EQ(getAskedClusters_(c.text.c_str(), &cl, &n), 0);
        EXPECT_EQ(names(cl, n), c.clusters);
        ASSERT_EQ(getAskedHosts_(c.text.c_str(), &hosts, &m, &bad, 0), 0);
        EXPECT_EQ(names(hosts, m), c.hosts);
    }
    free4hostinfo();
}
