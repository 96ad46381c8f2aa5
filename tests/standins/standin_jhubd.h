/* A stateful stand-in master batch daemon: a loopback TCP server thread
 * that speaks the batch framing (handshake, header, authentication record,
 * body), keeps a job store and answers each request through a handler
 * chosen by the request's operation code.
 *
 *     tqtest::StandinJhubd hub("normal");      // default queue
 *     hub.start();
 *     ... TVQ_HUB_PORT = hub.port(), master host 127.0.0.1 ...
 *     int64_t id = tvq_submit(&sub, &reply);
 *     hub.stop();
 *     EXPECT_EQ(hub.jobs()[0].command, "sleep 1");
 *
 * Handler contract.  A handler is
 *     void handler(tqtest::HubContext &ctx, const tqtest::HubRequest &req);
 * It runs in the connection's thread with the request as parsed by
 * parseHubRequests (header, authentication record, body after it).  It
 * answers with ctx.reply(code, body[, reserved1]) (code 0 = success, else
 * the batch error number), may send further messages with ctx.reply() or
 * ctx.sendRaw(), may read further requests of the same connection with
 * ctx.readRequest(), and sets ctx.closeAfter to end the connection.  A
 * handler that sends nothing leaves the client waiting until it closes;
 * reply at least once.  The job store is reached through ctx.hub:
 * ctx.hub.withJobs([&](std::vector<HubJob> &jobs) { ... }) holds the
 * store's lock for the callback; do not call other store methods from
 * inside it.
 *
 * Handlers are found first in the instance's own table (hub.on(code, fn)),
 * then in the process-wide table (registerHubHandler(code, fn)).  A file
 * that adds handlers for other request codes (job queries, ...) defines a
 * function that registers them, for example
 *     void registerJobQueryHandlers() { registerHubHandler(2, queryJobs); }
 * and, for the standalone cluster program, a static registrar
 *     static tqtest::HubHandlerRegistrar reg(2, queryJobs);
 * The standalone program links every stand-in source, so its registrars
 * run; a test program links the stand-ins as a static library, so a test
 * calls the registering function (which also pulls the file in).
 * Handlers registered after start() are seen by later requests.
 *
 * Request code 1 (a job submission) is built in: the body is decoded with
 * the submission codec and checked (a command, a known queue); the job is
 * stored and the answer is a submitHubReply with the next job ID and the
 * queue (the request's, or the default queue).  Refusals answer the
 * batch error number with a submitHubReply naming the offending queue.
 * Request codes without a handler are answered with error 60 (protocol).
 *
 * A handshake header (code 1024) is answered with 1023.  Every wait of the
 * server is bounded; stop() closes the listening socket and every
 * connection and joins the threads. */
#ifndef TQ_TESTS_STANDIN_JHUBD_H
#define TQ_TESTS_STANDIN_JHUBD_H

#include <arpa/inet.h>
#include <stdint.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/standins/standin_hub.h"

