/* A stand-in cluster for demonstrations, end-to-end tests and benchmarks:
 * the stand-in master batch daemon and the stand-in load information
 * daemon on 127.0.0.1, with ports the kernel chose, and a configuration
 * directory that points the commands at them.
 *
 *     standin_cluster DIR [-q QUEUE] [-Q QUEUE]... [-c CLUSTER] [-n JOBS] [-u USER] [-r]
 *                         [-f FAULT] [-x CODE]... [-l LOG] [-j LOG] [-e] [-k COUNT]
 *                         [-t REASONS[:SUB]] [-w WORD[,WORD]...]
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
 *   -j LOG      append to LOG, for each job query, what the master decoded
 *               of it (see logQuery)
 *   -e          the master tracks the eligibility of pending jobs
 *   -k COUNT    the master's column query serves COUNT record fields (an
 *               older master); by default every field
 *   -t REASONS[:SUB]  the preloaded jobs are suspended by the system with
 *               these suspend reason bits and sub-reason (C numbers)
 *   -w WORD,... the old-form pending reason words of the preloaded jobs
 *               (C numbers: the code, the host number shifted by 16)
 *
 * The master answers the pending-reason summary (request 226) of a store
 * that holds pending jobs with a fixed summary (see pendingSummary); of one
 * without, with "no matching job".
 *
 * It answers the job file requests (163, the script; 164, the
 * environment) of a job of its store with "#!/bin/sh" and the command,
 * resp. the lines TVQ_JOBID=ID and TVQ_QUEUE=QUEUE; of a held job with
 * "not ready" (11); of a job it does not hold with "no matching job".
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

#include "base/lib/lib.confparams.h"
#include "base/lib/lib.xdr.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_cols.h"
#include "tests/standins/standin_jhubd_listing.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/standin_vuk.h"

namespace {

int usage(const char *prog) {
    fprintf(stderr,
            "usage: %s DIR [-q QUEUE] [-Q QUEUE]... [-c CLUSTER] [-n JOBS] [-u USER] [-r] [-f FAULT] "
            "[-x CODE]... [-l LOG] [-j LOG] [-e] [-k COUNT] [-t REASONS[:SUB]] [-w WORD,...]\n",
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
    auto field = [&](const char *name, const std::string &v) {
        out += std::string("field ") + name + " " + v + "\n";
    };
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

/* One block per job query, a line per item, texts as decoded:
 *     query 2 (the classic query and the pending summary, 226):
 *         options O O2 (hexadecimal) / level L / user U / jobid ID /
 *         name N / queue Q / host H / app A / description D / group G /
 *         project P / licence L / sla S / cluster C / rsv R /
 *         ext KEY VALUE (each pair of the extension list)
 *     query 91: text T / cols C C ... / ext KEY VALUE
 *     query 161: pair KEY VALUE (each pair)
 * and "undecoded" for a body that does not decode. */
std::string logQuery(const tqtest::HubRequest &req) {
    const int code = req.hdr.opCode;
    std::string out = "query " + std::to_string(code) + "\n";
    auto text = [](const char *s) { return std::string(s ? s : ""); };
    auto pairs = [&](const submit_ext *ext) {
        std::string lines;
        for (int i = 0; ext && i < ext->num; i++)
            lines += "ext " + std::to_string(ext->keys[i]) + " " + text(ext->values[i]) + "\n";
        return lines;
    };
    std::vector<char> body(req.body.begin(), req.body.end());
    body.resize(body.size() + 4, '\0');
    TAVHeader hdr = req.hdr;
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    if (code == 2 || code == 226) {
        struct jobInfoReq q;
        memset(&q, 0, sizeof q);
        bool ok = xdr_jobInfoReq(&x, &q, &hdr);
        xdr_destroy(&x);
        if (ok) {
            char words[40];
            snprintf(words, sizeof words, "%x %x", (unsigned)q.options, (unsigned)q.options2);
            out += std::string("options ") + words + "\nlevel " + std::to_string(q.reasonLevel) + "\nuser " +
                   text(q.userName) + "\njobid " + std::to_string((long long)q.jobId) + "\nname " +
                   text(q.jobName) + "\nqueue " + text(q.queue) + "\nhost " + text(q.host) + "\napp " +
                   text(q.app) + "\ndescription " + text(q.jobDescription) + "\ngroup " + text(q.jobGroup) +
                   "\nproject " + text(q.projectName) + "\nlicence " + text(q.licenseProject) + "\nsla " +
                   text(q.sla) + "\ncluster " + text(q.clusterName) + "\nrsv " + text(q.rsvId) + "\n" +
                   pairs(q.submitExt);
        } else {
            out += "undecoded\n";
        }
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        xdr_jobInfoReq(&x, &q, &hdr);
        xdr_destroy(&x);
    } else if (code == 91) {
        struct jobInfoQuery q;
        memset(&q, 0, sizeof q);
        bool ok = xdr_jobInfoQuery(&x, &q, &hdr);
        xdr_destroy(&x);
        if (ok) {
            out += "text " + text(q.queryText) + "\ncols";
            for (int i = 0; q.cols && i < q.numCols; i++)
                out += " " + std::to_string((long long)q.cols[i]);
            out += "\n" + pairs(q.ext);
        } else {
            out += "undecoded\n";
        }
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        xdr_jobInfoQuery(&x, &q, &hdr);
        xdr_destroy(&x);
    } else {
        PKVP asked;
        memset(&asked, 0, sizeof asked);
        bool ok = xdr_PKVPs(&x, &asked, &hdr);
        xdr_destroy(&x);
        for (int i = 0; ok && asked.param && i < asked.num_params; i++)
            out += "pair " + text(asked.param[i].key) + " " + text(asked.param[i].value) + "\n";
        if (!ok) out += "undecoded\n";
        free_PKVPs(&asked);
    }
    return out;
}

