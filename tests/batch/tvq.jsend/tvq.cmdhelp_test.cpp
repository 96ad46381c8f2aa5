/* The command help printer over a small table (exact output) and over the
 * submission command's own table (what each kind of word shows), and the
 * usage handler of the option parser. */
#include "batch/tvq.jsend/tvq.cmdhelp.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::FdCapture;

// Rows with empty options hold the text of a category, or the synopsis when the category is empty
// too. Two rows share -arg so that one lookup has to print both. The row with every column empty
// ends the table.
const struct tvqCmdHelpRow small[] = {
    {"", "", "", "synopsis\n"},
    {"", "io", "", "\nFiles:\n-o.\n\n"},
    {"", "description", "", "\nWhat it does.\n\n"},
    {"-o|-oo", " io , limit", "Output file", "full o\n"},
    {"-x", "", "", "full x\n"},
    {"-arg", "", "first", "one\n"},
    {"-arg", "", "second", "two\n"},
    {"", "", "", ""},
};

// The printer writes to standard error, so descriptor 2 is captured. The flush comes before
// stop(), or text still buffered in stdio would be missing from the result.
std::string help(const char *word, const struct tvqCmdHelpRow *table, int *rc) {
    FdCapture err(2);
    *rc = tvqPrintCommandHelpMsg("cmd", word, table);
    fflush(stderr);
    return err.stop();
}

// A result of 1 means the word was found, 0 that it was not. "limit" fails although -o|-oo lists
// it, because no row carries a text for that category. "-oo" matches one alternative of "-o|-oo",
// while the whole spelling "-o|-oo" matches nothing. From "  io extra" just the first word counts.
TEST(CommandHelp, ExactFormsOfEachKindOfWord) {
    struct Case {
        const char *word;
        int rc;
        const char *out;
    } cases[] = {
        {nullptr, 1, "\ncmd\nsynopsis\n"},
        {"io", 1, "\nCategory: io\n\nFiles:\n-o.\n\n\t-o|-oo\tOutput file\n"},
        {"  io extra", 1, "\nCategory: io\n\nFiles:\n-o.\n\n\t-o|-oo\tOutput file\n"},
        {"limit", 0, "-help: unknown option limit\n\n"},
        {"description", 1, "\ndescription\n\nWhat it does.\n\n"},
        {"all", 1, "\t-o|-oo\tOutput file\n\t-x\t\n\t-arg\tfirst\n\t-arg\tsecond\n"},
        {"-oo", 1, "\ncmd -o|-oo\n\nOutput file\n\nCategory\n        io , limit\n\nfull o\n"},
        {"-x", 1, "\ncmd -x\n\nfull x\n"},
        {"-arg", 1, "\ncmd -arg\n\nfirst\n\none\n\ncmd -arg\n\nsecond\n\ntwo\n"},
        {"nosuch", 0, "-help: unknown option nosuch\n\n"},
        {"-o|-oo", 0, "-help: unknown option -o|-oo\n\n"},
    };
    for (const Case &c : cases) {
        int rc = -1;
        // The call to help() sets rc, so the output has to be compared before the result.
        EXPECT_EQ(c.out, help(c.word, small, &rc)) << (c.word ? c.word : "(none)");
        EXPECT_EQ(c.rc, rc) << (c.word ? c.word : "(none)");
    }
}

// Zero means the list contains the category. Items are compared whole and without surrounding
// blanks, so "sched" does not match "schedule"; a null list matches nothing.
TEST(CommandHelp, CategoryComparison) {
    EXPECT_EQ(0, tvqCmdCategoryStrCmp("resource, schedule", "schedule"));
    EXPECT_EQ(0, tvqCmdCategoryStrCmp(" resource ,schedule", " resource"));
    EXPECT_EQ(1, tvqCmdCategoryStrCmp("resource, schedule", "sched"));
    EXPECT_EQ(1, tvqCmdCategoryStrCmp(nullptr, "io"));
}

int rows() {
    int n = 0;
    while (jsend_help[n].options[0] || jsend_help[n].categories[0] || jsend_help[n].text[0])
        n++;
    return n;
}

TEST(SubmitHelp, CategoriesAndOptionsOfTheTable) {
    // Adding or removing a row of jsend_help means changing this number.
    EXPECT_EQ(119, rows());
    int rc = 0;
    std::string io = help("io", jsend_help, &rc);
    EXPECT_EQ(1, rc);
    EXPECT_EQ(0u, io.find("\nCategory: io\n\nSpecify input/output files and directories:"));
    std::string listed;
    // An option line runs from newline and tab to the next tab, so "\n\t-cwd\t..." yields "-cwd".
    // The joined string also fixes the order of the rows.
    for (size_t at = io.find("\n\t"); at != std::string::npos; at = io.find("\n\t", at + 1))
        listed += io.substr(at + 2, io.find('\t', at + 2) - at - 2) + " ";
    EXPECT_EQ("-cwd -e -eo -f -i -is -o -oo -outdir -tty ", listed);

    std::string desc = help("description", jsend_help, &rc);
    EXPECT_EQ(std::string::npos, desc.find("Category: "));
    EXPECT_EQ(std::string::npos, desc.find('\t')) << "no option is in the description category";

    std::string arg = help("-argument", jsend_help, &rc);
    ASSERT_NE(std::string::npos, arg.find("\ncmd -argument\n"));
    // The first and last occurrence differ only if the heading was printed at least twice.
    EXPECT_NE(arg.find("\ncmd -argument\n"), arg.rfind("\ncmd -argument\n")) << "both rows";

    EXPECT_NE(std::string::npos, help("resource", jsend_help, &rc).find("\t-gpu\t"));
    EXPECT_EQ("\nCategory: zq\n", help("zq", jsend_help, &rc));

    help("nosuch", jsend_help, &rc);
    EXPECT_EQ(0, rc);
    std::string u = help("-U", jsend_help, &rc);
    // Seven blanks precede the category list, which is printed as stored. In the small table " io
    // , limit" brings its own blank and so shows eight.
    EXPECT_NE(std::string::npos, u.find("Category\n       resource, schedule\n"));
}

TEST(SubmitHelp, UsageEndsWithTheSynopsisUnlessQuiet) {
    int quiet[2] = {1, 1};
    // With a non-zero second element the handler has to return, or the test would end here. The
    // zero in the loud case makes it print the synopsis and exit, which EXPECT_EXIT observes in a
    // child process.
    mySubUsage_(quiet);
    int loud[2] = {1, 0};
    EXPECT_EXIT(mySubUsage_(loud), ::testing::ExitedWithCode(255), "jsend -h\\[elp\\] \\[all\\]");
}

TEST(SubmitHelp, HelpOptionPrintsItsTopicAndEnds) {
    struct submit req;
    memset(&req, 0, sizeof req);
    char a0[] = "jsend", a1[] = "-help", a2[] = "io";
    char *argv[] = {a0, a1, a2, nullptr};
    EXPECT_EXIT(
        {
            optind = 1;
            setOption_(3, argv, SUBMIT_TEMPLATE, &req, ~0, ~0, ~0, ~0, ~0, ~0, nullptr);
        },
        ::testing::ExitedWithCode(0), "Category: io");
}

} // namespace
