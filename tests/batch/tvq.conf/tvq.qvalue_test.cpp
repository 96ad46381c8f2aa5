/* Value parsers of queue keywords shared with the submission checks. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;

// Calls the value parsers directly, without a queue file, and checks return code, stored value,
// log and tvqerrno side by side. Queue supplies a zeroed record for parsers that store into one,
// str() makes a null pointer comparable and distinct from an empty string, and words() collects
// what the word reader yields. Many tests walk a table of inputs placed on both sides of a limit.
// As tvqerrno is global, tests that check it set it to 0 before the call.
std::string str(const char *s) {
    return s ? s : "(null)";
}

// Owns a record and the heap strings that the parsers hang on it. It must not be copied, since two
// destructors would free the same pointers.
struct Queue {
    queueInfoEnt q;
    Queue() {
        // Has to come before the name is set. It leaves the text pointers null, so the destructor
        // can free fields that a test did not fill.
        memset(&q, 0, sizeof q);
        q.queueName = strdup("night");
    }
    ~Queue() {
        free(q.queueName);
        free(q.suspendActCmd);
        free(q.resumeActCmd);
        free(q.terminateActCmd);
        free(q.requeueExitValues);
    }
};

TEST(JobControls, EntriesFillTheActionsOrFailWithTheirCode) {
    struct Case {
        const char *value;
        // 0 or the code of the first bad entry; reading stops there.
        int rc;
        // The expected texts show what is stored: CHKPNT becomes SIG_CHKPNT, a blank after '[' is
        // dropped but one before ']' stays, and a repeated keyword keeps its last value.
        // "SUSPEND[]" stores an empty text, not a null.
        const char *suspend, *resume, *terminate;
    } cases[] = {
        {"SUSPEND[kill -STOP] RESUME[kill -CONT]", 0, "kill -STOP", "kill -CONT", nullptr},
        {"SUSPEND[CHKPNT] TERMINATE[CHKPNT]", 0, "SIG_CHKPNT", nullptr, "SIG_CHKPNT"},
        {"SUSPEND[ kill -9 ]", 0, "kill -9 ", nullptr, nullptr},
        {"SUSPEND[]", 0, "", nullptr, nullptr},
        {"   ", 0, nullptr, nullptr, nullptr},
        {"SUSPEND[a] SUSPEND[b]", 0, "b", nullptr, nullptr},
        {"RESUME[CHKPNT]", SIGACT_CHKPNT_RESUME, nullptr, nullptr, nullptr},
        {"suspend[kill]", SIGACT_BAD_KEYWORD, nullptr, nullptr, nullptr},
        {"SUSPEND kill", SIGACT_NO_OPEN, nullptr, nullptr, nullptr},
        {"SUSPEND[kill", SIGACT_NO_CLOSE, nullptr, nullptr, nullptr},
        {"[kill]", SIGACT_NO_KEYWORD, nullptr, nullptr, nullptr},
        /* what was stored before the bad entry stays */
        {"SUSPEND[a] RESUME b", SIGACT_NO_OPEN, "a", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        Queue q;
        tvqerrno = 0;
        int line = 7;
        EXPECT_EQ(parseSigActCmd(&q.q, c.value, nullptr, &line, ""), c.rc) << c.value;
        EXPECT_EQ(str(q.q.suspendActCmd), str(c.suspend)) << c.value;
        EXPECT_EQ(str(q.q.resumeActCmd), str(c.resume)) << c.value;
        EXPECT_EQ(str(q.q.terminateActCmd), str(c.terminate)) << c.value;
        // CHKPNT in RESUME is reported by its return code alone, while the other failures also set
        // tvqerrno.
        int want = c.rc == 0 || c.rc == SIGACT_CHKPNT_RESUME ? 0 : TVQE_CONF_WARNING;
        EXPECT_EQ(tvqerrno, want) << c.value;
    }
}

