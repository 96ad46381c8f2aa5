/* The stand-in master batch daemon: a loopback TCP peer (StandinServer)
 * that speaks the batch framing.  Each connection runs a script built from
 * the steps below; after stop() the bytes each connection read are split
 * back into requests with our own header and authentication readers.
 *
 *     tqtest::StandinHub hub;
 *     hub.serve({tqtest::hubHandshake(), tqtest::hubRead(),
 *                tqtest::hubAnswer(0, "body")});
 *     hub.start();
 *     ... call_server("127.0.0.1", hub.portNet(), ...) ...
 *     hub.stop();
 *     auto reqs = hub.requests(0);        // handshake left out
 *     EXPECT_EQ(reqs[0].hdr.opCode, 1);
 *     EXPECT_EQ(reqs[0].auth.kind, CLIENT_SETUID);
 *
 * Several ports (main, query, broker, proxy) are several StandinHub
 * objects, each with its own scripts. */
#ifndef TQ_TESTS_STANDIN_HUB_H
#define TQ_TESTS_STANDIN_HUB_H

#include <arpa/inet.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "tests/standins/standin_server.h"

namespace tqtest {

/* A reply of the daemon: the 16-byte header (operation code = outcome,
 * length = body size) and the body. */
std::string hubReplyBytes(int16_t opCode, const std::string &body = "", int32_t reserved1 = 0);

/* Steps. */
StandinStep hubRead(); /* one framed request */
StandinStep hubAnswer(int16_t opCode, const std::string &body = "", int32_t reserved1 = 0);
StandinStep hubHandshake();   /* reads the handshake header */
StandinStep hubHandshakeOk(); /* answers it with 1023 */
/* The usual start of a connection: handshake read and accepted. */
Script hubShake(Script rest);

/* One request as the daemon sees it. */
struct HubRequest {
    TAVHeader hdr;
    bool hasAuth = false; /* an authentication record could be read */
    struct tavAuth auth;  /* credential bytes copied into credential */
    std::string credential;
    std::string body; /* bytes after the authentication record */
};

/* Splits what a connection read into requests (handshakes left out);
 * a request that cannot be decoded ends the list. */
std::vector<HubRequest> parseHubRequests(const std::string &bytes);
/* The number of handshake headers among them. */
int countHandshakes(const std::string &bytes);

/* A client request: header with opCode, the record auth (or a plain one
 * of the real user with kind CLIENT_SETUID), and body bytes (the body is
 * a multiple of four bytes on the wire: it is padded). */
std::string encodeHubRequest(int16_t opCode, const struct tavAuth *auth, const std::string &body);

class StandinHub : public StandinServer {
  public:
    StandinHub() : StandinServer(TCP) {}
    uint16_t portNet() const { return htons(port()); }
    std::vector<HubRequest> requests(size_t conn) const { return parseHubRequests(received(conn)); }
};

} // namespace tqtest

#endif
