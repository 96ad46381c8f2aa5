/*
 * Exercises the external scheduler option from configuration to command line: the syntax check
 * with its error texts, the two ways of pulling a section out of an option text, and the removal
 * of the option from an argument vector. ConfEnv supplies the tav.conf that the check reads, and
 * check() runs it on a private copy because the text is edited in place. The error text belongs to
 * the latest call, so each expectation on it directly follows the call it describes. Tests of the
 * two section readers pass plain texts and need no configuration.
 */
#include "batch/tvq.require/tvq.extsched.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "base/base.h"
#include "tests/standins/testutil.h"

namespace {

/* A tav.conf in TAV_ENVDIR with the keys every start-up needs and the
 * given lines; an empty stand-in for /etc. */
struct ConfEnv {
    tqtest::TempDir dir;
    tqtest::TempDir etc;
    // Held by pointer so that the guard can be created at the end of the constructor, once
    // tav.conf is written. Being declared last, it is destroyed before the two directories.
    std::unique_ptr<tqtest::EnvGuard> envDir;
    explicit ConfEnv(const std::string &lines) {
        static std::string etcPath; /* outlives every use of tqEtcDir_ */
        etcPath = etc.path;
        // Taken again for each environment, since assigning to the string may move its characters
        // and leave the earlier pointer stale.
        tqEtcDir_ = etcPath.data();
        write(lines);
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", dir.path.c_str());
    }
    /* The file is found once per process: later cases rewrite it. */
    void write(const std::string &lines) {
        // The caller's lines come last and must bring their own newline; an empty string leaves
        // just the fixed keys.
        dir.write("tav.conf", "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path +
                                  "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + dir.path + "\n" + lines);
    }
};

/* The check on a private copy; the copy as the check left it in *after. */
int check(const std::string &text, std::string *after = nullptr) {
    std::string copy = text;
    int rc = extSyntaxChk(copy.data());
    // Copying through c_str() stops at the first NUL. Assigning the string itself would keep the
    // old length, and a text shortened in place would then compare unequal.
    if (after) *after = copy.c_str();
    return rc;
}

} // namespace

TEST(ExtSyntaxChk, EnablingKeyIsRequired) {
    struct Case {
        const char *line;
        int valid;
    } cases[] = {
        {"TAV_ENABLE_EXTSCHEDULER=Yes\n", 1},
        {"TAV_ENABLE_EXTSCHEDULER=y\n", 1},
        {"TAV_ENABLE_EXTSCHEDULER=1\n", 0},
        {"", 0},
    };
    ConfEnv env("");
    for (const auto &c : cases) {
        env.write(c.line);
        // Even an empty option text is refused while the key is off, so the key matters before any
        // section is looked at.
        EXPECT_EQ(check(""), c.valid) << c.line;
        EXPECT_EQ(check("X[a=1]"), c.valid) << c.line;
        if (!c.valid)
            EXPECT_STREQ(extStrError(),
                         "     extSyntaxChk: TAV_ENABLE_EXTSCHEDULER not enabled in tav.conf.");
        else
            EXPECT_STREQ(extStrError(), "");
    }
}

TEST(ExtSyntaxChk, UnreadableConfigurationFails) {
    tqtest::TempDir empty, etc;
    static std::string etcPath;
    etcPath = etc.path;
    tqEtcDir_ = etcPath.data();
    tqtest::EnvGuard envDir("TAV_ENVDIR", empty.path.c_str());
    EXPECT_EQ(check(""), 0);
    EXPECT_STREQ(extStrError(), "extSyntaxChk: Unable to open file tav.conf.");
}

// Outer blanks go first, then a leading quote, even one with no partner. A closing quote goes only
// together with a leading one: a="b" stays whole, and "a" b loses just its first character.
// Brackets must match in order as well as in number, so ]X[ fails with one of each.
TEST(ExtSyntaxChk, LengthBracketsAndQuotes) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    struct Case {
        std::string text;
        int valid;
        std::string after;
    } cases[] = {
        {"[[a]]", 1, "[[a]]"},     {"  \"X[ptile=2]\"  ", 1, "X[ptile=2]"},
        {"a=\"b\"", 1, "a=\"b\""}, {"\"X[ptile=2]", 1, "X[ptile=2]"},
        {"\"a\" b", 1, "a\" b"},   {"X[ptile=2]]", 0, "X[ptile=2]]"},
        {"]X[", 0, "]X["},         {"X[a", 0, "X[a"},
    };
    for (const auto &c : cases) {
        std::string after;
        EXPECT_EQ(check(c.text, &after), c.valid) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
    EXPECT_EQ(check("X[ptile=2]]"), 0);
    EXPECT_STREQ(extStrError(), "chkBrackets: \"[\" and \"]\" are not properly matched in \"X[ptile=2]]\".");

    // The limit is inclusive: EXTSCHED_TEXT_MAX characters pass and one more fails.
    std::string longest(EXTSCHED_TEXT_MAX, 'a');
    EXPECT_EQ(check(longest), 1);
    EXPECT_EQ(check(longest + "a"), 0);
    EXPECT_STREQ(extStrError(), "extSyntaxChk: extsched option is too long.");
}

TEST(ExtSyntaxChk, ErrorTextStaysWithinItsBuffer) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    // The bracket message quotes the text, here 100001 characters long, so it has to be cut to
    // fit, with the last byte left for the NUL.
    std::string text = "[" + std::string(100000, 'x');
    EXPECT_EQ(check(text), 0);
    EXPECT_EQ(strlen(extStrError()), (size_t)EXTSCHED_MSG_LEN - 1);
    // rfind with position 0 is a starts-with test: the cut must fall at the end and keep the
    // checker's name.
    EXPECT_EQ(std::string(extStrError()).rfind("chkBrackets: ", 0), 0u);
}

