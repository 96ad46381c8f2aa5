/* The job field renderers, one family at a time: each case builds a small
 * record, sets the switches the family reads and checks the cell.  Every
 * cell is rendered twice, first into a one-byte buffer, so that each case
 * also checks the size a renderer asks for when its text does not fit. */
#include <gtest/gtest.h>

#include <json-c/json.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/jlist.h"
#include "tests/cmd/jobfixture.h"

using jobfixture::JobBuilder;
using jobfixture::kSubmit;

namespace {

// Drives the job field renderers through tables of cases: the Renderers fixture resets the global
// switches, a case's setup changes the record and the switches it needs, and render calls the
// function and compares the cell. Setups are plain function pointers, so what they hang on a
// record lives in statics or globals such as these two writable parameter values. Separate tests
// follow for output that goes to the json_hrusage global, for pending reasons that need a job
// head, and for null or extreme records and very long file names.
char yes[] = "y", one[] = "1";

// Holds a renderer to its size contract. A text that does not fit returns the bytes it needs with
// the terminator, and one that fits returns its length: "77" gives 3 for the one-byte buffer, then
// 2 for a buffer of 3. An empty cell returns 0 and must still write the terminator, which is why
// tiny starts as 'x'.
std::string render(flexGetValue_t fn, const jobInfoEnt *job) {
    char tiny[1] = {'x'};
    int need = fn(job, tiny, 1);
    if (need == 0) {
        EXPECT_EQ('\0', tiny[0]);
        return "";
    }
    EXPECT_GT(need, 1);
    std::vector<char> buf((size_t)need);
    // The buffer has exactly the size asked for, so a renderer that asks for one byte too few
    // shows up here.
    int len = fn(job, buf.data(), need);
    EXPECT_EQ(need - 1, len);
    return std::string(buf.data());
}

/* A job's own extension list, freed with the builder's case. */
struct Ext {
    // Starts null; add_pair2submit_ext gets its address and builds the list, and the destructor
    // frees it through the same address.
    submit_ext *ext = nullptr;
    ~Ext() { freeSubmitExt(&ext); }
};

struct Case {
    const char *what;
    flexGetValue_t fn;
    // A plain function pointer takes lambdas without captures only, so a setup can reach nothing
    // but its two arguments, statics and globals.
    void (*setup)(JobBuilder &b, Ext &x);
    const char *want;
};
// GoogleTest finds this overload by the argument's type and prints the case's title when a test
// fails, instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

struct Renderers : ::testing::TestWithParam<Case> {
    // Cases leave their switches changed, so they are put back before the next one. Without this,
    // the clock form set by "run time on the clock" would still hold in "negative run time", which
    // expects "0 second(s)".
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        jlRun.timeFormatChange = 0;
        unifiedUnit = UNIT_UNDEFINED;
        trackEligiblePendInfo = 0;
        isServGridBroker = 0;
        bShowClusterName = 0;
        tvqDisplayYear = 0;
        cpuFactor = -1.0f;
        Jflag = 0;
        // A null value stands for a parameter that is not set. It also drops the pointers to
        // static strings that earlier cases stored here.
        tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = nullptr;
        tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue = nullptr;
        tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue = nullptr;
    }
};

TEST_P(Renderers, Cell) {
    const Case &c = GetParam();
    JobBuilder b;
    Ext x;
    c.setup(b, x);
    // Has to follow the setup: x.ext is null until the setup adds its first pair, and the record
    // takes a copy of the pointer. The list stays with x, which is destroyed before b.
    b.e.submit.submitExt = x.ext;
    EXPECT_EQ(c.want, render(c.fn, b.get()));
}

void noop(JobBuilder &, Ext &) {}
// Takes the unused Ext so that it has the shape of a setup; the lambdas call it first and then set
// the value whose display depends on the pending state.
void pend(JobBuilder &b, Ext &) {
    b.status(JOB_STAT_PEND).hosts({});
}
void sigExt(JobBuilder &b, std::initializer_list<std::pair<const char *, const char *>> kvs) {
    // The record keeps a pointer into this vector, so it has to outlive the call. The next call
    // clears it, which means that only the latest record's pairs are valid.
    static std::vector<keyVal> store;
    store.clear();
    for (auto &kv : kvs)
        store.push_back({b.text(kv.first), b.text(kv.second)});
    // Count and pointer are taken after the last push_back, since growing the vector can move its
    // elements.
    b.e.ext.sigExt.numkvs = (int)store.size();
    b.e.ext.sigExt.kvs = store.data();
}

