#include "base/lib/keplib.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {
std::vector<char *> argvOf(std::vector<std::string> &words) {
    std::vector<char *> v;
    for (auto &w : words)
        v.push_back(w.data());
    v.push_back(nullptr);
    return v;
}
} // namespace

TEST(CheckOptionV, ExactlyVAsSecondArgumentPrintsAndExits) {
    std::vector<std::string> w = {"/usr/bin/jsend", "-V"};
    auto argv = argvOf(w);
    EXPECT_EXIT(tq_checkOptionV_2(2, argv.data(), "Version 10.1\n"), ::testing::ExitedWithCode(0),
                "Version 10\\.1");
}

TEST(CheckOptionV, OtherArgumentsReturnAndNameTheCommand) {
    std::vector<std::vector<std::string>> cases = {
        {"/usr/bin/jsend", "-Vx"}, {"/usr/bin/jsend", "-q", "-V"}, {"/usr/bin/jsend"}};
    for (auto &w : cases) {
        tqtest::EnvGuard g("TAV_INVOKE_CMD", nullptr);
        auto argv = argvOf(w);
        tq_checkOptionV_2((int)w.size(), argv.data(), "v");
        EXPECT_STREQ(getenv("TAV_INVOKE_CMD"), "jsend");
    }
}

TEST(PluginLib, FirstExistingEntryTrimmed) {
    tqtest::TempDir dir;
    std::string lib = dir.write("libx.so", "");
    std::string list = dir.file("a") + ":" + dir.file("b") + ":  " + lib + "  ";
    char buf[4096];
    EXPECT_EQ(getPluginLib(list.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), lib);
    char small[5];
    EXPECT_EQ(getPluginLib(list.c_str(), small, sizeof small), 0);
    EXPECT_EQ(std::string(small), lib.substr(0, 4));
    EXPECT_EQ(getPluginLib(dir.file("none").c_str(), buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(getPluginLib(nullptr, buf, sizeof buf), -1);
}

TEST(MultiCharOpt, RemovesEveryMatchFromIndexOne) {
    std::vector<std::string> w = {"-json", "-a", "-json", "-u", "-json", "x"};
    auto argv = argvOf(w);
    int argc = (int)w.size();
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), "-json"), 1);
    EXPECT_EQ(argc, 4);
    EXPECT_STREQ(argv[0], "-json");
    EXPECT_STREQ(argv[1], "-a");
    EXPECT_STREQ(argv[2], "-u");
    EXPECT_STREQ(argv[3], "x");
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), "-json"), 0);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), nullptr), -1);
}

TEST(SmallHelpers, StrndupAndRotatingTimeBuffers) {
    char *s = my_strndup("abcdef", 3);
    EXPECT_STREQ(s, "abc");
    free(s);
    s = my_strndup("ab", 10);
    EXPECT_STREQ(s, "ab");
    free(s);

    char *a = HMS(0);
    char *b = HMS(86400);
    char *c = HMS(2 * 86400);
    char *d = HMS(3 * 86400);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(a, d);
    struct tm tmv;
    time_t t = 2 * 86400;
    localtime_r(&t, &tmv);
    char want[32];
    strftime(want, sizeof want, "%b-%d-%Y_%H:%M:%S", &tmv);
    EXPECT_STREQ(c, want);
}

TEST(SmallHelpers, CudaVariablesAreRemovedUpToTheFirstGap) {
    tqtest::EnvGuard a("CUDA_VISIBLE_DEVICES1", "0");
    tqtest::EnvGuard b("CUDA_VISIBLE_DEVICES2", "1");
    tqtest::EnvGuard c("CUDA_VISIBLE_DEVICES4", "3");
    disableMPICVD();
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES1"), nullptr);
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES2"), nullptr);
    EXPECT_STREQ(getenv("CUDA_VISIBLE_DEVICES4"), "3");
}

TEST(SmallHelpers, ProcCmdlineJoinsWithBlanks) {
    std::string self = get_proc_cmdline(getpid());
    EXPECT_NE(self.find("lib_diag_test"), std::string::npos) << self;
    EXPECT_STREQ(get_proc_cmdline(-5), "#error_open#");
}
