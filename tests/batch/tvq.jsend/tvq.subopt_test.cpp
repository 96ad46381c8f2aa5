/* The submission option parser: storing, gating, refusals, the usage
 * exception, the bound on messages written into the caller's buffer, and
 * the modification and restart vocabularies. */
/* The clock seam first: it redeclares time() before any header does. */
#include "base/lib/lib.clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/batch/tvq.jsend/fakeclock.h"
#include "tests/standins/testutil.h"

namespace {

// Raised by recordUsage. Tests that check it set it to 0 right before the parse they watch,
// because earlier parses may have raised it.
int usageCalls;
int usageMode;
// Stands in for the usage text. The raiser passes an array of int, and its first element is kept.
void recordUsage(void *arg) {
    usageCalls++;
    usageMode = static_cast<int *>(arg)[0];
}

// Owns one submit record from blank to release. Copying is ruled out because two copies would
// release the same strings.
struct Record {
    submit req = tqtest::blankSubmit();
    Record() = default;
    ~Record() { releaseParsed(req); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    // Gives null when the key is absent, which tests tell apart from a key with an empty value.
    const char *ext(int key) const { return get_pairFromSubmit_ext(req.submitExt, key); }
};

// Gives the tests three ways into setOption_: parse() for a first pass, masked() for a later pass
// over the same record, and modify() for the modification and restart vocabularies. refusal() and
// modifyRefusal() wrap these for input that must fail and return the message.
class SubOpt : public ::testing::Test {
  protected:
    // The exception table has to exist before the handler is entered, and the handler has to be
    // there before a parse can raise the usage exception.
    void SetUp() override {
        ASSERT_EQ(bExceptionTabInit(), 0);
        ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, recordUsage), 0);
    }
    /* One pass over the words with every gate open; messages into buf. */
    int parse(Record &r, std::vector<std::string> words, char *buf = nullptr) {
        // The words move into the fixture and outlive the call, so a test can look at argv
        // afterwards, at the place where optind stopped.
        args.emplace_back(std::move(words));
        JsendArgs &a = args.back();
        // The option reader keeps its place in this global. Without the reset a second parse would
        // start where the last one ended.
        optind = 1;
        // The six values of -1 have all bits set, so no option is held back for having been given
        // before.
        return setOption_(a.argc(), a.argv.data(), SUBMIT_TEMPLATE, &r.req, -1, -1, -1, -1, -1, -1, buf);
    }
    /* A later pass, masked by what the record already has. */
    int masked(Record &r, std::vector<std::string> words) {
        args.emplace_back(std::move(words));
        JsendArgs &a = args.back();
        optind = 1;
        submit &q = r.req;
        // The gates are the complements of the option words: a bit already set in the record
        // becomes 0 in the gate and closes it. Words 5 and 6 have no field of their own and are
        // read from the extension list, where an absent key counts as 0, so the gate is fully
        // open.
        return setOption_(a.argc(), a.argv.data(), SUBMIT_TEMPLATE, &q, ~q.options, ~q.options2, ~q.options3,
                          ~q.options4, ~(int)getvalue4key(q.submitExt, SUBEXT_OPTIONS5),
                          ~(int)getvalue4key(q.submitExt, SUBEXT_OPTIONS6), nullptr);
    }
    std::string refusal(std::vector<std::string> words) {
        // A fresh record for each refusal, so no option of an earlier case can cause the conflict.
        Record r;
        char buf[SUBOPT_ERRMSG_LEN] = "";
        EXPECT_EQ(parse(r, words, buf), -1) << words[0];
        return buf;
    }
    /* One pass of a job modification (or with restart set, of a restart)
     * with every gate open. */
    int modify(Record &r, std::vector<std::string> words, char *buf = nullptr, bool restart = false) {
        args.emplace_back(std::move(words));
        JsendArgs &a = args.back();
        optind = 1;
        // The mode bit goes into the record before the parse, because the parser learns from it
        // whether a name such as -rn resets an option or sets one. It has to agree with the
        // template passed below.
        r.req.options |= restart ? SUB_RESTART : SUB_MODIFY;
        return setOption_(a.argc(), a.argv.data(), restart ? RESTART_TEMPLATE : MODIFY_TEMPLATE, &r.req, -1,
                          -1, -1, -1, -1, -1, buf);
    }
    /* A refused modification: what went into the buffer and what went to
     * the standard error stream. */
    std::pair<std::string, std::string> modifyRefusal(std::vector<std::string> words) {
        Record r;
        char buf[SUBOPT_ERRMSG_LEN] = "";
        // The capture starts before the parse and ends after it, so the second string holds
        // everything that parse printed.
        tqtest::FdCapture cap(2);
        EXPECT_EQ(modify(r, words, buf), -1) << words[0];
        return {buf, cap.stop()};
    }
    std::vector<JsendArgs> args;
};

// One long command line with an option of nearly every kind of value, checked field by field, so
// that a handler storing into a neighbour's field would show.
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
    // A directory alone sets the directory bit; the period bit stays clear because no number
    // followed it.
    EXPECT_EQ(r.req.options & SUB_CHKPNT_DIR, SUB_CHKPNT_DIR);
    EXPECT_EQ(r.req.options & SUB_CHKPNT_PERIOD, 0);
    EXPECT_EQ(r.req.numProcessors, 2);
    EXPECT_EQ(r.req.maxNumProcessors, 6);
    // The exclamation mark is cut from the number and kept apart, as Y in the extension list.
    EXPECT_EQ(r.req.rLimits[5], 100);
    EXPECT_STREQ(r.ext(1090), "Y");
    // Hours and minutes become seconds: 1:30 is 90 minutes, or 5400 seconds. The host behind the
    // slash goes to hostSpec.
    EXPECT_EQ(r.req.rLimits[0], 5400);
    EXPECT_STREQ(r.req.hostSpec, "hostA");
    EXPECT_EQ(r.req.userPriority, 5);
    // Written as "Exit start EXIT": stored in lower case with the repeat dropped.
    EXPECT_STREQ(r.ext(SUBEXT_NOTIFY), "exit start");
    EXPECT_STREQ(r.req.licenseProject, "lic");
    // The tilde marks a group to leave out. It is not part of the stored name, and the names go to
    // the exclusion list.
    ASSERT_EQ(r.req.numExcludeUsrGroups, 2);
    EXPECT_STREQ(r.req.excludeUsrGroups[0], "a");
    EXPECT_STREQ(r.req.excludeUsrGroups[1], "b");
    EXPECT_EQ(r.req.options2 & 0x1000, 0x1000);
    EXPECT_EQ(r.req.options2 & 0x800, 0x800); /* -M and -c may change a running job */
}

// A value can be attached to its option, as in -qnormal. A limit lands in rLimits when it fits an
// int, and rLimits64 then stays -1; 3000000000 does not fit, so the two swap roles. Run time is
// given in minutes, so 30 becomes 1800 seconds.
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
        // The one case without a limit checks the queue name and skips the limit checks, for which
        // it has no index.
        if (c.index < 0) {
            EXPECT_STREQ(r.req.queue, "normal");
            continue;
        }
        EXPECT_EQ(r.req.rLimits[c.index], c.limit) << c.words[0];
        EXPECT_EQ(r.req.rLimits64[c.index], c.limit64) << c.words[0];
    }
}

TEST_F(SubOpt, CheckpointWithPeriodInitAndMethod) {
    // The parse writes this variable into the environment of the test process, so it must start
    // out unset.
    tqtest::EnvGuard g("TVQ_XFREEZE_METHOD", nullptr);
    Record r;
    ASSERT_EQ(parse(r, {"-k", "/ck 10 init=5 method=mine"}), 0);
    EXPECT_STREQ(r.req.chkpntDir, "/ck");
    // Both periods are given in minutes and stored in seconds: 10 gives 600 and init=5 gives 300.
    EXPECT_EQ(r.req.chkpntPeriod, 600);
    EXPECT_EQ(r.req.initChkpntPeriod, 300);
    // The method goes into the environment and not into the record.
    EXPECT_STREQ(getenv("TVQ_XFREEZE_METHOD"), "mine");
}

// The flags build on each other: > gives 1, < gives 2, and <> gives both, 3. When the second name
// is left out, as in "a >", the first name serves for both sides.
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
        // Looks at the last transfer in the list, the one this parse has added.
        const xFile &x = r.req.xf[r.req.nxf - 1];
        EXPECT_STREQ(x.subFn, c.sub) << c.value;
        EXPECT_STREQ(x.execFn, c.exec) << c.value;
        EXPECT_EQ(x.options, c.flags) << c.value;
    }
}

// Wording used when -hostfile is read first and the host list or the task count follows.
const char kHostFileFirst[] =
    "Cannot specify a candidate host list (-m option) or number of tasks for a job (-n "
    "option) with a user-specified host file (-hostfile option)";
// Wording used when -hostfile is read last. The conflict is the same, but the text differs with
// the order, so both are kept here.
const char kHostFileLast[] =
    "You cannot specify a candidate host list (-m option) or number of tasks for a job "
    "(-n option) with a user-specified host file (-hostfile option)";

// The two names are compared whichever option comes first, and for the overwriting forms -oo and
// -eo too. Only the error file is dropped, and the output file stays.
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
            // A dropped name becomes an empty string, not null, and its option bit is cleared.
            // Code that tests only the pointer would still see an error file.
            EXPECT_STREQ(r.req.errFile, "");
            EXPECT_EQ(r.req.options & SUB_ERR_FILE, 0);
        }
    }
}

