/* The xsend parameter file and the run of xsendall; see tvq.xsendparm.h. */
#include "batch/tvq.submit/tvq.xsendparm.h"

#include <errno.h>
#include <fcntl.h>
#include <cmath>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xprog.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.resreqmax.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

const char kFn[] = "runBatchXsend";
/* %M (the base library's message) is unknown to the compiler's format
 * checks, so the format is kept out of line. */
const char *kRunFailed = "%s: runXsend_() failed %d: %M";
constexpr size_t kProgPathLen = 256;
constexpr size_t kParmPathLen = 264;
constexpr int kDefaultTasks = 2147483646;
constexpr int kResetTasks = 2147483647;

enum Form { TEXT, TEXT_SQ, FLAG, NUMBER, NUMBER64 };

/* Rows taken from a field of the record: the option word (1 to 4), the
 * bit that must be set, the field and its form, and the bit of the word's
 * delete companion that writes SUB_RESET. */
/* The name is held in the row, so that the table needs no relocation at
 * start; a name too long for it does not compile. */
struct FieldRow {
    char name[40]; /* empty: the fixed rerunnable line */
    int word;
    int bit;
    ptrdiff_t field; /* -1 for a flag */
    Form form;
    int reset;
};

#define F(member) ((ptrdiff_t)offsetof(struct submit, member))

