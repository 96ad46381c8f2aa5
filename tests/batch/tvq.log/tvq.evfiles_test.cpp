/* The event file set over a time window, and the job-ID index file. */
/* The clock seam first: it redeclares time() before any header does. */
#include "base/lib/lib.clock.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evfiles.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* A record line of a job, readable by the record reader. */
std::string attr(int jobId, int when = 1700000000) {
    // The job ID is the first field behind the time and the one that the tests compare. The text
    // ends in a newline, so records can be joined by plain addition.
    return "\"JOB_ATTR_SET\" \"10.108\" " + std::to_string(when) + " " + std::to_string(jobId) +
           " 0 1001 0\n";
}

/* A directory of event files: numbered ones with their header times, and
 * tvq.events with the offset line that points past its own first line. */
struct EventDir {
    TempDir dir;
    // A higher number means an older file. The header line "#time" is what the window is compared
    // with.
    void numbered(int n, long headerTime, const std::string &records) const {
        dir.write("tvq.events." + std::to_string(n), "#" + std::to_string(headerTime) + "\n" + records);
    }
    // The offset is measured on a text with a placeholder first line. That works because the real
    // one has the same width: '#', ten digits and a newline, 12 bytes. With nothing in front of
    // the records the line becomes "#0000000012".
    void current(const std::string &records, const std::string &beforeOffset = "") const {
        std::string first = "#0000000000\n";
        std::string text = first + beforeOffset;
        char head[16];
        snprintf(head, sizeof head, "#%010zu\n", text.size());
        dir.write("tvq.events", std::string(head) + beforeOffset + records);
    }
    // The handle returned belongs to the caller, who closes it with tvq_closeelog and then frees
    // it.
    struct eLogHandle *open(time_t from, time_t to, int *lineNum) const {
        struct eventDirWindow w;
        memset(&w, 0, sizeof w);
        snprintf(w.dirPath, sizeof w.dirPath, "%s", dir.path.c_str());
        w.windowStart = from;
        w.windowEnd = to;
        return tvq_openelog(&w, lineNum);
    }
};

/* Job IDs of every record left in the set, in reading order. */
std::vector<int> walk(struct eLogHandle *h, int *lineNum) {
    std::vector<int> ids;
    // The bound keeps a reader that does not report its end from hanging the test.
    for (int guard = 0; guard < 100; guard++) {
        struct logRec *r = tvq_getelogrec(h, lineNum);
        if (r != nullptr) {
            ids.push_back(r->eventLog.jobAttrSetLog.jobId);
            continue;
        }
        // A null record has two meanings, told apart by tvqerrno: TVQE_EOF ends the walk, and
        // another error is noted as -1 before reading goes on.
        if (tvqerrno == TVQE_EOF) break;
        ids.push_back(-1); /* a bad line */
    }
    return ids;
}

