/* A stand-in cluster for demonstrations, end-to-end tests and benchmarks:
 * the stand-in master batch daemon and the stand-in load information
 * daemon on 127.0.0.1, with ports the kernel chose, and a configuration
 * directory that points the commands at them.
 *
 *     standin_cluster DIR [-q QUEUE] [-Q QUEUE]... [-c CLUSTER] [-n JOBS] [-u USER] [-r]
 *                         [-f FAULT] [-x CODE]... [-l LOG]
 *
 *   DIR         the configuration directory; it must exist.  Written into it:
 *               tav.conf, ports ("hub=N" and "vuk=N" lines), share/ and tmp/.
 *   -q QUEUE    the default queue (normal)
 *   -Q QUEUE    a further queue submissions may name (repeatable)
 *   -c CLUSTER  the cluster name (cluster1)
 *   -n JOBS     preload that many pending jobs
 *   -u USER     owner of the preloaded jobs (the real user's name)
 *   -r          the preloaded jobs run; job N has one process group, N * 100,
 *               of the processes N * 100 and N * 100 + 1
 *   -f FAULT    the master fails its replies so (KIND[@K], see parseHubFault
 *               in standin_jhubd.h), e.g. close@2 or busy
 *   -x CODE     the master answers request CODE as one that does not know
 *               it: batch error 60 (repeatable)
 *   -l LOG      append to LOG, for each job submitted, what the master
 *               decoded of it (see logSubmission) and the request's bytes
 *
 * Once both daemons listen, "ready hub=N vuk=N" is printed on standard
 * output (flushed); then
 *     TAV_ENVDIR=DIR jsend ...   and   TAV_ENVDIR=DIR jlist ...
 * reach the stand-ins.  The program ends cleanly on SIGTERM, SIGINT or
 * SIGHUP.  The master host name the load information daemon gives is
 * "localhost"; the client's look-up goes over TAV_SERVER_HOSTS, which
 * names it as well. */
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/vuk/vukout.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_vuk.h"

