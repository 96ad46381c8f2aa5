/* Pack submission against the stand-in master batch daemon on the
 * loopback: one request for many jobs, one result line (or collected
 * result) per job, lines the command refused kept in their place, jobs
 * that cannot be built, refusals of the whole pack and short answers; and
 * the names that open a job's error message. */
#include "batch/tvq.submit/tvq.subpack.h"

#include <stdlib.h>
#include <pwd.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/batch/tvq.submit/submitworld.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_pack.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"
#include "tests/batch/tvq.jsend/subrecord.h"

namespace {

using namespace tqtest;

struct PackEnv : SubmitWorld {
    explicit PackEnv(const std::string &extra = "") : SubmitWorld(extra) { registerPackSubmitHandlers(); }
};

/* A record with a command; the strings live here. */
struct Job {
    struct submit s;
    std::string command, queue;
    explicit Job(const std::string &cmd, const std::string &q = "") : command(cmd), queue(q) {
        s = blankSubmit();
        s.command = command.data();
        if (!queue.empty()) {
            s.queue = queue.data();
            s.options |= SUB_QUEUE;
        }
    }
};

/* The pack, the command's line table and what one call gave back. */
struct PackRun {
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<int> lines;
    std::vector<std::string> lineErrs; /* "" for a job line */
    std::vector<char *> errPtrs;
    int rc = 0, submitted = 0, failed = 0, err = 0;
    std::string out, errText;
    bool oneStream = false; /* stderr joins stdout in out, as with 2>&1 into a file */
    bool fed = false;       /* the records go through a feed, one at a time */
    /* What the feed saw: records asked for, the most handed out and not yet
     * back when the next was asked for, and records handed back twice, not
     * handed out, or never. */
    size_t handedOut = 0, mostOutstanding = 0, backTwice = 0, backUnknown = 0, stillOut = 0;

    struct Feeder {
        std::vector<struct submit *> &recs;
        size_t handedOut = 0, outstanding = 0, mostOutstanding = 0, backTwice = 0, backUnknown = 0;
        std::vector<bool> back = std::vector<bool>(recs.size(), false);
        static struct submit *next(void *arg) {
            auto *f = static_cast<Feeder *>(arg);
            f->mostOutstanding = std::max(f->mostOutstanding, f->outstanding);
            struct submit *r = f->recs[f->handedOut];
            if (r != nullptr) {
                f->handedOut++;
                f->outstanding++;
            }
            return r;
        }
        static void done(void *arg, struct submit *rec) {
            auto *f = static_cast<Feeder *>(arg);
            size_t i = 0;
            while (i < f->handedOut && f->recs[i] != rec)
                i++;
            if (i == f->handedOut) {
                f->backUnknown++;
            } else if (f->back[i]) {
                f->backTwice++;
            } else {
                f->back[i] = true;
                f->outstanding--;
            }
        }
    };

