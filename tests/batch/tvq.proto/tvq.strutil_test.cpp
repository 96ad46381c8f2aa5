/*
 * Checks the helpers for strings, spool and working directories, administrator rights, sockets,
 * password prompts and process start times by calling them directly and comparing results. Helpers
 * that edit text in place get the writable buffer of a fresh std::string, while returned
 * allocations are freed by the test. Tests that need another user fork first, so the test process
 * itself keeps its identity. Two tests change state of the whole process, descriptor 0 and the
 * path of the boot-time file, and put it back before they end.
 */
#include "batch/tvq.proto/tvq.strutil.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "tests/base/vuk/vukfixture.h"

namespace {

TEST(StripSpaces, CutsBothEndsInPlace) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {{" \t \n", ""}, {"  a b  ", "a b"}, {"word", "word"}, {"\tx", "x"}, {"", ""}};
    for (const auto &c : cases) {
        std::string buf = c.in;
        // The text is cut inside the buffer while the std::string keeps its old size, so the
        // result has to be compared as a C string and not with ==.
        stripSpaces(buf.data());
        EXPECT_STREQ(buf.c_str(), c.out) << "[" << c.in << "]";
    }
    // Null is accepted and simply ignored.
    stripSpaces(nullptr);
}

TEST(StripQuotes, DropsOneQuoteAtEachEndIndependently) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {{"  \"word\"  ", "word"}, {"\"word", "word"}, {"word\"", "word"}, {"   ", ""},
                 {"\"\"a\"\"", "\"a\""},   {"a b", "a b"}};
    for (const auto &c : cases) {
        char *out = nullptr;
        // Outer blanks go first, then at most one quote from each end, so ""a"" keeps its inner
        // pair and becomes "a" with quotes. The input stays as it was and the result is a new
        // allocation for the caller to free.
        stripQuotes(c.in, &out);
        ASSERT_NE(out, nullptr) << c.in;
        EXPECT_STREQ(out, c.out) << "[" << c.in << "]";
        free(out);
    }
    // The pointer starts at a literal, which must be neither written nor freed. Both calls have to
    // leave the output argument exactly as they found it.
    char *untouched = (char *)"keep";
    stripQuotes("", &untouched);
    stripQuotes(nullptr, &untouched);
    EXPECT_STREQ(untouched, "keep");
}

TEST(LongerStrcpy, GivesAtLeast256ZeroFilledBytes) {
    // The first argument is the old buffer to be replaced; null means there is none yet.
    char *a = longer_strcpy(nullptr, "0123456789");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "0123456789");
    for (int i = 10; i < 256; i++)
        ASSERT_EQ(a[i], 0) << i; /* the sanitizer build checks the size */
    // 300 characters do not fit the 256-byte minimum, so here the size must follow the text, with
    // index 300 holding the terminator.
    std::string big(300, 'b');
    char *b = longer_strcpy(a, big.c_str()); /* frees a */
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(strlen(b), 300u);
    EXPECT_EQ(b[300], 0);
    /* The old text may be the source itself. */
    char *c = longer_strcpy(b, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c), big);
    // A null source returns null but leaves the old buffer with the caller, which is why c is
    // still freed below.
    EXPECT_EQ(longer_strcpy(c, nullptr), nullptr); /* nothing freed */
    free(c);
}

TEST(Rsprintfcat, GrowsFromNothing) {
    // The pointer must start as null or as a heap block, because each call may replace it with a
    // larger one.
    char *text = nullptr;
    EXPECT_EQ(rsprintfcat(&text, "%s=%d", "a", 1), 0);
    // The text grows from 4 to 1004 characters, so a fixed-size buffer inside the helper would
    // show up as a cut result.
    EXPECT_EQ(rsprintfcat(&text, " %s", std::string(1000, 'z').c_str()), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "a=1 " + std::string(1000, 'z'));
    // A failed call does not take the text away; it is still the caller's to free.
    EXPECT_EQ(rsprintfcat(&text, nullptr), -1);
    free(text);
}

