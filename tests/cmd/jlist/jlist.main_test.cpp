/* The listing command's spine: start-up keys, the selection main derives,
 * the road it takes, the job-file road, and the exit statuses and texts of
 * the common end.  The cluster and the master answer through the command's
 * call table; the configuration comes from a tav.conf in TAV_ENVDIR. */
#include "base/lib/keplib.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.help.h"
#include "cmd/jlist/jlist.seam.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "tests/standins/testutil.h"

using testing::Eq;
using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::Not;

namespace {

char localCluster[] = "alpha";
char *fakeClusterName(void) {
    return localCluster;
}
// Knows both alpha and beta, so 12@beta is accepted as a job of another cluster and 13@alpha as
// one of our own.
int fakeIsCluster(const char *name) {
    return strcmp(name, "alpha") == 0 || strcmp(name, "beta") == 0;
}
// Zero means not a broker; the start-up test uses -1 for a lookup that fails.
int fakeNotBroker(void) {
    return 0;
}
// The name given here is the one the tests later expect in tavUserName.
int fakeUser(char *name, unsigned int size) {
    snprintf(name, size, "%s", "alice");
    return 0;
}

/* What the last road saw, and what it does. */
struct RoadLog {
    // Filled in the child process that runs the command, so the parent never sees these values and
    // the checks have to run in the child as well.
    int calls = 0;
    int column = 0;
    jlistRun run{};
};
RoadLog roadLog;
/* found[i]: the requested ID i is among the records; display: how many were printed */
std::vector<int> found;
int display = 0;

// Stands in for everything a road does that the common end depends on: marking the requested IDs
// that were found and giving the number of records printed. The run is copied by value, but its
// pointers, such as format and secureUsers, still refer to the command's own memory.
void roadCommon(jlistRun *run, int column) {
    roadLog.calls++;
    roadLog.column = column;
    roadLog.run = *run;
    // found must not have more entries than there are requested IDs, as each one is written to the
    // command's array. Without requested IDs numJobs may be null and nothing is marked.
    for (size_t i = 0; i < found.size() && numJobs; i++)
        numJobs[i] = found[i];
    run->displayed = display;
}
int fakeColumnRoad(jlistRun *run) {
    roadCommon(run, 1);
    return 0;
}
int fakeClassicRoad(jlistRun *run) {
    roadCommon(run, 0);
    return 0;
}

/* Job-file answers. */
queryInfo askedQi;
// Kept apart from the copied query, because that copy shares only the pointer to the ID list, and
// the list may be gone when the exit handler looks.
int64_t askedFirstId = 0;
int fileErr = 0;
bool fileNull = false;
std::vector<std::string> envLines;
std::string scriptText;
jobQueryJobFile *fakeJobFile(queryInfo *qi) {
    askedQi = *qi;
    askedFirstId = qi->jobListNum > 0 ? qi->jobList[0] : 0;
    // Set on every call, also when a record is returned, so a case can pair an error number with a
    // non-null answer.
    tvqerrno = fileErr;
    if (fileNull) return nullptr;
    // The record, its array and its strings are separate heap blocks, so the caller can free each
    // of them.
    auto *jf = (jobQueryJobFile *)calloc(1, sizeof(jobQueryJobFile));
    jf->numEnvLines = (int)envLines.size();
    // The extra zeroed entry ends the array with a null pointer and keeps the allocation from
    // being of size zero when there are no lines.
    jf->envLines = (char **)calloc(envLines.size() + 1, sizeof(char *));
    for (size_t i = 0; i < envLines.size(); i++)
        jf->envLines[i] = strdup(envLines[i].c_str());
    jf->script = strdup(scriptText.c_str());
    return jf;
}

class JlistMain : public testing::Test {
  protected:
    tqtest::TempDir dir, etc;
    // Declared after the directories, so it is destroyed before them and the environment stops
    // naming the directory first.
    std::unique_ptr<tqtest::EnvGuard> envDir;
    // Owns the text that argv points into, so it must not change while the command runs.
    std::vector<std::string> words;
    std::vector<char *> argv;

