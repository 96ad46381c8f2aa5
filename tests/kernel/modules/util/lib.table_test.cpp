/*
 * Checks a hash table with text keys: its hash and bucket counts, finding and adding, growth,
 * walking, removal, copying one table into another, and the linked chain under the buckets.
 * Callers own the decision about the data hung on an entry, so many tests pass in a counting free
 * function and compare exact numbers of frees to see who released what. A table has to be
 * initialised before keys are added, and releasing it leaves an empty one that can be queried or
 * initialised again.
 */
#include "kernel/modules/util/lib.table.h"

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

/* A table whose frees are counted, to see what a release frees. */
int freedCount = 0;
// Counts calls and not blocks, so a call with null would show up in the totals too.
void countingFree(void *p) {
    freedCount++;
    free(p);
}
char *dupKey(const char *s) {
    return strdup(s);
}

std::vector<std::string> walk(hTab *tab) {
    std::vector<std::string> keys;
    sTab cur;
    // The cursor carries the position between the two calls, and the walk ends with null. Keys are
    // copied, so the result outlives the table.
    for (hEnt *e = h_firstEnt_(tab, &cur); e; e = h_nextEnt_(&cur))
        keys.push_back(e->keyname);
    return keys;
}

// Comes from malloc because the tables release data with free.
int *intData(int v) {
    int *p = (int *)malloc(sizeof(int));
    *p = v;
    return p;
}

} // namespace

TEST(HTabHash, Djb2OverSignedChars) {
    // Starting at 5381, each step multiplies by 33 and adds the character: 177670 after 'a',
    // 5863208 after 'b', 193485963 after 'c'. Taken modulo 17 this is bucket 4, which the walk
    // test relies on.
    EXPECT_EQ(getAddr("abc"), 193485963u);
    EXPECT_EQ(getAddr("abc") % 17, 4u);
    EXPECT_EQ(getAddr(""), 5381u);
    EXPECT_EQ(getAddr("") % 17, 9u);
    // A byte above 0x7f counts as negative: 5381 * 33 + (0xe9 - 256).
    EXPECT_EQ(getAddr("\xe9"), 5381u * 33u - 23u);
}

TEST(HTabSize, HintsPickThePrimeAtOrAbove) {
    // The result is the smallest size from a fixed series that is not below the hint: 17 stays 17,
    // 18 goes to 37. Zero and negative hints give the smallest size, and the last case reaches the
    // largest 32-bit int.
    struct {
        int hint, size;
    } cases[] = {{0, 17},
                 {-5, 17},
                 {16, 17},
                 {17, 17},
                 {18, 37},
                 {50, 79},
                 {100, 163},
                 {277, 331},
                 {1437356741, 1437356741},
                 {1437356742, 2147483647}};
    for (auto c : cases)
        EXPECT_EQ(nextHTabSize(c.hint), c.size) << "hint " << c.hint;
    hTab t;
    h_initTab_(&t, 0);
    EXPECT_EQ(t.size, 17);
    EXPECT_EQ(t.numEnts, 0);
    h_delTab_(&t);
}

TEST(HTab, FindOrAddKeepsExistingEntriesAndComparesExactly) {
    hTab t;
    h_initTab_(&t, 0);
    // Starts as -1 so that both the 1 and the 0 must have been written by the calls.
    int isNew = -1;
    hEnt *a = h_addEnt_(&t, "Host", &isNew);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(a->hData, nullptr);
    // A new entry comes without data and the caller hangs it on. The second add has to return the
    // same entry with the 7 still in place.
    a->hData = intData(7);
    hEnt *again = h_addEnt_(&t, "Host", &isNew);
    EXPECT_EQ(again, a);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(*again->hData, 7);
    EXPECT_EQ(t.numEnts, 1);
    hEnt *lower = h_addEnt_(&t, "host", nullptr);
    EXPECT_NE(lower, a);
    EXPECT_EQ(t.numEnts, 2);
    EXPECT_EQ(h_getEnt_(&t, "Host"), a);
    EXPECT_EQ(h_getEnt_(&t, "HOST"), nullptr);
    h_delTab_(&t);
}

TEST(HTab, LookupsOnEmptyNullOrReleasedTables) {
    EXPECT_EQ(h_getEnt_(nullptr, "x"), nullptr);
    hTab never = {};
    EXPECT_EQ(h_getEnt_(&never, "x"), nullptr);
    hTab t;
    h_initTab_(&t, 0);
    h_addEnt_(&t, "x", nullptr);
    h_freeRefTab_(&t);
    EXPECT_EQ(t.slotPtr, nullptr);
    EXPECT_EQ(t.numEnts, 0);
    // With size 0 there is no bucket to reduce a hash to, so the lookups below must notice the
    // released table first.
    EXPECT_EQ(t.size, 0);
    sTab cur;
    EXPECT_EQ(h_firstEnt_(&t, &cur), nullptr);
    EXPECT_EQ(h_getEnt_(&t, "x"), nullptr);
    EXPECT_EQ(h_TabEmpty_(&t), 1);
    EXPECT_EQ(h_tabReady_(&t), 0);
}

