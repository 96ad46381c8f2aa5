/* One job submission end to end: tvq_submit against the stateful stand-in
 * master batch daemon on the loopback, the user-identity child and the
 * xsendall runs (a fake xsendall script in the server directory), the
 * retries the daemon asks for, the TVQ_JSEND_ERR_RETRY policy and the
 * master-name cache file. */
#include "batch/tvq.submit/tvq.subsend.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.krb.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.submit/tvq.restart.h"
#include "tests/batch/tvq.submit/submitworld.h"
#include "tests/standins/evlines.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"
#include "tests/batch/tvq.jsend/subrecord.h"

namespace {

using namespace tqtest;

// Each wait the library asks for is recorded here in seconds. The vector is shared by the whole
// file, so a test that compares or counts waits has to clear it before its submission.
std::vector<unsigned> sleeps;
// Returns 0 as sleep(3) does after a full wait, but comes back at once, so a retry that is told to
// wait 10 seconds costs the test no time.
unsigned fakeSleep(unsigned s) {
    sleeps.push_back(s);
    return 0;
}
/* A started library whose tav.conf points at a stand-in daemon; the
 * server directory is a scratch directory where tests put xsendall. */
struct SubmitEnv : SubmitWorld {
    TempDir work;
    explicit SubmitEnv(const std::string &extra = "", bool systemOnly = false)
        : SubmitWorld(extra, systemOnly) {
        // The hook is replaced in the constructor body, which runs after SubmitWorld has been
        // built and before a test can submit anything.
        tvqSleep_ = fakeSleep;
    }
    /* A fake xsendall: a shell script (ours, fixed text) in the server
     * directory. */
    void xsendall(const std::string &body) { conf.write("xsendall", "#!/bin/sh\n" + body, 0755); }
};

/* A record with a command and nothing else set; the strings live here. */
struct Job {
    // The record holds raw pointers into the strings declared below it. A Job must therefore stay
    // in place and outlive the call that uses it: a copied Job would still point at the strings of
    // the first one.
    struct submit s;
    std::string command, queue, name, project;
    explicit Job(const char *cmd = "sleep 10") : command(cmd) {
        s = blankSubmit();
        s.command = command.data();
    }
    // The text and its option bit are set together. A restart test relies on this pair to tell a
    // queue the user gave from the one recorded in the checkpoint log.
    void setQueue(const char *q) {
        queue = q;
        s.queue = queue.data();
        s.options |= SUB_QUEUE;
    }
};

struct Outcome {
    // Everything a test may want to look at is copied into this struct, so it stays valid after
    // the reply structure and the captures of submitJob are gone.
    int64_t id;
    int err;
    std::string out, errText;
    std::string queue, badName;
    int badIdx;
};

// Runs tvq_submit with descriptors 1 and 2 captured, so messages are caught at the descriptor
// whatever output call produced them. Null reply strings become empty ones, which lets tests
// compare them without a null check.
Outcome submitJob(Job &job) {
    struct submitReply reply;
    memset(&reply, 0, sizeof reply);
    FdCapture out(1), err(2);
    Outcome o;
    o.id = tvq_submit(&job.s, &reply);
    // The error number is taken before the captures are stopped, so that nothing run afterwards
    // can change it.
    o.err = tvqerrno;
    o.errText = err.stop();
    o.out = out.stop();
    o.queue = reply.queue ? reply.queue : "";
    o.badName = reply.badJobName ? reply.badJobName : "";
    o.badIdx = reply.badReqIndx;
    // The bad job name is heap memory that the caller of tvq_submit has to free, and it has been
    // copied by now. The queue name of the reply is copied too but not freed.
    free(reply.badJobName);
    return o;
}

TEST(Submit, JobReachesTheDaemonAndComesBackWithItsId) {
    SubmitEnv e;
    Job job("sleep 10");
    job.name = "first";
    job.s.jobName = job.name.data();
    job.s.options |= SUB_JOB_NAME;
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << " " << o.errText;
    EXPECT_EQ(o.queue, "normal");
    // The message says "default queue" because the job names none; the daemon's choice comes back
    // in the reply and is checked separately.
    EXPECT_NE(o.out.find("Job <1> is submitted to default queue <normal>."), std::string::npos) << o.out;
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].command, "sleep 10");
    EXPECT_EQ(jobs[0].jobName, "first");
    EXPECT_EQ(jobs[0].queue, "normal");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(jobs[0].cwd, cwd);
    EXPECT_TRUE(e.hub.errors().empty());
    /* The caller's record is as it was. */
    EXPECT_EQ(job.s.command, job.command.data());
    // The option word is compared as a whole, so any bit the library added to the caller's record
    // while filling in defaults would make this fail.
    EXPECT_EQ(job.s.options, SUB_JOB_NAME);
}

/* What the daemon receives in the external scheduler field: the plain
 * text, or with the integrity check on the framed text with the digest and
 * the request's own submission time; the caller's text is kept either way. */
struct IntegrityCheck : testing::TestWithParam<bool> {};

TEST_P(IntegrityCheck, FramesTheExternalSchedulerTextOnTheWireOnly) {
    bool check = GetParam();
    {
        // External scheduler text is enabled in both runs, and the integrity check is the one
        // setting that differs, so a difference on the wire comes from that check.
        SubmitEnv e(std::string("TAV_ENABLE_EXTSCHEDULER=y\n") +
                    (check ? "TVQ_COMM_INTEGRITY_CHECK=y\n" : ""));
        e.setEnv("JSEND_QUIET", "1");
        Job job;
        std::string ext = "filter[x]";
        job.s.extsched = ext.data();
        job.s.options2 |= SUB2_EXTSCHED;
        Outcome o = submitJob(job);
        ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << o.errText;
        auto jobs = e.hub.jobs();
        ASSERT_EQ(jobs.size(), 1u);
        const submitReq &r = jobs[0].sub->req;
        std::string got = r.extsched ? r.extsched : "";
        if (!check) {
            EXPECT_EQ(got, "filter[x]");
        } else {
            std::string when = std::to_string((long long)r.submitTime);
            // The frame is a row of counted texts: 9 is the length of "filter[x]" and 32 the
            // number of hex digits in the digest that follows. A ten-digit submission time then
            // closes it as "|10|" plus the ten digits.
            std::string head = "9|filter[x]|32|";
            // rfind with position 0 can match only at the start, so this is a prefix test. It has
            // to be an ASSERT because the substr calls below count on the prefix being there.
            ASSERT_EQ(got.rfind(head, 0), 0u) << got;
            std::string hex = got.substr(head.size(), 32);
            EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << got;
            EXPECT_EQ(got.substr(head.size() + 32), "|" + std::to_string(when.size()) + "|" + when);
        }
        // Both sides are char pointers, so this checks that the record still points at the
        // caller's buffer; the next line checks that the buffer's text was not edited in place.
        EXPECT_EQ(job.s.extsched, ext.data());
        EXPECT_EQ(ext, "filter[x]");
    }
}
INSTANTIATE_TEST_SUITE_P(Submit, IntegrityCheck, testing::Bool());

TEST(Submit, ForwardedTicketTravelsWhenAskedAndNeverStopsTheJob) {
    StandinKdc kdc(getpwuid(getuid())->pw_name);
    ASSERT_TRUE(kdc.start()) << kdc.error;
    // The -f option asks for a forwardable ticket, which the cases below need if a ticket is to
    // travel with the job.
    ASSERT_TRUE(kdc.kinit({"-f"})) << kdc.error;
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // The last case names a library directory that does not exist, and its result then depends on
    // whether the machine has the Kerberos library in a default directory. Looking for it first
    // gives the right expectation on either kind of machine.
    bool defaultsHaveKrb = false;
    for (const char *d : {"/lib64", "/usr/lib64", "/usr/local/lib64"})
        defaultsHaveKrb = defaultsHaveKrb || access((std::string(d) + "/libkrb5.so.3").c_str(), F_OK) == 0;
    struct Case {
        const char *what;
        const char *fwd, *userTgt, *libPath;
        bool ticket;
    } cases[] = {
        {"not asked", nullptr, nullptr, TQ_KRB_LIBDIR, false},
        {"asked by the batch key", "Y", nullptr, TQ_KRB_LIBDIR, true},
        {"asked by the base key", nullptr, "y", TQ_KRB_LIBDIR, true},
        {"no libraries where told", "y", nullptr, "/nonexistent/tavq", defaultsHaveKrb},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the libraries the previous case may have loaded. Without this the last case could
        // go on using them, and its library path would never be tried.
        krb5_unload();
        setParam(TVQP_TVQ_KRB_TGT_FWD, c.fwd);
        setParam(TVQP_TAV_FORWARD_USER_TGT, c.userTgt);
        setParam(TVQP_TVQ_KRB_LIB_PATH, c.libPath);
        Job job;
        Outcome o = submitJob(job);
        // A job ID is required in each case, including the one without usable libraries: a ticket
        // that cannot be obtained must not stop the job.
        ASSERT_GT(o.id, 0) << tvq_errno2str(o.err) << o.errText;
        const submitReq &r = e.hub.jobs().back().sub->req;
        if (!c.ticket) {
            EXPECT_EQ(r.tgtLen, 0);
            continue;
        }
        /* A FILE credential cache (format 5.4) naming the realm's TGT. */
        ASSERT_GT(r.tgtLen, 2);
        std::string image(r.tgtData, (size_t)r.tgtLen);
        EXPECT_EQ(image[0], 5);
        EXPECT_EQ(image[1], 4);
        EXPECT_NE(image.find("krbtgt"), std::string::npos);
        EXPECT_NE(image.find(StandinKdc::kRealm), std::string::npos);
    }
}

TEST(Submit, SuccessExitValuesAreCheckedBeforeSending) {
    SubmitEnv e;
    // "0 255" holds both ends of the accepted range, while 256 and -1 fall outside it (296). "3 4
    // 3" repeats a value (297) and a blank list is refused as well (298). Carriage return,
    // vertical tab and form feed act as separators, so "7\v9\f" is the list 7 and 9. For "0 1)"
    // the message names just the parenthesis.
    struct Case {
        const char *value;
        int err; /* 0: accepted */
        const char *printed;
    } cases[] = {{"0 255", 0, ""},      {"256", 296, "256: "}, {"0 -1", 296, "-1: "}, {"3 4 3", 297, "3: "},
                 {"   ", 298, "   : "}, {"0\r", 0, ""},        {"7\v9\f", 0, ""},     {"0 1)", 296, "): "}};
    size_t stored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EnvGuard sev("TVQ_SUCCESS_EXIT_VALUES", c.value);
        Job job;
        Outcome o = submitJob(job);
        if (c.err == 0) {
            EXPECT_GT(o.id, 0) << tvq_errno2str(o.err);
            stored++;
        } else {
            EXPECT_EQ(o.id, -1);
            EXPECT_EQ(o.err, c.err);
            // Only the start of the message is compared, which is the offending text followed by a
            // colon and a blank; the wording after it may change freely.
            EXPECT_EQ(o.errText.substr(0, strlen(c.printed)), c.printed);
        }
        // The daemon's job list grows with the accepted values alone, so a refused list that still
        // went out would be caught here at once.
        EXPECT_EQ(e.hub.jobs().size(), stored);
    }
}

