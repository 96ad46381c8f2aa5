/* Record line headers, the read entry points and the type dispatch. */
#include "batch/tvq.log/tvq.evrec.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "base/lib/lib.region.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

// The remote job number is 2^32 + 11, so a reader that kept only 32 bits would return 11 instead
// of 4294967307. After the time come jobId, remoteJid, cluster, idx, jobRmtAttr, dstCluster and
// dstJobId, in that order.
const std::string kAccept = "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 4294967307 \"east\" 3 1 \"west\" 99";
// The line stops after its time, which is a whole record for this type. Its time is 50 seconds
// later than that of kAccept, so a result can be traced to one of the two lines by its time alone.
const std::string kRusage = "\"JOB_RUN_RUSAGE\" \"10.108\" 1700000050";

/* A file of text, open for reading, closed when the test is done. */
struct LogFile {
    // The destructor body runs before the members are destroyed, so the stream is closed while dir
    // still exists. A failed fopen leaves fp null, which the destructor skips.
    TempDir dir;
    std::string path;
    FILE *fp = nullptr;
    explicit LogFile(const std::string &text) {
        path = dir.write("tvq.events", text);
        fp = fopen(path.c_str(), "r");
    }
    ~LogFile() {
        if (fp) fclose(fp);
    }
};

struct HeaderCase {
    const char *what;
    std::string line;
    // rc is 0 for a record and -1 for a refused line. err is compared with tvqerrno only when the
    // read fails; rows that succeed carry 0 there as a filler.
    int rc, err;
    int type;           /* when rc is 0 */
    long long time;     /* when rc is 0 */
    const char *detail; /* prefix of tvqEventErrMsg, or null */
};

