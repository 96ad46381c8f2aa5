/*
 * Exercises the reader that applies option and environment modify files to a job submission
 * record, together with the value parsers and the command wrapper it relies on. A typical test
 * writes a small text under the exact path the reader computes from pid, uid and host name, runs
 * the reader, then compares the record's fields, option bits and keyed extension values. Messages
 * go through a log sink into one shared string, so refusals are checked by their wording as well
 * as by the absence of a change. The reader consumes its file, which is why the text is written
 * afresh before each run. Tests that apply several texts build on the state left by the previous
 * one unless they swap in a new record.
 */
#include "base/lib/lib.clock.h"
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

namespace {

// Global because the sink is a plain function and cannot carry the fixture. The text only grows
// during a test, so a test that must tell two runs apart clears it between them.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += '\n';
}

/* A record as the submission command starts it. */
struct Record {
    struct submit r = tqtest::blankSubmit();
    // The loop trusts nxf, so a reader that moves or drops transfer entries must keep the count in
    // step with the array, or strings would leak or be freed twice. The asked host and cluster
    // lists are not covered here; a test that makes the record own them frees them itself.
    ~Record() {
        /* Mode 0 only re-points fields: the copies the reader made are
         * released here. */
        free(r.jobName);
        free(r.resReq);
        free(r.command);
        free(r.newCommand);
        free(r.extsched);
        free(r.networkReq);
        free(r.queue);
        for (int i = 0; i < r.nxf; i++) {
            free(r.xf[i].subFn);
            free(r.xf[i].execFn);
        }
        free(r.xf);
        freeSubmitExt(&r.submitExt);
    }
    // The marker keeps a missing key apart from a key stored with empty text, a difference the
    // energy policy check depends on.
    std::string ext(int key) const {
        const char *v = get_pairFromSubmit_ext(r.submitExt, key);
        return v ? v : "<none>";
    }
};

/* A scratch temporary directory holding the modify files, a fixed host
 * name and a log that keeps every line. */
class ModifyFile : public ::testing::Test {
  protected:
    TempDir dir;
    EnvGuard host{"VIRTUAL_HOSTNAME", "hostx"};
    Record rec;
    void SetUp() override {
        // The global gets its own copy, so it does not point into a string that dies with the
        // fixture.
        tqTmpDir_ = strdup(dir.path.c_str());
        tq_setSyslogSink(sink);
        // Debug is the lowest syslog priority, so this mask lets every level through to the sink.
        tq_setlogmask(LOG_UPTO(LOG_DEBUG));
        logged.clear();
    }
    // Spelled out by hand rather than taken from the code under test, so the two can be compared.
    // With pid 41 and uid 1000 the name is ".tvqsubdeltaparm.41.1000.hostx"; the last part comes
    // from the guarded host variable.
    std::string paramPath() const {
        return dir.path + "/.tvqsubdeltaparm." + std::to_string(getpid()) + "." + std::to_string(getuid()) +
               ".hostx";
    }
    std::string envPath() const {
        return dir.path + "/.tvqsubdeltaenv." + std::to_string(getpid()) + "." + std::to_string(getuid()) +
               ".hostx";
    }
    /* Applies text as the option modify file of a record that owns its
     * strings (the private copy of a single submission). */
    void apply(const std::string &text, int mode = XSEND_MODE_OWNED) {
        // The directory helper takes a name relative to its root, so the root and the slash after
        // it are cut off the full path.
        dir.write(paramPath().substr(dir.path.size() + 1), text, 0600);
        xsendModifyJobOption(&rec.r, mode);
    }
    // Searches everything logged since the last clear, so a match may stem from an earlier run in
    // the same test.
    bool saw(const std::string &msg) const { return logged.find(msg) != std::string::npos; }
};

const std::string kBad = "xsendModifyJobOption: Bad value(";

// The second argument picks the file: 0 gives the option file, 1 the environment file.
TEST_F(ModifyFile, PathsCarryPidUidAndHost) {
    char buf[TVQ_XSEND_PATH_LEN];
    xsendModifyFilePath_(buf, 0);
    EXPECT_EQ(buf, paramPath());
    xsendModifyFilePath_(buf, 1);
    EXPECT_EQ(buf, envPath());
}

TEST_F(ModifyFile, QuotedTextSetsFieldAndBitAndFileIsDeleted) {
    // Text values need their double quotes; the bare word is refused and the field stays null.
    apply("TVQ_SUB_JOB_NAME = myjob\n");
    EXPECT_EQ(rec.r.jobName, nullptr);
    EXPECT_TRUE(saw(kBad +
                    "myjob) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB_JOB_NAME, the setting "
                    "will be ignored."));
    // The file is gone even though its only line was refused, so a bad setting is not read again.
    EXPECT_NE(access(paramPath().c_str(), F_OK), 0);

    // Two quoting rules meet here. The resource requirement takes what lies between the outermost
    // quotes and keeps the inner ones, while the project name refuses text with a quote inside it.
    apply("TVQ_SUB_JOB_NAME = \"myjob\"\nTVQ_SUB_RES_REQ=\"select[type==\"X86\"]\"\n"
          "TVQ_SUB_PROJECT_NAME=\"a\"b\"\n");
    ASSERT_NE(rec.r.jobName, nullptr);
    EXPECT_STREQ(rec.r.jobName, "myjob");
    EXPECT_EQ(rec.r.options & (SUB_JOB_NAME | SUB_RES_REQ), SUB_JOB_NAME | SUB_RES_REQ);
    ASSERT_NE(rec.r.resReq, nullptr);
    EXPECT_STREQ(rec.r.resReq, "select[type==\"X86\"]");
    EXPECT_EQ(rec.r.projectName, nullptr); /* inner quotes refused for plain text */
    EXPECT_EQ(rec.r.options & SUB_PROJECT_NAME, 0);
}

