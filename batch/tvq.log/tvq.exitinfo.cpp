/* Exit reason texts and the accounting archive request (see
 * tvq.exitinfo.h). */
#include "batch/tvq.log/tvq.exitinfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Maps an exit reason code to a fixed text through a table indexed by the code, and separately
// sends the master batch daemon a request to archive the accounting file. The lookup falls back to
// one shared row for codes that are out of range or have no text. The request is built in memory
// from credentials and a header, sent in one exchange, and answered through the same header. The
// two parts share no state.
struct ExitReason {
    // Must hold exactly one %s, which exitInfo2Str fills with reason. A null here marks an unused
    // code, and such a row has to stay in the table, since removing it would shift every later
    // code.
    const char *format;
    const char *reason;
};

/* Indexed by the code; rows without a format have no text of their own. */
const ExitReason kExitReasons[] = {
    {nullptr, nullptr},
    {"TERM_PREEMPT: %s", "job killed after preemption"},
    {"TERM_WINDOW: %s", "job killed after queue run window is closed"},
    {"TERM_LOAD: %s", "job killed after load exceeds threshold"},
    {nullptr, nullptr},
    {"TERM_RUNLIMIT: %s", "job killed after reaching TAV run time limit"},
    {"TERM_DEADLINE: %s", "job killed after deadline expires"},
    {"TERM_PROCESSLIMIT: %s", "job killed after reaching TAV process limit"},
    {"TERM_FORCE_OWNER: %s", "job killed by owner without time for cleanup"},
    {"TERM_FORCE_ADMIN: %s", "job killed by root or TAV administrator without time for cleanup"},
    {"TERM_REQUEUE_OWNER: %s", "job killed and requeued by owner"},
    {"TERM_REQUEUE_ADMIN: %s", "job killed and requeued by root or TAV administrator"},
    {"TERM_CPULIMIT: %s", "job killed after reaching TAV CPU usage limit"},
    {"TERM_CHKPNT: %s", "job killed after checkpointing"},
    {"TERM_OWNER: %s", "job killed by owner"},
    {"TERM_ADMIN: %s", "job killed by root or an administrator"},
    {"TERM_MEMLIMIT: %s", "job killed after reaching TAV memory usage limit"},
    {"TERM_EXTERNAL_SIGNAL: %s", "job killed by a signal external to TAV"},
    {"TERM_RMS: %s", "job terminated abnormally in RMS"},
    {"TERM_ZOMBIE: %s", "job killed when TAV is not available"},
    {"TERM_SWAP: %s", "job killed after reaching TAV swap usage limit"},
    {"TERM_THREADLIMIT: %s", "job killed after reaching TAV thread limit"},
    {"TERM_SLURM: %s", "job terminated abnormally in SLURM"},
    {nullptr, nullptr},
    {"TERM_CTRL_PID: %s", "job terminated after control PID died"},
    {"TERM_CWD_NOTEXIST: %s",
     "Current working directory is not accessible or does not exist on the execution host"},
    {"TERM_REMOVE_HUNG_JOB: %s", "hung job removed from the TAV system"},
    {"TERM_ORPHAN_SYSTEM: %s", "orphaned job terminated automatically by TAV"},
    {"TERM_PRE_EXEC_FAIL: %s", "Job has reached its pre-execution retry limit"},
    {"TERM_DATA: %s", "job killed by TAV due to failed data staging"},
    {"TERM_NOQ_RECALL: %s", "job killed by TAV due to Norvask job recall"},
    {"TERM_RC_RECLAIM: %s", "job killed and requeued by TAV due to execution host reclaim"},
    {"TERM_VAK_ALLOC: %s", "job killed by TAV due to VAK allocation API error"},
    {"TERM_KUBE: %s", "job killed by TAV due to Kubernetes integration"},
};
const ExitReason kUnknownReason = {"TERM_UNKNOWN: %s", "job exited, reason unknown"};
// Taken from the table itself, so a row added at the end is reachable at once. There are 34 rows,
// codes 0 to 33.
constexpr unsigned kExitReasonCount = sizeof kExitReasons / sizeof kExitReasons[0];

} // namespace

const char *exitInfo2Str(int code) {
    static char text[512];
    /* Taken unsigned, so a negative code lands beyond the table. */
    unsigned u = static_cast<unsigned>(code);
    // The range test must come first, as it guards the table access after it. Code 5 gives the
    // TERM_RUNLIMIT text; code 4 has an empty row, and 34 and -1 (4294967295 when unsigned) lie
    // past the end, so all three give TERM_UNKNOWN.
    const ExitReason *row =
        u < kExitReasonCount && kExitReasons[u].format ? &kExitReasons[u] : &kUnknownReason;
    snprintf(text, sizeof text, row->format, row->reason);
    return text;
}

int tvq_archiveAcct(void) {
    static const char fn[] = "tvq_archiveAcct";
    if (logclass & (LC_EXEC | LC_TRACE)) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    // Nothing has been allocated yet at this point, so a plain return is enough.
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return -1;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_ARCHIVE_ACCT;
    std::vector<char> buf;
    {
        /* The credential data is needed only while encoding. */
        struct tavAuthCredentialHolder holder {
            &auth
        };
        // The buffer is sized before encoding, from the credentials and the header plus 100 spare
        // bytes, because a memory XDR stream cannot grow and encoding fails when the room runs
        // out.
        size_t size = (size_t)xdr_tavAuthSize(&auth) + (size_t)getTavHeaderLen() + 100;
        // A failed allocation is turned into tvqerrno and -1 here, so the exception does not reach
        // the caller.
        try {
            buf.resize(size);
        } catch (...) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        XDR x;
        tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
        bool ok = xdr_encodeMsg(&x, nullptr, &hdr, nullptr, 0, &auth);
        // Cut to the bytes really encoded, since buf.size() is the length sent below. The position
        // must be read before xdr_destroy ends the stream.
        buf.resize(ok ? xdr_getpos(&x) : 0);
        xdr_destroy(&x);
        if (!ok) {
            tvqerrno = TVQE_XDR;
            return -1;
        }
    }
    char *reply = nullptr;
    // hdr goes in as well, and after the call its opCode is read as the daemon's answer and no
    // longer as the request.
    if (callmaster(nullptr, buf.data(), (int)buf.size(), &reply, &hdr, nullptr, nullptr, nullptr) < 0)
        return -1;
    // The reply's content is not used; free also accepts the null it starts with.
    free(reply);
    // An answer of 0 means accepted. Any other number is kept as tvqerrno, so the caller sees the
    // daemon's reason.
    tvqerrno = hdr.opCode;
    return tvqerrno == 0 ? 0 : -1;
}
