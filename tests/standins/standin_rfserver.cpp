/*
 * Performs remote file requests on the local file system, with one thread polling the listening
 * socket and all connections. serveOne() reads a 16-byte head and its body, decodes the request by
 * its operation code, acts and writes the reply; run() closes the connection when it returns
 * false. Tests inject failures and read counters through members guarded by the mutex, while the
 * surplus and the stop flag are atomics.
 */
#include "tests/standins/standin_rfserver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include "base/lib/lib.xdrmem.h"
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "base/lib/lib.gaxxdr.h"
#include "base/lib/lib.rfile.h"
#include "base/lib/lib.xdr.h"
#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

constexpr int kWaitMs = 10000;

// Replies use the same head as requests, with the result in place of the operation code: 0 or a
// descriptor for success, a negative error number for failure.
std::string header(int opCode, uint16_t refCode, uint32_t length) {
    return header16((int16_t)opCode, refCode, length);
}

/* Encodes one record with a library codec. */
template <typename T> std::string encode(bool_t (*codec)(XDR *, T *, TAVHeader *), T *rec) {
    std::vector<char> buf(8192);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    bool ok = codec(&x, rec, &h);
    // A codec that fails yields an empty string, otherwise just the bytes it wrote, not the whole
    // buffer.
    std::string out(buf.data(), ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return out;
}

bool_t xdrInt(XDR *x, int *v, TAVHeader *) {
    return tq_xdrInt(x, v);
}

} // namespace

// Listening begins here rather than in start(), so a test can hand out port() before the thread
// runs.
StandinRfServer::StandinRfServer() {
    fd_ = listenLoopback(&port_);
    if (fd_ < 0) throw std::runtime_error("stand-in file server cannot listen");
}

StandinRfServer::~StandinRfServer() {
    stop();
    if (fd_ >= 0) close(fd_);
}

// Meant for one call per object: assigning over a thread that is still joinable ends the program,
// and stopping_ is not reset after stop().
void StandinRfServer::start() {
    thread_ = std::thread([this] { run(); });
}

void StandinRfServer::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

// An err of 0 lifts an earlier failure, since serveOne() takes 0 as none.
void StandinRfServer::fail(int code, int err) {
    std::lock_guard<std::mutex> g(mu_);
    failures_[code] = err;
}

void StandinRfServer::setMountHost(const std::string &h) {
    std::lock_guard<std::mutex> g(mu_);
    mountHost_ = h;
}

int StandinRfServer::count(int code) const {
    std::lock_guard<std::mutex> g(mu_);
    auto it = counts_.find(code);
    return it == counts_.end() ? 0 : it->second;
}

int StandinRfServer::connections() const {
    std::lock_guard<std::mutex> g(mu_);
    return accepted_;
}

int StandinRfServer::terminated() const {
    std::lock_guard<std::mutex> g(mu_);
    return terminated_;
}

std::vector<std::string> StandinRfServer::paths() const {
    std::lock_guard<std::mutex> g(mu_);
    return paths_;
}

