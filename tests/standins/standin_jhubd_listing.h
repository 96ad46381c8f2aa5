/* What the two job queries of the stand-in master batch daemon (the
 * classic one, request code 2, and the column query, 91) send alike: the
 * head of a listing, the texts every job record sets, and the encoding of
 * a reply body. */
#ifndef TQ_TESTS_STANDIN_JHUBD_LISTING_H
#define TQ_TESTS_STANDIN_JHUBD_LISTING_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "tests/standins/standin_jhubd.h"

namespace tqtest {

/* The execution host a record or a head carries when a field fault is to
 * strike it: its name's length and the list's count are the words
 * rewritten. */
extern char hubFaultHost[];

/* The host names the head of every listing carries: the local cluster's,
 * and per remote cluster its name and host names.  None by default; set
 * before the stand-in serves. */
struct HubHeadHosts {
    std::vector<std::string> local;
    std::vector<std::pair<std::string, std::vector<std::string>>> remote;
};
void setHubHeadHosts(const HubHeadHosts &hosts);

/* The head of a listing of these jobs, with the host names of
 * setHubHeadHosts.  Under a field fault that strikes the head (packet 0)
 * it names one host, hubFaultHost, instead.  A query that asks for host
 * groups reads the longer head (ext): the head, the host groups (none
 * here) and the served column count. */
struct HubListHead {
    std::vector<int64_t> ids;
    char *hosts[1] = {hubFaultHost};
    std::vector<char *> localHosts, clusterNames;
    std::vector<std::vector<char *>> remoteHosts;
    std::vector<char **> remoteLists;
    std::vector<int> remoteCounts;
    struct jobInfoHead head;
    struct groupInfoReply noGroups;
    struct jobInfoHeadExt ext;
    HubListHead(const std::vector<HubJob> &jobs, const HubFault &fault);
    HubListHead(const HubListHead &) = delete;
    HubListHead &operator=(const HubListHead &) = delete;
    /* Where the field faults strike the encoded head: the number of jobs
     * leads it, the host's name is its string. */
    static HubSpots spots(const std::string &body);
};

/* The texts of a job's submission and of its record that both queries
 * set (to "" for a record whose every text is to go out). */
std::vector<char **> hubBillTexts(struct submitReq &bill);
std::vector<char **> hubRecordTexts(struct jobInfoReply &r);

/* Encodes with code under h (which the codec may mark) into out, with
 * room for size bytes; out is empty when it does not encode. */
bool hubEncode(const std::function<bool_t(XDR *, TAVHeader *)> &code, TAVHeader *h, std::string *out,
               size_t size = 1 << 20);

} // namespace tqtest

#endif
