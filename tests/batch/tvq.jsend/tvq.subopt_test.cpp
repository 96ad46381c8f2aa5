/* The submission option parser: storing, gating, refusals, the usage
 * exception and the bound on messages written into the caller's buffer. */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.string.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/subrec_release.h"
#include "tests/standins/testutil.h"

namespace {

int usageCalls;
int usageMode;
void recordUsage(void *arg) {
    usageCalls++;
    usageMode = static_cast<int *>(arg)[0];
}

struct Args {
    std::vector<std::string> store;
    std::vector<char *> argv;
    explicit Args(std::vector<std::string> words) : store(std::move(words)) {
        store.insert(store.begin(), "jsend");
        for (auto &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return (int)store.size(); }
};

struct Record {
    submit req{};
    Record() {
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
            req.rLimits[i] = req.rLimits64[i] = -1;
        req.userPriority = req.warningTimePeriod = req.jsdlFlag = -1;
    }
    ~Record() { releaseParsed(req); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    const char *ext(int key) const { return get_pairFromSubmit_ext(req.submitExt, key); }
};

class SubOpt : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(bExceptionTabInit(), 0);
        ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, recordUsage), 0);
    }
    /* One pass over the words with every gate open; messages into buf. */
    int parse(Record &r, std::vector<std::string> words, char *buf = nullptr) {
        args.emplace_back(std::move(words));
        Args &a = args.back();
        optind = 1;
        return setOption_(a.argc(), a.argv.data(), SUBMIT_TEMPLATE, &r.req, -1, -1, -1, -1, -1, -1, buf);
    }
    /* A later pass, masked by what the record already has. */
    int masked(Record &r, std::vector<std::string> words) {
        args.emplace_back(std::move(words));
        Args &a = args.back();
        optind = 1;
        submit &q = r.req;
        return setOption_(a.argc(), a.argv.data(), SUBMIT_TEMPLATE, &q, ~q.options, ~q.options2, ~q.options3,
                          ~q.options4, ~(int)getvalue4key(q.submitExt, SUBEXT_OPTIONS5),
                          ~(int)getvalue4key(q.submitExt, SUBEXT_OPTIONS6), nullptr);
    }
    std::string refusal(std::vector<std::string> words) {
        Record r;
        char buf[SUBOPT_ERRMSG_LEN] = "";
        EXPECT_EQ(parse(r, words, buf), -1) << words[0];
        return buf;
    }
    std::vector<Args> args;
};

TEST_F(SubOpt, StoresValuesAndBits) {
    Record r;
    ASSERT_EQ(parse(r, {"-q",
                        "normal",
                        "-J",
                        "name",
                        "-kuz",
                        "y",
                        "-k",
                        "/ck",
                        "-n",
                        "2,6",
                        "-M",
                        "100!",
                        "-c",
                        "1:30/hostA",
                        "-sp",
                        "5",
                        "-x",
                        "-notify",
                        "Exit start EXIT",
                        "-Lp",
                        "lic",
                        "-G",
                        "~a ~b"}),
              0);
    EXPECT_STREQ(r.req.queue, "normal");
    EXPECT_STREQ(r.req.jobName, "name");
    EXPECT_EQ(r.req.options & (SUB_QUEUE | SUB_JOB_NAME | SUB_EXCLUSIVE | SUB_HOST_SPEC),
              SUB_QUEUE | SUB_JOB_NAME | SUB_EXCLUSIVE | SUB_HOST_SPEC);
    /* -kuz reaches its own option, not -k with "uz". */
    EXPECT_STREQ(r.ext(SUBEXT_KUZ), "y");
    EXPECT_EQ(getvalue4key(r.req.submitExt, SUBEXT_OPTIONS5) & SUB5_KUZ, (unsigned)SUB5_KUZ);
    EXPECT_STREQ(r.req.chkpntDir, "/ck");
    EXPECT_EQ(r.req.options & SUB_CHKPNT_DIR, SUB_CHKPNT_DIR);
    EXPECT_EQ(r.req.options & SUB_CHKPNT_PERIOD, 0);
    EXPECT_EQ(r.req.numProcessors, 2);
    EXPECT_EQ(r.req.maxNumProcessors, 6);
    EXPECT_EQ(r.req.rLimits[5], 100);
    EXPECT_STREQ(r.ext(1090), "Y");
    EXPECT_EQ(r.req.rLimits[0], 5400);
    EXPECT_STREQ(r.req.hostSpec, "hostA");
    EXPECT_EQ(r.req.userPriority, 5);
    EXPECT_STREQ(r.ext(SUBEXT_NOTIFY), "exit start");
    EXPECT_STREQ(r.req.licenseProject, "lic");
    ASSERT_EQ(r.req.numExcludeUsrGroups, 2);
    EXPECT_STREQ(r.req.excludeUsrGroups[0], "a");
    EXPECT_STREQ(r.req.excludeUsrGroups[1], "b");
    EXPECT_EQ(r.req.options2 & 0x1000, 0x1000);
    EXPECT_EQ(r.req.options2 & 0x800, 0x800); /* -M and -c may change a running job */
}

