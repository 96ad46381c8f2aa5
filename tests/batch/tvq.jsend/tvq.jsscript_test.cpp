/*
 * Turns command words, directive lines and whole scripts into the results jsend works from, and
 * compares those results with exact expected text. Much of the outcome comes back through shared
 * globals such as commandText, emptyCmd, scriptArgv, scriptArgc and scriptNulLine, so tests put
 * the ones they check into a known state before the call. Directive words gather in one shared
 * vector from call to call, while in pack mode a line yields a vector that belongs to the caller.
 * Script tests go through a temporary file or a pseudo terminal into parseScript, and one of them
 * runs the wrapped result with /bin/sh.
 */
#include "batch/tvq.jsend/tvq.jsscript.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "tests/standins/testutil.h"

namespace {

// Copies a C argument vector into strings that can be compared as a whole, checking on the way
// that a null pointer follows the last counted word.
std::vector<std::string> wordsOf(int count, char **words) {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.emplace_back(words[i]);
    // A line without options can leave words null with a count of 0, and then there is no
    // terminator to read.
    if (words) {
        EXPECT_EQ(words[count], nullptr);
    }
    return out;
}

// Releases the words one by one and then the array, so both must come from malloc or its
// relatives, and nothing else may still own them.
void freeWords(int count, char **words) {
    for (int i = 0; i < count; i++)
        free(words[i]);
    free(words);
}

// Joins the words through CopyCommand, which leaves its result in the global commandText. The
// vector gets the null pointer that ends an argument list, and a null commandText reads here as an
// empty string.
std::string copied(std::vector<const char *> words) {
    std::vector<char *> v;
    // The words are string literals, so the cast is valid only as long as CopyCommand does not
    // write into them.
    for (const char *w : words)
        v.push_back(const_cast<char *>(w));
    v.push_back(nullptr);
    EXPECT_EQ(CopyCommand(v.data()), 1);
    return commandText ? commandText : "";
}

/* A script as standard input would hand it over: a regular file. */
FILE *scriptFile(const tqtest::TempDir &dir, const std::string &text) {
    // The stream belongs to the caller, who closes it with fclose. It is null when the file cannot
    // be opened, which is why the tests assert on it first.
    return fopen(dir.write("script", text).c_str(), "r");
}

// What the wrapper holds after the user's script: the line that ends the here-document, then the
// steps that make the written file executable, run it and delete it. The exit status is saved
// before rm because rm would replace $?, and the last subshell hands it on as the status of the
// whole wrapper.
const char kWrapTail[] = "\n_USER_SCRIPT_\n) > $TVQ_JOBFILENAME.shell\nchmod u+x $TVQ_JOBFILENAME.shell\n"
                         "$TVQ_JOBFILENAME.shell\nsaveExit=$?\n/bin/rm -f $TVQ_JOBFILENAME.shell\n"
                         "(exit $saveExit)\n";

} // namespace

