/* Library start-up over hostile parameter files and environments, and the
 * configuration text a load daemon hands to hosts without a tav.conf of
 * their own.  The first byte picks the road (bit 0: 0 start-up, 1 the
 * daemon's text); the rest is split at zero bytes: the first piece is the
 * parameter file (or the daemon's text), the second the orchestration
 * layer's file kep.conf, each further piece a NAME=VALUE put into the
 * environment for the start-up.  The values start-up reads
 * are then used the way commands use them; everything is forgotten again
 * before the next input. */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.initenv.int.h"
#include "base/lib/lib.log.h"
#include "base/vuk/vuk.conf.int.h"
#include "batch/tvq.proto/tvq.init.h"
#include "fuzz/fuzz_sandbox.h"

extern const char *tqEtcDir_;

namespace {

void forget() {
    initenvRestart_();
    for (struct config_param *p = tvqParams; p->paramName; p++) {
        free(p->paramValue);
        p->paramValue = nullptr;
    }
    tqfuzz::resetHostService();
    zfc_set_shift_jis(0);
}

/* Names that would move the files read out of the sandbox, or change the
 * process rather than the library. */
bool settable(const std::string &name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    static const char *const kept[] = {"TAV_ENVDIR", "KEP_ENVDIR", "KEP_CONFDIR", "TMPDIR", "HOME", "PATH"};
    for (const char *k : kept)
        if (name == k) return false;
    return name.compare(0, 4, "TAV_") == 0 || name.compare(0, 4, "KEP_") == 0 ||
           name.compare(0, 4, "TVQ_") == 0;
}

void startUp(const std::vector<std::string> &parts) {
    if (tqfuzz::putFile("tav.conf", parts[0]).empty()) return;
    if (tqfuzz::putFile("etc/kep.conf", parts.size() > 1 ? parts[1] : std::string()).empty()) return;
    std::vector<std::string> set;
    for (size_t i = 2; i < parts.size() && set.size() < 16; i++) {
        size_t eq = parts[i].find('=');
        if (eq == std::string::npos) continue;
        std::string name = parts[i].substr(0, eq);
        if (!settable(name)) continue;
        setenv(name.c_str(), parts[i].c_str() + eq + 1, 1);
        set.push_back(name);
    }
    if (initenv_(tvqParams, nullptr) == 0) {
        (void)initMasterList_();
        (void)isFirstMaster("hostA");
        (void)getTAVHPCExtensions_(tvqParams[TVQP_TAV_HPC_EXTENSIONS].paramValue);
        (void)nonPrivilegedPorts();
        (void)get_QG_timeout();
        (void)isEnableSupport4IPv6();
        char value[256];
        (void)getConfParam("TAV_STRIP_DOMAIN", value, sizeof value);
        char *strip = ns_getDupOfStripDomain_();
        free(strip);
    }
    for (const std::string &name : set)
        unsetenv(name.c_str());
}

void vukText(std::string text) {
    (void)applyVukConfText_(text.data(), genParams_, tvqParams);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        /* No system files: the site's directory is an empty one of ours,
         * and the parameter file is the one this input wrote. */
        static std::string etc = tqfuzz::sandboxPath("etc");
        mkdir(etc.c_str(), 0700);
        tqEtcDir_ = etc.c_str();
        setenv("TAV_ENVDIR", tqfuzz::sandboxDir().c_str(), 1);
        /* A configuration fetch would wait for a daemon for minutes. */
        setCallvuk(0);
        return true;
    }();
    (void)ready;
    std::vector<std::string> parts = tqfuzz::pieces(data + 1, size - 1);
    tqfuzz::QuietStderr quiet;
    forget();
    if (data[0] & 1)
        vukText(parts[0]);
    else
        startUp(parts);
    forget();
    return 0;
}
