/* The readers of the cluster-wide files over arbitrary text.  The first
 * byte picks the piece: 0 a shared file (tav.shared), 1 a cluster file
 * read against a small shared file (host names taken as written, no
 * administrator lookup), 2 a time-window list; bit 7 turns the undecided
 * GPU switches back on before the read. */
#include <stdint.h>
#include <stdio.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.confwindow.h"
#include "base/lib/lib.resdef.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.sharedconf.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/fuzz_check.h"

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
        tqfuzz::broken();
    for (int i = 0; i < conf->numCls; i++)
        if (!conf->clusterNames[i] || !conf->servers[i]) tqfuzz::broken();
}

void clusterFile(const uint8_t *data, size_t size) {
    static const char shared[] = "Begin Resource\nRESOURCENAME TYPE INTERVAL INCREASING\n"
                                 "verilog Numeric - N\nload Numeric 60 Y\nfs Boolean - -\nEnd Resource\n";
    const char *path = tqfuzz::writeScratch(shared, sizeof shared - 1);
    struct sharedConf *sc = path ? tq_readshared(path) : nullptr;
    if (!sc) return;
    path = tqfuzz::writeScratch(data, size);
    if (!path) return;
    ns_setIgnoreHostNameCheck();
    struct clusterConf *cc = tq_readcluster_ex(path, sc->tqinfo, 0);
    if (!cc) return;
    for (int i = 0; i < cc->numHosts; i++)
        if (cc->hosts[i].numIndx != sc->tqinfo->numIndx || !cc->hosts[i].hostType) tqfuzz::broken();
    for (int i = 0; i < cc->numShareRes; i++)
        for (int j = 0; j < cc->shareRes[i].nInstances; j++)
            if (cc->shareRes[i].instances[j].nHosts < 1) tqfuzz::broken();
}

void windowList(const uint8_t *data, size_t size) {
    std::string text((const char *)data, size);
    free(parsewindow(text.c_str(), "F", 1, "Host"));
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
    case 1: clusterFile(data + 1, size - 1); break;
    case 2: windowList(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
