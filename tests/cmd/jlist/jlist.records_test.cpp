/* The record loops over a fake query: filters, printers and the end cases. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.query/tvq.jobcolq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.roadparts.h"
#include "cmd/jlist/jlist.seam.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "base/vuk/vukout.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;

namespace {

/* The records the fake master serves, in order. */
std::vector<std::unique_ptr<JobBuilder>> served;
// Index into served of the next record to hand out, shared by fakeRead and fakeFetch, so both
// roads walk the same list. A test that lists twice sets it back to 0 first; otherwise the second
// listing would find no records.
size_t nextRecord = 0;
// These replies are static storage because the fakes return their addresses, and the road under
// test reads them after the call has returned.
jobInfoHead fakeHead;
jobInfoHeadExt fakeHeadExt;
jobInfoHead4Query fakeColumnReply;

/* What the classic road sent: its options and its extension pairs. */
int sentOptions = 0;
std::map<int, std::string> sentPairs;

// Opens the classic listing and keeps a copy of the request. The pairs are copied into strings
// here, so the tests can look at them after the road has finished with its selection.
jobInfoHeadExt *fakeOpen(jobSelection *sel) {
    sentOptions = sel->options;
    sentPairs.clear();
    for (int i = 0; sel->ext && i < sel->ext->num; i++)
        sentPairs[sel->ext->keys[i]] = sel->ext->values[i];
    fakeHead.numJobs = (int)served.size();
    fakeHeadExt.head = &fakeHead;
    return &fakeHeadExt;
}
/* The read that never answers (0: none): the master gone silent. */
size_t silentRead = 0;
// Serves the next record, or null once the list is used up, which ends the classic loop.
jobInfoEnt *fakeRead(int *, jobInfoHeadExt *) {
    // The counter is zero based and silentRead counts from 1: a value of 2 blocks when nextRecord
    // is 1. The sleeps are repeated because a signal cuts a sleep short, and a handler that
    // returned would otherwise let the read answer.
    if (silentRead != 0 && nextRecord + 1 == silentRead)
        for (int i = 0; i < 100; i++)
            sleep(1);
    return nextRecord < served.size() ? &served[nextRecord++]->e : nullptr;
}
int fakeClose(void) {
    return 0;
}
// There is no real request to build, so the pointer is null and fakeFree has nothing to release.
// Setting more to 1 announces records to fetch.
int fakeBuild(void **req, const char *, unsigned, queryInfo *, int *more, const int *, int, unsigned) {
    *req = nullptr;
    *more = 1;
    return 0;
}
void fakeFree(void *) {}
int fakeCheck(queryInfo *) {
    return 0;
}
// Reports the current number of served records; a test can empty the list first to get an answer
// without jobs.
jobInfoHead4Query *fakeQuery(void *, char **text) {
    *text = nullptr;
    fakeHead.numJobs = (int)served.size();
    fakeColumnReply.head = &fakeHead;
    return &fakeColumnReply;
}
/* The fetch that fails (0: none) and the error it leaves. */
size_t failingFetch = 0;
int failingErr = 0;
// Column-road counterpart of fakeRead. A null is explained through tvqerrno, since more is cleared
// both at the end of the list and on an error.
jobInfoEnt *fakeFetch(int *more, void *, jobInfoHead4Query *) {
    // Counted from 1 as well: with failingFetch at 2 the first record is served and the second
    // fetch fails.
    if (failingFetch != 0 && nextRecord + 1 == failingFetch) {
        *more = 0;
        tvqerrno = failingErr;
        return nullptr;
    }
    if (nextRecord >= served.size()) {
        /* as the library answers a fetch after the last record */
        *more = 0;
        tvqerrno = TVQE_EOF;
        return nullptr;
    }
    return &served[nextRecord++]->e;
}

// Wires the fakes above into jlistQueryOps, then zeroes the run description, so a test states just
// the options it is about. The caller is alice, the name that the secure-user checks compare.
struct Records : ::testing::Test {
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // Filled by position: the first five serve the column road, the last three the classic
        // road.
        jlistQueryOps = {fakeBuild, fakeFree, fakeCheck, fakeQuery, fakeFetch, fakeOpen, fakeRead, fakeClose};
        // High enough for the columns asked here; the test for old masters lowers it to 0.
        fakeColumnReply.numSupportedFields = 108;
        memset(&jlRun, 0, sizeof jlRun);
        jlRun.cmd = "jlist";
        strcpy(tavUserName, "alice");
        // The column table has to be initialised before a format can be resolved against it.
        ASSERT_EQ(0, init_flexibleoutput(column, JOB_FIELD_COUNT));
    }
    // Appends a default record and returns it for further setting. The reference survives later
    // calls because the vector holds pointers: growing it moves those, not the builders.
    JobBuilder &add() {
        served.push_back(std::make_unique<JobBuilder>());
        return *served.back();
    }
};

