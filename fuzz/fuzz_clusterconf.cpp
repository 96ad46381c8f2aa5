/* The readers of the cluster-wide files over arbitrary text.  The first
 * byte picks the piece: 0 a shared file (tav.shared); bit 7 turns the
 * undecided GPU switches back on before the read. */
#include <stdint.h>
#include <stdio.h>

#include "base/lib/lib.resdef.h"
#include "base/lib/lib.sharedconf.h"
#include "fuzz/fuzz_util.h"

namespace {

void sharedFile(const uint8_t *data, size_t size) {
    const char *path = tqfuzz::writeScratch(data, size);
    if (!path) return;
    struct sharedConf *conf = tq_readshared(path);
    if (!conf) return;
    const struct tqInfo *info = conf->tqinfo;
    /* The counts stay within what the tables hold. */
    if (info->nTypes > TQ_MAXTYPES || info->nModels > TQ_MAXMODELS || info->numIndx > info->nRes ||
        info->numUsrIndx > info->numIndx)
        __builtin_trap();
    for (int i = 0; i < conf->numCls; i++)
        if (!conf->clusterNames[i] || !conf->servers[i]) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 0x80) {
        setGpuAutoConfigInLib(-1);
        setTvqGpuNewSyntax(-1);
    }
    switch (data[0] & 0x7f) {
    case 0: sharedFile(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