// The rows pin the length limits from both sides: a keyword may have 59 characters and a version
// text 11. Fifty-nine T's pass the length rule and fail the name lookup with TVQE_UNKNOWN_EVENT,
// while sixty fail as TVQE_EVENT_FORMAT. The time is cut to 32 signed bits, so 3000000000 comes
// back as 3000000000 - 4294967296 = -1294967296.
TEST(EventHeader, CallerLinesParseOrFailWithTheirNumber) {
    const std::string t59(59, 'T'), t60(60, 'T');
    const HeaderCase cases[] = {
        {"header-only record", kRusage, 0, 0, EVENT_JOB_RUN_RUSAGE, 1700000050, "JOB_RUN_RUSAGE 1700000050"},
        {"version of 11 characters", "\"JOB_FINISH2\" \"10.10800000\" 5", 0, 0, EVENT_JOB_FINISH2, 5,
         nullptr},
        {"time above 31 bits comes back negative", "\"JOB_STATUS2\" \"10.108\" 3000000000", 0, 0,
         EVENT_JOB_STATUS2, -1294967296LL, "JOB_STATUS2 -1294967296"},
        {"negative time", "\"METRIC_LOG\" \"7.0\" -5", 0, 0, EVENT_METRIC_LOG, -5, nullptr},
        {"empty line", "", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"only the keyword", "\"JOB_NEW\"", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"keyword and separator only", "\"JOB_NEW\" ", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"quotes out of step", "\"JOB_NEW \"10.108\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"keyword of 59 characters is unknown", "\"" + t59 + "\" \"10.108\" 1", -1, TVQE_UNKNOWN_EVENT, 0, 0,
         nullptr},
        {"keyword of 60 characters", "\"" + t60 + "\" \"10.108\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"version of 12 characters", "\"JOB_NEW\" \"10.108000000\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"version 0", "\"JOB_NEW\" \"0\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, "JOB_NEW 1"},
        /* An empty text passes the length rule and fails on its value,
         * after the time: the detail names the record. */
        {"empty version", "\"JOB_NEW\" \"\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, "JOB_NEW 1"},
        {"time after a tab", "\"JOB_FINISH2\" \"10.108\" \t9", 0, 0, EVENT_JOB_FINISH2, 9, nullptr},
        {"version not a number", "\"JOB_NEW\" \"abc\" 1", -1, TVQE_EVENT_FORMAT, 0, 0, nullptr},
        {"no time", "\"JOB_NEW\" \"10.108\" ", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"time not a number", "\"JOB_NEW\" \"10.108\" x12", -1, TVQE_EVENT_FORMAT, 0, 0, ""},
        {"keyword in lower case", "\"job_new\" \"10.108\" 1", -1, TVQE_UNKNOWN_EVENT, 0, 0, "job_new 1"},
        {"keyword with a blank inside the quotes", "\"JOB_NEW \" \"10.108\" 1", -1, TVQE_UNKNOWN_EVENT, 0, 0,
         nullptr},
        {"number without a keyword", "\"31\" \"10.108\" 1", -1, TVQE_UNKNOWN_EVENT, 0, 0, nullptr},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec;
        // Clearing the number first keeps an error left by the row before from being taken for
        // this row's own.
        tvqerrno = 0;
        int rc = tvq_readeventrecord(c.line.c_str(), &rec);
        EXPECT_EQ(rc, c.rc);
        if (rc == 0) {
            EXPECT_EQ(rec.type, c.type);
            EXPECT_EQ(rec.eventTime, c.time);
        } else {
            EXPECT_EQ(tvqerrno, c.err);
        }
        if (c.detail != nullptr) {
            // With start position 0, rfind can match only at index 0, so this tests that the
            // message begins with the detail. No match gives npos, which is not 0.
            EXPECT_EQ(std::string(tvqEventErrMsg).rfind(c.detail, 0), 0u) << tvqEventErrMsg;
        }
    }
}

// Reading a header stores the version twice: as text in the record and as a float in the global
// that versionAtLeast and versionAbove compare with their argument. The gates therefore follow the
// line whose header was read last, not a particular record.
TEST(EventHeader, VersionTextIsKeptAndItsValueDrivesTheGates) {
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord("\"JOB_FINISH2\" \"7.01\" 1", &rec), 0);
    EXPECT_STREQ(rec.version, "7.01");
    EXPECT_FLOAT_EQ(version, 7.01f);

    struct GateCase {
        float v;
        double t;
        int atLeast, above;
    };
    // Both gates allow for float rounding. 10.108f is about 10.1079998, slightly under 10.108, and
    // still counts as at least 10.108; 7.01f is about 7.0100002 and still is not above 7.01.
    // 7.00001f is taken as equal to 7.0, while a difference of 0.01 counts in both directions.
    const GateCase gates[] = {
        {7.0f, 7.0, 1, 0},   {7.00001f, 7.0, 1, 0}, {8.0f, 7.0, 1, 1},       {7.01f, 7.0, 1, 1},
        {7.01f, 7.01, 1, 0}, {6.99f, 7.0, 0, 0},    {10.108f, 10.108, 1, 0}, {9.13f, 10.1, 0, 0},
    };
    for (const GateCase &g : gates) {
        SCOPED_TRACE(std::to_string(g.v) + " against " + std::to_string(g.t));
        version = g.v;
        EXPECT_EQ(versionAtLeast(g.t), g.atLeast);
        EXPECT_EQ(versionAbove(g.t), g.above);
    }
}

// getEventTypeAndKind returns the type number and writes the kind through its pointer. For an
// unknown keyword it returns -1, sets the kind to 0 and leaves TVQE_UNKNOWN_EVENT in tvqerrno.
TEST(EventTypes, KeywordsAndKinds) {
    int kind = -1;
    EXPECT_EQ(getEventTypeAndKind("JOB_NEW", &kind), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(getEventTypeAndKind("METRIC_LOG", &kind), 58);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(getEventTypeAndKind("ATTR_INFO", &kind), 88);
    tvqerrno = 0;
    // A known keyword with one letter added must fail, which shows that the whole word is compared
    // and not just its start.
    EXPECT_EQ(getEventTypeAndKind("JOB_NEWX", &kind), -1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(tvqerrno, TVQE_UNKNOWN_EVENT);
    EXPECT_EQ(getEventTypeAndKind("", &kind), -1) << "numbers without a keyword match no name";
    // Type numbers have gaps, and 0 and 89 lie on either side of the named ones. The lookup gives
    // null for all of these, so a caller must check the name before using it as text.
    for (int t : {31, 33, 54, 56, 57, 66, 67, 0, 89})
        EXPECT_EQ(getEventTypeName(t), nullptr) << t;
    for (int t : {1, 2, 10, 23, 47, 59, 68, 71, 84})
        EXPECT_EQ(getEventKind(t), 1) << t;
    // 89 and -1 have no type behind them, yet the lookup answers 0 as it does for types of that
    // kind. A 0 therefore does not prove that the number is a known type.
    for (int t : {6, 11, 43, 49, 55, 58, 82, 88, 89, -1})
        EXPECT_EQ(getEventKind(t), 0) << t;
}

// A detail has the form offset[column:n], then the names of the fields the scan was to fill. The
// column counts from 1, and n is the place of the first value in that scan that failed. With "12
// abc" the 12 converts and abc does not, so n is 2 although both names are listed.
TEST(EventDetail, FailedFieldsAreNamedWithTheirPosition) {
    struct DetailCase {
        const char *what;
        std::string line;
        const char *detail;
    };
    const DetailCase cases[] = {
        /* The scan of jobId and remoteJid starts at the body, position 34,
         * and converts one value. */
        {"second number of a scan", "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 abc",
         "JOB_ACCEPT 1700000000 offset[34:2]: jobId remoteJid"},
        /* The line of 38 characters has ended where the string is due: the
         * column is the length of the line. */
        {"nothing left for a string", "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 34",
         "JOB_ACCEPT 1700000000 offset[38:1]: cluster"},
        /* The search for the quote starts at column 40, after 34 and its
         * blank. */
        {"string without its opening quote", "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 34 east",
         "JOB_ACCEPT 1700000000 offset[40:1]: cluster"},
        {"string without its closing quote", "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 34 \"east",
         "JOB_ACCEPT 1700000000 offset[40:1]: cluster"},
    };
    for (const DetailCase &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec;
        EXPECT_EQ(tvq_readeventrecord(c.line.c_str(), &rec), -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_STREQ(tvqEventErrMsg, c.detail);
        // A reader can fail after it has already taken texts from earlier fields, so the record is
        // released after -1 as well.
        freeLogRec(&rec);
    }
}

TEST(EventDetail, BodyReaderOnATextOfItsOwnCountsFromThatText) {
    {
        /* The last line parsed is gone before the body reader runs. */
        std::string gone = kAccept;
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(gone.c_str(), &rec), 0);
        freeLogRec(&rec);
    }
    // Details are appended to the buffer, and a good read leaves the name and time of its record
    // there. No header step runs before the direct call below, so the text has to be emptied by
    // hand or the old one would come first.
    tvqEventErrMsg[0] = '\0';
    struct jobAcceptLog a;
    memset(&a, 0, sizeof a);
    // readJobAccept gets no header and takes its gates from the global, so the version is set here
    // rather than left to whichever line was read before.
    version = 10.108f;
    std::string body = " 12 abc";
    EXPECT_EQ(readJobAccept(body.c_str(), &a), TVQE_EVENT_FORMAT);
    // This is the same two-number scan that gave 34:2 on a full line. The column is 1 because the
    // count starts at the text handed in. The leading blank would separate the detail from the
    // name and time.
    EXPECT_STREQ(tvqEventErrMsg, " offset[1:2]: jobId remoteJid");
}

TEST(EventDetail, StaysWithinItsBufferWhateverTheKeyword) {
    /* Details append to themselves: a long keyword and a long field name
     * must not run past the text. */
    std::string line = "\"JOB_ACCEPT\" \"10.108\" 1700000000 " + std::string(3000, '9') + " x";
    struct logRec rec;
    EXPECT_EQ(tvq_readeventrecord(line.c_str(), &rec), -1);
    // The bound is strict because the terminating zero also needs a place within EVENT_ERRMSG_LEN.
    EXPECT_LT(strlen(tvqEventErrMsg), (size_t)EVENT_ERRMSG_LEN);
}

TEST(EventDispatch, JobAcceptFieldsFollowTheirGates) {
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(kAccept.c_str(), &rec), 0) << tvqEventErrMsg;
    const jobAcceptLog &a = rec.eventLog.jobAcceptLog;
    EXPECT_EQ(a.jobId, 12);
    EXPECT_EQ(a.remoteJid, 4294967307LL);
    EXPECT_STREQ(a.cluster, "east");
    EXPECT_EQ(a.idx, 3);
    EXPECT_EQ(a.jobRmtAttr, 1);
    EXPECT_STREQ(a.dstCluster, "west");
    EXPECT_EQ(a.dstJobId, 99);
    freeLogRec(&rec);

    /* A 3.0 record has neither the index nor the later fields. */
    ASSERT_EQ(tvq_readeventrecord("\"JOB_ACCEPT\" \"3.0\" 1 12 34 \"east\"", &rec), 0) << tvqEventErrMsg;
    // The same rec held idx 3 and "west" a moment ago, so 0 and an empty text show that nothing of
    // the first record is carried into one whose version lacks these fields.
    EXPECT_EQ(rec.eventLog.jobAcceptLog.idx, 0);
    EXPECT_STREQ(rec.eventLog.jobAcceptLog.dstCluster, "");
    freeLogRec(&rec);
}

TEST(EventDispatch, HeaderOnlyTypesSucceedAndUnreadBodiesAreRefused) {
    struct logRec rec;
    for (const char *name : {"JOB_RUN_RUSAGE", "METRIC_LOG", "JOB_FINISH2", "JOB_STARTLIMIT", "JOB_STATUS2",
                             "JOB_PENDING_REASONS"}) {
        SCOPED_TRACE(name);
        /* After a failed line, so that a stale number would show. */
        tvq_readeventrecord("\"JOB_NEW\" \"10.108\" x", &rec);
        // The trailing words would not convert to numbers, so a return of 0 shows that for these
        // types the reader stops after the time and ignores the rest of the line.
        std::string line = std::string("\"") + name + "\" \"10.108\" 7 trailing words";
        EXPECT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0);
        // The failed read above left an error number behind. Success must reset it to 0, not
        // merely leave it alone.
        EXPECT_EQ(tvqerrno, 0);
    }
    /* A body that ends early is no record, and the detail names the line. */
    tvqerrno = 0;
    EXPECT_EQ(tvq_readeventrecord("\"QUEUE_CTRL\" \"10.108\" 7 1", &rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_EQ(std::string(tvqEventErrMsg).rfind("QUEUE_CTRL 7", 0), 0u);
    freeLogRec(&rec);
}

// The body ends after delOptions, one number short of the four in the first scan, so the read
// fails. The timing line is expected all the same: a failed read is measured too.
TEST(EventDispatch, ModificationsAreTimedAtTimingLevelTwo) {
    LogCapture log;
    // The mask admits messages down to LOG_DEBUG3, so a low level cannot hide the timing line from
    // the capture.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
    timinglevel = 2;
    struct logRec rec;
    EXPECT_EQ(tvq_readeventrecord("\"JOB_MODIFY2\" \"10.108\" 7 \"12\" 0 0 0", &rec), -1);
    freeLogRec(&rec); /* what the reader took before the failure */
    // timinglevel is a global, so it is put back before the checks; otherwise later tests in the
    // same process would log timing lines as well.
    timinglevel = 0;
    EXPECT_TRUE(log.has("L1 readJobMod rtime ")) << log.text();
    EXPECT_TRUE(log.has(" ms, utime ")) << log.text();
}

// lineNum goes up by one per call, whatever the number of lines read. The first call passes two
// comments and returns the third line with the counter at 1. The refused line makes it 2, and the
// call that meets the end of the file still raises it from 3 to 4.
TEST(EventFile, CommentsAreSkippedAndTheCounterCountsCalls) {
    LogFile f("#1024\n#second comment\n" + kAccept + "\nnot a record\n\n   \n" + kRusage + "\n");
    ASSERT_NE(f.fp, nullptr);
    int lineNum = 0;
    struct logRec *r = tvq_geteventrec(f.fp, &lineNum);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_JOB_ACCEPT);
    EXPECT_EQ(lineNum, 1);
    EXPECT_EQ(tvq_geteventrec(f.fp, &lineNum), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    // This one call passes over the empty line and the line of blanks before it reaches kRusage;
    // neither is reported as a format error.
    struct logRec *r2 = tvq_geteventrec(f.fp, &lineNum);
    ASSERT_NE(r2, nullptr) << "a bad line does not stop the next read";
    EXPECT_EQ(r2->type, EVENT_JOB_RUN_RUSAGE);
    EXPECT_EQ(tvqerrno, 0);
    EXPECT_EQ(lineNum, 3);
    EXPECT_EQ(tvq_geteventrec(f.fp, &lineNum), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    EXPECT_EQ(lineNum, 4);
}

TEST(EventFile, OnlyCommentsIsTheEndAndTheFileStaysOpen) {
    LogFile f("#1024\n#more\n");
    int lineNum = 0;
    EXPECT_EQ(tvq_geteventrec(f.fp, &lineNum), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    EXPECT_EQ(lineNum, 1);
    // F_GETFD only asks for the descriptor's flags and returns -1 if the descriptor is closed, so
    // it checks the file without reading from it.
    EXPECT_NE(fcntl(fileno(f.fp), F_GETFD), -1) << "the caller closes the file";
}

TEST(EventFile, RawLineIsCopiedWithinTheGivenRoom) {
    LogFile f(kAccept + "\n" + kAccept + "\n");
    int lineNum = 0;
    char small[16];
    // The filler makes a missing terminator visible: of the 16 bytes, 15 take text and the last
    // must become zero. The record itself is parsed from the full line even though the copy is
    // cut.
    memset(small, 'X', sizeof small);
    ASSERT_NE(tvq_geteventrec_ex_n(f.fp, &lineNum, small, sizeof small), nullptr);
    EXPECT_EQ(std::string(small), kAccept.substr(0, sizeof small - 1));
    // tvq_geteventrec_ex is told no size, so the caller must have room for the longest line and
    // its terminator: here 67 + 1 bytes. The newline is not part of the copy.
    std::string whole(kAccept.size() + 1, 'X');
    ASSERT_NE(tvq_geteventrec_ex(f.fp, &lineNum, whole.data()), nullptr);
    EXPECT_STREQ(whole.c_str(), kAccept.c_str());
}

// tvq_geteventrec2 hands out a heap copy that the caller owns, while tvq_geteventrec returns the
// address of a record that its next call overwrites. Anything needed from the latter must be taken
// before reading on, as the type check on a is done before b is read.
TEST(EventFile, StaticRecordIsReusedAndTheCopyOutlivesIt) {
    LogFile f(kAccept + "\n" + kRusage + "\n" + "\"JOB_FINISH2\" \"10.108\" 9\n" + kAccept + "\n");
    int lineNum = 0;
    struct logRec *copy = tvq_geteventrec2(f.fp, &lineNum);
    ASSERT_NE(copy, nullptr);
    /* JOB_RUN_RUSAGE is no job event: the copy does not take it. */
    tvqerrno = 0;
    EXPECT_EQ(tvq_geteventrec2(f.fp, &lineNum), nullptr);
    struct logRec *a = tvq_geteventrec(f.fp, &lineNum);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, EVENT_JOB_FINISH2);
    struct logRec *b = tvq_geteventrec(f.fp, &lineNum);
    EXPECT_EQ(a, b) << "one static record per entry point";
    EXPECT_STREQ(copy->eventLog.jobAcceptLog.cluster, "east");
    // On char pointers EXPECT_NE compares addresses, so this shows that the copy has its own text
    // and does not share the static record's.
    EXPECT_NE(copy->eventLog.jobAcceptLog.cluster, b->eventLog.jobAcceptLog.cluster);
    EXPECT_EQ(copy->eventTime, 1700000000);
    // freeLogRec releases what the record points to, and free then releases the record itself. The
    // order matters, since the pointers live in the block that free gives back.
    freeLogRec(copy);
    free(copy);
}

struct FixedTextCase {
    const char *what;
    std::string line;
    const char *detail;
};

const FixedTextCase kFixedTexts[] = {
    {"keyword alone", "\"JOB_NEW\"", "bad eventName"},
    {"keyword too long", "\"" + std::string(60, 'A') + "\" \"10.108\" 1", "bad eventName"},
    {"version too long", "\"JOB_NEW\" \"123456789012\" 1", "bad eventVersion"},
    {"version 0", "\"JOB_NEW\" \"0\" 1", "bad eventVersion"},
    {"empty version", "\"JOB_NEW\" \"\" 1", "bad eventVersion"},
    {"nothing after the version", "\"JOB_NEW\" \"10.108\"", "bad eventVersion"},
    {"no time", "\"JOB_NEW\" \"10.108\" now", "bad eventTimeStamp"},
    {"bad body after a good header", "\"JOB_ACCEPT\" \"10.108\" 5 x", "JOB_ACCEPT 5 offset"},
};

// This entry point reports header errors as fixed texts: version 0 gives "bad eventVersion", where
// tvq_readeventrecord gives "JOB_NEW 1". Only after a good header does the detail name the record
// and the offset, as the last row shows.
TEST(EventFileEx, BadHeadersLeaveFixedTexts) {
    std::string text;
    for (const FixedTextCase &c : kFixedTexts)
        text += c.line + "\n";
    LogFile f(text + kAccept + "\n");
    int lineNum = 0;
    // The call receives the address of raw and may put another pointer there, so raw starts as
    // heap text and not as a literal. It holds the current line after a failed read too, and the
    // test frees what is left at the end.
    char *raw = strdup("old");
    for (const FixedTextCase &c : kFixedTexts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tvq_geteventrecordEx(f.fp, &lineNum, &raw), nullptr);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_EQ(std::string(tvqEventErrMsg).rfind(c.detail, 0), 0u) << tvqEventErrMsg;
        EXPECT_STREQ(raw, c.line.c_str());
    }
    struct logRec *r = tvq_geteventrecordEx(f.fp, &lineNum, &raw);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, EVENT_JOB_ACCEPT);
    // The eight refused lines count as well as the good one, so the counter stands at 9.
    EXPECT_EQ(lineNum, (int)(sizeof kFixedTexts / sizeof kFixedTexts[0]) + 1);
    EXPECT_EQ(tvq_geteventrecord(f.fp, &lineNum), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    free(raw);
}

// end is a byte offset. The first line takes 67 characters and a newline, so 68 ends the range
// right after it, and 68 + 9 = 77 also takes in "#comment" with its newline. An end of 0 sets no
// limit. Running into the limit gives TVQE_READ_BOUNDARY, while TVQE_EOF is kept for the real end
// of the file.
TEST(EventFileRange, EndOfRangeIsNotEndOfFile) {
    TempDir dir;
    std::string first = kAccept + "\n";
    std::string path = dir.write("tvq.events", first + "#comment\n" + kRusage + "\n");
    struct Range {
        const char *what;
        int64_t end;
        int secondErr; /* of the read after the first record */
    };
    const Range ranges[] = {
        {"the first line only", (int64_t)first.size(), TVQE_READ_BOUNDARY},
        {"the first line and the comment", (int64_t)first.size() + 9, TVQE_READ_BOUNDARY},
        {"the whole file", 0, 0},
    };
    for (const Range &rg : ranges) {
        SCOPED_TRACE(rg.what);
        struct filehandler *fh = _openfile_(path.c_str(), "r", 0, 0, rg.end);
        ASSERT_NE(fh, nullptr);
        int lineNum = 0;
        struct logRec *r = tvq_geteventrecord2(fh, &lineNum);
        ASSERT_NE(r, nullptr) << tvqEventErrMsg;
        EXPECT_EQ(r->eventLog.jobAcceptLog.jobId, 12);
        // The two entry points share the position held in fh, so this call continues after the
        // first record. A null third argument means the raw line is not wanted.
        r = tvq_geteventrecordEx2(fh, &lineNum, nullptr);
        if (rg.secondErr != 0) {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(tvqerrno, rg.secondErr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->type, EVENT_JOB_RUN_RUSAGE);
            EXPECT_EQ(tvq_geteventrecord2(fh, &lineNum), nullptr);
            EXPECT_EQ(tvqerrno, TVQE_EOF);
        }
        _closefile_(fh);
    }
}

TEST(EventByLine, CopiesTheStaticRecordAndRefusesComments) {
    struct logRec rec;
    ASSERT_EQ(tvq_geteventrecbyline(kAccept.c_str(), &rec), 0);
    EXPECT_EQ(rec.type, EVENT_JOB_ACCEPT);
    EXPECT_STREQ(rec.eventLog.jobAcceptLog.cluster, "east");
    // The file readers skip a comment and go on to the next line. Here there is no next line, so
    // the same text is a format error.
    EXPECT_EQ(tvq_geteventrecbyline(("#" + kAccept).c_str(), &rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_EQ(tvq_geteventrecbyline("\"JOB_ACCEPT\" \"10.108\" 5 x", &rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
}

TEST(EventCallerLine, FailuresLogTheirDebugLineWithoutADebugClass) {
    struct Case {
        const char *what;
        std::function<int()> read;
        const char *logged; /* null: nothing */
    };
    struct logRec rec;
    const Case cases[] = {
        {"no line", [&] { return tvq_readeventrecord(nullptr, &rec); },
         "tvq_readeventrecord: line or logRec is NULL"},
        {"a bad body", [&] { return tvq_readeventrecord("\"JOB_ACCEPT\" \"10.108\" 5 x", &rec); },
         "tvq_readeventrecord: readEventRecord fail"},
        {"a comment line", [&] { return tvq_geteventrecbyline("#12", &rec); },
         "tvq_geteventrecbyline: readEventRecord fail"},
        /* A bad header is not the body reader's failure. */
        {"a bad header", [&] { return tvq_readeventrecord("\"JOB_ACCEPT\" \"10.108\" x", &rec); }, nullptr},
    };
    logclass = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // freeLogRec runs after each case, including the one where no line is given and nothing is
        // parsed. Zeroing rec first keeps it from freeing pointers that were never set.
        memset(&rec, 0, sizeof rec);
        EXPECT_EQ(c.read(), -1);
        if (c.logged != nullptr) {
            EXPECT_EQ(log.level(c.logged), LOG_DEBUG) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
        freeLogRec(&rec);
    }
}

// A JOB_STATUS line is well formed but of another type: the result is null, a message is logged
// and tvqerrno stays 0. A caller that looks only at tvqerrno cannot tell this from success. Lines
// that do not parse set TVQE_EVENT_FORMAT and use the fixed header texts.
TEST(EventNewJob, TakesOnlySubmissionsAndAcceptances) {
    LogCapture log;
    struct logRec *r = tvq_getnewjob_from_string(kAccept.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->eventLog.jobAcceptLog.dstJobId, 99);

    tvqerrno = 0;
    EXPECT_EQ(tvq_getnewjob_from_string("\"JOB_STATUS\" \"10.108\" 5 12 64 0 0"), nullptr);
    EXPECT_TRUE(log.has("tvq_getnewjob_from_string: Unsupported Job Event in Child HUB3")) << log.text();
    EXPECT_EQ(tvqerrno, 0);

    EXPECT_EQ(tvq_getnewjob_from_string("\"JOB_NEW\" \"0\" 5"), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg, "bad eventVersion");
    EXPECT_EQ(tvq_getnewjob_from_string("\"JOB_NEW\" \"\" 5"), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg, "bad eventVersion") << "an empty version has the value 0";
    EXPECT_EQ(tvq_getnewjob_from_string("\"JOB_NEW\" \"10.108\" soon"), nullptr);
    EXPECT_STREQ(tvqEventErrMsg, "bad eventTimeStamp");
    EXPECT_EQ(tvq_getnewjob_from_string("\"JOB_ACCEPT\" \"10.108\" 5 12"), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_EQ(tvq_getnewjob_from_string(nullptr), nullptr);
}

// The answer is the time of the first record whose header can be read, after passing over lines
// that cannot. A file of no bytes gives its own modification time; one without a usable record, a
// missing file or a null path gives -1.
TEST(EventAcctTime, FirstGoodRecordEmptyFileOrNothing) {
    TempDir dir;
    std::string empty = dir.write("empty", "");
    std::string bad = dir.write("bad", "garbage\n\"JOB_NEW\" \"0\" 1\n");
    std::string second = dir.write("second", "garbage\n" + kRusage + "\n" + kAccept + "\n");
    struct stat st;
    ASSERT_EQ(stat(empty.c_str(), &st), 0);
    EXPECT_EQ(tvq_getAcctFileTime(empty.c_str()), st.st_mtime);
    EXPECT_EQ(tvq_getAcctFileTime(bad.c_str()), -1);
    // kRusage comes first and has the later time, so 1700000050 shows that the order in the file
    // decides and not the smallest time.
    EXPECT_EQ(tvq_getAcctFileTime(second.c_str()), 1700000050);
    EXPECT_EQ(tvq_getAcctFileTime(dir.file("missing").c_str()), -1);
    EXPECT_EQ(tvq_getAcctFileTime(nullptr), -1);
}

} // namespace
