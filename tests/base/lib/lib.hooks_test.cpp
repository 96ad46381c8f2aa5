#include "base/lib/keplib.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.iowell.h"
#include "base/vuk/vukout.h"
#include "tests/standins/testutil.h"

namespace {
bool isSocket(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}
} // namespace

TEST(ReservedSockets, CountOutsideTheRangeReservesFifteen) {
    for (int count : {0, 300}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(opensocks_(count), 15);
        EXPECT_EQ(totsockets_, 15);
        EXPECT_EQ(currentsocket_, 20);
        for (int fd = 20; fd < 35; fd++) {
            EXPECT_TRUE(isSocket(fd)) << fd;
            EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << fd;
            close(fd);
        }
    }
    EXPECT_EQ(opensocks_(256), 256);
    for (int fd = 20; fd < 276; fd++)
        close(fd);
}

TEST(ReservedSockets, StopsAtTheFirstDescriptorItCannotHave) {
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 23; /* descriptors 20, 21 and 22 */
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    int got = opensocks_(10);
    int err = tqerrno;
    int tot = totsockets_;
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(tot, 3);
    EXPECT_EQ(err, TQE_SOCK_SYS);
}

TEST(ReservedSockets, NoneAtAllGivesMinusOne) {
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    int got = opensocks_(4);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(totsockets_, 0);
}

TEST(LibraryDescriptors, ConnectionsAndTheReservedBlock) {
    EXPECT_EQ(tq_fdbusy(40), 0);
    EXPECT_EQ(tq_fdbusy(-1), 0);
    connected_("somehost", 40, 41, 0);
    EXPECT_EQ(tq_fdbusy(40), 1);
    EXPECT_EQ(tq_fdbusy(41), 1);
    EXPECT_EQ(tq_fdbusy(42), 0);
    EXPECT_EQ(tq_fdbusy(5), 0); /* no reserved block yet */
    cli_iowell_fd[0] = 42;      /* the client's end of the I/O helper's pair */
    cli_iowell_fd[1] = 43;
    EXPECT_EQ(tq_fdbusy(42), 1);
    EXPECT_EQ(tq_fdbusy(43), 0);

    ASSERT_EQ(opensocks_(3), 3);
    EXPECT_EQ(tq_fdbusy(19), 0);
    EXPECT_EQ(tq_fdbusy(23), 0);
    for (int fd = 20; fd < 23; fd++)
        EXPECT_EQ(tq_fdbusy(fd), getuid() == 0 ? 1 : 0) << fd;
}

TEST(LibraryDescriptors, SocketsOfTheFirstThreeLoadInformationChannels) {
    ASSERT_EQ(chanInit_(), 0);
    int socks[4], chans[4];
    for (int i = 0; i < 4; i++) {
        socks[i] = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(socks[i], 0);
        chans[i] = chanOpenSock_(socks[i], CHAN_OPEN_BLOCKING);
        ASSERT_GE(chans[i], 0);
        vukchans_[i] = chans[i];
    }
    EXPECT_EQ(tq_fdbusy(socks[0]), 1);
    EXPECT_EQ(tq_fdbusy(socks[1]), 1);
    EXPECT_EQ(tq_fdbusy(socks[2]), 1);
    EXPECT_EQ(tq_fdbusy(socks[3]), 0); /* the TCP slot is not counted */
    chanClose_(chans[1]);
    vukchans_[1] = -1;
    EXPECT_EQ(tq_fdbusy(socks[1]), 0);
}

TEST(UserIdHook, OnlyTheThreeSwitchesAreMade) {
    uid_t before = geteuid();
    EXPECT_EQ(tavSetXUid(0, 12345, 12345, 12345, (tqAnyFn_t)getpid), 0);
    EXPECT_EQ(geteuid(), before);
    EXPECT_EQ(tavSetXUid(0, (int)getuid(), (int)geteuid(), -1, (tqAnyFn_t)setreuid), 0);
    EXPECT_EQ(tavSetXUid(0, -1, (int)geteuid(), -1, (tqAnyFn_t)seteuid), 0);
    EXPECT_EQ(geteuid(), before);
    if (geteuid() != 0) {
        EXPECT_EQ(tavSetXUid(0, 0, 0, 0, (tqAnyFn_t)setuid), -1);
    }
}

TEST(ExecHook, ReturnsOnlyWhenTheExecFailed) {
    char *argv[] = {(char *)"/nonexistent/prog", nullptr};
    EXPECT_EQ(tavExecX(argv[0], argv, execv), -1);
    EXPECT_EQ(tavExecX(argv[0], argv, execvp), -1);
    EXPECT_EQ(tavNewLabel(nullptr), 0);
    EXPECT_EQ(tavVerifyMac(0, nullptr, nullptr, nullptr), MLS_FATAL);
}

TEST(KernelVersion, ReleaseTexts) {
    struct {
        const char *release;
        int version;
    } cases[] = {
        {"2.6.9", 0x20609},  {"2.6.32-754.el6.x86_64", 0x20620},
        {"2.6.10", 0x2060A}, {"5.15.0-91-generic", 0x50F00},
        {"6.1", 0},          {"linux", 0},
        {nullptr, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(tqKernelVersion_(c.release), c.version) << (c.release ? c.release : "null");
}

TEST(OomProtection, ProtectAndCancel) {
    std::string path = "/proc/" + std::to_string(getpid()) + "/oom_score_adj";
    if (access(path.c_str(), W_OK) != 0) GTEST_SKIP() << "no oom_score_adj to write";
    SetOomProtect(0);
    std::string now = tqtest::readFile(path);
    if (now != "-1000\n") GTEST_SKIP() << "the kernel did not let us lower the score: " << now;
    CancelOomProtect();
    EXPECT_EQ(tqtest::readFile(path), "0\n");
}