// Integers must be plain decimal: no sign, no leading zero, no trailing letters and nothing beyond
// the int range, though blanks around the number are fine. SUB_RESET is stored as 2147483646, one
// below the largest int.
TEST_F(ModifyFile, IntegerFormAndTaskCounts) {
    struct {
        const char *value;
        bool accepted;
        int expect;
    } cases[] = {
        {"007", false, 0},         {"-3", false, 0}, {"+3", false, 0}, {"3x", false, 0},
        {"99999999999", false, 0}, {" 0 ", true, 0}, {"12", true, 12}, {"SUB_RESET", true, 2147483646}};
    for (const auto &c : cases) {
        // 77 appears in no row, so finding it afterwards proves that a refused value left the
        // field alone.
        rec.r.numProcessors = 77;
        // Without this an accepted row would still find the refusal logged by the row before it.
        logged.clear();
        apply(std::string("TVQ_SUB_NUM_PROCESSORS=") + c.value + "\n");
        EXPECT_EQ(rec.r.numProcessors, c.accepted ? c.expect : 77) << c.value;
        EXPECT_EQ(saw("can only be SUB_RESET or an integer."), !c.accepted) << c.value;
    }
    /* A raised task count lifts the maximum with it. */
    rec.r.maxNumProcessors = 4;
    // The maximum was 4, which would lie below the new count of 12, so it has to follow.
    apply("TVQ_SUB_NUM_PROCESSORS=12\n");
    EXPECT_EQ(rec.r.maxNumProcessors, 12);
}

TEST_F(ModifyFile, FlagsSetAndResetWithDeleteWords) {
    // The delete bit is set beforehand to show that "Y" not only sets the option but also
    // withdraws a pending removal.
    rec.r.delOptions = SUB_EXCLUSIVE;
    apply("TVQ_SUB_EXCLUSIVE=Y\nTVQ_SUB_HOLD = SUB_RESET\nTVQ_SUB3_XFJOB=yes\n");
    EXPECT_EQ(rec.r.options & SUB_EXCLUSIVE, SUB_EXCLUSIVE);
    EXPECT_EQ(rec.r.delOptions & SUB_EXCLUSIVE, 0);
    // A reset is recorded as a bit in the matching delete word, here the second one.
    EXPECT_EQ(rec.r.delOptions2 & SUB2_HOLD, SUB2_HOLD);
    EXPECT_EQ(rec.r.options3 & SUB3_XFJOB, 0);
    EXPECT_TRUE(saw(kBad +
                    "yes) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB3_XFJOB, the setting will be "
                    "ignored. The value of this parameter can only be SUB_RESET or 'Y'."));
    /* Rerunnable knows three words. */
    apply("TVQ_SUB_RERUNNABLE=N\n");
    // "N" is a stored answer of its own, a bit in options3, and not just the absence of the
    // rerunnable bit. A later "Y" must clear it, or the record would carry both answers.
    EXPECT_EQ(rec.r.options3 & 0x100, 0x100);
    apply("TVQ_SUB_RERUNNABLE=Y\n");
    EXPECT_EQ(rec.r.options & SUB_RERUNNABLE, SUB_RERUNNABLE);
    EXPECT_EQ(rec.r.options3 & 0x100, 0);
}

TEST_F(ModifyFile, BadNotifyEndStillCancelsExitNotification) {
    // The extension holds this option word as decimal text. Bit 1 is the exit notification, as the
    // "Y" case further down shows.
    add_pair2submit_ext(&rec.r.submitExt, SUBEXT_OPTIONS6, "1");
    apply("TVQ_SUB_NOTIFY_END=maybe\n");
    EXPECT_TRUE(saw("can only be SUB_RESET or 'Y'."));
    // The value was refused, yet the word went from 1 to 2: the exit bit was dropped and the
    // cancelling bit set before the value was judged.
    EXPECT_EQ(rec.ext(SUBEXT_OPTIONS6), "2");
    /* Asking for the exit notification drops the end one. */
    rec.r.options |= SUB_NOTIFY_END;
    apply("TVQ_SUB6_NOTIFY_EXIT=\"Y\"\n");
    EXPECT_EQ(rec.r.options & SUB_NOTIFY_END, 0);
    EXPECT_EQ(rec.ext(SUBEXT_OPTIONS6), "1");
    // Exit notification has no reset of its own; the line is answered with a hint and the word
    // stays at 1.
    apply("TVQ_SUB6_NOTIFY_EXIT=SUB_RESET\n");
    EXPECT_TRUE(saw("please use TVQ_SUB_NOTIFY_END to cancel it."));
    EXPECT_EQ(rec.ext(SUBEXT_OPTIONS6), "1");
}