/* The summary of pending reasons the master gives: the main reason is
 * counted once per pending job, and each list holds a text that is cut at
 * its first ";" or newline and one counted once. */
void pendingSummary(tqtest::HubContext &ctx, const tqtest::HubRequest &) {
    ctx.closeAfter = true;
    int pending = 0;
    ctx.hub.withJobs([&](std::vector<tqtest::HubJob> &jobs) {
        for (const tqtest::HubJob &j : jobs)
            pending += (j.status & (tqtest::HUB_JOB_PEND | tqtest::HUB_JOB_PSUSP)) != 0;
    });
    if (pending == 0) {
        ctx.reply(1);
        return;
    }
    char mainText[] = "  New job is waiting for scheduling; 3 hosts\n";
    char heldText[] = "Job was suspended by the user while pending";
    char hostText[] = " Closed by administrator;\n";
    char hostOnce[] = "Not enough job slot(s)";
    char candText[] = "Candidate host has no slots\n";
    char nonCandText[] = "Host is not in the queue";
    struct jobPendingSummaryElem mains[] = {{mainText, 0, pending, 0, 0}, {heldText, 0, 0, 0, 0}};
    struct jobPendingSummaryElem hosts[] = {{hostText, 0, 0, 2, 0}, {hostOnce, 0, 0, 1, 0}};
    struct jobPendingSummaryElem cands[] = {{candText, 0, 0, 1, 1}};
    struct jobPendingSummaryElem nonCands[] = {{nonCandText, 0, 0, 4, 0}};
    struct jobPendingSummary s = {2, mains, 2, hosts, 1, cands, 1, nonCands};
    TAVHeader h;
    initTAVHeader_(&h);
    std::string body;
    if (!tqtest::hubEncode([&](XDR *x, TAVHeader *hd) { return xdr_jobPendingSummary(x, &s, hd); }, &h,
                           &body)) {
        ctx.hub.fail("pending summary: the answer does not encode");
        ctx.reply(52);
        return;
    }
    ctx.reply(0, body);
}

