/* Pending reason record copies and reply piece releases (see
 * tvq.pendsum.h). */
#include "batch/tvq.query/tvq.pendsum.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/keplib.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.copy.h"

// Deep-copies a pending reason record and releases heap parts of query replies. The copy starts as
// a plain struct assignment, then the text, the entry list and the index lists are cleared and
// refilled with their own allocations, so wherever memory runs out the record holds only null or
// its own pointers there and freeReasonInfo can release it. After that failure the caller must not
// touch dst again. The string table and loan releases leave the outer struct or list to the
// caller.
int copyReasonInfo(struct pendingReasonInfo *dst, const struct pendingReasonInfo *src) {
    if (!dst || !src) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "copyReasonInfo");
        return -1;
    }
    *dst = *src;
    dst->refEntries = nullptr;
    dst->numRefEntries = src->numRefEntries;
    /* the cached text is the record's own: a shared pointer would be freed
     * twice */
    dst->reasonMsg = nullptr;
    bool failed = false;
    if (src->reasonMsg) failed = (dst->reasonMsg = strdup(src->reasonMsg)) == nullptr;
    if (!failed && src->numRefEntries >= 1 && src->refEntries) {
        dst->refEntries =
            static_cast<struct reasonRefEntry *>(calloc((size_t)src->numRefEntries, sizeof *dst->refEntries));
        failed = dst->refEntries == nullptr;
        for (int i = 0; !failed && i < src->numRefEntries; i++) {
            const struct reasonRefEntry *s = &src->refEntries[i];
            struct reasonRefEntry *d = &dst->refEntries[i];
            *d = *s;
            // Until this is cleared, d shares the source's index list, and the release after a
            // failed allocation would free it under src.
            d->refs = nullptr;
            if (s->numRefs < 1 || !s->refs) continue;
            d->refs = static_cast<int *>(calloc((size_t)s->numRefs, sizeof(int)));
            if (!d->refs) {
                failed = true;
                break;
            }
            memcpy(d->refs, s->refs, (size_t)s->numRefs * sizeof(int));
        }
    }
    if (failed) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "copyReasonInfo", "calloc", strerror(errno));
        // Without an entry list, a count copied from src, say 3, would promise the release entries
        // that do not exist.
        if (!dst->refEntries) dst->numRefEntries = 0;
        freeReasonInfo(dst);
        return -1;
    }
    return 0;
}

void freeReasonInfo(struct pendingReasonInfo *info) {
    freePendingReasonInfo(info);
}

void freeStrTabInfo(StrRefTable *table) {
    if (!table) return;
    for (int i = 0; table->strings && i < table->numStrings; i++)
        free(table->strings[i].refString);
    free(table->strings);
    table->strings = nullptr;
    table->numStrings = 0;
}

void freeJobLoanData(int count, struct jobLoanData *list) {
    for (int i = 0; list && i < count; i++) {
        free(list[i].name);
        list[i].name = nullptr;
    }
}
