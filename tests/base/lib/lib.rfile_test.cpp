/* Remote tasks and remote files against the stand-in GAX, the fake iowell
 * helper and the stand-in file server task, all on loopback. */
#include "base/lib/lib.rfile.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.iowell.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.rtask.h"
#include "base/lib/lib.xfer.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/gaxsite.h"
#include "tests/standins/standin_gax.h"
#include "tests/standins/standin_rfserver.h"
#include "tests/standins/testutil.h"
#include "tests/base/lib/xfertest.h"

using namespace tqtest;

namespace {

const int kHelperPort = 4321;

/* A started remote execution client whose hosts gaxhost, gaxhost2 and
 * gaxhost3 are the stand-in GAX on 127.0.0.1, with the fake helper in the
 * server directory. */
struct Remote : ::testing::Test, GaxSite {
    TempDir work;
    StandinGax gax;
    StandinRfServer rf;

    void SetUp() override {
        setEnv("FAKE_IOWELL_LOG", log().c_str());
        serverdir.write("iowell",
                        "#!/bin/sh\nexec perl " + std::string(TQ_TEST_SOURCE_DIR) +
                            "/standins/fake_iowell.pl \"$@\"\n",
                        0755);
    }
    void TearDown() override {
        gax.stop();
        rf.stop();
    }
    std::string log() const { return work.file("iowell.log"); }

    void start(const std::string &extra = "") {
        writeConf(gax.port(), "TAV_AUTH=none\n" + extra);
        gax.start();
        rf.start();
        ASSERT_EQ(tq_initrex(1, 0), 1) << tqerrno;
    }
    /* The remote file server task is reported on the stand-in's port. */
    void startFiles() {
        gax.on(GAX_RTASK, {.code = (int16_t)rf.port()});
        start();
    }

    /* Waits (bounded) until the helper's log holds the text. */
    std::string logWith(const std::string &piece) {
        std::string text;
        for (int i = 0; i < 500; i++) {
            text = readFile(log());
            if (text.find(piece) != std::string::npos) break;
            usleep(10000);
        }
        return text;
    }

    /* The command records GAX received, decoded (their argument vectors
     * copied out, the decoded storage released). */
    struct Bill {
        gaxCmdBill rec;
        std::vector<std::string> argv;
    };
    std::vector<Bill> bills() {
        std::vector<Bill> out;
        for (const GaxRequest &r : gax.requests()) {
            if (r.opCode != GAX_RTASK) continue;
            Bill b;
            b.rec = decodeGaxBody(r.body, xdr_gaxCmdBill);
            TAVHeader h;
            memset(&h, 0, sizeof h);
            h.version = 34;
            for (char **a = b.rec.argv; a != nullptr && *a != nullptr; a++)
                b.argv.push_back(*a);
            xdr_tavfree((xdrFunc_t)xdr_gaxCmdBill, &b.rec, &h);
            b.rec.argv = nullptr;
            out.push_back(b);
        }
        return out;
    }
};

std::string loopback() {
    return std::to_string((int32_t)htonl(INADDR_LOOPBACK));
}

char *argvOf(const char *s) {
    return (char *)s;
}

/* ---- Remote tasks ---- */

TEST_F(Remote, FirstStartLaunchesTheHelperAndEveryStartTellsItTheTask) {
    start();
    char *argv[] = {argvOf("cmd"), argvOf("arg one"), nullptr};
    EXPECT_EQ(tq_rtaske((char *)"gaxhost", argv, RTASK_NEG_TID, nullptr), 1) << tqerrno;
    EXPECT_EQ(iowell_ok_, 1);
    EXPECT_EQ(retport, htons(kHelperPort));
    EXPECT_EQ(tq_rtaske((char *)"gaxhost", argv, RTASK_NEG_TID, nullptr), 2) << tqerrno;
    std::string text = logWith("task 2 ");
    EXPECT_EQ(text, "start 0\ntask -1 " + loopback() + "\ntask 2 " + loopback() + "\n")
        << "one helper; the id is negated only by the start that launched it";

    ASSERT_TRUE(gax.waitFor(3));
    std::vector<Bill> b = bills();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].rec.rpid, 1);
    EXPECT_EQ(b[1].rec.rpid, 2);
    EXPECT_EQ(b[0].rec.retport, htons(kHelperPort));
    EXPECT_EQ(b[0].rec.options, 0) << "the negation bit is never sent";
    EXPECT_EQ(b[0].argv, (std::vector<std::string>{"cmd", "arg one"}));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(b[0].rec.cwd, cwd);
    EXPECT_EQ(gax.connections(), 1);
    EXPECT_NE(tid_find(1), nullptr);

    /* The helper answers control records once it runs. */
    EXPECT_EQ(tq_iowellsync(2), 0) << tqerrno;
    EXPECT_EQ(tq_donerex(), 0) << tqerrno;
    EXPECT_EQ(iowell_ok_, 0);
    EXPECT_EQ(logWith("op 6"), text + "op 9 2\nop 6\n");
}

