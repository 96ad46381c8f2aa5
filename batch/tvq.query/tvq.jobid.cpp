/* Job ID text forms (see tvq.jobid.h). */
#include "batch/tvq.query/tvq.jobid.h"
#include "base/lib/lib.hot.h"

#include <stdio.h>
#include <string.h>

// Converts 64-bit job IDs to text and back, with the job number in the low 32 bits and the array
// index above; the forms without _r return a static buffer that their next call overwrites.
char *tvq_jobid2str_r(int64_t jobId, char *buf) {
    int number = (int)(jobId & 0xffffffffLL);
    // -1 has all bits set and would otherwise print as -1[2147483647] instead of -1.
    int index = jobId == -1 ? 0 : (int)((jobId >> 32) & 0x7fffffffLL);
    if (index != 0)
        snprintf(buf, TVQ_JOBID_TEXTLEN, "%d[%d]", number, index);
    else
        snprintf(buf, TVQ_JOBID_TEXTLEN, "%d", number);
    return buf;
}

char *tvq_jobidinstr_r(int64_t jobId, char *buf) {
    snprintf(buf, TVQ_JOBID_TEXTLEN, "%lld", (long long)jobId);
    return buf;
}

char *tvq_jobid2str(int64_t jobId) {
    TQ_HOT static char buf[TVQ_JOBID_TEXTLEN];
    return tvq_jobid2str_r(jobId, buf);
}

char *tvq_jobidinstr(int64_t jobId) {
    static char buf[TVQ_JOBID_TEXTLEN];
    return tvq_jobidinstr_r(jobId, buf);
}

int64_t tvq_str2jobid(const char *text) {
    if (!text) return -1;
    int number = 0, index = 0;
    if (strchr(text, '[')) {
        if (sscanf(text, "%d[%d]", &number, &index) != 2) return -1;
    } else if (sscanf(text, "%d", &number) != 1) {
        return -1;
    }
    // Index 0 passes, so 12[0] gives the same ID as 12.
    if (number < 1 || index < 0) return -1;
    return ((int64_t)index << 32) | (int64_t)(uint32_t)number;
}