// A job id carries the array index in its high 32 bits and the job number in the low ones: id(77,
// 3) is 3 * 2^32 + 77 = 12884901965. The rows pin which part each column shows, and what it falls
// back to when an id is negative or a name is null.
const Case identity[] = {
    {"jobid is the low word", getValue_jobId, [](JobBuilder &b, Ext &) { b.id(77, 3); }, "77"},
    {"longjobid is the whole id", getValue_longJobId, [](JobBuilder &b, Ext &) { b.id(77, 3); },
     "12884901965"},
    {"jobindex", getValue_jobindex, [](JobBuilder &b, Ext &) { b.id(77, 3); }, "3"},
    {"jobindex of no id", getValue_jobindex, [](JobBuilder &b, Ext &) { b.e.jobId = -1; }, "0"},
    {"srcjobid falls back to the own id", getValue_srcjobid,
     [](JobBuilder &b, Ext &) {
         b.id(77, 3);
         // A negative source id counts as none, so the job's own id is shown, with its index in
         // brackets as 77[3].
         b.e.srcJobId = -1;
     },
     "77[3]"},
    {"srcjobid of a forwarded job", getValue_srcjobid, [](JobBuilder &b, Ext &) { b.e.srcJobId = 500; },
     "500"},
    {"srcjobid with both negative", getValue_srcjobid,
     [](JobBuilder &b, Ext &) {
         // With the own id negative as well there is nothing to fall back to, and the cell stays
         // empty.
         b.e.jobId = -1;
         b.e.srcJobId = -1;
     },
     ""},
    {"dstjobid negative", getValue_dstjobid, [](JobBuilder &b, Ext &) { b.e.dstJobId = -1; }, ""},
    {"job name of an element", getValue_jobName, [](JobBuilder &b, Ext &) { b.id(9, 3).name("big[1-10]"); },
     "big[3]"},
    {"from_host loses its cluster under a grid broker", getValue_fromHost,
     [](JobBuilder &b, Ext &) {
         // The part from '@' on is cut only while this is set and bShowClusterName is 0; the later
         // row with both set keeps hostA@c1.
         isServGridBroker = 1;
         b.e.fromHost = b.text("hostA@c1");
     },
     "hostA"},
    {"job name keeps its brackets outside an array", getValue_jobName,
     [](JobBuilder &b, Ext &) { b.id(9, 0).name("big[1-10]"); }, "big[1-10]"},
    {"from_host keeps its cluster when asked to", getValue_fromHost,
     [](JobBuilder &b, Ext &) {
         isServGridBroker = 1;
         bShowClusterName = 1;
         b.e.fromHost = b.text("hostA@c1");
     },
     "hostA@c1"},
    {"from_host of none", getValue_fromHost, [](JobBuilder &b, Ext &) { b.e.fromHost = nullptr; }, ""},
    {"first_host skips a missing entry and loses its cluster under a grid broker", getValue_firstHost,
     [](JobBuilder &b, Ext &) {
         isServGridBroker = 1;
         // Static because the record keeps the pointer and is rendered after this lambda has
         // returned.
         static char *hosts[3];
         // A null entry is passed over, not taken as the end of the list, so the second host is
         // the first one shown.
         hosts[0] = nullptr;
         hosts[1] = b.text("h2@c1");
         hosts[2] = b.text("h3");
         b.e.exHosts = hosts;
         b.e.numExHosts = 3;
     },
     "h2"},
    {"first_host of a pending job", getValue_firstHost, [](JobBuilder &b, Ext &) { b.status(JOB_STAT_PEND); },
     ""},
    {"source_cluster falls back to the local name", getValue_sourceCluster,
     [](JobBuilder &, Ext &) {
         // The fallback is a global array, not a pointer, so it is filled in place and sizeof
         // gives its real size.
         snprintf(the_local_cluster_name, sizeof the_local_cluster_name, "%s", "here");
     },
     "here"},
};
// A new row in the table is a new test with no further code. The tests are named by their position
// in it, so a row put in the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Identity, Renderers, ::testing::ValuesIn(identity));

// Whether a zero is shown differs by column: priority 0 gives an empty cell while zero allocated
// slots give "0". Several rows come in pairs, where the second takes away one condition and
// expects an empty cell or another word.
const Case numbers[] = {
    {"priority 0 is no value", getValue_jobPriority, noop, ""},
    {"priority", getValue_jobPriority, [](JobBuilder &b, Ext &) { b.e.jobPriority = 5; }, "5"},
    {"min processors with a range", getValue_minReqProc,
     [](JobBuilder &b, Ext &) {
         b.e.submit.numProcessors = 2;
         // The maximum of 4 is what makes the 2 appear. In the next row the maximum of 1 lies
         // below the minimum, so there is no range and no text.
         b.e.submit.maxNumProcessors = 4;
     },
     "2"},
    {"min processors without a range", getValue_minReqProc,
     [](JobBuilder &b, Ext &) {
         b.e.submit.numProcessors = 2;
         b.e.submit.maxNumProcessors = 1;
     },
     ""},
    {"allocated slots show 0", getValue_nallocSlot, noop, "0"},
    {"idle factor of a running job", getValue_idleFactor, [](JobBuilder &b, Ext &) { b.e.idleFactor = 0.5f; },
     "0.50"},
    {"idle factor of a pending job", getValue_idleFactor,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         b.e.idleFactor = 0.5f;
     },
     ""},
    {"exclusive by compute unit", getValue_exclusive,
     [](JobBuilder &b, Ext &) { b.e.effectiveResReq = b.text("span[hosts=1] cu[type=rack:excl]"); }, "Y"},
    {"exclusive by the combined requirement", getValue_exclusive,
     [](JobBuilder &b, Ext &) {
         // The effective requirement has no match here, so the Y can come only from the combined
         // one.
         b.e.effectiveResReq = b.text("-");
         b.e.combinedResReq = b.text("exclusive[mode=alljobs]");
     },
     "Y"},
    {"not exclusive", getValue_exclusive,
     [](JobBuilder &b, Ext &) { b.e.effectiveResReq = b.text("excl cu"); }, "N"},
    {"orphan termination not asked", getValue_immediateOrphanTerm,
     [](JobBuilder &b, Ext &) { b.e.submit.options4 = 0x8000; }, ""},
    {"orphan termination", getValue_immediateOrphanTerm,
     [](JobBuilder &b, Ext &) {
         // Both bits are needed: the row above sets the options4 bit alone and gets an empty cell.
         b.e.submit.options = 0x20000;
         b.e.submit.options4 = 0x8000;
     },
     "Y"},
    {"exception words", getValue_exceptionStatus, [](JobBuilder &b, Ext &) { b.e.exceptMask = 2 | 8 | 128; },
     "overrun idle"},
    {"aps value", getValue_aps,
     [](JobBuilder &b, Ext &x) {
         // The value is shown for a pending job; a finished one gives an empty cell further down.
         // Two decimals are kept, so 12.345 rounds to 12.35.
         pend(b, x);
         b.e.aps = 12.345f;
     },
     "12.35"},
    {"aps above the range", getValue_aps,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         // A value this large is replaced by the words "> max" instead of its digits.
         b.e.aps = 3e9f;
     },
     "> max"},
    {"aps adjustment", getValue_aps,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         b.e.aps = 1;
         // The adjustment takes the place of the value: the cell is (3.50), in brackets, and the
         // aps of 1 does not appear.
         b.e.auxFloat2 = 3.5f;
     },
     "(3.50)"},
    {"aps of a finished job", getValue_aps, [](JobBuilder &b, Ext &) { b.status(JOB_STAT_DONE); }, ""},
    {"pend state untracked", getValue_pendstate, [](JobBuilder &b, Ext &) { b.e.pendState = 1; }, ""},
    {"ineligible", getValue_pendstate,
     [](JobBuilder &b, Ext &) {
         // Tracking has to be on. The row above has the same pendState of 1 without it and shows
         // nothing.
         trackEligiblePendInfo = 1;
         b.e.pendState = 1;
     },
     "IPEND"},
    {"not pending", getValue_pendstate,
     [](JobBuilder &b, Ext &) {
         trackEligiblePendInfo = 1;
         b.e.pendState = -1;
     },
     "NOTPEND"},
};
INSTANTIATE_TEST_SUITE_P(NumbersAndSwitches, Renderers, ::testing::ValuesIn(numbers));

