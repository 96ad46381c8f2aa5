/* The remote-cluster form of the submission request. */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrrmtsub.h"
#include "batch/tvq.proto/tvq.xdrsubmit.int.h"

using namespace tvqsub;

namespace {

// Both halves of the codec log under this one name, so the text passed to fail() is what tells the
// steps apart.
const char *const FN = "xdr_submitReq4Rmt";

/* Longest transfer file name a set entry may carry. */
const size_t XF_NAME_MAX = 4096;

// A NULL header counts as older than any version. A decode then takes the defaults, and an encode
// leaves out the parts that are gated by ver() alone.
bool ver(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

bool isEnc(XDR *xdrs) {
    return xdrs->x_op == XDR_ENCODE;
}

// Returns false so that a codec step can log and give up in a single return statement.
bool fail(const char *what) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", FN, what);
    return false;
}

/* Heap strings the remote form does not carry: a decoded record holds
 * empty ones so that it can be passed on. */
char *submitReq::*const notCarried[] = {
    &submitReq::apsString,
    &submitReq::flow_id,
    &submitReq::allocHostfilePath,
};

/* Heap strings of the extension part, released before it decodes. */
char *submitReq::*const extStrings[] = {
    &submitReq::extsched,    &submitReq::warningAction,  &submitReq::licenseProject, &submitReq::app,
    &submitReq::postExecCmd, &submitReq::requeueEValues, &submitReq::notifyCmd,      &submitReq::subcwd,
    &submitReq::outdir,      &submitReq::zqTmpls,        &submitReq::zqVmActions,    &submitReq::dataGrp,
};

/* Set ids that become submission extension pairs. */
const int extPairIds[] = {1007, 1012, 1013, 1028, 1036, 1037, 1038, 1040, 1044, 1058, 1070,
                          1071, 1072, 1073, 1078, 1079, 1080, 1081, 1082, 1085, 1088, 1089,
                          1090, 1092, 1103, 1104, 1105, 1106, 1109, 1110, 1111};

// An id that is neither listed here nor handled by a case in applySet is skipped without an error,
// so a new pair id must be added to the table to get through.
bool isExtPairId(int id) {
    for (int k : extPairIds)
        if (k == id) return true;
    return false;
}

/* "index name": the name, up to its first white space, replaces the first
 * (id 8) or second (id 9) name of that transfer entry.  An index outside
 * the entries or an over-long name is ignored. */
void applyXfName(struct submitReq *req, const id_VarString *e) {
    const char *text = e->varString;
    char *end = nullptr;
    // strtol reports an overflow only through errno, which therefore has to be cleared first.
    errno = 0;
    long idx = strtol(text, &end, 10);
    // The index counts from 0 and must be followed by exactly one space. With nxf = 3, "2 /tmp/a
    // b" puts "/tmp/a" into xf[2], while "3 /tmp/a" is ignored. A second space makes the name
    // empty, which is ignored too.
    if (errno != 0 || end == text || *end != ' ' || idx < 0 || idx >= req->nxf || req->xf == nullptr) return;
    const char *name = end + 1;
    size_t len = strcspn(name, " \t\n\r\f\v");
    if (len == 0 || len > XF_NAME_MAX) return;
    // The copy is made before the old name is freed, so the entry keeps its name when memory runs
    // out.
    char *copy = strndup(name, len);
    if (copy == nullptr) return;
    char **side = e->id == SUBREQ_ID_XF_SUBFN ? &req->xf[idx].subFn : &req->xf[idx].execFn;
    free(*side);
    *side = copy;
}

// Moves the values of a decoded set into the request. It must run after preBody, which has read
// the plain forms of these fields and the transfer entries that an index may point to. Entries
// without text are skipped. A failed takeFixed or extension pair stops the walk, with the earlier
// entries already applied.
bool applySet(struct submitReq *req, id_VarStringSet *set) {
    for (int i = 0; i < set->setC; i++) {
        id_VarString *e = &set->idVarStringV[i];
        if (e->varString == nullptr) continue;
        bool ok = true;
        switch (e->id) {
        case SUBREQ_ID_INFILE: ok = takeFixed(&req->inFile, e); break;
        case SUBREQ_ID_OUTFILE: ok = takeFixed(&req->outFile, e); break;
        case SUBREQ_ID_ERRFILE: ok = takeFixed(&req->errFile, e); break;
        case SUBREQ_ID_CWD: ok = takeFixed(&req->cwd, e); break;
        case SUBREQ_ID_INFILESPOOL: ok = takeFixed(&req->inFileSpool, e); break;
        case SUBREQ_ID_COMMANDSPOOL: ok = takeFixed(&req->commandSpool, e); break;
        case SUBREQ_ID_CHKPNTDIR: ok = takeFixed(&req->chkpntDir, e); break;
        case SUBREQ_ID_COMMAND: takeString(&req->command, e); break;
        case SUBREQ_ID_JOBNAME: takeString(&req->jobName, e); break;
        case SUBREQ_ID_PREEXEC: takeString(&req->preExecCmd, e); break;
        case SUBREQ_ID_JOBDESCRIPTION: takeString(&req->jobDescription, e); break;
        case SUBREQ_ID_XF_SUBFN:
        case SUBREQ_ID_XF_EXECFN: applyXfName(req, e); break;
        // Limits the text does not give keep the -1 that extBody stored, which later selects the
        // 32-bit value.
        case SUBREQ_ID_RLIMITS64: parseLimits64(req->rLimits64, e->varString); break;
        // The name is kept twice, as an extension pair and as projectName. The latter replaces the
        // name read by preBody, which the encoder cuts to RMTSUB_PROJECTLEN characters.
        case SUBREQ_ID_PROJECTNAME:
            ok = add_pair2submit_ext(&req->submitExt, e->id, e->varString) == 0;
            if (ok) takeString(&req->projectName, e);
            break;
        default:
            if (isExtPairId(e->id)) ok = add_pair2submit_ext(&req->submitExt, e->id, e->varString) == 0;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

/* The older part's limits: the 32-bit values follow the 64-bit ones, -1
 * for a value a 32-bit word cannot hold. */
bool rmtLimits(XDR *xdrs, struct submitReq *req) {
    if (!isEnc(xdrs)) return limits(xdrs, req);
    int n = SUBREQ_NLIMITS;
    if (!tq_xdrInt(xdrs, &n)) return false;
    for (int i = 0; i < SUBREQ_NLIMITS; i++) {
        int64_t v = req->rLimits64[i];
        // Encoding also rewrites rLimits in the caller's request. A limit of 4096 is sent as 4096,
        // one of 3000000000 as -1.
        req->rLimits[i] = v >= INT_MIN && v <= INT_MAX ? (int)v : -1;
        if (!tq_xdrInt(xdrs, &req->rLimits[i])) return false;
    }
    return true;
}

/* The project name as the older part sends it: its first characters only. */
bool projectName(XDR *xdrs, struct submitReq *req) {
    if (!isEnc(xdrs)) return xdr_var_string(xdrs, &req->projectName) != 0;
    // A request without a project name cannot be encoded.
    if (req->projectName == nullptr) return false;
    // The cut is made on a copy, so the request keeps its full name. strnlen stops at the limit or
    // at the end of the name, whichever comes first.
    std::string cut(req->projectName, strnlen(req->projectName, RMTSUB_PROJECTLEN));
    char *p = cut.data();
    return xdr_var_string(xdrs, &p) != 0;
}

// Codes the older part. The order of the calls is the wire format for both directions, so a new
// field cannot be put in between. Strings passed along with set and an id can also travel in the
// set, which extBody sends or applies later; the set must therefore outlive this call.
bool preBody(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    const bool enc = isEnc(xdrs);
    if (!tq_xdrUInt(xdrs, (u_int *)&req->options)) return fail("xdr_u_int");
    if (!xdr_var_string(xdrs, &req->queue) || !xdr_var_string(xdrs, &req->resReq))
        return fail("xdr_var_string");
    if (!tq_xdrInt(xdrs, &req->numProcessors)) return fail("xdr_int");
    if (!boundedStr(xdrs, req->fromHost, SUBREQ_HOSTLEN)) return fail("xdr_string");
    if (!xdr_var_string(xdrs, &req->dependCond)) return fail("xdr_var_string");
    // The encoder needs the set for these two strings, while the decoder reads them as plain ones
    // and lets applySet replace them if the set has an entry. A NULL job name or command fails the
    // encode.
    if (enc) {
        if (req->jobName == nullptr || !xdr_longer_string(xdrs, req->jobName, set, SUBREQ_ID_JOBNAME) ||
            req->command == nullptr || !xdr_longer_string(xdrs, req->command, set, SUBREQ_ID_COMMAND))
            return fail("xdr_longer_string");
    } else if (!xdr_var_string(xdrs, &req->jobName) || !xdr_var_string(xdrs, &req->command)) {
        return fail("xdr_var_string");
    }
    if (!boundedStr(xdrs, req->jobFile, SUBREQ_PATHLEN)) return fail("xdr_string");
    if (!xdr_longer_string(xdrs, req->inFile, set, SUBREQ_ID_INFILE) ||
        !xdr_longer_string(xdrs, req->outFile, set, SUBREQ_ID_OUTFILE) ||
        !xdr_longer_string(xdrs, req->errFile, set, SUBREQ_ID_ERRFILE))
        return fail("xdr_longer_string");
    if (!longHeapStr(xdrs, &req->preExecCmd, set, SUBREQ_ID_PREEXEC, 512))
        return fail("xdr_longer_stringNew");
    if (!boundedStr(xdrs, req->hostSpec, SUBREQ_HOSTLEN)) return fail("xdr_string");
    if (!stringArray(xdrs, &req->numAskedHosts, &req->askedHosts, 0)) return fail("xdr_int");
    if (!rmtLimits(xdrs, req)) return fail("xdr_int");
    if (!xdr_time_t(xdrs, &req->submitTime) || !xdr_time_t(xdrs, &req->beginTime) ||
        !xdr_time_t(xdrs, &req->termTime))
        return fail("xdr_time_t");
    if (!tq_xdrInt(xdrs, &req->umask) || !tq_xdrInt(xdrs, &req->sigValue) ||
        !tq_xdrInt(xdrs, &req->restartPid))
        return fail("xdr_int");
    if (!xdr_time_t(xdrs, &req->chkpntPeriod)) return fail("xdr_time_t");
    if (!xdr_longer_string(xdrs, req->chkpntDir, set, SUBREQ_ID_CHKPNTDIR) ||
        !boundedStr(xdrs, req->subHomeDir, SUBREQ_PATHLEN) ||
        !xdr_longer_string(xdrs, req->cwd, set, SUBREQ_ID_CWD))
        return fail("xdr_longer_string");
    if (!xferFiles(xdrs, req, hdr, set)) return fail("xdr_xFile");
    if (!xdr_afsTokens(xdrs, &req->afsTokens, hdr)) return fail("xdr_afsTokens");

    // Where the test reads "enc || ver()", an encode sends the fields whatever version the header
    // names. Only a decode looks at the version, and fills in defaults for an older sender.
    if (enc || ver(hdr, 3)) {
        if (!xdr_var_string(xdrs, &req->mailUser) || !projectName(xdrs, req)) return fail("xdr_var_string");
    } else if (!setEmpty(&req->mailUser) || !setEmpty(&req->projectName)) {
        return false;
    }
    if (enc || ver(hdr, 4)) {
        if (!tq_xdrInt(xdrs, &req->iowellPort) || !tq_xdrInt(xdrs, &req->maxNumProcessors) ||
            !xdr_var_string(xdrs, &req->loginShell) || !xdr_var_string(xdrs, &req->schedHostType))
            return fail("xdr_var_string");
    } else {
        req->iowellPort = 0;
        // An older sender knows no maximum, so the request asks for a fixed number: 4 processors
        // become 4 at least and 4 at most.
        req->maxNumProcessors = req->numProcessors;
        if (!setEmpty(&req->loginShell)) return false;
        FREEUP(req->schedHostType);
    }
    if (!strFrom(xdrs, &req->timeEvent, hdr, 5) || !strFrom(xdrs, &req->userGroup, hdr, 5) ||
        !strFrom(xdrs, &req->exceptList, hdr, 5) || !intFrom(xdrs, &req->options2, hdr, 5, 0))
        return fail("xdr_var_string");
    if (ver(hdr, 8) && (!xdr_longer_string(xdrs, req->inFileSpool, set, SUBREQ_ID_INFILESPOOL) ||
                        !xdr_longer_string(xdrs, req->commandSpool, set, SUBREQ_ID_COMMANDSPOOL)))
        return fail("xdr_longer_string");
    if (!intFrom(xdrs, &req->userPriority, hdr, 8, -1)) return fail("xdr_int");
    if (!strFrom(xdrs, &req->rsvId, hdr, 11)) return fail("xdr_var_string");
    if (!enc) {
        /* The remote form carries neither a job group nor a service class. */
        if (!setEmpty(&req->jobGroup) || !setEmpty(&req->sla)) return false;
        // The group name has just been set to empty, so the option bit must not announce one.
        req->options2 &= ~SUB2_JOB_GROUP;
    }
    return true;
}

// Codes the extension part, which must follow preBody on the same stream and with the same set.
// Option bits decide whether some fields are on the wire at all, so options3 has to be coded
// before the fields that depend on it.
bool extBody(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    const bool enc = isEnc(xdrs);
    if (!strFrom(xdrs, &req->extsched, hdr, 13) || !strFrom(xdrs, &req->warningAction, hdr, 13) ||
        !intFrom(xdrs, &req->warningTimePeriod, hdr, 13, -1))
        return fail("xdr_var_string");
    if (!strFrom(xdrs, &req->licenseProject, hdr, 14)) return fail("xdr_var_string");
    if (!intFrom(xdrs, &req->options3, hdr, 17, 0)) return fail("xdr_int");
    // Both sides test the same bit: without SUB3_APP no string is sent, and the decoder stores an
    // empty one instead of reading.
    if ((req->options3 & SUB3_APP) && (enc || ver(hdr, 17))) {
        if (!xdr_var_string(xdrs, &req->app)) return fail("xdr_var_string");
    } else if (!enc && !setEmpty(&req->app)) {
        return false;
    }

    // The last entries have to be in the set before it is sent below; preBody has added its own by
    // now.
    if (enc && ver(hdr, 23) && !prepareSet(req, set)) return fail("add_VarStringSet");
    if (!enc) {
        // -1 marks a limit as not given. It has to be stored before applySet runs, as the fallback
        // below relies on it.
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            req->rLimits64[i] = -1;
        if (!ver(hdr, 23)) {
            if (!setEmpty(&req->jobDescription)) return false;
            // No description can arrive from a sender older than 23, so its bit is dropped along
            // with the text.
            req->options3 &= ~SUB3_JOB_DESCRIPTION;
        }
    }
    if (ver(hdr, 17)) {
        if (!xdr_id_VarStringSet(xdrs, set)) return fail("xdr_id_VarStringSet");
        if (!enc) {
            bool ok = applySet(req, set);
            freeId_VarStringSet(set);
            // The wrapper frees this set once more at its end, so the count must not refer to
            // released entries.
            set->setC = 0;
            if (!ok) return fail("applySet");
        }
    }
    if (!enc)
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            if (req->rLimits64[i] < 0) req->rLimits64[i] = req->rLimits[i];

    // The post-exec command needs a set of its own, because the first one has already been coded
    // at this point.
    id_VarStringSet set2;
    set2.setC = 0;
    // The lambda gives all the early returns one way out, so that set2 is released exactly once
    // below.
    bool ok = [&] {
        if ((req->options3 & SUB3_POST_EXEC) && (enc || ver(hdr, 19))) {
            if (!longHeapStr(xdrs, &req->postExecCmd, &set2, SUBREQ_ID_POSTEXEC, 512))
                return fail("xdr_longer_stringNew");
        } else if (!enc && !setEmpty(&req->postExecCmd)) {
            return false;
        }
        if ((req->options3 & SUB3_RUNTIME_EST) && (enc || ver(hdr, 19))) {
            if (!tq_xdrInt(xdrs, &req->runtimeEstimation)) return fail("xdr_int");
        } else if (!enc) {
            req->runtimeEstimation = -1;
        }
        if (enc || ver(hdr, 20)) {
            if (!xdr_var_string(xdrs, &req->requeueEValues) || !xdr_requeue(xdrs, &req->requeue, hdr))
                return fail("xdr_requeue");
            if (!tq_xdrInt(xdrs, &req->initChkpntPeriod)) return fail("xdr_int");
        } else {
            if (!setEmpty(&req->requeueEValues)) return false;
            // Only the fields are reset here. The old array was released by xdr_submitReq4Rmt_ext
            // before the decode began, and the same holds for the ticket, network and stinFile
            // defaults further down.
            req->requeue.numReqValues = 0;
            req->requeue.reqValues = nullptr;
            req->initChkpntPeriod = 0;
        }
        if ((req->options3 & SUB3_MIG_THRESHOLD) && (enc || ver(hdr, 20))) {
            if (!tq_xdrInt(xdrs, &req->migThreshold)) return fail("xdr_int");
        } else if (!enc) {
            req->migThreshold = -1;
        }
        // This must come after postExecCmd has been coded, since that step can add to set2 on
        // encode and its plain value is replaced from set2 on decode. Entries with other ids are
        // dropped.
        if (ver(hdr, 21)) {
            if (!xdr_id_VarStringSet(xdrs, &set2)) return fail("xdr_id_VarStringSet");
            if (!enc)
                for (int i = 0; i < set2.setC; i++)
                    if (set2.idVarStringV[i].id == SUBREQ_ID_POSTEXEC &&
                        set2.idVarStringV[i].varString != nullptr)
                        takeString(&req->postExecCmd, &set2.idVarStringV[i]);
        }
        return true;
    }();
    freeId_VarStringSet(&set2);
    if (!ok) return false;

    if (!strFrom(xdrs, &req->notifyCmd, hdr, 21)) return fail("xdr_var_string");
    // A sender older than 21 brings no notify command, so the bit is cleared to match.
    if (!enc && !ver(hdr, 21)) req->options3 &= ~SUB3_NOTIFY_CMD;
    if (!intFrom(xdrs, &req->options4, hdr, 25, 0)) return fail("xdr_int");
    if (enc || ver(hdr, 26)) {
        /* The forwarded ticket is a credential: it is never logged. */
        if (!counted(xdrs, &req->tgtLen, &req->tgtData)) return fail("xdr_opaque");
        if (!xdr_var_string(xdrs, &req->subcwd) || !xdr_var_string(xdrs, &req->outdir) ||
            !xdr_var_string(xdrs, &req->zqTmpls) || !xdr_var_string(xdrs, &req->zqVmActions))
            return fail("xdr_var_string");
    } else {
        req->tgtLen = 0;
        req->tgtData = nullptr;
        free(req->subcwd);
        // Without a submission directory of its own the request takes cwd. This works only after
        // applySet, which may have replaced cwd with the value from the set.
        if ((req->subcwd = strdup(req->cwd)) == nullptr) return false;
        if (!setEmpty(&req->outdir) || !setEmpty(&req->zqTmpls) || !setEmpty(&req->zqVmActions)) return false;
    }
    if (enc || ver(hdr, 27)) {
        if (!xdr_networkReq(xdrs, &req->network, hdr)) return fail("xdr_networkReq");
    } else {
        req->network.options = 0;
        req->network.nInstance = 0;
        req->network.nProtocol = 0;
        req->network.protocols = nullptr;
    }
    if (enc || ver(hdr, 30)) {
        if (!stinFiles(xdrs, req, hdr)) return fail("xdr_stinfile_");
        if (!xdr_var_string2(xdrs, &req->dataGrp)) return fail("xdr_var_string2");
    } else {
        req->nStinFile = 0;
        req->stinFile = nullptr;
        if (!setEmpty(&req->dataGrp)) return false;
    }
    return true;
}

} // namespace

// First half of the codec. On success the set is left to the caller with its entries, because
// xdr_submitReq4Rmt_ext still has to send them. On failure it is emptied here.
bool_t xdr_submitReq4Rmt_pre60(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    if (xdrs == nullptr || req == nullptr || set == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releaseDecoded(req);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE && !prepareDecode(req)) return FALSE;
    if (preBody(xdrs, req, hdr, set)) return TRUE;
    freeId_VarStringSet(set);
    // The wrapper frees the set after a failure as well, hence the zero count.
    set->setC = 0;
    if (xdrs->x_op == XDR_DECODE) {
        freeXf(req);
        freeStringArray(&req->numAskedHosts, &req->askedHosts);
    }
    return FALSE;
}

// Second half of the codec, to be called only after the first has succeeded, with the same
// request, header and set. A free through this half releases just the job description and the
// extension pairs.
bool_t xdr_submitReq4Rmt_ext(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    if (xdrs == nullptr || req == nullptr || set == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(req->jobDescription);
        freeSubmitExt(&req->submitExt);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // Values left from an earlier decode are released up front, because extBody sets several
        // of these pointers to NULL without freeing them.
        for (auto f : extStrings)
            FREEUP(req->*f);
        FREEUP(req->requeue.reqValues);
        req->requeue.numReqValues = 0;
        FREEUP(req->network.protocols);
        FREEUP(req->tgtData);
        req->tgtLen = 0;
        freeStinFiles(req);
    }
    if (extBody(xdrs, req, hdr, set)) {
        if (xdrs->x_op == XDR_DECODE)
            for (auto f : notCarried)
                if (req->*f == nullptr && !setEmpty(&(req->*f))) return FALSE;
        return TRUE;
    }
    freeId_VarStringSet(set);
    set->setC = 0;
    if (xdrs->x_op == XDR_DECODE) {
        // The transfer entries were decoded by the first half, but a failure here makes the whole
        // request unusable, so they go as well.
        freeXf(req);
        FREEUP(req->extsched);
        freeStinFiles(req);
    }
    return FALSE;
}

// Entry point for the whole request: runs the two halves in wire order over one shared set.
bool_t xdr_submitReq4Rmt(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releaseDecoded(req);
        return TRUE;
    }
    id_VarStringSet set;
    // The set is released at the end even if nothing was ever added, so it has to start out empty.
    memset(&set, 0, sizeof set);
    // The && keeps the second half from running on a stream whose position is unknown after the
    // first has failed.
    bool ok = xdr_submitReq4Rmt_pre60(xdrs, req, hdr, &set) && xdr_submitReq4Rmt_ext(xdrs, req, hdr, &set);
    freeId_VarStringSet(&set);
    return ok ? TRUE : FALSE;
}
