/* What the submission road does around the request: decide whether
 * xsendall runs, prepare its post-submission run, open the socket of an
 * interactive job, hand the process to iowell, and print the result. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "kernel/modules/util/lib.sockaddr.h"

int packMode = 0;
unsigned subPackRun = 0;

namespace {

bool set(const char *v) {
    return v != nullptr && v[0] != '\0';
}

/* Whether a site program is installed: asked once per pack call for
 * each path, since every line of a pack would ask the same. */
struct KnownProgram {
    unsigned run = 0;
    std::string path;
    bool there = false;
};
/* Made on first use, so that a single submission neither builds nor
 * touches the pack's caches. */
KnownProgram *knownPrograms() {
    static KnownProgram kept[2];
    return kept;
}

bool exists(const char *dir, const char *prog) {
    std::string path = std::string(dir) + "/" + prog;
    if (packMode)
        for (int i = 0; i < 2; i++) {
            const KnownProgram &k = knownPrograms()[i];
            if (k.run == subPackRun && k.path == path) return k.there;
        }
    struct stat st;
    bool there = stat(path.c_str(), &st) == 0;
    if (packMode) {
        KnownProgram *known = knownPrograms();
        KnownProgram &slot = known[0].run == subPackRun ? known[1] : known[0];
        slot.run = subPackRun;
        slot.path = std::move(path);
        slot.there = there;
    }
    return there;
}

} // namespace

int needInvokeXsendall(struct submit *req, int post) {
    const char *methods = tvqParams[TVQP_TVQ_XSEND_METHOD].paramValue;
    if (set(methods)) {
        if (post || get_pairFromSubmit_ext(req->submitExt, SUBEXT_XSEND_METHODS) != nullptr) return 1;
        try {
            std::vector<std::string> names;
            const char *p = methods;
            while (*p != '\0') {
                while (*p == ' ')
                    p++;
                const char *s = p;
                while (*p != '\0' && *p != ' ')
                    p++;
                std::string w(s, (size_t)(p - s));
                if (w.empty()) continue;
                bool seen = false;
                for (auto &n : names)
                    seen = seen || n == w;
                if (!seen) names.push_back(w);
            }
            std::string joined;
            for (auto &n : names)
                joined += (joined.empty() ? "" : " ") + n;
            (void)add_pair2submit_ext(&req->submitExt, SUBEXT_XSEND_METHODS, joined.c_str());
        } catch (...) {
        }
        return 1;
    }
    if (!packMode) {
        if (set(additionXsendInfo)) return 1;
    } else if (get_pairFromSubmit_ext(req->submitExt, SUBEXT_PACK_XSEND_ARG) != nullptr) {
        return 1;
    }
    const char *server = genParams_[TAV_SERVERDIR].paramValue;
    if (post) return set(server) && exists(server, "xpostsend") ? 1 : 0;
    const char *dir =
        set(genParams_[TAV_EXT_SERVERDIR].paramValue) ? genParams_[TAV_EXT_SERVERDIR].paramValue : server;
    return set(dir) && exists(dir, "xsend") ? 1 : 0;
}

void makeCleanToRunXpostsend(const char *jobIdText, const char *queue) {
    static const char fname[] = "makeCleanToRunXpostsend";
    putEnv("TVQ_SUB_MODIFY_FILE", "");
    putEnv("TVQ_SUB_MODIFY_ENVFILE", "");
    /* Both now hold the empty text already: nothing is left to reset. */
    isSetModifyFile = 0;
    isSetModifyEnvFile = 0;
    putEnv("TVQ_SUB_POST", "Y");
    putEnv("TVQ_SUB_JOB_ID", jobIdText);
    putEnv("TVQ_SUB_JOB_QUEUE", queue);
    char err[16];
    *std::to_chars(err, err + sizeof err - 1, tvqerrno).ptr = '\0';
    putEnv("TVQ_SUB_JOB_ERR", err);
    if (logclass & LC_TRACE) {
        tq_syslog(LOG_DEBUG, "%s: \"TVQ_SUB_POST=Y\" inserted as environment variable.", fname);
        tq_syslog(LOG_DEBUG3, "%s: \"TVQ_SUB_JOB_ID=%s\" inserted as environment variable.", fname,
                  jobIdText ? jobIdText : "");
        tq_syslog(LOG_DEBUG3, "%s: \"TVQ_SUB_JOB_QUEUE=%s\" inserted as environment variable.", fname,
                  queue ? queue : "");
        tq_syslog(LOG_DEBUG, "%s: \"TVQ_SUB_JOB_ERR=%s\" inserted as environment variable.", fname, err);
    }
}

