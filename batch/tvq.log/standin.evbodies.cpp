/* Stand-ins of the body readers not built yet; see standin.evbodies.h. */
#include "batch/tvq.log/standin.evbodies.h"

#include <stdlib.h>

#include <new>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;

namespace {

int readExtMsg(Body &b, struct jobExternalMsgLog *log) {
    const char *names = "First 7 fields: jobId idx msgIdx userId dataSize postTime dataStatus";
    int64_t size;
    b.startScan();
    bool ok = b.i32(&log->jobId, names) && b.i32(&log->idx, names, 1) && b.i32(&log->msgIdx, names, 2) &&
              b.i32(&log->userId, names, 3) && b.i64(&size, names, 4) && b.time32(&log->postTime, names, 5) &&
              b.i32(&log->dataStatus, names, 6);
    b.endScan();
    if (!ok || !b.dup(&log->desc, "desc")) return b.err();
    log->dataSize = (long)size;
    return 0;
}

} // namespace

int standinReadJobExternalMsg(const char *body, struct jobExternalMsgLog *log) {
    return tvqlog::guarded([&] {
        Body b(body);
        return readExtMsg(b, log);
    });
}

int standinUnreadBody(int type) {
    (void)type;
    tvqlog::appendDetail(": no reader for this record type yet");
    return TVQE_UNKNOWN_EVENT;
}

int standinUnwrittenBody(int type) {
    (void)type;
    return TVQE_UNKNOWN_EVENT;
}
