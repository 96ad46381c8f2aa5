/* Job ID words and array index lists: the grammar, the word parsers with
 * the messages users see, the collector of command-line words (open ranges
 * asked of a stand-in master), and the fold and sort helpers. */
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/intlib/intlibout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.idxlist.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.resv/tvq.callex.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_query.h"
#include "tests/standins/testutil.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct Elem {
    int start, end, step;
    bool operator==(const Elem &o) const { return start == o.start && end == o.end && step == o.step; }
};

std::vector<Elem> elems(const idxList *l) {
    std::vector<Elem> out;
    for (; l; l = l->next)
        out.push_back({l->start, l->end, l->step});
    return out;
}

std::ostream &operator<<(std::ostream &os, const Elem &e) {
    return os << "{" << e.start << "," << e.end << "," << e.step << "}";
}

TEST(IndexGrammar, ListsLimitsAndRefusals) {
    const int OPEN = IDX_OPEN_END;
    struct {
        const char *text;
        int rc;
        std::vector<Elem> list;
        int limit; /* -1: not set */
        int code;
        const char *err;
    } cases[] = {
        {"[1-10:2,15]", 0, {{1, 10, 2}, {15, 15, 1}}, -1, 0, ""},
        {"[-3]", 0, {{1, 3, 1}}, -1, 0, ""},
        {"[5-]", 0, {{5, OPEN, 1}}, -1, 0, ""},
        {"[5-:3]", 0, {{5, OPEN, 3}}, -1, 0, ""},
        {"[1-5]%2", 0, {{1, 5, 1}}, 2, 0, ""},
        {"[7]", 0, {{7, 7, 1}}, -1, 0, ""},
        {"[99999999999]", 0, {{OPEN, OPEN, 1}}, -1, 0, ""},
        {"[2147483646]", 0, {{2147483646, 2147483646, 1}}, -1, 0, ""},
        {"[5-3]", 1, {}, -1, 1, "[error 1]  line 1  near \"]\":  boundary error"},
        {"[0]", 1, {}, -1, 1, "[error 1]  line 1  near \"]\":  boundary error"},
        {"[1-4:0]", 1, {}, -1, 1, "[error 1]  line 1  near \"]\":  boundary error"},
        {"[1-x]", 1, {}, -1, 0, "[error 1]  line 1  near \"x\":  syntax error"},
        {"[1-", 1, {}, -1, 0, "[error 1]  line 0:  syntax error"},
        {"[]", 1, {}, -1, 0, "[error 1]  line 1  near \"]\":  syntax error"},
        {"[1,]", 1, {}, -1, 0, "[error 1]  line 1  near \"]\":  syntax error"},
        {"[1]x", 1, {}, -1, 0, "[error 1]  line 1  near \"x\":  syntax error"},
        {"[1]%", 1, {}, -1, 0, "[error 1]  line 0:  syntax error"},
        /* the ']' read after the number was given back: it is not "unread" */
        {"1]", 1, {}, -1, 0, "[error 1]  line 1  near \"1\":  syntax error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string keep = c.text;
        yybuff = &keep[0];
        idxList *list = nullptr;
        int limit = -1;
        EXPECT_EQ(idxparse(&list, &limit), c.rc);
        EXPECT_EQ(elems(list), c.list);
        EXPECT_EQ(limit, c.limit);
        if (c.rc) {
            EXPECT_EQ(idxerrcode, c.code);
            EXPECT_EQ(std::string(yyerr), c.err);
            EXPECT_EQ(idxnerrs, 1);
        }
        /* a failed parse left nothing on its chain (ASan sees the rest) */
        EXPECT_EQ(idxAllocHead, nullptr);
        freeIdxList(list);
    }
}

struct WordCase {
    const char *word;
    int rc;
    int number;
    std::vector<Elem> list;
    const char *err;
};

TEST(JobIdWords, NumberListAndMessages) {
    std::string w513(513, '1');
    WordCase cases[] = {
        {"1234", 0, 1234, {}, ""},
        {"0", 0, 0, {}, ""},
        {"2147483647", 0, 2147483647, {}, ""},
        {"1234[1-10:3]", 0, 1234, {{1, 10, 3}}, ""},
        {"1234[1-5]%2", 0, 1234, {{1, 5, 1}}, ""},
        {"2147483648", -1, 0, {}, "2147483648: Illegal job ID.\n"},
        {"1234567890123456", -1, 0, {}, "1234567890123456: Illegal job ID.\n"},
        {"-5", -1, 0, {}, "-5: Illegal job ID.\n"},
        {"12x", -1, 0, {}, "12x: Illegal job ID.\n"},
        {"", -1, 0, {}, ": Illegal job ID.\n"},
        {"12@c", -1, 0, {}, "12@c: Illegal job ID.\n"},
        {"1234567890123456[1]", -1, 0, {}, "Job Id (1234567890123456[1]) is too long.\n"},
        {"x[1]", -1, 0, {}, "x[1]: Illegal job ID.\n"},
        {"[1]", -1, 0, {}, "[1]: Illegal job ID.\n"},
        {"0[1]", -1, 0, {}, "0[1]: Job ID out of valid range.\n"},
        {"1234[5-3]", -1, 1234, {}, "1234[5-3]: Bad job array index list.\n"},
        {"1234[0]", -1, 1234, {}, "1234[0]: Bad job array index list.\n"},
        {"1234[1", -1, 1234, {}, "1234[1: Bad job array index list.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        std::string keep = c.word;
        int number = 0;
        idxList *list = nullptr;
        CaptureStderr();
        EXPECT_EQ(getJobIdIndexList(&keep[0], &number, &list), c.rc);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        if (c.rc == 0) {
            EXPECT_EQ(number, c.number);
        }
        EXPECT_EQ(elems(list), c.list);
        freeIdxList(list);
    }
    CaptureStderr();
    EXPECT_EQ(getJobIdIndexList(&w513[0], nullptr, nullptr), -1);
    EXPECT_EQ(GetCapturedStderr(), w513 + ": Illegal job ID.\n");
}

TEST(JobIdWords, OneJobOrOneElement) {
    struct {
        const char *word;
        int rc;
        int64_t id;
        const char *err;
    } cases[] = {
        {"7", 0, 7, ""},
        {"7[2]", 0, (int64_t)2 << 32 | 7, ""},
        {"7[2-3]", -1, 0, "7[2-3]: Illegal job array index. One element only.\n"},
        {"7[2,3]", -1, 0, "7[2,3]: Illegal job array index. One element only.\n"},
        {"7[2:2]", -1, 0, "7[2:2]: Illegal job array index. One element only.\n"},
        {"0", -1, 0, "Job Id = 0 is out of valid range.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        std::string keep = c.word;
        int64_t id = 0;
        CaptureStderr();
        EXPECT_EQ(getOneJobId(&keep[0], &id), c.rc);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        if (c.rc == 0) {
            EXPECT_EQ(id, c.id);
        }
    }
}

/* The collector over a vector of words, with or without cluster names. */
struct Collected {
    int n = 0;
    std::vector<int64_t> ids;
    std::vector<std::string> clusters;
    int options = 0;
    int optind = 0;
    std::string err;
};

char *localCluster() {
    static char name[] = "home";
    return name;
}

Collected collect(std::vector<std::string> words, bool names = false) {
    words.insert(words.begin(), "cmd");
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    tvqGetClusterName_ = localCluster;
    linux_optind = 1;
    Collected out;
    int64_t *ids = nullptr;
    char **clusters = nullptr;
    CaptureStderr();
    out.n = getSpecJobIds((int)words.size(), argv.data(), &ids, &out.options, names ? &clusters : nullptr);
    out.err = GetCapturedStderr();
    out.optind = linux_optind;
    for (int i = 0; i < out.n; i++) {
        out.ids.push_back(ids[i]);
        if (clusters) out.clusters.push_back(clusters[i]);
    }
    for (int i = 0; clusters && clusters[i]; i++)
        free(clusters[i]);
    free(clusters);
    return out;
}

int64_t id(int number, int index = 0) {
    return (int64_t)index << 32 | number;
}

TEST(SpecJobIds, WordsBecomeDistinctIds) {
    Collected c = collect({"5", "5", "5[2]", "5[2]"});
    EXPECT_EQ(c.ids, (std::vector<int64_t>{5, id(5, 2)}));
    EXPECT_EQ(c.optind, 5);

    c = collect({"1234[1-10:3]", "9", "1234[4]"});
    EXPECT_EQ(c.ids, (std::vector<int64_t>{id(1234, 1), id(1234, 4), id(1234, 7), id(1234, 10), 9}));
    EXPECT_EQ(c.err, "");

    c = collect({});
    EXPECT_EQ(c.n, 0);
}

/* Every ID once, where it was first given, its cluster part of what makes
 * it the same (a number alone and an element of its array differ). */
TEST(SpecJobIds, FirstMentionOrderAndEachIdOnce) {
    struct {
        std::vector<std::string> words;
        bool names;
        std::vector<int64_t> ids;
        std::vector<std::string> clusters;
    } const cases[] = {
        {{"3", "1", "2", "1", "3"}, false, {3, 1, 2}, {}},
        {{"7[1-3]", "7[2]", "7", "7", "7[3]"}, false, {id(7, 1), id(7, 2), id(7, 3), 7}, {}},
        {{"7", "7[1]", "7", "8[2]", "7[1]"}, false, {7, id(7, 1), id(8, 2)}, {}},
        {{"4@a", "4@b", "4@a", "4", "4@", "4@home"}, true, {4, 4, 4}, {"a", "b", "home"}},
        {{"4[1]@a", "4[1]@b", "4[1]@a", "4[1]", "4[1]@home"},
         true,
         {id(4, 1), id(4, 1), id(4, 1)},
         {"a", "b", "home"}},
        {{"5@a", "5[1]@a", "5", "5@a", "5[1]"}, true, {5, id(5, 1), 5, id(5, 1)}, {"a", "a", "home", "home"}},
    };
    for (const auto &c : cases) {
        std::string what;
        for (const std::string &w : c.words)
            what += w + " ";
        SCOPED_TRACE(what);
        Collected got = collect(c.words, c.names);
        EXPECT_EQ(got.ids, c.ids);
        EXPECT_EQ(got.clusters, c.clusters);
        EXPECT_EQ(got.err, "");
    }

    /* Many numbers, each given twice, the second time in the other order. */
    std::vector<std::string> words;
    std::vector<int64_t> want;
    for (int i = 1; i <= 3000; i++) {
        words.push_back(std::to_string(i * 7 % 3001));
        want.push_back(i * 7 % 3001);
    }
    for (int i = 3000; i >= 1; i--)
        words.push_back(std::to_string(i * 7 % 3001));
    EXPECT_EQ(collect(words).ids, want);
}

TEST(SpecJobIds, JobZeroMeansAllJobs) {
    idSpecified = 0;
    Collected c = collect({"5", "0", "6"});
    EXPECT_EQ(c.n, 0);
    EXPECT_EQ(c.options, 16);
    EXPECT_EQ(idSpecified, 1);
    EXPECT_EQ(c.optind, 2); /* left at the 0 */
}

TEST(SpecJobIds, ClusterNames) {
    Collected c = collect({"11", "12@beta", "12", "13@", "12@beta"}, true);
    EXPECT_EQ(c.ids, (std::vector<int64_t>{11, 12, 12, 13}));
    EXPECT_EQ(c.clusters, (std::vector<std::string>{"home", "beta", "home", "home"}));

    c = collect({"0@beta"}, true);
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "0: the cluster name is not supported for job ID equal to 0.\n");

    std::string longName(40, 'c');
    c = collect({"5@" + longName}, true);
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err,
              "The cluster name " + longName + " is too long. The length should not exceed 39 characters.\n");

    /* without names asked for, an at sign is no part of a job ID */
    c = collect({"5@beta"});
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "5@beta: Illegal job ID.\n");
}