    /* A job line ("" queue: none asked). */
    Job &job(const std::string &cmd, const std::string &q = "") {
        jobs.push_back(std::make_unique<Job>(cmd, q));
        lines.push_back((int)lines.size() + 1);
        lineErrs.push_back("");
        return *jobs.back();
    }
    void refusedLine(const std::string &text) {
        lines.push_back((int)lines.size() + 1);
        lineErrs.push_back(text);
    }
    void submit(struct packSubmitReply *collector = nullptr) {
        std::vector<struct submit *> recs;
        for (auto &j : jobs)
            recs.push_back(&j->s);
        recs.push_back(nullptr);
        std::vector<int> l = lines;
        l.push_back(0);
        errPtrs.clear();
        for (auto &e : lineErrs)
            errPtrs.push_back(e.empty() ? nullptr : e.data());
        errPtrs.push_back(nullptr);
        req2line = l.data();
        err4Reqs = errPtrs.data();
        struct packSubmit pack = {(int)jobs.size(), recs.data()};
        Feeder feeder{recs};
        struct packFeed feed = {Feeder::next, Feeder::done, &feeder};
        FdCapture o(1), e(2);
        int keptErr = -1;
        if (oneStream) {
            keptErr = dup(2);
            dup2(1, 2);
        }
        if (fed)
            rc = tvq_submitPackFed(&feed, collector, &submitted, &failed);
        else
            rc = tvq_submitPack(&pack, collector, &submitted, &failed);
        handedOut = feeder.handedOut;
        mostOutstanding = feeder.mostOutstanding;
        backTwice = feeder.backTwice;
        backUnknown = feeder.backUnknown;
        stillOut = feeder.outstanding;
        err = tvqerrno;
        if (oneStream) {
            fflush(nullptr);
            dup2(keptErr, 2);
            close(keptErr);
        }
        errText = e.stop();
        out = o.stop();
        req2line = nullptr;
        err4Reqs = nullptr;
    }
};

std::string errText(int n) {
    int kept = tvqerrno;
    tvqerrno = n;
    std::string t = tvq_sysmsg();
    tvqerrno = kept;
    return t;
}

std::vector<std::string> commands(const StandinJhubd &hub) {
    std::vector<std::string> c;
    for (auto &j : hub.jobs())
        c.push_back(j.command);
    return c;
}

TEST(PackSubmit, JobsGoInOneRequestAndARefusedQueueFailsOnlyItsLine) {
    PackEnv env;
    PackRun run;
    run.job("echo one");
    run.job("echo two", "short");
    run.job("echo three", "nosuch");
    run.job("echo four");
    run.submit();
    EXPECT_EQ(env.hub.count(134), 1);
    EXPECT_EQ(env.hub.count(1), 0);
    EXPECT_TRUE(env.hub.errors().empty());
    EXPECT_EQ(commands(env.hub), (std::vector<std::string>{"echo one", "echo two", "echo four"}));
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.submitted, 3);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.out, "Line#1 Job <1> is submitted to default queue <normal>.\n"
                       "Line#2 Job <2> is submitted to queue <short>.\n"
                       "Line#4 Job <3> is submitted to default queue <normal>.\n");
    EXPECT_EQ(run.errText, "Line#3 nosuch: " + errText(18) + ". Job not submitted.\n");
}

/* The xsend programs change every pack job through the option modify
 * file.  The jobs go out changed, and each record comes back holding the
 * caller's own texts and host list, which the caller frees as it would
 * have (a copy left in the record would leak, library storage left there
 * would be freed by the caller). */
TEST(PackSubmit, ModifiedJobsGoOutChangedAndRecordsComeBackAsTheyCame) {
    PackEnv env;
    env.conf.write("xsend", "", 0755);
    env.conf.write("xsendall",
                   "#!/bin/sh\n[ \"$TVQ_SUB_POST\" = Y ] && exit 0\n"
                   "printf 'TVQ_SUB_QUEUE=\"night\"\\nTVQ_SUB_JOB_NAME=\"renamed\"\\n"
                   "TVQ_SUB_HOSTS=SUB_RESET\\n' > \"$TVQ_SUB_MODIFY_FILE\"\nexit 0\n",
                   0755);
    env.setEnv("TVQ_DEFAULT_RESREQ", "mem>1");
    PackRun run;
    for (const char *cmd : {"echo one", "echo two"}) {
        Job &j = run.job(cmd);
        j.s.askedHosts = static_cast<char **>(calloc(1, sizeof(char *)));
        j.s.askedHosts[0] = strdup("hostA");
        j.s.numAskedHosts = 1;
        j.s.options |= SUB_HOST;
    }
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    auto jobs = env.hub.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (auto &j : jobs) {
        EXPECT_EQ(j.queue, "night");
        EXPECT_EQ(j.jobName, "renamed");
        EXPECT_STREQ(j.sub->req.resReq, "mem>1");
        EXPECT_EQ(j.sub->req.numAskedHosts, 0);
    }
    for (auto &j : run.jobs) {
        EXPECT_EQ(j->s.queue, nullptr);
        EXPECT_EQ(j->s.jobName, nullptr);
        EXPECT_EQ(j->s.resReq, nullptr);
        EXPECT_EQ(j->s.command, j->command.data());
        EXPECT_EQ(j->s.options, SUB_HOST);
        ASSERT_EQ(j->s.numAskedHosts, 1);
        EXPECT_STREQ(j->s.askedHosts[0], "hostA");
        free(j->s.askedHosts[0]);
        free(j->s.askedHosts);
    }
}

