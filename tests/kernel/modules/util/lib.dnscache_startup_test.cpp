/*
 * Starts the library with initenv_() from a temporary tav.conf and hosts file, then checks that
 * host names are answered under those settings, with a fake resolver behind them for names the
 * hosts file lacks.
 */
#include "base/lib/keplib.h"
#include "kernel/modules/util/lib.dnscache.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* Library start-up hands the configuration to the host name service. */
TEST(NameServiceStartup, HostsFileAndStripListComeFromTheConfiguration) {
    TempDir etc, envdir, conf;
    tqEtcDir_ = etc.path.c_str();
    EnvGuard env("TAV_ENVDIR", envdir.path.c_str());
    EnvGuard kep("KEP_CONFDIR", nullptr);
    fakeResolverInstall();
    fakeResolverAdd("elsewhere", {"elsewhere.dom1", {"10.5.5.5"}});
    // The range covers node1 to node3, and the name after it goes with the last of them, so
    // gateway has the official name node3.
    conf.write("hosts", "10.0.0.7 node[1-3] gateway.dom1\n");
    envdir.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path +
                                 "\nTAV_ENABLE_KEP=n\nTAV_STRIP_DOMAIN=:dom1:\nTAV_HOST_CACHE_NTTL=0\n");
    ASSERT_EQ(initenv_(nullptr, nullptr), 0) << tqerrno;
    struct {
        const char *name, *official;
    } cases[] = {{"node2.DOM1", "node2"}, {"GATEWAY.dom1", "node3"}, {"Elsewhere", "elsewhere"}};
    for (const auto &c : cases) {
        char buf[NS_MAXHOSTNAMELEN + 1];
        ASSERT_NE(ns_getHostNameByName_(c.name, buf, sizeof buf), nullptr) << c.name;
        EXPECT_STREQ(buf, c.official);
    }
    // The hosts file has already answered for node2, so the resolver must not be asked.
    EXPECT_EQ(fakeResolverCalls("node2"), 0);
    /* No failure is kept with a negative time-to-live of 0. */
    EXPECT_EQ(ns_isValidHost_("ghost"), 0);
    EXPECT_EQ(ns_isValidHost_("ghost"), 0);
    EXPECT_EQ(fakeResolverCalls("ghost"), 2);
}

} // namespace
