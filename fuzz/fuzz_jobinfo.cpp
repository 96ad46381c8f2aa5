/* One record packet of the classic job query, read the way the listing
 * reads it: the packet arrives on the open query's channel behind its
 * message header, tvq_readjobinfo_cond decodes the full job record and
 * turns it into the job entry it returns.  The input's first byte picks
 * the peer's version, the second its option bits, the third whether the
 * head asked for host groups (so that host names are condensed, bit 0x1)
 * and the report's settings (short host lists 0x2, task wording 0x4,
 * unwrapped lines 0x8); the rest
 * is the packet body.  A record that decodes is printed as the long job
 * report (to a null output), whose paragraphs read every part of it.
 * Everything the read kept is released afterwards. */
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.channel.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.jobquery.int.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/jlist.seam.h"
#include "fuzz/fuzz_util.h"

namespace {

/* The 16-byte message header of a reply packet: code 0, the peer's
 * version and option bits, the body length, and flag 0 (the last record). */
std::string header(const TAVHeader &h, size_t len) {
    uint32_t words[4] = {0, htonl((uint32_t)h.version << 24 | ((uint32_t)(uint16_t)h.reserved0)),
                         htonl((uint32_t)len), 0};
    return std::string(reinterpret_cast<const char *>(words), sizeof words);
}

/* The report's cluster information, without a load information daemon. */
struct tqInfo *noDaemonInfo() {
    static struct tqInfo info;
    return &info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tqfuzz::Input in;
    if (!tqfuzz::split(data, size, in) || in.len < 1) return 0;
    const bool condense = in.body[0] & 1;
    std::string packet = header(in.hdr, in.len - 1);
    packet.append(reinterpret_cast<const char *>(in.body + 1), in.len - 1);

    /* An open query whose head announced one job, with a host group that
     * condenses two host names when asked. */
    resetReasonTables_();
    int64_t id = 1;
    struct jobInfoHead head;
    memset(&head, 0, sizeof head);
    head.numJobs = 1;
    head.jobIds = &id;
    char g[] = "grp", members[] = "hostA hostB";
    struct groupInfoEnt ent;
    memset(&ent, 0, sizeof ent);
    ent.groupName = g;
    ent.groupMember = members;
    ent.options = 0x2; /* condense the group's hosts */
    struct groupInfoReply groups;
    memset(&groups, 0, sizeof groups);
    groups.numGroups = 1;
    groups.groups = &ent;
    struct jobInfoHeadExt he;
    memset(&he, 0, sizeof he);
    he.head = &head;
    he.groups = condense ? &groups : nullptr;
    if (useQueryHead_(&he, condense) < 0) return 0;

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) < 0) return 0;
    /* The whole packet fits the socket buffer at the sizes the fuzzer
     * makes; the reader then meets the end of the stream. */
    ssize_t put = write(sv[1], packet.data(), packet.size());
    close(sv[1]);
    if (put != (ssize_t)packet.size() || (jobQueryChan_ = chanOpenSock_(sv[0], CHAN_OPEN_BLOCKING)) < 0) {
        close(sv[0]);
        return 0;
    }
    int more = 0;
    struct jobInfoEnt *job = tvq_readjobinfo_cond(&more, &he);
    if (job) {
        static FILE *sink = freopen("/dev/null", "w", stdout);
        (void)sink;
        jlistOps.tq_info = noDaemonInfo;
        static char one[] = "1", yes[] = "Y";
        tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue = (in.body[0] & 0x2) ? one : nullptr;
        tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = (in.body[0] & 0x4) ? yes : nullptr;
        unFormatSig = (in.body[0] & 0x8) ? 1 : 0;
        displayLong(job, nullptr, 0, 0, 0, -1.0f);
    }
    tvq_closejobinfo();
    resetJobReadState_();
    return 0;
}