/* A job with a spooled file: the spool directory comes from the batch
 * parameters of the stand-in master. */
struct SpoolEnv : SubmitEnv {
    TempDir spool;
    SpoolEnv() {
        // The handlers and the spool directory are put in place after the base class has started
        // the environment but before any submission, because the submission asks the master for
        // this parameter.
        registerParameterInfoHandlers();
        HubParams p;
        p.jobSpoolDir = spool.path;
        setHubParams(p);
    }
    /* The per-file directories under a kind directory. */
    std::vector<std::string> spooled(const char *kind) {
        // Returns full paths, or an empty list when the kind directory was never made. Names
        // starting with a dot are skipped, which covers "." and "..". The order is whatever
        // readdir gives, so index [0] means something only after the size has been checked to be
        // 1.
        std::vector<std::string> names;
        std::string dir = spool.path + "/" + kind;
        if (DIR *d = opendir(dir.c_str())) {
            while (struct dirent *ent = readdir(d))
                if (ent->d_name[0] != '.') names.push_back(dir + "/" + ent->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST(Submit, SpooledInputReachesTheDaemonAndAFailedSubmissionRemovesIt) {
    SpoolEnv e;
    std::string in = e.work.write("in.txt", "input\n");
    Job job;
    job.s.inFile = in.data();
    job.s.options2 |= SUB2_IN_FILE_SPOOL;
    Outcome o = submitJob(job);
    ASSERT_GT(o.id, 0) << tvq_errno2str(o.err) << " " << o.errText;
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::string copy = jobs[0].sub->req.inFileSpool;
    ASSERT_EQ(e.spooled("tav_indir").size(), 1u);
    // The copy lies inside a directory of its own under tav_indir, so the path the daemon received
    // must begin with the one directory found there.
    EXPECT_EQ(copy.substr(0, e.spooled("tav_indir")[0].size()), e.spooled("tav_indir")[0]);
    EXPECT_EQ(readFile(copy), "input\n");
    // The request carries both paths: the spooled copy in inFileSpool and the name the user gave,
    // unchanged, in inFile.
    EXPECT_EQ(std::string(jobs[0].sub->req.inFile), in);

    /* refused by the daemon: the copy of this attempt goes again */
    Job bad;
    bad.s.inFile = in.data();
    bad.s.options2 |= SUB2_IN_FILE_SPOOL;
    bad.setQueue("nosuch");
    o = submitJob(bad);
    EXPECT_EQ(o.id, -1);
    // The daemon's refusal makes the library delete the copy it has just spooled; this message
    // would show that the deletion had failed.
    EXPECT_EQ(o.errText.find("can not be removed"), std::string::npos) << o.errText;
    EXPECT_EQ(e.spooled("tav_indir").size(), 1u) << "only the accepted job's copy stays";
}

TEST(Submit, APassAfterARemovedSpooledCommandSpoolsTheProgramAgain) {
    SpoolEnv e;
    std::string prog = e.work.write("prog.sh", "#!/bin/sh\necho hi\n", 0755);
    int calls = 0;
    // The first submission is refused with 229, which the library answers by trying again on its
    // own. The second reaches the normal handler, so a single call from the test makes two passes
    // over the same record.
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &req) {
        if (++calls == 1)
            ctx.reply(229, encodeSubmitHubReply(0, "", 0, "myjob"));
        else
            hubSubmitHandler(ctx, req);
    });
    e.setEnv("JSEND_QUIET_INFO", "1");
    // The command has an argument after the program's path. What must be spooled is the program
    // file alone, which the comparison with the script's text confirms.
    Job job((prog + " arg").c_str());
    job.s.options2 |= SUB2_JOB_CMD_SPOOL;
    Outcome o = submitJob(job);
    ASSERT_GT(o.id, 0) << tvq_errno2str(o.err) << " " << o.errText;
    EXPECT_EQ(calls, 2);
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::string copy = jobs[0].sub->req.commandSpool;
    EXPECT_EQ(readFile(copy), "#!/bin/sh\necho hi\n") << "the second pass spooled the user's program";
    // The 12 is the length of "/tav_cmddir/", so the comparison covers the spool directory and the
    // kind directory with both slashes.
    EXPECT_EQ(copy.substr(0, e.spool.path.size() + 12), e.spool.path + "/tav_cmddir/");
    EXPECT_EQ(e.spooled("tav_cmddir").size(), 1u) << "the refused pass's copy is gone";

    /* the record itself names the user's program again afterwards */
    calls = 0;
    // This part calls tvq_submit2 directly with the test's own record. The counter was set back to
    // 0, so the first pass is refused again and the record has to survive a removed spool copy and
    // a second pass.
    struct submitReply reply;
    memset(&reply, 0, sizeof reply);
    Job own((prog + " arg").c_str());
    own.s.options2 |= SUB2_JOB_CMD_SPOOL;
    FdCapture out(1), err(2);
    EXPECT_GT(tvq_submit2(&own.s, &reply, 0), 0);
    out.stop();
    err.stop();
    free(reply.badJobName);
    EXPECT_EQ(own.s.command, own.command.data());
    EXPECT_EQ(std::string(own.s.command), prog + " arg");
}

} // namespace

namespace {

/* The stand-in cluster program: started on a scratch directory, it writes
 * a tav.conf that leads a client through the load information daemon to
 * the master, where the submission lands. */
struct ClusterProgram {
    TempDir dir;
    // A pid of -1 means there is no child to stop. It stays so when the pipe cannot be made, and
    // stop() sets it again after waiting.
    pid_t pid = -1;
    std::string ready;
    // Starts the program with its standard output on a pipe and blocks until it has written one
    // line, which is the sign that it is ready. The scratch directory is the first argument and
    // the extra options follow. If the program cannot be run, the child exits with 127, the pipe
    // closes and `ready` stays empty.
    explicit ClusterProgram(std::vector<std::string> extra = {}) {
        int p[2];
        if (pipe(p) != 0) return;
        pid = fork();
        if (pid == 0) {
            // Once the pipe is the child's standard output, both original descriptors are closed,
            // so no spare copy of the write end passes into the program.
            dup2(p[1], 1);
            close(p[0]);
            close(p[1]);
            std::string prog = std::string(TQ_BINARY_DIR) + "/tests/standin_cluster";
            // The argument pointers refer to local strings and to the caller's vector, all of
            // which live until execv; the null added below ends the list as execv requires.
            std::vector<char *> argv{prog.data(), dir.path.data()};
            for (auto &a : extra)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        // The parent has to give up its copy of the write end. Otherwise the read below would
        // never see the end of the stream if the child died before its ready line.
        close(p[1]);
        char c;
        while (read(p[0], &c, 1) == 1 && c != '\n')
            ready.push_back(c);
        close(p[0]);
    }
    // Returns the raw wait status, or -1 when there is no child. Because pid is reset, the
    // destructor can call this again after a test has stopped the program itself.
    int stop() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return st;
    }
    ~ClusterProgram() { stop(); }
};

TEST(ClusterProgram, ConfigurationLeadsTheClientToTheStandInMaster) {
    ClusterProgram cluster({"-q", "batch", "-n", "3"});
    ASSERT_EQ(cluster.ready.rfind("ready hub=", 0), 0u) << cluster.ready;
    TempDir etc;
    // The library's etc directory is an empty scratch directory here, so the configuration has to
    // be found through TAV_ENVDIR, which names the directory the cluster program filled.
    tqEtcDir_ = strdup(etc.path.c_str());
    EnvGuard envdir("TAV_ENVDIR", cluster.dir.path.c_str());
    EnvGuard quiet("JSEND_QUIET", "1");
    ASSERT_EQ(tvq_init("jsend"), 0) << tvq_sysmsg();
    Job job("hostname");
    Outcome o = submitJob(job);
    /* Three preloaded jobs took the first numbers. */
    EXPECT_EQ(o.id, 4) << tvq_errno2str(o.err) << " " << o.errText << " tq: " << tqerrno;
    EXPECT_EQ(o.queue, "batch");
    EXPECT_EQ(o.out, "");
    int st = cluster.stop();
    // The program must end by itself with status 0 when told to terminate; a child killed by the
    // signal would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

} // namespace

namespace {

/* ---- what the daemon answers, as the caller sees it ---- */

struct ReplyCase {
    const char *what;
    int16_t code;
    // When false, the code is sent with no body at all, which is not the same as a body whose
    // fields are empty.
    bool withBody;
    int64_t jobId; /* in the reply body */
    const char *queue, *badName;
    int badIdx;
    // The expected return value is listed apart from the error, since a failure does not always
    // return -1: a decoded job ID of 0 gives back 0 together with TVQE_PROTOCOL.
    int64_t wantId;
    int wantErr;
};

TEST(Submit, ReplyOfTheDaemonBecomesResultAndReplyFields) {
    // For the large numbers, 2147483653 is 2^31 + 5, and taking 2^32 away gives -2147483643;
    // 4294967294 is 2^32 - 2 and comes back as -2. Both are successes with error 0, so a negative
    // result alone does not mean that the submission failed.
    const ReplyCase cases[] = {
        {"a refusal still fills the reply", 18, true, 0, "", "nosuch", 3, -1, 18},
        {"an empty body empties the reply", 18, false, 0, "", "", 0, -1, 18},
        {"an empty body without an error is no success", 0, false, 0, "", "", 0, -1, TVQE_PROTOCOL},
        {"job ID 0 is a protocol error", 0, true, 0, "normal", "", 0, 0, TVQE_PROTOCOL},
        /* the caller gets the low 32 bits, sign-extended */
        {"a job number at or above 2^31 comes back as a 32-bit value", 0, true, 2147483653LL, "normal", "", 0,
         -2147483643LL, 0},
        {"the largest job number", 0, true, 4294967294LL, "short", "", 0, -2, 0},
    };
    /* The master's port is read once per process: one daemon for all. */
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // The handler is installed once and answers from the case this points to. It is set before
    // each submission, so no reply can be made from a null or an older case.
    const ReplyCase *cur = nullptr;
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply(cur->code, cur->withBody
                                 ? encodeSubmitHubReply(cur->jobId, cur->queue, cur->badIdx, cur->badName)
                                 : "");
    });
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cur = &c;
        Job job;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.id, c.wantId);
        EXPECT_EQ(o.err, c.wantErr) << tvq_errno2str(o.err);
        EXPECT_EQ(o.queue, c.queue);
        EXPECT_EQ(o.badName, c.badName);
        EXPECT_EQ(o.badIdx, c.badIdx);
        // The count rises by exactly one per case, which also shows that none of these answers
        // makes the library send the job again.
        EXPECT_EQ(e.hub.count(1), ++sent);
    }
}