// kSubmit is 21 December 2026, 10:05:30 UTC, and the expected times are counted from it: 3600
// seconds later reads 11:05. Durations have two forms, chosen by jlRun.timeFormatChange: words
// such as "second(s)" when it is 0 and hh:mm:ss when it is 1.
const Case times[] = {
    {"estimate of a pending job", getValue_estimatedStartTime,
     [](JobBuilder &b, Ext &x) {
         // An estimated start means something only while the job waits, so the same value on a
         // running job in the next row gives an empty cell.
         pend(b, x);
         b.e.estStartTime = kSubmit;
     },
     "Dec 21 10:05"},
    {"estimate of a running job", getValue_estimatedStartTime,
     [](JobBuilder &b, Ext &) { b.e.estStartTime = kSubmit; }, ""},
    {"submit time with the year", getValue_submitTime, [](JobBuilder &, Ext &) { tvqDisplayYear = 1; },
     "Dec 21 10:05:30 2026"},
    {"specified start", getValue_specifiedStartTime,
     [](JobBuilder &b, Ext &) { b.e.submit.beginTime = kSubmit + 3600; }, "Dec 21 11:05"},
    {"forward time without a cluster", getValue_forwardTime,
     [](JobBuilder &b, Ext &) { b.e.fwdTime = kSubmit; }, ""},
    {"planned start", getValue_planStartTime,
     [](JobBuilder &b, Ext &) {
         // The planned start is read only together with this flag in the setup, and its text has
         // the weekday and the year although tvqDisplayYear is 0.
         b.e.ext.flag = 1;
         b.e.ext.futureAlloc.allocStartTime = kSubmit;
     },
     "Mon Dec 21 10:05:30 2026"},
    {"run time", getValue_runTime, [](JobBuilder &b, Ext &) { b.e.runTime = 3725; }, "3725 second(s)"},
    {"run time on the clock", getValue_runTime,
     [](JobBuilder &b, Ext &) {
         jlRun.timeFormatChange = 1;
         // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
         b.e.runTime = 3725;
     },
     "01:02:05"},
    {"negative run time", getValue_runTime, [](JobBuilder &b, Ext &) { b.e.runTime = INT_MIN; },
     "0 second(s)"},
    {"warning time in minutes", getValue_actionWarningTime,
     [](JobBuilder &b, Ext &) {
         b.e.submit.options2 = 0x2000;
         // 150 / 60 is cut to 2 whole minutes here; the clock form in the next row keeps the
         // remaining 30 seconds.
         b.e.submit.warningTimePeriod = 150;
     },
     "2 minute(s)"},
    {"warning time on the clock", getValue_actionWarningTime,
     [](JobBuilder &b, Ext &) {
         jlRun.timeFormatChange = 1;
         b.e.submit.options2 = 0x2000;
         b.e.submit.warningTimePeriod = 150;
     },
     "00:02:30"},
    {"pending limit overrun", getValue_plimitRemain,
     [](JobBuilder &b, Ext &x) {
         // Pair 1032 holds the limit as text. The remainder is the limit less the pending time,
         // 100 - 250 = -150, and an overrun keeps its minus sign.
         add_pair2submit_ext(&x.ext, 1032, "100");
         b.e.pendTime = 250;
     },
     "-150"},
    {"pending limit overrun on the clock", getValue_plimitRemain,
     [](JobBuilder &b, Ext &x) {
         // The sign goes before the whole clock text, so 150 seconds over the limit read
         // -00:02:30.
         jlRun.timeFormatChange = 1;
         add_pair2submit_ext(&x.ext, 1032, "100");
         b.e.pendTime = 250;
     },
     "-00:02:30"},
    {"pending limit remainder of the most negative time", getValue_plimitRemain,
     [](JobBuilder &b, Ext &x) {
         // -1 - 2147483647 is the smallest 32-bit integer. Its magnitude does not fit an int, so
         // code that simply negates it to print the digits would overflow.
         add_pair2submit_ext(&x.ext, 1032, "-1");
         b.e.pendTime = INT_MAX;
     },
     "-2147483648"},
    {"no pending limit", getValue_plimitRemain, [](JobBuilder &b, Ext &) { b.e.pendTime = 250; }, ""},
    {"eligible remainder", getValue_eplimitRemain,
     [](JobBuilder &b, Ext &x) {
         // Pair 1033 is the limit on eligible time. Of the 300 seconds pending 100 do not count,
         // so 600 - (300 - 100) leaves 400.
         add_pair2submit_ext(&x.ext, 1033, "600");
         b.e.pendTime = 300;
         b.e.ineligiblePendTime = 100;
     },
     "400"},
    {"eligible pending time", getValue_ependtime,
     [](JobBuilder &b, Ext &) {
         // The eligible time, 300 - 100 = 200, is shown with tracking switched on.
         trackEligiblePendInfo = 1;
         b.e.pendTime = 300;
         b.e.ineligiblePendTime = 100;
     },
     "200"},
    {"effective limit 0", getValue_effectivePlimit,
     [](JobBuilder &, Ext &x) { add_pair2submit_ext(&x.ext, 1032, "0"); }, ""},
    {"user time of a done job", getValue_ruUtime,
     [](JobBuilder &b, Ext &) {
         // The additional 0x80 bit checks that the status is tested by its bits: a comparison for
         // equality with JOB_STAT_DONE would miss this job.
         b.status(JOB_STAT_DONE | 0x80);
         b.e.runUsage.utime = 12;
     },
     "12"},
    {"user time of a pending job", getValue_ruUtime,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         b.e.runUsage.utime = 12;
     },
     ""},
    {"run limit in minutes", getValue_runtimelimit,
     [](JobBuilder &b, Ext &) { b.e.submit.rLimits[9] = 3600; }, "60.0"},
    {"run limit of a host", getValue_runtimelimit,
     [](JobBuilder &b, Ext &x) {
         b.e.submit.rLimits[9] = 3600;
         b.e.submit.hostSpec = b.text("hostA");
         // The host is added behind a slash when this pair is "N" and a host is named: 3600
         // seconds give 60.0 minutes, then /hostA.
         add_pair2submit_ext(&x.ext, 1021, "N");
     },
     "60.0/hostA"},
    {"cpu time of a finished job", getValue_cpuUsed,
     [](JobBuilder &b, Ext &) {
         b.status(JOB_STAT_DONE);
         // For a finished job the cpu time comes from this field; a running job, three rows on,
         // adds utime and stime instead.
         b.e.cpuFactor = 12.34f;
     },
     "12.3 second(s)"},
    {"cpu time on the clock rounds up", getValue_cpuUsed,
     [](JobBuilder &b, Ext &) {
         jlRun.timeFormatChange = 1;
         b.status(JOB_STAT_EXIT);
         // The clock form has no fraction, so 12.34 seconds count as 13, where the plain form
         // prints 12.3.
         b.e.cpuFactor = 12.34f;
     },
     "00:00:13"},
    {"cpu time of a running job", getValue_cpuUsed,
     [](JobBuilder &b, Ext &) {
         b.e.runUsage.utime = 3;
         b.e.runUsage.stime = 4;
     },
     "7 second(s)"},
    {"estimated run time", getValue_estimatedRunTime,
     [](JobBuilder &b, Ext &) { b.e.submit.runtimeEstimation = 600; }, "600"},
    {"finish by the run limit", getValue_finishTime,
     [](JobBuilder &b, Ext &) {
         // Start plus limit gives 11:05. The L marks a finish that is worked out from the run
         // limit.
         b.e.startTime = kSubmit;
         b.e.submit.rLimits[9] = 3600;
         b.e.runTime = 100;
     },
     "Dec 21 11:05 L"},
    {"finish past the run limit", getValue_finishTime,
     [](JobBuilder &b, Ext &) {
         b.e.startTime = kSubmit;
         b.e.submit.rLimits[9] = 3600;
         // 4000 seconds are past the limit of 3600. The time shown is the same 11:05, but the L is
         // gone.
         b.e.runTime = 4000;
     },
     "Dec 21 11:05"},
    {"finish of a pending job", getValue_finishTime,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         b.e.submit.rLimits[9] = 3600;
     },
     ""},
    {"time left on the clock", getValue_timeLeft,
     [](JobBuilder &b, Ext &) {
         jlRun.timeFormatChange = 1;
         b.e.submit.rLimits[9] = 3600;
         // 3600 - 100 leaves 3500 seconds, which is 58 minutes and 20 seconds; the L again names
         // the run limit as the source.
         b.e.runTime = 100;
     },
     "00:58:20 L"},
};
INSTANTIATE_TEST_SUITE_P(TimesAndDurations, Renderers, ::testing::ValuesIn(times));