// Each case must stop the parse with exactly this text in the caller's buffer. Exclusive options
// appear in both orders where each side makes its own check, because the conflict is found when
// the second of the two is read.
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

/* A job affinity syntax error is written to the standard error stream,
 * not into the caller's buffer, also when a later pass does not store the
 * requirement because an earlier source gave one. */
TEST_F(SubOpt, JobAffinitySyntaxErrorGoesToTheStandardError) {
    const std::string want = "Error in the attributes string near \"(gpu\": Expecting \")\"";
    Record r;
    char buf[SUBOPT_ERRMSG_LEN] = "";
    tqtest::FdCapture err(2);
    // The buffer is passed and must stay empty, because this error goes to the standard error
    // stream.
    EXPECT_EQ(parse(r, {"-jobaff", "attribute(gpu"}, buf), -1);
    EXPECT_EQ(err.stop(), want + "\n") << "the caller's own report follows on a line of its own";
    EXPECT_STREQ(buf, "");

    Record given;
    // Sets the affinity bit of this record, which closes the gate for the pass below.
    ASSERT_EQ(parse(given, {"-jobaff", "attribute(a)"}), 0);
    tqtest::FdCapture again(2);
    // The text is still parsed and refused although it would not be stored. masked() passes no
    // buffer, and the message then comes without the line end seen above.
    EXPECT_EQ(masked(given, {"-jobaff", "attribute(gpu"}), -1);
    EXPECT_EQ(again.stop(), want);
    EXPECT_STREQ(given.ext(SUBEXT_JOBAFF), "attribute(a)");
}

TEST_F(SubOpt, FrequencyAndWarningTimeTakeTheQueueValueSyntax) {
    Record r;
    // The frequency is stored in KHz, so 800 MHz becomes 800000. Minutes may go beyond 59: 1:75 is
    // 60 plus 75, or 135 minutes, which makes 8100 seconds.
    ASSERT_EQ(parse(r, {"-freq", "800 MHz", "-wt", "1:75"}), 0);
    EXPECT_STREQ(r.ext(SUBEXT_FREQUENCY), "800000");
    EXPECT_EQ(r.req.options4 & SUB4_FREQUENCY, SUB4_FREQUENCY);
    EXPECT_EQ(r.req.warningTimePeriod, 8100);
    const std::string freqRefused =
        "CPU frequency <2ghz> is not valid. CPU frequency must be between 1KHz and "
        "1000GHz and include a supported unit (KHz, MHz or GHz - unit is GHz if not "
        "specified)";
    // Units are matched by their exact case; ghz in small letters is not GHz.
    EXPECT_EQ(refusal({"-freq", "2ghz"}), freqRefused);
    /* no hours is no period */
    EXPECT_EQ(refusal({"-wt", "0:30"}).rfind("0:30: ", 0), 0u);
}

/* The GPU requirement travels as the fields of its parsed record; a lone
 * "-" asks for the cluster's default. */
TEST_F(SubOpt, GpuRequirementIsStoredAsItsFields) {
    struct Case {
        const char *value;
        // A null here means the key must be absent, which differs from an empty string stored
        // under it.
        std::vector<std::pair<int, const char *>> keys; /* nullptr: absent */
    } cases[] = {
        {"num=2:mode=exclusive_process:gmodel=TeslaV100:nvlink=yes",
         {{SUBEXT_GPU_NUM, "2"},
          {SUBEXT_GPU_MODE, "3"},
          {SUBEXT_GPU_MODEL, "TeslaV100"},
          {SUBEXT_GPU_MEM, ""},
          {SUBEXT_GPU_TILE, ""},
          {SUBEXT_GPU_NVLINK, "1"}}},
        {"num=1/host",
         {{SUBEXT_GPU_NUM, "1"},
          {SUBEXT_GPU_MODE, "4"},
          {SUBEXT_GPU_UNIT, "196608"},
          {SUBEXT_GPU_NVLINK, nullptr}}},
        {"-",
         {{SUBEXT_GPU_NUM, "-1"},
          {SUBEXT_GPU_MODE, "4"},
          {SUBEXT_GPU_MPS, "-1"},
          {SUBEXT_GPU_JEXCLUSIVE, "-1"},
          {SUBEXT_GPU_AFFINITY, "-1"},
          {SUBEXT_GPU_UNIT, "0"}}},
    };
    // The first case stores its mode as the number 3 and leaves model memory and tile as empty
    // strings. A mode that is not given is stored as 4, while nvlink is then not stored at all.
    // The lone dash writes -1 for most fields, so that it differs from any count a user could ask
    // for.
    for (const Case &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, {"-gpu", c.value}), 0) << c.value;
        EXPECT_TRUE(r.req.options4 & SUB4_GPU_REQ) << c.value;
        for (auto &[key, want] : c.keys) {
            if (want == nullptr) {
                EXPECT_EQ(r.ext(key), nullptr) << c.value << " key " << key;
            } else {
                ASSERT_NE(r.ext(key), nullptr) << c.value << " key " << key;
                EXPECT_STREQ(r.ext(key), want) << c.value << " key " << key;
            }
        }
    }
    EXPECT_EQ(refusal({"-gpu", "num=x"}), "GPU num not valid in gpu requirement");
    EXPECT_EQ(refusal({"-gpu", "mode=odd"}), "Invalid mode in gpu requirement");
    /* the newer syntax moves the model and the other settings elsewhere */
    tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue = const_cast<char *>("Y");
    // A model, or aff, inside -gpu is refused while the setting is on; without it the same model
    // was accepted in the first case above.
    EXPECT_EQ(refusal({"-gpu", "num=1:gmodel=TeslaV100"}), "Invalid GPU requirement");
    EXPECT_EQ(refusal({"-gpu", "num=1:aff=no"}), "Invalid GPU requirement");
    Record r;
    // Count and mode are still taken under the newer syntax, and shared is stored as 0.
    EXPECT_EQ(parse(r, {"-gpu", "num=1:mode=shared"}), 0);
    EXPECT_STREQ(r.ext(SUBEXT_GPU_MODE), "0");
}

/* The requirement extension options: where each value goes and which bit
 * of which option word it sets (0x1000 of options2 marks all but the few
 * that set no marker). */
TEST_F(SubOpt, RequirementExtensionOptionsStoreKeysAndBits) {
    struct Case {
        std::vector<std::string> words;
        int key; /* extension key of the value, or 0 */
        const char *value;
        // Tells where the bit is looked for: 4 is the options4 field, 5 and 6 are the words in the
        // extension list, and 0 means that no bit is checked.
        int word;
        unsigned bit;
        bool marker;
    } cases[] = {
        {{"-datachk"}, 1093, "Y", 0, 0, false},
        {{"-stage", "storage=10"}, 1063, "storage=10", 4, 0x40000000, true},
        {{"-jobaff", "attribute(a)"}, 1104, "attribute(a)", 6, 0x10, true},
        {{"-ptl", "1:30"}, 1030, "5400", 4, 0x2000000, true},
        {{"-eptl", "10"}, 1031, "600", 4, 0x4000000, true},
        {{"-zq_mtype", "PM"}, 0, nullptr, 4, 0x8, true},
        {{"-zq_mtype", "any"}, 0, nullptr, 4, 0x20, true},
        {{"-zq_chkpntvm", "x"}, 1010, "x", 4, 0x400, true},
        {{"-zq_livemigvm", "YES"}, 0, nullptr, 4, 0x80000, true},
        {{"-zq_livemigvm", "n"}, 0, nullptr, 4, 0x100000, true},
        {{"-vak", "kuz=y"}, 1046, "kuz=y", 5, 0x1, false},
        {{"-kuz", "D"}, 1049, "D", 5, 0x8, true},
        {{"-core_isolation", "0"}, 1047, "0", 5, 0x2, true},
        {{"-cn_mem", "10"}, 1048, "10", 5, 0x4, true},
        {{"-step_cgroup", "n"}, 1050, "n", 5, 0x10, true},
        {{"-alloc_flags", "x y"}, 1051, "x y", 5, 0x20, true},
        {{"-smt", "4"}, 1084, "4", 5, 0x80, true},
        {{"-nnodes", "2", "-nnodes", "3"}, 1054, "2", 5, 0x40, false},
        {{"-ln_slots", "3"}, 1055, "3", 0, 0, false},
        {{"-ln_mem", "5"}, 1056, "5", 0, 0, false},
        {{"-cn_cu", "cu[2]"}, 1057, "cu[2]", 0, 0, false},
        {{"-rcacct", "acc"}, 1110, "acc", 6, 0x40, true},
    };
    // Time values are stored in seconds: -ptl 1:30 is 90 minutes and gives 5400. Yes and no of
    // -zq_livemigvm set two different bits, so "no" can be told from "not given". A second -nnodes
    // does not replace the first.
    for (const Case &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, c.words), 0) << c.words[0];
        if (c.key) {
            ASSERT_NE(r.ext(c.key), nullptr) << c.words[0];
            EXPECT_STREQ(r.ext(c.key), c.value) << c.words[0];
        }
        // Word 0 gives 0, and with a bit of 0 the comparison below then holds by itself.
        unsigned w = c.word == 4   ? (unsigned)r.req.options4
                     : c.word == 5 ? getvalue4key(r.req.submitExt, SUBEXT_OPTIONS5)
                     : c.word == 6 ? getvalue4key(r.req.submitExt, SUBEXT_OPTIONS6)
                                   : 0;
        EXPECT_EQ(w & c.bit, c.bit) << c.words[0];
        EXPECT_EQ((r.req.options2 & 0x1000) != 0, c.marker) << c.words[0];
    }

    // Options whose values go to fields of the record itself. Repeated -data values are joined
    // with a blank, and the blanks around the group name are cut.
    Record r;
    ASSERT_EQ(parse(r, {"-data", "/a", "-data", "tag:b", "-datagrp", "  grp ", "-env", "all, X=1",
                        "-zq_vmaction", "act", "-zq_tmpl", "t1 t2"}),
              0);
    EXPECT_STREQ(r.req.dataReq, "/a tag:b");
    EXPECT_STREQ(r.req.dataGrp, "grp");
    EXPECT_STREQ(r.req.subEnvVars, "all, X=1");
    EXPECT_STREQ(r.req.zqVmActions, "act");
    EXPECT_STREQ(r.req.zqTmpls, "t1 t2");
    EXPECT_EQ((unsigned)r.req.options4 & (0x200000 | 0x800000 | 0x40000 | 0x10 | 0x2),
              0x200000u | 0x800000 | 0x40000 | 0x10 | 0x2);
    /* "none" asks for no template, and keeps what names them out */
    Record none;
    // The word none counts in any case of letters. Bit 0x1 records it, and the t1 that follows is
    // not stored: bit 0x2 stays clear and the template list stays null.
    ASSERT_EQ(parse(none, {"-zq_tmpl", "NONE none", "-zq_tmpl", "t1"}), 0);
    EXPECT_EQ(none.req.options4 & 0x3, 0x1);
    EXPECT_EQ(none.req.zqTmpls, nullptr);

    // Limits are kept as seconds in an int. 35791394 minutes are 2147483640 seconds and still fit;
    // one minute more makes 2147483700, which is above 2147483647.
    EXPECT_EQ(
        refusal({"-ptl", "35791395"}),
        "35791395: The specified value for PendTimeLimit is too large. PendTimeLimit cannot be greater than "
        "35791394 minutes");
    EXPECT_EQ(refusal({"-eptl", "x"}), "x: Invalid specified value for EligiblePendTimeLimit");
    // A name of blanks only is refused, and the message shows it as typed, before the blanks are
    // cut.
    EXPECT_EQ(refusal({"-datagrp", "   "}), "Data group <   > is not valid. Specify an existing group");
    EXPECT_EQ(refusal({"-zq_livemigvm", "maybe"}),
              "zq_livemigvm maybe is not valid. Valid values are y|yes|n|no.");
    EXPECT_EQ(refusal({"-smt", "-1"}), "-smt: This value must be a positive integer");
}