// A blank or & inside a word brings double quotes, and a $ brings single quotes, as does a double
// quote next to a blank. Without a blank, quotes, parentheses and backslashes get a backslash
// each. Words such as && and 2>&1 stay bare so that the shell still acts on them. In x&'y the
// double quotes close around an escaped single quote and open again.
TEST(CopyCommand, QuotesWhatTheExecutionShellWouldOtherwiseSplitOrExpand) {
    struct Case {
        std::vector<const char *> words;
        const char *text;
    } cases[] = {
        {{"echo", "a b", "x\"y"}, "echo \"a b\" x\\\"y"},
        {{"cmd", "2>&1"}, "cmd 2>&1"},
        {{"cmd", "a&b"}, "cmd \"a&b\""},
        {{"cmd", "a&&b"}, "cmd \"a&&b\""},
        {{"a", "&&", "b"}, "a && b"},
        {{"cmd", "say \"hi\" now"}, "cmd 'say \"hi\" now'"},
        {{"cmd", "$HOME dir"}, "cmd '$HOME dir'"},
        {{"cmd", ""}, "cmd \"\""},
        {{"cmd", "$HOME"}, "cmd '$HOME'"},
        {{"cmd", "f(x)"}, "cmd f\\(x\\)"},
        {{"cmd", "a\\b"}, "cmd a\\\\b"},
        {{"cmd", "it's"}, "cmd it\\'s"},
        {{"cmd", "x&'y"}, "cmd \"x&\"\\'\"y\""},
        {{"sleep", "10"}, "sleep 10"},
        /* the first word is taken as typed */
        {{"a&b", "c"}, "a&b c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copied(c.words), c.text) << c.text;
}

// Each setting moves one rule. The first leaves parentheses bare, the second leaves backslashes
// bare but quotes a lone &&, and the third puts the first word under the quoting rules as well.
// The first two are set back to null so that they do not mix with what follows.
TEST(CopyCommand, SettingsChangeTheQuoting) {
    char yes[] = "y", any[] = "1", bad[] = "; |";
    tvqParams[TVQP_TVQ_32_PAREN_ESC].paramValue = any;
    EXPECT_EQ(copied({"cmd", "f(x)"}), "cmd f(x)");
    tvqParams[TVQP_TVQ_32_PAREN_ESC].paramValue = nullptr;

    tavParams[TAVP_JOB_STARTER_EXTEND].paramValue = any;
    EXPECT_EQ(copied({"cmd", "a\\b", "x|y", "&&"}), "cmd a\\b \"x|y\" \"&&\"");
    tavParams[TAVP_JOB_STARTER_EXTEND].paramValue = nullptr;

    // The first word a&b is now quoted, and a blank goes in front of it; 2>&1 still passes bare.
    tvqParams[TVQP_TVQ_API_QUOTE_CMD].paramValue = yes;
    EXPECT_EQ(copied({"a&b", "2>&1"}), " \"a&b\" 2>&1");
    // With this list set, a first word holding | stays bare and gets no leading blank, while one
    // holding & is still quoted.
    tvqParams[TVQP_TVQ_API_QUOTE_CMD_INVALID_CHARS].paramValue = bad;
    EXPECT_EQ(copied({"a|b", "x&y"}), "a|b \"x&y\"");
    EXPECT_EQ(copied({"a&b", "x&y"}), " \"a&b\" \"x&y\"");
}

// A directive may have blanks before and after the #, but the keyword must be in capitals, end at
// a blank or tab and be followed by a word that starts with a dash. Quotes group words and are
// removed, and a # outside quotes cuts off the rest.
TEST(ParseLine, DirectiveLinesGiveTheirOptionWords) {
    struct Case {
        const char *line;
        std::vector<std::string> words; /* after "jsend"; empty: not a directive */
    } cases[] = {
        {"#JSEND -q night", {"-q", "night"}},
        {"  # JSEND -q a", {"-q", "a"}},
        {"#JSEND -J 'my job' # note", {"-J", "my job"}},
        {"#JSEND -J \"my job\" -q b", {"-J", "my job", "-q", "b"}},
        {"#JSEND\t-o out.%J", {"-o", "out.%J"}},
        {"#JSENDX -q a", {}},
        {"#JSEND q a", {}},
        {"#jsend -q a", {}},
        {"# a comment", {}},
        {"#JSEND -J 'open -q c", {"-J"}},
    };
    for (const auto &c : cases) {
        // Directive words are appended to the shared vector, so without this each case would also
        // see the words of the cases before it.
        freeScriptArgv();
        int count = 0;
        char **words = nullptr;
        ASSERT_EQ(parseLine(c.line, &count, &words, JS_SCRIPT_DIRECTIVES), 0) << c.line;
        std::vector<std::string> want;
        // The vector starts with the program name, as an option reader expects. A line that is no
        // directive leaves the vector empty instead of holding that name alone.
        if (!c.words.empty()) want.push_back("jsend");
        want.insert(want.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(wordsOf(count, words), want) << c.line;
    }
}

// The call still returns 0 and keeps the words read before the open quote. The option name -J
// stays without its value, and tqerrno tells the caller about the quote.
TEST(ParseLine, UnmatchedQuoteEndsTheLineWithTheBaseError) {
    int count = 0;
    char **words = nullptr;
    ASSERT_EQ(parseLine("#JSEND -q a -J \"x -o y", &count, &words, JS_SCRIPT_DIRECTIVES), 0);
    EXPECT_EQ(wordsOf(count, words), (std::vector<std::string>{"jsend", "-q", "a", "-J"}));
    EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX);
}

// A blank line and a # line leave the flag at 1; the first line with a command sets it to 0. The
// command adds nothing to the option words, so the count stays 0.
TEST(ParseLine, CommandLineClearsTheEmptyCommandFlag) {
    emptyCmd = 1;
    int count = 0;
    char **words = nullptr;
    parseLine("   ", &count, &words, JS_SCRIPT_DIRECTIVES);
    parseLine("#!/bin/sh", &count, &words, JS_SCRIPT_DIRECTIVES);
    EXPECT_EQ(emptyCmd, 1);
    parseLine("  sleep 10", &count, &words, JS_SCRIPT_DIRECTIVES);
    EXPECT_EQ(emptyCmd, 0);
    EXPECT_EQ(count, 0);
}

// In pack mode a line needs no #JSEND in front, and the command words stay in the vector behind
// the options.
TEST(ParseLine, PackLinesAreWholeOptionVectorsOfTheirOwn) {
    packMode = 1;
    int count = -1;
    char **words = nullptr;
    ASSERT_EQ(parseLine("  -q normal -J 'a b' sleep 10 # rest", &count, &words, 0), 0);
    EXPECT_EQ(wordsOf(count, words),
              (std::vector<std::string>{"jsend", "-q", "normal", "-J", "a b", "sleep", "10"}));
    int count2 = -1;
    char **words2 = nullptr;
    ASSERT_EQ(parseLine("-q other cmd", &count2, &words2, 0), 0);
    EXPECT_NE(words2, words);
    EXPECT_EQ(wordsOf(count, words)[2], "normal"); /* the first line's vector is untouched */
    freeWords(count, words);
    freeWords(count2, words2);
    // The pointers still hold the vectors just freed, so the call has to overwrite both count and
    // pointer even when a line yields nothing.
    for (const char *comment : {"# -q x cmd", "", "   \t"}) {
        ASSERT_EQ(parseLine(comment, &count2, &words2, 0), 0);
        EXPECT_EQ(count2, 0);
        EXPECT_EQ(words2, nullptr);
    }
    // The vector shared by directives must stay untouched by pack lines.
    EXPECT_EQ(scriptArgc, 0);
}

TEST(ParseScript, DirectivesAreGatheredAndTheScriptWrappedByteForByte) {
    tqtest::TempDir dir;
    // The -o directive ends in a backslash and goes on in the next line, so both physical lines
    // give one set of options.
    const std::string text =
        "#!/bin/sh\n#JSEND -q night\n#JSEND -o out.%J \\\n -e err\necho \"$HOME\" `id`\n";
    FILE *fp = scriptFile(dir, text);
    ASSERT_NE(fp, nullptr);
    emptyCmd = 1;
    int count = 0;
    char **words = nullptr;
    ASSERT_EQ(parseScript(fp, &count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    fclose(fp);
    EXPECT_EQ(wordsOf(count, words),
              (std::vector<std::string>{"jsend", "-q", "night", "-o", "out.%J", "-e", "err"}));
    EXPECT_EQ(emptyCmd, 0);
    ASSERT_NE(commandText, nullptr);
    // The backslash in the here-document word quotes it, so the shell copies $HOME and the
    // backquotes without expanding them; the end line is the same word without the backslash. The
    // joined directive has two blanks, one from before the backslash and one from the start of the
    // next line.
    EXPECT_EQ(std::string(commandText), std::string("( cat <<_USER_\\SCRIPT_\n") +
                                            "#!/bin/sh\n#JSEND -q night\n#JSEND -o out.%J  -e err\n"
                                            "echo \"$HOME\" `id`\n" +
                                            kWrapTail);
}

TEST(ParseScript, WrappedScriptRunsTheUsersScriptUnchanged) {
    tqtest::TempDir dir;
    /* The script keeps a copy of itself, so what ran can be compared with
     * what the user wrote; its exit status is the job's. */
    const std::string text = "#JSEND -q a\ncat \"$0\" > \"$COPY\"\necho \"$HOME\" '$x' `true` \\\\n\nexit 3";
    FILE *fp = scriptFile(dir, text);
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(parseScript(fp, nullptr, nullptr, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    fclose(fp);
    std::string wrapper = dir.write("wrapper", commandText);
    std::string job = dir.file("job"), copy = dir.file("copy");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The variables and the redirections are set in the child, so the environment and output of
    // the test process stay as they were.
    if (pid == 0) {
        setenv("TVQ_JOBFILENAME", job.c_str(), 1);
        setenv("TVQ_CHKFILENAME", dir.file("chk").c_str(), 1);
        setenv("COPY", copy.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl("/bin/sh", "sh", wrapper.c_str(), (char *)nullptr);
        // Reached only if execl fails. The status 99 differs from the script's 3, and _exit keeps
        // the child from running the test program's own exit steps.
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(tqtest::readFile(copy), text + "\n");
    EXPECT_NE(access((job + ".shell").c_str(), F_OK), 0); /* removed after the run */
}

/* A stream that fails while it is read is no script, however much of it
 * came before: here a directory, whose every read fails. */
TEST(ParseScript, AReadErrorRefusesTheScript) {
    tqtest::TempDir dir;
    FILE *fp = fopen(dir.path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // Starting from null lets the last check show that the failed read stored nothing.
    free(commandText);
    commandText = nullptr;
    tqtest::FdCapture err(2);
    EXPECT_EQ(parseScript(fp, nullptr, nullptr, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), -1);
    EXPECT_EQ(err.stop(), "parseScript: fgets() failed");
    fclose(fp);
    EXPECT_EQ(commandText, nullptr);
}

// An empty script is a success with an empty string as command, not a null pointer. The count
// starts at -1 to show that it is really written, and emptyCmd keeps its 1 because no command line
// was seen.
TEST(ParseScript, EmptyScriptLeavesAnEmptyCommand) {
    tqtest::TempDir dir;
    FILE *fp = scriptFile(dir, "");
    ASSERT_NE(fp, nullptr);
    emptyCmd = 1;
    int count = -1;
    char **words = nullptr;
    ASSERT_EQ(parseScript(fp, &count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    fclose(fp);
    ASSERT_NE(commandText, nullptr);
    EXPECT_STREQ(commandText, "");
    EXPECT_EQ(emptyCmd, 1);
    EXPECT_EQ(count, 0);
}

// Both the directive and the command line are far longer than one read of the line buffer, and the
// directive also continues on a second line.
TEST(ParseScript, LongLinesSurviveWhole) {
    tqtest::TempDir dir;
    std::string directive = "#JSEND -J " + std::string(40000, 'n') + " \\\n -q long";
    std::string body = "echo " + std::string(40000, 'b');
    FILE *fp = scriptFile(dir, directive + "\n" + body + "\n");
    ASSERT_NE(fp, nullptr);
    int count = 0;
    char **words = nullptr;
    ASSERT_EQ(parseScript(fp, &count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    fclose(fp);
    auto w = wordsOf(count, words);
    // The five words are jsend, -J, the long name, -q and long.
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[2].size(), 40000u);
    EXPECT_EQ(w[4], "long");
    EXPECT_NE(std::string(commandText).find(body + "\n"), std::string::npos);
}

// The reported number counts physical lines: a continuation counts as its own line, a blank line
// counts too, and the pieces of one long line count once.
TEST(ParseScript, ANulByteRefusesTheScriptAndNamesItsLine) {
    using namespace std::string_literals;
    struct Case {
        // The s suffix builds the string with its full length; built from a plain pointer, the
        // text would end at the first NUL and the case would test nothing.
        std::string text;
        int line;
    } cases[] = {
        /* the command would lose " 1" and its line end */
        {"#!/bin/sh\nsleep\0 1\n"s, 2},
        {"\0"s, 1},
        {"#JSEND -q a\n#JSEND -J b\0c\nsleep 1\n"s, 2},
        /* in the continuation of a directive */
        {"#JSEND -q a \\\n -J b\0c\nsleep 1\n"s, 2},
        /* in the second piece of a line longer than the line buffer */
        {"echo "s + std::string(20000, 'x') + "\0\n"s, 1},
        {"#JSEND -J n\n\nsleep 1\necho\0\n"s, 4},
    };
    tqtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        FILE *fp = scriptFile(dir, c.text);
        ASSERT_NE(fp, nullptr);
        free(commandText);
        // A known old value shows whether a refused script has touched the command.
        commandText = strdup("before");
        tqtest::FdCapture err(2);
        EXPECT_EQ(parseScript(fp, nullptr, nullptr, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), -1);
        // Unlike a read error, a NUL prints nothing here; the caller learns of it from the return
        // value and scriptNulLine.
        EXPECT_EQ(err.stop(), "");
        fclose(fp);
        EXPECT_EQ(scriptNulLine, c.line);
        /* no part of the script becomes the command */
        EXPECT_STREQ(commandText, "before");
        freeScriptArgv();
    }
    // A script without a NUL puts scriptNulLine back to 0, so an old number is not taken for a new
    // refusal.
    FILE *fp = scriptFile(dir, "sleep 1\n");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(parseScript(fp, nullptr, nullptr, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    fclose(fp);
    EXPECT_EQ(scriptNulLine, 0);
}

TEST(ParseScript, PromptsAtATerminal) {
    tqtest::PtyPair pty;
    ASSERT_GE(pty.slave, 0);
    /* Two lines and the end of input (^D) typed at the terminal. */
    const char typed[] = "#JSEND -q t\nsleep 1\n\x04";
    // The size less one leaves out the string's own NUL, which must not be typed at the terminal.
    ASSERT_EQ(write(pty.master, typed, sizeof typed - 1), (ssize_t)(sizeof typed - 1));
    FILE *in = fdopen(pty.slave, "r");
    ASSERT_NE(in, nullptr);
    pty.slave = -1; /* the stream has it now */
    tqtest::FdCapture out(1);
    int count = 0;
    char **words = nullptr;
    ASSERT_EQ(parseScript(in, &count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP), 0);
    std::string printed = out.stop();
    fclose(in);
    // One prompt comes before each of the two lines and a third before the read that meets the end
    // of input.
    EXPECT_EQ(printed, "jsend> jsend> jsend> ");
    EXPECT_EQ(wordsOf(count, words), (std::vector<std::string>{"jsend", "-q", "t"}));
}

TEST(ParseLine, DirectiveVectorReplacedFromOutsideIsGrownSafely) {
    int count = 0;
    char **words = nullptr;
    ASSERT_EQ(parseLine("#JSEND -q a", &count, &words, JS_SCRIPT_DIRECTIVES), 0);
    /* A caller releases the vector and hands in a tight one of its own. */
    freeWords(scriptArgc, scriptArgv);
    // Room for just one word and the null pointer. Growth must follow from scriptArgc and not from
    // a size remembered for the old vector, or the next word would be written past the end.
    scriptArgv = static_cast<char **>(calloc(2, sizeof(char *)));
    scriptArgv[0] = strdup("jsend");
    scriptArgc = 1;
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(parseLine("#JSEND -x y", &count, &words, JS_SCRIPT_DIRECTIVES), 0);
    // One program name and 100 times two words.
    EXPECT_EQ(count, 201);
    EXPECT_EQ(wordsOf(count, words).back(), "y");
    // The test takes over the vector that words points to. The globals are cleared before it is
    // freed, so the next parse starts a new vector instead of using released memory.
    scriptArgv = nullptr;
    scriptArgc = 0;
    freeWords(count, words);
    ASSERT_EQ(parseLine("#JSEND -q b", &count, &words, JS_SCRIPT_DIRECTIVES), 0);
    EXPECT_EQ(wordsOf(count, words), (std::vector<std::string>{"jsend", "-q", "b"}));
}
