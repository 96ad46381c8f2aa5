#include "cmd/jsend/jsend.sub.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "tests/standins/testutil.h"

namespace {

/* A tav.conf in TAV_ENVDIR with the keys every start-up needs and the
 * given lines; an empty stand-in for /etc. */
struct ConfEnv {
    tqtest::TempDir dir;
    tqtest::TempDir etc;
    std::unique_ptr<tqtest::EnvGuard> envDir;
    explicit ConfEnv(const std::string &lines = "") {
        static std::string etcPath; /* outlives every use of tqEtcDir_ */
        etcPath = etc.path;
        tqEtcDir_ = etcPath.data();
        dir.write("tav.conf", "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path +
                                  "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + dir.path + "\n" + lines);
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", dir.path.c_str());
    }
};

/* What a submission stub saw of one record. */
struct Seen {
    std::string queue, jobName, command, resReq;
    int options = 0, options2 = 0;
};

Seen seenOf(const struct submit *r) {
    Seen s;
    if (r->queue) s.queue = r->queue;
    if (r->jobName) s.jobName = r->jobName;
    if (r->command) s.command = r->command;
    if (r->resReq) s.resReq = r->resReq;
    s.options = r->options;
    s.options2 = r->options2;
    return s;
}

/* The single-job stub: records the record and answers from a script. */
struct SingleStub {
    static inline std::vector<Seen> seen;
    static inline int err = 0;
    static inline const char *badName = nullptr;
    static int64_t submit(struct submit *req, struct submitReply *reply) {
        seen.push_back(seenOf(req));
        if (err == 0) return 1;
        tvqerrno = err;
        reply->badJobName = badName ? strdup(badName) : nullptr; /* the caller frees it */
        return -1;
    }
};

/* The pack stub: records each batch (commands of its records and its
 * line table) and reports each local error line as the library does. */
struct PackStub {
    struct Batch {
        std::vector<std::string> commands;
        std::vector<std::vector<std::string>> hosts; /* -m of each record */
        std::vector<int> lines;
        std::vector<std::string> errors; /* "" for a job line */
    };
    static inline std::vector<Batch> batches;
    static inline bool failWhole = false;
    static inline void (*afterBatch)() = nullptr; /* run once a batch is recorded */
    static int submitPack(struct packSubmit *pack, struct packSubmitReply *, int *submitted, int *failed) {
        if (failWhole) {
            tvqerrno = 65;
            *submitted = *failed = -1;
            return -1;
        }
        Batch b;
        for (int i = 0; i < pack->num; i++) {
            b.commands.push_back(pack->reqs[i]->command);
            const struct submit *r = pack->reqs[i];
            b.hosts.emplace_back(r->askedHosts, r->askedHosts + (r->askedHosts ? r->numAskedHosts : 0));
        }
        EXPECT_EQ(pack->reqs[pack->num], nullptr);
        *submitted = *failed = 0;
        for (int k = 0; req2line[k] != 0; k++) {
            b.lines.push_back(req2line[k]);
            b.errors.push_back(err4Reqs[k] ? err4Reqs[k] : "");
            if (err4Reqs[k]) {
                fprintf(stderr, "Line#%d %s. %s.\n", req2line[k], err4Reqs[k], "Job not submitted");
                (*failed)++;
            } else {
                (*submitted)++;
            }
        }
        batches.push_back(b);
        if (afterBatch) afterBatch();
        return *failed ? -1 : 1;
    }
};

struct Driver {
    ConfEnv env;
    explicit Driver(const std::string &lines = "") : env(lines) {
        jsendSubmit = SingleStub::submit;
        jsendSubmitPack = PackStub::submitPack;
    }
    /* do_sub on the words, with standard input from /dev/null. */
    int run(std::vector<const char *> words) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(null);
        std::vector<char *> v;
        for (const char *w : words)
            v.push_back(const_cast<char *>(w));
        v.push_back(nullptr);
        return do_sub((int)words.size(), v.data(), 1);
    }
};

/* prtErrMsg's output for the current tvqerrno. */
std::string errMsg(struct submit *req, struct submitReply *reply) {
    tqtest::FdCapture err(2);
    prtErrMsg(req, reply);
    return err.stop();
}

std::string text(int err) {
    tvqerrno = err;
    return tvq_sysmsg();
}

} // namespace