TEST_F(ModifyFile, MemoryLimitWithUnitAndHardMark) {
    // The limit is kept in kilobytes, so 4G becomes 4 * 1024 * 1024 = 4194304. The trailing "!" is
    // cut off before the number is read and marks the limit as hard.
    apply("TVQ_SUB_RLIMIT_RSS = 4G!\n");
    EXPECT_EQ(rec.r.rLimits[TVQ_RLIMIT_RSS], 4 * 1024 * 1024);
    EXPECT_EQ(rec.ext(SUBMIT_EXT_HARD_MEMLIMIT), "Y");
    EXPECT_EQ(rec.r.options2 & 0x800, 0x800);

    // A number without a unit is stored as it stands. The missing mark is written as an explicit
    // "N", so the "Y" from the previous text does not survive.
    apply("TVQ_SUB_RLIMIT_RSS = 100\n");
    EXPECT_EQ(rec.r.rLimits[TVQ_RLIMIT_RSS], 100);
    EXPECT_EQ(rec.ext(SUBMIT_EXT_HARD_MEMLIMIT), "N");

    // A reset puts -2 into both the narrow and the wide array, so neither can hold a stale limit.
    apply("TVQ_SUB_RLIMIT_RSS = SUB_RESET\n");
    EXPECT_EQ(rec.r.rLimits[TVQ_RLIMIT_RSS], -2);
    EXPECT_EQ(rec.r.rLimits64[TVQ_RLIMIT_RSS], -2);
    EXPECT_EQ(rec.ext(SUBMIT_EXT_HARD_MEMLIMIT), "N");
}

TEST_F(ModifyFile, LimitsAboveThirtyTwoBitsGoToTheWideArray) {
    rec.r.rLimits[TVQ_RLIMIT_CPU] = 60;
    // 3000000000 is above 2147483647 and cannot fit the narrow slot, which therefore keeps its 60
    // while the wide slot takes the number.
    apply("TVQ_SUB_RLIMIT_CPU=3000000000\nTVQ_SUB_RLIMIT_NOFILE=10K\n");
    EXPECT_EQ(rec.r.rLimits[TVQ_RLIMIT_CPU], 60);
    EXPECT_EQ(rec.r.rLimits64[TVQ_RLIMIT_CPU], 3000000000LL);
    /* Only the size limits take a unit. */
    EXPECT_EQ(rec.r.rLimits[TVQ_RLIMIT_NOFILE], -1);
    EXPECT_TRUE(saw(kBad + "10K) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB_RLIMIT_NOFILE"));
}

// The mode decides which queue parameter exists. The name belonging to the other mode is treated
// like an unknown one, and the message names the modify file of the mode in use.
TEST_F(ModifyFile, QueueNamesByMode) {
    apply("TVQ_SUB_QUEUE=\"night\"\n", XSEND_MODE_SWITCH);
    EXPECT_EQ(rec.r.queue, nullptr);
    EXPECT_TRUE(saw("xsendModifyJobOption: Bad parameter variable name(TVQ_SUB_QUEUE) read from "
                    "$TVQ_SWITCH_MODIFY_FILE, the setting will be ignored."));
    logged.clear();
    apply("TVQ_SWITCH_QUEUE=\"night\"\nTVQ_NO_SUCH=1\n", 0);
    EXPECT_EQ(rec.r.queue, nullptr);
    EXPECT_TRUE(saw("Bad parameter variable name(TVQ_SWITCH_QUEUE) read from $TVQ_SUB_MODIFY_FILE"));
    EXPECT_TRUE(saw("Bad parameter variable name(TVQ_NO_SUCH) read from $TVQ_SUB_MODIFY_FILE"));
    apply("TVQ_SWITCH_QUEUE=\"night\"\n", XSEND_MODE_SWITCH);
    ASSERT_NE(rec.r.queue, nullptr);
    EXPECT_STREQ(rec.r.queue, "night");
}

TEST_F(ModifyFile, Options5ValuesAndTheirChecks) {
    // Zero is judged per parameter: SMT accepts 0, CN_MEM refuses it, and core isolation takes 0
    // to 6, so 7 is just past the end.
    apply("TVQ_SUB5_CORE_ISOLATION=7\nTVQ_SUB5_SMT=0\nTVQ_SUB5_CN_MEM=0\nTVQ_SUB5_KUZ=\"Y\"\n");
    EXPECT_TRUE(saw(kBad +
                    "7) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB5_CORE_ISOLATION, the setting "
                    "will be ignored. The value of this parameter can only be SUB_RESET or an integer. Valid "
                    "integer values must be greater or equal to 0 and less than or equal to 6."));
    EXPECT_TRUE(saw(kBad +
                    "0) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB5_CN_MEM, the setting will be "
                    "ignored. The value of this parameter can only be SUB_RESET or an integer."));
    EXPECT_EQ(rec.ext(SUBEXT_CORE_ISOLATION), "<none>");
    EXPECT_EQ(rec.ext(SUBEXT_CN_MEM), "<none>");
    EXPECT_EQ(rec.ext(SUBEXT_SMT), "0");
    EXPECT_EQ(rec.ext(SUBEXT_KUZ), "Y");
    // Only the two accepted settings contribute bits; the refused ones leave neither a key nor a
    // bit.
    EXPECT_EQ(rec.ext(SUBEXT_OPTIONS5), std::to_string(SUB5_SMT | SUB5_KUZ));
    /* A reset removes the value and asks the daemon to reset it. */
    apply("TVQ_SUB5_KUZ=SUB_RESET\n");
    EXPECT_EQ(rec.ext(SUBEXT_KUZ), "<none>");
    // The KUZ bit gives way to a separate reset bit, while the SMT bit from the earlier text is
    // untouched.
    EXPECT_EQ(rec.ext(SUBEXT_OPTIONS5), std::to_string(SUB5_SMT | 0x20000000u));
}

