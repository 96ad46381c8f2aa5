/* Calling the master batch daemon. */
#include "batch/tvq.proto/tvq.callmaster.h"

#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/times.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Sends an encoded request to a daemon through call_server and decides, from the return code with
// tvqerrno and tqerrno, whether to try again. callmaster is the outer layer: it goes to the
// jdealer when one is configured, else to callhub, and repeats queries refused by a query limit
// after growing waits. callhub finds host and port for each pass, may send local queries through a
// proxy, and handles a hub that is down or busy. A code of -2 from call_server is what the loops
// treat as worth another try. Ports are kept in network byte order.
const char *kFailedTq = "%s: callhub() failed: %M";

const char *param(int row) {
    return tvqParams[row].paramValue;
}

bool isYes(const char *v) {
    return v && strcasecmp(v, "y") == 0;
}

/* The value of an integer key, or false when it is not an integer. */
bool intParam(int row, long *out) {
    // Unset, empty and non-integer values are all reported the same way, so callers fall back
    // without a message.
    const char *v = param(row);
    if (!v || !*v || !isint_(v)) return false;
    *out = strtol(v, nullptr, 10);
    return true;
}

// The port from the services database is already in network byte order, so it is not converted; 0
// means that the service is unknown.
uint16_t servicePort(const char *name) {
    struct servent *sv = getservbyname(name, "tcp");
    return sv ? (uint16_t)sv->s_port : 0;
}

/* A port key of 1 or more, read on first need and kept. */
uint16_t keptPositivePort(int row, uint16_t *kept) {
    // Zero stands for not found yet, so a missing or invalid key is looked up again on the next
    // call.
    if (*kept == 0) {
        long v;
        if (intParam(row, &v) && v >= 1) *kept = htons((uint16_t)v);
    }
    return *kept;
}

// Zero means that no jdealer is configured; callmaster then goes straight to the hub.
uint16_t jbPort() {
    static uint16_t port = 0;
    return keptPositivePort(TVQP_TVQ_JDEALER_PORT, &port);
}

uint16_t proxyPort() {
    static uint16_t port = 0;
    return keptPositivePort(TVQP_TAV_PROXY_PORT, &port);
}

// Reads the header from the encoded bytes through a stream of its own, so the request can still be
// sent unchanged. The contents of out count only when this returns true.
bool decodeRequestHeader(char *req, int len, TAVHeader *out) {
    if (!req || len <= 0) return false;
    XDR x;
    tq_xdrMemCreate(&x, req, (u_int)len, XDR_DECODE);
    bool ok = xdr_TAVHeader(&x, out);
    xdr_destroy(&x);
    return ok;
}

/* Whether the handshake is left out for the request. */
bool noHandshake(int opCode) {
    // The mere presence of this key is enough, whatever its value; the submission key next must
    // say "y" to bring the handshake back.
    if (param(TVQP_TAV_QZ)) return true;
    if (opCode == 1 && !isYes(param(TVQP_TVQ_ENABLE_SUB_HANDSHAKE))) return true;
    return opCode == 96;
}

void pause(int seconds) {
    tvqSleep_((unsigned)(seconds > 0 ? seconds : 0));
}

/* Daemon debug request (29): the query port when its own operation is 18. */
bool debugReqForQueryPort(char *req, int len) {
    // The wanted operation lies in the request body, so the header and the authentication record
    // have to be decoded first to reach it.
    XDR x;
    tq_xdrMemCreate(&x, req, (u_int)len, XDR_DECODE);
    TAVHeader h;
    struct tavAuth auth;
    // Zeroed so that the test of the kind at the end is valid even when decoding stops at the
    // header.
    memset(&auth, 0, sizeof auth);
    struct debugReq dreq;
    memset(&dreq, 0, sizeof dreq);
    bool ok = xdr_TAVHeader(&x, &h) && xdr_tavAuth(&x, &auth, &h);
    bool query = false;
    if (ok) {
        // A body that cannot be read is logged and counts as no query, so the request goes to the
        // ordinary hub port.
        if (xdr_debugReq(&x, &dreq, &h))
            query = dreq.opCode == 18;
        else
            tq_syslog(LOG_ERR, "%s: %s() failed.", "callhub", "xdr_debugReq");
    }
    xdr_destroy(&x);
    // Decoding gave this local record credential data of its own, which nobody else will release.
    if (auth.kind == CLIENT_XCRED || auth.kind == CLIENT_INTERNAL) {
        free(auth.k.xcred.data);
        auth.k.xcred.data = nullptr;
    }
    return query;
}