TEST(JsendSingle, SubmitsTheRecordAndSucceeds) {
    Driver d;
    EXPECT_EQ(d.run({"jsend", "-q", "normal", "-J", "name", "sleep", "10"}), 0);
    ASSERT_EQ(SingleStub::seen.size(), 1u);
    EXPECT_EQ(SingleStub::seen[0].queue, "normal");
    EXPECT_EQ(SingleStub::seen[0].jobName, "name");
    EXPECT_EQ(SingleStub::seen[0].command, "sleep 10");
}

TEST(JsendSingle, RefusalsNameTheItemAndEndTheSentence) {
    struct Case {
        int err;
        const char *badName;
        const char *env;
        int result;
        std::string printed;
    } cases[] = {
        {18, nullptr, nullptr, -1, "normal: " + text(18) + ". Job not submitted.\n"},
        {120, nullptr, nullptr, -1, text(120) + ". Job not submitted.\n"},
        {328, "Resource requirement string is valid", "JSEND_CHK_RESREQ", 0,
         "Resource requirement string is valid.\n"},
        {329, nullptr, "JSEND_CHK_RESREQ", -1, text(329) + ". Job cannot be submitted.\n"},
    };
    for (const auto &c : cases) {
        Driver d;
        SingleStub::err = c.err;
        SingleStub::badName = c.badName;
        std::unique_ptr<tqtest::EnvGuard> env;
        if (c.env) env = std::make_unique<tqtest::EnvGuard>(c.env, "y");
        tqtest::FdCapture err(2);
        int rc = d.run({"jsend", "-q", "normal", "sleep", "1"});
        EXPECT_EQ(err.stop(), c.printed) << c.err;
        EXPECT_EQ(rc, c.result) << c.err;
    }
}

TEST(JsendSingle, OwnKeysTakeTheEnvironmentOverTheFile) {
    /* the spool directory switch, as the file and the environment set it;
     * each case a command of its own */
    struct {
        const char *file, *env;
        bool refused;
    } cases[] = {{nullptr, "y", true}, {"n", "y", true}, {"y", "n", false}, {"y", nullptr, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "-") + " " + (c.env ? c.env : "-"));
        EXPECT_EXIT(
            {
                Driver d(c.file ? std::string("TAV_DISABLE_SPOOL_DIR=") + c.file + "\n" : std::string());
                tqtest::EnvGuard env("TAV_DISABLE_SPOOL_DIR", c.env);
                d.run({"jsend", "-is", "/etc/hostname", "sleep", "1"});
                exit(SingleStub::seen.empty() ? 1 : 0);
            },
            ::testing::ExitedWithCode(c.refused ? 1 : 0),
            c.refused ? "The SPOOL_DIR Feature is disabled" : "");
    }
}

TEST(JsendSingle, QuietAbortOfXsendPrintsNothing) {
    Driver d("TVQ_MUTE_XSEND=y\n");
    SingleStub::err = 120;
    tqtest::FdCapture err(2);
    EXPECT_EQ(d.run({"jsend", "sleep", "1"}), -1);
    EXPECT_EQ(err.stop(), "");
}

