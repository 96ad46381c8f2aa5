/* The copy rule over every record type: which types are copied at all,
 * which keep only their header, and that a record of any type with an
 * empty member copies and releases cleanly. */
#include <string.h>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace {

using evtest::copied;

// The source of a type comes from evtest::record and goes through cpEventRecord into a zeroed
// destination. copied() then decides which of two results must hold: -1 with the destination
// untouched, or 0 with type, version and time carried over. The loop ends at EVENT_LAST_TYPE, so
// raising that constant brings a new type under the rule without an edit here.
TEST(EventCopy, EveryTypeFollowsTheCopyRule) {
    for (int type = 1; type <= EVENT_LAST_TYPE; type++) {
        SCOPED_TRACE(type);
        struct logRec src = evtest::record(type);
        struct logRec dst;
        // The refusal branch reads dst.type, and a 0 there proves that nothing was written only
        // because the record started out as zeros.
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
        // Copy and source are released one after the other, so a text that both still pointed to
        // would be released twice here.
        freeLogRec(&dst);
        freeLogRec(&src);
    }
    // Null pointers are answered with -1, the same value as a type that is not copied.
    EXPECT_EQ(-1, cpEventRecord(nullptr, nullptr));
}

/* Lists whose reader leaves a missing name for an empty one: their copy
 * holds "" in that place, and the per-type copies give what the record
 * copy gives. */
TEST(EventCopy, MissingNamesOfSlotAndStorageListsBecomeEmptyTexts) {
    char a[] = "a";
    // Index 1 is the missing name. The array lives on the stack and is shared by the three sources
    // below, so none of them may be passed to freeLogRec.
    char *withGap[] = {a, nullptr};

    struct logRec start = evtest::record(EVENT_JOB_START);
    // The count of 2 includes the null entry, so the copy has to deal with index 1 and cannot stop
    // at the gap.
    start.eventLog.jobStartLog.numStorageInfo = 2;
    start.eventLog.jobStartLog.storageInfo = withGap;
    start.eventLog.jobStartLog.numAllocSlots = 2;
    start.eventLog.jobStartLog.allocSlots = withGap;
    struct logRec finish = evtest::record(EVENT_JOB_FINISH);
    finish.eventLog.jobFinishLog.numStorageInfo = 2;
    finish.eventLog.jobFinishLog.storageInfo = withGap;
    finish.eventLog.jobFinishLog.numAllocSlots = 2;
    finish.eventLog.jobFinishLog.allocSlots = withGap;
    struct logRec exec = evtest::record(EVENT_JOB_EXECUTE);
    exec.eventLog.jobExecuteLog.numStorageInfo = 2;
    exec.eventLog.jobExecuteLog.storageInfo = withGap;

    // A case pairs a source with functions that fetch its lists from a record, because each type
    // keeps them in a different union member. The functions capture nothing and so fit a plain
    // function pointer.
    struct {
        struct logRec *src;
        char **(*lists[2])(struct logRec &);
    } cases[] = {
        {&start,
         {[](struct logRec &r) { return r.eventLog.jobStartLog.storageInfo; },
          [](struct logRec &r) { return r.eventLog.jobStartLog.allocSlots; }}},
        {&finish,
         {[](struct logRec &r) { return r.eventLog.jobFinishLog.storageInfo; },
          [](struct logRec &r) { return r.eventLog.jobFinishLog.allocSlots; }}},
        {&exec, {[](struct logRec &r) { return r.eventLog.jobExecuteLog.storageInfo; }, nullptr}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.src->type);
        struct logRec dst;
        memset(&dst, 0, sizeof dst);
        ASSERT_EQ(cpEventRecord(&dst, c.src), 0);
        for (auto list : c.lists) {
            // The execute record fills one list, so its second place in the table is null.
            if (list == nullptr) continue;
            char **names = list(dst);
            ASSERT_NE(names, nullptr);
            EXPECT_STREQ(names[0], "a");
            EXPECT_STREQ(names[1], "");
        }
        // The copy owns its lists and is released here; the source keeps pointing at the stack
        // arrays for the checks that follow the loop.
        freeLogRec(&dst);
    }

    // The per-type copy works on the bare member, without a record around it, and is paired with
    // free_jobStartLog instead of freeLogRec.
    struct jobStartLog s;
    memset(&s, 0, sizeof s);
    EXPECT_EQ(cpJobStartEvent(&s, &start.eventLog.jobStartLog), 0);
    ASSERT_EQ(s.numStorageInfo, 2);
    EXPECT_STREQ(s.storageInfo[1], "");
    free_jobStartLog(&s);
    // A null destination is refused even when the source is good; the three calls after it pass
    // null for both.
    EXPECT_EQ(cpJobStartEvent(nullptr, &start.eventLog.jobStartLog), -1);
    EXPECT_EQ(cpJobFinishEvent(nullptr, nullptr), -1);
    EXPECT_EQ(cpJobStatusEvent(nullptr, nullptr), -1);
    EXPECT_EQ(cpJobModEvent(nullptr, nullptr), -1);
}

