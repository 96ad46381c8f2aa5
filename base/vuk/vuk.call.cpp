/* The request path to VUK: one call that encodes a request behind a message
 * header, carries it over UDP (local daemon, named host, master or multicast
 * over the server hosts) or TCP (master or named host), retries, turns the
 * daemon's reply code into tqerrno and decodes the reply body. */
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.channel.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "base/lib/lib.hot.h"

int masterknown_ = 0;
int tav_vuk_version = 0;
int InCallVuk = 0;
int flagFloatClient = 0;
int vukConfFetchActive_ = 0;
struct masterInfo masterInfo_;
int vukchans_[4] = {-1, -1, -1, -1};

namespace {

constexpr int kSendBuf = 262144;
constexpr int kRecvBuf = 524288;
constexpr int kDebugPort = 36000;
/* %M: the text of the library error that made the send fail (a format the
 * compiler does not know, hence not a literal at the call). */
const char *kSendFailed = "%s: callVukUdp_(%s) failed, %M";

struct sockaddr_storage sockIds_[4];
/* The host each UDP slot was last pointed at; empty for the daemon at the
 * loopback address, that is the local host. */
TQ_HOT std::string slotHost_[4];
int addrFamily = -1;
int conntimeout_ = 5;
int recvtimeout_ = 20;
int requestnogpu = 0;
int libCallVukUdpOptimize_ = 0;
int libCallVukUdpEnforceMulticast_ = 0;
int isvukmode = 0;
int vukPortNet = 0; /* network order */
bool firstCall = true;
int ntries = -1;

void realSleep(int ms) {
    millisleep_(ms);
}
vukSleep_t vukSleep = realSleep;

const char *param(int row) {
    return genParams_[row].paramValue;
}

bool isYes(int row) {
    const char *v = param(row);
    return v && strcasecmp(v, "y") == 0;
}

void mirror(int tavRow, int kepRow) {
    if (kepEnabled)
        replaceTavByKep(&genParams_[tavRow].paramValue, &genParams_[kepRow].paramValue);
    else
        replaceTavByKep(&genParams_[kepRow].paramValue, &genParams_[tavRow].paramValue);
}

void closeSlot(int slot) {
    if (vukchans_[slot] >= 0) chanClose_(vukchans_[slot]);
    vukchans_[slot] = -1;
}

/* Copies the address part of from into the slot, keeping the slot's port. */
void setSlotAddr(int slot, const struct sockaddr_storage *from, int port /* network order, -1 keep */) {
    int keep = sockaddr_getport(&sockIds_[slot]);
    sockIds_[slot] = *from;
    sockaddr_setport(&sockIds_[slot], port >= 0 ? port : (keep >= 0 ? keep : 0));
}

/* The name without its port suffix. */
std::string bareName(const char *host) {
    std::string name(host);
    size_t colon = name.find(':');
    if (colon != std::string::npos) name.resize(colon);
    return name;
}

/* The first address of a host of our family (or any), as storage. */
bool resolveHost(const char *host, bool refresh, struct sockaddr_storage *out) {
    std::string name = bareName(host);
    struct addrinfo *ai =
        refresh ? ns_getAddrinfoByNameEx_(name.c_str(), 1) : ns_getAddrinfoByName_(name.c_str());
    if (ai == nullptr) return false;
    bool ok = false;
    for (struct addrinfo *p = ai; p; p = p->ai_next) {
        if (p->ai_addr == nullptr || (p->ai_family != AF_INET && p->ai_family != AF_INET6)) continue;
        if (addrFamily > 0 && p->ai_family != addrFamily && ok) continue;
        memset(out, 0, sizeof *out);
        memcpy(out, p->ai_addr, p->ai_addrlen);
        ok = true;
        if (addrFamily <= 0 || p->ai_family == addrFamily) break;
    }
    ns_freeaddrinfo(ai);
    return ok;
}

bool sameAddr(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    return sockaddr_cmpaddr2(a, b) == 0;
}

bool isWildcard(const struct sockaddr_storage *a) {
    return sockaddr_isaddrspecial(a, SOCKADDR_ANY) != 0;
}

void resetTcpAddr() {
    memset(&sockIds_[TCP], 0, sizeof sockIds_[TCP]);
    sockIds_[TCP].ss_family = (sa_family_t)(addrFamily > 0 ? addrFamily : AF_INET);
    sockaddr_setaddrspecial(&sockIds_[TCP], SOCKADDR_ANY);
    sockaddr_setport(&sockIds_[TCP], 0);
}

/* Puts the master named by masterInfo_ into MASTER (port kept) and TCP
 * (port portno).  False when its name does not resolve. */
bool moveToMaster(bool closeChannels) {
    struct sockaddr_storage addr;
    if (!resolveHost(masterInfo_.hostName, false, &addr)) return false;
    if (closeChannels || !sameAddr(&addr, &sockIds_[MASTER])) {
        closeSlot(MASTER);
        closeSlot(TCP);
    }
    setSlotAddr(MASTER, &addr, -1);
    slotHost_[MASTER] = masterInfo_.hostName;
    setSlotAddr(TCP, &addr, (int)masterInfo_.portno);
    masterknown_ = 1;
    return true;
}

int getRetryNum() {
    if (ntries != -1) return ntries;
    ntries = 1;
    const char *v = param(TAV_VUK_API_NTRIES);
    if (v) {
        bool digits = *v != '\0';
        for (const char *p = v; *p && digits; p++)
            digits = *p >= '0' && *p <= '9';
        long n = digits ? strtol(v, nullptr, 10) : 0;
        if (digits && n >= 1 && n <= 65535)
            ntries = (int)n;
        else
            tq_syslog(
                LOG_ERR,
                "%s: The value you set for TAV_VUK_API_NTRIES <%s> is not valid. Valid values are between 1 "
                "and 65535. The default value of 1 is being applied instead",
                "getRetryNum", v);
    }
    tq_syslog(LOG_DEBUG, "TAV_VUK_API_NTRIES is %d", ntries);
    return ntries;
}

/* State of one call on the UDP road. */
struct UdpCall {
    const char *req;
    int len;
    char *rbuf;
    int rlen;
    int *rused; /* grows to cover every byte of rbuf the call writes */
    uint16_t refCode;
    /* Where the request went, and the host each address stands for:
     * replies are taken only from a host that was asked. */
    struct Peer {
        struct sockaddr_storage addr;
        std::string host;
    };
    std::vector<Peer> sentTo = {};
    bool haveRedirect = false;
    struct sockaddr_storage lastRedirect = {};
    /* A wait of the call has just seen the socket readable: the next
     * receive need not wait again. */
    bool readable = false;
    /* When the receive time-out of the current send ends (monotonic ms). */
    long long deadlineMs = 0;
};

long long monotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void noteUsed(UdpCall &c, int n) {
    if (n > *c.rused) *c.rused = n;
}

/* One datagram into c.rbuf within the time-out: 0 or -1. */
int receiveInto(UdpCall &c, int slot, struct sockaddr_storage *from, int timeoutMs) {
    if (c.readable) timeoutMs = -1;
    c.readable = false;
    int n = chanRcvDgramLenExt_(vukchans_[slot], c.rbuf, c.rlen, from, timeoutMs);
    if (n < 0) return -1;
    noteUsed(c, n);
    return 0;
}

bool openUdp(int slot) {
    if (vukchans_[slot] >= 0) return true;
    int opts = geteuid() == 0 ? CHAN_CLI_PRIVPORT : 0;
    int family = sockIds_[slot].ss_family ? sockIds_[slot].ss_family : addrFamily;
    vukchans_[slot] = chanClientSocketExt_(family, SOCK_DGRAM, 0, opts);
    if (vukchans_[slot] < 0) return false;
    if (slot == MASTER && (logclass & LC_COMM))
        tq_syslog(LOG_DEBUG, "%s: vukchans_[MASTER] created", "callVukUdp_");
    return true;
}

bool sendOn(UdpCall &c, int slot) {
    if (!openUdp(slot)) return false;
    if (chanSendDgramExt_(vukchans_[slot], c.req, c.len, &sockIds_[slot]) < 0) return false;
    c.sentTo.push_back({sockIds_[slot], slotHost_[slot]});
    return true;
}

/* True when addr is one of the addresses the resolver knows for the host
 * (the local host when host is empty, which takes in the loopback). */
bool isAddressOf(const std::string &host, const struct sockaddr_storage *addr) {
    std::string name = host;
    if (name.empty()) {
        if (sockaddr_isaddrspecial(addr, SOCKADDR_LOOPBACK)) return true;
        const char *me = tq_getmyhostname2();
        if (me == nullptr || *me == '\0') return false;
        name = me;
    }
    struct addrinfo *ai = ns_getAddrinfoByName_(bareName(name.c_str()).c_str());
    bool found = false;
    for (struct addrinfo *p = ai; p && !found; p = p->ai_next) {
        if (p->ai_addr == nullptr || (p->ai_family != AF_INET && p->ai_family != AF_INET6)) continue;
        struct sockaddr_storage a;
        memset(&a, 0, sizeof a);
        memcpy(&a, p->ai_addr, p->ai_addrlen);
        found = sameAddr(&a, addr);
    }
    if (ai) ns_freeaddrinfo(ai);
    return found;
}

/* A reply must come from the daemon's port of a host that was asked; a
 * host with several addresses may answer from any of them, since the
 * system picks the source address of a reply by its own routes. */
bool fromAskedHost(const UdpCall &c, const struct sockaddr_storage *from) {
    for (const auto &p : c.sentTo)
        if (sockaddr_cmpport(&p.addr, from) == 0 && sameAddr(&p.addr, from)) return true;
    for (const auto &p : c.sentTo)
        if (sockaddr_cmpport(&p.addr, from) == 0 && isAddressOf(p.host, from)) return true;
    return false;
}

/* RV_STRAY: a datagram that is not this request's reply, when the caller
 * asked to hear of one instead of waiting on. */
enum RecvResult { RV_OK, RV_FAIL, RV_REDIRECT, RV_STRAY };

/* Receives on the slot until a reply of this request from a host we asked
 * arrives; however many other datagrams come, the wait ends with the
 * receive time-out of the send (c.deadlineMs). */
RecvResult receiveOn(UdpCall &c, int slot, TAVHeader *rhdr, bool reportStray = false) {
    for (;;) {
        struct sockaddr_storage from;
        memset(&from, 0, sizeof from);
        memset(c.rbuf, 0, 16);
        noteUsed(c, 16);
        long long leftMs = c.deadlineMs - monotonicMs();
        if (leftMs <= 0) {
            tqerrno = TQE_TIME_OUT;
            return RV_FAIL;
        }
        if (receiveInto(c, slot, &from, (int)leftMs) < 0) return RV_FAIL;
        XDR x;
        tq_xdrMemCreate(&x, c.rbuf, (u_int)c.rlen, XDR_DECODE);
        bool ok = xdr_KEPHeader(&x, rhdr);
        xdr_destroy(&x);
        if (!ok) {
            tqerrno = TQE_BAD_XDR;
            return RV_FAIL;
        }
        if (rhdr->refCode != c.refCode) {
            if (logclass & LC_COMM)
                tq_syslog(LOG_DEBUG, "%s: dropped a reply with refCode %d, waiting for %d", "callVukUdp_",
                          (int)rhdr->refCode, (int)c.refCode);
            if (reportStray) return RV_STRAY;
            continue;
        }
        if (!fromAskedHost(c, &from)) {
            tq_syslog(LOG_DEBUG, "%s: dropped a reply from <%s>, which was not asked", "callVukUdp_",
                      getIpAddrString(&from));
            if (reportStray) return RV_STRAY;
            continue;
        }
        switch (rhdr->opCode) {
        case VUKE_MASTER_UNKNW: tqerrno = TQE_MASTR_UNKNW; return RV_FAIL;
        case VUKE_CONF_NOTREADY: tqerrno = TQE_VUKCONF_NOTRDY; return RV_FAIL;
        case VUKE_WRONG_MASTER: return RV_REDIRECT;
        default: return RV_OK;
        }
    }
}

/* Handles a VUKE_WRONG_MASTER reply in c.rbuf: 0 to resend on MASTER, -1. */
int redirect(UdpCall &c) {
    XDR x;
    tq_xdrMemCreate(&x, c.rbuf, (u_int)c.rlen, XDR_DECODE);
    TAVHeader h;
    struct masterInfo mi;
    memset(&mi, 0, sizeof mi);
    bool ok = xdr_KEPHeader(&x, &h) && xdr_masterInfo(&x, &mi, &h);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    struct sockaddr_storage addr;
    if (!resolveHost(mi.hostName, false, &addr)) {
        tqerrno = TQE_MASTR_UNKNW;
        return -1;
    }
    if (c.haveRedirect && sameAddr(&addr, &c.lastRedirect) && vukchans_[MASTER] >= 0) {
        tqerrno = TQE_TIME_OUT;
        return -1;
    }
    c.haveRedirect = true;
    c.lastRedirect = addr;
    masterInfo_ = mi;
    tq_syslog(LOG_DEBUG, "%s: got reply VUKE_WRONG_MASTER and tried to contact to new master <%s>",
              "callVukUdp_", mi.hostName);
    setSlotAddr(MASTER, &addr, -1);
    slotHost_[MASTER] = mi.hostName;
    setSlotAddr(TCP, &addr, (int)mi.portno);
    masterknown_ = 1;
    closeSlot(MASTER);
    closeSlot(TCP);
    return 0;
}

/* The server list: TAV_SERVER_HOSTS, else the master list with its first
 * word moved to the end. */
std::vector<std::string> serverList() {
    std::vector<std::string> out;
    const char *sh = param(TAV_SERVER_HOSTS);
    auto split = [](const char *text) {
        std::vector<std::string> w;
        std::string s(text ? text : "");
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '"'))
                i++;
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '"')
                j++;
            if (j > i) w.push_back(s.substr(i, j - i));
            i = j;
        }
        return w;
    };
    if (sh && *sh) return split(sh);
    mirror(TAV_MASTER_LIST, KEP_MASTER_LIST);
    std::vector<std::string> ml = split(param(TAV_MASTER_LIST));
    if (ml.size() > 1) {
        std::string first = ml.front();
        ml.erase(ml.begin());
        ml.push_back(first);
    }
    return ml;
}

