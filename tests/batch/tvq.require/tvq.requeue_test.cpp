/* Requeue exit value lists: the check in each of its contexts, the cleaned
 * text it hands back, and the entries the parser builds. */
#include "batch/tvq.require/tvq.requeue.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

// Everything one check leaves behind, copied so that it outlives the buffers and the capture.
struct Checked {
    int rc;
    int err;
    std::string clean; /* "(none)" when none was handed back */
    std::string stderrText;
};

// The default file, name and line reappear in the expected log texts, so a change here must be
// made there too. tvqerrno is cleared first, since an accepted text need not set it. The braces
// evaluate from left to right, so the error number is saved before the capture is stopped.
Checked check(const char *text, int context, const char *file = "qf", const char *name = "normal",
              int line = 7) {
    tvqerrno = 0;
    char *clean = nullptr;
    tqtest::FdCapture cap(2);
    int rc = requeueEValuesCheck(&clean, text, file, name, line, context);
    Checked c{rc, tvqerrno, clean ? clean : "(none)", cap.stop()};
    free(clean);
    return c;
}

// A submission stops at its first bad word, prints that word and hands back no text. 299 is a word
// that is no integer from 0 to 255, 300 a repeat, 301 a plain value beside all, 302 a "~" value
// without all, 303 an empty text and 333 EXCLUDE without a bracket. The group and the words
// outside it are judged apart: in "EXCLUDE(all) ~3" the all does not serve the ~3.
TEST(RequeueCheck, SubmissionTexts) {
    struct Case {
        const char *text;
        int err; /* 0: accepted */
        const char *clean;
        const char *printed;
    } cases[] = {
        {"1 2 3", 0, "1 2 3", ""},
        {"EXCLUDE(4 5) 6", 0, "EXCLUDE( 4 5 ) 6", ""},
        {"exclude(4) 6", 0, "exclude( 4 ) 6", ""},
        {"all ~1 ~2", 0, "all ~1 ~2", ""},
        {"all ~0", 0, "all ~0", ""},
        {"EXCLUDE(all ~3)", 0, "EXCLUDE( all ~3 )", ""},
        {"0 0", 0, "0 0", ""}, /* 0 is never reported as repeated here */
        {"all 5", 301, nullptr, "5: "},
        {"~5", 302, nullptr, "~5: "},
        {"EXCLUDE(all) ~3", 302, nullptr, "~3: "},
        {"all all", 300, nullptr, "all: "},
        {"3 3", 300, nullptr, "3: "},
        {"all ~4 ~4", 300, nullptr, "~4: "},
        {"256", 299, nullptr, "256: "},
        {"-1", 299, nullptr, "-1: "},
        {"abc", 299, nullptr, "abc: "},
        {"~x", 299, nullptr, "~x: "},
        {"99999999999999999999", 299, nullptr, "99999999999999999999: "},
        {"1 ) 2", 299, nullptr, "): "}, /* a closing bracket without a group */
        {"EXCLUDE 1", 333, nullptr, "EXCLUDE: "},
        {"", 303, nullptr, ": "},
    };
    for (const Case &c : cases) {
        Checked r = check(c.text, RQ_CTX_SUBMIT);
        EXPECT_EQ(r.rc, c.err ? -1 : 0) << c.text;
        // The error number is compared only for refusals.
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.text;
        }
        EXPECT_EQ(r.clean, c.clean ? c.clean : "(none)") << c.text;
        EXPECT_EQ(r.stderrText, c.printed) << c.text;
    }
}

/* Outside a submission every bad word is logged and left out, checking
 * goes on, and the cleaned text of what was good still comes back. */
