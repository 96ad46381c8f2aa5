/* Request code 91 of the stand-in master batch daemon: the column-selective
 * job query, answered from the job store.  The selection text's user and
 * job ID clauses and the queue pair (29) select jobs; the answer is the
 * column-query head (every column served) and one packet per job carrying
 * the asked columns, the flag word counting the packets still to come.
 * No matching job answers code 1 without a body. */
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_cols.h"
#include "tests/standins/standin_jhubd_listing.h"
#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

/* The text inside "key=(...)" of the selection, or false. */
bool clause(const std::string &text, const std::string &key, std::string *value) {
    // Looks for the key followed by "=(" and takes everything up to the next ")". With "user=(bob)
    // jobIds=(7,9[2])" the key "jobIds" gives "7,9[2]". When the opening or the closing bracket is
    // missing, *value stays as the caller left it.
    size_t at = text.find(key + "=(");
    if (at == std::string::npos) return false;
    at += key.size() + 2;
    size_t end = text.find(')', at);
    if (end == std::string::npos) return false;
    *value = text.substr(at, end - at);
    return true;
}

// Splits the list at commas and packs each entry as the store packs its IDs: array index in the
// high 32 bits, job number in the low 32. "9[2]" becomes 2 << 32 | 9 = 8589934601, and a plain "7"
// stays 7 with index 0.
std::vector<int64_t> jobIdsOf(const std::string &list) {
    std::vector<int64_t> ids;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string one = list.substr(at, end - at);
        // After the last entry this lands beyond list.size(), which ends the loop.
        at = end + 1;
        long long num = strtoll(one.c_str(), nullptr, 10);
        long long idx = 0;
        size_t br = one.find('[');
        if (br != std::string::npos) idx = strtoll(one.c_str() + br + 1, nullptr, 10);
        ids.push_back((int64_t)(idx << 32 | (num & 0xffffffffLL)));
    }
    return ids;
}

/* One job as a record whose every text is set, so that any asked column
 * has something to send. */
struct Record {
    // r points at bill, at the strings below and at hosts, all inside this same object. A Record
    // therefore has to stay in place and alive until its encoding is done; a copy would still
    // point into the first one.
    jobInfoReply r;
    submitReq bill;
    std::string user, queue, name, command, fromHost, cwd;
    // Two slots, so numHosts may be 0, 1 or 2.
    char *hosts[2] = {hubFaultHost, hubFaultHost};
    /* With hosts execution hosts named hubFaultHost. */
    Record(const HubJob &j, int numHosts = 0)
        : user(j.user), queue(j.queue), name(j.jobName.empty() ? j.command : j.jobName), command(j.command),
          fromHost(j.fromHost), cwd(j.cwd) {
        memset(&r, 0, sizeof r);
        memset(&bill, 0, sizeof bill);
        // Static, because the records keep pointing at it after the constructor has returned.
        static char empty[] = "";
        for (char **s : hubBillTexts(bill))
            *s = empty;
        /* and the texts a classic record holds in buffers of its own */
        for (char **s : {&bill.hostSpec, &bill.inFile, &bill.outFile, &bill.errFile, &bill.chkpntDir,
                         &bill.subHomeDir, &bill.jobFile})
            *s = empty;
        // Both widths of a limit carry -1, the value for a limit that was not set; zero from the
        // memset would read as a real limit.
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            bill.rLimits[i] = -1;
            bill.rLimits64[i] = -1;
        }
        bill.jobName = name.data();
        bill.queue = queue.data();
        bill.command = command.data();
        bill.fromHost = fromHost.data();
        bill.cwd = cwd.data();
        bill.submitTime = j.submitTime;
        r.jobId = j.jobId;
        r.status = j.status;
        r.userName = user.data();
        r.jobBill = &bill;
        // The same version number that columnQuery writes into the header of each record packet.
        r.billVersion = 34;
        r.jType = 1;
        r.numToHosts = numHosts;
        r.toHosts = numHosts > 0 ? hosts : nullptr;
        for (char **s : hubRecordTexts(r))
            *s = empty;
        // These three texts are not in hubRecordTexts, so they are set here; left out, they would
        // stay null from the memset.
        for (char **s : {&r.ctnerimage, &r.ctxuser, &r.ctnername})
            *s = empty;
    }
};

// Below 0 the head announces JOBINFO_NCOLUMNS. Atomic, so that a test may change it while a
// handler on another thread reads it.
std::atomic<int> servedColumns{-1};