// Amounts are in kilobytes unless unifiedUnit says otherwise. Usage changes to megabytes above
// 1024, so 1024 itself stays "1024 Kbytes"; current usage then truncates 1536 to 1 while peak
// memory rounds it to 2. Limits stay in K until a unit is set, and a limit of 0 is shown for core
// but not for stack.
const Case sizes[] = {
    {"memory in megabytes", getValue_mem, [](JobBuilder &b, Ext &) { b.e.runUsage.mem = 2048; }, "2 Mbytes"},
    {"memory truncates", getValue_mem, [](JobBuilder &b, Ext &) { b.e.runUsage.mem = 1536; }, "1 Mbytes"},
    {"peak memory rounds", getValue_memMax, [](JobBuilder &b, Ext &) { b.e.maxMem = 1536; }, "2 Mbytes"},
    {"small memory in kilobytes", getValue_mem, [](JobBuilder &b, Ext &) { b.e.runUsage.mem = 1024; },
     "1024 Kbytes"},
    {"memory of the short unit", getValue_mem,
     [](JobBuilder &b, Ext &) {
         // Static because the table keeps the pointer after the setup returns. "S" shortens the
         // unit name: the same 2048 reads "2 M" instead of "2 Mbytes".
         static char s[] = "S";
         tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue = s;
         b.e.runUsage.mem = 2048;
     },
     "2 M"},
    {"memory in the display unit", getValue_mem,
     [](JobBuilder &b, Ext &) {
         static char g[] = "G";
         tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue = g;
         // 3 * 1024 * 1024 kilobytes are exactly 3 gigabytes, so the row does not depend on
         // rounding.
         b.e.runUsage.mem = 3 * 1024 * 1024;
     },
     "3 G"},
    {"memory in the configured unit", getValue_mem,
     [](JobBuilder &b, Ext &) {
         // The raw number now counts megabytes, so 2048 of them become 2 Gbytes.
         unifiedUnit = UNIT_MB;
         b.e.runUsage.mem = 2048;
     },
     "2 Gbytes"},
    {"memory of a pending job", getValue_mem,
     [](JobBuilder &b, Ext &x) {
         pend(b, x);
         b.e.runUsage.mem = 2048;
     },
     ""},
    {"peak of a finished job without cpu time", getValue_memMax,
     [](JobBuilder &b, Ext &) {
         // No cpu time is set for this finished job, and its peak memory is then left out although
         // maxMem has a value.
         b.status(JOB_STAT_DONE);
         b.e.maxMem = 2048;
     },
     ""},
    {"no memory limit", getValue_memlimit, noop, ""},
    {"no memory limit in a unit", getValue_memlimit,
     [](JobBuilder &, Ext &) {
         static char g[] = "G";
         // A fixed display unit turns the empty cell of the row above into a printed zero, "0 G".
         tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue = g;
     },
     "0 G"},
    {"memory limit", getValue_memlimit, [](JobBuilder &b, Ext &) { b.e.submit.rLimits[5] = 2048; }, "2048 K"},
    {"hard memory limit", getValue_memlimit,
     [](JobBuilder &b, Ext &) {
         b.e.submit.rLimits[5] = 2048;
         // This pair adds the exclamation mark behind the limit.
         sigExt(b, {{"HARD_RLIMITS_RSS", "Y"}});
     },
     "2048 K!"},
    {"memory limit in the configured unit", getValue_memlimit,
     [](JobBuilder &b, Ext &) {
         unifiedUnit = UNIT_MB;
         b.e.submit.rLimits[5] = 2048;
     },
     "2 G"},
    {"large memory limit", getValue_memlimit,
     [](JobBuilder &b, Ext &) { b.e.submit.rLimits64[5] = 8LL * 1024 * 1024 * 1024; }, "8589934592 K"},
    {"swap limit of 64 bits", getValue_swaplimit,
     [](JobBuilder &b, Ext &) { b.e.submit.rLimits64[8] = 4096; }, "4096 K"},
    {"swap limit scaled", getValue_swaplimit,
     [](JobBuilder &b, Ext &) {
         // Even the kilobyte setting switches scaling on, and limits keep a fraction: 1536 / 1024
         // is 1.5 M, whereas 4096 in the row above stays as it is.
         unifiedUnit = UNIT_KB;
         b.e.submit.rLimits[8] = 1536;
     },
     "1.5 M"},
    {"core limit 0 counts", getValue_corelimit, [](JobBuilder &b, Ext &) { b.e.submit.rLimits[4] = 0; },
     "0 K"},
    {"stack limit 0 does not", getValue_stacklimit, [](JobBuilder &b, Ext &) { b.e.submit.rLimits[3] = 0; },
     ""},
    {"file limit of 64 bits", getValue_filelimit, [](JobBuilder &b, Ext &) { b.e.submit.rLimits64[1] = 10; },
     "10 K"},
};
INSTANTIATE_TEST_SUITE_P(Sizes, Renderers, ::testing::ValuesIn(sizes));