const FieldRow kFieldRows[] = {
    {"TVQ_SUB_JOB_NAME", 1, 0x1, F(jobName), TEXT, 0x1},
    {"TVQ_SUB_QUEUE", 1, 0x2, F(queue), TEXT, 0x2},
    {"TVQ_SUB_IN_FILE", 1, 0x8, F(inFile), TEXT, 0x8},
    {"TVQ_SUB_OUT_FILE", 1, 0x10, F(outFile), TEXT, 0x10},
    {"TVQ_SUB_ERR_FILE", 1, 0x20, F(errFile), TEXT, 0x20},
    {"TVQ_SUB_EXCLUSIVE", 1, 0x40, -1, FLAG, 0x40},
    {"TVQ_SUB_NOTIFY_END", 1, 0x80, -1, FLAG, 0x80},
    {"TVQ_SUB_NOTIFY_BEGIN", 1, 0x100, -1, FLAG, 0x100},
    {"TVQ_SUB_USER_GROUP", 1, 0x200, F(userGroup), TEXT, 0x200},
    {"TVQ_SUB_CHKPNT_PERIOD", 1, 0x400, F(chkpntPeriod), NUMBER64, 0x400},
    {"TVQ_SUB_CHKPNT_DIR", 1, 0x800, F(chkpntDir), TEXT, 0x800},
    {"TVQ_SUB_RESTART_FORCE", 1, 0x1000, -1, FLAG, 0x1000},
    {"TVQ_SUB_RESTART", 1, 0x2000, -1, FLAG, 0x2000},
    {"TVQ_SUB_RERUNNABLE", 1, 0x4000, -1, FLAG, 0x4000},
    {"", 3, 0x100, -1, FLAG, 0}, /* the fixed "TVQ_SUB_RERUNNABLE=N" line */
    {"TVQ_SUB_WINDOW_SIG", 1, 0x8000, -1, FLAG, 0x8000},
    {"TVQ_SUB_HOST_SPEC", 1, 0x10000, F(hostSpec), TEXT, 0x10000},
    {"TVQ_SUB_DEPEND_COND", 1, 0x20000, F(dependCond), TEXT, 0x20000},
    {"TVQ_SUB_RES_REQ", 1, 0x40000, F(resReq), TEXT, 0x40000},
    {"TVQ_SUB_PRE_EXEC", 1, 0x100000, F(preExecCmd), TEXT, 0x100000},
    {"TVQ_SUB_LOGIN_SHELL", 1, 0x200000, F(loginShell), TEXT, 0x200000},
    {"TVQ_SUB_MAIL_USER", 1, 0x400000, F(mailUser), TEXT, 0x400000},
    {"TVQ_SUB_MODIFY", 1, 0x800000, -1, FLAG, 0x800000},
    {"TVQ_SUB_MODIFY_ONCE", 1, 0x1000000, -1, FLAG, 0x1000000},
    {"TVQ_SUB_PROJECT_NAME", 1, 0x2000000, F(projectName), TEXT_SQ, 0x2000000},
    {"TVQ_SUB_INTERACTIVE", 1, 0x4000000, -1, FLAG, 0x4000000},
    {"TVQ_SUB_PTY", 1, 0x8000000, -1, FLAG, 0x8000000},
    {"TVQ_SUB_PTY_SHELL", 1, 0x10000000, -1, FLAG, 0x10000000},
    {"TVQ_SUB_TIME_EVENT", 1, 0x40000000, F(timeEvent), TEXT, 0x40000000},
    {"TVQ_SUB_EXCEPTION", 1, 0x20000000, F(exceptList), TEXT, 0x20000000},
    {"TVQ_SUB_HOLD", 2, 0x1, -1, FLAG, 0x1},
    {"TVQ_SUB2_JOB_PRIORITY", 2, 0x200, F(userPriority), NUMBER, 0x200},
    {"TVQ_SUB2_IN_FILE_SPOOL", 2, 0x80, F(inFile), TEXT, 0x80},
    {"TVQ_SUB2_JOB_CMD_SPOOL", 2, 0x100, -1, FLAG, 0x100},
    {"TVQ_SUB2_USE_RSV", 2, 0x8000, F(rsvId), TEXT, 0x8000},
    {"TVQ_SUB2_JOB_GROUP", 2, 0x40000, F(jobGroup), TEXT, 0x40000},
    {"TVQ_SUB2_SLA", 2, 0x80000, F(sla), TEXT, 0x80000},
    {"TVQ_SUB_JOB_WARNING_ACTION", 2, 0x4000, F(warningAction), TEXT, 0x4000},
    {"TVQ_SUB_JOB_ACTION_WARNING_TIME", 2, 0x2000, F(warningTimePeriod), NUMBER, 0x2000},
    {"TVQ_SUB2_LICENSE_PROJECT", 2, 0x200000, F(licenseProject), TEXT, 0x200000},
    {"TVQ_SUB3_APP", 3, 0x1, F(app), TEXT, 0x1},
    {"TVQ_SUB3_ABSOLUTE_PRIORITY", 3, 0x4, F(apsString), TEXT, 0x4},
    {"TVQ_SUB3_POST_EXEC", 3, 0x10, F(postExecCmd), TEXT, 0x10},
    {"TVQ_SUB3_USER_SHELL_LIMITS", 3, 0x20, -1, FLAG, 0x20},
    {"TVQ_SUB3_CWD", 3, 0x40, F(cwd), TEXT, 0x40},
    {"TVQ_SUB3_RUNTIME_ESTIMATION", 3, 0x80, F(runtimeEstimation), NUMBER, 0x80},
    {"TVQ_SUB3_JOB_REQUEUE", 3, 0x200, F(requeueEValues), TEXT, 0x200},
    {"TVQ_SUB3_INIT_CHKPNT_PERIOD", 3, 0x400, F(initChkpntPeriod), NUMBER, 0x400},
    {"TVQ_SUB3_MIG", 3, 0x800, F(migThreshold), NUMBER, 0x800},
    {"TVQ_SUB3_RUNTIME_ESTIMATION_ACC", 3, 0x4000, F(runtimeEstimation), NUMBER, 0x4000},
    {"TVQ_SUB3_RUNTIME_ESTIMATION_PERC", 3, 0x8000, F(runtimeEstimation), NUMBER, 0x8000},
    {"TVQ_SUB3_INTERACTIVE_SSH", 3, 0x10000, -1, FLAG, 0x10000},
    {"TVQ_SUB3_XJOB_SSH", 3, 0x20000, -1, FLAG, 0x20000},
    {"TVQ_SUB3_AUTO_RESIZABLE", 3, 0x40000, -1, FLAG, 0x40000},
    {"TVQ_SUB3_RESIZE_NOTIFY_CMD", 3, 0x80000, F(notifyCmd), TEXT, 0x80000},
    {"TVQ_SUB3_INTERACTIVE_TTY", 3, 0x200000, -1, FLAG, 0x200000},
    {"TVQ_SUB3_XFJOB", 3, 0x800000, -1, FLAG, 0x800000},
    {"TVQ_SUB3_XFJOB_EXCLUSIVE", 3, 0x1000000, -1, FLAG, 0x1000000},
    {"TVQ_SUB_JOB_DESCRIPTION", 3, 0x2000000, F(jobDescription), TEXT_SQ, 0x2000000},
    {"TVQ_SUB4_OUTDIR", 4, 0x40, F(outdir), TEXT, 0x40},
    {"TVQ_SUB4_ZQ_MTYPE_VM", 4, 0x4, -1, FLAG, 0x4},
    {"TVQ_SUB4_ZQ_MTYPE_PM", 4, 0x8, -1, FLAG, 0x8},
    {"TVQ_SUB4_ZQ_MTYPE_ANY", 4, 0x20, -1, FLAG, 0x20},
    {"TVQ_SUB4_ZQ_TEMPLATE", 4, 0x2, F(zqTmpls), TEXT, 0x2},
    {"TVQ_SUB4_ZQ_PREEMPTACTION_VM", 4, 0x10, F(zqVmActions), TEXT, 0x10},
    {"TVQ_SUB4_ZQ_MIGRATABLE", 4, 0x80000, -1, FLAG, 0x80000},
    {"TVQ_SUB4_ZQ_NOT_MIGRATABLE", 4, 0x100000, -1, FLAG, 0x100000},
    {"TVQ_SUB4_NETWORK", 4, 0x200, F(networkReq), TEXT, 0x200},
    {"TVQ_SUB4_ORPHAN_TERM_NO_WAIT", 4, 0x8000, -1, FLAG, 0x8000},
    {"TVQ_SUB4_HOST_FILE", 4, 0x10000, F(hostFile), TEXT, 0x10000},
    {"TVQ_SUB4_DATA_REQ", 4, 0x200000, F(dataReq), TEXT, 0x200000},
    {"TVQ_SUB4_DATA_USER_GROUP", 4, 0x800000, F(dataGrp), TEXT, 0x800000},
    {"TAV_SUB4_SUB_ENV_VARS", 4, 0x40000, F(subEnvVars), TEXT, 0x40000},
    {"TVQ_SUB_MEM_SWAP_HOST_LIMIT", 4, 0x20000, -1, FLAG, 0x20000},
};

