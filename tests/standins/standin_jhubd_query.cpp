/* The classic job query of the stand-in master; see standin_jhubd_query.h. */
#include "tests/standins/standin_jhubd_query.h"

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_listing.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

/* A packet as a daemon of that version writes it. */
std::string packetOf(int16_t code, const std::string &body, int32_t flag, int version) {
    // The length field is that of the body given here. Called with an empty body it yields a bare
    // header, which queryJobs hands to sendPacket with the body apart.
    return header16(code, 0, (uint32_t)body.size(), flag, (uint8_t)version) + body;
}

// Overrides the version of a fresh header, so that the codec writes the layout the asking client
// reads.
bool encode(const std::function<bool_t(XDR *, TAVHeader *)> &code, int version, std::string *out) {
    TAVHeader h;
    initTAVHeader_(&h);
    h.version = (uint8_t)version;
    return hubEncode(code, &h, out);
}

// Every filter the request sets has to match; a null or empty text and a job ID of 0 filter
// nothing. The user name "all" stands for every user.
bool selected(const HubJob &j, const struct jobInfoReq &q) {
    if (q.userName && *q.userName && strcmp(q.userName, "all") != 0 && j.user != q.userName) return false;
    /* a job number alone selects the whole array, an element itself */
    if (q.jobId != 0 && JOBID_ARRAYIDX(q.jobId) != 0 && q.jobId != j.jobId) return false;
    // Asked for 7, the elements 7[1] and 7[2] both pass; asked for 7[2], the test above has
    // already turned 7[1] away.
    if (q.jobId != 0 && JOBID_ARRAYIDX(q.jobId) == 0 && JOBID_JOBNUM(q.jobId) != JOBID_JOBNUM(j.jobId))
        return false;
    if (q.queue && *q.queue && j.queue != q.queue) return false;
    if (q.jobName && *q.jobName && j.jobName != q.jobName) return false;
    return true;
}

void copyInto(char *buf, size_t size, const std::string &s) {
    // Cuts a longer text to size - 1 characters and always ends it with a zero byte.
    if (buf != nullptr) snprintf(buf, size, "%s", s.c_str());
}

/* One job of the store as a full job record, with hosts execution hosts
 * named hubFaultHost. */