/* A pack may name xsend programs on some lines only: those lines go out
 * as their programs changed them, the others as they were written, and
 * no modify file is left behind. */
TEST(PackSubmit, OnlyTheLinesWhoseProgramsRanAreModified) {
    PackEnv env;
    env.conf.write("xsendall",
                   "#!/bin/sh\n[ \"$TVQ_SUB_POST\" = Y ] && exit 0\n"
                   "printf 'TVQ_SUB_JOB_NAME=\"picked\"\\n' > \"$TVQ_SUB_MODIFY_FILE\"\nexit 0\n",
                   0755);
    PackRun run;
    for (bool named : {false, true, false, true}) {
        Job &j = run.job("echo x");
        if (named) {
            ASSERT_EQ(add_pair2submit_ext(&j.s.submitExt, SUBEXT_PACK_XSEND_ARG, "m"), 0);
        }
    }
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    std::vector<std::string> names;
    for (auto &j : env.hub.jobs())
        names.push_back(j.jobName);
    EXPECT_EQ(names, (std::vector<std::string>{"", "picked", "", "picked"}));
    for (const auto &f : std::filesystem::directory_iterator(env.tmp.path))
        EXPECT_NE(f.path().filename().string().rfind(".tvqsubdelta", 0), 0u) << f.path();
    for (auto &j : run.jobs)
        freeSubmitExt(&j->s.submitExt);
}

/* Every job file holds the environment as it was when that job was built:
 * an earlier line's correlator changes what the next line's file says,
 * and a variable that feeds the request is read for every job. */
TEST(PackSubmit, EveryJobFileHoldsTheEnvironmentOfItsOwnBuild) {
    PackEnv env;
    env.setEnv("TAV_ARM4_PARENT", nullptr);
    env.setEnv("TVQ_CONTAINER_IMAGE", "img:1");
    PackRun run;
    char arm[2][TVQ_SUB_ARM_CORRELATOR_LEN];
    run.job("echo plain");
    for (int k = 0; k < 2; k++) {
        memset(arm[k], 'a' + k, sizeof arm[k]);
        run.job("echo arm").s.armCorrelator = arm[k];
    }
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    auto jobs = env.hub.jobs();
    ASSERT_EQ(jobs.size(), 3u);
    std::string parents[3];
    for (size_t i = 0; i < 3; i++) {
        const submitReq &r = jobs[i].sub->req;
        std::string file(r.jobFileData, strnlen(r.jobFileData, (size_t)r.jobFileDataLen));
        size_t at = file.find("TAV_ARM4_PARENT='");
        if (at != std::string::npos) parents[i] = file.substr(at, file.find('\'', at + 17) - at);
        EXPECT_NE(file.find("TVQ_CONTAINER_IMAGE='img:1'; export TVQ_CONTAINER_IMAGE\n"), std::string::npos);
        EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, SUBEXT_CONTAINER_IMAGE), "img:1");
    }
    EXPECT_EQ(parents[0], "");
    EXPECT_NE(parents[1], "");
    EXPECT_NE(parents[2], "");
    EXPECT_NE(parents[1], parents[2]);
    for (auto &j : run.jobs)
        freeSubmitExt(&j->s.submitExt);
}

/* The jobs of a pack are built one after the other in the same working
 * buffers: each job's directory and command still reach the daemon as its
 * own, short and long alike. */
