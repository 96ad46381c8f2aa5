/* A master batch daemon on 127.0.0.1 for the fuzz targets of client calls:
 * a thread that accepts one connection at a time, reads framed requests
 * (answering a handshake with 1023) and answers the first other request
 * with the reply the target set, then closes the connection.  The batch
 * library is pointed at it: the master's name is its address, requests
 * are tried once and time-outs are short.  Every wait of the thread is
 * bounded, so a client that stops talking costs a second, not a hang. */
#ifndef TQ_FUZZ_HUB_H
#define TQ_FUZZ_HUB_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>

#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"

namespace tqfuzz {

class FuzzHub {
  public:
    /* Starts the thread and points the library at it; false when no
     * loopback socket can be had. */
    bool start() {
        lfd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (lfd_ < 0) return false;
        struct sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(lfd_, (struct sockaddr *)&a, sizeof a) != 0 || listen(lfd_, 8) != 0 ||
            getsockname(lfd_, (struct sockaddr *)&a, &len) != 0)
            return false;
        port_ = ntohs(a.sin_port);
        std::thread([this] { run(); }).detach();
        setenv("TVQ_NTRIES", "1", 1);
        setenv("JB_NTRIES", "0", 1);
        tvqGetMasterName_ = masterName;
        tvqGetClusterName_ = clusterName;
        _tvq_conntimeout = 2;
        _tvq_recvtimeout = 2;
        for (int row : {TVQP_TVQ_HUB_PORT, TVQP_TVQ_QUERY_PORT}) {
            free(tvqParams[row].paramValue);
            tvqParams[row].paramValue = strdup(std::to_string(port_).c_str());
        }
        return true;
    }

    /* The reply to the next request: the header's operation code and the
     * body. */
    void answer(int16_t code, const std::string &body) {
        std::lock_guard<std::mutex> lock(mu_);
        code_ = code;
        body_ = body;
    }

  private:
    static char *masterName() {
        static char name[] = "127.0.0.1";
        return name;
    }
    static char *clusterName() {
        static char name[] = "fuzzcluster";
        return name;
    }
    static std::string be32(uint32_t v) {
        char b[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
        return std::string(b, 4);
    }
    static std::string header(int16_t code, uint32_t length) {
        return be32((uint32_t)(uint16_t)code << 16) + be32(34u << 24) + be32(length) + be32(0);
    }
    static bool readAll(int fd, char *buf, size_t n) {
        while (n > 0) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return false;
            ssize_t got = read(fd, buf, n);
            if (got <= 0) return false;
            buf += got;
            n -= (size_t)got;
        }
        return true;
    }
    static bool writeAll(int fd, const std::string &s) {
        size_t at = 0;
        while (at < s.size()) {
            ssize_t put = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (put <= 0) return false;
            at += (size_t)put;
        }
        return true;
    }
    /* One framed message; its operation code, or -1 when it did not come. */
    static int readMessage(int fd) {
        unsigned char h[72];
        if (!readAll(fd, (char *)h, 16)) return -1;
        size_t hlen = (h[12] & 0x80) ? 72 : 16;
        if (hlen > 16 && !readAll(fd, (char *)h + 16, hlen - 16)) return -1;
        uint32_t length = (uint32_t)h[8] << 24 | (uint32_t)h[9] << 16 | (uint32_t)h[10] << 8 | h[11];
        if (length > (1u << 24)) return -1;
        std::string body(length, '\0');
        if (length > 0 && !readAll(fd, body.data(), length)) return -1;
        return (int16_t)(h[0] << 8 | h[1]);
    }
    void serve(int fd) {
        for (int n = 0; n < 4; n++) {
            int op = readMessage(fd);
            if (op < 0) return;
            if (op == 1024) {
                if (!writeAll(fd, header(1023, 0))) return;
                continue;
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mu_);
                reply = header(code_, (uint32_t)body_.size()) + body_;
            }
            writeAll(fd, reply);
            return;
        }
    }
    void run() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (;;) {
            int fd = accept4(lfd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            serve(fd);
            close(fd);
        }
    }

    int lfd_ = -1;
    uint16_t port_ = 0;
    std::mutex mu_;
    int16_t code_ = 0;
    std::string body_;
};

} // namespace tqfuzz

#endif
