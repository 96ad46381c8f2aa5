/*
 * Plays the server end of a framed request protocol from scripts kept per request code. One
 * thread, begun by start(), polls the listener and the accepted connections; for each readable one
 * it reads a whole request, records it, looks up the scripted reply and writes the answer before
 * going on. Scripts, recorded requests and the accept count are shared with the test's thread
 * under mu_. The callback sockets take no lock: the serving thread alone adds to them, and stop()
 * touches them after joining it.
 */
#include "tests/standins/standin_gax.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

constexpr int kWaitMs = 10000;

std::string header(int16_t opCode, uint16_t refCode, uint32_t length, int16_t reserved0, int32_t reserved1,
                   int version) {
    // The casts to unsigned types of the field's own width keep a negative value from spreading
    // its sign bits over its neighbour: opCode -1 with refCode 5 gives 0xFFFF0005.
    return be32((uint32_t(uint16_t(opCode)) << 16) | refCode) +
           be32((uint32_t(uint8_t(version)) << 24) | uint16_t(reserved0)) + be32(length) +
           be32(uint32_t(reserved1));
}

std::string taskMessage(const GaxTaskMsg &m) {
    return header(11, (uint16_t)m.rtid, (uint32_t)m.data.size(), m.reserved0, m.reserved1, 34) + m.data;
}

