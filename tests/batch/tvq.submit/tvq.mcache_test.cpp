/* The master-name cache file of submissions. */
#include "batch/tvq.submit/tvq.mcache.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/testutil.h"

namespace {

/* A started batch library whose tav.conf lives in a directory of its own
 * (TAV_ENVDIR) and whose temporary directory is another. */
struct CacheEnv {
    tqtest::TempDir conf, etc, tmp;
    // Declared after the directories, so it is destroyed first and TAV_ENVDIR is restored before
    // conf goes away.
    std::unique_ptr<tqtest::EnvGuard> envDir;
    CacheEnv() {
        // Points the system configuration directory at an empty one, so a tav.conf installed on
        // the test machine has no influence.
        tqEtcDir_ = strdup(etc.path.c_str());
        conf.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path +
                                   "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + conf.path +
                                   "/share\nTAV_TMPDIR=" + tmp.path + "\n");
        // Must be set before tvq_init, which finds tav.conf through it.
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", conf.path.c_str());
        EXPECT_EQ(tvq_init("jsend"), 0);
    }
    std::string path() {
        char *p = getCacheFileName();
        std::string s = p ? p : "";
        free(p);
        return s;
    }
    // Modification time of tav.conf in whole seconds, the value a cache record must carry in its
    // first field to be accepted.
    int confTime() {
        struct stat st;
        stat(conf.file("tav.conf").c_str(), &st);
        return (int)st.st_mtime;
    }
};

// Replaces the library's cached names with heap copies, since the old values are released with
// free. These globals outlive a test, so tests set or clear them before relying on them.
void setNames(const char *master, const char *cluster) {
    free(subCachedMasterName);
    free(subCachedClusterName);
    subCachedMasterName = master ? strdup(master) : nullptr;
    subCachedClusterName = cluster ? strdup(cluster) : nullptr;
}

void clearNames() {
    setNames(nullptr, nullptr);
}

// Sets access and modification time to the same whole second. A failed ASSERT here leaves just
// this helper; the calling test goes on.
void setMtime(const std::string &path, time_t when) {
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(path.c_str(), tv), 0);
}

bool exists(const std::string &path) {
    struct stat st;
    // lstat looks at the path itself, so a symbolic link counts as existing even when its target
    // does not.
    return lstat(path.c_str(), &st) == 0;
}

// Builds the fixed 256-byte form of a cache file: "1700000000:h:c" is 14 characters followed by
// 242 zero bytes.
std::string record(const std::string &text) {
    std::string r = text;
    r.resize(256, '\0');
    return r;
}

} // namespace

TEST(DigestH2S, HexDigits) {
    const unsigned char bytes[] = {0x00, 0xab, 0xff};
    // Filled with x so that a missing terminator would show: three bytes need six digits and a
    // NUL, and a length of 0 must still write the NUL.
    char out[8] = "xxxxxxx";
    digestH2S(bytes, 3, out);
    EXPECT_STREQ(out, "00abff");
    digestH2S(bytes, 0, out);
    EXPECT_STREQ(out, "");
}

TEST(CacheFile, NameFormAndOneFilePerConfigurationDirectory) {
    CacheEnv env;
    std::string p = env.path();
    char *dir = getEffectiveConfDir();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(std::string(dir), env.conf.path);
    std::string prefix =
        env.tmp.path + "/." + std::to_string(geteuid()) + "." + std::to_string(getVukPort()) + ".";
    EXPECT_EQ(p.compare(0, prefix.size(), prefix), 0) << p;
    size_t at = p.find(".clientCache.");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of ".clientCache."; what follows is the digest, 16 bytes as 32 hex digits.
    std::string hex = p.substr(at + 13);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    /* The digest is of the directory with its zero byte. */
    unsigned char d[16];
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char *>(env.conf.path.c_str()), env.conf.path.size() + 1);
    MD5Final(d, &ctx);
    char want[33];
    digestH2S(d, 16, want);
    EXPECT_EQ(hex, want);
}

TEST(CacheFile, WrittenThenReadBack) {
    CacheEnv env;
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    std::string p = env.path();
    EXPECT_EQ(tqtest::readFile(p), record(std::to_string(env.confTime()) + ":hubA:clusterA"));
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    // Other users may read the file, but just its owner may write it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(checkCachedFileExist(), 1);

    // Without clearing, the names checked below could be those set above instead of those read
    // from the file.
    clearNames();
    getMasterAndClusterNameFromCache();
    ASSERT_NE(subCachedMasterName, nullptr);
    EXPECT_STREQ(subCachedMasterName, "hubA");
    EXPECT_STREQ(subCachedClusterName, "clusterA");
    EXPECT_STREQ(orgMasterName, "hubA");
    EXPECT_STREQ(orgClusterName, "clusterA");

    /* A shorter rewrite leaves nothing of the longer one behind. */
    setNames("h", "c");
    updateMasterAndClusterNameForCache();
    EXPECT_EQ(tqtest::readFile(p), record(std::to_string(env.confTime()) + ":h:c"));

    delCachedFile();
    EXPECT_EQ(checkCachedFileExist(), 0);
}

TEST(CacheFile, EmptyNamesAreNotWritten) {
    CacheEnv env;
    // One empty name is enough to stop the write, even though the master is set.
    setNames("hubA", "");
    updateMasterAndClusterNameForCache();
    EXPECT_FALSE(exists(env.path()));
}

