/* Files that the user, the environment or the configuration names, as the
 * commands meet them when they lead to what is not a text file: a FIFO
 * that no one writes, a device without end, a directory, a link loop, a
 * line longer than any real one.  Each command must end, refuse the file
 * by its name and send nothing. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::Cluster;
using tqtest::CmdRun;

/* A command that still runs after this long waits for ever. */
constexpr int kLimit = 20;

/* A cluster that logs what its master decoded. */
struct LoggingCluster {
    tqtest::TempDir logDir;
    std::string log = logDir.file("master.log");
    Cluster c{{"-l", log}};
    size_t jobs() const { return tqtest::readJobLog(log).size(); }
};

enum class Kind { ZeroLink, Fifo, Directory, LinkLoop };

/* Makes path a file of the kind; false when it cannot. */
bool make(Kind k, const std::string &path) {
    switch (k) {
    case Kind::ZeroLink: return symlink("/dev/zero", path.c_str()) == 0;
    case Kind::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::Directory: return mkdir(path.c_str(), 0700) == 0;
    case Kind::LinkLoop: return symlink(path.c_str(), path.c_str()) == 0;
    }
    return false;
}

std::string text(size_t n, char c) {
    return std::string(n, c);
}

/* Counts the times needle is in hay. */
size_t times(const std::string &hay, const std::string &needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        n++;
    return n;
}

/* A line longer than the readers take (1 MiB). */
const std::string kLongLine = std::string((size_t)1 << 20, 'h');

} // namespace

/* jsend's own options that name a file to read. */
TEST(NamedFiles, SubmissionFilesThatAreNotRegularAreRefusedByName) {
    struct Case {
        const char *option;
        Kind kind;
        const char *after; /* what follows the refusal */
    } cases[] = {
        {"-hostfile", Kind::ZeroLink, "User-specified host file is not accessible. Job not submitted.\n"},
        {"-hostfile", Kind::Fifo, "User-specified host file is not accessible. Job not submitted.\n"},
        {"-jsdl", Kind::Fifo, nullptr},
        {"-jsdl_strict", Kind::ZeroLink, nullptr},
    };
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.option) + " case " + std::to_string(n));
        std::string path = lc.c.dir.file("named" + std::to_string(n++));
        ASSERT_TRUE(make(k.kind, path));
        CmdRun r = tqtest::runCmd(lc.c, "jsend", {"-q", "normal", k.option, path.c_str(), "sleep", "1"}, true,
                                  {}, kLimit);
        ASSERT_TRUE(r.ended) << "jsend waits on " << path;
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        std::string refusal = "<" + path + "> is not a regular file.\n";
        EXPECT_EQ(r.err.substr(0, refusal.size()), refusal) << r.err;
        if (k.after) {
            EXPECT_EQ(r.err.substr(refusal.size()), k.after);
        }
    }
    EXPECT_EQ(lc.jobs(), 0u);
}

TEST(NamedFiles, AHostFileLineLongerThanAnyHostIsNamedAndNothingIsSent) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string path = lc.c.dir.write("hostfile", "hostA 2\n" + kLongLine + "\nhostB\n");
    CmdRun r = tqtest::runCmd(lc.c, "jsend", {"-q", "normal", "-hostfile", path.c_str(), "sleep", "1"}, true,
                              {}, kLimit);
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.status, 0);
    /* the reader's line on the log the command keeps on standard error */
    std::string said =
        "Line 2 of file <" + path + "> is longer than 1048575 bytes; the file is read no further.\n";
    ASSERT_GE(r.err.size(), said.size());
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    std::string last = "User-specified host file is improperly formatted at line 2. Job not submitted.\n";
    EXPECT_EQ(r.err.substr(r.err.find(said) + said.size()), last);
    EXPECT_EQ(lc.jobs(), 0u);
}

/* A tav.conf in the directory TAV_ENVDIR names, as both commands start. */
TEST(NamedFiles, AConfigurationFileThatCannotBeReadIsNamedWithTheReason) {
    struct Case {
        Kind kind;
        const char *reason;
        bool refused; /* "<path> is not a regular file." first */
    } cases[] = {
        {Kind::Directory, "Is a directory", true},
        {Kind::Fifo, "Invalid argument", true},
        {Kind::ZeroLink, "Invalid argument", true},
        {Kind::LinkLoop, "Too many levels of symbolic links", false},
    };
    for (const Case &k : cases) {
        for (const char *cmd : {"jsend", "jlist"}) {
            tqtest::TempDir env;
            std::string conf = env.file("tav.conf");
            SCOPED_TRACE(std::string(cmd) + " " + k.reason);
            ASSERT_TRUE(make(k.kind, conf));
            std::vector<const char *> args;
            if (std::string(cmd) == "jsend") args = {"sleep", "1"};
            CmdRun r = tqtest::runBuilt(cmd, args, {.envDir = env.path, .limitSec = kLimit});
            ASSERT_TRUE(r.ended) << cmd << " waits on " << conf;
            EXPECT_NE(r.status, 0);
            std::string refusal = "<" + conf + "> is not a regular file.\n";
            EXPECT_EQ(r.err.rfind(refusal, 0) == 0, k.refused) << r.err;
            EXPECT_EQ(times(r.err, refusal), k.refused ? 1u : 0u) << r.err;
            std::string named = "initenv_:fopen(" + conf + ") failed, " + k.reason + ".\n";
            EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        }
    }
}