TEST(Submit, HighJobNumbersFromTheStoreComeBackAs32BitValues) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // 2147483647 is the largest job number that stays positive in 32 bits. The next one,
    // 2147483648, has just the top bit set and so comes back as -2147483648.
    e.hub.setNextJobId(2147483647LL);
    Job a, b;
    EXPECT_EQ(submitJob(a).id, 2147483647LL);
    EXPECT_EQ(submitJob(b).id, -2147483648LL);
}

TEST(Submit, UnknownQueueIsRefusedWithItsName) {
    SubmitEnv e;
    Job job;
    job.setQueue("nosuch");
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, 18);
    // The daemon puts the name it did not know into the reply's bad-name field, and here that is
    // the queue and not a job name.
    EXPECT_EQ(o.badName, "nosuch");
    EXPECT_TRUE(e.hub.jobs().empty());
}

/* ---- defaults and the fields the daemon receives ---- */

TEST(Submit, DefaultsFromTheEnvironmentReachTheRequestButNotTheCallersRecord) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // None of these three is set in the record, so each must be filled into the request from the
    // environment, together with its option bit.
    e.setEnv("TVQ_DEFAULTQUEUE", "night");
    e.setEnv("TVQ_DEFAULT_RESREQ", "mem>100");
    e.setEnv("TVQ_DEFAULT_USERGROUP", "physics");
    Job job;
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << o.errText;
    EXPECT_EQ(o.queue, "night");
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const submitReq &r = jobs[0].sub->req;
    EXPECT_EQ(jobs[0].queue, "night");
    EXPECT_TRUE(r.options & SUB_QUEUE);
    EXPECT_STREQ(r.resReq, "mem>100");
    EXPECT_STREQ(r.userGroup, "physics");
    // The bits are checked along with the pointers: a bit left behind in the caller's record would
    // make the next submission of that record take a null field as given.
    EXPECT_FALSE(job.s.options & (SUB_QUEUE | SUB_RES_REQ | SUB_USER_GROUP));
    EXPECT_EQ(job.s.queue, nullptr);
    EXPECT_EQ(job.s.resReq, nullptr);
}

/* The caller gets the low 32 bits of the job ID, sign-extended; the line
 * printed names the job as the daemon did. */
TEST(Submit, JobIdComesBackAsItsLow32Bits) {
    // 4294968297 is 2^32 + 1001: the low half is job 1001 and the high half is array index 1,
    // hence "1001[1]" in the message and 1001 as the result. 1002 has an empty high half and is
    // printed without an index.
    struct {
        int64_t daemon, returned;
        const char *printed;
    } cases[] = {
        {4294968297LL, 1001, "Job <1001[1]> is submitted to default queue <normal>.\n"},
        {1002, 1002, "Job <1002> is submitted to default queue <normal>.\n"},
    };
    SubmitEnv e;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.daemon);
        e.hub.setNextJobId(c.daemon);
        Job job;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.id, c.returned) << tvq_errno2str(o.err) << o.errText;
        EXPECT_EQ(o.out, c.printed);
    }
}

TEST(Submit, ExcludingTheDefaultUserGroupIsRefused) {
    SubmitEnv e;
    e.setEnv("TVQ_DEFAULT_USERGROUP", "physics");
    Job job;
    std::string g = "physics";
    char *groups[] = {g.data()};
    job.s.excludeUsrGroups = groups;
    job.s.numExcludeUsrGroups = 1;
    // The excluded group is the same as the default group from the environment. The clash is found
    // before anything is sent, so the daemon's submission count stays at 0.
    job.s.options4 |= SUB4_EXCLUDE_USER_GROUPS;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, 829);
    EXPECT_EQ(e.hub.count(1), 0);
}

TEST(Submit, LongProjectNamesTravelUnderTheirOwnKey) {
    // 59 characters is the most that fits the ordinary project field, 60 is the first length that
    // needs the extra key, and 511 is the longest name accepted at all.
    struct {
        size_t len;
        bool keyed;
    } cases[] = {{59, false}, {60, true}, {511, true}};
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.len);
        Job job;
        job.project.assign(c.len, 'p');
        // The different last letter makes a cut name recognisable: for 60 characters the field
        // carries 59 times p, while the name under the key ends in z.
        job.project.back() = 'z';
        job.s.projectName = job.project.data();
        job.s.options |= SUB_PROJECT_NAME;
        Outcome o = submitJob(job);
        ASSERT_GT(o.id, 0) << tvq_errno2str(o.err) << o.errText;
        const HubSubmitReq &got = *e.hub.jobs().back().sub;
        const submitReq &r = got.req;
        /* The daemon puts a keyed name back whole. */
        EXPECT_EQ(r.projectName, job.project);
        char *full = get_pairFromSubmit_ext(r.submitExt, SUBEXT_LONG_PROJECT_NAME);
        // The key must be there for the long names and must be missing for the 59-character one,
        // which travels in the field alone.
        EXPECT_EQ(full != nullptr, c.keyed);
        if (full) {
            EXPECT_EQ(full, job.project);
        }
        /* On the wire the project field itself holds at most 59
         * characters; the whole name travels once, under its key. */
        std::string field = job.project.substr(0, 59);
        // For the 59-character case this text is the whole name; for the longer ones it is the
        // shortened name in the ordinary field, counted apart from the full name under the key.
        EXPECT_EQ(hubStringCount(got.wire, field), 1);
        if (c.keyed) {
            EXPECT_EQ(hubStringCount(got.wire, job.project), 1);
        }
        EXPECT_EQ(job.project.size(), c.len) << "the caller's name is left whole";
    }
}

TEST(Submit, ProjectNameBeyond511CharactersIsRefused) {
    SubmitEnv e;
    Job job;
    // One character more than the longest name accepted in the test above, so the two tests
    // together pin the limit from both sides.
    job.project.assign(512, 'p');
    job.s.projectName = job.project.data();
    job.s.options |= SUB_PROJECT_NAME;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_NE(o.errText.find("The length of the project name cannot exceed 511 characters."),
              std::string::npos);
    EXPECT_EQ(e.hub.count(1), 0);
}

TEST(Submit, NewlinesNeverReachTheDaemon) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    // The newline is taken out and nothing is put in its place, so the two words run together as
    // "twolines".
    job.name = "two\nlines";
    job.s.jobName = job.name.data();
    job.s.options |= SUB_JOB_NAME;
    ASSERT_EQ(submitJob(job).id, 1);
    EXPECT_EQ(e.hub.jobs()[0].jobName, "twolines");
}

/* ---- retries the daemon asks for ---- */

TEST(Submit, ThresholdRefusalsWaitAsToldAndTryAgain) {
    SubmitEnv e;
    int calls = 0, code = 0;
    // For these codes the reply's bad-index field carries the wait in seconds and its bad-name
    // field the name shown in the message. The 10 passed here therefore becomes both the pause and
    // the "10 seconds" of the text.
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &req) {
        if (++calls == 1)
            ctx.reply((int16_t)code, encodeSubmitHubReply(0, "", 10, "myjob"));
        else
            hubSubmitHandler(ctx, req);
    });
    for (int c : {229, 746, 764}) {
        SCOPED_TRACE(c);
        code = c;
        calls = 0;
        // The handler and the vector outlive each round, so the call counter and the recorded
        // waits are cleared before the next code is tried.
        sleeps.clear();
        Job job;
        Outcome o = submitJob(job);
        EXPECT_GT(o.id, 0) << tvq_errno2str(o.err);
        std::string want = std::string("myjob: ") + tvq_errmsg[code] + ". Retrying in 10 seconds...\n";
        EXPECT_NE(o.errText.find(want), std::string::npos) << o.errText;
        // Only waits of exactly 10 seconds are counted, so one of them belongs to the refusal, and
        // the call count below shows that a single retry was enough.
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 10u), 1);
        EXPECT_EQ(calls, 2);
    }
}

TEST(Submit, ThresholdRetriesStopWhenTheTriesRunOut) {
    SubmitEnv e;
    // The value counts all the tries, the first one included: 3 gives three requests to the daemon
    // and not one plus three.
    e.setEnv("TVQ_NTRIES", "3");
    e.setEnv("JSEND_QUIET_INFO", "1");
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply(229, encodeSubmitHubReply(0, "", 1, "myjob"));
    });
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, 229);
    EXPECT_EQ(e.hub.count(1), 3);
    EXPECT_EQ(o.errText.find("Retrying"), std::string::npos) << o.errText;
}

/* A master asking for a wait of 0 (or less) still gets a second between
 * two tries: no busy loop against it. */
TEST(Submit, ThresholdRetriesWaitASecondAtLeast) {
    SubmitEnv e;
    e.setEnv("TVQ_NTRIES", "3");
    // The handler answers with 0 the first time and with -4 from then on, so one submission tests
    // both a zero and a negative wait.
    int wait = 0;
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply(229, encodeSubmitHubReply(0, "", wait, "myjob"));
        wait = -4;
    });
    sleeps.clear();
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(e.hub.count(1), 3);
    // Three tries have two gaps, and no wait follows the last refusal. The vector is compared as a
    // whole, so a wait of any other length would show as well.
    EXPECT_EQ(sleeps, (std::vector<unsigned>{1, 1}));
    std::string retry = std::string("myjob: ") + tvq_errmsg[229] + ". Retrying in 1 seconds...\n";
    EXPECT_EQ(o.errText, retry + retry);
}

namespace {

/* TVQ_NTRIES on the threshold road, each value in a process of its own:
 * read as the master calls read it. */
struct TriesCase {
    // A number at the start counts and the rest is ignored, so "3x" gives 3 tries. Text without a
    // number and values below 1 still give one try, because a job has to be sent at least once.
    const char *value;
    int sent; /* submissions the master sees */
};

// GoogleTest finds this function through the namespace of TriesCase and uses it to name the value
// in messages; without it the struct would be printed as raw bytes.
void PrintTo(const TriesCase &c, std::ostream *os) {
    *os << "TVQ_NTRIES=\"" << c.value << "\"";
}

struct ThresholdTries : ::testing::TestWithParam<TriesCase> {};

} // namespace

TEST_P(ThresholdTries, ValueReadAsOnEveryRoad) {
    SubmitEnv e;
    e.setEnv("TVQ_NTRIES", GetParam().value);
    e.setEnv("JSEND_QUIET_INFO", "1");
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply(229, encodeSubmitHubReply(0, "", 1, "myjob"));
    });
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, 229);
    EXPECT_EQ(e.hub.count(1), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdTries,
                         ::testing::Values(TriesCase{"-1", 1}, TriesCase{"abc", 1}, TriesCase{"3x", 3},
                                           TriesCase{"2", 2}));

TEST(Submit, MasterErrorsDropTheCachedMasterAtMostThreeTimes) {
    SubmitEnv e;
    int code = 0;
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) {
        ctx.reply((int16_t)code, encodeSubmitHubReply(0, ""));
    });
    // The daemon's count is not reset between the two codes, so the expected total runs on: 4
    // after the first code and 8 after the second.
    int sent = 0;
    for (int c : {34, 50}) {
        SCOPED_TRACE(c);
        code = c;
        Job job;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.id, -1);
        EXPECT_EQ(o.err, c);
        sent += 4;
        EXPECT_EQ(e.hub.count(1), sent) << "one try and three with the master looked up anew";
    }
}

