/* The sorted integer set: the operations consume their arguments and keep
 * the order; nodes are recycled through the free list. */
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.resv/listset.h"

namespace {

listSet *make(std::initializer_list<long> values) {
    listSet *s = nullptr;
    for (long v : values)
        s = listSetInsert(v, s);
    return s;
}

std::vector<long> items(listSet *s) {
    std::vector<long> out;
    for (; s; s = s->next)
        out.push_back(s->elem);
    return out;
}

struct ListSet : ::testing::Test {
    void TearDown() override { collectFreeSet(); }
};

TEST_F(ListSet, SetOperations) {
    using V = std::vector<long>;
    listSet *u = listSetUnion(make({1, 2}), make({2, 3}));
    EXPECT_EQ(items(u), (V{1, 2, 2, 3}));
    listSetFree(u);
    listSet *one = listSetUnion(nullptr, make({4}));
    EXPECT_EQ(items(one), V{4});
    listSetFree(one);

    listSet *i = listSetIntersect(make({1, 2, 3}), make({2, 3, 4}));
    EXPECT_EQ(items(i), (V{2, 3}));
    listSetFree(i);
    EXPECT_EQ(listSetIntersect(make({1, 2}), nullptr), nullptr);

    listSet *d = listSetSub(make({1, 2, 3}), make({2}));
    EXPECT_EQ(items(d), (V{1, 3}));
    listSetFree(d);
    EXPECT_EQ(listSetSub(nullptr, make({1})), nullptr);
    listSet *same = make({5});
    EXPECT_EQ(listSetSub(same, nullptr), same);
    listSetFree(same);
}

TEST_F(ListSet, InsertKeepsOrderAndIgnoresAPresentValue) {
    listSet *s = make({5, 1, 3, 9, 3});
    EXPECT_EQ(items(s), (std::vector<long>{1, 3, 5, 9}));
    listSet *before = s;
    EXPECT_EQ(listSetInsert(5, s), before);
    EXPECT_EQ(listSetNumEle(s), 4);
    EXPECT_EQ(listSetMember(9, s), 1);
    EXPECT_EQ(listSetMember(4, s), 0);
    s = listSetDel(1, s);
    s = listSetDel(7, s);
    EXPECT_EQ(items(s), (std::vector<long>{3, 5, 9}));
    listSetFree(s);
}

TEST_F(ListSet, SelectKeepsTheRange) {
    struct {
        long low, high;
        std::vector<long> want;
    } cases[] = {
        {2, 3, {2, 3}}, {0, 9, {1, 2, 3, 4}}, {4, 4, {4}}, {5, 4, {}}, {6, 8, {}}, {-3, 0, {}},
    };
    for (const auto &c : cases) {
        listSet *r = listSetSelect(c.low, c.high, make({1, 2, 3, 4}));
        EXPECT_EQ(items(r), c.want) << c.low << ".." << c.high;
        listSetFree(r);
    }
}

TEST_F(ListSet, ElementsCopiesAndEquality) {
    listSet *s = make({10, 20, 30});
    EXPECT_EQ(listSetGetEle(1, s), 10);
    EXPECT_EQ(listSetGetEle(3, s), 30);
    EXPECT_EQ(listSetGetEle(0, s), 0);
    EXPECT_EQ(listSetGetEle(4, s), 0);
    listSet *c = listSetDuplicate(s);
    EXPECT_NE(c, s);
    EXPECT_EQ(listSetEqual(s, c), 1);
    c = listSetDel(20, c);
    EXPECT_EQ(listSetEqual(s, c), 0);
    EXPECT_EQ(listSetEqual(nullptr, nullptr), 1);
    EXPECT_EQ(listSetEqual(s, nullptr), 0);
    listSetFree(s);
    listSetFree(c);
}

TEST_F(ListSet, FreedNodesAreReused) {
    listSet *s = make({1});
    listSet *node = s;
    listSetFree(s);
    listSet *again = listSetAlloc(7);
    EXPECT_EQ(again, node);
    EXPECT_EQ(again->elem, 7);
    EXPECT_EQ(again->next, nullptr);
    listSetFree(again);
}

TEST_F(ListSet, Iterator) {
    listSet *s = make({4, 8});
    listSetIterator *it = listSetIteratorCreate();
    ASSERT_NE(it, nullptr);
    listSetIteratorAttach(s, it);
    std::vector<long> seen;
    for (long *e = listSetIteratorBegin(it); e != listSetIteratorEnd(it); e = listSetIteratorGetNext(it))
        seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<long>{4, 8}));
    listSetIteratorAttach(s, it);
    listSetIteratorDetach(it);
    EXPECT_EQ(listSetIteratorGetNext(it), nullptr);
    listSetIteratorDestroy(it);
    listSetFree(s);
}

} // namespace
