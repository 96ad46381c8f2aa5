/* The request integrity digest: the digest text against values worked out
 * by hand (the concatenated texts, the authentication block, the time and
 * the key material, run through an independent MD5), the framing of the
 * external scheduler text, and what changes the digest. */
#include "batch/tvq.submit/tvq.digest.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.init.h"

namespace {

/* A request with a few texts set and the rest left unset. */
struct Req {
    struct submitReq r;
    std::string jobName = "j1", queue = "normal", command = "sleep 1", fromHost = "h1", cwd = "/tmp";
    std::string hostA = "hA", hostB = "hB";
    char *hosts[2];
    Req() {
        memset(&r, 0, sizeof r);
        r.jobName = jobName.data();
        r.queue = queue.data();
        r.command = command.data();
        r.fromHost = fromHost.data();
        r.cwd = cwd.data();
        hosts[0] = hostA.data();
        hosts[1] = hostB.data();
        r.askedHosts = hosts;
        r.numAskedHosts = 2;
        r.submitTime = 1700000000;
    }
};

struct tavAuth userAuth(enum authKind kind) {
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strcpy(a.tavUserName, "alice");
    a.kind = kind;
    return a;
}

std::string digestOf(const struct submitReq &r, const struct tavAuth &a) {
    struct lenData data = {0, nullptr};
    EXPECT_EQ(md5SubmitReqData(&r, &data), 0);
    char out[33] = "";
    EXPECT_EQ(genDigest(&data, &a, (int)r.submitTime, out), 0);
    free(data.data);
    return out;
}

TEST(IntegrityDigest, RequestDataIsTheTextsInOrderThenTheAskedHosts) {
    Req q;
    struct lenData data = {0, nullptr};
    ASSERT_EQ(md5SubmitReqData(&q.r, &data), 0);
    EXPECT_EQ(std::string(data.data, (size_t)data.len), "j1normalsleep 1h1/tmphAhB");
    free(data.data);
}

/* Expected digests: MD5 over "j1normalsleep 1h1/tmphAhB", the
 * authentication block, "1700000000" and the 16 bytes of MD5 of the key
 * text. */
struct DigestCase {
    const char *what;
    enum authKind kind;
    const char *cred; /* credential bytes for the kinds that carry one */
    int filler;       /* first credential word for the others */
    bool swapHosts;
    const char *key; /* null: the default key text */
    const char *hex;
};

const DigestCase kDigests[] = {
    /* block "1000100alice7" */
    {"setuid kind covers its first word", CLIENT_SETUID, nullptr, 7, false, nullptr,
     "fb0a8c83723caa3f6612ae32761df30c"},
    /* block "1000100alice3abc" */
    {"credential kind covers length and bytes", CLIENT_XCRED, "abc", 0, false, nullptr,
     "dcd0b716ebcf8f82813250da6839c0f5"},
    {"asked hosts count in their order", CLIENT_SETUID, nullptr, 7, true, nullptr,
     "5c3c22d75916a2eaf03dea48bf20a7e6"},
    {"a configured key replaces the built-in one", CLIENT_SETUID, nullptr, 7, false, "site key",
     "3f54ecab91de2d3624ea6fd2a0a354c0"},
};

TEST(IntegrityDigest, DigestMatchesTheHandWorkedValues) {
    for (const DigestCase &c : kDigests) {
        SCOPED_TRACE(c.what);
        Req q;
        if (c.swapHosts) std::swap(q.hosts[0], q.hosts[1]);
        struct tavAuth a = userAuth(c.kind);
        std::string cred = c.cred ? c.cred : "";
        if (c.cred) {
            a.k.xcred.len = (int)cred.size();
            a.k.xcred.data = cred.data();
        } else {
            a.k.filler = c.filler;
        }
        tvqParams[TVQP_TVQ_COMM_INTEGRITY_KEY].paramValue = const_cast<char *>(c.key);
        EXPECT_EQ(digestOf(q.r, a), c.hex);
        tvqParams[TVQP_TVQ_COMM_INTEGRITY_KEY].paramValue = nullptr;
    }
}

TEST(IntegrityDigest, CredentialBytesBeyondTheLengthDoNotCount) {
    Req q;
    struct tavAuth a = userAuth(CLIENT_XCRED);
    std::string cred = "abcXYZ";
    a.k.xcred.len = 3;
    a.k.xcred.data = cred.data();
    EXPECT_EQ(digestOf(q.r, a), "dcd0b716ebcf8f82813250da6839c0f5");
}

struct FrameCase {
    const char *plain;
    int when;
    const char *framed;
};

TEST(IntegrityDigest, FramedTextCarriesPlainTextDigestAndTime) {
    const char *d = "0123456789abcdef0123456789abcdef";
    const FrameCase cases[] = {
        {"", 1700000000, "0||32|0123456789abcdef0123456789abcdef|10|1700000000"},
        {nullptr, 5, "0||32|0123456789abcdef0123456789abcdef|1|5"},
        {"a|b", 42, "3|a|b|32|0123456789abcdef0123456789abcdef|2|42"},
    };
    for (const FrameCase &c : cases) {
        char *f = getNewExtsched(c.plain, d, c.when);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f, c.framed);
        free(f);
    }
}

TEST(IntegrityDigest, SealingFramesTheRequestsOwnExternalSchedulerText) {
    Req q;
    std::string ext = "queue_opt";
    q.r.extsched = ext.data();
    struct tavAuth a = userAuth(CLIENT_SETUID);
    a.k.filler = 7;
    ASSERT_EQ(sealSubmitReq(&q.r, &a), 0);
    ASSERT_NE(q.r.extsched, ext.data());
    EXPECT_EQ(std::string(q.r.extsched), "9|queue_opt|32|fb0a8c83723caa3f6612ae32761df30c|10|1700000000");
    free(q.r.extsched);
}

} // namespace
