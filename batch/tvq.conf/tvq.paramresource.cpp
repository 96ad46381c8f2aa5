/* Conversions of the keys about resources and their requirements: how
 * requirements are shown and ordered, the memory of virtual machine jobs,
 * the SMT modes of the cluster systems manager and the requeue codes of its
 * setup errors, and the rounding of resource values. */
#include "batch/tvq.conf/tvq.paramresource.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "kernel/modules/util/lib.table.h"

namespace {

/* The smallest memory size of a virtual machine job, in megabytes. */
const int kMinVmMemsize = 512;

/* The provisioning configuration file the memory messages name. */
std::string provisioningFile() {
    const char *name = pt2getQgConfClusterXmlPathFunc ? pt2getQgConfClusterXmlPathFunc() : nullptr;
    if (name) return name;
    const char *cluster = tq_getclustername();
    return std::string("zq_conf.") + (cluster ? cluster : "") + ".xml";
}

/* The code ranges of a table, lowest first, so that the normalised text
 * does not depend on the table's layout. */
std::vector<codeRange> rangesOf(hTab *tab) {
    std::vector<codeRange> out;
    sTab cur;
    for (hEnt *e = h_firstEnt_(tab, &cur); e; e = h_nextEnt_(&cur))
        if (e->hData) out.push_back(*reinterpret_cast<codeRange *>(e->hData));
    std::sort(out.begin(), out.end(),
              [](const codeRange &a, const codeRange &b) { return a.first < b.first; });
    return out;
}

void appendRanges(std::string &text, const std::vector<codeRange> &ranges, const char *mark) {
    char buf[64];
    for (const codeRange &r : ranges) {
        if (r.first == r.last)
            snprintf(buf, sizeof buf, "%s%d ", mark, r.first);
        else
            snprintf(buf, sizeof buf, "%s%d-%d ", mark, r.first, r.last);
        text += buf;
    }
}

/* The tables of one code-list check, released on every way out. */
struct CodeTables {
    hTab requeue, exclude;
    hTab *effective = nullptr;
    CodeTables() {
        h_initTab_(&requeue, 5);
        h_initTab_(&exclude, 5);
    }
    ~CodeTables() {
        h_freeTab_(&requeue, nullptr);
        h_freeTab_(&exclude, nullptr);
        if (effective) {
            h_freeTab_(effective, nullptr);
            free(effective);
        }
    }
    CodeTables(const CodeTables &) = delete;
    CodeTables &operator=(const CodeTables &) = delete;
};

/* Checks a requeue code list into its normalised text: requeue ranges, then
 * "~" ranges, merged and lowest first.  false with a reason (or none) when
 * the list is refused. */
bool checkRequeueCodes(const char *value, std::string *text, std::string *reason) {
    const char *func = "checkRequeueSetupVakApiError";
    bool debug = logclass != 0;
    /* Like every message of the read, a failure line counts as a warning,
     * also the one that only loses the normalised text. */
    auto failed = [func](const char *call) {
        paramWholeMessage(LOG_ERR, "%s: %s() failed.", func, call);
        return false;
    };
    CodeTables t;
    for (std::string w : paramWords(value)) {
        if (w.size() > kParamTextRoom - 1) w.resize(kParamTextRoom - 1);
        int excluded = 0, first = 0, last = 0;
        const char *why = nullptr;
        if (parseRequeueSetupVakApiError(w.data(), &excluded, &first, &last, &why) != 0) {
            *reason = "Error parsing <" + w + ">" + (why ? std::string(" ") + why : std::string()) + ";";
            return false;
        }
        int isNew = 0;
        hEnt *e = h_addEnt_(excluded ? &t.exclude : &t.requeue, w.c_str(), &isNew);
        if (!e) return failed("h_addEnt_");
        if (!isNew) {
            if (debug) tq_syslog(LOG_DEBUG, "%s: word=<%s> is a duplicate", func, w.c_str());
            continue;
        }
        codeRange *r = static_cast<codeRange *>(calloc(1, sizeof(codeRange)));
        if (!r) return failed("calloc");
        *r = {first, last};
        e->hData = reinterpret_cast<int *>(r);
        const char *what = excluded ? "exclude" : "requeue on";
        if (!debug) continue;
        if (first == last)
            tq_syslog(LOG_DEBUG, "%s: word=<%s> %s %d", func, w.c_str(), what, first);
        else
            tq_syslog(LOG_DEBUG, "%s: word=<%s> %s %d-%d", func, w.c_str(), what, first, last);
    }
    mergeEntriesInTbl(&t.requeue);
    mergeEntriesInTbl(&t.exclude);
    h_dupTab_(&t.effective, &t.requeue, myDupData);
    if (t.requeue.numEnts > 0 && (!t.effective || t.effective->numEnts != t.requeue.numEnts))
        return failed("h_dupTab_");
    /* Requeue ranges that an excluded range covers have no effect. */
    std::vector<hEnt *> masked;
    sTab cur;
    for (hEnt *e = h_firstEnt_(t.effective, &cur); e; e = h_nextEnt_(&cur)) {
        if (!e->hData) return failed("h_dupTab_");
        const codeRange *r = reinterpret_cast<codeRange *>(e->hData);
        sTab xcur;
        for (hEnt *x = h_firstEnt_(&t.exclude, &xcur); x; x = h_nextEnt_(&xcur)) {
            const codeRange *xr = reinterpret_cast<codeRange *>(x->hData);
            if (!xr || r->first < xr->first || r->last > xr->last) continue;
            if (debug)
                tq_syslog(LOG_DEBUG, "%s: requeue <%s> masked by excluded <%s>", func, e->keyname,
                          x->keyname);
            masked.push_back(e);
            break;
        }
    }
    for (hEnt *e : masked)
        h_delEnt_(t.effective, e);
    if (!t.effective || t.effective->numEnts == 0) {
        *reason = "There are no effective requeue values configured;";
        return false;
    }
    std::string built;
    appendRanges(built, rangesOf(&t.requeue), "");
    appendRanges(built, rangesOf(&t.exclude), "~");
    if (built.size() > kParamTextRoom - 1) {
        /* Too long for its room: the list is kept as it was written. */
        failed("snprintf");
        built = value;
    }
    *text = built;
    return true;
}

} // namespace