const char *kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

// With no secure-user list bob's job is shown to alice too. A pending job has no execution host,
// so that column stays blank while the later ones keep their place.
TEST_F(Records, ClassicRoadPrintsEveryRecordItIsAllowedToShow) {
    add().id(1);
    add().id(2).user("bob");
    add().id(3).status(JOB_STAT_PEND);
    tqtest::FdCapture out(1);
    EXPECT_EQ(0, jlistClassicRoad(&jlRun));
    EXPECT_EQ(std::string(kHeader) +
                  "1       alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n" +
                  "2       bob     RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n" +
                  "3       alice   PEND  normal     hostA                   sleep      Dec 21 10:05\n",
              out.stop());
    EXPECT_EQ(3, jlRun.displayed);
}

// The first row is still in the stdio buffer when the second read hangs. It reaches the file only
// if the timeout path flushes before leaving with status 255.
TEST_F(Records, ReadTimeoutKeepsWhatWasPrintedOnARedirectedOutput) {
    add().id(1);
    add().id(2);
    // The road runs in the child process of EXPECT_EXIT, so the parent can read the file once the
    // child has ended.
    silentRead = 2;
    jlRun.readTimeout = 1;
    tqtest::TempDir dir;
    std::string path = dir.file("out");
    /* standard output is a file, so fully buffered */
    EXPECT_EXIT(
        {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            jlistClassicRoad(&jlRun);
        },
        ::testing::ExitedWithCode(255), "^Timeout receiving job information from the server.\n$");
    EXPECT_EQ(std::string(kHeader) +
                  "1       alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n",
              tqtest::readFile(path));
}

// Absent options travel as pairs with empty values, so the key set is the same in both passes. Key
// 1059 is among them even without prio, since the whole road runs here and not just the filling of
// the selection.
TEST_F(Records, ClassicRequestCarriesEveryExtensionPairEvenWhenEmpty) {
    add().id(1);
    struct {
        int prio;
        const char *prioValue;
    } cases[] = {{0, ""}, {1, "prio"}};
    for (auto &c : cases) {
        // Rewinds the list and restores the option word, so the two passes differ in prio alone.
        nextRecord = 0;
        jlRun.options = JL_OPT_INITIAL;
        jlRun.prio = c.prio;
        tqtest::FdCapture out(1);
        EXPECT_EQ(0, jlistClassicRoad(&jlRun));
        out.stop();
        EXPECT_EQ((int)JL_OPT_INITIAL, sentOptions);
        std::map<int, std::string> want = {{1029, ""}, {1003, ""}, {1005, ""},         {1009, ""},
                                           {1022, ""}, {1024, ""}, {1059, c.prioValue}};
        EXPECT_EQ(want, sentPairs) << "prio " << c.prio;
    }
}

// Names are compared as whole words: "alicex" does not admit alice, so she sees just her own job.
// Once listed she sees bob's as well.
TEST_F(Records, OtherUsersJobsAreHiddenFromCallersNotListedAsSecureUsers) {
    add().id(1);
    add().id(2).user("bob");
    char users[] = "root carol alicex";
    jlRun.secureUsers = users;
    tqtest::FdCapture out(1);
    jlistColumnRoad(&jlRun);
    std::string text = out.stop();
    EXPECT_NE(std::string::npos, text.find("\n1       alice"));
    EXPECT_EQ(std::string::npos, text.find("bob"));
    EXPECT_EQ(1, jlRun.displayed);

    char listed[] = "root alice";
    jlRun.secureUsers = listed;
    nextRecord = 0;
    tqtest::FdCapture out2(1);
    jlistColumnRoad(&jlRun);
    EXPECT_NE(std::string::npos, out2.stop().find("bob"));
    // The count is 2 and not 3: it starts afresh with each listing instead of adding to the
    // earlier one.
    EXPECT_EQ(2, jlRun.displayed);
}

