/* Whether the analytics service is to be asked, and a connection to the
 * first of its configured servers that answers.  The requests themselves
 * (plain HTTP on the channel, or HTTPS to the URL) belong to the callers. */
#ifndef TVQ_PSQ_H
#define TVQ_PSQ_H

#define PSQ_HOST_LEN 1024
#define PSQ_URL_LEN 4095

/* One word of TAV_QUERY_PSQ_SERVERS: [https://]host:port[path]. */
struct psqServer {
    char host[PSQ_HOST_LEN + 1];
    int port;
    char url[PSQ_URL_LEN + 1]; /* from "https://" on, else the whole word */
    struct psqServer *next;
};

/* The valid words of a server list, in order; words without a ':' after
 * the host, or with a longer host, are skipped.  A new list (freed with
 * freeVistrelConf), or null for a null text or no storage. */
struct psqServer *readVistrelConf(const char *text);
void freeVistrelConf(struct psqServer *list);
/* A connected stream channel to host:port within 10 seconds, or -1. */
int connectPSQbyHost(const char *host, int port);
/* Tries the servers of TAV_QUERY_PSQ_SERVERS in order; after each try the
 * outputs name that server.  The channel of the first that connects, or -1
 * (unset list, none reachable). */
int connPSQ(char *host, int *port, char *url);
/* 1 when TAV_QUERY_PSQ_FUNCTIONS names the query (any letter case). */
int queryPSQcmdValid(const char *name);

#endif
