/* The submission request codec and the small codecs it is built from. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrsubmit.int.h"

// Turns a job submission into its wire form and back, and releases what a decode allocated. A
// decode first empties the record; codeBody then walks the items in one order for both directions.
// Texts too long for their place are collected in one id/string set, sent midway by codeKeyedSet
// and put into the record by applySet, so later steps see the final values. Items stand in
// ascending order of the version that introduced them, and a decoder fills in defaults for what
// the sender's header is too old to carry. Small codecs, size estimates and buffer helpers
// complete the set.
int caller_is_daemon = 0;

namespace tvqsub {

const char *const FN = "xdr_submitReq";

void logFail(const char *what) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", FN, what);
}

bool ver(const TAVHeader *hdr, int v) {
    // A missing header counts as older than any version asked for, so a decode without one takes
    // the defaults.
    return hdr != nullptr && hdr->version >= v;
}

bool isEnc(XDR *xdrs) {
    return xdrs->x_op == XDR_ENCODE;
}

bool isDec(XDR *xdrs) {
    return xdrs->x_op == XDR_DECODE;
}

/* Rounded down as the size estimates count strings: length + 1, down to a
 * multiple of 4; 0 for NULL. */
int r4(const char *s) {
    // "ab" gives 0, "abc" and "abcdef" give 4. XDR pads text up to a multiple of 4, so this can be
    // less than the padded text takes; the constants added by the callers belong to the estimate.
    return s == nullptr ? 0 : (int)((strlen(s) + 1) & ~(size_t)3);
}

/* A decoded default: an owned empty string. */
bool setEmpty(char **p) {
    // The old string is freed first, so the field has to be NULL or owned heap memory. It is left
    // NULL when memory runs out.
    free(*p);
    *p = strdup("");
    return *p != nullptr;
}

/* A field with a wire bound and no place in the id/string set.  On decode
 * the receiver's buffer holds limit + 1 bytes. */
bool_t boundedStr(XDR *xdrs, char *s, u_int limit) {
    // The pointer comes by value, so decoded text has to land in the buffer it names; that is why
    // NULL is refused in both directions.
    if (s == nullptr) return FALSE;
    if (isDec(xdrs)) s[0] = '\0';
    return tq_xdrString(xdrs, &s, limit);
}

/* A heap string of at most limit characters in place; a longer one travels
 * in the set (encode).  A decoder allocates limit + 1 bytes for it. */
bool_t longHeapStr(XDR *xdrs, char **s, id_VarStringSet *set, int id, int limit) {
    if (isEnc(xdrs)) return *s != nullptr && xdr_longer_stringNew(xdrs, *s, set, id, limit);
    char *buf = (char *)calloc((size_t)limit + 1, 1);
    if (buf == nullptr) return FALSE;
    if (!tq_xdrString(xdrs, &buf, (u_int)limit)) {
        free(buf);
        return FALSE;
    }
    // The old string goes only after the new one has been read, so a failed read leaves the field
    // unchanged.
    free(*s);
    *s = buf;
    return TRUE;
}

/* A string array behind its count; on decode checked against the bytes
 * left before anything is allocated.  limit 0: heap strings of any length. */
bool_t stringArray(XDR *xdrs, int *count, char ***array, u_int limit) {
    if (!tq_xdrInt(xdrs, count)) return FALSE;
    if (isEnc(xdrs)) {
        if (*count < 0 || (*count > 0 && *array == nullptr)) return FALSE;
        for (int i = 0; i < *count; i++) {
            // An absent string is refused rather than sent as empty, so an encoder needs the first
            // *count entries set.
            if ((*array)[i] == nullptr) return FALSE;
            if (limit > 0 ? !tq_xdrString(xdrs, &(*array)[i], limit) : !xdr_var_string(xdrs, &(*array)[i]))
                return FALSE;
        }
        return TRUE;
    }
    *array = nullptr;
    // The record shows an empty array until the last string has arrived, so a failure below leaves
    // nothing half filled for freeStringArray to walk.
    int n = *count;
    *count = 0;
    if (n == 0) return TRUE;
    // A string takes at least its 4-byte length, so a count of 1000 with 400 bytes left cannot be
    // genuine and gets no memory.
    char **a = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
    if (a == nullptr) {
        logFail("calloc");
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        bool ok;
        if (limit > 0) {
            // Bounded strings get the full limit + 1 bytes whatever their length: 65 for an
            // excluded user group.
            a[i] = (char *)calloc(limit + 1, 1);
            ok = a[i] != nullptr && tq_xdrString(xdrs, &a[i], limit);
        } else {
            ok = xdr_var_string(xdrs, &a[i]);
        }
        if (!ok) {
            // Entry i is freed as well, since it can hold a buffer although its read failed.
            for (int j = 0; j <= i; j++)
                free(a[j]);
            free(a);
            return FALSE;
        }
    }
    *array = a;
    *count = n;
    return TRUE;
}

// Leaves NULL and 0 behind, so a second call does nothing. prepareDecode depends on this: it
// reaches the host and cluster arrays through both releaseDecoded and releaseArrays.
void freeStringArray(int *count, char ***array) {
    if (*array != nullptr)
        for (int i = 0; i < *count; i++)
            free((*array)[i]);
    FREEUP(*array);
    *count = 0;
}