/* Points a slot at a named host (its port suffix, else the daemon port). */
bool aimAtHost(int slot, const char *host, bool refresh) {
    struct sockaddr_storage addr;
    if (!resolveHost(host, refresh, &addr)) {
        tqerrno = TQE_BAD_HOSTNAME;
        return false;
    }
    if (slot == PRIMARY && !sameAddr(&addr, &sockIds_[PRIMARY])) closeSlot(PRIMARY);
    int port = -1;
    if (strchr(host, ':')) {
        int p = Getportbyhost_(host, 0);
        if (p > 0 && p < 65536) port = (int)htons((uint16_t)p);
    }
    setSlotAddr(slot, &addr, port >= 0 ? port : vukPortNet);
    slotHost_[slot] = host;
    return true;
}

std::set<std::string> &refreshedHosts() {
    static std::set<std::string> tbl;
    return tbl;
}

/* One UDP exchange: 0 with the reply in c.rbuf, or -1. */
int callVukUdp_(UdpCall &c, const char *host, int options, int reqCode) {
    std::vector<std::string> servers = serverList();
    int slot;
    bool multicast = false;
    if (servers.empty() && (options & VUK_OPT_LOCAL)) {
        slot = PRIMARY;
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: Calling vuk using PRIMARY socket, reqCode <%d>", "callVukUdp_",
                      reqCode);
        /* In a virtual cluster every host's daemon listens on this machine,
         * each on the port its name carries. */
        if (host && strchr(host, ':') && (ns_getVirtualCluster_() || getenv("VIRTUAL_HOSTNAME"))) {
            int p = Getportbyhost_(host, 0);
            if (p > 0 && p < 65536) sockaddr_setport(&sockIds_[PRIMARY], (int)htons((uint16_t)p));
        }
    } else if (host == nullptr && !servers.empty() &&
               (vukchans_[MASTER] < 0 || libCallVukUdpEnforceMulticast_)) {
        multicast = true;
        slot = UNBOUND;
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: Multicasting, calling vuk on localhost, reqCode <%d>", "callVukUdp_",
                      reqCode);
    } else if (host == nullptr) {
        slot = MASTER;
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: Calling master vuk, reqCode <%d>", "callVukUdp_", reqCode);
    } else {
        slot = (options & VUK_OPT_PRIMARY) ? PRIMARY : UNBOUND;
        if (!aimAtHost(slot, host, false)) return -1;
        if (logclass & LC_COMM) {
            if (slot == UNBOUND)
                tq_syslog(LOG_DEBUG, "%s: Calling vuk on host <%s> using UNBOUND socket, reqCode <%d>",
                          "callVukUdp_", host, reqCode);
            else
                tq_syslog(LOG_DEBUG, " %s: Calling vuk on host <%s> using PRIMARY socket, reqCode <%d>",
                          "callVukUdp_", host, reqCode);
        }
    }

    bool refreshed = false;
    bool localRetry = false;
    bool sendRetry = false;
    TAVHeader rhdr;
    for (;;) {
        bool sent;
        if (multicast) {
            const char *me = tq_getmyhostname2();
            if (me == nullptr || *me == '\0') {
                tqerrno = TQE_BAD_HOSTNAME;
                return -1;
            }
            sent = aimAtHost(UNBOUND, me, false) && sendOn(c, UNBOUND);
        } else {
            sent = sendOn(c, slot);
        }
        if (!sent) {
            if (host && !refreshed && !refreshedHosts().count(host)) {
                refreshed = true;
                refreshedHosts().insert(host);
                closeSlot(slot);
                if (!aimAtHost(slot, host, hostNeedRefresh(host) != 0)) return -1;
                continue;
            }
            if (!sendRetry && tqerrno == TQE_MSG_SYS) {
                sendRetry = true;
                closeSlot(slot);
                continue;
            }
            return -1;
        }
        if (options & VUK_OPT_SENDONLY) return 0;

        c.deadlineMs = monotonicMs() + (long long)recvtimeout_ * 1000;
        RecvResult r;
        size_t next = 0; /* the next server to ask in multicast */
        for (;;) {
            if (multicast) {
                /* One further server every 5 ms while no reply has come. */
                for (; next < servers.size(); next++) {
                    struct timeval tv = {0, 5000};
                    if (rd_select_(chanSock_(vukchans_[UNBOUND]), &tv) > 0) {
                        c.readable = true;
                        break;
                    }
                    flagFloatClient = 1;
                    if (logclass & LC_COMM)
                        tq_syslog(LOG_DEBUG, "%s: Multicasting, calling vuk on host <%s>, reqCode <%d>",
                                  "callVukUdp_", servers[next].c_str(), reqCode);
                    if (!aimAtHost(UNBOUND, servers[next].c_str(), false) || !sendOn(c, UNBOUND))
                        tq_syslog(LOG_DEBUG, kSendFailed, "callVukUdp_", servers[next].c_str());
                }
            }
            /* What arrived may be a late reply of an earlier request: while
             * servers are left to ask, go on asking them rather than only
             * wait for the ones asked so far. */
            r = receiveOn(c, slot, &rhdr, multicast && next < servers.size());
            if (r != RV_STRAY) break;
        }
        if (r == RV_OK) return 0;
        if (r == RV_REDIRECT) {
            if (redirect(c) < 0) return -1;
            slot = MASTER;
            multicast = false;
            continue;
        }
        if (tqerrno != TQE_TIME_OUT) return -1;
        if (host) {
            if (!refreshed && !refreshedHosts().count(host)) {
                refreshed = true;
                refreshedHosts().insert(host);
                closeSlot(slot);
                if (!aimAtHost(slot, host, hostNeedRefresh(host) != 0)) return -1;
                continue;
            }
            return -1;
        }
        if (localRetry) {
            tqerrno = TQE_VUK_DOWN;
            return -1;
        }
        localRetry = true;
        slot = PRIMARY;
        multicast = false;
    }
}

