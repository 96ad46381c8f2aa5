/* The per-job event search: which lines concern the wanted jobs, jobs
 * followed from another cluster, and the walk over the event files with
 * the index, log switches and files that open late. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evscramble.h"
#include "batch/tvq.log/tvq.evsearch.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

// Builds a line whose body starts with the job ID. The time doubles as a label: the walk tests set
// a different one in each record and then tell from eventTime which records came back.
std::string attr(int jobId, int when = 1700000000) {
    return "\"JOB_ATTR_SET\" \"10.108\" " + std::to_string(when) + " " + std::to_string(jobId) +
           " 0 1001 0\n";
}

/* A JOB_NEW of local job 7, which came from cluster c as job 12. */
std::string arrival(const char *cluster, int localId, int srcId) {
    // The source cluster and source job ID come late in the body, so every field before them has
    // to be present and well formed for the check to reach them.
    return "\"JOB_NEW\" \"10.108\" 1700000000 " + std::to_string(localId) +
           " 1001 0 1 1700000000 0 0 0 0 0 \"alice\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"\" 1.00 18 \"q\" "
           "\"\" \"h\""
           " \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 0 \"\" \"\" \"j\" \"c\" 0 \"\" \"\" 1 \"\" \"\" \"\" "
           "\"\" \"\" 0 0"
           " \"\" \"\" \"\" 0 -1 -1 0 \"\" \"\" 0 \"\" 0 0 \"\" \"\" 0 0 \"" +
           cluster + "\" " + std::to_string(srcId) + " \"\" 0 \"\" \"\" \"\" \"\" \"\" 0 0 0 \"\" \"\" 0\n";
}

