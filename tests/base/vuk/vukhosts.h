/* A stand-in cluster for the host and load queries: a master, one cluster
 * "c1", hosts hosta and hostb whose official names carry a domain, and a
 * reader of the requests the stand-in saw. */
#ifndef TQ_TESTS_VUKHOSTS_H
#define TQ_TESTS_VUKHOSTS_H

#include <string>
#include <vector>

#include "tests/base/vuk/vukfixture.h"
#include "tests/base/vuk/xdrbytes.h"

namespace tqtest {

/* A decoded decisionReq, its strings as std::string. */
struct SentRequest {
    bool tcp = false;
    int ofWhat = -1, options = 0, numHosts = 0;
    std::string hostType, resReq;
    std::vector<std::string> prefs;
};

struct VukHosts : VukTest {
    void SetUp() override {
        VukTest::SetUp();
        fakeResolverAdd("hosta", {"hosta.dom", {"127.0.0.2"}});
        fakeResolverAdd("hostb", {"hostb.dom", {"127.0.0.3"}});
        VukReply mi, cl;
        mi.body = masterInfoBody("vukmaster", "127.0.0.1", vuk.port());
        cl.body = xdrInt(1) + xdrString("c1");
        vuk.on(VUK_GET_MASTINFO, mi);
        vuk.on(VUK_GET_CLUSNAMES, cl);
    }
    /* The last request of the code, decoded. */
    SentRequest sent(int code) {
        SentRequest out;
        for (const VukRequest &r : vuk.requests()) {
            if (r.opCode != code) continue;
            struct decisionReq d = {};
            Bytes body(r.body.begin(), r.body.end());
            if (!decode(xdr_decisionReq, &d, body, r.version)) continue;
            out.tcp = r.tcp;
            out.ofWhat = d.ofWhat;
            out.options = d.options;
            out.numHosts = d.numHosts;
            out.hostType = d.hostType;
            out.resReq = d.resReq ? d.resReq : "";
            out.prefs.clear();
            for (int i = 0; i < d.numPrefs; i++)
                out.prefs.emplace_back(d.preferredHosts[i]);
            release(xdr_decisionReq, &d);
        }
        return out;
    }
    void reply(int code, const std::string &body, int version = 34);
};

using Names = std::vector<std::string>;

/* An argument vector over names (which must outlive it). */
inline std::vector<char *> argv(const Names &names) {
    std::vector<char *> out;
    for (const std::string &n : names)
        out.push_back(const_cast<char *>(n.c_str()));
    return out;
}

inline VukReply okReply(std::string body, int version = 34) {
    VukReply r;
    r.body = std::move(body);
    r.version = version;
    return r;
}

inline VukReply codeReply(int code) {
    VukReply r;
    r.replyCode = code;
    return r;
}

inline void VukHosts::reply(int code, const std::string &body, int version) {
    vuk.on(code, okReply(body, version));
}

} // namespace tqtest

#endif