TEST(HTab, GrowsAtThe27thKeyAndKeepsEntryPointers) {
    hTab t;
    h_initTab_(&t, 0);
    std::vector<hEnt *> ents;
    for (int i = 0; i < 26; i++)
        ents.push_back(h_addEnt_(&t, ("key" + std::to_string(i)).c_str(), nullptr));
    // The sizes fit a limit of one and a half entries per bucket: 17 * 1.5 = 25.5 is passed by 26
    // entries, so the 27th add grows the table first. For 37 buckets the limit is 55.5, and 57
    // keys end in 79 buckets.
    EXPECT_EQ(t.size, 17);
    ents.push_back(h_addEnt_(&t, "key26", nullptr));
    EXPECT_EQ(t.size, 37);
    EXPECT_EQ(t.numEnts, 27);
    for (int i = 0; i < 27; i++) {
        std::string k = "key" + std::to_string(i);
        // Growth relinks the entries into new buckets and does not copy them, so pointers held by
        // callers remain valid.
        EXPECT_EQ(h_getEnt_(&t, k.c_str()), ents[i]) << k;
        EXPECT_STREQ(ents[i]->keyname, k.c_str());
    }
    for (int i = 27; i < 57; i++)
        h_addEnt_(&t, ("key" + std::to_string(i)).c_str(), nullptr);
    EXPECT_EQ(t.size, 79);
    EXPECT_EQ(t.numEnts, 57);
    h_delTab_(&t);
}

TEST(HTab, WalkGoesBucketByBucketNewestFirst) {
    hTab t;
    h_initTab_(&t, 0);
    // In a one-bucket table every key shares the bucket.
    for (const char *k : {"a", "b", "c"})
        lh_addEnt_(&t, k, nullptr);
    // One bucket, although the initialisation gives 17: lh_addEnt_ uses the table as a plain list.
    EXPECT_EQ(t.size, 1);
    EXPECT_EQ(walk(&t), (std::vector<std::string>{"c", "b", "a"}));
    h_delTab_(&t);

    h_initTab_(&t, 0);
    // "abc" lands in bucket 4 and "" in bucket 9 of 17.
    h_addEnt_(&t, "", nullptr);
    h_addEnt_(&t, "abc", nullptr);
    // The empty key was added first but comes second, as bucket order goes before age.
    EXPECT_EQ(walk(&t), (std::vector<std::string>{"abc", ""}));
    h_delTab_(&t);
}

TEST(HTab, RemovingTheEntryJustReturnedVisitsEveryEntryOnce) {
    hTab t;
    h_initTab2_(&t, 0, calloc, malloc, countingFree, dupKey);
    std::set<std::string> all;
    // 40 keys are more than 17 buckets take, so the walk runs over a table that has grown.
    for (int i = 0; i < 40; i++) {
        std::string k = "h" + std::to_string(i);
        all.insert(k);
        h_addEnt_(&t, k.c_str(), nullptr)->hData = intData(i);
    }
    freedCount = 0; // growth freed the first bucket array
    std::set<std::string> seen;
    sTab cur;
    for (hEnt *e = h_firstEnt_(&t, &cur); e; e = h_nextEnt_(&cur)) {
        EXPECT_TRUE(seen.insert(e->keyname).second) << e->keyname;
        // Frees the entry the walk has just returned, so the cursor must have noted the next one
        // beforehand. Removing some other entry during a walk is not covered here.
        h_delEnt_(&t, e);
    }
    EXPECT_EQ(seen, all);
    EXPECT_EQ(t.numEnts, 0);
    EXPECT_EQ(h_TabEmpty_(&t), 1);
    EXPECT_EQ(freedCount, 40 * 3); // key, data and entry of each
    h_delTab_(&t);
}

TEST(HTab, ReleaseChoosesWhatHappensToData) {
    // Null leaves the data to the table's own free function: 3 keys, 3 entries, 1 bucket array and
    // 2 data blocks make 9 calls. HTAB_KEEP_DATA stops at 7 and leaves the blocks to the caller.
    // The entry without data adds no call in either case.
    struct {
        void (*release)(void *);
        int dataFreedByTable;
    } cases[] = {{nullptr, 2}, {HTAB_KEEP_DATA, 0}};
    for (auto c : cases) {
        freedCount = 0;
        hTab t;
        h_initTab2_(&t, 0, calloc, malloc, countingFree, dupKey);
        int *d1 = intData(1), *d2 = intData(2);
        h_addEnt_(&t, "one", nullptr)->hData = d1;
        h_addEnt_(&t, "two", nullptr)->hData = d2;
        h_addEnt_(&t, "none", nullptr);
        h_freeTab_(&t, c.release);
        // Two keys and three entries, the bucket array, and the data if asked.
        EXPECT_EQ(freedCount, 3 + 3 + 1 + c.dataFreedByTable);
        EXPECT_EQ(t.slotPtr, nullptr);
        EXPECT_EQ(t.size, 0);
        if (c.release == HTAB_KEEP_DATA) {
            EXPECT_EQ(*d1 + *d2, 3); // still alive
            free(d1);
            free(d2);
        }
    }
}