TEST_F(ModifyFile, ExtensionBackedValues) {
    // Some values are converted on the way in: "energy" is stored in capitals, and "1:30" is read
    // as hours and minutes, 90 minutes or 5400 seconds.
    apply("TVQ_SUB4_COLLECT_ENERGY_USAGE=\"energy\"\nTVQ_SUB4_PEND_TIME_LIMIT=\"1:30\"\n"
          "TVQ_SUB4_ELIGIBLE_PEND_TIME_LIMIT=\"x\"\nTVQ_SUB_ENERGY_POLICY=\"\"\n");
    EXPECT_EQ(rec.ext(1028), "ENERGY");
    EXPECT_EQ(rec.ext(SUBEXT_PEND_TIME_LIMIT), "5400");
    EXPECT_EQ(rec.r.options4 & (SUB4_COLLECT_ENERGY_USAGE | SUB4_PEND_TIME_LIMIT),
              SUB4_COLLECT_ENERGY_USAGE | SUB4_PEND_TIME_LIMIT);
    EXPECT_EQ(rec.ext(SUBEXT_ELIGIBLE_PEND_TIME_LIMIT), "<none>");
    EXPECT_TRUE(
        saw(kBad + "\"x\") read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB4_ELIGIBLE_PEND_TIME_LIMIT"));
    // An empty quoted text is a valid value here and is stored as such, unlike a refused one,
    // which leaves no key.
    EXPECT_EQ(rec.ext(1016), "");
}

TEST_F(ModifyFile, RefusedNetworkLeavesTheFieldAlone) {
    // Set in advance to show that a refused requirement also takes the option bit away, so the
    // record does not announce a network text it lacks.
    rec.r.options4 = SUB4_NETWORK;
    apply("TVQ_SUB4_NETWORK=\"type=sn_some\"\nTVQ_SUB_HOSTS=\"\"\n");
    EXPECT_EQ(rec.r.networkReq, nullptr);
    EXPECT_EQ(rec.r.options4 & SUB4_NETWORK, 0);
    EXPECT_TRUE(saw("xsendModifyJobOption: Invalid type in network requirement"));
    apply("TVQ_SUB4_NETWORK=\"type=sn_all:protocol=mpi(2)\"\n");
    ASSERT_NE(rec.r.networkReq, nullptr);
    EXPECT_STREQ(rec.r.networkReq, "type=sn_all:protocol=mpi(2)");
    EXPECT_EQ(rec.r.options4 & SUB4_NETWORK, SUB4_NETWORK);
}

/* The GPU row stores the parsed fields under their keys; the stage row
 * keeps its text; a refused text stores nothing. */
TEST_F(ModifyFile, GpuAndStageRowsAreCheckedByTheirParsers) {
    apply("TVQ_SUB4_GPU_REQ=\"num=2/task:mode=exclusive_process:gmodel=K80:gtile=2:gvendor=nvidia\"\n"
          "TVQ_SUB4_STAGE=\"storage=10,20:in=cp a b\"\n");
    EXPECT_EQ(rec.r.options4 & (SUB4_GPU_REQ | SUB4_STAGE), SUB4_GPU_REQ | SUB4_STAGE);
    // Parts the text does not mention are still stored, as -1, except memory, which gets no key.
    // The mode and vendor words arrive as numbers: exclusive_process as 3 and nvidia as 2.
    const struct {
        int key;
        const char *value;
    } keys[] = {{SUBEXT_GPU_NUM, "2"},         {SUBEXT_GPU_UNIT, "131072"},
                {SUBEXT_GPU_MODE, "3"},        {SUBEXT_GPU_MPS, "-1"},
                {SUBEXT_GPU_JEXCLUSIVE, "-1"}, {SUBEXT_GPU_AFFINITY, "-1"},
                {SUBEXT_GPU_BLOCK, "-1"},      {SUBEXT_GPU_PACK, "-1"},
                {SUBEXT_GPU_NVLINK, "-1"},     {SUBEXT_GPU_VENDOR, "2"},
                {SUBEXT_GPU_MODEL, "K80"},     {SUBEXT_GPU_TILE, "2"},
                {SUBEXT_GPU_MEM, "<none>"},    {SUBEXT_STAGE, "storage=10,20:in=cp a b"}};
    for (const auto &k : keys)
        EXPECT_EQ(rec.ext(k.key), k.value) << k.key;

    Record fresh;
    // Gives the second half a blank record; the used one moves into the local, whose destructor
    // releases it at the end of the test.
    std::swap(rec.r, fresh.r);
    // Both texts are well formed but their numbers do not agree: 3 with a tile of 2, and a storage
    // pair whose second number is the smaller.
    apply("TVQ_SUB4_GPU_REQ=\"num=3:gtile=2\"\nTVQ_SUB4_STAGE=\"storage=20,10\"\n");
    EXPECT_EQ(rec.r.options4 & (SUB4_GPU_REQ | SUB4_STAGE), 0);
    // The count of 3 is readable by itself, yet it is not stored: a requirement is taken whole or
    // not at all.
    EXPECT_EQ(rec.ext(SUBEXT_GPU_NUM), "<none>");
    EXPECT_EQ(rec.ext(SUBEXT_STAGE), "<none>");
    EXPECT_TRUE(
        saw(kBad + "\"num=3:gtile=2\") read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB4_GPU_REQ"));
    EXPECT_TRUE(saw(kBad + "\"storage=20,10\") read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB4_STAGE"));
}