TEST_F(SubOpt, ValueForms) {
    struct {
        std::vector<std::string> words;
        int index;         /* limit index to check, or -1 */
        int limit;         /* expected rLimits value */
        long long limit64; /* expected rLimits64 value */
    } cases[] = {
        {{"-qnormal"}, -1, 0, 0}, {{"-M", "3000000000"}, 5, -1, 3000000000LL},
        {{"-C", "0"}, 4, 0, -1},  {{"-W", "30"}, 9, 1800, -1},
        {{"-p", "7"}, 10, 7, -1},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, c.words), 0) << c.words[0];
        if (c.index < 0) {
            EXPECT_STREQ(r.req.queue, "normal");
            continue;
        }
        EXPECT_EQ(r.req.rLimits[c.index], c.limit) << c.words[0];
        EXPECT_EQ(r.req.rLimits64[c.index], c.limit64) << c.words[0];
    }
}

TEST_F(SubOpt, CheckpointWithPeriodInitAndMethod) {
    tqtest::EnvGuard g("TVQ_XFREEZE_METHOD", nullptr);
    Record r;
    ASSERT_EQ(parse(r, {"-k", "/ck 10 init=5 method=mine"}), 0);
    EXPECT_STREQ(r.req.chkpntDir, "/ck");
    EXPECT_EQ(r.req.chkpntPeriod, 600);
    EXPECT_EQ(r.req.initChkpntPeriod, 300);
    EXPECT_STREQ(getenv("TVQ_XFREEZE_METHOD"), "mine");
}

TEST_F(SubOpt, FileTransferForms) {
    struct {
        const char *value;
        const char *sub, *exec;
        int flags;
    } cases[] = {
        {"a > b", "a", "b", 1},   {"a < b", "a", "b", 2},  {"a <> b", "a", "b", 3},
        {"a << b", "a", "b", 10}, {"a@> b", "a", "b", 33}, {"a >", "a", "a", 1},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, {"-f", c.value}), 0) << c.value;
        ASSERT_GE(r.req.nxf, 1) << c.value;
        const xFile &x = r.req.xf[r.req.nxf - 1];
        EXPECT_STREQ(x.subFn, c.sub) << c.value;
        EXPECT_STREQ(x.execFn, c.exec) << c.value;
        EXPECT_EQ(x.options, c.flags) << c.value;
    }
}

const char kHostFileFirst[] =
    "Cannot specify a candidate host list (-m option) or number of tasks for a job (-n "
    "option) with a user-specified host file (-hostfile option)";
const char kHostFileLast[] =
    "You cannot specify a candidate host list (-m option) or number of tasks for a job "
    "(-n option) with a user-specified host file (-hostfile option)";

TEST_F(SubOpt, AnErrorFileThatIsTheOutputFileIsDropped) {
    struct {
        std::vector<std::string> words;
        const char *out, *err; /* err null: dropped */
    } cases[] = {
        {{"-o", "/j.log", "-e", "/j.log"}, "/j.log", nullptr},
        {{"-e", "/j.log", "-o", "/j.log"}, "/j.log", nullptr},
        {{"-oo", "/j.log", "-eo", "/j.log"}, "/j.log", nullptr},
        {{"-o", "/j.out", "-e", "/j.err"}, "/j.out", "/j.err"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[2]);
        Record r;
        ASSERT_EQ(parse(r, c.words), 0);
        EXPECT_STREQ(r.req.outFile, c.out);
        EXPECT_EQ(r.req.options & SUB_OUT_FILE, SUB_OUT_FILE);
        if (c.err) {
            EXPECT_STREQ(r.req.errFile, c.err);
            EXPECT_EQ(r.req.options & SUB_ERR_FILE, SUB_ERR_FILE);
        } else {
            EXPECT_STREQ(r.req.errFile, "");
            EXPECT_EQ(r.req.options & SUB_ERR_FILE, 0);
        }
    }
}

