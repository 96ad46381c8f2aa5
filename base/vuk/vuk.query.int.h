/* Helpers that the host and load queries share (not public). */
#ifndef TQ_VUK_QUERY_INT_H
#define TQ_VUK_QUERY_INT_H

#include <string>
#include <vector>

struct decisionReq;

namespace vukquery {

struct ResolvedNames {
    std::vector<std::string> names; /* in order: clusters, host@cluster, hosts */
    int expanded = 0;               /* names after expansion */
    int skipped = 0;                /* unknown names left out */
    bool clusterSeen = false;
};

/* Expands the condensed notation of a host list and turns every name into
 * a cluster name, "host@cluster" or an official host name.  An unknown
 * name fails with tqerrno 46, or under the skip-unknown option is handed
 * to report and left out.  false with tqerrno on failure. */
bool resolveHostList(char **hostlist, int listsize, int options, void (*report)(const char *name),
                     ResolvedNames *out);

/* A NULL-terminated heap copy of names (preferred host lists). */
char **dupNames(const std::vector<std::string> &names);
void freeNames(char **names, int count);

/* The request of a host query for resReq over the named hosts (all when
 * none), the local host first among the preferred ones, and the call
 * options (the local daemon alone for a local-only query).  false with
 * tqerrno set; freeHostRequest releases what the request holds. */
bool hostRequest(const char *resReq, char **hostlist, int listsize, int options, struct decisionReq *req,
                 int *callOptions);
void freeHostRequest(struct decisionReq *req);

/* Releases the kept arrays of the host and cluster name lists. */
void freeAskedNames();

} // namespace vukquery

#endif