/* Heap strings of the record. */
char *submitReq::*const heapStrings[] = {
    &submitReq::jobName,
    &submitReq::queue,
    &submitReq::resReq,
    &submitReq::dependCond,
    &submitReq::timeEvent,
    &submitReq::command,
    &submitReq::preExecCmd,
    &submitReq::mailUser,
    &submitReq::projectName,
    &submitReq::loginShell,
    &submitReq::schedHostType,
    &submitReq::userGroup,
    &submitReq::exceptList,
    &submitReq::rsvId,
    &submitReq::extsched,
    &submitReq::warningAction,
    &submitReq::jobGroup,
    &submitReq::sla,
    &submitReq::licenseProject,
    &submitReq::app,
    &submitReq::apsString,
    &submitReq::postExecCmd,
    &submitReq::requeueEValues,
    &submitReq::notifyCmd,
    &submitReq::jobDescription,
    &submitReq::flow_id,
    &submitReq::subcwd,
    &submitReq::outdir,
    &submitReq::zqTmpls,
    &submitReq::zqVmActions,
    &submitReq::allocHostfilePath,
    &submitReq::dataGrp,
};

/* Receiver-supplied buffers with their wire limits. */
struct FixedField {
    char *submitReq::*field;
    u_int limit;
};
// allocSubmitReqBuffers sizes the buffers from this table, prepareDecode empties them and
// freeSubmitReqBuffers frees them. The limits have to agree with those used where the fields are
// coded, because a decode writes up to limit + 1 bytes into them.
const FixedField fixedFields[] = {
    {&submitReq::fromHost, SUBREQ_HOSTLEN},     {&submitReq::jobFile, SUBREQ_PATHLEN},
    {&submitReq::inFile, SUBREQ_PATHLEN},       {&submitReq::outFile, SUBREQ_PATHLEN},
    {&submitReq::errFile, SUBREQ_PATHLEN},      {&submitReq::inFileSpool, SUBREQ_PATHLEN},
    {&submitReq::commandSpool, SUBREQ_PATHLEN}, {&submitReq::chkpntDir, SUBREQ_PATHLEN},
    {&submitReq::hostSpec, SUBREQ_HOSTLEN},     {&submitReq::cwd, SUBREQ_PATHLEN},
    {&submitReq::subHomeDir, SUBREQ_PATHLEN},
};

void freeStinFiles(struct submitReq *req) {
    if (req->stinFile != nullptr)
        for (int i = 0; i < req->nStinFile; i++) {
            free(req->stinFile[i].host);
            free(req->stinFile[i].name);
            free(req->stinFile[i].hash);
        }
    FREEUP(req->stinFile);
    req->nStinFile = 0;
}

// After a failed decode this also walks entries that were not reached; the array starts zeroed, so
// their names are NULL.
void freeXf(struct submitReq *req) {
    if (req->xf != nullptr)
        for (int i = 0; i < req->nxf; i++) {
            free(req->xf[i].subFn);
            free(req->xf[i].execFn);
        }
    FREEUP(req->xf);
    req->nxf = 0;
}

/* What the decoder owns before it starts, and what the free pass releases. */
void releaseDecoded(struct submitReq *req) {
    // Serves as the free pass and as the first step of a decode. A new heap string belongs in
    // heapStrings, or it is lost at the next decode into the same record. The fixed buffers are
    // not touched, so the record can be decoded into again.
    for (auto f : heapStrings)
        FREEUP(req->*f);
    FREEUP(req->jobFileData);
    req->jobFileDataLen = 0;
    FREEUP(req->requeue.reqValues);
    req->requeue.numReqValues = 0;
    FREEUP(req->network.protocols);
    freeStinFiles(req);
    freeSubmitExt(&req->submitExt);
    freeStringArray(&req->numAskedHosts, &req->askedHosts);
    freeStringArray(&req->numAskedClusters, &req->askedClusters);
    freeAllocHostInfo(&req->allocHosts);
}

/* On a failed decode: the arrays decoded so far. */
void releaseArrays(struct submitReq *req) {
    // Unlike releaseDecoded, this covers xf, the AFS tokens and the excluded groups, which a
    // successful decode leaves to the record's owner.
    freeStringArray(&req->numAskedHosts, &req->askedHosts);
    freeXf(req);
    freeAFSTokens_(&req->afsTokens);
    freeStringArray(&req->numAskedClusters, &req->askedClusters);
    freeStinFiles(req);
    freeStringArray(&req->numExcludeUsrGroups, &req->excludeUsrGroups);
}

bool prepareDecode(struct submitReq *req) {
    // Frees through the pointers it finds, so the record must be zeroed or come from an earlier
    // decode; uninitialised memory would be passed to free.
    releaseDecoded(req);
    for (const auto &f : fixedFields) {
        // The decoder does not allocate these buffers itself: one missing buffer fails the decode
        // before anything is read from the stream.
        if (req->*f.field == nullptr) return false;
        (req->*f.field)[0] = '\0';
    }
    /* The arrays of the previous decode into this record go too: a record
     * reused from job to job would otherwise lose them at every job. */
    releaseArrays(req);
    FREEUP(req->tgtData);
    req->tgtLen = 0;
    return true;
}

bool_t xfElement(XDR *xdrs, void *xf, TAVHeader *hdr, void *ctx) {
    return xdr_xFile(xdrs, (struct xFile *)xf, hdr, ctx);
}

bool_t stinElement(XDR *xdrs, void *s, TAVHeader *hdr) {
    return xdr_stinfile_(xdrs, (struct stinfile *)s, hdr);
}

// The element is the pointer field itself, so the callee can leave it NULL for an empty list.
bool_t allocHostsElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_allocHostInfo(xdrs, (allocHostInfo **)p, hdr);
}

bool_t requeueValueElement(XDR *xdrs, void *p, TAVHeader *) {
    struct requeueExitValue *v = (struct requeueExitValue *)p;
    if (!tq_xdrInt(xdrs, &v->kind) || !tq_xdrInt(xdrs, &v->value) || !tq_xdrInt(xdrs, &v->valid)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_requeueExitValue", "xdr_int");
        return FALSE;
    }
    return TRUE;
}

