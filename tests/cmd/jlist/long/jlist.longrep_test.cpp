/* The long job report over in-memory job records: whole reports against
 * golden files, and the wording rules of its paragraphs. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <list>
#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;
using jobfixture::kSubmit;

namespace {

using tqtest::setParam;

// The fixture hands this object out by pointer. It has static storage, so its members start
// zeroed, and anything the code under test wrote into it would still be there for later tests.
struct tqInfo fakeInfo;
struct tqInfo *fakeTqInfo() {
    return &fakeInfo;
}
// Replaces the fixture's hook where the report has to end for lack of cluster information.
struct tqInfo *noTqInfo() {
    return nullptr;
}
// Factor for any host name asked through getCpuFactor. The hook returns a pointer, so the value
// needs storage that outlives the call.
float hostFactor = 2.0f;
float *fakeCpuFactor(const char *, int) {
    return &hostFactor;
}
// Knows a single host, "fast" with factor 4.0. Null for other names makes the report fall back to
// the job's own factor, which the per-host CPU case relies on.
float *fakeHostFactor(const char *host) {
    static float known = 4.0f;
    return strcmp(host, "fast") == 0 ? &known : nullptr;
}

/* A job record with the parts the builder does not cover. */
struct LongJob : JobBuilder {
    // Backing arrays for the record's char ** members. vm() fills slot 0, reserved() slot 1, and
    // the tests use 2 for asked hosts and 3 for excluded groups. Filling a slot again invalidates
    // the pointer handed out for it before, so two members that are live together need different
    // slots.
    std::vector<char *> lists[6];
    std::vector<xFile> copies;
    // The record points at this member once vm() has run, so a test may change qg.flag afterwards
    // and the printers see it. Builders take the job by reference because the pointers in a copied
    // record would still lead into the source object.
    struct qgInfo qg {};
    std::vector<reserveItem> items;
    // One inner vector per reserved item, holding one amount per host. Each reserveItem keeps the
    // address of an inner buffer, so these must live as long as the record.
    std::vector<std::vector<float>> values;
    std::vector<hRusage> usage;

    // Returns an array without a terminator, so the caller must set the matching count in the
    // record itself, as vm() and reserved() do. The pointer holds until the same slot is filled
    // again.
    char **list(int slot, std::initializer_list<const char *> names) {
        lists[slot].clear();
        for (const char *n : names)
            lists[slot].push_back(text(n));
        return lists[slot].data();
    }
    LongJob &ext(int key, const char *value) {
        // A non-fatal EXPECT is needed here: the fatal ASSERT forms return without a value and do
        // not compile in a function that returns a reference.
        EXPECT_EQ(0, add_pair2submit_ext(&e.submit.submitExt, key, value));
        return *this;
    }
    LongJob &copy(const char *from, int flags, const char *to) {
        copies.push_back({text(from), text(to), flags});
        // push_back may move the array, so pointer and count are stored again after each added
        // entry. Setting them once would leave xf dangling after a reallocation.
        e.submit.xf = copies.data();
        e.submit.nxf = (int)copies.size();
        return *this;
    }
    LongJob &vm(int flag, std::initializer_list<const char *> names, const char *request = "") {
        qg.flag = flag;
        // Five minutes after submission. The virtual machine event lines print this as 10:10:30,
        // which tells them apart from lines that use the start time, 10:06:35.
        qg.time1 = kSubmit + 300;
        qg.requestId = text(request);
        qg.hosts = list(0, names);
        qg.numHosts = (int)names.size();
        e.qgInfo = &qg;
        return *this;
    }
    // Names the hosts that the amounts given to item() belong to, by position. The reserve time is
    // 30 seconds after submission, hence 10:06:00 in the expected lines.
    LongJob &reserved(std::initializer_list<const char *> hosts) {
        e.allocHosts = list(1, hosts);
        e.numAllocHosts = (int)hosts.size();
        e.reserveTime = kSubmit + 30;
        return *this;
    }
    // Amounts follow the order of the hosts given to reserved(). With option 1 the expected lines
    // show the total without any host list, as for "lic".
    LongJob &item(const char *name, std::initializer_list<float> vs, int option = 0) {
        values.emplace_back(vs);
        items.push_back({text(name), (int)vs.size(), values.back().data(), option});
        /* earlier entries point into vectors that do not move */
        values.reserve(16);
        // Stored on each call so that the record's pointer and count always match the vector, even
        // if it had to grow beyond the 16 entries reserved by the constructor.
        e.reservedItems = items.data();
        e.numReservedItems = (int)items.size();
        return *this;
    }
    // The process ID decides the wording: 0 reads as dispatched, another value as started. The
    // default start is 65 seconds after submission, 10:06:35.
    LongJob &started(int pid, time_t at = kSubmit + 65) {
        e.jobPid = pid;
        e.startTime = at;
        return *this;
    }
    LongJob() {
        values.reserve(16);
        items.reserve(16);
        e.submit.options = 0x1; /* a job name was given */
        e.submit.command = text("sleep 100");
        e.cwd = text("");
        e.submit.projectName = text("default");
    }
    // The extension pairs added through ext() hang off the record and are not owned by any vector
    // here, so they are released explicitly.
    ~LongJob() { freeSubmitExt(&e.submit.submitExt); }
};