/* One request and its answer; false when the connection is done. */
bool StandinRfServer::serveOne(int fd) {
    char h[16];
    if (!readWithin(fd, h, sizeof h, kWaitMs)) return false;
    uint32_t a = getBe32(h);
    // The first word holds the code above the reference: 0x0003002A gives op 3 and ref 42. The
    // cast keeps the sign of the 16-bit code.
    int op = (int16_t)(a >> 16);
    uint16_t ref = (uint16_t)(a & 0xFFFF);
    uint32_t len = getBe32(h + 8);
    // The length comes from the peer, so it is limited to 1 MiB before memory is allocated for it.
    if (len > (1u << 20)) return false;
    std::string body(len, '\0');
    if (len > 0 && !readWithin(fd, body.data(), len, kWaitMs)) return false;
    int failure = 0;
    std::string mount;
    {
        // The settings are copied so that the file and socket calls below run without the lock.
        // Requests that are made to fail are counted as well.
        std::lock_guard<std::mutex> g(mu_);
        counts_[op]++;
        auto it = failures_.find(op);
        if (it != failures_.end()) failure = it->second;
        mount = mountHost_;
    }
    // A terminate request gets no reply; false makes run() close the connection.
    if (op == RF_TERMINATE) {
        std::lock_guard<std::mutex> g(mu_);
        terminated_++;
        return false;
    }
    // Gives even an empty body a byte to point at; the decoder is still told the length without
    // it.
    body.push_back('\0');
    XDR x;
    tq_xdrMemCreate(&x, body.data(), len, XDR_DECODE);
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = 34;
    auto fails = [&](int err) { return header(-errnoEncode_(err), ref, 0); };
    std::string out;
    char path[RF_PATH_LEN + 1] = "";
    struct stringLen sl = {path, RF_PATH_LEN};
    bool named = false;
    switch (op) {
    case RF_OPEN: {
        char small[GAX_RPATH_LEN];
        ropenReq r;
        memset(&r, 0, sizeof r);
        r.path = small;
        if (!xdr_ropenReq(&x, &r, &hdr)) return false;
        snprintf(path, sizeof path, "%s", r.path);
        named = true;
        xdr_tavfree((xdrFunc_t)xdr_ropenReq, &r, &hdr);
        // O_NONBLOCK is masked, so the file is opened in blocking mode whatever the client asked.
        // The descriptor itself is the reply's result, and later requests name the file by it.
        int rfd = failure ? -1 : open(path, r.flags & ~O_NONBLOCK, r.mode);
        out = rfd >= 0 ? header(rfd, ref, 0) : fails(failure ? failure : errno);
        break;
    }
    case RF_READ: {
        rrdwrReq r;
        if (!xdr_rrdwrReq(&x, &r, &hdr)) return false;
        std::string data((size_t)r.len + (size_t)readSurplus.load(), '\0');
        ssize_t n = failure ? -1 : read(r.fd, data.data(), (size_t)r.len);
        if (n < 0) {
            out = fails(failure ? failure : errno);
        } else {
            // With 10 bytes requested and read and a surplus of 4, the reply announces and carries
            // 14, the last 4 being zeros. At end of file the surplus is left out, so the client
            // still sees 0.
            size_t sent = n > 0 ? (size_t)n + (size_t)readSurplus.load() : 0;
            out = header(0, ref, (uint32_t)sent) + data.substr(0, sent);
        }
        break;
    }
    case RF_WRITE: {
        rrdwrReq r;
        if (!xdr_rrdwrReq(&x, &r, &hdr) || r.len < 0 || r.len > (1 << 20)) return false;
        std::string data((size_t)r.len, '\0');
        // The data follows the request on the connection, outside the body. It is read even when
        // the write is to fail; otherwise the next head would be read from the middle of it.
        if (r.len > 0 && !readWithin(fd, data.data(), (size_t)r.len, kWaitMs)) return false;
        ssize_t n = failure ? -1 : write(r.fd, data.data(), data.size());
        // The length field carries the number of bytes written; no data follows this reply.
        out = n >= 0 ? header(0, ref, (uint32_t)n) : fails(failure ? failure : errno);
        break;
    }
    case RF_CLOSE:
    case RF_FSTAT: {
        int rfd = -1;
        if (!xdrInt(&x, &rfd, &hdr)) return false;
        if (op == RF_CLOSE) {
            out = failure == 0 && close(rfd) == 0 ? header(0, ref, 0) : fails(failure ? failure : errno);
            break;
        }
        struct stat st;
        if (failure != 0 || fstat(rfd, &st) < 0) {
            out = fails(failure ? failure : errno);
            break;
        }
        std::string b = encode(xdr_stat, &st);
        out = header(0, ref, (uint32_t)b.size()) + b;
        break;
    }
    case RF_STAT:
    case RF_MNTHOST:
    case RF_UNLINK: {
        // Decoded before the failure is looked at, so paths() also lists requests that were made
        // to fail.
        if (!xdr_stringLen2(&x, &sl, &hdr)) return false;
        named = true;
        if (failure != 0) {
            out = fails(failure);
        } else if (op == RF_STAT) {
            struct stat st;
            if (stat(path, &st) < 0) {
                out = fails(errno);
            } else {
                std::string b = encode(xdr_stat, &st);
                out = header(0, ref, (uint32_t)b.size()) + b;
            }
        } else if (op == RF_MNTHOST) {
            char name[RF_HOSTNAME_LEN];
            snprintf(name, sizeof name, "%s", mount.c_str());
            struct stringLen ns = {name, RF_HOSTNAME_LEN};
            std::string b = encode(xdr_stringLen, &ns);
            out = header(0, ref, (uint32_t)b.size()) + b;
        } else {
            out = unlink(path) == 0 ? header(0, ref, 0) : fails(errno);
        }
        break;
    }
    case RF_LSEEK: {
        rlseekReq r;
        if (!xdr_rlseekReq(&x, &r, &hdr)) return false;
        off_t at = failure ? -1 : lseek(r.fd, r.offset, r.whence);
        // The new offset travels in the length field, again with no data behind it.
        out = at >= 0 ? header(0, ref, (uint32_t)at) : fails(failure ? failure : errno);
        break;
    }
    // An unknown code is answered with an error and the connection stays open.
    default: out = header(-errnoEncode_(ENOSYS), ref, 0);
    }
    xdr_destroy(&x);
    if (named) {
        // Recorded before the reply is written, so a client that has its answer finds the path in
        // paths().
        std::lock_guard<std::mutex> g(mu_);
        paths_.push_back(path);
    }
    return writeAll(fd, out);
}

void StandinRfServer::run() {
    sigset_t all;
    sigfillset(&all);
    // With all signals blocked here, those sent to the process are handled by the test's other
    // threads.
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::vector<int> conns;
    while (!stopping_) {
        // Rebuilt each round because conns changes. Entry 0 is the listening socket; a connection
        // accepted in this round is first polled in the next. The 20 ms timeout bounds how long an
        // idle thread takes to see stopping_.
        std::vector<struct pollfd> p;
        p.push_back({fd_, POLLIN, 0});
        for (int c : conns)
            p.push_back({c, POLLIN, 0});
        if (poll(p.data(), p.size(), 20) <= 0) continue;
        if (p[0].revents & POLLIN) {
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard<std::mutex> g(mu_);
                conns.push_back(c);
                accepted_++;
            }
        }
        for (size_t i = 1; i < p.size(); i++) {
            // Hang-ups and errors also go to serveOne(), whose read then fails and leads to the
            // close below.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int fd = p[i].fd;
            if (!serveOne(fd)) {
                close(fd);
                // Erasing from conns does not disturb the outer loop, which walks the separate
                // poll list.
                for (auto it = conns.begin(); it != conns.end(); ++it)
                    if (*it == fd) {
                        conns.erase(it);
                        break;
                    }
            }
        }
    }
    for (int c : conns)
        close(c);
}

} // namespace tqtest