/* A connection to 127.0.0.1:port from the given source address. */
int connectFrom(const std::string &from, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct sockaddr_in src;
    memset(&src, 0, sizeof src);
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &src.sin_addr);
    // The copy brings the family and the zeroed rest. src keeps port 0, so bind() lets the kernel
    // choose the source port.
    struct sockaddr_in dst = src;
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    dst.sin_port = htons((uint16_t)port);
    if (bind(fd, (struct sockaddr *)&src, sizeof src) < 0 ||
        connect(fd, (struct sockaddr *)&dst, sizeof dst) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

GaxTaskMsg taskData(int rtid, std::string data) {
    GaxTaskMsg m;
    m.rtid = rtid;
    m.data = std::move(data);
    return m;
}

GaxTaskMsg taskEof(int rtid) {
    GaxTaskMsg m;
    m.rtid = rtid;
    /* In the status half of the second word: a -1 in the flag word would
     * announce the 72-byte header form. */
    m.reserved0 = -1;
    return m;
}

StandinGax::StandinGax() {
    fd_ = listenLoopback(&port_);
    if (fd_ < 0) throw std::runtime_error("stand-in GAX cannot listen");
    /* The requests the client never waits for. */
    for (int code : {3, 14, 15, 104})
        scripts_[code] = {GaxReply{.silent = true}};
}

StandinGax::~StandinGax() {
    stop();
    if (fd_ >= 0) close(fd_);
}

void StandinGax::on(int code, GaxReply reply) {
    onSequence(code, {std::move(reply)});
}

void StandinGax::onSequence(int code, std::vector<GaxReply> replies) {
    std::lock_guard<std::mutex> g(mu_);
    scripts_[code] = std::move(replies);
    // Starting the count again lets a script set while the thread runs begin at its first reply.
    played_[code] = 0;
}

void StandinGax::start() {
    thread_ = std::thread([this] { run(); });
}

void StandinGax::stop() {
    // The thread sees the flag when its current poll or request ends. A second call finds nothing
    // to join and no callbacks, so the destructor may repeat it.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : callbacks_)
        close(fd);
    callbacks_.clear();
}

std::vector<GaxRequest> StandinGax::requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

int StandinGax::count(int code) const {
    std::lock_guard<std::mutex> g(mu_);
    int n = 0;
    for (const GaxRequest &r : requests_)
        n += r.opCode == code;
    return n;
}

int StandinGax::connections() const {
    std::lock_guard<std::mutex> g(mu_);
    return accepted_;
}

bool StandinGax::waitFor(size_t n) const {
    // 1000 rounds of 10 ms make about ten seconds. The lock is dropped before each sleep, or the
    // serving thread could not record anything.
    for (int i = 0; i < kWaitMs / 10; i++) {
        {
            std::lock_guard<std::mutex> g(mu_);
            if (requests_.size() >= n) return true;
        }
        usleep(10000);
    }
    return false;
}

GaxReply StandinGax::replyFor(int code) {
    std::lock_guard<std::mutex> g(mu_);
    auto it = scripts_.find(code);
    if (it == scripts_.end() || it->second.empty()) return GaxReply{};
    size_t &i = played_[code];
    // The index stops at the size: with two replies the calls play 0, 1, 1 and so on, while i goes
    // 1, 2, 2.
    GaxReply r = it->second[i < it->second.size() ? i : it->second.size() - 1];
    if (i < it->second.size()) i++;
    return r;
}

/* One request and its answer; false when the connection is done. */
bool StandinGax::serveOne(int fd, int conn) {
    char h[16];
    if (!readWithin(fd, h, sizeof h, kWaitMs)) return false;
    GaxRequest req;
    req.conn = conn;
    uint32_t a = getBe32(h), b = getBe32(h + 4);
    req.opCode = (int16_t)(a >> 16);
    req.refCode = (int)(a & 0xFFFF);
    req.version = (int)(b >> 24);
    req.reserved0 = (int16_t)(b & 0xFFFF);
    req.reserved1 = (int32_t)getBe32(h + 12);
    uint32_t len = getBe32(h + 8);
    // Checked before the resize, so a wrong length cannot ask for up to 4 GiB; above 64 MiB the
    // connection ends and the request is not recorded.
    if (len > (64u << 20)) return false;
    req.body.resize(len);
    if (len > 0 && !readWithin(fd, req.body.data(), len, kWaitMs)) return false;
    {
        // Recorded before any answer goes out, so a client that has its reply can count on the
        // request being in requests(), even one answered by closing.
        std::lock_guard<std::mutex> g(mu_);
        requests_.push_back(req);
    }
    GaxReply r = replyFor(req.opCode);
    if (r.close) return false;
    if (r.callbackPort != 0) {
        std::vector<std::string> from =
            r.callbackFrom.empty() ? std::vector<std::string>{"127.0.0.1"} : r.callbackFrom;
        for (const std::string &f : from) {
            int c = connectFrom(f, r.callbackPort);
            if (c >= 0) callbacks_.push_back(c);
        }
    }
    std::string out;
    for (const GaxTaskMsg &m : r.before)
        out += taskMessage(m);
    // The sum is cut to 16 bits: refCode 65535 with refDelta 1 goes out as 0.
    if (!r.silent)
        out += header((int16_t)r.code, (uint16_t)(req.refCode + r.refDelta), (uint32_t)r.data.size(), 0, 0,
                      r.version) +
               r.data;
    for (const GaxTaskMsg &m : r.after)
        out += taskMessage(m);
    // A silent reply without task messages writes nothing and still keeps the connection open.
    return out.empty() || writeAll(fd, out);
}

void StandinGax::run() {
    sigset_t all;
    sigfillset(&all);
    // Blocks signals in this thread only, so those sent to the process are handled by the test's
    // other threads.
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::vector<std::pair<int, int>> conns; /* fd, number */
    while (!stopping_) {
        std::vector<struct pollfd> p;
        p.push_back({fd_, POLLIN, 0});
        for (auto &c : conns)
            p.push_back({c.first, POLLIN, 0});
        if (poll(p.data(), p.size(), 20) <= 0) continue;
        if (p[0].revents & POLLIN) {
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard<std::mutex> g(mu_);
                conns.push_back({c, accepted_++});
            }
        }
        // p was built before the accept, so a new connection is first looked at in the next round.
        // Connections are found by descriptor, not by index, because an erase shifts the positions
        // in conns.
        for (size_t i = 1; i < p.size(); i++) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int fd = p[i].fd;
            for (auto it = conns.begin(); it != conns.end(); ++it) {
                if (it->first != fd) continue;
                if (!serveOne(fd, it->second)) {
                    close(fd);
                    conns.erase(it);
                }
                break;
            }
        }
    }
    for (auto &c : conns)
        close(c.first);
}

} // namespace tqtest
