/* A whole reservation status file read back into the time table, as the
 * engine restores its reservations at start: each line that reads is filed
 * with its cells on its hosts, then the table's entries are checked, the
 * status file is written again (in the process's private directory) and
 * the table is released.  The first byte: bit 0 files whole-host
 * reservations through a host table that knows every host. */
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "fuzz/fuzz_sandbox.h"

namespace {

struct rsvHostView anyHost = {4, 4, 0, 0, 1};

struct rsvHostView *everyHost(const char *) {
    return &anyHost;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        setenv("TZ", "UTC", 1);
        return true;
    }();
    (void)ready;
    RsvMiscFuncs funcs;
    memset(&funcs, 0, sizeof funcs);
    if (data[0] & 1) funcs.getHost = everyHost;
    RsvMod_init(&funcs);
    std::string path = tqfuzz::sandboxPath("rsv.status");
    RsvTimeTbl *table = RsvTimeTbl_new(path.c_str());
    if (!table) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); n++) {
        RsvEnt *r = RsvEnt_newByString(line.c_str());
        if (!r) continue;
        /* The table takes a reservation only under an ID no other holds. */
        bool files = r->rsvId && (r->numAlloc > 0 || (r->options & RSV_OPT_NO_HOSTS)) &&
                     RsvTimeTbl_getEntry(table, r->rsvId) == nullptr;
        if (!files) {
            RsvEnt_destroy(r);
            free(r);
            continue;
        }
        RsvTimeTbl_restoreEntry(table, r);
        /* One the table could not file stays ours. */
        if (RsvTimeTbl_getEntry(table, r->rsvId) != r) {
            RsvEnt_destroy(r);
            free(r);
        }
    }
    RsvTimeTbl_checkEntries(table);
    RsvTimeTbl_logStat(table);
    RsvTimeTbl_free(table);
    Rsv_clearIdTbl();
    return 0;
}
