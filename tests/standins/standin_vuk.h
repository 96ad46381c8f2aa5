/* A loopback stand-in for the load information daemon VUK.
 *
 * It listens on 127.0.0.1 for UDP datagrams and TCP connections on one port
 * that the kernel chose (the same number for both), in a thread of the test
 * process, and answers each request by its request code from a script:
 *
 *     tqtest::StandinVuk vuk;
 *     vuk.on(VUK_GET_CLUSNAME, {.body = tqtest::xdrString("cluster1")});
 *     vuk.on(VUK_PING, {.replyCode = 20});
 *     vuk.onSequence(VUK_GET_MASTINFO, {{.replyCode = 8}, {.body = ...}});
 *     vuk.start();
 *     ... TAV_VUK_PORT = vuk.port() ...
 *     vuk.stop();
 *     EXPECT_EQ(vuk.count(VUK_GET_CLUSNAME), 1);
 *
 * A reply echoes the request's reference number unless told otherwise, and
 * carries the configured version (34 by default), reply code (1 =
 * VUKE_NO_ERR) and body, after an optional delay.  A code without a script
 * is answered with VUKE_BAD_REQ_CODE (7).  A sequence plays its replies in
 * order and then repeats its last one.  A "silent" reply sends nothing.
 * A stalled stand-in (stall) answers nothing at all.
 * A stray is sent just before the real reply: a datagram with a foreign
 * reference number, or one from another socket of the stand-in (so from a
 * port the client never asked); both carry strayBody.
 *
 * TCP connections are served one at a time; a connection stays open for
 * further requests until the client closes it.  Every wait is bounded.
 *
 * A multi-homed daemon: alsoReceiveOn("127.0.0.2") before start() makes the
 * stand-in take UDP requests on that address too (same port) and answer
 * them from 127.0.0.1, as a host whose routes pick another of its
 * addresses for the reply. */
#ifndef TQ_TESTS_STANDIN_VUK_H
#define TQ_TESTS_STANDIN_VUK_H

#include <stdint.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

struct VukReply {
    int replyCode = 1;
    std::string body;
    int version = 34;
    int delayMs = 0;
    int reserved0 = 0; /* low half of the header's second word */
    bool silent = false;
    enum Stray { NoStray, ForeignRef, OtherSocket } stray = NoStray;
    std::string strayBody;
};

struct VukRequest {
    bool tcp = false;
    int opCode = 0;
    int refCode = 0;
    int version = 0;
    int reserved0 = 0;
    uint32_t flags = 0; /* fourth header word */
    std::string body;
};

class StandinVuk {
  public:
    StandinVuk();
    ~StandinVuk();
    StandinVuk(const StandinVuk &) = delete;
    StandinVuk &operator=(const StandinVuk &) = delete;

    /* Scripts may be changed while the stand-in runs. */
    void on(int reqCode, VukReply reply);
    void onSequence(int reqCode, std::vector<VukReply> replies);
    void start();
    void stop();
    /* False when the address cannot be bound. */
    bool alsoReceiveOn(const char *ipv4);
    /* A stalled daemon takes every request (it is counted) and answers
     * none, whatever the scripts say. */
    void stall(bool on) { stalled_ = on; }

    uint16_t port() const { return port_; } /* host byte order */
    int count(int reqCode) const;
    int count(int reqCode, bool tcp) const;
    /* Reference numbers seen for the code, without repeats. */
    int distinctRefs(int reqCode) const;
    std::vector<VukRequest> requests() const;

  private:
    void run();
    void answer(int fd, bool tcp, const VukRequest &req, const struct sockaddr_storage *peer);
    VukReply pick(int reqCode);

    int udp_ = -1, tcp_ = -1, stray_ = -1, alias_ = -1;
    uint16_t port_ = 0;
    std::map<int, std::vector<VukReply>> scripts_;
    std::map<int, size_t> played_;
    std::vector<VukRequest> seen_;
    mutable std::mutex mu_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stalled_{false};
};

/* Wire helpers for reply bodies. */
std::string xdrInt(int32_t v);
std::string xdrString(const std::string &s);
/* masterInfo: host name, IPv4 literal, TCP port (host order). */
std::string masterInfoBody(const std::string &host, const std::string &ipv4, uint16_t port);
/* The 16-byte message header of a reply or request. */
std::string vukHeader(int opCode, int refCode, uint32_t length, int version = 34,
                      uint32_t flags = 0x40000000u, int reserved0 = 0);

/* Hand-built host information and load replies, field by field in wire
 * order for the given peer version (no load index thresholds, no windows
 * texts). */
struct VukTable {
    std::vector<std::string> resources, types, models;
    std::vector<float> factors; /* one per model */
};
struct VukHost {
    std::string name;
    int type = 0, model = 0;
    int maxCpus = 1, maxMem = 0, maxSwap = 0, maxTmp = 0;
    int resClass = 0;
    int flags = 1;                            /* a server */
    std::vector<int> resBitMaps, dresBitMaps; /* nRInt words each */
    int cores = 1;
    std::string addr; /* numeric text, or empty */
    std::string tree; /* wire bytes of a topology tree, or empty for none */
};
std::string hostInfoReplyBody(const VukTable &table, const std::vector<VukHost> &hosts, int version = 34);
struct VukLoad {
    std::string name;
    int status0 = 0; /* first status word; bit 16 marks an unavailable host */
    std::vector<float> li;
};
std::string loadReplyBody(const std::vector<std::string> &indices, const std::vector<VukLoad> &hosts,
                          int version = 34, int flags = 0);

} // namespace tqtest

#endif