TEST_F(SubOpt, Refusals) {
    struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"-sp", "0"}, "0: Illegal job priority"},
        {{"-N", "-Ne"}, "Cannot specify -N and -Ne at the same time"},
        {{"-Ne", "-N"}, "Cannot specify -N and -Ne at the same time"},
        {{"-r", "-rn"}, "You cannot set a job to be rerunnable and not-rerunnable at the same time"},
        {{"-rn", "-r"}, "You cannot set a job to be rerunnable and not-rerunnable at the same time"},
        {{"-k", "/ck 1 2"}, "2: Bad checkpoint period value"},
        {{"-T", "0"}, "0: THREADLIMIT value should be a positive integer\n"},
        {{"-n", "4,2"}, "Bad argument for option -n"},
        {{"-G", "~a b"}, "~a b: Cannot exclude and enforce user groups for the same job"},
        {{"-P", "it's"}, "it's: Project names cannot contain single quotes ('), or double quotes (\")"},
        {{"-notify", "start later"},
         "start later: The notification request only supports one or more of the following arguments: exit, "
         "done, start, and suspend"},
        {{"-kuz", "x"}, "-kuz: value must be y, Y, n, N, d, or D"},
        {{"-core_isolation", "7"}, "-core_isolation: value must be 0|1|2|3|4|5|6"},
        {{"-nnodes", "two"}, "-nnodes: the value should be a positive integer"},
        {{"-D", "0"},
         "DATALIMIT value <0> is not valid. Limit must be a positive integer. You can use the following "
         "units for "
         "the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)"},
        {{"-f", "a >> b"}, "Invalid file operation \">>\" specification in -f \"a >> b\""},
        {{"-ti"}, "Cannot specify -ti without -w"},
        {{"-R", "rusage[slots=1]"},
         "Built-in resource \"slots\" is not supported in an rusage[] section. Specify the built-in resource "
         "\"slots\" in the select[] or order[] section of the resource requirement"},
        {{"-R", "order[a!b]"}, "Specify \"!\" at the start of the order[] section for resource requirement"},
        {{"-ptl", "0"}, "0: The specified value for PendTimeLimit must be a positive integer"},
        {{"-stage", "storage=20,10"}, "Stage requirement syntax is not valid"},
        {{"-network", "mode=IP:instance=2"}, "Cannot speicify instance for KOLRUN job in IP mode"},
        {{"-jobaff", "attribute(gpu"}, "Error in the attributes string near \"(gpu\": Expecting \")\""},
        {{"-J", "a[1-2]", "-I"}, "Interactive job not supported for job arrays"},
        {{"-XF", "-r"}, "ssh X11 forwarding job cannot be rerunnable"},
        /* a host file and hosts or task counts, in either order */
        {{"-hostfile", "/hf", "-m", "hostA"}, kHostFileFirst},
        {{"-hostfile", "/hf", "-n", "2"}, kHostFileFirst},
        {{"-m", "hostA", "-hostfile", "/hf"}, kHostFileLast},
        {{"-n", "2", "-hostfile", "/hf"}, kHostFileLast},
    };
    for (auto &c : cases)
        EXPECT_EQ(refusal(c.words), c.message) << c.words[0];
}

TEST_F(SubOpt, RusageNamesEndingInSlotsAreAccepted) {
    Record r;
    ASSERT_EQ(parse(r, {"-R", " mem>1 rusage[myslots=1] "}), 0);
    EXPECT_STREQ(r.req.resReq, "mem>1 rusage[myslots=1]");
    EXPECT_EQ(r.req.options & SUB_RES_REQ, SUB_RES_REQ);
}

TEST_F(SubOpt, SeveralRequirementsMergeSectionBySection) {
    struct {
        std::vector<std::string> words;
        const char *want;
    } cases[] = {
        {{"-R", "select[a] order[x]", "-R", "select[b] order[!y]"}, " select[(a)&&(b)] order[!x:y]"},
        {{"-R", "rusage[r1||r2]", "-R", "rusage[r3]"}, " rusage[r1,r3||r2,r3]"},
        {{"-R", "mem>1 span[hosts=1]", "-R", "swp>2 same[model]"},
         " select[(mem>1)&&(swp>2)] span[hosts=1] same[model]"},
        {{"-R", "select[a]", "-R", "select[b]", "-R", "select[c]"}, " select[(a)&&(b)&&(c)]"},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, c.words), 0) << c.want;
        EXPECT_STREQ(r.req.resReq, c.want);
    }
}

