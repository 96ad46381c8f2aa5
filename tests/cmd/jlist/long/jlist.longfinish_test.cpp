/* The second half of the long job report: the finish and usage paragraph,
 * the closing sections and the affinity, host file and data tables. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <list>
#include <limits>
#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;
using jobfixture::kSubmit;

namespace {

using tqtest::setParam;

// Static storage, so the struct is zeroed before the first test. The same object is passed
// straight to the print functions and handed out by fakeTqInfo().
struct tqInfo fakeInfo;
struct tqInfo *fakeTqInfo() {
    return &fakeInfo;
}

// Owns the storage the job entry `e` points into: vector buffers for hosts, process groups, kill
// reasons and files. A Job must therefore outlive the print call, and a builder that adds an
// element has to store the data() pointer again. The builders return *this by reference, so
// chained calls all fill the same object.
struct Job : JobBuilder {
    std::vector<hRusage> usage;
    std::vector<std::vector<param_entry>> entries;
    std::vector<int> pgids;
    std::vector<keyVal> sig;
    std::vector<stinfile> files;
    Job() {
        // The hRusage records point at the buffers of these inner vectors. With room reserved, the
        // outer vector does not reallocate for the first 16 hosts.
        entries.reserve(16);
        e.submit.command = text("sleep 100");
        e.idleFactor = -1;
        e.exitInfo = -1;
        // -1 stands for "no figure", because 0 is a real value: UsageBlockFigures expects "MEM: 0
        // Kbytes" for 0 and no item at all for -1.
        e.runUsage.mem = e.runUsage.swap = -1;
    }
    // Releases the list that ext() builds through add_pair2submit_ext. The vectors free themselves
    // afterwards, when the members are destroyed.
    ~Job() { freeSubmitExt(&e.submit.submitExt); }
    Job &ext(int key, const char *value) {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns Job &.
        EXPECT_EQ(0, add_pair2submit_ext(&e.submit.submitExt, key, value));
        return *this;
    }
    Job &host(const char *name, int64_t utime, int64_t stime,
              std::initializer_list<std::pair<const char *, const char *>> kvs = {}) {
        // A vector is added even for a host without pairs, so entries.back() always belongs to
        // this host. Its pairs must be complete before data() is taken below, since a further push
        // could move them.
        entries.emplace_back();
        for (auto &kv : kvs)
            entries.back().push_back({1, text(kv.first), text(kv.second), nullptr});
        hRusage h{};
        h.hostName = text(name);
        h.mem = h.swap = -1;
        h.utime = utime;
        h.stime = stime;
        h.pkvps.num_params = (int)entries.back().size();
        h.pkvps.param = entries.back().data();
        usage.push_back(h);
        // Stored again after every push, because a growing vector may move its records and leave
        // the old pointer dangling.
        e.hostRusage = usage.data();
        e.numHostRusage = (int)usage.size();
        return *this;
    }
    Job &msg(int idx, const char *desc, const char *user) {
        // message() has to append to msgs first; the next line then sets the sender on that new
        // last element.
        message(idx, desc);
        msgs.back().userName = text(user);
        return *this;
    }
    Job &killReason(const char *why) {
        sig.push_back({text("KILL_REASON"), text(why)});
        e.ext.sigExt.kvs = sig.data();
        e.ext.sigExt.numkvs = (int)sig.size();
        return *this;
    }
    // Null host or name stays null, so a case can build an entry without a name. A size of -1
    // turns into the largest uint64_t in the cast, and the tables are expected to show it as "-".
    Job &file(int options, const char *host, const char *name, int64_t size, time_t modified) {
        files.push_back({options, host ? text(host) : nullptr, name ? text(name) : nullptr, nullptr,
                         (uint64_t)size, modified});
        e.stinFiles = files.data();
        e.numStinFiles = (int)files.size();
        return *this;
    }
};

// Puts the process-wide state the printers read into a known condition before each test. Tests
// that change other globals or parameters put them back themselves.
struct LongTail : ::testing::Test {
    void SetUp() override {
        // The expected stamps are literal UTC times, with kSubmit being Mon Dec 21 10:05:30.
        // tzset() makes the C library pick up the new TZ before a time is formatted.
        setenv("TZ", "UTC", 1);
        tzset();
        jlistOps.tq_info = fakeTqInfo;
        unifiedUnit = UNIT_UNDEFINED;
        tvqMode_ = 0; /* no scheduling parameters unless a case asks */
    }
    // Runs f with descriptor 1 redirected and returns what it wrote. `unformatted` goes into the
    // global unFormatSig, which selects between wrapped, padded output and the flat form. It is
    // set on every call, so a value from an earlier capture does not carry over.
    template <typename F> std::string capture(F f, int unformatted = 0) {
        tqtest::FdCapture out(1);
        unFormatSig = unformatted;
        // Also global; zeroed so that output from an earlier capture cannot influence where this
        // one breaks its lines.
        cursor = 0;
        f();
        // The capture sits below stdio, so text still in the stdout buffer would be missing from
        // the result if stop() came first.
        fflush(stdout);
        return out.stop();
    }
    std::string finish(Job &b, int unformatted = 0) {
        return capture([&] { prtJobFinish(&b.e, nullptr, &fakeInfo, 0); }, unformatted);
    }
};

