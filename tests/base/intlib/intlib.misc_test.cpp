#include "base/intlib/intlibout.h"

#include <getopt.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/keplib.h"
#include "tests/standins/testutil.h"

namespace {
struct Args {
    std::vector<std::string> words;
    std::vector<char *> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        for (auto &s : words)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return (int)words.size(); }
};
} // namespace

TEST(LinuxGetopt, ReadsPlainRequiredAndOptionalArguments) {
    Args a({"/usr/bin/jlist", "-a", "-bX", "-c", "-cY", "file"});
    struct {
        int c;
        const char *arg;
    } want[] = {{'a', nullptr}, {'b', "X"}, {'c', nullptr}, {'c', "Y"}};
    for (auto &w : want) {
        EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:c::"), w.c);
        if (w.arg)
            EXPECT_STREQ(linux_optarg, w.arg);
        else
            EXPECT_EQ(linux_optarg, nullptr);
        EXPECT_EQ(optarg, linux_optarg); // mirrored into the C library's state
    }
    EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:c::"), -1);
    EXPECT_STREQ(a.argv[linux_optind], "file");
    EXPECT_EQ(optind, linux_optind);
}

TEST(LinuxGetopt, SeparateArgumentAndEndOfOptions) {
    Args a({"jlist", "-ab", "val", "--", "-a"});
    EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), 'a');
    EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), 'b');
    EXPECT_STREQ(linux_optarg, "val");
    EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), -1);
    EXPECT_EQ(linux_optind, 4); // "--" is consumed
}

TEST(LinuxGetopt, ErrorsAreReportedWithTheProgramName) {
    {
        Args a({"/usr/bin/jlist", "-b"});
        tqtest::FdCapture err(2);
        EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), '?');
        EXPECT_EQ(err.stop(), "jlist: option requires an argument -- b\n");
    }
    {
        linux_optind = 1;
        Args a({"/usr/bin/jlist", "-z", "-a"});
        tqtest::FdCapture err(2);
        EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), '?');
        EXPECT_EQ(linux_optopt, 'z');
        EXPECT_EQ(err.stop(), "jlist: illegal option -- z\n");
        EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), 'a');
    }
    {
        linux_optind = 1;
        linux_opterr = 0;
        Args a({"jlist", "-z"});
        tqtest::FdCapture err(2);
        EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "ab:"), '?');
        EXPECT_EQ(err.stop(), "");
    }
}

TEST(LinuxGetopt, LoneDashAndNonOptionsEndTheScan) {
    Args a({"jlist", "-", "x"});
    EXPECT_EQ(linux_getopt(a.argc(), a.argv.data(), "a"), -1);
    EXPECT_EQ(linux_optind, 1);
}

