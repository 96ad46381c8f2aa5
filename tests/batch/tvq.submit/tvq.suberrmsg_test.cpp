/*
 * Checks what subPrintErrMsg writes to standard error when a submission is refused. The error
 * number, the submit record and the reply go in; what comes out is mostly the item at fault, a
 * colon and the general text of the number. The single and the pack printer are run over the same
 * record, which pins down where they agree and where they part. printed() sets tvqerrno, captures
 * descriptor 2 around the call and returns the output, while text() supplies the general text to
 * compare with.
 */
#include "batch/tvq.submit/tvq.suberrmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

const int kPrinters[] = {SUBERR_SINGLE, SUBERR_PACK};

const char *printerName(int printer) {
    return printer == SUBERR_SINGLE ? "single" : "pack";
}

// tvq_sysmsg() takes the number from tvqerrno, so this call overwrites that variable.
std::string text(int err) {
    tvqerrno = err;
    return tvq_sysmsg();
}

/* A record that names one of everything an error can point at. */
struct Record {
    // These strings own the memory that the pointers in s, hosts and clusters refer to. A copied
    // Record would still point into the original, so each test builds its own.
    std::string queue = "myq", command = "sleep 1", jobName = "jn", depend = "done(1)", app = "appX",
                dataGroup = "dg", rsvId = "rsv1", hostSpec = "hs", timeEvent = "cal1:8", host0 = "hostA",
                host1 = "node[1-2]", cluster0 = "clu1";
    // Has to stay below host0 and host1: members are initialised in the order of declaration, and
    // data() needs a string that already exists.
    char *hosts[2] = {host0.data(), host1.data()};
    char *clusters[1] = {cluster0.data()};
    struct submit s = {};
    Record() {
        // The zeroing of s would leave the limits at 0, so both arrays get -1 instead.
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
            s.rLimits[i] = s.rLimits64[i] = -1;
        s.queue = queue.data();
        s.command = command.data();
        s.jobName = jobName.data();
        s.dependCond = depend.data();
        s.app = app.data();
        s.dataGrp = dataGroup.data();
        s.rsvId = rsvId.data();
        s.hostSpec = hostSpec.data();
        s.timeEvent = timeEvent.data();
        s.askedHosts = hosts;
        s.numAskedHosts = 2;
        s.askedClusters = clusters;
        s.numAskedClusters = 1;
    }
};

std::string printed(int printer, int err, const struct submit *req, int64_t jobId, int idx,
                    const char *badName, const char *replyQueue = "replyq") {
    struct submitHubReply reply = {jobId, const_cast<char *>(replyQueue), idx, const_cast<char *>(badName)};
    // Set here rather than by the caller, because text() in the same comparison may run first and
    // leave another number behind.
    tvqerrno = err;
    // The capture has to begin before the printer runs; stop() hands back what arrived on
    // descriptor 2.
    tqtest::FdCapture e(2);
    subPrintErrMsg(printer, req, &reply);
    return e.stop();
}

} // namespace

