#include "tests/standins/gaxsite.h"

#include "base/base.h"
#include "base/lib/lib.krb5.h"
#include "tests/standins/fakeresolver.h"

namespace tqtest {

GaxSite::GaxSite() {
    tqEtcDir_ = etc.path.c_str();
    setEnv("TAV_ENVDIR", envdir.path.c_str());
    for (const char *n :
         {"KEP_ENVDIR", "KEP_CONFDIR", "KEP_SERVERDIR", "TAV_CONFDIR", "TAV_SERVERDIR", "TAV_LOG_MASK",
          "TAV_LOGDIR", "TAV_TMPDIR", "TAV_ENABLE_KEP", "TAV_GAX_PORT", "TAV_GAX_DEBUG", "TAV_GAX_TIMEOUT",
          "TAV_AUTH", "TVQ_KRB_TGT_FWD", "TVQ_KRB_LIB_PATH", "TAV_INTERACTIVE_STDERR", "TAV_STRICT_CHECKING",
          "RUN_FOR_CON_GAX", TGT_ENV_NAME})
        setEnv(n, nullptr);
    setEnv("VIRTUAL_HOSTNAME", "gaxlocal");
    fakeResolverInstall();
    for (const char *h : {"gaxlocal", "gaxhost", "gaxhost2", "gaxhost3"})
        fakeResolverAdd(h, {h, {"127.0.0.1"}});
}

void GaxSite::setEnv(const char *name, const char *value) {
    env.push_back(std::make_unique<EnvGuard>(name, value));
}

void GaxSite::writeConf(uint16_t port, const std::string &extra) const {
    envdir.write("tav.conf", "TAV_CONFDIR=/conf\nTAV_SERVERDIR=" + serverdir.path +
                                 "\nTAV_ENABLE_KEP=n\nTAV_GAX_TIMEOUT=5\nTAV_GAX_PORT=" +
                                 std::to_string(port) + "\n" + extra);
}

} // namespace tqtest