TEST(NamedFiles, AnEnvironmentDirectoryTooLongForAPathIsNamed) {
    std::string dir = "/tmp/" + text(4000, 'd');
    CmdRun r = tqtest::runBuilt("jsend", {"sleep", "1"}, {.envDir = dir, .limitSec = kLimit});
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.status, 0);
    /* the path as far as the log line holds it */
    EXPECT_NE(r.err.find("initenv_:fopen(/tmp/ddd"), std::string::npos) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(") failed, File name too long.\n"), std::string::npos) << r.err.substr(0, 300);
}

/* A tav.conf line too long for a key, of any length, is refused with its
 * number and the start fails, as for any bad line, once the rest of the
 * file is read: a second long line after a key is told as well.  Each
 * message comes once, although the command reads the file twice. */
TEST(NamedFiles, AConfigurationLineTooLongForAKeyIsRefusedAndTheFileReadOn) {
    const size_t lengths[] = {4095, ((size_t)1 << 20) - 1, (size_t)1 << 20, (size_t)2 << 20};
    for (size_t length : lengths) {
        for (const char *cmd : {"jsend", "jlist"}) {
            SCOPED_TRACE(std::string(cmd) + " " + std::to_string(length));
            LoggingCluster lc;
            ASSERT_TRUE(lc.c.ready);
            std::string conf = lc.c.dir.file("tav.conf");
            std::string lines = tqtest::readFile(conf);
            int at = 1;
            for (char c : lines)
                at += c == '\n';
            lc.c.dir.write("tav.conf", lines + "TVQ_NOTE=" + text(length - 9, 'h') +
                                           "\nTAV_API_RECVTIMEOUT=5\nTVQ_NOTE2=" + text(4095 - 10, 'i') +
                                           "\n");
            std::vector<const char *> args;
            if (std::string(cmd) == "jsend") args = {"-q", "normal", "sleep", "1"};
            CmdRun r = tqtest::runCmd(lc.c, cmd, args, true, {}, kLimit);
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(r.status, 255);
            std::string said;
            for (int line : {at, at + 2})
                said += "Line " + std::to_string(line) + " of file <" + conf +
                        "> is longer than 4094 bytes; the line is ignored.\n";
            said += "tvq_init: Failed in an TAV library call: Bad configuration environment, something "
                    "missing in tav.conf?";
            said += std::string(cmd) == "jsend" ? ". Job not submitted.\n" : "\n";
            EXPECT_EQ(r.err, said);
            EXPECT_EQ(lc.jobs(), 0u);
        }
    }
}

/* The cluster's own hosts file, read by every command that looks up a
 * host. */
TEST(NamedFiles, AClusterHostsFileThatIsNotRegularIsRefusedAndSaid) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string hosts = lc.c.dir.file("hosts");
    for (Kind k : {Kind::ZeroLink, Kind::Fifo}) {
        unlink(hosts.c_str());
        ASSERT_TRUE(make(k, hosts));
        CmdRun r = tqtest::runCmd(lc.c, "jsend", {"-q", "normal", "sleep", "1"}, true, {}, kLimit);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("makeNameCacheFromFile: <" + hosts +
                             "> is not a regular file; no host is read from it\n"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(lc.jobs(), 2u);
}

/* A line of the cluster's hosts file longer than any host's is left out
 * and said, once, by its number; the hosts on the other lines are read. */
TEST(NamedFiles, AClusterHostsFileLineLongerThanAnyHostIsSkippedAndSaid) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string hosts = lc.c.dir.file("hosts");
    std::string lines = tqtest::readFile(hosts);
    lc.c.dir.write("hosts", "10.9.9.9 " + text(1100, 'n') + "\n" + lines);
    CmdRun r = tqtest::runCmd(lc.c, "jsend", {"-q", "normal", "sleep", "1"}, true, {}, kLimit);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string said = "makeNameCacheFromFile: Line 1 of file <" + hosts +
                       "> is longer than 1022 bytes; the line is ignored.\n";
    EXPECT_EQ(times(r.err, said), 1u) << r.err.substr(0, 600);
    EXPECT_EQ(lc.jobs(), 1u);
}