TEST(RequeueCheck, ConfigurationContextsLogAndGoOn) {
    struct Case {
        const char *text;
        int context;
        int rc;
        const char *clean;
        std::vector<const char *> logged;
    } cases[] = {
        {"all all 4",
         RQ_CTX_QUEUE,
         -1,
         "all",
         {"requeueEValuesCheck: File qf in section Queue ending at line 7: requeue exit value <all> for "
          "queue "
          "<normal> is repeated; ignoring",
          "requeue exit value <4> for queue <normal> with \"all\""}},
        {"",
         RQ_CTX_QUEUE,
         -1,
         nullptr,
         {"File qf in section Queue ending at line 7: No valid requeue exit values <> for queue <normal>"}},
        {"EXCLUDE 1", RQ_CTX_QUEUE, 0, "EXCLUDE 1", {}},
        {"x 2",
         RQ_CTX_APP,
         -1,
         "2",
         {"requeueEValuesCheck: REQUEUE_EXIT_VALUES <x> of application profile <normal> in <qf> is not an "
          "integer between 0-255; ignoring"}},
        {"0 99 5",
         RQ_CTX_PARAMS,
         -1,
         "5",
         {"File qf in the Parameters section ending at line 7: Requeue exit value <0> must be an integer "
          "between "
          "1-98 or 100-255",
          "Requeue exit value <99> must be an integer"}},
        {"EXCLUDE(3) 4",
         RQ_CTX_PARAMS,
         -1,
         "3 4",
         {"Requeue exit value <EXCLUDE(> must be", "Requeue exit value <)> must"}},
        {"all 5", RQ_CTX_PARAMS, -1, "all", {"The value \"all\" overrides the specific exit value <5>"}},
        {"~5",
         RQ_CTX_PARAMS,
         -1,
         nullptr,
         {"The value <~5> can only be specified when using the keyword \"all\""}},
        {"all ~5", RQ_CTX_PARAMS, 0, "all ~5", {}},
        {"3 3", RQ_CTX_PARAMS, -1, "3", {"An exit value <3> in PREEXEC_EXCLUDE_EXIT_VALUES"}},
    };
    for (const Case &c : cases) {
        // Must exist before the check runs, or its log lines would be missed.
        tqtest::LogCapture log;
        Checked r = check(c.text, c.context);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        if (c.rc) {
            // Here the error number is the same for every kind of bad word; only the log tells
            // them apart.
            EXPECT_EQ(r.err, 98) << c.text;
        }
        EXPECT_EQ(r.clean, c.clean ? c.clean : "(none)") << c.text;
        EXPECT_EQ(r.stderrText, "") << c.text;
        for (const char *piece : c.logged)
            EXPECT_TRUE(log.has(piece)) << c.text << " lacks " << piece << " in\n" << log.text();
        // An accepted text must not leave a line from the check in the log.
        if (c.logged.empty()) {
            EXPECT_EQ(log.text().find("requeueEValuesCheck"), std::string::npos) << c.text;
        }
    }
}

struct Parsed {
    int count;
    int err;
    int warning;
    std::vector<requeueExitValue> v;
};

// Runs the parser and copies its entries before the array is freed. The pointer starts as a
// non-null dummy, so a failure that did not reset it to null would show. The free below relies on
// the parser replacing the dummy on every path.
Parsed parse(const char *text, int context) {
    tvqerrno = 0;
    requeueExitValue *a = reinterpret_cast<requeueExitValue *>(1);
    int warning = 0;
    int n = requeueEStructParse(&a, text, &warning, context);
    Parsed p{n, tvqerrno, warning, {}};
    if (n > 0) p.v.assign(a, a + n);
    if (n < 0) {
        EXPECT_EQ(a, nullptr) << text;
    }
    free(a);
    return p;
}

// Compares the three fields one by one, the end marker included, since the entries are plain
// structs.
bool same(const std::vector<requeueExitValue> &a, const std::vector<requeueExitValue> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].kind != b[i].kind || a[i].value != b[i].value || a[i].valid != b[i].valid) return false;
    return true;
}

