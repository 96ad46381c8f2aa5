#include "batch/tvq.proto/tvq.error.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.init.h"

int __tvqerrno__ = 0;

int *tvq_errno(void) {
    return &__tvqerrno__;
}

namespace {
char sysmsgBuf[512];
char errno2strBuf[512];

bool knownNumber(int n) {
    return n >= 0 && n < TVQE_NERR && tvq_errmsg_ID[n] >= 0;
}

/* The system's text for an errno value, or null when it has none. */
const char *systemText(int e) {
    if (e <= 0 || !strerrordesc_np(e)) return nullptr;
    return strerror(e);
}
} // namespace

const char *tvq_sysmsg(void) {
    int savedErrno = errno;
    int n = tvqerrno;
    if (!knownNumber(n)) {
        snprintf(sysmsgBuf, sizeof sysmsgBuf, "Unknown batch system error number %d", n);
        return sysmsgBuf;
    }
    if (n == TVQE_SYS_CALL) {
        if (const char *s = systemText(savedErrno))
            snprintf(sysmsgBuf, sizeof sysmsgBuf, "%s: %s", tvq_errmsg[n], s);
        else
            snprintf(sysmsgBuf, sizeof sysmsgBuf, "%s:%s %d", tvq_errmsg[n], "unknown system error",
                     savedErrno);
        errno = savedErrno;
        return sysmsgBuf;
    }
    if (n == TVQE_TQ_CALL) {
        errno = savedErrno;
        snprintf(sysmsgBuf, sizeof sysmsgBuf, "%s: %s", tvq_errmsg[n], tq_sysmsg());
        errno = savedErrno;
        return sysmsgBuf;
    }
    return tvq_errmsg[n];
}

void tvq_perror(const char *prefix) {
    const char *msg = tvq_sysmsg();
    if (prefix) fprintf(stderr, "%s: ", prefix);
    fprintf(stderr, "%s\n", msg);
}

void sub_perror(const char *prefix) {
    const char *msg = tvq_sysmsg();
    if (prefix) fprintf(stderr, "%s: ", prefix);
    fputs(msg, stderr);
}

char *tvq_sperror(const char *prefix) {
    const char *msg = tvq_sysmsg();
    size_t len = strlen(msg) + (prefix ? strlen(prefix) + 2 : 0) + 1;
    char *out = static_cast<char *>(malloc(len));
    if (!out) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    if (prefix)
        snprintf(out, len, "%s: %s", prefix, msg);
    else
        snprintf(out, len, "%s", msg);
    return out;
}

void tvq_errorByCmd(const char *prefix, const char *msg) {
    if (prefix) fprintf(stderr, "%s: ", prefix);
    if (msg) fprintf(stderr, "%s\n", msg);
}

const char *tvq_errno2str(int errnum) {
    if (!knownNumber(errnum))
        snprintf(errno2strBuf, sizeof errno2strBuf, "Unknown batch system error number %d", errnum);
    else
        snprintf(errno2strBuf, sizeof errno2strBuf, "%s", tvq_errmsg[errnum]);
    return errno2strBuf;
}

namespace {
/* Unset key: the default text (and a newline unless told otherwise); empty
 * value: nothing; otherwise the configured text and a newline. */
void printWaitMsg(int row, const char *defaultText, bool newlineAfterDefault) {
    const char *v = tvqParams[row].paramValue;
    if (!v) {
        fputs(defaultText, stderr);
        if (newlineAfterDefault) fputc('\n', stderr);
    } else if (*v) {
        fprintf(stderr, "%s\n", v);
    }
    fflush(stderr);
}
} // namespace

void printHubDownMsg(void) {
    printWaitMsg(TVQP_TVQ_HUB_DOWN_MSG, "TAV is down. Please wait ...", true);
}

void printHubBusyMsg(void) {
    printWaitMsg(TVQP_TVQ_HUB_BUSY_MSG, "TAV is processing your request. Please wait ...", true);
}

void printHubConnectFailMsg(void) {
    printWaitMsg(TVQP_TVQ_HUB_CONNECT_FAIL_MSG, "Cannot connect to TAV. Please wait ...", true);
}

void printHubRetryMsg(void) {
    printWaitMsg(TVQP_TVQ_HUB_QUERY_RETRY_MSG, "Batch system concurrent query limit exceeded ... ", false);
}