TEST_F(ModifyFile, HostAndClusterListsBelongToAnOwningRecord) {
    apply("TVQ_SUB_HOSTS=\"hostA host[1 - 2]\"\nTVQ_NOQ_SUB_CLUSTERS=\"c1 c2\"\n");
    // The second text replaces the first lists instead of adding to them, hence the counts of one
    // below.
    apply("TVQ_SUB_HOSTS=\"hostB\"\nTVQ_NOQ_SUB_CLUSTERS=\"c3\"\n");
    /* The lists' own storage moves on; the record's arrays stay. */
    char **kept = nullptr;
    int n = 0, bad = 0;
    // These calls make the parsers reuse their own storage. If the record merely pointed into it,
    // the names checked next would have changed to "y" and "x".
    ASSERT_EQ(getAskedHosts_("y", &kept, &n, &bad, 0), 0);
    ASSERT_EQ(getAskedClusters_("x", &kept, &n), 0);
    ASSERT_EQ(rec.r.numAskedHosts, 1);
    EXPECT_STREQ(rec.r.askedHosts[0], "hostB");
    ASSERT_EQ(rec.r.numAskedClusters, 1);
    EXPECT_STREQ(rec.r.askedClusters[0], "c3");
    EXPECT_NE(rec.r.options & SUB_HOST, 0);
    EXPECT_NE(rec.r.options4 & SUB4_CLUSTERS, 0);
    // Each list was asserted to hold one name, so releasing the first string and then the array
    // covers it.
    for (char **list : {rec.r.askedHosts, rec.r.askedClusters}) {
        free(list[0]);
        free(list);
    }
}

TEST_F(ModifyFile, RuntimeEstimatePercentage) {
    apply("TVQ_SUB3_RUNTIME_ESTIMATION_PERC=50\n");
    // The percentage sits in the top byte: 50 << 24 is 838860800. The limit of 100 gives
    // 1677721600, which still fits a signed 32-bit int.
    EXPECT_EQ(rec.r.runtimeEstimation, 50 << 24);
    EXPECT_EQ(rec.r.options3 & 0x8080, 0x8080);
    EXPECT_EQ(rec.r.options2 & 0x800, 0x800);

    // The second half needs a record without the bits set above, otherwise a refused value could
    // not be told from an accepted one.
    Record other;
    std::swap(rec.r, other.r);
    apply("TVQ_SUB3_RUNTIME_ESTIMATION_PERC=150\n");
    EXPECT_EQ(rec.r.runtimeEstimation, -1);
    EXPECT_EQ(rec.r.options3 & 0x8080, 0);
    EXPECT_TRUE(
        saw("xsendModifyJobOption: Value(150) read from $TVQ_SUB_MODIFY_FILE for parameter "
            "TVQ_SUB3_RUNTIME_ESTIMATION_PERC must be greater than 0 and less than or equal to 100. The "
            "setting will be ignored."));
}

TEST_F(ModifyFile, CommandLineAndModification) {
    // For a modification the text goes into both the command and the new command. They must be
    // separate allocations, because the record's destructor frees each.
    rec.r.options = SUB_MODIFY;
    apply("TVQ_SUB_COMMAND_LINE=\"echo \"hi\"\"\n");
    ASSERT_NE(rec.r.command, nullptr);
    EXPECT_STREQ(rec.r.command, "echo \"hi\"");
    ASSERT_NE(rec.r.newCommand, nullptr);
    EXPECT_STREQ(rec.r.newCommand, "echo \"hi\"");
    EXPECT_EQ(rec.r.options2 & SUB2_MODIFY_CMD, SUB2_MODIFY_CMD);
    /* A restart keeps its command. */
    rec.r.options |= SUB_RESTART;
    apply("TVQ_SUB_COMMAND_LINE=\"other\"\n");
    EXPECT_STREQ(rec.r.command, "echo \"hi\"");
}

TEST_F(ModifyFile, WrapCommandLine) {
    EXPECT_STREQ(wrapCommandLine("sleep 1"), "sleep 1");
    // The backslash in the opening delimiter quotes the here-document and is not part of the
    // closing line. The exit status is saved before rm, which would overwrite it, and the final
    // subshell hands it back. A command on one line needs none of this and comes back unchanged.
    EXPECT_STREQ(wrapCommandLine("echo a\necho b"),
                 "(cat <<_USER_\\SCRIPT_\necho a\necho b\n\n_USER_SCRIPT_\n) > $TVQ_JOBFILENAME.shell\n"
                 "chmod u+x $TVQ_JOBFILENAME.shell\n$TVQ_JOBFILENAME.shell\nsaveExit=$?\n"
                 "/bin/rm -f $TVQ_JOBFILENAME.shell\n(exit $saveExit)\n");
    EXPECT_EQ(wrapCommandLine(nullptr), nullptr);
}

/* The wrapped command must run as the user wrote it, give back its exit
 * status and leave no script file behind; the execution host names the
 * job's files through TVQ_JOBFILENAME alone. */
