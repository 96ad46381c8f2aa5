/* The job file: the Bourne-shell script the execution host runs in place of
 * the user's command.  Its text carries the account map, the protocol
 * version, the job's environment and the command between the user-input
 * markers; after the text's NUL come the raw bytes the xsend programs
 * returned. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.subjob.h"

extern char **environ;

struct lenData ed = {0, nullptr};
char *useracctmap = nullptr;

namespace {

const int TAV_PROTO_VERSION = 34;

/* Variables that describe the submitting process or a running job, never
 * the job to be started. */
constexpr std::string_view dropPrefix[] = {"TVQ_JOBID=",
                                           "TVQ_HOSTS=",
                                           "TVQ_QUEUE=",
                                           "TVQ_JOBNAME=",
                                           "TVQ_TRAPSIGS=",
                                           "TVQ_JOBFILENAME=",
                                           "TVQ_RESTART=",
                                           "TVQ_EXIT_PRE_ABORT=",
                                           "TVQ_EXIT_REQUEUE=",
                                           "TQ_JOBPID=",
                                           "TVQ_INTERACTIVE=",
                                           "TVQ_ACCT_MAP=",
                                           "TVQ_JOB_STARTER=",
                                           "TVQ_EVENT_ATTRIB=",
                                           "TAV_VERSION=",
                                           "TVQ_SUB_",
                                           "TVQ_JOBGROUP=",
                                           "TVQ_INTERACTIVE_SSH=",
                                           "TVQ_XJOB_SSH=",
                                           "TVQ_INTERACTIVE_TTY=",
                                           "VIRTUAL_HOSTNAME=",
                                           "HOME=",
                                           "PWD=",
                                           "USER="};

/* The first characters of the list, as a table: most variables begin
 * with none of them. */
constexpr std::array<bool, 256> dropFirst = [] {
    std::array<bool, 256> first{};
    for (std::string_view pre : dropPrefix)
        first[(unsigned char)pre[0]] = true;
    return first;
}();

/* Every variable of the environment is checked against the whole list for
 * every job of a pack: the first character rules most of them out, and the
 * last character of each entry (mostly the '=' after a whole name) most of
 * the rest, before the texts are compared. */
bool dropped(std::string_view env) {
    if (env.empty() || !dropFirst[(unsigned char)env[0]]) return false;
    for (std::string_view pre : dropPrefix)
        if (pre.size() <= env.size() && env[pre.size() - 1] == pre.back() && env[0] == pre[0] &&
            memcmp(env.data(), pre.data(), pre.size()) == 0)
            return true;
    return false;
}

/* A value inside single quotes of the script: each quote closes the
 * quoting, adds an escaped quote and reopens it, so no value can end the
 * assignment early and run as shell text. */
void appendShellQuoted(std::string &out, std::string_view value) {
    for (size_t at = 0;;) {
        size_t q = value.find('\'', at);
        out.append(value.substr(at, q == std::string_view::npos ? std::string_view::npos : q - at));
        if (q == std::string_view::npos) return;
        out += "'\\''";
        at = q + 1;
    }
}