#undef F

enum ExtForm { YESNO, PLAIN, ETEXT, EFLAG };

/* Rows taken from the extension list: the bit word (5 or 6, the words kept
 * under keys 1045 and 1088, or 4 for options4), the set bit, the key, the
 * form and the bit of the same word (delOptions4 for word 4) that writes
 * SUB_RESET, 0 for none. */
/* Like FieldRow, the name is held in the row. */
struct ExtRow {
    char name[24];
    int word;
    unsigned bit;
    int key;
    ExtForm form;
    unsigned reset;
};

const ExtRow kExtRows[] = {
    {"TVQ_SUB5_KUZ", 5, 0x8, SUBEXT_KUZ, YESNO, 0x20000000},
    {"TVQ_SUB5_STEP_CGROUP", 5, 0x10, SUBEXT_STEP_CGROUP, YESNO, 0},
    {"TVQ_SUB5_CORE_ISOLATION", 5, 0x2, SUBEXT_CORE_ISOLATION, PLAIN, 0x8000000},
    {"TVQ_SUB5_CN_MEM", 5, 0x4, SUBEXT_CN_MEM, PLAIN, 0x10000000},
    {"TVQ_SUB5_ALLOC_FLAGS", 5, 0x20, SUBEXT_ALLOC_FLAGS, ETEXT, 0x80000000},
    {"TVQ_SUB5_NNODES", 5, 0x40, SUBEXT_NNODES, PLAIN, 0},
    {"TVQ_SUB5_SMT", 5, 0x80, SUBEXT_SMT, PLAIN, 0x4000000},
    {"TVQ_SUB6_NOTIFY_EXIT", 6, 0x1, 0, EFLAG, 0x2},
    {"TVQ_SUB6_JOBAFF", 6, 0x10, SUBEXT_JOBAFF, ETEXT, 0x20},
    {"TVQ_SUB6_RC_ACCOUNT", 6, 0x40, SUBEXT_RC_ACCOUNT, ETEXT, 0x80},
    {"TVQ_SUB4_STAGE", 4, 0x40000000, SUBEXT_STAGE, ETEXT, 0x40000000},
};

