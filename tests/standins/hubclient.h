/* Points the batch library of a test at a stand-in master batch daemon:
 * the fake resolver (and its fake clock) knows "hubhost" as 127.0.0.1, the
 * master-name hook names it, the cluster-name hook names "mine", the main
 * and query port rows hold the daemon's port, requests are tried once,
 * the broker not at all, and the time-outs are short.
 *
 *     tqtest::StandinJhubd hub;
 *     tqtest::HubClient client(hub);
 *     hub.start();
 *     ... tvq_parameterinfo(...) ...
 *
 * A test that needs another world says what differs:
 *     tqtest::HubClient client(hub, {.cluster = "cluster1", .tries = "3"});
 * and scripted stand-ins (StandinHub) give their ports:
 *     tqtest::HubClient client(main.port(), {.queryPort = query.port()});
 *
 * The settings are process-wide (hooks, parameter rows, environment); the
 * environment is restored when the object goes away, the rest stays for
 * the test's process. */
#ifndef TQ_TESTS_HUBCLIENT_H
#define TQ_TESTS_HUBCLIENT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.kephdr.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace tqtest {

struct HubClientSettings {
    time_t clock = 0;              /* the fake clock's start; 0: the time the fixture is made */
    const char *cluster = "mine";  /* the cluster-name hook's answer; null: the library's own look-up */
    uint16_t queryPort = 0;        /* the query port row; 0: the main port's */
    const char *tries = "1";       /* TVQ_NTRIES; null: as the environment has it */
    const char *brokerTries = "0"; /* JB_NTRIES; null: as the environment has it */
    bool shortTimeouts = true;     /* connect in 3 seconds, answer in 5; false: as configured */
};

struct HubClient {
    std::optional<EnvGuard> tries, brokerTries;
    /* port is the main port (host order); 0 leaves both port rows as they
     * are, for a test that sets them itself or in its configuration. */
    explicit HubClient(uint16_t port, const HubClientSettings &s = {});
    explicit HubClient(const StandinJhubd &hub, const HubClientSettings &s = {}) : HubClient(hub.port(), s) {}
    HubClient(const HubClient &) = delete;
    HubClient &operator=(const HubClient &) = delete;
    /* How many times the library asked the master-name hook since the
     * fixture was made. */
    int masterLookups() const;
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
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    T rec;
    memset(&rec, 0, sizeof rec);
    bool ok = codec(&x, &rec, &hdr);
    if (ok) use(rec);
    xdr_destroy(&x);
    xdr_tavfree((xdrFunc_t)codec, &rec, &hdr);
    return ok;
}

/* A message header of this library's version, or of an older peer. */
inline TAVHeader hubHeader(int version = 0) {
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    if (version) hdr.version = (uint8_t)version;
    return hdr;
}

/* A reply body: the record as the codec encodes it under hdr (size: room
 * enough for it).  A body the test means to send must encode: a failure
 * fails the test and gives no bytes. */
template <typename T>
std::string encodeHubBody(bool_t (*codec)(XDR *, T *, TAVHeader *), T *rec, TAVHeader hdr = hubHeader(),
                          size_t size = 1 << 16) {
    std::vector<char> buf(size);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = codec(&x, rec, &hdr);
    EXPECT_TRUE(ok) << "a reply body does not encode";
    std::string out(buf.data(), ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return out;
}

} // namespace tqtest

#endif