    void SetUp() override {
        tqEtcDir_ = strdup(etc.path.c_str());
        conf("");
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", dir.path.c_str());
        jlistOps.tq_getclustername = fakeClusterName;
        jlistOps.tq_isclustername = fakeIsCluster;
        jlistOps.isServerGridBroker = fakeNotBroker;
        jlistOps.getTAVUser_ = fakeUser;
        jlistOps.columnRoad = fakeColumnRoad;
        jlistOps.classicRoad = fakeClassicRoad;
        jlistOps.tvq_queryjob_jobfile = fakeJobFile;
    }
    // Builds the full text from the four fixed settings and the given lines, so lines from an
    // earlier call are not carried along. Each added line has to bring its own newline.
    void conf(const std::string &lines) {
        dir.write("tav.conf", "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path +
                                  "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + dir.path + "/share\n" + lines);
    }
    /* Runs the command; the road stand-ins record what they were given. */
    void run(const std::vector<std::string> &args) {
        words.assign(1, "jlist");
        words.insert(words.end(), args.begin(), args.end());
        argv.clear();
        // The pointers are taken only once words is complete: an insertion may move the strings,
        // and short ones hold their text inside the string object.
        for (auto &w : words)
            argv.push_back(w.data());
        // Ends the vector as main's argument array ends; the count passed on leaves this entry
        // out.
        argv.push_back(nullptr);
        jlistMain((int)words.size(), argv.data());
    }
};

// What follows the message of a wrong option: the command name on its own line, then the first
// help text.
std::string usageText() {
    return std::string("\njlist\n") + jlist_help[0].text;
}

} // namespace

/* The road stand-ins let the command go on to its common end, so each run
 * ends with exit; the checks run in an exit handler of the child. */
#define EXPECT_RUN(args, status, stderrMatcher, ...)                                                         \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            static auto check = [&]() { __VA_ARGS__; };                                                      \
            atexit([] {                                                                                      \
                check();                                                                                     \
                if (testing::Test::HasFailure()) {                                                           \
                    fflush(stderr);                                                                          \
                    _exit(99);                                                                               \
                }                                                                                            \
            });                                                                                              \
            run(args);                                                                                       \
        },                                                                                                   \
        ExitedWithCode(status), stderrMatcher)

TEST_F(JlistMain, PlainCommandTakesTheColumnRoadWithTheDefaultSelection) {
    EXPECT_RUN({}, 0, Eq(""), {
        EXPECT_EQ(roadLog.calls, 1);
        EXPECT_EQ(roadLog.column, 1);
        EXPECT_EQ(roadLog.run.options, 0x600210u);
        EXPECT_EQ(roadLog.run.options2, 0u);
        EXPECT_STREQ(tavUserName, "alice");
        EXPECT_EQ(roadLog.run.secureUsers, nullptr);
    });
}

TEST_F(JlistMain, InsideANonInteractiveBatchJobTheQuerySaysSo) {
    tqtest::EnvGuard id("TVQ_JOBID", "12");
    // A null value removes the variable for the life of the guard, so the result does not depend
    // on the environment the tests are started in.
    tqtest::EnvGuard inter("TVQ_INTERACTIVE", nullptr);
    EXPECT_RUN({}, 0, Eq(""), { EXPECT_EQ(roadLog.run.options & JL_OPT_NONINTERACT, JL_OPT_NONINTERACT); });
}

TEST_F(JlistMain, PendingReasonLevelFromTheParameter) {
    // Only 2 and 3 are seen to be taken over as they are. Numbers out of range, other words and a
    // missing variable all give level 0 instead of an error.
    struct {
        const char *value;
        int level;
    } cases[] = {{"2", 2}, {"3", 3}, {"0", 0}, {"5", 0}, {"-1", 0}, {"two", 0}, {nullptr, 0}};
    for (auto &c : cases) {
        tqtest::EnvGuard g("TVQ_JLIST_PENDREASON_LEVEL", c.value);
        // The check inside the macro is static and captures by reference, which works in a loop
        // because each run has its own child: the static is first set there, with that round's
        // case.
        EXPECT_RUN({}, 0, Eq(""), { EXPECT_EQ(reasonLevel, c.level) << (c.value ? c.value : "unset"); });
    }
}