/* The fallback over TAV_SERVER_HOSTS, one host every 20 ms. */
int callVukServerHosts(UdpCall &c, int reqCode) {
    (void)reqCode;
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: Entering ...", "callVukServerHosts");
    const char *list = param(TAV_SERVER_HOSTS);
    std::vector<std::string> words;
    {
        std::string s(list ? list : "");
        std::vector<char> w(s.begin(), s.end());
        w.push_back('\0');
        char *cur = w.data();
        char *word;
        while ((word = getNextWord_(&cur)) != nullptr)
            words.emplace_back(word);
    }
    for (const auto &h : words) {
        if (!aimAtHost(UNBOUND, h.c_str(), false) || !sendOn(c, UNBOUND)) {
            tq_syslog(LOG_DEBUG, kSendFailed, "callVukServerHosts", h.c_str());
            continue;
        }
        for (;;) {
            struct timeval tv = {0, 20000};
            if (rd_select_(chanSock_(vukchans_[UNBOUND]), &tv) <= 0) {
                if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: timeout ...", "callVukServerHosts");
                break;
            }
            struct sockaddr_storage from;
            if (receiveInto(c, UNBOUND, &from, recvtimeout_ * 1000) < 0) return -1;
            TAVHeader h2;
            XDR x;
            tq_xdrMemCreate(&x, c.rbuf, (u_int)c.rlen, XDR_DECODE);
            bool ok = xdr_KEPHeader(&x, &h2);
            xdr_destroy(&x);
            if (!ok) {
                tqerrno = TQE_BAD_XDR;
                return -1;
            }
            if (h2.refCode != c.refCode || !fromAskedHost(c, &from)) continue;
            if (h2.opCode == VUKE_MASTER_UNKNW) {
                tqerrno = TQE_MASTR_UNKNW;
                break;
            }
            if (h2.opCode == VUKE_WRONG_MASTER) {
                tqerrno = TQE_MASTR_UNKNW;
                return -1;
            }
            if (h2.opCode == VUKE_CONF_NOTREADY) {
                tqerrno = TQE_VUKCONF_NOTRDY;
                break;
            }
            return 0;
        }
    }
    if (logclass & LC_COMM)
        tq_syslog(LOG_DEBUG, "%s: Communication with all servers defined in TAV_SERVER_HOSTS (%s) timed out",
                  "callVukServerHosts", list ? list : "");
    return -1;
}

