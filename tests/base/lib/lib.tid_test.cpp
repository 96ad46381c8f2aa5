/*
 * Registers tasks by id and socket and checks how lookup, lost connections, removal and listing by
 * socket treat them. tid_find hides tasks whose connection is lost, while tidFindIgnoreConn_ still
 * returns them.
 */
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.rex.h"

TEST(TaskTable, TasksOfOneChainStayApart) {
    ASSERT_EQ(tid_register(1, 7, 0, "h1", 0), 0);
    ASSERT_EQ(tid_register(24, 8, 0, "h2", 0), 0); /* same chain as 1 */
    ASSERT_EQ(tid_find(1)->sock, 7);
    ASSERT_EQ(tid_find(24)->sock, 8);
    EXPECT_STREQ(tid_find(24)->hostname, "h2");

    // Affects the tasks on socket 7 only, so task 24 on socket 8 can still be found.
    tid_lostconnection(7);
    EXPECT_EQ(tid_find(1), nullptr);
    EXPECT_EQ(tqerrno, TQE_LOSTCON);
    ASSERT_NE(tidFindIgnoreConn_(1), nullptr) << "a lost task stays for its queued messages";
    EXPECT_NE(tid_find(24), nullptr);

    EXPECT_EQ(tid_remove(24), 0);
    EXPECT_EQ(tidFindIgnoreConn_(24), nullptr);
    EXPECT_EQ(tqerrno, TQE_NO_RCHILD);
    EXPECT_NE(tidFindIgnoreConn_(1), nullptr);
    EXPECT_EQ(tid_remove(24), -1);
}

TEST(TaskTable, ATaskWithAQueueNeedsTwoRemovals) {
    ASSERT_EQ(tid_register(3, 5, 0, "h", 1), 0);
    ASSERT_EQ(tid_register(4, 5, 0, "h", 0), 0);
    EXPECT_EQ(tidFindIgnoreConn_(3)->isEOF, 0);
    EXPECT_EQ(tidFindIgnoreConn_(4)->isEOF, 1) << "a task without a queue has nothing to read";
    EXPECT_EQ(tid_remove(4), 0);
    EXPECT_EQ(tidFindIgnoreConn_(4), nullptr);
    // Task 3 was registered with a queue, so its first removal succeeds but leaves the entry; the
    // second takes it out.
    EXPECT_EQ(tid_remove(3), 0);
    EXPECT_NE(tidFindIgnoreConn_(3), nullptr);
    EXPECT_EQ(tid_remove(3), 0);
    EXPECT_EQ(tidFindIgnoreConn_(3), nullptr);
}

TEST(TaskTable, AllTasksOfAConnectionAreListed) {
    std::vector<int> want;
    // Even ids go to socket 9, which gives 30 of the 60.
    for (int id = 1; id <= 60; id++) {
        int sock = id % 2 == 0 ? 9 : 10;
        ASSERT_EQ(tid_register(id, sock, 0, "h", 0), 0);
        if (sock == 9) want.push_back(id);
    }
    int count = -1;
    int *ids = nullptr;
    ASSERT_EQ(tidSameConnection_(9, &count, &ids), 0);
    ASSERT_EQ(count, 30);
    std::vector<int> got(ids, ids + count);
    free(ids);
    // The order of the returned ids is not relied on.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // ids still holds the freed pointer, so the call must store a new one even for a count of 0.
    ASSERT_EQ(tidSameConnection_(99, &count, &ids), 0);
    EXPECT_EQ(count, 0);
    free(ids);
}
