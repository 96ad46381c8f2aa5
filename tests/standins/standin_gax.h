/* A loopback stand-in for the remote execution server GAX.
 *
 * It listens on 127.0.0.1 on a port the kernel chose, in a thread of the
 * test process, and serves any number of connections at once.  Each
 * request (a 16-byte header and the body its length announces) is
 * recorded and answered by its request code from a script:
 *
 *     tqtest::StandinGax gax;
 *     gax.on(GAX_CONNECT, {.code = 3});                 // refuse the user
 *     gax.on(GAX_CHDIR, {.before = {tqtest::taskData(5, "out")}});
 *     gax.onSequence(GAX_GETPID, {{.data = tqtest::be32(1) + tqtest::be32(42)}});
 *     gax.start();
 *     ... TAV_GAX_PORT = gax.port() ...
 *     gax.stop();
 *     EXPECT_EQ(gax.count(GAX_CHDIR), 1);
 *
 * A reply is a header alone: opCode the reply code, refCode the request's
 * (plus refDelta), length the bytes of data that follow it.  Task messages
 * (opCode 11, refCode the task id) can be sent before or after it.  A
 * reply may instead close the connection, or send nothing (the default
 * for the requests the client never waits for: 3, 14, 15 and 104).  With
 * callbackPort set, the stand-in first connects to 127.0.0.1 on that port
 * (from each address of callbackFrom in turn, the last connection kept
 * open until the stand-in stops).  A code without a script is answered
 * with reply code 0; a sequence plays its replies in order and then
 * repeats its last one.  Every wait is bounded. */
#ifndef TQ_TESTS_STANDIN_GAX_H
#define TQ_TESTS_STANDIN_GAX_H

#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

struct GaxTaskMsg {
    int rtid = 0;
    std::string data{};
    int32_t reserved1 = 0; /* status word */
    int16_t reserved0 = 0; /* status when reserved1 is 0; -1 with no data ends the stream */
};

GaxTaskMsg taskData(int rtid, std::string data);
GaxTaskMsg taskEof(int rtid);

struct GaxReply {
    int code = 0;
    std::string data{};
    bool silent = false;
    bool close = false;
    int refDelta = 0;
    int version = 34;
    std::vector<GaxTaskMsg> before{};
    std::vector<GaxTaskMsg> after{};
    int callbackPort = 0; /* host byte order */
    std::vector<std::string> callbackFrom{};
};

struct GaxRequest {
    int conn = 0; /* which connection, in accept order */
    int opCode = 0;
    int refCode = 0;
    int version = 0;
    int reserved0 = 0;
    int32_t reserved1 = 0;
    std::string body;
};

class StandinGax {
  public:
    StandinGax();
    ~StandinGax();
    StandinGax(const StandinGax &) = delete;
    StandinGax &operator=(const StandinGax &) = delete;

    /* Scripts may be changed while the stand-in runs. */
    void on(int code, GaxReply reply);
    void onSequence(int code, std::vector<GaxReply> replies);
    void start();
    void stop();

    uint16_t port() const { return port_; } /* host byte order */
    std::vector<GaxRequest> requests() const;
    int count(int code) const;
    int connections() const;
    /* Waits (bounded) until n requests have come; false when they did not. */
    bool waitFor(size_t n) const;

  private:
    void run();
    bool serveOne(int fd, int conn);
    GaxReply replyFor(int code);

    int fd_ = -1;
    uint16_t port_ = 0;
    std::map<int, std::vector<GaxReply>> scripts_;
    std::map<int, size_t> played_;
    std::vector<GaxRequest> requests_;
    std::vector<int> callbacks_;
    int accepted_ = 0;
    mutable std::mutex mu_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

} // namespace tqtest

#endif
