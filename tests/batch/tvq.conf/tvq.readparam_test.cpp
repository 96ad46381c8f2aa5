/* The Parameters section reader: sections, overriding, the value rules of
 * its keys, the checks after the keys, and the code-list helpers. */
#include "batch/tvq.conf/tvq.readparam.h"

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.paramkeys.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ParamFile;

// The section name is matched whatever its case, and the two sections are merged key by key:
// HUB_SLEEP_TIME is 10 and then 20, so 20 stands, while DEFAULT_QUEUE, given just in the first,
// survives the second.
TEST(ReadParam, LaterSectionsOverrideEarlierOnes) {
    ParamFile f("Begin Parameters\n"
                "HUB_SLEEP_TIME = 10\n"
                "DEFAULT_QUEUE = normal\n"
                "End Parameters\n"
                "Begin PARAMETERS\n"
                "HUB_SLEEP_TIME = 20\n"
                "RUN_JOB_FACTOR = 2.5\n"
                "End PARAMETERS\n");
    // Set to a value that is not expected afterwards, so that the 0 below shows that a good read
    // resets tvqerrno itself.
    tvqerrno = -1;
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tvqerrno, 0);
    EXPECT_EQ(p->hubSleepTime, 20);
    EXPECT_STREQ(p->defaultQueue, "normal");
    EXPECT_FLOAT_EQ(p->runJobFactor, 2.5f);
    EXPECT_FLOAT_EQ(p->fwdPendJobFactor, 2.5f); /* taken over after the keys */
    EXPECT_EQ(p->jobDepLastSub, 0);
    EXPECT_EQ(p->maxUserPriority, -1);
}

// An absent key is left at its CONF_INFINIT value, and fwdPendJobFactor stays there too when there
// is no RUN_JOB_FACTOR to take over. The second half shows that a new read starts from the
// defaults and not from the last file's values.
TEST(ReadParam, DefaultsWhenAbsentAndANewReadStartsOver) {
    ParamFile f("Begin Parameters\nDEFAULT_QUEUE = q1\nEnd Parameters\n");
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hubSleepTime, CONF_INFINIT_INT);
    EXPECT_EQ(p->runJobFactor, CONF_INFINIT_FLOAT);
    EXPECT_EQ(p->fwdPendJobFactor, CONF_INFINIT_FLOAT);
    ParamFile g("Begin Parameters\nHUB_SLEEP_TIME = 5\nEnd Parameters\n");
    // Both calls return the same holder, so whatever is needed from one result must be taken
    // before the next read.
    paramConf *first = tvq_readparam(f.conf);
    paramConf *second = tvq_readparam(g.conf);
    ASSERT_EQ(first, second); /* one holder per process */
    EXPECT_EQ(second->param->defaultQueue, nullptr);
    EXPECT_EQ(second->param->hubSleepTime, 5);
}

// A refused value leaves the key's default in place and costs a warning, while the read itself
// still returns a record.
TEST(ReadParam, ValueRules) {
    // The bounds are tried from both sides: 2147483646 is taken and 2147483647 is refused. Zero is
    // refused for HUB_SLEEP_TIME but accepted for JOB_DEP_LAST_SUB and RUN_JOB_FACTOR, and a lone
    // "-" leaves the key unset without a warning.
    struct {
        const char *line;
        int hubSleepTime;
        int jobDepLastSub;
        float runJobFactor;
        const char *message; /* after the head, or null when clean */
    } cases[] = {
        {"HUB_SLEEP_TIME = 0", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT,
         "Value <0> of HUB_SLEEP_TIME is not a positive integer between 1 and 2147483646; ignored"},
        {"HUB_SLEEP_TIME = 10s", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT, "Value <10s> of HUB_SLEEP_TIME"},
        {"HUB_SLEEP_TIME = 2147483647", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT, "Value <2147483647>"},
        {"HUB_SLEEP_TIME = 99999999999999", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT,
         "Value <99999999999999>"},
        {"HUB_SLEEP_TIME = 2147483646", 2147483646, 0, CONF_INFINIT_FLOAT, nullptr},
        {"HUB_SLEEP_TIME = -", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT, nullptr},
        {"JOB_DEP_LAST_SUB = 0", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT, nullptr},
        {"JOB_DEP_LAST_SUB = 3", CONF_INFINIT_INT, 3, CONF_INFINIT_FLOAT, nullptr},
        {"JOB_DEP_LAST_SUB = -1", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT,
         "Value <-1> of JOB_DEP_LAST_SUB is not a positive integer between 0 and 2147483646; ignored"},
        {"RUN_JOB_FACTOR = 0", CONF_INFINIT_INT, 0, 0.0f, nullptr},
        {"RUN_JOB_FACTOR = 0.25", CONF_INFINIT_INT, 0, 0.25f, nullptr},
        {"RUN_JOB_FACTOR = -1", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT,
         "Value <-1> of RUN_JOB_FACTOR is not a positive number; ignored"},
        {"RUN_JOB_FACTOR = 2147483648", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT,
         "Value <2147483648> of RUN_JOB_FACTOR is not a positive number; ignored"},
        {"RUN_JOB_FACTOR = abc", CONF_INFINIT_INT, 0, CONF_INFINIT_FLOAT, "Value <abc> of RUN_JOB_FACTOR"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        ParamFile f(std::string("Begin Parameters\n") + c.line + "\nEnd Parameters\n");
        tqtest::LogCapture log;
        parameterInfo *p = f.read();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->hubSleepTime, c.hubSleepTime);
        EXPECT_EQ(p->jobDepLastSub, c.jobDepLastSub);
        EXPECT_EQ(p->runJobFactor, c.runJobFactor);
        if (c.message) {
            EXPECT_TRUE(log.has("do_Param: File " + std::string(curConfFile(f.conf)) +
                                " in section Parameters ending at line 3: " + c.message))
                << log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << log.text();
        }
    }
}

