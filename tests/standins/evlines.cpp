#include "tests/standins/evlines.h"

namespace tqtest {

namespace {

std::string num(long long v) {
    return " " + std::to_string(v);
}

std::string header(const char *type, int eventTime) {
    return std::string("\"") + type + "\" \"" EVENT_NEWEST_VERSION "\" " + std::to_string(eventTime);
}

} // namespace

std::string evQuoted(const char *text) {
    std::string o = " \"";
    for (const char *p = text ? text : ""; *p; p++) {
        o += *p;
        if (*p == '"') o += '"';
    }
    return o + "\"";
}

std::string jobNewLine(const struct jobNewLog &j, int eventTime) {
    auto q = evQuoted;
    std::string l = header("JOB_NEW", eventTime);
    for (long long v :
         {(long long)j.jobId, (long long)j.userId, (long long)j.options, (long long)j.numProcessors,
          (long long)j.subTime, (long long)j.beginTime, (long long)j.termTime, (long long)j.sigValue,
          (long long)j.chkpntPeriod, (long long)j.restartPid})
        l += num(v);
    l += q(j.userName);
    for (int i = 0; i < 11; i++)
        l += num(j.rLimits[i]);
    l += q(j.hostSpec) + " 1.00" + num(j.umask) + q(j.queue) + q(j.resReq);
    for (const char *s : {(const char *)j.fromHost, (const char *)j.cwd, (const char *)j.chkpntDir,
                          (const char *)j.inFile, (const char *)j.outFile, (const char *)j.errFile,
                          (const char *)j.subHomeDir, (const char *)j.jobFile})
        l += q(s);
    l += num(j.numAskedHosts);
    for (int i = 0; i < j.numAskedHosts; i++)
        l += q(j.askedHosts[i]);
    l += q(j.dependCond) + q(j.preExecCmd) + q(j.jobName) + q(j.command) + num(j.nxf);
    for (int i = 0; i < j.nxf; i++)
        l += q(j.xf[i].subFn) + q(j.xf[i].execFn) + num(j.xf[i].options);
    l += q(j.mailUser) + q(j.projectName);
    if (j.options & 0x04000000) l += num(j.iowellPort);
    l += num(j.maxNumProcessors) + q(j.schedHostType) + q(j.loginShell) + q(j.timeEvent) + q(j.userGroup) +
         q(j.exceptList) + num(j.options2) + num(j.idx);
    if (j.options2 & 0x4) l += num(j.iowellPort);
    l += q(j.inFileSpool) + q(j.commandSpool) + q(j.jobSpoolDir) + num(j.userPriority);
    if (j.options2 & 0x8000) l += q(j.rsvId);
    if (j.options2 & 0x40000) l += q(j.jobGroup);
    if (j.options2 & 0x80000) l += q(j.sla);
    l += num(j.rLimits[11]);
    if (j.options2 & 0x100000) l += q(j.extsched);
    if (j.options2 & 0x4000) l += q(j.warningAction);
    if (j.options2 & 0x2000) l += num(j.warningTimePeriod);
    l += num(j.SLArunLimit);
    if (j.options2 & 0x200000) l += q(j.licenseProject);
    l += num(j.options3) + q(j.app) + q(j.postExecCmd) + num(j.runtimeEstimation) + q(j.requeueEValues) +
         num(j.initChkpntPeriod) + num(j.migThreshold) + q(j.notifyCmd) + q(j.jobDescription);
    int pairs = j.submitExt ? j.submitExt->num : 0;
    l += num(pairs);
    for (int i = 0; i < pairs; i++)
        l += num(j.submitExt->keys[i]) + q(j.submitExt->values[i]);
    l += num(j.options4) + num(j.numAskedClusters);
    for (int i = 0; i < j.numAskedClusters; i++)
        l += q(j.askedClusters[i]);
    l += q(j.srcCluster) + num(j.srcJobId) + q(j.dstCluster) + num(j.dstJobId) + q(j.flow_id) + q(j.subcwd) +
         q(j.outdir) + q(j.zqTmpls) + q(j.zqVmActions) + num(j.networkOpt) + num(j.nInstance) +
         num(j.nProtocol) + q(j.protocols) + q(j.allocHostfilePath);
    int hosts = j.allocHosts ? j.allocHosts->num : 0;
    l += num(hosts);
    for (int i = 0; i < hosts; i++)
        l += q(j.allocHosts->hosts[i]) + num(j.allocHosts->slots[i]);
    if (j.options4 & 0x200000) {
        l += num(j.nStinFile);
        for (int i = 0; i < j.nStinFile; i++)
            l += num(j.stinFile[i].options) + q(j.stinFile[i].host) + q(j.stinFile[i].name) +
                 q(j.stinFile[i].hash) + num((long long)j.stinFile[i].size) + num(j.stinFile[i].modifyTime);
    }
    if (j.options4 & 0x800000) l += q(j.dataGrp);
    if (j.options4 & 0x1000) {
        l += num(j.numExcludeUsrGroups);
        for (int i = 0; i < j.numExcludeUsrGroups; i++)
            l += q(j.excludeUsrGroups[i]);
    }
    return l + "\n";
}

std::string jobStartLine(const struct jobStartLog &s, int eventTime) {
    std::string l = header("JOB_START", eventTime) + num(s.jobId) + num(s.jStatus) + num(s.jobPid) +
                    num(s.jobPGid) + " 1.0" + num(s.numExHosts);
    for (int i = 0; i < s.numExHosts; i++)
        l += evQuoted(s.execHosts[i]);
    /* The fields behind the hosts, all empty or at their defaults. */
    return l + " \"\" \"\" 0 \"\" 0 \"\" 2147483647 0 \"\" \"\" 0 \"\" 0 0 \"\" -1 0 0 0 0 0 0 0 0 0 0 0\n";
}

std::string jobExtMsgLine(const struct jobExternalMsgLog &m, int eventTime) {
    return header("JOB_EXT_MSG", eventTime) + num(m.jobId) + num(m.idx) + num(m.msgIdx) + num(m.userId) +
           num(m.dataSize) + num((long long)m.postTime) + num(m.dataStatus) + evQuoted(m.desc) +
           evQuoted("user") + " 0 -1\n";
}

} // namespace tqtest
