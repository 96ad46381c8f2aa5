/* The stateful stand-in master batch daemon; see standin_jhubd.h. */
#include "tests/standins/standin_jhubd.h"

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.submit.h"

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tqtest {

namespace {

/* Longest request body accepted: a bigger announced length is bad framing. */
constexpr uint32_t kMaxBody = 64u << 20;
constexpr int kSliceMs = 100;

std::mutex &tableMu() {
    static std::mutex m;
    return m;
}
std::map<int, HubHandler> &globalTable() {
    static std::map<int, HubHandler> t;
    return t;
}

void blockSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

/* Reads exactly n bytes, in bounded slices; false at end of file, on an
 * error, when stopping, or after kStepLimitMs without the bytes. */
bool readFull(int fd, char *buf, size_t n, const std::atomic<bool> &stopping) {
    size_t got = 0;
    int waited = 0;
    while (got < n) {
        if (stopping) return false;
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, kSliceMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) {
            waited += kSliceMs;
            if (waited >= kStepLimitMs) return false;
            continue;
        }
        ssize_t k = read(fd, buf + got, n - got);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        got += (size_t)k;
        waited = 0;
    }
    return true;
}

bool writeFull(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t k = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        done += (size_t)k;
    }
    return true;
}

uint32_t word(const char *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return ntohl(v);
}

/* One framed message: the header (16 bytes, 72 when the enhanced flag is
 * set) and the body it announces. */
bool readFrame(int fd, std::string *out, const std::atomic<bool> &stopping) {
    char head[TAV_HDR_ENHANCED_LEN];
    if (!readFull(fd, head, TAV_HDR_NORMAL_LEN, stopping)) return false;
    size_t hlen = TAV_HDR_NORMAL_LEN;
    if (word(head + 12) & TAV_HDRFLAG_ENHANCED) {
        if (!readFull(fd, head + TAV_HDR_NORMAL_LEN, TAV_HDR_ENHANCED_LEN - TAV_HDR_NORMAL_LEN, stopping))
            return false;
        hlen = TAV_HDR_ENHANCED_LEN;
    }
    uint32_t len = word(head + 8);
    if (len > kMaxBody) return false;
    std::string body(len, '\0');
    if (len > 0 && !readFull(fd, body.data(), len, stopping)) return false;
    *out = std::string(head, hlen) + body;
    return true;
}

bool isHandshake(const std::string &frame) {
    return frame.size() >= 4 && (int16_t)(word(frame.data()) >> 16) == 1024;
}

void putWord(std::string *bytes, size_t at, uint32_t v) {
    v = htonl(v);
    memcpy(&(*bytes)[at], &v, 4);
}

/* Keeps the connection open without a byte until the client leaves (end
 * of file or an error on its side), the stand-in stops, or the step limit
 * passes. */
void holdUntilClientLeaves(int fd, const std::atomic<bool> &stopping) {
    for (int waited = 0; waited < kStepLimitMs && !stopping; waited += kSliceMs) {
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, kSliceMs);
        if (r < 0 && errno != EINTR) return;
        if (r <= 0) continue;
        char buf[4096];
        ssize_t k = read(fd, buf, sizeof buf);
        if (k <= 0 && !(k < 0 && errno == EINTR)) return;
    }
}

const struct {
    const char *name;
    HubFaultKind kind;
} kFaultNames[] = {
    {"close", HubFaultKind::Close},
    {"end", HubFaultKind::End},
    {"short", HubFaultKind::Short},
    {"trunc-header", HubFaultKind::TruncHeader},
    {"trunc-body", HubFaultKind::TruncBody},
    {"stall", HubFaultKind::Stall},
    {"stall-body", HubFaultKind::StallBody},
    {"garbage", HubFaultKind::Garbage},
    {"huge-length", HubFaultKind::HugeHeader},
    {"neg-count", HubFaultKind::NegativeCount},
    {"huge-count", HubFaultKind::HugeCount},
    {"neg-strlen", HubFaultKind::NegativeStrLen},
    {"huge-strlen", HubFaultKind::HugeStrLen},
    {"busy", HubFaultKind::Busy},
    {"slow", HubFaultKind::Slow},
};