/* Replaces a string of the record with one taken from the set. */
void takeString(char **field, id_VarString *e) {
    // Ownership moves to the record. Clearing the entry keeps the later freeId_VarStringSet from
    // freeing the same text.
    free(*field);
    *field = e->varString;
    e->varString = nullptr;
}

/* The same for a receiver-supplied field: the new buffer still holds the
 * field's wire limit, so the record can take another decode even when the
 * peer sent a short text under the field's id. */
bool takeFixed(char **field, id_VarString *e) {
    // A text such as "out" may occupy just a few bytes, while the next decode can write up to 257
    // into the field, so it is moved to a buffer of that size. From 256 characters on, the text's
    // own storage is already large enough.
    size_t len = strlen(e->varString);
    if (len < SUBREQ_PATHLEN) {
        char *buf = (char *)calloc(SUBREQ_PATHLEN + 1, 1);
        if (buf == nullptr) return false;
        memcpy(buf, e->varString, len);
        FREEUP(e->varString);
        e->varString = buf;
    }
    takeString(field, e);
    return true;
}

/* "index name": the name replaces one side of that transfer entry. */
void applyXfName(struct submitReq *req, id_VarString *e) {
    // For "2 /tmp/my file" the third entry gets "/tmp/my file": one blank ends the index and later
    // blanks belong to the name. nxf and xf must be decoded by then.
    const char *text = e->varString;
    char *end = nullptr;
    errno = 0;
    long idx = strtol(text, &end, 10);
    // A malformed prefix or an index outside the list is not a decode error; the entry keeps the
    // name that travelled in place.
    if (errno != 0 || end == text || *end != ' ' || idx < 0 || idx >= req->nxf || req->xf == nullptr) return;
    char *name = strdup(end + 1);
    if (name == nullptr) return;
    char **side = e->id == SUBREQ_ID_XF_SUBFN ? &req->xf[idx].subFn : &req->xf[idx].execFn;
    free(*side);
    *side = name;
}

/* Twelve decimal values; missing ones stay -1. */
void parseLimits64(int64_t *lim, const char *text) {
    // Reads the blank-separated form prepareSet writes, in slot order. It stops at the first text
    // that is no number or overflows 64 bits: "100 200 x" sets slots 0 and 1, and the other slots
    // keep the -1 that codeKeyedSet stored.
    const char *p = text;
    for (int i = 0; i < SUBREQ_NLIMITS; i++) {
        char *end = nullptr;
        errno = 0;
        long long v = strtoll(p, &end, 10);
        if (end == p || errno != 0) return;
        lim[i] = (int64_t)v;
        p = end;
    }
}

bool applySet(struct submitReq *req, id_VarStringSet *set) {
    // Entries overwrite what the earlier steps read in place. Texts moved into the record are
    // cleared in the set, and the rest stay there for the caller to free. A false result fails the
    // whole decode.
    for (int i = 0; i < set->setC; i++) {
        id_VarString *e = &set->idVarStringV[i];
        if (e->varString == nullptr) continue;
        switch (e->id) {
        case SUBREQ_ID_INFILE:
            if (!takeFixed(&req->inFile, e)) return false;
            break;
        case SUBREQ_ID_OUTFILE:
            if (!takeFixed(&req->outFile, e)) return false;
            break;
        case SUBREQ_ID_ERRFILE:
            if (!takeFixed(&req->errFile, e)) return false;
            break;
        case SUBREQ_ID_CWD:
            if (!takeFixed(&req->cwd, e)) return false;
            break;
        // These ids have to equal XFILE_ID_SUBFN and XFILE_ID_EXECFN, under which the entry
        // encoder files its long names.
        case SUBREQ_ID_XF_SUBFN:
        case SUBREQ_ID_XF_EXECFN: applyXfName(req, e); break;
        case SUBREQ_ID_COMMAND: takeString(&req->command, e); break;
        case SUBREQ_ID_JOBNAME: takeString(&req->jobName, e); break;
        case SUBREQ_ID_INFILESPOOL:
            if (!takeFixed(&req->inFileSpool, e)) return false;
            break;
        case SUBREQ_ID_COMMANDSPOOL:
            if (!takeFixed(&req->commandSpool, e)) return false;
            break;
        case SUBREQ_ID_CHKPNTDIR:
            /* The peer chooses the length: it must fit the buffer. */
            if (strlen(e->varString) > SUBREQ_PATHLEN) return false;
            // Copied into the receiver's buffer instead of replacing it; 256 characters and the
            // terminating zero just fit.
            strcpy(req->chkpntDir, e->varString);
            break;
        case SUBREQ_ID_USERGROUP: takeString(&req->userGroup, e); break;
        case SUBREQ_ID_JOBDESCRIPTION: takeString(&req->jobDescription, e); break;
        case SUBREQ_ID_PROJECTNAME:
            // The pair is added first, because takeString empties the entry.
            if (add_pair2submit_ext(&req->submitExt, e->id, e->varString) != 0) return false;
            takeString(&req->projectName, e);
            break;
        case SUBREQ_ID_RLIMITS64: parseLimits64(req->rLimits64, e->varString); break;
        default:
            // An id without a field of its own is kept as an extension pair, and prepareSet sends
            // those pairs again, so it survives a decode and a new encode.
            if (add_pair2submit_ext(&req->submitExt, e->id, e->varString) != 0) return false;
            break;
        }
    }
    return true;
}

