/*
 * Checks the two halves of the Vistrel client: the write callback that gathers a reply piece by
 * piece into one growing block, and the request, which must end at the TLS handshake when the
 * server's certificate has no known issuer.
 */
#include "batch/tvq.jsend/tvq.vistrel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "batch/tvq.log/tvq.psqstream.h"
#include "tests/standins/standin_https.h"

TEST(VistrelClient, ReplyBlockGrowsAndStaysTerminated) {
    struct MemoryStruct mem = {nullptr, 0};
    char first[] = "{\"a\":", second[] = "1}";
    EXPECT_EQ(0u, WriteMemoryCallback(nullptr, 1, 4, &mem));
    EXPECT_EQ(0u, WriteMemoryCallback(first, 1, 5, nullptr));
    EXPECT_EQ(5u, WriteMemoryCallback(first, 1, 5, &mem));
    // The byte count is the product of both arguments, 2 * 1, so the block grows from 5 to 7.
    EXPECT_EQ(2u, WriteMemoryCallback(second, 2, 1, &mem));
    ASSERT_NE(nullptr, mem.memory);
    EXPECT_EQ(7u, mem.size);
    EXPECT_STREQ("{\"a\":1}", mem.memory);
    free(mem.memory);
}

TEST(VistrelClient, AServiceWithAnUntrustedCertificateIsNotAsked) {
    /* a self-made certificate no system authority vouches for */
    tqtest::StandinHttps srv(tqtest::makeTestCert({"127.0.0.1"}, {"localhost"}),
                             [](const tqtest::HttpRequest &) {
                                 return tqtest::HttpAnswer{200, "{}"};
                             });
    std::string url = srv.url() + "/orvane/ws/vistrel/api/10.1/jlist";
    std::string query = "{\"q\":1}";
    vistrelUrl = url.data();
    vistrelReq = query.data();
    int len = -1;
    EXPECT_EQ(nullptr, getBlockFromVistrel(&len, nullptr));
    EXPECT_EQ(0, len);
    // Both globals point into local strings and are cleared before those go away.
    vistrelUrl = nullptr;
    vistrelReq = nullptr;
    srv.stop();
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_GT(srv.refusedHandshakes(), 0);
}
