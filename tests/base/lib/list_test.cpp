/*
 * Tests a circular doubly linked list whose head serves as its own sentinel, together with its
 * iterators, observers and a separate simpler chain. Small helpers build lists from integers and
 * read them back, so that a test can compare order and entry count after each change. Refusals
 * show up in the log and in listerrno; the fixture therefore sends log messages to a string and
 * resets both before each test. Event tests attach a recorder that notes the type and entry of the
 * notifications that pass its filter.
 */
#include "base/lib/list.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"

namespace {

// The links must stay the first member: val casts an entry pointer straight back to the Item
// around it.
struct Item {
    LIST_ENTRY_T links;
    int v;
};

// Zeroed storage means the links start as null, which marks the entry as not being on a list. It
// comes from the heap because entries are released with free.
Item *item(int v) {
    Item *it = static_cast<Item *>(calloc(1, sizeof(Item)));
    it->v = v;
    return it;
}

LIST_ENTRY_T *E(Item *it) {
    return &it->links;
}

int val(LIST_ENTRY_T *e) {
    return reinterpret_cast<Item *>(e)->v;
}

std::vector<int> values(LIST_T *list) {
    std::vector<int> out;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, list);
    // listIteratorNext moves on and stores the entry it reached in e; past the last entry that is
    // null, which ends the loop.
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e))
        out.push_back(val(e));
    return out;
}

/* A list holding the given values, front to back. */
LIST_T *listOf(std::initializer_list<int> vs) {
    // The name shows up in the log messages that later tests search for.
    LIST_T *l = listCreate("test list");
    for (int v : vs)
        listInsertEntryAtBack(l, E(item(v)));
    return l;
}

// The sink is a plain function pointer without a context argument, so the text has to be collected
// in a global.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += "\n";
}

// What an observer was told, in order of arrival, and the list that told it last. It must outlive
// the observer, which keeps only a pointer to it.
struct Events {
    std::vector<std::pair<int, LIST_ENTRY_T *>> seen; /* (type, entry) */
    LIST_T *list = nullptr;
};

// Called for enter and leave alike; extra is the Events pointer given when the observer was
// created.
int record(LIST_T *list, void *extra, LIST_EVENT_T *ev) {
    Events *e = static_cast<Events *>(extra);
    e->list = list;
    e->seen.push_back({ev->type, ev->entry});
    return 0;
}

// A select function: a nonzero result lets the event through to the callbacks.
int onlyEnter(void *, LIST_EVENT_T *ev) {
    return ev->type == LIST_EVENT_ENTER;
}

int count(const Events &e, int type) {
    int n = 0;
    // The comparison yields 0 or 1, so adding it counts the matches.
    for (auto &s : e.seen)
        n += s.first == type;
    return n;
}

/* Observes list with both callbacks; the list owns the observer. */
void observe(LIST_T *list, Events *ev, LIST_ENTRY_SELECT_OP_T select = nullptr) {
    // A list refuses observers until this has been called, so it must come before the attach.
    ASSERT_EQ(listAllowObservers(list), 0);
    // Event types and callbacks follow in pairs, and LIST_EVENT_NULL ends the variable argument
    // list.
    LIST_OBSERVER_T *o = listObserverCreate("recorder", ev, select, LIST_EVENT_ENTER, record,
                                            LIST_EVENT_LEAVE, record, LIST_EVENT_NULL);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(listObserverAttach(o, list), 0);
}

class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logged.clear();
        tq_setSyslogSink(sink);
        tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
        listerrno = LIST_ERR_NOERR;
    }
};