/* The set's entries that this request adds after its long fields. */
bool prepareSet(struct submitReq *req, id_VarStringSet *set) {
    // A NULL description fails the encode; a job without one needs an empty string here.
    if (req->jobDescription == nullptr ||
        add_VarStringSet(set, SUBREQ_ID_JOBDESCRIPTION, req->jobDescription) != 1) {
        logFail("add_VarStringSet");
        return false;
    }
    std::string lim;
    // Slots are written in index order, each followed by a blank: limits 5, -1, 7 start the text
    // "5 -1 7 ". parseLimits64 relies on that order.
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        lim += std::to_string((long long)req->rLimits64[i]) + " ";
    if (add_VarStringSet(set, SUBREQ_ID_RLIMITS64, lim.c_str()) != 1) {
        logFail("add_VarStringSet");
        return false;
    }
    const submit_ext *ext = req->submitExt;
    // Extension pairs share the id space of the set, so a pair whose key has a case in applySet
    // lands in that field at the receiver.
    for (int i = 0; ext != nullptr && i < ext->num; i++) {
        if (ext->values[i] == nullptr || add_VarStringSet(set, ext->keys[i], ext->values[i]) != 1) {
            logFail("add_VarStringSet");
            return false;
        }
    }
    return true;
}

bool limits(XDR *xdrs, struct submitReq *req) {
    int n = SUBREQ_NLIMITS;
    if (isEnc(xdrs)) {
        // Encoding in a daemon changes the caller's record: a 64-bit limit that fits replaces the
        // 32-bit one. For a larger value, such as 5000000000, rLimits is sent as it stands and the
        // true value travels in the set.
        if (caller_is_daemon)
            for (int i = 0; i < SUBREQ_NLIMITS; i++)
                if (req->rLimits64[i] <= INT_MAX) req->rLimits[i] = (int)req->rLimits64[i];
        if (!tq_xdrInt(xdrs, &n)) return false;
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            if (!tq_xdrInt(xdrs, &req->rLimits[i])) return false;
        return true;
    }
    if (!tq_xdrInt(xdrs, &n) || n < 0) return false;
    // Without this check a huge count would keep the loop below running. A negative remainder
    // skips it.
    long left = tq_xdrRemaining(xdrs);
    if (left >= 0 && (unsigned long)n * 4 > (unsigned long)left) return false;
    // A sender with fewer limits leaves the rest at -1, which means no limit.
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        req->rLimits[i] = -1;
    for (int i = 0; i < n; i++) {
        int v = 0;
        if (!tq_xdrInt(xdrs, &v)) return false;
        // Values beyond the twelfth are read and dropped, so that the stream stays in step for the
        // next item.
        if (i < SUBREQ_NLIMITS) req->rLimits[i] = v;
    }
    return true;
}

bool counted(XDR *xdrs, int *len, char **data) {
    if (!tq_xdrInt(xdrs, len)) return false;
    if (*len < 0) return false;
    // A length of 0 may come with a NULL pointer; nothing follows the count then.
    if (isEnc(xdrs)) return *len == 0 || (*data != nullptr && tq_xdrOpaque(xdrs, *data, (u_int)*len));
    *data = nullptr;
    if (*len == 0) return true;
    // The last argument asks for one spare byte behind the data, which is not part of *len.
    char *buf = (char *)tq_xdrAlloc(xdrs, *len, 1, TQ_XDR_MAX_BYTES, 1, 1);
    if (buf == nullptr || !tq_xdrOpaque(xdrs, buf, (u_int)*len)) {
        free(buf);
        *len = 0;
        return false;
    }
    *data = buf;
    return true;
}

bool stinFiles(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    if (!tq_xdrInt(xdrs, &req->nStinFile)) return false;
    if (isDec(xdrs)) {
        int n = req->nStinFile;
        // The count stays 0 until the array exists, so a release after a failed allocation does
        // not walk a NULL array.
        req->nStinFile = 0;
        req->stinFile = nullptr;
        if (n != 0) {
            req->stinFile =
                (struct stinfile *)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(struct stinfile), 0);
            if (req->stinFile == nullptr) {
                tvqerrno = TVQE_NO_MEM;
                return false;
            }
            req->nStinFile = n;
        }
    } else if (req->nStinFile < 0 || (req->nStinFile > 0 && req->stinFile == nullptr)) {
        return false;
    }
    for (int i = 0; i < req->nStinFile; i++)
        if (!xdr_arrayElement(xdrs, &req->stinFile[i], hdr, stinElement, nullptr)) return false;
    return true;
}

bool xferFiles(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    if (!tq_xdrInt(xdrs, &req->nxf)) return false;
    if (isDec(xdrs)) {
        int n = req->nxf;
        req->nxf = 0;
        req->xf = nullptr;
        if (n != 0) {
            req->xf = (struct xFile *)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(struct xFile), 0);
            if (req->xf == nullptr) return false;
            req->nxf = n;
        }
    } else if (req->nxf < 0 || (req->nxf > 0 && req->xf == nullptr)) {
        return false;
    }
    for (int i = 0; i < req->nxf; i++) {
        // The index travels with a long name so that the receiver finds the entry again. ctx lives
        // on the stack and is valid just for this call.
        struct xFileXdrCtx ctx = {i, set};
        if (!xdr_arrayElement(xdrs, &req->xf[i], hdr, (xdrFunc_t)(void *)xfElement, &ctx)) return false;
    }
    return true;
}

/* Heap string, or on decode the empty default for an older sender. */
bool strFrom(XDR *xdrs, char **s, const TAVHeader *hdr, int v) {
    // An encoder writes the field whatever the header says. That works because items come in
    // ascending version order: a decoder reads the items its header version covers and leaves the
    // later ones. With header version 12, rsvId (11) is read and jobGroup (13) becomes "".
    if (isEnc(xdrs) || ver(hdr, v)) return xdr_var_string(xdrs, s) != 0;
    return setEmpty(s);
}