namespace tqtest {

/* Job states of the store (the status word of a job record). */
enum HubJobStatus {
    HUB_JOB_PEND = 0x1,
    HUB_JOB_PSUSP = 0x2,
    HUB_JOB_RUN = 0x4,
    HUB_JOB_SSUSP = 0x8,
    HUB_JOB_USUSP = 0x10,
    HUB_JOB_EXIT = 0x20,
    HUB_JOB_DONE = 0x40
};

/* A decoded submission request; frees what the codec allocated. */
struct HubSubmitReq {
    struct submitReq req;
    TAVHeader hdr;
    /* The request body as it came over the wire: the decoder folds keyed
     * values back into fields, so only these bytes tell what a positional
     * field itself carried. */
    std::string wire;
    HubSubmitReq();
    ~HubSubmitReq();
    HubSubmitReq(const HubSubmitReq &) = delete;
    HubSubmitReq &operator=(const HubSubmitReq &) = delete;
};

struct HubJob {
    int64_t jobId = 0;
    std::string queue;
    std::string user; /* the authentication record's user name */
    int uid = -1;
    std::string jobName;
    std::string command;
    std::string fromHost;
    std::string cwd;
    time_t submitTime = 0;
    int status = HUB_JOB_PEND;
    /* Old-form pending reason words (code, host number << 16) and the
     * suspend reason bits the job's record carries. */
    std::vector<int> reasons;
    int suspReasons = 0;
    int suspSubReasons = 0;
    /* The cluster the job was forwarded to (its record's execution
     * cluster); empty: none. */
    std::string execCluster;
    /* A pending job's record carries a planned allocation of rank 1 that
     * starts a minute after the submission, with no end and no resource
     * entries, and the submission bit that shows the allocation's
     * resources. */
    bool plannedAllocation = false;
    /* A running job's processes as its record reports them: each process
     * group with the IDs of its processes (none: the record reports no
     * usage).  A running job of the classic query runs on "localhost",
     * since its submission. */
    struct ProcessGroup {
        int pgid;
        std::vector<int> pids;
    };
    std::vector<ProcessGroup> processGroups;
    std::shared_ptr<HubSubmitReq> sub; /* null for preloaded jobs */
};

/* The reason words a stored job starts with: a pending job waits as a new
 * job (1), a held one as suspended by its user while pending (607). */
std::vector<int> hubStartReasons(int status);

class StandinJhubd;

/* A failing master, chosen per test (setFault, or -f of the stand-in
 * cluster program).  The fault strikes one reply packet of every
 * connection: packet 0 is the reply of a request or the head of a listing,
 * packet K the K-th record packet after it (handshake replies are not
 * counted; the count starts again with each request).  Every connection
 * fails the same way, except Busy and Slow,
 * which strike the first request only and then serve normally. */
enum class HubFaultKind {
    None,
    Close,          /* the connection closes where the packet would go */
    End,            /* an empty packet (the end of a listing's records) instead */
    Short,          /* a pack reply that answers its first job only */
    TruncHeader,    /* half of the packet's header, then the close */
    TruncBody,      /* the header and half of the body, then the close */
    Stall,          /* no byte; the connection stays open until the client leaves */
    StallBody,      /* the header and half of the body, then as Stall */
    Garbage,        /* the header, and a body of 0xff bytes of the same length */
    HugeHeader,     /* a header announcing 0x7ffffff0 body bytes, the body, then as Stall */
    NegativeCount,  /* a count inside the body becomes 0x80000000 */
    HugeCount,      /* a count inside the body becomes 0x7ffffff0 */
    NegativeStrLen, /* a string length inside the body becomes 0x80000000 */
    HugeStrLen,     /* a string length inside the body becomes 0x7ffffff0 */
    Busy,           /* the first request is answered "try later" (229 with a wait of 1
                       second for a submission, 230 for a query); no job is stored */
    Slow            /* the packet of the first request comes 2.5 seconds late */
};
struct HubFault {
    HubFaultKind kind = HubFaultKind::None;
    int packet = 0;
};
/* Reads "KIND" or "KIND@K" ("head" and "reply" stand for 0), KIND one of
 * close, trunc-header, trunc-body, stall, stall-body, garbage, huge-length,
 * neg-count, huge-count, neg-strlen, huge-strlen, busy, slow. */
bool parseHubFault(const std::string &text, HubFault *out);
/* Whether the fault rewrites a count or a string length inside a body. */
bool hubFieldFault(HubFaultKind kind);

/* Where in a reply body the field faults strike (byte offsets of 4-byte
 * words; -1: the body has no such word). */
struct HubSpots {
    long count = -1;
    long length = -1;
};
/* The offset of the length word of the XDR string text in body, or -1. */
long hubStringAt(const std::string &body, const std::string &text);
/* How many times body holds the XDR string text (at word offsets). */
int hubStringCount(const std::string &body, const std::string &text);
/* The offset of the first 4-byte word in which a and b differ, or -1: with
 * two encodings of a record whose one list has one element more in b, the
 * list's count. */
long hubFirstDiff(const std::string &a, const std::string &b);

struct HubContext {
    StandinJhubd &hub;
    int fd;
    bool closeAfter = false;
    int opCode = 0;  /* of the request being answered */
    int packets = 0; /* reply packets sent on this connection */
    /* Sends the reply header (code, body length, reserved1) and body. */
    bool reply(int16_t code, const std::string &body = "", int32_t reserved1 = 0, HubSpots spots = {});
    /* Sends one packet, its 16-byte header and its body, through the
     * fault; false when the connection is gone (or the fault ended it). */
    bool sendPacket(const std::string &header, const std::string &body, HubSpots spots = {});
    bool sendRaw(const std::string &bytes);
    /* The next request of this connection (handshakes answered on the way);
     * false at end of file, after a bounded wait, or for bad framing. */
    bool readRequest(HubRequest *out);
};

using HubHandler = std::function<void(HubContext &ctx, const HubRequest &req)>;

/* The process-wide table. */
void registerHubHandler(int opCode, HubHandler fn);
struct HubHandlerRegistrar {
    HubHandlerRegistrar(int opCode, HubHandler fn) { registerHubHandler(opCode, std::move(fn)); }
};

/* A submitHubReply body. */
std::string encodeSubmitHubReply(int64_t jobId, const std::string &queue, int badReqIndx = 0,
                                 const std::string &badJobName = "");

class StandinJhubd {
  public:
    /* The default queue of submissions that name none; the queues a
     * submission may name (empty: the default queue only). */
    explicit StandinJhubd(std::string defaultQueue = "normal", std::vector<std::string> queues = {});
    ~StandinJhubd();
    StandinJhubd(const StandinJhubd &) = delete;
    StandinJhubd &operator=(const StandinJhubd &) = delete;