constexpr uint32_t kNegativeWord = 0x80000000u;
constexpr uint32_t kHugeWord = 0x7ffffff0u;
constexpr int kSlowMs = 2500;

} // namespace

bool parseHubFault(const std::string &text, HubFault *out) {
    size_t at = text.find('@');
    std::string name = text.substr(0, at);
    HubFault f;
    bool known = false;
    for (const auto &n : kFaultNames)
        if (name == n.name) {
            f.kind = n.kind;
            known = true;
        }
    if (!known) return false;
    if (at != std::string::npos) {
        std::string where = text.substr(at + 1);
        if (where == "head" || where == "reply") {
            f.packet = 0;
        } else {
            char *end = nullptr;
            long k = strtol(where.c_str(), &end, 10);
            if (where.empty() || *end != '\0' || k < 0 || k > 1000000) return false;
            f.packet = (int)k;
        }
    }
    *out = f;
    return true;
}

bool hubFieldFault(HubFaultKind kind) {
    return kind == HubFaultKind::NegativeCount || kind == HubFaultKind::HugeCount ||
           kind == HubFaultKind::NegativeStrLen || kind == HubFaultKind::HugeStrLen;
}

long hubStringAt(const std::string &body, const std::string &text) {
    std::string coded(4, '\0');
    putWord(&coded, 0, (uint32_t)text.size());
    coded += text;
    for (size_t at = body.find(coded); at != std::string::npos; at = body.find(coded, at + 1))
        if (at % 4 == 0) return (long)at;
    return -1;
}

int hubStringCount(const std::string &body, const std::string &text) {
    std::string coded(4, '\0');
    putWord(&coded, 0, (uint32_t)text.size());
    coded += text;
    int n = 0;
    for (size_t at = body.find(coded); at != std::string::npos; at = body.find(coded, at + 1))
        if (at % 4 == 0) n++;
    return n;
}

long hubFirstDiff(const std::string &a, const std::string &b) {
    for (size_t at = 0; at + 4 <= a.size() && at + 4 <= b.size(); at += 4)
        if (a.compare(at, 4, b, at, 4) != 0) return (long)at;
    return -1;
}

void registerHubHandler(int opCode, HubHandler fn) {
    std::lock_guard<std::mutex> g(tableMu());
    globalTable()[opCode] = std::move(fn);
}

std::string encodeSubmitHubReply(int64_t jobId, const std::string &queue, int badReqIndx,
                                 const std::string &badJobName) {
    struct submitHubReply r;
    r.jobId = jobId;
    r.queue = const_cast<char *>(queue.c_str());
    r.badReqIndx = badReqIndx;
    r.badJobName = const_cast<char *>(badJobName.c_str());
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    std::vector<char> buf(xdrsize_submitHubReply(&r) + 64);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = xdr_submitHubReply(&x, &r, &hdr);
    size_t n = xdr_getpos(&x);
    xdr_destroy(&x);
    return ok ? std::string(buf.data(), n) : std::string();
}

/* ---- decoded submissions ---- */

HubSubmitReq::HubSubmitReq() {
    memset(&req, 0, sizeof req);
    initTAVHeader_(&hdr);
}

HubSubmitReq::~HubSubmitReq() {
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_submitReq(&f, &req, &hdr);
    xdr_destroy(&f);
    freeSubmitReqBuffers(&req);
}

/* ---- context ---- */

bool HubContext::reply(int16_t code, const std::string &body, int32_t reserved1, HubSpots spots) {
    return sendPacket(hubReplyBytes(code, "", reserved1), body, spots);
}