// Window 150 to 220 starts at file 3, whose time 100 is the latest before 150, and ends with file
// 1, whose 300 is the first past 220. File number 0 stands for tvq.events, and a last number of -1
// says that no further file follows the first. The window chooses files and not records: the
// record times lie far outside it and the records are still returned.
TEST(EventFileSet, TheWindowChoosesTheFirstAndLastFile) {
    EventDir d;
    d.numbered(1, 300, attr(11));
    d.numbered(2, 200, attr(21));
    d.numbered(3, 100, attr(31));
    d.current(attr(1));
    struct Case {
        time_t from, to;
        int cur, last;
        std::vector<int> ids;
    } cases[] = {
        {250, 350, 2, 0, {21, 11, 1}},
        {150, 220, 3, 1, {31, 21, 11}},
        {10, 20, 3, -1, {31}},     /* before every header time: the oldest file only */
        {400, 500, 1, 0, {11, 1}}, /* after every header time: the newest two */
        {50, 400, 3, 0, {31, 21, 11, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        int line = -5;
        struct eLogHandle *h = d.open(c.from, c.to, &line);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->curFileNum, c.cur);
        EXPECT_EQ(h->lastFileNum, c.last);
        EXPECT_EQ(walk(h, &line), c.ids);
        tvq_closeelog(h);
        tvq_closeelog(h); /* twice is harmless */
        // Closing leaves the handle itself allocated, so it is freed separately, after the last
        // close.
        free(h);
    }
}

TEST(EventFileSet, CurrentFileStartsAtItsOffsetWithItsLineNumbers) {
    EventDir d;
    d.current(attr(3) + attr(4), attr(1) + attr(2)); /* the offset points at line 4 */
    int line = 0;
    struct eLogHandle *h = d.open(0, 10, &line);
    ASSERT_NE(h, nullptr);
    // Without numbered files the current one is the whole set, hence 0 and -1.
    EXPECT_EQ(h->curFileNum, 0);
    EXPECT_EQ(h->lastFileNum, -1);
    struct logRec *r = tvq_getelogrec(h, &line);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventLog.jobAttrSetLog.jobId, 3);
    EXPECT_EQ(line, 4);
    ASSERT_NE(tvq_getelogrec(h, &line), nullptr);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(tvq_getelogrec(h, &line), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    tvq_closeelog(h);
    free(h);

    /* Without its offset line the file is read from the top. */
    d.dir.write("tvq.events", attr(7));
    // The first line is a record here and must not be swallowed as a header, so job 7 has to show
    // up.
    h = d.open(0, 10, &line);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(walk(h, &line), std::vector<int>{7});
    tvq_closeelog(h);
    free(h);
}

TEST(EventFileSet, ABadLineEndsAFileThatHasANewerOne) {
    EventDir d;
    // The bad line has "x" where the job ID belongs. Job 22 behind it is the one that must not be
    // returned, as file 1 is still to come.
    d.numbered(2, 100, attr(21) + "\"JOB_ATTR_SET\" \"10.108\" 1 x\n" + attr(22));
    d.numbered(1, 200, attr(11) + "\"JOB_ATTR_SET\" \"10.108\" 1 x\n" + attr(12));
    d.current("");
    int line = 0;
    // File 2 with time 100 starts before the window ends at 150, and file 1 with time 200 is the
    // first past it. The set therefore stops at file 1 and does not reach tvq.events.
    struct eLogHandle *h = d.open(50, 150, &line);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->curFileNum, 2);
    ASSERT_EQ(h->lastFileNum, 1);
    /* File 2's bad line skips the rest of it; in the last file the bad line
     * is reported and reading goes on behind it. */
    EXPECT_EQ(walk(h, &line), (std::vector<int>{21, 11, -1, 12}));
    tvq_closeelog(h);
    free(h);
}

TEST(EventFileSet, TheSetReaderChecksAndTracesLikeThePlainFileReader) {
    EventDir d;
    /* A version of value 0 is refused before the time is read, so the
     * detail does not name the record; the walk goes on behind it. */
    d.current("\"JOB_ATTR_SET\" \"0\" 5 1 0 1001 0\n" + attr(8));
    int line = 0;
    struct eLogHandle *h = d.open(0, 10, &line);
    ASSERT_NE(h, nullptr);
    LogCapture log;
    // The trace class is a global switch, turned on for these two reads.
    logclass = LC_TRACE;
    EXPECT_EQ(tvq_getelogrec(h, &line), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg, "");
    struct logRec *r = tvq_getelogrec(h, &line);
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and
    // would keep tracing on for later ones.
    logclass = 0;
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->eventLog.jobAttrSetLog.jobId, 8);
    // The traced line lacks the newline of the file, so the last character is cut from the
    // expected text.
    EXPECT_TRUE(log.has("tvq_geteventrec_decrypt: line=" + attr(8).substr(0, attr(8).size() - 1)))
        << log.text();
    // The type is traced in hexadecimal: 2e is 46.
    EXPECT_TRUE(log.has("tvq_geteventrec_decrypt: log.type=2e\n")) << log.text();
    tvq_closeelog(h);
    free(h);
}

// Files are probed from number 1 upwards and the first one without a header line stops the search.
// File 3 would suit a window from 50, but file 2 hides it, so reading starts at file 1.
TEST(EventFileSet, OldFormatFilesEndTheProbing) {
    EventDir d;
    d.numbered(1, 300, attr(11));
    d.dir.write("tvq.events.2", attr(21)); /* no header line */
    d.numbered(3, 100, attr(31));
    d.current(attr(1));
    int line = 0;
    struct eLogHandle *h = d.open(50, 400, &line);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->curFileNum, 1);
    EXPECT_EQ(walk(h, &line), (std::vector<int>{11, 1}));
    tvq_closeelog(h);
    free(h);

    EXPECT_EQ(tvq_openelog(nullptr, &line), nullptr);
}

