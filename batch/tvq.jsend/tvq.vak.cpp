/* VAK option checks and the easy-mode requirement. */
#include "batch/tvq.jsend/tvq.vak.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

/* Largest node, slot or memory count an easy-mode option may give. */
const long long kVakMax = 2147483646;
/* The options2 marker bit that -M sets for a run limit. */
const int kRunLimitMarker = 0x800;

const char *ext(const struct submit *req, int key) {
    return get_pairFromSubmit_ext(req->submitExt, key);
}

int say(const char *text) {
    fputs(text, stderr);
    return -1;
}

int bad(const char *value, const char *option) {
    fprintf(stderr, "%s: Bad %s setting", value, option);
    return -1;
}

bool yes(const char *v) {
    return v && strcasecmp(v, "Y") == 0;
}

bool no(const char *v) {
    return v && strcasecmp(v, "N") == 0;
}

/* Expert mode leaves the node layout to the user's own requirement. */
int expertMode(const struct submit *req) {
    for (int key : {SUBEXT_NNODES, SUBEXT_LN_SLOTS, SUBEXT_LN_MEM, SUBEXT_CN_CU})
        if (ext(req, key))
            return say("You cannot specify -nnodes, -ln_slots, -ln_mem, or -cn_cu when -vak is set to Y");
    return 0;
}

bool anyVakOption(const struct submit *req) {
    for (int key : {SUBEXT_CORE_ISOLATION, SUBEXT_CN_MEM, SUBEXT_KUZ, SUBEXT_STEP_CGROUP, SUBEXT_ALLOC_FLAGS,
                    SUBEXT_NNODES, SUBEXT_LN_SLOTS, SUBEXT_LN_MEM, SUBEXT_CN_CU, SUBEXT_SMT})
        if (ext(req, key)) return true;
    return false;
}

/* A count option: absent gives the default; false for a bad value. */
bool countOf(const char *text, long long dflt, long long *out) {
    if (!text) {
        *out = dflt;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (!*text || *end || errno == ERANGE || v < 1 || v > kVakMax) return false;
    *out = v;
    return true;
}

long long easyTile() {
    const char *t = tvqParams[TVQP_TVQ_EASY_PTILE].paramValue;
    if (!t || !*t || strlen(t) > 10) return VAK_EASY_DEFAULT_PTILE;
    for (const char *p = t; *p; p++)
        if (!isdigit((unsigned char)*p)) return VAK_EASY_DEFAULT_PTILE;
    long long v = atoll(t);
    return v >= 1 && v <= kVakMax ? v : VAK_EASY_DEFAULT_PTILE;
}

int easyMode(struct submit *req) {
    if (ext(req, SUBEXT_CN_MEM))
        return say("The -cn_mem option is not allowed when -vak option is set to N or has been omitted");
    long long nnodes, slots, mem = 0;
    const char *n = ext(req, SUBEXT_NNODES), *s = ext(req, SUBEXT_LN_SLOTS), *m = ext(req, SUBEXT_LN_MEM);
    if (!countOf(n, 1, &nnodes)) return bad(n, "-nnodes");
    if (!countOf(s, 1, &slots)) return bad(s, "-ln_slots");
    if (m && !countOf(m, 0, &mem)) return bad(m, "-ln_mem");
    long long tile = easyTile();
    /* The compute-node slot count must fit the requirement's integer. */
    if (nnodes * tile > INT_MAX) return bad(n, "-nnodes");
    const char *cu = ext(req, SUBEXT_CN_CU);

    const char *dflt = getenv("TVQ_DEFAULT_RESREQ");
    bool hasMem = req->rLimits[TVQ_RLIMIT_RSS] != -1 || req->rLimits64[TVQ_RLIMIT_RSS] != -1;
    if ((req->options & SUB_RES_REQ) || req->resReq || req->numProcessors > 0 || req->maxNumProcessors > 0 ||
        hasMem || (dflt && *dflt))
        return say(
            "You cannot specify -R/-M/-n/TVQ_DEFAULT_RESREQ when VAK Easy Mode job submission is enabled");

    char part[256];
    std::string rr;
    try {
        if (m)
            snprintf(part, sizeof part, "%d*{select[LN]rusage[mem=%d]span[hosts=1]} + ", (int)slots,
                     (int)mem);
        else
            snprintf(part, sizeof part, "%d*{select[LN]span[hosts=1]} + ", (int)slots);
        rr = part;
        snprintf(part, sizeof part, "%d*{select[CN]span[ptile=%d]", (int)(nnodes * tile), (int)tile);
        rr += part;
        if (cu) rr += std::string("cu[") + cu + "]";
        rr += "}";
    } catch (const std::bad_alloc &) {
        return say("Unable to allocate memory for commands");
    }
    char *copy = strdup(rr.c_str());
    if (!copy) return say("Unable to allocate memory for commands");
    free(req->resReq);
    req->resReq = copy;
    req->options |= SUB_RES_REQ;
    if (m) {
        req->options2 |= kRunLimitMarker;
        req->rLimits[TVQ_RLIMIT_RSS] = (int)mem;
    }
    return 0;
}

} // namespace

int postprocessingVAKOptions(struct submit *req) {
    if (!req) return 0;
    const char *vak = ext(req, SUBEXT_VAK);
    if (yes(tvqParams[TVQP_TVQ_VAK_JOBS].paramValue)) {
        if (vak && yes(vak)) return expertMode(req);
        if (vak && !no(vak)) return bad(vak, "-vak");
        return easyMode(req);
    }
    if (!vak) {
        if (anyVakOption(req))
            return say("When TVQ_VAK_JOBS is not set to Y and -vak is not set then other vak options are not "
                       "allowed");
        return 0;
    }
    if (yes(vak)) return expertMode(req);
    if (no(vak)) {
        if (anyVakOption(req))
            return say(
                "When TVQ_VAK_JOBS is not set to Y and -vak is set to N then other vak options are not "
                "allowed");
        remove_pairFromSubmit_ext(&req->submitExt, SUBEXT_VAK);
        return 0;
    }
    return bad(vak, "-vak");
}