/* The TCP road's remembered hosts. */
TQ_HOT std::string cachehname, mastername;

void markMasterDown() {
    if (!getIsMasterCandidate_()) masterVukDown = 1;
}

bool connectTcp() {
    while (vukchans_[TCP] < 0) {
        vukchans_[TCP] = chanClientSocketExt_(sockIds_[TCP].ss_family, SOCK_STREAM, 0, 0);
        if (vukchans_[TCP] < 0) return false;
        if (chanConnectExt_(vukchans_[TCP], &sockIds_[TCP], conntimeout_ * 1000, 0) < 0) {
            int err = errno;
            if (logclass & LC_COMM)
                tq_syslog(LOG_DEBUG, "%s: 000 failed in connecting to vukChans_[TCP]=<%d> <%s> errno <%d>",
                          "callVukTcp_", vukchans_[TCP], getIpAddrString(&sockIds_[TCP]), err);
            closeSlot(TCP);
            errno = err;
            return false;
        }
    }
    return true;
}

/* Sends a header-only VUK_GET_MASTINFO on the connected TCP slot and moves
 * to the master it names. */
bool askMasterOverTcp() {
    char buf[128];
    TAVHeader h;
    initKEPHeader_(&h);
    h.opCode = VUK_GET_MASTINFO;
    h.refCode = getRefNum_();
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_ENCODE);
    bool ok = xdr_encodeMsg_KEP(&x, nullptr, &h, nullptr, 0, nullptr);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    Buffer req = {};
    req.data = buf;
    req.len = (unsigned)len;
    Buffer rep = {};
    TAVHeader rh;
    if (chanRpc_(vukchans_[TCP], &req, &rep, &rh, recvtimeout_ * 1000) < 0) return false;
    std::unique_ptr<char, decltype(&free)> body(rep.data, free);
    if (rh.opCode == VUKE_MASTER_UNKNW) {
        tqerrno = TQE_MASTR_UNKNW;
        return false;
    }
    struct masterInfo mi;
    memset(&mi, 0, sizeof mi);
    tq_xdrMemCreate(&x, rep.data ? rep.data : buf, rep.len, XDR_DECODE);
    ok = xdr_masterInfo(&x, &mi, &rh);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return false;
    }
    masterInfo_ = mi;
    closeSlot(TCP);
    if (!moveToMaster(true)) {
        tqerrno = TQE_MASTR_UNKNW;
        return false;
    }
    mastername = mi.hostName;
    return true;
}

