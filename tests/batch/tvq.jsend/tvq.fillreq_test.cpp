/* The request filler: option precedence between the command line and the
 * directives of a job script, the command's sources and the whole-record
 * adjustments. */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

namespace {

// The handler counts and returns, so a usage error shows up as a count and a result of -1 instead
// of ending the process.
int usageCalls;
void recordUsage(void *) {
    usageCalls++;
}

/* Releases a record's parser allocations when the scope ends. */
struct Release {
    // Held by reference, so the guard has to be declared after its record and is then destroyed
    // before it.
    submit &r;
    ~Release() { releaseParsed(r); }
};

// Each test fills req through fill(), or a record of its own where it needs several runs. Command
// lines stay in args until the test ends because the records point into their words. When args
// grows, the string buffers move along with their owner, so pointers from earlier runs stay valid.
class FillReq : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(bExceptionTabInit(), 0);
        // The table has to exist before a handler can be registered in it. Registering again for
        // each test replaces the previous entry.
        ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, recordUsage), 0);
    }
    /* Standard input becomes a regular file holding the script. */
    void script(const std::string &text) {
        std::string path = dir.write("job.sh", text);
        // Reopening starts the stream at the beginning of the new text, so a test calls this again
        // before a later run that has to read standard input.
        ASSERT_NE(freopen(path.c_str(), "r", stdin), nullptr);
    }
    // Passes on the result of fillReq, which in these tests is 1 for a filled record and -1 for a
    // refusal.
    int fill(std::vector<std::string> words) {
        args.emplace_back(std::move(words));
        return fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &req);
    }
    tqtest::TempDir dir;
    std::vector<JsendArgs> args;
    submit req{};
    // Declared last, so it runs first on destruction, while req still exists.
    Release releaseReq{req};
};

TEST_F(FillReq, CommandWordsAndUnsetMarkers) {
    script("");
    ASSERT_EQ(fill({"-q", "normal", "sleep", "10"}), 1);
    EXPECT_STREQ(req.command, "sleep 10");
    EXPECT_STREQ(req.queue, "normal");
    // The record starts zeroed, so each -1 here was written by the filler.
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        EXPECT_EQ(req.rLimits[i], -1) << i;
        EXPECT_EQ(req.rLimits64[i], -1) << i;
    }
    EXPECT_EQ(req.userPriority, -1);
    EXPECT_EQ(req.warningTimePeriod, -1);
    EXPECT_EQ(req.jsdlFlag, -1);
    EXPECT_EQ(req.options4 & SUB4_SCRIPT_FROM_STDIN, 0);
}

// The queue is given in both places and the command line wins; the job name stands in the script
// alone and is kept. Without command words the job is the script on standard input, which the
// option flag records.
TEST_F(FillReq, CommandLineMasksScriptDirectives) {
    script("#!/bin/sh\n#JSEND -q b\n#JSEND -J fromscript\nsleep 1\n");
    ASSERT_EQ(fill({"-q", "a"}), 1);
    EXPECT_STREQ(req.queue, "a");
    EXPECT_STREQ(req.jobName, "fromscript");
    EXPECT_EQ(req.options4 & SUB4_SCRIPT_FROM_STDIN, SUB4_SCRIPT_FROM_STDIN);
    EXPECT_NE(strstr(req.command, "sleep 1"), nullptr);
}

// The environment's project p1 beats p2 from the script but gives way to p3 from the command line.
// The second run uses a fresh record, so nothing of the first can show through.
TEST_F(FillReq, DefaultProjectYieldsOnlyToTheCommandLine) {
    tqtest::EnvGuard g("TVQ_DEFAULTPROJECT", "p1");
    script("#JSEND -P p2\nsleep 1\n");
    ASSERT_EQ(fill({}), 1);
    EXPECT_STREQ(req.projectName, "p1");
    submit other{};
    Release rel{other};
    script("");
    args.emplace_back(std::vector<std::string>{"-P", "p3", "true"});
    ASSERT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &other), 1);
    EXPECT_STREQ(other.projectName, "p3");
}

