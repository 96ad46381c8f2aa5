/* The cluster look-ups that the master road makes of the load information
 * daemon by default, against a loopback stand-in daemon. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "tests/base/vuk/vukfixture.h"

using tqtest::ClusterRecord;

namespace {

tqtest::VukReply reply(std::string body = "", int code = 1) {
    tqtest::VukReply r;
    r.body = std::move(body);
    r.replyCode = code;
    return r;
}

tqtest::VukReply silence() {
    tqtest::VukReply r;
    r.silent = true;
    return r;
}

struct ClusterMaster : tqtest::VukCluster {
    struct Result {
        int rc;
        int err;
        std::string master;
        int status;
    };
    Result ask(const char *cluster, int size = 256) {
        char master[256] = "untouched";
        int status = -7;
        tqerrno = 0;
        int rc = tvqClusterMaster_(cluster, master, size, &status);
        return {rc, tqerrno, master, status};
    }
};

TEST_F(ClusterMaster, TheNamedClustersMasterAndStatusWord) {
    serve("local", {{"local", "m0", "adm", 1, {}}, {"far", "farmaster", "adm", 3, {}}});
    auto r = ask("far");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.master, "farmaster");
    EXPECT_EQ(r.status, 3);
    /* Only the named cluster is asked for. */
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_GET_CLUSINFO), 1);
}

TEST_F(ClusterMaster, UnknownOrMissingClustersFailAsBadClusters) {
    /* "ghost" is a known name the daemon sends no record for. */
    serve("local", {{"local", "m0", "adm", 1, {}}, {"ghost", "gm", "adm", 1, {}}});
    vuk.on(VUK_GET_CLUSINFO, reply(tqtest::clusterInfoReplyBody({{"local", "m0", "adm", 1, {}}})));
    struct {
        const char *cluster;
        int err;
    } cases[] = {{"nowhere", TQE_BAD_CLUSTER}, {"ghost", TQE_BAD_CLUSTER}, {nullptr, TQE_BAD_ARGS}};
    for (const auto &c : cases) {
        auto r = ask(c.cluster);
        EXPECT_EQ(r.rc, -1) << (c.cluster ? c.cluster : "(null)");
        EXPECT_EQ(r.err, c.err) << (c.cluster ? c.cluster : "(null)");
        EXPECT_EQ(r.master, "untouched");
    }
}

TEST_F(ClusterMaster, ALongMasterNameIsCutToTheRoomGiven) {
    serve("local", {{"local", "averyveryverylongmastername", "adm", 1, {}}});
    auto r = ask("local", 8);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.master, "averyve");
}

TEST_F(ClusterMaster, ADaemonThatIsDownIsReportedAsSuch) {
    serve("local", {{"local", "m0", "adm", 1, {}}});
    vuk.on(VUK_GET_CLUSINFO, silence());
    vuk.on(VUK_GET_CLUSNAMES, silence());
    auto r = ask("local");
    EXPECT_EQ(r.rc, -1);
    EXPECT_NE(r.err, 0);
    EXPECT_NE(r.err, TQE_BAD_CLUSTER);
}

TEST_F(ClusterMaster, PingReachesTheDaemonOfTheHost) {
    serve("local", {{"local", "m0", "adm", 1, {}}});
    vuk.on(VUK_PING, reply());
    EXPECT_EQ(tvqPingVuk_("vukmaster"), 0) << tqerrno;
    vuk.on(VUK_PING, reply("", 7));
    EXPECT_EQ(tvqPingVuk_("vukmaster"), -1);
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_PING), 2);
}

} // namespace