// File names and the resize command hang on option bits: without its bit a file name is not shown
// even if the record has one, and with its bit a missing resize command prints "<NULL>".
const Case files[] = {
    {"input name expanded", getValue_inputFile,
     [](JobBuilder &b, Ext &) {
         tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = yes;
         b.id(42, 3);
         b.e.submit.options = 0x8;
         b.e.submit.inFile = b.text("in.%J.%I");
     },
     "in.42.3"},
    {"input name as given", getValue_inputFile,
     [](JobBuilder &b, Ext &) {
         b.id(42, 3);
         // This bit allows the input name too, just as 0x8 in options did in the row before.
         b.e.submit.options2 = 0x80;
         b.e.submit.inFile = b.text("in.%J.%I");
     },
     "in.%J.%I"},
    {"output name not asked", getValue_outputFile,
     [](JobBuilder &b, Ext &) { b.e.submit.outFile = b.text("out"); }, ""},
    {"relative directory", getValue_subCwd, [](JobBuilder &b, Ext &) { b.e.subcwd = b.text("proj/run"); },
     "$HOME/proj/run"},
    {"empty directory", getValue_subCwd, [](JobBuilder &b, Ext &) { b.e.subcwd = b.text(""); }, "$HOME"},
    {"absolute directory", getValue_subCwd, [](JobBuilder &b, Ext &) { b.e.cwd = b.text("/abs"); }, "/abs"},
    {"drive directory", getValue_subCwd, [](JobBuilder &b, Ext &) { b.e.cwd = b.text("C:\\w"); }, "C:\\w"},
    {"hidden directory", getValue_subCwd,
     [](JobBuilder &b, Ext &) {
         b.e.cwd = b.text("/abs");
         // The value 2 suppresses the directory even though cwd is set.
         b.e.auxInt6 = 2;
     },
     ""},
    {"exit code", getValue_exitCode,
     [](JobBuilder &b, Ext &) {
         b.status(JOB_STAT_EXIT);
         // A wait status has the exit code in its second byte, so 2 << 8 prints as 2. In the next
         // row that byte is 0 and the signal number 9 from the low bits is shown.
         b.e.exitStatus = 2 << 8;
     },
     "2"},
    {"exit by signal", getValue_exitCode,
     [](JobBuilder &b, Ext &) {
         b.status(JOB_STAT_EXIT);
         b.e.exitStatus = 9;
     },
     "9"},
    {"exit code of a done job", getValue_exitCode,
     [](JobBuilder &b, Ext &) {
         b.status(JOB_STAT_DONE);
         b.e.exitStatus = 2 << 8;
     },
     ""},
    {"kill reason", getValue_killReason,
     [](JobBuilder &b, Ext &) {
         // The wanted key comes second, so the search must go past the first pair.
         sigExt(b, {{"KILL_ISSUE_HOST", "h"}, {"KILL_REASON", "by admin"}});
     },
     "by admin"},
    {"suspend host missing", getValue_suspendIssueHost,
     [](JobBuilder &b, Ext &) {
         // The key only begins with the wanted name; a comparison by prefix would wrongly print
         // "h".
         sigExt(b, {{"SUSPEND_ISSUE_HOST_X", "h"}});
     },
     ""},
    {"resize command missing", getValue_resizeNotificationCommand,
     [](JobBuilder &b, Ext &) { b.e.submit.options3 = 0x80000; }, "<NULL>"},
    {"pids", getValue_pids,
     [](JobBuilder &b, Ext &) {
         b.pidList({11, 12});
     },
     "11,12"},
    {"asked hosts", getValue_askHosts,
     [](JobBuilder &b, Ext &) {
         // The null entry is counted in numAskedHosts but skipped in the text, without leaving a
         // second space between hA and hB.
         static char *h[] = {(char *)"hA", nullptr, (char *)"hB"};
         b.e.submit.askedHosts = h;
         b.e.submit.numAskedHosts = 3;
     },
     "hA hB"},
    {"allocated slots short", getValue_allocSlot,
     [](JobBuilder &b, Ext &) {
         static char *h[] = {(char *)"h1", (char *)"h1", (char *)"h2"};
         // Repeated hosts are grouped as count*host joined by colons: h1, h1, h2 give 2*h1:1*h2.
         tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue = one;
         b.e.allocSlots = h;
         b.e.numAllocSlots = 3;
     },
     "2*h1:1*h2"},
    {"energy", getValue_energy,
     [](JobBuilder &, Ext &) {
         static jobEnergy e = {"1", 12.345};
         // The renderer takes the energy from this global, not from the job record, so the
         // pointed-to object must be static.
         jEnergy = &e;
     },
     "12.35 Joule"},
    {"kirnio", getValue_kirnio,
     [](JobBuilder &, Ext &) {
         // The numbers all differ, so two columns swapped in the renderer would change the text.
         static jobIOPool p = {(char *)"p1", 1, 2, 3, 4, 5, 6, 0.5, 0.25};
         static jobIO io = {1, 2, 1, &p};
         jIO = &io;
     },
     "POOL(p1) READ_BYTES(1.00) WRITE_BYTES(2.00) READ_OPS(3.00) WRITE_OPS(4.00) READ_BPS(5.00) "
     "WRITE_BPS(6.00) READ_TIME_PO(0.500000) WRITE_TIME_PO(0.250000);"},
};
INSTANTIATE_TEST_SUITE_P(FilesReasonsAndLists, Renderers, ::testing::ValuesIn(files));

