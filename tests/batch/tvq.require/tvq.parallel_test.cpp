/* Task geometries, rank files, launcher output lines, the launcher run and
 * the callback connection of parallel job helpers. */
#include "batch/tvq.require/tvq.parallel.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

// The return value is the number of groups. The tasks of all groups lie in one flat array, in the
// order of the text, and sizes tells where each group ends. "{(2)(0,1)}" gives 2, sizes {1, 2} and
// tasks {2, 0, 1}, so the second group starts at index 1. Blanks are skipped, and text after the
// closing brace is ignored.
TEST(TaskGeometry, GroupsAndTasks) {
    struct {
        const char *text;
        int groups;
        std::vector<int> sizes, tasks;
    } cases[] = {
        {"{(0,1)(2,3)}", 2, {2, 2}, {0, 1, 2, 3}},
        {"{ ( 1 , 0 ) ( 3,2 ) }", 2, {2, 2}, {1, 0, 3, 2}},
        {"{(0)}trailing", 1, {1}, {0}},
        {"{(2)(0,1)}", 2, {1, 2}, {2, 0, 1}},
    };
    for (const auto &c : cases) {
        int *sizes = nullptr, *tasks = nullptr;
        ASSERT_EQ(processTaskGeometry(c.text, &sizes, &tasks), c.groups) << c.text;
        EXPECT_EQ(std::vector<int>(sizes, sizes + c.groups), c.sizes) << c.text;
        EXPECT_EQ(std::vector<int>(tasks, tasks + c.tasks.size()), c.tasks) << c.text;
        // Both arrays are allocated by the call and are the caller's to free.
        free(sizes);
        free(tasks);
    }
}

// Task numbers must cover 0 up to the count less one, each once. "{(0,4)}" has two tasks, so 4 is
// out of range, and "{(5)}" fails likewise although its form is good. The remaining texts break
// the form: missing braces, brackets or commas, empty groups, or stray text between groups.
TEST(TaskGeometry, Refusals) {
    const char *bad[] = {"{(0,0)}", "{(0,4)}", "{(0 1)}", "(0,1)",  "{(0,1)",  "{(5)}trailing",
                         "",        "{()}",    "{(0,)}",  "{(0)x}", "{(0)(1)", "{(-1)}"};
    for (const char *t : bad) {
        // An address that is neither null nor a real array shows whether a failing call writes to
        // the places at all. It is only compared, never read through.
        int *sizes = reinterpret_cast<int *>(1), *tasks = reinterpret_cast<int *>(1);
        EXPECT_EQ(processTaskGeometry(t, &sizes, &tasks), -1) << t;
        EXPECT_EQ(sizes, reinterpret_cast<int *>(1)) << t; /* untouched on failure */
    }
    int *s, *t;
    EXPECT_EQ(processTaskGeometry(nullptr, &s, &t), -1);
    EXPECT_EQ(processTaskGeometry("{(0)}", nullptr, &t), -1);
}

// The rank is the position of a line among the host lines. The comment line takes no rank, so
// "hostB extra" is rank 3, and words after the host name are ignored. The number passed in must
// equal the number of different hosts: 2 works for this file, while 3, 1 and 0 fail.
TEST(RankFile, RanksGroupedByHost) {
    TempDir dir;
    std::string path = dir.write("ranks", "hostA\nhostB\nhostA\n# a comment\nhostB extra\n");
    int *counts = nullptr, **lists = nullptr;
    ASSERT_EQ(readRankFile(path.c_str(), 2, &counts, &lists), 2);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(std::vector<int>(lists[0], lists[0] + 2), (std::vector<int>{0, 2}));
    EXPECT_EQ(std::vector<int>(lists[1], lists[1] + 2), (std::vector<int>{1, 3}));
    // The list of each host, the array of lists and the counts are separate allocations, so the
    // inner lists go first.
    free(lists[0]);
    free(lists[1]);
    free(lists);
    free(counts);

    std::string empty = dir.write("empty", "");
    for (auto [p, n] : std::vector<std::pair<std::string, int>>{
             {path, 3}, {path, 1}, {path, 0}, {empty, 1}, {dir.file("missing"), 1}}) {
        int *c = nullptr, **l = nullptr;
        EXPECT_EQ(readRankFile(p.c_str(), n, &c, &l), -1) << p << " " << n;
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(l, nullptr);
    }
}

// The line is applied to the environment of the calling process, which is why getenv sees the
// result directly. Leading blanks and words after the variable name are tolerated; an unknown
// keyword or a missing assignment is refused.
TEST(LauncherLines, SetUnsetAndRefuse) {
    EnvGuard foo("FOO", nullptr);
    char msg[PARALLEL_MSG_SIZE];
    ASSERT_EQ(handleParallelEnv("djob_setenv FOO=bar", msg), 0);
    EXPECT_STREQ(getenv("FOO"), "bar");
    ASSERT_EQ(handleParallelEnv("\tdjob_unsetenv \tFOO tail", msg), 0);
    EXPECT_EQ(getenv("FOO"), nullptr);
    EXPECT_EQ(handleParallelEnv("export FOO=bar", msg), -1);
    EXPECT_STREQ(msg, "handleParallelEnv: Invalid env setting request: export FOO=bar");
    EXPECT_EQ(handleParallelEnv("djob_setenv", msg), -1); /* no NAME=VALUE */
    EXPECT_EQ(handleParallelEnv(nullptr, msg), -1);
}