// The -6 right-justifies STAT in six characters, while id has no width and is not padded. So 10,
// one blank and "   RUN" give "10    RUN", and the heading becomes "JOBID   STAT".
TEST_F(Records, ColumnRoadPrintsTheAskedColumns) {
    add().id(10);
    add().id(11).status(JOB_STAT_DONE);
    char fmt[] = "id stat:-6";
    jlRun.format = fmt;
    tqtest::FdCapture out(1);
    EXPECT_EQ(0, jlistColumnRoad(&jlRun));
    EXPECT_EQ("JOBID   STAT\n10    RUN\n11   DONE\n", out.stop());
}

// Calls the real request builder instead of the fake one and looks for the extension pair. Without
// the option the pair must be missing altogether, not present with an empty value.
TEST_F(Records, AColumnRequestFromInsideABatchJobSaysSo) {
    for (unsigned options : {JL_OPT_NONINTERACT, 0u}) {
        queryInfo qi;
        memset(&qi, 0, sizeof qi);
        const int fields[] = {0};
        void *req = nullptr;
        int more = 0;
        ASSERT_EQ(0, jl25::buildQueryReq(&req, "alice", options, &qi, &more, fields, 1, 0));
        const char *pair = get_pairFromSubmit_ext(jl25::columnQueryOf(req)->ext, JOBSEL_EXT_NONINTERACT);
        if (options) {
            EXPECT_STREQ(pair, "noninteract");
        } else {
            EXPECT_EQ(pair, nullptr);
        }
        jl25::freeQueryReq(req);
    }
}

// With option bit 0x40000 the finished job is skipped and not counted, although the master sent
// it.
TEST_F(Records, ForwardedListingsDropFinishedJobs) {
    add().id(1).status(JOB_STAT_DONE);
    add().id(2);
    jlRun.options = 0x40000;
    tqtest::FdCapture out(1);
    jlistClassicRoad(&jlRun);
    std::string text = out.stop();
    EXPECT_EQ(std::string::npos, text.find("\n1 "));
    EXPECT_NE(std::string::npos, text.find("\n2 "));
    EXPECT_EQ(1, jlRun.displayed);
}

// An all-zero answer for the long report, static so that the returned pointer stays valid.
struct tqInfo *emptyClusterInfo() {
    static struct tqInfo info;
    return &info;
}

// The rule belongs between two reports that are shown. Bob's record lies between them but is
// hidden, so exactly one rule may appear, with job 3 directly after it.
TEST_F(Records, LongReportsAreSeparatedByOneRuleAndEndWithAnEmptyLine) {
    jlistOps.tq_info = emptyClusterInfo;
    add().id(1);
    add().id(2).user("bob");
    add().id(3);
    char users[] = "root carol";
    jlRun.secureUsers = users; /* alice is not listed: bob's report is not shown, nor its rule */
    jlRun.kind = JL_KIND_LONG;
    unFormatSig = 1;
    tqtest::FdCapture out(1);
    EXPECT_EQ(0, jlistClassicRoad(&jlRun));
    std::string text = out.stop();
    const std::string rule = std::string(78, '-') + "\n";
    size_t first = text.find(rule);
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, text.find(rule, first + 1));
    // The first report starts the output, with no rule in front of it.
    EXPECT_EQ(0u, text.find("\nJob <1>, "));
    EXPECT_EQ(first + rule.size(), text.find("\nJob <3>, "));
    EXPECT_EQ(std::string::npos, text.find("bob"));
    // One newline ends the last report line and the other forms the empty line.
    EXPECT_EQ("\n\n", text.substr(text.size() - 2));
    EXPECT_EQ(2, jlRun.displayed);
}

