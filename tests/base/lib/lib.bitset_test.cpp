/*
 * Tests two kinds of bit set: the bare TQ_BITSET, which holds numbers, and TQ_BITSET_T, which adds
 * an element count, mapping functions, iterators, observers and set operations. An element becomes
 * an index, the index selects a word and a bit, and the mask grows when the index lies beyond it.
 * Failures show in the return value, in the global bitseterrno and, for some, in a log line. The
 * fixture collects log lines in one string and resets it and the error number before each test.
 */
#include "base/lib/lib.bitset.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"

namespace {

// Shared by the tests of this program, so SetUp empties it; otherwise a search could find a line
// from an earlier test.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += "\n";
}

// Without mapping functions the pointer value itself is the index, so small numbers are passed as
// pointers that are never followed.
void *idx(uintptr_t i) {
    return reinterpret_cast<void *>(i);
}

class BitSet : public ::testing::Test {
  protected:
    void SetUp() override {
        logged.clear();
        tq_setSyslogSink(sink);
        // Lets messages through down to the debug levels, so that no expected line is lost to the
        // mask.
        tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
        bitseterrno = BITSET_ERR_NOERR;
    }
};

TEST_F(BitSet, SmallSetGrowsToHoldAnyIndex) {
    TQ_BITSET *s = newTQBitSet(0);
    ASSERT_NE(s, nullptr);
    // A size of zero gives a default of 64 words, that is 2048 bits.
    EXPECT_EQ(s->width, 64u);
    ASSERT_EQ(tqAddBit(s, 5000), 0);
    // Bit 5000 is in word 156, as 156 * 32 is 4992, so 157 words are needed. The set grows to two
    // more than that, which saves a reallocation for near neighbours.
    EXPECT_EQ(s->width, 159u);
    EXPECT_NE(tqBitIsSet(s, 5000), 0);
    EXPECT_EQ(tqBitIsSet(s, 4999), 0);
    EXPECT_EQ(tqBitIsSet(s, -1), 0);
    // 159 * 32 is the first index past the mask. Reading there answers 0 and does not grow the
    // set.
    EXPECT_EQ(tqBitIsSet(s, 159 * 32), 0);
    EXPECT_EQ(tqAddBit(s, -3), -1);
    tqRemoveBit(s, 5000);
    EXPECT_EQ(tqBitIsSet(s, 5000), 0);
    tqAddBit(s, 0);
    tqAddBit(s, 31);
    // Index 0 is the lowest bit of a word and index 31 the highest.
    EXPECT_EQ(s->bitmask[0], 0x80000001u);
    tqZeroBitSet(s);
    EXPECT_EQ(tqBitIsSet(s, 0), 0);
    freeTQBitSet(s);

    struct {
        int bits;
        unsigned words;
    } sizes[] = {{1, 1}, {32, 1}, {33, 2}, {-5, 64}};
    for (auto &c : sizes) {
        TQ_BITSET *t = newTQBitSet(c.bits);
        EXPECT_EQ(t->width, c.words) << c.bits;
        freeTQBitSet(t);
    }
    EXPECT_EQ(tqBitIsSet(nullptr, 1), 0);
    EXPECT_EQ(tqAddBit(nullptr, 1), -1);
}

TEST_F(BitSet, SizesAreWholeWords) {
    struct {
        int size;
        unsigned setSize, setWidth;
    } cases[] = {{1, 32, 1}, {33, 64, 2}, {0, 32, 1}, {-1, 32, 1}, {64, 64, 2}};
    for (auto &c : cases) {
        TQ_BITSET_T *s = simpleSetCreate(c.size, "sized");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->setSize, c.setSize) << c.size;
        EXPECT_EQ(s->setWidth, c.setWidth) << c.size;
        EXPECT_EQ(s->setNumElements, 0u);
        EXPECT_STREQ(s->setDescription, "sized");
        setDestroy(s);
    }
}