bool intFrom(XDR *xdrs, int *i, const TAVHeader *hdr, int v, int dflt) {
    // Same rule as strFrom, with the caller's default for an older sender.
    if (isEnc(xdrs) || ver(hdr, v)) return tq_xdrInt(xdrs, i) != 0;
    *i = dflt;
    return true;
}

/* The items every version sends: options, queue, resources, names,
 * files, hosts, limits, times, directories, transferred files and tokens. */
static bool codeHead(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    const bool enc = isEnc(xdrs);
    const char *const sEnc = "XDR_ENCODE:xdr_string";
    const char *const vEnc = "XDR_ENCODE:xdr_var_string";
    const char *const lEnc = "XDR_ENCODE:xdr_longer_string";
    const char *const sDec = "XDR_DECODE:xdr_string";
    const char *const vDec = "XDR_DECODE:xdr_var_string";

    if (!tq_xdrUInt(xdrs, (u_int *)&req->options)) return logFail("xdr_u_int"), false;
    if (!xdr_var_string(xdrs, &req->queue) || !xdr_var_string(xdrs, &req->resReq))
        return logFail("xdr_var_string"), false;
    if (!tq_xdrInt(xdrs, &req->numProcessors)) return logFail("xdr_int"), false;
    if (!boundedStr(xdrs, req->fromHost, SUBREQ_HOSTLEN)) return logFail(enc ? sEnc : sDec), false;
    if (!xdr_var_string(xdrs, &req->dependCond)) return logFail(enc ? vEnc : vDec), false;
    if (enc) {
        // Long names and commands go into the set. The decoder reads whatever stands in place as a
        // plain string, and applySet replaces it later.
        if (req->jobName == nullptr || !xdr_longer_string(xdrs, req->jobName, set, SUBREQ_ID_JOBNAME) ||
            req->command == nullptr || !xdr_longer_string(xdrs, req->command, set, SUBREQ_ID_COMMAND))
            return logFail(lEnc), false;
    } else if (!xdr_var_string(xdrs, &req->jobName) || !xdr_var_string(xdrs, &req->command)) {
        return logFail(vDec), false;
    }
    if (!boundedStr(xdrs, req->jobFile, SUBREQ_PATHLEN)) return logFail(enc ? sEnc : sDec), false;
    // On decode these texts go into the receiver's buffers; a longer one arrives in the set and
    // then takes the buffer's place.
    if (!xdr_longer_string(xdrs, req->inFile, set, SUBREQ_ID_INFILE) ||
        !xdr_longer_string(xdrs, req->outFile, set, SUBREQ_ID_OUTFILE) ||
        !xdr_longer_string(xdrs, req->errFile, set, SUBREQ_ID_ERRFILE))
        return logFail(enc ? lEnc : sDec), false;
    if (!xdr_var_string(xdrs, &req->preExecCmd)) return logFail("xdr_var_string"), false;
    if (!boundedStr(xdrs, req->hostSpec, SUBREQ_HOSTLEN)) return logFail("xdr_string"), false;
    if (!stringArray(xdrs, &req->numAskedHosts, &req->askedHosts, 0)) return logFail("xdr_int"), false;
    // These are the 32-bit limits; the 64-bit ones follow in the keyed set and are reconciled
    // there.
    if (!limits(xdrs, req)) return false;
    if (!xdr_time_t(xdrs, &req->submitTime) || !xdr_time_t(xdrs, &req->beginTime) ||
        !xdr_time_t(xdrs, &req->termTime))
        return false;
    if (!tq_xdrInt(xdrs, &req->umask) || !tq_xdrInt(xdrs, &req->sigValue) ||
        !tq_xdrInt(xdrs, &req->restartPid))
        return false;
    if (!xdr_time_t(xdrs, &req->chkpntPeriod)) return false;
    // The two directories changed places at version 21. A decoder goes by the header, an encoder
    // by hubClientHdrVersion: at 20 chkpntDir comes first, at 21 or at the unset -1 subHomeDir
    // does. Reading them in the wrong order would swap the paths without an error.
    bool chkpntFirst = enc ? (hubClientHdrVersion >= 1 && hubClientHdrVersion <= 20) : !ver(hdr, 21);
    auto home = [&] { return boundedStr(xdrs, req->subHomeDir, SUBREQ_PATHLEN) != 0; };
    auto chk = [&] { return xdr_longer_string(xdrs, req->chkpntDir, set, SUBREQ_ID_CHKPNTDIR) != 0; };
    if (chkpntFirst ? !(chk() && home()) : !(home() && chk())) return false;
    if (!xdr_longer_string(xdrs, req->cwd, set, SUBREQ_ID_CWD)) return false;
    // The transfer list has to be complete before the set is applied, because the set's long names
    // refer to it by index.
    if (!xferFiles(xdrs, req, hdr, set)) return false;
    if (!xdr_afsTokens(xdrs, &req->afsTokens, hdr)) return false;
    return true;
}