bool HubContext::sendPacket(const std::string &header, const std::string &bodyIn, HubSpots spots) {
    const HubFault f = hub.fault();
    const int at = packets++;
    std::string head = header, body = bodyIn;
    if (head.size() >= 12) putWord(&head, 8, (uint32_t)body.size());
    if (f.kind == HubFaultKind::None || at != f.packet) return writeFull(fd, head + body);
    auto end = [&](const std::string &bytes, bool hold) {
        writeFull(fd, bytes);
        if (hold) holdUntilClientLeaves(fd, hub.stopping_);
        closeAfter = true;
        return false;
    };
    switch (f.kind) {
    case HubFaultKind::None:
    case HubFaultKind::Short: /* the pack handler's own */
    case HubFaultKind::Busy: break;
    case HubFaultKind::Slow:
        if (hub.takeOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
        break;
    case HubFaultKind::Close: return end("", false);
    case HubFaultKind::End: putWord(&head, 8, 0); return end(head, false);
    case HubFaultKind::TruncHeader: return end(head.substr(0, head.size() / 2), false);
    case HubFaultKind::TruncBody: return end(head + body.substr(0, body.size() / 2), false);
    case HubFaultKind::Stall: return end("", true);
    case HubFaultKind::StallBody: return end(head + body.substr(0, body.size() / 2), true);
    case HubFaultKind::Garbage: {
        std::string junk(body.empty() ? 16 : body.size(), '\xff');
        putWord(&head, 8, (uint32_t)junk.size());
        return end(head + junk, false);
    }
    case HubFaultKind::HugeHeader: putWord(&head, 8, kHugeWord); return end(head + body, true);
    case HubFaultKind::NegativeCount:
    case HubFaultKind::HugeCount:
    case HubFaultKind::NegativeStrLen:
    case HubFaultKind::HugeStrLen: {
        bool count = f.kind == HubFaultKind::NegativeCount || f.kind == HubFaultKind::HugeCount;
        long where = count ? spots.count : spots.length;
        if (where < 0 || (size_t)where + 4 > body.size()) {
            hub.fail("fault: reply packet " + std::to_string(at) + " has no " + (count ? "count" : "string"));
            break;
        }
        bool negative = f.kind == HubFaultKind::NegativeCount || f.kind == HubFaultKind::NegativeStrLen;
        putWord(&body, (size_t)where, negative ? kNegativeWord : kHugeWord);
        break;
    }
    }
    return writeFull(fd, head + body);
}

bool HubContext::sendRaw(const std::string &bytes) {
    return writeFull(fd, bytes);
}

bool HubContext::readRequest(HubRequest *out) {
    for (;;) {
        std::string frame;
        if (!readFrame(fd, &frame, hub.stopping_)) return false;
        if (isHandshake(frame)) {
            if (!writeFull(fd, hubReplyBytes(1023))) return false;
            continue;
        }
        std::vector<HubRequest> reqs = parseHubRequests(frame);
        if (reqs.size() != 1) return false;
        *out = reqs[0];
        return true;
    }
}

/* ---- request code 1 ---- */

void hubSubmitHandler(HubContext &ctx, const HubRequest &req) {
    auto s = std::make_shared<HubSubmitReq>();
    s->hdr = req.hdr;
    s->wire = req.body;
    if (allocSubmitReqBuffers(&s->req) != 0) {
        ctx.reply(TVQE_NO_MEM);
        return;
    }
    std::vector<char> body(req.body.begin(), req.body.end());
    body.resize(body.size() + 4, '\0');
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_submitReq(&x, &s->req, &s->hdr);
    xdr_destroy(&x);
    if (!ok) {
        /* What the decoder kept, then the buffers it decoded into. */
        xdr_tavfree((xdrFunc_t)xdr_submitReq, &s->req, &s->hdr);
        freeSubmitReqBuffers(&s->req);
        memset(&s->req, 0, sizeof s->req);
        ctx.hub.fail("request 1: the submission does not decode");
        ctx.reply(TVQE_XDR);
        return;
    }
    int64_t id = 0;
    std::string queue, badName;
    int code = hubStoreSubmission(ctx.hub, req, s, &id, &queue, &badName);
    std::string answer = encodeSubmitHubReply(id, queue, 0, badName);
    HubSpots spots;
    spots.length = hubStringAt(answer, queue);
    ctx.reply((int16_t)code, answer, 0, spots);
}

int hubStoreSubmission(StandinJhubd &hub, const HubRequest &req, std::shared_ptr<HubSubmitReq> s,
                       int64_t *jobId, std::string *queueOut, std::string *badName) {
    const submitReq &r = s->req;
    *jobId = 0;
    std::string queue = (r.options & SUB_QUEUE) && r.queue && *r.queue ? r.queue : hub.defaultQueue();
    if (!hub.knownQueue(queue)) {
        queueOut->clear();
        *badName = queue;
        return 18; /* no such queue */
    }
    *queueOut = queue;
    badName->clear();
    if (!r.command || !*r.command) return TVQE_BAD_ARG;
    HubJob job;
    job.jobId = hub.takeJobId();
    job.queue = queue;
    job.user = req.hasAuth ? req.auth.tavUserName : "";
    job.uid = req.hasAuth ? req.auth.uid : -1;
    job.jobName = (r.options & SUB_JOB_NAME) && r.jobName ? r.jobName : "";
    job.command = r.command;
    job.fromHost = r.fromHost ? r.fromHost : "";
    job.cwd = r.cwd ? r.cwd : "";
    job.submitTime = r.submitTime ? r.submitTime : time(nullptr);
    job.status = (r.options2 & SUB2_HOLD) ? HUB_JOB_PSUSP : HUB_JOB_PEND;
    job.reasons = hubStartReasons(job.status);
    job.sub = std::move(s);
    *jobId = job.jobId;
    hub.noteStored(job);
    hub.withJobs([&](std::vector<HubJob> &jobs) { jobs.push_back(std::move(job)); });
    return 0;
}

std::vector<int> hubStartReasons(int status) {
    if (status == HUB_JOB_PEND) return {1};
    if (status == HUB_JOB_PSUSP) return {607};
    return {};
}

/* ---- the daemon ---- */

StandinJhubd::StandinJhubd(std::string defaultQueue, std::vector<std::string> queues)
    : defaultQueue_(std::move(defaultQueue)), queues_(queues.begin(), queues.end()) {
    queues_.insert(defaultQueue_);
    lfd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lfd_ < 0) throw std::runtime_error("standin jhubd: socket");
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t alen = sizeof a;
    if (bind(lfd_, (struct sockaddr *)&a, sizeof a) != 0 || listen(lfd_, 64) != 0 ||
        getsockname(lfd_, (struct sockaddr *)&a, &alen) != 0) {
        close(lfd_);
        throw std::runtime_error("standin jhubd: cannot listen");
    }
    port_ = ntohs(a.sin_port);
    handlers_[1] = hubSubmitHandler;
}

