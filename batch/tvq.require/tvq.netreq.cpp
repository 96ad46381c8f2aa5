/* Network requirement texts and network allocations. */
#include "batch/tvq.require/tvq.netreq.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.reqterms.h"

namespace {

using tvqReq::same;
using tvqReq::trimmed;

bool hasSpace(const std::string &text) {
    return text.find_first_of(" \t\v\n\r\f") != std::string::npos;
}

/* One protocol item as "name" or "name(n)", adding its count to *total. */
int protocolItem(const std::string &item, std::string &out, int *total) {
    if (item.empty()) return TVQE_NETREQ_PROTOCOL;
    if (item.back() != ')') {
        if (hasSpace(item)) return TVQE_NETREQ_PROTOCOL;
        out = item;
        *total += 1;
        return 0;
    }
    size_t open = item.rfind('(');
    if (open == std::string::npos) return TVQE_NETREQ_PROTOCOL;
    std::string name = item.substr(0, open);
    while (!name.empty() && isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    if (name.empty() || hasSpace(name)) return TVQE_NETREQ_PROTOCOL;
    std::string count = trimmed(item.substr(open + 1, item.size() - open - 2));
    size_t sign = !count.empty() && (count[0] == '+' || count[0] == '-') ? 1 : 0;
    if (count.size() <= sign || count.find_first_not_of("0123456789", sign) != std::string::npos)
        return TVQE_NETREQ_COUNT;
    errno = 0;
    long n = strtol(count.c_str(), nullptr, 10);
    if (errno == ERANGE || n < 1 || n > NETREQ_MAX_COUNT) return TVQE_NETREQ_COUNT_RANGE;
    *total += static_cast<int>(n);
    out = name + "(" + std::to_string(n) + ")";
    return 0;
}

int protocolList(const std::string &value, struct networkReq *req) {
    std::string joined;
    int total = 0;
    size_t from = 0;
    while (from < value.size()) {
        size_t comma = value.find(',', from);
        size_t end = comma == std::string::npos ? value.size() : comma;
        std::string item;
        int rc = protocolItem(trimmed(value.substr(from, end - from)), item, &total);
        if (rc != 0) return rc;
        if (!joined.empty()) joined += ',';
        joined += item;
        /* A trailing ',' ends the list. */
        from = end + 1;
    }
    if (total == 0) return TVQE_NETREQ_PROTOCOL;
    char *copy = strdup(joined.c_str());
    if (copy == nullptr) return TVQE_NO_MEM;
    free(req->protocols);
    req->protocols = copy;
    req->nProtocol = total;
    return 0;
}

struct State {
    bool typeGiven = false;
    bool instanceGiven = false;
};

bool ipMode(const struct networkReq *req) {
    return !(req->options & NETREQ_MODE_US);
}

int parseTerm(const std::string &key, const std::string &value, struct networkReq *req, State &st) {
    if (same(key, "type")) {
        if (same(value, "sn_all"))
            req->options |= NETREQ_SN_ALL;
        else if (same(value, "sn_single"))
            req->options &= ~NETREQ_SN_ALL;
        else
            return TVQE_NETREQ_TYPE;
        req->options &= ~NETREQ_NO_TYPE;
        st.typeGiven = true;
        return 0;
    }
    if (same(key, "protocol")) return protocolList(value, req);
    if (same(key, "mode")) {
        if (same(value, "US")) {
            req->options |= NETREQ_MODE_US;
        } else if (same(value, "IP")) {
            if (st.instanceGiven) return TVQE_NETREQ_INSTANCE_IP;
            if (!(req->options & NETREQ_SHARED)) return TVQE_NETREQ_DEDICATED_IP;
            req->options &= ~NETREQ_MODE_US;
        } else {
            return TVQE_NETREQ_MODE;
        }
        return 0;
    }
    if (same(key, "usage")) {
        if (same(value, "shared")) {
            req->options |= NETREQ_SHARED;
        } else if (same(value, "dedicated")) {
            req->options &= ~NETREQ_SHARED;
            if (ipMode(req)) return TVQE_NETREQ_DEDICATED_IP;
        } else {
            return TVQE_NETREQ_USAGE;
        }
        return 0;
    }
    if (same(key, "instance")) {
        int n = my_atoi(value.c_str(), 2147483647, 0);
        if (n == TQ_ATOI_FAIL) return TVQE_NETREQ_INSTANCE;
        req->nInstance = n;
        st.instanceGiven = true;
        if (ipMode(req)) return TVQE_NETREQ_INSTANCE_IP;
        return 0;
    }
    return TVQE_NETREQ_SYNTAX;
}

int parse(const char *text, struct networkReq *req) {
    State st;
    tvqReq::TermRules rules = {767, true, TVQE_NETREQ_SYNTAX};
    int rc = tvqReq::forEachTerm(text, rules, [&](const std::string &key, const std::string &value) {
        return parseTerm(key, value, req, st);
    });
    if (rc != 0) return rc;
    if (!st.typeGiven) {
        if (ipMode(req)) {
            req->options &= ~NETREQ_SN_ALL;
            req->options |= NETREQ_NO_TYPE;
        } else {
            req->options |= NETREQ_SN_ALL;
            req->options &= ~NETREQ_NO_TYPE;
        }
    }
    if (req->protocols == nullptr) {
        if ((req->protocols = strdup("mpi")) == nullptr) return TVQE_NO_MEM;
        req->nProtocol = 1;
    }
    return 0;
}

} // namespace

int getNetworkReqFromString(const char *text, struct networkReq *req) {
    if (text == nullptr || req == nullptr) return TVQE_BAD_ARG;
    req->options = NETREQ_SN_ALL | NETREQ_MODE_US | NETREQ_SHARED;
    req->nInstance = 1;
    req->nProtocol = 0;
    req->protocols = nullptr;
    int rc;
    try {
        rc = parse(tvqReq::unquoted(text).c_str(), req);
    } catch (const std::bad_alloc &) {
        rc = TVQE_NO_MEM;
    }
    if (rc != 0) freeNetworkReq(req);
    return rc;
}

char *getNetworkReqAsString(const struct networkReq *req) {
    static char text[NETREQ_TEXTLEN];
    text[0] = '\0';
    if (req == nullptr || req->nInstance == -1) return text;
    const char *type = (req->options & NETREQ_SN_ALL) ? "sn_all" : "sn_single";
    const char *usage = (req->options & NETREQ_SHARED) ? "shared" : "dedicated";
    const char *protocols = req->protocols != nullptr ? req->protocols : "";
    if (req->options & NETREQ_MODE_US)
        snprintf(text, sizeof text, "type=%s:protocol=%s:mode=%s:usage=%s:instance=%d", type, protocols, "US",
                 usage, req->nInstance);
    else if (!(req->options & NETREQ_NO_TYPE))
        snprintf(text, sizeof text, "type=%s:protocol=%s:mode=%s:usage=%s", type, protocols, "IP", usage);
    else
        snprintf(text, sizeof text, "protocol=%s:mode=%s:usage=%s", protocols, "IP", usage);
    return text;
}

void freeNetworkReq(struct networkReq *req) {
    if (req == nullptr) return;
    FREEUP(req->protocols);
}

int copyNetworkReq(struct networkReq *dst, const struct networkReq *src) {
    if (dst == nullptr || src == nullptr) return -1;
    char *copy = nullptr;
    if (src->protocols != nullptr && (copy = strdup(src->protocols)) == nullptr) return -1;
    dst->options = src->options;
    dst->nInstance = src->nInstance;
    dst->nProtocol = src->nProtocol;
    dst->protocols = copy;
    return 0;
}

struct networkAlloc *copyNetworkAlloc(int count, const struct networkAlloc *alloc) {
    static const char fname[] = "copyNetworkAlloc";
    if (alloc == nullptr || count < 1) return nullptr;
    auto *copy =
        static_cast<struct networkAlloc *>(calloc(static_cast<size_t>(count), sizeof(struct networkAlloc)));
    if (copy == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "malloc");
        return nullptr;
    }
    for (int i = 0; i < count; i++) {
        copy[i].num_window = alloc[i].num_window;
        if (alloc[i].networkID != nullptr && (copy[i].networkID = strdup(alloc[i].networkID)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "malloc");
            for (int j = 0; j < i; j++)
                free(copy[j].networkID);
            free(copy);
            return nullptr;
        }
    }
    return copy;
}

void freeNetworkAlloc(int count, struct networkAlloc *alloc) {
    if (alloc == nullptr || count < 1) return;
    for (int i = 0; i < count; i++)
        free(alloc[i].networkID);
    free(alloc);
}