TEST_F(Remote, OptionsSentAreTheAdjustedOnes) {
    start("TAV_INTERACTIVE_STDERR=Y\n");
    /* Standard input and output are no terminal here: both terminal bits
     * go, and no terminal request is made. */
    char *argv[] = {argvOf("cmd"), nullptr};
    ASSERT_EQ(tq_rtaske((char *)"gaxhost", argv, RTASK_PTY | RTASK_FORCE_PTY | RTASK_MSGQ, nullptr), 1);
    ASSERT_EQ(setRexWd_((char *)"/remote/wd"), 0);
    char *env[] = {argvOf("A=1"), nullptr};
    ASSERT_EQ(tq_rtaske((char *)"gaxhost", argv, 0, env), 2);
    ASSERT_TRUE(gax.waitFor(4));
    std::vector<Bill> b = bills();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].rec.options, RTASK_FORCE_PTY | RTASK_MSGQ | RTASK_STDERR);
    EXPECT_STREQ(b[1].rec.cwd, "/remote/wd");
    EXPECT_EQ(gax.count(GAX_SETTTY) + gax.count(GAX_SETTTY_ASYNC), 0);
    EXPECT_EQ(gax.count(GAX_SETENV_ASYNC), 1) << "only the start that was given an environment";
    EXPECT_EQ(logWith("task 2").substr(0, 8), "start 0\n");
    tidEntry *t = tid_find(1);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->msgQueue, nullptr);
}