TEST(JobEventCheck, TheJobIdIsTakenFromTheFieldItsTypeKeepsItIn) {
    // The check gets a body without its header, so it takes the record version from this global,
    // which has to be set before the call.
    version = 10.108f;
    struct Case {
        const char *what, *body;
        int type;
        // Wanted IDs have 64 bits, but the body's ID is matched against the low 32. The case 3 <<
        // 32 | 12 is 12884901900 and still matches job 12.
        std::vector<int64_t> wanted;
        int concerns;
    } cases[] = {
        {"a job move names the job second", "1 123 0", EVENT_JOB_MOVE, {123}, 1},
        {"not by its first field", "123 1 0", EVENT_JOB_MOVE, {123}, 0},
        {"a modification names it in its first text", "\"123[4]\" 1 2", EVENT_JOB_MODIFY2, {123}, 1},
        {"a job message by its job, not its sender", "1001 55 3 0", EVENT_JOB_MSG, {55}, 1},
        {"an acknowledgement the same", "1001 55 3 0", EVENT_JOB_MSG_ACK, {1001}, 0},
        {"a data stage needs its index", "12", EVENT_JOB_DATA_STAGE, {12}, 1},
        {"a task finish never", "12 0", EVENT_TASK_FINISH, {12}, 0},
        {"no wanted jobs: every type it knows", "12 0", EVENT_JOB_STATUS, {}, 1},
        {"no wanted jobs: still not a task finish", "12 0", EVENT_TASK_FINISH, {}, 0},
        {"the high bits of a wanted ID", "12 0", EVENT_JOB_STATUS, {(int64_t)3 << 32 | 12}, 1},
        {"another job", "13 0", EVENT_JOB_STATUS, {12}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The null cluster lists turn off the following of jobs from other clusters, so the ID in
        // the body alone decides.
        EXPECT_EQ(checkJobEventAndJobId(c.body, c.type, (int)c.wanted.size(), c.wanted.data(), nullptr,
                                        nullptr, nullptr),
                  c.concerns);
    }
}

TEST(JobEventCheck, AJobFromAnotherClusterIsFollowedUnderItsLocalId) {
    int64_t wanted[] = {12};
    // A writable array, because the check empties it once the job has arrived; init keeps the
    // cluster name the search began with.
    char cur[16] = "far";
    char init[] = "far";
    char *curs[] = {cur}, *inits[] = {init};
    // The list starts with no entries and no storage. The check allocates jobIds when the first
    // job is recorded, and the caller has to free it.
    struct forwardedJobIds fwd = {0, nullptr, 0};
    version = 10.108f;
    /* Before the job arrives, events of local job 12 are another cluster's
     * job 12's, not the wanted one's. */
    EXPECT_EQ(checkJobEventAndJobId("12 0 1001 0", EVENT_JOB_ATTR_SET, 1, wanted, curs, &fwd, inits), 0);

    std::string line = arrival("far", 7, 12);
    // The check wants the body alone, so three blanks are stepped over: those after the type, the
    // version and the time. The body then starts at the local job ID 7.
    const char *body = strchr(line.c_str(), ' ');
    body = strchr(body + 1, ' ');
    body = strchr(body + 1, ' ') + 1;
    /* The arrival is the wanted job's own submission here. */
    EXPECT_EQ(checkJobEventAndJobId(body, EVENT_JOB_NEW, 1, wanted, curs, &fwd, inits), 1);
    ASSERT_EQ(fwd.numJobIds, 1);
    EXPECT_EQ(fwd.jobIds[0], 7);
    // From here on the wanted job is known by its local ID: an event of job 7 concerns the search,
    // and one of job 12 still does not, since that is an unrelated local job.
    EXPECT_STREQ(cur, "");
    EXPECT_EQ(checkJobEventAndJobId("7 0 1001 0", EVENT_JOB_ATTR_SET, 1, wanted, curs, &fwd, inits), 1);
    EXPECT_EQ(checkJobEventAndJobId("12 0 1001 0", EVENT_JOB_ATTR_SET, 1, wanted, curs, &fwd, inits), 0);

    /* Another job's submission in between does not lose the followed one. */
    std::string other = arrival("near", 8, 99);
    body = strchr(other.c_str(), ' ');
    body = strchr(body + 1, ' ');
    body = strchr(body + 1, ' ') + 1;
    // The result does not matter here. Neither cluster near nor source ID 99 fits the wanted job,
    // so the call must leave the list and cur as they are, which the next check confirms through
    // job 7.
    checkJobEventAndJobId(body, EVENT_JOB_NEW, 1, wanted, curs, &fwd, inits);
    EXPECT_EQ(checkJobEventAndJobId("7 0 1001 0", EVENT_JOB_ATTR_SET, 1, wanted, curs, &fwd, inits), 1);
    free(fwd.jobIds);
}

TEST(JobEventCheck, ForwardedListsGrowBeyondTheirFirstRoom) {
    // Sets the first room of a list to two entries, so the five arrivals below cannot fit without
    // the list growing.
    sizeOfJobId = 2;
    int64_t wanted[] = {12};
    char cur[16];
    char init[] = "far";
    char *curs[] = {cur}, *inits[] = {init};
    struct forwardedJobIds fwd = {0, nullptr, 0};
    version = 10.108f;
    for (int i = 0; i < 5; i++) {
        std::string line = arrival("far", 100 + i, 12);
        const char *body = strchr(strchr(strchr(line.c_str(), ' ') + 1, ' ') + 1, ' ') + 1;
        checkJobEventAndJobId(body, EVENT_JOB_NEW, 1, wanted, curs, &fwd, inits);
    }
    ASSERT_EQ(fwd.numJobIds, 5);
    // Local IDs are appended in order of arrival, 100 to 104, so the last entry also shows that
    // growing kept the order and did not overwrite the end.
    EXPECT_EQ(fwd.jobIds[4], 104);
    EXPECT_GE(fwd.room, 5);
    free(fwd.jobIds);
}

/* An event file opened past its "#offset" header line; null when it does
 * not open or has no header. */
FILE *openPastHeader(const std::string &path) {
    FILE *fp = fopen(path.c_str(), "r");
    char c;
    long t;
    // The blank at the end of the format also skips the newline and any blanks after it, so the
    // stream is left at the first record.
    if (fp != nullptr && fscanf(fp, "%c%ld ", &c, &t) != 2) {
        fclose(fp);
        return nullptr;
    }
    return fp;
}

TEST(JobEventSearch, AFileGivesOnlyTheWantedJobsRecords) {
    TempDir dir;
    std::string path =
        dir.write("tvq.events.1", "#100\n" + attr(5) + "# note\n" + "\"HUB_START\" \"10.108\" 1 2\n" +
                                      "\"NO_SUCH_TYPE\" \"10.108\" 1 5\n" + attr(6) + attr(5, 9));
    FILE *fp = openPastHeader(path);
    ASSERT_NE(fp, nullptr);
    int64_t wanted[] = {5};
    int line = 1;
    struct logRec *r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventLog.jobAttrSetLog.jobId, 5);
    EXPECT_EQ(line, 2);
    r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventTime, 9);
    EXPECT_EQ(line, 7);
    // At the end of the file the result is null as it is for a bad line, so tvqerrno is what tells
    // the two apart.
    EXPECT_EQ(tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    fclose(fp);
}