TEST(PackSubmit, EveryJobKeepsItsOwnDirectoryAndCommand) {
    PackEnv env;
    const std::string longDir = "/d/" + std::string(300, 'l');
    const struct {
        const char *command;
        std::string cwd;
    } cases[] = {
        {"echo first", "/a"},
        {"echo a longer second command", longDir},
        {"true", "/b/c"},
    };
    PackRun run;
    for (const auto &c : cases) {
        Job &j = run.job(c.command);
        j.s.cwd = const_cast<char *>(c.cwd.c_str());
        j.s.options3 |= SUB3_CWD;
    }
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    auto jobs = env.hub.jobs();
    ASSERT_EQ(jobs.size(), std::size(cases));
    for (size_t i = 0; i < jobs.size(); i++) {
        EXPECT_EQ(jobs[i].command, cases[i].command);
        EXPECT_STREQ(jobs[i].sub->req.cwd, cases[i].cwd.c_str());
    }
}

/* With both streams in one file the messages keep the order of the
 * lines, whatever buffering stdout has there. */
TEST(PackSubmit, MessagesOfBothStreamsKeepTheLineOrder) {
    PackEnv env;
    PackRun run;
    run.oneStream = true;
    run.job("echo a");
    run.job("echo b", "nosuch");
    run.refusedLine("Bad option -Z");
    run.job("echo c");
    run.submit();
    EXPECT_EQ(run.out, "Line#1 Job <1> is submitted to default queue <normal>.\n"
                       "Line#2 nosuch: " +
                           errText(18) +
                           ". Job not submitted.\n"
                           "Line#3 Bad option -Z. Job not submitted.\n"
                           "Line#4 Job <2> is submitted to default queue <normal>.\n");
}

/* With the integrity check on, every job of the pack carries its own
 * framed text, and the records keep their plain ones. */
/* Jobs without a requirement of their own take their program's from the
 * task files; lines of the same program and of others alternate, and each
 * gets its own program's. */
TEST(PackSubmit, EveryJobTakesItsOwnProgramsTaskRequirement) {
    PackEnv env;
    env.conf.write("tav.task", "Begin RemoteTasks\n\"cc/type==any\"\n\"ld/mem>100\"\nEnd RemoteTasks\n");
    PackRun run;
    for (const char *cmd : {"cc a.c", "ld a.o", "cc b.c", "echo done", "ld b.o"})
        run.job(cmd);
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    std::vector<std::string> got;
    for (auto &j : env.hub.jobs())
        got.push_back(j.sub->req.resReq != nullptr ? j.sub->req.resReq : "(null)");
    EXPECT_EQ(got, (std::vector<std::string>{"type==any", "mem>100", "type==any", "", "mem>100"}));
}

TEST(PackSubmit, EveryJobIsSealedOnItsOwn) {
    PackEnv env("TAV_ENABLE_EXTSCHEDULER=y\nTVQ_COMM_INTEGRITY_CHECK=y\n");
    PackRun run;
    std::string texts[] = {"a", "bb"};
    for (std::string &t : texts) {
        Job &j = run.job("echo " + t);
        j.s.extsched = t.data();
        j.s.options2 |= SUB2_EXTSCHED;
    }
    run.submit();
    EXPECT_EQ(run.rc, 1) << run.errText;
    auto jobs = env.hub.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    std::string digests[2];
    for (size_t i = 0; i < 2; i++) {
        std::string got = jobs[i].sub->req.extsched;
        std::string head = std::to_string(texts[i].size()) + "|" + texts[i] + "|32|";
        ASSERT_EQ(got.rfind(head, 0), 0u) << got;
        digests[i] = got.substr(head.size(), 32);
        EXPECT_EQ(run.jobs[i]->s.extsched, texts[i].data());
    }
    EXPECT_NE(digests[0], digests[1]);
}

