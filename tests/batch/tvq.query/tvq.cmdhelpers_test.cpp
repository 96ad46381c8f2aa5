/* Multi-letter options taken out of a vector, name lists, table cells,
 * folded report lines and the environment tests. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "tests/standins/testutil.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A writable argument vector like the one main receives. ptrs points into the strings held by
// words, so words must not change once ptrs is filled, and an Argv should not be copied.
struct Argv {
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    int argc;
    explicit Argv(std::vector<std::string> w) : words(std::move(w)) {
        // The pointers are taken only after words has its final size; growing the vector later
        // could move short strings and leave them dangling.
        for (auto &s : words)
            ptrs.push_back(&s[0]);
        // The closing null is not counted in argc, as in a real argv.
        ptrs.push_back(nullptr);
        argc = (int)words.size();
    }
    // Returns the words a helper left behind, and also checks that the closing null moved down
    // together with argc.
    std::vector<std::string> left() const {
        std::vector<std::string> out;
        for (int i = 0; i < argc; i++)
            out.push_back(ptrs[i]);
        EXPECT_EQ(ptrs[argc], nullptr);
        return out;
    }
};

using Words = std::vector<std::string>;

// The option and its value are cut out of the vector and argc shrinks. A later occurrence
// overwrites the value when another word lies between: in the fourth row -l takes the freed place,
// so the second -app is still reached and y wins.
TEST(MultiCharOpt, TakesTheOptionAndItsValue) {
    struct {
        Words in;
        int rc;
        const char *value;
        Words left;
        const char *err;
    } cases[] = {
        {{"jlist", "-app", "x", "-l"}, 0, "x", {"jlist", "-l"}, ""},
        {{"jlist", "-appfoo", "-l"}, 0, "foo", {"jlist", "-l"}, ""},
        /* the second pair moves into the freed place and is not examined */
        {{"jlist", "-app", "x", "-app", "y"}, 0, "x", {"jlist", "-app", "y"}, ""},
        {{"jlist", "-app", "x", "-l", "-app", "y"}, 0, "y", {"jlist", "-l"}, ""},
        {{"jlist", "-l"}, 0, nullptr, {"jlist", "-l"}, ""},
        {{"jlist", "-l", "-app"},
         -1,
         nullptr,
         {"jlist", "-l", "-app"},
         "jlist: option requires an argument -- app\n"},
    };
    for (auto &c : cases) {
        Argv a(c.in);
        // Starting from a non-null value shows that the helper itself stores null when the option
        // is absent.
        char *value = (char *)"unset";
        CaptureStderr();
        EXPECT_EQ(handleMultiCharOpt(&a.argc, a.ptrs.data(), &value, "-app"), c.rc);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        if (c.rc == 0) {
            if (c.value) {
                EXPECT_STREQ(value, c.value);
            } else {
                EXPECT_EQ(value, nullptr);
            }
        }
        // On failure the vector must come back whole, including the option that lacked its value.
        EXPECT_EQ(a.left(), c.left);
    }
}

// Values are collected up to the next word that starts with a dash. The result is a
// null-terminated array; the caller frees every string and then the array.
TEST(MultiCharOpt, ListOfValues) {
    Argv a({"cmd", "-m", "h1", "h2", "-l", "x"});
    char **values = nullptr;
    ASSERT_EQ(handleMultiSectOpt(&a.argc, a.ptrs.data(), &values, "-m"), 0);
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values[0], "h1");
    EXPECT_STREQ(values[1], "h2");
    EXPECT_EQ(values[2], nullptr);
    EXPECT_EQ(a.left(), (Words{"cmd", "-l", "x"}));
    for (int i = 0; values[i]; i++)
        free(values[i]);
    free(values);

    // A value joined to the option becomes the first element, and the words after it still follow.
    Argv b({"cmd", "-mh1", "h2"});
    ASSERT_EQ(handleMultiSectOpt(&b.argc, b.ptrs.data(), &values, "-m"), 0);
    EXPECT_STREQ(values[0], "h1");
    EXPECT_STREQ(values[1], "h2");
    EXPECT_EQ(b.left(), (Words{"cmd"}));
    for (int i = 0; values[i]; i++)
        free(values[i]);
    free(values);

    Argv c({"cmd", "-m"});
    CaptureStderr();
    EXPECT_EQ(handleMultiSectOpt(&c.argc, c.ptrs.data(), &values, "-m"), -1);
    // This message keeps the dash of the option, whereas handleMultiCharOpt prints the name
    // without it.
    EXPECT_EQ(GetCapturedStderr(), "cmd: option requires an argument -- -m\n");
    // values still held the array freed above, so the failing call must reset it to null.
    EXPECT_EQ(values, nullptr);
}

