/* Host name pattern wrappers and the job name index parser (see
 * tvq.hostpat.h). */
#include "batch/tvq.query/tvq.hostpat.h"

#include <string.h>

#include "base/lib/lib.hostpattern.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.callex.h"

int checkHostPattern(const char *pattern, int *result) {
    int64_t n = checkHostPattern_ext(pattern, result);
    return n < 0 ? -1 : (int)n;
}

char **multi_range_to_single_range(const char *pattern, int *count, int limit, int *result) {
    int err = 0;
    char **out = convert_multi_to_single_range(pattern, count, limit, &err);
    if (result) *result = err;
    if (!out) tvqerrno = err;
    return out;
}

char **expandCondensedHosts(const char *pattern, int *count, int limit, int *result) {
    int err = 0;
    char **out = expandCondensedHosts_ext(pattern, count, limit, &err);
    if (result) *result = err;
    if (!out) tvqerrno = err;
    return out;
}

int expandCondensedHosts_r(const char *pattern, int *count, int limit, int *result, char ***list) {
    int err = 0;
    int rc = expandCondensedHosts_ext_r(pattern, count, limit, &err, list);
    if (result) *result = err;
    if (rc != 0 || !list || !*list) {
        tvqerrno = err;
        return -1;
    }
    return 0;
}

struct idxList *my_parseJobArrayIndex(const char *jobName, int *error, int *maximum, int elementLimit) {
    int err = 0;
    if (error) *error = 0;
    if (!jobName) return nullptr;
    const char *slash = strrchr(jobName, '/');
    const char *open = strchr(slash ? slash : jobName, '[');
    if (!open) return nullptr;

    bool dash = false, afterDash = false;
    for (const char *p = open; *p; p++) {
        if ((unsigned char)*p & 0x80) {
            if (error) *error = TVQE_BAD_ARRAY_INDEX;
            return nullptr;
        }
        if (dash && *p != ' ' && *p != '\t' && *p != ']') afterDash = true;
        if (*p == '-' && !dash) dash = true;
    }
    if (dash && !afterDash) {
        if (error) *error = TVQE_ARRAY_END_INDEX;
        return nullptr;
    }

    int max = IDX_OPEN_END;
    struct idxList *list = nullptr;
    yybuff = const_cast<char *>(open);
    if (idxparse(&list, &max) != 0) {
        /* The grammar refuses an index below 1, a start above its end and
         * a step below 1 itself; they are index errors like those the walk
         * below finds, not a malformed name. */
        int code = TVQE_BAD_JOB_NAME;
        if (idxerrcode == 2)
            code = TVQE_NO_MEM;
        else if (idxerrcode == 1)
            code = TVQE_BAD_ARRAY_INDEX;
        if (error) *error = code;
        return nullptr;
    }
    long long elements = 0;
    for (struct idxList *e = list; e; e = e->next) {
        if (e->end == IDX_OPEN_END) {
            err = TVQE_ARRAY_INDEX_LARGE;
            break;
        }
        if (e->start < 1 || e->step < 1 || e->start > e->end) {
            err = TVQE_BAD_ARRAY_INDEX;
            continue;
        }
        elements += ((long long)e->end - e->start) / e->step + 1;
    }
    if (!err) {
        if (max == IDX_OPEN_END) max = elements > IDX_OPEN_END ? IDX_OPEN_END : (int)elements;
        if (elements > elementLimit) err = TVQE_ARRAY_INDEX_LARGE;
    }
    if (err) {
        freeIdxList(list);
        if (error) *error = err;
        return nullptr;
    }
    if (maximum) *maximum = max;
    return list;
}