/* The text between double quotes (or single quotes with singleQuote), a
 * backslash before every double quote inside. */
std::string quoted(const char *text, bool singleQuote = false) {
    char q = singleQuote ? '\'' : '"';
    std::string out(1, q);
    for (const char *p = text; *p; p++) {
        if (*p == '"') out += '\\';
        out += *p;
    }
    out += q;
    return out;
}

std::string plain(const char *text) {
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p == '"') out += '\\';
        out += *p;
    }
    return out;
}

std::string raw(const char *text) {
    return std::string("\"") + text + "\"";
}

/* The writer: every line goes through line(); the first failed write stops
 * the rest. */
struct Writer {
    FILE *fp;
    bool failed = false;
    void line(const char *name, const std::string &value) {
        if (failed) return;
        if (fprintf(fp, "%s=%s\n", name, value.c_str()) < 0) failed = true;
    }
};

int word(const struct submit *s, int w) {
    switch (w) {
    case 1: return s->options;
    case 2: return s->options2;
    case 3: return s->options3;
    default: return s->options4;
    }
}

int delWord(const struct submit *s, int w) {
    switch (w) {
    case 1: return s->delOptions;
    case 2: return s->delOptions2;
    case 3: return s->delOptions3;
    default: return s->delOptions4;
    }
}

void fieldRows(Writer &w, const struct submit *s, bool singleQuote) {
    const char *base = reinterpret_cast<const char *>(s);
    for (const FieldRow &r : kFieldRows) {
        bool set = (word(s, r.word) & r.bit) != 0;
        if (!r.name[0]) {
            if (set) w.line("TVQ_SUB_RERUNNABLE", "N");
            continue;
        }
        const char *text = nullptr;
        if (r.form == TEXT || r.form == TEXT_SQ) text = *reinterpret_cast<char *const *>(base + r.field);
        bool value = set && (r.field < 0 || r.form == NUMBER || r.form == NUMBER64 || text);
        if (value) {
            switch (r.form) {
            case TEXT: w.line(r.name, quoted(text)); break;
            case TEXT_SQ: w.line(r.name, quoted(text, singleQuote)); break;
            case FLAG: w.line(r.name, "Y"); break;
            case NUMBER:
                w.line(r.name, std::to_string(*reinterpret_cast<const int *>(base + r.field)));
                break;
            case NUMBER64:
                w.line(r.name, std::to_string(
                                   (int32_t)(uint32_t)(*reinterpret_cast<const time_t *>(base + r.field))));
                break;
            }
        } else if (delWord(s, r.word) & r.reset) {
            w.line(r.name, "SUB_RESET");
        }
    }
}