/* A number both printers know names the same item in both. */
TEST(SubErrMsg, BothPrintersNameTheSameItemOfASharedNumber) {
    struct Case {
        int err;
        // SUB_QUEUE says that the record asked for a queue. With it the record's myq is named,
        // without it the reply's replyq.
        int options;
        // With job id 5 the item named for TVQE_NO_JOB is the record's command, sleep 1.
        int64_t jobId;
        // Its meaning follows the error number: a position among the hosts, a limit, or a line of
        // the host file. Positions count from 0. TVQE_BAD_HOST counts expanded hosts, so 2 is
        // node2, but TVQE_CONDENSED_COMMA counts the entries as written, so 1 is node[1-2]. A
        // position past the end, such as 3 of three hosts, gives the plain text.
        int idx;
        // For some numbers this replaces the whole text instead of standing before it, as "only
        // this" does; empty and null then both fall back to the general text.
        const char *badName;
        std::string out;
    } cases[] = {
        {TVQE_NO_JOB, 0, 5, 0, nullptr, "sleep 1: " + text(TVQE_NO_JOB)},
        {TVQE_NO_JGRP, 0, 0, 0, "grp", "grp: " + text(TVQE_NO_JGRP)},
        {TVQE_NO_ARRAY, 0, 0, 0, "", "jn: " + text(TVQE_NO_ARRAY)},
        {TVQE_DEPEND_SYNTAX, 0, 0, 0, nullptr, "done(1): " + text(TVQE_DEPEND_SYNTAX)},
        {TVQE_BAD_QUEUE, SUB_QUEUE, 0, 0, nullptr, "myq: " + text(TVQE_BAD_QUEUE)},
        {TVQE_QUEUE_CLOSED, 0, 0, 0, nullptr, "replyq: " + text(TVQE_QUEUE_CLOSED)},
        /* hostA node1 node2 once expanded */
        {TVQE_BAD_HOST, 0, 0, 2, nullptr, "node2: " + text(TVQE_BAD_HOST)},
        {TVQE_HOST_NOT_IN_QUEUE, 0, 0, 3, nullptr, text(TVQE_HOST_NOT_IN_QUEUE)},
        {TVQE_TOO_MANY_PROCS, 0, 0, 0, "hf", text(TVQE_TOO_MANY_PROCS)},
        {TVQE_QUEUE_HARD_LIMIT, 0, 0, 9, nullptr, "RUNLIMIT: " + text(TVQE_QUEUE_HARD_LIMIT)},
        {TVQE_APP_QUEUE_HARD_LIMIT, 0, 0, TVQ_SUB_NLIMITS, nullptr, text(TVQE_APP_QUEUE_HARD_LIMIT)},
        {TVQE_BAD_ACTION, 0, 0, 0, "act", "act: " + text(TVQE_BAD_ACTION)},
        {TVQE_BAD_TIME_EXPR, 0, 0, 0, nullptr, "cal1:8: " + text(TVQE_BAD_TIME_EXPR)},
        {TVQE_BAD_HOST_SPEC, 0, 0, 0, nullptr, "hs: " + text(TVQE_BAD_HOST_SPEC)},
        {TVQE_RESERVE_HOSTS_QUEUE, 0, 0, 0, nullptr, "rsv1: " + text(TVQE_RESERVE_HOSTS_QUEUE)},
        {TVQE_NO_APP, 0, 0, 0, nullptr, "appX: " + text(TVQE_NO_APP)},
        {TVQE_APS_UNDEFINED, 0, 0, 0, "aps", "aps: " + text(TVQE_APS_UNDEFINED)},
        {TVQE_RESREQ_VALID, 0, 0, 0, "from daemon", "from daemon"},
        {TVQE_RESREQ_INVALID, 0, 0, 0, "", text(TVQE_RESREQ_INVALID)},
        {TVQE_CONDENSED_COMMA, 0, 0, 1, nullptr, "node[1-2]: " + text(TVQE_CONDENSED_COMMA)},
        {TVQE_CONDENSED_INDEX, 0, 0, 2, nullptr, text(TVQE_CONDENSED_INDEX)},
        {TVQE_BAD_PROJECT_NAME, 0, 0, 0, "only this", "only this"},
        {TVQE_BAD_PROJECT_NAME, 0, 0, 0, "", text(TVQE_BAD_PROJECT_NAME)},
        {TVQE_BAD_PROJECT_NAME, 0, 0, 0, nullptr, text(TVQE_BAD_PROJECT_NAME)},
        {TVQE_HOSTFILE_FORMAT, 0, 0, 3, nullptr, text(TVQE_HOSTFILE_FORMAT) + " at line 3"},
        {TVQE_HOSTFILE_FORMAT, 0, 0, 0, nullptr, text(TVQE_HOSTFILE_FORMAT)},
        {TVQE_INTERNAL, 0, 0, 0, "x", text(TVQE_INTERNAL)},
    };
    for (const auto &c : cases) {
        // A fresh record for each case, since the options are changed in it.
        Record r;
        r.s.options = c.options;
        for (int printer : kPrinters)
            EXPECT_EQ(printed(printer, c.err, &r.s, c.jobId, c.idx, c.badName), c.out)
                << c.err << " " << printerName(printer);
    }
}

/* A number only one printer knows is the plain text in the other. */
TEST(SubErrMsg, ANumberOfOnePrinterIsThePlainTextInTheOther) {
    // 600 characters put the requirement above the 511 that the pack printer's message names.
    std::string longReq(600, 'x');
    struct Case {
        int err;
        // The printer that knows the number; the loop expects the plain text from the other one.
        int owner;
        // Counts expanded hosts from 0, so 1 is node1 for TVQE_BAD_HOST_FORMAT. For
        // TVQE_CLUSTERS_DUPLICATE the same 1 lies past the only cluster, and no name is printed.
        int idx;
        const char *badName;
        std::string out; /* the owner's */
    } cases[] = {
        {TVQE_HOST_MULTI_CLUSTER, SUBERR_SINGLE, 0, nullptr, "hostA: " + text(TVQE_HOST_MULTI_CLUSTER)},
        {TVQE_BAD_HOST_FORMAT, SUBERR_SINGLE, 1, nullptr, "node1: " + text(TVQE_BAD_HOST_FORMAT)},
        {TVQE_HOST_NOT_FOR_QUEUE, SUBERR_SINGLE, 0, nullptr, "hostA: " + text(TVQE_HOST_NOT_FOR_QUEUE)},
        {TVQE_HOST_SPEC_MULTI_CLUSTER, SUBERR_SINGLE, 0, nullptr,
         "hs: " + text(TVQE_HOST_SPEC_MULTI_CLUSTER)},
        {TVQE_ATTR_REQ_INVALID, SUBERR_SINGLE, 0, "attr", "attr: " + text(TVQE_ATTR_REQ_INVALID)},
        {TVQE_CLUSTERS_BAD_NAME, SUBERR_SINGLE, 0, nullptr, "clu1: " + text(TVQE_CLUSTERS_BAD_NAME)},
        {TVQE_CLUSTERS_DUPLICATE, SUBERR_SINGLE, 1, nullptr, text(TVQE_CLUSTERS_DUPLICATE)},
        {TVQE_NO_DATA_GROUP, SUBERR_SINGLE, 0, nullptr, "dg: " + text(TVQE_NO_DATA_GROUP)},
        {TVQE_BAD_CPULIMIT, SUBERR_SINGLE, 0, nullptr,
         "CPU time limit (jsend -c) or run time limit (jsend -W) is too large"},
        {TVQE_RESREQ_LONG_OLD_CLUSTER, SUBERR_SINGLE, 0, nullptr,
         "The execution cluster does not support resource requirement strings longer than 511 bytes because "
         "it is not running TAV version 10.1, or later"},
        {TVQE_BAD_RESREQ, SUBERR_PACK, 0, nullptr, "Resource requirement string is over maximum length(511)"},
    };
    for (const auto &c : cases) {
        Record r;
        r.s.resReq = longReq.data();
        int other = c.owner == SUBERR_SINGLE ? SUBERR_PACK : SUBERR_SINGLE;
        EXPECT_EQ(printed(c.owner, c.err, &r.s, 0, c.idx, c.badName), c.out) << c.err;
        EXPECT_EQ(printed(other, c.err, &r.s, 0, c.idx, c.badName), text(c.err)) << c.err;
    }
}

