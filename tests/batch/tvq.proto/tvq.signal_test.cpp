#include "batch/tvq.h"

#include <limits.h>

#include <string>

#include <gtest/gtest.h>

TEST(TvqSignal, TableRows) {
    for (int i = 0; i < TVQ_NSIG; i++) {
        bool unused = i == 0 || i == 26 || i == 27;
        EXPECT_EQ(tvqSig_map[i], unused ? TVQ_SIG_NULL : -i) << i;
        if (unused) {
            EXPECT_STREQ(tvqSigSymbol[i], "SIG_NULL") << i;
        }
    }
    struct {
        int row;
        const char *name;
        int dflt;
    } rows[] = {{1, "SIG_CHKPNT", -1},           {3, "SIG_DELETE_JOB", -3},   {4, "SIG_SUSP_USER", 19},
                {8, "SIG_SUSP_OTHER", 19},       {9, "SIG_RESUME_USER", 18},  {13, "SIG_RESUME_OTHER", 18},
                {14, "SIG_TERM_USER", 9},        {23, "SIG_KILL_REQUEUE", 9}, {25, "SIG_TERM_MEMLIMIT", 9},
                {28, "SIG_TERM_THREADLIMIT", 9}, {30, "SIG_TERM_CTRL_PID", 9}};
    for (auto &r : rows) {
        EXPECT_STREQ(tvqSigSymbol[r.row], r.name);
        EXPECT_EQ(defaultSigValue[r.row], r.dflt) << r.name;
    }
}

TEST(TvqSignal, NameToValue) {
    struct {
        const char *name;
        int value;
    } cases[] = {
        {"SIG_TERM_USER", -14},
        {"SIG_CHKPNT", -1},
        {"SIG_TERM_SWAPLIMIT", -29},
        {"SIG_NULL", TVQ_SIG_NULL},
        {"SIG_TERM_CTRL_PID", TVQ_SIG_NONE},
        {"9", 9},
        {"SIGKILL", 9},
        {"TERM", 15},
        {"", TVQ_SIG_NONE},
        {nullptr, TVQ_SIG_NONE},
        {"sig_term_user", TVQ_SIG_NONE},
        {"SIG_TERM_USERX", TVQ_SIG_NONE},
    };
    for (auto &c : cases)
        EXPECT_EQ(sigNameToValue_(c.name), c.value) << (c.name ? c.name : "(null)");
}

TEST(TvqSignal, SymbolOfAValue) {
    struct {
        int value;
        const char *name;
    } cases[] = {{-4, "SIG_SUSP_USER"}, {-29, "SIG_TERM_SWAPLIMIT"},
                 {-30, "UNKNOWN"},      {-31, "UNKNOWN"},
                 {INT_MIN, "UNKNOWN"},  {0, ""},
                 {9, "KILL"},           {31, "USR2"},
                 {32, "UNKNOWN"},       {-1, "SIG_CHKPNT"}};
    for (auto &c : cases)
        EXPECT_STREQ(getTvqSigSymbol(c.value), c.name) << c.value;
    /* Batch and system names live in separate buffers. */
    char *batch = getTvqSigSymbol(-14);
    char *sys = getTvqSigSymbol(15);
    EXPECT_STREQ(batch, "SIG_TERM_USER");
    EXPECT_STREQ(sys, "TERM");
}

TEST(TvqSignal, DefaultSignalOfAnAction) {
    struct {
        int value;
        const char *action;
        int result;
    } cases[] = {
        {-5, nullptr, 19},          {-5, "", 19},
        {-5, "SIG_CHKPNT", -5},     {-5, "SIG_CHKPNT_COPY", -5},
        {-5, "SIG_TERM_USER", -14}, {-5, "no-such-action", -5},
        {-5, "SIGTERM", 15},        {-10, nullptr, 18},
        {-14, nullptr, 9},          {-30, nullptr, 9},
        {-23, nullptr, -23},        {-23, "SIG_TERM_USER", -23},
        {-1, "SIGKILL", -1},        {-3, "SIGKILL", -3},
        {-27, "SIGKILL", -27},      {-31, nullptr, -31},
        {0, "SIGKILL", 0},          {15, nullptr, 15},
    };
    for (auto &c : cases)
        EXPECT_EQ(getDefSigValue_(c.value, c.action), c.result)
            << c.value << " " << (c.action ? c.action : "(null)");
}

TEST(TvqSignal, TerminatingAndSuspendingValues) {
    for (int v = -35; v <= 5; v++) {
        bool term = v == -3 || (v <= -14 && v >= -25) || (v <= -28 && v >= -30);
        bool susp = v <= -4 && v >= -8;
        EXPECT_EQ(isSigTerm(v), term ? 1 : 0) << v;
        EXPECT_EQ(isSigSusp(v), susp ? 1 : 0) << v;
    }
}

TEST(TvqSignal, TerminationReasonNames) {
    struct {
        int code;
        const char *name;
    } cases[] = {{1, "TERM_PREEMPT"},
                 {17, "TERM_EXTERNAL_SIGNAL"},
                 {29, "TERM_DATA"},
                 {30, nullptr},
                 {31, "TERM_RC_RECLAIM"},
                 {32, "TERM_VAK_ALLOC"},
                 {33, "TERM_KUBE"},
                 {34, nullptr},
                 {0, nullptr},
                 {-1, nullptr}};
    for (auto &c : cases) {
        char *n = isTAVInternalSig(c.code);
        if (c.name) {
            EXPECT_STREQ(n, c.name) << c.code;
        } else {
            EXPECT_EQ(n, nullptr) << c.code;
        }
    }
}

TEST(TvqSignal, TerminateWhen) {
    int settings[10] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1};
    for (const char *cause : {"WINDOW", "USER", "LOAD", "PREEMPT", "OTHER"})
        EXPECT_EQ(terminateWhen_(settings, cause), 0) << cause;
    settings[4] = 3;
    settings[7] = 1;
    EXPECT_EQ(terminateWhen_(settings, "USER"), 1);
    EXPECT_EQ(terminateWhen_(settings, "WINDOW"), 1);
    EXPECT_EQ(terminateWhen_(settings, "LOAD"), 0);
    settings[5] = settings[6] = 1;
    EXPECT_EQ(terminateWhen_(settings, "LOAD"), 1);
    EXPECT_EQ(terminateWhen_(settings, "PREEMPT"), 1);
    EXPECT_EQ(terminateWhen_(settings, "window"), 0);
}
