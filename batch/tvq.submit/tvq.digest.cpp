/* The request integrity digest of a submission request. */
#include "batch/tvq.submit/tvq.digest.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.seed.h"
#include "batch/tvq.submit/tvq.mcache.h"

namespace {

void noMemory(const char *fn, size_t size) {
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: buf malloc (%d) failed: %m", fn, (int)size);
    tvqerrno = TVQE_NO_MEM;
}

/* Copies s into a new heap buffer that a lenData owns. */
bool toLenData(const std::string &s, struct lenData *out, const char *fn) {
    out->data = static_cast<char *>(malloc(s.size() + 1));
    if (out->data == nullptr) {
        noMemory(fn, s.size() + 1);
        return false;
    }
    memcpy(out->data, s.data(), s.size());
    out->data[s.size()] = '\0';
    out->len = (int)s.size();
    return true;
}

/* The part of the authentication record the digest covers: who the user
 * is, and the credential itself where the kind carries one. */
bool authBlock(const struct tavAuth *auth, std::string &out) {
    try {
        out = std::to_string(auth->uid) + std::to_string(auth->gid);
        out.append(auth->tavUserName, boundedLength(auth->tavUserName, sizeof auth->tavUserName));
        if (auth->kind == CLIENT_DCE || auth->kind == CLIENT_XCRED) {
            int len = auth->k.xcred.len;
            out += std::to_string(len);
            if (len > 0 && auth->k.xcred.data != nullptr) out.append(auth->k.xcred.data, (size_t)len);
        } else {
            out += std::to_string(auth->k.filler);
        }
    } catch (...) {
        noMemory("md5sfAuthData", out.size());
        return false;
    }
    return true;
}

} // namespace

int md5SubmitReqData(const struct submitReq *req, struct lenData *out) {
    const char *texts[] = {
        req->jobName,       req->queue,         req->resReq,       req->hostSpec,      req->dependCond,
        req->timeEvent,     req->subHomeDir,    req->inFile,       req->outFile,       req->errFile,
        req->command,       req->inFileSpool,   req->commandSpool, req->chkpntDir,     req->jobFile,
        req->fromHost,      req->cwd,           req->preExecCmd,   req->mailUser,      req->projectName,
        req->loginShell,    req->schedHostType, req->userGroup,    req->exceptList,    req->rsvId,
        req->warningAction, req->jobGroup,      req->sla,          req->licenseProject};
    std::string data;
    try {
        for (const char *t : texts)
            if (t != nullptr) data += t;
        for (int i = 0; req->askedHosts != nullptr && i < req->numAskedHosts; i++)
            if (req->askedHosts[i] != nullptr) data += req->askedHosts[i];
    } catch (...) {
        noMemory("md5StrSubmitReq", data.size());
        return -1;
    }
    return toLenData(data, out, "md5StrSubmitReq") ? 0 : -1;
}

int genDigest(const struct lenData *data, const struct tavAuth *auth, int submitTime, char *out) {
    std::string block;
    if (!authBlock(auth, block)) return -1;
    unsigned char seed[16];
    if (generateSeed(seed, TVQ_SEED_DIGEST) < 0) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    std::string all;
    try {
        if (data->len > 0 && data->data != nullptr) all.append(data->data, (size_t)data->len);
        all += block;
        all += std::to_string(submitTime);
        all.append(reinterpret_cast<const char *>(seed), sizeof seed);
    } catch (...) {
        noMemory("genDigest", all.size());
        return -1;
    }
    unsigned char digest[16];
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char *>(all.data()), (unsigned)all.size());
    MD5Final(digest, &ctx);
    /* The key material must not linger in freed memory. */
    memset(&all[all.size() - sizeof seed], 0, sizeof seed);
    memset(seed, 0, sizeof seed);
    digestH2S(digest, 16, out);
    return 0;
}

char *getNewExtsched(const char *plain, const char *digest, int submitTime) {
    if (plain == nullptr) plain = "";
    std::string when = std::to_string(submitTime);
    size_t size = strlen(plain) + strlen(digest) + when.size() + 64;
    char *framed = static_cast<char *>(malloc(size));
    if (framed == nullptr) {
        noMemory("getNewExtsched", size);
        return nullptr;
    }
    snprintf(framed, size, "%zu|%s|32|%s|%zu|%s", strlen(plain), plain, digest, when.size(), when.c_str());
    return framed;
}

int sealSubmitReq(struct submitReq *req, const struct tavAuth *auth) {
    struct lenData data = {0, nullptr};
    if (md5SubmitReqData(req, &data) < 0) return -1;
    char digest[33];
    int when = (int)req->submitTime;
    int rc = genDigest(&data, auth, when, digest);
    free(data.data);
    if (rc < 0) return -1;
    char *framed = getNewExtsched(req->extsched, digest, when);
    if (framed == nullptr) return -1;
    req->extsched = framed;
    return 0;
}