// None of these files makes the read fail: the caller gets a record and TVQE_CONF_WARNING, even
// for an empty file. What differs is whether a valid section remains.
TEST(ReadParam, SectionsThatCannotBeRead) {
    struct {
        const char *text;
        const char *message;
        // True when no section could be used, which adds the "No valid parameters are read"
        // message and leaves the default. False when a stray line or an unknown key is passed over
        // and the HUB_SLEEP_TIME = 7 after it still counts.
        bool noneRead;
    } cases[] = {
        {"Begin Parameters\nEnd Parameters\n", "Empty parameters section", true},
        {"Begin Parameters\nHUB_SLEEP_TIME 10\nEnd Parameters\n",
         "Vertical parameters section is not implemented", true},
        {"Begin Parameters\nHUB_SLEEP_TIME = 10\n", "Incorrect section; ignored", true},
        {"Begin Parameters\n", "premature EOF", true},
        {"Begin Queue\nQUEUE_NAME = q\nEnd Queue\n", "Invalid section name <Queue>; ignoring section", true},
        {"Begin\nx = 1\nEnd\n", "Section name expected after Begin; ignoring section", true},
        {"", nullptr, true},
        {"stray line\nBegin Parameters\nHUB_SLEEP_TIME = 7\nEnd Parameters\n", "expect 'Begin' keyword",
         false},
        {"Begin Parameters\nNO_SUCH_KEY = 1\nHUB_SLEEP_TIME = 7\nEnd Parameters\n", "bad keyword NO_SUCH_KEY",
         false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        ParamFile f(c.text);
        ASSERT_NE(f.conf, nullptr);
        tqtest::LogCapture log;
        parameterInfo *p = f.read();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        if (c.message) {
            EXPECT_TRUE(log.has(c.message)) << log.text();
        }
        EXPECT_EQ(log.has("tvq_readparam:File "), c.noneRead) << log.text();
        EXPECT_EQ(log.has("No valid parameters are read"), c.noneRead);
        EXPECT_EQ(p->hubSleepTime, c.noneRead ? CONF_INFINIT_INT : 7);
    }
}

// The skipped section holds the same key with 1, so a reader that took keys from the wrong section
// would show up. The warning stays in tvqerrno although the section after it is good.
TEST(ReadParam, QueueSectionIsSkippedAndParametersAfterItRead) {
    ParamFile f("Begin Queue\nHUB_SLEEP_TIME = 1\nEnd Queue\n"
                "Begin parameters\nHUB_SLEEP_TIME = 2\nEnd parameters\n");
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hubSleepTime, 2);
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

TEST(ReadParam, NullHandleIsRefused) {
    tqtest::LogCapture log;
    EXPECT_EQ(tvq_readparam(nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_TRUE(log.has("tvq_readparam: conf is Null"));
    // Zero-initialised, so this handle exists but its inner confhandle is null, which has a
    // message of its own.
    tqConf empty{};
    EXPECT_EQ(tvq_readparam(&empty), nullptr);
    EXPECT_TRUE(log.has("tvq_readparam: confhandle is Null"));
}

TEST(ReadParam, ResetsComputeUnitTypes) {
    // The types must be registered first, or the count of 0 at the end would prove nothing. The
    // file does not mention them, so the read itself has to clear the list.
    ASSERT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
    ParamFile f("Begin Parameters\nHUB_SLEEP_TIME = 2\nEnd Parameters\n");
    ASSERT_NE(f.read(), nullptr);
    EXPECT_EQ(getCUNumTypes(), 0);
}

/* A record with the fields the checks look at set as asked. */
struct CheckCase {
    // Null stands for a command that is absent from the file.
    const char *suspend, *resume, *reset;
    int maxUserPriority, overValue, overTime, schedulerThreads;
};

// These rules concern keys that need each other. Suspend and resume go together and reset needs
// both, so losing one drops all three. An overValue of 5 with an overTime of 30 goes back to -1
// when there is no maximum priority, while a maximum of 100 keeps it. The 4 scheduler threads go
// back to 0.
TEST(AfterKeys, PowerCommandsPriorityAndThreads) {
    struct {
        CheckCase in;
        bool powerKept, resetKept;
        // The priority rule looks at value and interval as a pair: 5 with an interval of -1 is
        // left alone and gives no warning.
        int overValue;
        int schedulerThreads;
        const char *message;
    } cases[] = {
        {{"s", "r", "x", -1, -1, -1, 0}, true, true, -1, 0, nullptr},
        {{nullptr, "r", "x", -1, -1, -1, 0},
         false,
         false,
         -1,
         0,
         "do_Param: File/f in section Parameters : POWER_SUSPEND_CMD must be set when POWER_RESUME_CMD is "
         "defined "
         "in tvq.params: DEZ power control feature disabled"},
        {{"s", nullptr, nullptr, -1, -1, -1, 0},
         false,
         false,
         -1,
         0,
         "POWER_RESUME_CMD must be set when POWER_SUSPEND_CMD is defined"},
        {{nullptr, nullptr, "x", -1, -1, -1, 0},
         false,
         false,
         -1,
         0,
         "do_Param: File/f in section Parameters : POWER_RESET_CMD cannot be defined without "
         "POWER_SUSPEND_CMD and "
         "POWER_RESUME_CMD configuration in tvq.params; ignored POWER_RESET_CMD"},
        {{nullptr, nullptr, nullptr, -1, 5, 30, 0},
         false,
         false,
         -1,
         0,
         "MAX_USER_PRIORITY should be defined first so that JOB_PRIORITY_OVER_TIME can be used: job priority "
         "control disabled"},
        {{nullptr, nullptr, nullptr, 100, 5, 30, 0}, false, false, 5, 0, nullptr},
        {{nullptr, nullptr, nullptr, -1, 5, -1, 0}, false, false, 5, 0, nullptr},
        {{nullptr, nullptr, nullptr, -1, -1, -1, 4},
         false,
         false,
         -1,
         0,
         "/f: SCHEDULER_THREADS must be used together with TAV_STRICT_RESREQ parameter."},
    };
    for (auto &c : cases) {
        parameterInfo p{};
        setParamDefaults(&p);
        // Heap copies and not literals, since freeParameterInfo gets the record at the end.
        p.powerSuspendCmd = c.in.suspend ? strdup(c.in.suspend) : nullptr;
        p.powerResumeCmd = c.in.resume ? strdup(c.in.resume) : nullptr;
        p.powerResetCmd = c.in.reset ? strdup(c.in.reset) : nullptr;
        p.maxUserPriority = c.in.maxUserPriority;
        p.jobPriorityOverTime = c.in.overValue;
        p.jobPriorityOverTimeInterval = c.in.overTime;
        p.schedulerThreads = c.in.schedulerThreads;
        tqtest::LogCapture log;
        // Cleared by hand, as the cases without a message expect 0 and an earlier case may have
        // left a warning.
        tvqerrno = 0;
        checkParamsAfterKeys(&p, "/f");
        SCOPED_TRACE(log.text());
        EXPECT_EQ(p.powerSuspendCmd != nullptr && p.powerResumeCmd != nullptr, c.powerKept);
        EXPECT_EQ(p.powerResetCmd != nullptr, c.resetKept);
        EXPECT_EQ(p.jobPriorityOverTime, c.overValue);
        EXPECT_EQ(p.schedulerThreads, c.schedulerThreads);
        if (c.message) {
            EXPECT_TRUE(log.has(c.message));
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0);
        }
        freeParameterInfo(&p);
    }
}

// A word is a code or a range, with an optional ~ for exclusion: "~3-7" gives excluded 1, first 3
// and last 7, and "5" gives 5 for both ends. A written range must rise, so "4-4" is refused.
TEST(CodeLists, ParsingWords) {
    struct {
        const char *word;
        int rc, excluded, first, last;
        const char *why;
    } cases[] = {
        {"5", 0, 0, 5, 5, nullptr},
        {"~3-7", 0, 1, 3, 7, nullptr},
        {"7-3", -1, 0, 0, 0, "expecting the start of a range to be smaller than the end"},
        {"4-4", -1, 0, 0, 0, "expecting the start of a range to be smaller than the end"},
        {"0", -1, 0, 0, 0, "expecting an integer greater than zero"},
        {"-3", -1, 0, 0, 0, "expecting a digit or tilde (~)"},
        {"~x", -1, 0, 0, 0, "expecting a digit"},
        {"3x", -1, 0, 0, 0, "expecting an integer (<= 2147483647)"},
        {"99999999999", -1, 0, 0, 0, "expecting an integer (<= 2147483647)"},
        {"3-", -1, 0, 0, 0, "expecting an integer (<= 2147483647) to end a range"},
        {"3-4-5", -1, 0, 0, 0, "expecting an integer (<= 2147483647) to end a range"},
        {"", -1, 0, 0, 0, nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.word);
        // A writable copy, because the parser takes a non-const pointer; the check after the call
        // wants the word unchanged.
        std::string w = c.word;
        int excluded = -1, first = -1, last = -1;
        // Preset so that the null expected for an empty word must have been stored by the parser.
        const char *why = "unset";
        EXPECT_EQ(parseRequeueSetupVakApiError(w.data(), &excluded, &first, &last, &why), c.rc);
        EXPECT_EQ(w, c.word); /* the word is given back as it was */
        if (c.rc == 0) {
            EXPECT_EQ(excluded, c.excluded);
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else if (c.why) {
            EXPECT_STREQ(why, c.why);
        } else {
            EXPECT_EQ(why, nullptr);
        }
    }
    int e, f, l;
    EXPECT_EQ(parseRequeueSetupVakApiError(nullptr, &e, &f, &l, nullptr), -1);
}

// An exclusion beats an inclusion: "1-10 ~5" has 6 but not 5. "3 bad" does not even yield 3, so
// one unreadable word spoils the list, and "~2-4" does not select the 3 it names.
TEST(CodeLists, SelectingCodes) {
    struct {
        const char *list;
        int code, in;
    } cases[] = {
        {"1-10 ~5", 5, 0}, {"1-10 ~5", 6, 1}, {"1-10 ~5", 11, 0}, {"", 1, 0},
        {"3 bad", 3, 0},   {"~2-4", 3, 0},    {"7 7", 7, 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(isRequeueSetupVakApiError(c.list, c.code), c.in) << c.list << " " << c.code;
    EXPECT_EQ(isRequeueSetupVakApiError(nullptr, 1), 0);
}

// Overlapping, nested and adjoining ranges become one: 4-6 starts right after 1-3, 5-9 overlaps
// 4-6 and 2 lies within 1-3, so they end as 1-9. 20 touches nothing and stays.
TEST(CodeLists, MergingRanges) {
    hTab tab;
    h_initTab_(&tab, 5);
    codeRange ranges[] = {{1, 3}, {4, 6}, {5, 9}, {20, 20}, {2, 2}};
    const char *keys[] = {"1-3", "4-6", "5-9", "20", "2"};
    for (int i = 0; i < 5; i++)
        h_addEnt_(&tab, keys[i], nullptr)->hData = static_cast<int *>(myDupData(&ranges[i]));
    // An entry without data; the walk below shows that the merge removes it.
    h_addEnt_(&tab, "empty", nullptr);
    mergeEntriesInTbl(&tab);
    std::set<std::pair<int, int>> got;
    sTab cur;
    for (hEnt *e = h_firstEnt_(&tab, &cur); e; e = h_nextEnt_(&cur)) {
        ASSERT_NE(e->hData, nullptr);
        auto *r = reinterpret_cast<codeRange *>(e->hData);
        got.insert({r->first, r->last});
    }
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{1, 9}, {20, 20}}));
    h_freeTab_(&tab, nullptr);

    /* Ranges that end at the largest code. */
    hTab top;
    h_initTab_(&top, 5);
    // The end of these ranges plus one does not fit in an int, which matters when looking for
    // adjoining ranges; 10-2147483647 must still fold into 5-2147483647.
    codeRange high[] = {{5, 2147483647}, {10, 2147483647}};
    h_addEnt_(&top, "5-2147483647", nullptr)->hData = static_cast<int *>(myDupData(&high[0]));
    h_addEnt_(&top, "10-2147483647", nullptr)->hData = static_cast<int *>(myDupData(&high[1]));
    mergeEntriesInTbl(&top);
    got.clear();
    for (hEnt *e = h_firstEnt_(&top, &cur); e; e = h_nextEnt_(&cur)) {
        auto *r = reinterpret_cast<codeRange *>(e->hData);
        got.insert({r->first, r->last});
    }
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{5, 2147483647}}));
    h_freeTab_(&top, nullptr);
    mergeEntriesInTbl(nullptr);
    EXPECT_EQ(myDupData(nullptr), nullptr);
}

} // namespace