// The check for the built-in resource slots must compare the whole name, or myslots would be
// refused for its ending.
TEST_F(SubOpt, RusageNamesEndingInSlotsAreAccepted) {
    Record r;
    ASSERT_EQ(parse(r, {"-R", " mem>1 rusage[myslots=1] "}), 0);
    // A single -R is kept as written apart from the blanks at both ends. The sections are rebuilt
    // only when there are several, and the result then starts with a blank.
    EXPECT_STREQ(r.req.resReq, "mem>1 rusage[myslots=1]");
    EXPECT_EQ(r.req.options & SUB_RES_REQ, SUB_RES_REQ);
}

// Each section has its own way to merge: select texts are put in parentheses and joined with &&,
// order keys are joined with a colon and a ! from either side moves to the front, and each rusage
// alternative gets the new term. Text without a keyword counts as select, so mem>1 and swp>2 give
// (mem>1)&&(swp>2).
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

// A compound requirement is refused whether it comes first or second. Several phases and a
// repeated span cannot be merged either.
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
        // Some of these refusals also write to standard error. The capture keeps that out of the
        // test output; only the buffer is compared.
        tqtest::FdCapture cap(2);
        EXPECT_EQ(refusal(c.words), c.message);
        cap.stop();
    }
}

// Errors of the option reader raise the exception once each and still return -1. With -h, and with
// -I together with -K, the buffer stays empty, so the usage text has to do the explaining.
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
        // Set back for each case, so that the check for exactly 1 does not count earlier ones.
        usageCalls = 0;
        EXPECT_EQ(refusal(c.words), c.message) << c.words[0];
        EXPECT_EQ(usageCalls, 1) << c.words[0];
    }
}

TEST_F(SubOpt, DoubleDashEndsTheOptions) {
    Record r;
    ASSERT_EQ(parse(r, {"-q", "a", "--", "-J", "x"}), 0);
    EXPECT_EQ(r.req.jobName, nullptr);
    // optind stops at the first word after the double dash, so the caller finds the command there
    // even if that word looks like an option.
    EXPECT_STREQ(args.back().argv[optind], "-J");
}

TEST_F(SubOpt, LaterPassesNeverOverrideEarlierOnes) {
    Record r;
    ASSERT_EQ(parse(r, {"-q", "a", "-M", "100", "-b", "10:00", "-Lp", "one"}), 0);
    // Kept for comparison, because 10:00 turns into a time that depends on the moment of the
    // parse.
    time_t begin = r.req.beginTime;
    // The queue, the memory limit and the begin time have their bits set, so the new values are
    // read and dropped. The job name was still open and is filled in.
    ASSERT_EQ(masked(r, {"-q", "b", "-M", "200", "-b", "11:00", "-J", "late", "-Lp", "two"}), 0);
    EXPECT_STREQ(r.req.queue, "a");
    EXPECT_EQ(r.req.rLimits[5], 100);
    EXPECT_EQ(r.req.beginTime, begin);
    EXPECT_STREQ(r.req.jobName, "late");       /* not set before: the directive fills it */
    EXPECT_STREQ(r.req.licenseProject, "two"); /* ungated: a later pass replaces it */
    /* The quote check comes before the gate. */
    Record p;
    ASSERT_EQ(parse(p, {"-P", "p1"}), 0);
    // The quote in the name makes the pass fail even though the value would not have been stored.
    EXPECT_EQ(masked(p, {"-P", "a\"b"}), -1);
    EXPECT_STREQ(p.req.projectName, "p1");
}

// Alone, -XF turns the job interactive and sets the exclusive bit as well. After -I the job is
// interactive already, and only the plain forwarding bit is set.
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
    // Both records stay alive until the checks, so storage shared between the two parses would
    // show up as changed names or counts in the first.
    Record first, second;
    ASSERT_EQ(parse(first, {"-f", "a > b", "-G", "~g1"}), 0);
    ASSERT_EQ(parse(second, {"-f", "c > d", "-f", "e > f", "-G", "~g2 ~g3"}), 0);
    packMode = 0;
    ASSERT_EQ(first.req.nxf, 1);
    EXPECT_STREQ(first.req.xf[0].subFn, "a");
    ASSERT_EQ(first.req.numExcludeUsrGroups, 1);
    EXPECT_STREQ(first.req.excludeUsrGroups[0], "g1");
    ASSERT_EQ(second.req.nxf, 2);
    // Two -f options on one line collect in one list, in the order given.
    EXPECT_STREQ(second.req.xf[1].execFn, "f");
    EXPECT_STREQ(second.req.excludeUsrGroups[1], "g3");
}

// The configured programs come first, then those of the user that are not among them: c1 u2 with
// u1 u2 gives c1 u2 u1. Blanks split the list only outside parentheses, so u1(a,b) stays one
// program.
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
    /* A single job's raw value is the library's copy, which the xsend
     * parameter file carries. */
    EXPECT_STREQ(additionXsendInfo, "u1 u2");
    EXPECT_EQ(refusal({"-a", "u1(a"}), "u1(a: Parentheses specifying xsend/xpostsend arguments do not match");
    usageCalls = 0;
    // Here -pack after -a ends in the usage exception, so the count is checked and not a message.
    refusal({"-a", "u1", "-pack", "jobs"});
    EXPECT_EQ(usageCalls, 1);
    /* A pack line keeps its raw -a value on its own record, where the
     * xsend parameter file of that job reads it. */
    packMode = 1;
    Record line;
    ASSERT_EQ(parse(line, {"-a", "u1(x y) u2"}), 0);
    packMode = 0;
    EXPECT_STREQ(line.ext(SUBEXT_PACK_XSEND_ARG), "u1(x y) u2");
    EXPECT_STREQ(line.ext(SUBEXT_XSEND_METHODS), "u1(x y) u2");
}

/* The pending time limits take the text the queue file and the xsend
 * modify file take: a sign, and ten digits that are a number but too large
 * a limit. */
