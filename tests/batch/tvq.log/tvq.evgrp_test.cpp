/* Job group modification and acceptance records by record version, the
 * new-form remote job control result, and array ranges. */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.resv/tvq.rsvent.h"

namespace {

// The fields come in by version: fromOrvane at 3.2, delOptions2 and sla at 7.01, maxJLimit and
// extraInt1 at 7.03, and the owner at 10.1 if the third number after the event time has bit 4.
// Fields not read get defaults, which are 2147483647 for maxJLimit and 1 for extraInt1, not 0.
TEST(JgrpMod, LaterFieldsFollowTheirVersions) {
    struct Case {
        const char *line;
        int rc, fromOrvane, delOptions2;
        const char *sla;
        int maxJLimit, extraInt1, ownerId;
        const char *ownerName;
    };
    const Case cases[] = {
        {"\"GRP_MOD\" \"3.1\" 1 5 7 0 \"/g\" \"d\" \"u\" \"\" \"\"", 0, 0, 0, "", 2147483647, 1, 0, ""},
        {"\"GRP_MOD\" \"3.2\" 1 5 7 0 \"/g\" \"d\" \"u\" \"\" \"\" 8", 0, 8, 0, "", 2147483647, 1, 0, ""},
        {"\"GRP_MOD\" \"7.01\" 1 5 7 0 \"/g\" \"d\" \"u\" \"\" \"\" 8 9 \"gold\"", 0, 8, 9, "gold",
         2147483647, 1, 0, ""},
        {"\"GRP_MOD\" \"7.03\" 1 5 7 0 \"/g\" \"d\" \"u\" \"\" \"\" 8 9 \"gold\" 40 3", 0, 8, 9, "gold", 40,
         3, 0, ""},
        /* Without the owner bit nothing after the flag is read. */
        {"\"GRP_MOD\" \"10.1\" 1 5 7 0 \"/g\" \"d\" \"u\" \"\" \"\" 8 9 \"\" 40 3 junk", 0, 8, 9, "", 40, 3,
         0, ""},
        {"\"GRP_MOD\" \"10.1\" 1 5 7 4 \"/g\" \"d\" \"u\" \"\" \"\" 8 9 \"\" 40 3 1002 \"bob\"", 0, 8, 9, "",
         40, 3, 1002, "bob"},
        {"\"GRP_MOD\" \"10.1\" 1 5 7 4 \"/g\" \"d\" \"u\" \"\" \"\" 8 9 \"\" 40 3 1002 \"\"", 0, 8, 9, "", 40,
         3, 1002, ""},
        {"\"GRP_MOD\" \"10.1\" 1 5 7 0 \"/g\" \"d\" \"\" \"\" \"\"", -1, 0, 0, nullptr, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Handed over uninitialised, and released below even when the read fails. The test
        // therefore relies on the reader to leave the record fit for freeLogRec on both outcomes.
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(c.line, &rec), c.rc) << tvqEventErrMsg;
        const struct jgrpNewLog &g = rec.eventLog.jgrpModLog;
        // The failing row has an empty user name, which is refused with the field named in the
        // message. Its other columns carry no expectation, so the field checks are skipped, but
        // the record is still released.
        if (c.rc != 0) {
            EXPECT_NE(strstr(tvqEventErrMsg, ": userName"), nullptr) << tvqEventErrMsg;
            freeLogRec(&rec);
            continue;
        }
        EXPECT_EQ(g.submitTime, 7);
        EXPECT_STREQ(g.userName, "u");
        EXPECT_EQ(g.fromOrvane, c.fromOrvane);
        EXPECT_EQ(g.delOptions2, c.delOptions2);
        EXPECT_STREQ(g.sla, c.sla);
        EXPECT_EQ(g.maxJLimit, c.maxJLimit);
        EXPECT_EQ(g.extraInt1, c.extraInt1);
        // The owner's id is kept in extraInt2 and stays 0 when the owner bit is off, even if more
        // text follows on the line.
        EXPECT_EQ(g.extraInt2, c.ownerId);
        EXPECT_STREQ(g.new_owner_name, c.ownerName);
        freeLogRec(&rec);
    }
}

// A 3.0 line ends after the cluster, 5.0 has idx and jobRmtAttr, and 9.1 has the destination
// cluster and job id. What the version lacks reads as 0 or as an empty string.
TEST(JobAccept, LaterFieldsFollowTheirVersions) {
    struct Case {
        const char *line;
        int idx, jobRmtAttr;
        const char *dstCluster;
        // The 9.1 row uses 4294967296, which is 2 to the power 32. Cut to 32 bits it would become
        // 0, the same as the default, so the check tells a truncated id from a kept one.
        int64_t dstJobId;
    };
    const Case cases[] = {
        {"\"JOB_ACCEPT\" \"3.0\" 1 12 34 \"east\"", 0, 0, "", 0},
        {"\"JOB_ACCEPT\" \"5.0\" 1 12 34 \"east\" 3 1", 3, 1, "", 0},
        {"\"JOB_ACCEPT\" \"9.1\" 1 12 34 \"east\" 3 1 \"west\" 4294967296", 3, 1, "west", 4294967296LL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(c.line, &rec), 0) << tvqEventErrMsg;
        const struct jobAcceptLog &a = rec.eventLog.jobAcceptLog;
        EXPECT_EQ(a.remoteJid, 34);
        EXPECT_STREQ(a.cluster, "east");
        EXPECT_EQ(a.idx, c.idx);
        EXPECT_EQ(a.jobRmtAttr, c.jobRmtAttr);
        EXPECT_STREQ(a.dstCluster, c.dstCluster);
        EXPECT_EQ(a.dstJobId, c.dstJobId);
        freeLogRec(&rec);
    }
}

TEST(RemoteJobControl, NewFormRecordsInARowEachEndAfterTheirLastNumber) {
    /* One array job 1001 with indexes 1 to 5 and 9, no failure; then a
     * second record whose cluster name holds a doubled quote. */
    const char *text = " \"far\" \"ctl\" 1 1001 2 1 5 1 9 9 1 0 \"a\"\"b\" \"c2\" 0 0";
    // The numbers 1 1001 2 1 5 1 9 9 1 0 mean one success entry with base id 1001 and two ranges
    // of start, end and step (1 5 1 and 9 9 1), then no failures.
    const char *cursor = text;
    struct rmtJobCtrlRecord2 r = {}, s = {};
    ASSERT_EQ(readNewRmtJobCtrlRecordFromLine(&cursor, &r), 0) << tvqEventErrMsg;
    // The reader also skips the blank after the last number, so the cursor rests on the next
    // record's opening quote. The next call takes it from there, with or without a leading blank.
    EXPECT_STREQ(cursor, "\"a\"\"b\" \"c2\" 0 0");
    ASSERT_EQ(r.numSuccJobId, 1);
    EXPECT_EQ(r.succJobIdArray[0].baseID, 1001);
    ASSERT_EQ(r.succJobIdArray[0].arrayIndex.indexRangeCnt, 2);
    EXPECT_EQ(r.succJobIdArray[0].arrayIndex.indexRangeStart[1], 9);
    EXPECT_EQ(r.succJobIdArray[0].arrayIndex.indexRangeEnd[1], 9);
    EXPECT_EQ(r.numFailJobId, 0);
    // A count of 0 allocates nothing and leaves the array null.
    EXPECT_EQ(r.failJobIdArray, nullptr);
    ASSERT_EQ(readNewRmtJobCtrlRecordFromLine(&cursor, &s), 0) << tvqEventErrMsg;
    EXPECT_STREQ(s.rmtCluster, "a\"b");
    EXPECT_EQ(*cursor, '\0');
    freeRmtJobCtrlRecord2(&r);
    freeRmtJobCtrlRecord2(&s);

    /* Labels of the format without a colon. */
    tvqEventErrMsg[0] = '\0';
    // No successes, then one failure with base id 77 and no ranges, so x stands where the failure
    // reason belongs. It is the 19th character counted from 1, and the first value of its group,
    // hence offset[19:1].
    cursor = " \"c\" \"i\" 0 1 77 0 x";
    struct rmtJobCtrlRecord2 bad = {};
    EXPECT_EQ(readNewRmtJobCtrlRecordFromLine(&cursor, &bad), TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg, " offset[19:1] failReason[0]");
    freeRmtJobCtrlRecord2(&bad);
}

TEST(RemoteJobControl, NewFormEntryHeadIsOneGroupInTheDetail) {
    /* baseID and the range count are scanned together: a count that is
     * missing is the group's second value, at the column of baseID. */
    const std::string succ =
        "outRecord->succJobIdArray[0].baseID outRecord->succJobIdArray[0].arrayIndex.indexRangeCnt";
    const std::string fail =
        "outRecord->failJobIdArray[0].baseID outRecord->failJobIdArray[0].arrayIndex.indexRangeCnt";
    struct Case {
        const char *text;
        // The offset is where the group starts, counted from 1, and the second number is the value
        // that failed. In the last row the range 1 5 x starts at character 19 and its third value
        // is bad, giving 19:3, although x itself stands further right.
        std::string detail;
    } cases[] = {
        {" \"c\" \"i\" 1 1001", " offset[12:2]: " + succ},
        {" \"c\" \"i\" 1 x 0", " offset[12:1]: " + succ},
        {" \"c\" \"i\" 0 1 77 x 0", " offset[14:2]: " + fail},
        {" \"c\" \"i\" 1 1001 1 1 5 x",
         " offset[19:3]: outRecord->succJobIdArray[0].arrayIndex.indexRangeStart[0] "
         "outRecord->succJobIdArray[0].arrayIndex.indexRangeEnd[0] "
         "outRecord->succJobIdArray[0].arrayIndex.indexRangeStep[0]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The message buffer is shared between calls, so it is emptied to let the full comparison
        // see only this call's text.
        tvqEventErrMsg[0] = '\0';
        const char *cursor = c.text;
        struct rmtJobCtrlRecord2 r = {};
        EXPECT_EQ(readNewRmtJobCtrlRecordFromLine(&cursor, &r), TVQE_EVENT_FORMAT);
        EXPECT_EQ(std::string(tvqEventErrMsg), c.detail);
        freeRmtJobCtrlRecord2(&r);
    }
}

TEST(ArrayRange, OneBlockThatCopiesAndReleasesOnItsOwn) {
    struct Case {
        const char *text;
        // consumed counts up to the last number and leaves the blank after it: " 1 3 7 2" is 8
        // characters, and the row with "next" behind it gives 8 too.
        int count, consumed;
    } cases[] = {
        {" 0", 0, 2},
        {" 1 3 7 2", 1, 8},
        {" 1 3 7 2 \"next\"", 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        struct arrayIndexRange r = {};
        // A value no successful read can give, so an output the reader never set would show.
        int consumed = -1;
        ASSERT_EQ(readArrayRange(c.text, &r, &consumed), 0);
        EXPECT_EQ(r.indexRangeCnt, c.count);
        EXPECT_EQ(consumed, c.consumed);
        freeArrayRange(&r);
    }

    // The count must be set before the allocation. With 2 ranges one block holds six numbers:
    // starts at 0 and 1, ends at 2 and 3, steps at 4 and 5. Only indexRangeStart owns memory; the
    // other two point into its block.
    struct arrayIndexRange src = {2, nullptr, nullptr, nullptr};
    ASSERT_EQ(mallocArrayRange(&src), 0);
    EXPECT_EQ(src.indexRangeEnd, src.indexRangeStart + 2);
    EXPECT_EQ(src.indexRangeStep, src.indexRangeStart + 4);
    EXPECT_EQ(src.indexRangeStep[1], 0);
    src.indexRangeEnd[1] = 42;
    struct arrayIndexRange copy;
    ASSERT_EQ(copyArrayRange(&copy, &src), 0);
    // Released before the copy is looked at: the 42 must come from the copy's own block and not
    // from shared memory.
    freeArrayRange(&src);
    EXPECT_EQ(src.indexRangeStart, nullptr);
    // The count outlives the memory, so the pointer and not the count tells whether there are
    // ranges to read.
    EXPECT_EQ(src.indexRangeCnt, 2);
    freeArrayRange(&src); /* a second release does nothing */
    EXPECT_EQ(copy.indexRangeEnd[1], 42);
    freeArrayRange(&copy);

    struct arrayIndexRange none = {0, nullptr, nullptr, nullptr}, noneCopy;
    EXPECT_EQ(mallocArrayRange(&none), 0);
    EXPECT_EQ(none.indexRangeStart, nullptr);
    ASSERT_EQ(copyArrayRange(&noneCopy, &none), 0);
    EXPECT_EQ(noneCopy.indexRangeCnt, 0);
    EXPECT_EQ(noneCopy.indexRangeStart, nullptr);
    EXPECT_EQ(copyArrayRange(nullptr, &none), -1);
}

TEST(RsvFinish, ReleaseClearsWhatItFreesAndKeepsTheNumbers) {
    struct rsvFinishLog m = {};
    m.rsvReqTime = 1700000000;
    m.uid = 42;
    m.duration = 60;
    m.numReses = 2;
    // The record owns what is set here, so the array and each text are separate heap blocks.
    // Literals or stack arrays could not be released by freeRsvFinishLog.
    m.alloc = static_cast<struct rsvFinishAlloc *>(calloc(2, sizeof *m.alloc));
    m.alloc[0].resName = strdup("h1");
    m.alloc[1].resName = strdup("h2");
    m.rsvId = strdup("r1");
    m.name = strdup("n");
    m.timeWindow = strdup("");
    m.creator = strdup("amy");
    m.rsvUnit = strdup("slot");
    m.users = strdup("amy zed");
    freeRsvFinishLog(&m);
    for (char *p : {m.rsvId, m.name, m.timeWindow, m.creator, m.rsvUnit, m.users})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(m.alloc, nullptr);
    EXPECT_EQ(m.rsvReqTime, 1700000000);
    EXPECT_EQ(m.uid, 42);
    EXPECT_EQ(m.duration, 60);
    // The count stays 2 although the array is gone. The second release below therefore meets a
    // nonzero count with a null array and must not walk it.
    EXPECT_EQ(m.numReses, 2);
    freeRsvFinishLog(&m); /* releases nothing a second time */
    freeRsvFinishLog(nullptr);
}

} // namespace