// These codes are all in the list of isQueryReq too, and callhub asks here only after that test.
// They go to the query port without the two switches that the other queries need.
bool alwaysQueryPort(int op) {
    switch (op) {
    case 2:
    case 20:
    case 91:
    case 161:
    case 163:
    case 164:
    case 226: return true;
    default: return false;
    }
}

// One candidate of a callhub call; failed keeps the fail-over from coming back to it while the
// list lives.
struct Proxy {
    std::string host;
    bool failed = false;
};

/* The proxy list of one call: each configured proxy host that is
 * available, once. */
std::vector<Proxy> buildProxies() {
    std::vector<Proxy> list;
    const char *conf = param(TVQP_TAV_PROXY_HOSTS);
    if (!conf || !*conf) return list;
    char **avail = tvqAvailableHosts_();
    // No list of available hosts means no proxies, and the query goes to the master.
    if (!avail) return list;
    std::string text = conf;
    size_t at = 0;
    // Splits the value at blanks and tabs; runs of them count as one, so " a  b" gives "a" and
    // "b".
    while (at < text.size()) {
        size_t b = text.find_first_not_of(" \t", at);
        if (b == std::string::npos) break;
        size_t e = text.find_first_of(" \t", b);
        std::string word = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        at = e == std::string::npos ? text.size() : e;
        bool up = false;
        for (char **h = avail; *h && !up; h++)
            up = equalHost_(word.c_str(), *h);
        if (!up) continue;
        // equalHost_ decides, not the spelling, so a host listed under two names that it takes as
        // equal is kept once, under the first.
        bool dup = false;
        for (auto &p : list)
            dup = dup || equalHost_(p.host.c_str(), word.c_str());
        if (!dup) list.push_back({word, false});
    }
    // Both the strings and the array are ours to free, which any function put behind
    // tvqAvailableHosts_ has to allow for.
    for (char **h = avail; *h; h++)
        free(*h);
    free(avail);
    return list;
}

// Picks a random index to spread queries over the proxies. The random fraction is scaled to 1000
// and reduced modulo n: 0.5 with three proxies gives 500 % 3 = 2. n must not be zero.
size_t pickProxy(size_t n) {
    struct tms t;
    srand((unsigned)times(&t));
    (void)rand();
    double r = (double)rand();
    return (size_t)(r / 2147483647.0 * 1000) % n;
}

// The descriptor becomes -1, so closing twice does nothing the second time.
void closeChan(int *chfd) {
    if (*chfd >= 0) chanClose_(*chfd);
    *chfd = -1;
}

// Frees a reply that will not be returned, so the next call starts with a null pointer.
void dropReply(char **reply) {
    if (reply && *reply) {
        free(*reply);
        *reply = nullptr;
    }
}

} // namespace

// The limit on passes, read from the environment once for the whole process. "5" gives 5; an unset
// value, "5x" or "-1" leaves it at INT_MAX, which means no limit. Zero is accepted, yet the first
// pass is made in any case.
int hubTries(void) {
    static int tries = -1;
    if (tries < 0) {
        tries = INT_MAX;
        const char *v = getenv("TVQ_NTRIES");
        if (v && *v) {
            char *end = nullptr;
            errno = 0;
            long n = strtol(v, &end, 10);
            if (!*end && !errno && n >= 0 && n <= INT_MAX) tries = (int)n;
        }
    }
    return tries;
}

// A code in this list makes a request eligible for the proxies, the query port and the repeated
// tries after a query limit, so adding one changes all three.
int isQueryReq(int op) {
    static const int codes[] = {2,   3,   5,   6,   7,   17,  18,  20,  24,  30,  36,  39,  47,
                                48,  60,  61,  91,  97,  119, 121, 122, 124, 132, 135, 142, 161,
                                163, 164, 200, 201, 202, 203, 220, 222, 226, 230, 234};
    for (int c : codes)
        if (c == op) return 1;
    return 0;
}

