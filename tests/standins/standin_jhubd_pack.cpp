/*
 * Decodes a pack of submissions, hands each one to hubStoreSubmission and gathers the outcomes in
 * pack order. The outcomes are then encoded into a single reply body. One job's result code does
 * not stop the jobs after it, and the request as a whole is answered with code 0. The encoder can
 * also be called by itself with results made by hand.
 */
#include "tests/standins/standin_jhubd_pack.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/standins/standin_jhubd.h"

namespace tqtest {

// The reply structures borrow the queue and name strings of results, so results must stay
// unchanged until the encoding is done. A body that does not encode comes back as an empty string.
std::string encodePackSubmitHubReply(const std::vector<HubPackResult> &results) {
    std::vector<struct submitHubReply> replies(results.size());
    std::vector<int> codes(results.size());
    size_t room = 64;
    for (size_t i = 0; i < results.size(); i++) {
        replies[i].jobId = results[i].jobId;
        replies[i].queue = const_cast<char *>(results[i].queue.c_str());
        replies[i].badReqIndx = 0;
        replies[i].badJobName = const_cast<char *>(results[i].badJobName.c_str());
        codes[i] = results[i].code;
        // The room grows with each reply: its own encoded size plus 32 bytes to spare, which also
        // has to hold its result code.
        room += xdrsize_submitHubReply(&replies[i]) + 32;
    }
    struct packSubmitHubReply r = {(int)results.size(), replies.data(), codes.data()};
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    std::vector<char> buf(room);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = xdr_packSubmitHubReply(&x, &r, &hdr);
    size_t n = xdr_getpos(&x);
    xdr_destroy(&x);
    return ok ? std::string(buf.data(), n) : std::string();
}

namespace {

void packSubmit(HubContext &ctx, const HubRequest &req) {
    std::vector<char> body(req.body.begin(), req.body.end());
    // The extra zero bytes lie behind the body; the decoder is given the length without them.
    body.resize(body.size() + 4, '\0');
    TAVHeader hdr = req.hdr;
    struct packSubmitReq pack = {0, nullptr};
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_packSubmitReq(&x, &pack, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        ctx.hub.fail("request 134: the pack does not decode");
        ctx.reply(TVQE_XDR);
        return;
    }
    std::vector<HubPackResult> results;
    for (int i = 0; i < pack.num; i++) {
        /* The decoded request moves into the store's own holder. */
        auto s = std::make_shared<HubSubmitReq>();
        s->hdr = req.hdr;
        // Copies the structure but not what it points to, so the texts now belong with the holder.
        // That is why just the outer structure is freed next; freeing the request deeply would
        // leave the stored job with dangling pointers.
        s->req = *pack.reqs[i];
        free(pack.reqs[i]);
        pack.reqs[i] = nullptr;
        HubPackResult res;
        res.code = hubStoreSubmission(ctx.hub, req, std::move(s), &res.jobId, &res.queue, &res.badJobName);
        results.push_back(res);
    }
    // The requests themselves were released in the loop, which leaves the array.
    free(pack.reqs);
    /* every job is stored, but only the first is answered */
    if (ctx.hub.fault().kind == HubFaultKind::Short && results.size() > 1) results.resize(1);
    std::string reply = encodePackSubmitHubReply(results);
    HubSpots spots;
    spots.count = 0; /* the number of results leads the reply */
    // A pack of no jobs has no first result to look up.
    if (!results.empty()) spots.length = hubStringAt(reply, results[0].queue);
    ctx.reply(0, reply, 0, spots);
}

HubHandlerRegistrar packRegistrar(134, packSubmit);

} // namespace

void registerPackSubmitHandlers() {
    registerHubHandler(134, packSubmit);
}

} // namespace tqtest