bool recordOf(const HubJob &j, int version, std::string *out, int hosts = 0) {
    struct submitReq bill;
    memset(&bill, 0, sizeof bill);
    // Gives some texts of the bill buffers of their own. Those, like fromHost and cwd, are copied
    // into and keep their pointer, while other texts are pointed at strings of this function and
    // have to be detached before the bill is freed.
    if (allocSubmitReqBuffers(&bill) < 0) return false;
    char empty[] = "";
    for (char **s : hubBillTexts(bill))
        *s = empty;
    // Copies, because the record wants writable pointers and j is const.
    std::string jobName = j.jobName, queue = j.queue, command = j.command;
    bill.jobName = jobName.data();
    bill.queue = queue.data();
    bill.command = command.data();
    copyInto(bill.fromHost, 65, j.fromHost);
    copyInto(bill.cwd, 257, j.cwd);
    bill.submitTime = j.submitTime;
    for (int i = 0; i < SUBREQ_NLIMITS; i++) {
        bill.rLimits[i] = -1;
        bill.rLimits64[i] = -1;
    }
    bill.userPriority = -1;
    bill.warningTimePeriod = -1;
    /* what the submission asked of the job's data comes back in its record
     * (borrowed from the stored request for the encoding) */
    if (j.sub) {
        // From here the bill points into the stored request, which keeps owning the data; it is
        // detached again after the encoding.
        const struct submitReq &asked = j.sub->req;
        bill.options4 = asked.options4;
        bill.submitExt = asked.submitExt;
        bill.nStinFile = asked.nStinFile;
        bill.stinFile = asked.stinFile;
        /* and the texts and limits a listing selects and reports by */
        for (auto f :
             {&submitReq::projectName, &submitReq::jobGroup, &submitReq::sla, &submitReq::licenseProject,
              &submitReq::app, &submitReq::jobDescription, &submitReq::userGroup})
            if (asked.*f) bill.*f = asked.*f;
        /* a master keeps both widths of a limit (the record's reader
         * takes the 32-bit one from the 64-bit one) */
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            bill.rLimits[i] = asked.rLimits[i];
            // With a 32-bit limit of 3600 and a 64-bit one of -1, both go out as 3600. When both
            // are -1, the limit stays unset.
            bill.rLimits64[i] = asked.rLimits64[i] >= 0 ? asked.rLimits64[i] : asked.rLimits[i];
        }
    }

    struct jobInfoReply r;
    memset(&r, 0, sizeof r);
    char user[JOBINFO_USERNAMELEN + 1];
    copyInto(user, sizeof user, j.user);
    r.jobId = j.jobId;
    r.status = j.status;
    // A copy that lives until the encoding, since reasonTb is not const.
    std::vector<int> reasons = j.reasons;
    r.numReasons = (int)reasons.size();
    r.reasonTb = reasons.empty() ? nullptr : reasons.data();
    r.reasons = j.suspReasons;
    r.subreasons = j.suspSubReasons;
    r.userId = j.uid;
    r.userName = user;
    r.execUid = j.uid;
    r.jobBill = &bill;
    r.jType = 1;
    char *hostNames[2] = {hubFaultHost, hubFaultHost};
    r.numToHosts = hosts;
    r.toHosts = hosts > 0 ? hostNames : nullptr;
    char *runHost[1] = {const_cast<char *>("localhost")};
    // Declared outside the branch below because r points into them until the record is encoded.
    std::vector<int> pgids;
    std::vector<struct pidInfo> pids;
    r.runRusage.mem = r.runRusage.swap = -1;
    if (j.status & HUB_JOB_RUN) {
        r.startTime = r.runRusageTime = j.submitTime;
        // A running job started when it was submitted, as far as this record tells.
        if (hosts == 0) {
            // Hosts asked for by the caller take precedence; otherwise a running job shows one
            // host, localhost.
            r.numToHosts = 1;
            r.toHosts = runHost;
        }
        for (const HubJob::ProcessGroup &g : j.processGroups) {
            // A group 500 with the processes 500 and 501 adds one entry here and two to pids, each
            // of those naming 500 as its group.
            pgids.push_back(g.pgid);
            for (int pid : g.pids)
                pids.push_back({pid, g.pgid, g.pgid, (int)JOBID_JOBNUM(j.jobId)});
        }
        // The pointers are taken once both vectors are complete, as a later push_back could move
        // their storage.
        r.runRusage.npgids = (int)pgids.size();
        r.runRusage.pgid = pgids.empty() ? nullptr : pgids.data();
        r.runRusage.npids = (int)pids.size();
        r.runRusage.pidInfo = pids.empty() ? nullptr : pids.data();
    }
    for (char **s : hubRecordTexts(r))
        *s = empty;
    /* eligible while it waits, ineligible while held, none once started */
    r.pendState = (j.status & HUB_JOB_PEND) ? 0 : (j.status & HUB_JOB_PSUSP) ? 1 : -1;
    r.jobPriority = -1;
    r.idleFactor = -1.0f;
    r.excptMask = -1;
    r.exitInfo = -1;
    bool ok = encode([&](XDR *x, TAVHeader *h) { return xdr_jobInfoReply(x, &r, h); }, version, out);
    // Undoes the borrowing before the bill is freed. These pointers lead to local strings or into
    // the stored request, and freeSubmitReqBuffers must not get to release them; the buffers that
    // allocSubmitReqBuffers made stay in place for it.
    bill.jobName = bill.queue = bill.command = nullptr;
    bill.submitExt = nullptr;
    bill.nStinFile = 0;
    bill.stinFile = nullptr;
    // Covers the shared empty text as well as the project, group and similar texts borrowed from
    // the stored request.
    for (char **s : hubBillTexts(bill))
        *s = nullptr;
    freeSubmitReqBuffers(&bill);
    return ok;
}

