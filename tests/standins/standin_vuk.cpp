#include "tests/standins/standin_vuk.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <stdexcept>

#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

constexpr int kWaitMs = 10000;

void put32(std::string &s, uint32_t v) {
    uint32_t n = htonl(v);
    s.append(reinterpret_cast<const char *>(&n), 4);
}

bool parse(const char *buf, size_t len, VukRequest &req) {
    if (len < 16) return false;
    uint32_t a = getBe32(buf), b = getBe32(buf + 4);
    req.opCode = (int16_t)(a >> 16);
    req.refCode = (int)(a & 0xFFFF);
    req.version = (int)(b >> 24);
    req.reserved0 = (int16_t)(b & 0xFFFF);
    req.flags = getBe32(buf + 12);
    uint32_t blen = getBe32(buf + 8);
    if (blen > len - 16) blen = (uint32_t)(len - 16);
    req.body.assign(buf + 16, blen);
    return true;
}

int bindLoopback(int type, uint16_t port, const char *ipv4 = "127.0.0.1") {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    if (type == SOCK_STREAM) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    if (inet_pton(AF_INET, ipv4, &sin.sin_addr) != 1) {
        close(fd);
        return -1;
    }
    sin.sin_port = htons(port);
    if (bind(fd, (struct sockaddr *)&sin, sizeof sin) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t boundPort(int fd) {
    struct sockaddr_in sin;
    socklen_t l = sizeof sin;
    getsockname(fd, (struct sockaddr *)&sin, &l);
    return ntohs(sin.sin_port);
}

} // namespace

std::string xdrInt(int32_t v) {
    std::string s;
    put32(s, (uint32_t)v);
    return s;
}

std::string xdrString(const std::string &s) {
    std::string out;
    put32(out, (uint32_t)s.size());
    out += s;
    out.append((4 - s.size() % 4) % 4, '\0');
    return out;
}

std::string masterInfoBody(const std::string &host, const std::string &ipv4, uint16_t port) {
    std::string out = xdrString(host);
    struct in_addr a;
    inet_pton(AF_INET, ipv4.c_str(), &a);
    put32(out, 4);
    out.append(reinterpret_cast<const char *>(&a), 4);
    put32(out, 2);
    uint16_t p = htons(port);
    out.append(reinterpret_cast<const char *>(&p), 2);
    out.append(2, '\0');
    return out;
}

std::string vukHeader(int opCode, int refCode, uint32_t length, int version, uint32_t flags, int reserved0) {
    std::string s;
    put32(s, ((uint32_t)(uint16_t)opCode << 16) | (uint16_t)refCode);
    put32(s, ((uint32_t)(uint8_t)version << 24) | (uint16_t)reserved0);
    put32(s, length);
    put32(s, flags);
    return s;
}

namespace {

std::string xdrFloat(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    std::string s;
    put32(s, w);
    return s;
}

/* A record behind a length word that counts itself. */
std::string element(const std::string &body) {
    return xdrInt((int32_t)body.size() + 4) + body;
}

} // namespace

std::string hostInfoReplyBody(const VukTable &t, const std::vector<VukHost> &hosts, int v) {
    std::string out = xdrInt((int32_t)hosts.size()) + xdrInt(0); /* nHost, nIndex */
    out += xdrInt((int32_t)t.resources.size()) + xdrInt((int32_t)t.types.size()) +
           xdrInt((int32_t)t.models.size());
    for (const auto *names : {&t.resources, &t.types, &t.models})
        for (const std::string &n : *names)
            out += xdrString(n);
    for (float f : t.factors)
        out += xdrFloat(f);
    for (const VukHost &h : hosts) {
        std::string e = xdrString(h.name);
        e += xdrInt((int32_t)(((uint32_t)h.type << 16) | (uint32_t)h.model)); /* no windows */
        e += xdrInt((int32_t)(((uint32_t)(h.maxMem & 0xffff) << 16) | (uint32_t)h.maxCpus));
        e += xdrInt(h.resClass);
        for (int x : {h.flags, 0, 0, h.maxSwap, h.maxTmp}) /* flags, rexPriority, nDisks, swap, tmp */
            e += xdrInt(x);
        if (v >= 4) {
            e += xdrInt((int32_t)h.resBitMaps.size());
            for (int w : h.resBitMaps)
                e += xdrInt(w);
            e += xdrInt(0);
        }
        if (v >= 24)
            for (size_t i = 0; i < h.resBitMaps.size(); i++)
                e += xdrInt(i < h.dresBitMaps.size() ? h.dresBitMaps[i] : 0);
        if (v >= 26) e += h.tree.empty() ? xdrInt(0) : xdrInt(1) + h.tree;
        out += element(e);
    }
    for (const VukHost &h : hosts)
        if (v >= 7) out += xdrInt(h.maxMem);
    for (const VukHost &h : hosts)
        if (v >= 14)
            for (size_t i = 0; i < h.resBitMaps.size(); i++)
                out += xdrInt(i < h.dresBitMaps.size() ? h.dresBitMaps[i] : 0);
    for (const VukHost &h : hosts)
        if (v >= 15) out += xdrInt(2) + xdrInt(h.cores);
    for (const VukHost &h : hosts)
        if (v >= 16) out += xdrString(h.addr);
    for (const VukHost &h : hosts)
        if (v >= 18) out += xdrInt(1) + xdrInt(h.cores) + xdrInt(1);
    return out;
}

std::string loadReplyBody(const std::vector<std::string> &indices, const std::vector<VukLoad> &hosts, int v,
                          int flags) {
    std::string out = xdrInt((int32_t)hosts.size()) + xdrInt((int32_t)indices.size());
    for (const std::string &n : indices)
        out += xdrString(n);
    for (const VukLoad &h : hosts) {
        std::string e = xdrString(h.name);
        int words = (int)indices.size() / 32 + 2;
        for (int i = 0; i < words; i++)
            e += xdrInt(i == 0 ? h.status0 : 0);
        for (size_t i = 0; i < indices.size(); i++)
            e += xdrFloat(i < h.li.size() ? h.li[i] : 0.0f);
        out += element(e);
    }
    if (v >= 5) out += xdrInt(flags);
    if (v >= 13) out += xdrInt(0); /* updHostInfoCnt */
    return out;
}

StandinVuk::StandinVuk() {
    for (int tries = 0; tries < 50 && tcp_ < 0; tries++) {
        if (udp_ >= 0) close(udp_);
        udp_ = bindLoopback(SOCK_DGRAM, 0);
        if (udp_ < 0) continue;
        port_ = boundPort(udp_);
        tcp_ = bindLoopback(SOCK_STREAM, port_);
    }
    if (tcp_ < 0 || listen(tcp_, 16) < 0) throw std::runtime_error("StandinVuk: no port");
    stray_ = bindLoopback(SOCK_DGRAM, 0);
}

StandinVuk::~StandinVuk() {
    stop();
    for (int fd : {udp_, tcp_, stray_, alias_})
        if (fd >= 0) close(fd);
}

bool StandinVuk::alsoReceiveOn(const char *ipv4) {
    if (alias_ >= 0) close(alias_);
    alias_ = bindLoopback(SOCK_DGRAM, port_, ipv4);
    return alias_ >= 0;
}

void StandinVuk::on(int reqCode, VukReply reply) {
    onSequence(reqCode, {std::move(reply)});
}

void StandinVuk::onSequence(int reqCode, std::vector<VukReply> replies) {
    std::lock_guard<std::mutex> g(mu_);
    scripts_[reqCode] = std::move(replies);
    played_[reqCode] = 0;
}

void StandinVuk::start() {
    thread_ = std::thread([this] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        run();
    });
}

