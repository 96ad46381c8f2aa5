/* What the analytics service hands the listing command: its answers about
 * a job's energy and file-system I/O (JSON), and the server list it is
 * configured with.  The first byte picks the reader (bits 0-1: energy,
 * I/O, server list); the rest is the text. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.proto/tvq.psq.h"
#include "cmd/jlist/jlist.analytics.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    text.resize(strlen(text.c_str()));
    switch (data[0] & 3) {
    case 0: free(jEnergyFromReply(text.c_str())); break;
    case 1: {
        struct jobIO *io = jIOFromReply(text.c_str());
        if (io && io->numPools > 0 && io->pools == nullptr) tqfuzz::broken();
        freeupKIRNIO(io);
        break;
    }
    default: {
        struct psqServer *list = readVistrelConf(text.c_str());
        for (struct psqServer *s = list; s; s = s->next)
            if (strlen(s->host) > PSQ_HOST_LEN || strlen(s->url) > PSQ_URL_LEN) tqfuzz::broken();
        freeVistrelConf(list);
        break;
    }
    }
    return 0;
}
