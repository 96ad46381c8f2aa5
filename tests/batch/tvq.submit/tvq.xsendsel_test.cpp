/*
 * Checks the parsing and quoting of xsend and xshift arguments, the text forms of command lines
 * and job arrays, the environment snapshot, and the handling of modify files left from before. The
 * parser tests run tables of inputs and compare list entries or return codes. The modify-file
 * tests follow an order: makeCleanToRunXsend exports the paths and marks the files as not to be
 * read, then xsendModifyFilesMayExist or xsendRemoveStaleModifyFiles deletes the old ones and
 * opens reading. That mark, tqTmpDir_, environ and the exported variables are shared by the whole
 * process.
 */
#include "base/lib/lib.clock.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

extern char **environ;

namespace {

// Collects each message the log sink gets, one per line; the snapshot test searches it.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += '\n';
}

// One parsed name in comparable form. "<null>" keeps a name without parentheses apart from one
// with empty ones: "a" has no arguments at all, while "a()" has the quoted text '' and an empty
// raw text.
struct Entry {
    std::string name;
    std::string quoted; /* "<null>" for none */
    std::string raw;
    bool operator==(const Entry &o) const { return name == o.name && quoted == o.quoted && raw == o.raw; }
};
// Lets a failed comparison print the entries readably.
std::ostream &operator<<(std::ostream &os, const Entry &e) {
    return os << e.name << "|" << e.quoted << "|" << e.raw;
}

// Copies the texts out in list order, so the result stays valid after the list is freed.
std::vector<Entry> entries(LIST_T *list) {
    std::vector<Entry> out;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, list);
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e)) {
        // The cast relies on the list links standing at the start of xsendListEntry.
        auto *x = reinterpret_cast<xsendListEntry *>(e);
        out.push_back(
            {x->name, x->quotedArgs ? x->quotedArgs : "<null>", x->rawArgs ? x->rawArgs : "<null>"});
    }
    return out;
}

