/* Temporary stand-in; see standin.fillreq.h for the unit that replaces
 * it. */
#include "batch/standin.fillreq.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/lib/lib.string.h"
#include "batch/tvq.except.h"
#include "batch/tvq.jsscript.h"

namespace tvqFillStandin {

namespace {

const char kTemplate[] =
    "stage:nnodes:ln_slots:ln_mem:cn_cu:hostfile:help|hl|Ep:E:T:env:zq_tmpln|zq_tmpl:zq_mtype:zq_vmactionn|"
    "zq_vmaction:zq_chkpntvm:zq_livemigvmn|zq_livemigvm:alloc_flags:notify:jobaffn|jobaff:ar|app:a:datachk|"
    "datagrp:data:user:k8s:wa:wt:w:ti|freq:fid:f:k:R:mig:m:Jd:J:Lp:L:ul|u:is:i:outdir:oo:o:eptl:extsched:ext:"
    "smt:network:vak:kuz:step_cgroup:alloc_flags:core_isolation:cn_mem:eo:e:Zs|ns:n:q:Q:b:tty|t:sla:sp:s:"
    "clusters:gpu:cwd:c:v:ptl:pack:p:We:W:F:D:S:C:M:U:P:p|ISp|ISs|Ip|Is|IS|IX|I|rcacctn|rcacct:rnc:rn|r|H|XF|"
    "x|"
    "Ne|N|B|h|V|G:K|g:jsdl_strict:jsdl:";

void say(const char *text) {
    if (packMode && packErrBuf)
        snprintf(packErrBuf, JS_PACK_ERRBUF_LEN, "%s", text);
    else
        fputs(text, stderr);
}

void usage(struct submit *req) {
    int pair[2] = {req->options, packMode ? 1 : 0};
    tvq_throw("TVQ_BAD_JSENDARGS", pair);
}

/* One pass over argv from index 1; options whose bit is already set
 * (masked) are skipped.  0, or -1 after a message. */
int pass(int argc, char **argv, struct submit *req, bool masked) {
    optind = 1;
    char *errp = packErrBuf;
    const char *name;
    while ((name = my_getopt(argc, argv, kTemplate, packMode && packErrBuf ? &errp : nullptr)) != nullptr) {
        if (strcmp(name, ":") == 0) {
            usage(req);
            return -1;
        }
        if (strcmp(name, "q") == 0) {
            if (masked && (req->options & SUB_QUEUE)) continue;
            req->queue = optarg;
            req->options |= SUB_QUEUE;
        } else if (strcmp(name, "J") == 0) {
            if (masked && (req->options & SUB_JOB_NAME)) continue;
            req->jobName = optarg;
            req->options |= SUB_JOB_NAME;
        } else if (strcmp(name, "pack") == 0) {
            if (packMode) {
                say("Option -pack is not supported in -pack job submission file");
                return -1;
            }
            packFileName = optarg;
        } else {
            char msg[128];
            snprintf(msg, sizeof msg, "Option -%.32s cannot be read by this build of jsend", name);
            say(msg);
            return -1;
        }
    }
    return 0;
}

bool stdinRedirected() {
    struct stat st;
    return fstat(0, &st) == 0 && S_ISREG(st.st_mode) && lseek(0, 0, SEEK_CUR) == 0;
}

} // namespace

int chkCompoundResReq(const char *text) {
    return text && strchr(text, '{') && strchr(text, '}') ? 1 : 0;
}

int fillReq(int argc, char **argv, int, struct submit *req) {
    memset(req, 0, sizeof *req);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        req->rLimits[i] = -1;
        req->rLimits64[i] = -1;
    }
    req->userPriority = -1;
    req->warningTimePeriod = -1;
    req->jsdlFlag = -1;
    free(commandText);
    commandText = strdup("");
    if (!commandText) return -1;
    emptyCmd = 1;
    if (!packMode) freeScriptArgv();

    if (pass(argc, argv, req, false) < 0) return -1;

    bool fromScript = false;
    bool redirected = stdinRedirected();
    if (optind < argc) {
        emptyCmd = 0;
        if (!CopyCommand(argv + optind)) return -1;
        if (packFileName && !packMode) {
            usage(req);
            return -1;
        }
    } else if (packMode) {
        say("No command is specified");
        return -1;
    } else {
        req->options4 |= SUB4_SCRIPT_FROM_STDIN;
        struct stat st;
        bool tty = isatty(0);
        if (packFileName) {
            if (tty) return 1;
            if (fstat(0, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
                say("Job script is not supported when option -pack is specified");
                return -1;
            }
            return 1;
        }
        fromScript = true;
        if (parseScript(stdin, nullptr, nullptr, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP) < 0) return -1;
    }
    char *cmd = commandText;
    while (isspace((unsigned char)*cmd))
        cmd++;
    req->command = cmd;

    if (fromScript && scriptArgc > 1) {
        if (pass(scriptArgc, scriptArgv, req, true) < 0) return -1;
    }
    if (packFileName && fromScript) {
        say("Option -pack is not supported in job script");
        return -1;
    }
    if (emptyCmd) {
        say(fromScript && redirected ? "No command is specified in the script file"
                                     : "No command is specified");
        return -1;
    }
    return 1;
}

} // namespace tvqFillStandin
