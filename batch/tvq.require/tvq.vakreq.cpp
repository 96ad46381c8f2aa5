/* VAK requirement texts. */
#include "batch/tvq.require/tvq.vakreq.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.require/tvq.reqterms.h"

namespace {

using tvqReq::same;

/* y or n (any case) as one of two bits. */
int yesNoBit(const std::string &value, int yes, int no, int error, struct VakReq *req) {
    // Bits are only added, so what the caller left in options stays.
    if (same(value, "y"))
        req->options |= yes;
    else if (same(value, "n"))
        req->options |= no;
    else
        return error;
    return 0;
}

/* The leading decimal number of the text; what follows it is ignored. */
int cnMem(const std::string &value, struct VakReq *req) {
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    long v = strtol(value.c_str(), nullptr, 10);
    // "1024MB" gives 1024; text without a leading number gives 0 and is refused. The INT_MAX test
    // must precede the narrowing cast.
    if (errno == ERANGE || v <= 0 || v > INT_MAX) return TVQE_VAKREQ_CN_MEM;
    req->cnMem = static_cast<int>(v);
    return 0;
}

int parseTerm(const std::string &key, const std::string &value, struct VakReq *req, bool &ownFlags) {
    if (key == "kuz") return yesNoBit(value, VAKREQ_KUZ_YES, VAKREQ_KUZ_NO, TVQE_VAKREQ_KUZ, req);
    if (key == "step_cgroup")
        return yesNoBit(value, VAKREQ_STEP_CGROUP_YES, VAKREQ_STEP_CGROUP_NO, TVQE_VAKREQ_STEP_CGROUP, req);
    if (key == "core_isolation") {
        // Both limits are exclusive, so 0 to 6 pass.
        int n = my_atoi(value.c_str(), 7, -1);
        if (n == TQ_ATOI_FAIL) return TVQE_VAKREQ_CORE_ISOLATION;
        // Zero has its own bit, which tells core_isolation=0 from an absent key.
        req->options |= n == 0 ? VAKREQ_CORE_ISOLATION0 : VAKREQ_CORE_ISOLATION;
        req->coreIsolation = n;
        return 0;
    }
    if (key == "cn_mem") return cnMem(value, req);
    if (key == "alloc_flags") {
        // Copied before the old text is freed, so a failure leaves allocFlags as it was.
        char *copy = strdup(value.c_str());
        if (copy == nullptr) return TVQE_NO_MEM;
        /* A repeated key replaces the copy this parse made, not the
         * caller's text. */
        if (ownFlags) free(req->allocFlags);
        req->allocFlags = copy;
        ownFlags = true;
        return 0;
    }
    if (key == "smt") {
        // atoi gives 0 for text that is no number, and 0 is a valid smt, hence the check first.
        if (!isint_(value.c_str())) return TVQE_VAKREQ_SMT;
        int n = atoi(value.c_str());
        if (n < 0) return TVQE_VAKREQ_SMT;
        req->options |= VAKREQ_SMT;
        req->smt = n;
        return 0;
    }
    return TVQE_VAKREQ_KEY;
}

} // namespace

int getVakReqFromString(const char *text, struct VakReq *req) {
    if (text == nullptr || req == nullptr) return TVQE_BAD_ARG;
    char *stripped = nullptr;
    stripQuotes(text, &stripped);
    // No result for a non-empty text is taken as lack of memory.
    if (stripped == nullptr && *text != '\0') return TVQE_NO_MEM;
    if (stripped == nullptr || *stripped == '\0') {
        free(stripped);
        return TVQE_BAD_ARG;
    }
    // The record owns the text from here, so the caller frees it even when a term fails.
    req->reqText = stripped;
    // Starts false and lasts across all terms, so a pointer already in allocFlags is never freed
    // here.
    bool ownFlags = false;
    try {
        tvqReq::TermRules rules = {0, false, TVQE_VAKREQ_SYNTAX};
        return tvqReq::forEachTerm(stripped, rules, [&](const std::string &key, const std::string &value) {
            return parseTerm(key, value, req, ownFlags);
        });
    } catch (const std::bad_alloc &) {
        return TVQE_NO_MEM;
    }
}