TEST_F(ListTest, NewListIsEmptyAndInsertionsKeepTheirPlaces) {
    LIST_T *l = listCreate("work");
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "work");
    EXPECT_EQ(listGetFrontEntry(l), nullptr);
    EXPECT_EQ(listGetBackEntry(l), nullptr);
    LIST_ITERATOR_T it;
    // On an empty list a fresh iterator is already at the end and has no current entry.
    ASSERT_EQ(listIteratorAttach(&it, l), 0);
    EXPECT_TRUE(listIteratorIsEndOfList(&it));
    EXPECT_EQ(listIteratorGetCurEntry(&it), nullptr);

    Item *front = item(1), *back = item(2);
    listInsertEntryAtFront(l, E(front));
    listInsertEntryAtBack(l, E(back));
    EXPECT_EQ(values(l), (std::vector<int>{1, 2}));
    EXPECT_EQ(l->numEnts, 2);

    // The second argument is the entry already on the list and the third is the new one.
    listInsertEntryAfter(l, E(front), E(item(10)));                            /* 1 10 2 */
    listInsertEntryBefore(l, E(front), E(item(0)));                            /* 0 1 10 2 */
    listInsertEntryBefore(l, reinterpret_cast<LIST_ENTRY_T *>(l), E(item(3))); /* the list itself: back */
    EXPECT_EQ(values(l), (std::vector<int>{0, 1, 10, 2, 3}));
    EXPECT_EQ(l->numEnts, 5);
    EXPECT_EQ(val(listGetFrontEntry(l)), 0);
    EXPECT_EQ(val(listGetBackEntry(l)), 3);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, RemovalUnlinksOnlyLinkedEntriesAndKeepsTheirLinks) {
    LIST_T *l = listOf({1, 2, 3});
    // The list head's forw is the first entry, so one step further is the second.
    LIST_ENTRY_T *mid = l->forw->forw;
    LIST_ENTRY_T *after = mid->forw;
    listRemoveEntry(l, mid);
    EXPECT_EQ(values(l), (std::vector<int>{1, 3}));
    EXPECT_EQ(l->numEnts, 2);
    /* A walk standing on the removed entry can still step on. */
    EXPECT_EQ(mid->forw, after);
    free(mid);

    // Null links say that this entry is on no list, so removing it must change neither the count
    // nor the order.
    Item loose{{nullptr, nullptr}, 9};
    listRemoveEntry(l, E(&loose));
    EXPECT_EQ(l->numEnts, 2);
    EXPECT_EQ(values(l), (std::vector<int>{1, 3}));
    /* The sentinel is never unlinked. */
    listRemoveEntry(l, reinterpret_cast<LIST_ENTRY_T *>(l));
    EXPECT_EQ(values(l), (std::vector<int>{1, 3}));
    listDestroy(l, nullptr);
}

TEST_F(ListTest, ObserversAreToldThroughTheirFilter) {
    LIST_T *l = listCreate("observed");
    Events ev;
    observe(l, &ev, onlyEnter);
    Item *a = item(1);
    listInsertEntryAtBack(l, E(a));
    ASSERT_EQ(ev.seen.size(), 1u);
    EXPECT_EQ(ev.seen[0].first, LIST_EVENT_ENTER);
    EXPECT_EQ(ev.seen[0].second, E(a));
    EXPECT_EQ(ev.list, l);
    // Tracing is on just for the removal, so event <1> in the log is the leave event. It is logged
    // even though the filter keeps it from the observer.
    logclass = LC_TRACE;
    listRemoveEntry(l, E(a)); /* refused by the filter */
    logclass = 0;
    EXPECT_EQ(ev.seen.size(), 1u);
    EXPECT_NE(logged.find("listNotifyObservers: Notifying observer \"recorder\" of the event <1>"),
              std::string::npos);
    // Removal only unlinks, so the entry still has to be freed here.
    free(a);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, SortRelinksEveryEntryInOrder) {
    LIST_T *l = listOf({3, 1, 2});
    Events ev;
    observe(l, &ev);
    // The comparison works as for qsort over an array of entry pointers: each argument points to
    // such a pointer, hence the extra dereference.
    auto cmp = [](const void *a, const void *b) {
        return val(*static_cast<LIST_ENTRY_T *const *>(a)) - val(*static_cast<LIST_ENTRY_T *const *>(b));
    };
    ASSERT_EQ(listSort(l, cmp), 0);
    EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l->numEnts, 3);
    // Sorting takes each entry out and puts it back, so observers see three leaves and three
    // enters although the contents stay the same.
    EXPECT_EQ(count(ev, LIST_EVENT_LEAVE), 3);
    EXPECT_EQ(count(ev, LIST_EVENT_ENTER), 3);
    EXPECT_EQ(listSort(nullptr, cmp), -1);
    EXPECT_EQ(listSort(l, nullptr), -1);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, DirectionsOfTheWalks) {
    LIST_T *l = listOf({1, 2, 3});
    // Directions 0 and 1 both walk front to back and 2 walks back to front, while 3 delivers only
    // the last entry.
    struct {
        int direction;
        std::vector<int> want;
    } cases[] = {{0, {1, 2, 3}}, {1, {1, 2, 3}}, {2, {3, 2, 1}}, {3, {3}}};
    for (auto &c : cases) {
        // Filled with null beforehand so that slots the walk did not reach can be told apart;
        // direction 3 fills just one.
        std::vector<LIST_ENTRY_T *> v(3, nullptr);
        list2Vector(l, c.direction, v.data(), nullptr);
        std::vector<int> got;
        for (LIST_ENTRY_T *e : v)
            if (e) got.push_back(val(e));
        EXPECT_EQ(got, c.want) << "list2Vector direction " << c.direction;

        std::vector<int> stored;
        // With a store function the target is opaque to list2Vector and need not be an array. The
        // index counts from 0 in the order of the walk, also when that runs backwards.
        list2Vector(l, c.direction, &stored, [](void *vec, int i, LIST_ENTRY_T *e) {
            auto *s = static_cast<std::vector<int> *>(vec);
            EXPECT_EQ((size_t)i, s->size());
            s->push_back(val(e));
        });
        EXPECT_EQ(stored, c.want) << "store function, direction " << c.direction;

        char buf[16];
        listCat(
            l, c.direction, buf, sizeof buf,
            [](LIST_ENTRY_T *e, void *) {
                // Static because the text must outlive this call. The next call overwrites it, so
                // listCat has to append each text before asking for another.
                static char t[4];
                snprintf(t, sizeof t, "%d", val(e));
                return t;
            },
            nullptr);
        std::string want;
        for (int x : c.want)
            want += std::to_string(x);
        EXPECT_EQ(std::string(buf), want) << "listCat direction " << c.direction;
    }
    listDestroy(l, nullptr);
}