void extRows(Writer &w, const struct submit *s) {
    for (const ExtRow &r : kExtRows) {
        unsigned bits, reset;
        if (r.word == 4) {
            bits = (unsigned)s->options4;
            reset = (unsigned)s->delOptions4;
        } else {
            bits = getvalue4key(s->submitExt, r.word == 5 ? SUBEXT_OPTIONS5 : SUBEXT_OPTIONS6);
            reset = bits;
        }
        if (!(bits & r.bit)) {
            if (r.reset && (reset & r.reset)) w.line(r.name, "SUB_RESET");
            continue;
        }
        if (r.form == EFLAG) {
            w.line(r.name, "Y");
            continue;
        }
        const char *v = get_pairFromSubmit_ext(s->submitExt, r.key);
        if (!v) continue;
        switch (r.form) {
        case YESNO:
            if (!strcmp(v, "Y") || !strcmp(v, "y"))
                w.line(r.name, "Y");
            else if (!strcmp(v, "N") || !strcmp(v, "n"))
                w.line(r.name, "N");
            break;
        case PLAIN: w.line(r.name, plain(v)); break;
        default: w.line(r.name, quoted(v)); break;
        }
    }
}

/* An extension value as a base-10 number, or dflt when absent. */
int extInt(const struct submit *s, int key, int dflt) {
    const char *v = get_pairFromSubmit_ext(s->submitExt, key);
    return v ? (int)strtol(v, nullptr, 10) : dflt;
}

void copyText(char *dst, size_t size, const char *src) {
    if (src) snprintf(dst, size, "%s", src);
}

void gpuRow(Writer &w, const struct submit *s) {
    if (!(s->options4 & SUB4_GPU_REQ)) return;
    struct GpuReq g;
    initGpuReq(&g);
    g.num = extInt(s, SUBEXT_GPU_NUM, -1);
    g.numUnit = extInt(s, SUBEXT_GPU_UNIT, 0);
    g.mode = extInt(s, SUBEXT_GPU_MODE, 4);
    g.mps = extInt(s, SUBEXT_GPU_MPS, -1);
    g.jExclusive = extInt(s, SUBEXT_GPU_JEXCLUSIVE, -1);
    copyText(g.gmodel, sizeof g.gmodel, get_pairFromSubmit_ext(s->submitExt, SUBEXT_GPU_MODEL));
    copyText(g.gmem, sizeof g.gmem, get_pairFromSubmit_ext(s->submitExt, SUBEXT_GPU_MEM));
    copyText(g.gtile, sizeof g.gtile, get_pairFromSubmit_ext(s->submitExt, SUBEXT_GPU_TILE));
    g.aff = extInt(s, SUBEXT_GPU_AFFINITY, 1);
    g.block = extInt(s, SUBEXT_GPU_BLOCK, -1);
    g.gpack = extInt(s, SUBEXT_GPU_PACK, -1);
    g.glink = extInt(s, SUBEXT_GPU_NVLINK, -1);
    g.gvendor = extInt(s, SUBEXT_GPU_VENDOR, -1);
    char *text = getGpuReqAsString(&g);
    if (!text) {
        g.num = 1;
        g.mode = 0;
        g.mps = 0;
        g.jExclusive = 0;
        g.aff = 1;
        text = getGpuReqAsString(&g);
    }
    if (!text) return;
    w.line("TVQ_SUB4_GPU_REQ", quoted(text));
    free(text);
}

/* The command name of the job: the first word, or for a wrapped script the
 * first word of its first line that is not a comment. */
std::string commandName(const char *command) {
    std::string c(command);
    size_t p = 0;
    if (c.find("_USER_\\SCRIPT_") != std::string::npos) {
        size_t nl = c.find('\n');
        p = nl == std::string::npos ? c.size() : nl + 1;
        for (;;) {
            while (p < c.size() && (c[p] == ' ' || c[p] == '\t' || c[p] == '\n'))
                p++;
            if (p < c.size() && c[p] == '#') {
                size_t e = c.find('\n', p);
                p = e == std::string::npos ? c.size() : e + 1;
                continue;
            }
            break;
        }
        size_t eol = c.find('\n', p);
        std::string line = c.substr(p, eol == std::string::npos ? std::string::npos : eol - p);
        if (line.find("_USER_SCRIPT_") != std::string::npos) return "";
    }
    size_t e = p;
    while (e < c.size() && c[e] != ' ' && c[e] != '\t' && c[e] != '\n')
        e++;
    return c.substr(p, e - p);
}