/* A host of a job with GPUs: two tasks, GPU 0 and 1 on the first. */
struct GpuJob {
    // The arrays below point at members of this same object, so a copy of a GpuJob would still
    // refer to the original's GPUs.
    gpuData g0{}, g1{};
    gpuData *t0[2] = {&g0, &g1};
    // The second task claims one GPU but has a null entry for it, which must be skipped: h1 lists
    // 0,1 and the count stays 2.
    gpuData *t1[1] = {nullptr};
    gpuTaskData tasks[2]{};
    gpuJobHostData hosts[2]{};
    gpuJobData alloc{};
    void into(JobBuilder &b) {
        g0.id = 0;
        g1.id = 1;
        tasks[0].ngpus = 2;
        tasks[0].gdata = t0;
        tasks[1].ngpus = 1;
        tasks[1].gdata = t1;
        hosts[0].hostname = b.text("h1");
        hosts[0].ngpus = 2;
        hosts[0].num_task = 2;
        hosts[0].tdata = tasks;
        // h2 gets a name and nothing else; its zero counts give "h2:" with an empty list.
        hosts[1].hostname = b.text("h2");
        alloc.num_hosts = 2;
        alloc.hData = hosts;
        b.e.ext.gpuAlloc = &alloc;
    }
};
// Global because the setups cannot capture it and the record keeps pointers into it until the cell
// is rendered.
GpuJob gpuJob;

const Case gpus[] = {
    {"gpu count", getValue_gpuNum, [](JobBuilder &b, Ext &) { gpuJob.into(b); }, "2"},
    {"gpu ids per host", getValue_gpuAlloc, [](JobBuilder &b, Ext &) { gpuJob.into(b); }, "h1:0,1;h2:"},
    {"gpu mode", getValue_gpuMode,
     [](JobBuilder &b, Ext &x) {
         gpuJob.into(b);
         // The requirement is a list of key=value parts separated by colons, and the mode is the
         // part after "mode=". Without this pair the mode stays empty even though GPUs are
         // allocated.
         add_pair2submit_ext(&x.ext, 1042, "num=2:mode=exclusive_process:j_exclusive=yes");
     },
     "exclusive_process"},
    {"job-exclusive gpus", getValue_jExclusive,
     [](JobBuilder &b, Ext &x) {
         gpuJob.into(b);
         add_pair2submit_ext(&x.ext, 1042, "num=2:mode=shared:j_exclusive=yes");
     },
     "yes"},
    {"gpu mode without a requirement", getValue_gpuMode, [](JobBuilder &b, Ext &) { gpuJob.into(b); }, ""},
    {"no gpus", getValue_gpuNum, noop, ""},
};
INSTANTIATE_TEST_SUITE_P(Gpus, Renderers, ::testing::ValuesIn(gpus));

/* Per-host usage of a running job on h1 (twice) and h2. */
struct Usage {
    // The text form prints the PIDs entry alone; the GPU entry matters in the JSON tests below.
    param_entry items[2] = {{0, (char *)"PIDs", (char *)"7,8", nullptr},
                            {0, (char *)HOST_GPU_USAGE, (char *)"GPU: 0#SM Utilization: 1,2,3", nullptr}};
    hRusage hosts[2]{};
    void into(JobBuilder &b) {
        // The slot count per host comes from this list: h1 appears twice and gets SLOT_NUM(2), h2
        // once.
        b.hosts({"h1", "h1", "h2"});
        hosts[0].hostName = b.text("h1");
        hosts[0].mem = 2048;
        hosts[0].swap = 100;
        hosts[0].utime = 5;
        hosts[0].stime = 1;
        hosts[0].pkvps.num_params = 2;
        hosts[0].pkvps.param = items;
        // The second host has only a name, so its row shows zeros instead of being dropped.
        hosts[1].hostName = b.text("h2");
        b.e.hostRusage = hosts;
        b.e.numHostRusage = 2;
    }
};
Usage usage;

const Case hrusage[] = {
    {"usage per host", getValue_hrusage, [](JobBuilder &b, Ext &) { usage.into(b); },
     "HOST_NAME(h1) SLOT_NUM(2) RU_UTIME(5) RU_STIME(1) MEM_USAGE(2 Mbytes) SWAP_USAGE(100 Kbytes) PIDS(7,8);"
     "HOST_NAME(h2) SLOT_NUM(1) RU_UTIME(0) RU_STIME(0) MEM_USAGE(0 Kbytes) SWAP_USAGE(0 Kbytes);"},
    {"usage of a finished job", getValue_hrusage,
     [](JobBuilder &b, Ext &) {
         usage.into(b);
         // Comes after into and shows that the text form is empty for a finished job, while the
         // JSON tests still get its GPU part.
         b.status(JOB_STAT_DONE);
     },
     ""},
};
INSTANTIATE_TEST_SUITE_P(HostUsage, Renderers, ::testing::ValuesIn(hrusage));

TEST(RendererJson, HostUsageIsAnArrayOfHostObjects) {
    Jflag = 1;
    JobBuilder b;
    usage.into(b);
    b.status(JOB_STAT_DONE);
    // Each host's GPU ids follow "gpus=", and the list ends where the "EFFECTIVE GPU REQ" text
    // begins, although nothing separates it from the 5.
    b.message(0, "h2:gpus=3;h9:gpus=4,5EFFECTIVE GPU REQ: num=1");
    ASSERT_EQ(0, init_flexibleoutput(column, JOB_FIELD_COUNT));
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    int n = parseFormatString("id hrusage", 0, recs.data());
    ASSERT_EQ(2, n);
    json_object *obj = displayJobsWithJson(b.get(), recs.data(), n);
    ASSERT_NE(nullptr, obj);
    /* h1 has its usage text, h2 its allocation, h9 only the allocation. */
    EXPECT_STREQ(
        "{\"JOBID\":\"1234\",\"HRUSAGE\":["
        "{\"HOST_NAME\":\"h1\",\"GPU\":[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{\"SM_Utilization\":\"1%,2%,3%\"}}]},"
        "{\"HOST_NAME\":\"h2\",\"GPU\":[{\"GPU_ID\":\"3\",\"GPU_USAGE\":{}}]},"
        "{\"HOST_NAME\":\"h9\",\"GPU\":[{\"GPU_ID\":\"4\",\"GPU_USAGE\":{}},"
        "{\"GPU_ID\":\"5\",\"GPU_USAGE\":{}}]}]}",
        json_object_to_json_string_ext(obj, JSON_C_TO_STRING_PLAIN));
    json_object_put(obj);
}

