/* The listing pieces both job queries of the stand-in master share; see
 * standin_jhubd_listing.h. */
#include "tests/standins/standin_jhubd_listing.h"

#include <string.h>

namespace tqtest {

char hubFaultHost[] = "faulthost";

namespace {
HubHeadHosts headHosts;
char *text(const std::string &s) {
    return const_cast<char *>(s.c_str());
}
} // namespace

void setHubHeadHosts(const HubHeadHosts &hosts) {
    headHosts = hosts;
}

HubListHead::HubListHead(const std::vector<HubJob> &jobs, const HubFault &fault) {
    for (const HubJob &j : jobs)
        ids.push_back(j.jobId);
    memset(&head, 0, sizeof head);
    head.numJobs = (int)ids.size();
    head.jobIds = ids.data();
    if (hubFieldFault(fault.kind) && fault.packet == 0) {
        head.numHosts = 1;
        head.hostNames = hosts;
    } else if (!headHosts.local.empty()) {
        for (const std::string &h : headHosts.local)
            localHosts.push_back(text(h));
        head.numHosts = (int)localHosts.size();
        head.hostNames = localHosts.data();
    }
    for (const auto &[name, names] : headHosts.remote) {
        clusterNames.push_back(text(name));
        remoteHosts.emplace_back();
        for (const std::string &h : names)
            remoteHosts.back().push_back(text(h));
        remoteCounts.push_back((int)names.size());
    }
    for (auto &list : remoteHosts)
        remoteLists.push_back(list.data());
    if (!clusterNames.empty()) {
        head.numClusters = (int)clusterNames.size();
        head.clusterNames = clusterNames.data();
        head.numRemoteHosts = remoteCounts.data();
        head.remoteHosts = remoteLists.data();
    }
    memset(&noGroups, 0, sizeof noGroups);
    ext = {&head, &noGroups, JOBINFO_NCOLUMNS};
}

HubSpots HubListHead::spots(const std::string &body) {
    HubSpots s;
    s.count = 0;
    s.length = hubStringAt(body, hubFaultHost);
    return s;
}

std::vector<char **> hubBillTexts(struct submitReq &bill) {
    return {&bill.resReq,        &bill.dependCond,     &bill.timeEvent,   &bill.preExecCmd,
            &bill.mailUser,      &bill.projectName,    &bill.loginShell,  &bill.schedHostType,
            &bill.userGroup,     &bill.exceptList,     &bill.rsvId,       &bill.extsched,
            &bill.warningAction, &bill.jobGroup,       &bill.sla,         &bill.licenseProject,
            &bill.app,           &bill.apsString,      &bill.postExecCmd, &bill.requeueEValues,
            &bill.notifyCmd,     &bill.jobDescription, &bill.flow_id,     &bill.subcwd,
            &bill.outdir,        &bill.zqTmpls,        &bill.zqVmActions, &bill.allocHostfilePath,
            &bill.dataGrp};
}

std::vector<char **> hubRecordTexts(struct jobInfoReply &r) {
    return {&r.execHome,   &r.execCwd,        &r.execUsername,    &r.ver5Text1,   &r.ver5Text2,
            &r.ver12Text,  &r.additionalInfo, &r.ver14Text,       &r.chargeGroup, &r.ver26Text1,
            &r.ver26Text2, &r.combinedResReq, &r.effectiveResReq, &r.srcCluster,  &r.dstCluster,
            &r.outputdir,  &r.ver29Text,      &r.apsdetail};
}

bool hubEncode(const std::function<bool_t(XDR *, TAVHeader *)> &code, TAVHeader *h, std::string *out,
               size_t size) {
    std::vector<char> buf(size);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = code(&x, h);
    out->assign(buf.data(), ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return ok;
}

} // namespace tqtest