void commandRows(Writer &w, const struct submit *s, int mode) {
    if ((mode & XSEND_MODE_NO_COMMAND) || !s->command) return;
    struct config_param key[] = {{"TVQ_SUB_COMMANDNAME", nullptr}, {nullptr, nullptr}};
    tq_readconfenv(key, getenv("TAV_ENVDIR"));
    bool wanted = key[0].paramValue != nullptr;
    free(key[0].paramValue);
    if (!wanted) return;
    std::string name, escaped = "\"";
    name = commandName(s->command);
    for (char ch : name) {
        if (ch == '"' || ch == '`' || ch == '\\' || ch == '$') escaped += '\\';
        escaped += ch;
    }
    w.line("TVQ_SUB_COMMANDNAME", escaped + "\"");
    char *one = unwrapCommandLine(s->command);
    char *line = one ? addBackSlashs(one) : nullptr;
    if (!line) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kFn, "addBackSlashs()");
        return;
    }
    w.line("TVQ_SUB_COMMAND_LINE", raw(line));
}

void listRow(Writer &w, const char *name, bool set, bool reset, int n, char **list) {
    if (set && n > 0 && list && list[0] && list[0][0]) {
        std::string v = "\"";
        for (int i = 0; i < n; i++) {
            if (i) v += ' ';
            v += list[i] ? list[i] : "";
        }
        w.line(name, v + "\"");
    } else if (!set && reset) {
        w.line(name, "SUB_RESET");
    }
}

void limitRows(Writer &w, const struct submit *s) {
    bool hard = isHardMemoryLimitJob(s->submitExt) != 0;
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        const char *mark = hard && i == 5 ? "!" : ""; /* the RSS limit of a hard-limit job */
        int v32 = s->rLimits[i];
        if (v32 == -2)
            w.line(subRLimitName[i], "SUB_RESET");
        else if (v32 != -1)
            w.line(subRLimitName[i], std::to_string(v32) + mark);
        int64_t v64 = s->rLimits64[i];
        if (v64 == -2)
            w.line(subRLimitName[i], "SUB_RESET");
        else if (v64 != -1)
            w.line(subRLimitName[i], std::to_string((long long)v64) + mark);
    }
}

void taskRow(Writer &w, const char *name, int v) {
    if (v == 0 || v == kDefaultTasks) return;
    w.line(name, v == kResetTasks ? std::string("SUB_RESET") : std::to_string(v));
}

void timeRow(Writer &w, const char *name, time_t v) {
    if (v == 0) return;
    w.line(name, v == -2 ? std::string("SUB_RESET") : std::to_string((int32_t)(uint32_t)v));
}

void usageRows(Writer &w, const struct submit *s) {
    if (!s->resReq) return;
    struct resReqMax max = {0, 0};
    int flags = (s->options3 & SUB3_RESREQ_CHECK_ONLY) ? RESREQ_START_FLAGS | RESREQ_START_CHECK_ONLY
                                                       : RESREQ_START_FLAGS;
    if (getResReqMaxima_r(s->resReq, &max, flags) < 0) return;
    auto up = [](float v) { return std::to_string((long long)std::ceil(v)); };
    if (max.mem > 0) w.line("TVQ_SUB_MEM_USAGE", up(max.mem));
    if (max.swp > 0) w.line("TVQ_SUB_SWP_USAGE", up(max.swp));
}

void transferRows(Writer &w, const struct submit *s) {
    if (s->delOptions & SUB_OTHER_FILES) {
        w.line("TVQ_SUB_OTHER_FILES", "SUB_RESET");
        return;
    }
    if (!(s->options & SUB_OTHER_FILES)) return;
    w.line("TVQ_SUB_OTHER_FILES", std::to_string(s->nxf));
    for (int i = 0; i < s->nxf && s->xf; i++) {
        const struct xFile &x = s->xf[i];
        std::string v = "\"";
        v += x.subFn ? x.subFn : "";
        v += ' ';
        if (x.options & 0x20) v += '@';
        if (x.options & 0x1)
            v += '>';
        else if (x.options & 0x4)
            v += ">>";
        if (x.options & 0x8)
            v += "<<";
        else if (x.options & 0x2)
            v += '<';
        v += ' ';
        v += x.execFn ? x.execFn : "";
        w.line(("TVQ_SUB_OTHER_FILES_" + std::to_string(i)).c_str(), v + "\"");
    }
}