StandinJhubd::~StandinJhubd() {
    stop();
    if (lfd_ >= 0) close(lfd_);
}

void StandinJhubd::on(int opCode, HubHandler fn) {
    std::lock_guard<std::mutex> g(mu_);
    handlers_[opCode] = std::move(fn);
}

void StandinJhubd::onStored(std::function<void(const HubJob &)> fn) {
    std::lock_guard<std::mutex> g(mu_);
    onStored_ = std::move(fn);
}

void StandinJhubd::onRequest(std::function<void(const HubRequest &)> fn) {
    std::lock_guard<std::mutex> g(mu_);
    onRequest_ = std::move(fn);
}

void StandinJhubd::noteStored(const HubJob &job) const {
    std::function<void(const HubJob &)> fn;
    {
        std::lock_guard<std::mutex> g(mu_);
        fn = onStored_;
    }
    if (fn) fn(job);
}

void StandinJhubd::setFault(HubFault f) {
    std::lock_guard<std::mutex> g(mu_);
    fault_ = f;
    onceTaken_ = false;
}

HubFault StandinJhubd::fault() const {
    std::lock_guard<std::mutex> g(mu_);
    return fault_;
}

bool StandinJhubd::takeOnce() {
    std::lock_guard<std::mutex> g(mu_);
    if (onceTaken_) return false;
    onceTaken_ = true;
    return true;
}

void StandinJhubd::start() {
    if (started_) return;
    started_ = true;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void StandinJhubd::stop() {
    if (!started_) return;
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard<std::mutex> g(mu_);
        for (int fd : conns_)
            shutdown(fd, SHUT_RDWR);
    }
    std::vector<Worker> ts;
    {
        std::lock_guard<std::mutex> g(mu_);
        ts.swap(threads_);
    }
    for (auto &w : ts)
        w.thread.join();
    started_ = false;
}

bool StandinJhubd::knownQueue(const std::string &q) const {
    return queues_.count(q) > 0;
}