TEST(ReplaceAndRemove, WorkLeftToRightWithoutOverlap) {
    struct {
        const char *text, *from, *to, *out;
    } cases[] = {{"aaa", "aa", "b", "ba"},
                 {"x.y.z", ".", "::", "x::y::z"},
                 {"long-long-long", "long", "s", "s-s-s"},
                 {"abcabc", "abc", "", ""},
                 {"none", "q", "r", "none"}};
    for (const auto &c : cases) {
        std::string in = c.text;
        // Scanning goes on behind each match and never rereads the replacement: in "aaa" the first
        // two letters become "b" and the single "a" left over is copied, giving "ba".
        char *out = replaceStr(in.data(), c.from, c.to);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.out) << c.text;
        // Even when nothing matches, the result is a separate copy, so callers can free it without
        // looking at the outcome.
        EXPECT_NE(out, in.data());
        free(out);
    }
    std::string t = "ab-ab-abab";
    EXPECT_EQ(removeStr(t.data(), "ab"), 1);
    EXPECT_STREQ(t.c_str(), "--");
    std::string u = "unchanged";
    // The return value tells whether the arguments were usable, not whether something was removed:
    // a pattern that does not occur still gives 1, null text gives 0.
    EXPECT_EQ(removeStr(u.data(), "zz"), 1);
    EXPECT_STREQ(u.c_str(), "unchanged");
    EXPECT_EQ(removeStr(u.data(), ""), 0);
    EXPECT_EQ(removeStr(nullptr, "a"), 0);
}

TEST(CountWords, CountsRunsOfBlanksAsOneSeparator) {
    EXPECT_EQ(countWords("one   two"), 2);
    EXPECT_EQ(countWords(""), 0);
    EXPECT_EQ(countWords("   "), 0);
    EXPECT_EQ(countWords(" a b c "), 3);
    // Only spaces separate words; a tab counts as part of the word.
    EXPECT_EQ(countWords("tab\tis\tnot"), 1);
    // Null gives -1, so it can be told from text without words, which gives 0.
    EXPECT_EQ(countWords(nullptr), -1);
}

TEST(SpoolSettings, SplitIntoUnixAndWindowsParts) {
    struct {
        const char *in;
        int pattern;
    } patterns[] = {{"%U/dir", 1}, {"%JG", 1}, {"%JX", 0}, {"%C", 1},
                    {"%H", 1},     {"%P", 1},  {"x%U", 0}, {"%", 0}};
    // The pattern has to stand at the very start, so "x%U" is refused, and the letters behind the
    // percent sign matter: "%JG" passes and "%JX" does not.
    for (const auto &p : patterns)
        EXPECT_EQ(chkPattern(p.in), p.pattern) << p.in;

    std::string both = "/share/spool |   \\\\srv\\spool";
    // Both halves are read from one buffer, so fetching the Windows half must leave the Unix half
    // readable. Blanks around the bar belong to neither.
    EXPECT_STREQ(getNTSpoolDir(both.data()), "\\\\srv\\spool");
    EXPECT_STREQ(getUnixSpoolDir(both.data()), "/share/spool");

    struct {
        const char *in;
        bool unixOk, ntOk;
    } single[] = {{"/abs/path", true, false},
                  {"rel/path", false, false},
                  {"%U/x", true, true},
                  {"C:\\spool", false, true},
                  {"\\\\srv\\x", false, true}};
    for (const auto &c : single) {
        // Each getter receives its own copy, so whatever one does to its buffer cannot affect the
        // other's answer.
        std::string a = c.in, b = c.in;
        EXPECT_EQ(getUnixSpoolDir(a.data()) != nullptr, c.unixOk) << c.in;
        EXPECT_EQ(getNTSpoolDir(b.data()) != nullptr, c.ntOk) << c.in;
    }
    std::string blankUnix = "   | D:\\x";
    // A blank Unix half yields null rather than an empty path.
    EXPECT_EQ(getUnixSpoolDir(blankUnix.data()), nullptr);
}

TEST(CwdSettings, WithoutABarTheSettingIsKept) {
    std::string rel = "rel/dir";
    // The very pointer passed in comes back, so the result lives only as long as the argument and
    // must not be freed separately. The spool getters differ: they give null for a relative path.
    EXPECT_EQ(getUnixCwdDir(rel.data()), rel.data());
    EXPECT_EQ(getNTCwdDir(rel.data()), rel.data());
    std::string both = "/home/u \t|\t D:\\u";
    EXPECT_STREQ(getNTCwdDir(both.data()), "D:\\u");
    EXPECT_STREQ(getUnixCwdDir(both.data()), "/home/u");
    EXPECT_EQ(getUnixCwdDir(nullptr), nullptr);
    EXPECT_EQ(getNTCwdDir(nullptr), nullptr);
}

TEST(ConvertPath, TurnsSeparatorsBothWays) {
    std::string p = "/a/b\\c";
    // Flag 1 turns every separator into a backslash and 0 into a slash. The length never changes,
    // so the strings can be compared with == here.
    convertPathByOSType(p.data(), 1);
    EXPECT_EQ(p, "\\a\\b\\c");
    convertPathByOSType(p.data(), 0);
    EXPECT_EQ(p, "/a/b/c");
}