TEST(JobControls, SyntaxMessagesOnlyWithAFileName) {
    Queue q;
    int line = 12;
    LogCapture log;
    // Without a file name the code is the same but nothing is logged, which suits callers that
    // report in their own way.
    EXPECT_EQ(parseSigActCmd(&q.q, "SUSPEND kill", nullptr, &line, " in section Queue ending"),
              SIGACT_NO_OPEN);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(parseSigActCmd(&q.q, "SUSPEND kill", "tvq.queues", &line, " in section Queue ending"),
              SIGACT_NO_OPEN);
    EXPECT_TRUE(log.has("parseSigActCmd:File tvq.queues  in section Queue ending at line 12: '[' is missing"))
        << log.text();
    log.clear();
    // The section text goes into the message as given. It has no leading blank here, so one blank
    // follows the file name, where the message before has two.
    EXPECT_EQ(parseSigActCmd(&q.q, "RESUME[CHKPNT]", "tvq.queues", &line, "in section Queue ending"),
              SIGACT_CHKPNT_RESUME);
    EXPECT_TRUE(log.has("parseSigActCmd: File tvq.queues in section Queue ending at line 12: 'CHKPNT' is not "
                        "valid in RESUME"))
        << log.text();
}

TEST(JobControls, AnOverlongActionIsDroppedAndReadingGoesOn) {
    Queue q;
    int line = 3;
    // The two words and the blank make 2000 + 1 + 2100 = 4101 characters. Neither word is over
    // 4094 by itself, so the limit must be applied to the whole action.
    std::string value = "SUSPEND[" + std::string(2000, 'a') + " " + std::string(2100, 'b') + "] RESUME[go]";
    LogCapture log;
    tvqerrno = 0;
    // Still 0, as the dropped action does not end the reading; tvqerrno and the log are the signs
    // of the loss.
    EXPECT_EQ(parseSigActCmd(&q.q, value.c_str(), "tvq.queues", &line, ""), 0);
    EXPECT_EQ(q.q.suspendActCmd, nullptr);
    EXPECT_EQ(str(q.q.resumeActCmd), "go");
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    EXPECT_TRUE(log.has("JOB_CONTROLS of the queue <night> is too long;the number of characters must be less "
                        "than or equal to 4094; ignoring"))
        << log.text();
}

TEST(TerminateWhen, CausesMarkTheirSignalEntries) {
    int map[QUEUE_SIGMAP_LEN] = {};
    int line = 1;
    EXPECT_EQ(terminateWhen(map, "WINDOW PREEMPT", nullptr, &line, ""), 0);
    // Walks the whole map, to show that entries of causes not named stay untouched.
    for (int i = 0; i < QUEUE_SIGMAP_LEN; i++)
        EXPECT_EQ(map[i], i == 7 || i == 6 ? QUEUE_SIGMAP_TERMINATE : 0) << i;

    int map2[QUEUE_SIGMAP_LEN] = {};
    tvqerrno = 0;
    // CPU is not a known cause and ends the reading with -1, but the mark that LOAD made before it
    // stays in the map.
    EXPECT_EQ(terminateWhen(map2, "LOAD CPU USER", nullptr, &line, ""), -1);
    EXPECT_EQ(map2[5], QUEUE_SIGMAP_TERMINATE);
    EXPECT_EQ(map2[4], 0); /* after the bad word: not read */
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    // Causes are matched by case, so the lower-case word is refused.
    EXPECT_EQ(terminateWhen(map2, "load", nullptr, &line, ""), -1);
}