// The source sets two texts and is otherwise zero, which shows three outcomes side by side: a set
// text is duplicated, an unset resReq stays null, and protocols, allocHostfilePath and dataGrp
// turn from null into "".
TEST(EventCopy, JobNewCopyOwnsItsTextsAndFillsTheThreeAlwaysWrittenOnes) {
    char cwd[] = "/w", host[] = "h1";
    char *hosts[] = {host};
    struct jobNewLog src;
    memset(&src, 0, sizeof src);
    src.jobId = 12;
    src.cwd = cwd;
    src.numAskedHosts = 1;
    src.askedHosts = hosts;
    struct jobNewLog dst;
    memset(&dst, 0, sizeof dst);
    ASSERT_EQ(cpJobNewEvent(&dst, &src), 0);
    EXPECT_EQ(dst.jobId, 12);
    // This compares addresses, not texts: equal pointers would mean that the copy still leans on
    // the caller's array.
    ASSERT_NE(dst.cwd, cwd);
    EXPECT_STREQ(dst.cwd, "/w");
    ASSERT_EQ(dst.numAskedHosts, 1);
    EXPECT_NE(dst.askedHosts, hosts);
    EXPECT_STREQ(dst.askedHosts[0], "h1");
    EXPECT_EQ(dst.resReq, nullptr);
    EXPECT_STREQ(dst.protocols, "");
    EXPECT_STREQ(dst.allocHostfilePath, "");
    EXPECT_STREQ(dst.dataGrp, "");
    free_jobNewLog(&dst);
    // The release also resets the pointer, so a released member does not keep a stale address in
    // cwd.
    EXPECT_EQ(dst.cwd, nullptr);
    EXPECT_EQ(cpJobNewEvent(&dst, nullptr), -1);
}

// The member is filled with a byte pattern before the copy, and the member of the copy is then
// compared with zeros as a whole. Moving a type to a full copy means taking it out of this list.
TEST(EventCopy, HeaderOnlyTypesKeepNothingOfTheirMember) {
    /* Types whose copy is the header alone, whatever their member holds. */
    const int types[] = {EVENT_TASK_FINISH,       EVENT_JOB_FINISH2,         EVENT_JOB_STARTLIMIT,
                         EVENT_JOB_STATUS2,       EVENT_JOB_PENDING_REASONS, EVENT_JOB_PROVISION_START,
                         EVENT_JOB_PROVISION_END, EVENT_JOB_FANOUT_INFO,     EVENT_JOB_PROV_HOST,
                         EVENT_MIG_TIMEOUT};
    for (int type : types) {
        SCOPED_TRACE(type);
        struct logRec src = evtest::record(type);
        // Pointers inside the member now hold 0x5a bytes, so following one would leave valid
        // memory, and a byte carried over would differ from zero. For the same reason this source
        // must not be given to freeLogRec.
        memset(&src.eventLog, 0x5a, sizeof src.eventLog); /* a member that must not be looked at */
        struct logRec dst;
        memset(&dst, 0, sizeof dst);
        ASSERT_EQ(0, cpEventRecord(&dst, &src));
        EXPECT_EQ(type, dst.type);
        EXPECT_STREQ(src.version, dst.version);
        EXPECT_EQ(src.eventTime, dst.eventTime);
        // The comparison covers the whole union, so bytes written through a member of another type
        // are caught too.
        union eventLog zero;
        memset(&zero, 0, sizeof zero);
        EXPECT_EQ(0, memcmp(&zero, &dst.eventLog, sizeof zero));
    }
}

// Unlike the fixed list above, this range is open at its end: a type added past the present last
// one is checked as soon as EVENT_LAST_TYPE grows, and copying its body makes the test fail unless
// copied() leaves the type out.
TEST(EventCopy, TypesAboveTheLastJobBodyKeepOnlyTheirHeader) {
    for (int type = 84; type <= EVENT_LAST_TYPE; type++) {
        // Refused types are skipped because the first test already checks their -1.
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
