/* The queues file reader and the queue value parsers over arbitrary text.
 * The first byte picks the piece (0 a tvq.queues file read with host-spec
 * scaling, 1 the same read plainly, 2 with limits kept as written, 3 a
 * remote queue list, 4 a member list of queue hosts and users, 5 a
 * watchdog value and a spool directory); the first byte divided by 6
 * switches on, by bit, the GPU requirement syntax with its extended items
 * (0x1), CPU frequency management (0x2) and virtual-machine provisioning
 * (0x4) for the file reads.  Everything a run builds is released before
 * the next. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.qkperiph.h"
#include "batch/tvq.conf/tvq.qmember.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.conf/tvq.remoteq.h"
#include "fuzz/fuzz_util.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Batch hosts hostA and hostB, clusters c1 (local) and c2, a load-index
 * table with r1m and mem and a static resource swp. */
struct World {
    tqInfo info{};
    resItem res[3]{};
    hostInfo cluster[2]{};
    clusterInfo cinfo{};
    clusterConf cc{};
    sharedConf sc{};
    char c1[3] = "c1", c2[3] = "c2";
    char *names[2] = {c1, c2};
    userConf users{};
    hostConf hostsResult{};
    hostInfoEnt batch[2]{};
    hostInfoEnt *batchPtrs[2] = {&batch[0], &batch[1]};
    char hostA[6] = "hostA", hostB[6] = "hostB";

    World() {
        const char *rn[] = {"r1m", "mem", "swp"};
        for (int i = 0; i < 3; i++) {
            strcpy(res[i].name, rn[i]);
            res[i].valueType = TQ_NUMERIC;
            res[i].flags = i < 2 ? 0x2 : 0;
        }
        info.nRes = 3;
        info.resTable = res;
        info.numIndx = 2;
        info.nModels = 1;
        strcpy(info.hostModels[0], "x86");
        info.cpuFactor[0] = 2.0f;
        strcpy(cluster[0].hostName, "hostA");
        strcpy(cluster[1].hostName, "hostB");
        cluster[0].isServer = cluster[1].isServer = 1;
        strcpy(cinfo.clusterName, "c1");
        cc.clinfo = &cinfo;
        cc.numHosts = 2;
        cc.hosts = cluster;
        sc.numCls = 2;
        sc.clusterNames = names;
        batch[0].hostName = hostA;
        batch[0].cpuFactor = 2.0f;
        batch[1].hostName = hostB;
        batch[1].cpuFactor = 3.0f;
        hosts = batchPtrs;
        numofhosts = 2;
        uConf = &users;
        hConf = &hostsResult;
        cConf = cc;
        sConf = sc;
    }
    ~World() {
        hosts = nullptr;
        numofhosts = 0;
        uConf = nullptr;
        hConf = nullptr;
        cConf = clusterConf{};
        sConf = sharedConf{};
    }
};

int provisioningOn() {
    return 1;
}

void queuesFile(World &w, const std::string &text, int options, int switches) {
    enableGPUCompactUsage = enableNewGPUSynatxEnh = switches & 0x1;
    setFrequencyFlag4Lib(switches & 0x2);
    setQgConfEnabledFunc(switches & 0x4 ? provisioningOn : nullptr);
    const char *path = tqfuzz::writeScratch(text.data(), text.size());
    if (!path) return;
    tqConf *conf = tq_getconf(path);
    if (!conf) return;
    maxNqsQueues = 2;
    numNqsQueues = 0;
    tvq_readqueue(conf, &w.info, options, &w.sc, &w.cc);
    tq_freeconf(conf);
    freeWorkQueue(1);
    if (qConf) freeQConf(qConf, 0);
    free(qConf);
    qConf = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    ns_setIgnoreHostNameCheck();
    World w;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string cstr = text.substr(0, text.find('\0'));
    int line = 1;
    switch (data[0] % 6) {
    case 0: queuesFile(w, text, QCONF_NORMALIZE | QCONF_FASTEST_HOST, data[0] / 6); break;
    case 1: queuesFile(w, text, 0, data[0] / 6); break;
    case 2: queuesFile(w, text, QCONF_KEEP_LIMITS, data[0] / 6); break;
    case 3: {
        queueInfoEnt q{};
        char name[] = "short";
        q.queueName = name;
        free(parseRemoteQ(&q, cstr.c_str(), "f", 1, " in section Queue ending", data[0] & 0x10 ? 0x2 : 0,
                          data[0] & 0x20 ? 1 : 0));
        break;
    }
    case 4:
        free(parseGroups(cstr.c_str(), "f", &line, " in section Queue ending", MEMBERS_QUEUE_HOSTS, 1,
                         nullptr));
        free(parseUConfig(cstr.c_str(), "f", &line, 0));
        break;
    default: {
        char *script = nullptr;
        int init = 0, period = 0;
        validateWatchdog(cstr.c_str(), &script, &init, &period);
        free(script);
        checkSpoolDir(cstr.data());
        break;
    }
    }
    return 0;
}