// Directives and comments alone do not make a command, and some options are refused inside a
// script even though a command follows.
TEST_F(FillReq, ScriptRefusals) {
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"#JSEND -q b\n# only a comment\n", "No command is specified in the script file"},
        {"#JSEND -pack list\nsleep 1\n", "Option -pack is not supported in job script"},
        {"#JSEND -json x\nsleep 1\n", "Option -json is not supported in job script"},
    };
    for (auto &c : cases) {
        script(c.text);
        submit r{};
        Release rel{r};
        // With no words at all the job has to come from standard input, which brings the script
        // into play.
        args.emplace_back(std::vector<std::string>{});
        tqtest::FdCapture cap(2);
        EXPECT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &r), -1) << c.text;
        EXPECT_EQ(cap.stop(), c.message) << c.text;
        // packFileName is a global outside the record, so releasing the record does not reset it.
        // Clearing it keeps one case from affecting the next; free() accepts null.
        free(packFileName);
        packFileName = nullptr;
    }
}

// Leading blanks of the label are dropped. With no requirement the label stands alone, and before
// a lone rusage section it becomes the selection. An existing selection such as mem>1 is put in
// parentheses and joined with &&, so that an || inside it could not take precedence over the
// label.
TEST_F(FillReq, SecurityLabelJoinsTheRequirement) {
    struct {
        const char *resreq;
        const char *want;
    } cases[] = {
        {nullptr, "lab"},
        {"rusage[mem=10]", "lab rusage[mem=10]"},
        {"mem>1 rusage[mem=10]", "lab && (mem>1) rusage[mem=10]"},
    };
    tqtest::EnvGuard g("TAV_JOB_SECURITY_LABEL", "  lab");
    for (auto &c : cases) {
        script("");
        submit r{};
        Release rel{r};
        std::vector<std::string> w;
        if (c.resreq) w = {"-R", c.resreq};
        w.push_back("true");
        args.emplace_back(w);
        ASSERT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &r), 1);
        EXPECT_STREQ(r.resReq, c.want);
        // The flag has to be set even when no -R was given and the label is the whole requirement.
        EXPECT_EQ(r.options & SUB_RES_REQ, SUB_RES_REQ);
    }
}

TEST_F(FillReq, BadNotificationDefaultIsRefused) {
    tqtest::EnvGuard g("TAV_QG_JOB_NOTIFICATION", "later");
    script("");
    tqtest::FdCapture cap(2);
    // The variable's value is checked although the command line asks for no notification.
    EXPECT_EQ(fill({"true"}), -1);
    EXPECT_NE(cap.stop().find("later: The value defined in environment variable TAV_QG_JOB_NOTIFICATION"),
              std::string::npos);
}

TEST_F(FillReq, PackFileWithCommandWordsIsAUsageError) {
    script("");
    // The counter is shared by the tests of this process, so it starts from zero here.
    usageCalls = 0;
    EXPECT_EQ(fill({"-pack", "list", "sleep", "1"}), -1);
    EXPECT_EQ(usageCalls, 1);
    // The file name is already stored when the usage error is raised, so the test has to free it
    // despite the refusal.
    EXPECT_STREQ(packFileName, "list");
    free(packFileName);
    packFileName = nullptr;
}

} // namespace

