/* The copy rule over every record type: which types are copied at all,
 * which keep only their header, and that a record of any type with an
 * empty member copies and releases cleanly. */
#include <string.h>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace {

using evtest::copied;

TEST(EventCopy, EveryTypeFollowsTheCopyRule) {
    for (int type = 1; type <= EVENT_LAST_TYPE; type++) {
        SCOPED_TRACE(type);
        struct logRec src = evtest::record(type);
        struct logRec dst;
        memset(&dst, 0, sizeof dst);
        int rc = cpEventRecord(&dst, &src);
        if (!copied(type)) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(0, dst.type); /* nothing copied */
            continue;
        }
        EXPECT_EQ(0, rc);
        EXPECT_EQ(type, dst.type);
        EXPECT_STREQ(src.version, dst.version);
        EXPECT_EQ(src.eventTime, dst.eventTime);
        freeLogRec(&dst);
        freeLogRec(&src);
    }
    EXPECT_EQ(-1, cpEventRecord(nullptr, nullptr));
}

TEST(EventCopy, HeaderOnlyTypesKeepNothingOfTheirMember) {
    /* Types whose copy is the header alone, whatever their member holds. */
    const int types[] = {EVENT_TASK_FINISH,       EVENT_JOB_FINISH2,         EVENT_JOB_STARTLIMIT,
                         EVENT_JOB_STATUS2,       EVENT_JOB_PENDING_REASONS, EVENT_JOB_PROVISION_START,
                         EVENT_JOB_PROVISION_END, EVENT_JOB_FANOUT_INFO,     EVENT_JOB_PROV_HOST,
                         EVENT_MIG_TIMEOUT};
    for (int type : types) {
        SCOPED_TRACE(type);
        struct logRec src = evtest::record(type);
        memset(&src.eventLog, 0x5a, sizeof src.eventLog); /* a member that must not be looked at */
        struct logRec dst;
        memset(&dst, 0, sizeof dst);
        ASSERT_EQ(0, cpEventRecord(&dst, &src));
        EXPECT_EQ(type, dst.type);
        EXPECT_STREQ(src.version, dst.version);
        EXPECT_EQ(src.eventTime, dst.eventTime);
        union eventLog zero;
        memset(&zero, 0, sizeof zero);
        EXPECT_EQ(0, memcmp(&zero, &dst.eventLog, sizeof zero));
    }
}

TEST(EventCopy, TypesAboveTheLastJobBodyKeepOnlyTheirHeader) {
    for (int type = 84; type <= EVENT_LAST_TYPE; type++) {
        if (!copied(type)) continue;
        SCOPED_TRACE(type);
        struct logRec src = evtest::record(type);
        memset(&src.eventLog, 0x5a, sizeof src.eventLog); /* a member that must not be looked at */
        struct logRec dst;
        memset(&dst, 0, sizeof dst);
        ASSERT_EQ(0, cpEventRecord(&dst, &src));
        union eventLog zero;
        memset(&zero, 0, sizeof zero);
        EXPECT_EQ(0, memcmp(&zero, &dst.eventLog, sizeof zero));
    }
}

} // namespace
