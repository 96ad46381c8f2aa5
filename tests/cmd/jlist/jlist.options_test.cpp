/* The listing command's options reader: what each option sets, the fixed
 * order of the multi-letter options, and every refusal with its message and
 * whether the usage follows. */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/vuk/vukout.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.help.h"
#include "cmd/jlist/jlist.seam.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/testutil.h"

using testing::Eq;
using testing::ExitedWithCode;
using testing::HasSubstr;

namespace {

// Holds one variable for each result pointer that do_options takes, plus the argument words
// themselves, so a result that points into a word stays valid as long as the Sel does. The
// destructor frees as many cluster names as the global numJids says at that moment, so a Sel has
// to go out of scope before another run in the same process changes that count.
struct Sel {
    unsigned int options = 0, options2 = 0;
    char *user = nullptr, *queue = nullptr, *host = nullptr, *jobName = nullptr;
    float cpuFactor = 0;
    // Starts at -1, which is none of the kinds expected in the tables below, so a reader that left
    // it unset would fail the comparison.
    int kind = -1;
    char *project = nullptr, *jobGroup = nullptr, *sla = nullptr, *licenseProject = nullptr, *app = nullptr,
         *jobDescription = nullptr, *rsvId = nullptr;
    char **idClusterNames = nullptr;
    int portalMode = 0, jsonMode = 0, ignoreBad = 0, hms = 0, affinity = 0;
    char *format = nullptr;
    int noheader = 0, hostFile = 0, data = 0, estimate = 0, pei = 0;
    char *rusage = nullptr;
    int prio = 0, gpu = 0, conflict = 0;
    std::vector<std::string> words;
    // Points into the strings of words, so it is valid only while words is left unchanged.
    std::vector<char *> argv;
    /* the cluster names are the caller's */
    ~Sel() {
        // The null test comes first because a run without job ids may leave no array to index.
        for (int i = 0; idClusterNames && i < numJids; i++)
            free(idClusterNames[i]);
        free(idClusterNames);
    }
};

/* Runs the reader over "jlist" followed by args; the words live in sel. */
void run(Sel &s, const std::vector<std::string> &args) {
    // assign drops the words of an earlier run, so the same Sel could be filled again; "jlist"
    // takes the place of the program name in argv[0].
    s.words.assign(1, "jlist");
    s.words.insert(s.words.end(), args.begin(), args.end());
    s.argv.clear();
    // The pointers are taken only after words is complete, since a growing vector may move its
    // strings. The loop goes by reference because a copy's data() would dangle after each pass.
    for (auto &w : s.words)
        s.argv.push_back(w.data());
    // Ends the array as main's argv ends, with a null that is not counted: for {"-p"} the count
    // passed is 2 and argv has 3 entries.
    s.argv.push_back(nullptr);
    // Many of these parameters share the types int * and char **, so the compiler cannot catch two
    // that are swapped. Keep the order in step with the declaration.
    do_options((int)s.words.size(), s.argv.data(), &s.options, &s.user, &s.queue, &s.host, &s.jobName,
               &s.cpuFactor, &s.kind, &s.project, &s.jobGroup, &s.sla, &s.licenseProject, &s.app,
               &s.jobDescription, &s.rsvId, &s.idClusterNames, &s.portalMode, &s.jsonMode, &s.ignoreBad,
               &s.hms, &s.affinity, &s.format, &s.noheader, &s.hostFile, &s.options2, &s.data, &s.estimate,
               &s.pei, &s.rusage, &s.prio, &s.gpu, &s.conflict);
}

// Body for the exit tests. If do_options returns, the options were accepted and the process ends
// with 0, while a refusal ends it with 255 inside the reader before this exit is reached. exit
// does not unwind the stack, so the destructor of s does not run here.
void runOnly(const std::vector<std::string> &args) {
    Sel s;
    run(s, args);
    exit(0);
}

/* Canned answers of the cluster. */
int trackAnswer = 1;
// The tests use three answers: 0 means the factor was supplied, -1 that the host is not known, and
// 2 that it exists in more than one cluster.
int brokerAnswer = -1;
float brokerFactor = 0;
// Has static storage because fakeCpuFactor hands out its address.
float knownFactor = 3.5f;
char clusterName[] = "alpha";

int fakeTrack(int) {
    return trackAnswer;
}
// Gives null for every name but "fastmodel", which makes the reader look elsewhere for the factor
// of -N.
float *fakeCpuFactor(const char *name, int) {
    return strcmp(name, "fastmodel") == 0 ? &knownFactor : nullptr;
}
// Writes the factor whatever the answer is, so the return value alone tells whether it counts.
int fakeBroker(const char *, float *f) {
    *f = brokerFactor;
    return brokerAnswer;
}
char *fakeClusterName(void) {
    return clusterName;
}
// Knows "beta" besides the local "alpha", so that a job id with @beta and a -m value naming a
// cluster can both be tried.
int fakeIsCluster(const char *name) {
    return strcmp(name, "alpha") == 0 || strcmp(name, "beta") == 0;
}

// Puts the fakes into jlistOps before each test, so option reading needs no running daemon. The
// canned answers and the reader's own globals are not reset here; a test that needs a particular
// answer sets it before it calls run.
class JlistOptions : public testing::Test {
  protected:
    void SetUp() override {
        jlistOps.parameterTrackEligible = fakeTrack;
        jlistOps.getCpuFactor = fakeCpuFactor;
        jlistOps.tq_gethostfactor4GridBroker = fakeBroker;
        jlistOps.tq_getclustername = fakeClusterName;
        jlistOps.tq_isclustername = fakeIsCluster;
    }
};

// Builds the usage from row 0 of the help table, so the exact comparisons below follow a change of
// the help text without being edited.
std::string usageText() {
    return std::string("\njlist\n") + jlist_help[0].text;
}

} // namespace

