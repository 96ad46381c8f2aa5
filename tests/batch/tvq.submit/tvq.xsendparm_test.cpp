/*
 * Pins the text and order of the lines writeXsendParams makes from a submit record, and what
 * runBatchXsend does with a site's xsendall program. The plain tests fill a Record, write it to
 * memory through lines() and compare the resulting lists. The XsendRun tests build a configuration
 * in a scratch directory, call tvq_init, plant a shell script as xsendall and read back what it
 * saw. tvqParams, additionXsendInfo, packMode and the environment belong to the whole process, so
 * a test that changes them has to put them back.
 */
#include "batch/tvq.submit/tvq.xsendparm.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/keplib.h"
#include "batch/tvq.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::readFile;
using tqtest::TempDir;

namespace {

/* A record with nothing set: limits unset (-1), no options. */
struct Record {
    struct submit s;
    Record() {
        memset(&s, 0, sizeof s);
        // memset leaves 0 in the limits, but unset is -1, so both arrays are filled by hand.
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
            s.rLimits[i] = -1;
            s.rLimits64[i] = -1;
        }
    }
    // Frees the extension list and nothing else; the other pointers in the record stay with the
    // test, which often aims them at local arrays.
    ~Record() { freeSubmitExt(&s.submitExt); }
    // A failed ASSERT here leaves ext() but not the calling test, which goes on with the failure
    // recorded.
    void ext(int key, const char *v) { ASSERT_EQ(add_pair2submit_ext(&s.submitExt, key, v), 0); }
};

