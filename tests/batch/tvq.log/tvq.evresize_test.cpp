/* The job resize records: golden lines read back, the version gates, the
 * refused zero counts with their log lines, and the detail texts. */
#include "batch/tvq.log/tvq.evresize.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evfixture.h"
#include "tests/standins/testutil.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

char a[] = "a", b[] = "b", c[] = "c", alice[] = "alice", cmd[] = "notify.sh";
char *ab[] = {a, b}, *cOnly[] = {c};
// Written exactly as convertAffinityAlloc2Str prints it, because the text is compared character by
// character, both inside the golden line and after reading back.
const char *const kAffinity = "{c;1;[16.70;hostA(0;/0/0/0:c:o:0;)(0;/0/1/0:c:o:0;)]}";

TEST(JobResizeRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    evtest::expectGolden(
        {
            {"notification start", EVENT_JOB_RESIZE_NOTIFY_START,
             [](union eventLog *m) { m->jobResizeNotifyStartLog = {12, 3, 7, 2, ab, 1, 9, 1, cOnly}; },
             "\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1700000000 12 3 7 2 \"a\" \"b\" 1 9 1 \"c\"\n",
             [](const union eventLog &m) {
                 // The slot list does not follow the host list directly: flags 1 and nextStatusNo
                 // 9 stand between them, so the tail reads 2 "a" "b" 1 9 1 "c".
                 const struct jobResizeNotifyStartLog &l = m.jobResizeNotifyStartLog;
                 ASSERT_EQ(l.numResizeHosts, 2);
                 EXPECT_STREQ(l.resizeHosts[1], "b");
                 EXPECT_EQ(l.flags, 1);
                 EXPECT_EQ(l.nextStatusNo, 9);
                 ASSERT_EQ(l.numResizeHosts4Slots, 1);
                 EXPECT_STREQ(l.resizeHosts4Slots[0], "c");
             }},
            {"notification accepted", EVENT_JOB_RESIZE_NOTIFY_ACCEPT,
             [](union eventLog *m) { m->jobResizeNotifyAcceptLog = {12, 3, 7, 4001, 4000, 1, 9}; },
             "\"JOB_RESIZE_NOTIFY_ACCEPT\" \"10.108\" 1700000000 12 3 7 4001 4000 1 9\n",
             [](const union eventLog &m) {
                 // Process id 4001 and group id 4000 differ so that a swap of the two neighbouring
                 // fields would show.
                 EXPECT_EQ(m.jobResizeNotifyAcceptLog.resizeNotifyCmdPGid, 4000);
                 EXPECT_EQ(m.jobResizeNotifyAcceptLog.nextStatusNo, 9);
             }},
            {"notification done", EVENT_JOB_RESIZE_NOTIFY_DONE,
             [](union eventLog *m) {
                 m->jobResizeNotifyDoneLog = {12, 3, 7, 0, 9};
             },
             "\"JOB_RESIZE_NOTIFY_DONE\" \"10.108\" 1700000000 12 3 7 0 9\n",
             [](const union eventLog &m) { EXPECT_EQ(m.jobResizeNotifyDoneLog.notifyId, 7); }},
            {"request", EVENT_JOB_RESIZE_REQUEST,
             [](union eventLog *m) { m->jobResizeRequestLog = {12, 3, 16, 1001, alice, cmd, 4, 8, -1}; },
             "\"JOB_RESIZE_REQUEST\" \"10.108\" 1700000000 12 3 16 1001 \"alice\" \"notify.sh\" 4 8 -1\n",
             [](const union eventLog &m) {
                 EXPECT_STREQ(m.jobResizeRequestLog.resizeNotifyCmd, "notify.sh");
                 // Request values may be negative: -1 is written and read as it is, not treated as
                 // a missing field.
                 EXPECT_EQ(m.jobResizeRequestLog.reqValue3, -1);
             }},
            {"release with an affinity and no slot list", EVENT_JOB_RESIZE_RELEASE,
             [](union eventLog *m) {
                 m->jobResizeReleaseLog = {12, 3, 5, 0, 1001, alice, cmd, 1, cOnly, nullptr, 9, 0, nullptr};
                 // The parsed affinity is on the heap, unlike the other fields, which point to
                 // file-level arrays. That is why this row alone has a clean-up function at its
                 // end.
                 m->jobResizeReleaseLog.affinity = parseAffinityAllocField(kAffinity);
             },
             std::string(
                 "\"JOB_RESIZE_RELEASE\" \"10.108\" 1700000000 12 3 5 0 1001 \"alice\" \"notify.sh\" 1 "
                 "\"c\" \"") +
                 kAffinity + "\" 9 0\n",
             [](const union eventLog &m) {
                 const struct jobResizeReleaseLog &l = m.jobResizeReleaseLog;
                 EXPECT_EQ(l.reqId, 5);
                 ASSERT_NE(l.affinity, nullptr);
                 char *text = convertAffinityAlloc2Str(l.affinity);
                 EXPECT_STREQ(text, kAffinity);
                 // The conversion returns a fresh string that the caller has to free.
                 free(text);
                 // A release may have no slot list, and the count of 0 leaves the pointer null.
                 // The notification start refuses the same zero.
                 EXPECT_EQ(l.numResizeHosts4Slots, 0);
                 EXPECT_EQ(l.resizeHosts4Slots, nullptr);
             },
             [](union eventLog *m) {
                 // Contents first, then the struct itself: the first call needs the struct to find
                 // what it has to release.
                 freeupAffinityJobData(m->jobResizeReleaseLog.affinity);
                 free(m->jobResizeReleaseLog.affinity);
             }},
            {"cancel", EVENT_JOB_RESIZE_CANCEL,
             [](union eventLog *m) {
                 m->jobResizeCancelLog = {12, 3, 1001, alice, 9};
             },
             "\"JOB_RESIZE_CANCEL\" \"10.108\" 1700000000 12 3 1001 \"alice\" 9\n",
             [](const union eventLog &m) { EXPECT_STREQ(m.jobResizeCancelLog.userName, "alice"); }},
            {"resize with a trigger", EVENT_JOB_RESIZE,
             [](union eventLog *m) {
                 // Static because the record only keeps the pointer, and the writer follows it
                 // after this filler has returned.
                 static int trigger[] = {1, 2, 3};
                 struct jobResizeLog &l = m->jobResizeLog;
                 l.jobId = 12, l.idx = 3, l.startTime = 1699999000, l.userId = 1001, l.resizeType = 1;
                 strcpy(l.userName, "alice");
                 l.lastResizeStartTime = 10, l.lastResizeFinishTime = 20;
                 l.numExecHosts = 2, l.execHosts = ab, l.numResizeHosts = 1, l.resizeHosts = cOnly;
                 l.numAllocSlots = 2, l.allocSlots = ab, l.numResizeSlots = 0, l.hasTrigger = 1,
                 l.trigger = trigger;
             },
             "\"JOB_RESIZE\" \"10.108\" 1700000000 12 3 1699999000 1001 \"alice\" 1 10 20 2 \"a\" \"b\" 1 "
             "\"c\" "
             "\"\""
             " 2 \"a\" \"b\" 0 1 1 2 3\n",
             [](const union eventLog &m) {
                 const struct jobResizeLog &l = m.jobResizeLog;
                 EXPECT_EQ(l.startTime, 1699999000);
                 EXPECT_EQ(l.lastResizeFinishTime, 20);
                 // The filler leaves the affinity null, which goes out as an empty quoted text and
                 // comes back as null.
                 EXPECT_EQ(l.affinity, nullptr);
                 ASSERT_EQ(l.numAllocSlots, 2);
                 EXPECT_STREQ(l.allocSlots[1], "b");
                 EXPECT_EQ(l.numResizeSlots, 0);
                 ASSERT_NE(l.trigger, nullptr);
                 // The tail 0 1 1 2 3 is the resize slot count 0, the trigger flag 1 and the three
                 // trigger values. The values have no count of their own, so the flag alone
                 // decides whether three more numbers are read.
                 EXPECT_EQ(l.trigger[2], 3);
             }},
        },
        evtest::Copied::Deep);
}