/* Where the two printers part: an empty item, and the asked host of a
 * list one of whose entries does not expand. */
TEST(SubErrMsg, ThePackPrinterNamesAnEmptyItemAndExpandsEntryByEntry) {
    struct Case {
        int err;
        int idx;
        const char *badName;
        const char *replyQueue;
        // Takes the place of the record's second host. With n[1-2]x[1-2] the whole list starts
        // hostA, n1x1, n1x2, so position 2 is n1x2.
        const char *host1;
        std::string single, pack;
    } cases[] = {
        {TVQE_BAD_ACTION, 0, "", "replyq", "node[1-2]", text(TVQE_BAD_ACTION), ": " + text(TVQE_BAD_ACTION)},
        {TVQE_QUEUE_CLOSED, 0, nullptr, "", "node[1-2]", text(TVQE_QUEUE_CLOSED),
         ": " + text(TVQE_QUEUE_CLOSED)},
        /* two bracket groups: one expansion of the whole list takes them, the
         * entry-by-entry one refuses the entry and names no host */
        {TVQE_BAD_HOST, 2, nullptr, "replyq", "n[1-2]x[1-2]", "n1x2: " + text(TVQE_BAD_HOST),
         text(TVQE_BAD_HOST)},
    };
    for (const auto &c : cases) {
        Record r;
        r.host1 = c.host1;
        // Assigning to host1 can move its characters, so the pointer in the host array is taken
        // again.
        r.hosts[1] = r.host1.data();
        EXPECT_EQ(printed(SUBERR_SINGLE, c.err, &r.s, 0, c.idx, c.badName, c.replyQueue), c.single) << c.err;
        EXPECT_EQ(printed(SUBERR_PACK, c.err, &r.s, 0, c.idx, c.badName, c.replyQueue), c.pack) << c.err;
    }
}

/* The item is the record's even where the record lacks it: the queue of a
 * record that asked for a queue, and the command of a job the reply names.
 * The single printer then prints the plain text (it neither falls back to
 * the reply's queue nor to the job's name), the pack's an empty item. */
TEST(SubErrMsg, AnAskedItemTheRecordLacksIsNotReplacedByAnother) {
    Record r;
    r.s.options = SUB_QUEUE;
    r.s.queue = nullptr;
    EXPECT_EQ(printed(SUBERR_SINGLE, TVQE_BAD_QUEUE, &r.s, 0, 0, nullptr), text(TVQE_BAD_QUEUE));
    // For the missing queue the pack printer gives the plain text as well; its empty item shows
    // only with the missing command below.
    EXPECT_EQ(printed(SUBERR_PACK, TVQE_BAD_QUEUE, &r.s, 0, 0, nullptr), text(TVQE_BAD_QUEUE));
    r.s.command = nullptr;
    // Job id 7 selects the command as the item. Although the reply also carries a name, badthing
    // appears in neither output.
    EXPECT_EQ(printed(SUBERR_SINGLE, TVQE_NO_JOB, &r.s, 7, 0, "badthing"), text(TVQE_NO_JOB));
    EXPECT_EQ(printed(SUBERR_PACK, TVQE_NO_JOB, &r.s, 7, 0, "badthing"), ": " + text(TVQE_NO_JOB));
}

/* The pack printer names a command of any length whole. */
TEST(SubErrMsg, ALongCommandIsNamedWhole) {
    Record r;
    // The whole output is compared, so a command cut at any point would fail the test.
    std::string command(5000, 'c');
    r.s.command = command.data();
    for (int printer : kPrinters)
        EXPECT_EQ(printed(printer, TVQE_NO_JOB, &r.s, 7, 0, nullptr), command + ": " + text(TVQE_NO_JOB))
            << printerName(printer);
}
