/* The queues file reader: the section frame and queue-name checks, and the
 * keywords of a queue (limits, windows, member lists, switches, CPU and run
 * limits, commands, job control, load thresholds, reservations). */
#include "batch/tvq.conf/tvq.readqueue.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkperiph.h"
#include "batch/tvq.conf/tvq.qkswitch.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/queuefile.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::names;
using tqtest::Queues;
using tqtest::section;

const int64_t INF64 = INT64_MAX;
const int INF = 2147483647;

// A queue with a refused name is left out and the sections after it are still read, which is why
// the bad section comes before a good "short" in four of the rows. The length limit is tried on
// both sides: 59 characters pass and 60 do not.
TEST(QueueFile, QueueNameChecks) {
    const std::string n59(59, 'q'), n60(60, 'q');
    struct Case {
        std::string file;
        std::vector<std::string> want;
        const char *message;
    } cases[] = {
        {section("default") + section("short"), {"short"}, "Queue name <default> is a reserved word"},
        {section(n60) + section("short"), {"short"}, "too long; ignoring section"},
        {section(n59), {n59}, nullptr},
        {"Begin Queue\nQUEUE_NAME = my queue\nEnd Queue\n" + section("short"),
         {"short"},
         "Queue name <my queue> cannot include blank spaces"},
        {section("short") + section("short", "PRIORITY = 5\n"), {"short"}, "Duplicate queue name <short>"},
        {"Begin Queue\nPRIORITY = 3\nEnd Queue\n" + section("short"), {"short"}, "Queue name is not given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Queues r;
        queueConf *qc = r.read(c.file);
        ASSERT_NE(qc, nullptr);
        EXPECT_EQ(names(qc), c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        }
    }
}

// A file can lose sections and the read still gives a result, down to an empty queue list. A
// vertical or foreign section is skipped up to its End line, so that its rows are not taken for
// part of the next section. A missing End line costs the cut-off section but not the complete one
// before it.
TEST(QueueFile, SectionsThatAddNoQueue) {
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> want;
        std::vector<const char *> messages;
    } cases[] = {
        {"empty sections only",
         "Begin Queue\nEnd Queue\nBegin Queue\nEnd Queue\n",
         {},
         {"Empty queue section", "tvq_readqueue: Queue section missing or invalid."}},
        {"a vertical section is skipped to its End line",
         "Begin Queue\nQUEUE_NAME PRIORITY\nq1 3\nEnd Queue\n" + section("short"),
         {"short"},
         {"Vertical Queue section not implented yet; use horizontal format; ignoring section"}},
        {"a lower-case section name is a queue", "Begin queue\nQUEUE_NAME = low\nEnd queue\n", {"low"}, {}},
        {"another section is skipped",
         "Begin Host\nHOST_NAME MXJ\nhostA 1\nEnd Host\n" + section("short"),
         {"short"},
         {"Invalid section name <Host>; ignoring section"}},
        {"no End line",
         section("short") + "Begin Queue\nQUEUE_NAME = cut\n",
         {"short"},
         {"Premature EOF in section", "Incorrect section; ignoring this Queue section"}},
        {"a bad keyword is only a warning",
         section("short", "NO_SUCH_KEY = 1\n"),
         {"short"},
         {"bad keyword NO_SUCH_KEY in section Queue"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        queueConf *qc = r.read(c.file);
        ASSERT_NE(qc, nullptr);
        EXPECT_EQ(names(qc), c.want);
        for (const char *m : c.messages)
            EXPECT_TRUE(r.log.has(m)) << m << "\n" << r.log.text();
        if (!c.messages.empty()) {
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        }
    }
}

// The second read must replace the queue table and not add to it; otherwise the same names would
// come back as duplicates or as four queues.
TEST(QueueFile, ReadingAgainReplacesTheResult) {
    Queues r;
    const std::string file = section("a", "PRIORITY = 7\n") + section("b");
    queueConf *first = r.read(file);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(names(first), (std::vector<std::string>{"a", "b"}));
    queueConf *second = r.read(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(names(second), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(second->queues[0].priority, 7);
    EXPECT_EQ(second->queues[1].priority, 1);
    // Lookup by name works on the result of the latest read, and a name that is not in it gives
    // null.
    EXPECT_EQ(tvq_getQueueData("b")->priority, 1);
    EXPECT_EQ(tvq_getQueueData("c"), nullptr);
}

// These are the values that the other tests expect where a keyword is absent or refused. The unset
// mark differs by field: 32767 for nice, -1 for the checkpoint period and the estimated runtime,
// the integer maximum for the job limit. Priority gets a working value of 1 instead.
TEST(QueueFile, UnsetFieldsOfAPlainQueue) {
    Queues r;
    const queueInfoEnt *q = r.one("");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->priority, 1);
    EXPECT_EQ(q->nice, 32767);
    EXPECT_EQ(q->ujobLimit, INF);
    EXPECT_FLOAT_EQ(q->pjobLimit, 2147483648.0f);
    EXPECT_EQ(q->limits64[5], INF64);
    EXPECT_EQ(q->chkpntPeriod, -1);
    EXPECT_EQ(q->hostReallocationWaitTime, 60);
    /* A queue that is no online partition is a batch partition, whose
     * tasks are given no stop grace period. */
    EXPECT_EQ(q->hrmTaskStopGracePeriod, INF);
    EXPECT_EQ(q->zqHostDefragMinMemsize, -2);
    EXPECT_EQ(q->usePamCreds, -1);
    EXPECT_EQ(q->estimatedRuntime, -1);
    EXPECT_EQ(q->numIndx, 2);
}

// The bad queue stands between two good ones, so the test shows that a drop neither ends the read
// nor damages the entry before or after it. The error stays a warning.
TEST(QueueFile, ADroppedQueueLeavesItsNeighbours) {
    struct Case {
        const char *what;
        std::string lines;
        const char *message;
    } cases[] = {
        {"FWD_USERS without SNDJOBS_TO", "FWD_USERS = u1\n",
         "\"FWD_USERS\" specified but the queue does not have"},
        {"HOSTS none without SNDJOBS_TO", "HOSTS = none\n", "\"none\" specified but the queue does not have"},
        {"HOSTS none in a data transfer queue", "HOSTS = none\nDATA_TRANSFER = y\nSNDJOBS_TO = q@c2\n",
         "You cannot specify \"HOSTS = none\" in a data transfer queue"},
        {"a HOSTS list that leaves no host", "HOSTS = nosuchhost\n",
         "No valid hosts or host group specified"},
        {"a negative checkpoint period", "CHKPNT = /ck -5\n",
         "options for CHKPNT of the queue <bad> is invalid"},
        {"a refused JOB_CONTROLS", "JOB_CONTROLS = SUSPEND\n", nullptr},
        {"a refused TERMINATE_WHEN", "TERMINATE_WHEN = SOMETIMES\n", nullptr},
        {"NQS_QUEUES while none are allowed", "NQS_QUEUES = q@hostA\n", "No nqs queue is allowed. Queue bad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        queueConf *qc = r.read(section("first") + section("bad", c.lines) + section("last"), 1);
        ASSERT_NE(qc, nullptr);
        EXPECT_EQ(names(qc), (std::vector<std::string>{"first", "last"}));
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
}

// This clash is treated more severely than the faults that drop one queue: the read returns null
// with a fatal error, and the good queue "a" is lost too.
TEST(QueueFile, CpuReqBesideResReqFailsTheFile) {
    Queues r;
    EXPECT_EQ(r.read(section("a") + section("b", "RES_REQ = mem>1\nCPU_REQ = x\n")), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_TRUE(r.log.has("CPU_REQ cannot coexist with REQ_REQ in the same queue"));
    EXPECT_EQ(numofqueues, 0);
}

TEST(QueueFile, MissingArguments) {
    Queues r;
    EXPECT_EQ(tvq_readqueue(nullptr, &r.info, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_EQ(tvq_readqueue(nullptr, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(r.log.has("tvq_readqueue: tqinfo is Null"));
    // The test opens this handle itself and not through the helper, so it must free it below. With
    // option 1 the reader insists on a shared configuration as well.
    tqConf *c = tq_getconf(r.dir.write("q", section("a")).c_str());
    EXPECT_EQ(tvq_readqueue(c, &r.info, 1, nullptr, nullptr), nullptr);
    EXPECT_TRUE(r.log.has("tvq_readqueue: sharedConf is Null"));
    tq_freeconf(c);
}

// Normalising a limit needs a host factor, so when the hosts tables are missing the reader fills
// hConf from the cluster's host list, which has three hosts here.
TEST(QueueFile, ACheckingReadWithoutHostsFileUsesTheClusterHosts) {
    Queues r;
    char model[] = "x86";
    // The model decides the CPU factor of hostB in this test: with 2 for x86, CPULIMIT = 10
    // becomes 600 seconds and then 1200.
    r.world.clusterHosts[1].hostModel = model;
    // The three globals are cleared together, or the reader would find the hosts that the helper
    // has set up.
    hosts = nullptr;
    numofhosts = 0;
    hConf = nullptr;
    queueConf *qc = r.read(section("q", "CPULIMIT = 10\n"), QCONF_NORMALIZE | QCONF_FASTEST_HOST);
    ASSERT_NE(qc, nullptr);
    ASSERT_NE(hConf, nullptr);
    EXPECT_EQ(hConf->nHosts, 3);
    EXPECT_TRUE(r.log.has("tvq_readqueue: hConf is Null"));
    EXPECT_STREQ(qc->queues[0].hostSpec, "hostB");
    EXPECT_EQ(qc->queues[0].limits64[0], 1200);
    // The tables built by the read outlive it, so the test releases them: contents first, then the
    // struct. The pointer is then nulled so that later tests do not use freed memory.
    freeHConf(hConf, 0);
    free(hConf);
    hConf = nullptr;
    freeWorkHost(1);
}

/* ---- Limits ---- */

TEST(QueueLimits, SlotLimitsPriorityAndNice) {
    // A refused value does not always fall back to the default: PRIORITY = 0 gives INF and not the
    // usual 1. NICE = 32767 is refused, that number being the mark of an unset nice value.
    // UJOB_LIMIT takes 0 but not -1, and PJOB_LIMIT may be fractional and even negative, -0.5
    // being stored as written.
    struct Case {
        const char *line;
        int priority, nice, ujob, qjob;
        float pjob;
        const char *message;
    } cases[] = {
        {"PRIORITY = 0", INF, 32767, INF, INF, 2147483648.0f, "Priority value <0> is not a positive integer"},
        {"PRIORITY = 40", 40, 32767, INF, INF, 2147483648.0f, nullptr},
        {"NICE = 32767", 1, 32767, INF, INF, 2147483648.0f, "Nice value <32767> must be an integer"},
        {"NICE = -5", 1, -5, INF, INF, 2147483648.0f, nullptr},
        {"UJOB_LIMIT = 0", 1, 32767, 0, INF, 2147483648.0f, nullptr},
        {"UJOB_LIMIT = -1", 1, 32767, INF, INF, 2147483648.0f,
         "UJOB_LIMIT value <-1> is not an integer between 0"},
        {"QJOB_LIMIT = x", 1, 32767, INF, INF, 2147483648.0f, "QJOB_LIMIT value <x> is not an integer"},
        {"PJOB_LIMIT = -0.5", 1, 32767, INF, INF, -0.5f, nullptr},
        {"PJOB_LIMIT = 2.5", 1, 32767, INF, INF, 2.5f, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Queues r;
        const queueInfoEnt *q = r.one(std::string(c.line) + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->priority, c.priority);
        EXPECT_EQ(q->nice, c.nice);
        EXPECT_EQ(q->ujobLimit, c.ujob);
        EXPECT_EQ(q->qjobLimit, c.qjob);
        EXPECT_FLOAT_EQ(q->pjobLimit, c.pjob);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

TEST(QueueLimits, ResourceLimitsWithUnitsAndDefaults) {
    TAV_UNIT saved = unifiedUnit;
    // The unit is a global that decides what the stored numbers mean, so it is set before the
    // reads and put back at the end.
    unifiedUnit = UNIT_MB;
    // One number is the maximum and leaves the default unset; with two, the first is the default,
    // so "1G 2G" becomes 1024 and 2048. A default above the maximum is lowered to it, "3 2" giving
    // 2 and 2, and a bad default as in "x 5" is dropped while the 5 is kept. FILELIMIT takes a
    // single value above 0 and counts in kilobytes even here, so 2M is 2048.
    struct Case {
        const char *line;
        // Position in both defLimits64 and limits64, which are laid out alike.
        int index;
        int64_t def, max;
        const char *message;
    } cases[] = {
        {"MEMLIMIT = 2G", 5, INF64, 2048, nullptr},
        {"MEMLIMIT = 1G 2G", 5, 1024, 2048, nullptr},
        {"MEMLIMIT = 3 2", 5, 2, 2, "The default MEMLIMIT 3 should not be greater than the max 2"},
        {"FILELIMIT = 2M", 1, INF64, 2048, nullptr},
        {"FILELIMIT = 0", 1, INF64, INF64, "FILELIMIT value <0> is not an integer between 0"},
        {"FILELIMIT = 1 2", 1, INF64, INF64, "FILELIMIT value <1 2> is not an integer"},
        {"CORELIMIT = 0", 4, INF64, 0, nullptr},
        {"DATALIMIT = 1 2 3", 2, 1, 2, nullptr},
        {"DATALIMIT = x 5", 2, INF64, 5, "Default value <x> of DATALIMIT is not an integer"},
        {"PROCESSLIMIT = 7", 10, INF64, 7, nullptr},
        {"THREADLIMIT = 4 8", 11, 4, 8, nullptr},
        {"SWAPLIMIT = 1K", 8, INF64, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Queues r;
        const queueInfoEnt *q = r.one(std::string(c.line) + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->defLimits64[c.index], c.def);
        EXPECT_EQ(q->limits64[c.index], c.max);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
    unifiedUnit = saved;
}

// Each line is read twice, once with logclass 0 and once with the row's class, and the trace must
// appear in the second case alone. The traces show the value before and after conversion, with the
// two blanks between the numbers kept.
TEST(QueueFile, DebugTracesFollowTheirLogClass) {
    TAV_UNIT saved = unifiedUnit;
    unifiedUnit = UNIT_MB;
    int savedClass = logclass;
    struct Case {
        const char *line;
        int cls;
        const char *trace;
    } cases[] = {
        {"MEMLIMIT = 1G  2G", LC_RESREQ, "convCustomizedUnit4ConfLimit: original LIMIT: 1G  2G"},
        {"MEMLIMIT = 1G  2G", LC_RESREQ, "convCustomizedUnit4ConfLimit: converted LIMIT: 1024  2048"},
        {"RESRSV_LIMIT = [mem=1G]", LC_M_LOG, ": original RESRSV_LIMIT: [mem=1G]"},
        {"RESRSV_LIMIT = [mem=1G]", LC_M_LOG, ": converted RESRSV_LIMIT: [mem=1024.00]"},
        {"HOSTLIMIT_PER_JOB = 4", LC_TRACE, ": HOSTLIMIT_PER_JOB <4> in queue <q> is effective"},
    };
    for (const Case &c : cases) {
        for (int cls : {0, c.cls}) {
            SCOPED_TRACE(std::string(c.line) + (cls ? " with its class" : " without a class"));
            logclass = cls;
            Queues r;
            ASSERT_NE(r.one(std::string(c.line) + "\n"), nullptr) << r.log.text();
            EXPECT_EQ(r.log.has(c.trace), cls != 0) << r.log.text();
        }
    }
    logclass = savedClass;
    unifiedUnit = saved;
}

// How many numbers are given decides what they mean: "4" is a maximum with minimum and default 1,
// "2 8" is minimum and maximum with the default at the minimum, and "2 4 8" is minimum, default
// and maximum. A default below the minimum, as in "2 1 8", voids the whole line and the fields
// stay INF. Text after # is cut before the numbers are counted.
TEST(QueueLimits, TaskLimits) {
    struct Case {
        const char *lines;
        int min, def, max;
        // True when the old keyword PROCLIMIT stands alone. With TASKLIMIT beside it the 3 wins
        // over the 6, and no notice is logged.
        bool notice;
    } cases[] = {
        {"TASKLIMIT = 4\n", 1, 1, 4, false},
        {"TASKLIMIT = 2 8\n", 2, 2, 8, false},
        {"TASKLIMIT = 2 4 8\n", 2, 4, 8, false},
        {"TASKLIMIT = 2 1 8\n", INF, INF, INF, false},
        {"TASKLIMIT = 1 2 3 4\n", INF, INF, INF, false},
        {"TASKLIMIT = 0\n", INF, INF, INF, false},
        {"TASKLIMIT = 2 4 # four at most\n", 2, 2, 4, false},
        {"PROCLIMIT = 6\n", 1, 1, 6, true},
        {"PROCLIMIT = 6\nTASKLIMIT = 3\n", 1, 1, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->minTaskLimit, c.min);
        EXPECT_EQ(q->defTaskLimit, c.def);
        EXPECT_EQ(q->taskLimit, c.max);
        EXPECT_EQ(r.log.has("PROCLIMIT is obsolete"), c.notice);
    }
}

/* ---- CPU and run limits ---- */

TEST(QueueRunLimits, HostSpecAndNormalisation) {
    // Times are minutes or hours:minutes and are stored in seconds. QCONF_NORMALIZE multiplies
    // them by the CPU factor of the host or model after the slash: 1:30 on hostA is 5400 seconds
    // and factor 2 makes 10800, while 60 on slow is 3600 and factor 0.5 makes 1800.
    // QCONF_KEEP_LIMITS stores them without a factor, and option 0 stores none.
    struct Case {
        const char *what;
        const char *lines;
        int options;
        // One host spec serves the whole queue. Once CPULIMIT has named hostA, RUNLIMIT = 20/hostB
        // is 1200 seconds times 2 for hostA, so 2400, and not the 4800 that hostB's factor 4 would
        // give.
        int64_t cpuMax, cpuDef, runMax;
        int estimated;
        // The spec that the queue is left with. It is null when the limits are kept as written,
        // and also after an unknown name, which costs the limit itself as well.
        const char *hostSpec;
        // The bound of 35791394 minutes is 2147483640 seconds, the last whole minute that fits in
        // a signed 32-bit number. Doubled by hostA's factor it no longer fits, and the limit is
        // then left unset and not clipped to the bound.
        const char *message;
    } cases[] = {
        {"kept as written", "CPULIMIT = 10\n", QCONF_KEEP_LIMITS, 600, INF64, INF64, -1, nullptr, nullptr},
        {"a plain read keeps no limit", "CPULIMIT = 10\n", 0, INF64, INF64, INF64, -1, nullptr, nullptr},
        {"hours and a host spec", "CPULIMIT = 1:30/hostA\n", QCONF_NORMALIZE, 10800, INF64, INF64, -1,
         "hostA", nullptr},
        {"a model spec", "RUNLIMIT = 60/slow\n", QCONF_NORMALIZE, INF64, INF64, 1800, -1, "slow", nullptr},
        {"default above maximum", "CPULIMIT = 20 10\n", QCONF_KEEP_LIMITS, 600, 600, INF64, -1, nullptr,
         "The default CPULIMIT 1200 should not be greater than the max CPULIMIT 600"},
        {"the first spec wins", "CPULIMIT = 10/hostA\nRUNLIMIT = 20/hostB\n", QCONF_NORMALIZE, 1200, INF64,
         2400, -1, "hostA",
         "host_spec for RUNLIMIT is multiply defined; ignoring <hostB> and retaining last host_spec <hostA>"},
        {"a product that no longer fits", "CPULIMIT = 35791394/hostA\n", QCONF_NORMALIZE, INF64, INF64, INF64,
         -1, "hostA", "The max CPULIMIT(35791394) multiplied by CPUFACTOR(2.0) cannot exceed 35791394"},
        {"a product below one", "CPULIMIT = 0:0/slow\nRUNLIMIT = 1/slow\n", QCONF_NORMALIZE, 0, INF64, 30, -1,
         "slow", nullptr},
        {"estimated runtime with extras", "ESTIMATED_RUNTIME = 30 40\n", QCONF_KEEP_LIMITS, INF64, INF64,
         INF64, 1800, nullptr, "ESTIMATED_RUNTIME for queue has extra parameters: 40"},
        {"estimated runtime that no longer fits", "ESTIMATED_RUNTIME = 35791394/hostA\n", QCONF_NORMALIZE,
         INF64, INF64, INF64, -1, "hostA",
         "The ESTIMATED_RUNTIME(35791394) multiplied by CPUFACTOR(2.0) cannot exceed"},
        {"an unknown spec", "CPULIMIT = 10/nohost\n", QCONF_NORMALIZE, INF64, INF64, INF64, -1, nullptr,
         "Invalid host_spec <nohost>; ignored"},
        {"the queue's default spec", "DEFAULT_HOST_SPEC = x86\nCPULIMIT = 10\n", QCONF_NORMALIZE, 1200, INF64,
         INF64, -1, "x86", nullptr},
        {"the fastest host", "CPULIMIT = 10\n", QCONF_NORMALIZE | QCONF_FASTEST_HOST, 2400, INF64, INF64, -1,
         "hostB", nullptr},
        {"a bad minute count", "RUNLIMIT = 1:x\n", QCONF_KEEP_LIMITS, INF64, INF64, INF64, -1, nullptr,
         "Value <x> of RUNLIMIT is not an integer between 0 and 35791394"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines, c.options);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->limits64[0], c.cpuMax);
        EXPECT_EQ(q->defLimits64[0], c.cpuDef);
        EXPECT_EQ(q->limits64[9], c.runMax);
        EXPECT_EQ(q->estimatedRuntime, c.estimated);
        if (c.hostSpec)
            EXPECT_STREQ(q->hostSpec, c.hostSpec);
        else
            EXPECT_EQ(q->hostSpec, nullptr);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

// This spec comes from the cluster parameters, and both queues need it. The reader clears it from
// the parameter record at the first failure, so queue "b" no longer sees it and the message is
// logged once and not per queue.
TEST(QueueRunLimits, BadClusterDefaultHostSpecIsTriedOnce) {
    Queues r;
    tqConf *params = tq_getconf(
        r.dir.write("tvq.params", "Begin Parameters\nDEFAULT_HOST_SPEC = nohost\nEnd Parameters\n").c_str());
    ASSERT_NE(tvq_readparam(params), nullptr);
    // The record does not depend on the handle: the string checked next is still there after the
    // handle is freed.
    tq_freeconf(params);
    ASSERT_STREQ(paramHolder()->param->defaultHostSpec, "nohost");
    queueConf *qc = r.read(section("a", "CPULIMIT = 5\n") + section("b", "CPULIMIT = 5\n"), QCONF_NORMALIZE);
    ASSERT_NE(qc, nullptr);
    EXPECT_EQ(paramHolder()->param->defaultHostSpec, nullptr);
    const std::string &t = r.log.text();
    size_t first = t.find("Invalid DEFAULT_HOST_SPEC <nohost>");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(t.find("Invalid DEFAULT_HOST_SPEC", first + 1), std::string::npos);
}

/* ---- Windows, member lists and switches ---- */

/* The queue's attribute bits without the partition kind that every queue
 * carries. */
int switches(const queueInfoEnt *q) {
    return q->qAttrib & ~(QUEUE_ATTR_BATCH_PARTITION | QUEUE_ATTR_ONLINE_PARTITION);
}

// A message does not always mean refusal: IMPT_JOBBKLG = 4 is stored although it is reported as
// not applying to the queue. The checkpoint period is given in minutes and stored in seconds, 3
// becoming 180.
TEST(QueueSwitches, ValuesOfOneKeyword) {
    struct Case {
        const char *line;
        // Turns the queue into one number, so that different fields fit in one table. Where two
        // facts matter they are packed together: interval times 10 plus unit gives 102 for 10m and
        // 70 for a bare 7. For CHKPNT = /ck the period is added to the switch bits, so the sum is
        // right when the period is 0 and no longer the unset -1.
        int (*field)(const queueInfoEnt *);
        int want;
        const char *message;
    } cases[] = {
        {"JOB_OVERRUN = 0", [](const queueInfoEnt *q) { return q->jobOverrun; }, INF,
         "JOB_OVERRUN value <0> is not a positive integer between 1 and 2147483646"},
        {"JOB_UNDERRUN = 5", [](const queueInfoEnt *q) { return q->jobUnderrun; }, 5, nullptr},
        {"JOB_ACCEPT_INTERVAL = 10m",
         [](const queueInfoEnt *q) { return q->jobAcceptInterval * 10 + q->jobAcceptIntervalUnit; }, 102,
         nullptr},
        {"JOB_ACCEPT_INTERVAL = 7",
         [](const queueInfoEnt *q) { return q->jobAcceptInterval * 10 + q->jobAcceptIntervalUnit; }, 70,
         nullptr},
        {"JOB_ACCEPT_INTERVAL = 10h", [](const queueInfoEnt *q) { return q->jobAcceptInterval; }, INF,
         "Incorrect JOB_ACCEPT_INTERVAL value <10h>"},
        {"NEW_JOB_SCHED_DELAY = -1", [](const queueInfoEnt *q) { return q->newJobSchedDelay; }, INF,
         "NEW_JOB_SCHED_DELAY value <-1> is not an integer greater than -1"},
        {"INTERACTIVE = no", switches, QUEUE_ATTR_NO_INTERACTIVE, nullptr},
        {"INTERACTIVE = only", switches, QUEUE_ATTR_ONLY_INTERACTIVE, nullptr},
        {"INTERACTIVE = maybe", switches, 0, "INTERACTIVE value <maybe> is not one of"},
        {"RERUNNABLE = YES", switches, QUEUE_ATTR_RERUNNABLE, nullptr},
        {"RERUNNABLE = sometimes", switches, 0, "options for RERUNNABLE of the queue <q> is not y|yes|n|no"},
        {"BACKFILL = y", switches, 0x80, nullptr},
        {"IGNORE_DEADLINE = 1", switches, 0, "IGNORE_DEADLINE value <1> is not one of 'Y', 'y', 'n' or 'N'"},
        {"EXCLUSIVE = y", switches, QUEUE_ATTR_EXCLUSIVE, nullptr},
        {"CHKPNT = /ck", [](const queueInfoEnt *q) { return switches(q) + q->chkpntPeriod; },
         QUEUE_ATTR_CHKPNT, nullptr},
        {"CHKPNT = /ck 3", [](const queueInfoEnt *q) { return q->chkpntPeriod; }, 180, nullptr},
        {"IMPT_JOBBKLG = INFINIT", [](const queueInfoEnt *q) { return q->imptJobBklg; }, INF, nullptr},
        {"IMPT_JOBBKLG = 4", [](const queueInfoEnt *q) { return q->imptJobBklg; }, 4,
         "IMPT_JOBBKLG value <4> does not apply to a local or sent queue"},
        {"IMPT_TASKBKLG = x", [](const queueInfoEnt *q) { return q->imptTaskBklg; }, -1,
         "Value <x> of IMPT_TASKBKLG is not an integer between 0 and 2147483646"},
        {"EXCL_RMTJOB = y", switches, 0, "EXCL_RMTJOB is obsolete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Queues r;
        const queueInfoEnt *q = r.one(std::string(c.line) + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(c.field(q), c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

// The tolerance is a fraction between 0 and 1 with both ends refused, which leaves the unset float
// value.
TEST(QueueSwitches, IdleTolerance) {
    struct Case {
        const char *value;
        float want;
    } cases[] = {{"0.5", 0.5f}, {"1", 2147483648.0f}, {"0", 2147483648.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Queues r;
        const queueInfoEnt *q = r.one(std::string("JOB_IDLE = ") + c.value + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_FLOAT_EQ(q->jobIdle, c.want);
    }
}

// The old keyword fills the field of its successor, so this receive queue, made one by
// RCVJOBS_FROM, is not told that IMPT_TASKBKLG is missing. Using the old name is logged as a
// notice.
TEST(QueueSwitches, ObsoleteSlotBacklogFeedsTheTaskBacklog) {
    Queues r;
    const queueInfoEnt *q = r.one("IMPT_SLOTBKLG = 5\nRCVJOBS_FROM = c2\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->imptTaskBklg, 5);
    EXPECT_EQ(r.log.level("IMPT_SLOTBKLG is obsolete"), LOG_NOTICE);
    EXPECT_FALSE(r.log.has("IMPT_TASKBKLG must be set on a receive queue"));
}

// A yes or no settles the matter alone; otherwise the words are limits and session. "session" by
// itself leaves use at -1, while "limits session" sets it to 1. A repeated or unknown word is
// refused and resets both outputs, but an empty value leaves them as they were, which the preset 7
// makes visible.
TEST(QueueSwitches, PamCredentials) {
    struct Case {
        const char *value;
        int rc, use, flags;
    } cases[] = {
        {"y", 0, 1, PAM_CREDS_YES},
        {"NO", 0, 0, 0},
        {"session", 0, -1, PAM_CREDS_SESSION},
        {"limits session", 0, 1, PAM_CREDS_LIMITS | PAM_CREDS_SESSION},
        {"limits limits", -1, -1, 0},
        {"limits other", -1, -1, 0},
        {"", -1, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        int use = 7, flags = 7;
        EXPECT_EQ(parseUsePamCreds(c.value, &use, &flags), c.rc);
        EXPECT_EQ(use, c.use);
        EXPECT_EQ(flags, c.flags);
    }
    // Seen through the queue reader, the same refusal is a warning: the queue stays, with the
    // setting unset.
    Queues r;
    const queueInfoEnt *q = r.one("USE_PAM_CREDS = limits limits\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->usePamCreds, -1);
    EXPECT_TRUE(r.log.has("options for USE_PAM_CREDS of the queue <q> is not y|yes|n|no|[limits] [session]"));
}

// Windows are checked word by word: 25-3 is dropped, there being no hour 25, and the words around
// it are joined again with one blank, so the rest of RUN_WINDOW holds.
TEST(QueueSwitches, TimeWindows) {
    Queues r;
    const queueInfoEnt *q = r.one("RUN_WINDOW = 8:00-18:30 25-3 1:8-5:18\nDISPATCH_WINDOW = 22-6\n");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->runWindow, "8:00-18:30 1:8-5:18");
    EXPECT_STREQ(q->dispatchWindow, "22-6");
    EXPECT_TRUE(r.log.has("Bad time expression <25-3>; ignored."));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

TEST(QueueSwitches, NqsDestinations) {
    // These are globals shared with other tests. The inner block ends the helper's life before
    // they are put back.
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    {
        Queues r;
        // With room for 2 queues, "big" with its 3 destinations is dropped and takes no room, so
        // the count ends at 1 for "nqs". A destination needs text on both sides of the @, so @x
        // and y@ are thrown out. "plain" has none left after that and becomes an ordinary queue,
        // which may keep its HOSTS.
        maxNqsQueues = 2;
        numNqsQueues = 0;
        queueConf *qc =
            r.read(section("big", "NQS_QUEUES = a@hostA b@hostB c@hostC\n") +
                   section("nqs", "NQS_QUEUES = a@hostA @x y@\nRUN_WINDOW = 1-2\nPRE_EXEC = /bin/true\n") +
                   section("plain", "NQS_QUEUES = @x\nHOSTS = hostA\n"));
        ASSERT_NE(qc, nullptr);
        EXPECT_EQ(names(qc), (std::vector<std::string>{"nqs", "plain"}));
        EXPECT_TRUE(
            r.log.has("The maximal number of allowed nqs queue is reached. Nqs queue big will be ignored."));
        EXPECT_EQ(numNqsQueues, 1);
        const queueInfoEnt &nqs = qc->queues[0];
        EXPECT_STREQ(nqs.nqsQueues, "a@hostA ");
        EXPECT_TRUE(nqs.qAttrib & QUEUE_ATTR_NQS);
        // Settings that an NQS queue may not have are cleared with a message and do not cost the
        // queue.
        EXPECT_EQ(nqs.runWindow, nullptr);
        EXPECT_EQ(nqs.preExec, nullptr);
        EXPECT_TRUE(r.log.has("Bad destination word definition <@x>"));
        EXPECT_TRUE(r.log.has("Bad destination word definition <y@>"));
        EXPECT_TRUE(r.log.has("RUN_WINDOW cannot be specified for an NQS queue"));
        EXPECT_TRUE(r.log.has("PRE_EXEC cannot be specified for an NQS queue"));
        EXPECT_FALSE(qc->queues[1].qAttrib & QUEUE_ATTR_NQS);
        EXPECT_STREQ(qc->queues[1].hosts, "hostA ");
    }
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

// With an exclusion, "all" is written out as the hosts that remain, here hostA and hostC. Without
// one, the words are stored as given, with their + and ! marks. An exclusion with nothing to take
// from leaves no host, and the queue is dropped unless CPU_REQ is given, which turns the list into
// "none".
TEST(QueueSwitches, HostListsWithExclusions) {
    struct Case {
        const char *lines;
        const char *hosts; /* nullptr: the queue is dropped */
    } cases[] = {
        {"HOSTS = all ~hostB\n", "hostA hostC "},
        {"HOSTS = hostA+2 hostB! others+1\n", "hostA+2 hostB! others+1 "},
        {"HOSTS = ~hostA\n", nullptr},
        {"HOSTS = ~hostA\nCPU_REQ = 2\n", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines, 1);
        if (!c.hosts) {
            EXPECT_EQ(q, nullptr);
            continue;
        }
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q->hosts, c.hosts);
    }
}

TEST(QueueSwitches, ExclusionWithAPatternGroupDropsTheQueue) {
    Queues r;
    // Marks the group as a pattern. The ~ is refused for such a group, and the queue is dropped
    // rather than read without its exclusion.
    r.world.hostGroup("rack", "host*")->options |= GRP_OPT_REGEXP;
    EXPECT_EQ(r.one("HOSTS = all ~rack\n", 1), nullptr);
    EXPECT_TRUE(
        r.log.has("not operator (~) cannot be used with group <rack> which defines regular expression"));
}

// User lists differ from host lists: "all" is not written out as names, and what remains is a
// blank before ~u1. SNDJOBS_TO is there because FWD_USERS without it would drop the queue.
TEST(QueueSwitches, UserLists) {
    Queues r;
    const queueInfoEnt *q = r.one("USERS = all ~u1\nFWD_USERS = u2\nSNDJOBS_TO = q@c2\n");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->users, " ~u1");
    EXPECT_STREQ(q->fwdUsers, "u2 ");
}

// Without hosts in the cluster configuration neither name counts as a server, so the HOSTS list
// ends up empty and the queue is dropped.
TEST(QueueSwitches, HostsOfAClusterFileWithoutHostsAreNoServers) {
    Queues r;
    cConf.hosts = nullptr;
    cConf.numHosts = 0;
    EXPECT_EQ(r.one("HOSTS = hostA hostB\n", 1), nullptr);
    EXPECT_TRUE(r.log.has("No valid hosts or host group specified in HOSTS for <q>; ignoring the queue"))
        << r.log.text();
}

// A queue whose user list cannot be checked is dropped, for USERS and FWD_USERS alike; kept
// without the check, it could admit the excluded user. "open" has no such list and stays.
TEST(QueueSwitches, AUserListThatCannotBeCheckedDropsTheQueue) {
    Queues r;
    // Fills the group table up to MAX_GROUPS, which is what makes the check of the lists below
    // fail. The loop relies on numofugroups growing with each group added.
    while (numofugroups < MAX_GROUPS)
        ASSERT_NE(r.world.userGroup(("ug" + std::to_string(numofugroups)).c_str(), "root"), nullptr);
    queueConf *qc = r.read(tqtest::section("open") + tqtest::section("q", "USERS = root ~daemon\n") +
                           tqtest::section("fwd", "SNDJOBS_TO = q@c2\nFWD_USERS = all ~daemon\n"));
    ASSERT_NE(qc, nullptr) << r.log.text();
    EXPECT_EQ(tqtest::names(qc), std::vector<std::string>{"open"});
    EXPECT_TRUE(r.log.has("User list <root ~daemon> of queue <q> cannot be checked; queue ignored"))
        << r.log.text();
    EXPECT_TRUE(r.log.has("User list <all ~daemon> of queue <fwd> cannot be checked; queue ignored"));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

/* ---- Commands, exit values, retries ---- */

TEST(QueueCommands, LengthLimitsAndRetries) {
    /* Words, so that the section reader's run-length cut does not apply. */
    auto words = [](size_t n) {
        std::string s;
        while (s.size() < n)
            s += "x ";
        s.resize(n, 'x');
        return s;
    };
    const std::string exec4094 = words(4094), exec4095 = words(4095);
    /* Exit values 0, 1, 2, ... cut to n characters, ending in a digit. */
    auto values = [](size_t n) {
        std::string s;
        // The modulo keeps the numbers within 0 to 255, the range of a process exit status.
        for (int i = 0; s.size() < n; i++)
            s += std::to_string(i % 256) + " ";
        s.resize(n);
        // A blank at the cut could be lost to trimming; a digit in its place keeps the length at
        // n.
        if (s.back() == ' ') s.back() = '7';
        return s;
    };
    // Lengths are tried on both sides of the limits: 4094 and 4095 for a command, 511 and 512 for
    // a list of exit values. A text that is too long is dropped and not shortened, and the queue
    // stays.
    struct Case {
        std::string lines;
        bool preExec, requeue, success;
        // With both keys given, the field follows REMOTE_MAX_PREEXEC_RETRY: its 5 stands beside a
        // MAX_PREEXEC_RETRY of 3, and a refused 0 leaves INF and not the 3.
        int maxRetry;
        const char *message;
    } cases[] = {
        {"PRE_EXEC = " + exec4094 + "\n", true, false, false, INF, nullptr},
        {"PRE_EXEC = " + exec4095 + "\n", false, false, false, INF, "PRE_EXEC of the queue <q> is too long"},
        {"REQUEUE_EXIT_VALUES = " + values(511) + "\n", false, true, false, INF, nullptr},
        {"REQUEUE_EXIT_VALUES = " + values(512) + "\n", false, false, false, INF,
         "REQUEUE_EXIT_VALUES  of the queue <q> is too long"},
        {"SUCCESS_EXIT_VALUES = " + values(511) + "\n", false, false, true, INF, nullptr},
        {"SUCCESS_EXIT_VALUES = " + values(512) + "\n", false, false, false, INF,
         "SUCCESS_EXIT_VALUES for the queue <q> is too long"},
        {"MAX_PREEXEC_RETRY = 3\nREMOTE_MAX_PREEXEC_RETRY = 5\n", false, false, false, 5, nullptr},
        {"MAX_PREEXEC_RETRY = 3\nREMOTE_MAX_PREEXEC_RETRY = 0\n", false, false, false, INF,
         "REMOTE_MAX_PREEXEC_RETRY must be an integer greater than 0 and less than 2147483647"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 40));
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->preExec != nullptr, c.preExec);
        EXPECT_EQ(q->requeueExitValues != nullptr, c.requeue);
        EXPECT_EQ(q->successExitValues != nullptr, c.success);
        EXPECT_EQ(q->maxPreexecRetry, c.maxRetry);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text().substr(0, 300);
        }
    }
}

// An unknown action such as hold leaves the field at -1, while 0 is a real choice, suspend. In the
// NQS row JOB_STARTER is kept although HOST_PRE_EXEC is cleared, so being an NQS queue does not
// rule out every command.
TEST(QueueCommands, RetryActionAndJobStarter) {
    struct Case {
        const char *lines;
        int action;
        bool starter;
    } cases[] = {
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = suspend\n", 0, false},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = Exit\n", 1, false},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = hold\n", -1, false},
        {"NQS_QUEUES = a@hostA\nJOB_STARTER = /bin/env\nHOST_PRE_EXEC = /bin/true\n", -1, true},
    };
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    // Without room for an NQS queue the last row would be dropped and r.one would give no queue to
    // check.
    maxNqsQueues = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->localMaxPreexecRetryAction, c.action);
        EXPECT_EQ(q->jobStarter != nullptr, c.starter);
        EXPECT_EQ(q->hostPreExec, nullptr);
    }
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

/* ---- Job control, load, requirements ---- */

TEST(QueueControl, TextsAndThresholds) {
    Queues r;
    std::string d5120;
    while (d5120.size() < 5120)
        d5120 += "dd ";
    d5120.resize(5120, 'd');
    const queueInfoEnt *q = r.one("DESCRIPTION = " + d5120 +
                                  "\nMIG = 0\nRES_REQ =   select[mem>1]  \nADMINISTRATORS = a1 a2\n"
                                  "r1m = 0.5/2.5\nJOB_CONTROLS = SUSPEND[SIGTSTP]\nTERMINATE_WHEN = LOAD\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(strlen(q->description), 5120u);
    EXPECT_EQ(q->mig, 0);
    EXPECT_STREQ(q->resReq, "select[mem>1]");
    EXPECT_STREQ(q->administrators, "a1 a2");
    ASSERT_NE(q->loadSched, nullptr);
    // The value before the slash is for scheduling and the one after it for stopping; r1m is at
    // index 0.
    EXPECT_FLOAT_EQ(q->loadSched[0], 0.5f);
    EXPECT_FLOAT_EQ(q->loadStop[0], 2.5f);
    EXPECT_STREQ(q->suspendActCmd, "SIGTSTP");

    Queues r2;
    // One character more than the 5120 that are taken whole. The text is then cut to 5119, one
    // place below that limit.
    q = r2.one("DESCRIPTION = " + d5120 + "d\nMIG = 35791394\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(strlen(q->description), 5119u);
    // A refused MIG means no threshold, which is not the same as the 0 of the first queue, a real
    // threshold.
    EXPECT_EQ(q->mig, INF);
    EXPECT_TRUE(r2.log.has("Too many characters in DESCRIPTION of the queue; truncated"));
    EXPECT_TRUE(r2.log.has("Invalid value <35791394> for MIG; no MIG threshold is assumed"));
}

TEST(QueueControl, ThresholdsOfAnNqsQueueAreAllReset) {
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    maxNqsQueues = 5;
    Queues plain;
    const queueInfoEnt *p = plain.one("");
    ASSERT_NE(p, nullptr);
    // Copied by value, because the next read replaces the queue table that p points into. These
    // unset thresholds are the yardstick for the NQS queue, whose mem = 5 must leave no trace in
    // either array.
    std::vector<float> sched(p->loadSched, p->loadSched + 2), stop(p->loadStop, p->loadStop + 2);
    Queues r;
    const queueInfoEnt *q = r.one("NQS_QUEUES = a@hostA\nmem = 5\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::vector<float>(q->loadSched, q->loadSched + 2), sched);
    EXPECT_EQ(std::vector<float>(q->loadStop, q->loadStop + 2), stop);
    EXPECT_TRUE(r.log.has("Thresholds cannot be specified for an NQS queue; ignored"));
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

// RESOURCE_RESERVE wins over SLOT_RESERVE even though SLOT_RESERVE comes later in the section: the
// time is 7 and not 5, and bit 0x1000000 of qAttrib tells which of the two was used.
TEST(QueueControl, Reservations) {
    struct Case {
        const char *lines;
        int reserveTime;
        int attrib;
        const char *message;
    } cases[] = {
        {"SLOT_RESERVE = MAX_RESERVE_TIME[5]\n", 5, 0, nullptr},
        {"RESOURCE_RESERVE = MAX_RESERVE_TIME[7]\nSLOT_RESERVE = MAX_RESERVE_TIME[5]\n", 7, 0x1000000,
         "RESOURCE_RESERVE has been specified; ignoring SLOT_RESERVE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->reserveTime, c.reserveTime);
        EXPECT_EQ(q->qAttrib & 0x1000000, c.attrib);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message));
        }
    }
}

TEST(QueueControl, ReservationLimits) {
    TAV_UNIT saved = unifiedUnit;
    unifiedUnit = UNIT_MB;
    // How much is lost depends on the fault. Nested or missing brackets discard the whole value,
    // while an unknown resource costs its own bracket, so "[nores=5] [swp=4]" keeps "[swp=4]".
    // Brackets need a blank between them, and "[swp=4][mem=10]" keeps just the second. Of a
    // resource named twice the first stays.
    struct Case {
        const char *value;
        // The stored text is rewritten: the blank after the comma goes, and 1G becomes 1024.00 in
        // megabytes while a plain 100 keeps its form. A pair is minimum and maximum, so "20,10" is
        // refused. Null means that nothing was left.
        const char *want;
        const char *message;
    } cases[] = {
        {"[mem=100]", "[mem=100]", nullptr},
        {"[mem=10, 100]", "[mem=10,100]", nullptr},
        {"[mem=1G]", "[mem=1024.00]", nullptr},
        {"[swp=4][mem=10]", "[mem=10]", "missing space between ']' and '[' near <[mem=10]>"},
        {"[mem=100 200]", nullptr, "duplicate maximum value specified for resource <mem>"},
        {"[mem=10] [mem=20]", "[mem=10]", "resource name <mem> cannot be specified more than once"},
        {"[[mem=10]]", nullptr, "syntax error. Expecting '[res={min,} max] ...'; ignoring RESRSV_LIMIT."},
        {"[]", nullptr, "syntax error."},
        {"mem=10", nullptr, "resources must be in square brackets; ignoring RESRSV_LIMIT."},
        {"[mem=10] x", nullptr, "resources must be in square brackets"},
        {"[nores=5] [swp=4]", "[swp=4]", "resource <nores> not recognized; ignoring the resource <nores>."},
        {"[lic=1]", nullptr, "non-consumable resource <lic> cannot be specified"},
        {"[mem=20,10]", nullptr, "minimum value <20> cannot be larger than maximum value <10>"},
        {"[mem=,10]", nullptr, "no minimum value specified in <[mem=,10]>"},
        {"[mem=x]", nullptr, "maximum value <x> is not a float number between 0.0 and"},
        {"[mem 10]", nullptr, "missing '=' near <[mem 10]>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Queues r;
        const queueInfoEnt *q = r.one(std::string("RESRSV_LIMIT = ") + c.value + "\n");
        ASSERT_NE(q, nullptr);
        if (c.want)
            EXPECT_STREQ(q->resRsvLimit, c.want);
        else
            EXPECT_EQ(q->resRsvLimit, nullptr);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
    unifiedUnit = saved;
}

// The warning time is given in minutes and stored in seconds, 2 becoming 120. An action without a
// time is kept, with the period at -1. A signal may be written with or without SIG and is stored
// as written; 66 and HELLO are refused, and a time of 0 leaves the period unset.
TEST(QueueControl, WarningActionAndTime) {
    struct Case {
        const char *lines;
        const char *action;
        int period;
    } cases[] = {
        {"JOB_WARNING_ACTION = USR1\nJOB_ACTION_WARNING_TIME = 2\n", "USR1", 120},
        {"JOB_WARNING_ACTION = SIGUSR1\n", "SIGUSR1", -1},
        {"JOB_WARNING_ACTION = 66\nJOB_ACTION_WARNING_TIME = 0\n", nullptr, -1},
        {"JOB_WARNING_ACTION = HELLO\n", nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        if (c.action)
            EXPECT_STREQ(q->jobWarningAction, c.action);
        else
            EXPECT_EQ(q->jobWarningAction, nullptr);
        EXPECT_EQ(q->jobWarningTimePeriod, c.period);
    }
}

} // namespace
