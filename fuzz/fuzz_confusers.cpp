/* The users file reader and the value parsers of user groups, host rows
 * and application profiles over arbitrary text.  The first byte picks the
 * piece (0 a tvq.users file, 1 a share list, 2 an ENV_VARS value, 3 an
 * AFFINITY value and a CPU list, 4 load thresholds, 5 group administrator
 * entries); the second is the options word where the piece takes one.
 * Everything a run builds is released before the next, so LeakSanitizer
 * sees what the pieces leave. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confadmin.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confshares.h"
#include "batch/tvq.conf/tvq.confthresh.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "fuzz/fuzz_util.h"

namespace {

void usersFile(const std::string &text, int options) {
    const char *path = tqfuzz::writeScratch(text.data(), text.size());
    if (!path) return;
    tqConf *conf = tq_getconf(path);
    if (!conf) return;
    static char cluster[] = "c1";
    static char *clusterNames[] = {cluster};
    clusterInfo info{};
    strcpy(info.clusterName, "c1");
    clusterConf cc{};
    cc.clinfo = &info;
    sharedConf sc{};
    sc.numCls = 1;
    sc.clusterNames = clusterNames;
    /* Options that need no name service beyond the local databases. */
    tvq_readuser_ex(conf, options & 0x20b, &cc, &sc);
    tq_freeconf(conf);
    freeWorkUser(1);
    if (uConf) freeUConf(uConf, 0);
    free(uConf);
    uConf = nullptr;
    cConf = clusterConf{};
    sConf = sharedConf{};
    freeUnixGrpCache();
    if (h_tabReady_(&uGroupDataTab)) h_freeTab_(&uGroupDataTab, freeUserInfo_);
}

void shares(const std::string &text, int options) {
    groupInfoEnt *g = addGroup(usergroups, "grpA", &numofugroups, 0);
    if (g) g->groupMember = strdup("root daemon");
    char **names = nullptr;
    int *values = nullptr;
    char msg[4096] = "";
    int line = 1;
    int n = tvq_parseShares(text.c_str(), "fuzz", &line, &names, &values, " UserGroup",
                            options & 1 ? msg : nullptr, options);
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
    free(values);
    if (g) doUserShares_ex(g, text.c_str(), "fuzz", &line, options);
    while (numofugroups > 0)
        removeGroup(usergroups, &numofugroups, usergroups[numofugroups - 1]);
    freeUnixGrpCache();
}

void envVars(const std::string &text) {
    std::string value = text;
    char *cleaned = nullptr;
    checkEnvVars(value.data(), "fuzz", &cleaned);
    free(cleaned);
    checkEnvPair(text.c_str(), "fuzz");
}

void affinity(const std::string &text) {
    int line = 1;
    free(validateAffinityColumn(text.c_str(), "fuzz", &line, "Host"));
    int n = 0;
    uint16_t *cpus = nullptr;
    /* Expanding a wide range allocates a lot; only short lists expand. */
    if (text.size() < 16 && validateCpulist(text.c_str(), &n, &cpus) == 0) free(cpus);
    validateCpulist(text.c_str(), nullptr, nullptr);
}

void thresholds(const std::string &text) {
    static const char *names[] = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp", "swp", "mem"};
    keymap keys[12] = {};
    size_t pos = 0;
    for (int i = 0; i < 11; i++) {
        keys[i].key = (char *)names[i];
        keys[i].position = -1;
        size_t sp = text.find(' ', pos);
        std::string v = text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        keys[i].val = pos < text.size() ? strdup(v.c_str()) : nullptr;
        pos = sp == std::string::npos ? text.size() : sp + 1;
    }
    float sched[11], stop[11];
    int line = 1;
    getThresh(nullptr, keys, sched, stop, "fuzz", &line, " in section Host ending");
    for (int i = 0; i < 11; i++)
        free(keys[i].val);
}

void adminLine(const std::string &text, int live) {
    groupInfoEnt *g = addGroup(usergroups, "ug", &numofugroups, 0);
    if (!g) return;
    g->groupMember = strdup(live & 2 ? "all" : "root");
    char msg[4096] = "";
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t sp = text.find(' ', pos);
        std::string entry = text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        tvq_addAdminMember(g, entry.c_str(), "fuzz", 1, live & 1, msg);
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    while (numofugroups > 0)
        removeGroup(usergroups, &numofugroups, usergroups[numofugroups - 1]);
    freeUnixGrpCache();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    ns_setIgnoreHostNameCheck();
    std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    std::string cstr = text.substr(0, text.find('\0'));
    int options = data[1] | (data[1] & 0x80 ? 0x800 : 0);
    switch (data[0] % 6) {
    case 0: usersFile(text, options); break;
    case 1: shares(cstr, options); break;
    case 2: envVars(cstr); break;
    case 3: affinity(cstr); break;
    case 4: thresholds(cstr); break;
    default: adminLine(cstr, options); break;
    }
    return 0;
}
