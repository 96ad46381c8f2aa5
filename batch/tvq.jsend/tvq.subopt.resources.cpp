/* The handlers of the further requests: data, staging, network, job
 * affinity, GPU, frequency, pending time limits and the virtual machine
 * options. */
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

int hDataGrp(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!c.value || !*c.value) return say(c, "Data group must be specified");
    std::string v = c.value;
    size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
    if (b == std::string::npos)
        return say(c, "Data group <%s> is not valid. Specify an existing group", c.value);
    char *copy = strdup(v.substr(b, e - b + 1).c_str());
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->dataGrp);
    c.req->dataGrp = copy;
    c.req->options4 |= SUB4_DATA_USER_GROUP;
    return 0;
}

int hData(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (!c.value || !*c.value) return say(c, "Data specification file must be specified");
    std::string joined = c.req->dataReq ? std::string(c.req->dataReq) + " " + c.value : c.value;
    char *copy = strdup(joined.c_str());
    if (!copy) return batchErr(c, TVQE_NO_MEM, nullptr);
    free(c.req->dataReq);
    c.req->dataReq = copy;
    c.req->options4 |= SUB4_DATA_REQ;
    return 0;
}

int hStage(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (get_pairFromSubmit_ext(c.req->submitExt, SUBEXT_STAGE))
        return say(c, "Multiple -stage options are not supported");
    if (!*c.value) return say(c, "Stage requirement must be specified");
    int64_t least = 0, most = 0;
    if (parseStageReq(c.value, &least, &most, nullptr, nullptr) != 0)
        return say(c, "Stage requirement syntax is not valid");
    if (setExt(c, SUBEXT_STAGE, c.value)) return -1;
    c.req->options4 |= SUB4_STAGE;
    return 0;
}

int hNetwork(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    struct networkReq scratch;
    int rc = getNetworkReqFromString(c.value, &scratch);
    freeNetworkReq(&scratch);
    if (rc != 0) return batchErr(c, rc, nullptr);
    return hText(c, r);
}

/* Checked even when an earlier source already gave the requirement.  The
 * syntax error goes to the standard error stream whoever called, also when
 * the caller collects the other refusals in its buffer; such a caller
 * reports the refusal on a line of its own later (a pack line by its
 * number), so the text ends its line. */
int hJobAff(Ctx &c, const OptRow &r) {
    if (hExt(c, r)) return -1;
    if (parseJobAff(c.value, nullptr, JOBAFF_STRICT) != 0)
        return sayStderr(c, c.errMsg ? "%s\n" : "%s", getJobaffReqSynErrMsg());
    return 0;
}

/* Under the newer GPU syntax the model, tile, memory, link and affinity
 * settings belong to other options, so a -gpu value may not name them. */
static bool usesMovedGpuKeywords(const GpuReq &g) {
    return g.gmodel[0] || g.gtile[0] || g.gmem[0] || g.glink > 0 || g.aff >= 0;
}

int hGpu(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    GpuReq g;
    initGpuReq(&g);
    int rc = getGpuReqFromString(c.value, &g);
    const char *newSyntax = tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue;
    if (newSyntax && strcasecmp(newSyntax, "y") == 0 && usesMovedGpuKeywords(g))
        return batchErr(c, TVQE_GPUREQ_SYNTAX, c.value);
    if (strcmp(c.value, "-") == 0) {
        /* "-" asks for the cluster's default GPU requirement. */
        g.num = -1;
        g.mode = 4;
        g.mps = g.jExclusive = g.aff = -1;
    } else if (rc != 0) {
        return batchErr(c, rc, c.value);
    }
    auto num = [&](int key, int v) { return setExt(c, key, std::to_string(v).c_str()); };
    if (num(SUBEXT_GPU_NUM, g.num) || num(SUBEXT_GPU_MODE, g.mode) || num(SUBEXT_GPU_MPS, g.mps) ||
        num(SUBEXT_GPU_JEXCLUSIVE, g.jExclusive) || setExt(c, SUBEXT_GPU_MODEL, g.gmodel) ||
        setExt(c, SUBEXT_GPU_MEM, g.gmem) || setExt(c, SUBEXT_GPU_TILE, g.gtile))
        return -1;
    if (g.glink > 0 && num(SUBEXT_GPU_NVLINK, g.glink)) return -1;
    if (num(SUBEXT_GPU_AFFINITY, g.aff) || num(SUBEXT_GPU_UNIT, g.numUnit) ||
        num(SUBEXT_GPU_BLOCK, g.block) || num(SUBEXT_GPU_PACK, g.gpack) || num(SUBEXT_GPU_VENDOR, g.gvendor))
        return -1;
    c.req->options4 |= SUB4_GPU_REQ;
    return 0;
}