TEST(Submit, OtherRefusalsAreNotRetried) {
    SubmitEnv e;
    // Code 17 is neither a threshold refusal nor a master error, so the first answer is final and
    // one request is all the daemon sees.
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) { ctx.reply(17, encodeSubmitHubReply(0, "")); });
    Job job;
    EXPECT_EQ(submitJob(job).id, -1);
    EXPECT_EQ(e.hub.count(1), 1);
}

/* ---- the TVQ_JSEND_ERR_RETRY policy ---- */

TEST(RetryPolicy, ParsesCountsAndTypes) {
    // ALL is stored as 154 and swallows any other type in the list. The count defaults to 5, also
    // when a negative one is given, and 80 is cut to 50. A count without a usable error type
    // switches the policy off, giving 0 and no types. In the INTERNAL case the count is found even
    // inside the type brackets, while the unknown word, 155 and 0 are dropped.
    struct {
        const char *value;
        int retries;
        const char *types; /* null: none */
    } cases[] = {
        {"RETRY_CNT[3] ERR_TYPE[MSG_SYS TIMEOUT]", 3, "2 12"},
        {"ERR_TYPE[ALL]", 5, "154"},
        {"RETRY_CNT[80] ERR_TYPE[1]", 50, "1"},
        {"RETRY_CNT[7] ERR_TYPE[BAD_XDR 154 INTERNAL]", 7, "154"},
        {"ERR_TYPE[INTERNAL RETRY_CNT 4 bogus 155 0]", 4, "83"},
        {"RETRY_CNT[3]", 0, nullptr},
        {"ERR_TYPE[bogus]", 0, nullptr},
        {"RETRY_CNT", 0, nullptr},
        {"RETRY_CNT[-2] ERR_TYPE[TIMEOUT]", 5, "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // No case expects -9, so a count that the parser failed to write would be noticed.
        int n = -9;
        char *types = nullptr;
        ASSERT_EQ(getRetryTimesAndTypes(c.value, &n, &types), 0);
        EXPECT_EQ(n, c.retries);
        if (c.types)
            EXPECT_STREQ(types, c.types);
        else
            EXPECT_EQ(types, nullptr);
        // The type list is allocated by the parser and belongs to the caller; freeing the null of
        // the cases without types does nothing.
        free(types);
    }
    int n = -9;
    // The pointer starts out as something other than null, which shows that the parser itself
    // writes the null for a missing policy. It is never followed or freed.
    char *types = reinterpret_cast<char *>(1);
    EXPECT_EQ(getRetryTimesAndTypes(nullptr, &n, &types), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(types, nullptr);
}

TEST(RetryPolicy, MatchesErrorNumbers) {
    // An entry has to match as a whole number: "2 12" does not match 1, and "12" does not match 2.
    // 154 matches any real error, such as 77, but error 0 matches nothing, and neither does a
    // missing list.
    struct {
        const char *types;
        int err;
        int want;
    } cases[] = {{"2 12", 12, 1}, {"2 12", 1, 0}, {"154", 77, 1}, {"2", 0, 0}, {nullptr, 2, 0}, {"12", 2, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(isRetryErrorType(c.types, c.err), c.want) << (c.types ? c.types : "null") << " " << c.err;
}

} // namespace

namespace {

/* ---- xsendall before and after the submission ---- */

/* A fake xsendall that logs each run (phase, job ID, queue, user) into a
 * file and prints a line the job file must carry; "xsend" and "xpostsend"
 * only mark that the programs are installed. */
struct XsendEnv : SubmitEnv {
    std::string log;
    // The argument is the exit status of the run before the submission, so "97" builds an
    // environment in which that run turns the job away. The run afterwards always exits with 0 in
    // this script.
    explicit XsendEnv(const std::string &preExit = "0") {
        // The log path has to be known before the script is written, because it is pasted into the
        // script's text.
        log = work.file("xsend.log");
        conf.write("xsend", "", 0755);
        conf.write("xpostsend", "", 0755);
        xsendall("if [ \"$TVQ_SUB_POST\" = Y ]; then\n"
                 "  echo \"post <$TVQ_SUB_JOB_ID> <$TVQ_SUB_JOB_QUEUE>\" >> '" +
                 log +
                 "'\n  exit 0\nfi\n"
                 "echo \"pre uid=$(id -u)\" >> '" +
                 log +
                 "'\n"
                 "echo xsend-said-this\n"
                 "exit " +
                 preExit + "\n");
    }
};

TEST(Xsend, ProgramsRunBeforeAndAfterAndTheirOutputReachesTheJobFile) {
    XsendEnv e;
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << o.errText;
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const submitReq &r = jobs[0].sub->req;
    ASSERT_NE(r.jobFileData, nullptr);
    std::string jf(r.jobFileData, (size_t)r.jobFileDataLen);
    EXPECT_NE(jf.find("xsend-said-this"), std::string::npos);
    // The file is compared as a whole: one run before and one after, in that order, the first
    // under the user's own ID and the second with the job ID and queue the daemon gave.
    EXPECT_EQ(readFile(e.log), "pre uid=" + std::to_string(getuid()) + "\npost <1> <normal>\n");
}

/* A post-submission run that fails never changes the result; it is
 * logged as a warning naming the request. */
TEST(Xsend, FailedPostRunIsLoggedAndTheJobStands) {
    XsendEnv e;
    // Replaces the script from the constructor. The first run now succeeds silently and the one
    // after the submission ends with 97, the status that stops a job when it comes from the first
    // run.
    e.xsendall("if [ \"$TVQ_SUB_POST\" = Y ]; then exit 97; fi\nexit 0\n");
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, 1) << tvq_errno2str(o.err) << o.errText;
    /* The command log of the test goes to the standard error: time, pid,
     * level, version, then the text. */
    const std::string line = "tvq_submit(): runXpostsend() failed, jobSubmissionRequest.";
    size_t at = o.errText.find(line);
    ASSERT_NE(at, std::string::npos) << o.errText;
    size_t from = o.errText.rfind('\n', at);
    // Cuts out the part of the log line that stands before the message. When no newline comes
    // before it, the message is on the first line and the cut starts at 0.
    std::string head = o.errText.substr(from == std::string::npos ? 0 : from + 1,
                                        at - (from == std::string::npos ? 0 : from + 1));
    std::vector<std::string> words;
    // Splits the head at blanks and skips the empty words that several blanks in a row would give.
    // After the last word p is beyond the end, which stops the loop.
    for (size_t p = 0; p < head.size();) {
        size_t e2 = head.find(' ', p);
        if (e2 == std::string::npos) e2 = head.size();
        if (e2 > p) words.push_back(head.substr(p, e2 - p));
        p = e2 + 1;
    }
    ASSERT_GE(words.size(), 2u) << head;
    // The version is the last word before the text and the level the one before it, so counting
    // from the end works however many words the time takes up.
    EXPECT_EQ(words[words.size() - 2], std::to_string(LOG_WARNING)) << head;
}

TEST(Xsend, AbortStopsTheSubmissionWithTheChildsError) {
    // The run before the submission exits with 97. The user-identity child reports this as error
    // 120, and the parent must return that error without having contacted the master for the job.
    XsendEnv e("97");
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, 120) << tvq_errno2str(o.err);
    EXPECT_EQ(e.hub.count(1), 0);
    /* The job never reached the request: no post-submission run. */
    EXPECT_EQ(readFile(e.log), "pre uid=" + std::to_string(getuid()) + "\n");
}

TEST(Xsend, PostRunHearsOfFailuresAndOfJobIdZero) {
    XsendEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // The handler reads this variable at each request, so changing it to 0 later turns the refusal
    // into an acceptance that carries job ID 0.
    int16_t code = 17;
    e.hub.on(
        1, [&](HubContext &ctx, const HubRequest &) { ctx.reply(code, encodeSubmitHubReply(0, "normal")); });
    Job a;
    EXPECT_EQ(submitJob(a).id, -1);
    code = 0;
    Job b;
    EXPECT_EQ(submitJob(b).id, 0);
    std::string pre = "pre uid=" + std::to_string(getuid()) + "\n";
    // For the refused job the run afterwards sees -1 and an empty queue although the daemon's
    // reply named one; for job ID 0 it sees the queue as sent. Both submissions have their own run
    // before.
    EXPECT_EQ(readFile(e.log), pre + "post <-1> <>\n" + pre + "post <0> <normal>\n");
}

/* ---- interactive jobs: the JOBID_FD hand-shake and iowell ---- */

/* Runs an interactive submission in a child process (it may become
 * iowell); the test side of JOBID_FD answers as told. */
struct Interactive {
    int status = -1;
    int64_t seenId = 0;
    // The submission happens in a forked child because success replaces that process with iowell.
    // The parent plays the other end of the job ID descriptor: it reads the 8-byte ID, then either
    // sends back a 4-byte zero or closes the socket unanswered. The exit status left in `status`
    // tells which way the child went.
    void run(SubmitEnv &e, bool answer) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must not keep a copy of the test's end. With one open, its own wait for
            // the answer would not end when the test closes the socket without replying.
            close(sv[0]);
            setenv("JOBID_FD", std::to_string(sv[1]).c_str(), 1);
            setenv("JSEND_QUIET", "1", 1);
            Job job;
            job.s.options |= SUB_INTERACTIVE;
            struct submitReply reply;
            memset(&reply, 0, sizeof reply);
            int64_t id = tvq_submit(&job.s, &reply);
            // Reached only if tvq_submit returned, that is, if the process did not become iowell;
            // 40 means it came back with job 1. _exit ends the child without running the
            // destructors of the test environment it shares with its parent.
            _exit(id == 1 ? 40 : 41); /* came back as a batch job */
        }
        close(sv[1]);
        // Waits until the daemon has accepted the job and the child has passed the ID on. If the
        // child dies first, the read returns 0 and no answer is written.
        ssize_t n = read(sv[0], &seenId, sizeof seenId);
        if (answer && n == (ssize_t)sizeof seenId) {
            int32_t ok = 0;
            EXPECT_EQ(write(sv[0], &ok, sizeof ok), (ssize_t)sizeof ok);
        }
        close(sv[0]);
        waitpid(pid, &status, 0);
        (void)e;
    }
};

TEST(Interactive, AcceptedJobHandsOverToIowell) {
    SubmitEnv e;
    std::string out = e.work.file("iowell.out");
    // The script records the job ID from its environment and its first and third arguments, and
    // exits with 7, a status the test child never uses itself, so seeing 7 proves that iowell took
    // over the process.
    e.conf.write("iowell", "#!/bin/sh\necho \"$TVQ_JOBID $1 $3\" > '" + out + "'\nexit 7\n", 0755);
    Interactive i;
    i.run(e, true);
    EXPECT_EQ(i.seenId, 1);
    ASSERT_TRUE(WIFEXITED(i.status));
    EXPECT_EQ(WEXITSTATUS(i.status), 7) << "the process became iowell";
    EXPECT_EQ(readFile(out), "1 -N 0\n");
}

