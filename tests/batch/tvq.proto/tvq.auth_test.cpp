/* The authentication record of batch requests. */
#include "batch/tvq.proto/tvq.auth.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.progwait.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/standin_hub.h"
#include "tests/standins/testutil.h"

namespace {

const char *masterAnswer = "hubNew";
const char *clusterAnswer = "clusterNew";
char *fakeMaster() {
    static char buf[64];
    if (!masterAnswer) {
        tqerrno = TQE_VUK_DENIED;
        return nullptr;
    }
    snprintf(buf, sizeof buf, "%s", masterAnswer);
    return buf;
}
char *fakeCluster() {
    static char buf[64];
    if (!clusterAnswer) {
        tqerrno = TQE_VUK_DOWN;
        return nullptr;
    }
    snprintf(buf, sizeof buf, "%s", clusterAnswer);
    return buf;
}

/* What the credential look-up was given, and a host it refuses. */
struct Seen {
    std::string host, client, server, cluster;
};
std::vector<Seen> seen;
const char *refusedHost = nullptr;
int fakeGetAuth(struct tavAuth *auth, char *host, xcredparams *p) {
    seen.push_back({host ? host : "", p->client ? p->client : "", p->server ? p->server : "",
                    p->cluster ? p->cluster : ""});
    if (refusedHost && host && strcmp(host, refusedHost) == 0) {
        tqerrno = TQE_EXTERNAL_AUTH;
        return -1;
    }
    auth->kind = CLIENT_XCRED;
    auth->k.xcred.data = strdup("cred");
    auth->k.xcred.len = 4;
    return 0;
}

void useFakes(bool fakeAuth) {
    tvqGetMasterName_ = fakeMaster;
    tvqGetClusterName_ = fakeCluster;
    if (fakeAuth) tvqGetAuth_ = fakeGetAuth;
}

std::string realUser() {
    struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : "";
}

} // namespace

TEST(AuthTicketTokens, PlainUserWhenNoMethodIsConfigured) {
    useFakes(false);
    struct tavAuth auth;
    memset(&auth, 0x5a, sizeof auth);
    struct afsTokens tokens = {3, reinterpret_cast<struct afsToken *>(&auth)};
    ASSERT_EQ(authTicketTokens_(&auth, &tokens, nullptr, nullptr), 0);
    EXPECT_EQ(auth.kind, CLIENT_SETUID);
    EXPECT_EQ(auth.uid, (int)getuid());
    EXPECT_EQ(auth.gid, (int)getgid());
    EXPECT_EQ(std::string(auth.tavUserName), realUser());
    EXPECT_EQ(tokens.num, 0);
    EXPECT_EQ(tokens.tok, nullptr);
}

TEST(AuthTicketTokens, ServerAndClusterHandedToTheCredentialProgram) {
    useFakes(true);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    xcredparams params;
    memset(&params, 0, sizeof params);
    ASSERT_EQ(authTicketTokens_(&auth, nullptr, nullptr, &params), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, "hubNew");
    EXPECT_EQ(seen[0].server, "jhubd@clusterNew");
    EXPECT_EQ(seen[0].client, "user");
    EXPECT_EQ(seen[0].cluster, "");
    EXPECT_EQ(auth.kind, CLIENT_XCRED);
    free(auth.k.xcred.data);

    memset(&auth, 0, sizeof auth);
    char host[] = "exechost";
    ASSERT_EQ(authTicketTokens_(&auth, nullptr, host, nullptr), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].host, "exechost");
    EXPECT_EQ(seen[1].server, "jspoked");
    EXPECT_EQ(seen[1].cluster, "clusterNew");
    free(auth.k.xcred.data);
}

TEST(AuthTicketTokens, StaleCachedMasterIsLookedUpAgain) {
    useFakes(true);
    isUsedBySubmission = 1;
    subCachedMasterName = strdup("hubOld");
    subCachedClusterName = strdup("clusterOld");
    refusedHost = "hubOld";
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    ASSERT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].host, "hubOld");
    EXPECT_EQ(seen[0].server, "jhubd@clusterOld");
    EXPECT_EQ(seen[1].host, "hubNew");
    EXPECT_EQ(seen[1].server, "jhubd@clusterNew");
    EXPECT_STREQ(subCachedMasterName, "hubNew");
    EXPECT_STREQ(subCachedClusterName, "clusterNew");
    free(auth.k.xcred.data);
}