/* Versions 3 to 17: mail user and project up to the application. */
static bool codeFrom3(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    const bool enc = isEnc(xdrs);
    if (!strFrom(xdrs, &req->mailUser, hdr, 3) || !strFrom(xdrs, &req->projectName, hdr, 3)) return false;
    if (enc || ver(hdr, 4)) {
        if (!tq_xdrInt(xdrs, &req->iowellPort) || !tq_xdrInt(xdrs, &req->maxNumProcessors) ||
            !xdr_var_string(xdrs, &req->loginShell) || !xdr_var_string(xdrs, &req->schedHostType))
            return false;
    } else {
        req->iowellPort = 0;
        // numProcessors was decoded in codeHead, so an older sender's maximum equals its plain
        // request.
        req->maxNumProcessors = req->numProcessors;
        if (!setEmpty(&req->loginShell)) return false;
        // Unlike loginShell, this stays NULL for a sender before version 4 instead of becoming an
        // empty string.
        req->schedHostType = nullptr;
    }
    if (enc || ver(hdr, 5)) {
        // A user group of more than 60 characters goes into the set, and applySet then replaces
        // the short field.
        if (!xdr_var_string(xdrs, &req->timeEvent) ||
            !longHeapStr(xdrs, &req->userGroup, set, SUBREQ_ID_USERGROUP, SUBREQ_UGROUPLEN) ||
            !xdr_var_string(xdrs, &req->exceptList) || !tq_xdrInt(xdrs, &req->options2))
            return false;
    } else {
        if (!setEmpty(&req->timeEvent) || !setEmpty(&req->userGroup) || !setEmpty(&req->exceptList))
            return false;
        req->options2 = 0;
    }
    // Left out in both directions below version 8, unlike the strFrom fields, which an encoder
    // writes anyway. A decoder then keeps the empty buffers from prepareDecode.
    if (ver(hdr, 8) && (!xdr_longer_string(xdrs, req->inFileSpool, set, SUBREQ_ID_INFILESPOOL) ||
                        !xdr_longer_string(xdrs, req->commandSpool, set, SUBREQ_ID_COMMANDSPOOL)))
        return logFail("xdr_longer_string"), false;
    if (!intFrom(xdrs, &req->userPriority, hdr, 8, -1)) return false;
    if (!strFrom(xdrs, &req->rsvId, hdr, 11)) return false;
    if (!strFrom(xdrs, &req->jobGroup, hdr, 13) || !strFrom(xdrs, &req->sla, hdr, 13) ||
        !strFrom(xdrs, &req->extsched, hdr, 13) || !strFrom(xdrs, &req->warningAction, hdr, 13) ||
        !intFrom(xdrs, &req->warningTimePeriod, hdr, 13, -1))
        return false;
    if (!strFrom(xdrs, &req->licenseProject, hdr, 14)) return false;
    // Below version 17 no job file data travels, and a decoded record keeps length 0 and NULL.
    if (ver(hdr, 17) && !counted(xdrs, &req->jobFileDataLen, &req->jobFileData)) return false;
    if (!intFrom(xdrs, &req->options3, hdr, 17, 0) || !strFrom(xdrs, &req->app, hdr, 17)) return false;
    return true;
}

/* The keyed set of version 17 (its long texts and, from 23, the wide
 * limits), with the limit defaults of a decode. */
static bool codeKeyedSet(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    const bool enc = isEnc(xdrs);
    // Has to run after codeHead and codeFrom3 have put their long texts into the set, and before
    // the set is written below.
    if (enc && ver(hdr, 23) && !prepareSet(req, set)) return false;
    if (!enc) {
        // The defaults go in before applySet, which overwrites the slots the sender filled.
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            req->rLimits64[i] = -1;
        if (!ver(hdr, 23)) {
            if (!setEmpty(&req->jobDescription)) return false;
            // The option bit is cleared with the text, so the options do not announce a
            // description that never arrived.
            req->options3 &= ~SUB3_JOB_DESCRIPTION;
        }
    }
    if (ver(hdr, 17)) {
        if (!xdr_id_VarStringSet(xdrs, set)) return false;
        if (!enc) {
            bool ok = applySet(req, set);
            freeId_VarStringSet(set);
            // The entries are already freed; a count of 0 keeps the final freeId_VarStringSet in
            // xdr_submitReq from visiting them again.
            set->setC = 0;
            if (!ok) return false;
        }
    }
    // The 32-bit value wins unless the 64-bit one is too large for it. A slot at -1 with rLimits
    // 2000 becomes 2000, while 5000000000 stays. This needs both the limits from codeHead and the
    // applied set.
    if (!enc && caller_is_daemon)
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            if (req->rLimits64[i] <= INT_MAX) req->rLimits64[i] = req->rLimits[i];
    return true;
}