TEST(NqsNames, BuildAndRecognise) {
    char buf[64];
    ASSERT_EQ(getNqsHostName("batchq@gate", buf, sizeof buf), 0);
    // The two parts change places: what stood before the @ ends up behind the colon.
    EXPECT_STREQ(buf, "nqs://gate:batchq");
    EXPECT_EQ(isNqsHostName(buf), 1);
    EXPECT_EQ(isNqsHostName("gate"), 0);
    /* The name's length + 7 is the least room. */
    char exact[18];
    // The name has 11 characters; the prefix adds 6, the colon takes the place of the @ and the
    // terminator needs 1, which makes 18. With room for 17 the call must fail instead of cutting
    // the name.
    EXPECT_EQ(getNqsHostName("batchq@gate", exact, 18), 0);
    EXPECT_EQ(getNqsHostName("batchq@gate", exact, 17), -1);
    EXPECT_EQ(getNqsHostName("no-at-sign", buf, sizeof buf), -1);
}

TEST(IsAdmin, RootNeedsNoDaemon) {
    if (getuid() != 0 && geteuid() != 0) GTEST_SKIP() << "needs root";
    EXPECT_EQ(isAdmin(), 1);
}

TEST(IsAdmin, AnotherUserWithoutClusterInformationCannotBeTold) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
    // Giving up root cannot be undone, so only a child does it and reports through its exit
    // status.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first, since after setuid the process may no longer change it.
        // _exit keeps the child from running the test program's exit handlers or flushing its
        // copied output.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(isAdmin() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

/* A user other than root asks the cluster's administrator list; the
 * answer of the child that became that user. */
struct IsAdminOfCluster : tqtest::VukCluster {
    // An exit status carries only 0 to 255, so the answer travels shifted by 10: -1, 0 and 1 leave
    // the child as 9, 10 and 11. A failed identity change comes back as 89 and a failed fork or
    // wait as -100, neither of which a case expects.
    int asUser(uid_t uid) {
        pid_t pid = fork();
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(uid) != 0) _exit(99);
            _exit(isAdmin() + 10);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -100;
        return WEXITSTATUS(status) - 10;
    }
};

TEST_F(IsAdminOfCluster, TheUserIsLookedForInTheAdministratorListWithoutRegardToCase) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
    struct passwd *pw = getpwuid(65534);
    if (!pw) GTEST_SKIP() << "no account 65534";
    std::string name = pw->pw_name;
    std::string upper = name;
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    struct {
        std::vector<std::string> admins;
        int expect;
    } cases[] = {
        {{"someone", name}, 1},
        {{upper}, 1},
        {{"someone", name + "x"}, 0},
        {{}, 0},
    };
    serve("local", {{"local", "vukmaster", "mgr", 1, {}}});
    for (const auto &c : cases) {
        // The reply is replaced before each child is forked. As the parent never calls isAdmin
        // itself, no child can inherit a list read for an earlier case.
        tqtest::VukReply r;
        r.body = tqtest::clusterInfoReplyBody({{"local", "vukmaster", "mgr", 1, c.admins}});
        vuk.on(VUK_GET_CLUSINFO, r);
        EXPECT_EQ(asUser(65534), c.expect) << (c.admins.empty() ? "(none)" : c.admins.back());
    }
}