TEST(FileCheck, Modes) {
    TempDir dir;
    std::string exe = dir.write("run", "#!/bin/sh\n", 0755);
    char msg[PARALLEL_MSG_SIZE];
    EXPECT_EQ(checkJfanFile(exe.c_str(), JFAN_EXEC, msg), 0);
    EXPECT_EQ(checkJfanFile(exe.c_str(), JFAN_READ, msg), 0);
    // The file is both readable and executable, so the refusal comes from the mode value itself.
    EXPECT_EQ(checkJfanFile(exe.c_str(), 3, msg), -1);
    EXPECT_EQ(checkJfanFile(dir.file("none").c_str(), JFAN_READ, msg), -1);
    EXPECT_NE(strstr(msg, "access"), nullptr);
    EXPECT_EQ(checkJfanFile(nullptr, JFAN_READ, msg), -1);
}

TEST(ParallelExec, AppliesWhatTheLauncherPrints) {
    TempDir dir;
    // The script writes to both streams. The junk line on stderr shows that this stream is read as
    // well, since it ends up in the message.
    dir.write("launch", "#!/bin/sh\necho \"djob_setenv A=$1\"\necho \"djob_unsetenv B\"\necho junk >&2\n",
              0755);
    // B has a value beforehand so that its removal can be seen. TAV_BINDIR is where a launcher
    // given without a directory is looked up.
    EnvGuard a("A", nullptr), b("B", "old"), bindir("TAV_BINDIR", dir.path.c_str());
    char msg[PARALLEL_MSG_SIZE];
    // The argument text is split at blanks, so the script gets "1" as $1 and ";" as the next word.
    // A line that cannot be applied leaves a message but does not turn the result into a failure.
    ASSERT_EQ(parallelExec("launch", "1 ; rm -rf /", msg), 0);
    EXPECT_STREQ(getenv("A"), "1"); /* words are arguments, not shell text */
    EXPECT_EQ(getenv("B"), nullptr);
    EXPECT_STREQ(msg, "handleParallelEnv: Invalid env setting request: junk");

    ASSERT_EQ(parallelExec((dir.path + "/launch").c_str(), "2", msg), 0);
    EXPECT_STREQ(getenv("A"), "2");

    // No launcher at all counts as success, with a note in the message.
    EXPECT_EQ(parallelExec(nullptr, "x", msg), 0);
    EXPECT_STREQ(msg, "parallelExec: exec=<NULL>");
}

TEST(ParallelExec, Refusals) {
    TempDir dir;
    dir.write("plain", "#!/bin/sh\n", 0644);
    char msg[PARALLEL_MSG_SIZE];
    {
        EnvGuard none("TAV_BINDIR", nullptr);
        EXPECT_EQ(parallelExec("launch", "", msg), -1);
        EXPECT_STREQ(msg, "parallelExec: TAV_BINDIR=<NULL>");
    }
    if (geteuid() != 0) { /* root may execute anything with an x bit only */
        EXPECT_EQ(parallelExec((dir.path + "/plain").c_str(), "", msg), -1);
        EXPECT_NE(strstr(msg, "checkJfanFile"), nullptr);
    }
    EXPECT_EQ(parallelExec((dir.path + "/missing").c_str(), "", msg), -1);
    EXPECT_NE(strstr(msg, "parallelExec: checkJfanFile("), nullptr);
}

// Three things must hold together: the call still returns 0, the script leaves no mark file, and
// RAN stays unset. The mark file is needed because an unset RAN alone could also mean that the
// output was dropped.
TEST(ParallelExec, RootDoesNotRunTheLauncherForAnUnknownUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs root";
    TempDir dir;
    std::string mark = dir.file("ran");
    dir.write("launch", "#!/bin/sh\ntouch " + mark + "\necho djob_setenv RAN=1\n", 0755);
    EnvGuard user("TAVUSER", "no_such_user_tvq"), ran("RAN", nullptr);
    char msg[PARALLEL_MSG_SIZE];
    ASSERT_EQ(parallelExec((dir.path + "/launch").c_str(), "", msg), 0);
    EXPECT_EQ(access(mark.c_str(), F_OK), -1);
    EXPECT_EQ(getenv("RAN"), nullptr);
}

TEST(CallbackConnection, ConnectsToALoopbackListener) {
    int l = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(l, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one; getsockname below reads it back.
    ASSERT_EQ(bind(l, (sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(l, 1), 0);
    socklen_t len = sizeof a;
    getsockname(l, (sockaddr *)&a, &len);
    // The port is passed in network byte order, just as getsockname stored it. The connection can
    // complete before accept is called because the listener queues it, so one thread is enough.
    int s = djobCallbackTo_("127.0.0.1", a.sin_port, 5);
    ASSERT_GE(s, 0);
    int c = accept(l, nullptr, nullptr);
    EXPECT_GE(c, 0);
    close(c);
    close(s);
    close(l);
    EXPECT_EQ(djobCallbackTo_(nullptr, a.sin_port, 5), -1);
}

// The record and its text are separate heap blocks, and a record without a text must be released
// too. Nothing is compared here.
TEST(QueryIowell, FreesTheRecordAndItsText) {
    freeQueryIowell(nullptr);
    /* The leak checker of the sanitizer build sees whatever is left. */
    for (const char *text : {"ready", (const char *)nullptr}) {
        auto *q = (struct queryIowell *)malloc(sizeof(struct queryIowell));
        ASSERT_NE(q, nullptr);
        q->msg = text ? strdup(text) : nullptr;
        freeQueryIowell(q);
    }
}
