/* A started library that talks to a loopback stand-in VUK: tav.conf names
 * the stand-in's port and short time-outs; the fake resolver maps the
 * master names and the local host name to 127.0.0.1; the sleeps of the
 * request path are counted instead of slept. */
#ifndef TQ_TESTS_VUKFIXTURE_H
#define TQ_TESTS_VUKFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/standin_vuk.h"
#include "tests/standins/testutil.h"

namespace tqtest {

inline std::vector<int> &vukPauses() {
    static std::vector<int> p;
    return p;
}

struct VukTest : ::testing::Test {
    TempDir etc, envdir;
    std::vector<std::unique_ptr<EnvGuard>> env;
    StandinVuk vuk;

    void SetUp() override {
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        for (const char *n : {"KEP_ENVDIR",
                              "KEP_CONFDIR",
                              "KEP_SERVERDIR",
                              "TAV_CONFDIR",
                              "TAV_SERVERDIR",
                              "TAV_LOG_MASK",
                              "TAV_LOGDIR",
                              "KEP_LOGDIR",
                              "TAV_TMPDIR",
                              "TAV_ENABLE_KEP",
                              "TAV_VUK_PORT",
                              "KEP_VUK_PORT",
                              "TAV_GET_CONF",
                              "KEP_GET_CONF",
                              "TAV_SERVER_HOSTS",
                              "TAV_MASTER_LIST",
                              "TAV_CALL_VUK_WITH_TCP",
                              "TAV_VUK_API_NTRIES",
                              "TAV_API_RECVTIMEOUT",
                              "TAV_API_CONNTIMEOUT"})
            setEnv(n, nullptr);
        setEnv("VIRTUAL_HOSTNAME", "vukhost");
        fakeResolverInstall();
        for (const char *h : {"vukhost", "vukmaster", "vukmaster2"})
            fakeResolverAdd(h, {h, {"127.0.0.1"}});
        vukPauses().clear();
        setVukSleep_([](int ms) { vukPauses().push_back(ms); });
    }
    void TearDown() override { vuk.stop(); }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }

    /* Writes tav.conf (base keys, the stand-in's port, extra lines), starts
     * the stand-in and the library. */
    void startWith(const std::string &extra = "", bool startLibrary = true) {
        envdir.write("tav.conf", "TAV_CONFDIR=/conf\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\nTAV_VUK_PORT=" +
                                     std::to_string(vuk.port()) + "\nTAV_API_RECVTIMEOUT=2\n" + extra);
        vuk.start();
        if (startLibrary) {
            ASSERT_EQ(initenv_(nullptr, nullptr), 0) << tqerrno;
        }
    }
};

} // namespace tqtest

#endif
