/* Size estimate of an encoded submission request: it sizes the send buffer,
 * so it may be generous but must never fall below what the codec writes. */
#include "batch/tvq.submit/tvq.subsize.h"

#include <string.h>

#include <initializer_list>

#include "batch/tvq.proto/tvq.xdr.h"

namespace {

/* Length + 1 rounded down to 4, and length + 5 rounded down to 4. */
int r(const char *s) {
    return s == nullptr ? 0 : (int)((strlen(s) + 1) & ~(size_t)3);
}

int q(const char *s) {
    return s == nullptr ? 0 : (int)((strlen(s) + 5) & ~(size_t)3);
}

} // namespace

int xdrSubReqSize(const struct submitReq *req) {
    int n = 0;
    for (const char *s : {req->queue,         req->fromHost,      req->dependCond,     req->timeEvent,
                          req->jobName,       req->command,       req->jobFile,        req->inFile,
                          req->outFile,       req->errFile,       req->inFileSpool,    req->commandSpool,
                          req->preExecCmd,    req->hostSpec,      req->chkpntDir,      req->subHomeDir,
                          req->cwd,           req->mailUser,      req->projectName,    req->exceptList,
                          req->rsvId,         req->userGroup,     req->jobGroup,       req->sla,
                          req->extsched,      req->warningAction, req->licenseProject, req->loginShell,
                          req->schedHostType, req->app,           req->apsString,      req->flow_id,
                          req->subcwd,        req->outdir,        req->postExecCmd})
        n += r(s);
    n += 2108;
    if (req->resReq != nullptr) n += (int)(strlen(req->resReq) & ~(size_t)3) + 8;
    n += r(req->requeueEValues) + 44 + 24 * req->requeue.numReqValues;
    for (int i = 0; i < req->numAskedHosts; i++)
        n += q(req->askedHosts[i]) + 4;
    for (int i = 0; i < req->numAskedClusters; i++)
        n += q(req->askedClusters[i]) + 4;
    for (int i = 0; i < req->numExcludeUsrGroups; i++)
        n += q(req->excludeUsrGroups[i]) + 4;
    for (int i = 0; i < req->nxf; i++)
        n += 52 + q(req->xf[i].subFn) + q(req->xf[i].execFn);
    n += (req->jobFileDataLen & ~3) + 56;
    n += r(req->notifyCmd) + 8 + r(req->jobDescription) + 12;
    n += xdrsize_submit_ext(req->submitExt) + 24;
    n += (req->tgtLen & ~3) + 8;
    for (const char *s : {req->zqTmpls, req->zqVmActions, req->allocHostfilePath})
        if (s != nullptr) n += r(s) + 8;
    n += xdrsize_networkReq(&req->network) + xdrsize_allocHostInfo(req->allocHosts) + 4;
    for (int i = 0; i < req->nStinFile; i++)
        n += 56 + r(req->stinFile[i].host) + r(req->stinFile[i].name) + r(req->stinFile[i].hash);
    n += r(req->dataGrp) + 8;
    return n;
}