TEST(JsendSingle, ScriptDirectivesAreMaskedByTheCommandLine) {
    Driver d;
    tqtest::TempDir dir;
    std::string script = dir.write("job.sh", "#!/bin/sh\n#JSEND -q b\n#JSEND -J fromscript\nsleep 10\n");
    int fd = open(script.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char *> v = {const_cast<char *>("jsend"), const_cast<char *>("-q"), const_cast<char *>("a"),
                             nullptr};
    dup2(fd, 0);
    close(fd);
    EXPECT_EQ(do_sub(3, v.data(), 1), 0);
    ASSERT_EQ(SingleStub::seen.size(), 1u);
    EXPECT_EQ(SingleStub::seen[0].queue, "a");
    EXPECT_EQ(SingleStub::seen[0].jobName, "fromscript");
    EXPECT_NE(SingleStub::seen[0].command.find("( cat <<_USER_\\SCRIPT_\n#!/bin/sh\n"), std::string::npos);
}

TEST(JsendSingle, TerminalServiceJobAsksForMsts) {
    Driver d;
    tqtest::EnvGuard ts("TVQ_TSJOB", "1");
    EXPECT_EQ(d.run({"jsend", "sleep", "1"}), 0);
    ASSERT_EQ(SingleStub::seen.size(), 1u);
    EXPECT_EQ(SingleStub::seen[0].resReq, "msts");
    EXPECT_TRUE(SingleStub::seen[0].options & SUB_RES_REQ);
    EXPECT_TRUE(SingleStub::seen[0].options2 & 0x10000);
}

TEST(JsendSingle, MstsJoinsTheSelection) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"rusage[mem=10]", "msts rusage[mem=10]"},
        {"mem>10 rusage[mem=10]", "(mem>10) && msts rusage[mem=10]"},
        {"select[mem>1] rusage[mem=10]", "select[(mem>1) && msts] rusage[mem=10]"},
        {"mem>10", "(mem>10) && msts"},
        {nullptr, "msts"},
    };
    for (const auto &c : cases) {
        char *got = tsAddMsts(c.in);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.out);
        free(got);
    }
}

TEST(PrtErrMsg, OffendingItemByErrorNumber) {
    char q[] = "myq", rq[] = "replyq", cmd[] = "sleep 1", name[] = "jn", dep[] = "done(1)",
         bad[] = "badthing";
    char h0[] = "hostA", h1[] = "hostB", c0[] = "clu1";
    char *hosts[] = {h0, h1};
    char *clusters[] = {c0};
    struct Case {
        int err;
        int options;
        int idx;
        int64_t badJobId;
        const char *badName;
        std::string printed;
    } cases[] = {
        {18, SUB_QUEUE, 0, 0, nullptr, "myq: " + text(18)},
        {18, 0, 0, 0, nullptr, "replyq: " + text(18)},
        {1, 0, 0, 5, nullptr, "sleep 1: " + text(1)},
        {1, 0, 0, 0, "", "jn: " + text(1)},
        {1, 0, 0, 0, bad, "badthing: " + text(1)},
        {6, 0, 0, 0, nullptr, "done(1): " + text(6)},
        {23, 0, 1, 0, nullptr, "hostB: " + text(23)},
        {23, 0, 2, 0, nullptr, text(23)},
        {39, 0, 9, 0, nullptr, "RUNLIMIT: " + text(39)},
        {39, 0, 12, 0, nullptr, text(39)},
        {75, 0, 0, 0, bad, "badthing: " + text(75)},
        {328, 0, 0, 0, bad, "badthing"},
        {328, 0, 0, 0, "", text(328)},
        {384, 0, 0, 0, bad, "badthing"},
        {343, 0, 1, 0, nullptr, "hostB: " + text(343)},
        {343, 0, 2, 0, nullptr, text(343)},
        {550, 0, 0, 0, nullptr, "clu1: " + text(550)},
        {550, 0, 1, 0, nullptr, text(550)},
        {654, 0, 3, 0, nullptr, text(654) + " at line 3"},
        {654, 0, 0, 0, nullptr, text(654)},
        {742, 0, 0, 0, nullptr,
         "The execution cluster does not support resource requirement strings longer than 511 bytes because "
         "it "
         "is not running TAV version 10.1, or later"},
        {52, 0, 0, 0, bad, text(52)},
    };
    for (const auto &c : cases) {
        struct submit req = {};
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
            req.rLimits[i] = req.rLimits64[i] = -1;
        req.options = c.options;
        req.queue = q;
        req.command = cmd;
        req.jobName = name;
        req.dependCond = dep;
        req.askedHosts = hosts;
        req.numAskedHosts = 2;
        req.askedClusters = clusters;
        req.numAskedClusters = 1;
        struct submitReply reply = {};
        reply.queue = rq;
        reply.badReqIndx = c.idx;
        reply.badJobId = c.badJobId;
        reply.badJobName = const_cast<char *>(c.badName);
        tvqerrno = c.err;
        EXPECT_EQ(errMsg(&req, &reply), c.printed) << c.err << " " << c.idx;
    }
}

