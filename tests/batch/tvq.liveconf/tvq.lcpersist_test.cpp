/*
 * Checks the state that decides whether live reconfiguration may be persisted: the recorded
 * failure cause with its text, the control sums of the configuration files, and the tests made on
 * directories and files. Cause, text, disabled state, caller number and sum table are shared by
 * the calls, so what one step records is seen by the next until it is cleared. Tests on control
 * sums build an Engine, write files into its conf and work directories, take the sums, change
 * something and check again. The others call the helpers on temporary directories and compare the
 * return value, the recorded cause and the bytes on disk.
 */
#include "batch/tvq.liveconf/tvq.lcpersist.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcresult.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/testutil.h"

using lctest::Engine;
using tqtest::readFile;
using tqtest::TempDir;

namespace {

// The full text for a manual change is this line, the path in angle brackets, and the advice
// below. It is kept in two parts because the path of a temporary directory is known only at run
// time.
const char *const manual = "Live reconfiguration disabled due to manual change in configuration file";
const char *const hubA1 = "You must run jcontrol hudividadi or jcontrol reconfig to use jretune.";

// The wording depends on both numbers. Caller 2 gets advice that names jcontrol, caller 1 advice
// that names tqcontrol, and another number such as 7 gets the cause without advice. A detail
// appears in angle brackets, even for cause 13, which has no words of its own: "x" gives " <x>."
// and a newline.
TEST(LiveConfPersist, EveryCauseHasItsTextsForEachDaemon) {
    struct {
        int caller, cause;
        const char *detail, *text;
        // 1 where recording the cause also switches persistence off. Causes 3, 4, 6, 7 and 13 only
        // leave a text.
        int disables;
    } cases[] = {
        {2, 1, nullptr,
         "Live reconfiguration disabled because of internal persistence failure.\nYou must run jcontrol "
         "hudividadi or "
         "jcontrol reconfig to use jretune.",
         1},
        {1, 1, nullptr,
         "Live reconfiguration disabled because of internal persistence failure.\nYou must run tqcontrol "
         "vukrestart or "
         "tqcontrol reconfig to use jretune.",
         1},
        {2, 2, nullptr,
         "Live reconfiguration disabled because TAV_LIVE_CONFDIR parameter is not defined in tav.conf.\nYou "
         "must "
         "configure TAV_LIVE_CONFDIR, run tqcontrol reconfig and jcontrol hudividadi to use jretune.",
         1},
        {1, 2, nullptr,
         "Live reconfiguration disabled because TAV_LIVE_CONFDIR parameter is not defined in tav.conf.\nYou "
         "must "
         "configure TAV_LIVE_CONFDIR and run tqcontrol vukrestart or tqcontrol reconfig to use jretune.",
         1},
        {2, 3, nullptr,
         "Live reconfiguration disabled because TAV_LIVE_CONFDIR directory does not exist.\nYou must make "
         "TAV_LIVE_CONFDIR accessible and run jcontrol hudividadi or jcontrol reconfig to use jretune.",
         0},
        {1, 4, "/w",
         "Live reconfiguration cannot access </w>.\nYou must make TAV_LIVE_CONFDIR accessible and run "
         "tqcontrol "
         "vukrestart or tqcontrol reconfig to use jretune.",
         0},
        {2, 5, "/w/tvq.users",
         "Live reconfiguration disabled due to error writing configuration file </w/tvq.users>.\nYou must "
         "make "
         "TAV_LIVE_CONFDIR accessible and run jcontrol hudividadi or jcontrol reconfig to use jretune.",
         1},
        {2, 6, nullptr, "\n", 0},
        {2, 7, "/w",
         "Live reconfiguration cannot create </w>.\nYou must make TAV_LIVE_CONFDIR accessible and run "
         "jcontrol "
         "hudividadi or jcontrol reconfig to use jretune.",
         0},
        {2, 9, nullptr,
         "Live reconfiguration disabled by incomplete operation.\nYou must run jcontrol hudividadi or "
         "jcontrol "
         "reconfig to use jretune.",
         1},
        {2, 10, nullptr,
         "Live reconfiguration disabled by primary TAV administrator\nYou must run jcontrol hudividadi or "
         "jcontrol "
         "reconfig to use jretune.",
         1},
        {2, 11, nullptr,
         "Live reconfiguration disabled because request was made to reorder user group, but tvq.users "
         "contains "
         "time-based configuration.\nTo complete this request, remove time-based configuration from "
         "tvq.users and "
         "run jcontrol hudividadi or jcontrol reconfig. After removing time-based configuration, run jretune "
         "again.",
         1},
        {1, 11, nullptr,
         "Live reconfiguration disabled because request was made to reorder user group, but tvq.users "
         "contains "
         "time-based configuration.\n",
         1},
        {2, 12, nullptr,
         "Live reconfiguration disabled because request was made to reorder host group, but tvq.hosts "
         "contains "
         "time-based configuration.\nTo complete this request, remove time-based configuration from "
         "tvq.hosts and "
         "run jcontrol hudividadi or jcontrol reconfig. After removing time-based configuration, run jretune "
         "again.",
         1},
        {2, 13, "x", " <x>.\n", 0},
        {7, 1, nullptr, "Live reconfiguration disabled because of internal persistence failure.\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.caller) + "/" + std::to_string(c.cause));
        // Set before the cause is recorded, because the advice in the text follows this number.
        Lic_flagCaller = c.caller;
        // Cause 0 clears what the previous row left. Without it the first row's cause 1 would stay
        // in force and the second cause in the table would not be taken.
        LiC_setPersistFail(0, nullptr);
        LiC_setPersistFail(c.cause, c.detail);
        EXPECT_EQ(LiC_checkPersistFail(), c.cause);
        EXPECT_STREQ(LiC_getPersistFailString(), c.text);
        EXPECT_EQ(LiC_isPersistDisabled(), c.disables);
    }
    LiC_setPersistFail(0, nullptr);
    EXPECT_STREQ(LiC_getPersistFailString(), "");
    // The switch also works when called directly, without going through a failure cause.
    LiC_disablePersist();
    EXPECT_EQ(LiC_isPersistDisabled(), 1);
    LiC_enablePersist();
    EXPECT_EQ(LiC_isPersistDisabled(), 0);
}

// Cause 3 does not disable persistence, so 8 may replace it. Cause 1 does, so the later 5 is
// dropped although it is a disabling cause itself: the user is told what went wrong first.
TEST(LiveConfPersist, TheFirstDisablingCauseStays) {
    Lic_flagCaller = 2;
    LiC_setPersistFail(3, nullptr);
    LiC_setPersistFail(8, "/c/tvq.users");
    EXPECT_EQ(LiC_checkPersistFail(), 8);
    EXPECT_EQ(LiC_getPersistFailString(), std::string(manual) + " </c/tvq.users>.\n" + hubA1);

    LiC_setPersistFail(0, nullptr);
    LiC_setPersistFail(1, nullptr);
    LiC_setPersistFail(5, "/w/f");
    EXPECT_EQ(LiC_checkPersistFail(), 1);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with these words.
    EXPECT_EQ(
        std::string(LiC_getPersistFailString()).rfind("Live reconfiguration disabled because of internal", 0),
        0u);

    // Replaces only the text, and does so even while a disabling cause is recorded.
    LiC_setPersistFailString("replaced");
    EXPECT_STREQ(LiC_getPersistFailString(), "replaced");
}

/* Sets a file's modification time some seconds into the past. */
void age(const std::string &path, int seconds) {
    struct stat st;
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Index 0 is the access time and index 1 the modification time. Both start from the file's
    // present values, so only the seconds of the modification time move.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(LiveConfPersist, ControlSumsFindFilesChangedBehindTheEnginesBack) {
    Engine e;
    std::string users = e.conf.write("tvq.users", "Begin User\nEnd User\n");
    e.conf.write("tvq.queues", "# q\n");
    // Moved back by 100 seconds so that the rewrite below is certain to get a different time. Both
    // contents are 20 bytes long, so the size would not give the change away.
    age(users, 100);
    LiC_CreateObjectConfControlSum();
    EXPECT_EQ(LiC_ConfCheckSum.numEnts, 2); /* hosts and resources do not exist */
    EXPECT_GT(lctest::identitySwitches(), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);

    /* Same size, new modification time. */
    e.conf.write("tvq.users", "Begin User\nEnd Usr2\n");
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_MANUAL_CHANGE);
    // The message names the file in the configuration directory, and the default Engine gets the
    // jcontrol advice.
    EXPECT_EQ(LiC_getPersistFailString(), std::string(manual) + " <" + users + ">.\n" + hubA1);
}

// The empty file is removed first, while the other is still intact, so the result 0 belongs to it
// alone. In the opposite order the first check would already fail and say nothing about empty
// files.
TEST(LiveConfPersist, ARemovedFileCountsAsChangedUnlessItWasEmpty) {
    Engine e;
    std::string queues = e.conf.write("tvq.queues", "# q\n");
    std::string hosts = e.conf.write("tvq.hosts", "");
    LiC_CreateObjectConfControlSum();
    unlink(hosts.c_str());
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
    unlink(queues.c_str());
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_MANUAL_CHANGE);
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("<" + queues + ">"), std::string::npos);
}