int createSocketWithNewPort(uint16_t *port) {
    int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
    uint16_t low = 0, high = 0;
    if (set(genParams_[TAV_IOWELL_PORT_RANGE].paramValue))
        parseIowellPortRange(genParams_[TAV_IOWELL_PORT_RANGE].paramValue, &low, &high);
    int s = createSock2PortRange(family, low, high);
    if (s < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    struct sockaddr_storage addr;
    socklen_t len = sizeof addr;
    if (getsockname(s, (struct sockaddr *)&addr, &len) < 0) {
        close(s);
        tqerrno = TQE_SOCK_SYS;
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    if (port != nullptr) *port = (uint16_t)sockaddr_getport(&addr);
    return s;
}

void startIowell(struct submit *req, int sock, int64_t jobId) {
    if (setuid(getuid()) != 0) {
        perror("setuid");
        exit(255);
    }
    struct config_param server[] = {{"TAV_SERVERDIR", nullptr}, {nullptr, nullptr}};
    if (initenv_(server, nullptr) < 0 || !set(server[0].paramValue)) {
        tq_perror("initenv iowell");
        exit(255);
    }
    const char *idText = tvq_jobidinstr(jobId);
    std::string id = idText;
    if (req->options2 & SUB2_BLOCK) setenv("JSEND_BLOCK", id.c_str(), 1);
    setenv("TVQ_JOBID", id.c_str(), 1);
    const char *die = getenv("TAV_IOWELL_DIE_CMD");
    std::string cmd;
    if (set(die)) {
        cmd = die;
        for (size_t at = cmd.find("%J"); at != std::string::npos; at = cmd.find("%J", at + id.size()))
            cmd.replace(at, 2, id);
    } else {
        cmd = "jcancel " + id;
    }
    setenv("TAV_IOWELL_DIE_CMD", cmd.c_str(), 1);
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "Environment variable TAV_IOWELL_DIE_CMD value : %s", cmd.c_str());
    std::string path = std::string(server[0].paramValue) + "/iowell";
    std::string fd = std::to_string(sock);
    const char *mode = "0";
    if (req->options & SUB_PTY) mode = (req->options & SUB_PTY_SHELL) ? "2" : "1";
    char *argv[] = {path.data(), (char *)"-N", fd.data(), (char *)mode, nullptr};
    execv(path.c_str(), argv);
    perror(path.c_str());
    exit(255);
}

void prtBETime_(struct submit *req) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "prtBETime_");
    if (req->beginTime > 0)
        fprintf(stderr, "Job will be scheduled after %s\n", i18n_ctime(0, 1, &req->beginTime));
    if (req->termTime > 0)
        fprintf(stderr, "Job will be terminated by %s\n", i18n_ctime(0, 1, &req->termTime));
}

int subJobLineErrno = 0;

void postSubMsg(struct submit *req, int64_t jobId, struct submitReply *reply) {
    const char *queue = reply != nullptr && reply->queue != nullptr ? reply->queue : "";
    FILE *out = getenv("JSEND_STDERR") != nullptr ? stderr : stdout;
    int wrote;
    if (req->options & (SUB_QUEUE | SUB_RESTART))
        wrote = fprintf(out, "Job <%s> is submitted to queue <%s>.\n", tvq_jobid2str(jobId), queue);
    else
        wrote = fprintf(out, "Job <%s> is submitted to default queue <%s>.\n", tvq_jobid2str(jobId), queue);
    int failure = wrote < 0 ? errno : 0;
    if (fflush(out) != 0 && failure == 0) failure = errno;
    if (failure != 0) subJobLineErrno = failure;
    prtBETime_(req);
    if (req->options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE)) fprintf(stderr, "<<ssh X11 forwarding job>>\n");
    if (req->options2 & SUB2_BLOCK) fprintf(stderr, "<<Waiting for dispatch ...>>\n");
    if (req->options & SUB_INTERACTIVE) fprintf(stderr, "<<Waiting for dispatch ...>>\n");
    fflush(stderr);
}