TEST_F(BitSet, MembersEnterOnceAndGrowTheMask) {
    TQ_BITSET_T *s = simpleSetCreate(32, "members");
    ASSERT_EQ(setAddElement(s, idx(7)), 0);
    // Adding a member again is an error and leaves the count at 1, so the count keeps matching the
    // bits that are set.
    EXPECT_EQ(setAddElement(s, idx(7)), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_ISMEMBER);
    EXPECT_EQ(s->setNumElements, 1u);
    EXPECT_EQ(setIsMember(s, idx(7)), 1);
    EXPECT_EQ(setIsMember(s, idx(8)), 0);
    EXPECT_EQ(setIsMember(s, idx(1000)), 0); /* beyond the mask */

    // The growth message belongs to the trace class, so the class is switched on for this one
    // call.
    logclass = LC_TRACE;
    ASSERT_EQ(setAddElement(s, idx(100)), 0);
    logclass = 0;
    EXPECT_NE(logged.find("setAddElement: realloc set when size=100"), std::string::npos);
    // Index 100 falls in word 3, so four words are needed; with two spare ones that makes 6, or
    // 192 bits.
    EXPECT_EQ(s->setWidth, 6u);
    EXPECT_EQ(s->setSize, 192u);
    EXPECT_EQ(setIsMember(s, idx(7)), 1); /* kept through the growth */
    EXPECT_EQ(setGetNumElements(s), 2);

    // Removing an absent element from a set with members succeeds without lowering the count.
    // Doing so on an empty set, further down, returns -1 with BITSET_ERR_EMPTY.
    ASSERT_EQ(setRemoveElement(s, idx(50)), 0); /* not a member */
    EXPECT_EQ(s->setNumElements, 2u);
    ASSERT_EQ(setRemoveElement(s, idx(500)), 0); /* beyond the mask */
    EXPECT_EQ(s->setNumElements, 2u);
    ASSERT_EQ(setRemoveElement(s, idx(7)), 0);
    EXPECT_EQ(s->setNumElements, 1u);
    EXPECT_EQ(setIsMember(s, idx(7)), 0);

    /* The object pointer's low 32 bits: bit 31 set is a negative index. */
    EXPECT_EQ(setAddElement(s, idx(0x80000000u)), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_FUNC);
    EXPECT_EQ(setClear(s), 0);
    EXPECT_EQ(s->setNumElements, 0u);
    EXPECT_EQ(setRemoveElement(s, idx(100)), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_EMPTY);
    // The answer 0 is the same as for an ordinary non-member; bitseterrno is what tells that the
    // set was empty.
    EXPECT_EQ(setIsMember(s, idx(100)), 0);
    EXPECT_EQ(bitseterrno, BITSET_ERR_EMPTY);
    setDestroy(s);

    EXPECT_EQ(setAddElement(nullptr, idx(1)), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_BADARG);
    EXPECT_EQ(setClear(nullptr), -1);
    EXPECT_NE(logged.find("setClear: expected a non-NULL set pointer but got a NULL one"), std::string::npos);
}

// An object whose index field, not its address, decides its place in the set.
struct Obj {
    int index;
};
// The index -1 stands in for a mapping function that fails.
Obj objs[4] = {{0}, {2}, {33}, {-1}};
int objIndex(void *o) {
    return static_cast<Obj *>(o)->index;
}
// The reverse of objIndex, which the iterator needs to turn a set bit back into an object. It
// returns null when no object has the index.
void *objAt(int i) {
    for (Obj &o : objs)
        if (o.index == i) return &o;
    return nullptr;
}

TEST_F(BitSet, MappingFunctionsTurnObjectsIntoIndexes) {
    TQ_BITSET_T *s = setCreate(8, objIndex, objAt, "objects");
    ASSERT_EQ(setAddElement(s, &objs[1]), 0);
    ASSERT_EQ(setAddElement(s, &objs[2]), 0);
    ASSERT_EQ(setAddElement(s, &objs[0]), 0);
    EXPECT_EQ(setAddElement(s, &objs[3]), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_FUNC);
    // A failing mapping function gives -1 here. That is neither yes nor no, so a caller that tests
    // just for nonzero would take it for membership.
    EXPECT_EQ(setIsMember(s, &objs[3]), -1);
    EXPECT_NE(logged.find("setIsMember() 5315 : User function failed"), std::string::npos);

    // From here on the iterator owns the set, so s must not be passed to setDestroy as well.
    TQ_BITSET_ITERATOR_T *it = setIteratorCreate(s);
    ASSERT_NE(it, nullptr);
    std::vector<void *> got;
    while (void *o = setIteratorGetNextElement(it))
        got.push_back(o);
    /* With an object function index 0 is an object like any other. */
    EXPECT_EQ(got, (std::vector<void *>{&objs[0], &objs[1], &objs[2]}));
    EXPECT_TRUE(setIteratorIsEndOfSet(it));
    setIteratorDestroy(it); /* destroys the set too */
}