TEST(BlockingTcpConnect, ConnectsToALoopbackListener) {
    int l = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(l, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the kernel picks a free one, and getsockname has to
    // fetch it before anyone can connect.
    ASSERT_EQ(bind(l, (struct sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(l, 1), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(l, (struct sockaddr *)&a, &len), 0);
    unsigned short port = ntohs(a.sin_port);

    // One thread can play both sides because the kernel completes the connection from the listen
    // queue before accept is called.
    int s = BlockingTcpConnect_("127.0.0.1", port);
    ASSERT_GE(s, 0) << tq_sysmsg();
    int peer = accept(l, nullptr, nullptr);
    EXPECT_GE(peer, 0);
    close(peer);
    close(s);
    close(l); /* nobody listens on the port any more */

    EXPECT_EQ(BlockingTcpConnect_("127.0.0.1", port), -1);
    EXPECT_EQ(tqerrno, TQE_CONN_SYS);
    EXPECT_EQ(BlockingTcpConnect_("", port), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
}

TEST(GetPassAndConfirm, NotOnATerminalGivesNothing) {
    int saved = dup(0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A pipe replaces standard input so that it is no terminal. Its write end stays open, so a
    // helper that read anyway would hang instead of returning null.
    dup2(fds[0], 0);
    EXPECT_EQ(getpassandconfirm(), nullptr);
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    close(fds[1]);
}

TEST(AuthNonInteractive, SetsOnlyItsBit) {
    struct tavAuth auth = {};
    auth.options = 0x2;
    setAuthNonInteractBit(&auth);
    // The bit that was already set must survive: 0x2 with 0x4 added is 0x6.
    EXPECT_EQ(auth.options, 0x6);
    setAuthNonInteractBit(nullptr);
}

TEST(ProcessStart, OwnProcessStartedBeforeNow) {
    time_t start = getProcStartTime(getpid());
    ASSERT_GT(start, 0);
    EXPECT_LE(start, time(nullptr));
    EXPECT_EQ(getProcStartTime(0x3fffffff), -1);
}

TEST(ProcessStart, ReusedIdsAreNotSignalled) {
    // The process started later than the recorded time, so its id must have been reused. The
    // answer is 0 and the record stays as it was.
    time_t recorded = 1; /* long before this process started */
    EXPECT_EQ(isValidPid2SndSig(getpid(), &recorded, 0), 0);
    EXPECT_EQ(recorded, 1);

    // A record of 0 means no time is known yet. The third argument is then stored, or, if that is
    // 0 too, a positive time is filled in by the function.
    recorded = 0;
    EXPECT_EQ(isValidPid2SndSig(getpid(), &recorded, 4242), 1);
    EXPECT_EQ(recorded, 4242);

    recorded = 0;
    EXPECT_EQ(isValidPid2SndSig(getpid(), &recorded, 0), 1);
    EXPECT_GT(recorded, 0);

    /* Recorded after the start: still the same process. */
    recorded = time(nullptr) + 10;
    EXPECT_EQ(isValidPid2SndSig(getpid(), &recorded, 777), 1);
    EXPECT_EQ(recorded, 777);

    /* A process that cannot be read counts as signallable. */
    recorded = 5;
    EXPECT_EQ(isValidPid2SndSig(0x3fffffff, &recorded, 99), 1);
    EXPECT_EQ(recorded, 99);

    // Process 1 is refused, and so is a call without a place for the recorded time.
    EXPECT_EQ(isValidPid2SndSig(1, &recorded, 0), 0);
    EXPECT_EQ(isValidPid2SndSig(getpid(), nullptr, 0), 0);
}

} // namespace

/* The boot time comes from the first complete "btime" line, however long
 * the lines before it are. */
TEST(ProcessStart, BootTimeIsFoundBehindLinesOfAnyLength) {
    tqtest::TempDir dir;
    setProcStatPath_(dir.write("ref", "btime 1000000000\n").c_str());
    // Subtracting the invented boot time leaves the seconds from boot to the start of this
    // process. If that is 50, a boot time of 1700000000 must give 1700000050 below.
    time_t sinceBoot = getProcStartTime(getpid()) - 1000000000;
    ASSERT_GE(sinceBoot, 0);
    const std::string intr = "intr " + std::string(5000, '7') + "\n";
    const struct {
        const char *name;
        std::string text;
        time_t boot; /* 0: not found */
    } cases[] = {
        {"short lines", "cpu 1 2 3\nintr 5 6\nbtime 1700000000\nprocesses 9\n", 1700000000},
        {"a long line first", "cpu 1 2 3\n" + intr + "btime 1700000000\n", 1700000000},
        {"a very long line first", "intr " + std::string(200000, '1') + "\nbtime 1700000001\n", 1700000001},
        {"only the first btime counts", intr + "btime 1700000002\nbtime 5\n", 1700000002},
        {"an unfinished last line", intr + "btime 1700000003", 0},
        {"no btime", intr + "ctxt 4\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name gets new content for each case, so the boot time has to be read again
        // on every call. Without a usable line the answer is 0, not the -1 given for an unknown
        // process.
        setProcStatPath_(dir.write("stat", c.text).c_str());
        EXPECT_EQ(getProcStartTime(getpid()), c.boot == 0 ? 0 : c.boot + sinceBoot);
    }

    /* With the boot time found, a live process recorded after its start
     * may be signalled. */
    setProcStatPath_(dir.write("stat", "cpu 1\n" + intr + "btime 1700000000\n").c_str());
    time_t recorded = 1700000000 + sinceBoot + 5;
    EXPECT_EQ(isValidPid2SndSig(getpid(), &recorded, 4242), 1);
    EXPECT_EQ(recorded, 4242);
    // The path is state outside this test; null withdraws it so that later tests do not read the
    // file written here.
    setProcStatPath_(nullptr);
}
