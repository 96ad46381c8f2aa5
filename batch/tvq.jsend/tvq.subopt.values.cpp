/* The handlers of plain option values: a text field, a flag, a value kept
 * under an extension key, one character of a fixed set, a number. */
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

static int tooLongCheck(Ctx &c, const OptRow &r) {
    if (r.maxLen && strlen(c.value) > r.maxLen) {
        const char *why = tooLongOf(r);
        if (strstr(why, "%s")) return say(c, why, c.value);
        return say(c, "%s", why);
    }
    return 0;
}

/* A text field: gate, length check, store, bit. */
int hText(Ctx &c, const OptRow &r) {
    if (r.gated && !gateOpen(c, r.word, r.bit)) return 0;
    if (tooLongCheck(c, r)) return -1;
    textField(c.req, r.field) = c.value;
    if (r.bit) setBits(c.req, r.word, r.bit);
    return 0;
}

/* A flag: gate, bit. */
int hFlag(Ctx &c, const OptRow &r) {
    if (r.gated && !gateOpen(c, r.word, r.bit)) return 0;
    return setBits(c.req, r.word, r.bit);
}

/* A value kept unchanged under an extension key. */
int hExt(Ctx &c, const OptRow &r) {
    if (r.gated && r.bit && !gateOpen(c, r.word, r.bit)) return 0;
    if (setExt(c, r.extKey, c.value)) return -1;
    return r.bit ? setBits(c.req, r.word, r.bit) : 0;
}

/* An extension value stored only while the key is absent. */
int hExtOnce(Ctx &c, const OptRow &r) {
    if (get_pairFromSubmit_ext(c.req->submitExt, r.extKey)) return 0;
    if (r.why && !isint_(c.value)) return say(c, "-%s: %s", r.name, tooLongOf(r));
    if (setExt(c, r.extKey, c.value)) return -1;
    return r.bit ? setBits(c.req, r.word, r.bit) : 0;
}

/* -kuz, -step_cgroup, -core_isolation: one character of a fixed set. */
struct Choice {
    const char *name;
    const char *allowed;
    const char *why;
};
const Choice choices[] = {
    {"kuz", "yYnNdD", "value must be y, Y, n, N, d, or D"},
    {"step_cgroup", "yYnN", "value must be y, Y, n, or N"},
    {"core_isolation", "0123456", "value must be 0|1|2|3|4|5|6"},
};

int hExtChoice(Ctx &c, const OptRow &r) {
    for (const Choice &ch : choices) {
        if (strcmp(ch.name, r.name) != 0) continue;
        if (strlen(c.value) != 1 || !strchr(ch.allowed, c.value[0]))
            return say(c, "-%s: %s", ch.name, ch.why);
        if (!gateOpen(c, r.word, r.bit)) return 0;
        if (setExt(c, r.extKey, c.value)) return -1;
        return setBits(c.req, r.word, r.bit);
    }
    return usage(c);
}

int hCnMem(Ctx &c, const OptRow &r) {
    if (!isint_(c.value)) return say(c, "%s: %s", "-cn_mem", "the value must be a positive integer");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (setExt(c, r.extKey, c.value)) return -1;
    return setBits(c.req, r.word, r.bit);
}

int hSmt(Ctx &c, const OptRow &r) {
    if (!isint_(c.value) || atoi(c.value) < 0)
        return say(c, "%s: %s", "-smt", "This value must be a positive integer");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    char buf[16];
    snprintf(buf, sizeof buf, "%d", atoi(c.value));
    if (setExt(c, r.extKey, buf)) return -1;
    return setBits(c.req, r.word, r.bit);
}

} // namespace subopt
