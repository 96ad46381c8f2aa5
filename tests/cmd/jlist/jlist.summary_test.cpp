/* The counter and pending summaries and the job-group lines. */
#include "cmd/jlist/jlist.summary.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "base/lib/lib.id.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "batch/tvq.query/tvq.oneshot.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"

using jobfixture::JobBuilder;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// Returns what was written to the stream so far. The flush and rewind must come first: they push
// out buffered text and allow the switch from writing to reading. The stream stays open, so the
// caller still closes it.
std::string capture(FILE *f) {
    fflush(f);
    rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// Eight counters go in but seven cells come out. Without provision the last cell is counter 7
// under PSUSP; with it, the last cell is counter 6 under PROV. So the first case ends in INFINITE,
// from 2147483647 at index 7, and the third ends in 9, from index 6, with the 8 after it
// unprinted. A counter of -1 prints as a dash, and cells are padded on the right even at the end
// of the line.
TEST(CounterSummary, ColumnsSubstitutesAndHeader) {
    struct {
        int counters[8];
        int noheader, provision;
        const char *want;
    } cases[] = {
        {{3, 0, -1, 0, 12, 0, 7, 2147483647},
         0,
         0,
         "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PSUSP     \n"
         "3          0          -          0          12         0          INFINITE  \n"},
        {{-1, 1, 2, 3, 4, 5, 6, 7},
         1,
         1,
         "-          1          2          3          4          5          6         \n"},
        {{1, 1, 1, 1, 1, 1, 9, 8},
         0,
         1,
         "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PROV      \n"
         "1          1          1          1          1          1          9         \n"},
    };
    for (auto &c : cases) {
        // A new stream for each case keeps one case's text out of the next comparison.
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        jlistPrintCounters(f, c.counters, c.noheader, c.provision);
        EXPECT_EQ(capture(f), c.want);
        fclose(f);
    }
}

// The comma ends an ID rather than separating two, so a last ID without one is not reported:
// "101,102" names 101 but not 102. An array index in brackets stays part of the ID.
TEST(CounterSummary, OnlyCommaEndedIdsAreReported) {
    struct jlistRun run;
    memset(&run, 0, sizeof run);
    struct {
        const char *list;
        std::vector<std::string> reported, silent;
    } cases[] = {
        {"101,102[3],", {"<101>", "<102[3]>"}, {}},
        {"101,102", {"<101>"}, {"<102>"}},
        {"", {}, {"<"}},
    };
    for (auto &c : cases) {
        ::testing::internal::CaptureStderr();
        jlistReportMissingIds(&run, c.list);
        std::string err = ::testing::internal::GetCapturedStderr();
        for (auto &r : c.reported)
            EXPECT_NE(err.find(r), std::string::npos) << c.list << ": " << err;
        for (auto &s : c.silent)
            EXPECT_EQ(err.find(s), std::string::npos) << c.list << ": " << err;
    }
}

// Keeps the texts and element arrays that a jobPendingSummary points into. The summary holds bare
// pointers, so a Reasons must outlive its use, and a copy would still point into the object it was
// copied from.
struct Reasons {
    std::vector<std::string> texts;
    std::vector<jobPendingSummaryElem> main, host, cand, noncand;
    jobPendingSummary s{};
    // The pointers handed out by t() lead into the strings of this vector. If it grew, the strings
    // would move, and short texts, which may be stored inside the string object itself, would
    // leave dangling pointers. The reserve rules that out for up to 32 texts; raise it before
    // adding more.
    Reasons() { texts.reserve(32); }
    char *t(const char *x) {
        texts.emplace_back(x);
        return texts.back().data();
    }
    // Takes the sizes and data pointers as they are now, so call it after the last change to the
    // four vectors. A vector assigned or grown later would leave the summary with a stale count or
    // pointer.
    void done() {
        s = {(int)main.size(), main.data(), (int)host.size(),    host.data(),
             (int)cand.size(), cand.data(), (int)noncand.size(), noncand.data()};
    }
};

TEST(PendingSummary, ReasonsAtEachLevel) {
    Reasons r;
    /* a text with a ';' and a newline is cut there and stripped; a text
     * with a conversion in it is printed as it is */
    r.main = {{r.t("  Job dependency condition not satisfied; more\n"), 0, 2, 0, 0},
              {r.t("New job is waiting for scheduling %s %n\n"), 0, 1, 0, 0},
              {r.t("never shown"), 0, 0, 0, 0}};
    // Here the count stands in the fourth field, while the main reasons above have theirs in the
    // third. A count of 1 gives the singular "occurrence", and the 1 in the last field of the
    // candidate below does not show in the expected text.
    r.host = {{r.t("Not enough job slot(s)\nsecond line"), 0, 0, 1, 0}, {r.t("Load too high"), 0, 0, 5, 0}};
    r.cand = {{r.t("Candidate reason"), 0, 0, 3, 1}};
    r.noncand = {{r.t("Non-candidate reason"), 0, 0, 1, 0}};
    r.done();

    // A fixed time keeps the result independent of the clock. The expected date goes through
    // localtime_r and "%c" in this same process, so it follows the local time zone instead of
    // assuming one.
    time_t now = 1797847530;
    char published[64];
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(published, sizeof published, "%c", &tmv);
    // The 3 in the second line is the sum of the main reasons' job counts, 2 + 1 + 0. The reason
    // with count 0 gets no line of its own.
    std::string head = std::string("Pending reason summary: published ") + published +
                       "\nSummarizing 3 pending jobs in cluster (c1): \n"
                       "  Job dependency condition not satisfied                           2 jobs\n"
                       "  New job is waiting for scheduling %s %n                          1 job\n";
    std::string hostHead = "\nIndividual host based reasons:\n";
    std::string hosts = "  Not enough job slot(s)                                           1 occurrence\n"
                        "  Load too high                                                    5 occurrences\n";
    std::string cand = " Candidate host pending reasons:\n"
                       "  Candidate reason                                                 3 occurrences\n";
    std::string noncand = "\n Non-candidate host pending reasons:\n"
                          "  Non-candidate reason                                             1 occurrence\n";
    // Levels 0 and 1 print the plain host list. Level 2 replaces that list with the candidate
    // hosts, and level 3 adds the non-candidates after them; the common heading stays in place
    // throughout.
    struct {
        int level;
        std::string want;
    } cases[] = {
        {0, head + hostHead + hosts},
        {1, head + hostHead + hosts},
        {2, head + hostHead + cand},
        {3, head + hostHead + cand + noncand},
    };
    for (auto &c : cases) {
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        jlistPrintPendingSummary(f, &r.s, "c1", now, c.level);
        EXPECT_EQ(capture(f), c.want) << "level " << c.level;
        fclose(f);
    }

    /* no host-based reasons: no heading for them */
    Reasons bare;
    // With a single main reason the total is simply its own count, 4.
    bare.main = {{bare.t("Waiting"), 0, 4, 0, 0}};
    bare.done();
    FILE *f = tmpfile();
    jlistPrintPendingSummary(f, &bare.s, "c1", now, 1);
    std::string out = capture(f);
    fclose(f);
    EXPECT_EQ(out.find("Individual"), std::string::npos);
    EXPECT_NE(out.find("Summarizing 4 pending jobs"), std::string::npos);
}

/* The group lines keep state between records, as one listing does. */
void groupRecord(JobBuilder &b, const char *parent, const char *name, int state) {
    b.e.recordKind = JOBINFO_KIND_JGRP;
    b.e.parentGroup = b.text(parent);
    b.e.groupName = b.text(name);
    b.e.status = state;
    /* a cluster user name that maps to no account shows as it is */
    b.e.user = b.text("nobody-in-this-cluster");
    // Counter i holds i + 1, so a printed row reads 1 to 8 from left to right and a swapped or
    // skipped column shows at once.
    for (int i = 0; i < 8; i++)
        b.e.groupCounters[i] = i + 1;
}

// Zero is kept as it is and not raised; 1 to 59 become 60, and from 60 on the configured value is
// used unchanged.
TEST(PendingSummary, AShortReceiveTimeoutIsRaisedToAMinute) {
    const struct {
        int configured, used;
    } cases[] = {{0, 0}, {1, 60}, {30, 60}, {59, 60}, {60, 60}, {61, 61}, {600, 600}};
    for (const auto &c : cases)
        EXPECT_EQ(c.used, jlistPendingSummaryTimeout(c.configured)) << c.configured;
}

// The order of the records matters, because headings depend on what came before. The job of /p
// returns 0 and the groups return 1. The two groups of /p share one parent line and one title, and
// the move to /q brings both again. The blank line before the first title does not recur at /q.
TEST(GroupRecords, TableFormSectionsAndNames) {
    struct jlistRun run;
    memset(&run, 0, sizeof run);
    run.kind = JL_KIND_DEFAULT;
    // The mode lives outside the run structure, so both group tests set the value they rely on
    // instead of trusting what an earlier test left.
    tvqMode_ = 2;
    JobBuilder job;
    job.e.recordKind = JOBINFO_KIND_JOB;
    job.e.parentGroup = job.text("/p");
    JobBuilder g8;
    groupRecord(g8, "/p", "abcdefgh", 1);
    JobBuilder g9;
    groupRecord(g9, "/p", "abcdefghi", 2);
    JobBuilder other;
    groupRecord(other, "/q", "x", 7);

    CaptureStdout();
    EXPECT_EQ(jlistGroupRecord(&run, &job.e), 0); /* a job goes on to its printer */
    EXPECT_EQ(jlistGroupRecord(&run, &g8.e), 1);
    EXPECT_EQ(jlistGroupRecord(&run, &g9.e), 1);
    EXPECT_EQ(jlistGroupRecord(&run, &other.e), 1);
    std::string out = GetCapturedStdout();
    const char *title = "GROUP        STAT    OWNER NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n";
    std::string counters = "    1     2     3     4     5     6     7     8\n";
    // An eight-character name fits whole, while a nine-character one is cut to seven and a star:
    // "abcdefghi" becomes "abcdefg*". The owner is cut to nine characters, "nobody-in". States 1
    // and 2 print as ACTIVE and HOLD, and 7 as UNKNOWN.
    std::string want = std::string("Parent: /p\n") + "\n" + title + "abcdefgh   ACTIVEnobody-in " + counters +
                       "abcdefg*     HOLDnobody-in " + counters + "Parent: /q\n" + title +
                       "x         UNKNOWNnobody-in " + counters;
    EXPECT_EQ(out, want);

    /* the wide form shows long names whole; the plain batch mode prints
     * no parent line */
    struct jlistRun wide = run;
    wide.kind = JL_KIND_WIDE;
    tvqMode_ = 1;
    JobBuilder w;
    // The parent differs from the last one, /q, and the title is expected again. The
    // eleven-character name is wider than the narrow form's column, so it pushes the rest of the
    // row to the right.
    groupRecord(w, "/r", "abcdefghijk", 0);
    CaptureStdout();
    EXPECT_EQ(jlistGroupRecord(&wide, &w.e), 1);
    out = GetCapturedStdout();
    EXPECT_EQ(out, std::string(title) + "abcdefghijk INACTIVEnobody-in " + counters);
}

// The long form joins parent and name into one path: "/" and "g1" give "/g1" without a doubled
// slash, and "/g1" and "g2" give "/g1/g2". A time event or dependency condition that was not set
// prints as NULL. The dashed rule and the counter title are repeated for both groups.
TEST(GroupRecords, LongFormBlock) {
    struct jlistRun run;
    memset(&run, 0, sizeof run);
    run.kind = JL_KIND_LONG;
    tvqMode_ = 1;
    // With this set, the expected header stays on one line although it is longer than the 80-dash
    // rule above it.
    unFormatSig = 1;
    JobBuilder top;
    groupRecord(top, "/", "g1", 1);
    top.e.user = top.text("alice");
    top.e.submit.dependCond = top.text("done(12)");
    JobBuilder sub;
    groupRecord(sub, "/g1", "g2", 2);
    sub.e.user = sub.text("bob");
    sub.e.submit.timeEvent = sub.text("");
    CaptureStdout();
    EXPECT_EQ(jlistGroupRecord(&run, &top.e), 1);
    EXPECT_EQ(jlistGroupRecord(&run, &sub.e), 1);
    std::string out = GetCapturedStdout();
    std::string rule = std::string(80, '-') + "\n\n";
    std::string counters = " NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n"
                           "     1     2     3     4     5     6     7     8\n";
    EXPECT_EQ(out, rule +
                       "Group name</g1>, Owner<alice>, Status<ACTIVE>, Time Event<NULL>, "
                       "Dependency Condition<done(12)>, \n Job counters:\n" +
                       counters + rule +
                       "Group name</g1/g2>, Owner<bob>, Status<HOLD>, Time Event<NULL>, "
                       "Dependency Condition<NULL>, \n Job counters:\n" +
                       counters);
}

/* The roads over the seam: what the master answers, what the command
 * prints and how it ends. */
int *fakeCounters(struct queryInfo *) {
    // A partial success: the counters come back together with an error number and a list of IDs
    // that were not found. The comma after 77 is needed, since an ID without one is not reported.
    int *c = (int *)calloc(8, sizeof(int));
    c[0] = 5;
    tvqerrno = TVQE_NO_MATCH;
    errorMsg = strdup("77,");
    return c;
}
// The other outcome: no array at all, and the error number alone tells why.
int *noCounters(struct queryInfo *) {
    tvqerrno = 1; /* no job matched */
    return nullptr;
}

// The summary ends the process itself, so it runs in the child process of EXPECT_EXIT, and
// noheader set there does not leak into this one. The pattern is matched against standard error
// only, so the printed counters go unchecked here. Both roads end with status 0: neither a missing
// job nor an empty selection counts as failure.
TEST(SummaryRoads, CounterRoadPrintsAndReports) {
    struct jlistRun run;
    memset(&run, 0, sizeof run);
    run.cmd = (char *)"jlist";
    // The replacement is made before the child starts, so the child calls the fake instead of
    // asking a master.
    jlistOps.tvq_queryjobcounters = fakeCounters;
    EXPECT_EXIT(
        {
            noheader = 1;
            jlistCounterSummary(&run);
        },
        ::testing::ExitedWithCode(0), "Job <77> is not found");
    jlistOps.tvq_queryjobcounters = noCounters;
    EXPECT_EXIT(jlistCounterSummary(&run), ::testing::ExitedWithCode(0), "No .*job found");
}

} // namespace