    void on(int opCode, HubHandler fn);
    void setFault(HubFault f);
    HubFault fault() const;
    /* True once: for the request that Busy or Slow strikes. */
    bool takeOnce();
    /* The next n handshakes are answered by closing their connection, so
     * that the request behind them never goes out. */
    void dropHandshakes(int n);
    /* True when the handshake being read is one of those. */
    bool takeHandshakeDrop();
    /* Handshakes read (dropped ones included). */
    int handshakes() const;
    void start();
    void stop();

    uint16_t port() const { return port_; } /* host byte order */
    uint16_t portNet() const { return htons(port_); }
    const std::string &defaultQueue() const { return defaultQueue_; }
    bool knownQueue(const std::string &q) const;

    /* The job store. */
    void setNextJobId(int64_t id);
    int64_t takeJobId();
    /* Adds n jobs of user (queue: the default) with commands "job<i>". */
    void preload(int n, const std::string &user, int status = HUB_JOB_PEND);
    std::vector<HubJob> jobs() const; /* a copy */
    void withJobs(const std::function<void(std::vector<HubJob> &)> &fn);
    /* Called with each job a submission stores (single or pack), in the
     * connection's thread, outside the store's lock. */
    void onStored(std::function<void(const HubJob &)> fn);
    void noteStored(const HubJob &job) const; /* calls it (hubStoreSubmission does) */
    /* Called with each request before its handler, in the connection's
     * thread, outside the store's lock. */
    void onRequest(std::function<void(const HubRequest &)> fn);
    /* Requests served, by operation code (handshakes left out). */
    int count(int opCode) const;
    std::vector<std::string> errors() const;
    /* Records a fault of a request (handlers call it for what they refuse
     * as malformed); tests check errors() is empty. */
    void fail(const std::string &what);

  private:
    friend struct HubContext;
    void acceptLoop();
    void serveConn(int fd, std::shared_ptr<std::atomic<bool>> done);
    HubHandler find(int opCode) const;

    std::string defaultQueue_;
    std::set<std::string> queues_;
    int lfd_ = -1;
    uint16_t port_ = 0;
    std::map<int, HubHandler> handlers_;
    std::function<void(const HubJob &)> onStored_;
    std::function<void(const HubRequest &)> onRequest_;
    std::vector<HubJob> jobs_;
    int64_t nextJobId_ = 1;
    std::map<int, int> counts_;
    std::vector<std::string> errors_;
    std::set<int> conns_;
    HubFault fault_;
    bool onceTaken_ = false;
    int handshakeDrops_ = 0;
    int handshakes_ = 0;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    /* Connection threads; finished ones are joined at the next accept, so
     * a long-running stand-in does not pile them up. */
    std::vector<Worker> threads_;
    mutable std::mutex mu_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    bool started_ = false;
};

/* The built-in handler of request code 1. */
void hubSubmitHandler(HubContext &ctx, const HubRequest &req);
/* Checks one decoded submission (a known queue, a command) and stores it
 * as a new job.  0 with *jobId and *queue set; else the batch error
 * number, with the offending queue in *badName for an unknown one. */
int hubStoreSubmission(StandinJhubd &hub, const HubRequest &req, std::shared_ptr<HubSubmitReq> sub,
                       int64_t *jobId, std::string *queue, std::string *badName);

} // namespace tqtest

#endif