TEST_F(SubOpt, RequirementsThatCannotBeMerged) {
    struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"-R", "2*{select[a]}", "-R", "select[b]"},
         "Compound and alternative resource requirement cannot work with multiple -R options"},
        {{"-R", "select[b]", "-R", "2*{select[a]}"},
         "Compound and alternative resource requirement cannot work with multiple -R options"},
        {{"-R", "rusage[mem=(1 2)]", "-R", "select[b]"},
         "Multi-phase resource requirement cannot work with multiple -R options"},
        {{"-R", "span[hosts=1]", "-R", "span[ptile=2]"}, "Bad resource requirement syntax"},
    };
    for (auto &c : cases) {
        tqtest::FdCapture cap(2);
        EXPECT_EQ(refusal(c.words), c.message);
        cap.stop();
    }
}

TEST_F(SubOpt, ReaderErrorsRaiseTheUsageException) {
    struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"-q"}, "jsend: option requires an argument -- q\n"},
        {{"-Ix"}, "jsend: option cannot have an argument -- I\n"},
        {{"-zz"}, "jsend: illegal option -- zz\n"},
        {{"-h"}, ""},
        {{"-I", "-K"}, ""},
    };
    for (auto &c : cases) {
        usageCalls = 0;
        EXPECT_EQ(refusal(c.words), c.message) << c.words[0];
        EXPECT_EQ(usageCalls, 1) << c.words[0];
    }
}

TEST_F(SubOpt, DoubleDashEndsTheOptions) {
    Record r;
    ASSERT_EQ(parse(r, {"-q", "a", "--", "-J", "x"}), 0);
    EXPECT_EQ(r.req.jobName, nullptr);
    EXPECT_STREQ(args.back().argv[optind], "-J");
}

TEST_F(SubOpt, LaterPassesNeverOverrideEarlierOnes) {
    Record r;
    ASSERT_EQ(parse(r, {"-q", "a", "-M", "100", "-b", "10:00", "-Lp", "one"}), 0);
    time_t begin = r.req.beginTime;
    ASSERT_EQ(masked(r, {"-q", "b", "-M", "200", "-b", "11:00", "-J", "late", "-Lp", "two"}), 0);
    EXPECT_STREQ(r.req.queue, "a");
    EXPECT_EQ(r.req.rLimits[5], 100);
    EXPECT_EQ(r.req.beginTime, begin);
    EXPECT_STREQ(r.req.jobName, "late");       /* not set before: the directive fills it */
    EXPECT_STREQ(r.req.licenseProject, "two"); /* ungated: a later pass replaces it */
    /* The quote check comes before the gate. */
    Record p;
    ASSERT_EQ(parse(p, {"-P", "p1"}), 0);
    EXPECT_EQ(masked(p, {"-P", "a\"b"}), -1);
    EXPECT_STREQ(p.req.projectName, "p1");
}

TEST_F(SubOpt, XForwardingMakesABatchJobInteractive) {
    Record r;
    ASSERT_EQ(parse(r, {"-XF"}), 0);
    EXPECT_EQ(r.req.options & SUB_INTERACTIVE, SUB_INTERACTIVE);
    EXPECT_EQ(r.req.options3 & SUB3_XFJOB_EXCLUSIVE, SUB3_XFJOB_EXCLUSIVE);
    Record i;
    ASSERT_EQ(parse(i, {"-I", "-XF"}), 0);
    EXPECT_EQ(i.req.options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE), SUB3_XFJOB);
}

TEST_F(SubOpt, EachPackRecordKeepsItsOwnTransfersAndGroupLists) {
    /* A pack is sent after all its lines are read: a later line must not
     * reuse or release what an earlier record points to. */
    packMode = 1;
    Record first, second;
    ASSERT_EQ(parse(first, {"-f", "a > b", "-G", "~g1"}), 0);
    ASSERT_EQ(parse(second, {"-f", "c > d", "-f", "e > f", "-G", "~g2 ~g3"}), 0);
    packMode = 0;
    ASSERT_EQ(first.req.nxf, 1);
    EXPECT_STREQ(first.req.xf[0].subFn, "a");
    ASSERT_EQ(first.req.numExcludeUsrGroups, 1);
    EXPECT_STREQ(first.req.excludeUsrGroups[0], "g1");
    ASSERT_EQ(second.req.nxf, 2);
    EXPECT_STREQ(second.req.xf[1].execFn, "f");
    EXPECT_STREQ(second.req.excludeUsrGroups[1], "g3");
}