// An integer in the configuration wins, then the fixed debug port, then the services database.
// Only a port that was found is kept; after a failure the next call looks again.
uint16_t get_hub_port(void) {
    static uint16_t port = 0;
    if (port) return port;
    long v;
    uint16_t p;
    if (intParam(TVQP_TVQ_HUB_PORT, &v))
        p = htons((uint16_t)v);
    else if (param(TVQP_TVQ_DEBUG))
        p = htons(40000);
    else
        p = servicePort("jhubd");
    if (p == 0) {
        tvqerrno = TVQE_SERVICE_NOT_REG;
        return 0;
    }
    port = p;
    return port;
}

// Falls back to the ordinary hub port, so callers need not know whether a separate query port
// exists.
uint16_t get_hub_queryport(void) {
    static uint16_t port = 0;
    if (port) return port;
    long v;
    if (intParam(TVQP_TVQ_QUERY_PORT, &v) && v > 0)
        port = htons((uint16_t)v);
    else
        port = get_hub_port();
    return port;
}

// Comes from the configuration alone, with no debug or service fall-back.
uint16_t get_mesh_port(void) {
    static uint16_t port = 0;
    if (port) return port;
    long v;
    if (!intParam(TVQP_TVQ_MESH_PORT, &v)) return 0;
    port = htons((uint16_t)v);
    if (port == 0) tvqerrno = TVQE_SERVICE_NOT_REG;
    return port;
}

// Read afresh on each call. A configured value of zero or less is an error and does not fall
// through to the services database.
uint16_t get_spoke_port(void) {
    long v;
    if (intParam(TVQP_TVQ_SPOKE_PORT, &v)) {
        if (v > 0) return htons((uint16_t)v);
        tvqerrno = TVQE_SERVICE_NOT_REG;
        return 0;
    }
    uint16_t p = servicePort("jspoked");
    if (p == 0) tvqerrno = TVQE_SERVICE_NOT_REG;
    return p;
}

// Without a name of its own, or with the word TVQ_MASTER, the jdealer is taken to run on the
// master host. The result may point into the parameter table and must not be freed.
char *getJbHost(void) {
    const char *h = param(TVQP_TVQ_JDEALER_HOST);
    if (!h || strcmp(h, "TVQ_MASTER") == 0) return getMasterName();
    return const_cast<char *>(h);
}

// Makes one attempt. Failures before the call give -1, while the code of call_server is passed on
// unchanged, so that callmaster can tell the -2 worth repeating.
int callJb(char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock, int *extraFlag,
           struct lenData *extra) {
    static const char fn[] = "calljb";
    char *host = getJbHost();
    if (!host) {
        tq_syslog(LOG_ERR, "%s: getJbHost() failed", fn);
        return -1;
    }
    uint16_t port = jbPort();
    if (!port) {
        tq_syslog(LOG_ERR, "%s: getJbPort() failed", fn);
        return -1;
    }
    TAVHeader reqHdr;
    if (!decodeRequestHeader(req, len, &reqHdr)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_TAVHeader");
        return -1;
    }
    // The header is decoded only for this choice; the bytes go out as they were given.
    int options = noHandshake(reqHdr.opCode) ? CALL_SERVER_NO_HANDSHAKE : 0;
    int rc = call_server(host, port, req, len, reply, hdr, _tvq_conntimeout, _tvq_recvtimeout, connectedSock,
                         extraFlag, extra, options);
    tq_syslog(LOG_DEBUG3, "%s: rc=%d tvqerrno=%d tqerrno=%d", fn, rc, tvqerrno, tqerrno);
    return rc;
}

/* The host of one pass: the master of the named cluster (remote when it
 * is not ours) or of the local one; false, after the log line, when there
 * is none. */