TEST_F(JlistMain, ReadTimeoutFromTheConfiguration) {
    // The parameter is in minutes and the run holds seconds, so 2 becomes 120. Zero, negative
    // values and words all give 0.
    struct {
        const char *value;
        int seconds;
    } cases[] = {{"2", 120}, {"1", 60}, {"0", 0}, {"-3", 0}, {"soon", 0}};
    for (auto &c : cases) {
        conf(std::string("TVQ_BLOCK_JOBINFO_TIMEOUT=") + c.value + "\n");
        EXPECT_RUN({"-p"}, 0, Eq(""), { EXPECT_EQ(roadLog.run.readTimeout, c.seconds) << c.value; });
    }
}

TEST_F(JlistMain, ReadTimeoutFromTheEnvironmentOverTheFile) {
    // The environment wins whenever it is set, even with 0: a file value of 2 and an environment
    // value of 0 give 0, not 120. With no variable the file's 2 gives 120.
    struct {
        const char *file, *env;
        int seconds;
    } cases[] = {{"1", "3", 180}, {nullptr, "2", 120}, {"2", "0", 0}, {"2", nullptr, 120}};
    for (auto &c : cases) {
        conf(c.file ? std::string("TVQ_BLOCK_JOBINFO_TIMEOUT=") + c.file + "\n" : std::string());
        tqtest::EnvGuard g("TVQ_BLOCK_JOBINFO_TIMEOUT", c.env);
        EXPECT_RUN({"-p"}, 0, Eq(""), {
            EXPECT_EQ(roadLog.run.readTimeout, c.seconds)
                << (c.file ? c.file : "-") << " " << (c.env ? c.env : "-");
        });
    }
}

TEST_F(JlistMain, SecureUsersComeFromTheFilesOnly) {
    {
        tqtest::EnvGuard g("TVQ_SECURE_JOBINFO_USERS", "alice");
        EXPECT_RUN({}, 0, Eq(""), {
            EXPECT_EQ(roadLog.run.secureUsers, nullptr);
            /* the environment is left as it was */
            EXPECT_STREQ(getenv("TVQ_SECURE_JOBINFO_USERS"), "alice");
        });
    }
    // The quotes belong to the file's syntax and are not part of the value the run receives.
    conf("TVQ_SECURE_JOBINFO_USERS=\"bob carol\"\n");
    tqtest::EnvGuard g("TVQ_SECURE_JOBINFO_USERS", "alice");
    // The variable names alice, but the file's list is what counts. With that list set, an empty
    // listing also says that no job was found, while the run above with no list ends silently.
    EXPECT_RUN({}, 0, HasSubstr("No job found \n"), {
        ASSERT_NE(roadLog.run.secureUsers, nullptr);
        EXPECT_STREQ(roadLog.run.secureUsers, "bob carol");
    });
}

TEST_F(JlistMain, PrivacyFilterListsOnlyWholeNames) {
    jlistRun r{};
    // jlistMaySee is called directly here, without main's start-up, so the user name it compares
    // with has to be set by hand.
    strcpy(tavUserName, "alice");
    // An unset list hides nothing, while an empty one hides other users' records. A listed user
    // sees every record, and one not listed still sees their own, as in the row with bob and
    // alice. Names are split at blanks and tabs and must match whole, so neither alicex nor xalice
    // lets alice in.
    struct {
        const char *secure;
        const char *recordUser;
        int sees;
    } cases[] = {
        {nullptr, "bob", 1},        {"alice bob", "carol", 1}, {"bob\talice", "carol", 1},
        {"alicex bob", "carol", 0}, {"xalice", "carol", 0},    {"bob", "alice", 1},
        {"bob", "carol", 0},        {"", "carol", 0},
    };
    for (auto &c : cases) {
        r.secureUsers = (char *)c.secure;
        EXPECT_EQ(jlistMaySee(&r, c.recordUser), c.sees)
            << (c.secure ? c.secure : "unset") << " " << c.recordUser;
    }
}

TEST_F(JlistMain, RoadAndFormatFollowTheSelection) {
    struct {
        std::vector<std::string> args;
        const char *envFormat;
        int column;
        const char *format;
    } cases[] = {
        {{"-o", "id user"}, nullptr, 1, "id user"},
        {{"-p"}, nullptr, 0, nullptr},
        {{"-l", "5"}, nullptr, 0, nullptr},
        {{}, "id stat", 1, "id stat"},
        {{"-w"}, "id stat", 1, nullptr}, /* a wide table keeps its own columns */
        {{"-p"}, "id stat", 0, nullptr}, /* so does the pending table */
    };
    for (auto &c : cases) {
        tqtest::EnvGuard g("TVQ_JLIST_FORMAT", c.envFormat);
        EXPECT_RUN(c.args, c.args.size() > 1 && c.args[1] == "5" ? 255 : 0, testing::_, {
            EXPECT_EQ(roadLog.column, c.column);
            if (c.format)
                EXPECT_STREQ(roadLog.run.format, c.format);
            else
                EXPECT_EQ(roadLog.run.format, nullptr);
        });
    }
}