std::vector<std::string> tcpCandidates(const char *host) {
    std::vector<std::string> out;
    if (host) {
        out.emplace_back(host);
        return out;
    }
    const char *me = tq_getmyhostname2();
    const char *sh = param(TAV_SERVER_HOSTS);
    std::vector<std::string> words;
    auto split = [&](const char *t) {
        std::string s(t ? t : "");
        std::vector<char> w(s.begin(), s.end());
        w.push_back('\0');
        char *cur = w.data();
        char *word;
        while ((word = getNextWord_(&cur)) != nullptr)
            words.emplace_back(word);
    };
    if (sh && *sh) {
        split(sh);
    } else {
        mirror(TAV_MASTER_LIST, KEP_MASTER_LIST);
        split(param(TAV_MASTER_LIST));
        if (words.size() > 1) {
            std::string first = words.front();
            words.erase(words.begin());
            words.push_back(first);
        }
    }
    if (words.empty()) return out;
    if (me && *me) out.emplace_back(me);
    out.insert(out.end(), words.begin(), words.end());
    return out;
}

/* One attempt of the TCP road: 0 with the reply in rep/rhdr, or -1. */
int callVukTcpAttempt(const char *req, int len, const char *host, int options, Buffer *rep, TAVHeader *rhdr) {
    bool withTcp = isYes(TAV_CALL_VUK_WITH_TCP);
    if (!withTcp) host = nullptr;
    if (logclass & LC_COMM)
        tq_syslog(LOG_DEBUG, "%s: Entering...req_size=%d host %s", "callVukTcp_", len, host ? host : "NULL");
    std::string h = host ? host : "";
    if (cachehname != h || h != mastername || cachehname != mastername) {
        closeSlot(TCP);
        resetTcpAddr();
    }
    if (isWildcard(&sockIds_[TCP])) {
        if (!withTcp) {
            if (tq_getmastername() == nullptr) return -1;
        } else {
            bool done = false;
            for (const auto &cand : tcpCandidates(host)) {
                if (logclass & LC_COMM)
                    tq_syslog(LOG_DEBUG, "%s: Trying host (%s) use tcp", "callVukTcp_", cand.c_str());
                bool connected = false;
                for (int t = 0; t < 2 && !connected; t++) {
                    if (!aimAtHost(TCP, cand.c_str(), t > 0)) return -1;
                    closeSlot(TCP);
                    connected = connectTcp();
                    if (!connected && logclass & LC_COMM)
                        tq_syslog(LOG_DEBUG, "%s: == failed in connecting to vukChans_[TCP]=<%d> <%s>",
                                  "callVukTcp_", vukchans_[TCP], cand.c_str());
                }
                if (!connected) {
                    if (errno == ECONNREFUSED) {
                        tqerrno = TQE_VUK_DOWN;
                        markMasterDown();
                    }
                    continue;
                }
                if (host) {
                    cachehname = cand;
                    done = true;
                    break;
                }
                if (!askMasterOverTcp()) {
                    closeSlot(TCP);
                    if (tqerrno == TQE_MASTR_UNKNW || tqerrno == TQE_BAD_XDR) return -1;
                    continue;
                }
                cachehname = cand;
                done = true;
                break;
            }
            if (!done) {
                resetTcpAddr();
                return -1;
            }
        }
    }
    bool retried = false;
    for (;;) {
        if (!connectTcp()) {
            int err = errno;
            if (err == ECONNREFUSED) {
                tqerrno = TQE_VUK_DOWN;
                markMasterDown();
            }
            if (retried || (withTcp && (err == ECONNREFUSED || err == ENETUNREACH))) {
                resetTcpAddr();
                return -1;
            }
            if (tq_getmastername() == nullptr) {
                resetTcpAddr();
                return -1;
            }
            struct sockaddr_storage addr;
            if (!resolveHost(masterInfo_.hostName, hostNeedRefresh(masterInfo_.hostName) != 0, &addr)) {
                resetTcpAddr();
                return -1;
            }
            setSlotAddr(TCP, &addr, -1);
            retried = true;
            continue;
        }
        Buffer rq = {};
        rq.data = const_cast<char *>(req);
        rq.len = (unsigned)len;
        if (chanRpc_(vukchans_[TCP], &rq, rep, rhdr, recvtimeout_ * 1000) < 0) {
            closeSlot(TCP);
            return -1;
        }
        if (rhdr->opCode == VUKE_WRONG_MASTER) {
            struct masterInfo mi;
            memset(&mi, 0, sizeof mi);
            XDR x;
            char empty[4] = {0};
            tq_xdrMemCreate(&x, rep->data ? rep->data : empty, rep->len, XDR_DECODE);
            bool ok = xdr_masterInfo(&x, &mi, rhdr);
            xdr_destroy(&x);
            FREEUP(rep->data);
            if (!ok) {
                tqerrno = TQE_BAD_XDR;
                closeSlot(TCP);
                return -1;
            }
            struct sockaddr_storage addr;
            if (!resolveHost(mi.hostName, false, &addr)) {
                tqerrno = TQE_MASTR_UNKNW;
                closeSlot(TCP);
                return -1;
            }
            if (sameAddr(&addr, &sockIds_[MASTER])) {
                tqerrno = TQE_TIME_OUT;
                closeSlot(TCP);
                return -1;
            }
            masterInfo_ = mi;
            masterknown_ = 1;
            setSlotAddr(MASTER, &addr, -1);
            slotHost_[MASTER] = mi.hostName;
            setSlotAddr(TCP, &addr, (int)mi.portno);
            closeSlot(MASTER);
            closeSlot(TCP);
            if (!retried) {
                retried = true;
                continue;
            }
            tqerrno = TQE_VUK_DOWN;
            markMasterDown();
            return -1;
        }
        if (rhdr->opCode == VUKE_MASTER_UNKNW) {
            FREEUP(rep->data);
            closeSlot(TCP);
            tqerrno = TQE_MASTR_UNKNW;
            return -1;
        }
        if (!(options & VUK_OPT_KEEPCONN)) closeSlot(TCP);
        return 0;
    }
}

} // namespace

