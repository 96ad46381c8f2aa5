/*
 * Tests a circular, doubly linked queue whose head is a sentinel entry: an empty queue is a head
 * that points to itself. A linked entry carries the queue's lock, and an unlinked one has null
 * links and a null lock, which lets an entry be removed without the queue handle. Most tests build
 * a queue of heap strings with queueOf, change it, and compare the order that texts reads back.
 * Whoever takes an entry or its data out of the queue becomes its owner and has to release it.
 */
#include "base/lib/lib.queue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"

namespace {

/* Data are heap strings; compare matches equal texts. */
int sameText(void *key, void *data, int) {
    // A result of 0 means a match, as with strcmp itself.
    return strcmp(static_cast<const char *>(key), static_cast<const char *>(data));
}

// The callback must be a plain function pointer, so the lambda captures nothing and gets the
// vector through arg. Copying the texts keeps the result valid after the queue is gone.
std::vector<std::string> texts(tqQueue *q) {
    std::vector<std::string> out;
    tqQueueIter_(
        q,
        [](void *data, void *arg) { static_cast<std::vector<std::string> *>(arg)->push_back((char *)data); },
        &out);
    return out;
}

tqQueue *queueOf(std::initializer_list<const char *> items, tqQueueCompare_t cmp = sameText) {
    tqQueue *q = nullptr;
    // The null destroy function makes tqQueueInit_ fall back to free, which fits the strdup data
    // added below. EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_EQ(tqQueueInit_(&q, cmp, nullptr), 0);
    for (const char *s : items)
        EXPECT_EQ(tqQueueDataAppend_(strdup(s), q), 0);
    return q;
}

TEST(Queue, NewQueueIsEmpty) {
    tqQueue *q = queueOf({});
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->head->forw, q->head);
    EXPECT_EQ(tqQueueDequeue_(q), nullptr);
    void *data = reinterpret_cast<void *>(0x1);
    // The return value tells whether something came out: 0 for an empty queue, 1 for an item.
    EXPECT_EQ(tqQueueDequeueData_(q, &data), 0);
    EXPECT_EQ(tqQueueDataGet_(0, q), nullptr);
    tqQueueDestroy_(q);
    EXPECT_EQ(tqQueueDequeue_(nullptr), nullptr);
}