TEST_F(JlistMain, JsonAndHmsNeedAFormat) {
    EXPECT_RUN({"-json"}, 255,
               Eq("jlist: You cannot use the -json option when the -o option is not specified or the "
                  "TVQ_JLIST_FORMAT parameter is not defined.\n" +
                  usageText()),
               {});
    EXPECT_RUN({"-hms"}, 255,
               Eq("jlist: You cannot use the -hms option when the -o option is not specified or the "
                  "TVQ_JLIST_FORMAT parameter is not defined.\n" +
                  usageText()),
               {});
    /* with a state option the format is simply not used, and no JSON comes */
    display = 1;
    std::string path = dir.file("out");
    // Written out instead of using EXPECT_RUN because stdout must be redirected in the child
    // before the command starts. The parent reads the file only after the child's exit has flushed
    // it.
    EXPECT_EXIT(
        {
            if (!freopen(path.c_str(), "w", stdout)) _exit(2);
            run({"-json", "-p"});
        },
        ExitedWithCode(0), Eq(""));
    EXPECT_EQ(tqtest::readFile(path), "");
}

TEST_F(JlistMain, SelectionTextsAreLimitedInThisOrder) {
    // Each text but p511 is the shortest length refused by this test's expectations: p511 is one
    // character shorter than p512 and passes.
    std::string p512(512, 'p'), p511(511, 'p'), s60(60, 's'), l2048(2048, 'l'), g512(512, 'g');
    // The argument list is wrapped in parentheses because the preprocessor would split a bare
    // braced list at its commas. The group name is too long in this run as well, so getting the
    // project's message shows that the project is checked first. The next two runs do the same for
    // the service class and the license project.
    EXPECT_RUN(std::vector<std::string>({"-P", p512, "-g", g512}), 255,
               Eq(p512 + ": The length of the project name cannot exceed 511 characters.\n"), {});
    EXPECT_RUN(std::vector<std::string>({"-sla", s60, "-g", g512}), 255,
               Eq(s60 + ": service_class_name is too long.\n"), {});
    EXPECT_RUN(std::vector<std::string>({"-Lp", l2048, "-g", g512}), 255,
               Eq(l2048 + ": licenseProject is too long.\n"), {});
    EXPECT_RUN(std::vector<std::string>({"-g", g512}), 255, Eq(g512 + ": jobGroup is too long.\n"), {});
    // At 511 characters the command goes on to its road and ends normally with the sentence for an
    // empty listing.
    EXPECT_RUN(std::vector<std::string>({"-P", p511}), 0, HasSubstr("No job found in project"), {});
}

TEST_F(JlistMain, JobFileRoadAsksForTheOneJob) {
    EXPECT_RUN(std::vector<std::string>({"-script", "42"}), 0, Eq(""), {
        EXPECT_EQ(askedQi.jobListNum, 1);
        EXPECT_EQ(askedFirstId, 42);
        /* the library's bit for the script, not the command's */
        EXPECT_EQ(askedQi.options2 & (JOBKVQ_OPT2_SCRIPT | JOBKVQ_OPT2_ENV), JOBKVQ_OPT2_SCRIPT);
        EXPECT_STREQ(askedQi.userName, "all");
        EXPECT_EQ(roadLog.calls, 0);
    });
    EXPECT_RUN(std::vector<std::string>({"-env", "42"}), 0, Eq(""),
               { EXPECT_EQ(askedQi.options2 & (JOBKVQ_OPT2_SCRIPT | JOBKVQ_OPT2_ENV), JOBKVQ_OPT2_ENV); });
}

