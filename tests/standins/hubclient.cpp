#include "tests/standins/hubclient.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/fakeresolver.h"

namespace tqtest {

namespace {

char *hubMaster() {
    static char name[] = "hubhost";
    return name;
}
char *hubCluster() {
    static char name[] = "mine";
    return name;
}

} // namespace

HubClient::HubClient(const StandinJhubd &hub, time_t clock) {
    fakeResolverInstall(clock);
    fakeResolverAdd("hubhost", {"hubhost", {"127.0.0.1"}});
    tvqGetMasterName_ = hubMaster;
    tvqGetClusterName_ = hubCluster;
    _tvq_conntimeout = 3;
    _tvq_recvtimeout = 5;
    free(tvqParams[TVQP_TVQ_HUB_PORT].paramValue);
    tvqParams[TVQP_TVQ_HUB_PORT].paramValue = strdup(std::to_string(hub.port()).c_str());
}

} // namespace tqtest