namespace {

// With a node size of 4, six tasks become 8 and a job without -n gets 4. Four tasks already fit,
// so nothing is changed and no rounding message is expected.
TEST_F(FillReq, TaskCountsRoundUpToTheNodeSize) {
    // These parameters point at string literals, which must not be written to or freed.
    tavParams[TAVP_TVQ_IRIX_NODESIZE].paramValue = const_cast<char *>("4");
    tavParams[TAVP_TAV_DEFAULT_EXTSCHED].paramValue = const_cast<char *>("CPUSET[CPUSET_MEMORY_MANDATORY]");
    struct {
        std::vector<std::string> words;
        int num, max;
        const char *said;
    } cases[] = {
        {{"-n", "6", "true"},
         8,
         8,
         "Number of processors changed to 8.\nMaximum number of processors changed to 8.\n"},
        {{"true"}, 4, 4, "Number of processors changed to 4.\nMaximum number of processors changed to 4.\n"},
        {{"-n", "4", "true"}, 4, 4, ""},
    };
    for (auto &c : cases) {
        script("");
        submit r{};
        Release rel{r};
        args.emplace_back(c.words);
        tqtest::FdCapture cap(2);
        ASSERT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &r), 1);
        std::string said = cap.stop();
        EXPECT_EQ(r.numProcessors, c.num);
        EXPECT_EQ(r.maxNumProcessors, c.max);
        /* The default external scheduler text may add its own complaint
         * first; the rounding messages end the output. */
        EXPECT_EQ(said.substr(said.size() - std::min(said.size(), strlen(c.said))), c.said);
    }
}

} // namespace

namespace {

// With this parameter on, a script named as the command is read for directives. Its job name is
// taken, but its queue "late" loses to "early" from the command line. The command stays the path,
// and the script's text travels in the extension entry.
TEST_F(FillReq, ScriptFileNamedAsTheCommandGivesItsDirectives) {
    tavParams[TAVP_TVQ_JSEND_PARSE_SCRIPT].paramValue = const_cast<char *>("y");
    script("");
    std::string path = dir.write("run.sh", "#!/bin/sh\n#JSEND -J fromfile\n#JSEND -q late\necho hi\n", 0755);
    ASSERT_EQ(fill({"-q", "early", path}), 1);
    EXPECT_STREQ(req.command, path.c_str());
    EXPECT_STREQ(req.jobName, "fromfile");
    EXPECT_STREQ(req.queue, "early");
    const char *wrapped = get_pairFromSubmit_ext(req.submitExt, SUBEXT_COMMAND_AS_TYPED);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NE(strstr(wrapped, "echo hi"), nullptr);
}

TEST_F(FillReq, ScriptFilesThatAreLeftAloneOrRefused) {
    tavParams[TAVP_TVQ_JSEND_PARSE_SCRIPT].paramValue = const_cast<char *>("Y");
    /* A file with a byte above 127 in its head is a program, not a script. */
    std::string binary = dir.write("prog", std::string("#JSEND -J no\n\xff\x01", 15), 0755);
    script("");
    ASSERT_EQ(fill({binary}), 1);
    // The directive stands before the high byte, yet it is not applied: the head is judged before
    // any directive counts.
    EXPECT_EQ(req.jobName, nullptr);
    EXPECT_EQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_COMMAND_AS_TYPED), nullptr);

    std::string empty = dir.write("empty.sh", "#!/bin/sh\n#JSEND -J x\n# nothing to run\n", 0755);
    submit r{};
    Release rel{r};
    args.emplace_back(std::vector<std::string>{empty});
    tqtest::FdCapture cap(2);
    EXPECT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &r), -1);
    EXPECT_EQ(cap.stop(), "No command is specified in the script file");
}

TEST_F(FillReq, PseudoTerminalModeAndSpooledScripts) {
    tqtest::EnvGuard sh("TVQ_SHMODE", nullptr);
    tqtest::EnvGuard pty("TVQ_USEPTY", nullptr);
    script("");
    ASSERT_EQ(fill({"-Is", "bash"}), 1);
    // The mode is passed on through the process environment, hence the guards on both variables
    // above.
    EXPECT_STREQ(getenv("TVQ_SHMODE"), "y");

    script("sleep 1\n");
    submit r{};
    Release rel{r};
    // -Zs without command words leaves the job to standard input, and that combination is refused.
    args.emplace_back(std::vector<std::string>{"-Zs"});
    tqtest::FdCapture cap(2);
    EXPECT_EQ(fillReq(args.back().argc(), args.back().argv.data(), FILLREQ_SUBMIT, &r), -1);
    EXPECT_EQ(cap.stop(), "-Zs is not supported for embeded job command");
}

} // namespace