int paramResReqDisplay(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *bare = paramBareValue(value);
    if (!bare) return paramOutOfMemory(strlen(value) + 1);
    char **fieldp = paramStrField(ctx, row);
    for (const char *form : {"none", "brief", "full"}) {
        if (strcasecmp(bare, form) != 0) continue;
        paramTakeString(fieldp, bare);
        return PARAM_KEY_OK;
    }
    free(bare);
    paramMessage(ctx, row->level,
                 "Value for JLIST_RES_REQ_DISPLAY <%s> is not valid. Default value <brief> used instead",
                 value);
    if (!paramSetString(fieldp, "brief")) return paramOutOfMemory(sizeof "brief");
    return PARAM_KEY_OK;
}

int paramVmMemsizeStep(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Only a program that provisions virtual machines knows the sizes. */
    if (!pt2validateMemsizeRoundupUnitFunc) return PARAM_KEY_OK;
    int rc = pt2validateMemsizeRoundupUnitFunc(value, paramIntField(ctx, row));
    if (rc >= 0) return PARAM_KEY_OK;
    const char *func = "setMemsizeRoundupUnit";
    return paramWithCopies(value, [&]() -> int {
        switch (rc) {
        case -3:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s isn't a positive integer between %d and %d; use the default value %d.",
                value, row->key, 1, kParamMaxPositive, paramMembers::zqVmMemsizeStep.def);
            break;
        case -4:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "%s cannot be configured when ZQ_VM_MEMSIZE_DEFINED is configured in %s; Ignored.", row->key,
                provisioningFile().c_str());
            break;
        case -2: tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc"); break;
        default: break;
        }
        tvqerrno = TVQE_CONF_WARNING;
        return PARAM_KEY_OK;
    });
}

int paramVmJobMemReq(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!pt2validateDefaultMemsizeFunc) return PARAM_KEY_OK;
    int64_t &size = paramFieldAt<int64_t>(ctx, row->offset);
    int rc = pt2validateDefaultMemsizeFunc(value, &size);
    if (rc >= 0) return PARAM_KEY_OK;
    const char *func = "setVmJobDefaultMemsize";
    return paramWithCopies(value, [&]() -> int {
        long now = (long)size;
        switch (rc) {
        case -3:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s isn't a positive integer between %d and %ld; setting to the default "
                "value %ld.",
                value, row->key, 1, (long)INT64_MAX - 1, now);
            break;
        case -5:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s is greater than the largest memory size %ld in ZQ_VM_MEMSIZE_DEFINED "
                "configured in %s; setting to the largest value %ld.",
                value, row->key, now, provisioningFile().c_str(), now);
            break;
        case -6:
            paramMessageFrom(ctx, func, LOG_ERR,
                             "Value <%s> of %s is less than minimum value (%d), setting to %ld.", value,
                             row->key, kMinVmMemsize, now);
            break;
        case -7:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s is not found in ZQ_VM_MEMSIZE_DEFINED configured in %s; setting to "
                "%ld which is the closest value greater than or equal to %s.",
                value, row->key, provisioningFile().c_str(), now, value);
            break;
        case -2: tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc"); break;
        default: break;
        }
        tvqerrno = TVQE_CONF_WARNING;
        return PARAM_KEY_OK;
    });
}