TEST(RendererJson, RunningHostsCarryTheirResources) {
    Jflag = 1;
    JobBuilder b;
    usage.into(b);
    // Cut to one entry after into has set two, so that h2 stays out of the array.
    b.e.numHostRusage = 1;
    char cell[8];
    // In JSON mode the cell itself stays empty, hence the 0, and the result is left in the
    // json_hrusage global.
    ASSERT_EQ(0, getValue_hrusage(b.get(), cell, sizeof cell));
    ASSERT_NE(nullptr, json_hrusage);
    EXPECT_STREQ(
        "[{\"HOST_NAME\":\"h1\",\"RESOURCE\":{\"SLOT_NUM\":\"2\",\"RU_UTIME\":\"5\",\"RU_STIME\":\"1\","
        "\"MEM_USAGE\":\"2 Mbytes\",\"SWAP_USAGE\":\"100 Kbytes\",\"PIDS\":\"7,8\"},\"GPU\":[]}]",
        json_object_to_json_string_ext(json_hrusage, JSON_C_TO_STRING_PLAIN));
    json_object_put(json_hrusage);
    // The global must not keep the released array: a later test releases json_hrusage whenever it
    // is not null and would free it twice.
    json_hrusage = nullptr;
}

/* The statistics of a finished host's GPU usage text become keys of its
 * GPU object; the execution time keeps its fraction in the plain form and
 * counts a tenth or more as a further second on the clock. */
TEST(RendererJson, GpuStatisticsBecomeKeys) {
    // The same 3725.5 seconds in both forms: the plain one keeps the half second, the clock rounds
    // up to 3726, which is 1 hour, 2 minutes and 6 seconds.
    struct {
        int clock;
        const char *time;
    } forms[] = {{0, "3725.5 s"}, {1, "01:02:06"}};
    for (const auto &f : forms) {
        SCOPED_TRACE(f.time);
        Jflag = 1;
        jlRun.timeFormatChange = f.clock;
        // Statistics are separated by '!' and names from values by a colon. Spaces in a name
        // become underscores in the key, and each percentage gets its own sign, with the blanks of
        // "10, 20, 30" dropped.
        param_entry item = {0, (char *)HOST_GPU_USAGE,
                            (char *)"GPU: 1#Total Execution Time: 3725.5 !Energy Consumed: 12.5 J!"
                                    "Max GPU Memory Used: 2 G!SM Utilization: 10, 20, 30!"
                                    "Memory Utilization: 4,5,6",
                            nullptr};
        JobBuilder b;
        b.status(JOB_STAT_DONE).hosts({"h1"});
        hRusage host{};
        host.hostName = b.text("h1");
        host.pkvps.num_params = 1;
        host.pkvps.param = &item;
        b.e.hostRusage = &host;
        b.e.numHostRusage = 1;
        char cell[8];
        ASSERT_EQ(0, getValue_hrusage(b.get(), cell, sizeof cell));
        ASSERT_NE(nullptr, json_hrusage);
        EXPECT_EQ(std::string("[{\"HOST_NAME\":\"h1\",\"GPU\":[{\"GPU_ID\":\"1\",\"GPU_USAGE\":{"
                              "\"Total_Execution_Time\":\"") +
                      f.time +
                      "\",\"Energy_Consumed\":\"12.5 J\",\"Max_GPU_Memory_Used\":\"2 G\","
                      "\"SM_Utilization\":\"10%,20%,30%\",\"Memory_Utilization\":\"4%,5%,6%\"}}]}]",
                  json_object_to_json_string_ext(json_hrusage, JSON_C_TO_STRING_PLAIN));
        json_object_put(json_hrusage);
        json_hrusage = nullptr;
        // Put back here because plain TESTs do not go through the SetUp of Renderers.
        jlRun.timeFormatChange = 0;
        Jflag = 0;
    }
}

struct tqInfo *noClusterInfo() {
    return nullptr;
}

/* The pending reason cell names the hosts of a host-based reason from the
 * head's table of the record's own cluster: the local one for a negative
 * index, a remote cluster's for its index. */
