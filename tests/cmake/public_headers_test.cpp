/* The installed headers are the committed list: the install walks what the
 * umbrella headers reach and stops, naming the files, when that differs
 * from the list, before anything is installed. */
#include <ctype.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

struct Ran {
    int status = -1;
    std::string out; /* standard output and error */
};

/* cmake -D... -P cmake/public_headers.cmake, bounded to 60 seconds. */
Ran runScript(const std::vector<std::string> &defs) {
    tqtest::TempDir scratch;
    std::string outPath = scratch.file("out");
    std::vector<std::string> args = {TQ_CMAKE};
    for (const std::string &d : defs)
        args.push_back("-D" + d);
    args.push_back("-P");
    args.push_back(std::string(TQ_TEST_SOURCE_DIR) + "/../cmake/public_headers.cmake");
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Ran r;
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 1200 && (done = waitpid(pid, &status, WNOHANG)) == 0; waited++)
        usleep(50 * 1000);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = tqtest::readFile(outPath);
    return r;
}

/* The files under dir, as sorted relative paths. */
std::vector<std::string> filesUnder(const std::string &dir) {
    std::vector<std::string> files;
    if (!std::filesystem::exists(dir)) return files;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

/* Whether text holds name as a word of its own (a message may be wrapped
 * at any blank). */
bool namesWord(const std::string &text, const std::string &name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool before = at == 0 || isspace((unsigned char)text[at - 1]);
        size_t end = at + name.size();
        bool after = end == text.size() || isspace((unsigned char)text[end]);
        if (before && after) return true;
    }
    return false;
}

TEST(PublicHeaders, TheInstallStopsWhenTheReachedHeadersLeaveTheList) {
    const std::string umbrella = "#include <stdio.h>\n#include \"lib/a.h\"\n";
    const std::string listed = "top.h\nlib/a.h\nlib/b.h\n";
    struct {
        const char *what;
        std::string top, list;
        std::vector<std::string> named; /* in the message; empty: it installs */
    } cases[] = {
        {"the list as reached", umbrella, listed, {}},
        {"a new include reaches a header", umbrella + "#include \"lib/own.h\"\n", listed, {"lib/own.h"}},
        {"a listed header is no longer reached", "#include \"lib/b.h\"\n", listed, {"lib/a.h"}},
        {"a header missing from the list", umbrella, "top.h\nlib/a.h\n", {"lib/b.h"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tqtest::TempDir tree;
        tree.write("top.h", c.top);
        tree.write("lib/a.h", "#include \"b.h\"\n");
        tree.write("lib/b.h", "int b;\n");
        tree.write("lib/own.h", "int own;\n");
        std::string list = tree.write("list.txt", c.list);
        std::string dest = tree.file("dest");
        Ran r = runScript({"TQ_HEADER_ROOT=" + tree.path, "TQ_HEADER_UMBRELLAS=top.h",
                           "TQ_HEADER_LIST=" + list, "TQ_HEADER_DEST=" + dest});
        if (c.named.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(filesUnder(dest), (std::vector<std::string>{"lib/a.h", "lib/b.h", "top.h"}));
            continue;
        }
        EXPECT_NE(r.status, 0) << r.out;
        for (const std::string &name : c.named)
            EXPECT_TRUE(namesWord(r.out, name)) << name << ":\n" << r.out;
        EXPECT_EQ(filesUnder(dest), std::vector<std::string>{}) << "installed before the check";
    }
}

/* The committed list is what the tree's umbrella headers reach today. */
TEST(PublicHeaders, TheCommittedListIsTheTreesOwn) {
    std::string root = std::string(TQ_TEST_SOURCE_DIR) + "/..";
    Ran r = runScript({"TQ_HEADER_ROOT=" + root, "TQ_HEADER_UMBRELLAS=batch/tvq.h;base/lib/keplib.h",
                       "TQ_HEADER_LIST=" + root + "/cmake/public_headers.txt"});
    EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