// Returns the written lines without their newlines. The stream has to be closed before buf and len
// are read, because open_memstream settles them on flush or close; the buffer is then ours to
// free.
std::vector<std::string> lines(const struct submit &s, int mode = 0) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    EXPECT_EQ(writeXsendParams(fp, &s, mode), 0);
    fclose(fp);
    std::vector<std::string> out;
    std::string text(buf, len);
    free(buf);
    // For "a=1\nb=2\n" p goes 0, 4, 8 and the loop ends at the text size of 8.
    for (size_t p = 0; p < text.size();) {
        size_t e = text.find('\n', p);
        out.push_back(text.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(XsendParams, ValueFormsAndResetLines) {
    Record r;
    char name[] = "a\"b";
    char empty[] = "";
    char project[] = "p1";
    r.s.options = SUB_JOB_NAME | SUB_EXCLUSIVE | SUB_OUT_FILE | SUB_PROJECT_NAME | SUB_RERUNNABLE;
    // SUB_EXCLUSIVE is in both masks and still comes out as Y, so its set bit wins; the queue and
    // input file, present here alone, give SUB_RESET.
    r.s.delOptions = SUB_EXCLUSIVE | SUB_QUEUE | SUB_IN_FILE;
    // This adds an N line after the Y line instead of replacing it, so a reader taking the last
    // value sees N.
    r.s.options3 = 0x100; /* not rerunnable after all */
    r.s.jobName = name;
    r.s.outFile = empty;
    r.s.projectName = project;
    EXPECT_EQ(lines(r.s),
              (Lines{"TVQ_SUB_JOB_NAME=\"a\\\"b\"", "TVQ_SUB_QUEUE=SUB_RESET", "TVQ_SUB_IN_FILE=SUB_RESET",
                     "TVQ_SUB_OUT_FILE=\"\"", "TVQ_SUB_EXCLUSIVE=Y", "TVQ_SUB_RERUNNABLE=Y",
                     "TVQ_SUB_RERUNNABLE=N", "TVQ_SUB_PROJECT_NAME=\"p1\""}));
    /* the single-quote setting changes only the project name and description */
    tvqParams[TVQP_TVQ_XSEND_SINGLE_QUOTE].paramValue = (char *)"Y";
    // The lines are taken while the setting is on, and it is cleared before the checks because the
    // table is shared with later tests.
    Lines sq = lines(r.s);
    tvqParams[TVQP_TVQ_XSEND_SINGLE_QUOTE].paramValue = nullptr;
    EXPECT_EQ(sq.front(), "TVQ_SUB_JOB_NAME=\"a\\\"b\"");
    EXPECT_EQ(sq.back(), "TVQ_SUB_PROJECT_NAME='p1'");
}

TEST(XsendParams, NumbersTasksTimesAndLimits) {
    Record r;
    r.s.options = SUB_CHKPNT_PERIOD;
    r.s.chkpntPeriod = ((time_t)1 << 32) + 60; /* written as its low 32 bits */
    r.s.numProcessors = 4;
    // The largest int asks for a reset, while one less, used in record d below, writes no line.
    // Both counts appear twice, as processors and as tasks.
    r.s.maxNumProcessors = 2147483647;
    r.s.beginTime = -2;
    // Slot 0 is set in both arrays: the plain value gives CPU=1024, then the -2 of the 64-bit
    // array adds a reset line after it.
    r.s.rLimits[0] = 1024;
    r.s.rLimits64[0] = -2;
    // Too big for a signed 32-bit limit, so it goes in the 64-bit array. The hard-limit key puts
    // "!" after this RSS value but not after the CPU one.
    r.s.rLimits64[5] = 3000000000LL;
    r.ext(SUBMIT_EXT_HARD_MEMLIMIT, "Y");
    EXPECT_EQ(lines(r.s),
              (Lines{"TVQ_SUB_CHKPNT_PERIOD=60", "TVQ_SUB_RLIMIT_CPU=1024", "TVQ_SUB_RLIMIT_CPU=SUB_RESET",
                     "TVQ_SUB_RLIMIT_RSS=3000000000!", "TVQ_SUB_NUM_PROCESSORS=4",
                     "TVQ_SUB_MAX_NUM_PROCESSORS=SUB_RESET", "TVQ_SUB_NUM_TASKS=4",
                     "TVQ_SUB_MAX_NUM_TASKS=SUB_RESET", "TVQ_SUB_BEGIN_TIME=SUB_RESET"}));
    Record d;
    d.s.numProcessors = d.s.maxNumProcessors = 2147483646; /* the queue default: nothing */
    d.s.rLimits[5] = 1024;
    EXPECT_EQ(lines(d.s), (Lines{"TVQ_SUB_RLIMIT_RSS=1024"}));
}

TEST(XsendParams, ExtensionRowsHostsTransfersAndUsage) {
    Record r;
    // Extension values are stored as text, so the bit mask is handed over in decimal, here
    // 134217754.
    r.ext(SUBEXT_OPTIONS5, std::to_string(0x8 | 0x10 | 0x2 | 0x8000000).c_str());
    r.ext(SUBEXT_KUZ, "y");
    r.ext(SUBEXT_STEP_CGROUP, "d"); /* neither yes nor no: no line */
    r.ext(SUBEXT_CORE_ISOLATION, "2\"x");
    r.ext(SUBEXT_OPTIONS6, std::to_string(0x2).c_str());
    char h1[] = "hostA", h2[] = "hostB";
    char *hosts[] = {h1, h2};
    r.s.options = SUB_HOST | SUB_OTHER_FILES | SUB_RES_REQ;
    r.s.delOptions4 = SUB4_CLUSTERS;
    r.s.numAskedHosts = 2;
    r.s.askedHosts = hosts;
    // The requirement is written as it stands, and its usage figures again as whole numbers: 100.5
    // becomes 101 and 3 stays 3.
    char in[] = "in.dat", out[] = "out.dat", res[] = "rusage[mem=100.5:swp=3]";
    struct xFile xf = {in, out, 0x3};
    r.s.nxf = 1;
    r.s.xf = &xf;
    r.s.resReq = res;
    EXPECT_EQ(lines(r.s), (Lines{"TVQ_SUB_RES_REQ=\"rusage[mem=100.5:swp=3]\"", "TVQ_SUB5_KUZ=Y",
                                 "TVQ_SUB5_CORE_ISOLATION=2\\\"x", "TVQ_SUB6_NOTIFY_EXIT=SUB_RESET",
                                 "TVQ_SUB_HOSTS=\"hostA hostB\"", "TVQ_NOQ_SUB_CLUSTERS=SUB_RESET",
                                 "TVQ_SUB_MEM_USAGE=101", "TVQ_SUB_SWP_USAGE=3", "TVQ_SUB_OTHER_FILES=1",
                                 "TVQ_SUB_OTHER_FILES_0=\"in.dat >< out.dat\""}));
    /* the delete bit of the transfer list wins over its set bit */
    r.s.delOptions = SUB_OTHER_FILES;
    r.s.resReq = nullptr;
    r.s.options &= ~SUB_RES_REQ;
    Lines l = lines(r.s);
    // The reset being last also shows that no numbered transfer line follows it, though nxf is
    // still 1.
    EXPECT_EQ(l.back(), "TVQ_SUB_OTHER_FILES=SUB_RESET");
}

/* The GPU line is the requirement text of the record's GPU keys; keys
 * that make no text give the plain one-GPU requirement. */
TEST(XsendParams, GpuLineIsTheTextOfTheGpuKeys) {
    auto gpuLine = [](const struct submit &s) {
        for (const auto &l : lines(s))
            if (l.compare(0, 17, "TVQ_SUB4_GPU_REQ=") == 0) return l;
        return std::string("<none>");
    };
    Record r;
    r.s.options4 = SUB4_GPU_REQ;
    r.ext(SUBEXT_GPU_NUM, "2");
    // Stored numbers come out as words: unit 131072 as "/task", mode 3 as "exclusive_process", and
    // the 1 and 0 below as yes and no.
    r.ext(SUBEXT_GPU_UNIT, "131072");
    r.ext(SUBEXT_GPU_MODE, "3");
    r.ext(SUBEXT_GPU_NVLINK, "1");
    r.ext(SUBEXT_GPU_AFFINITY, "0");
    r.ext(SUBEXT_GPU_VENDOR, "2");
    EXPECT_EQ(gpuLine(r.s),
              "TVQ_SUB4_GPU_REQ=\"num=2/task:mode=exclusive_process:glink=yes:aff=no:gvendor=nvidia\"");

    Record bare;
    bare.s.options4 = SUB4_GPU_REQ;
    EXPECT_EQ(gpuLine(bare.s), "TVQ_SUB4_GPU_REQ=\"num=1:mode=shared:mps=no:j_exclusive=no\"");
    bare.s.options4 = 0;
    EXPECT_EQ(gpuLine(bare.s), "<none>");
}

TEST(XsendParams, ExtraArgumentsComeFromTheOptionOrThePackLine) {
    Record r;
    r.ext(SUBEXT_PACK_XSEND_ARG, "pack(1)");
    EnvGuard a("TVQ_SUB_ADDITIONAL", nullptr);
    additionXsendInfo = strdup("m(x)");
    EXPECT_EQ(lines(r.s), (Lines{"TVQ_SUB_ADDITIONAL=\"m(x)\""}));
    // Writing the lines also exports the arguments to the environment of this process.
    EXPECT_STREQ(getenv("TVQ_SUB_ADDITIONAL"), "m(x)");
    // In pack mode the record's own key replaces the global option; with packMode at 0 the key was
    // ignored.
    packMode = 1;
    EXPECT_EQ(lines(r.s), (Lines{"TVQ_SUB_ADDITIONAL=\"pack(1)\""}));
    packMode = 0;
    free(additionXsendInfo);
    additionXsendInfo = nullptr;
}

/* The run of xsendall: a fake one in the server directory copies the
 * parameter file and the variables it was given, then exits with the code
 * the test chose. */
struct XsendRun : ::testing::Test {
    TempDir conf, tmp;
    std::string capture;
    // The variable and tav.conf must be in place before tvq_init looks for them. One directory
    // serves as configuration, server and share directory, while temporary files go to a separate
    // one so that the tests can find them.
    void SetUp() override {
        setenv("TAV_ENVDIR", conf.path.c_str(), 1);
        conf.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path +
                                   "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + conf.path +
                                   "\nTAV_TMPDIR=" + tmp.path + "\n");
        ASSERT_EQ(tvq_init("jsend"), 0) << tvq_sysmsg();
        capture = tmp.file("seen");
    }
    // The script copies the parameter file because the file is gone once runBatchXsend returns.
    // Its echo lines go to standard output, which the caller gets back in the lenData.
    void xsendall(int code) {
        conf.write("xsendall",
                   "#!/bin/sh\ncat \"$TVQ_SUB_PARM_FILE\" > " + capture +
                       "\necho \"abort=$TVQ_SUB_ABORT_VALUE\"\n" + "echo hello from xsendall\nexit " +
                       std::to_string(code) + "\n",
                   0755);
    }
};

// The key is added to tav.conf after SetUp has run tvq_init, and still takes effect when the lines
// are written.
TEST_F(XsendRun, QueueSwitchModeAndCommandLines) {
    /* the command lines are asked for by a key of the configuration file */
    conf.write("tav.conf", readFile(conf.file("tav.conf")) + "TVQ_SUB_COMMANDNAME=y\n");
    Record r;
    char queue[] = "night", command[] = "my\"prog -x $HOME";
    r.s.queue = queue;
    r.s.options = SUB_QUEUE;
    r.s.command = command;
    r.s.rLimits[0] = 10;
    r.ext(SUBEXT_SWITCH_JOBID, "1234[1-10:2]");
    /* the queue switch: its own lines, and neither command nor limit lines */
    EXPECT_EQ(lines(r.s, XSEND_MODE_SWITCH), (Lines{"TVQ_SUB_QUEUE=\"night\"", "TVQ_SWITCH_QUEUE=\"night\"",
                                                    "TVQ_SWITCH=Y", "TVQ_SWITCH_JOB=\"1234[1-10:2]\""}));
    // The switch job key is still in the record, yet mode 0 writes no switch lines. The command
    // name is the first word, my"prog, with its quote escaped; the full line has its dollar
    // escaped too.
    EXPECT_EQ(lines(r.s, 0),
              (Lines{"TVQ_SUB_QUEUE=\"night\"", "TVQ_SUB_COMMANDNAME=\"my\\\"prog\"",
                     "TVQ_SUB_COMMAND_LINE=\"my\\\"prog -x \\$HOME\"", "TVQ_SUB_RLIMIT_CPU=10"}));
    /* a wrapped script: its first word that is not a comment, its lines joined */
    char *wrapped = wrapCommandLine("# c\necho a\necho b");
    ASSERT_NE(wrapped, nullptr);
    r.s.command = wrapped;
    // With the limit unset again, exactly the queue, name and command lines remain, which the size
    // check relies on.
    r.s.rLimits[0] = -1;
    Lines l = lines(r.s, 0);
    free(wrapped);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "TVQ_SUB_COMMANDNAME=\"echo\"");
    // rfind from position 0 tests for a prefix; whatever the wrapping leaves at the end is not
    // compared.
    EXPECT_EQ(l[2].rfind("TVQ_SUB_COMMAND_LINE=\"# c;echo a;echo b", 0), 0u) << l[2];
}

