/* Storage that runs out while the shape of a requirement is read: the
 * shape is the unreadable -1, its maxima fail, and no exception reaches the
 * caller. */
#include <gtest/gtest.h>

#include "batch/tvq.submit/tvq.resreqmax.h"
#include "tests/standins/nomem.h"

namespace {

/* The shape with the allocation after the first `after` failing; 99 when
 * an exception came out. */
int shapeFailingAt(const char *text, long after) {
    nomem::Failing f(after, 1);
    try {
        return checkResReqStr_r(text);
    } catch (...) {
        return 99;
    }
}

TEST(ResReqShapeWithoutStorage, EveryAllocationFailingInTurnGivesTheUnreadableShape) {
    struct {
        const char *text;
        int shape;
    } cases[] = {
        {"select[type==any] rusage[mem=1]", 0},
        {"2*{rusage[mem=1]} + {select[a]}", 1},
        {"{rusage[mem=1]} || {rusage[mem=2]}", 2},
        {"affinity[core(1)|x] select[y]", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        bool reachedTheEnd = false;
        for (long after = 0; after < 200 && !reachedTheEnd; after++) {
            nomem::failed = 0;
            int rc = shapeFailingAt(c.text, after);
            if (nomem::failed == 0) {
                /* Every allocation was let through: the shape as ever. */
                EXPECT_EQ(rc, c.shape);
                reachedTheEnd = true;
            } else {
                EXPECT_EQ(rc, -1) << "allocation " << after;
            }
        }
        EXPECT_TRUE(reachedTheEnd);
    }
}

TEST(ResReqMaximaWithoutStorage, AFailedReadingKeepsTheEarlierValues) {
    bool reachedTheEnd = false;
    for (long after = 0; after < 400 && !reachedTheEnd; after++) {
        SCOPED_TRACE(after);
        struct resReqMax max = {7, 9};
        nomem::failed = 0;
        int rc;
        {
            nomem::Failing f(after, 1);
            try {
                rc = getResReqMaxima_r("{rusage[mem=100]} || {rusage[mem=200:swp=300]}", &max,
                                       RESREQ_START_FLAGS);
            } catch (...) {
                rc = 99;
            }
        }
        if (nomem::failed == 0) {
            reachedTheEnd = true;
            EXPECT_EQ(rc, 0);
            EXPECT_FLOAT_EQ(max.mem, 200);
            EXPECT_FLOAT_EQ(max.swp, 300);
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_FLOAT_EQ(max.mem, 7);
            EXPECT_FLOAT_EQ(max.swp, 9);
        }
    }
    EXPECT_TRUE(reachedTheEnd);
}

} // namespace