TEST(Wildcards, MatchNamePrefixRules) {
    struct {
        const char *pattern, *name;
        int want;
    } cases[] = {
        {"host*", "hostA1", 1}, {"abc", "abc/def", 1}, {"abc", "abcd", 0}, {"abc", "abc[1]", 1},
        {"abc[2]", "abc", 1},   {"abc", "ab", 0},      {"", "", 1},        {"", "x", 0},
        {nullptr, "x", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(matchName(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
}

TEST(Wildcards, MatchNameExWholeNames) {
    struct {
        const char *pattern, *name;
        int want;
    } cases[] = {
        {"a*b*c", "axxbyyc", 1},
        {"a*b*c", "axxbyy", 0},
        {"**", "", 1},
        {"*", "anything", 1},
        {"a*", "a", 1},
        {"*c", "abcbc", 1},
        {"abc", "abc", 1},
        {"abc", "abcd", 0},
        {"a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(matchNameEx(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
    EXPECT_EQ(matchNameExWrap("host*[1]", "hostA[2]"), 1);
    EXPECT_EQ(matchNameExWrap("", "x"), 0);
    EXPECT_EQ(matchNameExWrap(nullptr, "x"), 0);
}

TEST(ParseCommandArgs, QuotesAndBackslashes) {
    char args[] = "a 'b c' d\\'e f\\ g";
    char **v = parseCommandArgs(nullptr, args);
    ASSERT_NE(v, nullptr);
    std::vector<std::string> got;
    for (char **p = v; *p; p++)
        got.push_back(*p);
    free(v);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b c", "d'e", "f g"}));

    char cmd[] = "prog";
    char args2[] = "  \"x 'y'\"  z  ";
    v = parseCommandArgs(cmd, args2);
    got.clear();
    for (char **p = v; *p; p++)
        got.push_back(*p);
    free(v);
    EXPECT_EQ(got, (std::vector<std::string>{"prog", "x 'y'", "z", ""}));

    char blank[] = "   ";
    v = parseCommandArgs(cmd, blank);
    EXPECT_STREQ(v[0], "prog");
    EXPECT_EQ(v[1], nullptr);
    free(v);

    char trailing[] = "a\\";
    v = parseCommandArgs(nullptr, trailing);
    EXPECT_STREQ(v[0], "a");
    EXPECT_EQ(v[1], nullptr);
    free(v);
}

TEST(SmallIntlib, TrimBlocksAndUptime) {
    char *t = trimCharInStr("a,b,,c", ",");
    EXPECT_STREQ(t, "abc");
    free(t);
    EXPECT_EQ(trimCharInStr(",,,", ","), nullptr);

    struct {
        int lo, hi, tile, want;
    } blocks[] = {{5, 7, 4, 0}, {5, 8, 4, 1}, {0, 3, 4, 1}, {3, 3, 1, 1}, {-1, 8, 4, 0}, {1, 8, 0, 0}};
    for (auto &b : blocks)
        EXPECT_EQ(nBlockExist(b.lo, b.hi, b.tile), b.want) << b.lo << ".." << b.hi << "/" << b.tile;
    PTileEntry_T tiles[] = {{nullptr, 4}, {nullptr, 3}};
    EXPECT_EQ(matchNBlock2(5, 7, 2, tiles), 1);
    EXPECT_EQ(matchNBlock2(5, 7, 1, tiles), 0);
    EXPECT_EQ(matchNBlock2(5, 7, 0, tiles), 0);

    // " 10:00:00 up 3 days,  2:05,  1 user" and " 10:00:00 up 5 min,  1 user"
    EXPECT_EQ(uptimeSeconds_("3", "days,", "2:05,", "1"), 266700);
    EXPECT_EQ(uptimeSeconds_("5", "min,", "1", "user,"), 300);
    EXPECT_EQ(uptimeSeconds_("4", "hrs,", "1", "user,"), 4 * 3600);
    EXPECT_EQ(uptimeSeconds_("25:00,", "1", "user,", "load"), -1);
}

TEST(SmallIntlib, DebugSettingTexts) {
    char *text = strdup("old");
    putLogClass(LC_TRACE | LC_COMM | LC_DOL, &text);
    EXPECT_STREQ(text, "LC_TRACE LC_COMM LC_DOL LC_MEMORY ");
    putLogClass(-1, &text);
    EXPECT_STREQ(text, "LC_TRACE LC_COMM LC_DOL LC_MEMORY ");
    putTimeLevel(3, &text);
    EXPECT_STREQ(text, "3");
    putTimeLevel(6, &text);
    EXPECT_STREQ(text, "3");
    _putMaskLevel(1, &text);
    EXPECT_STREQ(text, "LOG_DEBUG1");
    free(text);

    tqtest::EnvGuard a("DYN_DBG_LOGCLASS", "8");
    tqtest::EnvGuard b("DYN_DBG_LOGDIR", nullptr);
    cleanDynDbgEnv();
    EXPECT_STREQ(getenv("DYN_DBG_LOGCLASS"), "");
    EXPECT_EQ(getenv("DYN_DBG_LOGDIR"), nullptr);
}

TEST(SmallIntlib, FcloseupClearsTheSlot) {
    tqtest::TempDir dir;
    FILE *fp = fopen(dir.write("f", "x").c_str(), "r");
    EXPECT_EQ(FCLOSEUP(&fp), 0);
    EXPECT_EQ(fp, nullptr);
    tqerrno = 0;
    EXPECT_EQ(FCLOSEUP(&fp), 0);
    EXPECT_EQ(tqerrno, TQE_FILE_CLOSE);
}

/* The value is the byte sum of the name the host name service gives the
 * local host, so a host known by another name than its kernel's gets the
 * value of that name. */
TEST(HostValue, SumsTheBytesOfTheServiceHostName) {
    tqtest::EnvGuard name("VIRTUAL_HOSTNAME", "ab");
    EXPECT_EQ(hostValue(), ('a' + 'b') % 256);
    EXPECT_EQ(hostValue(), ('a' + 'b') % 256);
}