/* Versions 18 to 30: priority string up to the data group. */
static bool codeFrom18(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    const bool enc = isEnc(xdrs);
    if (!strFrom(xdrs, &req->apsString, hdr, 18)) return false;
    if (!strFrom(xdrs, &req->postExecCmd, hdr, 19) || !intFrom(xdrs, &req->runtimeEstimation, hdr, 19, -1))
        return false;
    if (!strFrom(xdrs, &req->requeueEValues, hdr, 20)) return false;
    // Older senders need no default here: prepareDecode left the requeue list empty.
    if ((enc || ver(hdr, 20)) && !xdr_requeue(xdrs, &req->requeue, hdr)) return false;
    if (!intFrom(xdrs, &req->initChkpntPeriod, hdr, 20, 0) || !intFrom(xdrs, &req->migThreshold, hdr, 20, -1))
        return false;
    if (!strFrom(xdrs, &req->notifyCmd, hdr, 21)) return false;
    // Without a command from the sender the bit would promise one, so it is cleared.
    if (!enc && !ver(hdr, 21)) req->options3 &= ~SUB3_NOTIFY_CMD;
    if (!intFrom(xdrs, &req->options4, hdr, 25, 0)) return false;
    if (enc || ver(hdr, 26)) {
        if (!stringArray(xdrs, &req->numAskedClusters, &req->askedClusters, 0)) return false;
        if (!xdr_var_string(xdrs, &req->flow_id)) return false;
    } else if (!setEmpty(&req->flow_id)) {
        return false;
    }
    // Gated by the header for the encoder too: below version 26 neither the length nor the data is
    // written.
    if (ver(hdr, 26)) {
        if (!counted(xdrs, &req->tgtLen, &req->tgtData)) return false;
    } else if (!enc) {
        req->tgtLen = 0;
        req->tgtData = nullptr;
    }
    if (enc || ver(hdr, 26)) {
        if (!xdr_var_string(xdrs, &req->subcwd)) return false;
    } else {
        free(req->subcwd);
        // An older sender has no separate subcwd, so it gets a copy of cwd. The set has been
        // applied by now, so a long cwd is copied in full.
        if ((req->subcwd = strdup(req->cwd)) == nullptr) return false;
    }
    if (!strFrom(xdrs, &req->outdir, hdr, 26) || !strFrom(xdrs, &req->zqTmpls, hdr, 26) ||
        !strFrom(xdrs, &req->zqVmActions, hdr, 26))
        return false;
    if (enc || ver(hdr, 27)) {
        if (!xdr_networkReq(xdrs, &req->network, hdr)) return false;
    } else {
        req->network.options = 0;
        req->network.nInstance = 0;
        req->network.nProtocol = 0;
        req->network.protocols = nullptr;
    }
    if (!strFrom(xdrs, &req->allocHostfilePath, hdr, 30)) return false;
    if (enc || ver(hdr, 30)) {
        if (!xdr_arrayElement(xdrs, &req->allocHosts, hdr, allocHostsElement, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", FN, "xdr_arrayElement", "xdr_allocHostInfo");
            return false;
        }
        if (!stinFiles(xdrs, req, hdr)) return false;
        // dataGrp may be NULL on encode and is then sent as an empty string.
        if (!xdr_var_string2(xdrs, &req->dataGrp)) return false;
    } else if (!setEmpty(&req->dataGrp)) {
        return false;
    }
    return true;
}

/* The excluded user groups: flagged in the header of version 34, always
 * sent from 35. */
static bool codeExcludedGroups(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    const bool enc = isEnc(xdrs);
    bool groups = false;
    if (hdr != nullptr && hdr->version == 34) {
        // Encoding changes the caller's header: the bit announces the groups to the receiver, so
        // the header has to go out with the value it has after this step.
        if (enc) hdr->reserved0 |= SUBREQ_HDR_EXCLGROUPS;
        groups = (hdr->reserved0 & SUBREQ_HDR_EXCLGROUPS) != 0;
    } else {
        groups = ver(hdr, 35);
    }
    // When nothing is read, a decoded record keeps the empty list from prepareDecode.
    if (groups && !stringArray(xdrs, &req->numExcludeUsrGroups, &req->excludeUsrGroups, SUBREQ_EXCLGROUPLEN))
        return logFail("xdr_int"), false;
    return true;
}

/* Every item in wire order; false on any failure. */
bool codeBody(XDR *xdrs, struct submitReq *req, TAVHeader *hdr, id_VarStringSet *set) {
    // The order of the calls is the wire format. The set gathers long texts in the first two steps
    // and is sent in the third, so a text added to it after codeKeyedSet would not travel. A new
    // item belongs at the end, under a higher version, or older decoders would misread what
    // follows.
    return codeHead(xdrs, req, hdr, set) && codeFrom3(xdrs, req, hdr, set) &&
           codeKeyedSet(xdrs, req, hdr, set) && codeFrom18(xdrs, req, hdr) &&
           codeExcludedGroups(xdrs, req, hdr);
}

} // namespace tvqsub

using namespace tvqsub;

// The free pass needs no header. An encode is not read-only: it can change rLimits in a daemon and
// reserved0 in a version-34 header.
bool_t xdr_submitReq(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releaseDecoded(req);
        return TRUE;
    }
    if (isDec(xdrs) && !prepareDecode(req)) return FALSE;
    id_VarStringSet set;
    set.setC = 0;
    bool ok = codeBody(xdrs, req, hdr, &set);
    // On encode the set holds the long texts, the limits and the extension pairs, and is released
    // whether or not coding worked.
    freeId_VarStringSet(&set);
    // Releases the arrays and tgtData that the free pass would leave behind. Strings already
    // decoded stay in the record until the free pass or the next decode releases them.
    if (!ok && isDec(xdrs)) {
        releaseArrays(req);
        FREEUP(req->tgtData);
        req->tgtLen = 0;
    }
    return ok ? TRUE : FALSE;
}

bool_t xdr_submitReq_short(XDR *xdrs, struct submitReq *req, TAVHeader *) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    // Decode and free both start by releasing the old strings, so the record must be zeroed or
    // hold heap strings. fromHost comes back as a string of its own length, not the 65-byte buffer
    // that a decode by xdr_submitReq needs.
    if (xdrs->x_op != XDR_ENCODE) {
        FREEUP(req->jobName);
        FREEUP(req->queue);
        FREEUP(req->fromHost);
        if (xdrs->x_op == XDR_FREE) return TRUE;
    }
    return xdr_var_string(xdrs, &req->jobName) && xdr_var_string(xdrs, &req->queue) &&
           xdr_var_string(xdrs, &req->fromHost) && xdr_time_t(xdrs, &req->submitTime);
}

bool_t xdr_VAR_stringA(XDR *xdrs, char **s) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    // NULL goes out as an empty string, through a local pointer so that the caller's field stays
    // NULL.
    if (xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return xdr_var_string(xdrs, &empty);
    }
    if (!xdr_var_string(xdrs, s)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_VAR_stringA", "xdr_string");
        return FALSE;
    }
    return TRUE;
}