const char kEnd[] = "Mon Dec 21 11:05:30"; /* kSubmit + 3600 */

// The exit status is a wait status: 0x100 has 1 in the high byte and reads as exit code 1, while 9
// in the low bits reads as signal 9. With neither, the sentence stops at "Exited" and the CPU time
// follows directly. Status 0xC0 has two bits set and must still give the same sentence as a plain
// done job.
TEST_F(LongTail, OutcomeSentenceFollowsTheWaitStatus) {
    struct Case {
        const char *what;
        int status, exitStatus, exitInfo;
        const char *sentence;
    } cases[] = {
        {"done", JOB_STAT_DONE, 0, -1, "Done successfully."},
        {"done, post-processed", 0xC0, 0, -1, "Done successfully."},
        {"exit code", JOB_STAT_EXIT, 0x100, -1, "Exited with exit code 1."},
        {"signal, no internal name", JOB_STAT_EXIT, 9, 0, "Exited by signal 9."},
        {"no status", JOB_STAT_EXIT, 0, -1, "Exited The CPU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Job b;
        b.status(c.status);
        b.e.exitStatus = c.exitStatus;
        b.e.exitInfo = c.exitInfo;
        b.e.startTime = kSubmit + 60;
        b.e.finishTime = kSubmit + 3600;
        // Despite its name, cpuFactor carries the CPU seconds used: 12.34 is printed as 12.3, with
        // one decimal.
        b.e.cpuFactor = 12.34f;
        std::string out = finish(b);
        EXPECT_NE(std::string::npos, out.find(std::string(kEnd) + ": " + c.sentence)) << out;
        EXPECT_NE(std::string::npos, out.find("The CPU time used is 12.3 seconds.\n")) << out;
    }
}

TEST_F(LongTail, ZombieAndExitLines) {
    Job zombie;
    zombie.status(JOB_STAT_EXIT);
    // Together with JOB_STAT_EXIT this gives a job whose kill is still outstanding. The report
    // then says that termination was requested instead of naming an exit code, and it ends without
    // the blank line the exited jobs below get.
    zombie.e.suspReasons = 0x2;
    zombie.e.exitInfo = 0;
    zombie.e.finishTime = kSubmit + 3600;
    EXPECT_EQ(std::string(kEnd) +
                  ": Termination request issued; the job will be killed once the host is ok;\n",
              finish(zombie, 1));

    struct Case {
        int exitInfo;
        const char *reason;
        const char *tail;
    } cases[] = {
        {0, nullptr, ": Completed <exit>.\n"},
        {0, "over limit", ": Completed <exit>; kill reason: over limit.\n"},
    };
    for (const Case &c : cases) {
        Job b;
        // With the empty host list no CPU time sentence follows the outcome. The expected text is
        // two stamped lines, the outcome and the completion, and then a blank line.
        b.status(JOB_STAT_EXIT).hosts({});
        // High byte 2, hence "Exited with exit code 2."
        b.e.exitStatus = 0x200;
        b.e.exitInfo = c.exitInfo;
        b.e.finishTime = kSubmit + 3600;
        if (c.reason) b.killReason(c.reason);
        EXPECT_EQ(std::string(kEnd) + ": Exited with exit code 2.\n" + kEnd + c.tail + "\n", finish(b));
    }
    /* a non-zero code names its reason between the two */
    Job coded;
    coded.status(JOB_STAT_EXIT).hosts({});
    // Only the text on either side of the reason is checked, so the wording chosen for code 5 may
    // change without breaking this test.
    coded.e.exitInfo = 5;
    coded.e.finishTime = kSubmit + 3600;
    coded.killReason("admin");
    std::string out = finish(coded);
    EXPECT_NE(std::string::npos, out.find(std::string(kEnd) + ": Completed <exit>; ")) << out;
    EXPECT_NE(std::string::npos, out.find("; kill reason: admin.\n")) << out;
}

// The start lies before the submission, so the recorded finish time, which would print as
// 10:05:40, is not used. The stamp is kSubmit plus the CPU seconds cut to a whole number: 10:05:30
// + 30 = 10:06:00. Rounding 30.9 up would give 10:06:01.
TEST_F(LongTail, DoneJobWithSkewedClocksIsStampedSubmissionPlusCpu) {
    Job b;
    b.status(JOB_STAT_DONE).hosts({});
    b.e.startTime = kSubmit - 50; /* execution host clock behind */
    b.e.finishTime = kSubmit + 10;
    b.e.cpuFactor = 30.9f;
    EXPECT_EQ("Mon Dec 21 10:06:00: Done successfully.\n\n", finish(b));
}

// Converting 1e30 to an integer time is undefined behaviour in C++, so the value has to be limited
// before the cast. The expected stamp comes from jllong::stamp, which spares the test from
// spelling out the largest time_t.
TEST_F(LongTail, DoneJobWithAHugeCpuFactorIsStampedAtTheLastTime) {
    Job b;
    b.status(JOB_STAT_DONE).hosts({});
    b.e.startTime = kSubmit - 50;
    b.e.finishTime = kSubmit + 10;
    b.e.cpuFactor = 1e30f; /* no whole number of seconds a time can hold */
    EXPECT_EQ(jllong::stamp(std::numeric_limits<time_t>::max()) + ": Done successfully.\n\n", finish(b));
}

TEST_F(LongTail, PerHostCpuTimesAndGpuEnergy) {
    // A global that SetUp() does not reset, so the last line of the test clears it. The EXPECT
    // checks in between do not leave the function, which means that line is reached even when one
    // fails.
    bShowGPU = 1;
    Job b;
    b.status(JOB_STAT_DONE).hosts({"h1", "h2"});
    b.e.finishTime = kSubmit + 3600;
    b.e.cpuFactor = 10;
    // In the usage string '#' ends the GPU name and '!' separates the figures. CPU time per host
    // is user plus system time: 3 + 2 = 5 for h1 and 1 + 0 = 1 for h2.
    b.host("h1", 3, 2, {{"HOST_GPU_USAGE", "gpu0#Total Execution Time: 5s!Energy Consumed: 12.5"}});
    b.host("h2", 1, 0);
    // Stamp length plus one, 19 + 1 = 20 blanks, so that the host lines are indented past the time
    // stamp.
    const std::string pad(strlen(kEnd) + 1, ' ');
    EXPECT_EQ(std::string(kEnd) + ": Done successfully. The CPU time used is 10.0 seconds.\n" + pad +
                  " HOST: h1; CPU_TIME: 5 seconds\n" + pad + "    gpu0\n" + pad +
                  "        Total Execution Time: 5s\n" + pad + "        Energy Consumed: 12.5\n\n\n" + pad +
                  " HOST: h2; CPU_TIME: 1 seconds\n" + "GPU Energy Consumed: 12.500000 Joules\n\n",
              finish(b));

    // prtGPUInfo adds the energy it finds to *sum, which is how the finish report gets its total
    // over the GPUs. Starting from 0, one GPU with 0.05 leaves 0.05.
    double sum = 0;
    EXPECT_EQ("gpu0; Energy Consumed: 0.05; ",
              capture([&] { prtGPUInfo("", "gpu0#Energy Consumed: 0.05", &sum); }, 1));
    EXPECT_DOUBLE_EQ(0.05, sum);
    // A null first argument suppresses the output altogether, unlike the empty string used in the
    // other calls.
    EXPECT_EQ("", capture([&] { prtGPUInfo(nullptr, "x", &sum); }));
    /* a list of IDs without figures */
    std::string ids = capture([&] { prtGPUInfo("", "0,1-", &sum); });
    // Without a '#' the string is taken as a comma-separated list of IDs. Each ID gets its own
    // block with "-" for the figures, and the trailing '-' of "0,1-" does not become part of the
    // second ID.
    EXPECT_NE(std::string::npos, ids.find("    GPU ID: 0\n        Total Execution Time: -\n")) << ids;
    EXPECT_NE(std::string::npos, ids.find("    GPU ID: 1\n")) << ids;
    EXPECT_NE(std::string::npos, ids.find("SM Utilization (%): -\n")) << ids;

    Job low;
    low.status(JOB_STAT_DONE);
    low.e.finishTime = kSubmit + 3600;
    low.host("h1", 1, 0, {{"HOST_GPU_USAGE", "gpu0#Energy Consumed: 0.05"}});
    // A total as small as 0.05 is shown as "-" in the closing line, where 12.5 was printed as a
    // number.
    EXPECT_NE(std::string::npos, finish(low).find("GPU Energy Consumed: -\n"));
    bShowGPU = 0;
}

// Memory figures come in Kbytes. This block cuts when it changes unit: 1536 / 1024 = 1.5 is shown
// as 1 Mbytes, whereas 10 stays in Kbytes. A thread count of 0 drops the NTHREAD item. The body is
// compared in full, so spacing and line ends count as well.
TEST_F(LongTail, UsageBlockFigures) {
    struct Case {
        const char *what;
        int64_t mem, swap;
        int threads;
        const char *body; /* after the time stamp line */
    } cases[] = {
        {"memory 0 still shown", 0, -1, 0, "                     MEM: 0 Kbytes"},
        {"no memory item", -1, 2048, 0, "                     SWAP: 2 Mbytes\n"},
        {"truncating megabytes", 1536, 10, 4,
         "                     MEM: 1 Mbytes;  SWAP: 10 Kbytes;  NTHREAD: 4\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Job b;
        b.e.usageUpdateTime = kSubmit + 120;
        b.e.runUsage.mem = c.mem;
        b.e.runUsage.swap = c.swap;
        b.e.runUsage.nthreads = c.threads;
        b.e.runUsage.utime = 7;
        EXPECT_EQ(std::string("Mon Dec 21 10:07:30: Resource usage collected.\n"
                              "                     The CPU time used is 7 seconds.\n") +
                      c.body + "\n",
                  capture([&] { prtJobRusage(&b.e); }));
    }
    // A finished job prints no usage block, even with CPU time recorded; its figures belong to the
    // finish paragraph.
    Job done;
    done.status(JOB_STAT_DONE);
    done.e.runUsage.utime = 5;
    EXPECT_EQ("", capture([&] { prtJobRusage(&done.e); }));
}

TEST_F(LongTail, ProcessListWrapsOnlyWhenFormatted) {
    Job b;
    b.hosts({"h1"});
    b.e.usageUpdateTime = kSubmit + 120;
    b.e.runUsage.utime = 1;
    std::vector<int> pids;
    // Each ID takes seven columns with its blank, so 14 of them need 98 before the indent is
    // counted, enough to force a line break in the formatted report.
    for (int i = 0; i < 14; i++)
        b.pids.push_back({100000 + i, 1, 500, 0});
    // Matches the 500 in every process entry above, which places all 14 processes under this one
    // group.
    b.pgids = {500};
    b.e.runUsage.pidInfo = b.pids.data();
    b.e.runUsage.npids = (int)b.pids.size();
    b.e.runUsage.pgid = b.pgids.data();
    b.e.runUsage.npgids = 1;
    std::string wrapped = capture([&] { prtJobRusage(&b.e); });
    const std::string indent(21, ' ');
    EXPECT_NE(std::string::npos, wrapped.find(indent + "PGID: 500;  PIDs: 100000 ")) << wrapped;
    // All the IDs begin with 1000, so this finds a continuation line whichever process the break
    // falls on.
    EXPECT_NE(std::string::npos, wrapped.find("\n" + indent + "1000")) << wrapped;
    std::string flat = capture([&] { prtJobRusage(&b.e); }, 1);
    // Flat output has one blank after the semicolon, the wrapped form two.
    EXPECT_NE(std::string::npos, flat.find("PGID: 500; PIDs: 100000 100001")) << flat;
    EXPECT_NE(std::string::npos, flat.find("100012 100013;")) << flat;
    EXPECT_EQ(std::string::npos, flat.find("\n" + indent)) << flat;

    // The short form replaces the ID list by a count per group, here 500:14. The parameter
    // outlives the test, hence the "N" at the end.
    setParam(TVQP_TVQ_SHORT_PROCINFO, "Y");
    std::string brief = capture([&] { prtJobRusage(&b.e); });
    EXPECT_NE(std::string::npos, brief.find(indent + "PGID(s):  500:14 PIDs\n")) << brief;
    setParam(TVQP_TVQ_SHORT_PROCINFO, "N");
}

// A finished job without CPU time shows no memory section, but a running one does. A figure of 0
// is left out, and the title stays as long as the other one is there. Unlike the usage block, this
// section rounds: 1536 Kbytes is 1.5 Mbytes and prints as 2.
TEST_F(LongTail, MemorySectionAndItsLeads) {
    struct Case {
        const char *what;
        int status;
        float cpu;
        int64_t maxMem, avgMem;
        const char *text;
    } cases[] = {
        {"finished without CPU time", JOB_STAT_DONE, 0, 100, 50, ""},
        {"running", JOB_STAT_RUN, 0, 100, 50,
         "\n MEMORY USAGE:\n MAX MEM: 100 Kbytes;  AVG MEM: 50 Kbytes\n"},
        {"average only", JOB_STAT_RUN, 0, 0, 50, "\n MEMORY USAGE:\n AVG MEM: 50 Kbytes\n"},
        {"rounded megabytes", JOB_STAT_DONE, 3, 1536, 0, "\n MEMORY USAGE:\n MAX MEM: 2 Mbytes\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Job b;
        b.status(c.status);
        b.e.cpuFactor = c.cpu;
        b.e.maxMem = c.maxMem;
        b.e.avgMem = c.avgMem;
        EXPECT_EQ(c.text, capture([&] { prtWrappedSections(&b.e, &fakeInfo, 0, 0); }));
    }
}

// Each case fills in one section and compares the whole output, so it also proves that the other
// sections stay silent for that job. 0x86 has three bits set, 0x80, 0x04 and 0x02, and gives three
// exception words. Eligible pending time is the difference 100 - 30 = 70.
TEST_F(LongTail, WrappedSections) {
    struct Case {
        const char *what;
        void (*build)(Job &);
        const char *text;
    } cases[] = {
        {"resize 2 of 2",
         [](Job &b) {
             b.e.auxInt3 = b.e.auxInt4 = 2;
             b.e.auxTime4 = kSubmit;
         },
         "\n RESIZE REQUEST:\n Mon Dec 21 10:05:30: 2 Processors Requested;\n"},
        {"resize 1 of 1",
         [](Job &b) {
             b.e.auxInt3 = b.e.auxInt4 = 1;
             b.e.auxTime4 = kSubmit;
         },
         "\n RESIZE REQUEST:\n Mon Dec 21 10:05:30: 1 Processor Requested;\n"},
        {"resize of a finished job",
         [](Job &b) {
             b.status(JOB_STAT_EXIT);
             b.e.auxInt3 = 1;
             b.e.auxInt4 = 4;
             b.e.auxTime4 = kSubmit;
         },
         ""},
        {"exception words", [](Job &b) { b.e.exceptMask = 0x86; },
         "\n EXCEPTION STATUS:  overrun  underrun  idle \n"},
        {"pending times",
         [](Job &b) {
             b.e.pendTime = 100;
             b.e.ineligiblePendTime = 30;
         },
         "\n PENDING TIME DETAILS:\n Eligible pending time (seconds):\t70\n Ineligible pending time "
         "(seconds):\t30\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Job b;
        c.build(b);
        // The last argument is switched on only for the case that sets a pending time.
        EXPECT_EQ(c.text, capture([&] { prtWrappedSections(&b.e, &fakeInfo, 0, b.e.pendTime ? 1 : 0); }));
    }
}

TEST_F(LongTail, AnalyticsAnswersReachTheirSections) {
    jobEnergy energy{};
    energy.totalEnergy = 7200000;
    jobIO io{};
    // 1.5 Gbytes expressed in bytes, as the I/O totals are byte counts. The energy above is in
    // joules: 7200000 / 3600000 = 2 kWh.
    io.totalRead = 1.5 * 1024 * 1024 * 1024;
    io.totalWritten = 512;
    jEnergy = &energy;
    jIO = &io;
    Job b;
    EXPECT_EQ("\n ENERGY USAGE:\n 7200000.00 Joule/ 2.0000 kWh\n"
              "\n KIRNIO DATA:\n READ: ~1.5 Gbytes; WRITE: ~512 bytes\n",
              capture([&] { prtWrappedSections(&b.e, &fakeInfo, 0, 0); }));
    // Zero energy removes its section, while zero I/O is still reported as "~0 bytes".
    energy.totalEnergy = 0;
    io.totalRead = io.totalWritten = 0;
    EXPECT_EQ("\n KIRNIO DATA:\n READ: ~0 bytes; WRITE: ~0 bytes\n",
              capture([&] { prtWrappedSections(&b.e, &fakeInfo, 0, 0); }));
    // Both globals point at locals of this test and must be cleared before it returns, or a later
    // report would read dead stack memory.
    jEnergy = nullptr;
    jIO = nullptr;
}

TEST_F(LongTail, MessagesAndGpuRequirement) {
    Job b;
    // The requirement is cut out of the message: the table keeps only "note", and the text up to
    // the semicolon becomes the Effective line. The GPU_ALLOC message is left out of the table
    // completely.
    b.msg(1, "note EFFECTIVE GPU REQ: num=2:mode=shared;", "_system_");
    b.msg(2, "GPU_ALLOC host1 0", "_system_");
    b.ext(1043, "num=2");
    std::string out = capture([&] {
        prtWrappedSections(&b.e, &fakeInfo, 0, 0);
        prtGPUReq(&b.e);
    });
    EXPECT_NE(std::string::npos, out.find("\n EXTERNAL MESSAGES:\n")) << out;
    EXPECT_NE(std::string::npos, out.find(" 1      _system_   ")) << out;
    EXPECT_NE(std::string::npos, out.find("note                                    N")) << out;
    EXPECT_EQ(std::string::npos, out.find("GPU_ALLOC")) << out;
    EXPECT_NE(std::string::npos,
              out.find("\n GPU REQUIREMENT DETAILS:\n Combined: num=2\n Effective: num=2:mode=shared\n"))
        << out;

    // With no message to take it from, the effective requirement is "-"; the combined one comes
    // from key 1043 alone.
    Job plain;
    plain.ext(1043, "num=1");
    EXPECT_EQ("\n GPU REQUIREMENT DETAILS:\n Combined: num=1\n Effective: -\n",
              capture([&] { prtGPUReq(&plain.e); }));
}

// The limits are stored in seconds and shown in minutes, 600 / 60 = 10. One zero limit prints as
// "-", but when both are zero the section is dropped with its title.
TEST_F(LongTail, PendingTimeLimits) {
    struct Case {
        const char *pend, *eligible;
        const char *text;
    } cases[] = {
        {"0", "0", ""},
        {"600", "0",
         "\n PENDING TIME LIMIT DETAILS:\n Effective pending time limit (minutes): 10\n"
         " Effective eligible pending time limit (minutes): -\n"},
    };
    for (const Case &c : cases) {
        Job b;
        b.ext(1032, c.pend).ext(1033, c.eligible);
        EXPECT_EQ(c.text, capture([&] { prtPendTimeLimit(&b.e); }));
    }
}

TEST_F(LongTail, PlannedAllocation) {
    Job b;
    b.status(JOB_STAT_PEND);
    jobAllocRsrcInfoEnt rs[2] = {};
    // A writable array, since the resource entry takes char * and a string literal does not
    // convert to that in C++.
    char slotVal[] = "0,1";
    char *affs[] = {slotVal};
    rs[0] = {b.text("h1"), b.text("slots"), 2, 1, affs};
    rs[1] = {b.text("h1"), b.text("mem"), 100, 0, nullptr};
    b.e.ext.flag = 0x1;
    b.e.ext.futureAlloc.allocPriority = 3;
    b.e.ext.futureAlloc.allocStartTime = kSubmit;
    // The largest 32-bit int means there is no finish time, so the report shows "-" in place of a
    // date.
    b.e.ext.futureAlloc.allocFinishTime = 2147483647;
    b.e.ext.futureAlloc.allocNumRsrc = 2;
    b.e.ext.futureAlloc.allocRsrc = rs;
    // The "Created" time in the title comes from this global and not from the job: one minute
    // before kSubmit, 10:04:30.
    scoutStartedTime = kSubmit - 60;
    const std::string head = "\n PLANNED ALLOCATION (Created: Mon Dec 21 10:04:30 2026):\n Rank:        3\n"
                             " Start time:  Mon Dec 21 10:05:30 2026\n Finish time: -\n";
    EXPECT_EQ(head, capture([&] { prtAllocPlanner(&b.e); }));
    // The top bit of options4 adds the resource list; without it the report ends after the finish
    // time. Neighbouring entries with the same host share one heading, and the slot values "0,1"
    // are held back until that host's resources are printed, then appear as "/0/1".
    b.e.submit.options4 = (int)0x80000000;
    EXPECT_EQ(head + " Resources:\n   h1\n     slots: 2 \n     mem: 100 MB\n     affinity: /0/1\n",
              capture([&] { prtAllocPlanner(&b.e); }));
    /* every host closes its affinity line, also one without slot values */
    char secondVal[] = "2";
    char *secondAffs[] = {secondVal};
    jobAllocRsrcInfoEnt two[3] = {};
    two[0] = {b.text("h1"), b.text("mem"), 100, 0, nullptr};
    two[1] = {b.text("h2"), b.text("slots"), 1, 1, secondAffs};
    two[2] = {b.text("h3"), b.text("swp"), 5, 0, nullptr};
    b.e.ext.futureAlloc.allocNumRsrc = 3;
    b.e.ext.futureAlloc.allocRsrc = two;
    EXPECT_EQ(head + " Resources:\n   h1\n     mem: 100 MB\n     affinity: \n   h2\n     slots: 1 \n"
                     "     affinity: /2\n   h3\n     swp: 5 MB\n     affinity: \n",
              capture([&] { prtAllocPlanner(&b.e); }));
    /* an allocation of no resources still has its title, and nothing under it */
    b.e.ext.futureAlloc.allocNumRsrc = 0;
    EXPECT_EQ(head + " Resources:\n", capture([&] { prtAllocPlanner(&b.e); }));
    // A null array counts as no resources even though the number says 3, so the pointer has to be
    // tested before the loop.
    b.e.ext.futureAlloc.allocNumRsrc = 3;
    b.e.ext.futureAlloc.allocRsrc = nullptr;
    EXPECT_EQ(head + " Resources:\n", capture([&] { prtAllocPlanner(&b.e); }));
}

TEST_F(LongTail, DataRequirementTables) {
    Job tags;
    // The tag entry without a name is skipped, leaving tag1 as the only line.
    tags.file(2, nullptr, nullptr, -1, 0).file(2, nullptr, "tag1", -1, 0);
    EXPECT_EQ("\n DATA REQUIREMENTS:\n TAG: tag1\n",
              capture([&] { prtJobDataStagingInfo(tags.e.stinFiles, tags.e.numStinFiles, 1, 1); }));
    EXPECT_EQ("\n DATA REQUIREMENTS: -\n", capture([&] { prtJobDataStagingInfo(nullptr, 0, 1, 0); }));

    Job files;
    files.file(1, "h1", "/d/a", -1, 0);
    EXPECT_EQ("\n DATA REQUIREMENTS:\n\n FILE: h1:/d/a\n SIZE: -\n MODIFIED: -\n",
              capture([&] { prtJobDataStagingInfo(files.e.stinFiles, 1, 1, 1); }));

    // The path is 100 characters long. The table keeps its end, the last 51, and puts '*' in front
    // to show that the beginning was cut.
    const std::string path = "/" + std::string(99, 'p');
    Job longPath;
    longPath.file(1, nullptr, path.c_str(), -1, 0);
    std::string table = capture([&] { prtJobDataStagingInfo(longPath.e.stinFiles, 1, 0, 0); });
    EXPECT_NE(std::string::npos, table.find(" *" + std::string(51, 'p') + " -")) << table;
}

// Two equal storage values collapse into one, so "10,10" prints 10, while different values are
// both shown. A request without storage gets "-".
TEST_F(LongTail, StageRequirementStorage) {
    struct Case {
        const char *req, *storage;
    } cases[] = {
        {"in=cp a", " STORAGE: -\n"},
        {"storage=10,10", " STORAGE: 10\n"},
        {"storage=10,20:in=get:out=put", " STORAGE: 10, 20\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.req);
        std::string out = capture([&] { prtJobStageReq(c.req, 1, 1); });
        EXPECT_EQ(0u, out.find(" STAGE REQUIREMENTS:\n")) << out;
        EXPECT_NE(std::string::npos, out.find(c.storage)) << out;
    }
    // With 0 as the second argument the title is left out and the output starts at the storage
    // line.
    EXPECT_EQ(" STORAGE: 10, 20\n STAGE-IN: get\n STAGE-OUT: put\n",
              capture([&] { prtJobStageReq("storage=10,20:in=get:out=put", 0, 1); }));
    // A storage value that is not a number suppresses everything, the title included.
    EXPECT_EQ("", capture([&] { prtJobStageReq("storage=x", 1, 1); }));
}

TEST_F(LongTail, UserSpecifiedHostFile) {
    Job b;
    // The null host in the middle must be skipped together with its slot count 9, so that hostA
    // keeps 4 and the long name keeps 2. The name column is 64 wide, which cuts the 70-character
    // name even in unformatted output.
    char *hosts[] = {b.text("hostA"), nullptr, b.text(std::string(70, 'h'))};
    int slots[] = {4, 9, 2};
    allocHostInfo file{3, hosts, slots};
    b.e.allocHostFile = &file;
    const std::string title = " \n USER-SPECIFIED HOST FILE:\n HOST" + std::string(61, ' ');
    const std::string rows = " " + std::string("hostA") + std::string(59, ' ') + " 4      \n" + " " +
                             std::string(64, 'h') + " 2      \n";
    EXPECT_EQ(title + "SLOTS\n" + rows, capture([&] { prtJobAllocFile(&b.e, 1); }, 1));
    setParam(TVQP_TVQ_ENABLE_HPC_ALLOCATION, "y");
    EXPECT_EQ(title + "TASKS\n" + rows, capture([&] { prtJobAllocFile(&b.e, 1); }, 1));
    setParam(TVQP_TVQ_ENABLE_HPC_ALLOCATION, nullptr);
    // The host array is still set, but a count of 0 alone is enough to suppress the title too.
    file.num = 0;
    EXPECT_EQ("", capture([&] { prtJobAllocFile(&b.e, 1); }, 1));
}

TEST_F(LongTail, AffinityTable) {
    Job b;
    char ids[] = "0,1,2";
    taskAffinityAlloc task{4, ids, 4, 1, 0, 4};
    // Longer than the 19 characters the formatted table allows for a host. The unformatted call
    // further down must print all 25.
    const std::string name = std::string(25, 'n');
    hostAffinityAlloc host{b.text(name), 1, 512, &task};
    b.e.affinityAlloc = &host;
    b.e.numAffinityAlloc = 1;
    std::string wrapped = capture([&] { prtJobAffinity(&b.e, 1, 0, 0); });
    EXPECT_NE(std::string::npos, wrapped.find("\n " + std::string(19, 'n') + " core   core   core   0" +
                                              std::string(15, ' ') + "local 0    512.0MB\n"))
        << wrapped;
    // The CPU IDs wrap one to a line. The 42 blanks match the first row, 1 + 19 + 1 for the host
    // column and 21 for the three "core" columns, so 1 and 2 land below the 0.
    EXPECT_NE(std::string::npos,
              wrapped.find("\n " + std::string(41, ' ') + "1" + std::string(13, ' ') + "\n"))
        << wrapped;
    EXPECT_NE(std::string::npos, wrapped.find(std::string(41, ' ') + "2" + std::string(13, ' ') + "\n"))
        << wrapped;
    std::string flat = capture([&] { prtJobAffinity(&b.e, 1, 0, 1); }, 1);
    EXPECT_NE(std::string::npos, flat.find(" " + name + " core")) << flat;

    /* with a limit unit the bound memory is in that unit */
    struct {
        int unit;
        float size;
        const char *shown;
    } units[] = {{UNIT_KB, 512, "local 0    512.0KB\n"}, {UNIT_GB, 2048, "local 0    2.0TB\n"}};
    for (const auto &u : units) {
        // The unit applies to the stored figure and scales up at 1024: 512 stays 512.0KB, while
        // 2048 GB becomes 2.0TB. With the unit undefined, 512 was read as MB.
        unifiedUnit = (TAV_UNIT)u.unit;
        host.memSize = u.size;
        std::string out = capture([&] { prtJobAffinity(&b.e, 1, 0, 0); });
        EXPECT_NE(std::string::npos, out.find(u.shown)) << out;
    }
    unifiedUnit = UNIT_UNDEFINED;
}

} // namespace

// In this line a done job with a non-zero wait status still counts as done and gets its code
// named, 3 << 8 giving "Success Exit Code: 3". An exited job shows no code here. A job that is
// neither, such as a running one, gets the <zombi> text.
TEST_F(LongTail, AccountingCompletionLineAndByteSizes) {
    struct {
        int status, exitStatus, exitInfo;
        std::string want;
    } cases[] = {
        {JOB_STAT_DONE, 0, 0, std::string(kEnd) + ": Completed <done>.\n"},
        {JOB_STAT_DONE, 3 << 8, 0, std::string(kEnd) + ": Completed <done>. Success Exit Code: 3.\n"},
        {JOB_STAT_EXIT, 1 << 8, 0, std::string(kEnd) + ": Completed <exit>.\n"},
        {JOB_STAT_RUN, 0, 0, std::string(kEnd) + ": jspoked unavail <zombi>.\n"},
    };
    for (const auto &c : cases) {
        Job b;
        b.status(c.status);
        b.e.finishTime = kSubmit + 3600;
        b.e.exitStatus = c.exitStatus;
        b.e.exitInfo = c.exitInfo;
        EXPECT_EQ(c.want, capture([&] { prtAcctFinish(&b.e); }, 1));
    }
    Job killed;
    killed.status(JOB_STAT_EXIT);
    killed.e.finishTime = kSubmit + 3600;
    // A non-zero exitInfo adds a reason after the semicolon; only the start of the line is
    // compared, which leaves the reason's wording open.
    killed.e.exitInfo = 1;
    std::string line = capture([&] { prtAcctFinish(&killed.e); }, 1);
    EXPECT_EQ(0u, line.find(std::string(kEnd) + ": Completed <exit>; ")) << line;

    // The second argument is the unit of the input: 1536 MB is 1.5 Gbytes, and 0 means plain
    // bytes.
    EXPECT_STREQ("1.5 Gbytes", dataSize2StrBytes(1536, UNIT_MB));
    EXPECT_STREQ("512 bytes", dataSize2StrBytes(512, 0));
}