/* Makes room for need more bytes after the first *length of jf->data. */
int reserve(struct lenData *jf, int *length, int *size, size_t need) {
    if ((size_t)*length + need < (size_t)*size) return 0;
    size_t grow = need > 4096 ? need : 4096;
    if ((size_t)*size + grow > (size_t)0x7fffffff) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    char *p = (char *)realloc(jf->data, (size_t)*size + grow);
    if (p == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    jf->data = p;
    *size += (int)grow;
    return 0;
}

int append(struct lenData *jf, int *length, int *size, const std::string &text) {
    if (reserve(jf, length, size, text.size() + 1) != 0) return -1;
    memcpy(jf->data + *length, text.c_str(), text.size() + 1);
    *length += (int)text.size();
    return 0;
}

void setExtKey(struct submit *req, int key, const char *value) {
    /* A failure leaves the key unset; the job file itself is still sound. */
    (void)add_pair2submit_ext(&req->submitExt, key, value);
}

/* The variables whose value also goes into the request's extension list. */
bool setsExtKey(std::string_view name) {
    return name == "TVQ_CONTAINER_IMAGE" || name == "TVQ_DOCKER_IMAGE_AFFINITY" || name == "TVQ_JOBAFF_REQ" ||
           name == "JOB_GPU_VENDOR";
}

void applyExtKey(struct submit *req, std::string_view name, const std::string &text) {
    if (name == "TVQ_CONTAINER_IMAGE")
        setExtKey(req, SUBEXT_CONTAINER_IMAGE, text.c_str());
    else if (name == "TVQ_DOCKER_IMAGE_AFFINITY")
        setExtKey(req, SUBEXT_CONTAINER_AFFINITY, text.c_str());
    else if (name == "TVQ_JOBAFF_REQ")
        setExtKey(req, SUBEXT_JOBAFF, text.c_str());
    else if (name == "JOB_GPU_VENDOR") {
        const char *old = get_pairFromSubmit_ext(req->submitExt, SUBEXT_GPU_VENDOR);
        if (old == nullptr || atoi(old) <= 0) {
            char code[16];
            snprintf(code, sizeof code, "%d", getGpuVendorByStr(text.c_str()));
            setExtKey(req, SUBEXT_GPU_VENDOR, code);
        }
    }
}

/* The environment lines of the last job file of the current pack call and
 * the environment they came from (each variable followed by its NUL): the
 * lines of a pack mostly share one environment, so the text is made once
 * and compared for the next job instead of made again. */
struct EnvLines {
    unsigned run = 0;
    bool valid = false;
    int interactive = 0;
    std::string from;
    std::string text;
    std::vector<std::string> keyed; /* variables that set an extension key */
};
/* Made on first use: a single submission neither builds nor touches it. */
EnvLines &keptEnvLines() {
    static EnvLines kept;
    return kept;
}

bool sameEnvironment(const std::string &from) {
    size_t at = 0;
    for (char **e = environ; e != nullptr && *e != nullptr; e++) {
        size_t n = strlen(*e) + 1;
        if (from.size() - at < n || memcmp(from.data() + at, *e, n) != 0) return false;
        at += n;
    }
    return at == from.size();
}

/* Appends the lines of the process environment.  0; -1 with tvqerrno. */
int addProcessEnv(struct submit *req, struct lenData *jf, int *length, int *size) {
    static const char fname[] = "createJobInfoFile";
    const int interactive = req->options & SUB_INTERACTIVE;
    /* Traced runs log every variable, so they always take the long way. */
    const bool keep = packMode && !(logclass & LC_TRACE);
    if (keep && keptEnvLines().valid && keptEnvLines().run == subPackRun &&
        keptEnvLines().interactive == interactive && sameEnvironment(keptEnvLines().from)) {
        const EnvLines &envLines = keptEnvLines();
        if (append(jf, length, size, envLines.text) != 0) return -1;
        try {
            for (const std::string &v : envLines.keyed) {
                size_t eq = v.find('=');
                applyExtKey(req, std::string_view(v).substr(0, eq), v.substr(eq + 1));
            }
        } catch (...) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        return 0;
    }
    if (packMode) keptEnvLines().valid = false;
    int start = *length;
    bool plain = true; /* every variable has its '=' (else a message is logged per job) */
    int numEnv = 0;
    for (char **e = environ; e != nullptr && *e != nullptr; e++, numEnv++) {
        if (addEnvToJobInfoFile(req, jf, *e, length, size) != 0) return -1;
        if (strchr(*e, '=') == nullptr) plain = false;
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s:length=%d, size=%d, jf->len=%d, numEnv=%d", fname, *length, *size,
                      jf->len, numEnv);
    }
    if (!keep || !plain) return 0;
    EnvLines &envLines = keptEnvLines();
    try {
        envLines.from.clear();
        envLines.keyed.clear();
        for (char **e = environ; e != nullptr && *e != nullptr; e++) {
            envLines.from.append(*e).push_back('\0');
            std::string_view v = *e;
            if (!dropped(v) && setsExtKey(v.substr(0, v.find('=')))) envLines.keyed.emplace_back(v);
        }
        envLines.text.assign(jf->data + start, (size_t)(*length - start));
        envLines.interactive = interactive;
        envLines.run = subPackRun;
        envLines.valid = true;
    } catch (...) {
        envLines.valid = false;
    }
    return 0;
}

} // namespace

