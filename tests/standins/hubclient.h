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

#include <string.h>
#include <time.h>

#include <vector>

#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace tqtest {

struct HubClient {
    EnvGuard tries{"TVQ_NTRIES", "1"}, jbTries{"JB_NTRIES", "0"};
    explicit HubClient(const StandinJhubd &hub, time_t clock = time(nullptr));
};

/* Decodes a request's body with the codec (under the request's header),
 * hands the record to use when it decoded, and frees it; whether it
 * decoded. */
template <typename T, typename Use>
bool decodeHubBody(const HubRequest &req, bool_t (*codec)(XDR *, T *, TAVHeader *), Use use) {
    std::vector<char> body(req.body.begin(), req.body.end());
    body.resize(body.size() + 4, '\0');
    TAVHeader hdr = req.hdr;
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    T rec;
    memset(&rec, 0, sizeof rec);
    bool ok = codec(&x, &rec, &hdr);
    if (ok) use(rec);
    xdr_destroy(&x);
    xdr_tavfree((xdrFunc_t)codec, &rec, &hdr);
    return ok;
}

} // namespace tqtest

#endif