TEST(ExtSyntaxChk, FirstCheckerToFailIsReported) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    /* Both sections are wrong; the CPUSET one is checked first. */
    EXPECT_EQ(check("RMS[ptile=99];CPUSET[CPU_LIST=a]"), 0);
    EXPECT_STREQ(extStrError(), "checkCpuList(): The CPU ID must be a positive integer or 0");
    // With the CPUSET section now valid, the RMS fault that was hidden in the previous call comes
    // out.
    EXPECT_EQ(check("RMS[ptile=99];CPUSET[CPU_LIST=1]"), 0);
    EXPECT_STREQ(extStrError(), "rmsSyntaxCheck: invalid value for ptile.");
    EXPECT_EQ(check("PSET[CELLS=0]"), 0);
    EXPECT_STREQ(extStrError(), "Syntax error, value of PSET CELLS is not correct");
    EXPECT_EQ(check("SLURM[gpus=1]"), 0);
    EXPECT_STREQ(extStrError(), "Syntax error, unknown SLURM option");
    EXPECT_EQ(check("X1[MSP;SSP]"), 0);
    EXPECT_STREQ(extStrError(),
                 "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option");
    EXPECT_EQ(check("RMS[ptile=2];CPUSET[cpuset_name=a];SLURM[nodes=2];CRAYLINUX[x]"), 1);
    /* A name that does not stand where a section may is nobody's. */
    EXPECT_EQ(check("XRMS[a];b=SLURM[c]"), 1);
}