TEST_F(SubOpt, PendTimeLimitsReadAsTheOtherReadersDo) {
    // The end of both too-large messages; the refused value goes in front of it.
    const std::string tooLarge = ": The specified value for EligiblePendTimeLimit is too large. "
                                 "EligiblePendTimeLimit cannot be greater than 35791394 minutes";
    struct {
        const char *value;
        const char *seconds; /* under the key, or null when refused */
        std::string message;
    } cases[] = {
        {"+5", "300", ""},
        {"1:+5", "3900", ""},
        {"35791394", "2147483640", ""},
        {"1000000000", nullptr, "1000000000" + tooLarge},
        {"596523:15", nullptr, "596523:15" + tooLarge},
        {"0:0", nullptr, "0:0: The specified value for EligiblePendTimeLimit must be a positive integer"},
        {"1:x", nullptr, "1:x: Invalid specified value for EligiblePendTimeLimit"},
        {"99999999999", nullptr, "99999999999: Invalid specified value for EligiblePendTimeLimit"},
    };
    // 596523:15 is 596523 times 60 plus 15, or 35791395 minutes, the first total over the limit.
    // Ten digits are read as a number and found too large, while eleven digits are not accepted as
    // a number at all. A total of zero has its own message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        if (c.seconds) {
            Record r;
            ASSERT_EQ(parse(r, {"-eptl", c.value}), 0);
            EXPECT_STREQ(r.ext(SUBEXT_ELIGIBLE_PEND_TIME_LIMIT), c.seconds);
        } else {
            EXPECT_EQ(refusal({"-eptl", c.value}), c.message);
        }
    }
}

// The same -Is is accepted outside pack mode; it is the pack line that rules it out.
TEST_F(SubOpt, PackLinesRefuseInteractiveOptions) {
    packMode = 1;
    EXPECT_EQ(refusal({"-Is"}), "Option -Is is not supported in -pack job submission file");
    packMode = 0;
}

TEST_F(SubOpt, MessagesStayInsideTheCallersBuffer) {
    /* A pack line may carry a value far longer than the error buffer. */
    std::string huge(3 * SUBOPT_ERRMSG_LEN, 'x');
    // The buffer has 64 bytes more than the parser is told to expect, all filled with #. A write
    // past the agreed length would change one of them.
    std::vector<char> buf(SUBOPT_ERRMSG_LEN + 64, '#');
    Record r;
    ASSERT_EQ(parse(r, {"-sp", huge}, buf.data()), -1);
    // The message is cut to the length less one, which leaves room for the ending NUL.
    EXPECT_EQ(strlen(buf.data()), (size_t)SUBOPT_ERRMSG_LEN - 1);
    for (size_t i = SUBOPT_ERRMSG_LEN; i < buf.size(); i++)
        ASSERT_EQ(buf[i], '#') << i;
    Record q;
    std::vector<char> buf2(SUBOPT_ERRMSG_LEN + 64, '#');
    usageCalls = 0;
    // The second route for long text: an unknown option name, whose message comes from the option
    // reader together with the usage exception. It has to keep to the same bound.
    ASSERT_EQ(parse(q, {"-" + huge}, buf2.data()), -1);
    EXPECT_EQ(usageCalls, 1);
    for (size_t i = SUBOPT_ERRMSG_LEN; i < buf2.size(); i++)
        ASSERT_EQ(buf2[i], '#') << i;
}

/* Requirement texts pass their parsers before they are kept; a job
 * affinity text is checked even where an earlier source already gave one. */
TEST_F(SubOpt, RequirementTextsAreCheckedBeforeTheyAreKept) {
    Record r;
    // Three texts with three different parsers. Each is stored as typed and not in a rebuilt form.
    ASSERT_EQ(parse(r, {"-stage", "storage=10:in=cp a b", "-network", "protocol=mpi(2)", "-jobaff",
                        "attribute(gpu !old)"}),
              0);
    EXPECT_STREQ(r.ext(SUBEXT_STAGE), "storage=10:in=cp a b");
    EXPECT_EQ(r.req.options4 & (SUB4_STAGE | SUB4_NETWORK), SUB4_STAGE | SUB4_NETWORK);
    EXPECT_STREQ(r.req.networkReq, "protocol=mpi(2)");
    EXPECT_STREQ(r.ext(SUBEXT_JOBAFF), "attribute(gpu !old)");

    tqtest::FdCapture cap(2);
    // The affinity gate is closed by the first pass, yet the bad job ID still fails the pass. The
    // text stored earlier must survive that.
    EXPECT_EQ(masked(r, {"-jobaff", "samehost(0)"}), -1);
    EXPECT_EQ(cap.stop(), "Error in the \"samehost\" string: The job ID was not valid \"0\"");
    EXPECT_STREQ(r.ext(SUBEXT_JOBAFF), "attribute(gpu !old)");
}

TEST_F(SubOpt, MessagesGoToStandardErrorWithoutABuffer) {
    tqtest::FdCapture cap(2);
    Record r;
    EXPECT_EQ(parse(r, {"-sp", "x"}), -1);
    // Without a buffer the message goes out with no line end.
    EXPECT_EQ(cap.stop(), "x: Illegal job priority");
}

/* ---- limits ---- */

/* The configured limit unit is read once per process: one instance each. */
struct UnitCase {
    const char *unit; /* TAV_UNIT_FOR_LIMITS, null when unset */
    std::vector<std::string> words;
    // Place of the limit in rLimits and rLimits64.
    int index;
    // The value if it fits an int, otherwise -1.
    int limit;
    // The value if it does not fit an int, otherwise -1. In each case here exactly one of the two
    // carries the limit.
    long long limit64;
};

// Takes the parsing helpers from SubOpt and gets its data as a parameter, so each unit setting is
// a test of its own.
class LimitUnits : public SubOpt, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(LimitUnits, NumbersWithUnitsLandInTheConfiguredUnit) {
    const UnitCase &c = GetParam();
    // Fixes the unit before the first limit is parsed; a later call could not change it any more.
    ASSERT_EQ(getUnifiedUnit(c.unit), 0);
    Record r;
    ASSERT_EQ(parse(r, c.words), 0);
    EXPECT_EQ(r.req.rLimits[c.index], c.limit);
    EXPECT_EQ(r.req.rLimits64[c.index], c.limit64);
}

// With no unit set, 2G counts in KB and gives 2097152. 2T is 2147483648 KB, one more than an int
// can hold, so it goes to the 64-bit field, while 2147483647K just fits. A number without a unit
// is taken as already being in the configured unit.
INSTANTIATE_TEST_SUITE_P(
    Units, LimitUnits,
    ::testing::Values(UnitCase{nullptr, {"-M", "2G"}, 5, 2097152, -1}, UnitCase{"GB", {"-M", "2G"}, 5, 2, -1},
                      UnitCase{"MB", {"-D", "1.5K"}, 2, 1, -1},          /* rounded up */
                      UnitCase{"GB", {"-F", "1M"}, 1, 1024, -1},         /* the file size is always in KB */
                      UnitCase{"KB", {"-S", "2T"}, 3, -1, 2147483648LL}, /* 2^31 no longer fits */
                      UnitCase{"KB", {"-v", "2147483647K"}, 8, 2147483647, -1},
                      UnitCase{"MB", {"-C", "3000000000"}, 4, -1, 3000000000LL}));

// The mark is taken off before the number and unit are read, so 1G! still gives 1048576 KB.
// Without the mark an N is stored, so the key is there after each -M.
TEST_F(SubOpt, HardMemoryLimitMark) {
    struct {
        const char *value;
        int limit;
        const char *hard;
    } cases[] = {{"100", 100, "N"}, {"100!", 100, "Y"}, {"1G!", 1048576, "Y"}};
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, {"-M", c.value}), 0) << c.value;
        EXPECT_EQ(r.req.rLimits[5], c.limit) << c.value;
        EXPECT_STREQ(r.ext(SUBMIT_EXT_HARD_MEMLIMIT), c.hard) << c.value;
    }
}

TEST_F(SubOpt, LimitRefusals) {
    // Builds the long message shared by the limits that accept units; only the name of the limit
    // and the refused value differ.
    auto unitText = [](const char *name, const char *value) {
        return std::string(name) + " value <" + value +
               "> is not valid. Limit must be a positive integer. You can use the following units for the "
               "limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)";
    };
    struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"-C", "-1"}, unitText("CORELIMIT", "-1")},
        {{"-M", "2X"}, unitText("MEMLIMIT", "2X")},
        {{"-S", "1.5"}, unitText("STACKLIMIT", "1.5")},
        {{"-v", "G"}, unitText("SWAPLIMIT", "G")},
        {{"-F", "-2K"}, unitText("FILELIMIT", "-2K")},
        {{"-p", "0"}, "0: PROCESSLIMIT value should be a positive integer"},
        {{"-c", "1:x"}, "1:x: Bad CPULIMIT specification"},
        {{"-c", "-5"}, "-5: Bad CPULIMIT specification"},
        {{"-W", "30/"}, "30/: Bad RUNLIMIT specification"},
        {{"-W", "/hostA"}, "/hostA: Bad RUNLIMIT specification"},
        /* the first total whose seconds reach 2^31 */
        {{"-W", "35791395"}, "35791395: RUNLIMIT value is too big"},
        {{"-c", "596523:15"}, "596523:15: CPULIMIT value is too big"},
        {{"-c", "10/hostA", "-W", "20/hostB"}, "More than one host_spec is specified: <hostA> and <hostB>"},
    };
    // A fraction needs a unit: 1.5 alone is refused, while 1.5K is accepted elsewhere. 35791395
    // minutes are 2147483700 seconds, and 596523:15 is the same total written with hours. Two host
    // names can stand only if they are equal, since the record has one hostSpec for both limits.
    for (auto &c : cases)
        EXPECT_EQ(refusal(c.words), c.message) << c.words[0] << " " << c.words[1];
}

