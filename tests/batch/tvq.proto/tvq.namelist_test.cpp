/* Member tables, sorted integer lists, the host list text forms, official
 * host names and the removal of repeated words. */
#include "batch/tvq.proto/tvq.namelist.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"
#include "tests/standins/fakeresolver.h"

namespace {

class NameList : public ::testing::Test {
  protected:
    tqtest::LogCapture log;
};

std::vector<std::pair<std::string, int>> entries(const struct nameList *l) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; l != nullptr && i < l->count; i++)
        out.emplace_back(l->names[i], l->repeats[i]);
    return out;
}

using Entries = std::vector<std::pair<std::string, int>>;

std::vector<int> walk(struct sortIntList *list) {
    std::vector<int> values;
    int v = 0;
    for (struct sortIntList *n = getNextSortIntList(list, list, &v); n != nullptr;
         n = getNextSortIntList(list, n, &v))
        values.push_back(v);
    return values;
}

} // namespace

TEST_F(NameList, MemberTablesAddOnceAndNeverFreeTheCallersData) {
    hTab tab;
    initTab(&tab);
    int data = 7;
    hEnt *e = addMembStr(&tab, "alice");
    ASSERT_NE(e, nullptr);
    e->hData = &data; /* a stack object: removal must not free it */
    EXPECT_EQ(addMembStr(&tab, "alice"), nullptr);
    EXPECT_EQ(chekMembStr(&tab, "alice"), e);
    EXPECT_EQ(remvMembStr(&tab, "bob"), 0);
    EXPECT_EQ(remvMembStr(&tab, "alice"), 1);
    EXPECT_EQ(chekMembStr(&tab, "alice"), nullptr);

    ASSERT_NE(addMemb(&tab, 1LL << 40), nullptr);
    EXPECT_EQ(addMemb(&tab, 1LL << 40), nullptr);
    EXPECT_NE(chekMembStr(&tab, "1099511627776"), nullptr); /* keyed by its decimal text */
    chekMemb(&tab, 1LL << 40)->hData = &data;
    EXPECT_EQ(remvMemb(&tab, 1LL << 40), 1);
    EXPECT_EQ(remvMemb(&tab, 5), 0);

    EXPECT_EQ(addMembStr(nullptr, "x"), nullptr);
    EXPECT_EQ(addMembStr(&tab, nullptr), nullptr);
    EXPECT_EQ(remvMembStr(nullptr, "x"), 0);
    h_freeTab_(&tab, HTAB_KEEP_DATA);
}

TEST_F(NameList, SortedIntegerListsKeepTheirOrderAndUniqueValues) {
    struct Case {
        int ascending;
        std::vector<int> order;
        int min, max;
    } cases[] = {{1, {3, 5, 9}, 3, 9}, {0, {9, 5, 3}, 3, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ascending);
        struct sortIntList *l = initSortIntList(c.ascending);
        ASSERT_NE(l, nullptr);
        int v = 0;
        EXPECT_EQ(getMinSortIntList(l, &v), -1);
        EXPECT_EQ(getMaxSortIntList(l, &v), -1);
        for (int x : {5, 3, 5, 9})
            EXPECT_EQ(insertSortIntList(l, x), 0);
        EXPECT_EQ(walk(l), c.order);
        EXPECT_EQ(getTotalSortIntList(l), 3);
        ASSERT_EQ(getMinSortIntList(l, &v), 0);
        EXPECT_EQ(v, c.min);
        ASSERT_EQ(getMaxSortIntList(l, &v), 0);
        EXPECT_EQ(v, c.max);
        freeSortIntList(l);
    }
}

