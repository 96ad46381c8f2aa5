#include "tests/standins/standin_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tqtest {

namespace {
constexpr int kSliceMs = 20;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t getBe32(const std::string &s, size_t at) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

StandinStep step(StandinStep::Kind k) {
    StandinStep s;
    s.kind = k;
    return s;
}
} // namespace

StandinStep readBytes(size_t n) {
    StandinStep s;
    s.kind = StandinStep::Read;
    s.count = n;
    return s;
}
StandinStep readMessage(size_t headerLen) {
    StandinStep s;
    s.kind = StandinStep::ReadMessage;
    s.count = headerLen;
    return s;
}
StandinStep readCounted() {
    return step(StandinStep::ReadCounted);
}
StandinStep send(std::string bytes) {
    StandinStep s;
    s.kind = StandinStep::Send;
    s.bytes = std::move(bytes);
    return s;
}
StandinStep stall(int ms) {
    StandinStep s;
    s.kind = StandinStep::Stall;
    s.ms = ms;
    return s;
}
StandinStep waitClose() {
    return step(StandinStep::WaitClose);
}
StandinStep closeNow() {
    return step(StandinStep::Close);
}

uint32_t getBe32(const char *p) {
    uint32_t n;
    memcpy(&n, p, 4);
    return ntohl(n);
}

void acceptLoop(int fd, const std::atomic<bool> &stopping, const std::function<void(int)> &serve) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    while (!stopping) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int c = accept(fd, nullptr, nullptr);
        if (c < 0) continue;
        serve(c);
        close(c);
    }
}

int listenLoopback(uint16_t *port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof sin;
    if (bind(fd, (struct sockaddr *)&sin, sizeof sin) < 0 || listen(fd, 16) < 0 ||
        getsockname(fd, (struct sockaddr *)&sin, &l) < 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(sin.sin_port);
    return fd;
}

bool writeAll(int fd, const std::string &s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t w = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (w <= 0) return false;
        done += (size_t)w;
    }
    return true;
}

bool readWithin(int fd, char *buf, size_t n, int ms) {
    size_t got = 0;
    while (got < n) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        ssize_t r = read(fd, buf + got, n - got);
        if (r <= 0) return false;
        got += (size_t)r;
    }
    return true;
}

std::string be32(uint32_t v) {
    std::string s(4, '\0');
    s[0] = char(v >> 24);
    s[1] = char(v >> 16);
    s[2] = char(v >> 8);
    s[3] = char(v);
    return s;
}

std::string header16(int16_t opCode, uint16_t refCode, uint32_t length, int32_t reserved1, uint8_t version,
                     uint16_t reserved0) {
    return be32((uint32_t(uint16_t(opCode)) << 16) | refCode) + be32(uint32_t(version) << 24 | reserved0) +
           be32(length) + be32(uint32_t(reserved1));
}

StandinServer::StandinServer(Proto proto) : proto_(proto) {
    fd_ = socket(AF_INET, proto == TCP ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (fd_ < 0) throw std::runtime_error("standin: socket failed");
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) < 0 ||
        (proto == TCP && listen(fd_, 16) < 0)) {
        close(fd_);
        throw std::runtime_error("standin: bind/listen failed");
    }
    port_ = ntohs(a.sin_port);
}

StandinServer::~StandinServer() {
    stop();
    if (fd_ >= 0) close(fd_);
}

void StandinServer::serve(Script script) {
    std::lock_guard<std::mutex> g(mu_);
    scripts_.push_back(std::move(script));
}

void StandinServer::start() {
    thread_ = std::thread([this] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, NULL);
        run();
    });
}

void StandinServer::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

struct sockaddr_storage StandinServer::address() const {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in *a = reinterpret_cast<sockaddr_in *>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons(port_);
    return ss;
}

size_t StandinServer::connections() const {
    std::lock_guard<std::mutex> g(mu_);
    return received_.size();
}

std::string StandinServer::received(size_t conn) const {
    std::lock_guard<std::mutex> g(mu_);
    return conn < received_.size() ? received_[conn] : std::string();
}

std::vector<std::string> StandinServer::errors() const {
    std::lock_guard<std::mutex> g(mu_);
    return errors_;
}

void StandinServer::fail(const std::string &what) {
    std::lock_guard<std::mutex> g(mu_);
    errors_.push_back(what);
}

/* Waits for events on fd in short slices, up to the step limit.  Once stop()
 * has been called a wait that finds nothing gives up at once. */
static int waitFor(int fd, short events, const std::atomic<bool> &stopping, int limitMs = kStepLimitMs) {
    long long end = nowMs() + limitMs;
    for (;;) {
        struct pollfd p = {fd, events, 0};
        int rc = poll(&p, 1, kSliceMs);
        if (rc > 0) return 1;
        if (rc < 0 && errno != EINTR) return -1;
        if (stopping || nowMs() >= end) return 0;
    }
}

void StandinServer::run() {
    for (;;) {
        Script script;
        {
            std::lock_guard<std::mutex> g(mu_);
            if (scripts_.empty()) return;
            script = std::move(scripts_.front());
            scripts_.pop_front();
        }
        std::string got;
        if (proto_ == UDP) {
            runUdp(script, got);
        } else {
            int w = waitFor(fd_, POLLIN, stopping_);
            if (w <= 0) {
                if (!stopping_) fail("no connection came");
                return;
            }
            int c = accept(fd_, NULL, NULL);
            if (c < 0) {
                fail("accept failed");
                return;
            }
            runTcp(c, script, got);
            close(c);
        }
        std::lock_guard<std::mutex> g(mu_);
        received_.push_back(got);
    }
}