// Counts the lines that end at or before the offset. The lines of "a\nb\nc\n" begin at 0, 2 and 4:
// offset 3 lies inside the second line and gives 1, offset 4 gives 2, and 100 lies past the end
// and gives 3.
TEST(EventFileSet, CountLineNumStopsBeforeTheOffsetAndAtTheEnd) {
    TempDir dir;
    std::string path = dir.write("f", "a\nb\nc\n");
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    struct Case {
        long offset;
        int count;
    } cases[] = {{0, 0}, {-3, 0}, {2, 1}, {3, 1}, {4, 2}, {100, 3}};
    for (const Case &c : cases) {
        // Counting reads on from the current position, so the file is wound back for each case.
        rewind(fp);
        int n = 0;
        countLineNum(fp, c.offset, &n);
        EXPECT_EQ(n, c.count) << c.offset;
    }
    fclose(fp);
    int n = 0;
    countLineNum(nullptr, 10, &n);
    EXPECT_EQ(n, 0);
}

// A fixed clock makes the time in the index header predictable.
time_t fakeNow() {
    return 1700000999;
}

/* Event files whose jobs are known, and the index over them. */
struct Indexed {
    EventDir d;
    std::string index, base;
    Indexed() {
        setBatchEstimatorMode(1);
        setBatchNow(fakeNow);
        index = d.dir.file("jobid.index");
        base = d.dir.file("tvq.events");
        // Job 30 occurs twice, and two lines carry no job ID to index. The block of this file must
        // still count 3 IDs.
        d.numbered(3, 100,
                   attr(30) + attr(10) + attr(20) + attr(30) + "# comment\n" +
                       "\"HUB_START\" \"10.108\" 1 5\n");
        d.numbered(2, 200, attr(40));
        d.numbered(1, 300, "");
        // Job 50 is in the current file, which the index does not cover.
        d.current(attr(50));
    }
};

TEST(JobIdIndex, BlocksFromTheOldestFileWithTheirIdsDescending) {
    Indexed x;
    ASSERT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 3), 0) << tvqerrno;
    std::string text = readFile(x.index);
    // The first line is padded to 79 characters plus a newline. Its width stays the same when the
    // block count or time changes, so it can be rewritten while the blocks behind it stay in
    // place.
    std::string head = "#TAV_JOBID_INDEX_FILE 10.108 3 1700000999";
    // A block starts with "#time count lowest highest", followed by the IDs in falling order. A
    // file without jobs still gets its block, "#300 0 0 0", so that blocks and files keep matching
    // one to one.
    std::string want = head + std::string(79 - head.size(), ' ') + "\n" + "#100 3 10 30\n30 20 10\n" +
                       "#200 1 40 40\n40\n" + "#300 0 0 0\n";
    EXPECT_EQ(text, want);
    struct stat st;
    ASSERT_EQ(stat(x.index.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    /* One switch: the files move up and a new file 1 holds job 60. */
    for (int n = 3; n >= 1; n--)
        ASSERT_EQ(rename((x.base + "." + std::to_string(n)).c_str(),
                         (x.base + "." + std::to_string(n + 1)).c_str()),
                  0);
    x.d.numbered(1, 400, attr(60) + attr(61));
    // Three blocks are present and four files are announced, so one block for the new file 1 is
    // added at the end.
    ASSERT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 4), 0);
    text = readFile(x.index);
    EXPECT_EQ(text.find('\n'), 79u) << "the first line keeps its 80 columns";
    EXPECT_EQ(text.substr(0, 25), "#TAV_JOBID_INDEX_FILE 10.");
    EXPECT_NE(text.find("10.108 4 1700000999"), std::string::npos) << text;
    // The last 19 characters are exactly the new block with its ID line.
    EXPECT_EQ(text.substr(text.size() - 19), "#400 2 60 61\n61 60\n");

    /* Two switches at once: the index is made anew. */
    ASSERT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 6), -1) << "files 5 and 6 are missing";
    text = readFile(x.index);
    EXPECT_NE(text.find(" 0 1700000999"), std::string::npos) << "no block was written";
}

TEST(JobIdIndex, ABlockOfManyIdsTakesTenALine) {
    TempDir dir;
    std::string path = dir.file("block");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // 25 leaves a short last line, and 10 fills one line exactly and must not leave an empty one
    // behind it. The IDs go in rising and come out falling.
    for (int count : {25, 10}) {
        struct sortIntList *list = initSortIntList(0);
        for (int i = 1; i <= count; i++)
            ASSERT_EQ(insertSortIntList(list, i), 0);
        // The last argument becomes the time of the block header, the 5 in "#5 25 1 25".
        ASSERT_EQ(writeJobIdIndexToIndexFile(fp, list, 5), 0);
        freeSortIntList(list);
    }
    fclose(fp);
    EXPECT_EQ(readFile(path), "#5 25 1 25\n"
                              "25 24 23 22 21 20 19 18 17 16\n"
                              "15 14 13 12 11 10 9 8 7 6\n"
                              "5 4 3 2 1\n"
                              "#5 10 1 10\n"
                              "10 9 8 7 6 5 4 3 2 1\n");
}