TEST(Warning, PeriodsInMinutesOrHoursAndMinutes) {
    struct Case {
        // Plain minutes or hours:minutes, with no blanks, units or seconds. Minutes may pass 59:
        // 1:75 is 60 + 75 = 135 minutes, or 8100 seconds. An hour part of 0 is refused.
        const char *text;
        // The largest accepted period is 35791393 minutes, 2147483580 seconds. 596522:73 reaches
        // the same limit, as 596522 * 60 + 73 = 35791393; one minute more gives -1 in either form.
        int seconds;
    } cases[] = {
        {"10", 600},
        {"1:30", 5400},
        {"1:75", 8100},
        {"35791393", 2147483580},
        {"596522:73", 2147483580},
        {"35791394", -1},
        {"596522:74", -1},
        {"596523:0", -1},
        {"0:30", -1},
        {"30:", -1},
        {":30", -1},
        {" 10", -1},
        {"0", -1},
        {"1:30:00", -1},
        {"10m", -1},
        {"-5", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseWarningPeriod(c.text), c.seconds) << str(c.text);
}

TEST(Warning, ActionTurnsTheCheckpointIntoItsSignalName) {
    // The match is exact: lower case or a trailing blank leaves the text as it is.
    for (auto [in, out] : std::vector<std::pair<const char *, const char *>>{
             {"CHKPNT", "SIG_CHKPNT"}, {"chkpnt", "chkpnt"}, {"USR1", "USR1"}, {"CHKPNT ", "CHKPNT "}}) {
        char *got = parseWarningAction(in);
        EXPECT_EQ(str(got), out);
        // The result belongs to the caller, also when the text was not changed.
        free(got);
    }
    EXPECT_EQ(parseWarningAction(nullptr), nullptr);
}

std::vector<std::string> words(const char *text) {
    std::string copy(text);
    // The reader moves this cursor through the text, so it gets a writable copy that lives as long
    // as the loop.
    char *cursor = copy.data();
    std::vector<std::string> out;
    // Each word is copied into the vector before the next call, as the reader hands out its own
    // buffer.
    while (char *w = a_getNextWord_(&cursor))
        out.push_back(w);
    return out;
}

TEST(WordReader, ParenthesesComeOffTheWords) {
    using V = std::vector<std::string>;
    // An opening parenthesis stays on the end of its word, a closing one becomes a word of its
    // own.
    EXPECT_EQ(words("EXCLUDE(1 2)"), (V{"EXCLUDE(", "1", "2", ")"}));
    EXPECT_EQ(words("3)"), (V{"3", ")"}));
    EXPECT_EQ(words(") a"), (V{")", "a"}));
    EXPECT_EQ(words("f(x)"), (V{"f(", "x", ")"}));
    EXPECT_EQ(words("  "), V{});

    /* Several parentheses in one word: the cut is at the first, the next
     * word begins after the last '(' or on the last ')'. */
    const struct {
        // The long row has 5000 letters: 4095 fill the first piece and 905 remain, which get the
        // first '(' while the second is skipped.
        std::string text;
        V want;
    } cases[] = {
        {"A((B", {"A(", "B"}},
        {"((1 2))", {"(", "1", "2", ")"}},
        {"a))", {"a", ")"}},
        {"a)b)", {"a", ")"}},
        {"x(y)z", {"x(", "y", ")z"}},
        {")a)", {")a)"}},
        {"EXCLUDE( 1 )", {"EXCLUDE(", "1", ")"}},
        /* A word longer than the reader's buffer comes in pieces; the cut
         * of a later piece is measured within it. */
        {std::string(5000, 'a') + "((b", {std::string(4095, 'a'), std::string(905, 'a') + "(", "b"}},
    };
    for (const auto &c : cases) {
        // Shortened, so the row with 5000 letters does not flood the trace.
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(words(c.text.c_str()), c.want);
    }
}

TEST(RequeueExitValues, TheCheckedTextGoesIntoTheQueue) {
    Queue q;
    int line = 4;
    // Here 1 means accepted and 0 refused, unlike the parsers that return 0 for success.
    EXPECT_EQ(checkRequeEValues(&q.q, "1 2", "tvq.queues", &line), 1);
    ASSERT_NE(q.q.requeueExitValues, nullptr);
    EXPECT_NE(strstr(q.q.requeueExitValues, "2"), nullptr) << q.q.requeueExitValues;
    // Started after the accepted call, so any text in it comes from the refused one.
    LogCapture log;
    EXPECT_EQ(checkRequeEValues(&q.q, "x", "tvq.queues", &line), 0);
    EXPECT_NE(log.text(), "");
}

TEST(SuccessExitValues, AcceptedWordsAndMessagesPerMode) {
    LogCapture log;
    char *out = nullptr;
    tvqerrno = 0;
    // The -1 says that some word was refused, not that the result is empty: 0 and 1 are still
    // handed out, while the second 1, 256 and x are left out.
    EXPECT_EQ(successEValuesCheck(&out, "0 1 1 256 x", "tvq.queues", "night", 40, SUCCESS_EVALUES_QUEUE), -1);
    EXPECT_EQ(str(out), "0 1 ");
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    free(out);
    EXPECT_TRUE(
        log.has("successEValueCheck: File tvq.queues in section Queue ending at line 40: Success exit "
                "value <1> for queue <night> is repeated. Ignoring"))
        << log.text();
    EXPECT_TRUE(
        log.has("Success exit value <256> for queue <night> is not an integer between 0-255. Ignoring"));
    EXPECT_TRUE(
        log.has("Success exit value <x> for queue <night> is not an integer between 0-255. Ignoring"));
    EXPECT_FALSE(log.has("are not valid"));

    log.clear();
    // The earlier text has been freed, so the pointer is cleared before it is used again.
    out = nullptr;
    EXPECT_EQ(successEValuesCheck(&out, "x", "app.conf", "fluid", 2, SUCCESS_EVALUES_APP), -1);
    // With no accepted word the result is a single blank and not null, and it still has to be
    // freed.
    EXPECT_EQ(str(out), " ");
    free(out);
    EXPECT_TRUE(log.has("successEValueCheck: Success exit value <x> for application profile <fluid> in "
                        "<app.conf> is not an integer between 0-255; ignoring"));
    EXPECT_TRUE(log.has("successEValueCheck: SUCCESS_EXIT_VALUES <x> are not valid for application profile "
                        "<fluid> in <app.conf>; ignoring"));

    log.clear();
    out = nullptr;
    // In this mode neither a file nor a name is needed, and refusals show in the return code
    // alone. The repeated 3 gives -1 although 3 itself is accepted.
    EXPECT_EQ(successEValuesCheck(&out, "3 3", nullptr, nullptr, 0, 2), -1);
    EXPECT_EQ(str(out), "3 ");
    free(out);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(successEValuesCheck(&out, nullptr, nullptr, nullptr, 0, 2), -1);
}

TEST(SuccessExitValues, EveryValueOnceFitsTheResult) {
    std::string all;
    // All 256 values come to 10 * 2 + 90 * 3 + 156 * 4 = 914 characters with their blanks. Since
    // repeats are dropped, no result can be longer. Counting down also shows that the order is
    // kept and not sorted.
    for (int v = 255; v >= 0; v--)
        all += std::to_string(v) + " ";
    char *out = nullptr;
    ASSERT_EQ(successEValuesCheck(&out, all.c_str(), nullptr, nullptr, 0, 2), 0);
    EXPECT_EQ(str(out), all);
    free(out);
}

TEST(Reserve, MaxReserveTimeAndTheAttributeBits) {
    struct Case {
        const char *key, *value;
        // The bits come from two places: RESOURCE_RESERVE sets one by its key, BACKFILL another as
        // a word of the value. On failure both fields stay 0. The time runs from 1 to 2147483646,
        // and a blank is taken before ']' but not after '['.
        int rc, reserveTime, attrib;
        const char *message;
    } cases[] = {
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[5]", 0, 5, 0, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[5] BACKFILL", 0, 5, QUEUE_ATTR_BACKFILL, nullptr},
        {"RESOURCE_RESERVE", "MAX_RESERVE_TIME[5]", 0, 5, QUEUE_ATTR_RESOURCE_RESERVE, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME  [5 ]", 0, 5, 0, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[2147483646]", 0, 2147483646, 0, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[ 5]", -1, 0, 0,
         "getReserve: File tvq.queues in section Queue ending at line 9: MAX_RESERVE_TIME is specified "
         "without "
         "']';ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[5x]", -1, 0, 0,
         "MAX_RESERVE_TIME is specified without ']'; ignoring SLOT_RESERVE"},
        /* another keyword: an identical message would only be counted */
        {"RESOURCE_RESERVE", "MAX_RESERVE_TIME[5", -1, 0, 0,
         "MAX_RESERVE_TIME is specified without ']'; ignoring RESOURCE_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[0]", -1, 0, 0,
         "Value <0> of MAX_RESERVE_TIME for queue <night> is not an integer between 1 and 2147483646, "
         "inclusive; ignored."},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[2147483647]", -1, 0, 0, "is not an integer between 1 and"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME 5", -1, 0, 0,
         "MAX_RESERVE_TIME <MAX_RESERVE_TIME 5> is specified without '['; ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME  ", -1, 0, 0,
         "you must specify a time period for MAX_RESERVE_TIME; ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "max_reserve_time[5]", -1, 0, 0,
         "You must specify keyword MAX_RESERVE_TIME; ignoring SLOT_RESERVE"},
    };
    for (const Case &c : cases) {
        Queue q;
        // The row's fields are plain char pointers, hence the casts. They point at string
        // literals, so the parser may read but not write them.
        keymap row = {const_cast<char *>(c.key), const_cast<char *>(c.value), 0};
        LogCapture log;
        tvqerrno = 0;
        EXPECT_EQ(getReserve(&q.q, "tvq.queues", 9, &row), c.rc) << c.value;
        EXPECT_EQ(q.q.reserveTime, c.reserveTime) << c.value;
        EXPECT_EQ(q.q.qAttrib, c.attrib) << c.value;
        if (c.message) {
            EXPECT_TRUE(log.has(c.message)) << c.value << "\n" << log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            // An accepted value must not log anything at all.
            EXPECT_EQ(log.text(), "") << c.value;
        }
    }
}

