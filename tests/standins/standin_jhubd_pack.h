/* Request code 134 (a pack of submissions) of the stand-in master batch
 * daemon: every job of the pack is checked and stored as a single
 * submission is, and the answer holds one reply and one result per job.
 *
 *     tqtest::registerPackSubmitHandlers();   // a test program calls this
 *
 * A pack that does not decode is answered with error 61 and no body. */
#ifndef TQ_TESTS_STANDIN_JHUBD_PACK_H
#define TQ_TESTS_STANDIN_JHUBD_PACK_H

#include <string>
#include <vector>

namespace tqtest {

void registerPackSubmitHandlers();

/* A packSubmitHubReply body: per job {job ID, queue, bad name} and its
 * result code. */
struct HubPackResult {
    int64_t jobId = 0;
    std::string queue;
    std::string badJobName;
    int code = 0;
};
std::string encodePackSubmitHubReply(const std::vector<HubPackResult> &results);

} // namespace tqtest

#endif
