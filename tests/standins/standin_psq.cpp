/*
 * Answers HTTP requests on a loopback port from one background thread and records them for the
 * test to inspect. The constructor listens and starts the thread, which passes each accepted
 * connection to answer(). The mutex guards the connection count and the request list, which the
 * test reads while the thread runs.
 */
#include "tests/standins/standin_psq.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/standins/standin_server.h"

namespace tqtest {

StandinPsq::StandinPsq(std::string body, bool keepAlive) : body_(std::move(body)), keepAlive_(keepAlive) {
    fd_ = listenLoopback(&port_);
    if (fd_ < 0) throw std::runtime_error("analytics stand-in cannot listen");
    thread_ = std::thread([this] { run(); });
}

StandinPsq::~StandinPsq() {
    stop();
}

// The listening socket is closed only after the join, because the thread uses it until then. A
// second call, as from the destructor, does nothing more.
void StandinPsq::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

int StandinPsq::connections() const {
    std::lock_guard<std::mutex> g(mu_);
    return accepted_;
}

std::vector<std::string> StandinPsq::requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

void StandinPsq::run() {
    acceptLoop(fd_, stopping_, [this](int c) {
        {
            // The lock ends before answer(), which takes the same non-recursive mutex.
            std::lock_guard<std::mutex> g(mu_);
            accepted_++;
        }
        answer(c);
    });
}

void StandinPsq::answer(int c) {
    do {
        std::string got;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        /* The head, then as much body as it announces. */
        auto complete = [&got] {
            size_t end = got.find("\r\n\r\n");
            if (end == std::string::npos) return false;
            size_t cl = got.find("Content-Length: ");
            // A match beyond the blank line belongs to the body, not to the head. With the blank
            // line at 40 and a length of 5, the request is complete at 40 + 4 + 5 = 49 bytes; 16
            // is the length of the header name with its colon and space.
            if (cl == std::string::npos || cl > end) return true;
            return got.size() >= end + 4 + strtoul(got.c_str() + cl + 16, nullptr, 10);
        };
        bool closed = false;
        // The 100 ms poll lets the loop notice stopping_ soon. A request cut short by the
        // deadline, the size limit or a close is still recorded and answered.
        while (!stopping_ && !complete() && got.size() < 65536 && std::chrono::steady_clock::now() < until) {
            struct pollfd p = {c, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[1024];
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(buf, (size_t)n);
        }
        if (got.empty()) return; /* a bare connect, or the client closed: nothing to answer */
        {
            std::lock_guard<std::mutex> g(mu_);
            // Recorded before the reply, so a client that has its answer finds its request in
            // requests().
            requests_.push_back(got);
        }
        std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body_.size()) +
                            "\r\nConnection: " + (keepAlive_ ? "keep-alive" : "close") + "\r\n\r\n" + body_;
        (void)!write(c, reply.data(), reply.size());
        if (closed) return;
    } while (keepAlive_ && !stopping_);
}

} // namespace tqtest
