#include "tests/standins/hubclient.h"

#include <stdio.h>

#include <string>

#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/fakeresolver.h"

namespace tqtest {

namespace {

int lookups = 0;
char clusterName[64];

char *hubMaster() {
    static char name[] = "hubhost";
    lookups++;
    return name;
}
char *hubCluster() {
    return clusterName;
}

} // namespace

HubClient::HubClient(uint16_t port, const HubClientSettings &s) {
    if (s.tries) tries.emplace("TVQ_NTRIES", s.tries);
    if (s.brokerTries) brokerTries.emplace("JB_NTRIES", s.brokerTries);
    fakeResolverInstall(s.clock ? s.clock : time(nullptr));
    fakeResolverAdd("hubhost", {"hubhost", {"127.0.0.1"}});
    lookups = 0;
    tvqGetMasterName_ = hubMaster;
    if (s.cluster) {
        snprintf(clusterName, sizeof clusterName, "%s", s.cluster);
        tvqGetClusterName_ = hubCluster;
    }
    if (s.shortTimeouts) {
        _tvq_conntimeout = 3;
        _tvq_recvtimeout = 5;
    }
    if (port) {
        setParam(TVQP_TVQ_HUB_PORT, std::to_string(port));
        setParam(TVQP_TVQ_QUERY_PORT, std::to_string(s.queryPort ? s.queryPort : port));
    }
}

int HubClient::masterLookups() const {
    return lookups;
}

} // namespace tqtest