TEST(WrapCommandLine, WrittenScriptRunsAndIsRemoved) {
    tqtest::TempDir d;
    std::string job = d.file("job");
    std::string out = d.file("out");
    // Inside an unquoted here-document the single quotes would not stop $HOME from expanding, so a
    // literal $HOME in the output proves that the delimiter is quoted. The status 3 cannot be
    // mistaken for the 0 of a successful rm.
    std::string cmd = "echo '$HOME-literal' > " + out + "\necho second >> " + out + "\nexit 3";
    char *wrapped = wrapCommandLine(cmd.c_str());
    ASSERT_NE(wrapped, nullptr);
    // The wrapper relies on TVQ_JOBFILENAME being set, so the script assigns it ahead of the
    // wrapped text.
    std::string script = d.write("run.sh", std::string("TVQ_JOBFILENAME=") + job + "\n" + wrapped);
    int status = system(("/bin/sh " + script + " </dev/null").c_str());
    // The exit code is only meaningful if the shell ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    /* the here-document is quoted: nothing in the user's text expands */
    EXPECT_EQ(tqtest::readFile(out), "$HOME-literal\nsecond\n");
    struct stat st;
    EXPECT_NE(stat((job + ".shell").c_str(), &st), 0);
}

TEST_F(ModifyFile, Recognisers) {
    EXPECT_TRUE(checkEmptyString(" \t"));
    EXPECT_FALSE(checkEmptyString(" x"));
    EXPECT_TRUE(stringIsToken("  Y ", "Y"));
    EXPECT_FALSE(stringIsToken("y", "Y"));
    EXPECT_FALSE(stringIsToken("YY", "Y"));
    // The first extractor allows empty text but no inner quotes; the second allows inner quotes
    // but no empty text.
    EXPECT_STREQ(extractStringValue(" \"\" "), "");
    EXPECT_EQ(extractStringValue("\"a\"b\""), nullptr);
    EXPECT_EQ(extractStringValue("\"open"), nullptr);
    EXPECT_STREQ(extractStringValue2("\"a\"b\"  "), "a\"b");
    EXPECT_EQ(extractStringValue2("\"\""), nullptr);
    EXPECT_EQ(extractStringValue2("\"a\" x"), nullptr);
}