// A section name counts at the start of the text or after a semicolon, with blanks allowed before
// it. The content runs to the matching bracket, so nodelist=h[1-3] keeps its inner pair. The
// result is 1 when found, 0 when absent and -4 when the bracket never closes.
TEST(ExtSchedSections, PlacementRuleAndExtraction) {
    struct Case {
        const char *text;
        int rc;
        const char *content;
    } cases[] = {
        {"x=1;SLURM[nodes=2;nodelist=h[1-3]]", 1, "nodes=2;nodelist=h[1-3]"},
        {"  SLURM[a=1]", 1, "a=1"},
        {"XSLURM[a=1]", 0, nullptr},
        {"x=SLURM[a=1]", 0, nullptr},
        {"XSLURM[a=1];SLURM[b=2]", 1, "b=2"},
        {"RMS[a] ; \tSLURM[b=2]", 1, "b=2"},
        {"SLURM[nodes=2", -4, nullptr},
        {"SLURM[]", 1, ""},
    };
    for (const auto &c : cases) {
        // Starts as null so that a failed search can be seen to leave it alone; on success the
        // caller owns the text and frees it.
        char *out = nullptr;
        EXPECT_EQ(extractExtschedOptions(&out, "SLURM", c.text), c.rc) << c.text;
        if (c.content) {
            ASSERT_NE(out, nullptr) << c.text;
            EXPECT_STREQ(out, c.content);
        } else {
            EXPECT_EQ(out, nullptr) << c.text;
        }
        free(out);
    }
    char *out = nullptr;
    // A null text simply holds no section and gives 0, while a null result pointer or name is a
    // bad argument and gives -3.
    EXPECT_EQ(extractExtschedOptions(&out, "SLURM", nullptr), 0);
    EXPECT_EQ(extractExtschedOptions(nullptr, "SLURM", "SLURM[a]"), -3);
    EXPECT_EQ(extractExtschedOptions(&out, nullptr, "SLURM[a]"), -3);
}

// Unlike extractExtschedOptions, this reader stops at the first closing bracket, cutting h[1-2] to
// h[1-2 without its end. It also gives up when the first occurrence is out of place:
// x=SLURM[a];SLURM[b] yields null although the second one is well placed.
TEST(ExtSchedSections, FirstOccurrenceUpToTheFirstBracket) {
    struct Case {
        const char *text;
        const char *content; /* null: none */
    } cases[] = {
        {"RMS[ptile=2];SLURM[nodes=2]", "nodes=2"},
        {"SLURM[nodelist=h[1-2]]", "nodelist=h[1-2"},
        {"RMS[a]]", nullptr},
        {"x=SLURM[a];SLURM[b]", nullptr},
        {"SLURM", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const char *got = getExtSchedOptions(c.text, "SLURM");
        if (c.content) {
            ASSERT_NE(got, nullptr) << c.text;
            EXPECT_STREQ(got, c.content);
        } else {
            EXPECT_EQ(got, nullptr) << c.text;
        }
    }
}

TEST(ExtSchedSections, SharedTexts) {
    EXPECT_STREQ(extschedStrError(-4), "Syntax error, square brackets are mismatched");
    EXPECT_STREQ(extschedStrError(-6),
                 "Syntax error, external scheduler option does not follow \"keyword=value\" format");
    EXPECT_STREQ(extschedStrError(-60), "Syntax error, incorrect SLURM option for CONTIGUOUS");
    // Codes without a message give an empty string, not null, so the result can be printed
    // unchecked.
    EXPECT_STREQ(extschedStrError(-7), "");
    EXPECT_STREQ(extschedStrError(-50), "");
}

TEST(ExtOptHandle, TakesTheOptionOutOfTheVector) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    {
        char a0[] = "jsend", a1[] = "-extsched", a2[] = "X[ptile=2]", a3[] = "myjob";
        char *argv[] = {a0, a1, a2, a3, nullptr};
        int argc = 4;
        char *ext = nullptr;
        ASSERT_EQ(extOptHandle(&argc, argv, &ext), 0);
        // Option and value both leave the vector, taking argc from 4 to 2; the later word moves
        // down and the closing null moves with it.
        EXPECT_EQ(argc, 2);
        EXPECT_STREQ(argv[1], "myjob");
        EXPECT_EQ(argv[2], nullptr);
        ASSERT_NE(ext, nullptr);
        EXPECT_STREQ(ext, "X[ptile=2]");

        /* A second source that also names the option only warns. */
        char b0[] = "jsend", b1[] = "-extY[a]", b2[] = "cmd";
        char *argv2[] = {b0, b1, b2, nullptr};
        int argc2 = 3;
        tqtest::FdCapture err(2);
        // ext still holds X[ptile=2] from the first call, which is what makes this option a
        // repeat. It is left in the vector, so argc2 stays 3.
        EXPECT_EQ(extOptHandle(&argc2, argv2, &ext), 0);
        EXPECT_NE(err.stop().find("will be ignored"), std::string::npos);
        EXPECT_EQ(argc2, 3);
    }
}

