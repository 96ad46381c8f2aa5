/*
 * Answers the parameter request from settings a test stores beforehand, and remembers what the
 * last decoded request asked for. The handler takes a copy of the settings, builds a parameterInfo
 * from defaults plus those settings, encodes it and sends it under a header it writes itself.
 * Settings and the remembered request are shared between the tests and the handler, so both are
 * read and written under one mutex.
 */
#include "tests/standins/standin_jhubd_params.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/lib/lib.confparams.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

// Guards current and seen.
std::mutex paramsMu;
HubParams current;
HubInfoReqSeen seen;

// On success the caller owns what decoding allocated in req and frees it with xdr_tavfree under
// the same header.
bool_t decodeInfoReq(const std::string &bytes, struct infoReq *req, TAVHeader *hdr) {
    std::vector<char> body(bytes.begin(), bytes.end());
    body.resize(body.size() + 4, '\0');
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)bytes.size(), XDR_DECODE);
    bool_t ok = xdr_infoReq(&x, req, hdr);
    xdr_destroy(&x);
    return ok;
}

void parameterInfoHandler(HubContext &ctx, const HubRequest &req) {
    TAVHeader hdr = req.hdr;
    struct infoReq ir;
    memset(&ir, 0, sizeof ir);
    if (!decodeInfoReq(req.body, &ir, &hdr)) {
        ctx.hub.fail("request 20: the body is not an information request");
        ctx.reply(TVQE_XDR);
        return;
    }
    HubParams p;
    {
        std::lock_guard<std::mutex> lock(paramsMu);
        // The settings are copied and the request noted in one locked step; encoding and sending
        // then run without the lock, so a slow client does not block setHubParams.
        seen.options = ir.options;
        seen.numNames = ir.numNames;
        // The authentication record is looked at just when the request carries one.
        seen.nonInteractive = req.hasAuth && (req.auth.options & TAV_AUTH_NON_INTERACTIVE) != 0;
        p = current;
    }
    // Comes after the counts were taken from ir.
    xdr_tavfree((xdrFunc_t)xdr_infoReq, &ir, &hdr);

    parameterInfo info;
    memset(&info, 0, sizeof info);
    init_params(&info);
    // Allocated with strdup because freeParameterInfo releases the texts of info; a pointer into a
    // std::string must not be put here.
    info.defaultQueue = strdup(ctx.hub.defaultQueue().c_str());
    if (!p.jobSpoolDir.empty()) info.jobSpoolDir = strdup(p.jobSpoolDir.c_str());
    info.trackEligiblePendinfo = p.trackEligible ? 1 : 0;
    info.maxJobid = 999999;
    std::string body = encodeParameterInfoBody(&info, p.version, p.extraPairs);
    freeParameterInfo(&info);
    // The header takes code and version from the settings, and the body was encoded under that
    // same version. The body is sent even when replyCode is not 0.
    ctx.sendRaw(header16(p.replyCode, 0, (uint32_t)body.size(), 0, p.version) + body);
}

HubHandlerRegistrar paramsRegistrar(TVQ_OP_PARAMETER_INFO, parameterInfoHandler);

} // namespace

// Turns the record into pairs, appends the extra ones and encodes both together. An empty string
// means that the conversion or the encoding failed.
std::string encodeParameterInfoBody(parameterInfo *p, uint8_t version,
                                    const std::vector<std::pair<std::string, std::string>> &extraPairs) {
    PKVP pairs;
    memset(&pairs, 0, sizeof pairs);
    if (!convertPost701paramsToPKVPs(p, &pairs)) return std::string();
    // Copies the entries but not their strings: those still belong to pairs, and the appended ones
    // to extraPairs. So pairs is freed after encoding, and all, which merely borrows, is not
    // passed to free_PKVPs.
    std::vector<struct param_entry> entries(pairs.param, pairs.param + pairs.num_params);
    for (const auto &kv : extraPairs)
        entries.push_back(
            {0, const_cast<char *>(kv.first.c_str()), const_cast<char *>(kv.second.c_str()), nullptr});
    PKVP all = {(int)entries.size(), pairs.daemon_time, entries.data()};
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.version = version;
    std::vector<char> buf(64 * 1024);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = xdr_parameterInfo(&x, p, &all, &hdr);
    size_t n = xdr_getpos(&x);
    xdr_destroy(&x);
    free_PKVPs(&pairs);
    return ok ? std::string(buf.data(), n) : std::string();
}

void registerParameterInfoHandlers() {
    registerHubHandler(TVQ_OP_PARAMETER_INFO, parameterInfoHandler);
}

// Replaces the settings as a whole; a request already past its copy still answers with the old
// ones.
void setHubParams(const HubParams &params) {
    std::lock_guard<std::mutex> lock(paramsMu);
    current = params;
}

HubParams hubParams() {
    std::lock_guard<std::mutex> lock(paramsMu);
    return current;
}

HubInfoReqSeen lastInfoReq() {
    std::lock_guard<std::mutex> lock(paramsMu);
    return seen;
}

} // namespace tqtest