/* Each recogniser on the edges of the form it accepts. */
TEST(ValueForms, EveryRecogniserOnItsEdges) {
    enum Kind { Empty, Digits, Token, Quoted, Quoted2 };
    struct {
        Kind kind;
        const char *in;
        const char *out; /* "1"/"0" for the yes-no forms; the text or null */
    } cases[] = {
        {Empty, "", "1"},
        {Empty, " \t\n", "1"},
        {Empty, " x ", "0"},
        {Digits, "0", "1"},
        {Digits, " 0 ", "1"},
        {Digits, "\t42\t", "1"},
        {Digits, "10", "1"},
        {Digits, "007", "0"},
        {Digits, "00", "0"},
        {Digits, "-1", "0"},
        {Digits, "+1", "0"},
        {Digits, "", "0"},
        {Digits, " ", "0"},
        {Digits, "1 2", "0"},
        {Digits, "1a", "0"},
        {Token, "SUB_RESET", "1"},
        {Token, "  SUB_RESET\t", "1"},
        {Token, "SUB_RESETX", "0"},
        {Token, "sub_reset", "0"},
        {Token, "\"SUB_RESET\"", "0"},
        {Quoted, " \"abc\" ", "abc"},
        {Quoted, "\"\"", ""},
        {Quoted, "\"a b\"", "a b"},
        {Quoted, "abc", nullptr},
        {Quoted, "\"abc", nullptr},
        {Quoted, "\"a\"b\"", nullptr},
        {Quoted, "\"a\" x", nullptr},
        {Quoted, "x\"a\"", nullptr},
        {Quoted2, "\"a\"", "a"},
        {Quoted2, "  \"a\"b\"  ", "a\"b"},
        {Quoted2, "\"\"\"", "\""},
        {Quoted2, "\" \"", " "},
        {Quoted2, "\"\"", nullptr},
        {Quoted2, "\"", nullptr},
        {Quoted2, "\"a", nullptr},
        {Quoted2, "\"a\" x", nullptr},
        {Quoted2, "a\"b\"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("[") + c.in + "] form " + std::to_string(c.kind));
        switch (c.kind) {
        // The expected "1" or "0" is turned into a number and compared for equality, so a
        // recogniser returning some other non-zero value would fail.
        case Empty: EXPECT_EQ(checkEmptyString(c.in), c.out[0] - '0'); break;
        case Digits: EXPECT_EQ(stringIsDigitNumber(c.in), c.out[0] - '0'); break;
        case Token: EXPECT_EQ(stringIsToken(c.in, "SUB_RESET"), c.out[0] - '0'); break;
        case Quoted:
        case Quoted2: {
            // Three quotes in a row show the second form best: the outer two are cut and the
            // middle one is the value. A single quote is refused, since it cannot both open and
            // close the text.
            const char *got = c.kind == Quoted ? extractStringValue(c.in) : extractStringValue2(c.in);
            if (c.out == nullptr) {
                EXPECT_EQ(got, nullptr);
            } else {
                EXPECT_STREQ(got, c.out);
            }
            break;
        }
        }
    }
}

/* The name of a line ends at the first separator; its value starts after
 * the first "=". */
TEST_F(ModifyFile, LineNamesEndAtSeparatorsAndValuesFollowTheFirstEquals) {
    // A name stops at characters such as "!", "(" or "@", and what follows up to the "=" is
    // ignored. A further letter is no separator, so the name ending in X is unknown. Nothing after
    // the "=" is reported as empty, while a pair of quotes sets an empty name.
    const std::string m6 = "xsendModifyJobOption: Bad value(";
    const std::string m7 = "xsendModifyJobOption: The value of parameter TVQ_SUB_JOB_NAME is empty";
    const std::string m9 = "xsendModifyJobOption: Bad parameter variable name(";
    struct {
        const char *line;
        const char *jobName; /* null: the line changes nothing */
        std::string message; /* a line the log must hold; empty for none */
    } cases[] = {
        {"TVQ_SUB_JOB_NAME=\"a\"", "a", ""},
        {"  TVQ_SUB_JOB_NAME\t =   \"a\"  ", "a", ""},
        {"TVQ_SUB_JOB_NAME!x=\"a\"", "a", ""},
        {"TVQ_SUB_JOB_NAME(x) = \"a\"", "a", ""},
        {"TVQ_SUB_JOB_NAME@$%^&*=\"a\"", "a", ""},
        {"TVQ_SUB_JOB_NAME=\"a=b\"", "a=b", ""},
        {"TVQ_SUB_JOB_NAME=\"\"", "", ""},
        {"TVQ_SUB_JOB_NAME=   ", nullptr, m7},
        {"TVQ_SUB_JOB_NAME=\"a\" \"b\"", nullptr, m6 + "\"a\" \"b\") read from $TVQ_SUB_MODIFY_FILE"},
        {"tvq_sub_job_name=\"a\"", nullptr, m9 + "tvq_sub_job_name) read from $TVQ_SUB_MODIFY_FILE"},
        {"TVQ_SUB_JOB_NAMEX=\"a\"", nullptr, m9 + "TVQ_SUB_JOB_NAMEX) read from $TVQ_SUB_MODIFY_FILE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        free(rec.r.jobName);
        // The pointer must be cleared after the free: a refused row leaves it alone, and the
        // destructor would release the same string again.
        rec.r.jobName = nullptr;
        rec.r.options = 0;
        logged.clear();
        apply(std::string(c.line) + "\n");
        if (c.jobName == nullptr) {
            EXPECT_EQ(rec.r.jobName, nullptr);
            EXPECT_EQ(rec.r.options & SUB_JOB_NAME, 0);
        } else {
            ASSERT_NE(rec.r.jobName, nullptr);
            EXPECT_STREQ(rec.r.jobName, c.jobName);
            EXPECT_EQ(rec.r.options & SUB_JOB_NAME, SUB_JOB_NAME);
        }
        if (!c.message.empty()) {
            EXPECT_TRUE(saw(c.message)) << logged;
        }
    }
}

TEST_F(ModifyFile, MissingFileOnlyCompactsTheTransferList) {
    rec.r.nxf = 2;
    rec.r.xf = static_cast<struct xFile *>(calloc(2, sizeof(struct xFile)));
    // Slot 0 stays zeroed, without names. Compaction moves this entry down into it and lowers the
    // count from 2 to 1, though there is no file to read.
    rec.r.xf[1] = {strdup("a"), strdup("b"), 0x1};
    rec.r.options = SUB_OTHER_FILES;
    xsendModifyJobOption(&rec.r, 0);
    EXPECT_EQ(rec.r.nxf, 1);
    EXPECT_STREQ(rec.r.xf[0].subFn, "a");
    EXPECT_EQ(rec.r.options, SUB_OTHER_FILES);
}

TEST_F(ModifyFile, OnlyRegularFilesOfTheUserAreRead) {
    std::string target = dir.write("elsewhere", "TVQ_SUB_JOB_NAME=\"evil\"\n", 0600);
    ASSERT_EQ(symlink(target.c_str(), paramPath().c_str()), 0);
    xsendModifyJobOption(&rec.r, 0);
    EXPECT_EQ(rec.r.jobName, nullptr);
    EXPECT_EQ(access(target.c_str(), F_OK), 0); /* never deleted through the link */
    // The link still occupies the name, and mkfifo fails on an existing path.
    unlink(paramPath().c_str());
    // Nothing opens the writing end, so an ordinary blocking open would hang the test here.
    ASSERT_EQ(mkfifo(paramPath().c_str(), 0600), 0);
    xsendModifyJobOption(&rec.r, 0); /* a pipe is refused without blocking */
    EXPECT_EQ(rec.r.jobName, nullptr);
}

TEST_F(ModifyFile, TransferLines) {
    // The flags add up per operator: ">" gives 0x1 and "<" gives 0x2, doubling them adds 0x4 or
    // 0x8, and "@" adds 0x20. So "a << b" is 0x8 + 0x2 = 0xa, and either mixed pair is 0x3.
    struct {
        const char *entry;
        int flags;
        const char *sub;
        const char *exec;
    } cases[] = {
        {"in.dat  >  /tmp/in.dat", 0x1, "in.dat", "/tmp/in.dat"},
        {"in.dat</tmp/in.dat", 0x2, "in.dat", "/tmp/in.dat"},
        {"a >> b", 0x5, "a", "b"},
        {"a << b", 0xa, "a", "b"},
        {"a <> b", 0x3, "a", "b"},
        {"a >< b", 0x3, "a", "b"},
        {"a @> b", 0x21, "a", "b"},
    };
    for (const auto &c : cases) {
        // Two slots are announced but only entry 0 is given; the empty slot is dropped afterwards,
        // which is why the count is 1. Each round replaces the list of the one before.
        apply(std::string("TVQ_SUB_OTHER_FILES=2\nTVQ_SUB_OTHER_FILES_0=\"") + c.entry + "\"\n");
        // Stops the test on a wrong count, since the next lines read the first entry.
        ASSERT_EQ(rec.r.nxf, 1) << c.entry;
        EXPECT_EQ(rec.r.xf[0].options, c.flags) << c.entry;
        EXPECT_STREQ(rec.r.xf[0].subFn, c.sub) << c.entry;
        EXPECT_STREQ(rec.r.xf[0].execFn, c.exec) << c.entry;
        EXPECT_EQ(rec.r.options & SUB_OTHER_FILES, SUB_OTHER_FILES);
    }
}

TEST_F(ModifyFile, TransferLineRefusals) {
    apply("TVQ_SUB_OTHER_FILES=1\nTVQ_SUB_OTHER_FILES_0=\"a => b\"\n");
    EXPECT_TRUE(
        saw("processXFRequest: unknown file transfer operator =>, this transfer request will be ignored."));
    EXPECT_EQ(rec.r.nxf, 0);
    logged.clear();
    // With a count of 1 the only valid index is 0, so entry 1 is refused although its text is
    // fine. An index that is not a number makes the whole name unknown.
    apply("TVQ_SUB_OTHER_FILES=1\nTVQ_SUB_OTHER_FILES_1=\"a > b\"\nTVQ_SUB_OTHER_FILES_x=\"a > b\"\n"
          "TVQ_SUB_OTHER_FILES=many\n");
    EXPECT_TRUE(saw("processXFRequest: Bad value(\"a > b\") read from $TVQ_SUB_MODIFY_FILE for parameter "
                    "TVQ_SUB_OTHER_FILES_1, the setting will be ignored."));
    EXPECT_TRUE(saw("processXFRequest: Bad parameter variable name(TVQ_SUB_OTHER_FILES_x) read from "
                    "$TVQ_SUB_MODIFY_FILE"));
    EXPECT_TRUE(
        saw("processXFRequest: Bad value(many) read from $TVQ_SUB_MODIFY_FILE for parameter "
            "TVQ_SUB_OTHER_FILES, the setting will be ignored. The value of this parameter can only be "
            "SUB_RESET or an integer."));
    // Lines take effect in order: the closing reset discards the entry added just before it and
    // records the removal in the delete word.
    apply("TVQ_SUB_OTHER_FILES=1\nTVQ_SUB_OTHER_FILES_0=\"a > b\"\nTVQ_SUB_OTHER_FILES = SUB_RESET\n");
    EXPECT_EQ(rec.r.nxf, 0);
    EXPECT_EQ(rec.r.xf, nullptr);
    EXPECT_EQ(rec.r.options & SUB_OTHER_FILES, 0);
    EXPECT_EQ(rec.r.delOptions & SUB_OTHER_FILES, SUB_OTHER_FILES);
}

TEST_F(ModifyFile, AListLeftWithoutEntriesKeepsNoArray) {
    /* The record's release frees a transfer array only behind a positive
     * count, so an emptied list must not keep one. */
    for (const char *text :
         {"TVQ_SUB_OTHER_FILES=2\n", "TVQ_SUB_OTHER_FILES=1\nTVQ_SUB_OTHER_FILES_0=\"a => b\"\n"}) {
        // A zeroed plain record is used so that the regular release routine can be run on it
        // instead of the test's own destructor.
        struct submit r;
        memset(&r, 0, sizeof r);
        dir.write(paramPath().substr(dir.path.size() + 1), text, 0600);
        xsendModifyJobOption(&r, XSEND_MODE_OWNED);
        EXPECT_EQ(r.nxf, 0) << text;
        EXPECT_EQ(r.xf, nullptr) << text;
        freeMemoryJobSubReq(&r);
    }
}

TEST_F(ModifyFile, EnvironmentFileSetsVariablesKeysAndNames) {
    EnvGuard a("XS_A", nullptr), b("XS_B", nullptr), img("TVQ_CONTAINER_IMAGE", nullptr);
    dir.write(envPath().substr(dir.path.size() + 1),
              "XS_A = \"two words here\"\nXS_B=plain\nTVQ_CONTAINER_IMAGE=\"ubuntu:22\"\n", 0600);
    LIST_T *names = nullptr;
    xsendModifyEnv(&names, &rec.r);
    // The variables are set in the calling process itself. Unlike option texts, a value here may
    // come without quotes; if present they are removed.
    EXPECT_STREQ(getenv("XS_A"), "two words here");
    EXPECT_STREQ(getenv("XS_B"), "plain");
    // The container image is both an environment variable and a submission setting, so it also
    // lands in the record's extension.
    EXPECT_EQ(rec.ext(SUBEXT_CONTAINER_IMAGE), "ubuntu:22");
    EXPECT_NE(access(envPath().c_str(), F_OK), 0);
    ASSERT_NE(names, nullptr);
    std::vector<std::string> got;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, names);
    // The cast from list link to entry holds only while the link is the first member of
    // xsendEnvEntry.
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e))
        got.push_back(reinterpret_cast<xsendEnvEntry *>(e)->name);
    EXPECT_EQ(got, (std::vector<std::string>{"XS_A", "XS_B", "TVQ_CONTAINER_IMAGE"}));
    // Each entry owns its name, which has to be freed first because it is reached through the
    // entry.
    listDestroy(names, [](LIST_ENTRY_T *e) {
        free(reinterpret_cast<xsendEnvEntry *>(e)->name);
        free(e);
    });
    /* The list exists even without a file. */
    names = nullptr;
    // A null record is accepted when there is nothing to store in it.
    xsendModifyEnv(&names, nullptr);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->numEnts, 0);
    // No release callback is needed, as the list was just shown to be empty.
    listDestroy(names, nullptr);
}

} // namespace