TEST(JobResizeRecords, OlderVersionsLeaveTheirDefaults) {
    struct {
        const char *line;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"JOB_RESIZE_NOTIFY_ACCEPT\" \"9.1\" 1 12 3 7 4001 4000 1",
         [](const union eventLog &m) { EXPECT_EQ(m.jobResizeNotifyAcceptLog.nextStatusNo, -1); }},
        {"\"JOB_RESIZE_NOTIFY_START\" \"9.1\" 1 12 3 7 1 \"a\" 5",
         [](const union eventLog &m) {
             // A 9.1 line has flags but neither nextStatusNo nor the slot list, so 5 is the flags.
             // At 9.0 the line ends with the hosts and flags falls back to 0, while an absent
             // nextStatusNo is -1.
             EXPECT_EQ(m.jobResizeNotifyStartLog.flags, 5);
             EXPECT_EQ(m.jobResizeNotifyStartLog.nextStatusNo, -1);
         }},
        {"\"JOB_RESIZE_NOTIFY_START\" \"9.0\" 1 12 3 7 1 \"a\"",
         [](const union eventLog &m) {
             EXPECT_EQ(m.jobResizeNotifyStartLog.flags, 0);
             EXPECT_EQ(m.jobResizeNotifyStartLog.numResizeHosts4Slots, 0);
         }},
        {"\"JOB_RESIZE_CANCEL\" \"9.1\" 1 12 3 1001 \"alice\"",
         [](const union eventLog &m) { EXPECT_EQ(m.jobResizeCancelLog.nextStatusNo, -1); }},
        {"\"JOB_RESIZE\" \"9.1\" 1 12 3 5 1001 \"alice\" 1 0 0 1 \"a\" 1 \"b\"",
         [](const union eventLog &m) {
             // A 9.1 resize line ends with the resize hosts. Affinity, slots and trigger keep
             // their empty values, and the missing slot count is not refused the way a written 0
             // is.
             EXPECT_EQ(m.jobResizeLog.affinity, nullptr);
             EXPECT_EQ(m.jobResizeLog.numAllocSlots, 0);
             EXPECT_EQ(m.jobResizeLog.hasTrigger, 0);
         }},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 3 5 1001 \"alice\" 1 0 0 2 \"a\" \"2*b\" 1 \"c\" \"\" 1 \"a\" 0 0",
         [](const union eventLog &m) {
             // The count on the line is of written entries, the one in the record of hosts. The
             // two entries "a" and "2*b" become a, b, b, so code must not expect the numbers to be
             // equal.
             ASSERT_EQ(m.jobResizeLog.numExecHosts, 3) << "runs expand";
             EXPECT_STREQ(m.jobResizeLog.execHosts[2], "b");
         }},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.line);
        Read r(cs.line);
        ASSERT_EQ(r.rc, 0) << tvqerrno << " " << tvqEventErrMsg;
        cs.check(r.rec.eventLog);
    }
}

