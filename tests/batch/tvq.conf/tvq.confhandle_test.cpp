/* The conditional configuration reader: which lines a file yields and with
 * which numbers, macros and condition names, logical lines, and the
 * reported syntax faults. */
#include "batch/tvq.conf/tvq.confhandle.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "tests/standins/testutil.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

struct Conf {
    tqtest::TempDir dir;
    std::string path;
    tqConf *conf = nullptr;
    explicit Conf(const std::string &text) {
        path = dir.write("tvq.queues", text);
        conf = tq_getconf(path.c_str());
    }
    ~Conf() { tq_freeconf(conf); }
    Lines raw() const {
        Lines out;
        int n = 0;
        while (char *l = readNextLine(conf, &n))
            out.push_back({n, l});
        return out;
    }
    /* confFormat 0 or 1. */
    Lines lines(int confFormat) const {
        Lines out;
        int n = 0;
        while (char *l = getNextLineC_conf(conf, &n, confFormat))
            out.push_back({n, l});
        return out;
    }
    void rewind() const {
        conf->confhandle->curNode = conf->confhandle->rootNode;
        conf->confhandle->lineCount = 0;
    }
    std::vector<std::string> conds() const {
        return std::vector<std::string>(conf->conds, conf->conds + conf->numConds);
    }
    void setTrue(const char *cond) const {
        for (int i = 0; i < conf->numConds; i++)
            if (strcmp(conf->conds[i], cond) == 0) conf->values[i] = 1;
    }
};

struct WalkCase {
    const char *text;
    Lines lines;
};

TEST(ConfHandle, YieldsTheLinesOutsideBlocksAndOfElseBranches) {
    const WalkCase cases[] = {
        {"x\n#if A\ny\n#else\nz\n#endif\nw\n", {{1, "x"}, {5, "z"}, {7, "w"}}},
        /* No #else: the block gives nothing; a last line without a newline
         * counts. */
        {"#if A\ny\n#endif\nw", {{4, "w"}}},
        {"#if A\n#elif B\n#else\nz\n#endif\n", {{4, "z"}}},
        {"#if A\na\n#elif B\nb\n#elif C\nc\n#else\nd\n#endif\ne\n", {{8, "d"}, {10, "e"}}},
        /* Nested blocks and an #elif chain resume after each #endif. */
        {"a\n#if A\n b\n#else\n c\n #if B\n d\n #elif C\n e\n #else\n f\n #endif\n g\n#endif\nh\n",
         {{1, "a"}, {5, " c"}, {11, " f"}, {13, " g"}, {15, "h"}}},
        {"#if A\n#if B\nx\n#endif\ny\n#else\n#if C\nz\n#endif\n#endif\nw\n", {{11, "w"}}},
        /* Directives in any case and indented; words after #endif and
         * #else are ignored. */
        {"  #IF A\nx\n  #Else junk\ny\n#ENDIF trailing words\nz", {{4, "y"}, {6, "z"}}},
        /* Lines that only look like directives are ordinary lines. */
        {"# if A\n#ifdef X\n#include \"/f\"\n#iff\n",
         {{1, "# if A"}, {2, "#ifdef X"}, {3, "#include \"/f\""}, {4, "#iff"}}},
        /* Empty and blank lines are kept, white space becomes blanks. */
        {"a\n\n  \t \n\tb  \n", {{1, "a"}, {2, ""}, {3, " "}, {4, " b"}}},
        {"", {}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.text);
        Conf f(c.text);
        ASSERT_NE(f.conf, nullptr);
        EXPECT_EQ(f.raw(), c.lines);
        EXPECT_EQ(readNextLine(f.conf, nullptr), nullptr); /* and stays at the end */
        /* A pass to the end leaves the handle ready to be read again. */
        f.rewind();
        EXPECT_EQ(f.raw(), c.lines);
    }
}

