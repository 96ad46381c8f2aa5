/* Request and reply bodies of the remote execution server, as a server or
 * the remote file server task would send them. */
#include "base/lib/lib.gaxxdr.h"
#include "fuzz/fuzz_util.h"

// Decodes one message body per run: the first byte picks the type, and tqfuzz::split turns the
// rest into a header and a body. Most types go through the shared decodeRelease template. The open
// request is decoded by hand because its path field must point to a buffer before decoding starts.
static void decodeOpen(const tqfuzz::Input &in) {
    char path[GAX_RPATH_LEN];
    ropenReq r = {path, 0, 0, nullptr};
    // A copy, because the input is const and the XDR routines take a pointer to a header they may
    // change.
    TAVHeader hdr = in.hdr;
    XDR x;
    tq_xdrMemCreate(&x, (char *)in.body, (u_int)in.len, XDR_DECODE);
    xdr_ropenReq(&x, &r, &hdr);
    xdr_destroy(&x);
    // Runs whether or not the decode succeeded, so a partly filled request is released too, with
    // the same header the decode used.
    xdr_tavfree((xdrFunc_t)xdr_ropenReq, &r, &hdr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    tqfuzz::Input in;
    if (!tqfuzz::split(data + 1, size - 1, in)) return 0;
    // The remainder covers all ten cases: a first byte of 23 gives 3, the open request.
    switch (data[0] % 10) {
    case 0: tqfuzz::decodeRelease<gaxCmdBill>(xdr_gaxCmdBill, in); break;
    case 1: tqfuzz::decodeRelease<char **>(xdr_gaxSetenv, in); break;
    case 2: tqfuzz::decodeRelease<gaxStty>(xdr_gaxStty, in); break;
    case 3: decodeOpen(in); break;
    case 4: tqfuzz::decodeRelease<gaxJobAttachInfo>(xdr_gaxJobAttachInfo, in); break;
    case 5: tqfuzz::decodeRelease<gaxMonitorTasks>(xdr_gaxMonitorTasks, in); break;
    case 6: tqfuzz::decodeRelease<gaxMonitorTasksReply>(xdr_gaxMonitorTasksReply, in); break;
    case 7: tqfuzz::decodeRelease<gaxReportTasksInfo>(xdr_gaxReportTasksInfo, in); break;
    case 8: tqfuzz::decodeRelease<gaxKillTasks>(xdr_gaxKillTasks, in); break;
    case 9: tqfuzz::decodeRelease<gaxConnect>(xdr_gaxConnect, in); break;
    }
    return 0;
}