TEST(JobResizeRecords, ZeroHostCountsAreRefusedAndLogged) {
    struct {
        // Each line stops right at the zero count it is refused for. A reader that went on past
        // the zero would run into the missing fields and report those instead.
        const char *line;
        const char *logged;
    } cases[] = {
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1 12 3 7 0",
         "readJobResizeNotifyStart: The numResizeHosts for JOB_RESIZE_NOTIFY_START is zero for job <12>"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1 12 3 7 1 \"a\" 0 9 0",
         "readJobResizeNotifyStart: The numResizeHosts4Slots for JOB_RESIZE_NOTIFY_START is zero for job "
         "<12>"},
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 1 12 3 5 0 1001 \"a\" \"c\" 0",
         "readJobResizeRelease: The numResizeHosts for JOB_RESIZE_RELEASE is zero for job <12>"},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 0 5 1001 \"alice\" 1 0 0 0",
         "readJobResize: The number of execution hosts is zero for job <12>"},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 3 5 1001 \"alice\" 1 0 0 1 \"a\" 0",
         "readJobResize: The numResizeHosts for JOB_RESIZE is zero for job <12>"},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 0 5 1001 \"alice\" 1 0 0 1 \"a\" 1 \"b\" \"\" 0",
         "readJobResize: The number of slot execution hosts is zero for job <12>"},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.line);
        // Has to exist before the read, since the message is logged while the line is being read.
        // Being local to the loop, it starts anew for each case.
        tqtest::LogCapture log;
        Read r(cs.line);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_TRUE(log.has(cs.logged)) << log.text();
        // A zero count is well-formed text with a refused value, so the error names no place in
        // the line, and the log message is the only explanation.
        EXPECT_EQ(strstr(tvqEventErrMsg, "offset"), nullptr) << "no detail: " << tvqEventErrMsg;
    }
    /* A release whose slot list is empty is no error. */
    Read ok("\"JOB_RESIZE_RELEASE\" \"10.108\" 1 12 3 5 0 1001 \"a\" \"c\" 1 \"h\" \"\" 9 0");
    EXPECT_EQ(ok.rc, 0) << tvqEventErrMsg;
}