TEST(ConfHandle, RewindingInTheMiddleOfAPass) {
    /* A reader that stops inside nested blocks and starts again must not
     * have the entered blocks skipped on the new pass. */
    const char *texts[] = {"#if A\na\n#else\n#if B\nb\n#else\nc\n#endif\nd\n#endif\ne\n",
                           "x\n#if A\n#else\ny\n#endif\n"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        Conf f(text);
        ASSERT_NE(f.conf, nullptr);
        Lines all = f.raw();
        for (size_t stop = 1; stop <= all.size(); stop++) {
            f.rewind();
            for (size_t i = 0; i < stop; i++)
                ASSERT_NE(readNextLine(f.conf, nullptr), nullptr);
            f.rewind();
            EXPECT_EQ(f.raw(), all) << "rewound after " << stop;
        }
    }
}

TEST(ConfHandle, AnEmptyFileHasNoRoot) {
    Conf f("");
    ASSERT_NE(f.conf, nullptr);
    EXPECT_EQ(f.conf->confhandle->rootNode, nullptr);
    int n = 0;
    EXPECT_EQ(getNextLineC_conf(f.conf, &n, 1), nullptr);
    EXPECT_EQ(getNextLine_conf(f.conf, 0), nullptr);
}

TEST(ConfHandle, TrueConditionsSelectTheirBranch) {
    /* Nothing in the library sets a value; a reader that does gets the
     * first true branch of each chain. */
    const char *text = "#if A\na\n#elif B\nb\n#else\nc\n#endif\n#if C\n#if D\nd\n#endif\ne\n#endif\nf\n";
    struct {
        std::vector<const char *> trueConds;
        Lines lines;
    } cases[] = {
        {{}, {{6, "c"}, {14, "f"}}},
        {{"B"}, {{4, "b"}, {14, "f"}}},
        {{"A", "B"}, {{2, "a"}, {14, "f"}}},
        {{"C"}, {{6, "c"}, {12, "e"}, {14, "f"}}},
        {{"C", "D"}, {{6, "c"}, {10, "d"}, {12, "e"}, {14, "f"}}},
    };
    for (const auto &c : cases) {
        Conf f(text);
        ASSERT_NE(f.conf, nullptr);
        for (const char *t : c.trueConds)
            f.setTrue(t);
        EXPECT_EQ(f.raw(), c.lines);
    }
}

