#include "base/lib/lib.krb5.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.rex.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

extern char **environ;

using namespace tqtest;

namespace {

const char *const kSystemLibDir = "/usr/lib/x86_64-linux-gnu";

/* The Kerberos libraries of the system, each by its plain name. */
const struct {
    const char *plain;
    const char *installed;
} kLibs[] = {{"libkrb5support.so", "libkrb5support.so.0"},
             {"libk5crypto.so", "libk5crypto.so.3"},
             {"libcom_err.so", "libcom_err.so.2"},
             {"libkrb5.so", "libkrb5.so.3"}};

/* Copies the real library file (not a link) into dir under its plain name. */
bool copyLib(const std::string &dir, const char *plain, const char *installed) {
    char real[PATH_MAX];
    std::string from = std::string(kSystemLibDir) + "/" + installed;
    if (realpath(from.c_str(), real) == nullptr) return false;
    std::ifstream in(real, std::ios::binary);
    std::ofstream out(dir + "/" + plain, std::ios::binary);
    out << in.rdbuf();
    out.close();
    return chmod((dir + "/" + plain).c_str(), 0644) == 0 && in.good();
}

/* A directory holding the chosen libraries; skip when the system lacks
 * them or the copies cannot be owned by root. */
bool libDir(const TempDir &d, std::set<std::string> names) {
    for (const auto &l : kLibs)
        if (names.count(l.plain) && !copyLib(d.path, l.plain, l.installed)) return false;
    return true;
}

/* Runs argv (searched in the PATH) with the current environment and
 * output to the log; its exit status, or -1. */
int run(std::vector<std::string> argv, const std::string &log) {
    std::vector<char *> a;
    for (std::string &s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st;
    if (waitpid(pid, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::set<std::string> tmpCaches() {
    std::set<std::string> out;
    DIR *d = opendir("/tmp");
    if (d == nullptr) return out;
    while (struct dirent *e = readdir(d))
        if (strncmp(e->d_name, "krb5c", 5) == 0) out.insert(e->d_name);
    closedir(d);
    return out;
}

struct Krb5 : ::testing::Test {
    std::vector<std::unique_ptr<EnvGuard>> env;
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the library copies must be owned by root";
        setEnv(TGT_ENV_NAME, nullptr);
    }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }
};

} // namespace

TEST(Krb5Encoding, UpperCaseHexTwoDigitsAByte) {
    const struct {
        std::vector<unsigned char> bytes;
        const char *text;
    } cases[] = {{{0x1F, 0xA0}, "1FA0"}, {{}, ""}, {{0x00, 0xFF, 0x5A}, "00FF5A"}};
    for (const auto &c : cases) {
        std::vector<char> data(c.bytes.begin(), c.bytes.end());
        tgtBuffer t = {(int)data.size(), data.empty() ? nullptr : data.data()};
        char *text = base_GetTGTEncoded(&t);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        free(text);
    }
}

TEST_F(Krb5, IncompleteOrUntrustedDirectoriesDoNotLoad) {
    TempDir noComErr, linked, empty;
    ASSERT_TRUE(libDir(noComErr, {"libkrb5.so", "libk5crypto.so", "libkrb5support.so"}));
    EXPECT_EQ(base_krb5Init_real(noComErr.path.c_str()), -1) << "libcom_err is required";
    EXPECT_EQ(base_krb5Loaded(), 0);

    ASSERT_TRUE(libDir(linked, {"libcom_err.so", "libk5crypto.so", "libkrb5support.so"}));
    ASSERT_EQ(
        symlink((std::string(kSystemLibDir) + "/libkrb5.so.3").c_str(), linked.file("libkrb5.so").c_str()),
        0);
    EXPECT_EQ(base_krb5Init_real(linked.path.c_str()), -1) << "a symbolic link is not loaded";

    TempDir writable;
    ASSERT_TRUE(libDir(writable, {"libkrb5.so", "libcom_err.so"}));
    chmod(writable.file("libkrb5.so").c_str(), 0666);
    EXPECT_EQ(base_krb5Init_real(writable.path.c_str()), -1) << "a library others may write is not loaded";

    EXPECT_EQ(base_krb5Init_real(nullptr), -1);
    EXPECT_EQ(base_krb5Init((empty.path + ":" + noComErr.path).c_str()), -1);
    EXPECT_EQ(base_krb5Loaded(), 0);
}

TEST_F(Krb5, TheDirectoriesOfTheListAreTriedInOrder) {
    TempDir bad, good;
    ASSERT_TRUE(libDir(bad, {"libkrb5.so"}));
    ASSERT_TRUE(libDir(good, {"libkrb5.so", "libcom_err.so"})) << "the two optional libraries may be missing";
    std::string list = bad.path + ";" + good.path;
    EXPECT_EQ(base_krb5Init(list.c_str()), 0);
    EXPECT_EQ(base_krb5Loaded(), 1);
    EXPECT_EQ(base_krb5Init(list.c_str()), 1) << "loaded once";
    EXPECT_EQ(base_krb5_unload(), 0);
    EXPECT_EQ(base_krb5Loaded(), 0);
}

TEST_F(Krb5, WithoutATicketTheVariableIsAbsent) {
    TempDir libs, ccdir;
    ASSERT_TRUE(libDir(libs, {"libkrb5.so", "libcom_err.so", "libk5crypto.so", "libkrb5support.so"}));
    setEnv("KRB5CCNAME", ("FILE:" + ccdir.file("none")).c_str());
    setEnv(TGT_ENV_NAME, "STALE");
    tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue = strdup(libs.path.c_str());
    EXPECT_EQ(base_setTGTdataenv(), 0);
    EXPECT_EQ(getenv(TGT_ENV_NAME), nullptr);
    EXPECT_EQ(base_krb5Loaded(), 1);
    free(tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue);
    tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue = nullptr;
}

/* A KDC of its own on loopback, a forwardable ticket from it, and the
 * ticket read back out of the variable by the Kerberos tools. */
TEST_F(Krb5, ForwardsTheTicketOfARealKdc) {
    for (const char *tool : {"/usr/sbin/krb5kdc", "/usr/sbin/kdb5_util", "/usr/sbin/kadmin.local",
                             "/usr/bin/kinit", "/usr/bin/klist"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    TempDir libs, kdc;
    ASSERT_TRUE(libDir(libs, {"libkrb5.so", "libcom_err.so", "libk5crypto.so", "libkrb5support.so"}));
    struct sockaddr_storage unused = closedAddress(SOCK_STREAM);
    std::string port = std::to_string(ntohs((uint16_t)sockaddr_getport(&unused)));
    kdc.write("krb5.conf", "[libdefaults]\n default_realm = GAX.TEST\n dns_lookup_kdc = false\n"
                           " dns_lookup_realm = false\n udp_preference_limit = 1\n forwardable = true\n"
                           "[realms]\n GAX.TEST = {\n  kdc = 127.0.0.1:" +
                               port + "\n }\n");
    kdc.write("kdc.conf", "[kdcdefaults]\n kdc_ports = " + port + "\n kdc_tcp_ports = " + port +
                              "\n[realms]\n GAX.TEST = {\n  database_name = " + kdc.file("principal") +
                              "\n  key_stash_file = " + kdc.file("stash") +
                              "\n  acl_file = " + kdc.file("acl") +
                              "\n  max_life = 1h\n }\n[logging]\n kdc = FILE:" + kdc.file("kdc.log") + "\n");
    kdc.write("acl", "");
    setEnv("KRB5_CONFIG", kdc.file("krb5.conf").c_str());
    setEnv("KRB5_KDC_PROFILE", kdc.file("kdc.conf").c_str());
    setEnv("KRB5CCNAME", ("FILE:" + kdc.file("cc")).c_str());
    std::string log = kdc.file("tools.log");
    ASSERT_EQ(run({"kdb5_util", "-r", "GAX.TEST", "-P", "master-pw", "create", "-s"}, log), 0)
        << readFile(log);
    ASSERT_EQ(run({"kadmin.local", "-r", "GAX.TEST", "-q", "addprinc -randkey user"}, log), 0)
        << readFile(log);
    ASSERT_EQ(
        run({"kadmin.local", "-r", "GAX.TEST", "-q", "ktadd -k " + kdc.file("user.keytab") + " user"}, log),
        0)
        << readFile(log);

    std::vector<std::string> argv = {"krb5kdc", "-n", "-r", "GAX.TEST"};
    std::vector<char *> a;
    for (std::string &s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    pid_t kdcPid;
    ASSERT_EQ(posix_spawnp(&kdcPid, "krb5kdc", nullptr, nullptr, a.data(), environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{kdcPid};

    int got = -1;
    for (int i = 0; i < 50 && got != 0; i++) {
        got = run({"kinit", "-f", "-k", "-t", kdc.file("user.keytab"), "user@GAX.TEST"}, log);
        if (got != 0) usleep(100000);
    }
    ASSERT_EQ(got, 0) << readFile(log) << readFile(kdc.file("kdc.log"));

    std::set<std::string> before = tmpCaches();
    tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue = strdup(("/nonexistent:" + libs.path).c_str());
    EXPECT_EQ(base_setTGTdataenv(), 0);
    const char *text = getenv(TGT_ENV_NAME);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(tmpCaches(), before) << "the temporary cache is removed";

    std::string hex = text;
    ASSERT_EQ(hex.size() % 2, 0u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back((char)std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ((unsigned char)bytes[0], 0x05) << "a file credential cache";
    kdc.write("forwarded", bytes, 0600);
    std::string listing = kdc.file("klist.out");
    ASSERT_EQ(run({"klist", "-f", "-c", "FILE:" + kdc.file("forwarded")}, listing), 0) << readFile(listing);
    std::string out = readFile(listing);
    EXPECT_NE(out.find("user@GAX.TEST"), std::string::npos) << out;
    EXPECT_NE(out.find("krbtgt/GAX.TEST@GAX.TEST"), std::string::npos) << out;
    EXPECT_NE(out.find("Flags: F"), std::string::npos) << "the ticket is forwardable\n" << out;

    /* A ticket destroyed since: the next call leaves the variable out. */
    ASSERT_EQ(run({"kdestroy"}, log), 0);
    EXPECT_EQ(base_setTGTdataenv(), 0);
    EXPECT_EQ(getenv(TGT_ENV_NAME), nullptr);
    free(tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue);
    tavbaseParams_[TAVBASE_KRB_LIB_PATH].paramValue = nullptr;
}