void StandinServer::runTcp(int c, const Script &script, std::string &got) {
    /* Appends exactly n bytes to got; false on end of file or time limit. */
    auto readN = [&](size_t n) -> bool {
        char buf[65536];
        while (n > 0) {
            if (waitFor(c, POLLIN, stopping_) <= 0) {
                fail("time limit or stop while reading");
                return false;
            }
            ssize_t cc = read(c, buf, n < sizeof buf ? n : sizeof buf);
            if (cc < 0 && errno == EINTR) continue;
            if (cc <= 0) {
                fail("peer closed while reading");
                return false;
            }
            got.append(buf, (size_t)cc);
            n -= (size_t)cc;
        }
        return true;
    };
    for (const StandinStep &st : script) {
        switch (st.kind) {
        case StandinStep::Read:
            if (!readN(st.count)) return;
            break;
        case StandinStep::ReadMessage: {
            size_t start = got.size();
            size_t hl = st.count ? st.count : 16;
            if (!readN(hl)) return;
            if (!st.count && (getBe32(got, start + 12) & 0x80000000u)) {
                if (!readN(72 - 16)) return;
            }
            uint32_t len = getBe32(got, start + 8);
            if (!readN(len)) return;
            break;
        }
        case StandinStep::ReadCounted: {
            size_t start = got.size();
            if (!readN(4)) return;
            if (!readN(getBe32(got, start))) return;
            break;
        }
        case StandinStep::Send: {
            size_t off = 0;
            while (off < st.bytes.size()) {
                ssize_t cc = ::send(c, st.bytes.data() + off, st.bytes.size() - off, MSG_NOSIGNAL);
                if (cc < 0 && errno == EINTR) continue;
                if (cc <= 0) {
                    fail("write failed");
                    return;
                }
                off += (size_t)cc;
            }
            break;
        }
        case StandinStep::Stall: {
            struct timespec ts = {st.ms / 1000, (long)(st.ms % 1000) * 1000000L};
            while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
            }
            break;
        }
        case StandinStep::WaitClose: {
            char buf[4096];
            for (;;) {
                if (waitFor(c, POLLIN, stopping_) <= 0) {
                    fail("client did not close");
                    return;
                }
                ssize_t cc = read(c, buf, sizeof buf);
                if (cc < 0 && errno == EINTR) continue;
                if (cc <= 0) break;
                got.append(buf, (size_t)cc);
            }
            break;
        }
        case StandinStep::Close: return;
        }
    }
}

void StandinServer::runUdp(const Script &script, std::string &got) {
    struct sockaddr_storage peer;
    socklen_t peerLen = 0;
    for (const StandinStep &st : script) {
        switch (st.kind) {
        case StandinStep::Read:
        case StandinStep::ReadMessage:
        case StandinStep::ReadCounted: {
            if (waitFor(fd_, POLLIN, stopping_) <= 0) {
                fail("no datagram came");
                return;
            }
            char buf[65536];
            peerLen = sizeof peer;
            ssize_t cc = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&peer), &peerLen);
            if (cc < 0) {
                fail("recvfrom failed");
                return;
            }
            got.append(buf, (size_t)cc);
            break;
        }
        case StandinStep::Send:
            if (peerLen == 0 || sendto(fd_, st.bytes.data(), st.bytes.size(), 0,
                                       reinterpret_cast<sockaddr *>(&peer), peerLen) < 0) {
                fail("sendto failed");
                return;
            }
            break;
        case StandinStep::Stall: {
            struct timespec ts = {st.ms / 1000, (long)(st.ms % 1000) * 1000000L};
            while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
            }
            break;
        }
        case StandinStep::WaitClose:
        case StandinStep::Close: return;
        }
    }
}

struct sockaddr_storage closedAddress(int socketType) {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in *a = reinterpret_cast<sockaddr_in *>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int s = socket(AF_INET, socketType, 0);
    socklen_t len = sizeof *a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(a), sizeof *a) < 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(a), &len) < 0)
        throw std::runtime_error("standin: closedAddress failed");
    close(s);
    return ss;
}

uint16_t closedPort(int socketType) {
    struct sockaddr_storage ss = closedAddress(socketType);
    return ntohs(reinterpret_cast<struct sockaddr_in *>(&ss)->sin_port);
}

UnansweredListener::UnansweredListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0 || listen(fd, 0) < 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) < 0)
        throw std::runtime_error("standin: unanswered listener failed");
    port = ntohs(a.sin_port);
    /* Fill the accept queue (and the half-open queue behind it) with
     * connections nobody accepts; later SYNs are dropped. */
    for (int i = 0; i < 3; i++) {
        int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c < 0) break;
        (void)connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(c);
    }
    struct timespec ts = {0, 50 * 1000000L};
    nanosleep(&ts, NULL);
}

UnansweredListener::~UnansweredListener() {
    for (int c : fillers)
        close(c);
    if (fd >= 0) close(fd);
}

struct sockaddr_storage UnansweredListener::address() const {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in *a = reinterpret_cast<sockaddr_in *>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons(port);
    return ss;
}

} // namespace tqtest