TEST_F(NameList, SplitNameReadsTheCountBeforeTheLastStar) {
    struct Case {
        const char *word;
        const char *name;
        int count;
        bool logs; /* an identical later line is only counted by the log */
    } cases[] = {
        {"4*hostA", "hostA", 4, false}, {"hostA", "hostA", 1, false},     {"0*hostA", "hostA", 1, true},
        {"4*", "", 1, false},           {"2*3*hostA", "hostA", 3, false}, {"ab*hostA", "hostA", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        log.clear();
        int n = 99;
        const char *name = tvq_splitName(c.word, &n);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(n, c.count);
        if (c.logs) {
            EXPECT_NE(log.text().find("Assuming 1 host"), std::string::npos);
        }
    }
    int n;
    EXPECT_EQ(tvq_splitName(nullptr, &n), nullptr);
    EXPECT_EQ(tvq_splitName(std::string(2048, 'h').c_str(), &n), nullptr); /* beyond the name buffer */
}

TEST_F(NameList, CompressedListsCountEveryOccurrenceAndHoldTwoAtOnce) {
    char a[] = "hostA", b[] = "hostB", c[] = "hostC";
    char *names[] = {a, b, a, nullptr, c};
    struct nameList *one = tvq_compressStrList(names, 5);
    EXPECT_EQ(entries(one), (Entries{{"hostA", 2}, {"hostB", 1}, {"hostC", 1}}));
    char *others[] = {c, c};
    struct nameList *two = tvq_compressStrList2(others, 2);
    EXPECT_EQ(entries(two), (Entries{{"hostC", 2}}));
    EXPECT_EQ(entries(one).size(), 3u); /* the first still stands */
    EXPECT_EQ(tvq_compressStrList(names, 0)->count, 0);
    EXPECT_EQ(tvq_compressStrList(nullptr, 2), nullptr);
}

TEST_F(NameList, PrintedFormsAndTheirParsersMeet) {
    char a[] = "hostA", b[] = "hostB";
    char *names[] = {a, b};
    int reps[] = {2, 1};
    struct nameList l = {2, names, reps};
    struct Case {
        int form;
        const char *text;
    } cases[] = {{1, "2*hostA 1*hostB "}, {4, "hostA 2 hostB 1 "}, {0, "hostA hostA hostB "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        std::string text = tvq_printNameList(&l, c.form);
        EXPECT_EQ(text, c.text);
        struct nameList *back =
            c.form == 0 ? tvq_parseLongStr(text.c_str()) : tvq_parseShortStr(text.c_str(), c.form);
        EXPECT_EQ(entries(back), (Entries{{"hostA", 2}, {"hostB", 1}}));
    }
    struct nameList empty = {0, nullptr, nullptr};
    EXPECT_STREQ(tvq_printNameList(&empty, 1), "");
    EXPECT_EQ(tvq_printNameList(nullptr, 1), nullptr);
}

TEST_F(NameList, LongFormGroupsOnlyAdjacentRepeats) {
    EXPECT_EQ(entries(tvq_parseLongStr("hostA  hostA hostB hostA")),
              (Entries{{"hostA", 2}, {"hostB", 1}, {"hostA", 1}}));
    struct nameList *blank = tvq_parseLongStr("   ");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->count, 0);
    EXPECT_EQ(tvq_parseLongStr(""), nullptr);
    EXPECT_EQ(tvq_parseLongStr(nullptr), nullptr);
}

TEST_F(NameList, ShortFormKeepsTheOrderAndRefusesAnOddPairList) {
    EXPECT_EQ(entries(tvq_parseShortStr("2*hostA hostB hostA", 1)),
              (Entries{{"hostA", 2}, {"hostB", 1}, {"hostA", 1}}));
    EXPECT_EQ(tvq_parseShortStr("hostA 2 hostB", 4), nullptr);
    EXPECT_NE(log.text().find("TVQ_MCPU_HOSTS format error"), std::string::npos);
    EXPECT_EQ(tvq_parseShortStr("   ", 1), nullptr);
    EXPECT_EQ(tvq_parseShortStr("", 1), nullptr);
}

TEST_F(NameList, OfficialHostNamesKeepTheCluster) {
    tqtest::fakeResolverInstall();
    tqtest::fakeResolverAdd("node1", {"node1.example.test", {"127.0.0.1"}});
    struct Case {
        const char *name;
        const char *official; /* null: no result */
    } cases[] = {
        {"node1.other.domain@c1", "node1.example.test@c1"},
        {"node1", "node1.example.test"},
        {"unknown-host.domain@c1", "unknown-host.domain@c1"},
        {"unknown-host", nullptr},
        {"lost_and_found", "lost_and_found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char *got = generateHostOfficialName(c.name);
        if (c.official == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.official);
        free(got);
    }
    EXPECT_EQ(generateHostOfficialName(nullptr), nullptr);
}

TEST_F(NameList, RemoveDuplicatesKeepsFirstOccurrences) {
    char *out = strdup("held by the caller");
    EXPECT_EQ(removeDuplicates(" a b  a c hostA[1-3] hostA[1-3]", &out), 0);
    EXPECT_STREQ(out, "a b c hostA[1-3]");
    EXPECT_EQ(removeDuplicates("    ", &out), -1);
    EXPECT_STREQ(out, "");
    free(out);
    EXPECT_EQ(removeDuplicates(nullptr, &out), -1);
}