TEST_F(JlistOptions, NoOptionAsksForUnfinishedJobsWithTheInitialBits) {
    Sel s;
    run(s, {});
    // The whole word is compared. 0x10 is the bit that a state option replaces: with -p the table
    // below expects 0x600004, and with -d 0x600002.
    EXPECT_EQ(s.options, 0x600010u);
    EXPECT_EQ(s.options2, 0u);
    EXPECT_EQ(s.kind, JL_KIND_DEFAULT);
    // The value -1 stands for no -N given; a factor of 0 is refused when it is asked for.
    EXPECT_FLOAT_EQ(s.cpuFactor, -1.0f);
    EXPECT_EQ(s.user, nullptr);
    EXPECT_EQ(numJids, 0);
    EXPECT_EQ(s.conflict, 0);
}

// Compares both option words in full, so a stray bit fails as surely as one that is not set. For
// example -r -s starts from 0x600010, loses 0x10 and gains 0x40 and 0x8, which gives 0x600048. -l
// adds 0x800000 but takes away 0x200000, which gives 0xc00010.
TEST_F(JlistOptions, OptionsSetTheirBitsAndItems) {
    struct Case {
        std::vector<std::string> args;
        unsigned int options, options2;
        int kind;
    } cases[] = {
        {{"-p"}, 0x600004, 0, 0},
        {{"-r", "-s"}, 0x600048, 0, 0},
        {{"-a"}, 0x600001, 0, 0},
        {{"-d"}, 0x600002, 0, 0},
        {{"-x"}, 0x610010, 0, 0},
        {{"-X"}, 0x400010, 0, 0},
        {{"-l"}, 0xc00010, 0, 1},
        {{"-UF"}, 0xc00010, 0, 1},
        {{"-w"}, 0x600010, 0, 2},
        {{"-W"}, 0x600010, 0, 2},
        {{"-A"}, 0x601810, 0, 0},
        {{"-R"}, 0x600810, 0, 0},
        {{"-S", "ignored"}, 0x608010, 0, 0},
        {{"-k8s"}, 0x600210, 0x10000, 0},
        {{"-psum"}, 0x600004, 0x40, 5},
        {{"-sum"}, 0x600010, 0, 3},
        {{"-prio"}, 0x600010, 0x800, 0},
        {{"-prio", "-aps"}, 0x1600010, 0, 0}, /* -aps drops the -prio bit */
        {{"-fwd"}, 0x640010, 0, 0},
        {{"-WL"}, 0x4600000, 0, 0},
        {{"-ss"}, 0x20600010, 0, 0},
        {{"-mr"}, 0x600010, 0x1, 0},
        {{"-json", "-o", "id"}, 0x600010, 0x100, 0},
        {{"-hms", "-o", "id"}, 0x600010, 0x400, 0},
        {{"-ignorebadjobid"}, 0x600010, 0x200, 0},
        {{"-plan"}, 0x600000, 0x1000, 0},
        {{"-env"}, 0x600000, 0x20000, 0},
        {{"-script"}, 0x600000, 0x40000, 0},
        {{"-rusage", "mem"}, 0x600010, 0x80, 0},
        {{"-rusagemem"}, 0x600010, 0x80, 0},
        {{"-G", "grp"}, 0x2600010, 0, 0},
        {{"-pe"}, 0x600004, 0x2, 0},
        {{"-pi"}, 0x600004, 0x4, 0},
        {{"-pei"}, 0x600004, 0x8, 0},
        {{"-pei", "-A"}, 0x601804, 0, 0}, /* -A drops the -pei bit */
        {{"-N", "fastmodel"}, 0x400002, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Each row runs in a child process, so globals the reader sets for one row cannot reach
        // the next. The result comes back as the exit code, and the values printed to stderr show
        // up in the failure report.
        EXPECT_EXIT(
            {
                Sel s;
                run(s, c.args);
                bool ok = s.options == c.options && s.options2 == c.options2 && s.kind == c.kind;
                if (!ok) fprintf(stderr, "options %#x options2 %#x kind %d\n", s.options, s.options2, s.kind);
                exit(ok ? 0 : 1);
            },
            ExitedWithCode(0), "");
    }
}

// Puts single letters beside longer options that begin alike, such as -J with -Jd, to show that
// each text still reaches its own item. The options are chosen so that no pair is refused: -o, for
// instance, would not go with -l or -sum.
TEST_F(JlistOptions, TextsGoToTheirItems) {
    Sel s;
    run(s, {"-q",  "normal", "-m",   "hostA hostB", "-J",   "myjob", "-P",  "proj",   "-g",
            "/g1", "-g",     "/g2",  "-U",          "rsv1", "-u",    "bob", "-sla",   "gold",
            "-Lp", "lic",    "-app", "fluent",      "-Jd",  "desc",  "-o",  "id user"});
    EXPECT_STREQ(s.queue, "normal");
    EXPECT_STREQ(s.host, "hostA hostB");
    EXPECT_STREQ(s.jobName, "myjob");
    EXPECT_STREQ(s.project, "proj");
    EXPECT_STREQ(s.jobGroup, "/g2"); /* a later -g replaces it */
    EXPECT_STREQ(s.rsvId, "rsv1");
    EXPECT_STREQ(s.user, "bob");
    EXPECT_STREQ(s.sla, "gold");
    EXPECT_STREQ(s.licenseProject, "lic");
    EXPECT_STREQ(s.app, "fluent");
    EXPECT_STREQ(s.jobDescription, "desc");
    EXPECT_STREQ(s.format, "id user");
    EXPECT_EQ(s.estimate, 1);
    EXPECT_EQ(uflag, 1);
}

// -p1 comes last here and still does not lower the level from 3, so the order on the line does not
// decide.
TEST_F(JlistOptions, PendingReasonLevelTheHighestGivenWins) {
    Sel s;
    run(s, {"-p3", "-p1"});
    EXPECT_EQ(reasonLevel, 3);
    EXPECT_EQ(s.options & 0x4u, 0x4u);
    EXPECT_EQ(s.options2 & 0x10u, 0u); /* tracking is not on */
}

// Plain -p leaves options2 at 0 in the table above although fakeTrack answers 1. It is -pe that
// asks and turns tracking on, after which -p adds 0x10 to the 0x2 of -pe.
TEST_F(JlistOptions, PendingAsksForEligibilityOnlyWhenTracked) {
    Sel s;
    run(s, {"-pe", "-p"});
    EXPECT_EQ(trackEligiblePendInfo, 1);
    EXPECT_EQ(s.options2, 0x2u | 0x10u);
}

TEST_F(JlistOptions, JobIdsSelectAllUsersAndStates) {
    Sel s;
    run(s, {"-l", "123", "124[2-3]@beta"});
    // ASSERT rather than EXPECT, because the lines below index the arrays and must not run with
    // fewer than three ids.
    ASSERT_EQ(numJids, 3);
    EXPECT_EQ(usrJids[0], 123);
    // The array index sits in the upper 32 bits and the job number in the lower: element 2 of job
    // 124 is 2 * 4294967296 + 124 = 8589934716. A job without an index, like 123, keeps its plain
    // number.
    EXPECT_EQ(usrJids[1], (int64_t)2 << 32 | 124);
    EXPECT_EQ(usrJids[2], (int64_t)3 << 32 | 124);
    // An id without @ takes the local cluster name, which fakeClusterName gives as "alpha".
    EXPECT_STREQ(s.idClusterNames[0], "alpha");
    EXPECT_STREQ(s.idClusterNames[1], "beta");
    // No -u was given; naming job ids is enough to set the user to "all" and to turn on 0x1, the
    // bit that -a sets.
    EXPECT_STREQ(s.user, "all");
    EXPECT_EQ(s.options & 0x1u, 0x1u);
}

// In each row just one source can supply the factor: for hostX the model lookup gives null and the
// broker answers 0 with 7.0, while for 2.5 both lookups fail and the text is read as a number.
TEST_F(JlistOptions, CpuFactorOfMinusN) {
    struct Case {
        const char *value;
        int broker;
        float brokerValue;
        float expected;
    } cases[] = {
        {"fastmodel", -1, 0, 3.5f}, /* a known model */
        {"hostX", 0, 7.0f, 7.0f},   /* the grid broker knows it */
        {"2.5", -1, 0, 2.5f},       /* a plain number */
    };
    for (auto &c : cases) {
        brokerAnswer = c.broker;
        brokerFactor = c.brokerValue;
        // Declared inside the loop, so each pass starts with fresh values and frees its own
        // results before the next run.
        Sel s;
        run(s, {"-N", c.value});
        EXPECT_FLOAT_EQ(s.cpuFactor, c.expected) << c.value;
    }
}

TEST_F(JlistOptions, MultiCharacterOptionsAreTakenOutBeforeTheLetters) {
    /* -Lp would otherwise be the letters L and p; -sum read first makes
     * a later -l conflict whatever the order on the line. */
    Sel s;
    // The -p in front shows that a single letter before it does not stop -Lp from being taken as
    // one option with its own argument.
    run(s, {"-p", "-Lp", "lic"});
    EXPECT_STREQ(s.licenseProject, "lic");
    std::string msg = "jlist: option -sum does not work with -l option\n" + usageText();
    EXPECT_EXIT(runOnly({"-l", "-sum"}), ExitedWithCode(255), Eq(msg));
    EXPECT_EXIT(runOnly({"-sum", "-l"}), ExitedWithCode(255), Eq(msg));
}

// Every refusal is compared with the complete stderr text, so an additional line or an unexpected
// usage also fails. Rows with an empty message mean two different things: with usage true just the
// usage is printed, with usage false the options are accepted.
TEST_F(JlistOptions, RefusalsPrintTheirMessageThenUsageOrExit) {
    // These two lengths mark the limit for the -rusage text: 199 characters pass and 200 are
    // refused.
    std::string r199(199, 'r'), r200(200, 'r');
    struct Case {
        std::vector<std::string> args;
        const char *message;
        bool usage;
    } cases[] = {
        {{"-sum", "-psum"}, "jlist: option -sum does not work with -psum option\n", true},
        {{"-sum", "-prio"}, "jlist: option -sum does not work with -prio option\n", true},
        {{"-sum", "-aps"}, "jlist: option -sum does not work with -aps option\n", true},
        {{"-sum", "-WF"}, "jlist: option -sum does not work with -WF option\n", true},
        {{"-sum", "-ss"}, "jlist: option -sum does not work with -ss option\n", true},
        {{"-sum", "-mr"}, "jlist: option -sum does not work with -mr option\n", true},
        {{"-sum", "-UF"}, "jlist: option -sum does not work with -UF option\n", true},
        {{"-sum", "-hostfile"}, "jlist: option -sum does not work with -hostfile option\n", true},
        {{"-sum", "-gpu"}, "jlist: option -sum does not work with -gpu option\n", true},
        {{"-sum", "-A"}, "jlist: option -sum does not work with -A option\n", true},
        {{"-sum", "-N", "2"}, "jlist: option -sum does not work with -N option\n", true},
        {{"-sum", "-W"}, "jlist: option -sum does not work with -W option\n", true},
        {{"-sum", "-X"}, "jlist: option -sum does not work with -X option\n", true},
        {{"-sum", "-a"}, "jlist: option -sum does not work with -a option\n", true},
        {{"-sum", "-w"}, "jlist: option -sum does not work with -w option\n", true},
        {{"-fwd", "-sla", "gold"},
         "jlist: You cannot use the -fwd option together with the -sla option.\n",
         true},
        {{"-fwd", "-ss"}, "jlist: You cannot use the -fwd option together with the -ss option.\n", true},
        {{"-fwd", "-mr"}, "jlist: You cannot use the -fwd option together with the -mr option.\n", true},
        {{"-fwd", "-N", "2"}, "jlist: You cannot use the -fwd option together with the -N option.\n", true},
        {{"-fwd", "-d"}, "jlist: You cannot use the -fwd option together with the -d option.\n", true},
        {{"-fwd", "-x"}, "jlist: You cannot use the -fwd option together with the -x option.\n", true},
        {{"-fwd", "-A"}, "jlist: You cannot use the -fwd option together with the -A option.\n", false},
        {{"-data", "-A"}, "jlist: The -A option cannot be used with -data.\n", false},
        {{"-qof", "-A"}, "jlist: The -A option cannot be used with -qof.\n", false},
        {{"-rusage", "mem", "-A"}, "jlist: option -A does not work with -rusage option.\n", true},
        {{"-cname"}, "The -cname option is only supported on TAV/QZ submission clusters.\n", false},
        {{"-G", "all"}, "jlist: keyword \"all\" is not supported by -G option\n", true},
        {{"-noheader", "-UF"},
         "jlist: You cannot use the -noheader option together with the -UF option.\n",
         true},
        {{"-noheader", "-l"},
         "jlist: You cannot use the -noheader option together with the -l option.\n",
         true},
        {{"-json", "-noheader"},
         "jlist: You cannot use the -noheader option together with the -json option. \n",
         true},
        {{"-N", "0"}, "<0> is neither a host model, nor a host name, nor a CPU factor\n", false},
        {{"-N", "nosuch"}, "<nosuch> is neither a host model, nor a host name, nor a CPU factor\n", false},
        {{"-rusage", r200},
         "The resource list for rusage exceeds the maximum length (200 characters) supported in the "
         "filter.\n",
         false},
        {{"-rusage", "a", "-rusage", "b"},
         "jlist: multiple -rusage options cannot be used together.\n",
         true},
        {{"-rusage", "a", "-q", "n", "-rusage", "b"},
         "jlist: multiple -rusage options cannot be used together.\n",
         true},
        {{"-o", "id", "-l"}, "jlist: You cannot use the -o option together with the -l option.\n", true},
        {{"-o", "id", "-sum"}, "jlist: You cannot use the -o option together with the -sum option.\n", true},
        {{"-psum", "-UF"}, "jlist: You cannot use the -psum option together with the -UF option.\n", true},
        {{"-psum", "-r"}, "jlist: You cannot use the -psum option together with the -r option.\n", true},
        {{"-env", "-l", "12"}, "jlist: You cannot use the -env option together with the -l option.\n", true},
        {{"-env", "-script", "12"},
         "jlist: You cannot use the -env option together with the -script option.\n",
         true},
        {{"-script", "-q", "n", "12"},
         "jlist: You cannot use the -script option together with the -q option.\n",
         true},
        {{"-aff"}, "jlist: You cannot use the -aff option without the -l or -UF option.\n", true},
        {{"-hostfile"}, "jlist: Cannot use the -hostfile option without the -l or -UF option.\n", true},
        {{"-gpu", "-w"}, "jlist: You cannot use the -gpu option without the -l or -UF option.\n", true},
        {{"-qof", "-l"}, "jlist: Option -qof must be specified with -l jobid. \n", false},
        {{"-qof", "-UF", "12"}, "jlist: Option -qof must be specified with -l jobid. \n", false},
        {{"-plan", "-r"}, "jlist: option -r does not work with option -plan.\n", true},
        {{"-plan", "-A"}, "jlist: option -A does not work with option -plan.\n", true},
        {{"-plan", "-pi"}, "jlist: option -pi does not work with option -plan.\n", true},
        {{"-sla"}, "jlist: option requires an argument -- sla\n", true},
        /* usage alone */
        {{"-L"}, "", true},
        {{"-u", "a", "-u", "b"}, "", true},
        {{"-u", ""}, "", true},
        {{"-sla", ""}, "", true},
        {{"-W", "-l"}, "", true},
        {{"-l", "-w"}, "", true},
        {{"-WL", "-R"}, "", false}, /* -R is read after -WL: accepted */
        {{"-A", "-WL"}, "", true},  /* -WL is read first; -A then refuses it */
        {{"-ss", "-prio"}, "", true},
        {{"-ss", "-mr"}, "", true},
        {{"-prio", "-UF"}, "", true},
        {{"-N", "2", "-noheader"}, "", true},
        {{"-rusage", r199}, "", false},
    };
    for (auto &c : cases) {
        // Names the row in a failure report; each word is cut to 12 characters so that the long
        // -rusage texts do not fill it.
        std::string where;
        for (auto &a : c.args)
            where += a.substr(0, 12) + " ";
        SCOPED_TRACE(where);
        std::string expected = std::string(c.message) + (c.usage ? usageText() : "");
        // {"-rusage", r199} has no message and no usage, so it must end with 0. {"-L"} has no
        // message either but usage is true, so it must end with 255 and print exactly the usage.
        bool accepted = !*c.message && !c.usage;
        if (accepted) {
            EXPECT_EXIT(runOnly(c.args), ExitedWithCode(0), "");
        } else {
            EXPECT_EXIT(runOnly(c.args), ExitedWithCode(255), Eq(expected));
        }
    }
}

// A word that is left after the options is read as a job id. This refusal has neither the "jlist:
// " prefix nor the usage after it.
TEST_F(JlistOptions, OperandsThatAreNoJobIdEndTheCommand) {
    EXPECT_EXIT(runOnly({"-p", "x"}), ExitedWithCode(255), Eq("x: Illegal job ID.\n"));
}

TEST_F(JlistOptions, EligiblePendingNeedsTracking) {
    // Set before the child process starts, which therefore sees the same answer. Both 0 and -1
    // have to end in a refusal, so a failed request is not taken for a yes.
    trackAnswer = 0;
    for (const char *opt : {"-pe", "-pi", "-pei"})
        EXPECT_EXIT(
            runOnly({opt}), ExitedWithCode(255),
            Eq("jlist: You must define TRACK_ELIGIBLE_PENDINFO=Y in tvq.params to use this option.\n"));
    trackAnswer = -1; /* the master cannot be asked */
    EXPECT_EXIT(runOnly({"-pe"}), ExitedWithCode(255), HasSubstr("TRACK_ELIGIBLE_PENDINFO"));
}

/* The command's own eligibility answer comes from the batch parameters of
 * the master (the stand-in daemon here). */
TEST(JlistEligibility, AskedOfTheBatchParameters) {
    tqtest::registerParameterInfoHandlers();
    tqtest::StandinJhubd hub("normal");
    hub.start();
    tqtest::HubClient client(hub);
    tqtest::HubParams p;
    p.trackEligible = true;
    tqtest::setHubParams(p);
    EXPECT_EQ(jlistOps.parameterTrackEligible(1), 1);
    // The argument of the call travels with the request: 1 marks it as non-interactive, 0 does
    // not.
    EXPECT_TRUE(tqtest::lastInfoReq().nonInteractive);
    p.trackEligible = false;
    tqtest::setHubParams(p);
    // The changed parameter shows at once, so the second call asks again and does not reuse the
    // first answer.
    EXPECT_EQ(jlistOps.parameterTrackEligible(0), 0);
    EXPECT_FALSE(tqtest::lastInfoReq().nonInteractive);
    hub.stop();
    // With the daemon stopped the result is -1, distinct from the 0 for "not tracked"; it is the
    // value the refusal test for -pe feeds in.
    EXPECT_EQ(jlistOps.parameterTrackEligible(0), -1) << "no master to ask";
}

TEST_F(JlistOptions, ClusterNameOptionOnBrokerCluster) {
    // Without this the reader refuses -cname altogether, as the row in the refusal table expects.
    isServGridBroker = 1;
    Sel s;
    run(s, {"-cname", "-m", "hostA"});
    EXPECT_EQ(bShowClusterName, 1);
    // "beta" is refused where "hostA" passed because fakeIsCluster recognises it as a cluster
    // name.
    EXPECT_EXIT(runOnly({"-cname", "-m", "beta"}), ExitedWithCode(255),
                Eq("The -cname option cannot be used with cluster_name in the jlist command.\n"));
    EXPECT_EXIT(runOnly({"-sum", "-cname"}), ExitedWithCode(255),
                Eq("jlist: option -sum does not work with -cname option\n" + usageText()));
}

TEST_F(JlistOptions, HostInSeveralClustersIsRefused) {
    // fakeCpuFactor does not know hostY, so the broker's answer decides. With 2 the command ends,
    // whereas -1 would let the value be tried as a number.
    brokerAnswer = 2;
    EXPECT_EXIT(runOnly({"-N", "hostY"}), ExitedWithCode(255),
                Eq("host <hostY> exists in more than one cluster\n"));
}

TEST_F(JlistOptions, PortalModeWithLongAndId) {
    Sel s;
    // All three parts are needed: the refusal table shows -qof turned down with -l but no job id,
    // and with -UF in place of -l.
    run(s, {"-qof", "-l", "77"});
    EXPECT_EQ(s.portalMode, JL_PORTAL_MODE);
    EXPECT_EQ(s.data, 1);
    EXPECT_EQ(s.conflict, 1);
}

TEST_F(JlistOptions, EnvironmentOfOneJobPasses) {
    Sel s;
    run(s, {"-env", "42"});
    EXPECT_EQ(numJids, 1);
    // Equality shows that -env adds its own bit and nothing else to options2, even with a job id
    // on the line.
    EXPECT_EQ(s.options2, 0x20000u);
}

TEST_F(JlistOptions, HelpAndVersion) {
    // The text is the same as after a refusal; the exit status 0 tells that it was asked for.
    EXPECT_EXIT(runOnly({"-h"}), ExitedWithCode(0), Eq(usageText()));
    EXPECT_EXIT(runOnly({"-help", "-l"}), ExitedWithCode(0), HasSubstr("\njlist -l\n\nLong report.\n\n"));
    // One unknown name makes the whole request fail with 255, although the -l before it is a known
    // option.
    EXPECT_EXIT(runOnly({"-h", "-l", "nosuch"}), ExitedWithCode(255),
                HasSubstr("-help: unknown option nosuch\n\njlist " JL_USAGE_LINE "\n"));
    // "state" is no option but a category, and it lists its options one to a line, with tabs
    // around the name.
    EXPECT_EXIT(runOnly({"-h", "state"}), ExitedWithCode(0), HasSubstr("\t-pe\tEligible pending jobs.\n"));
    // The version is printed and the command ends with 0 although another option came first.
    EXPECT_EXIT(runOnly({"-p", "-V"}), ExitedWithCode(0), Eq(std::string(jlistBanner())));
}

TEST_F(JlistOptions, HelpTableHasEveryDocumentedOption) {
    int rows = 0;
    // The table ends at a null options pointer or at a row whose three texts are all empty. The
    // pointer is tested first so that it is not read through when null, and a row with just one
    // text filled in still counts.
    while (jlist_help[rows].options &&
           (*jlist_help[rows].options || *jlist_help[rows].categories || *jlist_help[rows].text))
        rows++;
    // The constant includes the closing row, which the loop does not count, hence the 1.
    EXPECT_EQ(rows + 1, JLIST_HELP_ROWS);
    // The reader knows these options or they are kept out of sight on purpose of the table: no row
    // may carry one of them as its exact name.
    for (const char *hidden : {"-S", "-R", "-k8s", "-mr", "-qof", "-debugpsq", "-p0", "-ignorebadjobid"})
        for (int i = 0; i < rows; i++)
            EXPECT_STRNE(jlist_help[i].options, hidden);
}