static bool hubHost(const char *fn, char *cluster, char *req, int len, std::string &host, bool &remote) {
    if (cluster) {
        char name[256];
        int status = 0;
        if (tvqClusterMaster_(cluster, name, sizeof name, &status) < 0) {
            tq_syslog(LOG_ERR, "%s: tq_clusterinfo() failed", fn);
            tvqerrno = TVQE_BAD_CLUSTER;
            return false;
        }
        // A cluster may be known and still not usable: bit 0 of the status must be set.
        if (!(status & 1)) {
            tq_syslog(LOG_ERR, "%s: Remote cluster not OK", fn);
            tvqerrno = TVQE_BAD_CLUSTER;
            return false;
        }
        host = name;
        /* The request's own code: the header is decoded only
         * further on in the pass. */
        TAVHeader peek;
        if (decodeRequestHeader(req, len, &peek) && peek.opCode == 1 && getenv("TAV_SUBMIT_TO_CLUSTER") &&
            isCmdFromNOQForwardJob())
            (void)tvqPingVuk_(host.c_str());
        char *local = tvqGetClusterName_();
        if (!local) {
            tq_syslog(LOG_ERR, "%s: tq_getclustername() failed", fn);
            tvqerrno = TVQE_TQ_CALL;
            return false;
        }
        // A remote cluster gets neither proxies nor the query port for its queries, as both are
        // configured for the local one.
        if (strcmp(local, cluster) != 0) remote = true;
    } else {
        char *m = getMasterName();
        if (!m) {
            tq_syslog(LOG_ERR, "%s: getMasterName() failed", fn);
            return false;
        }
        host = m;
    }
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: masterHost=%s", fn, host.c_str());
    return true;
}

/* Whether a call that failed to reach the hub is worth another pass, with
 * what the user is told; a busy submission keeps its socket for the next
 * pass, which then does not send again (carry). */
static bool retryHub(const char *fn, int opCode, int chfd, bool &retriedNonTav, int &carry) {
    bool retry = true;
    switch (tvqerrno) {
    // Gets one more try in the whole call, as the flag lives in callhub.
    case TVQE_NON_TAV_HOST:
        retry = !retriedNonTav;
        retriedNonTav = true;
        break;
    case TVQE_TQ_CALL:
        if (tqerrno == TQE_TIME_OUT) {
            printHubBusyMsg();
            // The connection is reused only when it still has a socket; otherwise the next pass
            // sends the request again from the start.
            if (opCode == 1 && chfd >= 0 && chanSock_(chfd) >= 0)
                carry = CALL_SERVER_NO_SEND | CALL_SERVER_USE_SOCKET;
        } else {
            printHubConnectFailMsg();
        }
        break;
    case TVQE_CONNECT_TIMEOUT: printHubConnectFailMsg(); break;
    // A refusal comes back at once, so a pause is needed here to keep the passes from following
    // each other without a break.
    case TVQE_CONNECT_REFUSED:
        printHubDownMsg();
        pause(_tvq_conntimeout);
        break;
    default: tq_syslog(LOG_ERR, "%s: call_server() failed: %s", fn, tvq_sysmsg()); retry = false;
    }
    return retry;
}