// The return value tells whether the option was seen: 1 found, 0 absent, -1 for a null option
// name. A null value with result 1 means the option stood last without an argument, so value alone
// cannot decide.
TEST(MultiCharOpt, OptionalValue) {
    char *value = nullptr;
    Argv a({"cmd", "-o", "v"});
    EXPECT_EQ(handleMultiCharOptWithOptionalArg(&a.argc, a.ptrs.data(), &value, "-o"), 1);
    EXPECT_STREQ(value, "v");
    Argv b({"cmd", "-x", "-o"});
    EXPECT_EQ(handleMultiCharOptWithOptionalArg(&b.argc, b.ptrs.data(), &value, "-o"), 1);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(b.left(), (Words{"cmd", "-x"}));
    Argv c({"cmd", "-x"});
    EXPECT_EQ(handleMultiCharOptWithOptionalArg(&c.argc, c.ptrs.data(), &value, "-o"), 0);
    EXPECT_EQ(handleMultiCharOptWithOptionalArg(&c.argc, c.ptrs.data(), &value, nullptr), -1);
}

// Special words depend on the kind: all sets the flag for users but is a plain name for queues,
// and default sets it for queues only when it stands alone. Repeated names count once.
TEST(Names, DistinctWordsAndTheSpecialOnes) {
    struct {
        Words in;
        const char *kind;
        int n;
        int flag;
        Words names;
    } cases[] = {
        {{"a", "b", "a"}, "host", 2, 0, {"a", "b"}},
        {{"a", "myhostname", "b"}, "host", 1, 1, {}},
        {{"x", "all"}, "user", 0, 1, {}},
        {{"all"}, "queue", 1, 0, {"all"}},
        {{"default"}, "queue", 1, 1, {"default"}},
        {{"default", "night"}, "queue", 2, 0, {"default", "night"}},
        {{}, "queue", 0, 0, {}},
    };
    for (auto &c : cases) {
        Words all = {"cmd"};
        all.insert(all.end(), c.in.begin(), c.in.end());
        Argv a(all);
        char **names = nullptr;
        // Starting at -1 proves that the flag is written even when the answer is 0.
        int flag = -1;
        EXPECT_EQ(getNames(a.argc, a.ptrs.data(), 1, &names, &flag, c.kind), c.n);
        EXPECT_EQ(flag, c.flag);
        // Rows with an empty names list check only the count and the flag.
        for (size_t i = 0; i < c.names.size(); i++)
            EXPECT_STREQ(names[i], c.names[i].c_str());
    }
    /* more than the first room for 16 */
    Words many = {"cmd"};
    for (int i = 0; i < 40; i++)
        many.push_back("n" + std::to_string(i));
    Argv m(many);
    char **names = nullptr;
    int flag = 0;
    ASSERT_EQ(getNames(m.argc, m.ptrs.data(), 1, &names, &flag, "host"), 40);
    // The last name is right only if the array grew past 16 and kept its order.
    EXPECT_STREQ(names[39], "n39");
}

// Captures one printed cell and checks that the returned count equals the characters written,
// trailing blank included.
std::string cell(int width, const char *text, int align) {
    CaptureStdout();
    int n = prtWord(width, text, align);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(n, (int)out.size());
    return out;
}

// Every cell takes width + 1 characters, the last being a separator. Align 1 centres, 0 sets left
// and -1 right. For width 10 and abc, (10 - 3) / 2 gives 3 blanks in front, then 4 behind plus the
// separator, 11 in all.
TEST(Cells, AlignmentAndWidth) {
    EXPECT_EQ(cell(10, "abc", 1), "   abc     ");
    EXPECT_EQ(cell(9, "abc", 1), "   abc    ");
    EXPECT_EQ(cell(4, "abcdef", 1), "abcd ");
    EXPECT_EQ(cell(5, "ab", 0), "ab    ");
    EXPECT_EQ(cell(3, "abcdef", 0), "abc ");
    EXPECT_EQ(cell(5, "ab", -1), "   ab ");
    EXPECT_EQ(cell(2, "abc", -1), "ab ");
    CaptureStdout();
    // Unlike prtWord, prtWordL does not cut text that is too long: 4 characters and the blank make
    // 5.
    EXPECT_EQ(prtWordL(2, "abcd"), 5);
    EXPECT_EQ(GetCapturedStdout(), "abcd ");
    EXPECT_STREQ(prtValue(4, 12), "  12 ");
    // The variants ending in 2 put the separating blank in front instead of behind.
    EXPECT_STREQ(prtValue2(4, 12), "   12");
    EXPECT_STREQ(prtDash(3), "  - ");
    EXPECT_STREQ(prtDash2(3), "   -");
}

std::string folded(const std::string &text) {
    CaptureStdout();
    prtLine(text.c_str());
    return GetCapturedStdout();
}

// The column count is kept in the global cursor between calls, so the calls must stay in this
// order. The first line holds 80; later ones hold 80 - 22 = 58 after the indent, so 200 splits
// into 80 + 58 + 58 + 4. The next 54 characters fill that last line exactly.
TEST(Lines, FoldAtColumn80) {
    cursor = 0; /* as at the start of the process */
    std::string text(200, 'x');
    std::string ind(21, ' ');
    EXPECT_EQ(folded(text), std::string(80, 'x') + "\n" + ind + std::string(58, 'x') + "\n" + ind +
                                std::string(58, 'x') + "\n" + ind + std::string(4, 'x'));
    /* the counter goes on from the previous call; a leading blank at the
     * fold is dropped */
    EXPECT_EQ(folded(std::string(54, 'y')), std::string(54, 'y'));
    EXPECT_EQ(folded(" z"), "\n" + ind + "z");
    /* a leading line feed starts afresh: a new line holds 79 */
    EXPECT_EQ(folded("\n" + std::string(80, 'w')), "\n" + std::string(79, 'w') + "\n" + ind + "w");
    EXPECT_EQ(getBlankLen(), 22);
}