TEST(RequeueParse, EntriesEndWithTheMarker) {
    // The marker is recognised by its kind, 255, and is part of the returned count: "1 2 3" gives
    // 4, and an empty text gives 1. In the entries below, kind 1 is an excluded value, and plain
    // values in the Parameters context get it as well. all is stored as 2147483647 and ~n as -n.
    // As -0 would equal 0, ~0 is stored as 2147483646.
    const requeueExitValue END = {255, 0, 0};
    struct Case {
        const char *text;
        int context;
        std::vector<requeueExitValue> entries; /* without the end marker */
        int warning;
    } cases[] = {
        {"1 2 3", RQ_CTX_SUBMIT, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, 0},
        {"", RQ_CTX_SUBMIT, {}, 0},
        {"EXCLUDE(4 5) 6", RQ_CTX_SUBMIT, {{1, 4, 1}, {1, 5, 1}, {0, 6, 1}}, 0},
        {"all ~1 ~0", RQ_CTX_SUBMIT, {{0, 2147483647, 1}, {0, -1, 1}, {0, 2147483646, 1}}, 0},
        {"abc 7", RQ_CTX_SUBMIT, {{0, 7, 1}}, 0}, /* left to the check */
        {"1 2", RQ_CTX_PARAMS, {{1, 1, 1}, {1, 2, 1}}, 0},
        {"1 1 300 2", RQ_CTX_QUEUE, {{0, 1, 1}, {0, 2, 1}}, 1},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text, c.context);
        std::vector<requeueExitValue> want = c.entries;
        want.push_back(END);
        EXPECT_EQ(p.count, (int)want.size()) << c.text;
        EXPECT_TRUE(same(p.v, want)) << c.text;
        // The flag is raised when the parser drops a repeat or a value out of range, as in "1 1
        // 300 2". A word that is no number, like abc, is dropped without it.
        EXPECT_EQ(p.warning, c.warning) << c.text;
    }
}

// The parser is stricter about zero than the check: "0 0" passes the check above but is a repeat
// here.
TEST(RequeueParse, SubmissionRefusesBadAndRepeatedValues) {
    struct Case {
        const char *text;
        int err;
    } cases[] = {{"0 0", 300}, {"all all", 300}, {"~3 ~3", 300}, {"256", 299}, {"-4", 299}, {"~300", 299}};
    for (const Case &c : cases) {
        Parsed p = parse(c.text, RQ_CTX_SUBMIT);
        EXPECT_EQ(p.count, -1) << c.text;
        EXPECT_EQ(p.err, c.err) << c.text;
        EXPECT_EQ(p.warning, 0) << c.text; /* a submission never writes the flag */
    }
}

/* More entries than the first allocation holds. */
TEST(RequeueParse, LongListsGrow) {
    std::string text;
    for (int i = 1; i <= 200; i++)
        text += std::to_string(i) + " ";
    Parsed p = parse(text.c_str(), RQ_CTX_SUBMIT);
    // 200 values and the marker. The test must stop on another count, because the lines below
    // index up to 200.
    ASSERT_EQ(p.count, 201);
    EXPECT_EQ(p.v[199].value, 200);
    EXPECT_EQ(p.v[200].kind, 255);
}

// An opening bracket ends the word it belongs to, while a closing one starts a new word, so
// "a(b)c" gives "a(", "b" and ")c".
TEST(BracketWords, GroupsSplitAtTheirBrackets) {
    struct Case {
        const char *text;
        std::vector<std::string> words;
    } cases[] = {
        {"EXCLUDE(1 2) 3", {"EXCLUDE(", "1", "2", ")", "3"}},
        {"  a(b)c  ", {"a(", "b", ")c"}},
        {"1))", {"1", ")"}}, /* the word goes on from its last ")" */
        {"", {}},
    };
    for (const Case &c : cases) {
        std::string copy = c.text;
        char *cur = copy.data();
        std::vector<std::string> got;
        // Each call moves the cursor past the word it returns, and null ends the text. It works on
        // a writable copy of the table's text.
        while (char *w = a_getNextWord_(&cur))
            got.push_back(w);
        EXPECT_EQ(got, c.words) << c.text;
    }
}

} // namespace