TEST(HTab, RmEntKeepsDataAndDelEntFreesIt) {
    freedCount = 0;
    hTab t;
    h_initTab2_(&t, 0, calloc, malloc, countingFree, dupKey);
    int *kept = intData(5);
    hEnt *a = h_addEnt_(&t, "a", nullptr);
    a->hData = kept;
    h_rmEnt_(&t, a);
    // Key and entry are freed, the data is not, so the same block can go to the next entry.
    // Deleting that one frees key, entry and data, which makes 2 + 3 = 5.
    EXPECT_EQ(freedCount, 2);
    EXPECT_EQ(*kept, 5);
    hEnt *b = h_addEnt_(&t, "b", nullptr);
    b->hData = kept;
    h_delEnt_(&t, b);
    EXPECT_EQ(freedCount, 5);
    EXPECT_EQ(t.numEnts, 0);
    h_delEnt_(&t, nullptr);
    EXPECT_EQ(t.numEnts, 0);
    h_delTab_(&t);
}

TEST(HTab, NumberKeysAreUnsignedDecimalText) {
    hTab t;
    h_initTab_(&t, 0);
    hEnt *e = h_addEntByNumber(&t, -1, nullptr);
    // The number is turned into unsigned 64-bit text, so -1 becomes 2^64 - 1. Number and text
    // calls share one key space, as the lookup by text shows.
    EXPECT_STREQ(e->keyname, "18446744073709551615");
    EXPECT_EQ(h_getEntByNumber(&t, -1), e);
    EXPECT_EQ(h_getEnt_(&t, "18446744073709551615"), e);
    EXPECT_EQ(h_getEntByNumber(&t, 42), nullptr);
    h_delTab_(&t);
}

TEST(HTabDup, IntoExistingTableReplacesSharedKeysData) {
    freedCount = 0;
    hTab src, dstTab;
    h_initTab_(&src, 0);
    h_initTab2_(&dstTab, 0, calloc, malloc, countingFree, dupKey);
    h_addEnt_(&src, "shared", nullptr)->hData = intData(1);
    h_addEnt_(&src, "srconly", nullptr)->hData = intData(2);
    h_addEnt_(&dstTab, "shared", nullptr)->hData = intData(10);
    h_addEnt_(&dstTab, "dstonly", nullptr)->hData = intData(20);
    hTab *dst = &dstTab;
    // The function passed in makes the copy and adds 100, so copied values can be told from
    // originals: 1 becomes 101 and 2 becomes 102, while the 20 known only to the destination
    // stays.
    h_dupTab_(&dst, &src, [](void *p) -> void * { return intData(*(int *)p + 100); });
    // The source uses the plain free, so the count covers the destination alone.
    EXPECT_EQ(freedCount, 1); // the old data of "shared"
    EXPECT_EQ(dstTab.numEnts, 3);
    EXPECT_EQ(*h_getEnt_(&dstTab, "shared")->hData, 101);
    EXPECT_EQ(*h_getEnt_(&dstTab, "srconly")->hData, 102);
    EXPECT_EQ(*h_getEnt_(&dstTab, "dstonly")->hData, 20);
    h_delTab_(&src);
    h_delTab_(&dstTab);
}

TEST(HTabDup, IntoNullTableCreatesOneSharingData) {
    hTab src;
    h_initTab_(&src, 0);
    for (int i = 0; i < 30; i++)
        h_addEnt_(&src, ("k" + std::to_string(i)).c_str(), nullptr)->hData = intData(i);
    hTab *dst = nullptr;
    // Given a null destination the call creates the table, and without a copy function both tables
    // point to the same data.
    h_dupTab_(&dst, &src, nullptr);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(dst->numEnts, 30);
    EXPECT_EQ(dst->size, 37);
    EXPECT_EQ(h_getEnt_(dst, "k3")->hData, h_getEnt_(&src, "k3")->hData);
    // The source still owns the shared data and frees it below; releasing it here as well would
    // free each block twice. The table structure itself was allocated by the copy and is freed
    // separately.
    h_freeTab_(dst, HTAB_KEEP_DATA);
    free(dst);
    h_delTab_(&src);
}

TEST(HTabChain, InsertAndRemoveIgnoreDegenerateArguments) {
    hLinks head, a;
    initList_(&head);
    // The list is circular and an empty head points to itself. Inserting the head into itself or
    // inserting null must leave it that way.
    insList_(&head, &head);
    EXPECT_EQ(head.fwPtr, &head);
    insList_(nullptr, &head);
    insList_(&a, &head);
    EXPECT_EQ(head.bwPtr, &a);
    EXPECT_EQ(head.fwPtr, &a);
    EXPECT_EQ(a.fwPtr, &head);
    // Taking out the sole element has to close the ring again, with both pointers back at the
    // head.
    remList_(&a);
    EXPECT_EQ(head.fwPtr, &head);
    EXPECT_EQ(head.bwPtr, &head);
    remList_(&head); // an empty head unlinks nothing
    remList_(nullptr);
    EXPECT_EQ(head.fwPtr, &head);
}