// Returns the non-negative code of call_server, or -1 for every failure, with the cause in
// tvqerrno. On success the open channel goes to connectedSock, or is closed when that is null.
int callhub(char *cluster, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock,
            int *extraFlag, struct lenData *extra) {
    static const char fn[] = "callhub";
    int attempts = 0;
    bool remote = false, retriedNonTav = false;
    int chfd = -1;
    std::vector<Proxy> proxies;
    size_t proxyAt = 0;
    int carry = 0; /* NO_SEND|USE_SOCKET kept from a busy submission */
    // master remembers the hub's host while host names a proxy, for the moment when no proxy is
    // left.
    std::string host, master;
    uint16_t port = 0;
    int options = 0;
    TAVHeader reqHdr;
    initTAVHeader_(&reqHdr);
    bool proxyMode = false;
    int rc = -1;

    // Every failing exit goes through here, so the channel is not left open.
    auto fail = [&]() {
        closeChan(&chfd);
        return -1;
    };
    /* The port of the master for this request (step after the proxies). */
    auto masterPort = [&]() -> bool {
        int op = reqHdr.opCode;
        bool query = false;
        if (op == 29)
            query = debugReqForQueryPort(req, len);
        else if (isQueryReq(op) && !remote) {
            long qp;
            // Other local queries use the query port only when it is set to a positive number and
            // one of the two switches is "y".
            query = alwaysQueryPort(op) ||
                    (intParam(TVQP_TVQ_QUERY_PORT, &qp) && qp > 0 &&
                     (isYes(param(TVQP_TVQ_QUERY_PORT_ENH)) || isYes(param(TVQP_TVQ_QUERY_ENH))));
        }
        port = query ? get_hub_queryport() : get_hub_port();
        return port != 0;
    };
    auto setOptions = [&]() {
        // Built from nothing each time, because leaving proxy mode has to clear the proxy option
        // as well.
        options = 0;
        if (noHandshake(reqHdr.opCode)) options |= CALL_SERVER_NO_HANDSHAKE;
        // Keeps the socket of a submission that ran into an error, which retryHub needs to carry
        // it into the next pass.
        if (reqHdr.opCode == 1) options |= CALL_SERVER_KEEP_SOCK_ON_ERROR;
        if (proxyMode) options |= CALL_SERVER_PROXY;
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: hub_port=%d", fn, ntohs(port));
    };
    /* The next proxy after the current one that has not failed. */
    auto failOver = [&]() -> bool {
        proxies[proxyAt].failed = true;
        // Goes round the list from the current place: with three proxies and the last one current
        // it looks at 0, 1 and then 2. The port stays as it is, since the proxies share one.
        for (size_t k = 1; k <= proxies.size(); k++) {
            size_t i = (proxyAt + k) % proxies.size();
            if (!proxies[i].failed) {
                proxyAt = i;
                host = proxies[i].host;
                return true;
            }
        }
        // With no proxy left the call falls back to the master. False tells the caller to work out
        // the master's port, and the empty list is built anew if another pass comes.
        proxies.clear();
        host = master;
        proxyMode = false;
        return false;
    };

    for (;;) {
        // Counts passes, not calls: fail-overs from one proxy to the next stay within one pass.
        attempts++;
        // A pass that only waits for the answer to a request already sent keeps the host, port and
        // options of the pass before.
        if (!(carry & CALL_SERVER_NO_SEND)) {
            proxyMode = false;
            // The host is found again on each sending pass, since a retry has dropped the cached
            // master name and the master may have moved.
            if (!hubHost(fn, cluster, req, len, host, remote)) return fail();
            if (!decodeRequestHeader(req, len, &reqHdr)) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_TAVHeader");
                return fail();
            }
            if (isQueryReq(reqHdr.opCode) && !remote) {
                if (proxies.empty()) proxies = buildProxies();
                if (!proxies.empty() && proxyPort()) {
                    proxyAt = pickProxy(proxies.size());
                    master = host;
                    host = proxies[proxyAt].host;
                    port = proxyPort();
                    proxyMode = true;
                }
            }
            if (!proxyMode && !masterPort()) return fail();
            setOptions();
        }

        /* One call, and in proxy mode the fail-overs to the next proxy (or,
         * when none is left, to the master) within this pass. */
        for (;;) {
            // A channel left from an earlier call is closed first, unless this call is to continue
            // on its socket.
            if (!(carry & CALL_SERVER_USE_SOCKET)) closeChan(&chfd);
            rc = call_server(host.c_str(), port, req, len, reply, hdr, _tvq_conntimeout, _tvq_recvtimeout,
                             &chfd, extraFlag, extra, options | carry);
            tq_syslog(LOG_DEBUG3, "call_server: cc=%d tvqerrno=%d tqerrno=%d", rc, tvqerrno, tqerrno);
            if (!proxyMode) break;
            // Through a proxy, a return code of zero or more is not yet success: tvqerrno may
            // still report a timed-out connection, handled in the next branch.
            if (rc < 0) {
                carry = 0;
                // A query limit is no fault of the proxy, so another one is not tried. callmaster
                // sees this code and repeats the query after a wait.
                if (tvqerrno == TVQE_JOB_QUERY_LIMIT) return fail();
            } else if (tvqerrno == TVQE_CONNECT_TIMEOUT) {
                tq_syslog(LOG_INFO, "%s:connection with proxy host<%s> times out.", fn, host.c_str());
                dropReply(reply);
                closeChan(&chfd);
            } else {
                break;
            }
            // The port is worked out only when failOver has gone back to the master; the options
            // are then rebuilt for either case.
            if (!failOver() && !masterPort()) return fail();
            setOptions();
        }

        if (rc >= 0 && proxyMode) {
            /* Bounded by the attempts like every other retry: a proxy that
             * keeps timing out must not hold the command for ever. */
            if (tvqerrno == TVQE_COMM_TIMEOUT && hubTries() > attempts) {
                proxies[proxyAt].failed = true;
                tq_syslog(LOG_INFO, "%s:waiting for hub response times out.", fn);
                dropReply(reply);
                closeChan(&chfd);
                // Once every proxy has failed the list is emptied, so the next pass starts with a
                // freshly built one.
                if (std::all_of(proxies.begin(), proxies.end(), [](const Proxy &p) { return p.failed; }))
                    proxies.clear();
                continue;
            } else if (tvqerrno == TVQE_NOT_CONNECTED && hubTries() > attempts) {
                // The proxy answered but has no connection to the hub, so the proxy is not marked
                // as failed and the pass is repeated after a pause.
                printHubDownMsg();
                dropReply(reply);
                closeChan(&chfd);
                pause(_tvq_conntimeout);
                continue;
            }
        }

        if (rc >= 0) {
            if (connectedSock)
                *connectedSock = chfd;
            else
                closeChan(&chfd);
            return rc;
        }

        // Cleared before retryHub, which sets it again only for a busy submission.
        carry = 0;
        // The limit is tested before retryHub prints anything: with three tries the first two
        // passes may announce a retry, and the third fails without doing so.
        if (rc == -2 && attempts < hubTries() && retryHub(fn, reqHdr.opCode, chfd, retriedNonTav, carry)) {
            if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, kFailedTq, fn);
            // The failure may come from a stale master name, so the caches are dropped and the
            // next look-up is a fresh one.
            clearCachedMasterName();
            if (isUsedBySubmission) clearSubCachedMasterName();
            continue;
        }
        return fail();
    }
}