TEST(SpecJobIds, AHugeClosedRangeIsRefusedNotEnumerated) {
    Collected c = collect({"1[1-2147483646]"});
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "1[1-2147483646]: Job array index list names more than 1000000 indices.\n");
    c = collect({"1[1-600000,600001-1000000]"});
    EXPECT_EQ(c.n, 1000000);
}

TEST(SpecJobIds, ABadWordFailsTheCall) {
    Collected c = collect({"5", "0[1]"});
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "0[1]: Job ID out of valid range.\n");
}

/* ---- Open ranges are resolved by the master ---- */

int notACluster(const char *) {
    return 0;
}

/* The cluster-name hook stays the library's own; collect() puts its own
 * in place. */
struct OpenRanges : ::testing::Test {
    tqtest::StandinJhubd hub{"normal"};
    tqtest::HubClient client{hub, {.cluster = nullptr}};
    std::string me;
    void SetUp() override {
        tqtest::registerJobQueryHandlers();
        tvqIsClusterName_ = notACluster;
        /* a query without a user asks for the caller's own jobs */
        struct passwd *pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        me = pw->pw_name;
        hub.preload(1, me);
        hub.withJobs([](std::vector<tqtest::HubJob> &jobs) {
            tqtest::HubJob base = jobs[0];
            jobs.clear();
            for (int index : {2, 3, 5, 8, 9}) {
                tqtest::HubJob j = base;
                j.jobId = id(40, index);
                jobs.push_back(j);
            }
            tqtest::HubJob other = base;
            other.jobId = id(41, 3);
            jobs.push_back(other);
        });
        hub.start();
    }
};