void additionalRows(Writer &w, const struct submit *s) {
    if (!packMode) {
        if (additionXsendInfo) {
            w.line("TVQ_SUB_ADDITIONAL", raw(additionXsendInfo));
            putEnv("TVQ_SUB_ADDITIONAL", additionXsendInfo);
        }
        if (additionXshiftInfo) {
            w.line("TVQ_SWITCH_ADDITIONAL", raw(additionXshiftInfo));
            putEnv("TVQ_SWITCH_ADDITIONAL", additionXshiftInfo);
            putEnv("TVQ_SUB_ADDITIONAL", additionXshiftInfo);
        }
        return;
    }
    const char *v = get_pairFromSubmit_ext(s->submitExt, SUBEXT_PACK_XSEND_ARG);
    if (v) {
        w.line("TVQ_SUB_ADDITIONAL", raw(v));
        putEnv("TVQ_SUB_ADDITIONAL", v);
    }
}

void removeModifyFiles() {
    for (const char *var : {"TVQ_SUB_MODIFY_FILE", "TVQ_SUB_MODIFY_ENVFILE"}) {
        const char *p = getenv(var);
        if (p && *p) unlink(p);
    }
}

} // namespace

int writeXsendParams(FILE *fp, const struct submit *s, int mode) {
    if (!fp || !s) return -1;
    const char *sq = tvqParams[TVQP_TVQ_XSEND_SINGLE_QUOTE].paramValue;
    Writer w{fp};
    fieldRows(w, s, sq && !strcasecmp(sq, "y"));
    extRows(w, s);
    gpuRow(w, s);
    if (mode == XSEND_MODE_SWITCH) {
        if (s->queue) w.line("TVQ_SWITCH_QUEUE", quoted(s->queue));
        w.line("TVQ_SWITCH", "Y");
        const char *job = get_pairFromSubmit_ext(s->submitExt, SUBEXT_SWITCH_JOBID);
        if (job) w.line("TVQ_SWITCH_JOB", quoted(job));
    }
    commandRows(w, s, mode);
    listRow(w, "TVQ_SUB_HOSTS", s->options & SUB_HOST, s->delOptions & SUB_HOST, s->numAskedHosts,
            s->askedHosts);
    listRow(w, "TVQ_NOQ_SUB_CLUSTERS", s->options4 & SUB4_CLUSTERS, s->delOptions4 & SUB4_CLUSTERS,
            s->numAskedClusters, s->askedClusters);
    if (mode != XSEND_MODE_SWITCH) limitRows(w, s);
    taskRow(w, "TVQ_SUB_NUM_PROCESSORS", s->numProcessors);
    taskRow(w, "TVQ_SUB_MAX_NUM_PROCESSORS", s->maxNumProcessors);
    taskRow(w, "TVQ_SUB_NUM_TASKS", s->numProcessors);
    taskRow(w, "TVQ_SUB_MAX_NUM_TASKS", s->maxNumProcessors);
    timeRow(w, "TVQ_SUB_BEGIN_TIME", s->beginTime);
    timeRow(w, "TVQ_SUB_TERM_TIME", s->termTime);
    usageRows(w, s);
    transferRows(w, s);
    if ((s->options2 & SUB2_EXTSCHED) && s->extsched) w.line("TVQ_SUB_EXTSCHED_PARAM", raw(s->extsched));
    additionalRows(w, s);
    return w.failed ? -1 : 0;
}