// The configured file is untouched and the copy has the same bytes. That the copy turned up after
// the sums were taken is enough, and the message names the copy, not the configured file.
TEST(LiveConfPersist, ACopyAppearingInTheWorkingDirectoryCountsAsChanged) {
    Engine e;
    e.conf.write("tvq.users", "# u\n");
    LiC_CreateObjectConfControlSum();
    std::string copy = e.work.write("tvq.users", "# u\n");
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("<" + copy + ">"), std::string::npos);

    /* A file written by the engine into the working directory is summed as
     * backed up, and a copy that belongs there is fine. */
    LiC_setPersistFail(0, nullptr);
    _confCheckSum *own = LiC_CreateAConfControlSum(copy.c_str(), "tvq.users", 1);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isInLiveConfDir);
    // A path that already has its sum gets null back, so here null does not mean that summing
    // failed.
    EXPECT_EQ(LiC_CreateAConfControlSum(copy.c_str(), "tvq.users", 1), nullptr);
}

// The cluster file is the only one written, so the number of entries shows directly whether it was
// summed: 0 for hub, 1 for vuk.
TEST(LiveConfPersist, TheMasterDaemonDoesNotSumTheClusterFile) {
    for (const char *caller : {"hub", "vuk"}) {
        SCOPED_TRACE(caller);
        // A new Engine for each caller, so that the entries counted belong to this round.
        Engine e(caller);
        Engine::addType(LiC_OBJECT_BASE_HOST, "Host", F_CLUSTER, "tav.cluster.c1");
        e.conf.write("tav.cluster.c1", "# c\n");
        LiC_CreateObjectConfControlSum();
        EXPECT_EQ(LiC_ConfCheckSum.numEnts, strcmp(caller, "hub") == 0 ? 0 : 1);
    }
}