// Holds no data of its own. What the tests share are globals of the program: the jlistOps hooks,
// the unit, the format and year switches and cursor. Google Test builds a new fixture object per
// test, but that does not reset globals, so SetUp and the helpers assign the ones they depend on.
struct LongReport : ::testing::Test {
    void SetUp() override {
        // The expected texts contain clock times, so the zone is fixed. tzset makes the C library
        // take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        // Installed again before each test, which also undoes the null hook that the
        // missing-cluster test leaves behind.
        jlistOps.tq_info = fakeTqInfo;
        jlistOps.getCpuFactor = fakeCpuFactor;
        jlistOps.tq_gethostfactor = fakeHostFactor;
        // ReservationLines switches this to gigabytes. Without the reset, amounts in tests that
        // run after it could print in another unit.
        unifiedUnit = UNIT_UNDEFINED;
    }
    // Runs the complete report with standard output captured. displayLong gets the record itself
    // and rescales its CPU times in place, so calling this twice on one job with a positive cpuTo
    // would not start from the same figures.
    std::string report(LongJob &b, float cpuTo = -1.0f) {
        tqtest::FdCapture out(1);
        displayLong(&b.e, nullptr, 0, 0, 0, cpuTo);
        return out.stop();
    }
    /* One printer's pieces, unwrapped so that each case reads as one line. */
    template <typename F> std::string capture(F f, int unformatted = 1) {
        tqtest::FdCapture out(1);
        unFormatSig = unformatted;
        // The printers share this global with each other. Starting from 0 keeps what an earlier
        // piece left in it from affecting this one.
        cursor = 0;
        // The callable may run several printers in a row; their output then comes back as one
        // string, which lets a test check the order of lines.
        f();
        return out.stop();
    }
    // TQ_TEST_SOURCE_DIR comes from the build, so the golden files are read from the source tree
    // and not from the directory the test runs in.
    static std::string golden(const char *name) {
        return tqtest::readFile(std::string(TQ_TEST_SOURCE_DIR) + "/cmd/jlist/long/golden/" + name);
    }
};

// Shared by the golden report and the predicted-start test, which changes single fields
// afterwards. A changed value here therefore affects long_pending.txt as well as the 11:05:30
// lines expected there.
void pendingJob(LongJob &b) {
    b.id(1234).status(JOB_STAT_PEND).hosts({});
    b.e.submit.options |= 0x10; /* output file */
    b.e.submit.outFile = b.text("out.%J");
    b.e.submit.resReq = b.text("select[mem>100] rusage[mem=200]");
    b.e.estStartTime = kSubmit + 3600;
    b.e.submit.rLimits[9] = 3600; /* run limit */
    // In seconds; the estimate section prints 600 as 10.0 min. The predicted-start test replaces
    // it with -1 to get the "no sooner than" line.
    b.e.submit.runtimeEstimation = 600;
    b.e.ext.estRunTimeHow = 1;
}

// Three golden files print this same record: formatted, unformatted and with the year. An edit
// here has to be carried into all three.
void runningJob(LongJob &b) {
    b.id(2001).hosts({"hostB", "hostB", "hostC"});
    b.started(4321);
    b.e.submit.command =
        b.text("/opt/apps/solver/bin/solve --input /data/models/big_model.dat --iterations 500");
    b.e.cwd = b.text("work/run1");
    b.e.submit.options |= 0x80 | 0x100 | 0x400000 | 0x800; /* notify, mail, checkpointable */
    b.e.submit.mailUser = b.text("alice@example.org");
    b.e.submit.chkpntPeriod = 1800;
    b.e.submit.chkpntDir = b.text("/scratch/ckpt/last");
    // Matches the three entries in the host list above, where hostB counts twice.
    b.e.submit.numProcessors = b.e.submit.maxNumProcessors = 3;
    b.copy("in.dat", 0x2, "/tmp/in.dat").copy("res.dat", 0x5, "/tmp/res.dat");
    b.e.execHome = b.text("/home/alice");
    b.e.execCwd = b.text("/home/alice/work/run1");
    b.e.submit.rLimits[9] = 7200;
    b.e.usageUpdateTime = kSubmit + 600;
    b.e.runUsage.utime = 40;
    b.e.runUsage.stime = 2;
    b.e.runUsage.mem = 2048;
    b.e.runUsage.swap = 4096;
    b.e.runUsage.nthreads = 3;
    b.e.idleFactor = -1;
    // The first entry repeats the job's own process ID passed to started().
    b.pidList({4321, 4322});
    b.e.maxMem = 3000;
    b.e.avgMem = 1500;
}

void forwardedJob(LongJob &b) {
    b.id(3003).status(JOB_STAT_PEND).hosts({});
    b.e.dstCluster = b.text("east");
    // With -1 there is no remote ID to show, and the forwarding line stops after the cluster name.
    // A real ID adds "as Job <88>", as ForwardingLines checks.
    b.e.dstJobId = -1;
    b.e.fwdTime = kSubmit + 10;
    b.e.submit.queue = b.text("fwd_q");
}

void arrayJob(LongJob &b) {
    b.id(77).status(JOB_STAT_PEND).name("arr[1-10]").hosts({});
    b.e.recordKind = JOBINFO_KIND_3;
    // The first number is the total of the others: 4 + 0 + 3 + 0 + 0 + 1 + 2 = 10, which also fits
    // the name arr[1-10]. Keep that balance when changing a counter.
    const int counters[8] = {10, 4, 0, 3, 0, 0, 1, 2}; /* NJOBS PEND PSUSP RUN SSUSP USUSP EXIT DONE */
    memcpy(b.e.groupCounters, counters, sizeof counters);
}

void vmJob(LongJob &b) {
    b.id(4004).hosts({"hv1", "hv2"});
    b.started(555);
    // Bit 0x8 is the one the image-saved line is tested with, 0x80 the one for migration, whose
    // line names the first and second host. vm1 is given twice on purpose: the image-saved line
    // names a machine once.
    b.vm(0x8 | 0x80, {"vm1", "vm2", "vm1"});
}