namespace {

int usage(const char *prog) {
    fprintf(stderr,
            "usage: %s DIR [-q QUEUE] [-Q QUEUE]... [-c CLUSTER] [-n JOBS] [-u USER] [-r] [-f FAULT] "
            "[-x CODE]... [-l LOG]\n",
            prog);
    return 2;
}

/* The requirement fields of a request, as lines of logSubmission:
 *     requeue TEXT, then rqv KIND VALUE VALID per entry of its array
 *     extsched TEXT
 *     network OPTIONS INSTANCES PROTOCOLS LIST (when it holds one)
 *     stin OPTIONS HOST|PATH|HASH|SIZE|MODTIME per stage-in file (size signed) */
std::string logRequirements(const submitReq &r) {
    auto text = [](const char *s) { return std::string(s ? s : ""); };
    std::string out = "requeue " + text(r.requeueEValues) + "\n";
    for (int i = 0; r.requeue.reqValues && i < r.requeue.numReqValues; i++) {
        const requeueExitValue &v = r.requeue.reqValues[i];
        out += "rqv " + std::to_string(v.kind) + " " + std::to_string(v.value) + " " +
               std::to_string(v.valid) + "\n";
    }
    out += "extsched " + text(r.extsched) + "\n";
    if (r.network.nInstance != -1)
        out += "network " + std::to_string(r.network.options) + " " + std::to_string(r.network.nInstance) +
               " " + std::to_string(r.network.nProtocol) + " " + text(r.network.protocols) + "\n";
    for (int i = 0; r.stinFile && i < r.nStinFile; i++) {
        const stinfile &f = r.stinFile[i];
        out += "stin " + std::to_string(f.options) + " " + text(f.host) + "|" + text(f.name) + "|" +
               text(f.hash) + "|" + std::to_string((long long)f.size) + "|" +
               std::to_string((long long)f.modifyTime) + "\n";
    }
    return out;
}

/* One block per submitted job, a line per item:
 *     job ID / queue Q / options O O2 O3 O4 (hexadecimal) / project P
 *     field NAME VALUE (the other decoded fields, by their record names)
 *     limit I L L64 (each resource limit, in both widths)
 *     xf FLAGS FROM > TO / exclude GROUP (each file transfer and excluded group)
 *     ext KEY VALUE (each pair of the extension list)
 *     cluster NAME / host NAME (each asked cluster and host)
 *     the requirement lines of logRequirements
 *     wire HEX (the request body as it came; empty for a job of a pack)
 * Texts are written as decoded; the submission library strips their
 * newlines. */
std::string logSubmission(const tqtest::HubJob &j) {
    const submitReq &r = j.sub->req;
    auto text = [](const char *s) { return std::string(s ? s : ""); };
    char words[80];
    snprintf(words, sizeof words, "%x %x %x %x", (unsigned)r.options, (unsigned)r.options2,
             (unsigned)r.options3, (unsigned)r.options4);
    std::string out = "job " + std::to_string((long long)j.jobId) + "\nqueue " + j.queue + "\noptions " +
                      words + "\nproject " + text(r.projectName) + "\n";
    /* the other fields, by their record names */
    auto field = [&](const char *name, const std::string &v) { out += std::string("field ") + name + " " + v + "\n"; };
    auto num = [](long long v) { return std::to_string(v); };
    field("jobName", text(r.jobName));
    field("resReq", text(r.resReq));
    field("hostSpec", text(r.hostSpec));
    field("numProcessors", num(r.numProcessors));
    field("maxNumProcessors", num(r.maxNumProcessors));
    field("dependCond", text(r.dependCond));
    field("beginTime", num((long long)r.beginTime));
    field("termTime", num((long long)r.termTime));
    field("sigValue", num(r.sigValue));
    field("inFile", text(r.inFile));
    field("outFile", text(r.outFile));
    field("errFile", text(r.errFile));
    field("command", text(r.command));
    field("chkpntPeriod", num((long long)r.chkpntPeriod));
    field("chkpntDir", text(r.chkpntDir));
    field("preExecCmd", text(r.preExecCmd));
    field("mailUser", text(r.mailUser));
    field("loginShell", text(r.loginShell));
    field("userGroup", text(r.userGroup));
    field("exceptList", text(r.exceptList));
    field("userPriority", num(r.userPriority));
    field("rsvId", text(r.rsvId));
    field("extsched", text(r.extsched));
    field("warningAction", text(r.warningAction));
    field("warningTimePeriod", num(r.warningTimePeriod));
    field("jobGroup", text(r.jobGroup));
    field("sla", text(r.sla));
    field("licenseProject", text(r.licenseProject));
    field("app", text(r.app));
    field("postExecCmd", text(r.postExecCmd));
    field("runtimeEstimation", num(r.runtimeEstimation));
    field("requeueEValues", text(r.requeueEValues));
    field("initChkpntPeriod", num(r.initChkpntPeriod));
    field("migThreshold", num(r.migThreshold));
    field("notifyCmd", text(r.notifyCmd));
    field("jobDescription", text(r.jobDescription));
    field("flow_id", text(r.flow_id));
    field("outdir", text(r.outdir));
    field("zqTmpls", text(r.zqTmpls));
    field("zqVmActions", text(r.zqVmActions));
    field("dataGrp", text(r.dataGrp));
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        out += "limit " + num(i) + " " + num(r.rLimits[i]) + " " + num((long long)r.rLimits64[i]) + "\n";
    for (int i = 0; r.xf && i < r.nxf; i++)
        out += "xf " + num(r.xf[i].options) + " " + text(r.xf[i].subFn) + " > " + text(r.xf[i].execFn) + "\n";
    for (int i = 0; r.excludeUsrGroups && i < r.numExcludeUsrGroups; i++)
        out += "exclude " + text(r.excludeUsrGroups[i]) + "\n";
    for (int i = 0; r.submitExt && i < r.submitExt->num; i++)
        out += "ext " + std::to_string(r.submitExt->keys[i]) + " " + text(r.submitExt->values[i]) + "\n";
    for (int i = 0; r.askedClusters && i < r.numAskedClusters; i++)
        out += "cluster " + text(r.askedClusters[i]) + "\n";
    for (int i = 0; r.askedHosts && i < r.numAskedHosts; i++)
        out += "host " + text(r.askedHosts[i]) + "\n";
    out += logRequirements(r);
    static const char digits[] = "0123456789abcdef";
    out += "wire ";
    for (unsigned char c : j.sub->wire) {
        out += digits[c >> 4];
        out += digits[c & 0xf];
    }
    return out + "\n";
}

bool writeText(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::trunc);
    f << text;
    return static_cast<bool>(f.flush());
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argv[1][0] == '-') return usage(argv[0]);
    std::string dir = argv[1];
    std::string queue = "normal", cluster = "cluster1", user, logPath;
    std::vector<std::string> queues;
    long preload = 0;
    bool running = false;
    std::vector<int> unknownCodes;
    tqtest::HubFault fault;
    optind = 2;
    int c;
    while ((c = getopt(argc, argv, "q:Q:c:n:u:rf:x:l:")) != -1) {
        switch (c) {
        case 'q': queue = optarg; break;
        case 'Q': queues.push_back(optarg); break;
        case 'c': cluster = optarg; break;
        case 'n': {
            char *end = nullptr;
            preload = strtol(optarg, &end, 10);
            if (!end || *end || preload < 0 || preload > 10000000) return usage(argv[0]);
            break;
        }
        case 'u': user = optarg; break;
        case 'l': logPath = optarg; break;
        case 'r': running = true; break;
        case 'x': {
            char *end = nullptr;
            long code = strtol(optarg, &end, 10);
            if (!end || *end || code < 0 || code > 32767) return usage(argv[0]);
            unknownCodes.push_back((int)code);
            break;
        }
        case 'f':
            if (!tqtest::parseHubFault(optarg, &fault)) return usage(argv[0]);
            break;
        default: return usage(argv[0]);
        }
    }
    if (optind != argc) return usage(argv[0]);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "%s: %s is not a directory\n", argv[0], dir.c_str());
        return 1;
    }
    if (user.empty()) {
        struct passwd *pw = getpwuid(getuid());
        user = pw ? pw->pw_name : std::to_string(getuid());
    }

    /* The signals that end the program are taken by sigwait below; the
     * daemon threads block every signal themselves. */
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGTERM);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<tqtest::StandinJhubd> hub;
    std::unique_ptr<tqtest::StandinVuk> vuk;
    try {
        hub = std::make_unique<tqtest::StandinJhubd>(queue, queues);
        vuk = std::make_unique<tqtest::StandinVuk>();
    } catch (const std::exception &e) {
        fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    hub->preload((int)preload, user, running ? tqtest::HUB_JOB_RUN : tqtest::HUB_JOB_PEND);
    if (running)
        hub->withJobs([](std::vector<tqtest::HubJob> &jobs) {
            for (tqtest::HubJob &j : jobs) {
                const int group = (int)j.jobId * 100;
                j.processGroups = {{group, {group, group + 1}}};
            }
        });
    for (int code : unknownCodes)
        hub->on(code, [](tqtest::HubContext &ctx, const tqtest::HubRequest &) {
            ctx.closeAfter = true;
            ctx.reply(60);
        });
    hub->setFault(fault);
    std::mutex logMu;
    if (!logPath.empty())
        hub->onStored([&](const tqtest::HubJob &j) {
            std::string text = logSubmission(j);
            std::lock_guard<std::mutex> g(logMu);
            std::ofstream f(logPath, std::ios::app);
            f << text;
        });
    tqtest::VukReply name, master;
    name.body = tqtest::xdrString(cluster);
    master.body = tqtest::masterInfoBody("localhost", "127.0.0.1", vuk->port());
    vuk->on(VUK_GET_CLUSNAME, name);
    vuk->on(VUK_GET_MASTINFO, master);
    vuk->on(VUK_PING, tqtest::VukReply());
    /* the cluster information: no shared resources, one host type and one
     * host model of CPU factor 1 */
    tqtest::VukReply info;
    float factor = 1.0f;
    uint32_t factorBits;
    memcpy(&factorBits, &factor, sizeof factorBits);
    info.body = tqtest::xdrInt(0) + tqtest::xdrInt(1) + tqtest::xdrString("linux") + tqtest::xdrInt(1) +
                tqtest::xdrString("m1") + tqtest::xdrInt(0) + tqtest::xdrInt(11) +
                tqtest::xdrInt((int32_t)factorBits) + tqtest::xdrString("x86_64") + tqtest::xdrInt(1);
    vuk->on(VUK_GET_INFO, info);

    std::string share = dir + "/share", tmp = dir + "/tmp";
    mkdir(share.c_str(), 0755);
    mkdir(tmp.c_str(), 0700);
    std::string conf = "TAV_CONFDIR=" + dir + "\nTAV_SERVERDIR=" + dir +
                       "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + share + "\nTAV_TMPDIR=" + tmp +
                       "\nTAV_SERVER_HOSTS=localhost\nTAV_VUK_PORT=" + std::to_string(vuk->port()) +
                       "\nTVQ_HUB_PORT=" + std::to_string(hub->port()) +
                       "\nTAV_API_RECVTIMEOUT=5\nTAV_CACHE_MASTER_NAME=N\nTVQ_MAX_PACK_JOBS=300\n";
    std::string ports = "hub=" + std::to_string(hub->port()) + "\nvuk=" + std::to_string(vuk->port()) + "\n";
    if (!writeText(dir + "/tav.conf", conf) || !writeText(dir + "/ports", ports)) {
        fprintf(stderr, "%s: cannot write into %s\n", argv[0], dir.c_str());
        return 1;
    }
    vuk->start();
    hub->start();
    printf("ready hub=%u vuk=%u\n", (unsigned)hub->port(), (unsigned)vuk->port());
    fflush(stdout);

    int sig = 0;
    sigwait(&stopSet, &sig);
    hub->stop();
    vuk->stop();
    for (const auto &e : hub->errors())
        fprintf(stderr, "%s: %s\n", argv[0], e.c_str());
    return 0;
}
