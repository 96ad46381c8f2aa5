/* A reply as the batch client reads it off a connection: header, length
 * and body, from a local socket holding the fuzz input. */
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "batch/tvq.proto/tvq.conn.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 60000) return 0; /* stays within one socket buffer */
    int p[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, p) < 0) return 0;
    if (size > 0 && write(p[1], data, size) != (ssize_t)size) {
        close(p[0]);
        close(p[1]);
        return 0;
    }
    close(p[1]);
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    char *reply = nullptr;
    /* On failure the descriptor is closed for us. */
    if (getServerMsg(p[0], &hdr, &reply) >= 0) close(p[0]);
    free(reply);
    return 0;
}