TEST(PackSubmit, EveryJobOfThePackForwardsTheTicketWhenAsked) {
    StandinKdc kdc(getpwuid(getuid())->pw_name);
    ASSERT_TRUE(kdc.start()) << kdc.error;
    ASSERT_TRUE(kdc.kinit({"-f"})) << kdc.error;
    PackEnv env(std::string("TVQ_KRB_TGT_FWD=y\nTVQ_KRB_LIB_PATH=") + TQ_KRB_LIBDIR + "\n");
    PackRun run;
    run.job("echo one");
    run.job("echo two");
    run.submit();
    ASSERT_EQ(run.submitted, 2) << run.errText;
    for (const HubJob &j : env.hub.jobs()) {
        ASSERT_NE(j.sub, nullptr);
        const submitReq &r = j.sub->req;
        ASSERT_GT(r.tgtLen, 2);
        std::string image(r.tgtData, (size_t)r.tgtLen);
        EXPECT_EQ(image.substr(0, 2), std::string("\x05\x04", 2)); /* a FILE credential cache */
        EXPECT_NE(image.find("krbtgt"), std::string::npos);
    }
}

TEST(PackSubmit, RejectedSuccessExitValuesSendNothing) {
    PackEnv env;
    EnvGuard sev("TVQ_SUCCESS_EXIT_VALUES", "0 999");
    PackRun run;
    run.job("echo one");
    run.submit();
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.err, 296);
    EXPECT_EQ(run.errText.substr(0, 5), "999: ");
    EXPECT_EQ(env.hub.count(134), 0);
}

TEST(PackSubmit, LinesTheCommandRefusedKeepTheirPlace) {
    /* Refused lines after the last job are reported and counted too, after
     * a failure as well: every line handed over ends in the output. */
    struct Case {
        int skip;
        int failed;
        std::string tail;
    } cases[] = {{0, 3, "Line#5 Bad value of -n. Job not submitted.\n"},
                 {1, 3, "Line#5 Bad value of -n. Job not submitted.\n"}};
    PackEnv env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skip);
        skipErrorLine = c.skip;
        env.hub.setNextJobId(1);
        PackRun run;
        run.refusedLine("Bad option -Z");
        run.job("echo a");
        run.refusedLine("No command is specified");
        run.job("echo b");
        run.refusedLine("Bad value of -n");
        run.submit();
        EXPECT_EQ(run.rc, -1);
        EXPECT_EQ(run.submitted, 2);
        EXPECT_EQ(run.failed, c.failed);
        EXPECT_EQ(run.out, "Line#2 Job <1> is submitted to default queue <normal>.\n"
                           "Line#4 Job <2> is submitted to default queue <normal>.\n");
        EXPECT_EQ(run.errText, "Line#1 Bad option -Z. Job not submitted.\n"
                               "Line#3 No command is specified. Job not submitted.\n" +
                                   c.tail);
    }
}

TEST(PackSubmit, AllAcceptedReturnsOneAndOutputGoesWhereAsked) {
    struct Case {
        const char *var;
        bool onStdout, onStderr;
    } cases[] = {{nullptr, true, false}, {"JSEND_STDERR", false, true}, {"JSEND_QUIET", false, false}};
    PackEnv env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.var ? c.var : "plain");
        env.hub.setNextJobId(1);
        std::unique_ptr<EnvGuard> g;
        if (c.var) g = std::make_unique<EnvGuard>(c.var, "1");
        PackRun run;
        run.job("echo a");
        run.job("echo b");
        run.submit();
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.submitted, 2);
        EXPECT_EQ(run.failed, 0);
        std::string lines = "Line#1 Job <1> is submitted to default queue <normal>.\n"
                            "Line#2 Job <2> is submitted to default queue <normal>.\n";
        EXPECT_EQ(run.out, c.onStdout ? lines : "");
        EXPECT_EQ(run.errText, c.onStderr ? lines : "");
    }
}

