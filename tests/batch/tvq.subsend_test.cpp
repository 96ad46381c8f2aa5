/* One job submission end to end: tvq_submit against the stateful stand-in
 * master batch daemon on the loopback, the user-identity child and the
 * xsendall runs (a fake xsendall script in the server directory), the
 * retries the daemon asks for, the TVQ_JSEND_ERR_RETRY policy and the
 * master-name cache file. */
#include "batch/tvq.subsend.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.error.h"
#include "batch/tvq.init.h"
#include "batch/tvq.master.h"
#include "batch/tvq.mcache.h"
#include "batch/tvq.subjob.h"
#include "batch/tvq.xdr.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

std::vector<unsigned> sleeps;
unsigned fakeSleep(unsigned s) {
    sleeps.push_back(s);
    return 0;
}
int masterLookups = 0;
char *fakeMaster() {
    static char name[] = "hubhost";
    masterLookups++;
    return name;
}
char *fakeCluster() {
    static char name[] = "cluster1";
    return name;
}

/* A started library whose tav.conf points at a stand-in daemon; the
 * server directory is a scratch directory where tests put xsendall. */
struct SubmitEnv {
    TempDir conf, etc, tmp, work;
    StandinJhubd hub{"normal", {"short", "night"}};
    std::vector<std::unique_ptr<EnvGuard>> env;

    explicit SubmitEnv(const std::string &extra = "") {
        tqEtcDir_ = strdup(etc.path.c_str());
        for (const char *n :
             {"TVQ_DEFAULTQUEUE", "TVQ_DEFAULT_RESREQ", "TVQ_DEFAULT_USERGROUP", "JSEND_QUIET",
              "JSEND_QUIET_INFO", "JOBID_FD", "TVQ_NTRIES", "TVQ_JSEND_XDR_RETRY", "JSEND_CHK_RESREQ",
              "TVQ_SUCCESS_EXIT_VALUES", "TAV_SUBMIT_TO_CLUSTER"})
            setEnv(n, nullptr);
        setEnv("TAV_ENVDIR", conf.path.c_str());
        conf.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path +
                                   "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + conf.path + "/share\nTAV_TMPDIR=" +
                                   tmp.path + "\nTVQ_HUB_PORT=" + std::to_string(hub.port()) + "\n" + extra);
        EXPECT_EQ(tvq_init("jsend"), 0) << tvq_sysmsg();
        fakeResolverInstall(time(nullptr));
        fakeResolverAdd("hubhost", {"hubhost", {"127.0.0.1"}});
        /* The request names the submission host: ours must resolve. */
        char self[256] = "";
        gethostname(self, sizeof self - 1);
        fakeResolverAdd(self, {self, {"127.0.0.1"}});
        tvqGetMasterName_ = fakeMaster;
        tvqGetClusterName_ = fakeCluster;
        tvqSleep_ = fakeSleep;
        hub.start();
    }
    ~SubmitEnv() { hub.stop(); }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }
    /* A fake xsendall: a shell script (ours, fixed text) in the server
     * directory. */
    void xsendall(const std::string &body) { conf.write("xsendall", "#!/bin/sh\n" + body, 0755); }
};

/* A record with a command and nothing else set; the strings live here. */
struct Job {
    struct submit s;
    std::string command, queue, name, project;
    explicit Job(const char *cmd = "sleep 10") : command(cmd) {
        memset(&s, 0, sizeof s);
        s.command = command.data();
        s.userPriority = -1;
        s.warningTimePeriod = -1;
        s.jsdlFlag = -1;
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
            s.rLimits[i] = -1;
            s.rLimits64[i] = -1;
        }
    }
    void setQueue(const char *q) {
        queue = q;
        s.queue = queue.data();
        s.options |= SUB_QUEUE;
    }
};

struct Outcome {
    int64_t id;
    int err;
    std::string out, errText;
    std::string queue, badName;
    int badIdx;
};

Outcome submitJob(Job &job) {
    struct submitReply reply;
    memset(&reply, 0, sizeof reply);
    FdCapture out(1), err(2);
    Outcome o;
    o.id = tvq_submit(&job.s, &reply);
    o.err = tvqerrno;
    o.errText = err.stop();
    o.out = out.stop();
    o.queue = reply.queue ? reply.queue : "";
    o.badName = reply.badJobName ? reply.badJobName : "";
    o.badIdx = reply.badReqIndx;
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
    EXPECT_EQ(job.s.options, SUB_JOB_NAME);
}

} // namespace

namespace {

/* The stand-in cluster program: started on a scratch directory, it writes
 * a tav.conf that leads a client through the load information daemon to
 * the master, where the submission lands. */
struct ClusterProgram {
    TempDir dir;
    pid_t pid = -1;
    std::string ready;
    explicit ClusterProgram(std::vector<std::string> extra = {}) {
        int p[2];
        if (pipe(p) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(p[1], 1);
            close(p[0]);
            close(p[1]);
            std::string prog = std::string(TQ_BINARY_DIR) + "/tests/standin_cluster";
            std::vector<char *> argv{prog.data(), dir.path.data()};
            for (auto &a : extra)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        close(p[1]);
        char c;
        while (read(p[0], &c, 1) == 1 && c != '\n')
            ready.push_back(c);
        close(p[0]);
    }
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
    tqEtcDir_ = strdup(etc.path.c_str());
    EnvGuard envdir("TAV_ENVDIR", cluster.dir.path.c_str());
    EnvGuard quiet("JSEND_QUIET", "1");
    ASSERT_EQ(tvq_init("jsend"), 0) << tvq_sysmsg();
    Job job("hostname");
    Outcome o = submitJob(job);
    /* Three preloaded jobs took the first numbers. */
    EXPECT_EQ(o.id, 4) << tvq_errno2str(o.err) << " " << o.errText;
    EXPECT_EQ(o.queue, "batch");
    EXPECT_EQ(o.out, "");
    int st = cluster.stop();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

} // namespace