int runBatchXsend(struct lenData *out, struct submit *sub, int mode) {
    if (out) {
        out->len = 0;
        out->data = nullptr;
    }
    if (!sub) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    xsendModifyFilesMayExist();
    if (packMode) {
        int fd = open("/dev/null", O_RDWR);
        if (fd < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kFn, "open");
        } else {
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2) close(fd);
        }
    }
    const char *server = genParams_[TAV_SERVERDIR].paramValue;
    if (!server) server = tvqParams[TVQP_TAV_SERVERDIR].paramValue;
    char prog[kProgPathLen];
    struct stat st;
    if (!server || snprintf(prog, sizeof prog, "%s/%s", server, XSENDALL_PROG) >= (int)sizeof prog ||
        stat(prog, &st) < 0)
        return 0;

    struct timeval tv;
    gettimeofday(&tv, nullptr);
    char path[kParmPathLen];
    const char *host = tq_getmyhostname2();
    const char *tmp = tqTmpDir_ && *tqTmpDir_ ? tqTmpDir_ : getTempDir_();
    int n = host ? snprintf(path, sizeof path, "%s/.tvqsubparm.%d.%u.%u.%u.%s", tmp, (int)getpid(),
                            (unsigned)tv.tv_sec, (unsigned)tv.tv_usec, (unsigned)getuid(), host)
                 : snprintf(path, sizeof path, "%s/.tvqsubparm.%d.%u.%u.%u", tmp, (int)getpid(),
                            (unsigned)tv.tv_sec, (unsigned)tv.tv_usec, (unsigned)getuid());
    if (n < 0 || n >= (int)sizeof path) {
        errno = ENAMETOOLONG;
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", kFn, "fopen", path);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    /* The file shows the job's options: only its owner may read it, and it
     * is never one that somebody else left under the same name. */
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    /* xsendall reads it as the real user: a process with another effective
     * user (the post-submission run of a set-user-ID command) hands the
     * file to the real user rather than opening it to everybody. */
    if (fd >= 0 && geteuid() != getuid()) (void)!fchown(fd, getuid(), getgid());
    FILE *fp = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!fp) {
        int keep = errno;
        if (fd >= 0) {
            close(fd);
            unlink(path);
        }
        errno = keep;
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", kFn, "fopen", path);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    int wrote = writeXsendParams(fp, sub, mode);
    int keep = errno;
    if (fclose(fp) != 0 || wrote < 0) {
        if (wrote >= 0) keep = errno;
        tq_syslog(
            LOG_ERR,
            "Writing to %s failed: %s. The job will be submitted, but no changes in xsend will apply, if "
            "applicable.",
            path, strerror(keep));
    }

    putEnv("TVQ_SUB_ABORT_VALUE", XSEND_ABORT_VALUE);
    putEnv("TVQ_SUB_PARM_FILE", path);
    if (mode == XSEND_MODE_SWITCH) {
        putEnv("TVQ_SWITCH_ABORT_VALUE", XSEND_ABORT_VALUE);
        putEnv("TVQ_SWITCH_PARM_FILE", path);
    }
    static const int methodRows[] = {TVQP_TVQ_XSEND_METHOD, TVQP_TVQ_XSHIFT_METHOD,
                                     TVQP_TVQ_SUB_ADDITIONAL_REMOVAL_FROM_PARAMFILE};
    for (int row : methodRows)
        if (tvqParams[row].paramValue) putEnv(tvqParams[row].paramName, tvqParams[row].paramValue);
    if (mode != XSEND_MODE_SWITCH) unsetenv("TVQ_SWITCH");

    struct lenData local = {0, nullptr};
    int rc = runXSendall_(out ? out : &local, nullptr);
    free(local.data);
    if (rc < 0 && (logclass & LC_TRACE)) tq_syslog(LOG_DEBUG, kRunFailed, kFn, rc);
    unlink(path);
    if (rc == -2) {
        tvqerrno = TVQE_XSEND_ABORTED;
        removeModifyFiles();
        return -1;
    }
    return 0;
}
