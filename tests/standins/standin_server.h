/* A loopback stand-in peer for network tests.
 *
 * A StandinServer listens on 127.0.0.1 on a port the kernel chooses (TCP or
 * UDP) and runs in a thread of the test process.  It plays scripts: each
 * accepted TCP connection takes the next script queued with serve(), runs
 * its steps in order and is closed at the end of the script.  A UDP server
 * runs one script over datagrams: a read step receives one datagram, a send
 * step answers the sender of the last datagram received.
 *
 *     tqtest::StandinServer srv;                       // TCP
 *     srv.serve({tqtest::readMessage(),                // one framed request
 *                tqtest::send(tqtest::header16(0, 0, 5) + "hello")});
 *     srv.start();
 *     ... connect to srv.address() / srv.port(), talk ...
 *     srv.stop();                                      // joins the thread
 *     EXPECT_EQ(srv.received(0), expectedRequest);
 *
 * Steps:
 *   readBytes(n)   read exactly n bytes (UDP: one datagram, n is ignored)
 *   readMessage()  read one framed message: a 16-byte header (72 bytes when
 *                  flag bit 31 of the header's fourth word is set, or the
 *                  header length given), then as many body bytes as the
 *                  header's third word announces
 *   readCounted()  read a 4-byte big-endian length, then that many bytes
 *   send(bytes)    write the bytes (UDP: one datagram to the last sender)
 *   stall(ms)      do nothing for ms milliseconds
 *   waitClose()    wait until the client closes its side (TCP)
 *   closeNow()     close the connection at once; later steps are skipped
 *
 * Every wait of the server is bounded (kStepLimitMs): a client that never
 * sends or never closes makes the step fail instead of hanging the test.
 * A failed step (end of file or time limit before the bytes came) ends the
 * connection and is recorded in errors(); the bytes read so far are kept.
 * stop() makes any wait that finds nothing give up at once, so call it
 * once the client side is done (closed, or finished talking); scripts that
 * never got a connection are dropped.  The server thread blocks every
 * signal, so alarms of the code under test reach the test's own thread.
 * The constructor throws std::runtime_error when it cannot listen.
 *
 * UnansweredListener is a listening socket on 127.0.0.1 whose accept queue
 * is already full, so a further connect to address() never completes: the
 * peer for connect time-outs.
 *
 * closedAddress(type) gives 127.0.0.1 with a port that was just bound and
 * released: nothing listens there, so a TCP connect is refused and a UDP
 * datagram draws a port-unreachable error; closedPort(type) is that port
 * (host byte order).
 *
 * Helpers to build replies: be32() gives 4 bytes big-endian;
 * header16(opCode, refCode, length, reserved1, version, reserved0) gives the
 * 16-byte message header in its wire form: opCode<<16|refCode,
 * version<<24|reserved0 (pktNum zero), length, reserved1. */
#ifndef TQ_TESTS_STANDIN_SERVER_H
#define TQ_TESTS_STANDIN_SERVER_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

constexpr int kStepLimitMs = 10000;

struct StandinStep {
    enum Kind { Read, ReadMessage, ReadCounted, Send, Stall, WaitClose, Close } kind = Read;
    size_t count = 0;  /* Read: bytes; ReadMessage: header length, 0 = 16/72 */
    std::string bytes; /* Send */
    int ms = 0;        /* Stall */
};
using Script = std::vector<StandinStep>;

StandinStep readBytes(size_t n);
StandinStep readMessage(size_t headerLen = 0);
StandinStep readCounted();
StandinStep send(std::string bytes);
StandinStep stall(int ms);
StandinStep waitClose();
StandinStep closeNow();

std::string be32(uint32_t v);
/* The big-endian word at p. */
uint32_t getBe32(const char *p);
/* Reads exactly n bytes, each wait for more at most ms; false on end of
 * file or time-out. */
bool readWithin(int fd, char *buf, size_t n, int ms);
/* A TCP socket listening on 127.0.0.1 on a port the kernel chose (in
 * *port, host byte order); -1 when it cannot be had. */
int listenLoopback(uint16_t *port);
/* The accept loop of a stand-in's thread over the listening socket fd:
 * every signal blocked (alarms of the code under test belong to the
 * test's own thread), each connection handed to serve and closed after
 * it, and the loop left within a tenth of a second once stopping is set. */
void acceptLoop(int fd, const std::atomic<bool> &stopping, const std::function<void(int)> &serve);
/* Writes all of s (no SIGPIPE); false when the peer went away. */
bool writeAll(int fd, const std::string &s);
std::string header16(int16_t opCode, uint16_t refCode, uint32_t length, int32_t reserved1 = 0,
                     uint8_t version = 34, uint16_t reserved0 = 0);

class StandinServer {
  public:
    enum Proto { TCP, UDP };
    explicit StandinServer(Proto proto = TCP);
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    /* Queues the script of the next connection (UDP: the whole exchange). */
    void serve(Script script);
    /* Starts the thread; call after queueing the scripts. */
    void start();
    /* Waits until the queued scripts have run (each bounded), then joins. */
    void stop();

    uint16_t port() const { return port_; } /* host byte order */
    /* 127.0.0.1 and the port, in a sockaddr_storage. */
    struct sockaddr_storage address() const;

    /* After stop(): what each connection (UDP: the exchange) read, in order. */
    size_t connections() const;
    std::string received(size_t conn) const;
    /* After stop(): one text per failed step. */
    std::vector<std::string> errors() const;

  private:
    void run();
    void runTcp(int fd, const Script &script, std::string &got);
    void runUdp(const Script &script, std::string &got);
    void fail(const std::string &what);

    Proto proto_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::deque<Script> scripts_;
    std::vector<std::string> received_;
    std::vector<std::string> errors_;
    mutable std::mutex mu_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

struct sockaddr_storage closedAddress(int socketType);
uint16_t closedPort(int socketType = SOCK_STREAM);

struct UnansweredListener {
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener &) = delete;
    UnansweredListener &operator=(const UnansweredListener &) = delete;
    struct sockaddr_storage address() const;
    int fd = -1;
    uint16_t port = 0; /* host byte order */
    std::vector<int> fillers;
};

} // namespace tqtest

#endif