TEST_F(SubOpt, XsendProgramsFollowTheConfiguredOnes) {
    struct {
        const char *configured;
        const char *value;
        const char *want;
    } cases[] = {
        {nullptr, "u1(a,b) u2", "u1(a,b) u2"},
        {"c1 u2", "u1 u2", "c1 u2 u1"},
    };
    for (auto &c : cases) {
        tvqParams[TVQP_TVQ_XSEND_METHOD].paramValue = const_cast<char *>(c.configured);
        Record r;
        ASSERT_EQ(parse(r, {"-a", c.value}), 0) << c.value;
        EXPECT_STREQ(r.ext(SUBEXT_XSEND_METHODS), c.want) << c.value;
    }
    tvqParams[TVQP_TVQ_XSEND_METHOD].paramValue = nullptr;
    EXPECT_EQ(refusal({"-a", "u1(a"}), "u1(a: Parentheses specifying xsend/xpostsend arguments do not match");
    usageCalls = 0;
    refusal({"-a", "u1", "-pack", "jobs"});
    EXPECT_EQ(usageCalls, 1);
}

TEST_F(SubOpt, PackLinesRefuseInteractiveOptions) {
    packMode = 1;
    EXPECT_EQ(refusal({"-Is"}), "Option -Is is not supported in -pack job submission file");
    packMode = 0;
}

TEST_F(SubOpt, MessagesStayInsideTheCallersBuffer) {
    /* A pack line may carry a value far longer than the error buffer. */
    std::string huge(3 * SUBOPT_ERRMSG_LEN, 'x');
    std::vector<char> buf(SUBOPT_ERRMSG_LEN + 64, '#');
    Record r;
    ASSERT_EQ(parse(r, {"-sp", huge}, buf.data()), -1);
    EXPECT_EQ(strlen(buf.data()), (size_t)SUBOPT_ERRMSG_LEN - 1);
    for (size_t i = SUBOPT_ERRMSG_LEN; i < buf.size(); i++)
        ASSERT_EQ(buf[i], '#') << i;
    Record q;
    std::vector<char> buf2(SUBOPT_ERRMSG_LEN + 64, '#');
    usageCalls = 0;
    ASSERT_EQ(parse(q, {"-" + huge}, buf2.data()), -1);
    EXPECT_EQ(usageCalls, 1);
    for (size_t i = SUBOPT_ERRMSG_LEN; i < buf2.size(); i++)
        ASSERT_EQ(buf2[i], '#') << i;
}

/* Requirement texts pass their parsers before they are kept; a job
 * affinity text is checked even where an earlier source already gave one. */
TEST_F(SubOpt, RequirementTextsAreCheckedBeforeTheyAreKept) {
    Record r;
    ASSERT_EQ(parse(r, {"-stage", "storage=10:in=cp a b", "-network", "protocol=mpi(2)", "-jobaff",
                        "attribute(gpu !old)"}),
              0);
    EXPECT_STREQ(r.ext(SUBEXT_STAGE), "storage=10:in=cp a b");
    EXPECT_EQ(r.req.options4 & (SUB4_STAGE | SUB4_NETWORK), SUB4_STAGE | SUB4_NETWORK);
    EXPECT_STREQ(r.req.networkReq, "protocol=mpi(2)");
    EXPECT_STREQ(r.ext(SUBEXT_JOBAFF), "attribute(gpu !old)");

    tqtest::FdCapture cap(2);
    EXPECT_EQ(masked(r, {"-jobaff", "samehost(0)"}), -1);
    EXPECT_EQ(cap.stop(), "Error in the \"samehost\" string: The job ID was not valid \"0\"");
    EXPECT_STREQ(r.ext(SUBEXT_JOBAFF), "attribute(gpu !old)");
}

TEST_F(SubOpt, MessagesGoToStandardErrorWithoutABuffer) {
    tqtest::FdCapture cap(2);
    Record r;
    EXPECT_EQ(parse(r, {"-sp", "x"}), -1);
    EXPECT_EQ(cap.stop(), "x: Illegal job priority");
}

} // namespace