TEST(PackSubmit, CollectorGetsEveryResultAndNothingIsPrinted) {
    PackEnv env;
    PackRun run;
    run.job("echo a", "night");
    run.job("echo b", "nosuch");
    Job &inter = run.job("echo c");
    inter.s.options |= SUB_INTERACTIVE;
    int errs[3] = {-7, -7, -7};
    struct submitReply *reps[3] = {};
    struct packSubmitReply col = {0, errs, reps};
    run.submit(&col);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errText, "");
    EXPECT_EQ(run.submitted, 1);
    EXPECT_EQ(run.failed, 2);
    ASSERT_EQ(col.num, 3);
    EXPECT_EQ(errs[0], 0);
    ASSERT_NE(reps[0], nullptr);
    EXPECT_EQ(reps[0]->badJobId, 1);
    EXPECT_STREQ(reps[0]->queue, "night");
    EXPECT_EQ(errs[1], 18);
    ASSERT_NE(reps[1], nullptr);
    EXPECT_STREQ(reps[1]->badJobName, "nosuch");
    EXPECT_EQ(errs[2], TVQE_BAD_ARG);
    EXPECT_EQ(reps[2], nullptr);
    for (auto *r : reps)
        if (r) {
            free(r->queue);
            free(r->badJobName);
            free(r);
        }
}

TEST(PackSubmit, JobThatCannotBeBuiltStopsThePackUnlessSkippingIsOn) {
    /* The jobs after it are not built, and each says so. */
    struct Case {
        int skip;
        std::vector<std::string> stored;
        int submitted, failed;
        std::string tail;
    } cases[] = {
        {0, {"echo a"}, 1, 2, "Line#3 Left out after an earlier error. Job not submitted.\n"},
        {1, {"echo a", "echo c"}, 2, 1, ""},
    };
    PackEnv env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skip);
        skipErrorLine = c.skip; /* TVQ_PACK_SKIP_ERROR at start-up */
        env.hub.withJobs([](std::vector<HubJob> &jobs) { jobs.clear(); });
        PackRun run;
        run.job("echo a");
        run.job("echo b").s.options |= SUB_INTERACTIVE;
        run.job("echo c");
        run.submit();
        EXPECT_EQ(commands(env.hub), c.stored);
        EXPECT_EQ(run.rc, -1);
        EXPECT_EQ(run.submitted, c.submitted);
        EXPECT_EQ(run.failed, c.failed);
        EXPECT_EQ(run.errText, "Line#2 " + errText(TVQE_BAD_ARG) + ". Job not submitted.\n" + c.tail);
    }
}

/* A pack whose records come from a feed gives every line the result it
 * gets from an array of the same records, and takes each record back once,
 * as it came, before it asks for the next: a pack held in one request
 * never has more than one record of its caller alive.  After a job that
 * ends the pack, the rest of the feed comes back untouched. */