TEST(Interactive, FailedHandShakeEndsLikeABatchJob) {
    SubmitEnv e;
    std::string out = e.work.file("iowell.out");
    e.conf.write("iowell", "#!/bin/sh\necho ran > '" + out + "'\n", 0755);
    Interactive i;
    i.run(e, false);
    EXPECT_EQ(i.seenId, 1);
    ASSERT_TRUE(WIFEXITED(i.status));
    EXPECT_EQ(WEXITSTATUS(i.status), 40);
    // The script would have written "ran" here; an empty result means that iowell was never
    // started after the failed hand-shake.
    EXPECT_EQ(readFile(out), "");
}

/* ---- the master-name cache file ---- */

std::string cacheRecord(const std::string &confPath, const std::string &master, const std::string &cluster) {
    // A record is the modification time of tav.conf, the master and the cluster joined by colons,
    // for example "1700000300:hubhost:cluster1". It is filled with zero bytes to the fixed record
    // length, so it can be compared byte by byte with the file.
    struct stat st;
    stat(confPath.c_str(), &st);
    std::string rec = std::to_string((long)st.st_mtime) + ":" + master + ":" + cluster;
    rec.resize(TVQ_MCACHE_RECLEN, '\0');
    return rec;
}

std::string writeCache(const std::string &record) {
    // The file name is heap memory that has to be freed here. A null becomes an empty path, which
    // open refuses, so the check below reports it.
    char *p = getCacheFileName();
    std::string path = p ? p : "";
    free(p);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, record.data(), record.size()), (ssize_t)record.size());
    close(fd);
    return path;
}

TEST(MasterCache, MasterFoundAnewAfterAWrongMasterIsWrittenBack) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // The stale name resolves to the loopback, so the cached master does answer. The first reply
    // is then 34, which is what makes the library drop the name and look the master up.
    fakeResolverAdd("stalehost", {"stalehost", {"127.0.0.1"}});
    std::string path = writeCache(cacheRecord(e.conf.file("tav.conf"), "stalehost", "cluster1"));
    int calls = 0;
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &req) {
        if (++calls == 1)
            ctx.reply(34, encodeSubmitHubReply(0, ""));
        else
            hubSubmitHandler(ctx, req);
    });
    // The count is taken just before the submission, so look-ups made while the environment was
    // starting do not enter the difference.
    int lookups = e.client->masterLookups();
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, 1) << tvq_errno2str(o.err);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.client->masterLookups() - lookups, 1) << "looked up only after the cached master failed";
    EXPECT_EQ(readFile(path), cacheRecord(e.conf.file("tav.conf"), "hubhost", "cluster1"));
    // The flag that marks a submission as using the cache has to be back at 0 after the call, or
    // later master look-ups would still be treated as part of a submission.
    EXPECT_EQ(isUsedBySubmission, 0);
}

TEST(MasterCache, CachedNameIsNeitherUsedNorWrittenWhenCachingIsOff) {
    SubmitEnv e("TAV_CACHE_MASTER_NAME=n\n");
    e.setEnv("JSEND_QUIET", "1");
    /* A cached master that cannot be reached: using it would fail. */
    std::string path = writeCache(cacheRecord(e.conf.file("tav.conf"), "nowhere", "cluster1"));
    int lookups = e.client->masterLookups();
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, 1) << tvq_errno2str(o.err);
    EXPECT_EQ(e.client->masterLookups() - lookups, 1);
    /* The file stays as it was: neither rewritten nor deleted. */
    EXPECT_EQ(readFile(path), cacheRecord(e.conf.file("tav.conf"), "nowhere", "cluster1"));
}

/* A submission switches master-name caching on for the process and leaves
 * it on: the look-ups after it ask once and keep the name.  With caching
 * off each asks. */
struct CachingAfterSubmission : testing::TestWithParam<bool> {};

TEST_P(CachingAfterSubmission, StaysAsTheSubmissionLeftIt) {
    bool off = GetParam();
    SubmitEnv e(off ? "TAV_CACHE_MASTER_NAME=N\n" : "");
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    ASSERT_EQ(submitJob(job).id, 1);
    int lookups = e.client->masterLookups();
    EXPECT_STREQ(getMasterName(), "hubhost");
    EXPECT_STREQ(getMasterName(), "hubhost");
    // With caching on, the first of the two calls asks and the second is answered from the kept
    // name, which makes 1; with caching off both ask, which makes 2.
    EXPECT_EQ(e.client->masterLookups() - lookups, off ? 2 : 1);
}
INSTANTIATE_TEST_SUITE_P(MasterCache, CachingAfterSubmission, testing::Bool());

} // namespace

namespace {

/* ---- transport errors under TVQ_JSEND_ERR_RETRY ---- */

/* The daemon closes the first `drops` connections at their handshake,
 * before the job has gone out: the failures a retry is for.  The
 * submission asks for the handshake. */
struct DroppingEnv : SubmitEnv {
    // The policy holds blanks and brackets, so it is written to the configuration in quotes.
    DroppingEnv(const std::string &policy, int drops)
        : SubmitEnv("TVQ_JSEND_ERR_RETRY=\"" + policy + "\"\nTVQ_ENABLE_SUB_HANDSHAKE=y\n") {
        // With one try per master call, a repeated handshake can come only from the retry policy
        // under test and not from the general number of tries.
        setEnv("TVQ_NTRIES", "1");
        setEnv("JSEND_QUIET", "1");
        sleeps.clear();
        hub.dropHandshakes(drops);
    }
    long pauses() const { return std::count(sleeps.begin(), sleeps.end(), (unsigned)TVQ_RETRY_PAUSE); }
};

TEST(TransportRetry, RetriedErrorsSubmitAgainThreeSecondsApart) {
    // Two dropped handshakes and two allowed retries just meet: the third handshake succeeds and
    // the job itself is sent once.
    DroppingEnv e("RETRY_CNT[2] ERR_TYPE[ALL]", 2);
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, 1) << tvq_errno2str(o.err) << " tq " << tqerrno;
    EXPECT_EQ(e.hub.handshakes(), 3);
    EXPECT_EQ(e.hub.count(1), 1);
    EXPECT_EQ(e.pauses(), 2);
}

TEST(TransportRetry, RetriesStopAtTheCount) {
    // The daemon would drop five handshakes, but the policy ends after the first try and two
    // retries. The pauses stay at 2 because nothing is waited for after the last failure.
    DroppingEnv e("RETRY_CNT[2] ERR_TYPE[ALL]", 5);
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(e.hub.handshakes(), 3);
    EXPECT_EQ(e.hub.count(1), 0);
    EXPECT_EQ(e.pauses(), 2);
}

TEST(TransportRetry, OtherErrorTypesAreNotRetried) {
    DroppingEnv e("RETRY_CNT[4] ERR_TYPE[INTERNAL]", 1);
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    // INTERNAL stands for error 83, and a dropped handshake gives another number, so the policy
    // does not apply and the four retries it allows are not used.
    EXPECT_NE(tqerrno, 83);
    EXPECT_EQ(e.hub.handshakes(), 1);
    EXPECT_EQ(e.pauses(), 0);
}

/* Once the daemon has read the whole job, no policy sends it again: the
 * reply that did not come (or could not be read) leaves the job possibly
 * submitted, and the caller is told so. */
TEST(TransportRetry, AJobTheDaemonReadIsNeverSentAgain) {
    // The first two cases lose the reply in transport, either whole or after 7 bytes of a 16-byte
    // header. In the third the reply arrives with code 0, but its body cannot be decoded, so the
    // job ID is unknown.
    struct {
        const char *what;
        std::function<void(HubContext &)> lose;
    } replies[] = {
        {"closed before the reply", [](HubContext &ctx) { ctx.closeAfter = true; }},
        {"half a header",
         [](HubContext &ctx) {
             ctx.sendRaw(std::string(7, '\0'));
             ctx.closeAfter = true;
         }},
        {"an acceptance that does not decode", [](HubContext &ctx) { ctx.reply(0, std::string(8, '\xff')); }},
    };
    const char *policies[] = {"RETRY_CNT[3] ERR_TYPE[ALL]", "RETRY_CNT[3] ERR_TYPE[MSG_SYS BAD_XDR]"};
    SubmitEnv e;
    // The other two retry settings are raised as well, so the single sending below is owed to the
    // lost-reply rule and not to retries being switched off elsewhere.
    e.setEnv("TVQ_NTRIES", "4");
    e.setEnv("TVQ_JSEND_XDR_RETRY", "3");
    e.setEnv("JSEND_QUIET", "1");
    const std::function<void(HubContext &)> *lose = nullptr;
    e.hub.on(1, [&](HubContext &ctx, const HubRequest &) { (*lose)(ctx); });
    int sent = 0;
    for (const auto &lost : replies)
        for (const char *policy : policies) {
            SCOPED_TRACE(std::string(lost.what) + ", " + policy);
            // The policy is changed inside the running library, so the same daemon serves all six
            // combinations and its count runs on from 1 to 6.
            setParam(TVQP_TVQ_JSEND_ERR_RETRY, policy);
            lose = &lost.lose;
            sleeps.clear();
            Job job;
            Outcome o = submitJob(job);
            EXPECT_EQ(o.id, -1);
            EXPECT_EQ(tvqReplyLost_, 1);
            EXPECT_EQ(e.hub.count(1), ++sent) << "the job went once";
            EXPECT_TRUE(sleeps.empty());
            EXPECT_EQ(o.errText, "") << "no waiting message";
        }
}

/* A refusal is a reply: it says the job is not there. */
TEST(TransportRetry, ARefusalIsNoLostReply) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // The body is the same undecodable one as in the lost acceptance above, but here the code is a
    // refusal. The code alone settles that no job was stored, so the reply does not count as lost.
    e.hub.on(1, [](HubContext &ctx, const HubRequest &) { ctx.reply(17, std::string(8, '\xff')); });
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(tvqReplyLost_, 0);
}

} // namespace