void vukSetMaster_(const struct sockaddr_storage *addr, uint16_t tcpPort) {
    if (addr == nullptr) return;
    if (!sameAddr(addr, &sockIds_[MASTER])) {
        closeSlot(MASTER);
        closeSlot(TCP);
    }
    setSlotAddr(MASTER, addr, -1);
    /* Its callers have just put the master's name into masterInfo_. */
    slotHost_[MASTER] = masterInfo_.hostName;
    setSlotAddr(TCP, addr, (int)tcpPort);
    masterknown_ = 1;
}

void vukSleepMs_(int ms) {
    vukSleep(ms);
}

void setVukSleep_(vukSleep_t fn) {
    vukSleep = fn ? fn : realSleep;
}

const struct sockaddr_storage *vukSlotAddress_(int slot) {
    if (slot < 0 || slot > 3) return nullptr;
    return &sockIds_[slot];
}

int getMyAddressFamily(void) {
    mirror(TAV_DUALSTACK_PREFER_IPV6, KEP_DUALSTACK_PREFER_IPV6);
    int v4 = ipv4enabled() == 1, v6 = ipv6enabled() == 1;
    if (v4 && v6) return isYes(TAV_DUALSTACK_PREFER_IPV6) ? AF_INET6 : AF_INET;
    if (v6) return AF_INET6;
    if (v4) return AF_INET;
    return -1;
}

namespace {
/* The daemon's port in host order from the port key (the library started
 * first when no port is configured yet), the debug port, or the "vuk"
 * service of the protocol; -1 with tqerrno set. */
int findVukPort(const char *proto) {
    mirror(TAV_VUK_PORT, KEP_VUK_PORT);
    mirror(TAV_VUK_DEBUG, KEP_VUK_DEBUG);
    if (param(TAV_VUK_PORT) == nullptr && !vukConfFetchActive_) {
        if (initenv_(nullptr, nullptr) < 0) return -1;
        mirror(TAV_VUK_PORT, KEP_VUK_PORT);
        mirror(TAV_VUK_DEBUG, KEP_VUK_DEBUG);
    }
    if (const char *p = param(TAV_VUK_PORT)) {
        int port = atoi(p);
        if (port <= 0 || port > 65535) {
            tqerrno = TQE_VUK_NREG;
            return -1;
        }
        return port;
    }
    if (param(TAV_VUK_DEBUG)) return kDebugPort;
    struct servent *se = getservbyname("vuk", proto);
    if (se == nullptr) {
        tqerrno = TQE_VUK_NREG;
        return -1;
    }
    return ntohs((uint16_t)se->s_port);
}
} // namespace

int initVukSock_(void) {
    int hostPort = findVukPort("udp");
    if (hostPort < 0) return -1;
    int port = htons((uint16_t)hostPort);
    int family = getMyAddressFamily();
    if (family < 0) return -1;
    addrFamily = family;
    vukPortNet = port;
    for (int i = 0; i < 4; i++) {
        closeSlot(i);
        memset(&sockIds_[i], 0, sizeof sockIds_[i]);
        slotHost_[i].clear();
        sockIds_[i].ss_family = (sa_family_t)family;
    }
    resetTcpAddr();
    for (int i = PRIMARY; i <= UNBOUND; i++) {
        sockaddr_setaddrspecial(&sockIds_[i], SOCKADDR_LOOPBACK);
        sockaddr_setport(&sockIds_[i], port);
    }
    return 0;
}

void err_return_(int code) {
    static const struct {
        int code, err;
    } table[] = {
        {VUKE_WRONG_MASTER, 4},
        {VUKE_BAD_RESREQ, 21},
        {VUKE_NO_OKHOST, 10},
        {VUKE_NO_ELHOST, 11},
        {VUKE_BAD_DATA, 3},
        {VUKE_BAD_REQ_CODE, 6},
        {VUKE_MASTER_UNKNW, 4},
        {VUKE_DENIED, 14},
        {VUKE_IGNORED, 15},
        {VUKE_UNKWN_HOST, 16},
        {VUKE_UNKWN_MODEL, 19},
        {VUKE_LOCKED_AL, 17},
        {VUKE_NOT_LOCKED, 18},
        {VUKE_BAD_SERVID, 56},
        {VUKE_NAUTH_HOST, 57},
        {VUKE_UNKWN_RNAME, 58},
        {VUKE_UNKWN_RVAL, 59},
        {VUKE_NO_MEM, 66},
        {VUKE_BAD_FILTER, 64},
        {VUKE_BAD_RESOURCE, 90},
        {VUKE_NO_RESOURCE, 89},
        {VUKE_CONF_NOTREADY, 101},
        {VUKE_NO_DYNAMIC_HOST, 111},
        {VUKE_BAD_PASSWD, 118},
        {VUKE_UNKWN_USER, 119},
        {VUKE_NOT_WINHOST, 120},
        {VUKE_NOT_MASTERCAND, 121},
        {VUKE_BAD_ENV, 25},
        {VUKE_NO_FILE, 80},
        {VUKE_HOST_UNAUTH, 122},
        {VUKE_UNRESOLVABLE_HOST, 123},
        {VUKE_RESOURCE_NOT_CONSUMABLE, 124},
        {VUKE_SHUTDOWN, 125},
        {VUKE_LIVE_PERSIST, 127},
        {VUKE_LIVE_FAIL, 128},
        {VUKE_REMOVE_JOBVM, 135},
        {VUKE_IP_RESOLVABLE_HOST, 137},
        {VUKE_FAILED_UPD_REGHOST_DATA, 138},
        {VUKE_NO_SPACE, 149},
        {VUKE_NO_GPUINFO, 150},
        {VUKE_NO_CPUBIND_INFO, 151},
    };
    for (const auto &e : table)
        if (e.code == code) {
            tqerrno = e.err;
            return;
        }
    tqerrno = 10000 + code;
}