TEST(LiveConfPersist, CheckModeTakesNoSums) {
    Engine e;
    e.conf.write("tvq.users", "# u\n");
    LiC_setPersistCheckMode(1);
    LiC_CreateObjectConfControlSum();
    EXPECT_EQ(LiC_ConfCheckSum.numEnts, 0);
    // In check mode the directory test answers 0 even for a path that does not exist.
    EXPECT_EQ(LiC_checkWorkingDir("/nonexistent/never"), 0);
    // The mode outlives the Engine, and left on it would keep later tests from taking sums.
    LiC_setPersistCheckMode(0);
}

TEST(LiveConfPersist, TheWorkingDirectoryIsMadeWithItsParents) {
    TempDir dir;
    std::string deep = dir.file("a/b/c");
    // Recorded beforehand to show that a successful check also clears an earlier cause.
    LiC_setPersistFail(3, nullptr);
    EXPECT_EQ(LiC_checkWorkingDir(deep.c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    // The check tries the directory by making a file named .test, which must be gone afterwards.
    EXPECT_FALSE(LiC_isFileExist(dir.file("a/b/c/.test").c_str()));

    std::string file = dir.write("plain", "x");
    // A plain file stands where a parent directory is needed, so creation fails for root as well,
    // and the cause is "cannot create" rather than "cannot access".
    EXPECT_EQ(LiC_checkWorkingDir((file + "/sub").c_str()), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_NO_CREATE);
}

// The probe's name is already taken by a link to a file in another directory. Opening it for
// writing would reach that file, so the check has to fail and the target must keep its bytes.
TEST(LiveConfPersist, AWorkingDirectoryWhoseProbeCannotBeMadeIsRefusedWithoutFollowingALink) {
    TempDir dir, elsewhere;
    std::string victim = elsewhere.write("victim", "keep");
    ASSERT_EQ(symlink(victim.c_str(), dir.file(".test").c_str()), 0);
    Lic_flagCaller = 2;
    EXPECT_EQ(LiC_checkWorkingDir(dir.path.c_str()), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_NO_ACCESS);
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("cannot access <" + dir.path + ">"),
              std::string::npos);
    // Answers 0 although the test may write to its own directory: the result rests on the probe
    // file, not on permission bits.
    EXPECT_EQ(LiC_isDirWritable(dir.path.c_str()), 0);
    EXPECT_EQ(readFile(victim), "keep");
}

TEST(LiveConfPersist, AnUnwritableWorkingDirectoryIsRefused) {
    // Root is not held back by mode 0555, so the refusal could not be seen.
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    TempDir dir;
    std::string ro = dir.file("ro");
    ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
    EXPECT_EQ(LiC_checkWorkingDir(ro.c_str()), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_NO_ACCESS);
    chmod(ro.c_str(), 0755);
}

TEST(LiveConfPersist, ACopyHasTheBytesAndTimesOfItsSource) {
    TempDir dir;
    std::string data;
    // The letters repeat every 26 bytes, which is out of step with usual block sizes: 4096 % 26 is
    // 14, so blocks lost, doubled or swapped would show in the comparison.
    for (int i = 0; i < 40000; i++)
        data += (char)('a' + i % 26);
    std::string src = dir.write("src", data);
    // One hour back, so that an equal time on the copy cannot come from its having just been
    // written.
    age(src, 3600);
    std::string dst = dir.file("dst");
    ASSERT_EQ(LiC_copyFile(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(readFile(dst), data);
    struct stat a, b;
    ASSERT_EQ(stat(src.c_str(), &a), 0);
    ASSERT_EQ(stat(dst.c_str(), &b), 0);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
    // Compared to the nanosecond, since a copy that kept whole seconds only would look changed
    // next to its source.
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);

    /* A link at the target is replaced, not written through. */
    std::string victim = dir.write("victim", "keep");
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(LiC_copyFile(src.c_str(), link.c_str()), 0);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(link), data);

    // A missing source must be noticed before the target is touched, so the earlier copy is still
    // complete.
    EXPECT_EQ(LiC_copyFile(dir.file("missing").c_str(), dst.c_str()), -1);
    EXPECT_EQ(readFile(dst), data);
}

TEST(LiveConfPersist, FileTestsAnswerForWhatExists) {
    TempDir dir;
    std::string f = dir.write("f", "x", 0644);
    EXPECT_EQ(LiC_isFileExist(f.c_str()), 1);
    EXPECT_EQ(LiC_isFileExist(dir.file("none").c_str()), 0);
    EXPECT_EQ(LiC_isFileWritable(f.c_str()), 1);
    EXPECT_EQ(LiC_isFileWritable(dir.file("none").c_str()), 0);
    // Here 1 means created and 0 means not created, whether the directory exists or the name is
    // null. LiC_copyFile and LiC_checkWorkingDir use 0 for success instead.
    EXPECT_EQ(LiC_mkDir(dir.file("d").c_str()), 1);
    EXPECT_EQ(LiC_mkDir(dir.file("d").c_str()), 0);
    EXPECT_EQ(LiC_mkDir(nullptr), 0);
}

TEST(LiveConfPersist, AHistoryFileThatCannotBeWrittenIsNoted) {
    TempDir dir;
    std::string hist = dir.write("hist", "", 0644);
    LiC_checkHistFilePermission(hist.c_str());
    EXPECT_EQ(LiC_checkHistFailed(), 0);
    // A directory cannot be opened for writing by any user, so this case also works for root.
    std::string notAFile = dir.file("histdir");
    ASSERT_EQ(mkdir(notAFile.c_str(), 0755), 0);
    LiC_checkHistFilePermission(notAFile.c_str());
    EXPECT_EQ(LiC_checkHistFailed(), 2);
    // A file that does not exist is no failure, and the result replaces the 2 noted just before.
    LiC_checkHistFilePermission(dir.file("absent").c_str());
    EXPECT_EQ(LiC_checkHistFailed(), 0);
}

TEST(LiveConfPersist, SetUpWithoutAWorkingDirectoryDisablesAndTheLoadDaemonKeepsAUsableModel) {
    EXPECT_EQ(LiC_confMappingInit("", 0, "hub"), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_NO_CONFDIR);
    EXPECT_EQ(LiC_Psis_confWorkingDir, nullptr);
    // Freeing also clears the recorded cause, so the second set-up starts from 0.
    LiC_confMappingFree();
    EXPECT_EQ(LiC_checkPersistFail(), 0);

    TempDir dir;
    // Set-up reports -1 here too, yet the caller number and directory are in place and a line list
    // can be registered. After -1 there is therefore still something to free.
    EXPECT_EQ(LiC_confMappingInit(dir.path.c_str(), 0, "vuk"), -1);
    EXPECT_EQ(Lic_flagCaller, 1);
    EXPECT_STREQ(LiC_Psis_confWorkingDir, dir.path.c_str());
    EXPECT_EQ(LiC_registerLineList(F_USERS, listCreate("u")), 0);
    LiC_confMappingFree();
}

} // namespace