// The year widens the indent by 5, leaving 80 - 27 = 53 per continuation line: 140 = 80 + 53 + 7.
TEST(Lines, WithTheYearAndUnformatted) {
    cursor = 0; /* as at the start of the process */
    tvqDisplayYear = 1;
    std::string ind(26, ' ');
    EXPECT_EQ(folded(std::string(140, 'x')),
              std::string(80, 'x') + "\n" + ind + std::string(53, 'x') + "\n" + ind + std::string(7, 'x'));
    EXPECT_EQ(getBlankLen(), 27);
    tvqDisplayYear = 0;
    unFormatSig = 1;
    EXPECT_EQ(folded(std::string(300, 'u')), std::string(300, 'u'));
    // Both switches are global; left set, they would change the folding in any test that runs
    // later.
    unFormatSig = 0;
}

// For the desktop variable only y and yes count, in any letter case; true does not.
TEST(Environment, DesktopAndNonInteractive) {
    struct {
        const char *value;
        int want;
    } desk[] = {{"YES", 1}, {"y", 1}, {"Yes", 1}, {"true", 0}, {"", 0}};
    for (const auto &d : desk) {
        tqtest::EnvGuard g("TAV_DESKTOP_CLIENT", d.value);
        EXPECT_EQ(isDesktopClient(), d.want) << d.value;
    }
    unsetenv("TAV_DESKTOP_CLIENT");
    EXPECT_EQ(isDesktopClient(), 0);

    unsetenv("TVQ_JOBID");
    EXPECT_EQ(isNonInteractiveReqEnv(), 0);
    tqtest::EnvGuard job("TVQ_JOBID", "12");
    unsetenv("TVQ_INTERACTIVE");
    // A request is non-interactive when TVQ_JOBID is set and TVQ_INTERACTIVE does not say yes,
    // whether it is unset or n. The inner block ends its guard before n is set.
    EXPECT_EQ(isNonInteractiveReqEnv(), 1);
    {
        tqtest::EnvGuard i("TVQ_INTERACTIVE", "Y");
        EXPECT_EQ(isNonInteractiveReqEnv(), 0);
    }
    tqtest::EnvGuard n("TVQ_INTERACTIVE", "n");
    EXPECT_EQ(isNonInteractiveReqEnv(), 1);
}

// The argument picks the command looked for: jtrail for 0, jledger for 1. The result is 0 only if
// that file exists in the directory and is not set-user-ID.
TEST(Environment, HistoryCommandOfTheBinDir) {
    tqtest::TempDir dir;
    unsetenv("TAV_BINDIR");
    EXPECT_EQ(isNeed2CallHub(0), 1);
    tqtest::EnvGuard bin("TAV_BINDIR", dir.path.c_str());
    EXPECT_EQ(isNeed2CallHub(0), 1); /* missing */
    dir.write("jtrail", "");
    EXPECT_EQ(isNeed2CallHub(0), 0);
    EXPECT_EQ(isNeed2CallHub(1), 1);
    dir.write("jledger", "");
    chmod((dir.path + "/jledger").c_str(), 04755);
    EXPECT_EQ(isNeed2CallHub(1), 1); /* set-user-ID */
}

// Matching runs left to right without overlap, so aaa with aa replaced by b gives ba. An empty
// search text yields an unchanged copy. Results are allocated and freed by the caller.
TEST(Strings, ReplaceAndLastPathPart) {
    struct {
        const char *text, *old, *now, *want;
    } cases[] = {
        {"a-b-c", "-", "--", "a--b--c"},
        {"aaa", "aa", "b", "ba"},
        {"", "x", "y", ""},
        {"abc", "", "y", "abc"},
    };
    for (const auto &c : cases) {
        char *r = str_replace(c.text, c.old, c.now);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, c.want);
        free(r);
    }
    // 600 replacements of one character by two need 1200, so the result must be sized by the
    // outcome, not by the input.
    std::string big(600, 'a');
    char *r = str_replace(big.c_str(), "a", "bb");
    EXPECT_EQ(strlen(r), 1200u);
    free(r);
    EXPECT_EQ(str_replace(nullptr, "a", "b"), nullptr);

    struct {
        const char *path, *want;
    } paths[] = {{"dir/sub\\file.txt", "file.txt"}, {"/a/b", "b"}, {"plain", "plain"}, {"end/", ""}};
    // Both slash and backslash separate parts. A path ending in a separator gives an empty string
    // that still has to be freed; only a null path gives null.
    for (const auto &p : paths) {
        char *n = getNameFromFilePath(p.path);
        EXPECT_STREQ(n, p.want);
        free(n);
    }
    EXPECT_EQ(getNameFromFilePath(nullptr), nullptr);
}

} // namespace
