/* Request code 20 (the batch parameters) of the stand-in master batch
 * daemon.  The answer is a parameterInfo with the pair-carried defaults,
 * the daemon's default queue and what the test set:
 *
 *     tqtest::registerParameterInfoHandlers();  // a test program calls this
 *     tqtest::HubParams p;
 *     p.jobSpoolDir = spool.path;
 *     tqtest::setHubParams(p);
 *
 * A request whose body is not an information request is answered with
 * error 61 and recorded as a fault of the stand-in (hub.errors()). */
#ifndef TQ_TESTS_STANDIN_JHUBD_PARAMS_H
#define TQ_TESTS_STANDIN_JHUBD_PARAMS_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "batch/tvq.proto/tvq.params.h"

namespace tqtest {

struct HubParams {
    std::string jobSpoolDir; /* empty: the daemon names none */
    bool trackEligible = false;
    int16_t replyCode = 0;
    uint8_t version = 34; /* of the answer's header */
    /* Appended to the pair list, in order. */
    std::vector<std::pair<std::string, std::string>> extraPairs;
};

void registerParameterInfoHandlers();
void setHubParams(const HubParams &params);
/* What the test set (the job queries' heads tell the eligibility tracking). */
HubParams hubParams();
/* The last information request the handler decoded: options and name
 * count. */
struct HubInfoReqSeen {
    int options = -1;
    int numNames = -1;
    bool nonInteractive = false; /* the authentication record's bit */
};
HubInfoReqSeen lastInfoReq();

/* A parameterInfo body encoded under the version; the pairs of the record
 * are made with the library's conversion and extra pairs appended. */
std::string encodeParameterInfoBody(parameterInfo *p, uint8_t version,
                                    const std::vector<std::pair<std::string, std::string>> &extraPairs = {});

} // namespace tqtest

#endif