namespace {

/* ---- what the parent takes from the user-identity child ---- */

std::string i32(int32_t v) {
    // The integers travel in the machine's own byte order, which is enough because both ends of
    // the stream run on the same host.
    return std::string(reinterpret_cast<const char *>(&v), sizeof v);
}
// Four integers stand before each result of the child: a failure mark, errno, tqerrno and
// tvqerrno. All zero means that the result follows; the last case below shows a block with a
// failure in it.
std::string okBlock() {
    return i32(0) + i32(0) + i32(0) + i32(0);
}
std::string counted(const std::string &bytes) {
    return i32((int32_t)bytes.size()) + bytes;
}

struct ChildCase {
    const char *what;
    std::string stream;
    // Says whether the reader should expect an xsend output. With 1 the stream holds directory,
    // output and account map, each behind its own block; with 0 the output and its block are left
    // out.
    int xsend;
    int rc;
    int tvqErr;
    const char *cwd;     /* what req.cwd holds afterwards */
    const char *acctmap; /* useracctmap afterwards */
};

TEST(UserIdentityChild, ParentTakesOnlyWhatFitsItsBuffers) {
    // The zero byte that ends the text is part of what is sent, so the announced length is one
    // more than the number of visible characters.
    const std::string dir = std::string("/work/dir") + '\0';
    // The refused lengths are one beyond the directory buffer, a negative one, and two close to
    // the 32-bit maximum that must be turned down before memory is set aside. Where a later item
    // fails, the directory already read stays in the buffer, but the account map keeps its old
    // value.
    const ChildCase cases[] = {
        {"all three results",
         okBlock() + counted(dir) + okBlock() + counted("xsend out") + okBlock() +
             counted(std::string("map") + '\0'),
         1, 0, 0, "/work/dir", "map"},
        {"no account map keeps the one in place", okBlock() + counted(dir) + okBlock() + i32(0), 0, 0, 0,
         "/work/dir", "old"},
        {"a directory longer than the buffer", okBlock() + i32(TVQ_SUB_CWD_LEN + 1) + std::string(5000, 'd'),
         0, -1, TVQE_SYS_CALL, "", "old"},
        {"a negative directory length", okBlock() + i32(-8), 0, -1, TVQE_SYS_CALL, "", "old"},
        {"an xsend output beyond the cap", okBlock() + counted(dir) + okBlock() + i32(0x7fffffff), 1, -1,
         TVQE_SYS_CALL, "/work/dir", "old"},
        {"an account map beyond the cap", okBlock() + counted(dir) + okBlock() + i32(0x7ffffff0), 0, -1,
         TVQE_SYS_CALL, "/work/dir", "old"},
        {"the stream ends early", okBlock() + counted(dir) + okBlock() + i32(10) + "abc", 0, -1,
         TVQE_SYS_CALL, "/work/dir", "old"},
        {"the child reports its error", i32(1) + i32(EACCES) + i32(7) + i32(120), 0, -1, 120, "", "old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        free(useracctmap);
        // The account map is a global heap string that the reader may free and replace, so it must
        // be put back to an allocated "old" before each case.
        useracctmap = strdup("old");
        char cwd[TVQ_SUB_CWD_LEN] = "";
        struct submitReq req;
        memset(&req, 0, sizeof req);
        req.cwd = cwd;
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        // The writer has its own thread so that a stream longer than the socket's buffer cannot
        // block the test before the reader has started. Closing its end lets the reader see where
        // the stream stops.
        std::thread writer([&] {
            size_t done = 0;
            while (done < c.stream.size()) {
                ssize_t k = write(sv[1], c.stream.data() + done, c.stream.size() - done);
                if (k <= 0) break;
                done += (size_t)k;
            }
            close(sv[1]);
        });
        tvqerrno = 0;
        int rc = readUserInfoReply(sv[0], &req, c.xsend);
        // Both error numbers are saved first, since joining the thread and closing the socket
        // could change errno.
        int err = tvqerrno, sysErr = errno;
        writer.join();
        close(sv[0]);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(err, c.tvqErr);
        EXPECT_STREQ(cwd, c.cwd);
        EXPECT_STREQ(useracctmap, c.acctmap);
        // On success the directory is delivered in three places: the caller's buffer, a copy in
        // the request that has to be freed, and the saved directory of the process.
        if (c.rc == 0) {
            EXPECT_STREQ(req.subcwd, c.cwd);
            EXPECT_STREQ(subSavedCwd, c.cwd);
        }
        if (c.tvqErr == 120) {
            EXPECT_EQ(tqerrno, 7);
            EXPECT_EQ(sysErr, EACCES);
        }
        if (c.xsend && c.rc == 0) {
            EXPECT_EQ(std::string(ed.data, (size_t)ed.len), "xsend out");
        }
        // After a failure the pointer may still be the null set by memset, which free accepts.
        free(req.subcwd);
    }
}

/* ---- the process state around the call ---- */

TEST(Submit, IgnoredChildSignalIsDefaultDuringTheCallAndIgnoredAfter) {
    XsendEnv e;
    e.setEnv("JSEND_QUIET", "1");
    struct sigaction ign, old;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    // While SIGCHLD is ignored, the system discards finished children, and a wait for them fails.
    // The call therefore has to switch to the default for its own children; XsendEnv makes sure
    // that there are some.
    sigaction(SIGCHLD, &ign, &old);
    Job job;
    Outcome o = submitJob(job);
    struct sigaction now;
    sigaction(SIGCHLD, nullptr, &now);
    // The first disposition is put back before any check is made, so the ignored signal does not
    // leak into later tests.
    sigaction(SIGCHLD, &old, nullptr);
    /* With SIGCHLD ignored the children could not be waited for. */
    EXPECT_EQ(o.id, 1) << tvq_errno2str(o.err) << o.errText;
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(Submit, CommaInTheSelectSectionIsRefusedWhenAsked) {
    SubmitEnv e("TVQ_JSEND_REJECT_COMMA=Y\n");
    e.setEnv("JSEND_QUIET", "1");
    // Only a comma inside select[...] counts: the one in rusage passes. "select[a,b" shows that a
    // section without its closing bracket is searched as well.
    struct {
        const char *resReq;
        int64_t id;
    } cases[] = {{"select[mem>1,swp>2]", -1}, {"mem>1 rusage[mem=1,swp=2]", 1}, {"select[a,b", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resReq);
        Job job;
        std::string r = c.resReq;
        job.s.resReq = r.data();
        job.s.options |= SUB_RES_REQ;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.id, c.id);
        if (c.id < 0) {
            EXPECT_EQ(o.err, 95);
        }
    }
    // Of the three requests just the accepted one was sent; the other two were refused before the
    // daemon was contacted.
    EXPECT_EQ(e.hub.count(1), 1);
}

TEST(Submit, GroupTransferMarksTheRequestAndNotTheCallersRecord) {
    SubmitEnv e("TAV_UGROUP_TRANSFER=y\n");
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    ASSERT_EQ(submitJob(job).id, 1);
    const submitReq &r = e.hub.jobs()[0].sub->req;
    EXPECT_TRUE(r.options4 & SUB4_UGROUP_TRANSFER);
    // With a size of 0, getgroups only returns the number of supplementary groups. A user without
    // any gets no group list in the request, so the key is expected only when there is at least
    // one.
    int n = getgroups(0, nullptr);
    char *groups = get_pairFromSubmit_ext(r.submitExt, SUBEXT_UGROUPS);
    EXPECT_EQ(groups != nullptr, n > 0);
    EXPECT_FALSE(job.s.options4 & SUB4_UGROUP_TRANSFER);
    EXPECT_EQ(job.s.submitExt, nullptr);
}

} // namespace

namespace {

/* ---- the stand-in daemon's dispatch table ---- */

/* One request on a fresh connection; the reply's code and body. */
std::pair<int, std::string> ask(const StandinJhubd &hub, int16_t op, const std::string &body) {
    // Speaks to the daemon without the client library. A failed connection or an incomplete header
    // gives code -1 and an empty body.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = hub.portNet();
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (struct sockaddr *)&a, sizeof a) != 0) {
        close(fd);
        return {-1, ""};
    }
    std::string req = encodeHubRequest(op, nullptr, body);
    EXPECT_EQ(write(fd, req.data(), req.size()), (ssize_t)req.size());
    char head[16];
    std::pair<int, std::string> out{-1, ""};
    if (read(fd, head, sizeof head) == (ssize_t)sizeof head) {
        uint32_t w0, len;
        memcpy(&w0, head, 4);
        memcpy(&len, head + 8, 4);
        // The code is the upper half of the first header word, taken as a signed 16-bit number: a
        // word of 0x00110000 gives 17. The body length is the third word, at offset 8.
        out.first = (int16_t)(ntohl(w0) >> 16);
        out.second.resize(ntohl(len));
        size_t got = 0;
        // TCP may deliver the body in pieces, so reading goes on until the announced length has
        // arrived or the daemon has closed the connection.
        while (got < out.second.size()) {
            ssize_t k = read(fd, out.second.data() + got, out.second.size() - got);
            if (k <= 0) break;
            got += (size_t)k;
        }
    }
    close(fd);
    return out;
}

TEST(StandinDaemon, DispatchesByRequestCodeThroughBothTables) {
    StandinJhubd hub;
    hub.preload(2, "alice");
    // This handler is registered without naming a daemon, while the one for code 91 below belongs
    // to this hub object; the test sends a request through each way.
    registerHubHandler(2, [](HubContext &ctx, const HubRequest &) {
        size_t n = 0;
        ctx.hub.withJobs([&](std::vector<HubJob> &jobs) { n = jobs.size(); });
        ctx.reply(0, be32((uint32_t)n));
    });
    hub.on(91, [](HubContext &ctx, const HubRequest &req) { ctx.reply(0, req.body); });
    hub.start();
    EXPECT_EQ(ask(hub, 2, ""), std::make_pair(0, be32(2)));
    EXPECT_EQ(ask(hub, 91, "abcd"), std::make_pair(0, std::string("abcd")));
    // No handler exists for 77, so the daemon answers with a protocol error itself. The request is
    // still counted, and it is one of the two entries expected in the error list; the undecodable
    // submission is the other.
    EXPECT_EQ(ask(hub, 77, "").first, TVQE_PROTOCOL);
    /* A submission that does not decode is refused and recorded. */
    EXPECT_EQ(ask(hub, 1, "junk").first, TVQE_XDR);
    hub.stop();
    EXPECT_EQ(hub.count(2), 1);
    EXPECT_EQ(hub.count(77), 1);
    EXPECT_EQ(hub.errors().size(), 2u);
    auto jobs = hub.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].jobId, 2);
    EXPECT_EQ(jobs[1].user, "alice");
}

} // namespace

namespace {

TEST(TransportRetry, XdrRetryVariableLeavesOtherTransportErrorsAlone) {
    SubmitEnv e;
    e.setEnv("TVQ_NTRIES", "1");
    e.setEnv("JSEND_QUIET", "1");
    // The retry setting for XDR errors is present, but the reply fails at its header, before any
    // XDR decoding of the body. The job must therefore go out once, and no retry pause may be
    // recorded.
    e.setEnv("TVQ_JSEND_XDR_RETRY", "0");
    sleeps.clear();
    e.hub.on(1, [](HubContext &ctx, const HubRequest &) {
        /* A reply header no reader accepts: a message error, not XDR. */
        ctx.sendRaw(std::string(16, '\xff'));
        ctx.closeAfter = true;
    });
    Job job;
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_NE(tqerrno, TQE_BAD_XDR);
    EXPECT_EQ(e.hub.count(1), 1);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), (unsigned)TVQ_RETRY_PAUSE), 0);
}

} // namespace

