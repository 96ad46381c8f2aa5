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

namespace tqtest {

StandinPsq::StandinPsq(std::string body, bool keepAlive) : body_(std::move(body)), keepAlive_(keepAlive) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, (struct sockaddr *)&a, sizeof a) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, (struct sockaddr *)&a, &len) != 0)
        throw std::runtime_error("analytics stand-in cannot listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

StandinPsq::~StandinPsq() {
    stop();
}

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
    /* Alarms of the code under test belong to the test's own thread. */
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    while (!stopping_) {
        struct pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        {
            std::lock_guard<std::mutex> g(mu_);
            accepted_++;
        }
        answer(c);
        close(c);
    }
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
            if (cl == std::string::npos || cl > end) return true;
            return got.size() >= end + 4 + strtoul(got.c_str() + cl + 16, nullptr, 10);
        };
        bool closed = false;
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
