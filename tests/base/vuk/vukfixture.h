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

/* One record of a cluster-information reply. */
struct ClusterRecord {
    std::string name, master, manager;
    int status = 1;
    std::vector<std::string> admins;
};

/* A cluster-information reply body: a small resource table (two
 * resources, one type, one model) and the records in order. */
inline std::string clusterInfoReplyBody(const std::vector<ClusterRecord> &records) {
    std::string tq = xdrInt(2) + xdrInt(1) + xdrInt(1) + xdrString("mem") + xdrString("swp") +
                     xdrString("linux") + xdrString("m1") + xdrInt(0x3f800000);
    auto element = [](const std::string &s) { return xdrInt((int32_t)s.size() + 4) + s; };
    std::string body = xdrInt((int32_t)records.size()) + element(tq);
    for (const ClusterRecord &r : records) {
        std::string ci = xdrString(r.name) + xdrString(r.master) + xdrString(r.manager);
        for (int v : {r.status, 3, 4, 1000, 0, 0, 0, 0, 0, 0}) /* status .. usrIndxClass */
            ci += xdrInt(v);
        ci += xdrInt((int32_t)r.admins.size());
        for (size_t i = 0; i < r.admins.size(); i++)
            ci += xdrString(r.admins[i]) + xdrInt(1000 + (int32_t)i);
        ci += xdrInt(0) + xdrInt(0) + xdrInt(0) + xdrInt(0); /* no resources, types or models */
        ci += xdrString("") + xdrString("") + xdrString("");
        body += element(ci);
    }
    return body;
}

/* A VUK test fixture for use inside another fixture: gives the master, the
 * cluster name and the cluster records, and starts the library. */
struct VukCluster : VukTest {
    void TestBody() override {}
    void serve(const std::string &cluster, const std::vector<ClusterRecord> &records) {
        VukReply mi, cn, ci;
        mi.body = masterInfoBody("vukmaster", "127.0.0.1", vuk.port());
        cn.body = xdrString(cluster);
        ci.body = clusterInfoReplyBody(records);
        std::string names = xdrInt((int32_t)records.size());
        for (const ClusterRecord &r : records)
            names += xdrString(r.name);
        VukReply cl;
        cl.body = names;
        vuk.on(VUK_GET_MASTINFO, mi);
        vuk.on(VUK_GET_CLUSNAME, cn);
        vuk.on(VUK_GET_CLUSNAMES, cl);
        vuk.on(VUK_GET_CLUSINFO, ci);
        startWith();
    }
};

} // namespace tqtest

#endif