/* The scrambled form of a plain record line (given with its newline). */
std::string scramble(std::string plainLine) {
    // The record reader takes a line without its newline. The scrambling writer puts one back, so
    // the result can be joined with other lines into a file.
    plainLine.pop_back();
    struct logRec plain;
    EXPECT_EQ(tvq_readeventrecord(plainLine.c_str(), &plain), 0) << plainLine;
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    EXPECT_EQ(tvq_puteventrec_encrypt(out, &plain), 0) << tvqerrno;
    fclose(out);
    std::string scrambled(buf, len);
    free(buf);
    freeLogRec(&plain);
    EXPECT_EQ(scrambled.substr(0, 1), "_");
    return scrambled;
}

TEST(JobEventSearch, ABadLineFailsWithTheTextReadSoFarAndTheSearchGoesOn) {
    struct Case {
        const char *what;
        std::string line;
        int err;
        const char *detail; /* the whole detail, or its start when it ends in '*' */
    } cases[] = {
        {"an unterminated type", "\"JOB_ATTR_SET 10.108 5 5 0 1 0", TVQE_EVENT_FORMAT, ""},
        {"a type of 60 characters", "\"" + std::string(60, 'J') + "\" \"10.108\" 5 5", TVQE_EVENT_FORMAT, ""},
        {"a version of 12 characters", "\"JOB_ATTR_SET\" \"10.108000000\" 5 5 0 1 0", TVQE_EVENT_FORMAT,
         "JOB_ATTR_SET"},
        {"a version of value 0", "\"JOB_ATTR_SET\" \"0\" 5 5 0 1 0", TVQE_EVENT_FORMAT, "JOB_ATTR_SET"},
        {"no time", "\"JOB_ATTR_SET\" \"10.108\" soon", TVQE_EVENT_FORMAT, "JOB_ATTR_SET"},
        {"a body that does not scan", "\"JOB_ATTR_SET\" \"10.108\" 8 5 0 x", TVQE_EVENT_FORMAT,
         "JOB_ATTR_SET 8 offset*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.write("tvq.events.1", "#100\n" + c.line + "\n" + attr(5, 9));
        FILE *fp = openPastHeader(path);
        ASSERT_NE(fp, nullptr);
        int64_t wanted[] = {5};
        int line = 1;
        EXPECT_EQ(tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(tvqerrno, c.err);
        std::string want = c.detail, got = tvqEventErrMsg;
        if (!want.empty() && want.back() == '*') {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; the rest of the detail holds an offset that the case does not fix.
            EXPECT_EQ(got.rfind(want.substr(0, want.size() - 1), 0), 0u) << got;
        } else {
            EXPECT_EQ(got, want);
        }
        struct logRec *r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
        ASSERT_NE(r, nullptr) << "the bad line is consumed: " << tvqEventErrMsg;
        EXPECT_EQ(r->eventTime, 9);
        EXPECT_EQ(line, 3);
        fclose(fp);
    }
}

TEST(JobEventSearch, ScrambledLinesAreReadAsTheirPlainForm) {
    std::string scrambled = scramble(attr(5, 42));

    TempDir dir;
    // A line that starts with '_' but does not unscramble is passed over, unlike a bad plain line,
    // which makes the call fail. The first call must therefore get past two lines to the record of
    // time 42.
    std::string path = dir.write("tvq.events.1", "#100\n_broken line\n" + attr(6) + scrambled + attr(5, 9));
    FILE *fp = openPastHeader(path);
    ASSERT_NE(fp, nullptr);
    int64_t wanted[] = {5};
    int line = 1;
    struct logRec *r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_JOB_ATTR_SET);
    EXPECT_EQ(r->eventLog.jobAttrSetLog.jobId, 5);
    EXPECT_EQ(r->eventTime, 42);
    r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventTime, 9);
    fclose(fp);
}