TEST(ConfHandle, ConditionNamesAndMacros) {
    const struct {
        const char *text;
        std::vector<std::string> conds;
    } cases[] = {
        {"#if A # note\n#endif\n", {"A"}},
        {"#if A  B\n#endif\n", {"A  B"}},
        {"#if a\n#endif\n#if A\n#elif a\n#endif\n", {"a", "A"}},
        {"#define M C1\n#if M\n#endif\n", {"C1"}},
        /* The first definition of a name wins. */
        {"#define M C1\n#define M C2\n#if M\n#endif\n", {"C1"}},
        /* A macro holds its condition already replaced. */
        {"#define M C1\n#define N M\n#elif_is_not_a_directive\n#if N\n#elif M\n#endif\n", {"C1"}},
        /* Replacement compares the whole condition, case-sensitively. */
        {"#define M C1\n#if m\n#elif M x\n#endif\n", {"m", "M x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Conf f(c.text);
        ASSERT_NE(f.conf, nullptr);
        EXPECT_EQ(f.conds(), c.conds);
        for (int i = 0; i < f.conf->numConds; i++)
            EXPECT_EQ(f.conf->values[i], 0);
    }
}

TEST(ConfHandle, LogicalLines) {
    const WalkCase cases[] = {
        /* Continued text keeps its blanks; the number is the last raw
         * line's. */
        {"abc \\\n      word # c\n", {{2, "abc       word"}}},
        /* A comment-only line ends a continued line. */
        {"abc\\\n# comment\nnext\n", {{2, "abc"}, {3, "next"}}},
        /* A continued last line is dropped. */
        {"x\nabc\\\n", {{1, "x"}}},
        {"a\\ b\n", {{1, "ab"}}},
        {"a\\\\b\n", {{1, "a\\\\b"}}},
        {"a\\#b\n", {{1, "a\\"}}},
        /* No quoting exception. */
        {"a \"#\" b\n", {{1, "a \""}}},
        {"   \n  lead\n\n# c\n", {{2, "  lead"}}},
        /* Continued blanks make no line. */
        {"\\\n \n x\n", {{3, " x"}}},
        /* Lines of a skipped branch never join lines around them. */
        {"a\\\n#if A\nb\n#else\nc\n#endif\n", {{5, "ac"}}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.text);
        Conf f(c.text);
        ASSERT_NE(f.conf, nullptr);
        EXPECT_EQ(f.lines(1), c.lines);
    }
}

TEST(ConfHandle, RawModeSkipsOnlyEmptyLines) {
    Conf f("a # c\n\n   \nb\\\n");
    ASSERT_NE(f.conf, nullptr);
    EXPECT_EQ(f.lines(0), (Lines{{1, "a # c"}, {3, " "}, {4, "b\\"}}));
}

TEST(ConfHandle, ShiftJisPairsAreNotEscapes) {
    /* 0x95 0x5C is one double-byte character whose second byte is '\'. */
    const std::string text = "x\x95\\\ny\n";
    {
        Conf f(text);
        EXPECT_EQ(f.lines(1), (Lines{{2, "x\x95y"}}));
    }
    zfc_set_shift_jis(1);
    Conf f(text);
    EXPECT_EQ(f.lines(1), (Lines{{1, "x\x95\\"}, {2, "y"}}));
    zfc_set_shift_jis(0);
}

TEST(ConfHandle, ManyAndDeepBlocks) {
    /* Long chains and deep nesting are built, walked and freed without
     * recursion over the tree. */
    std::string chain, deep;
    for (int i = 0; i < 50000; i++)
        chain += "#if A\nx\n#else\n#endif\n";
    chain += "last\n";
    for (int i = 0; i < 20000; i++)
        deep += "#if A\n#else\n";
    deep += "inner\n";
    for (int i = 0; i < 20000; i++)
        deep += "#endif\n";
    Conf f1(chain);
    ASSERT_NE(f1.conf, nullptr);
    EXPECT_EQ(f1.raw(), (Lines{{200001, "last"}}));
    Conf f2(deep);
    ASSERT_NE(f2.conf, nullptr);
    EXPECT_EQ(f2.raw(), (Lines{{40001, "inner"}}));
    EXPECT_EQ(f2.conf->numConds, 1);
}

TEST(ConfHandle, ManyConditionsAndMacrosKeepTheirMeaning) {
    /* Enough names for the handle to find them by hash: first use gives
     * the order, the first definition of a macro wins, a chain resolves,
     * and values set after the read select their branches. */
    std::string text;
    for (int i = 0; i < 300; i++) {
        std::string n = std::to_string(i);
        text += "#if c" + n + "\nyes" + n + "\n#else\nno" + n + "\n#endif\n";
    }
    text += "#define m0 c7\n";
    for (int i = 1; i <= 50; i++)
        text += "#define m" + std::to_string(i) + " m" + std::to_string(i - 1) + "\n";
    text += "#define m0 c8\n#if m50\nmacro\n#elif c3\nthree\n#endif\n#if fresh\n#endif\n";
    Conf f(text);
    ASSERT_NE(f.conf, nullptr);
    std::vector<std::string> conds;
    for (int i = 0; i < 300; i++)
        conds.push_back("c" + std::to_string(i));
    conds.push_back("fresh");
    EXPECT_EQ(f.conds(), conds);
    auto said = [&]() {
        std::vector<std::string> out;
        for (const auto &l : f.raw())
            out.push_back(l.second);
        return out;
    };
    std::vector<std::string> lines = said();
    ASSERT_EQ(lines.size(), 300u);
    EXPECT_EQ(lines[7], "no7");
    for (const char *c : {"c0", "c3", "c7", "c299"})
        f.setTrue(c);
    f.rewind();
    lines = said();
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0], "yes0");
    EXPECT_EQ(lines[3], "yes3");
    EXPECT_EQ(lines[7], "yes7");
    EXPECT_EQ(lines[8], "no8");
    EXPECT_EQ(lines[299], "yes299");
    EXPECT_EQ(lines[300], "macro");
    /* A name added to the handle after the read is one more name. */
    ASSERT_TRUE(addCond(f.conf, "later"));
    ASSERT_TRUE(addCond(f.conf, "c5"));
    EXPECT_EQ(f.conf->numConds, 302);
    EXPECT_EQ(tqConfCondValue(f.conf, "later"), 0);
    EXPECT_EQ(tqConfCondValue(f.conf, "c299"), 1);
    f.conf->values[301] = 1;
    EXPECT_EQ(tqConfCondValue(f.conf, "later"), 1);
    EXPECT_EQ(tqConfCondValue(f.conf, "absent"), 0);
}