TEST(CacheFile, InvalidFilesAreDeletedAndNotUsed) {
    CacheEnv env;
    // Each case spoils one thing in an otherwise acceptable record. The age is in seconds, and
    // exactly 86400 is already too old.
    struct {
        const char *what;
        std::string text;
        time_t age;
    } cases[] = {
        {"a day old", std::to_string(env.confTime()) + ":hubA:clusterA", 86400},
        {"two fields", std::to_string(env.confTime()) + ":hubA", 0},
        {"other tav.conf time", std::to_string(env.confTime() - 5) + ":hubA:clusterA", 0},
        {"empty master", std::to_string(env.confTime()) + "::clusterA", 0},
        {"no number", "x:hubA:clusterA", 0},
    };
    for (auto &c : cases) {
        std::string p = env.path();
        tqtest::TempDir scratch;
        std::string src = scratch.write("f", record(c.text), 0644);
        // Moves the prepared file onto the cache path, replacing what is there; rename works only
        // if both temporary directories are on one file system.
        ASSERT_EQ(rename(src.c_str(), p.c_str()), 0);
        // Comes after the rename so that the file at the cache path carries the wanted age.
        setMtime(p, time(nullptr) - c.age);
        clearNames();
        getMasterAndClusterNameFromCache();
        EXPECT_EQ(subCachedMasterName, nullptr) << c.what;
        EXPECT_EQ(subCachedClusterName, nullptr) << c.what;
        EXPECT_EQ(orgMasterName, nullptr) << c.what;
        EXPECT_FALSE(exists(p)) << c.what;
    }
    /* Just under a day is still good. */
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    // 86000 is 400 seconds short of the 86400 limit, which leaves room for a slow run.
    setMtime(env.path(), time(nullptr) - 86000);
    clearNames();
    getMasterAndClusterNameFromCache();
    EXPECT_STREQ(subCachedMasterName, "hubA");
}

TEST(CacheFile, TouchingTavConfInvalidatesIt) {
    CacheEnv env;
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    // The time moves backwards, so the record is refused for differing from tav.conf's time, not
    // for being older than it.
    setMtime(env.conf.file("tav.conf"), time(nullptr) - 100);
    clearNames();
    getMasterAndClusterNameFromCache();
    EXPECT_EQ(subCachedMasterName, nullptr);
    EXPECT_FALSE(exists(env.path()));
}

TEST(CacheFile, LinksAndOtherUsersFilesAreLeftAlone) {
    CacheEnv env;
    std::string p = env.path();
    tqtest::TempDir elsewhere;
    std::string target =
        elsewhere.write("target", record(std::to_string(env.confTime()) + ":evil:clusterX"), 0644);
    // The target holds a well-formed record with the right time, so the link is the one reason
    // left to refuse it.
    ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0);
    clearNames();
    getMasterAndClusterNameFromCache();
    EXPECT_EQ(subCachedMasterName, nullptr);
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    // Unchanged content shows that the update did not write through the link.
    EXPECT_EQ(tqtest::readFile(target), record(std::to_string(env.confTime()) + ":evil:clusterX"));
    unlink(p.c_str());

    // Giving a file to another user needs root, so the rest is skipped for ordinary users.
    if (geteuid() != 0) return;
    std::string theirs = record(std::to_string(env.confTime()) + ":theirs:clusterY");
    std::string src = elsewhere.write("f", theirs, 0644);
    ASSERT_EQ(rename(src.c_str(), p.c_str()), 0);
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    clearNames();
    getMasterAndClusterNameFromCache();
    EXPECT_EQ(subCachedMasterName, nullptr);
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    // Root could have written here despite the mode, so it is the foreign owner that holds the
    // update back.
    EXPECT_EQ(tqtest::readFile(p), theirs);
}

TEST(CacheFile, ALockHeldElsewhereIsSkipped) {
    CacheEnv env;
    setNames("hubA", "clusterA");
    updateMasterAndClusterNameForCache();
    std::string p = env.path();
    // The child reports on ready once it holds the lock, then keeps it until a byte arrives on
    // done.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // A second process is needed because fcntl locks belong to a process: one taken by the test
    // itself would not conflict with its own calls.
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(p.c_str(), O_RDWR);
        struct flock fl = {};
        // Start and length stay 0 from the initializer, which locks the whole file.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fcntl(fd, F_SETLKW, &fl);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // _exit skips destructors and exit handlers, so the child does not clean up the
        // directories the parent is still using.
        _exit(0);
    }
    char c;
    // Blocks until the child has the lock; without this the read below could run first and
    // succeed.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    clearNames();
    getMasterAndClusterNameFromCache();
    EXPECT_EQ(subCachedMasterName, nullptr);
    setNames("hubB", "clusterB");
    updateMasterAndClusterNameForCache();
    // Sent after both the read and the update were tried, so both met the lock; the child's exit
    // then releases it.
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status;
    waitpid(pid, &status, 0);
    // Still the first record: the skipped read did not delete the file, and hubB was not written.
    EXPECT_EQ(tqtest::readFile(p), record(std::to_string(env.confTime()) + ":hubA:clusterA"));
}