TEST_F(LongReport, WholeReportsMatchTheirGoldenFiles) {
    struct Case {
        const char *file;
        void (*build)(LongJob &);
        int unformatted;
        int year;
    } cases[] = {
        {"long_pending.txt", pendingJob, 0, 0},
        {"long_running.txt", runningJob, 0, 0},
        {"long_running_uf.txt", runningJob, 1, 0},
        {"long_running_year.txt", runningJob, 0, 1},
        {"long_forwarded.txt", forwardedJob, 0, 0},
        {"long_array.txt", arrayJob, 0, 0},
        {"long_vm.txt", vmJob, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh record for each case, because the report writes into the one it prints.
        LongJob b;
        c.build(b);
        // These three are process-wide and not part of the record, so each case sets them before
        // printing; otherwise a case would inherit the format or year setting of the one before
        // it.
        unFormatSig = c.unformatted;
        tvqDisplayYear = c.year;
        cursor = 0;
        EXPECT_EQ(golden(c.file), report(b));
    }
}

TEST_F(LongReport, StateWordsAndArrayElementNames) {
    // An exited job reads ZOMBI only with bit 0x2 among the suspend reasons. The second row has
    // the same status without the bit and must stay EXIT.
    struct Case {
        int status, reason;
        const char *word;
    } states[] = {{JOB_STAT_EXIT, 0x2, "ZOMBI"}, {JOB_STAT_EXIT, 0, "EXIT"}, {0x204, 0, "WAIT"}};
    for (const Case &c : states) {
        LongJob b;
        b.status(c.status);
        b.e.suspReasons = c.reason;
        std::string out = capture([&] { prtHeader_ex(&b.e, 1, 0, 1); });
        EXPECT_NE(std::string::npos, out.find(std::string("Status <") + c.word + ">")) << out;
    }
    LongJob element;
    // The job name carries the whole index range. For a single element the report replaces the
    // bracket with that element's index, so arr[1-10] with index 5 becomes arr[5].
    element.id(99, 5).name("arr[1-10]");
    EXPECT_EQ("\nJob <99[5]>, Job Name <arr[5]>, User <alice>, Project <default>, Command <sleep 100>\n",
              capture([&] { prtHeader_ex(&element.e, 0, 0, 1); }));
}

TEST_F(LongReport, HeaderPiecesInTheirOrder) {
    // Only the part that varies is listed. The loop adds the fixed user piece before it and the
    // command piece after it, so an extra, lost or misplaced piece fails the comparison.
    struct Case {
        const char *what;
        void (*build)(LongJob &);
        const char *middle; /* between the user piece and the command piece */
    } cases[] = {
        {"names of the job's groups",
         [](LongJob &b) {
             b.e.submit.rsvId = b.text("r1");
             b.e.submit.app = b.text("app1");
             b.e.submit.sla = b.text("gold");
             b.e.submit.userGroup = b.text("ug");
         },
         " Reservation <r1>, Project <default>, Application <app1>, Service Class <gold>, User Group <ug>,"},
        {"charged user groups without a user group",
         [](LongJob &b) {
             b.e.submit.excludeUsrGroups = b.list(3, {"g1", "", "g2"});
             b.e.submit.numExcludeUsrGroups = 3;
             b.e.submit.options |= 0x400000;
         },
         " Project <default>, User Group <~g1 ~g2> Mail <>,"},
        {"interactive pseudo-terminal shell",
         [](LongJob &b) { b.e.submit.options |= 0x4000000 | 0x8000000 | 0x10000000; },
         " Project <default>, Interactive pseudo-terminal shell mode,"},
        {"frequencies of a running job",
         [](LongJob &b) {
             // The values are in kHz: 2000000 prints as 2.00 GHz and 2400000 as 2.40 GHz. The text
             // stored under 1016 does not appear in the expected line, while that of 1015 does.
             b.ext(1012, "2000000")
                 .ext(1013, "2400000")
                 .ext(1016, "tag1")
                 .ext(1017, "2400000")
                 .ext(1015, "eco");
         },
         " Project <default>, Specified CPU Frequency <2.00 GHz>, Combined CPU Frequency <2.40 GHz(auto)>, "
         "Energy "
         "policy tag <eco>,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LongJob b;
        c.build(b);
        // With 0 as the last argument the header ends right after the command piece. The state
        // test passes 1 and gets a line feed there.
        std::string out = capture([&] { prtHeader_ex(&b.e, 0, 0, 0); });
        EXPECT_EQ(std::string("\nJob <1234>, Job Name <sleep>, User <alice>,") + c.middle +
                      " Command <sleep 100>",
                  out);
    }
}

TEST_F(LongReport, TimeEventLines) {
    struct Case {
        time_t last, next;
        int remain;
        const char *text;
    } cases[] = {
        {0, 0, 0, ""},
        {0, kSubmit + 60, 0, " Last time event <none>\n Next time event <Mon Dec 21 10:06:30 2026>\n"},
        {kSubmit, 0, 90,
         " Last time event <Mon Dec 21 10:05:30 2026>\n Remain <1.50> minutes\n Next time event <none>\n"},
    };
    for (const Case &c : cases) {
        LongJob b;
        b.e.submit.timeEvent = b.text("ev1");
        b.e.auxTime1 = c.last;
        b.e.auxTime2 = c.next;
        b.e.auxInt1 = c.remain;
        EXPECT_EQ(c.text, capture([&] { prtTimeEvent(&b.e); }));
    }
}

TEST_F(LongReport, StartLineWording) {
    struct Case {
        const char *what;
        int pid;
        const char *hpc;
        // The array behind each list lives as long as cases, because the list is initialised in
        // place. Copying such a list elsewhere would not extend that lifetime.
        std::initializer_list<const char *> hosts;
        const char *line;
    } cases[] = {
        {"no process yet", 0, "N", {"hostB"}, "Mon Dec 21 10:06:35: Dispatched to <hostB>;\n"},
        {"running", 42, "N", {"hostB"}, "Mon Dec 21 10:06:35: Started on <hostB>;\n"},
        {"several hosts",
         42,
         "N",
         {"h1", "h2"},
         "Mon Dec 21 10:06:35: Started on 2 Hosts/Processors <h1> <h2>;\n"},
        {"tasks, dispatched",
         0,
         "y",
         {"hostB"},
         "Mon Dec 21 10:06:35: Dispatched 1 Task(s) on Host(s) <hostB>, Allocated 0 Slot(s) on Host(s);\n"},
        {"tasks, started",
         42,
         "Y",
         {"h1", "h2"},
         "Mon Dec 21 10:06:35: Started 2 Task(s) on Host(s) <h1> <h2>, Allocated 0 Slot(s) on Host(s);\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mixed "N", "y" and "Y" rows check that the switch to task wording ignores letter
        // case.
        setParam(TVQP_TVQ_ENABLE_HPC_ALLOCATION, c.hpc);
        LongJob b;
        b.hosts(c.hosts);
        // The process ID goes into the record as well as into the printer's argument below, so
        // both agree on whether the job runs.
        b.started(c.pid);
        EXPECT_EQ(c.line, capture([&] { prtJobStart(&b.e, 1, c.pid, 0); }));
    }
}

TEST_F(LongReport, StartLineHostsTimeAndPrefix) {
    LongJob b;
    b.hosts({"h1@west", "h2"});
    // The start is 100 seconds before submission, yet the expected line shows 10:05:30, the
    // submission time: a start may not appear earlier than the submission.
    b.started(42, kSubmit - 100); /* a start clock behind the submission host's */
    // With this set, a host without a cluster gets the destination appended, h2 becoming h2@east,
    // while h1@west already has one and is left as it is.
    b.e.subClusterName = b.text("west");
    b.e.dstCluster = b.text("east");
    EXPECT_EQ("Mon Dec 21 10:05:30: Started on 2 Hosts/Processors <h1@west> <h2@east>;\n",
              capture([&] { prtJobStart(&b.e, 1, 42, 0); }));
    EXPECT_EQ("Mon Dec 21 10:05:30:Job <1234> started on 2 Hosts/Processors <h1@west> <h2@east>;\n",
              capture([&] { prtJobStart(&b.e, 1, 42, 1); }));
    // The short form groups repeated hosts with their count, so h1 h1 h2 becomes <2*h1> <1*h2>.
    // The number in front still counts entries, 3, not distinct hosts.
    setParam(TVQP_TVQ_SHORT_HOSTLIST, "1");
    b.hosts({"h1", "h1", "h2"});
    // dstCluster is still "east" here; clearing this field alone is enough to drop the suffix.
    b.e.subClusterName = nullptr;
    EXPECT_EQ("Mon Dec 21 10:05:30: Started on 3 Hosts/Processors <2*h1> <1*h2>;\n",
              capture([&] { prtJobStart(&b.e, 1, 42, 0); }));
}

TEST_F(LongReport, ForwardingLines) {
    LongJob b;
    b.e.fwdTime = kSubmit;
    b.e.dstCluster = b.text("east");
    b.e.dstJobId = -1;
    EXPECT_EQ("Mon Dec 21 10:05:30: Job <1234> forwarded to cluster <east>;\n",
              capture([&] { prtJobForward(&b.e); }));
    b.e.dstJobId = 88;
    b.e.srcCluster = b.text("west");
    // A 64-bit job ID holds the number in the low 32 bits and the array index above them, so this
    // is 7[2]. The LL suffix matters, since shifting a 32-bit int by 32 is undefined.
    b.e.srcJobId = 7 | (2LL << 32);
    EXPECT_EQ(
        "Mon Dec 21 10:05:30: Job <7[2]> of cluster <west> accepted as Job <1234>, and forwarded to cluster "
        "<east> as Job <88>;\n",
        capture([&] { prtJobForwardAndAccept(&b.e); }));
    // A zero forward time means there is no such event, and the line is left out altogether.
    b.e.fwdTime = 0;
    EXPECT_EQ("", capture([&] { prtJobAccept(&b.e); }));
}

TEST_F(LongReport, PredictedStartAndForcedRunLines) {
    LongJob pend;
    pendingJob(pend);
    // Takes the run time estimate away from the shared pending job, leaving the estimated start
    // time of one hour after submission, 11:05:30.
    pend.e.submit.runtimeEstimation = -1;
    std::string out = report(pend);
    EXPECT_NE(std::string::npos,
              out.find("Mon Dec 21 11:05:30: Job will start no sooner than indicated time stamp;\n"));

    LongJob planned;
    pendingJob(planned);
    planned.e.ext.flag = 0x1;
    EXPECT_EQ(std::string::npos, report(planned).find("indicated time stamp"));

    LongJob info;
    pendingJob(info);
    info.e.additionalInfo = info.text("queue pressure");
    // The additional text goes on a line of its own, indented by 21 blanks.
    EXPECT_NE(std::string::npos, report(info).find("Mon Dec 21 11:05:30: Estimated job start time;\n" +
                                                   std::string(21, ' ') + "queue pressure\n"));

    // The year is switched on to show the difference between two lines of one report: the jforce
    // line keeps its form without a year, the submission line gains 2026.
    tvqDisplayYear = 1;
    LongJob forced;
    forced.e.jforceUser = forced.text("admin");
    forced.e.jforceTime = kSubmit + 5;
    out = report(forced);
    EXPECT_NE(std::string::npos,
              out.find("Mon Dec 21 10:05:35: Job <1234> is in jforce processing by <admin>;\n"))
        << out;
    /* the submission line follows the year setting */
    EXPECT_NE(std::string::npos, out.find("Mon Dec 21 10:05:30 2026: Submitted from host <hostA>"));
}

TEST_F(LongReport, CpuTimesAreNormalisedToTheAskedFactor) {
    struct Case {
        const char *what;
        const char *firstHost;
        float cpuTo;
        float want;
    } cases[] = {
        {"host of the host specification", "spec", 4.0f, 50.0f}, /* 100 * 2.0 / 4.0 */
        {"lost_and_found keeps factor 1", "lost_and_found", 4.0f, 25.0f},
        {"no factor asked", "spec", 0.0f, 100.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LongJob b;
        b.hosts({c.firstHost});
        b.started(42);
        b.e.submit.hostSpec = b.text("spec");
        b.e.cpuFactor = 100.0f;
        // Called for its effect on the record. The printed text is dropped, and the check below
        // reads the CPU time that the report scaled in place.
        report(b, c.cpuTo);
        EXPECT_FLOAT_EQ(c.want, b.e.cpuFactor);
    }
    /* per-host times: each host by its own factor, else the job's */
    LongJob b;
    b.hosts({"spec"});
    b.started(42);
    b.e.submit.hostSpec = b.text("spec");
    // A value that must not survive: with per-host figures present, the job's CPU time becomes
    // their sum.
    b.e.cpuFactor = 1.0f;
    b.usage = {{b.text("fast"), 0, 0, 10, 3, {}}, {b.text("slow"), 0, 0, 9, 1, {}}};
    b.e.hostRusage = b.usage.data();
    b.e.numHostRusage = 2;
    report(b, 4.0f);
    EXPECT_EQ(10, b.usage[0].utime); /* 10 * 4.0 / 4.0 */
    EXPECT_EQ(3, b.usage[0].stime);
    EXPECT_EQ(4, b.usage[1].utime); /* 9 * 2.0 / 4.0, truncated */
    EXPECT_EQ(0, b.usage[1].stime);
    // The sum of the scaled and truncated host times: 10 + 3 + 4 + 0 = 17.
    EXPECT_FLOAT_EQ(17.0f, b.e.cpuFactor);
}

/* An input file that is both named and spooled. */
void bothInputs(LongJob &b) {
    // Both option bits refer to the one inFile name. That is why the unexpanded form shows two
    // pieces with the same name, and the expanded form only one.
    b.e.submit.options |= 0x8;
    b.e.submit.options2 |= 0x80;
    b.e.submit.inFile = b.text("in");
}

TEST_F(LongReport, FileNamesAndCopies) {
    struct Case {
        const char *what;
        const char *expand;
        void (*build)(LongJob &);
        const char *pieces;
    } cases[] = {
        {"input and spooled input", "n", bothInputs,
         ", CWD <$HOME>, Input File <in>, Input File(Spooled) <in>"},
        {"expanded input is shown once", "Y", bothInputs, ", CWD <$HOME>, Input File <in>"},
        {"job ID and index expanded", "y",
         [](LongJob &b) {
             b.id(1234, 7);
             b.e.submit.options |= 0x10 | 0x20;
             b.e.submit.options2 |= 0x800000;
             b.e.submit.outFile = b.text("out%J.%I");
             b.e.submit.errFile = b.text("err%J");
         },
         ", CWD <$HOME>, Output File <out1234.7>, Error File (overwrite) <err1234>"},
        {"no array element: index 0", "y",
         [](LongJob &b) {
             b.e.submit.options |= 0x10;
             b.e.submit.outFile = b.text("out%J.%I");
         },
         ", CWD <$HOME>, Output File <out1234.0>"},
        {"copy operators", "n",
         [](LongJob &b) {
             // The flags choose the operator between the names: 0x5 gives >>, 0x21 gives @> and
             // 0xa gives <<.
             b.copy("a", 0x5, "b").copy("c", 0x21, "d").copy("e", 0xa, "f");
             b.e.cwd = b.text("/abs/dir");
         },
         ", CWD </abs/dir>, Copy Files \"a >> b\" \"c @> d\" \"e << f\""},
        {"resolved and specified directories", "n",
         [](LongJob &b) {
             // The resolved directory is shown as the CWD and the one given by the user as
             // Specified CWD, where the relative "w" is written as $HOME/w.
             b.e.subcwd = b.text("/home/alice/w");
             b.e.cwd = b.text("w");
             b.e.submit.options3 |= 0x40;
             b.e.submit.outdir = b.text("/out");
         },
         ", CWD </home/alice/w>, Specified CWD <$HOME/w>, Outdir </out>"},
    };
    calledByJlistFlag = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setParam(TVQP_TVQ_JLIST_EXPAND_JOBID, c.expand);
        LongJob b;
        c.build(b);
        EXPECT_EQ(c.pieces, capture([&] { prtFileNames(&b.e, 1); }));
    }
}

TEST_F(LongReport, SubmissionDetails) {
    struct Case {
        const char *what;
        void (*build)(LongJob &);
        const char *pieces;
    } cases[] = {
        {"checkpoint directory takes the job ID",
         [](LongJob &b) {
             // The last path component is replaced by the job ID, so /var/ckpt/old becomes
             // /var/ckpt/55. A name without a slash has no component to replace and is printed
             // unchanged, as in the next case.
             b.id(55);
             b.e.submit.options |= 0x800;
             b.e.submit.chkpntDir = b.text("/var/ckpt/old");
         },
         ", Checkpoint directory </var/ckpt/55>;\n"},
        {"checkpoint directory without a slash",
         [](LongJob &b) {
             b.e.submit.options |= 0x800;
             b.e.submit.chkpntDir = b.text("ckpt");
         },
         ", Checkpoint directory <ckpt>;\n"},
        {"notification of exits asked through the extension flags",
         [](LongJob &b) {
             // The value "5" is a bit mask: bit 1 asks for notice of the exit, as the case with
             // "1" alone shows, which joins with the begin bit 0x100 into "begins/exits".
             b.e.submit.options |= 0x100;
             b.ext(1088, "5").ext(1089, "DONE");
         },
         ", Notify when job begins/exits, Job requested notification when it reaches the <DONE> state;\n"},
        {"option mask without a known bit prints nothing",
         [](LongJob &b) { b.ext(1045, "64").ext(1046, "x"); }, ";\n"},
        {"options of the mask that have values",
         [](LongJob &b) { b.ext(1045, "7").ext(1046, "on").ext(1048, "2"); },
         ", Requested VAK Options <vak=on: cn_mem=2>;\n"},
        {"processor range and hosts",
         [](LongJob &b) {
             // Different minimum and maximum print as the range 2-4.
             b.e.submit.numProcessors = 2;
             b.e.submit.maxNumProcessors = 4;
             b.e.submit.askedHosts = b.list(2, {"h1", "h2"});
             b.e.submit.numAskedHosts = 2;
         },
         ", 2-4 Processors Requested, Specified Hosts <h1>, <h2>;\n"},
        {"dependency with orphan termination",
         [](LongJob &b) {
             b.e.submit.dependCond = b.text("done(12)");
             b.e.submit.options4 |= 0x8000;
         },
         ", Dependency Condition <done(12)> - immediate orphan termination for job <Y>;\n"},
        {"begin and end notification", [](LongJob &b) { b.e.submit.options |= 0x80 | 0x100; },
         ", Notify when job begins/ends;\n"},
        {"begin notification", [](LongJob &b) { b.e.submit.options |= 0x100; },
         ", Notify when job begins;\n"},
        {"exit notification by the extension flag alone", [](LongJob &b) { b.ext(1088, "1"); },
         ", Notify when job exits;\n"},
        {"end notification", [](LongJob &b) { b.e.submit.options |= 0x80; }, ", Notify when job ends;\n"},
        {"resource-connector account", [](LongJob &b) { b.ext(1088, "64").ext(1110, "acct1"); },
         ", RC_ACCOUNT <acct1>;\n"},
        {"exclusive, re-runnable, forced restart",
         [](LongJob &b) { b.e.submit.options |= 0x40 | 0x4000 | 0x2000 | 0x1000; },
         ", Exclusive Execution, Re-runnable, Restart force;\n"},
        {"not re-runnable and restart",
         [](LongJob &b) {
             // Bit 0x2000 alone gives a plain restart. The case before adds 0x1000 to it, which
             // turns the wording into "Restart force".
             b.e.submit.options |= 0x2000;
             b.e.submit.options3 |= 0x100;
         },
         ", Not Re-runnable, Restart;\n"},
        {"checkpoint periods in minutes",
         [](LongJob &b) {
             // Both periods are stored in seconds and printed in minutes, 600 as 10 and 1200 as
             // 20.
             b.e.submit.options |= 0x800;
             b.e.submit.initChkpntPeriod = 600;
             b.e.submit.chkpntPeriod = 1200;
         },
         ", Initial checkpoint period 10 minute(s), Checkpoint period 20 minute(s);\n"},
        {"resizable without a notification command",
         [](LongJob &b) { b.e.submit.options3 |= 0x40000 | 0x80000; },
         ", Autoresizable, Notification command <<NULL>>;\n"},
        {"priority, warning action and time, migration threshold",
         [](LongJob &b) {
             b.e.submit.options2 |= 0x200 | 0x4000 | 0x2000;
             b.e.submit.userPriority = 5;
             b.e.submit.warningAction = b.text("URG");
             // Only whole minutes are shown: 150 seconds print as 2.
             b.e.submit.warningTimePeriod = 150;
             b.e.submit.options3 |= 0x800;
             b.e.submit.migThreshold = 300;
         },
         ", User Priority <5>, Job warning action <URG>, Job action warning time <2 minute(s)>, Migration "
         "threshold 5 minute(s);\n"},
        {"machine template with type, action and live migration",
         [](LongJob &b) {
             b.e.submit.options4 |= 0x2 | 0x8 | 0x10 | 0x100000;
             b.e.submit.zqTmpls = b.text("t1");
             b.e.submit.zqVmActions = b.text("save");
         },
         ", Requested machine template <t1>, Requested machine type <pm>, Requested vm action <save>, "
         "Requested livemigvm <n>;\n"},
        {"no machine template", [](LongJob &b) { b.e.submit.options4 |= 0x1; },
         ", Requested machine template <none>;\n"},
        {"data and stage requirements",
         [](LongJob &b) {
             b.e.submit.options4 |= 0x200000 | 0x800000 | 0x40000000 | 0x20000;
             b.e.dataGroup = b.text("dg");
         },
         ", memory/swap limit enforced per-job/per-host, Data Requirement Requested, Data User Group <dg>, "
         "Stage requirement requested;\n"},
        {"pending time limits in minutes",
         [](LongJob &b) {
             b.e.submit.options4 |= 0x2000000 | 0x4000000;
             // The limits travel as text in the extension list and are in seconds, 600 becoming 10
             // minutes. The option bit alone is not enough: the next case sets it without the key
             // and expects no piece.
             b.ext(1030, "600").ext(1031, "120");
         },
         ", Specified pending time limit <10> minutes, Specified eligible pending time limit <2> minutes;\n"},
        {"a pending time limit without its key", [](LongJob &b) { b.e.submit.options4 |= 0x2000000; }, ";\n"},
        {"requested attributes", [](LongJob &b) { b.ext(1088, "16").ext(1104, "rack=r1"); },
         ", Requested Attributes <rack=r1>;\n"},
        {"GPU requirement from the extension list",
         [](LongJob &b) {
             b.e.submit.options4 |= 0x10000000;
             b.ext(1036, "2").ext(1037, "3").ext(1070, "TeslaV100");
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LongJob b;
        c.build(b);
        std::string out = capture([&] { prtSubDetails(&b.e, nullptr); });
        // A null text marks the GPU case, where just the beginning of the piece and the model name
        // are checked, so other parts of the requirement may change without failing this test.
        if (c.pieces)
            EXPECT_EQ(c.pieces, out);
        else
            EXPECT_TRUE(out.rfind(", Requested GPU <num=2:", 0) == 0 &&
                        out.find("gmodel=TeslaV100") != std::string::npos)
                << out;
    }
}

TEST_F(LongReport, EstimatedRunTimeSection) {
    // An estimate of 0 still prints, as 0.0 min; -1 is what suppresses the section. The second
    // number selects the closing words: 3 names the queue configuration, 9 names no source.
    struct Case {
        int estimate, how;
        const char *tail;
    } cases[] = {
        {0, 3, " ESTIMATED_RUNTIME:\n 0.0 min of hostA based on queue configuration.\n"},
        {600, 9, " ESTIMATED_RUNTIME:\n 10.0 min of hostA\n"},
        {-1, 1, ""},
    };
    for (const Case &c : cases) {
        LongJob b;
        b.e.submit.runtimeEstimation = c.estimate;
        b.e.ext.estRunTimeHow = c.how;
        EXPECT_EQ(c.tail, capture([&] { prtEstimatedRuntime(&b.e, "hostA", 0, 1.0f); })) << c.estimate;
    }
}

TEST_F(LongReport, ReplaceStringKeepsWithinItsArea) {
    char text[JL_REPLACE_AREA];
    strcpy(text, "a%Jb%Jc");
    // The text is changed in place and the same buffer returned, so the caller must provide the
    // full JL_REPLACE_AREA and not just room for the string.
    EXPECT_STREQ("a12b12c", replaceString(text, "%J", "12"));
    /* the second replacement would pass the area: it and the rest stay */
    std::string big(4000, 'x');
    // The doubled percent signs leave a literal %J in the buffer. Putting 4000 characters behind
    // the 4080 already there would need 8080, so the text has to come out as it went in.
    snprintf(text, sizeof text, "%s%%J%%J", std::string(4080, 'y').c_str());
    replaceString(text, "%J", big.c_str());
    EXPECT_EQ(std::string(4080, 'y') + "%J%J", text);
    /* what fits replaces; an unreplaced rest that does not fit is dropped */
    snprintf(text, sizeof text, "%%J%%J%s", std::string(100, 'z').c_str());
    // The first %J becomes 4000 characters. What follows, %J and 100 letters, would bring the
    // total to 4102 plus the terminator, which must exceed the area for this case to hold. A
    // larger JL_REPLACE_AREA needs larger numbers here.
    replaceString(text, "%J", big.c_str());
    EXPECT_EQ(big, text);
}

TEST_F(LongReport, ReservationLines) {
    unifiedUnit = UNIT_GB;
    setParam(TVQP_TAV_UNIT_FOR_LIMITS, "GB");
    LongJob b;
    // Amounts are added over the hosts: tmp gives 100 + 50 = 150. A host with amount 0 is left
    // out, so mem names h1 alone and reads "host" in the singular.
    b.reserved({"h1", "h2"})
        .item("slots", {1, 1})
        .item("tmp", {100, 50})
        .item("mem", {2, 0})
        .item("lic", {3}, 1);
    EXPECT_EQ("Mon Dec 21 10:06:00: Reserved <2> job slots on host(s) <h1> <h2>;\n"
              "Mon Dec 21 10:06:00: Reserved <150> MB tmp on host(s) <100MB*h1> <50MB*h2>;\n"
              "Mon Dec 21 10:06:00: Reserved <2> GB memory on host <2GB*h1>;\n"
              "Mon Dec 21 10:06:00: Reserved <3> lic;\n",
              capture([&] { prtJobReserv(&b.e); }));
}

TEST_F(LongReport, ReservedAmountsBeyondTheRangeAreHeldAtItsEnd) {
    LongJob b;
    // Both floats lie far outside a 64-bit integer, where a plain conversion is undefined in C++.
    // The expected figures are the limits 2^63 - 1 and -2^63.
    b.reserved({"h1"}).item("lic", {1e30f}, 1).item("ngpu", {-1e30f});
    EXPECT_EQ("Mon Dec 21 10:06:00: Reserved <1> job slot on host <h1>;\n"
              "Mon Dec 21 10:06:00: Reserved <9223372036854775807> lic;\n"
              "Mon Dec 21 10:06:00: Reserved <-9223372036854775808> ngpu on host;\n",
              capture([&] { prtJobReserv(&b.e); }));
}

TEST_F(LongReport, NoClusterInformationEndsTheCommand) {
    jlistOps.tq_info = noTqInfo;
    LongJob b;
    // EXPECT_EXIT runs the report in a child process, so the exit does not end the test program.
    // The pattern is matched against standard error, and 255 is also what a parent sees of
    // exit(-1).
    EXPECT_EXIT(report(b), ::testing::ExitedWithCode(255), "^tq_info");
}

TEST_F(LongReport, PredispatchAndProvisioningLines) {
    setParam(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME, "y");
    LongJob b;
    b.hosts({"hv1", "hv1", "hv2"});
    b.started(42);
    b.vm(0x2 | 0x1, {"vm1", "vm2"});
    EXPECT_EQ("Mon Dec 21 10:06:35: Allocated on 3 Hypervisors <2*hv1> <1*hv2>, waiting for virtual machines "
              "<vm1> <vm2> to start up;\n",
              capture([&] { prtJobPredispatched(&b.e, 1, 42); }));
    // The same record with 2 as the second argument prints nothing.
    EXPECT_EQ("", capture([&] { prtJobPredispatched(&b.e, 2, 42); }));
    // This line names a host once, so hv1 hv1 hv2 counts as 2, and it carries the submission time.
    // The line above counts 3 entries and uses the start time.
    EXPECT_EQ("Mon Dec 21 10:05:30: Will start on 2 Hosts <hv1> <hv2>. Waiting for machine provisioning;\n",
              capture([&] { prtJobProvInfo(&b.e); }));

    LongJob one;
    one.hosts({"hv1"});
    one.started(42);
    // With no virtual machine names to list, the line waits for the provision request instead.
    one.vm(0x2 | 0x1, {}, "req7");
    EXPECT_EQ("Mon Dec 21 10:06:35: Allocated on Hypervisor <hv1>, waiting for provision request <req7> to "
              "finish;\n",
              capture([&] { prtJobPredispatched(&one.e, 1, 42); }));
    // The allocation line depends on this parameter: once it is unset, the record that printed
    // above yields nothing.
    setParam(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME, nullptr);
    EXPECT_EQ("", capture([&] { prtJobPredispatched(&b.e, 1, 42); }));

    b.vm(0x8, {"vm1", "vm2", "vm1"});
    EXPECT_EQ(
        "Mon Dec 21 10:10:30: Job virtual machine image saved, <vm1> <vm2>, waiting for re-scheduled;\n",
        capture([&] { prtJobQGVMSaved(&b.e); }));
}

/* What the start line says of machines that are still being provided,
 * and the lines that follow it for virtual machines. */
TEST_F(LongReport, StartLineWhileMachinesAreProvided) {
    struct Case {
        const char *what, *hidden;
        int flag;
        // With hypervisor names hidden, these names stand in for the host in the first case. In
        // the case without waiting they appear on a second line, after the one naming the
        // hypervisor.
        std::initializer_list<const char *> vms;
        const char *request, *lines;
    } cases[] = {
        {"virtual machines starting up on hidden hypervisors",
         "y",
         0x1 | 0x2,
         {"vm1"},
         "req7",
         "Mon Dec 21 10:06:35: Will start on <vm1>, waiting for virtual machine(s) <vm1> starting up;\n"},
        {"machines starting up",
         "n",
         0x1 | 0x20,
         {},
         "req8",
         "Mon Dec 21 10:06:35: Will start on <hv1>, waiting for machine(s) starting up;\n"},
        {"provisioning",
         "n",
         0x1,
         {},
         "req8",
         "Mon Dec 21 10:06:35: Will start on <hv1>, waiting for machine provisioning, provision request "
         "<req8>;\n"},
        {"a provision request is needed to wait",
         "n",
         0x1,
         {},
         "",
         "Mon Dec 21 10:06:35: Started on <hv1>;\n"},
        {"running on virtual machines",
         "n",
         0,
         {"vm1", "vm2"},
         "",
         "Mon Dec 21 10:06:35: Started on <hv1>;\n"
         "Mon Dec 21 10:06:35: Running on virtual machines 1 Hosts/Processors <vm1> <vm2>;\n"},
        {"saving the image",
         "n",
         0x4,
         {},
         "req9",
         "Mon Dec 21 10:06:35: Started on <hv1>;\n"
         "Mon Dec 21 10:10:30: Saving job virtual machine image, waiting for Provision request <req9> "
         "complete;\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setParam(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME, c.hidden);
        LongJob b;
        b.hosts({"hv1"});
        b.started(42);
        b.vm(c.flag, c.vms, c.request);
        // One call may print two lines: the start line at 10:06:35, then, for a running or saving
        // virtual machine, a line of its own.
        EXPECT_EQ(c.lines, capture([&] { prtJobStart(&b.e, 1, 42, 0); }));
    }
    // The parameter is process-wide, so it is removed for whatever runs after this test.
    setParam(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME, nullptr);
}

TEST_F(LongReport, VirtualMachineEvents) {
    LongJob b;
    b.hosts({"hv1", "hv2", "hv3"});
    b.vm(0x10 | 0x200, {"vm1"}, "req9");
    EXPECT_EQ("Mon Dec 21 10:10:30: Restoring job virtual machine  <vm1> on host 3 Hosts/Processors <hv1> "
              "<hv2> <hv3>, "
              "waiting for request <req9> complete;\n"
              "Mon Dec 21 10:10:30: ZQ job virtual machine checkpoint starting;\n"
              "Mon Dec 21 10:10:30: Job is being migrated from <hv1> to <hv2>;\n",
              capture([&] {
                  prtJobQGRestoringVM(&b.e);
                  prtJobQGCheckpoint(&b.e);
                  // The migration bit is added between the calls, through the member that the
                  // record's qgInfo points to. The line then names the first two hosts as source
                  // and target; hv3 has no part in it.
                  b.qg.flag |= 0x80;
                  prtJobQGMigratingVM(&b.e);
              }));
}

} // namespace
