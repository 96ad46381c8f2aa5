/* The record writer, the small records and the multi-cluster and job
 * group records: golden lines, read back through the record readers. */
#include "batch/tvq.log/tvq.evwrite.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* What a write puts into a fresh stream, with its result. */
struct Written {
    int rc;
    std::string text;
};

// Runs one write against an in-memory stream and returns its code together with the exact bytes.
// The text is kept for a failed write too, which lets the tests check how far a broken line got.
Written capture(const std::function<int(FILE *)> &write) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int rc = write(fp);
    // open_memstream settles buf and len only on a flush or close, so the stream must be closed
    // before either is read.
    fclose(fp);
    // Built from pointer and length, so a stray NUL byte in the output would show up in a
    // comparison instead of cutting the text short.
    Written w{rc, std::string(buf, len)};
    // The buffer belongs to the caller once the stream is closed, and the string above holds its
    // own copy.
    free(buf);
    return w;
}

Written put(struct logRec *rec) {
    return capture([&](FILE *fp) { return tvq_puteventrec(fp, rec); });
}

// Gives a record with a header and an all-zero body; a test then fills in the members it cares
// about. What these tests fill in points at static or local storage, so records made here are
// never passed to freeLogRec. Only records that were read or copied are released.
struct logRec record(int type, const char *ver = "10.108", int64_t time = 1700000000) {
    struct logRec r;
    // Text pointers that a test does not set stay null, and the writer refuses a null text. Tests
    // that expect a full line therefore point unused texts at the empty string.
    memset(&r, 0, sizeof r);
    r.type = type;
    snprintf(r.version, sizeof r.version, "%s", ver);
    r.eventTime = time;
    return r;
}

/* A record line read into a record the test owns; released on scope exit. */
struct Read {
    // Not initialised here: the reader has to fill it. The destructor releases it after a failed
    // read as well, so the reader must leave something freeLogRec can take whatever it returns.
    struct logRec rec;
    int rc;
    explicit Read(const std::string &line) {
        std::string l = line;
        // The writer ends a line with a newline, but the reader is given the line without it. One
        // newline at most is removed, so trailing blanks reach the reader unchanged.
        if (!l.empty() && l.back() == '\n') l.pop_back();
        rc = tvq_readeventrecord(l.c_str(), &rec);
    }
    ~Read() { freeLogRec(&rec); }
};

// Writable arrays, because the record members take plain char pointers. The quotes in this one are
// doubled on the line, so it is written as "/proj/""a""".
char groupA[] = "/proj/\"a\"";
// The newline must not split a record over two lines. It is written as a blank, so this text reads
// back as "team line" and not as it was.
char dept[] = "team\nline";
char empty[] = "";
char east[] = "east", west[] = "west";

// One record and the exact line it must produce. The fill function runs after record() has set the
// header and cleared the body, so it sets only what differs from zero.
struct GoldenCase {
    const char *what;
    std::function<void(struct logRec *)> fill;
    int type;
    const char *ver;
    std::string line;
};

