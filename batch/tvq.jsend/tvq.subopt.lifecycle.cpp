/* The handlers of the job's life cycle: begin and termination times,
 * warnings, dependency, checkpoint, migration, requeue, rerun, signal and
 * exceptions. */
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

int hTime(Ctx &c, const OptRow &r) {
    time_t &field = r.bit ? c.req->beginTime : c.req->termTime;
    if (field != 0) return 0;
    time_t t = 0;
    int rc = gettimeforTodayNew(c.value, &t);
    if (rc == -2) {
        time_t last = 2147483647;
        return say(c, "%s: Time specified must be earlier than %s", c.value, i18n_ctime(0, 1, &last));
    }
    if (rc < 0) {
        tvqerrno = TVQE_BAD_TIME;
        if (c.errMsg) return say(c, "%s: %s", c.value, tvq_sysmsg());
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    field = t;
    return 0;
}

int hWarnTime(Ctx &c, const OptRow &) {
    int s = parseWarningPeriod(c.value);
    if (s < 1) {
        tvqerrno = TVQE_BAD_WARNING_TIME;
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    c.req->warningTimePeriod = s;
    c.req->options2 |= SUB2_WARNING_TIME_PERIOD;
    return 0;
}

int hWarnAction(Ctx &c, const OptRow &) {
    char *copy = strdup(c.value);
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->warningAction);
    c.req->warningAction = copy;
    if (getSigVal(c.value) < 0) {
        tvqerrno = TVQE_BAD_WARNING_ACTION;
        return say(c, "%s: %s", c.value, tvq_sysmsg());
    }
    c.req->options2 |= SUB2_WARNING_ACTION;
    return 0;
}

int hTi(Ctx &c, const OptRow &) {
    /* The reset forms are only in the modification vocabulary. */
    if (c.req->delOptions & SUB_DEPEND_COND) return say(c, "Cannot specify -wn and -ti at the same time");
    c.req->options4 |= SUB4_ORPHAN_TERM_NO_WAIT;
    return 0;
}

int hCheckpoint(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    char *p = c.value;
    while (*p == ' ')
        p++;
    char *dir = p;
    p += strcspn(p, " ");
    bool more = *p != '\0';
    if (more) *p++ = '\0';
    bool havePeriod = false, haveInit = false, haveMethod = false;
    while (more) {
        while (*p == ' ')
            p++;
        if (!*p) break;
        char *w = p;
        p += strcspn(p, " ");
        more = *p != '\0';
        if (more) *p++ = '\0';
        if (isdigit((unsigned char)w[0])) {
            if (havePeriod || !isint_(w) || atoll(w) * 60 < 1)
                return say(c, "%s: Bad checkpoint period value", w);
            havePeriod = true;
            q->chkpntPeriod = (time_t)atoll(w) * 60;
            q->options |= SUB_CHKPNT_PERIOD;
        } else if (strncmp(w, "init=", 5) == 0) {
            const char *v = w + 5;
            if (haveInit)
                return say(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
            if (!*v)
                return say(c,
                           "%s: Syntax error. Specify a positive integer for initial checkpoint period: "
                           "init=<minutes>",
                           w);
            /* The initial period travels in seconds in a 32-bit field. */
            if (!isint_(v) || atoll(v) * 60 < 1 || atoll(v) * 60 > 2147483647LL)
                return say(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
            haveInit = true;
            q->initChkpntPeriod = (int)(atoll(v) * 60);
            q->options3 |= SUB3_INIT_CHKPNT_PERIOD;
        } else if (strncmp(w, "method=", 7) == 0) {
            if (haveMethod || !w[7])
                return say(c, "%s: Syntax error. Correct syntax is method=name of your checkpoint method", w);
            haveMethod = true;
            setenv("TVQ_XFREEZE_METHOD", w + 7, 1);
        } else {
            return say(
                c,
                "%s: Syntax error. Correct syntax is jsend -k \"chkpnt_dir "
                "[init=<initial_checkpoint_period>] [<checkpoint_period>] [method=<checkpoint_method>]\"",
                w);
        }
    }
    q->chkpntDir = dir;
    q->options |= SUB_CHKPNT_DIR;
    return 0;
}

int hMig(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!isint_(c.value) || atoll(c.value) * 60 < 0 || atoll(c.value) * 60 > 2147483647LL)
        return say(
            c, "%s: Incorrect migration threshold value. Specify a number greater than or equal to zero (0)",
            c.value);
    c.req->migThreshold = atoi(c.value) * 60;
    c.req->options3 |= SUB3_MIG_THRESHOLD;
    return 0;
}

int hRequeue(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    c.req->options3 |= SUB3_JOB_REQUEUE;
    if (strlen(c.value) > 511) return say(c, "%s: Requeue exit values are too long", c.value);
    c.req->requeueEValues = c.value;
    return 0;
}

int hRerun(Ctx &c, const OptRow &) {
    if (c.req->options3 & 0x100)
        return say(c, "You cannot set a job to be rerunnable and not-rerunnable at the same time");
    c.req->options |= SUB_RERUNNABLE;
    return 0;
}

/* Outside modify mode only: there -rn is the reset form of -r. */
int hNoRerun(Ctx &c, const OptRow &) {
    if (c.req->options & SUB_RERUNNABLE)
        return say(c, "You cannot set a job to be rerunnable and not-rerunnable at the same time");
    c.req->options3 |= 0x100;
    return 0;
}

int hSignal(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    int sig = getSigVal(c.value);
    if (sig < 0) return say(c, "%s: Illegal signal value", c.value);
    c.req->sigValue = sig;
    c.req->options |= SUB_WINDOW_SIG;
    return 0;
}

/* -X: exception handlers; every -X of the record adds its text after a
 * ";". */
int hExcept(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    submit *q = c.req;
    const char *v = c.value;
    while (*v == ' ' || *v == '\t')
        v++;
    size_t old = q->exceptList ? strlen(q->exceptList) : 0;
    size_t len = strlen(v);
    char *grown = static_cast<char *>(realloc(q->exceptList, old + 1 + len + 1));
    if (!grown) {
        if (!c.errMsg) return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory for -X option");
        if (q->exceptList) return say(c, "Unable to allocate memory for -X option");
        return say(c, "%s: %s() failed, %m.", "addExcept", "malloc");
    }
    if (old) grown[old++] = ';';
    memcpy(grown + old, v, len + 1);
    q->exceptList = grown;
    q->options |= SUB_EXCEPT;
    return 0;
}

} // namespace subopt
