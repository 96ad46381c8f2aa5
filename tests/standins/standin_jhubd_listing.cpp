/* The listing pieces both job queries of the stand-in master share; see
 * standin_jhubd_listing.h. */
#include "tests/standins/standin_jhubd_listing.h"

#include <string.h>

namespace tqtest {

// A writable array, since the record structures take char * names.
char hubFaultHost[] = "faulthost";

// head points into ids and ext points at head and noGroups, all within this object, which is why
// it cannot be copied. ids must not grow once head.jobIds is set. Callers may still change fields
// of head or ext before encoding.
HubListHead::HubListHead(const std::vector<HubJob> &jobs, const HubFault &fault) {
    for (const HubJob &j : jobs)
        ids.push_back(j.jobId);
    memset(&head, 0, sizeof head);
    head.numJobs = (int)ids.size();
    head.jobIds = ids.data();
    if (hubFieldFault(fault.kind) && fault.packet == 0) {
        head.numHosts = 1;
        head.hostNames = hosts;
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

// Gives the addresses of the pointers, so a caller can set them all or null them all. The job
// name, queue, command, submission host and working directory are not in the list; callers fill
// those from the job.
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

// Too small a size makes the codec fail, so callers with long lists pass their own. The position
// is read before the stream is destroyed, and whatever out held before is replaced even on
// failure.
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