/* A job script on standard input that never ends. */
TEST(NamedFiles, AnEndlessJobScriptIsStoppedWithOneMessage) {
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    std::string fifo = lc.c.dir.file("script");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    signal(SIGPIPE, SIG_IGN);
    /* Writes script lines until the reader goes away (or a bound far past
     * the one the command keeps). */
    std::thread writer([&fifo]() {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        std::string block;
        for (int i = 0; i < 8192; i++)
            block += "echo line\n";
        for (size_t sent = 0; sent < ((size_t)1 << 30);) {
            ssize_t n = write(fd, block.data(), block.size());
            if (n <= 0) break;
            sent += (size_t)n;
        }
        close(fd);
    });
    CmdRun r = tqtest::runCmd(lc.c, "jsend", {"-q", "normal"}, true, {}, 60, fifo.c_str());
    writer.join();
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "The job script is larger than 67108864 bytes. Job not submitted.\n");
    EXPECT_EQ(lc.jobs(), 0u);
}

namespace {

/* Every entry below dir (paths relative to it), in no particular order. */
void entriesBelow(const std::string &dir, const std::string &rel, std::vector<std::string> &out) {
    DIR *d = opendir((dir + rel).c_str());
    if (!d) return;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        out.push_back(rel + "/" + name);
        entriesBelow(dir, rel + "/" + name, out);
    }
    closedir(d);
}

/* What the copies of a run left in the cluster's spool: the entries below
 * its kind directories, which hold a directory per copy. */
std::vector<std::string> spooled(const Cluster &c) {
    std::vector<std::string> out;
    for (const char *kind : {"/tav_indir", "/tav_cmddir"})
        entriesBelow(c.dir.file("share/cluster1") + kind, "", out);
    return out;
}

} // namespace

/* -is copies the input file, -Zs the command's program, into the spool
 * directory before the job is sent. */
TEST(NamedFiles, FilesToSpoolThatCannotBeCopiedAreNamedAndLeaveNothing) {
    enum class Src { Kind, Missing, LargerThanTheLimit };
    struct Case {
        const char *option;
        Src src;
        Kind kind; /* for Src::Kind */
    } cases[] = {
        {"-is", Src::Kind, Kind::Fifo},      {"-is", Src::Kind, Kind::ZeroLink},
        {"-is", Src::Kind, Kind::Directory}, {"-Zs", Src::Kind, Kind::Fifo},
        {"-Zs", Src::Kind, Kind::ZeroLink},  {"-is", Src::Missing, Kind::Fifo},
        {"-Zs", Src::Missing, Kind::Fifo},   {"-is", Src::LargerThanTheLimit, Kind::Fifo},
    };
    LoggingCluster lc;
    ASSERT_TRUE(lc.c.ready);
    /* the spool directory the cluster's shared directory gives */
    ASSERT_EQ(mkdir(lc.c.dir.file("share/cluster1").c_str(), 0755), 0);
    /* A file size limit the sparse file lies far beyond: the copy meets it
     * (the stand-ins started before it). */
    const rlim_t kFileLimit = (rlim_t)1 << 20;
    std::string big = lc.c.dir.file("sparse");
    {
        int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (off_t)64 << 20), 0);
        close(fd);
    }
    struct rlimit limit = {kFileLimit, kFileLimit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int n = 0;
    for (const Case &k : cases) {
        std::string path = lc.c.dir.file("spool" + std::to_string(n));
        SCOPED_TRACE(std::string(k.option) + " case " + std::to_string(n++));
        if (k.src == Src::Kind) {
            ASSERT_TRUE(make(k.kind, path));
        }
        if (k.src == Src::LargerThanTheLimit) path = big;
        std::vector<const char *> args = {"-q", "normal", k.option};
        if (std::string(k.option) == "-is") args.insert(args.end(), {path.c_str(), "sleep", "1"});
        if (std::string(k.option) == "-Zs") args.push_back(path.c_str());
        CmdRun r = tqtest::runCmd(lc.c, "jsend", args, true, {}, kLimit);
        ASSERT_TRUE(r.ended) << "jsend waits on " << path;
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        std::string said;
        if (k.src == Src::Kind) said = "<" + path + "> is not a regular file.\n";
        said += path + ": " +
                (k.src == Src::Missing ? "Source file for spooling does not exist"
                                       : "Spool copy failed for this host") +
                ". Job not submitted.\n";
        /* the lines the command logs on standard error come first */
        ASSERT_GE(r.err.size(), said.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
        EXPECT_EQ(r.err.find("System call failed"), std::string::npos) << r.err;
        EXPECT_EQ(spooled(lc.c), std::vector<std::string>{});
    }
    EXPECT_EQ(lc.jobs(), 0u);

    /* a file that can be copied is, where the checks above look */
    std::string in = lc.c.dir.write("in.txt", "input\n");
    CmdRun r =
        tqtest::runCmd(lc.c, "jsend", {"-q", "normal", "-is", in.c_str(), "sleep", "1"}, true, {}, kLimit);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> left = spooled(lc.c);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(tqtest::readFile(lc.c.dir.file("share/cluster1/tav_indir") + left[1]), "input\n");
    EXPECT_EQ(lc.jobs(), 1u);
}