namespace {
/* Zero-filled storage mapped from the system for one call. */
struct ZeroPages {
    char *p = nullptr;
    size_t n;
    explicit ZeroPages(size_t size) : n(size) {
        void *m =
            mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m != MAP_FAILED) p = static_cast<char *>(m);
    }
    ~ZeroPages() {
        if (p) munmap(p, n);
    }
    ZeroPages(const ZeroPages &) = delete;
    ZeroPages &operator=(const ZeroPages &) = delete;
};

/* The request and reply storage of one call: zero memory as large as the
 * encoder and the decoder may reach, of which a message touches a few
 * pages.  Mapping a fresh pair for every call cost two mappings and their
 * page faults each time, so the process keeps one pair and every call
 * hands it back as it found it: the bytes the call wrote are cleared
 * again, and a decode running past the end of a reply still reads zeros,
 * never an earlier reply.  A call made while the pair is in use (the
 * configuration fetched from inside a call) gets a fresh pair of its own,
 * as does a request larger than the kept one.  The kept pair is zero
 * storage of the program itself, which the system makes real page by page
 * as a mapping would be, without the call that maps it; it starts on a page
 * of its own, so that a page given back (below) reads as zeros again. */
alignas(4096) char keptCallPair[(size_t)kSendBuf + kRecvBuf]; /* request bytes, then reply bytes */
bool keptBusy = false;

class CallBuffers {
  public:
    explicit CallBuffers(int sendLen) {
        if (!keptBusy && sendLen <= kSendBuf) {
            keptBusy = kept = true;
            send = keptCallPair;
            recv = keptCallPair + kSendBuf;
            return;
        }
        ownSend = std::make_unique<ZeroPages>((size_t)sendLen);
        ownRecv = std::make_unique<ZeroPages>((size_t)kRecvBuf);
        send = ownSend->p;
        recv = ownRecv->p;
    }
    ~CallBuffers() {
        if (!kept) return;
        if (sendUsed < 0)
            madvise(send, (size_t)kSendBuf, MADV_DONTNEED);
        else
            memset(send, 0, (size_t)sendUsed);
        memset(recv, 0, (size_t)recvUsed);
        keptBusy = false;
    }
    CallBuffers(const CallBuffers &) = delete;
    CallBuffers &operator=(const CallBuffers &) = delete;

    char *send = nullptr;
    char *recv = nullptr;
    /* Request bytes the encoder wrote (-1: not known, after a failed
     * encode) and reply bytes received. */
    int sendUsed = -1;
    int recvUsed = 0;

  private:
    bool kept = false;
    std::unique_ptr<ZeroPages> ownSend, ownRecv;
};
} // namespace