void StandinVuk::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
}

int StandinVuk::count(int reqCode) const {
    std::lock_guard<std::mutex> g(mu_);
    int n = 0;
    for (const auto &r : seen_)
        if (r.opCode == reqCode) n++;
    return n;
}

int StandinVuk::count(int reqCode, bool tcp) const {
    std::lock_guard<std::mutex> g(mu_);
    int n = 0;
    for (const auto &r : seen_)
        if (r.opCode == reqCode && r.tcp == tcp) n++;
    return n;
}

int StandinVuk::distinctRefs(int reqCode) const {
    std::lock_guard<std::mutex> g(mu_);
    std::set<int> refs;
    for (const auto &r : seen_)
        if (r.opCode == reqCode) refs.insert(r.refCode);
    return (int)refs.size();
}

std::vector<VukRequest> StandinVuk::requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return seen_;
}

VukReply StandinVuk::pick(int reqCode) {
    if (stalled_) {
        VukReply r;
        r.silent = true;
        return r;
    }
    std::lock_guard<std::mutex> g(mu_);
    auto it = scripts_.find(reqCode);
    if (it == scripts_.end() || it->second.empty()) {
        VukReply r;
        r.replyCode = 7;
        return r;
    }
    size_t &i = played_[reqCode];
    VukReply r = it->second[i < it->second.size() ? i : it->second.size() - 1];
    if (i < it->second.size()) i++;
    return r;
}