TEST_F(OpenRanges, TheElementsTheMasterKnowsAreTaken) {
    Collected c = collect({"40[5-]"});
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.ids, (std::vector<int64_t>{id(40, 5), id(40, 8), id(40, 9)}));

    /* element order of the list, ascending within each element */
    c = collect({"40[8-,2-:3]"});
    EXPECT_EQ(c.ids, (std::vector<int64_t>{id(40, 8), id(40, 9), id(40, 2), id(40, 5)}));

    c = collect({"40[10-]"});
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "Job Array index out of valid range. \n");
}

TEST_F(OpenRanges, AJobTheMasterDoesNotKnowIsExplained) {
    Collected c = collect({"77[1-]"});
    EXPECT_EQ(c.n, -1);
    EXPECT_EQ(c.err, "Job <77> is not found\n");
}

TEST_F(OpenRanges, JobControlIdsComeFromTheWordsOrFromTheMaster) {
    std::vector<std::string> words = {"jkill", "41", "40[2]"};
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    linux_optind = 1;
    int64_t *ids = nullptr;
    ASSERT_EQ(
        getJobIds(3, argv.data(), nullptr, nullptr, nullptr, nullptr, &ids, 0, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(ids[0], 41);
    EXPECT_EQ(ids[1], id(40, 2));

    /* no word: the jobs of the selection, as the master lists them */
    linux_optind = 1;
    idSpecified = 0;
    char user[] = "all";
    int n = getJobIds(1, argv.data(), nullptr, user, nullptr, nullptr, &ids, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(idSpecified, 2);
    EXPECT_EQ(ids[5], id(41, 3));
}

/* ---- Helpers ---- */

TEST(IndexHelpers, DistinctIndicesAndIdsOfOneWord) {
    std::string w = "3[1-4,2-6:2]";
    int *idx = nullptr;
    ASSERT_EQ(getSpecIdxs(&w[0], &idx), 5);
    EXPECT_EQ(std::vector<int>(idx, idx + 5), (std::vector<int>{1, 2, 3, 4, 6}));
    free(idx);
    std::string plain = "3";
    EXPECT_EQ(getSpecIdxs(&plain[0], &idx), 0);
    EXPECT_EQ(idx, nullptr);
    std::string open = "3[2-]";
    CaptureStderr();
    EXPECT_EQ(getSpecIdxs(&open[0], &idx), -1);
    EXPECT_EQ(GetCapturedStderr(), "3[2-]: You must specify a job array end index.\n");

    int64_t *ids = nullptr;
    ASSERT_EQ(getJobIdList(&w[0], &ids), 5);
    EXPECT_EQ(ids[4], id(3, 6));
    free(ids);
    ASSERT_EQ(getJobIdList(&plain[0], &ids), 1);
    EXPECT_EQ(ids[0], 3);
    free(ids);
    EXPECT_EQ(getJobIdList(&open[0], &ids), -1);
    std::string zero = "0";
    EXPECT_EQ(getJobIdList(&zero[0], &ids), -1);
}

TEST(IndexHelpers, AscendingIndicesFoldIntoRuns) {
    struct {
        std::vector<int> indices;
        std::vector<Elem> runs;
    } cases[] = {
        {{2, 4, 6, 7, 8}, {{2, 6, 2}, {7, 8, 1}}},
        {{1, 3, 5, 6}, {{1, 5, 2}, {6, 6, 1}}},
        {{4}, {{4, 4, 1}}},
        {{5, 3}, {{5, 5, 1}, {3, 3, 1}}},
    };
    for (const auto &c : cases) {
        LIST_T *list = nullptr;
        for (int i : c.indices)
            ASSERT_EQ(addJobIndex2RangeList(id(9, i), &list), 0);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list->name, "Array index range List");
        jobArrayRange r;
        memset(&r, 0, sizeof r);
        ASSERT_EQ(fillJobArrayIdRange(&r, list), 0);
        std::vector<Elem> got;
        for (int i = 0; i < r.count; i++)
            got.push_back({r.starts[i], r.ends[i], r.steps[i]});
        EXPECT_EQ(got, c.runs);
        free(r.starts);
        free(r.ends);
        free(r.steps);
        listDestroy(list, [](LIST_ENTRY_T *e) { free(e); });
    }
}

TEST(IndexHelpers, SortByJobThenIndexWithinTheArray) {
    struct {
        std::vector<int64_t> in, out;
    } cases[] = {
        {{id(7, 3), 5, id(7, 1), id(2, 9), 3}, {id(2, 9), 3, 5, id(7, 1), id(7, 3)}},
        /* a whole job and its elements: the array keeps its size */
        {{id(5, 2), 5, id(5, 1), 5}, {5, 5, id(5, 1), id(5, 2)}},
        /* job numbers of the upper half compare as the signed numbers they print as */
        {{id(0x7fffffff), (int64_t)0x80000001u, 1}, {(int64_t)0x80000001u, 1, id(0x7fffffff)}},
    };
    for (auto &c : cases) {
        std::vector<int64_t> ids = c.in;
        ASSERT_EQ(sortJobIds(ids.data(), (int)ids.size()), 0);
        EXPECT_EQ(ids, c.out);
    }
    int a = -2147483647 - 1, b = 1;
    EXPECT_LT(cmpint(&a, &b), 0);
    EXPECT_GT(cmpint(&b, &a), 0);
}

} // namespace
