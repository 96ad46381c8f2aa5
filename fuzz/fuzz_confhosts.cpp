/* The hosts file reader and the keyword value checks over arbitrary text.
 * The first byte picks the piece (0 a tvq.hosts file read with checks, 1
 * the same file read plainly, 2 a REMOVE_HUNG_JOBS_FOR value, 3 a PLAN
 * value, 4 a command value and a job working directory).  Everything a run
 * builds is released before the next. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "fuzz/fuzz_util.h"

namespace {

void hostsFile(const std::string &text, int options) {
    const char *path = tqfuzz::writeScratch(text.data(), text.size());
    if (!path) return;
    tqConf *conf = tq_getconf(path);
    if (!conf) return;
    tqInfo info{};
    info.nTypes = 1;
    strcpy(info.hostTypes[0], "linux");
    info.nModels = 1;
    strcpy(info.hostModels[0], "x86");
    info.cpuFactor[0] = 2.0f;
    info.numIndx = 11;
    static char type[] = "linux", model[] = "x86";
    hostInfo hs[3]{};
    const char *names[] = {"hostA", "host1", "vn1"};
    for (int i = 0; i < 3; i++) {
        strcpy(hs[i].hostName, names[i]);
        hs[i].hostType = type;
        hs[i].hostModel = model;
        hs[i].isServer = 1;
    }
    hs[2].isVNode = 1;
    clusterInfo cinfo{};
    strcpy(cinfo.clusterName, "c1");
    clusterConf cc{};
    cc.clinfo = &cinfo;
    cc.numHosts = 3;
    cc.hosts = hs;
    tvq_readhost(conf, &info, options, &cc);
    tq_freeconf(conf);
    freeWorkHost(1);
    if (hConf) freeHConf(hConf, 0);
    free(hConf);
    hConf = nullptr;
    freeWorkUser(1);
    if (uConf) freeUConf(uConf, 0);
    free(uConf);
    uConf = nullptr;
    assignHostDefaultValue(nullptr, 1);
    cConf = clusterConf{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    ns_setIgnoreHostNameCheck();
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string cstr = text.substr(0, text.find('\0'));
    switch (data[0] % 5) {
    case 0: hostsFile(text, 1); break;
    case 1: hostsFile(text, 0); break;
    case 2: parseRemoveHungJob(cstr.c_str(), 1); break;
    case 3: {
        int d, m, r;
        validatePlanSettings(cstr.c_str(), &d, &m, &r);
        break;
    }
    default: {
        free(dupStringCommand(cstr.c_str()));
        checkJobCwdDir(cstr.data(), "DEFAULT_JOB_CWD");
        break;
    }
    }
    return 0;
}