TEST(RelaxDispatchOrder, SwitchesAndBracketedEntries) {
    struct Case {
        const char *value;
        int rc;
        // "-" means the buffer was not written. Switch words such as yes, N or an empty value are
        // accepted without touching either buffer.
        const char *reuse, *share;
    } cases[] = {
        {"yes", 0, "-", "-"},
        {"N", 0, "-", "-"},
        {"", 0, "-", "-"},
        {"share[x]ALLOC_REUSE_DURATION[5 10]", 0, "5 10", "x"},
        {"  SHARE [a] share[b] ", 0, "-", "b"},
        {"SHARE x", -1, "-", "-"},
        {"SHARE[x", -1, "-", "-"},
        {"SHARE[x] OTHER[y]", -1, "-", "x"},
    };
    for (const Case &c : cases) {
        // Both buffers are preset, so a write can be told from none. An entry stored before a bad
        // one stays: "SHARE[x] OTHER[y]" fails, yet share holds x. Of two SHARE entries the last
        // one wins.
        char reuse[RELAX_DISPATCH_TEXT_LEN] = "-", share[RELAX_DISPATCH_TEXT_LEN] = "-";
        EXPECT_EQ(checkRelaxJobDispatchOrderStr(c.value, reuse, share), c.rc) << c.value;
        EXPECT_STREQ(reuse, c.reuse) << c.value;
        EXPECT_STREQ(share, c.share) << c.value;
    }
    char reuse[RELAX_DISPATCH_TEXT_LEN] = "", share[RELAX_DISPATCH_TEXT_LEN] = "";
    // Entries of 510 and 511 characters stand on either side of the limit; the longer one is
    // refused, not cut short.
    std::string fits = "SHARE[" + std::string(510, 's') + "]", over = "SHARE[" + std::string(511, 's') + "]";
    EXPECT_EQ(checkRelaxJobDispatchOrderStr(fits.c_str(), reuse, share), 0);
    EXPECT_EQ(strlen(share), 510u);
    EXPECT_EQ(checkRelaxJobDispatchOrderStr(over.c_str(), reuse, share), -1);
    EXPECT_EQ(checkRelaxJobDispatchOrderStr(nullptr, reuse, share), -1);
    EXPECT_EQ(checkRelaxJobDispatchOrderStr("yes", nullptr, share), -1);
}