int addEnvToJobInfoFile(struct submit *req, struct lenData *jf, const char *env, int *length, int *size) {
    static const char fname[] = "addEnvToJobInfoFile";
    if (env == nullptr) return 0;
    if (dropped(env)) return 0;
    if ((req->options & SUB_INTERACTIVE) == 0 &&
        (strncmp(env, "TERMCAP=", 8) == 0 || strncmp(env, "TERM=", 5) == 0))
        return 0;
    try {
        std::string display;
        std::string_view whole = env;
        if (whole.compare(0, 8, "DISPLAY=") == 0) {
            std::string copy(env);
            display = chDisplay_(copy.data());
            whole = display;
        }
        size_t eq = whole.find('=');
        std::string_view name = whole.substr(0, eq);
        std::string_view value;
        bool hasValue = eq != std::string_view::npos;
        if (hasValue)
            value = whole.substr(eq + 1);
        else
            tq_syslog(LOG_DEBUG, "%s: environment variable <%s> doesn't have '='", fname, env);
        /* NAME='VALUE'; export NAME, written in place: most lines of a job
         * file are these, one for each variable. */
        static constexpr std::string_view open = "='", close = "'; export ", quote = "'\\''";
        size_t quotes = 0;
        for (size_t q = value.find('\''); q != std::string_view::npos; q = value.find('\'', q + 1))
            quotes++;
        size_t n =
            2 * name.size() + value.size() + quotes * (quote.size() - 1) + open.size() + close.size() + 1;
        if (reserve(jf, length, size, n + 1) != 0) return -1;
        char *out = jf->data + *length;
        auto put = [&out](std::string_view t) {
            if (t.empty()) return; /* an empty view may hold no address */
            memcpy(out, t.data(), t.size());
            out += t.size();
        };
        put(name);
        put(open);
        for (size_t at = 0;;) {
            size_t q = value.find('\'', at);
            put(value.substr(at, q == std::string_view::npos ? std::string_view::npos : q - at));
            if (q == std::string_view::npos) break;
            put(quote);
            at = q + 1;
        }
        put(close);
        put(name);
        *out++ = '\n';
        *out = '\0';
        *length += (int)n;
        if (hasValue && setsExtKey(name)) applyExtKey(req, name, std::string(value));
        return 0;
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

void appendEData(struct lenData *jf, const struct lenData *edata) {
    int elen = edata != nullptr && edata->len > 0 && edata->data != nullptr ? edata->len : 0;
    /* room for the longest such text; only what it takes is written */
    int n = snprintf(jf->data + jf->len, 32, "# TQBATCH: edata\n%d\n", elen);
    jf->len += n + 1; /* the text's NUL stays in front of the raw bytes */
    if (elen > 0) memcpy(jf->data + jf->len, edata->data, (size_t)elen);
    jf->len += elen;
}

int createJobInfoFile(struct submit *req, struct lenData *jf) {
    static const char fname[] = "createJobInfoFile";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    jf->len = 0;
    jf->data = nullptr;
    int elen = ed.len > 0 && ed.data != nullptr ? ed.len : 0;
    int length = 0, size = 4096;
    jf->data = (char *)malloc((size_t)size);
    if (jf->data == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    int rc = 0;
    try {
        std::string head = "#! /bin/sh\n\n";
        if (useracctmap != nullptr) {
            head += "TVQ_ACCT_MAP='";
            appendShellQuoted(head, useracctmap);
            head += "'; export TVQ_ACCT_MAP\n";
        }
        head += "TAV_VERSION='" + std::to_string(TAV_PROTO_VERSION) + "'; export TAV_VERSION\n";
        rc = append(jf, &length, &size, head);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        rc = -1;
    }
    free(useracctmap);
    useracctmap = nullptr;
    int numEnv = 0;
    if (req->subEnvVars != nullptr) {
        /* With -env the job gets exactly the table built for it, never the
         * submitting process's own environment. */
        sTab cursor;
        hEnt *e = processEnvVarTable.slotPtr ? h_firstEnt_(&processEnvVarTable, &cursor) : nullptr;
        for (; rc == 0 && e != nullptr; e = h_nextEnt_(&cursor), numEnv++) {
            const char *value = (const char *)e->hData;
            char *line = nullptr;
            if (value != nullptr) {
                size_t n = strlen(e->keyname) + strlen(value) + 2;
                line = (char *)malloc(n);
                if (line != nullptr) snprintf(line, n, "%s=%s", e->keyname, value);
            } else {
                line = strdup(e->keyname);
            }
            if (line == nullptr) {
                tq_syslog(LOG_DEBUG, "%s: calloc failed", fname);
                tvqerrno = TVQE_NO_MEM;
                rc = -1;
                break;
            }
            rc = addEnvToJobInfoFile(req, jf, line, &length, &size);
            free(line);
            if (logclass & LC_TRACE)
                tq_syslog(LOG_DEBUG, "%s:length=%d, size=%d, jf->len=%d, numEnv=%d", fname, length, size,
                          jf->len, numEnv);
        }
    } else if (rc == 0) {
        rc = addProcessEnv(req, jf, &length, &size);
        for (char **e = environ; e != nullptr && *e != nullptr; e++)
            numEnv++;
    }
    if (rc == 0) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s:length=%d, size=%d, jf->len=%d, numEnv=%d", fname, length, size, jf->len,
                      numEnv);
        try {
            std::string tail = "$TVQ_TRAPSIGS\n$TVQ_RCP1\n$TVQ_RCP2\n$TVQ_RCP3\n# TQBATCH: User input\n";
            /* fetched here: the environment lines may have grown the list */
            const char *typed = get_pairFromSubmit_ext(req->submitExt, SUBEXT_COMMAND_AS_TYPED);
            tail += typed != nullptr ? typed : (req->command != nullptr ? req->command : "");
            tail += "\nExitStat=$?\nwait\n# TQBATCH: End user input\ntrue\n";
            tail += "exit `expr $? \"|\" $ExitStat`\n";
            rc = append(jf, &length, &size, tail);
            /* room for the edata header, its NUL and the raw bytes */
            if (rc == 0) rc = reserve(jf, &length, &size, 64 + (size_t)elen);
        } catch (...) {
            tvqerrno = TVQE_NO_MEM;
            rc = -1;
        }
    }
    if (rc != 0) {
        free(jf->data);
        jf->data = nullptr;
        jf->len = 0;
        return -1;
    }
    jf->len = length;
    appendEData(jf, &ed);
    if (get_pairFromSubmit_ext(req->submitExt, SUBEXT_COMMAND_AS_TYPED) != nullptr)
        remove_pairFromSubmit_ext(&req->submitExt, SUBEXT_COMMAND_AS_TYPED);
    return 0;
}