int hFreq(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    int k = 0;
    if (cpuFrequencyCheck(c.value, &k) != 0)
        return say(
            c,
            "CPU frequency <%s> is not valid. CPU frequency must be between 1KHz and 1000GHz and include a "
            "supported unit (KHz, MHz or GHz - unit is GHz if not specified)",
            c.value);
    char buf[24];
    snprintf(buf, sizeof buf, "%d", k);
    if (setExt(c, SUBEXT_FREQUENCY, buf)) return -1;
    c.req->options4 |= SUB4_FREQUENCY;
    return 0;
}

int hPendLimit(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, r.word, r.bit)) return 0;
    const char *what = r.extKey == SUBEXT_PEND_TIME_LIMIT ? "PendTimeLimit" : "EligiblePendTimeLimit";
    /* The reader the queue file and the xsend modify file use, so that the
     * same text means the same limit everywhere. */
    int minutes = parsePendTimeLimit(c.value);
    if (minutes == -2)
        return say(c, "%s: The specified value for %s must be a positive integer", c.value, what);
    if (minutes == -3)
        return say(c, "%s: The specified value for %s is too large. %s cannot be greater than %d minutes",
                   c.value, what, what, 35791394);
    if (minutes < 0) return say(c, "%s: Invalid specified value for %s", c.value, what);
    char buf[24];
    snprintf(buf, sizeof buf, "%lld", (long long)minutes * 60);
    if (setExt(c, r.extKey, buf)) return -1;
    return setBits(c.req, 4, r.bit);
}

int hZqTmpl(Ctx &c, const OptRow &) {
    char **w = nullptr;
    int n = 0;
    if (splitWords(c.value, &w, &n) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
    bool allNone = n > 0;
    for (int i = 0; i < n; i++)
        allNone = allNone && strcasecmp(w[i], "none") == 0;
    freeWords(w, n);
    if (gateOpen(c, 4, 0x1) && allNone) c.req->options4 |= 0x1;
    if (c.req->options4 & 0x1) return 0;
    if (!gateOpen(c, 4, SUB4_ZQ_TEMPLATE)) return 0;
    c.req->zqTmpls = c.value;
    c.req->options4 |= SUB4_ZQ_TEMPLATE;
    return 0;
}

int hZqMtype(Ctx &c, const OptRow &) {
    if (strcasecmp(c.value, "vm") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_VM;
    else if (strcasecmp(c.value, "pm") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_PM;
    else if (strcasecmp(c.value, "any") == 0)
        c.req->options4 |= SUB4_ZQ_MTYPE_ANY;
    else
        return say(c, "%s: Incorrect machine type. Specify vm or pm or any", c.value);
    return 0;
}

int hZqLiveMig(Ctx &c, const OptRow &) {
    bool yes = strcasecmp(c.value, "y") == 0 || strcasecmp(c.value, "yes") == 0;
    bool no = strcasecmp(c.value, "n") == 0 || strcasecmp(c.value, "no") == 0;
    if (!yes && !no) return say(c, "zq_livemigvm %s is not valid. Valid values are y|yes|n|no.", c.value);
    /* The two bits are one setting: an earlier source that gave either
     * answer keeps it, and within one source the last answer stands, so
     * the job never asks to be both migratable and not. */
    if (!gateOpen(c, 4, SUB4_ZQ_MIGRATABLE) || !gateOpen(c, 4, SUB4_ZQ_NOT_MIGRATABLE)) return 0;
    c.req->options4 &= ~(int)(SUB4_ZQ_MIGRATABLE | SUB4_ZQ_NOT_MIGRATABLE);
    c.req->options4 |= (int)(yes ? SUB4_ZQ_MIGRATABLE : SUB4_ZQ_NOT_MIGRATABLE);
    return 0;
}

} // namespace subopt