int callVukVarXdrSize_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, xdrSizeFunc_t xdrsize_sfunc,
                       void *drecv, xdrFunc_t xdr_rfunc, const char *host, int options, TAVHeader *hdr) {
    static const char fn[] = "callVukVarXdrSize_";
    int slen = xdrsize_sfunc && dsend ? xdrsize_sfunc(dsend) + 16384 : kSendBuf;
    CallBuffers bufs(slen);
    if (bufs.send == nullptr || bufs.recv == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "malloc", bufs.send == nullptr ? "sbuf" : "rbuf");
        tqerrno = TQE_MALLOC;
        return -1;
    }
    masterVukDown = 0;
    if (firstCall) {
        if (initVukSock_() < 0) return -1;
        firstCall = false;
        const char *ct = param(TAV_API_CONNTIMEOUT), *rt = param(TAV_API_RECVTIMEOUT);
        if (ct) {
            int v = atoi(ct);
            conntimeout_ = v > 0 ? v : 5;
        }
        if (rt) {
            int v = atoi(rt);
            recvtimeout_ = v > 0 ? v : 20;
        }
    }
    TAVHeader reqHdr;
    initKEPHeader_(&reqHdr);
    reqHdr.opCode = (int16_t)reqCode;
    reqHdr.refCode = getRefNum_();
    reqHdr.version = TAV_HDR_VERSION;
    if (requestnogpu) reqHdr.reserved0 |= 1;
    XDR xs;
    tq_xdrMemCreate(&xs, bufs.send, (u_int)slen, XDR_ENCODE);
    bool ok = xdr_encodeMsg_KEP(&xs, dsend, &reqHdr, dsend ? xdr_sfunc : nullptr, 0, nullptr);
    int len = (int)xdr_getpos(&xs);
    xdr_destroy(&xs);
    /* A finished request ends where the encoder stopped; a failed one may
     * have written anywhere before the limit. */
    if (ok) bufs.sendUsed = len;
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    if (isYes(TAV_CALL_VUK_WITH_TCP)) options |= VUK_OPT_TCP;

    TAVHeader rhdr;
    memset(&rhdr, 0, sizeof rhdr);
    Buffer rep = {};
    std::unique_ptr<char, decltype(&free)> repBody(nullptr, free);
    XDR xr;
    int attempts = 0;
    for (;;) {
        int rc;
        attempts++;
        if (options & VUK_OPT_TCP) {
            InCallVuk = 1;
            rep = Buffer{};
            rc = callVukTcpAttempt(bufs.send, len, host, options, &rep, &rhdr);
            InCallVuk = 0;
            repBody.reset(rep.data);
        } else {
            UdpCall c{bufs.send, len, bufs.recv, kRecvBuf, &bufs.recvUsed, reqHdr.refCode};
            rc = callVukUdp_(c, host, options, reqCode);
            if (rc < 0 && param(TAV_SERVER_HOSTS) && reqCode != VUK_LOAD_REQ && host == nullptr &&
                (tqerrno == TQE_VUKCONF_NOTRDY || tqerrno == TQE_MASTR_UNKNW))
                rc = callVukServerHosts(c, reqCode);
            if (rc == 0 && (options & VUK_OPT_SENDONLY)) return 0;
        }
        if (rc == 0) break;
        if (attempts >= getRetryNum() || (InCallVuk && !(options & VUK_OPT_TCP))) return -1;
        if (logclass & (LC_COMM | LC_TRACE))
            tq_syslog(LOG_DEBUG, "TAV daemon (VUK) not responding ... still trying");
        int saved = tqerrno;
        vukSleep(1000);
        tqerrno = saved;
    }

    if (options & VUK_OPT_TCP) {
        /* A reply without a body is read from the zeroed receive storage,
         * so a body codec finds zeros there as in a reply that held them. */
        if (rep.data && rep.len > 0)
            tq_xdrMemCreate(&xr, rep.data, rep.len, XDR_DECODE);
        else
            tq_xdrMemCreate(&xr, bufs.recv, (u_int)kRecvBuf, XDR_DECODE);
    } else {
        tq_xdrMemCreate(&xr, bufs.recv, (u_int)kRecvBuf, XDR_DECODE);
        if (!xdr_KEPHeader(&xr, &rhdr)) {
            xdr_destroy(&xr);
            tqerrno = TQE_BAD_XDR;
            return -1;
        }
    }
    tav_vuk_version = rhdr.version;
    if (rhdr.opCode != VUKE_NO_ERR) {
        xdr_destroy(&xr);
        err_return_(rhdr.opCode);
        return -1;
    }
    if (drecv && xdr_rfunc) {
        if (!xdr_rfunc(&xr, drecv, &rhdr)) {
            xdr_destroy(&xr);
            tqerrno = TQE_BAD_XDR;
            return -1;
        }
    }
    xdr_destroy(&xr);
    if (hdr) *hdr = rhdr;
    return 0;
}

int callVuk_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, void *drecv, xdrFunc_t xdr_rfunc,
             const char *host, int options, TAVHeader *hdr) {
    return callVukVarXdrSize_(reqCode, dsend, xdr_sfunc, nullptr, drecv, xdr_rfunc, host, options, hdr);
}

int daemonCallVuk_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, void *drecv, xdrFunc_t xdr_rfunc,
                   const char *host, int options, TAVHeader *hdr) {
    return callVuk_(reqCode, dsend, xdr_sfunc, drecv, xdr_rfunc, host, options | VUK_OPT_TCP, hdr);
}

int cmdCallVUK_(const char *vuk_host, char *request_buf, int request_len, char **reply_buf,
                TAVHeader *replyHdr) {
    static const char fn[] = "cmdCallVUK_";
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: Entering this routine ... host=<%s>", fn, vuk_host ? vuk_host : "");
    if (reply_buf) *reply_buf = nullptr;
    tqerrno = 0;
    if (vuk_host == nullptr || request_buf == nullptr || request_len <= 0 || reply_buf == nullptr ||
        replyHdr == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int port = findVukPort("tcp");
    if (port < 0) return -1;
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: vuk_port = %d", fn, port);
    struct sockaddr_storage addr;
    if (!resolveHost(vuk_host, false, &addr)) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "cmdCallVUK: ns_getAddrinfoByName_(%s) failed:%m", vuk_host);
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    sockaddr_setport(&addr, htons((uint16_t)port));
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "serv_connect: Server host address is <%s>, port number is <%d>",
                  getIpAddrString(&addr), port);
    int ch = chanClientSocketExt_(addr.ss_family, SOCK_STREAM, 0, 0);
    if (ch < 0) return -1;
    if (chanConnectExt_(ch, &addr, conntimeout_ * 1000, 0) < 0) {
        if (errno == ECONNREFUSED) tqerrno = TQE_VUK_DOWN;
        chanClose_(ch);
        return -1;
    }
    Buffer req = {};
    req.data = request_buf;
    req.len = (unsigned)request_len;
    Buffer rep = {};
    int rc = chanRpc_(ch, &req, &rep, replyHdr, recvtimeout_ * 1000);
    chanClose_(ch);
    if (rc < 0) return -1;
    *reply_buf = rep.data;
    return (int)replyHdr->length;
}

int pingVuk(const char *hostname) {
    return callVuk_(VUK_PING, nullptr, nullptr, nullptr, nullptr, hostname, 0, nullptr) == 0 ? 0 : -1;
}

void tq_callVukUdpOptimize(int value) {
    libCallVukUdpOptimize_ = value;
}
int tq_isCallVukUdpOptimize(void) {
    return libCallVukUdpOptimize_;
}
void callVukUdpEnforceMulticast_(int value) {
    libCallVukUdpEnforceMulticast_ = value;
}
int isCallVukUdpEnforceMulticast_(void) {
    return libCallVukUdpEnforceMulticast_;
}
void setVukMode(int value) {
    isvukmode = value;
}
void tq_setgpuoption(int value) {
    requestnogpu = value;
}

int hostNeedRefresh(const char *host) {
    static std::set<std::string> seen;
    if (host == nullptr) return 1;
    return seen.insert(host).second ? 1 : 0;
}

char *getIpAddrString(const struct sockaddr_storage *ss) {
    static char buf[256];
    buf[0] = '\0';
    if (ss == nullptr || sockaddr_ntop_address(ss, buf, sizeof buf, 0) == nullptr) buf[0] = '\0';
    return buf;
}