// One record is given data for all five sections, so whether a section appears depends on the
// options and not on the data. The record points into locals of this test, which therefore have to
// live until the last listing.
TEST_F(Records, LongReportAddsTheSectionsItsOptionsAskFor) {
    jlistOps.tq_info = emptyClusterInfo;
    JobBuilder &job = add().id(1).status(JOB_STAT_PEND);
    char ids[] = "0";
    taskAffinityAlloc task{4, ids, 4, 1, 0, 4};
    hostAffinityAlloc affinity{job.text("hostB"), 1, 512, &task};
    job.e.affinityAlloc = &affinity;
    job.e.numAffinityAlloc = 1;
    char *fileHosts[] = {job.text("hostB")};
    int slots[] = {2};
    allocHostInfo hostFile{1, fileHosts, slots};
    job.e.allocHostFile = &hostFile;
    const time_t at = jobfixture::kSubmit;
    estResults estimate{0x2, at + 60, nullptr, at, at};
    job.e.estResults = &estimate;
    stinfile tag{2, nullptr, job.text("results"), nullptr, 0, 0};
    job.e.submit.options4 = SUB4_DATA_REQ;
    job.e.stinFiles = &tag;
    job.e.numStinFiles = 1;
    gpuJobHostData gpuHost{};
    gpuHost.hostname = job.text("hostB");
    gpuJobData gpus{1, &gpuHost};
    job.e.ext.gpuAlloc = &gpus;
    jlRun.kind = JL_KIND_LONG;

    /* each option turns its own section on; one not given leaves what an
     * earlier listing turned on */
    struct {
        int jlistRun::*flag;
        const char *section;
    } cases[] = {
        {&jlistRun::affinity, "AFFINITY:"},   {&jlistRun::hostFile, "USER-SPECIFIED HOST FILE:"},
        {&jlistRun::estimate, "ESTIMATION:"}, {&jlistRun::data, "DATA REQUIREMENTS:"},
        {&jlistRun::gpu, "GPU_ALLOCATION:"},
    };
    const size_t n = sizeof cases / sizeof cases[0];
    // Pass 0 sets no flag; pass k sets flag k - 1 alone.
    for (size_t on = 0; on <= n; on++) {
        SCOPED_TRACE(on == 0 ? "none" : cases[on - 1].section);
        for (auto &c : cases)
            jlRun.*c.flag = 0;
        // Cleared flags do not switch a section off again. In pass 2 just hostFile is set, yet
        // AFFINITY still appears from pass 1, which is why the check below is i < on and not i ==
        // on - 1.
        if (on > 0) jlRun.*cases[on - 1].flag = 1;
        nextRecord = 0;
        tqtest::FdCapture out(1);
        EXPECT_EQ(0, jlistClassicRoad(&jlRun));
        std::string text = out.stop();
        for (size_t i = 0; i < n; i++)
            EXPECT_EQ(i < on, text.find(cases[i].section) != std::string::npos) << cases[i].section << text;
    }
}

// A block brings its own leading newline, which is the blank line between the two. The last
// newline closes the listing. A run time of -1 leaves the RUNTIME line out.
TEST_F(Records, PortalModePrintsKeyValueBlocksWithoutRules) {
    jlistOps.tq_info = emptyClusterInfo;
    add().id(1).e.runTime = -1;
    add().id(2).e.runTime = -1;
    jlRun.kind = JL_KIND_LONG;
    jlRun.portalMode = JL_PORTAL_MODE;
    unFormatSig = 1;
    tqtest::FdCapture out(1);
    EXPECT_EQ(0, jlistClassicRoad(&jlRun));
    EXPECT_EQ("\nJOBID:1\nJOB_STATUS:RUN\n\nJOBID:2\nJOB_STATUS:RUN\n\n", out.stop());
    EXPECT_EQ(2, jlRun.displayed);
}

// The first record is good and the second fetch fails. Taking the cleared more flag for the end of
// the list would cut the listing short and still report success; instead the command must exit
// with 255 and the text of the error.
TEST_F(Records, AColumnFetchThatFailsBeforeTheLastRecordIsAnError) {
    add().id(1);
    add().id(2);
    add().id(3);
    failingFetch = 2;
    /* The fetch clears more whenever it fails; only its end of file after
     * the last record ends a listing. */
    struct {
        int err;
        const char *text;
    } cases[] = {{TVQE_XDR, "XDR encode/decode error"}, {TVQE_PROTOCOL, "Batch protocol error"}};
    for (auto &c : cases) {
        nextRecord = 0;
        failingErr = c.err;
        EXPECT_EXIT(jlistColumnRoad(&jlRun), ::testing::ExitedWithCode(255), c.text);
    }
}

// A master that supports no fields is refused with 255 even though it has a job, whereas an empty
// answer from a current one ends with status 0.
TEST_F(Records, OldMastersAndEmptyAnswersEndTheCommand) {
    add().id(1);
    char fmt[] = "id";
    jlRun.format = fmt;
    fakeColumnReply.numSupportedFields = 0;
    EXPECT_EXIT(jlistColumnRoad(&jlRun), ::testing::ExitedWithCode(255),
                "does not support customized jlist output");
    served.clear();
    fakeColumnReply.numSupportedFields = 108;
    EXPECT_EXIT(jlistColumnRoad(&jlRun), ::testing::ExitedWithCode(0), "");
}

} // namespace