TEST_F(XsendRun, NoXsendallWritesNothing) {
    // Cleared first, so that a value exported by an earlier run cannot hide that this one exports
    // nothing.
    EnvGuard parm("TVQ_SUB_PARM_FILE", nullptr);
    Record r;
    struct lenData out = {0, nullptr};
    EXPECT_EQ(runBatchXsend(&out, &r.s, 0), 0);
    EXPECT_EQ(out.len, 0);
    EXPECT_EQ(getenv("TVQ_SUB_PARM_FILE"), nullptr);
}

TEST_F(XsendRun, RunsXsendallWithTheFileAndRemovesIt) {
    xsendall(1); /* any code but the abort value lets the job go on */
    Record r;
    char name[] = "job1";
    r.s.options = SUB_JOB_NAME;
    r.s.jobName = name;
    struct lenData out = {0, nullptr};
    ASSERT_EQ(runBatchXsend(&out, &r.s, 0), 0);
    EXPECT_EQ(std::string(out.data, out.len), "abort=97\nhello from xsendall\n");
    free(out.data);
    EXPECT_EQ(readFile(capture), "TVQ_SUB_JOB_NAME=\"job1\"\n");
    const char *parm = getenv("TVQ_SUB_PARM_FILE");
    ASSERT_NE(parm, nullptr);
    // The 13 is the length of "/.tvqsubparm."; the rest of the name is left open.
    EXPECT_EQ(strncmp(parm, (tmp.path + "/.tvqsubparm.").c_str(), tmp.path.size() + 13), 0) << parm;
    EXPECT_NE(access(parm, F_OK), 0) << "the parameter file is removed";
}