TEST(PackSubmit, FedRecordsGiveTheSameResultsAndComeBackOneByOne) {
    struct Case {
        const char *name;
        int skip;
    } cases[] = {{"skipping", 1}, {"stopping at the unbuildable job", 0}};
    PackEnv env;
    env.setEnv("TVQ_DEFAULT_RESREQ", "mem>1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        skipErrorLine = c.skip;
        auto fill = [](PackRun &run) {
            run.job("echo one");
            run.job("echo two", "nosuch");
            run.refusedLine("Bad option -Z");
            run.job("echo three", "short").s.beginTime = 2000000000;
            run.job("echo four").s.options |= SUB_INTERACTIVE;
            run.job("echo five");
        };
        PackRun whole, fed;
        fed.fed = true;
        fill(whole);
        fill(fed);
        env.hub.withJobs([](std::vector<HubJob> &jobs) { jobs.clear(); });
        whole.submit();
        std::vector<std::string> wholeStored = commands(env.hub);
        env.hub.withJobs([](std::vector<HubJob> &jobs) { jobs.clear(); });
        fed.submit();
        EXPECT_EQ(commands(env.hub), wholeStored);
        /* the job numbers of the two runs differ */
        auto masked = [](std::string t) {
            for (size_t p = 0; (p = t.find("Job <", p)) != std::string::npos;) {
                size_t end = t.find('>', p);
                t.replace(p + 5, end - p - 5, "N");
                p += 6;
            }
            return t;
        };
        EXPECT_EQ(masked(fed.out), masked(whole.out));
        EXPECT_EQ(fed.errText, whole.errText);
        EXPECT_EQ(fed.rc, whole.rc);
        EXPECT_EQ(fed.submitted, whole.submitted);
        EXPECT_EQ(fed.failed, whole.failed);
        EXPECT_EQ(fed.handedOut, fed.jobs.size());
        EXPECT_LE(fed.mostOutstanding, 1u);
        EXPECT_EQ(fed.backTwice, 0u);
        EXPECT_EQ(fed.backUnknown, 0u);
        EXPECT_EQ(fed.stillOut, 0u);
        for (auto *run : {&whole, &fed})
            for (auto &j : run->jobs) {
                EXPECT_EQ(j->s.resReq, nullptr);
                EXPECT_EQ(j->s.command, j->command.data());
                EXPECT_EQ(j->s.queue, j->queue.empty() ? nullptr : j->queue.data());
            }
    }
    skipErrorLine = 0;
}

TEST(PackSubmit, PackWithNothingToSendStillReportsEveryLine) {
    PackEnv env;
    PackRun run;
    run.refusedLine("Bad option -Z");
    run.job("echo a").s.options |= SUB_INTERACTIVE;
    run.submit();
    EXPECT_EQ(env.hub.count(134), 0);
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.submitted, 0);
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(run.errText, "Line#1 Bad option -Z. Job not submitted.\nLine#2 " + errText(TVQE_BAD_ARG) +
                               ". Job not submitted.\n");
}

TEST(PackSubmit, RefusalOfTheWholePackSetsBothCountersToMinusOne) {
    PackEnv env;
    env.hub.on(134, [](HubContext &ctx, const HubRequest &) { ctx.reply(65); });
    PackRun run;
    run.job("echo a");
    run.job("echo b");
    run.submit();
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.submitted, -1);
    EXPECT_EQ(run.failed, -1);
    EXPECT_EQ(run.err, 65);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errText, "");
}

TEST(PackSubmit, ShortAnswerStopsAtARefusalOrFailsTheUnansweredJobs) {
    struct {
        std::vector<HubPackResult> answers;
        std::string out, errText;
        int submitted, failed;
    } cases[] = {
        /* a master that stopped at the refused second job: the third
         * was left out */
        {{{41, "normal", "", 0}, {0, "normal", "", 18}},
         "Line#1 Job <41> is submitted to default queue <normal>.\n",
         "Line#2 normal: " + errText(18) +
             ". Job not submitted.\nLine#3 Left out after an earlier error. Job not submitted.\n",
         1,
         2},
        /* every answer an acceptance, yet two jobs without one */
        {{{41, "normal", "", 0}},
         "Line#1 Job <41> is submitted to default queue <normal>.\n",
         "Line#2 " + errText(TVQE_PROTOCOL) + ". Job not submitted.\nLine#3 " + errText(TVQE_PROTOCOL) +
             ". Job not submitted.\n",
         1,
         2},
    };
    PackEnv env;
    const std::vector<HubPackResult> *answers = nullptr;
    env.hub.on(134, [&answers](HubContext &ctx, const HubRequest &) {
        ctx.reply(0, encodePackSubmitHubReply(*answers));
    });
    for (auto &c : cases) {
        answers = &c.answers;
        PackRun run;
        run.job("echo a");
        run.job("echo b");
        run.job("echo c");
        run.submit();
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.errText, c.errText);
        EXPECT_EQ(run.submitted, c.submitted);
        EXPECT_EQ(run.failed, c.failed);
    }
}

