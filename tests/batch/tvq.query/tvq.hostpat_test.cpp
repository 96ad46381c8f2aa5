/* The index part of a job name, checked and counted, and the host pattern
 * wrappers' error numbers. */
#include <stdlib.h>

#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.hostpat.h"

namespace {

TEST(JobNameIndex, ListsAndErrors) {
    // elements counts the list entries, not the indexes: 1,3,5-6 gives 3 entries but 4 indexes.
    // maximum is the number of indexes unless a % part sets it, as 2 does for 1-10:3. An index
    // equal to limit still passes, so with a limit of 10 only 1-11 fails.
    struct {
        const char *name;
        int limit;
        int error;
        int elements; /* -1: no list */
        int maximum;
    } cases[] = {
        {"job[1-10]", 100, 0, 1, 10},     {"job[1-10:3]%2", 100, 0, 1, 2},  {"job[1,3,5-6]", 100, 0, 3, 4},
        {"dir[x]/job[2]", 100, 0, 1, 1}, /* only the part after the last '/' */
        {"plain", 100, 0, -1, -7},        {"dir[1]/plain", 100, 0, -1, -7}, {"job[1-]", 100, 294, -1, -7},
        {"job[1- ]", 100, 294, -1, -7},   {"job[0]", 100, 134, -1, -7},     {"job[5-3]", 100, 134, -1, -7},
        {"job[1-9:0]", 100, 134, -1, -7}, {"job[1-3", 100, 42, -1, -7},     {"job[2-,4-5]", 100, 135, -1, -7},
        {"job[1-11]", 10, 135, -1, -7},   {"job[1-10]", 10, 0, 1, 10},      {"job[1\x80]", 100, 134, -1, -7},
        {"job[a]", 100, 42, -1, -7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither start value is a valid result: error must become 0 on success, and maximum must
        // still be -7 when no list comes back.
        int error = -1, maximum = -7;
        idxList *l = my_parseJobArrayIndex(c.name, &error, &maximum, c.limit);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(maximum, c.maximum);
        int n = 0;
        for (idxList *e = l; e; e = e->next)
            n++;
        EXPECT_EQ(l ? n : -1, c.elements);
        freeIdxList(l);
    }
    freeIdxList(nullptr);
}

TEST(HostPatterns, FailuresSetTheBatchError) {
    int count = 0, result = 0;
    tvqerrno = 0;
    // A range that runs downwards is refused, and the same number arrives in result and in
    // tvqerrno.
    EXPECT_EQ(expandCondensedHosts("h[3-1]", &count, 100, &result), nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(tvqerrno, result);

    count = 0;
    char **names = expandCondensedHosts("h[1-3]", &count, 100, &result);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(names[2], "h3");

    count = 0;
    char **list = nullptr;
    ASSERT_EQ(expandCondensedHosts_r("n[01-02]", &count, 100, &result, &list), 0);
    ASSERT_EQ(count, 2);
    // The width of the range's numbers is kept, so 02 does not become 2.
    EXPECT_STREQ(list[1], "n02");
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);

    tvqerrno = 0;
    count = 0;
    list = nullptr;
    EXPECT_EQ(expandCondensedHosts_r("n[2-1]", &count, 100, &result, &list), -1);
    EXPECT_EQ(tvqerrno, result);

    int err = 0;
    // Cleared first, because this check reports through err alone and must leave tvqerrno at 0.
    tvqerrno = 0;
    EXPECT_EQ(checkHostPattern("a[1-4]", &err), 4);
    EXPECT_EQ(checkHostPattern("a[4-1]", &err), -1);
    EXPECT_NE(err, 0);
    EXPECT_EQ(tvqerrno, 0);
}

} // namespace
