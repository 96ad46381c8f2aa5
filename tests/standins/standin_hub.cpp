/* The stand-in master batch daemon; see standin_hub.h. */
#include "tests/standins/standin_hub.h"

#include <string.h>
#include <unistd.h>

namespace tqtest {

std::string hubReplyBytes(int16_t opCode, const std::string &body, int32_t reserved1) {
    return header16(opCode, 0, (uint32_t)body.size(), reserved1) + body;
}

StandinStep hubRead() {
    return readMessage();
}

StandinStep hubAnswer(int16_t opCode, const std::string &body, int32_t reserved1) {
    return send(hubReplyBytes(opCode, body, reserved1));
}

// The same step as hubRead(): the place in the script alone tells a handshake from a request.
StandinStep hubHandshake() {
    return readMessage();
}

StandinStep hubHandshakeOk() {
    return send(hubReplyBytes(1023));
}

Script hubShake(Script rest) {
    Script s{hubHandshake(), hubHandshakeOk()};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

namespace {

/* Decodes the header at the front of bytes; its wire length in *hlen. */
bool decodeHeader(const std::string &bytes, size_t at, TAVHeader *hdr, size_t *hlen) {
    // The subtraction needs at to be no greater than the size; both callers' loop conditions see
    // to that.
    if (bytes.size() - at < TAV_HDR_NORMAL_LEN) return false;
    // The header may have the normal or the longer form, so up to the longer length is offered,
    // less when fewer bytes remain. The reader's position afterwards tells how many it used.
    char buf[TAV_HDR_ENHANCED_LEN] = {};
    size_t n = bytes.size() - at < sizeof buf ? bytes.size() - at : sizeof buf;
    memcpy(buf, bytes.data() + at, n);
    XDR x;
    tq_xdrMemCreate(&x, buf, (u_int)n, XDR_DECODE);
    bool ok = xdr_TAVHeader(&x, hdr);
    *hlen = xdr_getpos(&x);
    xdr_destroy(&x);
    return ok;
}

} // namespace

std::vector<HubRequest> parseHubRequests(const std::string &bytes) {
    std::vector<HubRequest> out;
    size_t at = 0;
    while (at < bytes.size()) {
        HubRequest r;
        size_t hlen = 0;
        if (!decodeHeader(bytes, at, &r.hdr, &hlen)) break;
        at += hlen;
        if (r.hdr.length > bytes.size() - at) break;
        std::string rest = bytes.substr(at, r.hdr.length);
        // Moved past the body before the handshake test, so that skipping one still leaves at on
        // the next header.
        at += r.hdr.length;
        if (r.hdr.opCode == 1024) continue;
        memset(&r.auth, 0, sizeof r.auth);
        XDR x;
        tq_xdrMemCreate(&x, rest.data(), (u_int)rest.size(), XDR_DECODE);
        r.hasAuth = xdr_tavAuth(&x, &r.auth, &r.hdr);
        // When no record can be read nothing counts as used, and body holds all the bytes after
        // the header.
        size_t used = r.hasAuth ? xdr_getpos(&x) : 0;
        xdr_destroy(&x);
        // For these two kinds the record holds a pointer to credential bytes. They are copied
        // first, then released by a pass in XDR_FREE mode, and the pointer is cleared so that the
        // copies of r in the list do not point at freed storage.
        if (r.hasAuth && (r.auth.kind == CLIENT_XCRED || r.auth.kind == CLIENT_INTERNAL)) {
            if (r.auth.k.xcred.data && r.auth.k.xcred.len > 0)
                r.credential.assign(r.auth.k.xcred.data, (size_t)r.auth.k.xcred.len);
            XDR f;
            tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
            xdr_tavAuth(&f, &r.auth, &r.hdr);
            xdr_destroy(&f);
            r.auth.k.xcred.data = nullptr;
        }
        r.body = rest.substr(used);
        out.push_back(r);
    }
    return out;
}

// Walks the headers as parseHubRequests() does and stops at the same kind of break, so handshakes
// after a cut message are not counted.
int countHandshakes(const std::string &bytes) {
    int n = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        TAVHeader h;
        size_t hlen = 0;
        if (!decodeHeader(bytes, at, &h, &hlen)) break;
        at += hlen;
        if (h.length > bytes.size() - at) break;
        at += h.length;
        if (h.opCode == 1024) n++;
    }
    return n;
}

namespace {

struct RawBody {
    std::string bytes;
};

bool_t xdrRawBody(XDR *xdrs, void *data, TAVHeader *) {
    auto *b = static_cast<RawBody *>(data);
    // Padding a local copy leaves the caller's bytes alone: 5 bytes go out as 8, the last three
    // zero. Since nothing is copied back, this serves encoding only.
    std::string padded = b->bytes;
    while (padded.size() % 4)
        padded.push_back('\0');
    return tq_xdrOpaque(xdrs, padded.data(), (u_int)padded.size());
}

} // namespace

std::string encodeHubRequest(int16_t opCode, const struct tavAuth *auth, const std::string &body) {
    struct tavAuth a;
    if (auth) {
        a = *auth;
    } else {
        // Cleared first, so that fields not set below go out as zeros instead of leftover stack
        // bytes.
        memset(&a, 0, sizeof a);
        a.uid = (int)getuid();
        a.gid = (int)getgid();
        snprintf(a.tavUserName, sizeof a.tavUserName, "%s", "user");
        a.kind = CLIENT_SETUID;
    }
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = opCode;
    RawBody rb{body};
    // The extra 4096 bytes are room for the header, the authentication record and up to three
    // bytes of padding. If the encoding fails, the result is an empty string.
    std::vector<char> buf(body.size() + 4096);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = xdr_encodeMsg(&x, &rb, &hdr, xdrRawBody, 0, &a);
    size_t n = xdr_getpos(&x);
    xdr_destroy(&x);
    return ok ? std::string(buf.data(), n) : std::string();
}

} // namespace tqtest