TEST_F(SubOpt, RunTimesAndTheirHost) {
    struct {
        std::vector<std::string> words;
        // Expected seconds for the CPU and the run limit, with -1 for one that was not given.
        int cpu, run;
        const char *host;
    } cases[] = {
        {{"-c", "30/"}, 1800, -1, nullptr}, /* a bare slash is dropped from a CPU time */
        {{"-W", "35791394"}, -1, 2147483640, nullptr},
        {{"-c", "1:00/hostA", "-W", "2:00/hostA"}, 3600, 7200, "hostA"},
        {{"-W", "10", "-W", "20"}, -1, 600, nullptr}, /* the first one stays */
    };
    // The bare slash is accepted for -c only; -W refuses 30/ in the test above. When both limits
    // name the same host it is stored once, and the host bit is set only if there is a name.
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, c.words), 0) << c.words[1];
        EXPECT_EQ(r.req.rLimits[0], c.cpu) << c.words[1];
        EXPECT_EQ(r.req.rLimits[9], c.run) << c.words[1];
        EXPECT_STREQ(r.req.hostSpec, c.host) << c.words[1];
        EXPECT_EQ((r.req.options & SUB_HOST_SPEC) != 0, c.host != nullptr) << c.words[1];
    }
}

/* ---- times ---- */

TEST_F(SubOpt, BeginAndTerminationTimesOnAFixedClock) {
    // The fake clock must be running before the parse, because the time is read while -b and -t
    // are handled.
    tqtest::installFakeClock();
    tqtest::fakeClockAt(2030, 6, 15, 11, 0);
    Record r;
    ASSERT_EQ(parse(r, {"-b", "10:30", "-t", "6:20:12:00"}), 0);
    EXPECT_EQ(r.req.beginTime, tqtest::local(2030, 6, 16, 10, 30)); /* passed today: tomorrow */
    EXPECT_EQ(r.req.termTime, tqtest::local(2030, 6, 20, 12, 0));
    // The gate for the begin time is closed, so 12:00 is accepted as text but not stored.
    ASSERT_EQ(masked(r, {"-b", "12:00"}), 0);
    EXPECT_EQ(r.req.beginTime, tqtest::local(2030, 6, 16, 10, 30));

    EXPECT_EQ(refusal({"-b", "25:00"}), "25:00: Bad time specification");
    // The last second a signed 32-bit time can hold. The message quotes it through i18n_ctime, so
    // the test builds its text the same way and does not depend on the time zone.
    time_t last = 2147483647;
    EXPECT_EQ(refusal({"-t", "2040:1:1:0:0"}),
              std::string("2040:1:1:0:0: Time specified must be earlier than ") + i18n_ctime(0, 1, &last));
}

/* ---- checkpoint, exceptions ---- */

TEST_F(SubOpt, CheckpointRefusals) {
    // Keeps a method set in the caller's environment from affecting the cases, and starts them
    // without one.
    tqtest::EnvGuard g("TVQ_XFREEZE_METHOD", nullptr);
    struct {
        const char *value;
        const char *message;
    } cases[] = {
        {"/ck init=", "init=: Syntax error. Specify a positive integer for initial checkpoint period: "
                      "init=<minutes>"},
        {"/ck init=0", "init=0: Incorrect initial checkpoint period value. Specify a positive integer"},
        {"/ck init=1 init=2",
         "init=2: Incorrect initial checkpoint period value. Specify a positive integer"},
        /* minutes whose seconds do not fit the field */
        {"/ck init=35791395", "init=35791395: Incorrect initial checkpoint period value. Specify a positive "
                              "integer"},
        {"/ck 0", "0: Bad checkpoint period value"},
        {"/ck method=", "method=: Syntax error. Correct syntax is method=name of your checkpoint method"},
        {"/ck method=a method=b",
         "method=b: Syntax error. Correct syntax is method=name of your checkpoint method"},
        {"/ck every=5",
         "every=5: Syntax error. Correct syntax is jsend -k \"chkpnt_dir "
         "[init=<initial_checkpoint_period>] [<checkpoint_period>] [method=<checkpoint_method>]\""},
    };
    // init= and method= may each be given once, and the message names the second one. A period or
    // an init of 0 is refused too. An unknown word such as every=5 gets the whole syntax
    // explained.
    for (auto &c : cases)
        EXPECT_EQ(refusal({"-k", c.value}), c.message) << c.value;
}

// Unlike most options, a repeated -X adds to the list instead of being ignored. Blanks before an
// exception are cut.
TEST_F(SubOpt, ExceptionsAreJoinedBySemicolons) {
    Record r;
    ASSERT_EQ(modify(r, {"-X", "  overrun(5)::kill", "-X", "underrun(1)::kill", "-X", "idle(3)::kill"}), 0);
    EXPECT_STREQ(r.req.exceptList, "overrun(5)::kill;underrun(1)::kill;idle(3)::kill");
    EXPECT_EQ(r.req.options & SUB_EXCEPT, SUB_EXCEPT);
}

/* ---- placement ---- */

TEST_F(SubOpt, TaskCountForms) {
    struct {
        const char *value;
        int min, max;
    } cases[] = {{"4", 4, 4}, {",4", 1, 4}, {"2,6", 2, 6}, {"2/6", 2, 6}, {"3,3", 3, 3}};
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, {"-n", c.value, "-n", "9"}), 0) << c.value;
        EXPECT_EQ(r.req.numProcessors, c.min) << c.value;
        EXPECT_EQ(r.req.maxNumProcessors, c.max) << c.value;
    }
    // 4/2 is refused because its upper end lies below the lower one.
    for (const char *bad : {"x", "2,y", ",", "4/2"})
        EXPECT_EQ(refusal({"-n", bad}), "Bad argument for option -n") << bad;
    EXPECT_EQ(refusal({"-n", "0"}), "The number of processors must be a positive integer");
    // With this setting on, the refusal of ",0" speaks of tasks and not of processors. The setting
    // is cleared again below, as it is a global.
    tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = const_cast<char *>("y");
    EXPECT_EQ(refusal({"-n", ",0"}), "The number of tasks must be a positive integer");
    tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = nullptr;
}

TEST_F(SubOpt, HostAndClusterListsBelongToTheirRecord) {
    /* The lists of a pack line must survive the lines read after it. */
    packMode = 1;
    Record first, second;
    // Blanks inside the brackets belong to the range and are removed, so host[1 - 3] becomes one
    // entry and the list has two hosts, not four.
    ASSERT_EQ(parse(first, {"-m", "host[1 - 3]  hostb", "-clusters", "c1 c2"}), 0);
    ASSERT_EQ(parse(second, {"-m", "hostc", "-clusters", "c3"}), 0);
    packMode = 0;
    ASSERT_EQ(first.req.numAskedHosts, 2);
    EXPECT_STREQ(first.req.askedHosts[0], "host[1-3]");
    EXPECT_STREQ(first.req.askedHosts[1], "hostb");
    ASSERT_EQ(first.req.numAskedClusters, 2);
    EXPECT_STREQ(first.req.askedClusters[0], "c1");
    EXPECT_STREQ(first.req.askedClusters[1], "c2");
    ASSERT_EQ(second.req.numAskedClusters, 1);
    EXPECT_STREQ(second.req.askedClusters[0], "c3");
    EXPECT_EQ(first.req.options & SUB_HOST, SUB_HOST);
    EXPECT_EQ(first.req.options4 & SUB4_CLUSTERS, SUB4_CLUSTERS);
    for (const char *opt : {"-m", "-clusters"}) {
        usageCalls = 0;
        // A list of blanks names no host or cluster at all and is treated as wrong usage, so the
        // count is checked and the message is not.
        refusal({opt, "   "});
        EXPECT_EQ(usageCalls, 1) << opt;
    }
}

TEST_F(SubOpt, ExternalSchedulerOptionsAndAHostFileExcludeEachOther) {
    const char message[] =
        "Cannot specify external scheduling options (-ext[sched]) with a user-specified host "
        "file (-hostfile option)";
    EXPECT_EQ(refusal({"-hostfile", "/hf", "-extsched", "RMS[nodes=2]"}), message);
    Record r;
    // Sets the bit by hand, as if -ext had been read before, so that the check made by -hostfile
    // is tested on its own.
    r.req.options2 |= SUB2_EXTSCHED; /* an earlier -ext */
    char buf[SUBOPT_ERRMSG_LEN] = "";
    EXPECT_EQ(parse(r, {"-hostfile", "/hf"}, buf), -1);
    EXPECT_STREQ(buf, message);
}

TEST_F(SubOpt, RequirementSectionsComeBackInKeywordOrder) {
    Record r;
    // The sections come in mixed order and are spread over two options. None appears twice, so
    // even span, cu, affinity and filter can be combined here.
    ASSERT_EQ(parse(r, {"-R", "affinity[core] cu[type=rack] same[model] span[hosts=1] select[a]", "-R",
                        "rusage[mem=1] order[o] filter[f]"}),
              0);
    EXPECT_STREQ(r.req.resReq,
                 " select[a] order[o] rusage[mem=1] filter[f] span[hosts=1] same[model] cu[type=rack] "
                 "affinity[core]");
    Record alts;
    // Two alternatives times two give four. The old ones run through first for r3 and then again
    // for r4, and this order is part of the expected text.
    ASSERT_EQ(parse(alts, {"-R", "rusage[r1||r2]", "-R", "rusage[r3||r4]"}), 0);
    EXPECT_STREQ(alts.req.resReq, " rusage[r1,r3||r2,r3||r1,r4||r2,r4]");
}

