/* jsend and jlist as a user runs them against a failing master batch
 * daemon: the stand-in cluster program, its master failing one reply
 * packet in the way a row names (-f of the program).  Every row runs a
 * built command once.  A failing master must give an error: the command
 * ends by itself, exits non-zero and not by a signal, says why on the
 * standard error and claims nothing it did not get (no "is submitted"
 * line, no "no job found" for a listing that broke).  A master that is
 * busy once must cost a waiting message and nothing else. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::binary;
using tqtest::Cluster;
using tqtest::CmdRun;

struct Row {
    std::string name;
    std::string fault; /* -f of the stand-in cluster program */
    const char *cmd;
    std::vector<const char *> args;   /* "@PACK" stands for the pack file */
    const char *waiting;              /* a busy row: the waiting message, then success */
    const char *unanswered = nullptr; /* a pack row whose first job is answered: the others' lines */
};

/* The listing forms: the column road's default, wide, custom-column and
 * JSON output, the classic road's default and wide tables. */
const struct {
    const char *name;
    std::vector<const char *> args;
} kForms[] = {
    {"default", {"-u", "all"}},
    {"wide", {"-u", "all", "-w"}},
    {"columns", {"-u", "all", "-o", "jobid stat exec_host"}},
    {"json", {"-u", "all", "-o", "jobid stat exec_host", "-json"}},
    {"classic", {"-u", "all", "-p"}},
    {"classicwide", {"-u", "all", "-W"}},
};

/* Faults of a reply packet; the count faults need a count in it, which a
 * single submission's reply does not have. */
const char *const kPacketFaults[] = {"close",   "trunc-header", "trunc-body", "stall",      "stall-body",
                                     "garbage", "huge-length",  "neg-strlen", "huge-strlen"};
const char *const kCountFaults[] = {"neg-count", "huge-count"};

std::string nameOf(std::string text) {
    for (char &c : text)
        if (!isalnum((unsigned char)c)) c = '_';
    return text;
}

std::vector<Row> rows() {
    std::vector<Row> out;
    std::vector<std::string> listingFaults(std::begin(kPacketFaults), std::end(kPacketFaults));
    listingFaults.insert(listingFaults.end(), std::begin(kCountFaults), std::end(kCountFaults));
    for (const auto &form : kForms) {
        /* at the head, and at the second record, after one record printed */
        for (const std::string &f : listingFaults)
            for (const char *where : {"head", "2"})
                out.push_back({nameOf(std::string("jlist_") + form.name + "_" + f + "_at_" + where),
                               f + "@" + where, "jlist", form.args, nullptr});
        out.push_back(
            {nameOf(std::string("jlist_") + form.name + "_end_at_2"), "end@2", "jlist", form.args, nullptr});
        out.push_back({nameOf(std::string("jlist_") + form.name + "_busy"), "busy", "jlist", form.args,
                       "Batch system concurrent query limit exceeded ... retrying in 1 second(s).\n"});
    }
    for (const char *f : kPacketFaults)
        out.push_back({nameOf(std::string("jsend_") + f), f, "jsend", {"sleep", "1"}, nullptr});
    out.push_back({"jsend_busy",
                   "busy",
                   "jsend",
                   {"sleep", "1"},
                   "normal: Pending job threshold reached. Retrying in 1 seconds...\n"});
    out.push_back(
        {"jsend_slow", "slow", "jsend", {"sleep", "1"}, "TAV is processing your request. Please wait ...\n"});
    std::vector<std::string> packFaults(std::begin(kPacketFaults), std::end(kPacketFaults));
    packFaults.insert(packFaults.end(), std::begin(kCountFaults), std::end(kCountFaults));
    for (const std::string &f : packFaults)
        out.push_back({nameOf("jsend_pack_" + f), f, "jsend", {"-pack", "@PACK"}, nullptr});
    out.push_back({"jsend_pack_short",
                   "short",
                   "jsend",
                   {"-pack", "@PACK"},
                   nullptr,
                   "Line#2 Batch protocol error. Job not submitted.\n"
                   "Line#3 Batch protocol error. Job not submitted.\n"});
    return out;
}

void PrintTo(const Row &row, std::ostream *os) {
    *os << row.cmd << " against fault " << row.fault;
}

struct FailingMaster : ::testing::TestWithParam<Row> {};

TEST_P(FailingMaster, EndsByItselfWithAnError) {
    const Row &row = GetParam();
    /* three jobs to list; the stand-in fails every connection the same
     * way, busy and slow only the first request */
    Cluster cluster({"-n", "3", "-f", row.fault});
    ASSERT_TRUE(cluster.ready);
    std::string pack = cluster.dir.write("pack", "-J p1 echo 1\n-J p2 echo 2\n-J p3 echo 3\n");
    std::vector<const char *> args;
    for (const char *a : row.args)
        args.push_back(std::string(a) == "@PACK" ? pack.c_str() : a);
    /* small time-outs; two tries (a job the master has read is not sent
     * again), a busy one as often as the master asks.  A listing has no
     * second wait, so a busy one waits long enough for a loaded machine's
     * answer. */
    const bool slow = row.fault == "slow";
    std::vector<std::string> env = {row.waiting && !slow ? "TVQ_API_RECVTIMEOUT=5" : "TVQ_API_RECVTIMEOUT=1",
                                    "TVQ_API_CONNTIMEOUT=2"};
    env.push_back(row.waiting ? "TVQ_NTRIES" : "TVQ_NTRIES=2");
    CmdRun r = tqtest::runCmd(cluster, row.cmd, args, true, env, 30);
    RecordProperty("exit_status", r.status);
    RecordProperty("stderr", r.err);

    ASSERT_TRUE(r.ended) << "still running after 30 seconds";
    EXPECT_EQ(0, r.signal) << "ended by a signal";
    const bool submit = std::string(row.cmd) == "jsend";
    if (row.waiting) {
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(row.waiting)) << r.err;
        if (submit) {
            EXPECT_NE(std::string::npos, r.out.find("> is submitted to default queue <normal>.\n")) << r.out;
        } else {
            EXPECT_NE(std::string::npos, r.out.find("3")) << r.out;
        }
        return;
    }
    EXPECT_NE(0, r.status) << r.out << r.err;
    EXPECT_NE("", r.err);
    if (row.unanswered) {
        /* the answered job is reported, and every job without an answer */
        EXPECT_EQ(0u, r.out.find("Line#1 Job <")) << r.out;
        EXPECT_EQ(std::string::npos, r.out.find("Line#2")) << r.out;
        EXPECT_EQ(row.unanswered, r.err);
    } else if (submit) {
        EXPECT_EQ(std::string::npos, r.out.find("is submitted")) << r.out;
    } else {
        /* a broken answer is not an empty one */
        EXPECT_EQ(std::string::npos, r.err.find("job found")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("is not found")) << r.err;
        /* what came before the break stays printed */
        if (row.fault.find("@2") != std::string::npos) {
            EXPECT_NE("", r.out);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingMaster, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });

} // namespace