TEST_F(BitSet, IteratorWalksMembersInIndexOrder) {
    TQ_BITSET_T *s = simpleSetCreate(64, "walk");
    setAddElement(s, idx(40));
    setAddElement(s, idx(3));
    TQ_BITSET_ITERATOR_T it{};
    // An iterator on the stack borrows the set through attach and detach. The set stays with the
    // test, which destroys it itself at the end.
    ASSERT_EQ(setIteratorAttach(&it, s, "test"), 0);
    EXPECT_FALSE(setIteratorIsEndOfSet(&it));
    // Begin already returns the first member, so the next call goes on with 40.
    EXPECT_EQ(setIteratorBegin(&it), idx(3));
    EXPECT_EQ(setIteratorGetNextElement(&it), idx(40));
    EXPECT_EQ(setIteratorGetNextElement(&it), nullptr);
    EXPECT_TRUE(setIteratorIsEndOfSet(&it));
    setIteratorDetach(&it);
    EXPECT_EQ(setIteratorGetNextElement(&it), nullptr);
    EXPECT_EQ(bitseterrno, BITSET_ERR_BADARG);
    // The name passed last is used to say in the log who made the call.
    EXPECT_EQ(setIteratorAttach(&it, nullptr, "caller"), -1);
    EXPECT_NE(
        logged.find("setIteratorAttach(): expected a non-NULL set pointer but got a NULL one. caller func "
                    "name <caller> "),
        std::string::npos);

    /* Without mapping, member 0 reads as the end. */
    setAddElement(s, idx(0));
    setIteratorAttach(&it, s, "test");
    EXPECT_EQ(setIteratorGetNextElement(&it), nullptr);
    setClear(s);
    setIteratorAttach(&it, s, "test");
    EXPECT_EQ(setIteratorGetNextElement(&it), nullptr);
    EXPECT_EQ(bitseterrno, BITSET_ERR_EMPTY);
    setDestroy(s);
}

TEST_F(BitSet, Operations) {
    auto make = [](int size, std::initializer_list<int> members) {
        TQ_BITSET_T *s = simpleSetCreate(size, "op");
        for (int m : members)
            setAddElement(s, idx((uintptr_t)m));
        return s;
    };
    // Reads the members from the bits alone, so that setNumElements can be checked against them
    // separately.
    auto members = [](TQ_BITSET_T *s) {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < s->setSize; i++)
            if (setTestValue(s, (int)i)) out.push_back(i);
        return out;
    };
    struct {
        int op;
        std::vector<unsigned> want;
    } cases[] = {
        {SET_UNION, {1, 2, 3, 70}}, {SET_INTERSECT, {2}}, {SET_XOR, {1, 3, 70}}, {SET_COPY, {2, 3, 70}}};
    for (auto &c : cases) {
        TQ_BITSET_T *dst = make(32, {1, 2});
        TQ_BITSET_T *src = make(96, {2, 3, 70});
        setOperate(dst, src, c.op);
        EXPECT_EQ(members(dst), c.want) << "op " << c.op;
        EXPECT_EQ(dst->setNumElements, c.want.size()) << "op " << c.op;
        EXPECT_GE(dst->setWidth, src->setWidth);
        setDestroy(dst);
        setDestroy(src);
    }
    /* A wider destination loses its further words on intersection. */
    TQ_BITSET_T *wide = make(128, {2, 100});
    TQ_BITSET_T *narrow = make(32, {2});
    setOperate(wide, narrow, SET_INTERSECT);
    EXPECT_EQ(members(wide), (std::vector<unsigned>{2}));
    for (int bad : {3, 4, 9}) {
        // Reset for each value, so that an error left by the one before cannot satisfy the check.
        bitseterrno = 0;
        setOperate(wide, narrow, bad);
        EXPECT_EQ(bitseterrno, BITSET_ERR_OPERATION) << bad;
    }
    EXPECT_EQ(members(wide), (std::vector<unsigned>{2}));
    setDestroy(wide);
    setDestroy(narrow);
}