TEST_F(SubOpt, EachRecordMergesItsOwnRusageAlternatives) {
    /* Outside pack mode too: a second record must not inherit the first
     * one's alternatives. */
    Record first, second;
    // Leaves the alternatives a and b behind in the merge step. If they were kept for the next
    // record, its result would start from them.
    ASSERT_EQ(parse(first, {"-R", "rusage[a||b]", "-R", "rusage[c]"}), 0);
    EXPECT_STREQ(first.req.resReq, " rusage[a,c||b,c]");
    ASSERT_EQ(parse(second, {"-R", "rusage[x]", "-R", "rusage[y]"}), 0);
    EXPECT_STREQ(second.req.resReq, " rusage[x,y]");
}

/* The forms a merge gives to blank sections, blanks and tabs inside
 * sections, empty alternatives and alternatives multiplied after a single
 * one was appended. */
TEST_F(SubOpt, MergedSectionsKeepTheirBlanksAndEmptyAlternatives) {
    // A blank section adds no term to a merged one, but a blank alternative beside another one
    // does: u with "\t||x" and then r=1 gives "u,,r=1" and "u,x,r=1". A blank order or same with
    // nothing to join still appears as empty brackets. If one value has the same keyword twice,
    // the first counts, so "rusage[p] rusage[q]" adds p.
    struct {
        std::vector<std::string> values; /* one -R each */
        const char *want;
    } cases[] = {
        {{"a", "select[a]", "select[] rusage[c]", "rusage[]", "order[]", "rusage[ y ]"},
         " select[(a)&&(a)] order[] rusage[c, y]"},
        {{"rusage[ ||  ]", "same[ ]", "rusage[x]", "rusage[a|| b,c]", "rusage[a||b]"},
         " rusage[,x,a,a||,x,a,a||,x,b,c,a||,x,b,c,a||,x,a,b||,x,a,b||,x,b,c,b||,x,b,c,b] same[]"},
        {{"rusage[||]", "rusage[]", "rusage[\t]", "rusage[a] same[z]", "rusage[a] same[z]", "rusage[\t]",
          "rusage[\t||x]"},
         " rusage[,a,a,||,a,a,||,a,a,x||,a,a,x] same[z:z]"},
        {{"rusage[\t||x]", "order[]", "rusage[a] same[z]", "same[ ]", "select[x y ] order[ ]",
          "rusage[p] rusage[q]", "rusage[\t||x]"},
         " select[x y] order[] rusage[,a,p,||x,a,p,||,a,p,x||x,a,p,x] same[z]"},
        {{"order[!a:b]", "rusage[u||v||w]", "order[]", "rusage[\t]", "rusage[\t||x]", "mem>1 rusage[r=1]"},
         " select[mem>1] order[!a:b] rusage[u,,r=1||v,,r=1||w,,r=1||u,x,r=1||v,x,r=1||w,x,r=1]"},
        {{"select[ ]", "rusage[ ||  ]", "select[ ]", "select[a] select[b]",
          "same[q] order[p] select[s] rusage[t||u]"},
         " select[(a)&&(s)] order[p] rusage[,t||,t||,u||,u] same[q]"},
        {{"b && c", "rusage[u||v||w]", "order[x]", "order[]", "cu[x]", "order[!y]"},
         " select[b && c] order[!x:y] rusage[u||v||w] cu[x]"},
    };
    for (auto &c : cases) {
        std::vector<std::string> words;
        for (const std::string &v : c.values)
            words.insert(words.end(), {"-R", v});
        Record r;
        ASSERT_EQ(parse(r, words), 0) << c.want;
        EXPECT_STREQ(r.req.resReq, c.want);
    }
}

/* A merge whose requirement would be longer than the longest string a
 * request carries is refused, also when its rusage alternatives multiply
 * (2 to the 25th here, before anything of that size is built); one at
 * that length goes. */
TEST_F(SubOpt, AMergeTooLongToSendIsRefused) {
    // 2 to the 24th less one.
    const size_t most = 16777215;
    const std::string refused =
        "The resource requirement merged from multiple -R options would be longer than "
        "16777215 characters and cannot be sent";
    std::vector<std::string> doubling;
    for (int i = 0; i < 25; i++)
        doubling.insert(doubling.end(), {"-R", "rusage[rI=1||sI=1]"});
    /* " rusage[X,y]" and " rusage[X,a||z,a||X,b||z,b]" */
    const size_t appended = most - 11, multiplied = (most - 23) / 2 - 1;
    struct {
        std::vector<std::string> words;
        size_t length; /* 0: refused */
    } cases[] = {
        {doubling, 0},
        {{"-R", "rusage[" + std::string(appended, 'x') + "]", "-R", "rusage[y]"}, most},
        {{"-R", "rusage[" + std::string(appended + 1, 'x') + "]", "-R", "rusage[y]"}, 0},
        {{"-R", "rusage[" + std::string(multiplied, 'x') + "||z]", "-R", "rusage[a||b]"}, most},
        {{"-R", "rusage[" + std::string(multiplied + 1, 'x') + "||z]", "-R", "rusage[a||b]"}, 0},
        {{"-R", "select[" + std::string(most, 'x') + "]", "-R", "select[y]"}, 0},
    };
    for (auto &c : cases) {
        // The trace shows the number of -R options and not the words, which can be millions of
        // characters long.
        SCOPED_TRACE(c.words.size() / 2);
        if (c.length == 0) {
            EXPECT_EQ(refusal(c.words), refused);
            continue;
        }
        Record r;
        // The longest accepted result is compared by length only. One more x in the first form
        // adds one character, in the second form two, and both are then refused.
        ASSERT_EQ(parse(r, c.words), 0);
        EXPECT_EQ(strlen(r.req.resReq), c.length);
    }
}

TEST_F(SubOpt, SectionsThatCannotBeMergedAreReportedOnStandardError) {
    // Each section is given twice with the same text, so it is the repetition that is refused and
    // not a difference. The short message goes to the buffer and the longer explanation to
    // standard error, and filter gets the same text as the others.
    for (const char *section : {"span[hosts=1]", "cu[type=rack]", "affinity[core]", "filter[f]"}) {
        tqtest::FdCapture cap(2);
        EXPECT_EQ(refusal({"-R", section, "-R", section}), "Bad resource requirement syntax") << section;
        EXPECT_EQ(
            cap.stop(),
            "Syntax Error: Multiple -R resource requirement strings are not supported on \"span\", "
            "\"cu\" and \"affinity\" sections. Specify multiple -R resource requirement strings only on "
            "order, same, rusage, and select sections.\n")
            << section;
    }
}

/* ---- input, output, transfer, interactive ---- */

TEST_F(SubOpt, FileTransferRefusals) {
    struct {
        const char *value;
        const char *message;
    } cases[] = {
        {"a>b", "Invalid file operation \">\" specification in -f \"a>b\""},
        {"a >b", "Invalid file operation \">\" specification in -f \"a >b\""},
        {"a b", "Invalid file operation \"\" specification in -f \"a b\""},
        {"a > b > c", "Invalid file operation \">\" specification in -f \"a > b > c\""},
        {"a<b > c", "Invalid file operation \"<\" specification in -f \"a<b > c\""},
        {"  > b", "Invalid local file specification in -f \"  > b\""},
    };
    // The operator needs blanks on both sides, so "a>b" is refused although the operator is found
    // and named in the message. A second operator is refused as well, and so is a missing local
    // name.
    for (auto &c : cases)
        EXPECT_EQ(refusal({"-f", c.value}), c.message) << c.value;
    // The length check names the whole value of the option, not just the part that is too long.
    std::string longName = std::string(4094, 'a') + " > b";
    EXPECT_EQ(refusal({"-f", longName}), longName + ": File name too long");
    /* "><" is looked for before ">" and "<" */
    Record r;
    ASSERT_EQ(parse(r, {"-f", "a >< b"}), 0);
    // 3 is the value that "<>" gives too, so both spellings mean a transfer in both directions.
    EXPECT_EQ(r.req.xf[0].options, 3);
}

// For the output file the last option wins, for the name as well as for the overwrite bit. A plain
// -o after -oo must clear the bit, or the new file would be overwritten without having been asked
// for.
TEST_F(SubOpt, TheLastOutputOptionDecidesOverwriting) {
    struct {
        std::vector<std::string> words;
        const char *out;
        bool overwrite;
    } cases[] = {
        {{"-o", "/a", "-oo", "/b"}, "/b", true},
        {{"-oo", "/a", "-o", "/b"}, "/b", false},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, c.words), 0);
        EXPECT_STREQ(r.req.outFile, c.out);
        EXPECT_EQ((r.req.options2 & 0x400000) != 0, c.overwrite) << c.words[0];
    }
}