// Codes the same form as xdr_VAR_stringA, but leaves reporting a failure to the caller.
bool_t xdr_var_string2(XDR *xdrs, char **s) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return xdr_var_string(xdrs, &empty);
    }
    return xdr_var_string(xdrs, s);
}

bool_t xdr_stinfile_(XDR *xdrs, struct stinfile *s, TAVHeader *) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(s->host);
        FREEUP(s->name);
        FREEUP(s->hash);
        return TRUE;
    }
    // The pointers are cleared first, so that the entry can be freed even when a later string
    // fails. Strings from an earlier decode have to be released before, as prepareDecode does.
    if (xdrs->x_op == XDR_DECODE) s->host = s->name = s->hash = nullptr;
    return tq_xdrInt(xdrs, &s->options) && xdr_var_string2(xdrs, &s->host) &&
           xdr_var_string2(xdrs, &s->name) && xdr_var_string2(xdrs, &s->hash) &&
           xdr_ulonglong(xdrs, &s->size) && xdr_time_t(xdrs, &s->modifyTime);
}

bool_t xdr_requeue(XDR *xdrs, struct requeue *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->reqValues);
        r->numReqValues = 0;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &r->numReqValues)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_requeue", "xdr_int");
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        int n = r->numReqValues;
        // Count and array are set together once the memory exists, so a failure before that leaves
        // an empty list.
        r->numReqValues = 0;
        r->reqValues = nullptr;
        if (n == 0) return TRUE;
        // The count is checked at 16 bytes for each value: 1000 values would need 16000 bytes, so
        // a shorter remainder refuses them.
        r->reqValues = (struct requeueExitValue *)tq_xdrAlloc(xdrs, n, 16, TQ_XDR_MAX_COUNT,
                                                              sizeof(struct requeueExitValue), 0);
        if (r->reqValues == nullptr) return FALSE;
        r->numReqValues = n;
    } else if (r->numReqValues < 0 || (r->numReqValues > 0 && r->reqValues == nullptr)) {
        return FALSE;
    }
    for (int i = 0; i < r->numReqValues; i++) {
        if (!xdr_arrayElement(xdrs, &r->reqValues[i], hdr, requeueValueElement, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_requeue", "xdr_arrayElement",
                      "xdr_requeueExitValues");
            // Only a decode drops the array; on encode it belongs to the caller.
            if (xdrs->x_op == XDR_DECODE) {
                FREEUP(r->reqValues);
                r->numReqValues = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_networkReq(XDR *xdrs, struct networkReq *n, TAVHeader *) {
    if (xdrs == nullptr || n == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(n->protocols);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) n->protocols = nullptr;
    if (!tq_xdrInt(xdrs, &n->options) || !tq_xdrInt(xdrs, &n->nInstance) || !tq_xdrInt(xdrs, &n->nProtocol))
        return FALSE;
    // The protocol text has no marker of its own: both sides decide by nProtocol, so with 0 an
    // encoder leaves it out even when protocols is set, and a decoder leaves the pointer NULL.
    if (n->nProtocol > 0) return xdr_var_string(xdrs, &n->protocols);
    return TRUE;
}

int xdrsize_networkReq(const struct networkReq *n) {
    if (n == nullptr) return 20;
    // "tcp,ib" adds 4 (7 rounded down), giving 24.
    return 20 + (n->protocols != nullptr ? r4(n->protocols) : 0);
}

int xdrIdVarStrSubSize(const struct submitReq *req) {
    if (req == nullptr) return 1288;
    // Counts a text as long from 255 characters on; NULL and shorter ones add nothing.
    auto longer = [](const char *s) { return s != nullptr && strlen(s) > 254; };
    int size = 1288;
    // A cwd of 300 characters gives 1296 + 300 = 1596, and an inFile of 400 then adds 8 + 400, for
    // 2004. Apart from cwd and the three file names no field is looked at.
    if (longer(req->cwd)) size = 1296 + r4(req->cwd);
    for (const char *s : {req->inFile, req->errFile, req->outFile})
        if (longer(s)) size += 8 + r4(s);
    return size;
}

int xdrsize_submit_ext(const submit_ext *ext) {
    if (ext == nullptr) return 0;
    // An extension without pairs still counts 4 bytes, while a missing one counts 0. One pair with
    // the value "gpu=1" gives 4 + 12 + 4 = 20.
    int size = 4;
    for (int i = 0; i < ext->num; i++)
        size += 12 + (ext->values[i] != nullptr ? r4(ext->values[i]) : 0);
    return size;
}

int allocSubmitReqBuffers(struct submitReq *req) {
    if (req == nullptr) return -1;
    for (const auto &f : fixedFields) {
        // Overwrites the pointers without freeing them, so buffers from an earlier call must be
        // released first.
        if ((req->*f.field = (char *)calloc(f.limit + 1, 1)) == nullptr) {
            // Walks the whole table, including fields not reached yet; those have to be NULL,
            // which is why the record must start zeroed.
            for (const auto &g : fixedFields)
                FREEUP(req->*g.field);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
    }
    return 0;
}

void freeSubmitReqBuffers(struct submitReq *req) {
    if (req == nullptr) return;
    // Complements the free pass, which releases the other strings and arrays; neither frees what
    // the other leaves, so a full cleanup needs both, in either order. A new decode into the
    // record fails until allocSubmitReqBuffers has run again.
    for (const auto &f : fixedFields)
        FREEUP(req->*f.field);
    freeXf(req);
    freeAFSTokens_(&req->afsTokens);
    FREEUP(req->tgtData);
    req->tgtLen = 0;
    freeStringArray(&req->numExcludeUsrGroups, &req->excludeUsrGroups);
}
