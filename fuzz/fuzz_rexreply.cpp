/* What a remote execution server sends back: return codes, the data of
 * asynchronous replies (resource usage, process ids) and task messages,
 * read from a connection that holds the input.  The first two bytes are
 * the sequence number the client waits for; the rest are the bytes on the
 * connection.  Three requests are outstanding (a resource usage query, a
 * process id query and one without data) and two tasks are known on the
 * connection, one of them keeping its messages; the client reads return
 * codes until the connection fails, then takes the task's messages. */
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "base/lib/lib.queue.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.xdr.h"
#include "fuzz/fuzz_sandbox.h"

namespace {

int bySeqno(void *key, void *data, int) {
    return tqReqCmp_(*(int *)key, (tqRequest *)data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        return tqQueueInit2_(&requestQ, bySeqno, nullptr) == 0;
    }();
    if (!ready) return 0;
    int seqno = data[0] << 8 | data[1];
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    if (size > 2 && write(sv[1], data + 2, size - 2) != (ssize_t)(size - 2)) {
        close(sv[0]);
        close(sv[1]);
        return 0;
    }
    shutdown(sv[1], SHUT_WR);

    tid_register(5, sv[0], 0, "gaxhost", 1);
    tid_register(6, sv[0], 0, "gaxhost", 0);
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    int pid = -1;
    std::vector<tqRequest *> reqs = {
        tqReqHandCreate_(5, 1, sv[0], &ru, rgetRusageCompletionHandler_, nullptr, nullptr),
        tqReqHandCreate_(5, 2, sv[0], &pid, rgetpidCompletionHandler_, nullptr, nullptr),
        tqReqHandCreate_(6, 3, sv[0], nullptr, nullptr, nullptr, nullptr)};
    for (tqRequest *r : reqs)
        if (r) tqQueueDataAppend_(r, requestQ);

    for (int n = 0; n < 16; n++) {
        TAVHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        if (expectReturnCode_(sv[0], seqno, &hdr) < 0) break;
        (void)gaxRC2TQErr_(hdr.opCode);
    }
    /* Only what is queued: an empty queue would wait on the connection. */
    int len = 0;
    while (tqMsgRdy_(5, &len) == 1) {
        std::vector<char> buf(len > 0 ? (size_t)len : 1);
        if (tqMsgRcv_(5, buf.data(), len) <= 0) break;
    }

    tqQueueEntryDestroyAll_(requestQ);
    for (tqRequest *r : reqs)
        tqReqFree_(r);
    TAVHeader freeHdr;
    memset(&freeHdr, 0, sizeof freeHdr);
    freeHdr.version = (uint8_t)(tav_gax_version < 0 ? 0 : tav_gax_version);
    xdr_tavfree((xdrFunc_t)xdr_jRusage2, &ru, &freeHdr);
    xdr_tavfree((xdrFunc_t)xdr_jruKVP, &ru, &freeHdr);
    while (tid_remove(5) == 0 && tidFindIgnoreConn_(5)) {
    }
    tid_remove(6);
    close(sv[0]);
    close(sv[1]);
    return 0;
}