TEST(ConfHandle, SyntaxFaultsFailTheRead) {
    const struct {
        const char *text;
        const char *message; /* after "tq_getconf: <file>" */
    } cases[] = {
        {"#if A\nx\n", "(2): Missing endif."},
        {"#if A\n#if B\n#endif\n\n", "(4): Missing endif."},
        {"#endif\n", "(1): If-less endif."},
        {"x\n#else\n", "(2): If-less else."},
        {"#elif B\n", "(1): If-less elif."},
        {"#if A\n#endif\n#endif\n", "(3): If-less endif."},
        {"#if\n#endif\n", "(1): Condition name expected after #if.."},
        {"#if   # only a comment\n#endif\n", "(1): Condition name expected after #if.."},
        {"#if A\n#elif\n#endif\n", "(2): Condition name expected after #elif.."},
        {"#define\n", "(1): Both macro and condition name expected after #define."},
        {"#define M\n", "(1): Both macro and condition name expected after #define."},
        {"#define M #C\n", "(1): Both macro and condition name expected after #define."},
        /* A second #else, or an #elif after the #else, would lose lines. */
        {"#if A\na\n#else\nb\n#else\nc\n#endif\nd\n", "(5): Extra else."},
        {"#if A\n#else\n#elif B\n#endif\n", "(3): elif after else."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        tqtest::TempDir dir;
        std::string path = dir.write("tvq.hosts", c.text);
        tqtest::LogCapture log;
        tqerrno = TQE_MALLOC;
        EXPECT_EQ(tq_getconf(path.c_str()), nullptr);
        EXPECT_EQ(tqerrno, 0);
        EXPECT_TRUE(log.has("tq_getconf: " + path + c.message)) << log.text();
    }
}

TEST(ConfHandle, FilesThatCannotBeRead) {
    tqtest::TempDir dir;
    /* No name, a missing file, a directory. */
    const char *names[] = {nullptr, "missing", ""};
    for (const char *name : names) {
        std::string path = name ? dir.file(name) : "";
        SCOPED_TRACE(path);
        tqtest::LogCapture log;
        EXPECT_EQ(tq_getconf(name ? path.c_str() : nullptr), nullptr);
        EXPECT_EQ(tqerrno, TQE_NO_FILE);
        EXPECT_TRUE(log.has(name ? "tq_getconf: Can't open configuration file <" + path + ">."
                                 : std::string("tq_getconf: Null filename.")))
            << log.text();
    }
}

TEST(ConfHandle, NullHandles) {
    int n = 7;
    EXPECT_EQ(readNextLine(nullptr, &n), nullptr);
    EXPECT_EQ(getNextLineC_conf(nullptr, &n, 1), nullptr);
    EXPECT_EQ(n, 7);
    tq_freeconf(nullptr);
    tqConf *bare = (tqConf *)calloc(1, sizeof(tqConf));
    ASSERT_TRUE(addCond(bare, "X"));
    EXPECT_EQ(readNextLine(bare, &n), nullptr);
    tq_freeconf(bare); /* without a confHandle */
}

TEST(ConfHandle, StackGrowsByDoubling) {
    pStack *s = initStack();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size, 5);
    EXPECT_EQ(popStack(s), nullptr);
    EXPECT_EQ(pushStack(s, nullptr), -1);
    EXPECT_EQ(pushStack(nullptr, (confNode *)s), -1);
    std::vector<confNode> nodes(11);
    for (confNode &node : nodes)
        ASSERT_EQ(pushStack(s, &node), 0);
    EXPECT_EQ(s->size, 20);
    for (int i = 10; i >= 0; i--)
        EXPECT_EQ(popStack(s), &nodes[i]);
    EXPECT_EQ(s->top, -1);
    freeStack(s);
}

} // namespace