void jobFile(tqtest::HubContext &ctx, const tqtest::HubRequest &req) {
    ctx.closeAfter = true;
    PKVP asked;
    memset(&asked, 0, sizeof asked);
    TAVHeader hdr = req.hdr;
    std::vector<char> body(req.body.begin(), req.body.end());
    body.resize(body.size() + 4, '\0');
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_PKVPs(&x, &asked, &hdr);
    xdr_destroy(&x);
    long long wanted = -1;
    for (int i = 0; ok && asked.param && i < asked.num_params; i++)
        if (asked.param[i].key && strcmp(asked.param[i].key, "jobList") == 0 && asked.param[i].value)
            wanted = atoll(asked.param[i].value);
    free_PKVPs(&asked);
    if (!ok) {
        ctx.hub.fail("job file: the request is not a pair list");
        ctx.reply(61);
        return;
    }
    bool found = false, held = false;
    std::string command, queue;
    ctx.hub.withJobs([&](std::vector<tqtest::HubJob> &jobs) {
        for (const tqtest::HubJob &j : jobs)
            if ((j.jobId & 0xffffffffLL) == wanted) {
                found = true;
                held = (j.status & tqtest::HUB_JOB_PSUSP) != 0;
                command = j.command;
                queue = j.queue;
            }
    });
    if (!found || held) {
        ctx.reply(found ? 11 : 1);
        return;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    if (req.hdr.opCode == 163) {
        pairs.emplace_back("Content of Job Scipt", "#!/bin/sh\n" + command);
    } else {
        pairs.emplace_back("Prefix of Env Key 1", "TVQ_JOBID=" + std::to_string(wanted));
        pairs.emplace_back("Prefix of Env Key 2", "TVQ_QUEUE=" + queue);
    }
    std::vector<param_entry> e(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
        e[i].key = const_cast<char *>(pairs[i].first.c_str());
        e[i].value = const_cast<char *>(pairs[i].second.c_str());
        e[i].default_value = const_cast<char *>("");
    }
    PKVP answer = {(int)pairs.size(), const_cast<char *>("Mon Dec 21 10:00:00 2026\n"), e.data()};
    std::vector<char> out(1 << 16);
    TAVHeader h = req.hdr;
    tq_xdrMemCreate(&x, out.data(), (u_int)out.size(), XDR_ENCODE);
    ok = xdr_PKVPs(&x, &answer, &h);
    std::string bytes(out.data(), ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    ctx.reply(0, bytes);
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
    std::string queue = "normal", cluster = "cluster1", user, logPath, queryLogPath;
    std::vector<std::string> queues;
    long preload = 0;
    bool running = false, trackEligible = false, suspended = false;
    int suspReasons = 0, suspSub = 0;
    std::vector<int> reasonWords;
    std::vector<int> unknownCodes;
    tqtest::HubFault fault;
    optind = 2;
    int c;
    while ((c = getopt(argc, argv, "q:Q:c:n:u:rf:x:l:j:ek:t:w:")) != -1) {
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
        case 'j': queryLogPath = optarg; break;
        case 'e': trackEligible = true; break;
        case 'w': {
            char *end = optarg;
            do {
                reasonWords.push_back((int)strtol(*end == ',' ? end + 1 : end, &end, 0));
            } while (end && *end == ',');
            if (!end || *end) return usage(argv[0]);
            break;
        }
        case 't': {
            char *end = nullptr;
            suspReasons = (int)strtol(optarg, &end, 0);
            if (end && *end == ':') suspSub = (int)strtol(end + 1, &end, 0);
            if (!end || *end) return usage(argv[0]);
            suspended = true;
            break;
        }
        case 'k': {
            char *end = nullptr;
            long count = strtol(optarg, &end, 10);
            if (!end || *end || count < 0 || count > 1000) return usage(argv[0]);
            tqtest::setHubServedColumns((int)count);
            break;
        }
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
    if (!reasonWords.empty())
        hub->withJobs([&](std::vector<tqtest::HubJob> &jobs) {
            for (tqtest::HubJob &j : jobs)
                j.reasons = reasonWords;
        });
    if (suspended)
        hub->withJobs([&](std::vector<tqtest::HubJob> &jobs) {
            for (tqtest::HubJob &j : jobs) {
                j.status = tqtest::HUB_JOB_SSUSP;
                j.reasons.clear();
                j.suspReasons = suspReasons;
                j.suspSubReasons = suspSub;
            }
        });
    if (running)
        hub->withJobs([](std::vector<tqtest::HubJob> &jobs) {
            for (tqtest::HubJob &j : jobs) {
                const int group = (int)j.jobId * 100;
                j.processGroups = {{group, {group, group + 1}}};
            }
        });
    hub->on(226, pendingSummary);
    hub->on(163, jobFile);
    hub->on(164, jobFile);
    if (trackEligible) {
        tqtest::HubParams params;
        params.trackEligible = true;
        tqtest::setHubParams(params);
    }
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
    if (!queryLogPath.empty())
        hub->onRequest([&](const tqtest::HubRequest &req) {
            const int code = req.hdr.opCode;
            if (code != 2 && code != 91 && code != 161 && code != 226) return;
            std::string text = logQuery(req);
            std::lock_guard<std::mutex> g(logMu);
            std::ofstream f(queryLogPath, std::ios::app);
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
