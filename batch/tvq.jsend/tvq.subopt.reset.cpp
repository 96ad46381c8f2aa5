/* The reset forms of modify mode: each clears what an option set in the
 * job, and an option given after its own reset form is refused. */
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.jsend/tvq.subopt.int.h"

namespace subopt {

const char modifyAndReset[] = "You cannot modify and reset at the same time";

/* How a reset form clears what a job has. */
enum ResetKind {
    RESET_BITS,  /* a reset bit in a reset word (or in option word 5 or 6) */
    RESET_LIMIT, /* -2 in the limit */
    RESET_TIME,  /* -2 in the begin or termination time */
    RESET_TASKS  /* the largest task counts and a reset bit */
};

/* One reset form.  of: the options it resets, blank-separated.  setWord,
 * setBit: what those options set (a reset form given after them is a
 * conflict).  delWord, delBit: the reset bit, in delOptions to
 * delOptions4 (1 to 4) or in option word 5 or 6.  index: the limit, or 0
 * begin / 1 termination time.  conflict: the message of a conflict, the
 * common one going to the standard error stream.  extra: a further check,
 * run first. */
enum ResetExtra : unsigned char { EXTRA_NONE, EXTRA_NOTIFY, EXTRA_DEPEND };
enum ResetConflict : unsigned char { CONFLICT_COMMON, CONFLICT_TI_TIN };
/* The names are held in the row and the further check and message are
 * named by number, so that the table needs no relocation at start and
 * stays read-only; a name too long for its field does not compile. */
struct ResetRow {
    char name[16];
    char of[16];
    ResetKind kind;
    int setWord;
    unsigned setBit;
    int delWord;
    unsigned delBit;
    int index;
    ResetConflict conflict;
    ResetExtra extra;
};

static int resetNotify(Ctx &c) {
    if (c.sawNe) return say(c, "Cannot specify -Nn and -Ne at the same time");
    c.sawNn = true;
    return setBits(c.req, 6, 0x2);
}

static int resetDepend(Ctx &c) {
    if (c.req->options4 & SUB4_ORPHAN_TERM_NO_WAIT)
        return say(c, "Cannot specify -wn and -ti at the same time");
    return 0;
}

const char tiAndTin[] = "Cannot specify -ti and -tin at the same time";

#define BITS(n, of, sw, sb, dw, db)                                                                          \
    { n, of, RESET_BITS, sw, sb, dw, db, 0, CONFLICT_COMMON, EXTRA_NONE }
#define LIMIT(n, of, i)                                                                                      \
    { n, of, RESET_LIMIT, 0, 0, 0, 0, i, CONFLICT_COMMON, EXTRA_NONE }

const ResetRow resets[] = {
    BITS("Jn", "J", 1, SUB_JOB_NAME, 1, 0x1),
    BITS("Jdn", "Jd", 3, SUB3_JOB_DESCRIPTION, 3, 0x2000000),
    BITS("qn", "q", 1, SUB_QUEUE, 1, 0x2),
    BITS("Pn", "P", 1, SUB_PROJECT_NAME, 1, 0x2000000),
    BITS("Lpn", "Lp", 2, SUB2_LICENSE_PROJECT, 2, 0x200000),
    BITS("Gn", "G", 1, SUB_USER_GROUP, 1, 0x200),
    BITS("gn", "g", 2, SUB2_JOB_GROUP, 2, 0x40000),
    BITS("slan", "sla", 2, SUB2_SLA, 2, 0x80000),
    BITS("spn", "sp", 2, SUB2_JOB_PRIORITY, 2, 0x200),
    BITS("Un", "U", 2, SUB2_USE_RSV, 2, 0x8000),
    BITS("appn", "app", 3, SUB3_APP, 3, 0x1),
    BITS("apsn", "aps", 3, SUB3_ABSOLUTE_PRIORITY, 3, 0x4),
    BITS("Bn", "B", 1, SUB_NOTIFY_BEGIN, 1, 0x100),
    BITS("xn", "x", 1, SUB_EXCLUSIVE, 1, 0x40),
    BITS("un", "u", 1, SUB_MAIL_USER, 1, 0x400000),
    {"Nn", "N", RESET_BITS, 1, SUB_NOTIFY_END, 1, 0x80, 0, CONFLICT_COMMON, EXTRA_NOTIFY},
    BITS("notifyn", "notify", 6, 0x4, 6, SUB6_NOTIFY),
    {"bn", "b", RESET_TIME, 0, 0, 0, 0, 0, CONFLICT_COMMON, EXTRA_NONE},
    {"tn", "t", RESET_TIME, 0, 0, 0, 0, 1, CONFLICT_COMMON, EXTRA_NONE},
    {"wn", "w", RESET_BITS, 1, SUB_DEPEND_COND, 1, 0x20000, 0, CONFLICT_COMMON, EXTRA_DEPEND},
    {"tin", "ti", RESET_BITS, 4, SUB4_ORPHAN_TERM_NO_WAIT, 4, 0x8000, 0, CONFLICT_TI_TIN, EXTRA_NONE},
    BITS("wtn", "wt", 2, SUB2_WARNING_TIME_PERIOD, 2, 0x2000),
    BITS("wan", "wa", 2, SUB2_WARNING_ACTION, 2, 0x4000),
    BITS("kn", "k", 1, SUB_CHKPNT_DIR | SUB_CHKPNT_PERIOD, 1, 0xc00),
    BITS("mign", "mig", 3, SUB3_MIG_THRESHOLD, 3, 0x800),
    BITS("Qn", "Q", 3, SUB3_JOB_REQUEUE, 3, 0x200),
    BITS("arn", "ar", 3, SUB3_AUTO_RESIZABLE, 3, 0x40000),
    BITS("rn", "r", 1, SUB_RERUNNABLE, 1, 0x4000),
    BITS("rncn", "rnc", 3, SUB3_NOTIFY_CMD, 3, 0x80000),
    BITS("En", "E", 1, SUB_PRE_EXEC, 1, 0x100000),
    BITS("Epn", "Ep", 3, SUB3_POST_EXEC, 3, 0x10),
    BITS("Ln", "L", 1, SUB_LOGIN_SHELL, 1, 0x200000),
    BITS("uln", "ul", 3, SUB3_USER_SHELL_LIMITS, 3, 0x20),
    BITS("cwdn", "cwd", 3, SUB3_CWD, 3, 0x40),
    BITS("sn", "s", 1, SUB_WINDOW_SIG, 1, 0x8000),
    BITS("Xn", "X", 1, SUB_EXCEPT, 1, 0x20000000),
    BITS("Rn", "R", 1, SUB_RES_REQ, 1, 0x40000),
    BITS("mn", "m", 1, SUB_HOST, 1, 0x4),
    {"nn", "n", RESET_TASKS, 0, 0, 2, 0x400, 0, CONFLICT_COMMON, EXTRA_NONE},
    BITS("hostfilen", "hostfile", 4, SUB4_HOST_FILE, 4, 0x10000),
    BITS("clustersn", "clusters", 4, SUB4_CLUSTERS, 4, 0x80),
    LIMIT("cn", "c", 0),
    LIMIT("Fn", "F", 1),
    LIMIT("Dn", "D", 2),
    LIMIT("Sn", "S", 3),
    LIMIT("Cn", "C", 4),
    LIMIT("Mn", "M", 5),
    LIMIT("vn", "v", 8),
    LIMIT("Wn", "W", 9),
    LIMIT("pn", "p", 10),
    LIMIT("Tn", "T", 11),
    BITS("Wen", "We We+ Wep", 3, SUB3_RUNTIME_ESTIMATION, 3, 0x80),
    BITS("hln", "hl", 4, SUB4_MEM_SWAP_HOST_LIMIT, 4, 0x20000),
    BITS("in", "i", 1, SUB_IN_FILE, 1, 0x8),
    BITS("isn", "is", 2, SUB2_IN_FILE_SPOOL, 2, 0x80),
    BITS("on", "o oo", 1, SUB_OUT_FILE, 1, 0x10),
    BITS("en", "e eo", 1, SUB_ERR_FILE, 1, 0x20),
    BITS("fn", "f", 1, SUB_OTHER_FILES, 1, 0x80000),
    BITS("outdirn", "outdir", 4, SUB4_OUTDIR, 4, 0x40),
    BITS("Zsn", "Zs", 2, SUB2_JOB_CMD_SPOOL, 2, 0x100),
    BITS("gpun", "gpu", 4, SUB4_GPU_REQ, 4, 0x10000000),
    BITS("networkn", "network", 4, SUB4_NETWORK, 4, 0x200),
    BITS("datan", "data", 4, SUB4_DATA_REQ, 4, 0x200000),
    BITS("datagrpn", "datagrp", 4, SUB4_DATA_USER_GROUP, 4, 0x800000),
    BITS("stagen", "stage", 4, SUB4_STAGE, 4, 0x40000000),
    BITS("jobaffn", "jobaff", 6, SUB6_JOBAFF, 6, 0x20),
    BITS("freqn", "freq", 4, SUB4_FREQUENCY, 4, 0x800),
    BITS("ptln", "ptl", 4, SUB4_PEND_TIME_LIMIT, 4, 0x2000000),
    BITS("eptln", "eptl", 4, SUB4_ELIGIBLE_PEND_TIME_LIMIT, 4, 0x4000000),
    BITS("zq_tmpln", "zq_tmpl", 4, 0x1 | SUB4_ZQ_TEMPLATE, 4, 0x2),
    BITS("zq_vmactionn", "zq_vmaction", 4, SUB4_ZQ_PREEMPTACTION_VM, 4, 0x10),
    BITS("zq_livemigvmn", "zq_livemigvm", 4, SUB4_ZQ_MIGRATABLE | SUB4_ZQ_NOT_MIGRATABLE, 4, 0x180000),
    BITS("smtn", "smt", 5, SUB5_SMT, 5, 0x4000000),
    BITS("core_isolationn", "core_isolation", 5, SUB5_CORE_ISOLATION, 5, 0x8000000),
    BITS("cn_memn", "cn_mem", 5, SUB5_CN_MEM, 5, 0x10000000),
    BITS("kuzn", "kuz", 5, SUB5_KUZ, 5, 0x20000000),
    BITS("step_cgroupn", "step_cgroup", 5, SUB5_STEP_CGROUP, 5, 0x40000000),
    BITS("alloc_flagsn", "alloc_flags", 5, SUB5_ALLOC_FLAGS, 5, 0x80000000u),
    BITS("rcacctn", "rcacct", 6, SUB6_RC_ACCOUNT, 6, 0x80),
};

#undef BITS
#undef LIMIT

static const ResetRow *findReset(const char *name) {
    for (const ResetRow &r : resets)
        if (strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

/* The reset form of an option, if it has one. */
static const ResetRow *resetOf(const char *name) {
    for (const ResetRow &r : resets) {
        for (const char *p = r.of; *p;) {
            size_t n = strcspn(p, " ");
            if (n == strlen(name) && strncmp(p, name, n) == 0) return &r;
            p += n;
            p += strspn(p, " ");
        }
    }
    return nullptr;
}

template <typename Record> auto &resetTime(Record &q, const ResetRow &r) {
    return r.index == 0 ? q.beginTime : q.termTime;
}

static bool limitHeld(const submit *q, int i) {
    return (q->rLimits[i] != -1 && q->rLimits[i] != -2) || (q->rLimits64[i] != -1 && q->rLimits64[i] != -2);
}

/* Whether the reset form was given for this record already. */
static bool resetGiven(const Ctx &c, const ResetRow &r) {
    const submit *q = c.req;
    switch (r.kind) {
    case RESET_LIMIT: return q->rLimits[r.index] == -2;
    case RESET_TIME: return resetTime(*q, r) == -2;
    case RESET_TASKS: return (q->delOptions2 & (int)r.delBit) != 0;
    default: break;
    }
    switch (r.delWord) {
    case 1: return (q->delOptions & (int)r.delBit) != 0;
    case 2: return (q->delOptions2 & (int)r.delBit) != 0;
    case 3: return (q->delOptions3 & (int)r.delBit) != 0;
    case 4: return (q->delOptions4 & (int)r.delBit) != 0;
    default: return (word(q, r.delWord) & r.delBit) != 0;
    }
}

/* A conflict between an option and its reset form.  The common message
 * goes to the standard error stream even with an error buffer, except for
 * the times and task counts. */
static int resetConflict(Ctx &c, const ResetRow &r) {
    if (r.conflict == CONFLICT_TI_TIN) return say(c, "%s", tiAndTin);
    if (r.kind == RESET_TIME || r.kind == RESET_TASKS) return say(c, "%s", modifyAndReset);
    return sayStderr(c, "%s", modifyAndReset);
}

static int setResetBit(submit *q, int w, unsigned bit) {
    int *del = w == 1   ? &q->delOptions
               : w == 2 ? &q->delOptions2
               : w == 3 ? &q->delOptions3
                        : &q->delOptions4;
    if (w > 4) return setBits(q, w, bit);
    *del = (int)((unsigned)*del | bit);
    return 0;
}

static int applyReset(Ctx &c, const ResetRow &r) {
    submit *q = c.req;
    if (r.extra == EXTRA_NOTIFY && resetNotify(c) != 0) return -1;
    if (r.extra == EXTRA_DEPEND && resetDepend(c) != 0) return -1;
    switch (r.kind) {
    case RESET_LIMIT:
        if (limitHeld(q, r.index)) return resetConflict(c, r);
        q->rLimits[r.index] = -2;
        if (r.index == 5 && disableJobHardMemoryLimit(&q->submitExt) != 0)
            return batchErr(c, TVQE_NO_MEM, nullptr);
        break;
    case RESET_TIME: {
        time_t &t = resetTime(*q, r);
        if (t != 0 && t != -2) return resetConflict(c, r);
        t = -2;
        break;
    }
    case RESET_TASKS:
        if (q->numProcessors != 0 && !resetGiven(c, r)) return resetConflict(c, r);
        q->numProcessors = q->maxNumProcessors = 0x7fffffff;
        q->delOptions2 |= (int)r.delBit;
        break;
    default:
        if (word(q, r.setWord) & r.setBit) return resetConflict(c, r);
        if (setResetBit(q, r.delWord, r.delBit) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
        break;
    }
    /* A reset changes the job as the option would. */
    std::string first(r.of, strcspn(r.of, " "));
    if (const OptRow *opt = findRow(first.c_str())) q->options2 |= (int)opt->marker;
    return 0;
}

/* The reset forms that the submission vocabulary also lists as flags. */
int hReset(Ctx &c, const OptRow &r) {
    return applyReset(c, *findReset(r.name));
}

/* In modify mode: a reset form is applied, and an option given after its
 * own reset form is refused.  False when the name is neither; else *rc is
 * the result. */
bool handleReset(Ctx &c, int *rc) {
    if (const ResetRow *reset = findReset(c.name)) {
        *rc = applyReset(c, *reset);
        return true;
    }
    if (const ResetRow *reset = resetOf(c.name); reset && resetGiven(c, *reset)) {
        *rc = resetConflict(c, *reset);
        return true;
    }
    return false;
}

} // namespace subopt