struct Named {
    LIST_ENTRY_T links;
    const char *text;
};

TEST_F(ListTest, CatStopsAtTheBufferAndPassesOverNullTexts) {
    LIST_T *l = listCreate("texts");
    // Entries on the stack, the middle one without a text, which listCat must log and pass over.
    Named ab{{}, "ab"}, none{{}, nullptr}, cd{{}, "cd"};
    listInsertEntryAtBack(l, &ab.links);
    listInsertEntryAtBack(l, &none.links);
    listInsertEntryAtBack(l, &cd.links);
    auto text = [](LIST_ENTRY_T *e, void *) {
        return const_cast<char *>(reinterpret_cast<Named *>(e)->text);
    };
    char buf[8];
    // Four bytes hold "ab" and its terminator, but "abcd" needs five. The text that does not fit
    // is left out whole, not cut to "abc".
    listCat(l, 0, buf, 4, text, nullptr);
    EXPECT_STREQ(buf, "ab");
    EXPECT_NE(logged.find("listCat: catFunc returned NULL string"), std::string::npos);
    EXPECT_NE(logged.find("listCat: the provided buffer is not big enough"), std::string::npos);
    logged.clear();
    // Five bytes are an exact fit, so no complaint is expected.
    listCat(l, 0, buf, 5, text, nullptr);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(logged.find("not big enough"), std::string::npos);
    // The entries are not heap memory, so they are taken off before the list is destroyed.
    listRemoveAllEntries(l);
    EXPECT_EQ(l->numEnts, 0);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, MovingWholeLists) {
    LIST_T *empty = listCreate("empty");
    LIST_T *src = listOf({7, 8});
    // The target list is empty, so no entry on it could serve as the position. The call must be
    // refused and leave src untouched.
    Item anchor{{nullptr, nullptr}, 0};
    listInsertListAfter(empty, E(&anchor), src);
    EXPECT_NE(logged.find("listInsertListAfter: expected a non-null list1 empty but got a null one"),
              std::string::npos);
    EXPECT_EQ(values(src), (std::vector<int>{7, 8}));
    EXPECT_EQ(empty->numEnts, 0);

    // Moves the entries themselves. The source ends up as a valid empty list that still has to be
    // destroyed.
    listLinkTogether(empty, src);
    EXPECT_EQ(values(empty), (std::vector<int>{7, 8}));
    EXPECT_EQ(empty->numEnts, 2);
    EXPECT_EQ(src->numEnts, 0);
    EXPECT_EQ(listGetFrontEntry(src), nullptr);

    LIST_T *dst = listOf({1, 2});
    LIST_T *mid = listOf({5, 6});
    Events dstEv, midEv;
    observe(dst, &dstEv);
    observe(mid, &midEv);
    // Inserts the whole of mid after the entry 1. Each side is notified just once, with a null
    // entry, instead of once per moved entry.
    listInsertListAfter(dst, dst->forw, mid);
    EXPECT_EQ(values(dst), (std::vector<int>{1, 5, 6, 2}));
    EXPECT_EQ(dst->numEnts, 4);
    EXPECT_EQ(mid->numEnts, 0);
    ASSERT_EQ(dstEv.seen.size(), 1u);
    EXPECT_EQ(dstEv.seen[0], std::make_pair((int)LIST_EVENT_ENTER, (LIST_ENTRY_T *)nullptr));
    ASSERT_EQ(midEv.seen.size(), 1u);
    EXPECT_EQ(midEv.seen[0], std::make_pair((int)LIST_EVENT_LEAVE, (LIST_ENTRY_T *)nullptr));

    /* The moved list still walks both ways. */
    std::vector<LIST_ENTRY_T *> back(4);
    list2Vector(dst, 2, back.data(), nullptr);
    EXPECT_EQ(val(back[0]), 2);
    EXPECT_EQ(val(back[3]), 1);
    for (LIST_T *x : {empty, src, dst, mid})
        listDestroy(x, nullptr);
}