// Decodes the query, copies what it needs, frees the decoded form, picks jobs from the store, then
// sends the head and one packet per job. Up to the head, a failure can still be answered with a
// code; after it, the handler can just end the stream.
void columnQuery(HubContext &ctx, const HubRequest &req) {
    struct jobInfoQuery q;
    memset(&q, 0, sizeof q);
    TAVHeader rh = req.hdr;
    std::vector<char> body(req.body.begin(), req.body.end());
    // Four zero bytes follow the body in memory, but the decoder is told the real length, so they
    // never count as input. They also keep the buffer from being empty when the body is.
    body.resize(body.size() + 4, '\0');
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_jobInfoQuery(&x, &q, &rh);
    xdr_destroy(&x);
    if (!ok) {
        ctx.hub.fail("request 91: the query does not decode");
        ctx.reply(61);
        return;
    }
    std::string text = q.queryText != nullptr ? q.queryText : "";
    // A count of zero or less gives an empty column list instead of a reversed range.
    std::vector<int64_t> cols(q.cols, q.cols + (q.numCols > 0 ? q.numCols : 0));
    const char *queue = get_pairFromSubmit_ext(q.ext, 29);
    std::string wantQueue = queue != nullptr ? queue : "";
    // This pass releases what decoding allocated in q, under the same header copy. The text, the
    // columns and the queue name were copied out above because their pointers are not usable after
    // it.
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    xdr_jobInfoQuery(&x, &q, &rh);
    xdr_destroy(&x);

    std::string user, ids;
    bool byUser = clause(text, "user", &user);
    bool byIds = clause(text, "jobIds", &ids);
    // byIds is kept apart from the list: "jobIds=()" has the clause but no IDs and so selects no
    // job, while a text without the clause does not filter by ID.
    std::vector<int64_t> wanted = byIds ? jobIdsOf(ids) : std::vector<int64_t>();
    std::vector<HubJob> chosen;
    ctx.hub.withJobs([&](std::vector<HubJob> &jobs) {
        for (const HubJob &j : jobs) {
            // The filters combine: a job has to pass the user, queue and ID tests that are
            // present.
            if (byUser && j.user != user) continue;
            if (!wantQueue.empty() && j.queue != wantQueue) continue;
            if (byIds) {
                bool hit = false;
                // An asked ID with index 0 matches by job number alone, so 7 takes 7[1] and 7[2];
                // 7[2] has to equal the whole 64-bit ID.
                for (int64_t id : wanted)
                    hit = hit || id == j.jobId ||
                          (id >> 32 == 0 && (id & 0xffffffffLL) == (j.jobId & 0xffffffffLL));
                if (!hit) continue;
            }
            // Copied, so that encoding and sending work on a snapshot outside withJobs.
            chosen.push_back(j);
        }
    });
    if (chosen.empty()) {
        ctx.reply(1);
        ctx.closeAfter = true;
        return;
    }

    const HubFault fault = ctx.hub.fault();
    const bool fieldFault = hubFieldFault(fault.kind);
    HubListHead lh(chosen, fault);
    lh.head.numReasonMsgs = -1;
    // Read once, so that both forms of the head announce the same count even if a test changes it
    // meanwhile.
    const int served = servedColumns.load();
    struct jobInfoHead4Query hq = {&lh.head, served >= 0 ? served : JOBINFO_NCOLUMNS};
    if (served >= 0) lh.ext.numSupportedColumns = served;
    TAVHeader h;
    initTAVHeader_(&h);
    // The longer head needs both the option in the selection text and a version of at least 24.
    // The version tested is that of the fresh reply header, not the one in the request.
    const bool withGroups = h.version >= 24 && (getOptionsFromQueryString(text.c_str()) & JOBSEL_HOST_GROUPS);
    std::string headBytes;
    /* room for the head: it carries 8 bytes per job */
    if (!hubEncode(
            [&](XDR *xs, TAVHeader *hd) {
                return withGroups ? xdr_jobInfoHeadExt(xs, &lh.ext, hd) : xdr_jobInfoHead4Query(xs, &hq, hd);
            },
            &h, &headBytes, (1 << 16) + 8 * lh.ids.size())) {
        ctx.hub.fail("request 91: the head does not encode");
        ctx.reply(52);
        return;
    }
    // When the reply reports false, no record packet follows.
    if (!ctx.reply(0, headBytes, 0, HubListHead::spots(headBytes))) return;
    /* One job as a record packet body with numHosts execution hosts. */
    auto recordBytes = [&](const HubJob &job, int numHosts, std::string *bytes, TAVHeader *ph) {
        Record rec(job, numHosts);
        struct jobInfoReplyCols list = {(int)cols.size(), cols.data()};
        struct jobInfoQueryReply qr = {&list, &rec.r};
        initTAVHeader_(ph);
        // Cleared before encoding because the codec may mark the header; whatever it leaves here
        // is copied into the packet header below.
        ph->reserved0 = 0;
        return hubEncode([&](XDR *xs, TAVHeader *hd) { return xdr_jobInfoQueryReply(xs, &qr, hd); }, ph,
                         bytes, jobInfoReplyXdrBufLen(&rec.r) + 4096);
    };
    for (size_t i = 0; i < chosen.size(); i++) {
        TAVHeader ph;
        std::string bytes;
        // The head has already gone out, so this failure cannot be answered with a code; the
        // connection closes instead.
        if (!recordBytes(chosen[i], fieldFault ? 1 : 0, &bytes, &ph)) {
            ctx.hub.fail("request 91: a record does not encode");
            ctx.closeAfter = true;
            return;
        }
        HubSpots spots;
        // To find the host count in the encoded bytes, the same job is encoded again with two
        // hosts instead of one. The first place where the two bodies differ is that count, since
        // it precedes the names.
        if (fieldFault) {
            std::string two;
            TAVHeader ph2;
            if (recordBytes(chosen[i], 2, &two, &ph2)) spots.count = hubFirstDiff(bytes, two);
            spots.length = hubStringAt(bytes, hubFaultHost);
        }
        // With three jobs the packets carry 2, 1 and 0, so the last record is the one with 0.
        int32_t still = (int32_t)(chosen.size() - i - 1);
        if (!ctx.sendPacket(header16(0, 0, 0, still, 34, (uint16_t)ph.reserved0), bytes, spots)) return;
    }
    /* The stream ends with the connection. */
    ctx.closeAfter = true;
}

} // namespace

// Registers the same code and handler that columnQueryRegistrar names below.
void registerColumnQueryHandler() {
    registerHubHandler(91, columnQuery);
}

void setHubServedColumns(int count) {
    servedColumns = count;
}

static HubHandlerRegistrar columnQueryRegistrar(91, columnQuery);

} // namespace tqtest
