/* Analytics-service server list, connection and enabled queries. */
#include "batch/tvq.proto/tvq.psq.h"

#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>

#include <string>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.init.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

const int kConnectMs = 10 * 1000;
const char kHttps[] = "https://";

} // namespace

struct psqServer *readVistrelConf(const char *text) {
    if (text == nullptr) return nullptr;
    struct psqServer *head = nullptr, **tail = &head;
    /* A list cut short by storage that runs out is no list. */
    return tq_onNoMemory(
        [&]() -> struct psqServer * {
            std::string copy = text;
            char *cursor = copy.data();
            while (char *w = getNextWord_(&cursor)) {
                std::string word = w;
                size_t https = word.find(kHttps);
                size_t hostAt = https == std::string::npos ? 0 : https + strlen(kHttps);
                size_t colon = word.find(':', hostAt);
                if (colon == std::string::npos || colon - hostAt > PSQ_HOST_LEN) continue;
                std::string url = https == std::string::npos ? word : word.substr(https);
                auto *e = static_cast<struct psqServer *>(calloc(1, sizeof(struct psqServer)));
                if (e == nullptr) {
                    freeVistrelConf(head);
                    return nullptr;
                }
                memcpy(e->host, word.data() + hostAt, colon - hostAt);
                e->port = atoi(word.c_str() + colon + 1);
                /* A URL beyond the field is cut; the host and port still stand. */
                snprintf(e->url, sizeof e->url, "%s", url.c_str());
                *tail = e;
                tail = &e->next;
            }
            return head;
        },
        [&]() -> struct psqServer * {
            freeVistrelConf(head);
            return nullptr;
        });
}

void freeVistrelConf(struct psqServer *list) {
    while (list != nullptr) {
        struct psqServer *next = list->next;
        free(list);
        list = next;
    }
}

int connectPSQbyHost(const char *host, int port) {
    if (host == nullptr) return -1;
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == nullptr) return -1;
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof addr);
    bool have = ai->ai_addr != nullptr && ai->ai_addrlen <= sizeof addr;
    if (have) memcpy(&addr, ai->ai_addr, ai->ai_addrlen);
    ns_freeaddrinfo(ai);
    if (!have) return -1;
    if (addr.ss_family == AF_INET6)
        reinterpret_cast<struct sockaddr_in6 *>(&addr)->sin6_port = htons((unsigned short)port);
    else
        reinterpret_cast<struct sockaddr_in *>(&addr)->sin_port = htons((unsigned short)port);
    int ch = chanClientSocketExt_(addr.ss_family, SOCK_STREAM, 0, 0);
    if (ch < 0) return -1;
    if (chanConnectExt_(ch, &addr, kConnectMs, 0) < 0) {
        chanClose_(ch);
        return -1;
    }
    return ch;
}

int connPSQ(char *host, int *port, char *url) {
    struct psqServer *list = readVistrelConf(tvqParams[TVQP_TAV_QUERY_PSQ_SERVERS].paramValue);
    if (list == nullptr) return -1;
    int ch = -1;
    for (struct psqServer *e = list; e != nullptr && ch < 0; e = e->next) {
        ch = connectPSQbyHost(e->host, e->port);
        if (host != nullptr) snprintf(host, PSQ_HOST_LEN + 1, "%s", e->host);
        if (port != nullptr) *port = e->port;
        if (url != nullptr) snprintf(url, PSQ_URL_LEN + 1, "%s", e->url);
    }
    freeVistrelConf(list);
    return ch;
}

int queryPSQcmdValid(const char *name) {
    const char *enabled = tvqParams[TVQP_TAV_QUERY_PSQ_FUNCTIONS].paramValue;
    if (enabled == nullptr || name == nullptr) return 0;
    std::string copy = enabled;
    char *cursor = copy.data();
    while (char *w = getNextWord_(&cursor))
        if (strcasecmp(w, name) == 0) return 1;
    return 0;
}
