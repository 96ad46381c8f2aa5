/* Deep copies of a job's pending reason record and the release of reply
 * pieces (ASan checks that nothing is shared or leaked). */
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "batch/tvq.query/tvq.pendsum.h"

namespace {

// Entry 1 has a null refs pointer and a count of 0 and sits between two entries with arrays, so
// the checks on entries 1 and 2 show that an empty entry is copied as empty and does not end the
// copying early.
TEST(ReasonInfo, DeepCopyWithAnEntryWithoutIndexes) {
    int refs0[] = {4, 5}, refs2[] = {9};
    reasonRefEntry entries[3] = {{refs0, 2, 1, 2, 300}, {nullptr, 0, 3, 4, 301}, {refs2, 1, 5, 6, 302}};
    char text[] = "cached";
    pendingReasonInfo src = {3, entries, 2, 7, 8, 9, text};
    // The record comes from calloc because no free(dst) follows freeReasonInfo: under leak
    // checking, that call is expected to release the record as well as what it holds.
    auto *dst = static_cast<pendingReasonInfo *>(calloc(1, sizeof(pendingReasonInfo)));
    ASSERT_EQ(copyReasonInfo(dst, &src), 0);
    EXPECT_EQ(dst->numRefEntries, 3);
    EXPECT_EQ(dst->numCandidates, 2);
    EXPECT_EQ(dst->selector, 7);
    EXPECT_EQ(dst->strTableId, 8);
    EXPECT_EQ(dst->infoWord4, 9);
    ASSERT_NE(dst->refEntries, entries);
    EXPECT_EQ(dst->refEntries[1].refs, nullptr);
    EXPECT_EQ(dst->refEntries[1].reasonId, 301);
    ASSERT_NE(dst->refEntries[0].refs, refs0);
    EXPECT_EQ(dst->refEntries[0].refs[1], 5);
    EXPECT_EQ(dst->refEntries[2].refs[0], 9);
    EXPECT_EQ(dst->refEntries[2].hostStrId, 6);
    /* the copy owns its text: releasing it leaves the source intact */
    ASSERT_NE(dst->reasonMsg, text);
    EXPECT_STREQ(dst->reasonMsg, "cached");
    freeReasonInfo(dst);
    EXPECT_STREQ(text, "cached");
}

TEST(ReasonInfo, EmptyAndBadArguments) {
    // With no entries the copy keeps a null array, yet the plain fields still have to arrive. The
    // two refused calls return -1 and leave dst fit for release.
    pendingReasonInfo src = {0, nullptr, 0, 1, 2, 3, nullptr};
    auto *dst = static_cast<pendingReasonInfo *>(calloc(1, sizeof(pendingReasonInfo)));
    ASSERT_EQ(copyReasonInfo(dst, &src), 0);
    EXPECT_EQ(dst->refEntries, nullptr);
    EXPECT_EQ(dst->selector, 1);
    EXPECT_EQ(copyReasonInfo(nullptr, &src), -1);
    EXPECT_EQ(copyReasonInfo(dst, nullptr), -1);
    freeReasonInfo(dst);
    freeReasonInfo(nullptr);
}

TEST(ReplyPieces, StringTablesAndLoanTexts) {
    StrRefTable t;
    t.tableId = 1;
    t.numStrings = 2;
    t.strings = static_cast<strRefEntry *>(calloc(2, sizeof(strRefEntry)));
    t.strings[0] = {1, strdup("a")};
    // A null text among the strings must be passed over. The table itself lives on the stack, so
    // only its array and texts may be freed.
    t.strings[1] = {2, nullptr};
    freeStrTabInfo(&t);
    EXPECT_EQ(t.strings, nullptr);
    EXPECT_EQ(t.numStrings, 0);
    freeStrTabInfo(nullptr);

    static_assert(sizeof(jobLoanData) == 24, "a loan entry is 24 bytes");
    jobLoanData loans[2] = {{strdup("x"), {1, 2, 3, 4}}, {nullptr, {}}};
    // The array stays the caller's: names are freed and set to null, while the figures keep their
    // values.
    freeJobLoanData(2, loans);
    EXPECT_EQ(loans[0].name, nullptr);
    EXPECT_EQ(loans[0].figures[3], 4);
    freeJobLoanData(1, nullptr);
}

} // namespace
