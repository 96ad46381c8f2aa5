/* Stand-ins of the body readers not built yet; see standin.evbodies.h. */
#include "batch/tvq.log/standin.evbodies.h"

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.proto/tvq.error.h"

int standinUnreadBody(int type) {
    (void)type;
    tvqlog::appendDetail(": no reader for this record type yet");
    return TVQE_UNKNOWN_EVENT;
}

int standinUnwrittenBody(int type) {
    (void)type;
    return TVQE_UNKNOWN_EVENT;
}