TEST(PrtErrMsg, LimitTooLargeNamesTheOptionGiven) {
    struct Case {
        int cpu, run;
        const char *printed;
    } cases[] = {
        {-1, 600, "Run time limit (jsend -W) is too large"},
        {600, -1, "CPU time limit (jsend -c) is too large"},
        {600, 600, "CPU time limit (jsend -c) or run time limit (jsend -W) is too large"},
    };
    for (const auto &c : cases) {
        struct submit req = {};
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
            req.rLimits[i] = req.rLimits64[i] = -1;
        req.rLimits[0] = c.cpu;
        req.rLimits[9] = c.run;
        struct submitReply reply = {};
        tvqerrno = 38;
        EXPECT_EQ(errMsg(&req, &reply), c.printed);
    }
    tvqerrno = 38;
    EXPECT_EQ(errMsg(nullptr, nullptr), text(38));
}

namespace {

struct PackFixture : Driver {
    tqtest::TempDir files;
    explicit PackFixture(const std::string &conf) : Driver(conf) { PackStub::batches.clear(); }
    std::string pack(const std::string &body) { return files.write("pack", body); }
};

} // namespace

TEST(JsendPack, FailedLineIsReportedAndSkippedWhenAsked) {
    PackFixture f("TVQ_MAX_PACK_JOBS=10\nTVQ_PACK_SKIP_ERROR=Y\n");
    std::string p = f.pack("sleep 1\n-Y\n\n# comment\nsleep 3\n");
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    int rc = f.run({"jsend", "-pack", p.c_str()});
    std::string errText = err.stop();
    EXPECT_EQ(out.stop(), "3 lines parsed, 2 jobs submitted, 1 errors found.\n");
    EXPECT_EQ(rc, JS_SUB_PACK_ERRORS_SKIPPED);
    ASSERT_EQ(PackStub::batches.size(), 1u);
    const auto &b = PackStub::batches[0];
    EXPECT_EQ(b.commands, (std::vector<std::string>{"sleep 1", "sleep 3"}));
    EXPECT_EQ(b.lines, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(b.errors, (std::vector<std::string>{"", "Illegal option -- Y", ""}));
    EXPECT_EQ(errText, "Line#2 Illegal option -- Y. Job not submitted.\n");
}

TEST(JsendPack, WithoutSkippingTheRunEndsAfterTheFailingBatch) {
    PackFixture f("TVQ_MAX_PACK_JOBS=10\n");
    std::string p = f.pack("sleep 1\n-Y\nsleep 3\n");
    tqtest::FdCapture out(1);
    int rc = f.run({"jsend", "-pack", p.c_str()});
    EXPECT_EQ(out.stop(), "2 lines parsed, 1 jobs submitted, 1 errors found.\n");
    EXPECT_EQ(rc, JS_SUB_PACK_ERRORS);
    ASSERT_EQ(PackStub::batches.size(), 1u);
    EXPECT_EQ(PackStub::batches[0].lines, (std::vector<int>{1, 2}));
}

/* Each line keeps its own candidate hosts until its batch is sent, and
 * gives them back afterwards (the sanitizer build's leak check sees an
 * array that is copied and dropped). */
TEST(JsendPack, EachLineKeepsItsOwnHosts) {
    PackFixture f("TVQ_MAX_PACK_JOBS=2\n");
    std::string p = f.pack("-m \"hA hB\" a 1\na 2\n-m hC a 3\n");
    tqtest::FdCapture out(1);
    EXPECT_EQ(f.run({"jsend", "-pack", p.c_str()}), 0);
    EXPECT_EQ(out.stop(), "3 lines parsed, 3 jobs submitted, 0 errors found.\n");
    ASSERT_EQ(PackStub::batches.size(), 2u);
    using Hosts = std::vector<std::vector<std::string>>;
    EXPECT_EQ(PackStub::batches[0].hosts, (Hosts{{"hA", "hB"}, {}}));
    EXPECT_EQ(PackStub::batches[1].hosts, (Hosts{{"hC"}}));
}

TEST(JsendPack, GoesOutInBatchesOfThePackSize) {
    PackFixture f("TVQ_MAX_PACK_JOBS=2\n");
    std::string p = f.pack("a 1\na 2\na 3\na 4\na 5\n");
    tqtest::FdCapture out(1);
    EXPECT_EQ(f.run({"jsend", "-pack", p.c_str()}), 0);
    EXPECT_EQ(out.stop(), "5 lines parsed, 5 jobs submitted, 0 errors found.\n");
    ASSERT_EQ(PackStub::batches.size(), 3u);
    EXPECT_EQ(PackStub::batches[0].commands, (std::vector<std::string>{"a 1", "a 2"}));
    EXPECT_EQ(PackStub::batches[1].commands, (std::vector<std::string>{"a 3", "a 4"}));
    EXPECT_EQ(PackStub::batches[2].commands, (std::vector<std::string>{"a 5"}));
    EXPECT_EQ(PackStub::batches[2].lines, (std::vector<int>{5}));
}

TEST(JsendPack, LineLengthLimit) {
    PackFixture f("TVQ_MAX_PACK_JOBS=10\nTVQ_PACK_SKIP_ERROR=Y\n");
    std::string longest = "echo " + std::string(JS_PACK_LINE_MAX - 5, 'x');
    ASSERT_EQ(longest.size(), (size_t)JS_PACK_LINE_MAX);
    std::string p = f.pack(longest + "\n" + longest + "y\nsleep 2\n");
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    EXPECT_EQ(f.run({"jsend", "-pack", p.c_str()}), JS_SUB_PACK_ERRORS_SKIPPED);
    err.stop();
    EXPECT_EQ(out.stop(), "3 lines parsed, 2 jobs submitted, 1 errors found.\n");
    ASSERT_EQ(PackStub::batches.size(), 1u);
    const auto &b = PackStub::batches[0];
    EXPECT_EQ(b.lines, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(b.commands.size(), 2u);
    EXPECT_EQ(b.commands[0], longest);
    EXPECT_EQ(b.commands[1], "sleep 2");
    EXPECT_EQ(b.errors[1], "This line is too long. The maximum line length is 65536 characters");
}

TEST(JsendPack, UnmatchedQuotesAreNamed) {
    PackFixture f("TVQ_MAX_PACK_JOBS=10\nTVQ_PACK_SKIP_ERROR=Y\n");
    std::string p = f.pack("-J 'a b cmd\n-J \"a b cmd\n-J \"x\" 'y cmd\n");
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    f.run({"jsend", "-pack", p.c_str()});
    err.stop();
    out.stop();
    ASSERT_EQ(PackStub::batches.size(), 1u);
    EXPECT_EQ(PackStub::batches[0].errors,
              (std::vector<std::string>{"Unmatched single quotation mark (')",
                                        "Unmatched double quotation mark (\")",
                                        "Unmatched double quotation mark (\")"}));
}

namespace {

/* The library starts once per process, so each configuration is a test
 * of its own. */
enum PackPath { kRegular, kDirectory, kMissing };
void refusedBeforeReading(const char *conf, PackPath kind, const std::string &printed) {
    PackFixture f(conf);
    std::string p = kind == kDirectory ? f.files.path
                    : kind == kMissing ? f.files.file("none")
                                       : f.pack("sleep 1\n");
    tqtest::FdCapture err(2);
    EXPECT_EQ(f.run({"jsend", "-pack", p.c_str()}), -1);
    std::string want = printed;
    if (size_t at = want.find("{}"); at != std::string::npos) want.replace(at, 2, p);
    EXPECT_EQ(err.stop(), want);
    EXPECT_TRUE(PackStub::batches.empty());
}

} // namespace

TEST(JsendPack, DirectoryIsRefused) {
    refusedBeforeReading("TVQ_MAX_PACK_JOBS=3\n", kDirectory,
                         "<{}> is not a regular file. Job not submitted.\n");
}

TEST(JsendPack, PackSizeMustBeConfigured) {
    refusedBeforeReading("", kRegular,
                         "Pack submission disabled by TVQ_MAX_PACK_JOBS in tav.conf. Job not submitted.\n");
}

TEST(JsendPack, UnreadableFileIsRefused) {
    refusedBeforeReading("TVQ_MAX_PACK_JOBS=3\n", kMissing, "Cannot read file <{}>. Job not submitted.\n");
}

TEST(JsendPack, WholeRequestFailure) {
    PackFixture f("TVQ_MAX_PACK_JOBS=3\n");
    PackStub::failWhole = true;
    std::string p = f.pack("sleep 1\n");
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    EXPECT_EQ(f.run({"jsend", "-pack", p.c_str()}), -1);
    EXPECT_EQ(err.stop(), text(65) + ". Job not submitted.\n");
    EXPECT_EQ(out.stop(), "");
}

TEST(JsendPack, OptionsBesideThePackAreAUsageError) {
    EXPECT_EXIT(
        {
            PackFixture f("TVQ_MAX_PACK_JOBS=3\n");
            std::string p = f.pack("sleep 1\n");
            f.run({"jsend", "-q", "normal", "-pack", p.c_str()});
        },
        testing::ExitedWithCode(255), "");
}

namespace {

/* The pack file that the run holds open, and where its reads are to fail. */
std::string brokenPack, brokenWith;

/* Makes every later read of the open pack file fail: its descriptor is
 * made one of a directory, which a read answers with EISDIR. */
void breakPackFile() {
    char want[PATH_MAX];
    if (!realpath(brokenPack.c_str(), want)) return;
    for (int fd = 3; fd < 1024; fd++) {
        char link[64], target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n < 0) continue;
        target[n] = '\0';
        if (strcmp(target, want) != 0) continue;
        int dir = open(brokenWith.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        ASSERT_EQ(dup2(dir, fd), fd);
        close(dir);
        return;
    }
    ADD_FAILURE() << "the pack file is not open";
}

} // namespace

/* A read that fails inside the file is no end of it: what was read went
 * out, and the run says where it stopped and why, and fails. */
TEST(JsendPack, ReadErrorInsideTheFileIsReported) {
    PackFixture f("TVQ_MAX_PACK_JOBS=1\n");
    /* The first line fills 64 KiB exactly, which the stream reads in whole
     * buffers of any size up to that; the read of line 2 is the first
     * after the first batch went out, when the descriptor is broken. */
    std::string first = "a " + std::string(JS_PACK_LINE_MAX - 3, 'x');
    std::string p = f.pack(first + "\na 2\na 3\n");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    if (st.st_blksize > 65536 || (st.st_blksize & (st.st_blksize - 1)) != 0)
        GTEST_SKIP() << "the stream's buffer of " << st.st_blksize << " bytes does not end with line 1";
    brokenPack = p;
    brokenWith = f.files.path;
    PackStub::afterBatch = breakPackFile;
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    int rc = f.run({"jsend", "-pack", p.c_str()});
    std::string errText = err.stop();
    EXPECT_EQ(out.stop(), "1 lines parsed, 1 jobs submitted, 0 errors found.\n");
    EXPECT_EQ(errText, "Cannot read file <" + p + ">: " + strerror(EISDIR) +
                           ". Line 2 and the lines after it are not submitted.\n");
    EXPECT_EQ(rc, JS_SUB_FAILED);
    ASSERT_EQ(PackStub::batches.size(), 1u);
    EXPECT_EQ(PackStub::batches[0].commands, (std::vector<std::string>{first}));
    EXPECT_EQ(PackStub::batches[0].lines, (std::vector<int>{1}));
}

/* The line table grows with the lines read: the largest pack size a site
 * can set costs a short file no more than a small one would, within an
 * address space far below what tables of that size would take. */
TEST(JsendPack, TheLargestPackSizeCostsWhatTheFileHolds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limited address space";
#endif
    auto run = [] {
        PackFixture f("TVQ_MAX_PACK_JOBS=2147483647\n");
        std::string p = f.pack("sleep 1\nsleep 2\n");
        /* tables made for that size would ask for 24 GiB */
        struct rlimit rl = {4ul << 30, 4ul << 30};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
        int rc = f.run({"jsend", "-pack", p.c_str()});
        bool oneBatch = PackStub::batches.size() == 1 &&
                        PackStub::batches[0].commands == std::vector<std::string>{"sleep 1", "sleep 2"};
        _exit(rc == JS_SUB_OK && oneBatch ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}