TEST(AuthTicketTokens, Failures) {
    useFakes(true);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);

    clusterAnswer = nullptr;
    EXPECT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_TRUE(seen.empty());
    clusterAnswer = "clusterNew";

    /* Without a cached master there is no second pass. */
    refusedHost = "hubNew";
    EXPECT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(auth.k.xcred.data, nullptr);
}

TEST(AuthTicketTokens, InternalKey) {
    useFakes(true);
    _setInternalKey("secret");
    _setInternalKey(nullptr); /* changes nothing */
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    auth.uid = 77;
    ASSERT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(auth.kind, CLIENT_INTERNAL);
    EXPECT_EQ(auth.uid, 77);
    ASSERT_EQ(auth.k.xcred.len, 7);
    EXPECT_EQ(std::string(auth.k.xcred.data, 7), std::string("secret", 7));
    EXPECT_EQ(std::string(auth.tavUserName), realUser());
    free(auth.k.xcred.data);
}

/* xcred serves the request: a hung one is stopped at the request's
 * receive time-out, and the bound of other site programs is put back. */
TEST(AuthTicketTokens, AHungXcredIsStoppedAtTheReceiveTimeOut) {
    useFakes(false);
    tqtest::TempDir serverDir;
    serverDir.write("xcred", "#!/bin/sh\nexec sleep 5\n", 0755);
    genParams_[TAV_SERVERDIR].paramValue = strdup(serverDir.path.c_str());
    genParams_[TAV_AUTH].paramValue = strdup("xcred");
    _tvq_recvtimeout = 1;
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    EXPECT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);
    EXPECT_EQ(getSiteProgTimeout_(), TQ_SITEPROG_TIMEOUT);
}

TEST(AuthWithoutXcred, UserOnly) {
    struct tavAuth auth;
    memset(&auth, 0x5a, sizeof auth);
    ASSERT_EQ(authWithoutXcred_(&auth), 0);
    EXPECT_EQ(auth.kind, CLIENT_SETUID);
    EXPECT_EQ(auth.uid, (int)getuid());
    EXPECT_EQ(auth.gid, (int)getgid());
    EXPECT_EQ(auth.options, 0);
    EXPECT_EQ(std::string(auth.tavUserName), realUser());
    EXPECT_EQ(authWithoutXcred_(nullptr), -1);
}

TEST(AuthTicketTokens, XcredProgramOutputTravelsAsTheCredential) {
    useFakes(false);
    tqtest::TempDir serverDir;
    serverDir.write(
        "xcred",
        "#!/bin/sh\nprintf '%s|%s|%s|%s' \"$1\" \"$2\" \"$TAV_XCRED_SERVER\" \"$TAV_XCRED_CLIENT\"\n", 0755);
    genParams_[TAV_SERVERDIR].paramValue = strdup(serverDir.path.c_str());
    genParams_[TAV_AUTH].paramValue = strdup("xcred");
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    ASSERT_EQ(authTicketTokens_(&auth, nullptr, nullptr, nullptr), 0) << tq_sysmsg();
    EXPECT_EQ(auth.kind, CLIENT_XCRED);
    std::string want = "-c|hubNew|jhubd@clusterNew|user";
    ASSERT_EQ(auth.k.xcred.len, (int)want.size());
    EXPECT_EQ(std::string(auth.k.xcred.data, (size_t)auth.k.xcred.len), want);

    /* What the master batch daemon reads behind the header. */
    auto reqs = tqtest::parseHubRequests(tqtest::encodeHubRequest(1, &auth, "body"));
    ASSERT_EQ(reqs.size(), 1u);
    ASSERT_TRUE(reqs[0].hasAuth);
    EXPECT_EQ(reqs[0].auth.kind, CLIENT_XCRED);
    EXPECT_EQ(reqs[0].credential, want);
    EXPECT_EQ(reqs[0].body, "body");
    free(auth.k.xcred.data);
}