TEST_F(XsendRun, AnAbortRemovesEveryFileAndFailsTheRequest) {
    // 97 is the value the script is told in TVQ_SUB_ABORT_VALUE, so this exit code stops the
    // request.
    xsendall(97);
    std::string mod = tmp.write("mod", "x"), env = tmp.write("env", "y");
    EnvGuard m("TVQ_SUB_MODIFY_FILE", mod.c_str()), e("TVQ_SUB_MODIFY_ENVFILE", env.c_str());
    Record r;
    struct lenData out = {0, nullptr};
    EXPECT_EQ(runBatchXsend(&out, &r.s, 0), -1);
    free(out.data);
    EXPECT_EQ(tvqerrno, 120);
    EXPECT_NE(access(mod.c_str(), F_OK), 0);
    EXPECT_NE(access(env.c_str(), F_OK), 0);
    EXPECT_NE(access(getenv("TVQ_SUB_PARM_FILE"), F_OK), 0);
}

TEST_F(XsendRun, TheFileIsPrivateAndNeverOneLeftBySomebodyElse) {
    xsendall(0);
    // Replaces the script just planted with one that records the file's permissions while the file
    // still exists.
    conf.write("xsendall", "#!/bin/sh\nstat -c %a \"$TVQ_SUB_PARM_FILE\" > " + capture + "\n", 0755);
    Record r;
    struct lenData out = {0, nullptr};
    ASSERT_EQ(runBatchXsend(&out, &r.s, 0), 0);
    free(out.data);
    EXPECT_EQ(readFile(capture), "600\n");
    /* a temporary directory that cannot take the file fails the request */
    ASSERT_EQ(chmod(tmp.path.c_str(), 0500), 0);
    // The root user may write despite mode 0500, so the failing half runs for other users.
    if (access(tmp.file("probe").c_str(), F_OK) != 0 && geteuid() != 0) {
        EXPECT_EQ(runBatchXsend(&out, &r.s, 0), -1);
        EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    }
    // Without write permission an ordinary user could not delete anything in the directory.
    chmod(tmp.path.c_str(), 0700);
}

} // namespace