TEST(CpuFrequency, UnitsRangeAndSinglePrecision) {
    struct Case {
        const char *text;
        // The result is in kHz, and a number without a unit counts as GHz, so 2.5 gives 2500000.
        // -1 marks text that is no positive frequency, -2 a frequency out of range, such as 0.5KHz
        // or 2000GHz. A null text is accepted and gives 0.
        int rc, kHz;
    } cases[] = {
        {"2GHz", 0, 2000000},
        {"2.5", 0, 2500000},
        {"800 MHz", 0, 800000},
        {" 100KHz ", 0, 100},
        {"1KHz", 0, 1},
        {"1000GHz", 0, 1000000000},
        /* single precision: 4.1 stays 4100000 where doubles truncate to 4099999,
         * and 16777217 is no float */
        {"4.1", 0, 4100000},
        {"16777217KHz", 0, 16777216},
        {"2ghz", -1, 0},
        {"0", -1, 0},
        {"GHz", -1, 0},
        {"x", -1, 0},
        {"-2GHz", -1, 0},
        {"2000GHz", -2, 0},
        {"0.5KHz", -2, 0},
        {nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts at an odd value, so the expected 0 proves that the result is written on failure
        // and for a null text too.
        int f = 77;
        EXPECT_EQ(cpuFrequencyCheck(c.text, &f), c.rc) << str(c.text);
        EXPECT_EQ(f, c.kHz) << str(c.text);
    }
}

} // namespace