// The quoted form puts each argument in single quotes, ready for a shell, while the raw form keeps
// what was typed. In "a (it's)" the inner quote closes the quoting, adds an escaped quote and
// opens it again. In "a b a(z)" the later a brings new arguments but the name keeps its first
// place.
TEST(XsendList, ParsesNamesAndArguments) {
    const std::string N = "<null>";
    struct {
        const char *text;
        std::vector<Entry> want;
    } cases[] = {
        {"a(x,y) b", {{"a", "'x' 'y'", "x,y"}, {"b", N, N}}},
        {"a() b(,)", {{"a", "''", ""}, {"b", "'' ''", ","}}},
        {"a(x\\,y)", {{"a", "'x,y'", "x\\,y"}}},
        {"a(x\\ )", {{"a", "'x '", "x\\ "}}},
        {"a(x   )", {{"a", "'x'", "x   "}}},
        {"a b a(z)", {{"a", "'z'", "z"}, {"b", N, N}}},
        {"a (it's)", {{"a", "'it'\\''s'", "it's"}}},
        {"a(\\\\)", {{"a", "'\\'", "\\\\"}}},
        /* a backslash before any other character is an ordinary one */
        {"a(x\\y)", {{"a", "'x\\y'", "x\\y"}}},
        /* an even run of backslashes does not keep a trailing blank */
        {"a(x\\\\ )", {{"a", "'x\\'", "x\\\\ "}}},
        {"a(x\t)", {{"a", "'x'", "x\t"}}},
        {"a(  x, y)", {{"a", "'x' 'y'", "  x, y"}}},
        /* the raw text ends at the first ")", escaped or not */
        {"a(x\\))", {{"a", "'x)'", "x\\"}}},
        /* a name may follow a list at once; a later name replaces an earlier one */
        {"a(x)b", {{"a", "'x'", "x"}, {"b", N, N}}},
        {"a(x) a", {{"a", N, N}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        LIST_T *list = nullptr;
        ASSERT_EQ(parseXsendNameAndArgs(c.text, &list), XSEND_PARSE_OK) << c.text;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(entries(list), c.want) << c.text;
        freeXsendList(list);
        // With no address for the list the call just checks the syntax and gives the same code.
        EXPECT_EQ(parseXsendNameAndArgs(c.text, nullptr), XSEND_PARSE_OK) << c.text;
    }
}

// Covers both sides of the limits: 128 arguments and 1024 characters pass, 129 and 1025 are
// refused.
TEST(XsendList, RefusesBadSyntaxAndLeavesTheAddressAlone) {
    std::string many128 = "a(", many129;
    for (int i = 0; i < 128; i++)
        many128 += (i ? "," : "") + std::string("x");
    // Has to be built before the closing parenthesis is added to many128, so that one more
    // argument can follow.
    many129 = many128 + ",x)";
    many128 += ")";
    std::string longArg = "a(" + std::string(1025, 'x') + ")";
    std::string maxArg = "a(" + std::string(1024, 'x') + ")";
    struct {
        std::string text;
        int rc;
    } cases[] = {
        {"a(x) (y)", XSEND_PARSE_NONAME}, {"(x)", XSEND_PARSE_NONAME},    {"a)", XSEND_PARSE_PAREN},
        {"a(x", XSEND_PARSE_PAREN},       {"a(x(y))", XSEND_PARSE_PAREN}, {") a", XSEND_PARSE_PAREN},
        {longArg, XSEND_PARSE_ARGLEN},    {maxArg, XSEND_PARSE_OK},       {many128, XSEND_PARSE_OK},
        {many129, XSEND_PARSE_NARGS},     {"a(", XSEND_PARSE_PAREN},      {"a(x,", XSEND_PARSE_PAREN},
        {"a(\\", XSEND_PARSE_PAREN},      {"a((x))", XSEND_PARSE_PAREN},  {"a b(x)(y)", XSEND_PARSE_NONAME}};
    for (const auto &c : cases) {
        // An address no real list has, never followed; finding it unchanged shows that a refusal
        // wrote nothing to the caller's pointer.
        LIST_T *sentinel = reinterpret_cast<LIST_T *>(0x1);
        LIST_T *list = sentinel;
        EXPECT_EQ(parseXsendNameAndArgs(c.text.c_str(), &list), c.rc) << c.text.substr(0, 20);
        if (c.rc == XSEND_PARSE_OK) {
            EXPECT_NE(list, sentinel);
            freeXsendList(list);
        } else {
            EXPECT_EQ(list, sentinel);
        }
    }
}

TEST(XsendList, FindAndCatenate) {
    LIST_T *list = nullptr;
    ASSERT_EQ(parseXsendNameAndArgs("alpha beta(1)", &list), 0);
    ASSERT_NE(findXsend(list, "beta"), nullptr);
    EXPECT_STREQ(findXsend(list, "beta")->quotedArgs, "'1'");
    // Names are matched with regard to case.
    EXPECT_EQ(findXsend(list, "Beta"), nullptr);
    EXPECT_EQ(findXsend(nullptr, "beta"), nullptr);
    freeXsendList(list);

    // A null first argument starts a new text. The returned pointer replaces the one passed in, so
    // only the last one is freed.
    char *t = catenateXsendArguments(nullptr, "a", 1);
    t = catenateXsendArguments(t, "b", 1);
    EXPECT_STREQ(t, "'a' 'b'");
    // Each leading quote becomes \' on its own, with no empty '' pair before it, and the x is then
    // quoted as usual.
    t = catenateXsendArguments(t, "''x", 3);
    EXPECT_STREQ(t, "'a' 'b' \\'\\''x'");
    free(t);
    t = catenateXsendArguments(nullptr, "abcdef", 3); /* at most length characters */
    EXPECT_STREQ(t, "'abc'");
    free(t);
}

TEST(Xshift, MessagesNameTheValue) {
    char buf[1024] = "";
    // The parser takes the address of a pointer to the buffer, and each failing call overwrites
    // the message before it.
    char *msg = buf;
    EXPECT_EQ(parseXshiftNameAndArgs("a(x", &msg), -1);
    EXPECT_STREQ(buf, "a(x: Parentheses specifying xshift arguments do not match");
    EXPECT_EQ(parseXshiftNameAndArgs("(x)", &msg), -1);
    EXPECT_STREQ(buf, "(x): Incorrect use of xshift argument parentheses");
    // One x here and 128 more from the loop make 129 arguments, one over the limit.
    std::string many = "a(x";
    for (int i = 0; i < 128; i++)
        many += ",x";
    many += ")";
    EXPECT_EQ(parseXshiftNameAndArgs(many.c_str(), &msg), -1);
    EXPECT_EQ(std::string(buf), many + ": The number of xshift arguments exceeds 128");
    /* A value too long for the message buffer is cut, never overrun. */
    std::string longArg = "a(" + std::string(1025, 'x') + ")";
    EXPECT_EQ(parseXshiftNameAndArgs(longArg.c_str(), &msg), -1);
    // The value alone has 1028 characters, so the 1024-byte buffer is filled by its first 1023 and
    // the terminator, and no room is left for the explanation.
    EXPECT_EQ(strlen(buf), 1023u);
    EXPECT_EQ(std::string(buf).substr(0, 4), "a(xx");
    /* Without a buffer the message goes to standard error. */
    tqtest::FdCapture err(2);
    EXPECT_EQ(parseXshiftNameAndArgs("a)", nullptr), -1);
    EXPECT_EQ(err.stop(), "a): Parentheses specifying xshift arguments do not match");

    EnvGuard g("TVQ_SWITCH_ADDITIONAL", nullptr);
    // On success the value is kept in additionXshiftInfo and exported as well.
    EXPECT_EQ(parseXshiftNameAndArgs("x1(a,b)", &msg), 0);
    EXPECT_STREQ(additionXshiftInfo, "x1(a,b)");
    EXPECT_STREQ(getenv("TVQ_SWITCH_ADDITIONAL"), "x1(a,b)");
}

TEST(CommandLine, UnwrapJoinsTheScriptLines) {
    char *wrapped = strdup(wrapCommandLine("echo a\necho b"));
    EXPECT_STREQ(unwrapCommandLine(wrapped), "echo a;echo b  ");
    free(wrapped);
    // Text without the script marker comes back as it is, newlines included.
    EXPECT_STREQ(unwrapCommandLine("ls -l\npwd"), "ls -l\npwd");
    // After a lone marker the rest is returned untouched; lines are joined when a closing marker
    // follows too.
    EXPECT_STREQ(unwrapCommandLine("x SCRIPT_\n a \n\n b"), " a \n\n b");
    // Each newline becomes one character, so the length stays: the one before the blank line turns
    // into a blank, the next into ";", and the one before the closing marker into a blank.
    EXPECT_STREQ(unwrapCommandLine("<<SCRIPT_\na\n  \nb\nSCRIPT_\n"), "a   ;b ");
    EXPECT_EQ(unwrapCommandLine(nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_NO_MEM);
}

TEST(CommandLine, AddBackSlashs) {
    // Escapes what a shell still interprets inside double quotes; the single quote and the blank
    // stay as they are.
    EXPECT_STREQ(addBackSlashs("a\"b$c`d\\e f'g"), "a\\\"b\\$c\\`d\\\\e f'g");
    const char *empty = "";
    // Compares addresses: an empty text is handed back itself, not as a copy.
    EXPECT_EQ(addBackSlashs(empty), empty);
    EXPECT_EQ(addBackSlashs(nullptr), nullptr);
}

TEST(JobArray, TextForm) {
    // The arrays run in parallel: 1 to 10 by 2 gives "1-10:2", and 15 to 15 gives plain "15", as a
    // step of 1 is left out.
    int start[] = {1, 15}, end[] = {10, 15}, step[] = {2, 1};
    struct jobArrayID id = {1234, {2, start, end, step}};
    char *t = cmd_jobArray2Str(&id);
    EXPECT_STREQ(t, "1234[1-10:2, 15]");
    free(t);
    int s5[] = {5}, st[] = {1};
    id = {77, {1, s5, s5, st}};
    t = cmd_jobArray2Str(&id);
    EXPECT_STREQ(t, "77[5]");
    free(t);
    // With no ranges the brackets go too, leaving the bare job number.
    id = {1234, {0, nullptr, nullptr, nullptr}};
    t = cmd_jobArray2Str(&id);
    EXPECT_STREQ(t, "1234");
    free(t);
    EXPECT_EQ(cmd_jobArray2Str(nullptr), nullptr);
}

TEST(Environment, SnapshotKeepsTheFirstValue) {
    tq_setSyslogSink(sink);
    // Lets messages of every level through, so that the one about the repeated variable reaches
    // the sink.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG));
    char a1[] = "A=1", a2[] = "A=2", b[] = "B=x=y", bare[] = "NOEQUALS", e[] = "E=";
    char *fake[] = {a1, a2, b, bare, e, nullptr};
    char **saved = environ;
    environ = fake;
    hTab t;
    int rc = saveProcessEnvVars(&t);
    // Put back before the first assertion, since a failing ASSERT returns at once and would leave
    // environ aimed at a local array.
    environ = saved;
    ASSERT_EQ(rc, 0);
    // Five strings give three entries: the second A is dropped and NOEQUALS has no value to store.
    // B is split at its first "=", so its value is "x=y".
    EXPECT_EQ(t.numEnts, 3);
    EXPECT_STREQ(reinterpret_cast<char *>(h_getEnt_(&t, "A")->hData), "1");
    EXPECT_STREQ(reinterpret_cast<char *>(h_getEnt_(&t, "B")->hData), "x=y");
    EXPECT_STREQ(reinterpret_cast<char *>(h_getEnt_(&t, "E")->hData), "");
    EXPECT_EQ(h_getEnt_(&t, "NOEQUALS"), nullptr);
    EXPECT_NE(logged.find("saveProcessEnvVars(): A=2 appears once again"), std::string::npos);
    h_delTab_(&t);
    EXPECT_EQ(saveProcessEnvVars(nullptr), -1);
}

/* The modify files of this process in a scratch temporary directory, with
 * a fixed host name and fresh exported paths. */
struct StaleFiles {
    TempDir dir;
    EnvGuard host{"VIRTUAL_HOSTNAME", "hostx"};
    EnvGuard g1{"TVQ_SUB_MODIFY_FILE", nullptr}, g2{"TVQ_SUB_MODIFY_ENVFILE", nullptr},
        g3{"TVQ_SUB_POST", nullptr};
    char param[TVQ_XSEND_PATH_LEN], env[TVQ_XSEND_PATH_LEN];
    std::string target;
    // tqTmpDir_ has to be set before the paths are built, as they start with it. 0 asks for the
    // option file and 1 for the environment file.
    StaleFiles() {
        tqTmpDir_ = strdup(dir.path.c_str());
        xsendModifyFilePath_(param, 0);
        xsendModifyFilePath_(env, 1);
    }
    /* A stale option file, and an environment file that is a link. */
    void leave() {
        // Skips the directory and its slash, because dir.write takes a name inside the directory.
        dir.write(param + dir.path.size() + 1, "TVQ_SUB_JOB_NAME=\"stale\"\n", 0600);
        target = dir.write("target", "keep\n", 0600);
        ASSERT_EQ(symlink(target.c_str(), env), 0);
    }
    // The environment file is tested without following links, so the link itself counts and not
    // its target.
    bool exist() const {
        return access(param, F_OK) == 0 && faccessat(AT_FDCWD, env, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // Not the opposite of exist(): both files must be missing, and with just one left both
    // functions return false.
    bool gone() const {
        return access(param, F_OK) != 0 && faccessat(AT_FDCWD, env, F_OK, AT_SYMLINK_NOFOLLOW) != 0;
    }
};

TEST(MakeClean, ExportsThePathsAndLeavesStaleFilesUnreadWhileNoSiteProgramRuns) {
    StaleFiles f;
    f.leave();
    makeCleanToRunXsend();
    EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_FILE"), f.param);
    EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_ENVFILE"), f.env);
    EXPECT_STREQ(getenv("TVQ_SUB_POST"), "N");
    EXPECT_EQ(isSetModifyFile, 1);
    EXPECT_EQ(isSetModifyEnvFile, 1);

    /* Nothing has run: the files hold nothing of this submission. */
    EXPECT_TRUE(f.exist());
    // 1 means the files are to be treated as absent, even though both are still on disk.
    EXPECT_EQ(xsendModifyFilesGone(), 1);
    struct submit sub;
    memset(&sub, 0, sizeof sub);
    xsendModifyJobOption(&sub, XSEND_MODE_OWNED);
    EXPECT_EQ(sub.jobName, nullptr) << "a stale option file is never applied";
    EXPECT_EQ(saveXsendEnvContent(), 0);

    /* A site program about to run: the stale files go first, the link
     * itself and never what it points to; what it writes is read. */
    xsendModifyFilesMayExist();
    EXPECT_TRUE(f.gone());
    EXPECT_EQ(tqtest::readFile(f.target), "keep\n");
    EXPECT_EQ(xsendModifyFilesGone(), 0);
    // Written after the old files were removed, so this one belongs to the current submission and
    // is applied.
    f.dir.write(f.param + f.dir.path.size() + 1, "TVQ_SUB_JOB_NAME=\"fresh\"\n", 0600);
    xsendModifyJobOption(&sub, XSEND_MODE_OWNED);
    ASSERT_NE(sub.jobName, nullptr);
    EXPECT_STREQ(sub.jobName, "fresh");
    free(sub.jobName);
}

/* The exported paths are the two the modify-file reader builds, whatever
 * the temporary directory looks like: a slash at its end, a part named as
 * a modify file, or a length that leaves the paths no room for all of
 * their name. */
TEST(MakeClean, ExportsThePathsTheReaderBuildsForAnyTemporaryDirectory) {
    EnvGuard host{"VIRTUAL_HOSTNAME", "hostx"};
    EnvGuard g1{"TVQ_SUB_MODIFY_FILE", nullptr}, g2{"TVQ_SUB_MODIFY_ENVFILE", nullptr};
    // The long names are measured against the path buffer: the first two fit in it but leave
    // little room for the file name, and the last is longer than the buffer itself.
    const std::string dirs[] = {
        "/t",
        "/t/",
        "/a/.tvqsubdeltaparm.1.2/b",
        "/t/.tvqsubdeltaparm.",
        "/" + std::string(TVQ_XSEND_PATH_LEN - 40, 'd'),
        "/" + std::string(TVQ_XSEND_PATH_LEN - 25, 'd'),
        "/" + std::string(TVQ_XSEND_PATH_LEN + 10, 'd'),
    };
    char *kept = tqTmpDir_;
    for (const std::string &dir : dirs) {
        SCOPED_TRACE(dir.size() > 40 ? "a directory of " + std::to_string(dir.size()) : dir);
        tqTmpDir_ = const_cast<char *>(dir.c_str());
        char param[TVQ_XSEND_PATH_LEN], env[TVQ_XSEND_PATH_LEN];
        // The expected paths are built before the call that exports them and kept in local arrays.
        xsendModifyFilePath_(param, 0);
        xsendModifyFilePath_(env, 1);
        makeCleanToRunXsend();
        EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_FILE"), param);
        EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_ENVFILE"), env);
    }
    // The loop left tqTmpDir_ pointing into the local strings, so the earlier pointer must return
    // before they are destroyed.
    tqTmpDir_ = kept;
}

TEST(MakeClean, AChildThatDecidesOnItsOwnFindsTheStaleFilesGone) {
    StaleFiles f;
    f.leave();
    makeCleanToRunXsend();
    // Does the removal without xsendModifyFilesMayExist being called first.
    xsendRemoveStaleModifyFiles();
    EXPECT_TRUE(f.gone());
    EXPECT_EQ(xsendModifyFilesGone(), 0) << "what the child's site program writes is read";
    /* Removed once: a file written after it stays for its reader. */
    f.dir.write(f.param + f.dir.path.size() + 1, "x\n", 0600);
    xsendRemoveStaleModifyFiles();
    xsendModifyFilesMayExist();
    EXPECT_EQ(access(f.param, F_OK), 0);

    /* A second submission of the process waits again. */
    makeCleanToRunXsend();
    // makeCleanToRunXsend starts the cycle again: the file left by the first round now counts as
    // stale, yet stays on disk until the next xsendModifyFilesMayExist.
    EXPECT_EQ(xsendModifyFilesGone(), 1);
    EXPECT_EQ(access(f.param, F_OK), 0);
    xsendModifyFilesMayExist();
    EXPECT_NE(access(f.param, F_OK), 0);
}

} // namespace