TEST_F(BitSet, Comparisons) {
    TQ_BITSET_T *a = simpleSetCreate(32, "a");
    TQ_BITSET_T *b = simpleSetCreate(200, "b");
    // Two empty sets do not count as equal; the call returns 0 and reports the empty set through
    // bitseterrno.
    EXPECT_EQ(setIsEqual(a, b), 0);
    EXPECT_EQ(bitseterrno, BITSET_ERR_EMPTY);
    setAddElement(a, idx(5));
    setAddElement(b, idx(5));
    // The sets are 1 and 7 words wide. Width does not matter as long as the further words of the
    // wider one are zero.
    EXPECT_EQ(setIsEqual(a, b), 1);
    EXPECT_EQ(setIsOverlap(a, b), 1);
    setAddElement(b, idx(150));
    EXPECT_EQ(setIsEqual(a, b), 0);
    setAddElement(a, idx(6));
    // a is {5, 6} and b is {5, 150}, so comparing the counts alone would not tell them apart.
    EXPECT_EQ(setIsEqual(a, b), 0); /* same count, a bit in b's further words */
    setRemoveElement(a, idx(5));
    EXPECT_EQ(setIsOverlap(a, b), 0);
    EXPECT_EQ(setIsOverlap(nullptr, b), 0);
    EXPECT_EQ(setIsEqual(nullptr, b), 0);
    EXPECT_EQ(bitseterrno, BITSET_ERR_BADARG);

    TQ_BITSET_T *copy = setDup(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(setIsEqual(copy, b), 1);
    // The copy has its own mask, which is why all three sets can be destroyed below.
    EXPECT_NE(copy->bitmask, b->bitmask);
    EXPECT_STREQ(copy->setDescription, "b");
    for (TQ_BITSET_T *s : {a, b, copy})
        setDestroy(s);
}

TEST_F(BitSet, CountsAndBoundaries) {
    uint32_t w = 0xF0F00001u;
    // The two F digits give four bits each and the final 1 gives one more.
    EXPECT_EQ(getNum1BitsInWord(&w), 9);
    TQ_BITSET_T *s = simpleSetCreate(64, "bounds");
    setAddElement(s, idx(63));
    EXPECT_EQ(setTestValue(s, 63), 1);
    EXPECT_EQ(setTestValue(s, 64), 0);
    EXPECT_NE(logged.find("setTestValue: 64 2 is over set boundary 64 2"), std::string::npos);
    EXPECT_EQ(setTestValue(s, -1), 0);
    /* Enlarging never shrinks. */
    EXPECT_EQ(setEnlarge(s, 0), s);
    EXPECT_EQ(s->setWidth, 2u);
    EXPECT_EQ(setEnlarge(s, 3), s);
    EXPECT_EQ(s->setWidth, 5u);
    EXPECT_EQ(s->setSize, 160u);
    EXPECT_EQ(setTestValue(s, 63), 1);
    setDestroy(s);
}

TEST_F(BitSet, CatJoinsMembersAsListCatDoes) {
    TQ_BITSET_T *s = simpleSetCreate(32, "cat");
    for (int i : {1, 2, 30})
        setAddElement(s, idx((uintptr_t)i));
    // The text is in a static buffer that the next call overwrites, so setCat has to copy each
    // piece before it asks for another.
    auto text = [](void *e, void *) {
        static char t[8];
        snprintf(t, sizeof t, "<%d>", (int)(uintptr_t)e);
        return t;
    };
    char buf[16];
    setCat(s, buf, sizeof buf, text, nullptr);
    EXPECT_STREQ(buf, "<1><2><30>");
    // "<1><2>" and its terminator take 7 of the 8 bytes, and "<30>" would need four more. Output
    // stops at a whole member and never in the middle of one.
    setCat(s, buf, 8, text, nullptr);
    EXPECT_STREQ(buf, "<1><2>");
    EXPECT_NE(logged.find("setCat: the provided buffer is not big enough"), std::string::npos);
    setCat(nullptr, buf, 8, text, nullptr);
    EXPECT_NE(logged.find("setCat: expected a non-NULL set but get a NULL one"), std::string::npos);
    setDestroy(s);
}

// Passed to the observer as its extra pointer, so it has to live as long as the observer can be
// called.
struct Seen {
    std::vector<void *> entered;
};
int recordEnter(TQ_BITSET_T *, void *extra, TQ_BITSET_EVENT_T *ev) {
    static_cast<Seen *>(extra)->entered.push_back(ev->entry);
    return 0;
}

TEST_F(BitSet, ObserversHearOfNewMembers) {
    TQ_BITSET_T *s = simpleSetCreate(32, "watched");
    Seen seen;
    // Events and their callbacks follow in pairs, and TQ_BITSET_EVENT_NULL ends the list.
    TQ_BITSET_OBSERVER_T *o = setObserverCreate("watcher", &seen, nullptr, TQ_BITSET_EVENT_ENTER, recordEnter,
                                                TQ_BITSET_EVENT_NULL);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(setObserverAttach(o, s), -1);
    EXPECT_EQ(bitseterrno, BITSET_ERR_PERMISSION);
    EXPECT_NE(logged.find("setObserverAttach: list \"watched\" does not accept observers"),
              std::string::npos);
    // A set refuses observers until this call, so it must come before the attach.
    ASSERT_EQ(setAllowObservers(s), 0);
    ASSERT_EQ(setObserverAttach(o, s), 0);
    setAddElement(s, idx(4));
    setAddElement(s, idx(4));    /* refused: no event */
    setRemoveElement(s, idx(4)); /* removals are not told */
    EXPECT_EQ(seen.entered, (std::vector<void *>{idx(4)}));

    /* A copy does not share the observers it would release twice. */
    TQ_BITSET_T *copy = setDup(s);
    EXPECT_EQ(copy->observers, nullptr);
    EXPECT_EQ(copy->allowObservers, 0);
    setDestroy(copy);

    EXPECT_EQ(setObserverCreate("bad", &seen, nullptr, 9, recordEnter, TQ_BITSET_EVENT_NULL), nullptr);
    EXPECT_EQ(bitseterrno, BITSET_ERR_BADARG);
    EXPECT_NE(logged.find("setObserverCreate: invalid event ID (9) from the invoker"), std::string::npos);
    // Attaching handed the observer over to the set, so the test does not release o separately.
    setDestroy(s); /* the observer goes with it */
    EXPECT_EQ(setAllowObservers(nullptr), -1);
    EXPECT_NE(logged.find("setAllowObservers: expected a non null set but got a null one"),
              std::string::npos);
}

TEST_F(BitSet, ErrorTextsCarryTheirCatalogueNumbers) {
    struct {
        int n;
        const char *text;
    } cases[] = {{0, "5311 : No Error"},
                 {2, "5313 : Set Is Empty"},
                 {5, "5316 : Object alredy in set"},
                 {7, "5318 : Observer permission denied"},
                 {8, "5319 : Last Error (no error)"},
                 {12, " Unknown error number 12"},
                 {-1, " Unknown error number -1"}};
    for (auto &c : cases)
        EXPECT_STREQ(setPerror(c.n), c.text);
}

TEST_F(BitSet, DumpShowsEveryWord) {
    TQ_BITSET_T *s = simpleSetCreate(64, "dumped");
    setAddElement(s, idx(0));
    setAddElement(s, idx(2));
    EXPECT_EQ(setDumpSet(s, "caller"), 0);
    EXPECT_NE(logged.find("<dumped>"), std::string::npos);
    EXPECT_NE(logged.find("setSize = 64 setWidth = 2 setNumElements = 2"), std::string::npos);
    // Bits 0 and 2 make 1 + 4 = 5. The bits are printed lowest first, the reverse of the usual
    // notation, and the line ends after eight of them.
    EXPECT_NE(logged.find("word <0> decimal <5> bits: 10100000\n"), std::string::npos);
    EXPECT_NE(logged.find("word <1> decimal <0> bits: 00000000\n"), std::string::npos);
    EXPECT_NE(logged.find("caller End DumpMask"), std::string::npos);
    EXPECT_EQ(setDumpSet(nullptr, "caller"), -1);
    EXPECT_NE(logged.find("setDumpSet caller caller 5312 : Bad Arguments"), std::string::npos);
    setDestroy(s);
}

} // namespace