void StandinJhubd::setNextJobId(int64_t id) {
    std::lock_guard<std::mutex> g(mu_);
    nextJobId_ = id;
}

int64_t StandinJhubd::takeJobId() {
    std::lock_guard<std::mutex> g(mu_);
    return nextJobId_++;
}

void StandinJhubd::preload(int n, const std::string &user, int status) {
    time_t now = time(nullptr);
    for (int i = 0; i < n; i++) {
        HubJob j;
        j.jobId = takeJobId();
        j.queue = defaultQueue_;
        j.user = user;
        j.jobName = "job" + std::to_string(i + 1);
        j.command = j.jobName;
        j.fromHost = "localhost";
        j.submitTime = now - (n - i);
        j.status = status;
        j.reasons = hubStartReasons(status);
        std::lock_guard<std::mutex> g(mu_);
        jobs_.push_back(std::move(j));
    }
}

std::vector<HubJob> StandinJhubd::jobs() const {
    std::lock_guard<std::mutex> g(mu_);
    return jobs_;
}

void StandinJhubd::withJobs(const std::function<void(std::vector<HubJob> &)> &fn) {
    std::lock_guard<std::mutex> g(mu_);
    fn(jobs_);
}

int StandinJhubd::count(int opCode) const {
    std::lock_guard<std::mutex> g(mu_);
    auto it = counts_.find(opCode);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<std::string> StandinJhubd::errors() const {
    std::lock_guard<std::mutex> g(mu_);
    return errors_;
}

void StandinJhubd::fail(const std::string &what) {
    std::lock_guard<std::mutex> g(mu_);
    errors_.push_back(what);
}

HubHandler StandinJhubd::find(int opCode) const {
    {
        std::lock_guard<std::mutex> g(mu_);
        auto it = handlers_.find(opCode);
        if (it != handlers_.end()) return it->second;
    }
    std::lock_guard<std::mutex> g(tableMu());
    auto it = globalTable().find(opCode);
    return it == globalTable().end() ? HubHandler() : it->second;
}

void StandinJhubd::acceptLoop() {
    blockSignals();
    while (!stopping_) {
        struct pollfd p = {lfd_, POLLIN, 0};
        int r = poll(&p, 1, kSliceMs);
        if (r <= 0) continue;
        int fd = accept4(lfd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::vector<Worker> finished;
        std::lock_guard<std::mutex> g(mu_);
        for (size_t i = 0; i < threads_.size();) {
            if (*threads_[i].done) {
                finished.push_back(std::move(threads_[i]));
                threads_.erase(threads_.begin() + (long)i);
            } else {
                i++;
            }
        }
        for (auto &w : finished)
            w.thread.join();
        conns_.insert(fd);
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back(Worker{std::thread([this, fd, done] { serveConn(fd, done); }), done});
    }
}

void StandinJhubd::serveConn(int fd, std::shared_ptr<std::atomic<bool>> done) {
    blockSignals();
    HubContext ctx{*this, fd};
    HubRequest req;
    while (!stopping_ && !ctx.closeAfter && ctx.readRequest(&req)) {
        std::function<void(const HubRequest &)> seen;
        {
            std::lock_guard<std::mutex> g(mu_);
            counts_[req.hdr.opCode]++;
            seen = onRequest_;
        }
        if (seen) seen(req);
        ctx.opCode = req.hdr.opCode;
        ctx.packets = 0;
        if (fault().kind == HubFaultKind::Busy && takeOnce()) {
            /* Answered before any handler: a busy master keeps nothing of
             * the request. */
            if (req.hdr.opCode == 1)
                ctx.reply(229, encodeSubmitHubReply(0, "", 1, defaultQueue_));
            else
                ctx.reply(230);
            ctx.closeAfter = true;
            continue;
        }
        HubHandler h = find(req.hdr.opCode);
        if (h) {
            h(ctx, req);
        } else {
            fail("no handler for request " + std::to_string(req.hdr.opCode));
            ctx.reply(TVQE_PROTOCOL);
        }
    }
    std::lock_guard<std::mutex> g(mu_);
    conns_.erase(fd);
    close(fd);
    *done = true;
}

} // namespace tqtest