namespace {

TEST(Submit, SecondServerDirectoryIsMarkedOnTheCallersOwnList) {
    // The directory is made first because its path goes into the configuration the environment is
    // started with.
    TempDir ext;
    SubmitEnv e("TAV_EXT_SERVERDIR=" + ext.path + "\n", true);
    e.setEnv("JSEND_QUIET", "1");
    Job job;
    ASSERT_EQ(submitJob(job).id, 1);
    ASSERT_NE(job.s.submitExt, nullptr) << "the key stays on the caller's record";
    EXPECT_STREQ(get_pairFromSubmit_ext(job.s.submitExt, SUBEXT_EXT_SERVERDIR), "Y");
    EXPECT_STREQ(get_pairFromSubmit_ext(e.hub.jobs()[0].sub->req.submitExt, SUBEXT_EXT_SERVERDIR), "Y");
    // Since the key was added to the caller's own list, the list now belongs to the test, which
    // has to free it.
    freeSubmitExt(&job.s.submitExt);
}

} // namespace

/* ---- restart of a checkpointed job ---- */

namespace {

/* A checkpoint log: each line of `lines` names the record written for it
 * (NEW, START, EXT, or anything else for a record of another kind); the
 * records themselves are set up by the test and written as record lines
 * when the restart is built (Checkpoint::writeLog). */
struct logRec logNew, logStart, logExt, logOther;

/* A job as first submitted and started, and its checkpoint directory
 * (dir/<job ID>/chklog). */
struct Checkpoint {
    TempDir dir;
    std::string jobDir;
    // The log records hold raw pointers, so the texts live here as members. The shared `empty`
    // text fills the record fields a test does not use, so that none of them is null.
    std::string queue = "night", resReq = "mem>10", cwd, jobName = "orig", command = "./crunch",
                subHomeDir = "/home/u", empty = "", project = "proj9", post = "post.sh", notify = "notify.sh",
                ext = "ext_opt", host = "exec1";
    char *hosts[1];

    std::string lines;

    explicit Checkpoint(const std::string &jobIdText = "1234", const std::string &kinds = "NEW\nSTART\n")
        : lines(kinds) {
        cwd = dir.path;
        jobDir = dir.path + "/" + jobIdText;
        EXPECT_EQ(mkdir(jobDir.c_str(), 0700), 0);
        writeFile(jobDir + "/chklog", "");
        // The four records are shared by the whole file and wiped here, so a test can use only one
        // Checkpoint at a time: a second one would overwrite the records of the first.
        memset(&logNew, 0, sizeof logNew);
        memset(&logStart, 0, sizeof logStart);
        memset(&logExt, 0, sizeof logExt);
        memset(&logOther, 0, sizeof logOther);
        logNew.type = EVENT_JOB_NEW;
        logStart.type = EVENT_JOB_START;
        logExt.type = EVENT_JOB_EXT_MSG;
        logOther.type = 3;
        jobNewLog &n = logNew.eventLog.jobNewLog;
        snprintf(n.queue, sizeof n.queue, "%s", queue.c_str());
        snprintf(n.userName, sizeof n.userName, "alice");
        snprintf(n.fromHost, sizeof n.fromHost, "hostA");
        n.options = SUB_JOB_NAME | SUB_RES_REQ | SUB_PROJECT_NAME;
        for (int &l : n.rLimits)
            l = -1;
        for (int64_t &l : n.rLimits64)
            l = -1;
        n.userPriority = n.SLArunLimit = n.runtimeEstimation = n.migThreshold = -1;
        n.numProcessors = 4;
        n.maxNumProcessors = 8;
        n.chkpntPeriod = 600;
        n.resReq = resReq.data();
        n.cwd = n.subcwd = cwd.data();
        n.jobName = jobName.data();
        n.command = command.data();
        n.subHomeDir = subHomeDir.data();
        n.projectName = project.data();
        n.inFile = n.outFile = n.errFile = n.chkpntDir = n.inFileSpool = n.commandSpool = n.jobSpoolDir =
            n.jobFile = n.schedHostType = n.outdir = empty.data();
        // The host list is a member because the start record keeps only a pointer to it, which
        // must still be valid when the log is written.
        hosts[0] = host.data();
        logStart.eventLog.jobStartLog.jobPGid = 4321;
        logStart.eventLog.jobStartLog.numExHosts = 1;
        logStart.eventLog.jobStartLog.execHosts = hosts;
        logExt.eventLog.jobExternalMsgLog.desc = ext.data();
    }
    // Gives a test access to the submission record. Changes must be made before the RestartJob is
    // built, because its constructor writes the log from the record as it then stands.
    jobNewLog &rec() { return logNew.eventLog.jobNewLog; }
    /* The records as lines, into a log that is still there and writable
     * (a test may have removed it or taken its permissions away). */
    void writeLog() const {
        std::string path = jobDir + "/chklog";
        // Opened without O_CREAT on purpose: a log that the test has removed stays missing, and
        // one without permissions stays as it is. In both cases the function returns without
        // writing.
        int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) return;
        std::string text;
        size_t at = 0;
        while (at < lines.size()) {
            size_t nl = lines.find('\n', at);
            // Cuts the next kind out of the list. A last line without a newline is accepted, and
            // an empty list writes nothing, which gives the empty log one of the failure cases
            // needs.
            std::string kind = lines.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? lines.size() : nl + 1;
            if (kind == "NEW")
                text += jobNewLine(logNew.eventLog.jobNewLog);
            else if (kind == "START")
                text += jobStartLine(logStart.eventLog.jobStartLog);
            else if (kind == "EXT")
                text += jobExtMsgLine(logExt.eventLog.jobExternalMsgLog);
            else
                text += "\"JOB_STATUS\" \"10.108\" 1700000300 1234 64 0 0\n";
        }
        EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
        close(fd);
    }
    static void writeFile(const std::string &path, const std::string &text) {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
};

/* What the parent takes from the restart child, which runs as the user
 * and so may send anything: a transfer built here item by item, with one
 * item replaced per case. */
std::string text0(const std::string &t) {
    // The announced length includes the zero byte, so "night" is sent with the length 6.
    return counted(t + '\0');
}

// Each member is one item of the stream in its encoded form. A case replaces a single member and
// leaves the rest whole, so a failure can be traced to that item.
struct Transfer {
    std::string ed = counted("xsend out");
    std::string ints = i32(SUB_OTHER_FILES) + std::string(13 * 4, '\0');
    std::string queue = text0("night");
    // One file to transfer: the count 1, its options 3, then the name on the submission side and
    // the name on the execution side.
    std::string files = i32(1) + i32(3) + text0("in.dat") + text0("/tmp/in.dat");
    std::string hosts = i32(0);
    std::string start = i32(77) + text0("exec1");
    // The items must stand in exactly the order the reader takes them. Nothing in the stream names
    // an item, so one missing or misplaced would make the reader take later bytes for lengths.
    std::string build() const {
        std::string paths;
        for (int i = 0; i < 8; i++)
            paths += text0(i == 0 ? "/work" : "");
        return std::string(TVQ_CHKDIR_LEN, '\0') + okBlock() + ed + ints + queue + text0("mem>1") + paths +
               text0("/home/u") + text0("") + text0("a\0hidden") + text0("./run") + files +
               text0("type1") /* schedHostType */ + text0("") + text0("") /* subcwd, outdir */ + i32(1) +
               i32(1001) + counted("x") /* one extension pair */ + text0("") + hosts + start;
    }
};

struct TransferCase {
    const char *what;
    // A plain function pointer, so the change must be a lambda without captures; null leaves the
    // transfer whole.
    void (*change)(Transfer &);
    int rc;
};

TEST(RestartChild, ParentTakesOnlyWhatFitsItsLimits) {
    const TransferCase cases[] = {
        {"a whole transfer", nullptr, 0},
        {"an xsend output beyond the cap", [](Transfer &t) { t.ed = i32(0x7fffffff); }, -1},
        {"a queue longer than a queue name", [](Transfer &t) { t.queue = text0(std::string(60, 'q')); }, -1},
        {"a negative text length", [](Transfer &t) { t.queue = i32(-4); }, -1},
        {"a transfer-file count beyond the cap", [](Transfer &t) { t.files = i32(0x7ffffff0); }, -1},
        {"a negative transfer-file count", [](Transfer &t) { t.files = i32(-1); }, -1},
        {"a host count beyond the cap", [](Transfer &t) { t.hosts = text0("hf") + i32(0x7ffffff0); }, -1},
        {"an execution host longer than a host name",
         [](Transfer &t) { t.start = i32(1) + text0(std::string(64, 'h')); }, -1},
        /* the limits count the zero byte: 63 bytes hold a name of 62 */
        {"an execution host of 63 characters",
         [](Transfer &t) { t.start = i32(1) + text0(std::string(63, 'h')); }, -1},

        {"the stream ends early", [](Transfer &t) { t.start = i32(77) + i32(20) + "exe"; }, -1},
    };
    for (const TransferCase &c : cases) {
        SCOPED_TRACE(c.what);
        Transfer t;
        if (c.change) c.change(t);
        std::string stream = t.build();
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        std::thread writer([&] {
            size_t done = 0;
            while (done < stream.size()) {
                ssize_t k = write(sv[1], stream.data() + done, stream.size() - done);
                if (k <= 0) break;
                done += (size_t)k;
            }
            close(sv[1]);
        });
        restartRecord r;
        tvqerrno = 0;
        int rc = readRestartReply(sv[0], &r, 0);
        int err = tvqerrno;
        close(sv[0]);
        writer.join();
        EXPECT_EQ(rc, c.rc);
        if (rc < 0) {
            EXPECT_EQ(err, TVQE_SYS_CALL);
            // Unlike the failure the child itself reports in the next test, a malformed stream is
            // the parent's own finding: the error is a system call error and childFailed stays
            // false.
            EXPECT_FALSE(r.childFailed);
            continue;
        }
        EXPECT_EQ(r.queue, "night");
        EXPECT_EQ(r.cwd, "/work");
        EXPECT_EQ(r.jobName, "a") << "a text ends at its first zero byte";
        ASSERT_EQ(r.xfOptions.size(), 1u);
        // The names of a file are stored one after the other, so index 1 is the second name of the
        // first pair.
        EXPECT_EQ(r.xfNames[1], "/tmp/in.dat");
        EXPECT_EQ(r.schedHostType, "type1");
        EXPECT_EQ(r.jobPGid, 77);
        EXPECT_EQ(r.execHost, "exec1");
        EXPECT_EQ(std::string(ed.data, (size_t)ed.len), "xsend out");
    }
}

TEST(RestartChild, ChildsOwnFailureComesBackWithItsNumbers) {
    // After the fixed-length directory field comes a failure block: the mark 1, EACCES as errno, 0
    // as tqerrno and 17 as tvqerrno. Nothing follows it, so the reader must stop there and set
    // these numbers in the parent.
    std::string stream = std::string(TVQ_CHKDIR_LEN, '\0') + i32(1) + i32(EACCES) + i32(0) + i32(17);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(write(sv[1], stream.data(), stream.size()), (ssize_t)stream.size());
    close(sv[1]);
    restartRecord r;
    EXPECT_EQ(readRestartReply(sv[0], &r, 0), -1);
    close(sv[0]);
    EXPECT_TRUE(r.childFailed);
    EXPECT_EQ(tvqerrno, 17);
    EXPECT_EQ(errno, EACCES);
}

/* A restart record: the checkpoint path travels in the command field. */
struct RestartJob : Job {
    RestartJob(const Checkpoint &ck, const std::string &path) : Job(path.c_str()) {
        s.options |= SUB_RESTART;
        // The log is written at this point, so whatever the test did to the records or to the file
        // before building the job takes effect.
        ck.writeLog();
    }
};

TEST(Restart, JobIsSubmittedAgainAsItsLogRecordsIt) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    Checkpoint ck;
    ck.rec().options2 |= SUB2_JOB_GROUP;
    std::string group = "/grp";
    ck.rec().jobGroup = group.data();
    ck.rec().options3 |= SUB3_POST_EXEC | SUB3_NOTIFY_CMD;
    ck.rec().postExecCmd = ck.post.data();
    ck.rec().notifyCmd = ck.notify.data();
    RestartJob job(ck, ck.jobDir);
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << " " << o.errText;
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const submitReq &r = jobs[0].sub->req;
    EXPECT_EQ(jobs[0].queue, "night") << "no queue given: the recorded one";
    EXPECT_STREQ(r.jobName, "orig");
    EXPECT_STREQ(r.command, "./crunch");
    EXPECT_STREQ(r.resReq, "mem>10");
    EXPECT_STREQ(r.chkpntDir, ck.jobDir.c_str());
    // The record names hostA as the submission host, but a restart sends the host the job last ran
    // on, from the start record; the process group of that run becomes restartPid.
    EXPECT_STREQ(r.fromHost, "exec1");
    EXPECT_EQ(r.restartPid, 4321);
    EXPECT_EQ(r.numProcessors, 4);
    EXPECT_EQ(r.maxNumProcessors, 8);
    EXPECT_EQ(r.chkpntPeriod, 600);
    EXPECT_STREQ(r.projectName, "proj9");
    EXPECT_STREQ(r.jobGroup, "/grp");
    EXPECT_STREQ(r.postExecCmd, "post.sh");
    EXPECT_STREQ(r.notifyCmd, "notify.sh");
    EXPECT_TRUE(r.options & SUB_RESTART);
    EXPECT_TRUE(r.options & SUB_CHKPNT_DIR);
    /* The caller's record is given back as it was. */
    EXPECT_EQ(job.s.jobName, nullptr);
    // The values from the log were needed only for the request. The record must come back with the
    // one option it had, or submitting it again would carry old values along.
    EXPECT_EQ(job.s.options, SUB_RESTART);
}