TEST(JobEventSearch, AScrambledDaemonRecordOfAWantedJobIsReturned) {
    /* The asynchronous status reply is no job event, so its plain line is
     * passed over; its scrambled line names the job and is returned. */
    std::string reply = "\"SPOKE_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 77 5 0 2 31 -1\n";
    std::string other = "\"SPOKE_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 78 6 0 2 31 -1\n";
    TempDir dir;
    std::string path = dir.write("tvq.events.1", "#100\n" + reply + scramble(other) + scramble(reply));
    FILE *fp = openPastHeader(path);
    ASSERT_NE(fp, nullptr);
    int64_t wanted[] = {5};
    int line = 1;
    struct logRec *r = tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY);
    EXPECT_EQ(r->eventTime, 77);
    // The body reads 5 0 2 31 -1, so the first number is the job ID and the last the reply code.
    EXPECT_EQ(r->eventLog.spokeAsyncJobStatusReplyLog.jobId, 5);
    EXPECT_EQ(r->eventLog.spokeAsyncJobStatusReplyLog.replycode, -1);
    EXPECT_EQ(line, 4) << "the plain line and the other job's line were passed over";
    EXPECT_EQ(tvqGetNextJobRecFromFile(fp, &line, 1, wanted, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    fclose(fp);
}

/* The sleeps of the walk, counted; each may do something to the files. */
std::vector<unsigned> sleeps;
// A test sets this to change the event files while the walk believes it is waiting, so log
// switches can be played without real time passing.
std::function<void()> onSleep;
unsigned fakeSleep(unsigned s) {
    // The sleep is recorded before the hook runs, so the hook sees a count that includes the
    // current sleep: a size of 2 means the second one.
    sleeps.push_back(s);
    if (onSleep) onSleep();
    return 0;
}

// One directory of event files for one walk. The constructor clears the shared sleep record and
// hook, so a test that makes a second Walk counts its sleeps from zero again.
struct Walk {
    TempDir dir;
    Walk() {
        // The fake replaces the search's own sleep for the whole process, so no test here really
        // waits.
        tvqEventSearchSleep = fakeSleep;
        sleeps.clear();
        onSleep = nullptr;
    }
    void numbered(int n, long headerTime, const std::string &records) const {
        dir.write("tvq.events." + std::to_string(n), "#" + std::to_string(headerTime) + "\n" + records);
    }
    void current(const std::string &records) const {
        // The current file's header is longer than that of a numbered file. Its two lines take 12
        // bytes, 4 for "#12" with its newline and 8 for the line of seven blanks.
        dir.write("tvq.events", "#12\n" + std::string(7, ' ') + "\n" + records);
    }
    // Opens a log over this directory for the given window. The caller ends with tvq_closeelog and
    // then free, since closing does not release the handle itself.
    struct eLogHandle *open(time_t from, time_t to, int *lineNum) const {
        struct eventDirWindow w;
        memset(&w, 0, sizeof w);
        snprintf(w.dirPath, sizeof w.dirPath, "%s", dir.path.c_str());
        w.windowStart = from;
        w.windowEnd = to;
        return tvq_openelog(&w, lineNum);
    }
    /* Job IDs and times of the records the search returns. */
    std::vector<int> all(struct eLogHandle *h, std::vector<int64_t> wanted,
                         struct jobIdIndexHandle *index = nullptr) {
        std::vector<int> got;
        int line = 0;
        // Stops after 50 records, so a walk that keeps reading the same file makes the comparison
        // fail instead of hanging the test.
        for (int guard = 0; guard < 50; guard++) {
            struct logRec *r = tvqGetNextJobEvent(h, &line, (int)wanted.size(), wanted.data(), index, nullptr,
                                                  nullptr, nullptr);
            // Null ends the list on the end of the logs and on an error alike; callers that care
            // look at tvqerrno afterwards.
            if (r == nullptr) break;
            got.push_back((int)r->eventTime);
        }
        return got;
    }
};

TEST(JobEventSearch, TheWalkGoesFromTheOldestFileToTheCurrentOne) {
    Walk w;
    w.numbered(3, 100, attr(5, 1) + attr(6, 2));
    w.numbered(2, 200, attr(6, 3));
    w.numbered(1, 300, attr(5, 4));
    w.current(attr(5, 5));
    int line = 0;
    struct eLogHandle *h = w.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    // The highest number is the oldest file, so the order is 3, 2, 1, current. Times 2 and 3
    // belong to job 6. The window 50 to 60 does not filter records: times 1, 4 and 5 all lie
    // outside it.
    EXPECT_EQ(w.all(h, {5}), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(h->curFileNum, 0);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    tvq_closeelog(h);
    free(h);
}

TEST(JobEventSearch, TheIndexSkipsFilesWithoutTheWantedJobs) {
    Walk w;
    w.numbered(3, 100, attr(5, 1));
    w.numbered(2, 200, attr(6, 2) + attr(5, 99)); /* the index says file 2 has no job 5: it is skipped */
    w.numbered(1, 300, attr(5, 3));
    w.current(attr(5, 4));
    std::string index = w.dir.file("index");
    // The index has a block for each numbered file, tied to it by the header time: 100, 200 and
    // 300 are files 3, 2 and 1. Job 5 is listed under 100 and 300 only.
    w.dir.write("index", "#TAV_JOBID_INDEX_FILE 10.108 3 1\n#100 1 5 5\n5\n#200 1 6 6\n6\n#300 1 5 5\n5\n");
    struct jobIdIndexHandle ih;
    ASSERT_EQ(openJobIdIndexFile(index.c_str(), &ih), 0);
    // Asked before the log is opened, the index names file 3 as the first one to hold job 5.
    ASSERT_EQ(getNextFileNumFromIndexS(&ih, 1, std::vector<int64_t>{5}.data(), nullptr), 3);
    int line = 0;
    struct eLogHandle *h = w.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    // Time 99 would appear if file 2 were opened in spite of the index. Time 4 must appear
    // although the index has no block for the current file.
    EXPECT_EQ(w.all(h, {5}, &ih), (std::vector<int>{1, 3, 4}));
    closeJobIdIndexFile(&ih);
    tvq_closeelog(h);
    free(h);
}

TEST(JobEventSearch, AFileThatOpensOnlyAtTheThirdAttemptIsRead) {
    Walk w;
    w.numbered(1, 100, attr(5, 1));
    int line = 0;
    struct eLogHandle *h = w.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    /* tvq.events appears after the second failed attempt. */
    onSleep = [&] {
        // The first two attempts fail and each is followed by a sleep, so creating the file in the
        // second sleep lets the third attempt succeed.
        if (sleeps.size() == 2) w.current(attr(5, 2));
    };
    EXPECT_EQ(w.all(h, {5}), (std::vector<int>{1, 2}));
    EXPECT_EQ(sleeps, (std::vector<unsigned>{2, 2}));
    tvq_closeelog(h);
    free(h);

    /* Never there: three attempts, then 54. */
    Walk never;
    never.numbered(1, 100, attr(5, 1));
    h = never.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    // The record of file 1 is still handed out; the failure comes when the walk moves on to the
    // absent current file.
    EXPECT_EQ(never.all(h, {5}), std::vector<int>{1});
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    // Three attempts have two sleeps between them. The count is not added to that of the first
    // walk, because making the second Walk cleared it.
    EXPECT_EQ(sleeps.size(), 2u);
    tvq_closeelog(h);
    free(h);
}

TEST(JobEventSearch, ASwitchInProgressIsAwaitedAndTheMovedFileReadAgain) {
    Walk w;
    w.numbered(1, 100, attr(5, 1));
    w.current(attr(5, 9));
    // The presence of tvq.events.0 is what tells the walk that a log switch is under way; it
    // sleeps before going on to the current file.
    w.dir.write("tvq.events.0", "");
    maxOpenFiles = 1;
    int line = 0;
    struct eLogHandle *h = w.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    /* The switch ends while the walk waits: file 1 is the old current file,
     * and there is a new current one. */
    onSleep = [&] {
        unlink(w.dir.file("tvq.events.0").c_str());
        w.numbered(1, 100, attr(5, 1) + attr(5, 2));
        w.current(attr(5, 3));
    };
    std::vector<int> got = w.all(h, {5});
    EXPECT_EQ(sleeps, std::vector<unsigned>{1});
    EXPECT_EQ(maxOpenFiles, -1);
    // Time 1 comes twice because file 1 is read again from its start after the switch, which then
    // gives the added time 2. Time 9 never comes, as the current file was replaced before it was
    // opened.
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 3}));
    tvq_closeelog(h);
    free(h);
}