int paramDefaultResreqOrder(struct paramCtx *, const struct paramKey *, const char *value) {
    free(config_resreq_order);
    config_resreq_order = nullptr;
    char *order = strdup(value);
    if (!order) return paramOutOfMemory(strlen(value) + 1);
    stripSpaces(order);
    /* A blank order configures none; it says nothing about the keys after
     * it, which are applied as usual. */
    if (*order == '\0') {
        free(order);
        return PARAM_KEY_OK;
    }
    config_resreq_order = order;
    return PARAM_KEY_OK;
}

int paramVakValidSmt(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *func = "checkVakValidSmt";
    parameterInfo *p = ctx->p;
    auto store = [p](int *list, int count) {
        free(p->vakValidSmtList);
        p->vakValidSmtList = list;
        p->vakValidSmtCount = count;
    };
    auto invalid = [&](int *list) {
        free(list);
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : ignored;", value, row->key);
        store(nullptr, 0);
        return PARAM_KEY_OK;
    };
    char *stripped = nullptr;
    stripQuotes(value, &stripped);
    if (!stripped) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc");
        return invalid(nullptr);
    }
    std::unique_ptr<char, decltype(&free)> holder(stripped, free);
    int *list = nullptr;
    int count = 0, room = 0;
    bool duplicate = false;
    const char *s = stripped;
    for (;;) {
        while (isspace((unsigned char)*s))
            s++;
        if (!*s) break;
        const char *start = s;
        while (*s && !isspace((unsigned char)*s))
            s++;
        char word[512];
        size_t len = std::min((size_t)(s - start), sizeof word - 1);
        memcpy(word, start, len);
        word[len] = '\0';
        long v = 0;
        if (!paramIntIn(word, 0, INT32_MAX, &v)) return invalid(list);
        if (std::find(list, list + count, (int)v) != list + count) {
            duplicate = true;
            continue;
        }
        if (count == room) {
            int newRoom = room ? room * 2 : 10;
            int *grown = static_cast<int *>(list ? realloc(list, sizeof(int) * (size_t)newRoom)
                                                 : malloc(sizeof(int) * (size_t)newRoom));
            if (!grown) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", func, list ? "realloc" : "malloc");
                return invalid(list);
            }
            list = grown;
            room = newRoom;
        }
        list[count++] = (int)v;
    }
    if (duplicate)
        paramMessage(ctx, LOG_WARNING, "duplicate values <%s> of <%s> : duplicates ignored;", value,
                     row->key);
    store(list, count);
    return PARAM_KEY_OK;
}

int paramRoundupDigits(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const long maxDigits = 10;
    return paramCatchCopies(value, [&]() -> int {
        char **fieldp = paramStrField(ctx, row);
        /* A text that cannot be copied leaves no rounding; the read goes
         * on. */
        auto store = [fieldp](const char *text) {
            if (!paramSetString(fieldp, text)) paramSetString(fieldp, nullptr);
            return PARAM_KEY_OK;
        };
        if (strcasecmp(value, "N") == 0) return store("N");
        std::string out, digits;
        bool open = false, bad = false;
        size_t len = std::min(strlen(value), kParamTextRoom);
        for (size_t i = 0; i < len && !bad; i++) {
            char c = value[i];
            if (paramIsBlank(c)) continue;
            if (islower((unsigned char)c)) c = (char)toupper((unsigned char)c);
            out += c;
            if (c == '[') {
                bad = open;
                open = true;
                digits.clear();
            } else if (c == ']') {
                bad = !open || !paramIntIn(digits.c_str(), 1, maxDigits, nullptr);
                open = false;
                out += ' ';
            } else if (open) {
                digits += c;
                bad = digits.size() > 2;
            }
        }
        if (bad || open) {
            paramMessage(ctx, LOG_ERR,
                         "You specified an incorrect value <%s> for the keyword %s. Valid values are Y|N, "
                         "<attribute>[n] where n is a positive integer between 1 and %d. Ignoring.",
                         value, row->key, (int)maxDigits);
            out = "Y";
        }
        return store(out.c_str());
    });
}

int paramReschedUponVakSetupError(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char **fieldp = paramStrField(ctx, row);
    std::string text, reason;
    bool ok = false;
    try {
        ok = checkRequeueCodes(value, &text, &reason);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (ok && paramSetString(fieldp, text.c_str())) return PARAM_KEY_OK;
    paramSetString(fieldp, nullptr);
    if (reason.empty())
        paramMessage(ctx, LOG_ERR, "Configured value <%s> for the keyword %s; feature disabled", value,
                     "REQUEUE_SETUP_VAK_API_ERROR");
    else
        paramMessage(ctx, LOG_ERR, "Configured value <%s> for the keyword %s; %s feature disabled", value,
                     "REQUEUE_SETUP_VAK_API_ERROR", reason.c_str());
    return PARAM_KEY_OK;
}