TEST_F(ListTest, IteratorsWalkBothWaysAndRefuseForeignEntries) {
    LIST_T *l = listOf({1, 2, 3});
    LIST_T *other = listOf({9});
    LIST_ITERATOR_T *it = listIteratorCreate("walker");
    ASSERT_NE(it, nullptr);
    listIteratorAttach(it, l);
    EXPECT_EQ(listIteratorGetSubjectList(it), l);
    LIST_ENTRY_T *e = nullptr;
    // Attaching put the iterator on the first entry, so the first step already gives 2.
    listIteratorNext(it, &e);
    EXPECT_EQ(val(e), 2);
    // This entry belongs to the other list. The refusal must leave the iterator where it stood, on
    // 2.
    EXPECT_EQ(listIteratorSetCurEntry(it, other->forw, 1), -1);
    EXPECT_EQ(listerrno, LIST_ERR_BADARG);
    EXPECT_NE(logged.find("listIteratorSetCurEntry: failed to find the entry in list: test list"),
              std::string::npos);
    EXPECT_EQ(val(listIteratorGetCurEntry(it)), 2);
    // Jumping to the last entry is accepted. One step back gives 2, the next step forward 3, and
    // the one after that runs off the end as null.
    EXPECT_EQ(listIteratorSetCurEntry(it, l->back, 1), 0);
    listIteratorPrev(it, &e);
    EXPECT_EQ(val(e), 2);
    listIteratorNext(it, &e);
    listIteratorNext(it, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(listIteratorIsEndOfList(it));
    /* The end stays the end. */
    listIteratorNext(it, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(listIteratorIsEndOfList(it));
    // Without a list the iterator reports the end, so a loop over it stops at once.
    listIteratorDetach(it);
    EXPECT_EQ(listIteratorGetSubjectList(it), nullptr);
    EXPECT_TRUE(listIteratorIsEndOfList(it));
    listIteratorDestroy(it);
    listDestroy(l, nullptr);
    listDestroy(other, nullptr);
}

TEST_F(ListTest, ProcessingMayFreeTheCurrentEntryAndStopsOnNonZero) {
    LIST_T *l = listOf({1, 2, 3, 4});
    // A lambda that captures cannot be turned into a function pointer, so the list is passed
    // through a static variable.
    static LIST_T *subject;
    subject = l;
    // Entries 1 and 2 are freed inside the callback, so the walk must have fetched the next entry
    // beforehand. The nonzero result at 3 ends the walk: 3 stays on the list and 4 is never
    // visited.
    listProcessAllEntries(l, [](LIST_ENTRY_T *e) {
        if (val(e) == 3) return 1;
        listRemoveEntry(subject, e);
        free(e);
        return 0;
    });
    EXPECT_EQ(values(l), (std::vector<int>{3, 4}));
    logged.clear();
    listProcessAllEntries(l, nullptr);
    EXPECT_NE(logged.find("listProcessAllEntries: proc is NULL for list test list"), std::string::npos);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, DestroyHandsEveryEntryOverAndTakesTheObserversAlong) {
    LIST_T *l = listOf({1, 2, 3});
    Events ev;
    observe(l, &ev);
    // Static for use inside the lambdas, and cleared because its contents would outlast a repeated
    // run of the test.
    static std::vector<int> destroyed;
    destroyed.clear();
    // The callback takes ownership of each entry and has to free it. The list itself survives and
    // accepts a new entry below.
    listDestroyAllEntries(l, [](LIST_ENTRY_T *e) {
        destroyed.push_back(val(e));
        free(e);
    });
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
    // The observer hears of each entry leaving, also when the whole list is emptied at once.
    EXPECT_EQ(count(ev, LIST_EVENT_LEAVE), 3);
    EXPECT_EQ(l->numEnts, 0);
    listInsertEntryAtBack(l, E(item(4)));
    // Here the remaining entry goes to the callback and then the list goes too, with the observer
    // still attached.
    listDestroy(l, [](LIST_ENTRY_T *e) {
        destroyed.push_back(val(e));
        free(e);
    });
    EXPECT_EQ(destroyed.back(), 4);
}

TEST_F(ListTest, DestroyingAnAttachedObserverDetachesIt) {
    LIST_T *l = listCreate("l");
    ASSERT_EQ(listAllowObservers(l), 0);
    Events ev;
    LIST_OBSERVER_T *o =
        listObserverCreate("short-lived", &ev, nullptr, LIST_EVENT_ENTER, record, LIST_EVENT_NULL);
    ASSERT_EQ(listObserverAttach(o, l), 0);
    EXPECT_EQ(o->list, l);
    // Must take the observer off the list first, or the list would keep a pointer to freed memory
    // and use it at the next insertion.
    listObserverDestroy(o);
    EXPECT_EQ(l->observers->numEnts, 0);
    listInsertEntryAtBack(l, E(item(1))); /* nobody left to tell */
    EXPECT_TRUE(ev.seen.empty());
    listDestroy(l, nullptr);
}

TEST_F(ListTest, ObserverRefusals) {
    Events ev;
    // 5 is not a valid event type, so no observer is made and the bad number is named in the log.
    EXPECT_EQ(listObserverCreate("bad", &ev, nullptr, 5, record, LIST_EVENT_NULL), nullptr);
    EXPECT_EQ(listerrno, LIST_ERR_BADARG);
    EXPECT_NE(logged.find("listObserverCreate: invalid event ID (5) from the invoker"), std::string::npos);

    LIST_T *closed = listCreate("closed");
    // An observer without callbacks is allowed; the end marker may come straight away.
    LIST_OBSERVER_T *o = listObserverCreate("o", &ev, nullptr, LIST_EVENT_NULL);
    ASSERT_NE(o, nullptr);
    // The refusal does not use up the observer: the same one attaches without trouble once the
    // list has been opened.
    EXPECT_EQ(listObserverAttach(o, closed), -1);
    EXPECT_EQ(listerrno, LIST_ERR_PERMISSION);
    EXPECT_NE(logged.find("listObserverAttach: list does not accept observers: \"closed\""),
              std::string::npos);
    EXPECT_EQ(listAllowObservers(closed), 0);
    EXPECT_EQ(listAllowObservers(closed), 0); /* once is enough */
    ASSERT_EQ(listObserverAttach(o, closed), 0);
    // The cast forces a type outside the known ones, which the notification has to reject before
    // it reaches an observer.
    LIST_EVENT_T odd = {static_cast<LIST_EVENT_TYPE_T>(7), nullptr};
    EXPECT_EQ(listNotifyObservers(closed, &odd), -1);
    EXPECT_NE(logged.find("listNotifyObservers: invalide event type (7)"), std::string::npos);
    // Detaching clears the observer's link to the list but does not free it, so it is destroyed
    // separately.
    listObserverDetach(o, closed);
    EXPECT_EQ(o->list, nullptr);
    EXPECT_EQ(closed->observers->numEnts, 0);
    listObserverDestroy(o);
    listDestroy(closed, nullptr);
}

TEST_F(ListTest, NullArgumentsAreRefusedWithTheirNames) {
    LIST_T *l = listOf({1});
    LIST_ITERATOR_T it{};
    // A non-null marker that is never dereferenced; it lets the listIteratorNext case prove that
    // the output was really set to null.
    LIST_ENTRY_T *out = reinterpret_cast<LIST_ENTRY_T *>(0x1);
    // Each case pairs a log line with a call that must produce it. The lambdas capture nothing, so
    // they fit a plain function pointer and receive what they need as arguments.
    struct {
        const char *line;
        bool (*call)(LIST_T *, LIST_ITERATOR_T *, LIST_ENTRY_T **);
    } cases[] = {
        {"listInsertEntryAtBack: expected a non-null list but got a null one",
         [](LIST_T *, LIST_ITERATOR_T *, LIST_ENTRY_T **) {
             return listInsertEntryAtBack(nullptr, nullptr) == -1;
         }},
        {"listInsertEntryBefore: expected a non-null successor but got a null one",
         [](LIST_T *l, LIST_ITERATOR_T *, LIST_ENTRY_T **) {
             return listInsertEntryBefore(l, nullptr, l->forw) == -1;
         }},
        {"listInsertEntryAfter: expected a non-null pred but got a null one",
         [](LIST_T *l, LIST_ITERATOR_T *, LIST_ENTRY_T **) {
             return listInsertEntryAfter(l, nullptr, l->forw) == -1;
         }},
        {"listSearchEntry: expected a non-null equal-op but got a null one",
         [](LIST_T *l, LIST_ITERATOR_T *, LIST_ENTRY_T **) {
             int subject = 1;
             return listSearchEntry(l, &subject, nullptr, 0) == nullptr;
         }},
        {"listIteratorNext: expected a non-null iterator but got a null one",
         [](LIST_T *, LIST_ITERATOR_T *, LIST_ENTRY_T **out) {
             listIteratorNext(nullptr, out);
             return *out == nullptr;
         }},
        {"listIteratorIsEndOfList: expected a non-null iterator but got a null one",
         [](LIST_T *, LIST_ITERATOR_T *, LIST_ENTRY_T **) { return listIteratorIsEndOfList(nullptr) == 1; }},
        {"listIteratorAttach: expected a non-null list but got a null one",
         [](LIST_T *, LIST_ITERATOR_T *it, LIST_ENTRY_T **) {
             return listIteratorAttach(it, nullptr) == -1;
         }},
        {"list2Vector: expected a non-null list but got a null one",
         [](LIST_T *, LIST_ITERATOR_T *, LIST_ENTRY_T **) {
             // Returns nothing, so the log line and listerrno are the only signs of the refusal.
             list2Vector(nullptr, 0, nullptr, nullptr);
             return true;
         }},
        {"listNotifyObservers: expected a non-null event but got a null one",
         [](LIST_T *l, LIST_ITERATOR_T *, LIST_ENTRY_T **) { return listNotifyObservers(l, nullptr) == -1; }},
    };
    for (auto &c : cases) {
        // Log and error number are reset for each case, or the traces of the one before could make
        // a silent call pass.
        logged.clear();
        listerrno = LIST_ERR_NOERR;
        EXPECT_TRUE(c.call(l, &it, &out)) << c.line;
        EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
        EXPECT_EQ(listerrno, LIST_ERR_BADARG) << c.line;
    }
    // None of the refused insertions may have changed the list.
    EXPECT_EQ(l->numEnts, 1);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, SearchFindsTheFirstMatch) {
    LIST_T *l = listOf({4, 5, 5});
    int five = 5;
    // The last argument of listSearchEntry is handed on as hint. Here it is added to the subject,
    // so with 1 the search is for 6, which is not on the list.
    auto eq = [](void *e, void *subject, int hint) {
        return val(static_cast<LIST_ENTRY_T *>(e)) == *static_cast<int *>(subject) + hint ? 1 : 0;
    };
    LIST_ENTRY_T *hit = listSearchEntry(l, &five, eq, 0);
    // Two entries match; the nearer one, second on the list, must be returned.
    EXPECT_EQ(hit, l->forw->forw);
    EXPECT_EQ(listSearchEntry(l, &five, eq, 1), nullptr);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, CopiesAreDeepAndAFailedCopyLeavesNothing) {
    LIST_T *l = listOf({1, 2});
    // The size is that of the whole Item, not just its links, so the value after them is copied
    // too.
    LIST_T *copy = listDup(l, sizeof(Item));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "test list");
    EXPECT_EQ(values(copy), (std::vector<int>{1, 2}));
    // The copy has entries of its own, so destroying it leaves l intact for the second half of the
    // test.
    EXPECT_NE(copy->forw, l->forw);
    listDestroy(copy, nullptr);

    static int made, freed;
    made = freed = 0;
    // Copies the 1 and then fails on the 2, which leaves a half-built copy behind.
    auto dup = [](LIST_ENTRY_T *e) -> LIST_ENTRY_T * {
        if (val(e) == 2) return nullptr;
        made++;
        return E(item(val(e)));
    };
    auto destroy = [](LIST_ENTRY_T *e) {
        freed++;
        free(e);
    };
    // The failure must hand the one finished entry to destroy and return null: one made, one
    // freed.
    EXPECT_EQ(listDup_Custom(l, dup, destroy), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(freed, 1);
    EXPECT_NE(logged.find("No enough memory."), std::string::npos);
    EXPECT_EQ(listDup(nullptr, 8), nullptr);
    EXPECT_NE(logged.find("listDup: expect a non-NULL list but get a NULL one"), std::string::npos);
    listDestroy(l, nullptr);
}

TEST_F(ListTest, ErrorTexts) {
    // 4 is the last number with a text of its own. Anything beyond it, and a negative number,
    // gives the generic text with the number in it.
    struct {
        int n;
        const char *text;
    } cases[] = {{0, "No Error"},
                 {1, "Bad arguments"},
                 {2, "Memory allocation failed"},
                 {3, "Permission denied for attaching observers"},
                 {4, "Last Error (no error)"},
                 {7, "Unknown error number 7"},
                 {-1, "Unknown error number -1"}};
    for (auto &c : cases)
        EXPECT_STREQ(listStrError(c.n), c.text);
    // listPError takes the error from listerrno. With a null prefix the colon and the space are
    // left out as well.
    listerrno = LIST_ERR_NOMEM;
    testing::internal::CaptureStderr();
    listPError("jsend");
    listPError(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "jsend: Memory allocation failed\nMemory allocation failed\n");
}

TEST_F(ListTest, InitMakesAnEmptyListInTheCallersStorage) {
    LIST_T head;
    // A nonzero pattern instead of cleared memory, so the zeros checked below must have been
    // written by listInit.
    memset(&head, 0x5a, sizeof head);
    listInit(&head);
    EXPECT_EQ(head.name, nullptr);
    EXPECT_EQ(head.numEnts, 0);
    EXPECT_EQ(head.allowObservers, 0);
    EXPECT_EQ(listGetFrontEntry(&head), nullptr);
    // Both the head and the entry live on the stack, so the test ends without destroying the list.
    Item a{{}, 1};
    listInsertEntryAtBack(&head, E(&a));
    EXPECT_EQ(values(&head), (std::vector<int>{1}));
}

TEST_F(ListTest, DumpNamesEveryEntryWithTheTraceClass) {
    LIST_T *l = listOf({1, 2});
    // Without the trace class the dump must write nothing, even though the log mask lets debug
    // messages through.
    listDump(l);
    EXPECT_TRUE(logged.empty());
    logclass = LC_TRACE;
    listDump(l);
    EXPECT_NE(logged.find("listDump: Attaching iterator to the list <test list> numEnts=2"),
              std::string::npos);
    EXPECT_NE(logged.find("is in list=<test list>"), std::string::npos);
    // A global that later tests also read, so it is switched off again.
    logclass = 0;
    listDestroy(l, nullptr);
}

TEST_F(ListTest, OlderChain) {
    // The header points to itself when the chain is empty, which is also how a walk recognises the
    // end.
    struct listEntry *h = mkListHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->forw, h);
    EXPECT_EQ(h->entryData, 0);
    struct listEntry a {
    }, b{}, c{};
    a.entryData = 1;
    b.entryData = 2;
    c.entryData = 3;
    // Inserts the second argument in front of the first. In a circular chain, in front of the
    // header means at the end, so a and c arrive in order and b then goes between them.
    inList(h, &a);
    inList(h, &c);
    inList(&c, &b); /* before c */
    std::vector<int> got;
    for (struct listEntry *e = h->forw; e != h; e = e->forw)
        got.push_back(e->entryData);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    // Joins the neighbours on both sides, so a and c must point at each other afterwards.
    offList(&b);
    EXPECT_EQ(a.forw, &c);
    EXPECT_EQ(c.back, &a);
    // Only the header came from the heap; the entries are locals.
    free(h);
}

} // namespace
