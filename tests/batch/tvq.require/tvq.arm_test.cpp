/* Loading of the measurement library, the calls over it and the
 * correlator texts. */
#include "batch/tvq.require/tvq.arm.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.arm.int.h"
#include "tests/standins/testutil.h"

using tqtest::TempDir;

namespace {

/* The loader keeps the pointer, so the text lives for the process. */
void pointLoaderAt(const TempDir &dir) {
    static std::string libDir;
    // Assigning may move the string's buffer, so the loader's pointer is taken again after each
    // change.
    libDir = dir.path;
    tvqArmLibDir = libDir.c_str();
}

/* Puts a copy of the built library at dir/libarm4.so and points the loader
 * there. */
void install(const TempDir &dir, const char *built, int mode, uid_t owner) {
    std::string dst = dir.file("libarm4.so");
    {
        // The inner block closes both streams, so the whole copy is on disk before its mode and
        // owner are set and the loader can open it.
        std::ifstream in(built, std::ios::binary);
        std::ofstream out(dst, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod(dst.c_str(), mode), 0);
    // A group of -1 leaves the group as it is. Giving the file to another user needs root, hence
    // the skips in the callers. A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_EQ(chown(dst.c_str(), owner, (gid_t)-1), 0);
    pointLoaderAt(dir);
}

// The names are raw pointers, so group must outlive the context; the callers pass literals. The
// other fields start at zero, so the context is not yet registered.
armAppContext enabledApp(const char *group = "grp") {
    armAppContext app{};
    app.enabled = 1;
    app.groupName = (char *)group;
    app.instanceName = (char *)"inst";
    return app;
}

} // namespace

TEST(ArmLoad, DisabledCallsDoNothing) {
    TempDir dir;
    pointLoaderAt(dir);
    armAppContext app{};
    armTranContext tran{};
    EXPECT_EQ(armInitialize(&app, "a", "t"), 1);
    EXPECT_EQ(armStart(&app, &tran), 1);
    EXPECT_EQ(armStop(&tran, 0), 1);
    EXPECT_EQ(armDestroy(&app), 1);
    // With measurement disabled the library must not even be looked for: the load is tried once
    // per process, and an attempt here would use it up.
    EXPECT_EQ(arm4Lib.loadTried, 0);
}

TEST(ArmLoad, RefusesAnUntrustedLibraryOnceAndForAll) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set the owner";
    // Each row breaks one rule: a foreign owner, write permission for the group, write permission
    // for others.
    struct {
        int mode;
        uid_t owner;
    } cases[] = {{0755, 54321}, {0775, 0}, {0757, 0}};
    for (const auto &c : cases) {
        TempDir dir;
        install(dir, TQ_ARM4_FAKE, c.mode, c.owner);
        // Capturing starts before the fork so that the child inherits the redirected stderr.
        testing::internal::CaptureStderr(); /* keep the loader's warnings */
        pid_t pid = fork();
        if (pid == 0) {
            /* Each case in a fresh process: the load is tried only once. */
            armAppContext app = enabledApp();
            tqerrno = 0;
            bool ok = armInitialize(&app, "a", "t") == 1 && tqerrno == TQE_INTERNAL && arm4Lib.notLoaded == 1;
            /* A library fixed afterwards is still not loaded. */
            chmod(dir.file("libarm4.so").c_str(), 0755);
            chown(dir.file("libarm4.so").c_str(), 0, (gid_t)-1);
            armTranContext tran{};
            // The file now meets the rules, yet the calls still report 1, so the first refusal was
            // remembered. The length call returns before it needs its null output pointer.
            ok = ok && armStart(&app, &tran) == 1 && armGetCorrelatorLength(&tran.current, nullptr) == 1;
            // The child reports through its exit status. _exit skips destructors, so the child
            // does not remove the directory that the parent still uses.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::oct << c.mode << " " << c.owner;
    }
}

TEST(ArmLoad, RefusesALibraryLackingAnEntryPoint) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a root-owned library";
    TempDir dir;
    // The load happens in the test process itself, without a fork, so a test that needs a
    // successful load cannot follow in the same process.
    install(dir, TQ_ARM4_FAKE_NOLEN, 0755, 0);
    armAppContext app = enabledApp();
    EXPECT_EQ(armInitialize(&app, "a", "t"), 1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
    // After the refusal the table must not keep a pointer into the library.
    EXPECT_EQ(arm4Lib.arm_register_application, nullptr);
}

/* What the loader logs, and at which level: the path first, then why the
 * library is not used, or that it was loaded.  Each case runs in a fresh
 * process, since the load is tried once per process. */
TEST(ArmLoad, LoadIsLoggedWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set the owner";
    struct Line {
        int level;
        std::string text; /* "%s" stands for the library's path */
    };
    // One state of the library file and the log lines it must give, in the order in which they are
    // written.
    struct Case {
        const char *name;
        const char *built; /* null: no library file at all */
        int mode;
        uid_t owner;
        std::vector<Line> lines;
    } cases[] = {
        {"owned by another user",
         TQ_ARM4_FAKE,
         0755,
         54321,
         {{LOG_DEBUG, "initARM4Lib: ARM4: lib path = %s"},
          {LOG_WARNING, "initARM4Lib: ARM4: Library %s must be owned by root"}}},
        {"writable by group",
         TQ_ARM4_FAKE,
         0775,
         0,
         {{LOG_DEBUG, "initARM4Lib: ARM4: lib path = %s"},
          {LOG_WARNING, "initARM4Lib: ARM4: Library %s must not be writable by group or other"}}},
        {"missing",
         nullptr,
         0,
         0,
         {{LOG_DEBUG, "initARM4Lib: ARM4: lib path = %s"},
          {LOG_DEBUG, "initARM4Lib: stat() failed, No such file or directory."},
          {LOG_DEBUG, "initARM4Lib: ARM4: Loading arm4 library ..."},
          {LOG_ERR, "initARM4Lib: ARM4: Failed to load ARM4 library %s"}}},
        {"lacking an entry point",
         TQ_ARM4_FAKE_NOLEN,
         0755,
         0,
         {{LOG_DEBUG, "initARM4Lib: ARM4: lib path = %s"},
          {LOG_DEBUG, "initARM4Lib: ARM4: Loading arm4 library ..."},
          {LOG_ERR, "initARM4Lib: ARM4: Failed to load symbols from ARM4 library"}}},
        {"trusted",
         TQ_ARM4_FAKE,
         0755,
         0,
         {{LOG_DEBUG, "initARM4Lib: ARM4: lib path = %s"},
          {LOG_DEBUG, "initARM4Lib: ARM4: Loading arm4 library ..."},
          {LOG_DEBUG, "initARM4Lib: ARM4: Successfully loaded ARM4"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.built)
            install(dir, c.built, c.mode, c.owner);
        else
            pointLoaderAt(dir);
        // Both names are settled before the fork, so parent and child agree on the library's path
        // and on the file that carries the result back.
        const std::string path = dir.file("libarm4.so"), out = dir.file("log");
        pid_t pid = fork();
        if (pid == 0) {
            /* The lines, each as "LEVEL text", into a file for the parent. */
            std::string seen;
            {
                tqtest::LogCapture log;
                armAppContext app = enabledApp();
                (void)armInitialize(&app, "a", nullptr);
                for (const Line &l : c.lines) {
                    std::string text = l.text;
                    if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
                    // For an expected line the child notes the level at which it was really
                    // logged; the complete log follows after the loop.
                    seen += std::to_string(log.level(text)) + " " + text + "\n";
                }
                seen += log.text();
            }
            // The temporary stream is destroyed at the end of this statement, which writes the
            // file out. A named stream would lose its data, as _exit runs no destructors.
            std::ofstream(out) << seen;
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that died early leaves no complete file, so comparing it would tell nothing.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string want, lines;
        for (const Line &l : c.lines) {
            std::string text = l.text;
            if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
            // Builds the text in the child's layout: first the levels, then the bare lines. An
            // extra, missing or reordered log line therefore fails the comparison.
            want += std::to_string(l.level) + " " + text + "\n";
            lines += text + "\n";
        }
        /* the levels, then every line the load wrote, in order */
        EXPECT_EQ(tqtest::readFile(out), want + lines);
    }
}

TEST(ArmCalls, LifecycleAndFailures) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a root-owned library";
    TempDir dir;
    install(dir, TQ_ARM4_FAKE, 0755, 0);
    armAppContext app = enabledApp();
    armTranContext tran{};
    EXPECT_EQ(armStart(&app, &tran), 1); /* not enabled before the first initialize */
    ASSERT_EQ(armInitialize(&app, "a", "t"), 0);
    EXPECT_EQ(app.registered, 1);
    // The context started zeroed, so this handle and the identifier byte below show that
    // initialize stored what registration gave back.
    EXPECT_EQ(app.appHandle, 77);
    EXPECT_EQ(app.tranId.bytes[0], 0xB2);
    // Code 2 marks a call out of turn: a stop without a start, a second start, or a start after
    // destroy.
    EXPECT_EQ(armStop(&tran, 0), 2);
    ASSERT_EQ(armStart(&app, &tran), 0);
    EXPECT_EQ(armStart(&app, &tran), 2);
    arm_int16_t len = 0;
    ASSERT_EQ(armGetCorrelatorLength(&tran.current, &len), 0);
    EXPECT_EQ(len, 6);
    // The parent correlator was never filled in, so asking for its length is an error.
    EXPECT_EQ(armGetCorrelatorLength(&tran.parent, &len), 9);
    // A stop that fails leaves the transaction started, so it can be stopped again with a valid
    // status.
    EXPECT_EQ(armStop(&tran, -1), 7);
    EXPECT_EQ(tran.started, 1);
    EXPECT_EQ(armStop(&tran, 0), 0);
    EXPECT_EQ(armDestroy(&app), 0);
    EXPECT_EQ(app.registered, 0);
    EXPECT_EQ(armStart(&app, &tran), 2);

    // Registering, starting the application and registering the transaction fail with 3, 4 and 5.
    // A fresh context per case keeps one failure from affecting the next.
    armAppContext bad = enabledApp();
    EXPECT_EQ(armInitialize(&bad, "fail-register", nullptr), 3);
    EXPECT_EQ(bad.registered, 0);
    armAppContext badStart = enabledApp("fail-start");
    EXPECT_EQ(armInitialize(&badStart, "a", nullptr), 4);
    armAppContext badTran = enabledApp();
    EXPECT_EQ(armInitialize(&badTran, "a", "fail-tran"), 5);
    armAppContext noTran = enabledApp();
    // A null transaction name is allowed.
    EXPECT_EQ(armInitialize(&noTran, "a", nullptr), 0);
    armAppContext off{};
    // The on/off state is shared by all contexts: initializing a disabled one makes destroy return
    // 1 even for noTran, which was set up successfully. This has to stay last, since later calls
    // would do nothing.
    EXPECT_EQ(armInitialize(&off, "a", nullptr), 1); /* the last initialize turns it off */
    EXPECT_EQ(armDestroy(&noTran), 1);
}

TEST(ArmCorrelator, Base64RoundTrip) {
    char zero[512] = {0};
    char *text = nullptr;
    // 512 bytes are 170 groups of three and two bytes over, so 171 groups of four characters: 684,
    // and 685 with the closing null.
    ASSERT_EQ(armBase64EncodeCorrelator(zero, &text), 685);
    ASSERT_EQ(strlen(text), 684u);
    EXPECT_EQ(std::string(text, 8), "AAAAAAAA");
    EXPECT_EQ(std::string(text + 680), "AAA="); /* 512 bytes leave two over */
    char back[512];
    // A pattern other than zero shows that decoding really writes the zeros expected below.
    memset(back, 0x55, sizeof back);
    EXPECT_EQ(armBase64DecodeCorrelator(text, back), 512);
    EXPECT_EQ(memcmp(back, zero, 512), 0);
    free(text);

    memset(back, 0x55, sizeof back);
    EXPECT_EQ(armBase64DecodeCorrelator("AQID", back), 3); /* 01 02 03 */
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 0); /* the rest is cleared */

    // 688 / 4 * 3 = 516 bytes, more than the 512 the buffer holds, so the text must be refused,
    // not cut.
    std::string big(688, 'A'); /* 516 bytes */
    EXPECT_EQ(armBase64DecodeCorrelator(big.c_str(), back), -1);
    EXPECT_EQ(armBase64DecodeCorrelator("", back), -1);
    EXPECT_EQ(armBase64DecodeCorrelator("!!!!", back), -1);
}
