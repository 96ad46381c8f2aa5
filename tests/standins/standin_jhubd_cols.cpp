/* Request code 91 of the stand-in master batch daemon: the column-selective
 * job query, answered from the job store.  The selection text's user and
 * job ID clauses and the queue pair (29) select jobs; the answer is the
 * column-query head (every column served) and one packet per job carrying
 * the asked columns, the flag word counting the packets still to come.
 * No matching job answers code 1 without a body. */
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_cols.h"

namespace tqtest {

namespace {

/* The text inside "key=(...)" of the selection, or false. */
bool clause(const std::string &text, const std::string &key, std::string *value) {
    size_t at = text.find(key + "=(");
    if (at == std::string::npos) return false;
    at += key.size() + 2;
    size_t end = text.find(')', at);
    if (end == std::string::npos) return false;
    *value = text.substr(at, end - at);
    return true;
}

std::vector<int64_t> jobIdsOf(const std::string &list) {
    std::vector<int64_t> ids;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string one = list.substr(at, end - at);
        at = end + 1;
        long long num = strtoll(one.c_str(), nullptr, 10);
        long long idx = 0;
        size_t br = one.find('[');
        if (br != std::string::npos) idx = strtoll(one.c_str() + br + 1, nullptr, 10);
        ids.push_back((int64_t)(idx << 32 | (num & 0xffffffffLL)));
    }
    return ids;
}

std::string header(int16_t code, uint32_t len, int32_t flag, int16_t reserved0) {
    uint32_t w[4] = {htonl((uint32_t)(uint16_t)code << 16),
                     htonl(34u << 24 | ((uint32_t)reserved0 & 0xffffu)), htonl(len), htonl((uint32_t)flag)};
    return std::string(reinterpret_cast<const char *>(w), sizeof w);
}

/* One job as a record whose every text is set, so that any asked column
 * has something to send. */
/* The execution host a record carries when a field fault is to strike
 * it: its name's length and the list's count are the words rewritten. */
char kFaultHost[] = "faulthost";

struct Record {
    jobInfoReply r;
    submitReq bill;
    std::string user, queue, name, command, fromHost, cwd;
    char *hosts[2] = {kFaultHost, kFaultHost};
    /* With hosts execution hosts named kFaultHost. */
    Record(const HubJob &j, int numHosts = 0)
        : user(j.user), queue(j.queue), name(j.jobName.empty() ? j.command : j.jobName), command(j.command),
          fromHost(j.fromHost), cwd(j.cwd) {
        memset(&r, 0, sizeof r);
        memset(&bill, 0, sizeof bill);
        static char empty[] = "";
        for (char **s :
             {&bill.jobName,       &bill.queue,          &bill.resReq,      &bill.hostSpec,
              &bill.dependCond,    &bill.timeEvent,      &bill.inFile,      &bill.outFile,
              &bill.errFile,       &bill.command,        &bill.chkpntDir,   &bill.subHomeDir,
              &bill.jobFile,       &bill.fromHost,       &bill.cwd,         &bill.preExecCmd,
              &bill.mailUser,      &bill.projectName,    &bill.loginShell,  &bill.schedHostType,
              &bill.userGroup,     &bill.exceptList,     &bill.rsvId,       &bill.extsched,
              &bill.warningAction, &bill.jobGroup,       &bill.sla,         &bill.licenseProject,
              &bill.app,           &bill.apsString,      &bill.postExecCmd, &bill.requeueEValues,
              &bill.notifyCmd,     &bill.jobDescription, &bill.flow_id,     &bill.subcwd,
              &bill.outdir,        &bill.zqTmpls,        &bill.zqVmActions, &bill.allocHostfilePath,
              &bill.dataGrp})
            *s = empty;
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
        r.billVersion = 34;
        r.jType = 1;
        r.numToHosts = numHosts;
        r.toHosts = numHosts > 0 ? hosts : nullptr;
        for (char **s :
             {&r.execHome,        &r.execCwd,     &r.execUsername, &r.ver12Text,  &r.additionalInfo,
              &r.ver14Text,       &r.chargeGroup, &r.ver26Text1,   &r.ver26Text2, &r.combinedResReq,
              &r.effectiveResReq, &r.srcCluster,  &r.dstCluster,   &r.outputdir,  &r.ver29Text,
              &r.apsdetail,       &r.ver5Text1,   &r.ver5Text2,    &r.ctnerimage, &r.ctxuser,
              &r.ctnername})
            *s = empty;
    }
};

/* size: room for the message (a head carries 8 bytes per job). */
template <typename F> bool encode(std::string *out, TAVHeader *h, F code, size_t size = 1 << 20) {
    std::vector<char> buf(size);
    XDR x;
    xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = code(&x, h);
    *out = std::string(buf.data(), xdr_getpos(&x));
    xdr_destroy(&x);
    return ok;
}

void columnQuery(HubContext &ctx, const HubRequest &req) {
    struct jobInfoQuery q;
    memset(&q, 0, sizeof q);
    TAVHeader rh = req.hdr;
    std::vector<char> body(req.body.begin(), req.body.end());
    body.resize(body.size() + 4, '\0');
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)req.body.size(), XDR_DECODE);
    bool ok = xdr_jobInfoQuery(&x, &q, &rh);
    xdr_destroy(&x);
    if (!ok) {
        ctx.hub.fail("request 91: the query does not decode");
        ctx.reply(61);
        return;
    }
    std::string text = q.queryText != nullptr ? q.queryText : "";
    std::vector<int64_t> cols(q.cols, q.cols + (q.numCols > 0 ? q.numCols : 0));
    const char *queue = get_pairFromSubmit_ext(q.ext, 29);
    std::string wantQueue = queue != nullptr ? queue : "";
    xdrmem_create(&x, nullptr, 0, XDR_FREE);
    xdr_jobInfoQuery(&x, &q, &rh);
    xdr_destroy(&x);

    std::string user, ids;
    bool byUser = clause(text, "user", &user);
    bool byIds = clause(text, "jobIds", &ids);
    std::vector<int64_t> wanted = byIds ? jobIdsOf(ids) : std::vector<int64_t>();
    std::vector<HubJob> chosen;
    ctx.hub.withJobs([&](std::vector<HubJob> &jobs) {
        for (const HubJob &j : jobs) {
            if (byUser && j.user != user) continue;
            if (!wantQueue.empty() && j.queue != wantQueue) continue;
            if (byIds) {
                bool hit = false;
                for (int64_t id : wanted)
                    hit = hit || id == j.jobId ||
                          (id >> 32 == 0 && (id & 0xffffffffLL) == (j.jobId & 0xffffffffLL));
                if (!hit) continue;
            }
            chosen.push_back(j);
        }
    });
    if (chosen.empty()) {
        ctx.reply(1);
        ctx.closeAfter = true;
        return;
    }

    std::vector<int64_t> jobIds;
    for (const HubJob &j : chosen)
        jobIds.push_back(j.jobId);
    const HubFault fault = ctx.hub.fault();
    const bool fieldFault = hubFieldFault(fault.kind);
    struct jobInfoHead head;
    memset(&head, 0, sizeof head);
    head.numJobs = (int)jobIds.size();
    head.jobIds = jobIds.data();
    head.numReasonMsgs = -1;
    char *headHosts[1] = {kFaultHost};
    if (fieldFault && fault.packet == 0) {
        head.numHosts = 1;
        head.hostNames = headHosts;
    }
    struct jobInfoHead4Query hq = {&head, JOBINFO_NCOLUMNS};
    TAVHeader h;
    initTAVHeader_(&h);
    /* A query that asks for host groups reads the longer head: the head,
     * the host groups (none here) and the served column count. */
    const bool withGroups = h.version >= 24 && (getOptionsFromQueryString(text.c_str()) & JOBSEL_HOST_GROUPS);
    struct groupInfoReply noGroups;
    memset(&noGroups, 0, sizeof noGroups);
    struct jobInfoHeadExt headExt = {&head, &noGroups, JOBINFO_NCOLUMNS};
    std::string headBytes;
    if (!encode(
            &headBytes, &h,
            [&](XDR *xs, TAVHeader *hd) {
                return withGroups ? xdr_jobInfoHeadExt(xs, &headExt, hd) : xdr_jobInfoHead4Query(xs, &hq, hd);
            },
            (1 << 16) + 8 * jobIds.size())) {
        ctx.hub.fail("request 91: the head does not encode");
        ctx.reply(52);
        return;
    }
    HubSpots headSpots;
    headSpots.count = 0; /* the number of jobs leads the head */
    headSpots.length = hubStringAt(headBytes, kFaultHost);
    if (!ctx.reply(0, headBytes, 0, headSpots)) return;
    /* One job as a record packet body with numHosts execution hosts. */
    auto recordBytes = [&](const HubJob &job, int numHosts, std::string *bytes, TAVHeader *ph) {
        Record rec(job, numHosts);
        struct jobInfoReplyCols list = {(int)cols.size(), cols.data()};
        struct jobInfoQueryReply qr = {&list, &rec.r};
        initTAVHeader_(ph);
        ph->reserved0 = 0;
        return encode(
            bytes, ph, [&](XDR *xs, TAVHeader *hd) { return xdr_jobInfoQueryReply(xs, &qr, hd); },
            jobInfoReplyXdrBufLen(&rec.r) + 4096);
    };
    for (size_t i = 0; i < chosen.size(); i++) {
        TAVHeader ph;
        std::string bytes;
        if (!recordBytes(chosen[i], fieldFault ? 1 : 0, &bytes, &ph)) {
            ctx.hub.fail("request 91: a record does not encode");
            ctx.closeAfter = true;
            return;
        }
        HubSpots spots;
        if (fieldFault) {
            std::string two;
            TAVHeader ph2;
            if (recordBytes(chosen[i], 2, &two, &ph2)) spots.count = hubFirstDiff(bytes, two);
            spots.length = hubStringAt(bytes, kFaultHost);
        }
        int32_t still = (int32_t)(chosen.size() - i - 1);
        if (!ctx.sendPacket(header(0, 0, still, ph.reserved0), bytes, spots)) return;
    }
    /* The stream ends with the connection. */
    ctx.closeAfter = true;
}

} // namespace

void registerColumnQueryHandler() {
    registerHubHandler(91, columnQuery);
}

static HubHandlerRegistrar columnQueryRegistrar(91, columnQuery);

} // namespace tqtest