// Decodes the request, copies the matching jobs out of the store, then sends the head, one packet
// per job and a closing empty packet. All of them go out under the version of the request.
void queryJobs(HubContext &ctx, const HubRequest &req) {
    // Set before anything can fail, so every return below closes the connection.
    ctx.closeAfter = true;
    const int version = req.hdr.version;
    struct jobInfoReq q;
    memset(&q, 0, sizeof q);
    TAVHeader hdr = req.hdr;
    XDR x;
    // Decoding reads the body in place without writing to it, hence the cast.
    tq_xdrMemCreate(&x, const_cast<char *>(req.body.data()), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_jobInfoReq(&x, &q, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        ctx.hub.fail("job query: the request does not decode");
        ctx.sendRaw(packetOf(60, "", 0, version));
        return;
    }
    std::vector<HubJob> picked;
    ctx.hub.withJobs([&](std::vector<HubJob> &jobs) {
        for (const HubJob &j : jobs)
            if (selected(j, q)) picked.push_back(j);
    });
    // Selection is finished, so the texts of q can go. Its options field is a plain number that
    // the freeing pass leaves alone, and it is still read below.
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    xdr_jobInfoReq(&x, &q, &hdr);
    xdr_destroy(&x);
    if (picked.empty()) {
        ctx.sendRaw(packetOf(1, "", 0, version));
        return;
    }
    const HubFault fault = ctx.hub.fault();
    const bool fieldFault = hubFieldFault(fault.kind);
    HubListHead lh(picked, fault);
    std::string body;
    // The option alone decides here; unlike the column query, no version is tested.
    const bool withGroups = (q.options & JOBSEL_HOST_GROUPS) != 0;
    if (!encode(
            [&](XDR *e, TAVHeader *h) {
                return withGroups ? xdr_jobInfoHeadExt(e, &lh.ext, h) : xdr_jobInfoHead(e, &lh.head, h);
            },
            version, &body)) {
        ctx.hub.fail("job query: the head does not encode");
        ctx.sendRaw(packetOf(52, "", 0, version));
        return;
    }
    /* the head's flag word tells whether pending eligibility is tracked */
    const int32_t headFlags = hubParams().trackEligible ? 0x2 : 0;
    // The flag word is built separately from the body because in this first packet it carries
    // options, whereas in the record packets it carries a count.
    if (!ctx.sendPacket(packetOf(0, "", headFlags, version), body, HubListHead::spots(body))) return;
    for (size_t i = 0; i < picked.size(); i++) {
        HubSpots spots;
        // Reuses body, which the head no longer needs. If the record fails, the client sees the
        // stream end early, as the head is already out.
        if (!recordOf(picked[i], version, &body, fieldFault ? 1 : 0)) {
            ctx.hub.fail("job query: a record does not encode");
            return;
        }
        if (fieldFault) {
            std::string two;
            // A second encoding with two hosts differs from the first at the host count, which
            // gives that word's place.
            if (recordOf(picked[i], version, &two, 2)) spots.count = hubFirstDiff(body, two);
            spots.length = hubStringAt(body, hubFaultHost);
        }
        // Two jobs carry 1 and then 0, counting the records still to come but not the closing
        // packet.
        if (!ctx.sendPacket(packetOf(0, "", (int32_t)(picked.size() - i - 1), version), body, spots)) return;
    }
    // Its flag is 0 like that of the last record; the missing body is what sets it apart.
    ctx.sendPacket(packetOf(0, "", 0, version), ""); /* the end of the records */
}

HubHandlerRegistrar queryRegistrar(2, queryJobs);

} // namespace

// Puts the same handler under code 2 as queryRegistrar does above.
void registerJobQueryHandlers() {
    registerHubHandler(2, queryJobs);
}

} // namespace tqtest