// Within one vector a repeat is an error, not a warning, and the attached and separate spellings
// count as the same option.
TEST(ExtOptHandle, OptionGivenTwiceIsRefused) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    {
        char a0[] = "jsend", a1[] = "-extX[a]", a2[] = "-ext", a3[] = "Y[b]", a4[] = "cmd";
        char *argv[] = {a0, a1, a2, a3, a4, nullptr};
        int argc = 5;
        char *ext = nullptr;
        tqtest::FdCapture err(2);
        EXPECT_EQ(extOptHandle(&argc, argv, &ext), -1);
        EXPECT_EQ(err.stop(), ". The -extsched/-ext option was used more than once. Job not submitted.\n");
    }
}

TEST(ExtOptHandle, AttachedValueAndTheLastWord) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    char a0[] = "jsend", a1[] = "-extX[ptile=2]", a2[] = "myjob";
    char *argv[] = {a0, a1, a2, nullptr};
    int argc = 3;
    char *ext = nullptr;
    // An attached value takes up one word, so argc drops by one here and not by two.
    ASSERT_EQ(extOptHandle(&argc, argv, &ext), 0);
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(ext, "X[ptile=2]");
    EXPECT_STREQ(argv[1], "myjob");

    char b0[] = "jsend", b1[] = "-ext";
    char *argv2[] = {b0, b1, nullptr};
    int argc2 = 2;
    char *ext2 = nullptr;
    // As the last word, -ext is not treated as the option: the call succeeds, ext2 stays null and
    // the vector keeps both words.
    EXPECT_EQ(extOptHandle(&argc2, argv2, &ext2), 0);
    EXPECT_EQ(ext2, nullptr);
    EXPECT_EQ(argc2, 2);
}

TEST(ExtOptHandle, RefusesAMissingOrBadValue) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    {
        // A following word that begins with a dash, here -q, is not accepted as the value.
        char a0[] = "jsend", a1[] = "-ext", a2[] = "-q", a3[] = "cmd";
        char *argv[] = {a0, a1, a2, a3, nullptr};
        int argc = 4;
        char *ext = nullptr;
        tqtest::FdCapture err(2);
        EXPECT_EQ(extOptHandle(&argc, argv, &ext), -1);
        EXPECT_EQ(err.stop(),
                  ". -extsched/-ext: Missing external scheduling definition. Job not submitted.\n");
    }
}

TEST(ExtOptHandle, SyntaxErrorIsExplained) {
    ConfEnv env("TAV_ENABLE_EXTSCHEDULER=y\n");
    char a0[] = "jsend", a1[] = "-ext", a2[] = "X[a", a3[] = "cmd";
    char *argv[] = {a0, a1, a2, a3, nullptr};
    int argc = 4;
    char *ext = nullptr;
    tqtest::FdCapture err(2);
    // The checker's own message is printed first, then a fixed line with no newline at its end.
    EXPECT_EQ(extOptHandle(&argc, argv, &ext), -1);
    EXPECT_EQ(
        err.stop(),
        "chkBrackets: \"[\" and \"]\" are not properly matched in \"X[a\".\nExtsched option syntax error");
}