TEST(Restart, QueueGivenWithTheRestartIsKeptAndTheParentDirectoryIsSearched) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    Checkpoint ck;
    // Only the directory above the job's own is given here. The request must still name the job
    // directory that was found below it.
    RestartJob job(ck, ck.dir.path);
    job.setQueue("short");
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << " " << o.errText;
    auto jobs = e.hub.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].queue, "short");
    EXPECT_STREQ(jobs[0].sub->req.chkpntDir, ck.jobDir.c_str());
}

TEST(Restart, ArrayElementIsNamedByTheIndexOfItsJobId) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    // 4294967297 is 2^32 + 1, which is element 1 of array job 1. The recorded name "a[1-10]"
    // covers the whole array, so the restarted element is named "a[1]".
    Checkpoint ck("4294967297");
    ck.jobName = "a[1-10]";
    // The pointer is set again because giving the string a new value may have moved its buffer.
    ck.rec().jobName = ck.jobName.data();
    RestartJob job(ck, ck.jobDir);
    ASSERT_EQ(submitJob(job).id, 1);
    EXPECT_STREQ(e.hub.jobs()[0].sub->req.jobName, "a[1]");
}

/* The external message record is read only where the site enables
 * external scheduler options; the log holds one either way. */
struct RestartExtMsg : testing::TestWithParam<bool> {};

TEST_P(RestartExtMsg, BecomesTheSchedulerTextOnlyWhenEnabled) {
    bool enabled = GetParam();
    SubmitEnv e(enabled ? "TAV_ENABLE_EXTSCHEDULER=y\n" : "");
    e.setEnv("JSEND_QUIET", "1");
    Checkpoint ck("1234", "NEW\nSTART\nEXT\n");
    RestartJob job(ck, ck.jobDir);
    Outcome o = submitJob(job);
    ASSERT_EQ(o.id, 1) << tvq_errno2str(o.err) << " " << o.errText;
    const submitReq &r = e.hub.jobs()[0].sub->req;
    EXPECT_STREQ(r.extsched ? r.extsched : "", enabled ? "ext_opt" : "");
    EXPECT_EQ((r.options2 & SUB2_EXTSCHED) != 0, enabled);
}
INSTANTIATE_TEST_SUITE_P(Restart, RestartExtMsg, testing::Bool());

TEST(Restart, PreparingPassOnlyCarriesNameProcessorsAndProjectIntoTheRecord) {
    SubmitEnv e;
    Checkpoint ck;
    RestartJob job(ck, ck.jobDir);
    struct submitReq req;
    memset(&req, 0, sizeof req);
    struct submitReply reply;
    memset(&reply, 0, sizeof reply);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    // With the last argument at 1 the function stops after it has read the log and filled the
    // record. It returns -1 even though that worked, so the test looks at the record and not at
    // the result.
    EXPECT_EQ(sudIvidadi(&job.s, &req, &reply, &auth, 0, 1), -1);
    EXPECT_STREQ(job.s.jobName, "orig");
    EXPECT_STREQ(job.s.projectName, "proj9");
    EXPECT_EQ(job.s.numProcessors, 4);
    EXPECT_EQ(job.s.maxNumProcessors, 8);
    EXPECT_EQ(job.s.options, SUB_RESTART | SUB_JOB_NAME | SUB_PROJECT_NAME);
    EXPECT_EQ(e.hub.count(1), 0);
    // The pass put allocated copies of the two names into the record, and here the test is their
    // owner.
    free(job.s.jobName);
    free(job.s.projectName);
}

/* A restart that the xsend programs ask for through the option modify
 * file takes the restart road: the job comes from its checkpoint log, and
 * without a log nothing goes out. */
TEST(Restart, AskedForByXsendTakesTheRestartRoad) {
    SubmitEnv e;
    e.setEnv("JSEND_QUIET", "1");
    e.conf.write("xsend", "", 0755);
    e.xsendall(
        "[ \"$TVQ_SUB_POST\" = Y ] && exit 0\necho TVQ_SUB_RESTART=Y > \"$TVQ_SUB_MODIFY_FILE\"\nexit 0\n");
    Checkpoint ck;
    // The jobs below are plain ones without the restart option, so nothing else writes the log for
    // them.
    ck.writeLog();
    // The first command is the checkpoint directory itself, which is where a restart takes its
    // path from. "sleep 1" is no such directory, so the restart finds no log and fails with 32.
    struct {
        std::string command;
        int64_t id;
        int err;
    } cases[] = {{ck.jobDir, 1, 0}, {"sleep 1", -1, 32}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        Job job(c.command.c_str());
        Outcome o = submitJob(job);
        EXPECT_EQ(o.id, c.id) << tvq_errno2str(o.err) << " " << o.errText;
        if (c.id < 0) {
            EXPECT_EQ(o.err, c.err) << tvq_errno2str(o.err);
            continue;
        }
        auto jobs = e.hub.jobs();
        ASSERT_EQ(jobs.size(), 1u);
        const submitReq &r = jobs[0].sub->req;
        EXPECT_TRUE(r.options & SUB_RESTART);
        EXPECT_STREQ(r.command, "./crunch");
        EXPECT_STREQ(r.chkpntDir, ck.jobDir.c_str());
        EXPECT_STREQ(r.fromHost, "exec1");
        EXPECT_EQ(r.restartPid, 4321);
    }
    EXPECT_EQ(e.hub.count(1), 1) << "the job without a checkpoint log is not sent";
}

struct RestartFailure {
    const char *what;
    std::string lines;            /* the chklog file; "-" for none */
    void (*change)(Checkpoint &); /* of the records, or null */
    int err;
};

// 32 covers a log that is missing, empty or does not begin with the submission record. 54 covers a
// log that begins properly but lacks a usable start record or holds a value out of its limits. 17
// is a log that exists but may not be read.
const RestartFailure kRestartFailures[] = {
    {"no checkpoint log", "-", nullptr, 32},
    {"first record is not a submission", "START\nNEW\n", nullptr, 32},
    {"empty log", "", nullptr, 32},
    {"no start record", "NEW\n", nullptr, 54},
    {"start record without hosts", "NEW\nSTART\n",
     [](Checkpoint &) { logStart.eventLog.jobStartLog.numExHosts = 0; }, 54},
    {"recorded text beyond its limit", "NEW\nSTART\n",
     [](Checkpoint &c) {
         // The text is static because the record keeps a pointer to it, and the log is written
         // only after this lambda has returned.
         static std::string longFile(300, 'f');
         c.rec().jobFile = longFile.data();
     },
     54},
    {"negative processor count", "NEW\nSTART\n", [](Checkpoint &c) { c.rec().numProcessors = -2; }, 54},
    {"log the user may not read", "NEW\nSTART\n", nullptr, 17},
};

struct RestartBroken : testing::TestWithParam<RestartFailure> {};

TEST_P(RestartBroken, FailsWithItsOwnErrorAndSendsNothing) {
    const RestartFailure &f = GetParam();
    SubmitEnv e;
    Checkpoint ck("1234", f.lines == "-" ? "" : f.lines);
    std::string log = ck.jobDir + "/chklog";
    // The constructor of Checkpoint always makes the file, so the case without a log removes it
    // again; writing the log later does not bring it back.
    if (f.lines == "-") unlink(log.c_str());
    if (f.err == 17) {
        // Permissions do not keep the superuser from reading the file, so the expected error could
        // not occur there.
        if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
        chmod(log.c_str(), 0);
    }
    // This has to come before the RestartJob, which writes the changed records into the log.
    if (f.change) f.change(ck);
    RestartJob job(ck, ck.jobDir);
    Outcome o = submitJob(job);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.err, f.err) << tvq_errno2str(o.err);
    EXPECT_EQ(e.hub.count(1), 0);
    if (f.err == 32) {
        EXPECT_STREQ(tvq_errno2str(o.err), "Checkpoint log is not found or is corrupted");
    }
}
INSTANTIATE_TEST_SUITE_P(Restart, RestartBroken, testing::ValuesIn(kRestartFailures),
                         [](const testing::TestParamInfo<RestartFailure> &i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "empty log" becomes "empty_log". The names must also
                             // differ from one another after the change.
                             std::string n = i.param.what;
                             for (char &c : n)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return n;
                         });

} // namespace