TEST(PackSubmit, CheckOnlyRunCountsAValidRequirementAsAccepted) {
    PackEnv env;
    env.setEnv("JSEND_CHK_RESREQ", "1");
    env.hub.on(134, [](HubContext &ctx, const HubRequest &) {
        ctx.reply(0, encodePackSubmitHubReply({{0, "normal", "", 328}, {0, "normal", "", 95}}));
    });
    PackRun run;
    run.job("echo a");
    run.job("echo b");
    run.submit();
    EXPECT_EQ(run.submitted, 1);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.errText,
              "Line#1 " + errText(328) + ".\nLine#2 " + errText(95) + ". Job cannot be submitted.\n");
}

TEST(PackErrorName, NameComesFromTheRecordOrTheReplyByErrorNumber) {
    std::string cmd = "run.sh", name = "myjob", dep = "done(1)", queue = "short", host0 = "hostA",
                host1 = "hostB", host2 = "node[1-2]", bad = "badthing", app = "appX";
    /* hostA hostB node1 node2 once expanded */
    char *hosts[] = {host0.data(), host1.data(), host2.data()};
    struct Case {
        int err;
        int64_t jobId;
        int badIdx;
        const char *badName;
        bool queueBit, hostFile;
        std::string prefix; /* "" for the plain text */
    } cases[] = {
        {1, 5, 0, "", false, false, "run.sh: "}, {1, 0, 0, "named", false, false, "named: "},
        {1, 0, 0, "", false, false, "myjob: "},  {6, 0, 0, "", false, false, "done(1): "},
        {18, 0, 0, "", true, false, "short: "},  {18, 0, 0, "", false, false, "replyq: "},
        {23, 0, 1, "", false, false, "hostB: "}, {23, 0, 5, "", false, false, ""},
        {29, 0, 3, "", false, false, "node2: "}, {23, 0, 1, "hf", false, true, "hf: "},
        {24, 0, 0, "hf", false, false, ""},      {75, 0, 0, "badthing", false, false, "badthing: "},
        {252, 0, 0, "", false, false, "appX: "}, {342, 0, 0, "", false, false, "hostA: "},
        {500, 0, 0, "x", false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        Job job(cmd);
        job.s.jobName = name.data();
        job.s.dependCond = dep.data();
        job.s.app = app.data();
        job.s.askedHosts = hosts;
        job.s.numAskedHosts = 3;
        if (c.queueBit) {
            job.s.queue = queue.data();
            job.s.options |= SUB_QUEUE;
        }
        if (c.hostFile) job.s.options4 |= SUB4_HOST_FILE;
        std::string rq = "replyq", bn = c.badName;
        struct submitHubReply rep = {c.jobId, rq.data(), c.badIdx, bn.data()};
        tvqerrno = c.err;
        FdCapture e(2);
        prtPackErrMsg(&job.s, &rep);
        EXPECT_EQ(e.stop(), c.prefix + errText(c.err));
    }
    (void)bad;
}

TEST(PackErrorName, SomeErrorsPrintTheReplyNameOrTheirOwnText) {
    Job job("cmd");
    std::string longReq(600, 'x'), q = "", bn = "from daemon";
    job.s.resReq = longReq.data();
    struct Case {
        int err, badIdx;
        const char *badName;
        std::string expect;
    } cases[] = {
        {95, 0, "", "Resource requirement string is over maximum length(511)"},
        {328, 0, "from daemon", "from daemon"},
        {384, 0, "only this", "only this"},
        {654, 7, "", errText(654) + " at line 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        std::string b = c.badName;
        struct submitHubReply rep = {0, q.data(), c.badIdx, b.data()};
        tvqerrno = c.err;
        FdCapture e(2);
        prtPackErrMsg(&job.s, &rep);
        EXPECT_EQ(e.stop(), c.expect);
    }
}

} // namespace