// The entry for requests to the master. The cluster is the caller's, else the one from
// isCmdFromGBJob, else for a forwarded submission the one in the environment.
int callmaster(char *cluster, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock,
               int *extraFlag, struct lenData *extra) {
    static const char fn[] = "callmaster";
    // Saved now because the calls below put the reply's header in hdr, and its opCode then holds
    // the result.
    const int entryOp = hdr ? hdr->opCode : 0;
    if (!cluster) cluster = isCmdFromGBJob();
    if (!cluster && entryOp == 1 && getenv("TAV_SUBMIT_TO_CLUSTER") && isCmdFromNOQForwardJob() == 1)
        cluster = getenv("TAV_SUBMIT_TO_CLUSTER");

    // Once at least one try is allowed, the jdealer alone serves the request: each way out of this
    // block returns, and callhub is not reached. JB_NTRIES of 0 skips the block.
    if (!cluster && jbPort()) {
        long n = INT_MAX;
        const char *v = getenv("JB_NTRIES");
        if (v && isint_(v)) {
            n = strtol(v, nullptr, 10);
            // A negative or too large number means no limit in practice.
            if (n < 0 || n > 2147483646) n = INT_MAX;
        }
        if (n != 0) {
            for (long i = 1; i <= n; i++) {
                // Messages about trying again and pauses are left out on the last try.
                bool more = i < n;
                // The jdealer may be on the master host, so a retry must not reuse a stale master
                // name.
                if (i > 1) clearCachedMasterName();
                int rc = callJb(req, len, reply, hdr, connectedSock, extraFlag, extra);
                // The jdealer was reached, but its reply says that it could not reach the hub.
                // That reply is dropped, and tvqerrno is set by hand so that the cause remains
                // when the tries run out.
                if (rc == 0 && hdr->opCode == TVQE_JDEALER_HUB_ACCESS) {
                    if (more) {
                        fputs("jdealer could not reach the jhubd ... still trying\n", stderr);
                        pause(_tvq_conntimeout);
                    }
                    dropReply(reply);
                    if (connectedSock) closeChan(connectedSock);
                    tvqerrno = TVQE_JDEALER_HUB_ACCESS;
                    continue;
                }
                // Success and final failures both leave here; only -2 goes on to the tests below.
                if (rc != -2) return rc;
                if (tvqerrno == TVQE_CONNECT_TIMEOUT ||
                    (tvqerrno == TVQE_TQ_CALL && tqerrno != TQE_TIME_OUT)) {
                    if (more) fputs("Cannot connect to jdealer. Please wait ...\n", stderr);
                } else if (tvqerrno == TVQE_CONNECT_REFUSED) {
                    if (more) {
                        fputs("jdealer is down. Please wait ...\n", stderr);
                        pause(_tvq_conntimeout);
                    }
                } else if (tvqerrno == TVQE_TQ_CALL) {
                    if (more) fputs("jdealer is processing your request. Please wait ...\n", stderr);
                } else {
                    if (logclass & LC_TRACE)
                        tq_syslog(LOG_DEBUG, "%s: callJb() failed: %s", fn, tvq_sysmsg());
                    return -1;
                }
            }
            return -1;
        }
    }

    int step = 1;
    const char *stepText = param(TVQP_TVQ_QUERY_RETRY_INTERVAL_STEP);
    // A value that is not a positive integer is logged and leaves the step at 1 second.
    if (stepText) {
        long v;
        if (isint_(stepText) && (v = strtol(stepText, nullptr, 10)) > 0)
            step = (int)v;
        else
            tq_syslog(LOG_WARNING,
                      "%s: TVQ_QUERY_RETRY_INTERVAL_STEP value <%s> must be a positive integer. Setting to "
                      "default value of %d seconds.",
                      "hubRetrySleep", stepText, 1);
    }
    int budget = hubTries();
    // Grows by step after each refusal: a step of 2 waits 2, 4 and then 6 seconds.
    int wait = 0;
    for (;;) {
        int rc = callhub(cluster, req, len, reply, hdr, connectedSock, extraFlag, extra);
        if (!isQueryReq(entryOp)) return rc;
        // A limit can arrive in two ways, as tvqerrno of a failed call or as the code in the
        // header of a reply.
        int code = rc < 0 ? tvqerrno : hdr->opCode;
        if (code != TVQE_JOB_QUERY_LIMIT && code != TVQE_QUERY_LIMIT) return rc;
        printHubRetryMsg();
        // INT_MAX is never counted down. With a budget of 3 the first two refusals are followed by
        // a wait, and the third is returned to the caller.
        if (budget != INT_MAX && --budget <= 0) {
            fputs("\n", stderr);
            return rc;
        }
        // The refusal's reply and its channel are given up before the query is sent again.
        dropReply(reply);
        if (connectedSock && *connectedSock >= 0) closeChan(connectedSock);
        wait += step;
        if (!param(TVQP_TVQ_HUB_QUERY_RETRY_MSG)) fprintf(stderr, "retrying in %d second(s).\n", wait);
        pause(wait);
    }
}