TEST(EventWriter, RecordsWriteTheirGoldenLineAndReadBackTheSame) {
    // Static, so that the lambdas below can use the arrays without capturing them and the pointers
    // stay valid while the cases run.
    static int starts[] = {1, 10}, ends[] = {5, 20}, steps[] = {1, 2};
    const GoldenCase cases[] = {
        {"clean with two ranges",
         [](struct logRec *r) {
             // The three parallel arrays are written range by range, not array by array: the count
             // 2, then 1 5 1, then 10 20 2.
             r->eventLog.jobCleanLog = {7, 3, {2, starts, ends, steps}};
         },
         EVENT_JOB_CLEAN, "10.1", "\"JOB_CLEAN\" \"10.1\" 1700000000 7 3 2 1 5 1 10 20 2\n"},
        {"exception with a time past 32 bits",
         [](struct logRec *r) { r->eventLog.jobExceptionLog = {12, 4, 8, (time_t)4294967296LL + 9, -3, 2}; },
         EVENT_JOB_EXCEPTION, "10.108", "\"JOB_EXCEPTION\" \"10.108\" 1700000000 12 4 8 9 -3 2\n"},
        {"group control: quote doubled, line end made a blank",
         [](struct logRec *r) {
             // The order on the line differs from the order of assignment: user id, options,
             // operation, group path, and the user name last.
             struct jgrpCtrlLog *l = &r->eventLog.jgrpCtrlLog;
             l->userId = 1001;
             strcpy(l->userName, "al\"ice");
             l->groupSpec = groupA;
             l->options = 2;
             l->ctrlOp = 3;
         },
         EVENT_JGRP_CTRL, "10.108",
         "\"GRP_CTRL\" \"10.108\" 1700000000 1001 2 3 \"/proj/\"\"a\"\"\" \"al\"\"ice\"\n"},
        {"group status",
         [](struct logRec *r) {
             r->eventLog.jgrpStatusLog = {groupA, 1, 0};
         },
         EVENT_JGRP_STATUS, "10.108", "\"GRP_STATUS\" \"10.108\" 1700000000 \"/proj/\"\"a\"\"\" 1 0\n"},
        {"log switch keeps its trailing blank",
         [](struct logRec *r) { r->eventLog.logSwitchLog.lastJobId = 4242; }, EVENT_LOG_SWITCH, "10.108",
         "\"LOG_SWITCH\" \"10.108\" 1700000000 4242 \n"},
        {"attribute set keeps its trailing blank",
         [](struct logRec *r) {
             r->eventLog.jobAttrSetLog = {5, 1, 1001, 6881};
         },
         EVENT_JOB_ATTR_SET, "10.108", "\"JOB_ATTR_SET\" \"10.108\" 1700000000 5 1 1001 6881 \n"},
        {"migration time-out",
         [](struct logRec *r) {
             r->eventLog.jobMigTimeoutLog = {77, 4};
         },
         EVENT_MIG_TIMEOUT, "10.108", "\"MIG_TIMEOUT\" \"10.108\" 1700000000 77 4\n"},
        {"asynchronous status reply",
         [](struct logRec *r) {
             r->eventLog.spokeAsyncJobStatusReplyLog = {9, 0, 2, 31, -1};
         },
         EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY, "10.108",
         "\"SPOKE_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 1700000000 9 0 2 31 -1\n"},
        {"status acknowledgement",
         [](struct logRec *r) { r->eventLog.statusAckLog = {15, 4, 2, east, 15, west, 4294967311LL}; },
         EVENT_STATUS_ACK, "10.108",
         "\"JOB_STAT_ACK\" \"10.108\" 1700000000 15 4 2 \"east\" 15 \"west\" 4294967311\n"},
        {"accept acknowledgement",
         [](struct logRec *r) { r->eventLog.jobAcceptAckLog = {15, 0, 1, east, 15, west, 99}; },
         EVENT_JOB_ACCEPTACK, "10.108",
         "\"JOB_ACCEPTACK\" \"10.108\" 1700000000 15 0 1 \"east\" 15 \"west\" 99\n"},
        {"group add",
         [](struct logRec *r) {
             // The line puts submitTime and delOptions straight after the user id, then the group
             // path, description and user name. The different numbers make swapped fields show in
             // the golden text.
             struct jgrpNewLog *l = &r->eventLog.jgrpNewLog;
             l->userId = 1001;
             l->submitTime = 1699999999;
             strcpy(l->userName, "alice");
             l->depCond = empty;
             l->timeEvent = empty;
             l->groupSpec = groupA;
             l->descSpec = dept;
             l->delOptions = 4;
             l->delOptions2 = 1;
             l->fromOrvane = 0;
             l->sla = empty;
             l->maxJLimit = 10;
             l->extraInt1 = 1;
             l->extraInt2 = 9; /* not on a GRP_ADD line */
             // Like extraInt2, the owner has no place on a GRP_ADD line, so the golden text ends
             // with maxJLimit 10 and extraInt1 1.
             strcpy(l->new_owner_name, "bob");
         },
         EVENT_JGRP_ADD, "10.108",
         "\"GRP_ADD\" \"10.108\" 1700000000 1001 1699999999 4 \"/proj/\"\"a\"\"\" \"team line\" \"alice\" "
         "\"\" \"\" 0 1 "
         "\"\" 10 1\n"},
        {"group modification handing the group to a new owner",
         [](struct logRec *r) {
             struct jgrpNewLog *l = &r->eventLog.jgrpModLog;
             l->userId = 0;
             strcpy(l->userName, "root");
             l->depCond = empty;
             l->timeEvent = empty;
             l->groupSpec = groupA;
             l->descSpec = empty;
             // The value 4 carries the owner bit. Together with version 10.1 it makes the line go
             // on after extraInt1 with extraInt2 and the new owner, here 9 "bob".
             l->delOptions = 4;
             l->sla = empty;
             l->maxJLimit = 2147483647;
             l->extraInt1 = 1;
             l->extraInt2 = 9;
             strcpy(l->new_owner_name, "bob");
         },
         EVENT_JGRP_MOD, "10.1",
         "\"GRP_MOD\" \"10.1\" 1700000000 0 0 4 \"/proj/\"\"a\"\"\" \"\" \"root\" \"\" \"\" 0 0 \"\" "
         "2147483647 1 9 "
         "\"bob\"\n"},
        {"group modification of an older version leaves the owner out",
         [](struct logRec *r) {
             struct jgrpNewLog *l = &r->eventLog.jgrpModLog;
             strcpy(l->userName, "root");
             // These texts must not be null, or the write would stop at the first of them and
             // return -1.
             l->depCond = l->timeEvent = l->descSpec = l->sla = empty;
             l->groupSpec = groupA;
             l->delOptions = 4;
             // Set together with the owner bit and a name, yet version 9.13 ends the line after
             // maxJLimit and extraInt1, the closing 0 0. The version decides here, not the content
             // of the record.
             l->extraInt2 = 9;
             strcpy(l->new_owner_name, "bob");
         },
         EVENT_JGRP_MOD, "9.13",
         "\"GRP_MOD\" \"9.13\" 1700000000 0 0 4 \"/proj/\"\"a\"\"\" \"\" \"root\" \"\" \"\" 0 0 \"\" 0 0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec = record(c.type, c.ver);
        c.fill(&rec);
        // A value the writer would not set by itself, so the check for 0 below proves that a
        // successful write clears tvqerrno.
        tvqerrno = 99;
        Written w = put(&rec);
        ASSERT_EQ(w.rc, 0);
        EXPECT_EQ(tvqerrno, 0);
        EXPECT_EQ(w.text, c.line);
        Read back(w.text);
        ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
        EXPECT_EQ(back.rec.type, c.type);
        EXPECT_STREQ(back.rec.version, c.ver);
        EXPECT_EQ(back.rec.eventTime, 1700000000);
        /* Every field came back: the record writes the same line again. */
        EXPECT_EQ(put(&back.rec).text, c.line);

        /* A deep copy outlives the record it was made from; the records
         * that are no job events and own nothing are not copied, and a
         * time-out copies its header only. */
        struct logRec copy;
        // The copy is released at the end of the pass even when cpEventRecord refuses the type, so
        // it has to start as an empty record.
        memset(&copy, 0, sizeof copy);
        bool copied = c.type != EVENT_LOG_SWITCH && c.type != EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY;
        EXPECT_EQ(cpEventRecord(&copy, &back.rec), copied ? 0 : -1);
        // The source goes before the copy is used, so a pointer shared between the two would be
        // caught when the copy is written. The destructor of back releases the same record again
        // at the end of the pass, so freeLogRec has to leave a record that can be released twice.
        freeLogRec(&back.rec);
        if (copied && c.type != EVENT_MIG_TIMEOUT) {
            EXPECT_EQ(put(&copy).text, c.line);
        }
        if (c.type == EVENT_MIG_TIMEOUT) {
            // The source held job 77; the 0 comes from the memset above and shows that the body
            // was left alone.
            EXPECT_EQ(copy.eventLog.jobMigTimeoutLog.jobId, 0);
        }
        freeLogRec(&copy);
    }
}

TEST(EventWriter, ReadBackFieldsOfTheTrickyRecords) {
    static int starts[] = {1}, ends[] = {5}, steps[] = {1};
    struct logRec rec = record(EVENT_JOB_CLEAN, "10.1");
    rec.eventLog.jobCleanLog = {7, 0, {1, starts, ends, steps}};
    Read clean(put(&rec).text);
    ASSERT_EQ(clean.rc, 0);
    // A reference into the record owned by clean, valid only while clean is in scope.
    const struct arrayIndexRange &r = clean.rec.eventLog.jobCleanLog.indexRange;
    ASSERT_EQ(r.indexRangeCnt, 1);
    EXPECT_EQ(r.indexRangeStart[0], 1);
    EXPECT_EQ(r.indexRangeEnd[0], 5);
    EXPECT_EQ(r.indexRangeStep[0], 1);

    rec = record(EVENT_JOB_EXCEPTION);
    // The value needs bit 31, which is the sign bit when 32 bits are read back: 3000000000 -
    // 4294967296 = -1294967296.
    rec.eventLog.jobExceptionLog = {1, 2, 3, (time_t)3000000000LL, 5, 6};
    Read exc(put(&rec).text);
    ASSERT_EQ(exc.rc, 0);
    /* The line holds 32 bits, read back signed. */
    EXPECT_EQ(exc.rec.eventLog.jobExceptionLog.timeEvent, (time_t)-1294967296LL);

    rec = record(EVENT_JGRP_CTRL);
    strcpy(rec.eventLog.jgrpCtrlLog.userName, "al\"ice");
    // Shows the two kinds of change side by side: a doubled quote is undone by the reader, while a
    // newline turned into a blank is not restored.
    rec.eventLog.jgrpCtrlLog.groupSpec = dept;
    Read ctrl(put(&rec).text);
    ASSERT_EQ(ctrl.rc, 0);
    EXPECT_STREQ(ctrl.rec.eventLog.jgrpCtrlLog.userName, "al\"ice");
    EXPECT_STREQ(ctrl.rec.eventLog.jgrpCtrlLog.groupSpec, "team line");
}

TEST(EventWriter, TheHeaderKeepsTheLowTimeBitsAndCannotBeForged) {
    // The time is 2 to the power 32 plus 5, so only the 5 is left in the header once the upper
    // bits are dropped.
    struct logRec rec = record(EVENT_MIG_TIMEOUT, "10.108", 4294967296LL + 5);
    EXPECT_EQ(put(&rec).text, "\"MIG_TIMEOUT\" \"10.108\" 5 0 0\n");
    /* A version text that fills the whole array, with no NUL. */
    rec = record(EVENT_MIG_TIMEOUT);
    // The copy is as long as the array, so the writer must find the end by the size and not by a
    // NUL. The line keeps the text up to the A, with the quote doubled and the newline made a
    // blank, so a version can neither close its own quotes nor start another line.
    memcpy(rec.version, "10\"\n456789ABC", sizeof rec.version);
    Written w = put(&rec);
    EXPECT_EQ(w.text, "\"MIG_TIMEOUT\" \"10\"\" 456789A\" 1700000000 0 0\n");
}

TEST(EventWriter, TypesWithoutABodyWriterWriteNothing) {
    struct {
        // Two outcomes are told apart: a type the writer refuses gives -1 and an unknown event,
        // while a type it accepts but does not log gives 0 and no error. Neither may put a byte
        // into the file.
        int type, rc, err;
    } cases[] = {
        {EVENT_METRIC_LOG, -1, TVQE_UNKNOWN_EVENT},
        {0, -1, TVQE_UNKNOWN_EVENT},
        {31, -1, TVQE_UNKNOWN_EVENT},
        {33, -1, TVQE_UNKNOWN_EVENT},
        {54, -1, TVQE_UNKNOWN_EVENT},
        {56, -1, TVQE_UNKNOWN_EVENT},
        {66, -1, TVQE_UNKNOWN_EVENT},
        {67, -1, TVQE_UNKNOWN_EVENT},
        {89, -1, TVQE_UNKNOWN_EVENT},
        {-4, -1, TVQE_UNKNOWN_EVENT},
        {EVENT_JOB_RUN_RUSAGE, 0, 0},
        {57, 0, 0},
        {EVENT_JOB_FINISH2, 0, 0},
        {EVENT_JOB_STARTLIMIT, 0, 0},
        {EVENT_JOB_STATUS2, 0, 0},
        {EVENT_JOB_PENDING_REASONS, 0, 0},
    };
    for (auto c : cases) {
        struct logRec rec = record(c.type);
        // Both outcomes must set tvqerrno; a leftover 99 would show that one of them did not touch
        // it.
        tvqerrno = 99;
        Written w = put(&rec);
        EXPECT_EQ(w.rc, c.rc) << c.type;
        EXPECT_EQ(tvqerrno, c.err) << c.type;
        EXPECT_EQ(w.text, "") << c.type;
    }
    tvqerrno = 0;
    EXPECT_EQ(tvq_puteventrec(nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(EventWriter, EveryOtherKeywordHasABodyWriter) {
    /* A type the readers know and the writer refuses would lose its
     * records.  An empty member may fail on a missing text (54), but the
     * line always starts with the record's own header. */
    for (int type = 1; type <= EVENT_LAST_TYPE; type++) {
        // Numbers without a keyword give null here and are skipped, so a new type with a keyword
        // is picked up by this loop without a change to the test.
        const char *name = getEventTypeName(type);
        // These are the named types that the test above expects to write nothing. A type added to
        // that group has to be left out here as well.
        if (name == nullptr || type == EVENT_METRIC_LOG || type == EVENT_JOB_RUN_RUSAGE ||
            (type >= EVENT_JOB_FINISH2 && type <= EVENT_JOB_PENDING_REASONS))
            continue;
        SCOPED_TRACE(name);
        struct logRec rec = record(type);
        tvqerrno = 0;
        Written w = put(&rec);
        // The body is all zero, so a null text may stop the write. That is reported as a system
        // call failure; an unknown event would mean that the type has no writer and fails the
        // test.
        if (w.rc != 0) {
            EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
        }
        // With start position 0, rfind can match only at the beginning, so this is a prefix test.
        // It holds for partial lines too, because the header goes out before the body.
        EXPECT_EQ(w.text.rfind("\"" + std::string(name) + "\" \"10.108\" 1700000000", 0), 0u) << w.text;
    }
}

TEST(EventWriter, FailedWritesAreReportedAsSystemCallFailures) {
    // This Linux device can be opened for writing, but data sent to it fails as if the disk were
    // full.
    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    struct logRec rec = record(EVENT_LOG_SWITCH);
    tvqerrno = 0;
    // A line this short would fit in the stdio buffer, so the error can be seen here only if the
    // data is pushed out before the call returns.
    EXPECT_EQ(tvq_puteventrec(full, &rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    /* The fixed single write of the exception record fails the same way. */
    rec = record(EVENT_JOB_EXCEPTION);
    tvqerrno = 0;
    EXPECT_EQ(tvq_puteventrec(full, &rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    tvqerrno = 0;
    EXPECT_EQ(tvq_puteventrecRaw(full, nullptr, "\"LOG_SWITCH\" \"10.108\" 1 2 "), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    fclose(full);

    /* A null text cannot be written: the line stops where it failed, with
     * no newline. */
    struct {
        int type;
        std::function<void(struct logRec *)> fill;
        // What is left in the file, without the blank that would come before the missing text. For
        // the status acknowledgement the source cluster and the index 0 are written, and the line
        // stops at the null destination cluster.
        const char *partial;
    } nulls[] = {
        {EVENT_JGRP_STATUS, [](struct logRec *) {}, "\"GRP_STATUS\" \"10.108\" 1700000000"},
        {EVENT_JGRP_CTRL, [](struct logRec *) {}, "\"GRP_CTRL\" \"10.108\" 1700000000 0 0 0"},
        {EVENT_STATUS_ACK, [](struct logRec *r) { r->eventLog.statusAckLog.srcCluster = east; },
         "\"JOB_STAT_ACK\" \"10.108\" 1700000000 0 0 0 \"east\" 0"},
        {EVENT_JGRP_ADD, [](struct logRec *r) { r->eventLog.jgrpNewLog.groupSpec = groupA; },
         "\"GRP_ADD\" \"10.108\" 1700000000 0 0 0 \"/proj/\"\"a\"\"\""},
    };
    for (const auto &c : nulls) {
        struct logRec r = record(c.type);
        c.fill(&r);
        tvqerrno = 0;
        Written w = put(&r);
        EXPECT_EQ(w.rc, -1) << c.type;
        EXPECT_EQ(tvqerrno, TVQE_SYS_CALL) << c.type;
        EXPECT_EQ(w.text, c.partial) << c.type;
    }
}

TEST(EventWriter, ReadyLinesGetExactlyOneNewline) {
    struct {
        // A line that already ends in a newline gets no second one, and a blank before the end is
        // kept. An empty or null line writes nothing, not even a newline, and still counts as
        // success.
        const char *line, *out;
    } cases[] = {
        {"\"LOG_SWITCH\" \"10.108\" 1 2 \n", "\"LOG_SWITCH\" \"10.108\" 1 2 \n"},
        {"\"LOG_SWITCH\" \"10.108\" 1 2 ", "\"LOG_SWITCH\" \"10.108\" 1 2 \n"},
        {"", ""},
        {nullptr, ""},
    };
    for (auto c : cases) {
        // The second argument has no effect on the output: any pointer will do here, and the test
        // for failed writes passes null.
        Written w = capture([&](FILE *fp) { return tvq_puteventrecRaw(fp, (void *)"ignored", c.line); });
        EXPECT_EQ(w.rc, 0);
        EXPECT_EQ(w.text, c.out);
    }
}

struct BadBody {
    const char *what;
    std::string line;
    const char *detail; /* a piece of tvqEventErrMsg */
};

TEST(SmallRecordReader, MalformedBodiesFailWithTheirDetail) {
    // A field that is present but unusable fails like a missing one: an empty user name, or one of
    // 60 characters. The range count 2000000000 is refused as a count because the rest of the line
    // cannot hold that many ranges. The last case has version 10.1 and the owner bit 4, so the
    // owner is required and the line may not end at 7.
    const BadBody cases[] = {
        {"exception with five numbers", "\"JOB_EXCEPTION\" \"10.108\" 5 1 2 3 4 5",
         "offset[28:6]: 6 fields: jobId execptMask actMask timeEvent exceptInfo idx"},
        {"group control with an empty user", "\"GRP_CTRL\" \"10.108\" 5 1 2 3 \"/g\" \"\"", "userName"},
        {"group control with a user of 60 characters",
         "\"GRP_CTRL\" \"10.108\" 5 1 2 3 \"/g\" \"" + std::string(60, 'u') + "\"", "userName"},
        {"group control with two numbers", "\"GRP_CTRL\" \"10.108\" 5 1 2",
         "First 3 fields: userId options ctrlOp"},
        {"group status without numbers", "\"GRP_STATUS\" \"10.108\" 5 \"/g\"", "status oldStatus"},
        {"group status without a path", "\"GRP_STATUS\" \"10.108\" 5 ", "groupSpec"},
        {"migration time-out", "\"MIG_TIMEOUT\" \"10.108\" 5 1", "jodId idx"},
        {"log switch", "\"LOG_SWITCH\" \"10.108\" 5 x", "lastJobId"},
        {"attribute set", "\"JOB_ATTR_SET\" \"10.108\" 5 1 2 3", "jobId idx uid port"},
        {"asynchronous reply", "\"SPOKE_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 5 1 2",
         "First 5 fields: jobId idx reqType seqno replycode"},
        {"clean whose range count the line cannot hold", "\"JOB_CLEAN\" \"10.1\" 5 7 0 2000000000 1 5 1",
         "indexRangeCnt"},
        {"status acknowledgement without its status", "\"JOB_STAT_ACK\" \"10.108\" 5 15", "jobId statusNum"},
        {"accept acknowledgement without its cluster", "\"JOB_ACCEPTACK\" \"10.108\" 5 15 0 1", "srcCluster"},
        {"group add with an empty user",
         "\"GRP_ADD\" \"10.108\" 5 1 2 0 \"/g\" \"\" \"\" \"\" \"\" 0 0 \"\" 1 1", "userName"},
        {"group modification without its new owner",
         "\"GRP_MOD\" \"10.1\" 5 1 2 4 \"/g\" \"\" \"u\" \"\" \"\" 0 0 \"\" 1 1 7", "new_owner_name"},
    };
    for (const auto &c : cases) {
        Read r(c.line);
        EXPECT_EQ(r.rc, -1) << c.what;
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT) << c.what;
        // Searched as a piece, since the message may hold more than the field names.
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << c.what << ": " << tvqEventErrMsg;
    }
    /* Values without a name fail with the header's detail alone. */
    for (const char *line :
         {"\"GRP_ADD\" \"10.108\" 5 1 2 0 \"/g\" \"\" \"u\" \"\" \"\" 0 0 \"\" 1 x",
          "\"GRP_MOD\" \"10.1\" 5 1 2 4 \"/g\" \"\" \"u\" \"\" \"\" 0 0 \"\" 1 1 x \"bob\""}) {
        Read r(line);
        EXPECT_EQ(r.rc, -1) << line;
        // The detail is the keyword and the event time, 5 in both lines. The 8 characters compared
        // are the opening quote and the 7 letters of GRP_ADD.
        EXPECT_STREQ(tvqEventErrMsg, strncmp(line, "\"GRP_ADD", 8) == 0 ? "GRP_ADD 5" : "GRP_MOD 5");
    }
}

TEST(SmallRecordReader, OlderVersionsGetTheDefaultsOfLaterFields) {
    // The line does carry a range, 1 1 5 1, but at version 9.13 it is not read: the count stays 0
    // and the array null. The same layout at 10.1 is read in full.
    Read clean("\"JOB_CLEAN\" \"9.13\" 5 7 0 1 1 5 1");
    ASSERT_EQ(clean.rc, 0);
    EXPECT_EQ(clean.rec.eventLog.jobCleanLog.jobId, 7);
    EXPECT_EQ(clean.rec.eventLog.jobCleanLog.indexRange.indexRangeCnt, 0);
    EXPECT_EQ(clean.rec.eventLog.jobCleanLog.indexRange.indexRangeStart, nullptr);

    // At this version the body ends after the status, so the 9 is ignored and idx stays 0. The
    // cluster names become empty strings and not null, which keeps the record writable.
    Read ack("\"JOB_STAT_ACK\" \"3.0\" 5 15 4 9");
    ASSERT_EQ(ack.rc, 0) << tvqEventErrMsg;
    EXPECT_EQ(ack.rec.eventLog.statusAckLog.statusNum, 4);
    EXPECT_EQ(ack.rec.eventLog.statusAckLog.idx, 0);
    EXPECT_STREQ(ack.rec.eventLog.statusAckLog.srcCluster, "");
    EXPECT_STREQ(ack.rec.eventLog.statusAckLog.dstCluster, "");

    // The line ends with sla. The missing limit becomes the largest 32-bit int and extraInt1
    // becomes 1, so neither default is zero.
    Read add("\"GRP_ADD\" \"7.01\" 5 1 2 0 \"/g\" \"d\" \"u\" \"\" \"\" 1 2 \"gold\"");
    ASSERT_EQ(add.rc, 0) << tvqEventErrMsg;
    const struct jgrpNewLog &g = add.rec.eventLog.jgrpNewLog;
    EXPECT_EQ(g.fromOrvane, 1);
    EXPECT_EQ(g.delOptions2, 2);
    EXPECT_STREQ(g.sla, "gold");
    EXPECT_EQ(g.maxJLimit, 2147483647);
    EXPECT_EQ(g.extraInt1, 1);

    // Older still: the line ends after the two empty texts that follow the user, so fromOrvane and
    // sla are filled with defaults too.
    Read old("\"GRP_ADD\" \"3.1\" 5 1 2 0 \"/g\" \"d\" \"u\" \"\" \"\"");
    ASSERT_EQ(old.rc, 0) << tvqEventErrMsg;
    EXPECT_EQ(old.rec.eventLog.jgrpNewLog.fromOrvane, 0);
    EXPECT_STREQ(old.rec.eventLog.jgrpNewLog.sla, "");

    /* Without the owner bit a GRP_MOD of 10.1 ends after extraInt1. */
    Read mod("\"GRP_MOD\" \"10.1\" 5 1 2 0 \"/g\" \"\" \"u\" \"\" \"\" 0 0 \"\" 3 4");
    ASSERT_EQ(mod.rc, 0) << tvqEventErrMsg;
    EXPECT_EQ(mod.rec.eventLog.jgrpModLog.extraInt1, 4);
    EXPECT_EQ(mod.rec.eventLog.jgrpModLog.extraInt2, 0);
    EXPECT_STREQ(mod.rec.eventLog.jgrpModLog.new_owner_name, "");
}

TEST(SmallRecordReader, FanoutInformationRoundTrips) {
    uint16_t cpus[2] = {0, 3};
    // The five numbers go on the line in this order, followed by the two entries of cpus: 1 0 2 1
    // 2 0 3.
    struct taskAffSpec spec = {1, 0, 2, 1, 2, cpus};
    // Texts in this record are preceded by their length. The key counts 7 + 1 + 6 = 14 characters,
    // and the newline becomes one blank, so the length still fits the text that is written.
    char key[] = "JOB_GPU\nVENDOR", val[] = "2";
    struct keyVal kv = {key, val};
    char host[] = "hostA";
    struct fanoutHostSpec hs = {host, 1, &spec, 1, &kv};
    struct logRec rec = record(EVENT_JOB_FANOUT_INFO);
    rec.eventLog.jobFanoutInfoLog = {1234, 0, &hs, 1, 2, 3};
    Written w = put(&rec);
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(w.text,
              "\"JOB_FANOUT_INFO\" \"10.108\" 1700000000 1234 0 0 1 2 3 5 \"hostA\" 1 1 0 2 1 2 0 3 1 14 "
              "\"JOB_GPU VENDOR\" 1 \"2\" \n");
    Read back(w.text);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    const struct fanoutInfoEntry &e = back.rec.eventLog.jobFanoutInfoLog;
    EXPECT_EQ(e.jobId, 1234);
    EXPECT_EQ(e.entryInt3, 3);
    ASSERT_NE(e.hostSpec, nullptr);
    EXPECT_STREQ(e.hostSpec->host, "hostA");
    ASSERT_EQ(e.hostSpec->numTaskAffSpec, 1);
    EXPECT_EQ(e.hostSpec->taskAffSpecs[0].pus[1], 3);
    ASSERT_EQ(e.hostSpec->numKeyVal, 1);
    EXPECT_STREQ(e.hostSpec->keyVals[0].key, "JOB_GPU VENDOR");

    // The length 99 promises more text than the 5 characters of the host name. This record reports
    // the failure as a system call error, unlike the small records above, which report a format
    // error.
    Read bad("\"JOB_FANOUT_INFO\" \"10.108\" 1700000000 1234 0 0 1 2 3 99 \"hostA\"");
    EXPECT_EQ(bad.rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

TEST(ArrayRange, CountsAndRangesThatDoNotScan) {
    struct {
        const char *text;
        // consumed counts the characters used from the start of the text. In the first case the
        // count takes 2 and the two ranges 6 each, so 2 + 6 + 6 = 14 and the tail is left. A
        // negative count is used up but gives no ranges. A count too large for the text is an
        // error, with only the count itself consumed.
        int rc, count, consumed;
    } cases[] = {
        {" 2 1 5 1 7 9 2 tail", 0, 2, 14},
        {" 0 1 2 3", 0, 0, 2},
        {" -3", 0, 0, 3},
        {" x", 0, 0, 0},
        {" 1 4 x 0 0", 0, 1, 4}, /* the range that stops scanning keeps zeros */
        {" 3 1 1 1", TVQE_EVENT_FORMAT, 0, 2},
        {" 0\"next\"", 0, 0, 2}, /* a number ends at its last digit, whatever follows */
        {" 1 3 7 2,", 0, 1, 8},
    };
    for (auto c : cases) {
        struct arrayIndexRange r = {};
        // Not a possible result, so a reader that leaves it unset is noticed.
        int consumed = -1;
        EXPECT_EQ(readArrayRange(c.text, &r, &consumed), c.rc) << c.text;
        EXPECT_EQ(r.indexRangeCnt, c.count) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        freeArrayRange(&r);
    }
    struct arrayIndexRange r = {};
    // The consumed length is optional; null is accepted for it.
    ASSERT_EQ(readArrayRange(" 2 1 5 1 7 9 2", &r, nullptr), 0);
    EXPECT_EQ(r.indexRangeEnd[1], 9);
    EXPECT_EQ(r.indexRangeStep[1], 2);
    // With two ranges the ends start two ints after the starts. They point into the middle of the
    // block, so the arrays must not be freed one by one.
    EXPECT_EQ(r.indexRangeEnd, r.indexRangeStart + 2); /* one block */
    freeArrayRange(&r);
}

struct BadRecord {
    const char *text, *detail;
};

/* Each text fails to read as a record, naming the field in the detail. */
template <typename Rec, size_t N>
void expectBad(const BadRecord (&cases)[N], int (*reader)(const char **, Rec *), int (*release)(Rec *)) {
    for (const auto &c : cases) {
        // Cleared so that the message of an earlier case cannot satisfy the search below.
        tvqEventErrMsg[0] = '\0';
        const char *p = c.text;
        // Zeroed because the release below also runs on a record whose reading broke off half way.
        Rec r = {};
        // These readers return the error code itself, not the -1 of the whole-record calls.
        EXPECT_EQ(reader(&p, &r), TVQE_EVENT_FORMAT) << c.text;
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << c.text << ": " << tvqEventErrMsg;
        release(&r);
    }
}

TEST(RemoteJobControl, OldFormWritesAndReadsAtACursor) {
    int64_t succ[] = {4294967307LL, 12};
    int64_t fail[] = {13};
    int reasons[] = {-5};
    // Null arrays are fine as long as their counts are 0; only the two zeros are written.
    struct rmtJobCtrlRecord none = {east, empty, 0, nullptr, 0, nullptr, nullptr};
    struct rmtJobCtrlRecord some = {west, (char *)"c\"1", 2, succ, 1, fail, reasons};
    Written w = capture([&](FILE *fp) {
        // The second record is written only if the first returned 0, and it follows on the same
        // line. The result is 0 only when both succeeded.
        return writeRmtJobCtrlRecord2File(fp, &none) || writeRmtJobCtrlRecord2File(fp, &some);
    });
    ASSERT_EQ(w.rc, 0);
    // The fields start with a blank and no newline is added, since this is a piece of a longer
    // line. Job ids keep 64 bits, and a failed job is followed at once by its reason: 13 -5.
    EXPECT_EQ(w.text, " \"east\" \"\" 0 0 \"west\" \"c\"\"1\" 2 4294967307 12 1 13 -5");

    // Points into w.text, so w must outlive the reading. Each successful read moves the cursor to
    // where the next record starts.
    const char *cursor = w.text.c_str();
    struct rmtJobCtrlRecord a = {}, b = {};
    ASSERT_EQ(readRmtJobCtrlRecordFromLine(&cursor, &a), 0);
    EXPECT_STREQ(a.rmtCluster, "east");
    EXPECT_EQ(a.numSuccJobId, 0);
    EXPECT_EQ(a.numFailJobId, 0);
    ASSERT_EQ(readRmtJobCtrlRecordFromLine(&cursor, &b), 0) << tvqEventErrMsg;
    EXPECT_STREQ(b.rmtJobCtrlId, "c\"1");
    ASSERT_EQ(b.numSuccJobId, 2);
    EXPECT_EQ(b.succJobIdArray[0], 4294967307LL);
    ASSERT_EQ(b.numFailJobId, 1);
    EXPECT_EQ(b.failJobIdArray[0], 13);
    EXPECT_EQ(b.failReason[0], -5);
    // Both records together used up the whole text, so nothing was skipped or left over.
    EXPECT_EQ(*cursor, '\0');
    freeRmtJobCtrlRecord(&a);
    freeRmtJobCtrlRecord(&b);

    // The detail names the field that broke. 900 jobs with one number left fail on the count,
    // before the array is read, while the x after a good first id fails as element 1.
    const BadRecord bad[] = {
        {"", "rmtCluster"},
        {" \"c\"", "rmtJobCtrlId"},
        {" \"c\" \"i\" x", "numSuccJobId"},
        {" \"c\" \"i\" 900 1", "numSuccJobId"},
        {" \"c\" \"i\" 2 1 x", "succJobIdArray[1]"},
        {" \"c\" \"i\" 0 1 13 x", "failJobIdArray[0] failReason[0]"},
    };
    expectBad(bad, readRmtJobCtrlRecordFromLine, freeRmtJobCtrlRecord);
}

TEST(RemoteJobControl, NewFormCarriesArrayRanges) {
    int s1[] = {1, 10}, e1[] = {4, 20}, st1[] = {1, 5};
    struct jobArrayID failed = {77, {2, s1, e1, st1}};
    // An id with no ranges: it is written as 76 0 and comes back with the count 0.
    struct jobArrayID ok = {76, {0, nullptr, nullptr, nullptr}};
    int reasons[] = {3};
    struct rmtJobCtrlRecord2 rec = {east, (char *)"ctl", 1, &ok, 1, &failed, reasons};
    Written w = capture([&](FILE *fp) { return writeNewRmtJobCtrlRecord2File(fp, &rec); });
    ASSERT_EQ(w.rc, 0);
    // The failed job reads as 77, the range count 2, then 1 4 1 and 10 20 5, and only then its
    // reason 3. The reader has to get past the ranges to find the reason.
    EXPECT_EQ(w.text, " \"east\" \"ctl\" 1 76 0 1 77 2 1 4 1 10 20 5 3");

    const char *cursor = w.text.c_str();
    struct rmtJobCtrlRecord2 r = {};
    ASSERT_EQ(readNewRmtJobCtrlRecordFromLine(&cursor, &r), 0) << tvqEventErrMsg;
    ASSERT_EQ(r.numSuccJobId, 1);
    EXPECT_EQ(r.succJobIdArray[0].baseID, 76);
    EXPECT_EQ(r.succJobIdArray[0].arrayIndex.indexRangeCnt, 0);
    ASSERT_EQ(r.numFailJobId, 1);
    const struct jobArrayIndex &x = r.failJobIdArray[0].arrayIndex;
    ASSERT_EQ(x.indexRangeCnt, 2);
    EXPECT_EQ(x.indexRangeStart[1], 10);
    EXPECT_EQ(x.indexRangeEnd[1], 20);
    EXPECT_EQ(x.indexRangeStep[1], 5);
    EXPECT_EQ(r.failReason[0], 3);
    EXPECT_EQ(*cursor, '\0');
    freeRmtJobCtrlRecord2(&r);

    // An id and its range count are scanned together, so a bad count names both fields. Fifty
    // ranges with text for only one fail on the whole array element.
    const BadRecord bad[] = {
        {" \"c\" \"i\" 1 76 x",
         "outRecord->succJobIdArray[0].baseID outRecord->succJobIdArray[0].arrayIndex.indexRangeCnt"},
        {" \"c\" \"i\" 1 76 1 1 2 x", "outRecord->succJobIdArray[0].arrayIndex.indexRangeStart[0]"},
        {" \"c\" \"i\" 0 1 77 0 x", "failReason[0]"},
        {" \"c\" \"i\" 0 1 77 50 1 1 1", "outRecord->failJobIdArray[0]"},
    };
    expectBad(bad, readNewRmtJobCtrlRecordFromLine, freeRmtJobCtrlRecord2);

    /* A count with no array behind it cannot be written. */
    struct rmtJobCtrlRecord2 hollow = {east, empty, 2, nullptr, 0, nullptr, nullptr};
    // The writer returns the error code itself here, not -1.
    EXPECT_EQ(capture([&](FILE *fp) { return writeNewRmtJobCtrlRecord2File(fp, &hollow); }).rc,
              TVQE_SYS_CALL);
}

} // namespace