void StandinVuk::answer(int fd, bool tcp, const VukRequest &req, const struct sockaddr_storage *peer) {
    {
        std::lock_guard<std::mutex> g(mu_);
        seen_.push_back(req);
    }
    VukReply r = pick(req.opCode);
    if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    if (r.silent) return;
    auto sendTo = [&](int sfd, const std::string &msg) {
        if (tcp)
            (void)!write(sfd, msg.data(), msg.size());
        else
            sendto(sfd, msg.data(), msg.size(), 0, (const struct sockaddr *)peer, sizeof(struct sockaddr_in));
    };
    if (!tcp && r.stray != VukReply::NoStray) {
        int ref = r.stray == VukReply::ForeignRef ? (req.refCode + 7) & 0xFFFF : req.refCode;
        int sfd = r.stray == VukReply::OtherSocket ? stray_ : fd;
        sendTo(sfd, vukHeader(r.replyCode, ref, (uint32_t)r.strayBody.size(), r.version) + r.strayBody);
    }
    sendTo(fd,
           vukHeader(r.replyCode, req.refCode, (uint32_t)r.body.size(), r.version, 0x40000000u, r.reserved0) +
               r.body);
}

void StandinVuk::run() {
    std::vector<char> buf(1 << 20);
    while (!stopping_) {
        struct pollfd p[3] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}, {alias_, POLLIN, 0}};
        if (poll(p, alias_ >= 0 ? 3 : 2, 50) <= 0) continue;
        /* Requests to either address are answered from the first one. */
        for (int i : {0, 2}) {
            if (i == 2 && alias_ < 0) continue;
            if (!(p[i].revents & POLLIN)) continue;
            struct sockaddr_storage peer;
            socklen_t pl = sizeof peer;
            ssize_t n = recvfrom(p[i].fd, buf.data(), buf.size(), 0, (struct sockaddr *)&peer, &pl);
            VukRequest req;
            if (n > 0 && parse(buf.data(), (size_t)n, req)) answer(udp_, false, req, &peer);
        }
        if (p[1].revents & POLLIN) {
            int c = accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            for (;;) {
                char hdr[16];
                if (!readWithin(c, hdr, 16, kWaitMs)) break;
                uint32_t blen = getBe32(hdr + 8);
                if (blen > buf.size() - 16) break;
                memcpy(buf.data(), hdr, 16);
                if (blen > 0 && !readWithin(c, buf.data() + 16, blen, kWaitMs)) break;
                VukRequest req;
                req.tcp = true;
                if (!parse(buf.data(), 16 + blen, req)) break;
                answer(c, true, req, nullptr);
                if (stopping_) break;
            }
            close(c);
        }
    }
}

} // namespace tqtest