TEST(JobIdIndex, AFileThatIsNoIndexIsDeletedAndMadeAgain) {
    Indexed x;
    x.d.dir.write("jobid.index", "#SOMETHING_ELSE 1 2 3\n");
    // The call that finds the foreign file fails and deletes it; building a new index is left to
    // the next call.
    EXPECT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 3), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_JOBID_INDEX);
    EXPECT_NE(access(x.index.c_str(), F_OK), 0);
    EXPECT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 3), 0);
    EXPECT_EQ(readFile(x.index).substr(0, 21), "#TAV_JOBID_INDEX_FILE");
}

// Each call goes on behind the block found last and returns the next file with a wanted job, from
// older to newer. 0 ends the search, and -1 reports an error.
TEST(JobIdIndex, SearchReturnsTheFilesOfTheWantedJobsNewerEachTime) {
    Indexed x;
    ASSERT_EQ(updateJobIdIndexFile(x.index.c_str(), x.base.c_str(), 3), 0);
    // In the third case the low 32 bits of the first ID are 40, so it matches job 40 in file 2.
    // File 3 comes first because it is older and holds job 10. Job 25 lies between 10 and 30 but
    // is not listed, which shows that the range alone does not count as a hit.
    struct Case {
        std::vector<int64_t> wanted;
        std::vector<int> files;
    } cases[] = {
        {{40}, {2, 0}},
        {{20}, {3, 0}},
        {{(int64_t)7 << 32 | 40, 10}, {3, 2, 0}}, /* the high bits are not compared */
        {{25}, {0}},                              /* within file 3's range, not in it */
        {{99}, {0}},
    };
    for (const Case &c : cases) {
        struct jobIdIndexHandle h;
        // The search uses up its handle from front to back, so each case opens the index again.
        ASSERT_EQ(openJobIdIndexFile(x.index.c_str(), &h), 0);
        // The block of file 1 counts although it lists no jobs.
        EXPECT_EQ(h.numBlocks, 3);
        std::vector<int> files;
        for (int guard = 0; guard < 10; guard++) {
            int n = getNextFileNumFromIndexS(&h, (int)c.wanted.size(), c.wanted.data(), nullptr);
            files.push_back(n);
            if (n <= 0) break;
        }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(h.indexFp, nullptr) << "closed at the end";
    }

    /* A damaged block is a read error. */
    x.d.dir.write("jobid.index", std::string("#TAV_JOBID_INDEX_FILE 10.108 2 5\n#100 900000 1 2\n1 2\n"));
    // The block claims 900000 IDs and two follow, so the search must report -1 instead of taking
    // this for the end.
    struct jobIdIndexHandle h;
    ASSERT_EQ(openJobIdIndexFile(x.index.c_str(), &h), 0);
    int64_t one = 1;
    EXPECT_EQ(getNextFileNumFromIndexS(&h, 1, &one, nullptr), -1);
    closeJobIdIndexFile(&h);
    // A second close finds nothing left to close and must do no harm.
    closeJobIdIndexFile(&h);
}

TEST(JobIdIndex, JobIdsOfEventBodiesByType) {
    // The type decides where the job ID stands: first field for types 1 and 82, second for 5, 26,
    // 27 and 72. Type 44 has a quoted text whose array index is dropped, so "123[4]" gives 123. A
    // missing second field gives 0, and so do types 3, 59 and 83, even when their body starts with
    // a number.
    struct Case {
        const char *body;
        int type, id;
    } cases[] = {
        {"12 0 0", 1, 12},
        {"12 34", 5, 34},
        {"12", 5, 0},
        {"\"123[4]\" 5", 44, 123},
        {"1001 55 3 0", 26, 55},
        {"1001 55 3 0", 27, 55},
        {"x", 3, 0},
        {"77", 59, 0},
        {"77 1 2", 72, 1},
        {"9", 82, 9},
        {"9", 83, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getJobIdFromEvent(c.body, c.type), c.id) << c.type << " " << c.body;
}

} // namespace