TEST_F(SubOpt, InteractiveForms) {
    // Without a display the -IX form would be refused before its bits are set.
    tqtest::EnvGuard display("DISPLAY", ":0");
    struct {
        const char *form;
        int options, options2, options3;
    } cases[] = {
        {"-I", SUB_INTERACTIVE, 0, 0},
        {"-Ip", SUB_INTERACTIVE | SUB_PTY, 0, 0},
        {"-Is", SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, 0, 0},
        {"-IS", SUB_INTERACTIVE, 0, SUB3_INTERACTIVE_SSH},
        {"-ISp", SUB_INTERACTIVE | SUB_PTY, 0, SUB3_INTERACTIVE_SSH},
        {"-ISs", SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, 0, SUB3_INTERACTIVE_SSH},
        {"-IX", SUB_INTERACTIVE, 0, SUB3_INTERACTIVE_SSH | SUB3_XJOB_SSH},
        {"-K", 0, SUB2_BLOCK, 0},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(parse(r, {c.form}), 0) << c.form;
        // Compared as a whole and not bit by bit, so an extra bit set by one of the forms would
        // fail the test. A trailing p adds the terminal bit, and a trailing s adds the shell bit
        // to that.
        EXPECT_EQ(r.req.options, c.options) << c.form;
        EXPECT_EQ(r.req.options2 & ~0x1800, c.options2) << c.form; /* markers aside */
        EXPECT_EQ(r.req.options3, c.options3) << c.form;
    }
}

TEST_F(SubOpt, InteractiveAndSpoolRefusals) {
    // Removes the variable, so that -IX fails whatever the environment of the test run has.
    tqtest::EnvGuard display("DISPLAY", nullptr);
    struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"-IX"},
         "You cannot submit an interactive X-window job without setting the DISPLAY environment "
         "variable. \nDefine DISPLAY in your environment before submitting interactive X-window job"},
        {{"-i", "/in", "-is", "/in"}, "is|i options are exclusive"},
        {{"-is", "/in", "-i", "/in"}, "is|i options are exclusive"},
        {{"-J", "a[1-4]", "-K"}, "Job array doesn't support -K option"},
        {{"-XF", "-K"}, "ssh X11 forwarding job does not support -K option"},
        {{"-J", "a[1-4]", "-XF"}, "ssh X11 forwarding does not work with job arrays"},
    };
    for (auto &c : cases)
        EXPECT_EQ(refusal(c.words), c.message) << c.words[0];
    // With spooling switched off, even the first use of -is or -Zs is refused. The switch is a
    // global and is set back after the two checks.
    subDisableSpool = 1;
    EXPECT_EQ(refusal({"-is", "/in"}), "The SPOOL_DIR Feature is disabled");
    EXPECT_EQ(refusal({"-Zs"}), "The SPOOL_DIR Feature is disabled");
    subDisableSpool = 0;
}

/* ---- option file ---- */

TEST_F(SubOpt, AnOptionFileNameMustFitItsField) {
    /* -O with a value is offered only by the option file's own template. */
    auto read = [this](const std::string &name, char *buf) {
        // Sends one -O through a template that holds nothing else. The record is local to the
        // call, because the name goes to the global subOptFileName and not into the record.
        args.emplace_back(std::vector<std::string>{"-O", name});
        JsendArgs &a = args.back();
        optind = 1;
        Record r;
        return setOption_(a.argc(), a.argv.data(), "O:", &r.req, -1, -1, -1, -1, -1, -1, buf);
    };
    char buf[SUBOPT_ERRMSG_LEN] = "";
    // One character less than the field, to leave room for the NUL: 39 characters, as the message
    // below says.
    std::string fits(SUBOPT_OPTFILE_LEN - 1, 'f');
    ASSERT_EQ(read(fits, buf), 0);
    EXPECT_EQ(subOptFileName, fits);
    EXPECT_EQ(subOptFileFlag, 1);
    // The flag stays up after an accepted name. It is lowered here so that the last check can show
    // that a refused name does not raise it.
    subOptFileFlag = 0;
    std::string tooLong = fits + "x";
    EXPECT_EQ(read(tooLong, buf), -1);
    EXPECT_EQ(std::string(buf), tooLong + ": Option file name too long. Limited to 39 characters");
    EXPECT_EQ(subOptFileFlag, 0);
}

/* ---- modification ---- */

TEST_F(SubOpt, ResetFormsClearWhatTheJobHas) {
    struct {
        std::vector<std::string> words;
        int del, del2, del3, del4;
        unsigned word5, word6;
    } cases[] = {
        {{"-qn", "-Jn", "-rn", "-kn"}, 0x2 | 0x1 | 0x4000 | 0xc00, 0, 0, 0, 0, 0},
        {{"-Nn"}, 0x80, 0, 0, 0, 0, 0x2},
        {{"-Lpn", "-wtn", "-isn", "-Zsn"}, 0, 0x200000 | 0x2000 | 0x80 | 0x100, 0, 0, 0, 0},
        {{"-Wen", "-apsn", "-Jdn"}, 0, 0, 0x80 | 0x4 | 0x2000000, 0, 0, 0},
        {{"-zq_livemigvmn", "-gpun", "-tin"}, 0, 0, 0, 0x180000 | 0x10000000 | 0x8000, 0, 0},
        {{"-kuzn", "-alloc_flagsn"}, 0, 0, 0, 0, 0x20000000u | 0x80000000u, 0},
        {{"-notifyn", "-jobaffn", "-rcacctn"}, 0, 0, 0, 0, 0, 0x8 | 0x20 | 0x80},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.words[0]);
        Record r;
        ASSERT_EQ(modify(r, c.words), 0);
        EXPECT_EQ(r.req.delOptions, c.del);
        EXPECT_EQ(r.req.delOptions2, c.del2);
        EXPECT_EQ(r.req.delOptions3, c.del3);
        EXPECT_EQ(r.req.delOptions4, c.del4);
        EXPECT_EQ(getvalue4key(r.req.submitExt, SUBEXT_OPTIONS5), c.word5);
        EXPECT_EQ(getvalue4key(r.req.submitExt, SUBEXT_OPTIONS6), c.word6);
        // Apart from the mode bit no option counts as given, otherwise a reset would also look
        // like a new value.
        EXPECT_EQ(r.req.options & ~SUB_MODIFY, 0); /* nothing was set */
        EXPECT_EQ(r.req.options3 & 0x100, 0);      /* -rn is not "never rerunnable" here */
    }
}

// These resets have a special value in the field itself. -2 means reset, which differs from the -1
// of a limit that was not given. Repeating a reset, as with -Mn and -bn here, is no conflict.
TEST_F(SubOpt, ValuesAreResetThroughTheValue) {
    Record r;
    ASSERT_EQ(modify(r, {"-Mn", "-cn", "-Tn", "-bn", "-tn", "-nn", "-Mn", "-bn"}), 0);
    EXPECT_EQ(r.req.rLimits[5], -2);
    EXPECT_EQ(r.req.rLimits[0], -2);
    EXPECT_EQ(r.req.rLimits[11], -2);
    EXPECT_STREQ(r.ext(SUBMIT_EXT_HARD_MEMLIMIT), "N");
    EXPECT_EQ(r.req.beginTime, -2);
    EXPECT_EQ(r.req.termTime, -2);
    // The task count uses the largest int as its mark for a reset, in both fields.
    EXPECT_EQ(r.req.numProcessors, 0x7fffffff);
    EXPECT_EQ(r.req.maxNumProcessors, 0x7fffffff);
    EXPECT_EQ(r.req.delOptions2, 0x400);
    EXPECT_EQ(r.req.options2 & 0x800, 0x800); /* -Mn changes a running job as -M does */
}

TEST_F(SubOpt, AnOptionAndItsResetFormConflictInEitherOrder) {
    const std::string common = "You cannot modify and reset at the same time";
    /* The common message goes to the standard error stream even when the
     * caller gave a buffer. */
    std::vector<std::vector<std::string>> onStderr = {
        {"-J", "a", "-Jn"},
        {"-Jn", "-J", "a"},
        {"-M", "5", "-Mn"},
        {"-Mn", "-M", "5"},
        {"-c", "5", "-cn"},
        {"-kuz", "y", "-kuzn"},
        {"-kuzn", "-kuz", "y"},
        {"-on", "-oo", "/o"},
        {"-e", "/e", "-en"},
        {"-rcacctn", "-rcacct", "a"},
        {"-notify", "exit", "-notifyn"},
        {"-r", "-rn"},
        {"-Wen", "-Wep", "5"},
        {"-Xn", "-X", "x"},
    };
    // The option and its reset exclude each other whichever is read first, so several pairs stand
    // here in both orders. A variant counts as the option too: -oo conflicts with -on and -Wep
    // with -Wen.
    for (auto &w : onStderr) {
        auto [buf, err] = modifyRefusal(w);
        EXPECT_EQ(buf, "") << w[0] << " " << w[1];
        EXPECT_EQ(err, common) << w[0] << " " << w[1];
    }
    /* The times, the task counts and the named pairs use the buffer. */
    struct {
        std::vector<std::string> words;
        std::string message;
    } inBuffer[] = {
        {{"-b", "10:00", "-bn"}, common},
        {{"-bn", "-b", "10:00"}, common},
        {{"-n", "2", "-nn"}, common},
        {{"-nn", "-n", "2"}, common},
        {{"-ti", "-tin"}, "Cannot specify -ti and -tin at the same time"},
        {{"-tin", "-ti"}, "Cannot specify -ti and -tin at the same time"},
        {{"-ti", "-wn"}, "Cannot specify -wn and -ti at the same time"},
        {{"-wn", "-ti"}, "Cannot specify -wn and -ti at the same time"},
        {{"-Ne", "-Nn"}, "Cannot specify -Nn and -Ne at the same time"},
        {{"-Nn", "-Ne"}, "Cannot specify -Nn and -Ne at the same time"},
    };
    // The mirror image of the loop above: the text must be in the buffer and nothing may reach
    // standard error.
    for (auto &c : inBuffer) {
        auto [buf, err] = modifyRefusal(c.words);
        EXPECT_EQ(buf, c.message) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(err, "") << c.words[0] << " " << c.words[1];
    }
}

