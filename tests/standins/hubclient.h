/* Points the batch library of a test at a started stand-in master batch
 * daemon: the fake resolver (and its fake clock) knows "hubhost" as
 * 127.0.0.1, the master-name hook names it, the cluster-name hook names
 * "mine", the main port row holds the daemon's port, requests are tried
 * once and the time-outs are short.
 *
 *     tqtest::StandinJhubd hub("normal");
 *     hub.start();
 *     tqtest::HubClient client(hub);
 *     ... tvq_parameterinfo(...) ... */
#ifndef TQ_TESTS_HUBCLIENT_H
#define TQ_TESTS_HUBCLIENT_H

#include <time.h>

#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace tqtest {

struct HubClient {
    EnvGuard tries{"TVQ_NTRIES", "1"}, jbTries{"JB_NTRIES", "0"};
    explicit HubClient(const StandinJhubd &hub, time_t clock = time(nullptr));
};

} // namespace tqtest

#endif