TEST(RendererPendingReason, HostsComeFromTheRecordsCluster) {
    // Replaces the cluster lookup with one that finds nothing, so the names can come only from the
    // head built below.
    tvqReasonClusterInfo_ = noClusterInfo;
    char h1[] = "h1", h2[] = "h2", r1[] = "r1", r2[] = "r2";
    char *local[] = {h1, h2};
    char *remote[] = {r1, r2};
    char **remotes[] = {remote};
    int numRemote[] = {2};
    struct jobInfoHead head {};
    head.numHosts = 2;
    head.hostNames = local;
    head.numClusters = 1;
    head.numRemoteHosts = numRemote;
    head.remoteHosts = remotes;
    // The low 16 bits are the reason and the high ones the host, counted from 1: 1 << 16 is the
    // first entry of the table. Both words have the same reason, so they share one sentence with
    // two names.
    int words[] = {1303 | (1 << 16), 1303 | (2 << 16)};
    struct {
        int cluster;
        const char *cell;
    } cases[] = {{-1, "Not enough job slot(s): h1, h2;"}, {0, "Not enough job slot(s): r1, r2;"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        JobBuilder b;
        b.status(JOB_STAT_PEND).hosts({});
        b.e.pendReasonCodes = words;
        b.e.numPendReasons = 2;
        b.e.auxInt2 = c.cluster;
        // A renderer receives only the record and its buffer, so the head has to reach it through
        // this global. It is cleared after the call because head is a local of this test.
        tmpHeadForSingleReason = &head;
        EXPECT_EQ(c.cell, render(getValue_pendReason, b.get()));
        tmpHeadForSingleReason = nullptr;
    }
}

/* Every renderer of the table, with no record and with a record whose
 * counts and values are out of every range the master should send:
 * none may crash, read past a list or break the size contract. */
TEST(RendererRobustness, NoRecordGivesAnEmptyCellExceptThePendingReason) {
    // The table has the same name as its type, so the type needs the word struct here.
    for (const struct column &row : column) {
        // Starts with text in it, so a renderer that returns 0 without writing a terminator fails
        // the comparison below.
        char buf[64] = "x";
        int r = row.getValue(nullptr, buf, sizeof buf);
        if (row.getValue == getValue_pendReason) {
            EXPECT_EQ(-1, r);
        } else {
            EXPECT_EQ(0, r) << row.names[0];
            EXPECT_STREQ("", buf) << row.names[0];
        }
    }
}

/* A time reads the same whatever room its cell gives it: just its size,
 * or more than the text could ever take. */
TEST(RendererRobustness, ATimeReadsTheSameInAnyRoom) {
    setenv("TZ", "UTC", 1);
    tzset();
    for (int year : {0, 1}) {
        tvqDisplayYear = year;
        JobBuilder b;
        b.e.submitTime = kSubmit;
        const std::string want = render(getValue_submitTime, b.get());
        ASSERT_FALSE(want.empty());
        for (int room : {79, 80, 81, 4096}) {
            // The filler shows how far the renderer writes. "Dec 21 10:05" has 12 characters and
            // its terminator at 12, so the byte at 13 must still be 'x'.
            std::vector<char> buf((size_t)room, 'x');
            EXPECT_EQ((int)want.size(), getValue_submitTime(b.get(), buf.data(), room)) << room;
            EXPECT_EQ(want, std::string(buf.data())) << room;
            EXPECT_EQ('x', buf[want.size() + 1]) << room;
        }
    }
    tvqDisplayYear = 0;
}

TEST(RendererRobustness, HostileRecordsKeepTheContract) {
    setenv("TZ", "UTC", 1);
    tzset();
    for (int jflag = 0; jflag <= 1; jflag++) {
        // The first four are states with their own display rules; -1 has all bits set and is
        // several states at once.
        for (int status : {JOB_STAT_PEND, JOB_STAT_RUN, JOB_STAT_EXIT, JOB_STAT_DONE | 0x80, -1}) {
            Jflag = jflag;
            JobBuilder b;
            b.status(status);
            b.e.jobId = INT64_MIN;
            b.e.srcJobId = INT64_MIN;
            b.e.runTime = INT_MIN;
            b.e.pendTime = INT_MIN;
            // INT_MIN less INT_MAX does not fit an int, so the eligible time must be worked out in
            // a wider type or be bounded.
            b.e.ineligiblePendTime = INT_MAX;
            b.e.startTime = (time_t)INT64_MAX;
            b.e.finishTime = (time_t)INT64_MIN;
            b.e.submitTime = (time_t)INT64_MAX;
            b.e.estStartTime = (time_t)INT64_MIN;
            b.e.exitStatus = -1;
            b.e.exitInfo = INT_MIN;
            b.e.exceptMask = -1;
            // Close to the largest float: printed in full it takes 39 digits before the point, far
            // more than an ordinary cell.
            b.e.cpuFactor = 3.4e38f;
            b.e.idleFactor = 3.4e38f;
            b.e.aps = -3.4e38f;
            b.e.maxMem = INT64_MAX;
            b.e.avgMem = INT64_MIN;
            b.e.runUsage.mem = INT64_MAX;
            b.e.runUsage.utime = INT64_MAX;
            // Adding this to the equally large utime overflows 64 bits unless the sum is guarded.
            b.e.runUsage.stime = INT64_MAX;
            b.e.runUsage.npids = -3;
            b.e.numAllocSlots = -2;
            b.e.numHostRusage = 5; /* with no entries */
            b.e.submit.numAskedHosts = 4;
            // With all option bits on, no renderer can leave early because its option is missing,
            // and it has to face the absent data.
            b.e.submit.options = b.e.submit.options2 = b.e.submit.options3 = b.e.submit.options4 = -1;
            b.e.submit.warningTimePeriod = INT_MIN;
            b.e.submit.runtimeEstimation = INT_MAX;
            for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
                b.e.submit.rLimits[i] = INT_MAX;
                b.e.submit.rLimits64[i] = INT64_MAX;
            }
            b.e.ext.sigExt.numkvs = 3; /* with no pairs */
            b.e.auxInt6 = 0;
            Ext x;
            // The three pairs are the smallest 64-bit number, a text that is no number, and a GPU
            // requirement made of empty parts.
            add_pair2submit_ext(&x.ext, 1032, "-9223372036854775808");
            add_pair2submit_ext(&x.ext, 1033, "junk");
            add_pair2submit_ext(&x.ext, 1042, "num=:::");
            b.e.submit.submitExt = x.ext;
            for (const struct column &row : column) {
                // Left to its own test above, which supplies the head that this cell reads.
                if (row.getValue == getValue_pendReason) continue;
                char tiny[1];
                int need = row.getValue(b.get(), tiny, 1);
                ASSERT_GE(need, 0) << row.names[0];
                if (need <= 1) continue;
                // A fresh buffer of the exact size lets a memory checker catch even one byte
                // written too far.
                std::vector<char> buf((size_t)need);
                EXPECT_EQ(need - 1, row.getValue(b.get(), buf.data(), need)) << row.names[0];
            }
            // In JSON mode the usage renderer can leave an array here; it is released for each
            // record, before the next one replaces it.
            if (json_hrusage) json_object_put(json_hrusage);
            json_hrusage = nullptr;
        }
    }
}

} // namespace

namespace {

TEST(RendererRobustness, ExpandedFileNamesStopGrowingAtTheirBound) {
    tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = yes;
    JobBuilder b;
    b.id(1234567890);
    b.e.submit.options = 0x10;
    std::string name;
    // 20000 times ten digits would make 200000 characters, well past the 65536 checked below.
    for (int i = 0; i < 20000; i++)
        name += "%J";
    b.e.submit.outFile = b.text(name);
    std::string cell = render(getValue_outputFile, b.get());
    EXPECT_LT(cell.size(), 65536u);
    // Position 0 with the number twice in a row shows that at least the first two replacements
    // were made.
    EXPECT_EQ(0u, cell.find("12345678901234567890"));
    EXPECT_EQ(std::string::npos, cell.find('%')); /* the rest did not fit and was dropped */
}

} // namespace

namespace {

/* The expansion is bounded by the cell the engine renders into: the
 * replacement that would take the name past 4096 bytes is not made and
 * the rest follows unchanged, whatever buffer the first call offers. */
TEST(RendererRobustness, ExpandedFileNamesStopAtTheCellSize) {
    tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = yes;
    JobBuilder b;
    b.id(1234567);
    b.e.submit.options = 0x10;
    // 4090 characters and "%J.%J" make 4095. Replacing the first %J by seven digits adds five and
    // would give 4100, so neither is replaced.
    const std::string stem(4090, 'a');
    b.e.submit.outFile = b.text(stem + "%J.%J");
    EXPECT_EQ(stem + "%J.%J", render(getValue_outputFile, b.get()));
    // From 4082 the name is 4087 long and the first replacement brings it to 4092, which fits. The
    // second would reach 4097 and is left as %J.
    b.e.submit.outFile = b.text(std::string(4082, 'a') + "%J.%J");
    EXPECT_EQ(std::string(4082, 'a') + "1234567.%J", render(getValue_outputFile, b.get()));
    tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue = nullptr;
}

} // namespace