/* What a walk remembers of its files must not mislead the next walk of
 * the process, which reads other files. */
TEST(JobEventSearch, ASecondWalkReadsEachOfItsFilesOnce) {
    // Both rounds use the same file numbers and header times in a directory of their own, so a
    // time that is missing or repeated in the second round can come only from state kept over from
    // the first.
    for (int round = 0; round < 2; round++) {
        Walk w;
        w.numbered(2, 100, attr(5, 1));
        w.numbered(1, 200, attr(5, 2));
        w.current(attr(5, 3));
        maxOpenFiles = 1;
        int line = 0;
        struct eLogHandle *h = w.open(50, 60, &line);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(w.all(h, {5}), (std::vector<int>{1, 2, 3})) << "walk " << round + 1;
        EXPECT_TRUE(sleeps.empty());
        tvq_closeelog(h);
        free(h);
    }
}

TEST(JobEventSearch, AFileMovedAsideWhileReadIsNoticedByItsChangeTime) {
    Walk w;
    w.numbered(2, 100, attr(5, 1));
    w.numbered(1, 200, attr(5, 2));
    w.current(attr(5, 3));
    maxOpenFiles = 0;
    int line = 0;
    struct eLogHandle *h = w.open(50, 60, &line);
    ASSERT_NE(h, nullptr);
    int64_t wanted[] = {5};
    struct logRec *r = tvqGetNextJobEvent(h, &line, 1, wanted, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->eventTime, 1);
    /* A switch while file 2 is read: every file moves one up. */
    std::string base = w.dir.file("tvq.events");
    // The renames go from the highest number down, since renaming onto an existing name would
    // replace that file and lose its records.
    ASSERT_EQ(rename((base + ".2").c_str(), (base + ".3").c_str()), 0);
    ASSERT_EQ(rename((base + ".1").c_str(), (base + ".2").c_str()), 0);
    ASSERT_EQ(rename(base.c_str(), (base + ".1").c_str()), 0);
    w.current(attr(5, 4));
    std::vector<int> rest = w.all(h, {5});
    // The file being read is now number 3, so the next one is the new file 2. Counting down from
    // the old number would go to file 1 instead and miss time 2.
    EXPECT_EQ(rest, (std::vector<int>{2, 3, 4}));
    tvq_closeelog(h);
    free(h);
}

} // namespace
