/* The stand-in server itself: later network tests rely on what it reads
 * and on its failures being reported rather than hanging. */
#include "tests/standins/standin_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

int connectTcp(const tqtest::StandinServer &srv) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_storage to = srv.address();
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in)), 0);
    return s;
}

void sendAll(int s, const std::string &bytes) {
    ASSERT_EQ(write(s, bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

std::string readAll(int s) {
    std::string got;
    char buf[256];
    for (;;) {
        struct pollfd p = {s, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t cc = read(s, buf, sizeof buf);
        if (cc <= 0) break;
        got.append(buf, (size_t)cc);
    }
    return got;
}

TEST(StandinServer, FramedMessagesOfEveryHeaderForm) {
    std::string plain = tqtest::header16(1, 2, 3) + "abc";
    std::string enhanced = tqtest::header16(1, 2, 4, (int32_t)0xC0000000) + std::string(56, 'h') + "body";
    std::string strict = tqtest::header16(1, 2, 2) + std::string(8, 's') + "xy";
    tqtest::StandinServer srv;
    srv.serve({tqtest::readMessage(), tqtest::readMessage(), tqtest::readMessage(24), tqtest::send("done")});
    srv.start();
    int s = connectTcp(srv);
    sendAll(s, plain + enhanced + strict);
    EXPECT_EQ(readAll(s), "done"); /* the script ends: the server closes */
    close(s);
    srv.stop();
    EXPECT_TRUE(srv.errors().empty());
    ASSERT_EQ(srv.connections(), 1u);
    EXPECT_EQ(srv.received(0), plain + enhanced + strict);
}

TEST(StandinServer, ScriptsGoToConnectionsInOrder) {
    tqtest::StandinServer srv;
    srv.serve({tqtest::readBytes(2), tqtest::send("one")});
    srv.serve({tqtest::readCounted(), tqtest::closeNow(), tqtest::send("never")});
    srv.start();
    int a = connectTcp(srv);
    sendAll(a, "hi");
    EXPECT_EQ(readAll(a), "one");
    int b = connectTcp(srv);
    sendAll(b, tqtest::be32(3) + "xyz");
    EXPECT_EQ(readAll(b), ""); /* closed early, nothing sent */
    close(a);
    close(b);
    srv.stop();
    EXPECT_EQ(srv.received(0), "hi");
    EXPECT_EQ(srv.received(1), tqtest::be32(3) + "xyz");
}

TEST(StandinServer, MissingBytesAreReportedNotAwaitedForever) {
    tqtest::StandinServer srv;
    srv.serve({tqtest::readBytes(10), tqtest::send("unreached")});
    srv.start();
    int s = connectTcp(srv);
    sendAll(s, "abc");
    close(s); /* seven bytes short */
    srv.stop();
    ASSERT_EQ(srv.errors().size(), 1u);
    EXPECT_EQ(srv.received(0), "abc");
}

TEST(StandinServer, StopWithoutAClientReturns) {
    tqtest::StandinServer srv;
    srv.serve({tqtest::waitClose()});
    srv.start();
    srv.stop();
    EXPECT_EQ(srv.connections(), 0u);
}

TEST(StandinServer, DatagramsAnswerTheSender) {
    tqtest::StandinServer srv(tqtest::StandinServer::UDP);
    srv.serve({tqtest::readBytes(0), tqtest::send("r1"), tqtest::readBytes(0), tqtest::send("r2")});
    srv.start();
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage to = srv.address();
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr *>(&to), sizeof(sockaddr_in)), 0);
    char buf[8];
    for (const char *q : {"q1", "q2"}) {
        ASSERT_EQ(send(s, q, 2, 0), 2);
        struct pollfd p = {s, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        ASSERT_EQ(recv(s, buf, sizeof buf, 0), 2);
        EXPECT_EQ(std::string(buf, 2), std::string("r") + q[1]);
    }
    close(s);
    srv.stop();
    EXPECT_EQ(srv.received(0), "q1q2");
}

} // namespace
