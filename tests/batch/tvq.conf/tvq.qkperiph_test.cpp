/* The peripheral keywords of a queue, read through the queues file reader:
 * service partitions, requirement strings and the CPU frequency, the
 * extendable run limit, the virtual-machine defragmentation keywords, and
 * the resource connector, planning, data transfer and container keywords. */
#include "batch/tvq.conf/tvq.qkperiph.h"

#include <syslog.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;

const int INF = 2147483647;

/* The queue's key/value list as "key=value;..." in list order. */
std::string pairs(const queueInfoEnt *q) {
    std::string s;
    for (int i = 0; i < q->queueKvps.numkvs; i++)
        s += std::string(q->queueKvps.kvs[i].key) + "=" + q->queueKvps.kvs[i].val + ";";
    return s;
}

std::string text(const char *t) {
    return t ? t : "<null>";
}

/* ---- Service partitions ---- */

TEST(QueueServicePartition, TypeTimesAndTrov) {
    struct Case {
        const char *lines;
        bool online;
        int interval, grace, minTrov, maxTrov;
        const char *preemption;
        const char *message;
    } cases[] = {
        {"", false, INF, INF, 0, 0, "RANDOM", nullptr},
        {"PARTITION_TYPE = online\n", true, INF, 250, 1, 1, "RANDOM", nullptr},
        {"PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 500ms\n", true, 500, 250, 1, 1, "RANDOM",
         nullptr},
        {"PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 20 ms\n", true, 20, 250, 1, 1, "RANDOM",
         nullptr},
        {"PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 2\n", true, 2000, 250, 1, 1, "RANDOM", nullptr},
        {"PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 0\n", true, INF, 250, 1, 1, "RANDOM",
         "For service partition<q>, JOB_SCHEDULING_INTERVAL value <0> is not positive; ignored. The "
         "partition will use the cluster level JOB_SCHEDULING_INTERVAL configured in tvq.params, or 5 "
         "seconds by "
         "default."},
        /* Seconds that overflow once turned into milliseconds are refused. */
        {"PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 3000000\n", true, INF, 250, 1, 1, "RANDOM",
         "JOB_SCHEDULING_INTERVAL value <3000000> is not positive"},
        {"JOB_SCHEDULING_INTERVAL = 5\n", false, INF, INF, 0, 0, "RANDOM",
         "For Non Express service partition<q>, partition level JOB_SCHEDULING_INTERVAL is not supported; "
         "ignored."},
        {"HRM_TASK_STOP_GRACE_PERIOD = 0\n", false, INF, 0, 0, 0, "RANDOM", nullptr},
        {"HRM_TASK_STOP_GRACE_PERIOD = x\n", false, INF, INF, 0, 0, "RANDOM",
         "For batch partition<q>, HRM_TASK_STOP_GRACE_PERIOD value <x> is invalid. Valid values are 0 or a "
         "positive integer. The grace period of stopping cantrel batch job will be INFINIT by default."},
        {"PARTITION_TYPE = online\nHRM_TASK_STOP_GRACE_PERIOD = -1\n", true, INF, 250, 1, 1, "RANDOM",
         "For service partition<q>, HRM_TASK_STOP_GRACE_PERIOD value <-1> is invalid. Valid values are 0 or "
         "a positive integer. The grace period of stopping cantrel task granularity will be 250 ms by "
         "default."},
        {"PARTITION_TYPE = online\nHRM_TASK_STOP_GRACE_PERIOD = 3\n", true, INF, 3000, 1, 1, "RANDOM",
         nullptr},
        {"MIN_TROV = 2\nMAX_TROV = 5\n", false, INF, INF, 2, 5, "RANDOM", nullptr},
        {"MIN_TROV = 2\n", false, INF, INF, 0, 0, "RANDOM",
         "For service partition<q>, one of the MIN_TROV value and MAX_TROV value is not set. Reset both of "
         "them "
         "to 0."},
        {"MIN_TROV = 3\nMAX_TROV = 2\n", false, INF, INF, 0, 0, "RANDOM",
         "For service partition<q>, MAX_TROV value <2> should not less than MIN_TROV value <3>. Reset both "
         "of "
         "them to 0."},
        {"MIN_TROV = 0\nMAX_TROV = 5\n", false, INF, INF, 0, 0, "RANDOM",
         "For service partition<q>, MIN_TROV value <0> should not be 0 if the MAX_TROV value <5> is great "
         "then 0. "
         "Reset both of them to 0."},
        {"MIN_TROV = x\nMAX_TROV = 4\n", false, INF, INF, 0, 0, "RANDOM",
         "For service partition<q>, MIN_TROV value <x> is invalid. Valid values are 0 or a positive integer. "
         "The "
         "number of minimum TROV will be 0 ms by default."},
        {"PARTITION_TYPE = online\nMIN_TROV = 3\nMAX_TROV = 2\n", true, INF, 250, 1, 1, "RANDOM",
         "MAX_TROV value <2> should not less than MIN_TROV value <3>"},
        {"PARTITION_TYPE = online\nSERVICE_INSTANCE_PREEMPTION = RECENT\n", true, INF, 250, 1, 1, "RECENT",
         nullptr},
        {"PARTITION_TYPE = online\nSERVICE_INSTANCE_PREEMPTION = recent\n", true, INF, 250, 1, 1, "RANDOM",
         "For service partition<q>, SERVICE_INSTANCE_PREEMPTION value <recent> should RANDOM, or RECENT, set "
         "to "
         "default value <RANDOM>."},
        {"SERVICE_INSTANCE_PREEMPTION = RECENT\n", false, INF, INF, 0, 0, nullptr,
         "For service partition <q>, SERVICE_INSTANCE_PREEMPTION parameter not supported."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ((q->qAttrib & QUEUE_ATTR_ONLINE_PARTITION) != 0, c.online);
        EXPECT_EQ((q->qAttrib & QUEUE_ATTR_BATCH_PARTITION) != 0, !c.online);
        EXPECT_EQ(q->jobSchedulingInterval, c.interval);
        EXPECT_EQ(q->hrmTaskStopGracePeriod, c.grace);
        EXPECT_EQ(q->minTrov, c.minTrov);
        EXPECT_EQ(q->maxTrov, c.maxTrov);
        EXPECT_EQ(text(q->serviceInstancePreemption), text(c.preemption));
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

TEST(QueueServicePartition, UnknownTypeIsBatchWithoutAWarningNumber) {
    Queues r;
    const queueInfoEnt *q = r.one("PARTITION_TYPE = grid\n");
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q->qAttrib & QUEUE_ATTR_BATCH_PARTITION, 0);
    EXPECT_TRUE(r.log.has("do_Queues: File ") &&
                r.log.has(": <grid> is not a recognized partition type. ignored. "
                          "The partition will be BATCH type by default."))
        << r.log.text();
    EXPECT_EQ(tvqerrno, 0);
}

TEST(QueueServicePartition, LendingAndBorrowing) {
    struct Case {
        const char *lines;
        int flags, waitTime, maxCpuLend;
        const char *message;
    } cases[] = {
        {"LEND_HOSTS = y\nBORROW_HOSTS = YES\n", QUEUE_LEND_HOSTS | QUEUE_BORROW_HOSTS, 60, INF, nullptr},
        {"LEND_HOSTS = no\nBORROW_HOSTS = y\n", QUEUE_BORROW_HOSTS, 60, INF, nullptr},
        {"LEND_HOSTS = maybe\n", 0, 60, INF,
         "in section Queue ending at line 4:  For service partition<q>, LEND_HOSTS<maybe> is invalid. Valid "
         "values "
         "are y|yes|n|no; Lending will be disabled"},
        {"BORROW_HOSTS = 1\n", 0, 60, INF,
         " For service partition<q>, BORROW_HOSTS<1> is invalid. Valid values are y|yes|n|no; Borrowing will "
         "be "
         "disabled"},
        {"HOST_REALLOCATION_WAIT_TIME = 0\nMAX_CPU_LEND = 7\n", 0, 0, 7, nullptr},
        {"HOST_REALLOCATION_WAIT_TIME = -3\n", 0, 60, INF,
         "For service partition<q>, HOST_REALLOCATION_WAIT_TIME value <-3> is invalid. Valid values are 0 or "
         "a "
         "positive integer. The wait time will be 60 seconds."},
        {"MAX_CPU_LEND = 2147483647\n", 0, 60, INF,
         "For service partition<q>, MAX_CPU_LEND value <2147483647> is invalid. Valid values are 0 or a "
         "positive "
         "integer. There will be no lending limit."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->lendBorrowFlags, c.flags);
        EXPECT_EQ(q->hostReallocationWaitTime, c.waitTime);
        EXPECT_EQ(q->maxCpuLend, c.maxCpuLend);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        }
    }
}

/* ---- Requirement strings and the CPU frequency ---- */

TEST(QueueRequirementStrings, CheckedOnlyByACheckingRead) {
    struct Case {
        const char *line;
        int options, gpuSyntax, gpuExtended;
        char *queueInfoEnt::*field;
        const char *stored;
        const char *message;
    } cases[] = {
        {"NETWORK_REQ = protocol=mpi:mode=US", 8, 0, 0, &queueInfoEnt::networkReq, "protocol=mpi:mode=US",
         nullptr},
        {"NETWORK_REQ = mode=XX", 8, 0, 0, &queueInfoEnt::networkReq, nullptr,
         "do_Queues: File %s in sectionQueue ending at line 4: Invalid NETWORK_REQ string <mode=XX>; "
         "ignored"},
        {"NETWORK_REQ = mode=XX", 0, 0, 0, &queueInfoEnt::networkReq, "mode=XX", nullptr},
        {"VAK_REQ = kuz=y:smt=2", 8, 0, 0, &queueInfoEnt::vakReq, "kuz=y:smt=2", nullptr},
        {"VAK_REQ = kuz=maybe", 8, 0, 0, &queueInfoEnt::vakReq, nullptr,
         "do_Queues: File %s in sectionQueue ending at line 4: Invalid VAK string <kuz=maybe>; ignored"},
        {"VAK_REQ = kuz=maybe", 0, 0, 0, &queueInfoEnt::vakReq, "kuz=maybe", nullptr},
        {"GPU_REQ = num=2", 8, 0, 0, &queueInfoEnt::gpuReq, nullptr,
         "Should not define GPU_REQ if TVQ_GPU_NEW_SYNTAX not defined or defined to N/n, GPU_REQ string "
         "<num=2>; "
         "ignored"},
        {"GPU_REQ = num=2:mode=shared", 8, 1, 0, &queueInfoEnt::gpuReq, "num=2:mode=shared", nullptr},
        {"GPU_REQ = num=2:gmodel=K80", 8, 1, 0, &queueInfoEnt::gpuReq, nullptr,
         "Invalid GPU_REQ string <num=2:gmodel=K80>; ignored"},
        {"GPU_REQ = num=2:gmodel=K80", 8, 1, 1, &queueInfoEnt::gpuReq, "num=2:gmodel=K80", nullptr},
        {"GPU_REQ = num=x", 8, 1, 1, &queueInfoEnt::gpuReq, nullptr,
         "Invalid GPU_REQ string <num=x>; ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " options " + std::to_string(c.options));
        Queues r;
        enableGPUCompactUsage = c.gpuSyntax;
        enableNewGPUSynatxEnh = c.gpuExtended;
        const queueInfoEnt *q = r.one(std::string(c.line) + "\n", c.options);
        enableGPUCompactUsage = enableNewGPUSynatxEnh = 0;
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(text(q->*c.field), text(c.stored));
        if (c.message) {
            std::string m = c.message;
            size_t at = m.find("%s");
            if (at != std::string::npos) m.replace(at, 2, r.dir.file("tvq.queues"));
            EXPECT_TRUE(r.log.has(m)) << m << "\n" << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

TEST(QueueRequirementStrings, CpuFrequencyNeedsFrequencyManagement) {
    const char kOff[] =
        "do_Queues: CPU frequency management is disabled. CPU_FREQUENCY<2.5GHz> for the queue <q> is "
        "not valid. Ignoring";
    {
        Queues r;
        const queueInfoEnt *q = r.one("CPU_FREQUENCY = 2.5GHz\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->cpuFrequency, 0);
        EXPECT_EQ(r.log.level(kOff), LOG_WARNING) << r.log.text();
        EXPECT_EQ(tvqerrno, 0);
    }
    setFrequencyFlag4Lib(1);
    {
        Queues r;
        const queueInfoEnt *q = r.one("CPU_FREQUENCY = 2.5GHz\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->cpuFrequency, 2500000);
        q = r.one("CPU_FREQUENCY = fast\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->cpuFrequency, 0);
        EXPECT_TRUE(
            r.log.has("CPU_FREQUENCY<fast> is not valid. CPU frequency must be between 1KHz and 1000GHz "
                      "and include a supported unit (KHz, MHz, or GHz - unit is GHz if not specified). "
                      "Parameter ignored"))
            << r.log.text();
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
    setFrequencyFlag4Lib(0);
}

/* ---- EXTENDABLE_RUNLIMIT ---- */

TEST(QueueExtendableRunlimit, SectionsAndTheirRefusals) {
    struct Case {
        const char *value;
        const char *stored; /* the pair's text, or NULL when refused */
        const char *message;
    } cases[] = {
        {"BASE[60] INCREMENT[30]", "BASE[60] INCREMENT[30] GRACE[0] REQUEUE[0]", nullptr},
        {"base[60]increment[30]requeue[y]", "BASE[60] INCREMENT[30] GRACE[0] REQUEUE[1]", nullptr},
        {"GRACE[ 180 ] REQUEUE[N] BASE[1] INCREMENT[525600]",
         "BASE[1] INCREMENT[525600] GRACE[180] REQUEUE[0]", nullptr},
        {"BASE[5] INCREMENT[2] BASE[7]", "BASE[7] INCREMENT[2] GRACE[0] REQUEUE[0]", nullptr},
        {"BASE[60] INCREMENT[30] x", nullptr,
         "Failed to parse EXTENDABLE_RUNLIMIT paramter: characters appear after the final ']'. Ignoring "
         "EXTENDABLE_RUNLIMIT for this queue."},
        {"BASE[[60]]", nullptr, "Failed to parse EXTENDABLE_RUNLIMIT paramter: mismatching brackets."},
        {"BASE]60[ INCREMENT[1]", nullptr,
         "Failed to parse EXTENDABLE_RUNLIMIT paramter: mismatching brackets."},
        {"BASE[60", nullptr, "Failed to parse EXTENDABLE_RUNLIMIT paramter: no section found."},
        {"[60]", nullptr,
         "Failed to parse EXTENDABLE_RUNLIMIT paramter: expression contains a section without a key."},
        {"BASE[0] INCREMENT[1]", nullptr,
         "BASE value <0> must be an integer in the range 1 to 525600 minutes. Ignoring EXTENDABLE_RUNLIMIT "
         "for "
         "this queue."},
        {"BASE[1] INCREMENT[525601]", nullptr,
         "INCREMENT value <525601> must be an integer in the range 1 to 525600 minutes."},
        {"BASE[60] INCREMENT[30] GRACE[181]", nullptr,
         "GRACE value <181> must be an integer in the range 0 to 180 minutes. Ignoring EXTENDABLE_RUNLIMIT "
         "for "
         "this queue."},
        {"BASE[60] INCREMENT[30] REQUEUE[yes]", nullptr,
         "REQUEUE value <yes> must be \"Y\" or \"N\". Ignoring EXTENDABLE_RUNLIMIT for this queue."},
        {"BASE[60] LIMIT[3] INCREMENT[30]", nullptr,
         "Unrecognized keyword <LIMIT>. Ignoring EXTENDABLE_RUNLIMIT for this queue."},
        {"INCREMENT[30]", nullptr,
         "The EXTENDABLE_RUNLIMIT parameter requires the BASE section to be specified. Ignoring "
         "EXTENDABLE_RUNLIMIT for this queue."},
        {"BASE[60] GRACE[]", nullptr, "GRACE value <> must be an integer in the range 0 to 180 minutes."},
        {"BASE[60]", nullptr,
         "The EXTENDABLE_RUNLIMIT parameter requires the INCREMENT section to be specified."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Queues r;
        const queueInfoEnt *q = r.one(std::string("EXTENDABLE_RUNLIMIT = ") + c.value + "\n");
        ASSERT_NE(q, nullptr);
        if (c.stored) {
            EXPECT_EQ(pairs(q), std::string("EXTENDABLE_RUNLIMIT=") + c.stored + ";");
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        } else {
            EXPECT_EQ(pairs(q), "");
            EXPECT_EQ(r.log.level(c.message), LOG_WARNING) << r.log.text();
            EXPECT_TRUE(r.log.has("do_Queues: File ") && r.log.has(" in section Queue ending at line 4: "));
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        }
    }
}

/* ---- Virtual-machine keywords ---- */

int morphpoolOn() {
    return 1;
}

TEST(QueueVirtualMachines, DefragmentationSettings) {
    struct Case {
        const char *lines;
        bool morphpool;
        int timeout, minPending;
        long long minMemsize;
        int orderBy;
        int attr;
        const char *message;
    } cases[] = {
        {"", true, -2, -2, -2, -2, 0, nullptr},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_MIN_PENDING_TIME = 5\nZQ_HOST_DEFRAG_MIN_MEMSIZE = "
         "1024\nZQ_HOST_DEFRAG_ORDER_BY = freemem\n",
         true, 10, 5, 1024, ZQ_ORDER_BY_FREEMEM, QUEUE_ATTR2_HOST_DEFRAG, nullptr},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_ORDER_BY = vmsize\n", true, 10, -2, -2,
         ZQ_ORDER_BY_VMSIZE, QUEUE_ATTR2_HOST_DEFRAG, nullptr},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_MIN_PENDING_TIME = 5\n", false, -1, -1, -2, -2, 0,
         "ZQ_HOST_DEFRAG_MIN_PENDING_TIME cannot be specified for a queue without ZQ_HOST_DEFRAG_TIMEOUT; "
         "ignored"},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 0\nZQ_HOST_DEFRAG_MIN_MEMSIZE = 64\n", true, -1, -2, -1, -2, 0,
         "ZQ_HOST_DEFRAG_TIMEOUT must be an integer greater than 0 and less than 2147483647; ignored"},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_MIN_PENDING_TIME = 0\n", true, 10, -1, -2, -2,
         QUEUE_ATTR2_HOST_DEFRAG,
         "ZQ_HOST_DEFRAG_MIN_PENDING_TIME must be an integer greater than 0 and less than 2147483647; "
         "ignored"},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_ORDER_BY = FreeMem\n", true, 10, -2, -2, -1,
         QUEUE_ATTR2_HOST_DEFRAG,
         "ZQ_HOST_DEFRAG_ORDER_BY value <FreeMem> is not valid. Valid values are vmsize | freemem; ignored"},
        {"ZQ_HOST_DEFRAG_TIMEOUT = 10\nZQ_HOST_DEFRAG_ORDER_BY = vmsize freemem\n", true, 10, -2, -2, -1,
         QUEUE_ATTR2_HOST_DEFRAG, "ZQ_HOST_DEFRAG_ORDER_BY value <vmsize freemem> is not valid"},
        {"ZQ_HOST_DEFRAG_ORDER_BY = vmsize\n", true, -2, -2, -2, -1, 0,
         "ZQ_HOST_DEFRAG_ORDER_BY cannot be specified for a queue without ZQ_HOST_DEFRAG_TIMEOUT; ignored"},
        {"ZQ_IGNORE_MACHINE_TTL = y\n", false, -2, -2, -2, -2, QUEUE_ATTR2_IGNORE_MACHINE_TTL, nullptr},
        {"ZQ_IGNORE_MACHINE_TTL = N\n", false, -2, -2, -2, -2, 0, nullptr},
        {"ZQ_IGNORE_MACHINE_TTL = yes\n", false, -2, -2, -2, -2, 0,
         "ZQ_IGNORE_MACHINE_TTL value must be Y|N; setting to the default value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        setQgConfEnabledFunc(c.morphpool ? morphpoolOn : nullptr);
        const queueInfoEnt *q = r.one(c.lines);
        setQgConfEnabledFunc(nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->zqHostDefragTimeout, c.timeout);
        EXPECT_EQ(q->zqHostDefragMinPendingTime, c.minPending);
        EXPECT_EQ(q->zqHostDefragMinMemsize, c.minMemsize);
        EXPECT_EQ(q->zqHostDefragOrderBy, c.orderBy);
        EXPECT_EQ(q->qAttribExt & (QUEUE_ATTR2_HOST_DEFRAG | QUEUE_ATTR2_IGNORE_MACHINE_TTL), c.attr);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

TEST(QueueVirtualMachines, TimeoutWithoutMorphpoolIsAWarning) {
    Queues r;
    const queueInfoEnt *q = r.one("ZQ_HOST_DEFRAG_TIMEOUT = 10\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->zqHostDefragTimeout, -1);
    EXPECT_EQ(q->qAttribExt & QUEUE_ATTR2_HOST_DEFRAG, 0);
    EXPECT_EQ(r.log.level("do_Queues: File " + r.dir.file("tvq.queues") +
                          " at line 4: ZQ_HOST_DEFRAG_TIMEOUT cannot be specified when Morphpool is not "
                          "enabled. Ignoring line."),
              LOG_WARNING)
        << r.log.text();
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

/* ---- Resource connector, planning, data transfer, containers ---- */

TEST(QueueNewerKeywords, PairsAndBits) {
    struct Case {
        const char *lines;
        const char *pairs;
        int attr;
        const char *message;
    } cases[] = {
        {"RC_HOSTS = none\n", "", 0, nullptr},
        {"RC_HOSTS = None\nRC_ACCOUNT = acct1\n", "RC_HOSTS=None;RC_ACCOUNT=acct1;", 0, nullptr},
        {"RC_DEMAND_POLICY = THRESHOLD[[2,10]]\n", "RC_DEMAND_POLICY=THRESHOLD[[2,10]];",
         QUEUE_ATTR2_RC_DEMAND_POLICY, nullptr},
        {"PLAN = y\n", "delay=-1;MAX_PLAN_JOBS=-1;PLAN_RSCHED_TIME=2147483647;", QUEUE_ATTR2_PLAN_ON,
         nullptr},
        {"PLAN = delay[10] max_jobs[5]\n", "delay=10;MAX_PLAN_JOBS=5;PLAN_RSCHED_TIME=2147483647;",
         QUEUE_ATTR2_PLAN_ON, nullptr},
        {"PLAN = n\n", "", QUEUE_ATTR2_PLAN_OFF, nullptr},
        {"CONTAINER = docker[image(x)]\nEXEC_DRIVER = context[user(u)]\nDOCKER_IMAGE_AFFINITY = y\n",
         "CONTAINER_STR=docker[image(x)];EXEC_DRIVER_STR=context[user(u)];DOCKER_IMAGE_AFFINITY=y;", 0,
         nullptr},
        {"DATA_TRANSFER = y\n", "", QUEUE_ATTR2_DATA_TRANSFER, nullptr},
        {"DATA_TRANSFER = maybe\n", "", 0, "DATA_TRANSFER"},
        /* A file line order other than the reading order changes nothing. */
        {"DOCKER_IMAGE_AFFINITY = n\nRC_HOSTS = h1\n", "RC_HOSTS=h1;DOCKER_IMAGE_AFFINITY=n;", 0, nullptr},
    };
    const int bits =
        QUEUE_ATTR2_RC_DEMAND_POLICY | QUEUE_ATTR2_PLAN_ON | QUEUE_ATTR2_PLAN_OFF | QUEUE_ATTR2_DATA_TRANSFER;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(pairs(q), c.pairs);
        EXPECT_EQ(q->qAttribExt & bits, c.attr);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

/* A queue whose demand the resource connector follows keeps no queue
 * group and no fair-share queues. */
TEST(QueueNewerKeywords, DemandPolicyDropsQueueGroups) {
    struct Case {
        const char *lines;
        const char *message;
    } cases[] = {
        {"FAIRSHARE_QUEUES = q1 q2\nRC_DEMAND_POLICY = THRESHOLD[[2,10]]\n",
         "Cannot specify the FAIRSHARE_QUEUES parameter if RC_DEMAND_POLICY is defined. Ignoring "
         "FAIRSHARE_QUEUES."},
        {"QUEUE_GROUP = q1 q2\nRC_DEMAND_POLICY = THRESHOLD[[2,10]]\n",
         "Cannot specify the QUEUE_GROUP parameter if RC_DEMAND_POLICY is defined. Ignoring QUEUE_GROUP."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        EXPECT_EQ(q->fairshareQueues, nullptr);
        EXPECT_EQ(q->queueGrp, nullptr);
        EXPECT_EQ(pairs(q), "RC_DEMAND_POLICY=THRESHOLD[[2,10]];");
        EXPECT_NE(q->qAttribExt & QUEUE_ATTR2_RC_DEMAND_POLICY, 0);
        EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
    }
}

TEST(QueueNewerKeywords, RefusedPlanTurnsPlanningOff) {
    Queues r;
    const queueInfoEnt *q = r.one("PLAN = delay[600000]\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(pairs(q), "");
    EXPECT_EQ(q->qAttribExt & (QUEUE_ATTR2_PLAN_ON | QUEUE_ATTR2_PLAN_OFF), QUEUE_ATTR2_PLAN_OFF);
    EXPECT_EQ(r.log.level(
                  "PLAN value <delay[600000]> is not valid. Valid values are y|yes|n|no, delay[n] (minutes), "
                  "or max_jobs[m], or rsched_time[t] where n or t is a positive integer between 0 and "
                  "525600, and m is a positive integer between 1 and 2147483647. Ignoring."),
              LOG_WARNING)
        << r.log.text();
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

} // namespace