// Like callhub for the mesh cluster, but with no proxies, and -2 goes back to the caller when the
// tries run out. The master is looked up once, before the loop, so all tries go to the same host.
int callmesh(char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock, int *extraFlag,
             struct lenData *extra) {
    static const char fn[] = "callmesh";
    const char *cluster = param(TVQP_TVQ_MESH_CLUSTER);
    char master[256];
    int status = 0;
    if (!cluster) {
        tvqerrno = TVQE_BAD_MESH_CLUSTER;
        return -1;
    }
    if (tvqClusterMaster_(cluster, master, sizeof master, &status) < 0) {
        // An unknown name is a configuration matter and gets its own code; other failures of the
        // look-up are reported as TVQE_TQ_CALL.
        tvqerrno = tqerrno == TQE_BAD_CLUSTER ? TVQE_BAD_MESH_CLUSTER : TVQE_TQ_CALL;
        return -1;
    }
    if (!(status & 1)) {
        tvqerrno = TVQE_BAD_MESH_CLUSTER;
        return -1;
    }
    for (int attempts = 1;; attempts++) {
        TAVHeader reqHdr;
        if (!decodeRequestHeader(req, len, &reqHdr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_TAVHeader");
            return -1;
        }
        int rc = call_server(master, get_mesh_port(), req, len, reply, hdr, _tvq_conntimeout,
                             _tvq_recvtimeout, connectedSock, extraFlag, extra, 0);
        // Zero or more and -1 are both final.
        if (rc != -2) return rc;
        if (tvqerrno == TVQE_CONNECT_REFUSED) {
            fputs("MESH is down. Please wait...\n", stderr);
            pause(_tvq_conntimeout);
        } else if (tvqerrno == TVQE_CONNECT_TIMEOUT) {
            fputs("Cannot connect to MESH. Please wait ...\n", stderr);
        } else if (tvqerrno == TVQE_TQ_CALL && tqerrno == TQE_TIME_OUT) {
            fputs("MESH is processing your request. Please wait ...\n", stderr);
        } else if (tvqerrno == TVQE_TQ_CALL) {
            fputs("MESH is down. Please wait...\n", stderr);
        } else {
            tq_syslog(LOG_ERR, "%s: call_server() failed: %s", fn, tvq_sysmsg());
            return -2;
        }
        // Tested after the call, so a limit of 0 or 1 still makes one.
        if (hubTries() <= attempts) return -2;
    }
}

// Makes a single call without a handshake and reports every failure as -1. A receive time-out of
// zero is replaced by 100, so that zero is not passed on to call_server.
int cmdCallSPOKE_(char *host, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock) {
    static const char fn[] = "cmdCallSPOKE_";
    int rc = call_server(host, get_spoke_port(), req, len, reply, hdr, _tvq_conntimeout,
                         _tvq_recvtimeout ? _tvq_recvtimeout : 100, connectedSock, nullptr, nullptr,
                         CALL_SERVER_NO_HANDSHAKE);
    if (rc < 0) {
        tq_syslog(LOG_ERR, "%s: cc=%d tvqerrno=%d tqerrno=%d", fn, rc, tvqerrno, tqerrno);
        return -1;
    }
    return rc;
}

namespace {

/* The master and status word of one named cluster, from the load
 * information daemon's cluster query. */
int clusterMasterFromVuk(const char *cluster, char *master, int size, int *status) {
    if (cluster == nullptr || master == nullptr || size <= 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    char *names[] = {const_cast<char *>(cluster)};
    int n = 0;
    // Cleared so that a null answer can be told apart below: with an error set the query failed,
    // without one there is simply no record.
    tqerrno = 0;
    const struct clusterInfo *info = tq_clusterinfo(nullptr, &n, names, 1, 0);
    if (info == nullptr && tqerrno != 0) return -1;
    for (int i = 0; info != nullptr && i < n; i++) {
        // A record for another name is passed over; the spelling must match exactly.
        if (strcmp(info[i].clusterName, cluster) != 0) continue;
        // A name longer than the buffer is cut and still terminated.
        snprintf(master, (size_t)size, "%s", info[i].masterName);
        if (status) *status = info[i].status;
        return 0;
    }
    /* The daemon knows the name but gave no record of it. */
    tqerrno = TQE_BAD_CLUSTER;
    return -1;
}

/* The hosts of the load records whose status does not mark them
 * unavailable (bit 16 of the first status word). */
char **availableHostsFromVuk(void) {
    int n = 0;
    struct hostLoad *load = tq_load(nullptr, &n, 0x820, nullptr);
    if (load == nullptr) return nullptr;
    // One more slot than there are hosts, all zeroed, so the list ends in a null pointer even when
    // some hosts are left out.
    char **names = (char **)calloc((size_t)(n > 0 ? n : 0) + 1, sizeof(char *));
    if (names == nullptr) return nullptr;
    int k = 0;
    for (int i = 0; i < n; i++) {
        // A record without status words counts as available.
        if (load[i].status != nullptr && (load[i].status[0] & 0x10000)) continue;
        if ((names[k] = strdup(load[i].hostName)) == nullptr) {
            // A partial list is not returned: the names copied so far are released and the result
            // is null.
            for (int j = 0; j < k; j++)
                free(names[j]);
            free(names);
            return nullptr;
        }
        k++;
    }
    return names;
}

} // namespace

// Called through a pointer, so another function can take its place; it must return a negative
// value on failure and set tqerrno, which callmesh reads.
int (*tvqClusterMaster_)(const char *, char *, int, int *) = clusterMasterFromVuk;
// A replacement must return null or a null-terminated array whose strings and storage all come
// from malloc, because buildProxies frees them.
char **(*tvqAvailableHosts_)(void) = availableHostsFromVuk;
// hubHost ignores the result, so a failed ping does not stop a submission.
int (*tvqPingVuk_)(const char *) = pingVuk;