TEST_F(Remote, MissingHelperFailsEveryStartAndDropsTheConnection) {
    start();
    char *argv[] = {argvOf("cmd"), nullptr};
    ASSERT_EQ(tq_rtaske((char *)"gaxhost", argv, 0, nullptr), 1);
    unlink(serverdir.file("iowell").c_str());
    EXPECT_EQ(tq_rtaske((char *)"gaxhost", argv, 0, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_NIOS_DOWN) << "even though the helper still runs";
    EXPECT_STREQ(tq_sysmsg(), "Iowell has not been started");
    EXPECT_EQ(tq_isconnected("gaxhost"), 0);
}

TEST_F(Remote, TaskPortOfZeroLeavesNoTaskButUsesUpTheId) {
    gax.on(GAX_RTASK, {.code = 0});
    start();
    char *argv[] = {argvOf(RF_SERVER_NAME), nullptr};
    EXPECT_EQ(tq_rtaske((char *)"gaxhost", argv, RTASK_PORT, nullptr), -1);
    EXPECT_EQ(tidFindIgnoreConn_(1), nullptr);
    gax.on(GAX_RTASK, {.code = (int16_t)rf.port()});
    EXPECT_EQ(tq_rtaske((char *)"gaxhost", argv, RTASK_PORT, nullptr), 2) << tqerrno;
    tidEntry *t = tid_find(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->taskPort, rf.port());
    int s = tq_conntaskport(2);
    ASSERT_GE(s, 0) << tqerrno;
    close(s);
    EXPECT_EQ(tq_conntaskport(7), -1) << "no such task";
}

/* ---- Remote files ---- */

TEST_F(Remote, FileOperationsGoThroughOneServerTaskPerHost) {
    startFiles();
    std::string path = work.file("out.txt");
    int fd = tq_ropen("gaxhost", path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
    ASSERT_EQ(fd, 0) << tqerrno;
    EXPECT_EQ(tq_rwrite(fd, (char *)"hello", 5), 5) << tqerrno;
    EXPECT_EQ(tq_rclose(fd), 0);
    EXPECT_EQ(readFile(path), "hello");

    struct stat st;
    ASSERT_EQ(tq_rstat("gaxhost", path.c_str(), &st), 0) << tqerrno;
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    fd = tq_ropen("gaxhost", path.c_str(), O_RDONLY, 0);
    ASSERT_EQ(fd, 0) << "the freed slot is taken again";
    char buf[100] = "";
    EXPECT_EQ(tq_rread(fd, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(tq_rlseek(fd, 1, SEEK_SET), 1);
    EXPECT_EQ(tq_rread(fd, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "el");
    EXPECT_EQ(tq_rread(fd, buf, sizeof buf), 2);
    EXPECT_EQ(tq_rread(fd, buf, sizeof buf), 0) << "end of file";
    ASSERT_EQ(tq_rfstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(tq_rclose(fd), 0);

    EXPECT_EQ(tq_runlink("gaxhost", path.c_str()), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    EXPECT_STREQ(tq_rgetmnthost("gaxhost", work.path.c_str()), "mnthost");

    EXPECT_EQ(rf.connections(), 1);
    EXPECT_EQ(gax.count(GAX_RTASK), 1);
    EXPECT_EQ(nrh, 1);
    ASSERT_NE(rHosts, nullptr);
    EXPECT_STREQ(rHosts->hostName, "gaxhost");
}

TEST_F(Remote, RemoteErrorsComeBackAsLocalErrnoValues) {
    startFiles();
    struct stat st;
    std::string missing = work.file("missing");
    errno = 0;
    EXPECT_EQ(tq_rstat("gaxhost", missing.c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);

    const struct {
        int code;
        int err;
    } cases[] = {{RF_OPEN, ELOOP}, {RF_STAT, ENOTEMPTY}, {RF_UNLINK, ENOSYS}};
    for (const auto &c : cases)
        rf.fail(c.code, c.err);
    errno = 0;
    EXPECT_EQ(tq_ropen("gaxhost", missing.c_str(), O_RDONLY, 0), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(tq_rstat("gaxhost", missing.c_str(), &st), -1);
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_EQ(tq_runlink("gaxhost", missing.c_str()), -1);
    EXPECT_EQ(errno, ENOSYS);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);
    EXPECT_EQ(nrh, 1) << "a failed request keeps the connection";
}

TEST(ErrnoMap, PortableNumbersBothWays) {
    const struct {
        int portable, local;
    } both[] = {{0, 0}, {2, ENOENT}, {34, ERANGE}, {62, ELOOP}, {63, ENAMETOOLONG}, {71, ENOSYS}};
    for (const auto &c : both) {
        EXPECT_EQ(errnoDecode_(c.portable), c.local) << c.portable;
        EXPECT_EQ(errnoEncode_(c.local), c.portable) << c.local;
    }
    /* EAGAIN is 11 here, so its first place in the map is the identity. */
    EXPECT_EQ(errnoDecode_(35), EAGAIN);
    EXPECT_EQ(errnoEncode_(EAGAIN), 11);
    EXPECT_EQ(errnoEncode_(50), 0) << "a value below 72 that is not in the map";
    EXPECT_EQ(errnoEncode_(200), 200);
    EXPECT_EQ(errnoDecode_(200), 200);
    EXPECT_EQ(errnoEncode_(-3), -3);
    EXPECT_EQ(errnoDecode_(-3), -3);
}

TEST_F(Remote, DescriptorsAreCheckedBeforeAnythingIsSent) {
    startFiles();
    char buf[4];
    struct stat st;
    for (int fd : {-1, 0, 256, 100000}) {
        tqerrno = 0;
        EXPECT_EQ(tq_rread(fd, buf, 4), -1);
        EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
        EXPECT_EQ(tq_rclose(fd), -1);
        EXPECT_EQ(tq_rfstat(fd, &st), -1);
        EXPECT_EQ(tq_rlseek(fd, 0, SEEK_SET), -1);
    }
    EXPECT_EQ(rf.connections(), 0);
    EXPECT_EQ(tq_rfcontrol(RF_CMD_MAXHOSTS, 0), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(tq_rfcontrol(1, 5), -1);
    EXPECT_EQ(tq_rfcontrol(RF_CMD_MAXHOSTS, 2), 0);
    EXPECT_EQ(maxnrh, 2);
    EXPECT_EQ(tq_ropen("nosuchhost", "/x", O_RDONLY, 0), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
}

TEST_F(Remote, ReadTakesNoMoreThanAskedAndStaysInStep) {
    startFiles();
    std::string path = work.write("in.txt", "abcdef");
    int fd = tq_ropen("gaxhost", path.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0) << tqerrno;
    rf.readSurplus = 3;
    char buf[8] = "";
    EXPECT_EQ(tq_rread(fd, buf, 2), 2) << "the server sent 5";
    EXPECT_EQ(std::string(buf, 2), "ab");
    rf.readSurplus = 0;
    struct stat st;
    EXPECT_EQ(tq_rfstat(fd, &st), 0) << "the surplus did not spill into the next reply";
    EXPECT_EQ(st.st_size, 6);
}

TEST_F(Remote, OpenFileTableGrowsWhenFull) {
    startFiles();
    int last = -1;
    for (int i = 0; i < 257; i++)
        last = tq_ropen("gaxhost", "/dev/null", O_RDONLY, 0);
    EXPECT_EQ(last, 256) << tqerrno;
    EXPECT_EQ(tq_rclose(256), 0);
    EXPECT_EQ(tq_rclose(100), 0);
    EXPECT_EQ(tq_ropen("gaxhost", "/dev/null", O_RDONLY, 0), 100) << "the first free slot";
}

TEST_F(Remote, IdleHostsBeyondTheBoundAreLetGo) {
    startFiles();
    ASSERT_EQ(tq_rfcontrol(RF_CMD_MAXHOSTS, 1), 0);
    struct stat st;
    ASSERT_EQ(tq_rstat("gaxhost", "/", &st), 0) << tqerrno;
    ASSERT_EQ(tq_rstat("gaxhost2", "/", &st), 0) << tqerrno;
    EXPECT_EQ(nrh, 2) << "the newest host is never a candidate";
    int fd = tq_ropen("gaxhost2", "/dev/null", O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tq_rstat("gaxhost3", "/", &st), 0) << tqerrno;
    EXPECT_EQ(nrh, 2);
    EXPECT_STREQ(rHosts->hostName, "gaxhost3");
    EXPECT_STREQ(rHosts->next->hostName, "gaxhost2");

    /* Closing the last file of a host while more than the bound are kept
     * lets that host go. */
    ASSERT_EQ(tq_rstat("gaxhost", "/", &st), 0) << tqerrno;
    EXPECT_EQ(nrh, 3) << "gaxhost2 has an open file";
    EXPECT_EQ(tq_rclose(fd), 0);
    EXPECT_EQ(nrh, 2);
    for (int i = 0; i < 500 && rf.terminated() < 2; i++)
        usleep(10000);
    EXPECT_EQ(rf.terminated(), 2);
    EXPECT_EQ(tq_rfstat(fd, &st), -1) << "its descriptor is gone";
    EXPECT_EQ(rhTerminate("gaxhost2"), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
}

TEST_F(Remote, MountHostOfALocalPathFromTheMountTable) {
    start();
    fakeResolverAdd("fileserver", {"fileserver.example", {"127.0.0.2"}});
    std::string file = work.write("f", "x");
    const struct {
        const char *line;
        const char *want;
    } cases[] = {
        {"fileserver:/export %s nfs rw 0 0\n", "fileserver.example"},
        {"/dev/sdz1 %s ext4 rw 0 0\n", "gaxlocal"},
        {"none %s ignore rw 0 0\n", nullptr},
        {"unknownserver:/x %s nfs rw 0 0\n", nullptr},
    };
    for (const auto &c : cases) {
        char line[8192];
        snprintf(line, sizeof line, c.line, work.path.c_str());
        etc.write("mtab", line);
        const char *got = tq_getmnthost(file.c_str());
        if (c.want == nullptr) {
            EXPECT_EQ(got, nullptr) << line;
        } else {
            EXPECT_STREQ(got, c.want) << line;
        }
    }
    EXPECT_EQ(tq_getmnthost(work.file("absent").c_str()), nullptr);
}

} // namespace

/* ---- Job file transfer through the file server ---- */

TEST_F(Remote, CopyToAndFromAnotherHost) {
    startFiles();
    std::string src = work.write("job.in", std::string(3 << 19, 'z') + "end", 0750);
    std::string there = work.file("spooled");
    {
        Transfer t(src, "gaxhost:" + there);
        EXPECT_STREQ(t.xf.dstHost, "gaxhost");
        ASSERT_EQ(t.copy(XF_EXCL_CREATE), 0) << tqerrno;
    }
    EXPECT_EQ(readFile(there), readFile(src)) << "more than one buffer's worth";
    struct stat st;
    ASSERT_EQ(stat(there.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u) << "a new destination takes the source's mode";
    EXPECT_GE(rf.count(RF_WRITE), 2);

    std::string back = work.file("back");
    {
        Transfer t("gaxhost:" + there, back);
        ASSERT_EQ(t.copy(0), 0) << tqerrno;
    }
    EXPECT_EQ(readFile(back), readFile(src));

    /* Between two other hosts nothing is copied here. */
    Transfer third("gaxhost:" + there, "gaxhost2:" + work.file("third"));
    EXPECT_EQ(third.copy(0), -1);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);
    EXPECT_EQ(access(work.file("third").c_str(), F_OK), -1);
}