TEST(Queue, AppendsAndFrontAdditionsKeepTheirOrder) {
    tqQueue *q = queueOf({"A", "B"});
    ASSERT_EQ(tqQueueDataAddFront_(strdup("C"), q), 0);
    EXPECT_EQ(texts(q), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_STREQ(static_cast<char *>(tqQueueDataGet_(2, q)), "B");
    // Positions count from 0 at the front, so with three items 3 is the first one past the end.
    EXPECT_EQ(tqQueueDataGet_(3, q), nullptr);
    EXPECT_EQ(tqQueueDataGet_(-1, q), nullptr);

    void *data = nullptr;
    ASSERT_EQ(tqQueueDequeueData_(q, &data), 1);
    EXPECT_STREQ(static_cast<char *>(data), "C");
    // Dequeued data is the caller's, and the queue will not free it.
    free(data);
    tqQueueEntry *e = tqQueueDequeue_(q);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(static_cast<char *>(e->data), "A");
    EXPECT_EQ(e->forw, nullptr);
    EXPECT_EQ(e->lock, nullptr);
    tqQueueEntryDestroy_(e, q); /* frees A with the queue's destroy function */
    EXPECT_EQ(texts(q), (std::vector<std::string>{"B"}));
    tqQueueDestroy_(q);
}

TEST(Queue, EntriesCarryTheQueueLockWhileLinked) {
    tqQueue *q = queueOf({});
    // calloc leaves links and lock null, the state of an entry that is in no queue.
    tqQueueEntry *e = static_cast<tqQueueEntry *>(calloc(1, sizeof(tqQueueEntry)));
    e->data = strdup("x");
    ASSERT_EQ(tqQueueEntryAddFront_(e, q), 0);
    EXPECT_EQ(e->lock, q->head->lock);
    EXPECT_NE(e->lock, nullptr);
    tqQueueEntryRemove_(e); /* needs no handle */
    EXPECT_EQ(q->head->forw, q->head);
    EXPECT_EQ(e->forw, nullptr);
    EXPECT_EQ(e->back, nullptr);
    EXPECT_EQ(e->lock, nullptr);
    tqQueueEntryRemove_(e); /* unlinked already: nothing */
    // Removal leaves the entry and its data intact, so it can be linked again; the queue then
    // releases it on destruction.
    ASSERT_EQ(tqQueueEntryAppend_(e, q), 0);
    tqQueueDestroy_(q);
}

// Without a compare function even a text that is present is not found, and the releasing search
// leaves both entries in place.
TEST(Queue, SearchNeedsACompareFunction) {
    tqQueue *q = queueOf({"a", "b"}, nullptr);
    EXPECT_EQ(tqQueueSearch_(0, (void *)"a", q), nullptr);
    EXPECT_EQ(tqQueueSearchRelease_((void *)"a", q), nullptr);
    EXPECT_EQ(texts(q).size(), 2u);
    tqQueueDestroy_(q);
}

TEST(Queue, SearchReleaseUnlinksTheEntryFound) {
    tqQueue *q = queueOf({"a", "b", "c"});
    tqQueueEntry *found = tqQueueSearch_(0, (void *)"b", q);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(static_cast<char *>(found->data), "b");
    EXPECT_EQ(texts(q).size(), 3u); /* a search leaves it in */

    tqQueueEntry *b = tqQueueSearchRelease_((void *)"b", q);
    // The same entry that the plain search returned, not a copy.
    ASSERT_EQ(b, found);
    EXPECT_EQ(texts(q), (std::vector<std::string>{"a", "c"}));
    // Both directions are checked, since a bad unlink could leave the forward chain right and the
    // backward one wrong.
    tqQueueEntry *a = q->head->forw, *c = a->forw;
    EXPECT_EQ(c->back, a);
    EXPECT_EQ(c->forw, q->head);
    /* The released entry is the caller's and destroys without touching
     * its former neighbours, even after they are gone. */
    tqQueueEntryDestroyAll_(q);
    tqQueueEntryDestroy_(b, q);
    // Destroying the entries keeps the head, so the queue is empty but still usable.
    EXPECT_EQ(q->head->forw, q->head);
    tqQueueDestroy_(q);
}

// The two init functions differ when given no destroy function: tqQueueInit_ puts free in its
// place, while tqQueueInit2_ leaves the data alone.
TEST(Queue, DestroyReleasesDataOnlyWithADestroyFunction) {
    static int released;
    released = 0;
    struct {
        int (*init)(tqQueue **, tqQueueCompare_t, tqQueueDestroy_t);
        tqQueueDestroy_t destroy;
        int wantReleased;
        bool heapData; /* free would release them */
    } cases[] = {
        {tqQueueInit_, nullptr, 0, true}, /* free by default */
        {tqQueueInit2_, nullptr, 0, false},
        {tqQueueInit2_, [](void *) { released++; }, 2, false},
    };
    for (auto &c : cases) {
        released = 0;
        tqQueue *q = nullptr;
        ASSERT_EQ(c.init(&q, sameText, c.destroy), 0);
        // Static arrays must never reach free, so they are used only in the cases where the queue
        // does not fall back to it.
        static char stat1[] = "s1", stat2[] = "s2";
        tqQueueDataAppend_(c.heapData ? strdup("h1") : stat1, q);
        tqQueueDataAppend_(c.heapData ? strdup("h2") : stat2, q);
        tqQueueDestroy_(q);
        // The first case expects 0 because free does not touch the counter; the last counts one
        // call for each of its two items.
        EXPECT_EQ(released, c.wantReleased);
    }
}

TEST(Queue, RefusesAQueueWithoutItsSentinel) {
    // The null head stands for a queue that was never initialised.
    tqQueue broken = {nullptr, sameText, free};
    tqerrno = 0;
    tqQueueEntry e{};
    EXPECT_EQ(tqQueueEntryAppend_(&e, &broken), -1);
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    // Reset so that the second check cannot pass on the error left by the first.
    tqerrno = 0;
    EXPECT_EQ(tqQueueEntryAddFront_(&e, &broken), -1);
    EXPECT_EQ(tqerrno, TQE_MSG_SYS);
    EXPECT_EQ(tqQueueDataAppend_(nullptr, nullptr), -1);
}

TEST(Queue, SortIsStableAndAscending) {
    /* Compare by the first character only, given two entries. */
    auto byFirst = [](void *a, void *b, int) {
        // When sorting, the compare function receives entries, whereas a search hands it the key
        // and the data. One written for searching therefore does not work for sorting.
        const char *x = static_cast<char *>(static_cast<tqQueueEntry *>(a)->data);
        const char *y = static_cast<char *>(static_cast<tqQueueEntry *>(b)->data);
        return x[0] - y[0];
    };
    tqQueue *q = queueOf({"c1", "a1", "b1", "a2", "c2"}, byFirst);
    tqQueueSort_(q, 0);
    // Equal first letters keep their order of insertion: a1 stays before a2, and c1 before c2.
    EXPECT_EQ(texts(q), (std::vector<std::string>{"a1", "a2", "b1", "c1", "c2"}));
    tqQueueDestroy_(q);
}

TEST(Queue, SetAddMovesTheSelectedEntriesAndKeepsTheRest) {
    tqQueue *src = queueOf({"keep1", "move1", "keep2", "move2"});
    tqQueue *dst = queueOf({"old"});
    tqQueueSetAdd_(dst, src, [](tqQueueEntry *e, tqQueue *) {
        // 0 selects an entry for the move and 1 leaves it in the source.
        return strncmp(static_cast<char *>(e->data), "move", 4) == 0 ? 0 : 1;
    });
    EXPECT_EQ(texts(dst), (std::vector<std::string>{"old", "move1", "move2"}));
    EXPECT_EQ(texts(src), (std::vector<std::string>{"keep1", "keep2"}));
    tqQueueDestroy_(src);
    tqQueueDestroy_(dst);
}

TEST(Queue, FunctionsUnderTheLockMayUseTheQueue) {
    tqQueue *q = queueOf({"a", "b"});
    // arg already carries the counter, so the queue reaches the captureless callback through a
    // static.
    static tqQueue *self;
    self = q;
    int seen = 0;
    tqQueueIter_(
        q,
        [](void *data, void *arg) {
            /* A nested search on the same queue while iterating. */
            if (tqQueueSearch_(0, data, self) != nullptr) ++*static_cast<int *>(arg);
        },
        &seen);
    // The lock must let its own holder in again, or the nested search would block for ever. Each
    // of the two callbacks finds its own item, giving 2.
    EXPECT_EQ(seen, 2);
    tqQueueDestroy_(q);
}

} // namespace