TEST_F(JlistMain, JobFileRoadStandardOutput) {
    // The percent sequences show that the text is written as plain data; used as a format string,
    // they would be interpreted instead of printed.
    envLines = {"HOME=/home/alice", "PS1=%n%s%d"};
    // The script has no newline at its end, and the expected output below has one, which the
    // command adds.
    scriptText = "#!/bin/sh\necho %n%s";
    /* stdout of the child goes to a file the parent reads afterwards */
    std::string path = dir.file("out");
    EXPECT_EXIT(
        {
            if (!freopen(path.c_str(), "w", stdout)) _exit(2);
            run({"-env", "42"});
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(tqtest::readFile(path), "HOME=/home/alice\nPS1=%n%s%d\n");
    // Opening the same file for writing empties it, so the second read holds the script alone.
    EXPECT_EXIT(
        {
            if (!freopen(path.c_str(), "w", stdout)) _exit(2);
            run({"-script", "42"});
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(tqtest::readFile(path), "#!/bin/sh\necho %n%s\n");
}

TEST_F(JlistMain, JobFileRoadFailures) {
    // The first four rows fail on the number of job IDs, before any query, and are followed by the
    // usage text. The others fail on the answer: an error number counts even though a record came
    // back, and a null record with error 0 reads as a job not found.
    struct {
        std::vector<std::string> args;
        int err;
        bool null;
        const char *message;
        bool usage;
    } cases[] = {
        {{"-env"}, 0, false, "jlist: You must specify a job ID when the -env option is specified.\n", true},
        {{"-script"},
         0,
         false,
         "jlist: You must specify a job ID when the -script option is specified.\n",
         true},
        {{"-env", "1", "2"},
         0,
         false,
         "jlist: You can only specify a single job ID with the -env option.\n",
         true},
        {{"-script", "1", "2"},
         0,
         false,
         "jlist: You can only specify a single job ID with the -script option.\n",
         true},
        {{"-env", "7"}, 11, false, "The job environment is currently not ready to be read.\n", false},
        {{"-script", "7"}, 11, false, "The job script is currently not ready to be read.\n", false},
        {{"-env", "7"},
         60,
         false,
         "The master host is using an old version of TAV that does not support the requested fields: -env.\n",
         false},
        {{"-script", "7"},
         60,
         false,
         "The master host is using an old version of TAV that does not support the requested fields: "
         "-script.\n",
         false},
        {{"-env", "7"}, 1, false, "Job <7> is not found\n", false},
        {{"-env", "7"}, 0, true, "Job <7> is not found\n", false},
        {{"-env", "7"}, 55, false, "Cannot allocate memory\n", false},
    };
    for (auto &c : cases) {
        fileErr = c.err;
        fileNull = c.null;
        std::string expected = std::string(c.message) + (c.usage ? usageText() : "");
        // The row with error 55 is matched by substring, so that whatever stands before the
        // system's own error text does not matter.
        EXPECT_RUN(c.args, 255,
                   c.err == 55 ? testing::Matcher<const std::string &>(HasSubstr(c.message))
                               : testing::Matcher<const std::string &>(Eq(expected)),
                   {});
    }
}

TEST_F(JlistMain, RequestedIdsNotFoundAreReportedAndFail) {
    // In the order of the command line: 11 is found and 12 is not. One missing ID is enough for
    // status 255, although a record was printed.
    found = {1, 0};
    display = 1;
    EXPECT_RUN(std::vector<std::string>({"11", "12"}), 255, Eq("Job <12> is not found\n"), {
        EXPECT_EQ(roadLog.run.singleJobId, 0);
        EXPECT_EQ(numLocalIdandCluster, 2);
    });
}

TEST_F(JlistMain, JsonDocumentCountsTheRequestedIds) {
    found = {1, 0};
    display = 1;
    std::string path = dir.file("json");
    // The missing ID goes into the document as a record of its own, so stderr stays empty while
    // the status is still 255. JOBS is 2 although only one record was displayed.
    EXPECT_EXIT(
        {
            if (!freopen(path.c_str(), "w", stdout)) _exit(2);
            run({"-json", "-o", "id", "11", "12"});
        },
        ExitedWithCode(255), Eq(""));
    std::string doc = tqtest::readFile(path);
    /* the job not found is a record of the document */
    EXPECT_THAT(doc, HasSubstr("\"JOBID\":\"12\",\n      \"ERROR\":\"Job <12> is not found\""));
    EXPECT_THAT(doc, HasSubstr("\"COMMAND\":\"jlist\""));
    EXPECT_THAT(doc, HasSubstr("\"JOBS\":2"));
    // Compares positions in the text, because a parsed document would not show whether the keys
    // were printed in this order.
    EXPECT_LT(doc.find("COMMAND"), doc.find("JOBS"));
    EXPECT_LT(doc.find("JOBS"), doc.find("RECORDS"));
    EXPECT_EQ(doc.back(), '\n');
}

TEST_F(JlistMain, IdsOfOtherClustersGoToTheSourceTable) {
    // One mark for each ID in command line order. The source entry for 12@beta keeps index 1, its
    // place among all three IDs, so that its mark is found in the same array. 13@alpha names our
    // own cluster and counts as local, which makes two local IDs with 11.
    found = {1, 1, 1};
    display = 3;
    EXPECT_RUN(std::vector<std::string>({"11", "12@beta", "13@alpha"}), 0, Eq(""), {
        EXPECT_EQ(numLocalIdandCluster, 2);
        ASSERT_EQ(numSrcIdandCluster, 1);
        EXPECT_STREQ(srcIdandClusterArray[0].clusterName, "beta");
        EXPECT_EQ(srcIdandClusterArray[0].jobId, 12);
        EXPECT_EQ(srcIdandClusterArray[0].index, 1);
    });
}

TEST_F(JlistMain, NothingFoundWithoutIds) {
    // Options narrow the sentence: -fwd and -WL change the kind of job named, and several
    // selections are joined with "and", project before group and group before service class.
    // Without any selection nothing is said. An empty listing is not a failure, so the status is 0
    // throughout.
    struct {
        std::vector<std::string> args;
        const char *sentence;
    } cases[] = {
        {{}, ""},
        {{"-P", "proj"}, "No job found in project proj\n"},
        {{"-P", "proj", "-fwd"}, "No forwarded job found in project proj\n"},
        {{"-P", "proj", "-WL"}, "No running or suspended job found in project proj\n"},
        {{"-P", "proj", "-g", "/grp"}, "No job found in project proj and in job group /grp\n"},
        {{"-g", "/grp"}, "No job found in job group /grp\n"},
        {{"-sla", "gold"}, "No job found in service class gold\n"},
        {{"-g", "/grp", "-sla", "gold"}, "No job found in job group /grp and in service class gold\n"},
        {{"-Lp", "lic"}, "No job found in license project lic\n"},
        {{"-ss"}, "No Velmot job found or no Velmot job information for jobs\n"},
        {{"-mr", "-P", "proj"},
         "No MapReduce job found or there is no MapReduce information for jobs in project proj\n"},
    };
    display = 0;
    for (auto &c : cases)
        EXPECT_RUN(c.args, 0, Eq(c.sentence), {});
}

TEST_F(JlistMain, NoMatchingJobRule) {
    // Error 1 is the plain case of no matching job and ends with 0 unless the variable is y in
    // either case. Error 5 ends with 255 without the variable.
    struct {
        int err;
        const char *consistent;
        int status;
    } cases[] = {{1, nullptr, 0}, {1, "y", 255}, {1, "Y", 255}, {1, "n", 0}, {5, nullptr, 255}};
    for (auto &c : cases) {
        tqtest::EnvGuard g("TVQ_JLIST_CONSISTENT_EXIT_CODE", c.consistent);
        // The function under test ends the process itself, so no road or argument list is needed.
        // The error number is set after tvq_init so that the initialisation cannot overwrite it.
        EXPECT_EXIT(
            {
                tvq_init("jlist");
                tvqerrno = c.err;
                jlistNoMatchExit();
            },
            ExitedWithCode(c.status), "");
    }
}

TEST_F(JlistMain, StartUpFailures) {
    EXPECT_EXIT(run({"-V"}), ExitedWithCode(0), Eq(std::string(jlistBanner())));
    // A failing user lookup ends the command with 255 and no text of its own from the command.
    jlistOps.getTAVUser_ = [](char *, unsigned int) { return -1; };
    EXPECT_EXIT(run({}), ExitedWithCode(255), Eq(""));
    jlistOps.isServerGridBroker = [] { return -1; };
    EXPECT_EXIT(run({}), ExitedWithCode(255), testing::_);
    jlistOps.tvq_init = [](const char *) {
        tvqerrno = 55;
        return -1;
    };
    EXPECT_EXIT(run({}), ExitedWithCode(255), HasSubstr("tvq_init: "));
}