TEST(JobResizeRecords, BadFieldsNameThemselves) {
    // The two lengths sit on either side of the limit: 59 characters and the closing null make 60
    // bytes and pass, one more is refused by name and not cut short.
    std::string name59(59, 'u'), name60(60, 'u');
    struct {
        std::string line;
        int rc;
        // Part of the expected message, or null where only the result is compared, as for the
        // accepted name and the broken affinity text.
        const char *detail;
    } cases[] = {
        {"\"JOB_RESIZE\" \"10.108\" 1 12 3 5 1001 \"" + name60 + "\" 1 0 0 1 \"a\" 1 \"b\" \"\" 1 \"a\" 0 0",
         -1, "userName"},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 3 5 1001 \"" + name59 + "\" 1 0 0 1 \"a\" 1 \"b\" \"\" 1 \"a\" 0 0",
         0, nullptr},
        {"\"JOB_RESIZE\" \"10.108\" 1 12 3 5 1001 \"u\" 1 0 0 1 \"a\" 1 \"b\" \"\" 1 \"a\" 0 1 4 5", -1,
         ":3] trigger"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1 12 3", -1, ":3]: jodId idx notifyId numResizeHosts"},
        {"\"JOB_RESIZE_NOTIFY_DONE\" \"10.108\" 1 12 3 7 0 x", -1, "] nextStatusNo"},
        {"\"JOB_RESIZE_REQUEST\" \"10.108\" 1 12 3 16 1001 \"a\" \"c\" 4", -1, ":2] nextStatusNo"},
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 1 12 3 5 0 1001 \"a\" \"c\" 1 \"h\" \"{broken\" 9 0", -1,
         nullptr},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1 12 3 7 2 \"a\"", -1, "resizeHosts[1]"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 1 12 3 7 -1", -1, ":1]: numResizeHosts"},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.line);
        Read r(cs.line);
        // EXPECT lets the remaining cases run after a failure. The error code is looked at only
        // for refused lines, as a successful read says nothing about it.
        EXPECT_EQ(r.rc, cs.rc) << tvqEventErrMsg;
        if (cs.rc != 0) {
            EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        }
        if (cs.detail != nullptr) {
            // List entries are named by an index from 0: a count of 2 with only "a" present gives
            // resizeHosts[1]. A count of -1 is reported with a detail like this, unlike the zero
            // counts above.
            EXPECT_NE(strstr(tvqEventErrMsg, cs.detail), nullptr) << tvqEventErrMsg;
        }
    }
}

TEST(JobResizeRecords, WritersRefuseWhatTheLineCannotCarry) {
    struct logRec rec = record(EVENT_JOB_RESIZE);
    struct jobResizeLog &l = rec.eventLog.jobResizeLog;
    // The trigger pointer stays null while the flag is set, so the writer would have no values to
    // put behind the flag. All other lists are filled or empty in a way it accepts, which leaves
    // the trigger as the only cause.
    l.numExecHosts = 1, l.execHosts = cOnly, l.numResizeHosts = 1, l.resizeHosts = cOnly, l.hasTrigger = 1;
    int rc;
    put(&rec, &rc);
    EXPECT_EQ(rc, -1) << "a trigger flag without its values";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);

    /* A zero slot count goes out, and its own reader refuses it. */
    l.hasTrigger = 0;
    strcpy(l.userName, "u");
    // The slot count was never set and is still 0. The writer lets it pass, but the reader refuses
    // it as zero slot execution hosts, so a successful write does not prove that the line can be
    // read.
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0);
    Read back(line);
    EXPECT_EQ(back.rc, -1);

    // In this record the user name is a pointer, not an array as in the resize record, so leaving
    // it unset means null and not an empty text. The writer refuses that.
    struct logRec req = record(EVENT_JOB_RESIZE_REQUEST);
    put(&req, &rc);
    EXPECT_EQ(rc, -1) << "no user name";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

} // namespace