// In this vocabulary -Zs takes the new command as its value, while in a submission it stands
// alone. A second -Zs replaces the first command, but mixing the forms is refused in any order
// tested below.
TEST_F(SubOpt, NewCommandOfAModification) {
    struct {
        std::vector<std::string> words;
        const char *command;
        int bits;
    } cases[] = {
        {{"-Z", "new.sh"}, "new.sh", SUB2_MODIFY_CMD},
        {{"-Zs", "new.sh"}, "new.sh", SUB2_MODIFY_CMD | SUB2_JOB_CMD_SPOOL},
        {{"-Zs", "a.sh", "-Zs", "b.sh"}, "b.sh", SUB2_MODIFY_CMD | SUB2_JOB_CMD_SPOOL},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(modify(r, c.words), 0) << c.words[0];
        EXPECT_STREQ(r.req.newCommand, c.command);
        EXPECT_EQ(r.req.options2 & (SUB2_MODIFY_CMD | SUB2_JOB_CMD_SPOOL), c.bits) << c.words[0];
    }
    for (std::vector<std::string> w :
         {std::vector<std::string>{"-Z", "a", "-Zs", "b"}, {"-Zs", "a", "-Z", "b"}, {"-Zsn", "-Z", "b"}}) {
        auto [buf, err] = modifyRefusal(w);
        EXPECT_EQ(buf, "Zsn|Zs|Z options are exclusive") << w[0] << " " << w[2];
    }
}

// -We and -We+ store seconds. -Wep packs a percentage into one int: the whole part is shifted left
// by 24 bits and the hundredths are added, so 5.5 gives 5 << 24 plus 50 and 5.05 gives 5 << 24
// plus 5.
TEST_F(SubOpt, EstimatedRunTimeForms) {
    struct {
        std::vector<std::string> words;
        int estimate;
        int bits;
    } cases[] = {
        {{"-We", "1:30"}, 5400, 0},
        {{"-We+", "30"}, 1800, SUB3_RUNTIME_ESTIMATION_ACC},
        {{"-Wep", "5"}, 5 << 24, SUB3_RUNTIME_ESTIMATION_PERC},
        {{"-Wep", "5.5"}, (5 << 24) + 50, SUB3_RUNTIME_ESTIMATION_PERC},
        {{"-Wep", "5.05"}, (5 << 24) + 5, SUB3_RUNTIME_ESTIMATION_PERC},
        {{"-Wep", "0.01"}, 1, SUB3_RUNTIME_ESTIMATION_PERC},
        {{"-Wep", "100"}, 100 << 24, SUB3_RUNTIME_ESTIMATION_PERC},
    };
    for (auto &c : cases) {
        Record r;
        ASSERT_EQ(modify(r, c.words), 0) << c.words[1];
        EXPECT_EQ(r.req.runtimeEstimation, c.estimate) << c.words[1];
        // All three bits are masked together, so that the check also fails if a form sets the bit
        // of another one.
        EXPECT_EQ(r.req.options3 &
                      (SUB3_RUNTIME_ESTIMATION | SUB3_RUNTIME_ESTIMATION_ACC | SUB3_RUNTIME_ESTIMATION_PERC),
                  SUB3_RUNTIME_ESTIMATION | c.bits)
            << c.words[1];
    }
    Record host;
    // The plain form also works for a new job and may name a host, which the two other forms
    // refuse.
    ASSERT_EQ(parse(host, {"-We", "10/hostA"}), 0);
    EXPECT_EQ(host.req.runtimeEstimation, 600);
    EXPECT_STREQ(host.req.hostSpec, "hostA");

    const char range[] =
        ": Completion percentage must be a value greater than 0 and less than or equal to 100";
    struct {
        std::vector<std::string> words;
        std::string message;
    } refused[] = {
        {{"-Wep", "0"}, std::string("0") + range},
        {{"-Wep", "100.01"}, std::string("100.01") + range},
        {{"-Wep", "5.123"}, "5.123: More than 2 digits after the decimal point"},
        {{"-Wep", "5%"}, "5%: Do not include the '%' symbol when running jamend -Wep"},
        {{"-Wep", "5."}, "5.: Bad percentage specification"},
        {{"-Wep", "-5"}, "-5: Bad percentage specification"},
        {{"-Wep", "5/hostA"},
         "5/hostA: Host specification is not allowed for -We+ or -Wep. Execution host specification will be "
         "used"},
        {{"-We+", "5/hostA"},
         "5/hostA: Host specification is not allowed for -We+ or -Wep. Execution host specification will be "
         "used"},
        {{"-We", "5", "-Wep", "5"},
         "You must use only one of -We, -We+, or -Wep to modify estimated run time"},
        {{"-We", "x"}, "x: Bad RUNTIME specification"},
    };
    // 100 is the highest percentage taken and 100.01 is refused. A point needs one or two digits
    // behind it. A second form of the estimate is refused even if its value is the same.
    for (auto &c : refused) {
        auto [buf, err] = modifyRefusal(c.words);
        EXPECT_EQ(buf, c.message) << c.words[0] << " " << c.words[1];
    }
}

TEST_F(SubOpt, ModificationOnlyOptions) {
    Record r;
    // -O stands without a value here and asks for a change that counts once; in an option file
    // template the same letter takes a file name.
    ASSERT_EQ(modify(r, {"-aps", "system=10", "-O", "-qnormal", "-Mn"}), 0);
    EXPECT_STREQ(r.req.apsString, "system=10");
    EXPECT_EQ(r.req.options3 & SUB3_ABSOLUTE_PRIORITY, SUB3_ABSOLUTE_PRIORITY);
    EXPECT_EQ(r.req.options & SUB_MODIFY_ONCE, SUB_MODIFY_ONCE);
    /* a reset flag does not take over an attached value of its option */
    EXPECT_STREQ(r.req.queue, "normal");
    /* what only a new job can ask for is not in the vocabulary */
    for (const char *opt : {"-I", "-Is", "-K", "-H"}) {
        // An unknown name ends in the usage exception, which is how the test sees that the option
        // is missing from the vocabulary.
        usageCalls = 0;
        Record m;
        tqtest::FdCapture cap(2);
        EXPECT_EQ(modify(m, {opt, "x"}), -1) << opt;
        cap.stop();
        EXPECT_EQ(usageCalls, 1) << opt;
    }
}

TEST_F(SubOpt, EveryNameOfEachVocabularyReachesAHandlerOfItsForm) {
    /* A name the dispatcher does not know would end in the usage text or
     * hand a flag's missing value to a handler that reads one. */
    tqtest::EnvGuard display("DISPLAY", ":0");
    struct {
        const char *tmpl;
        int mode;
    } vocabularies[] = {{SUBMIT_TEMPLATE, 0}, {MODIFY_TEMPLATE, SUB_MODIFY}, {RESTART_TEMPLATE, SUB_RESTART}};
    for (auto &v : vocabularies) {
        std::vector<std::string> seen;
        for (const char *p = v.tmpl; *p;) {
            // An entry of the template ends in a colon if the option takes a value and in a bar if
            // it does not.
            size_t n = strcspn(p, "|:");
            std::string name(p, n);
            bool takesValue = p[n] == ':';
            // Steps over the name and its separator. The last entry must have a separator too, or
            // this would go beyond the end of the string.
            p += n + 1;
            /* A second entry of a name never decides. */
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            /* These end the process or ask for the usage text; -pack after
             * the -a of an earlier case is a usage error of its own. */
            if (name == "V" || name == "help" || name == "h" || name == "pack") continue;
            SCOPED_TRACE(name);
            std::vector<std::string> words = {"-" + name};
            // The value 1 is not valid for all options. That does not matter, since the test looks
            // only at how the option is read and not at the return value.
            if (takesValue) words.push_back("1");
            args.emplace_back(std::move(words));
            JsendArgs &a = args.back();
            Record r;
            // The mode has to match the template, because the parser handles some names
            // differently in a modification or a restart.
            r.req.options = v.mode;
            optind = 1;
            usageCalls = 0;
            char buf[SUBOPT_ERRMSG_LEN] = "";
            tqtest::FdCapture cap(2);
            setOption_(a.argc(), a.argv.data(), v.tmpl, &r.req, -1, -1, -1, -1, -1, -1, buf);
            cap.stop();
            EXPECT_EQ(usageCalls, 0) << buf;
            // The reader must have used up all words. A flag treated as an option with a value, or
            // the other way round, would leave optind at another place.
            EXPECT_EQ(optind, a.argc());
        }
    }
}

// In a restart -f is a flag, so the -q behind it is read as the next option and not as a file
// name. The transfer list must stay empty.
TEST_F(SubOpt, RestartTakesTransferAsForce) {
    Record r;
    ASSERT_EQ(modify(r, {"-f", "-q", "night"}, nullptr, true), 0);
    EXPECT_EQ(r.req.options & SUB_RESTART_FORCE, SUB_RESTART_FORCE);
    EXPECT_EQ(r.req.nxf, 0);
    EXPECT_STREQ(r.req.queue, "night");
}

} // namespace
