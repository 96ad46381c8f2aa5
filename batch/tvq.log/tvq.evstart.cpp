/* The JOB_START body (also PRE_EXEC_START and JOB_ROUTE) and the field
 * groups it shares with the finish records. */
#include "batch/tvq.log/tvq.evstart.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.require/tvq.netreq.h"

using tvqlog::Body;
using tvqlog::Out;

namespace tvqlog {

bool gatedStr(Body &b, bool pass, char **out, const char *name) {
    if (pass) return b.dup(out, name);
    if (dupText(out, "") != 0) return b.fail(TVQE_NO_MEM);
    return true;
}

bool numberNext(const Body &b) {
    const char *p = b.rest();
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    if (*p == '-' || *p == '+') p++;
    return isdigit((unsigned char)*p) != 0;
}

void lenientInt(Body &b, int *v) {
    *v = 0;
    if (numberNext(b)) (void)b.i32(v, "");
}

bool nameList(Body &b, int n, int *num, char ***list, const char *elem, bool nullEmpty) {
    *num = 0;
    if (!b.array(list, n)) return false;
    for (int i = 0; i < n; i++) {
        std::string name = std::string(elem) + "[" + std::to_string(i) + "]";
        std::string text;
        if (!b.str(&text, name.c_str())) return false;
        if (!(nullEmpty && text.empty()) && dupText(&(*list)[i], text) != 0) return b.fail(TVQE_NO_MEM);
        *num = i + 1;
    }
    return true;
}

bool hostList(Body &b, int *num, char ***list, const char *countName, const char *elem) {
    int n;
    if (!b.count(&n, countName, kMinString)) return false;
    if (!nameList(b, n, num, list, elem)) return false;
    int rc = uncompressHostList(num, list);
    return rc == 0 ? true : b.fail(rc);
}

bool pairList(Body &b, int n, int *num, keyValue **kvs, const char *keyName, const char *valueName) {
    *num = 0;
    if (!b.array(kvs, n)) return false;
    for (int i = 0; i < n; i++) {
        /* Counted as soon as the key is there, so a failing value is
         * released with the rest. */
        if (!b.dup(&(*kvs)[i].key, keyName)) return false;
        *num = i + 1;
        if (!b.dup(&(*kvs)[i].value, valueName)) return false;
    }
    return true;
}

bool extPairs(Body &b, submit_ext **ext) {
    int n;
    if (!b.count(&n, " submitExt", kMinInt + kMinString)) return false;
    for (int i = 0; i < n; i++) {
        int key;
        std::string value;
        if (!b.i32(&key, " key") || !b.str(&value, "value")) return false;
        if (add_pair2submit_ext(ext, key, value.c_str()) != 0) return b.fail(TVQE_NO_MEM);
    }
    return true;
}

bool networks(Body &b, int *num, struct networkAlloc **na) {
    int n;
    *num = 0;
    if (!b.count(&n, bare("num_network"), kMinString + kMinInt)) return false;
    if (!b.array(na, n)) return false;
    /* The release goes by the count; zeroed entries release cleanly. */
    *num = n;
    for (int i = 0; i < n; i++) {
        std::string name = "networkID[" + std::to_string(i) + "]";
        if (!b.dup(&(*na)[i].networkID, name.c_str())) return false;
        if (!b.i32(&(*na)[i].num_window, bare("num_window"))) return false;
    }
    return true;
}

bool affinity(Body &b, AffinityJobData **out) {
    std::string text;
    if (!b.str(&text, "affinity")) return false;
    if (text.empty()) return true;
    /* The parser logs why a text does not parse. */
    *out = parseAffinityAllocField(text.c_str());
    return *out != nullptr ? true : b.fail(TVQE_EVENT_FORMAT);
}

void putNames(Out &o, int n, char *const *list) {
    o.i32(n);
    for (int i = 0; i < n; i++)
        strOrEmpty(o, list != nullptr ? list[i] : nullptr);
}

void putPairs(Out &o, int n, const keyValue *kvs) {
    o.i32(n < 0 ? 0 : n);
    for (int i = 0; i < n; i++)
        o.str(kvs[i].key).str(kvs[i].value);
}

void putNetworks(Out &o, int n, const struct networkAlloc *na) {
    o.i32(n < 0 ? 0 : n);
    for (int i = 0; i < n; i++)
        o.str(na[i].networkID).i32(na[i].num_window);
}

void putAffinity(Out &o, const AffinityJobData *aff) {
    if (aff == nullptr) {
        o.str("");
        return;
    }
    char *text = convertAffinityAlloc2Str(aff);
    o.sub(text == nullptr ? TVQE_SYS_CALL : 0);
    if (text != nullptr) o.str(text);
    free(text);
}

void freeStr(char **s) {
    free(*s);
    *s = nullptr;
}

void freeNames(int *num, char ***list) {
    if (*list != nullptr)
        for (int i = 0; i < *num; i++)
            free((*list)[i]);
    free(*list);
    *list = nullptr;
    *num = 0;
}

void freePairs(int *num, keyValue **kvs) {
    if (*kvs != nullptr)
        for (int i = 0; i < *num; i++) {
            free((*kvs)[i].key);
            free((*kvs)[i].value);
        }
    free(*kvs);
    *kvs = nullptr;
    *num = 0;
}

void freeAffinity(AffinityJobData **aff) {
    if (*aff == nullptr) return;
    freeupAffinityJobData(*aff);
    free(*aff);
    *aff = nullptr;
}

void freeFiles(int *num, struct xFile **xf) {
    if (*xf != nullptr)
        for (int i = 0; i < *num; i++) {
            free((*xf)[i].subFn);
            free((*xf)[i].execFn);
        }
    free(*xf);
    *xf = nullptr;
    *num = 0;
}

void freeStageIn(int *num, struct stinfile **files) {
    if (*files != nullptr)
        for (int i = 0; i < *num; i++) {
            free((*files)[i].host);
            free((*files)[i].name);
            free((*files)[i].hash);
        }
    free(*files);
    *files = nullptr;
    *num = 0;
}

void DeepCopy::files(struct xFile **dst, int *num, const struct xFile *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    if ((*dst = static_cast<struct xFile *>(calloc((size_t)srcNum, sizeof **dst))) == nullptr) {
        ok = false;
        return;
    }
    *num = srcNum;
    for (int i = 0; i < srcNum; i++) {
        (*dst)[i].options = src[i].options;
        str(&(*dst)[i].subFn, src[i].subFn);
        str(&(*dst)[i].execFn, src[i].execFn);
    }
}

void DeepCopy::stageIn(struct stinfile **dst, int *num, const struct stinfile *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    copyStageinFile(dst, src, srcNum);
    if (*dst == nullptr)
        ok = false;
    else
        *num = srcNum;
}

void DeepCopy::str(char **dst, const char *src, bool orEmpty) {
    *dst = nullptr;
    if (src == nullptr && !orEmpty) return;
    if ((*dst = strdup(src != nullptr ? src : "")) == nullptr) ok = false;
}

void DeepCopy::names(char ***dst, int *num, char *const *src, int srcNum, bool orEmpty) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    if ((*dst = static_cast<char **>(calloc((size_t)srcNum, sizeof(char *)))) == nullptr) {
        ok = false;
        return;
    }
    *num = srcNum;
    for (int i = 0; i < srcNum; i++)
        str(&(*dst)[i], src[i], orEmpty);
}

void DeepCopy::pairs(keyValue **dst, int *num, const keyValue *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    if ((*dst = static_cast<keyValue *>(calloc((size_t)srcNum, sizeof(keyValue)))) == nullptr) {
        ok = false;
        return;
    }
    *num = srcNum;
    for (int i = 0; i < srcNum; i++) {
        str(&(*dst)[i].key, src[i].key);
        str(&(*dst)[i].value, src[i].value);
    }
}

void DeepCopy::networks(struct networkAlloc **dst, int *num, const struct networkAlloc *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    if ((*dst = copyNetworkAlloc(srcNum, src)) == nullptr) {
        ok = false;
        return;
    }
    *num = srcNum;
}

void DeepCopy::affinity(AffinityJobData **dst, const AffinityJobData *src) {
    *dst = nullptr;
    if (src == nullptr || src->numRequirements <= 0) return;
    if ((*dst = dupAffinityJobData(src)) == nullptr) ok = false;
}

} // namespace tvqlog

namespace {

bool copyExecHosts(Body &b, struct jobStartLog *l) {
    tvqlog::DeepCopy c;
    c.names(&l->allocSlots, &l->numAllocSlots, l->execHosts, l->numExHosts);
    return c.ok ? true : b.fail(TVQE_NO_MEM);
}

const char *jobIdText(const struct jobStartLog *l) {
    return tvq_jobid2str(((int64_t)l->idx << 32) | (uint32_t)l->jobId);
}

bool slotList(Body &b, struct jobStartLog *l) {
    if (!versionAbove(9.13)) return copyExecHosts(b, l);
    if (!tvqlog::numberNext(b)) {
        tq_syslog(LOG_ERR, "%s: Read slot allocation for job <%s> failed. ", "readJobStart", jobIdText(l));
        return b.i32(&l->numAllocSlots, "numAllocSlots");
    }
    int n;
    if (!b.count(&n, "numAllocSlots", tvqlog::kMinString)) return false;
    if (n == 0) return copyExecHosts(b, l);
    if (!tvqlog::nameList(b, n, &l->numAllocSlots, &l->allocSlots, "allocSlots")) return false;
    int rc = uncompressHostList(&l->numAllocSlots, &l->allocSlots);
    return rc == 0 ? true : b.fail(rc);
}

int readStart(Body &b, struct jobStartLog *l) {
    const char *first = "First 6 fields: jobId jStatus jobPid jobPGid hostFactor numExHosts";
    int n;
    b.startScan();
    bool ok = b.i32(&l->jobId, first) && b.i32(&l->jStatus, first, 1) && b.i32(&l->jobPid, first, 2) &&
              b.i32(&l->jobPGid, first, 3) && b.f32(&l->hostFactor, first, 4) && b.i32(&n, first, 5);
    b.endScan();
    if (!ok) return b.err();
    if (n == 0) {
        tq_syslog(LOG_ERR, "%s: The number of execution hosts is zero for job <%s>", "readJobStart",
                  jobIdText(l));
        tvqlog::appendDetail(": numExHosts 0");
        return TVQE_EVENT_FORMAT;
    }
    if (n < 0 || (size_t)n > b.left() / tvqlog::kMinString) {
        tvqlog::appendDetail(": numExHosts");
        return TVQE_EVENT_FORMAT;
    }
    if (!tvqlog::nameList(b, n, &l->numExHosts, &l->execHosts, "execHosts")) return b.err();
    if (int rc = uncompressHostList(&l->numExHosts, &l->execHosts)) return rc;

    bool v22 = versionAtLeast(2.2), above30 = versionAbove(3.0);
    if (!tvqlog::gatedStr(b, v22, &l->queuePreCmd, "queuePreCmd") ||
        !tvqlog::gatedStr(b, v22, &l->queuePostCmd, "queuePostCmd"))
        return b.err();
    if (versionAtLeast(3.0) && !b.i32(&l->jFlags, "jFlags")) return b.err();
    if (!tvqlog::gatedStr(b, above30, &l->userGroup, "userGroup")) return b.err();
    if (above30 && !b.i32(&l->idx, "idx")) return b.err();
    if (!tvqlog::gatedStr(b, versionAtLeast(6.0), &l->additionalInfo, "additionalInfo")) return b.err();
    l->duration4PreemptBackfill = INT_MAX;
    if (versionAbove(6.1) && !b.i32(&l->duration4PreemptBackfill, "duration4PreemptBackfill")) return b.err();
    if (versionAbove(7.03) && !b.i32(&l->jFlags2, "jFlags2")) return b.err();
    bool v91 = versionAtLeast(9.1);
    if (!tvqlog::gatedStr(b, v91, &l->effectiveResReq, "effectiveResReq") ||
        !tvqlog::gatedStr(b, v91, &l->srcCluster, "srcCluster"))
        return b.err();
    if (v91 && !b.i64(&l->srcJobId, tvqlog::bare("srcJobId"))) return b.err();
    if (!tvqlog::gatedStr(b, v91, &l->dstCluster, "dstCluster")) return b.err();
    if (v91 && !b.i64(&l->dstJobId, tvqlog::bare("dstJobId"))) return b.err();
    l->nextStatusNo = -1;
    if (versionAtLeast(9.11)) {
        if (!tvqlog::networks(b, &l->num_network, &l->networkAlloc) || !tvqlog::affinity(b, &l->affinity) ||
            !b.i32(&l->nextStatusNo, tvqlog::bare("nextStatusNo")))
            return b.err();
    }
    if (versionAtLeast(9.12)) tvqlog::lenientInt(b, &l->extraInt1);
    if (!slotList(b, l)) return b.err();
    if (!versionAtLeast(10.1)) return 0;

    int x[6];
    for (int &v : x)
        tvqlog::lenientInt(b, &v);
    l->extraInt2 = x[0];
    l->extraInt3 = x[1];
    l->extraInt4 = x[2];
    l->extraInt5 = x[3];
    l->extraInt6 = x[4];
    l->extraInt7 = x[5];
    if (b.atEnd()) return 0;
    /* An unreadable storage count is no storage list. */
    if (tvqlog::numberNext(b)) {
        if (!b.count(&n, "numStorageInfo", tvqlog::kMinString) ||
            !tvqlog::nameList(b, n, &l->numStorageInfo, &l->storageInfo, "storageInfo", true))
            return b.err();
    }
    if (b.atEnd()) return 0;
    if (!tvqlog::numberNext(b)) {
        /* Records of exactly 10.1 may end before their pairs. */
        if (!versionAbove(10.1)) return 0;
        return b.i32(&n, tvqlog::bare("numkvs")) ? 0 : b.err();
    }
    if (!b.count(&n, tvqlog::bare("numkvs"), 2 * tvqlog::kMinString) ||
        !tvqlog::pairList(b, n, &l->numkvs, &l->kvs, "jobStartLog kvs key", "jobStartLog kvs value"))
        return b.err();
    if (!versionAtLeast(10.108)) return 0;
    if (!b.i32(&n, tvqlog::bare("numExcludeUsrGroups"))) return b.err();
    if (n < 1) return 0;
    if ((size_t)n > b.left() / tvqlog::kMinString) {
        tvqlog::appendDetail(" offset[%d:2] numExcludeUsrGroups", b.offset());
        return TVQE_EVENT_FORMAT;
    }
    if (!tvqlog::nameList(b, n, &l->numExcludeUsrGroups, &l->excludeUsrGroups, "excludeUsrGroups"))
        return b.err();
    return 0;
}

} // namespace

int readJobStart(const char *body, struct jobStartLog *log) {
    if (log == nullptr) return TVQE_BAD_ARG;
    return tvqlog::guarded([&] {
        Body b(body);
        return readStart(b, log);
    });
}

int writeJobStart_ex(FILE *fp, const struct jobStartLog *l, int lineEnd) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jStatus).i32(l->jobPid).i32(l->jobPGid).print(" %3.1f", (double)l->hostFactor);
    o.hosts(l->numExHosts, l->execHosts);
    o.str(l->queuePreCmd).str(l->queuePostCmd).i32(l->jFlags).str(l->userGroup).i32(l->idx);
    tvqlog::strOrEmpty(o, l->additionalInfo).i32(l->duration4PreemptBackfill).i32(l->jFlags2);
    tvqlog::strOrEmpty(o, l->effectiveResReq);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId);
    tvqlog::putNetworks(o, l->num_network, l->networkAlloc);
    tvqlog::putAffinity(o, l->affinity);
    o.i32(l->nextStatusNo).i32(l->extraInt1);
    /* Only the counts are compared: a slot list as long as the execution
     * host list goes out as 0, which readers take for the execution hosts. */
    if (l->numAllocSlots == l->numExHosts)
        o.i32(0);
    else
        o.hosts(l->numAllocSlots, l->allocSlots);
    o.i32(l->extraInt2).i32(l->extraInt3).i32(l->extraInt4);
    o.i32((int)(uint32_t)l->extraInt5).i32((int)(uint32_t)l->extraInt6).i32((int)(uint32_t)l->extraInt7);
    tvqlog::putNames(o, l->numStorageInfo < 0 ? 0 : l->numStorageInfo, l->storageInfo);
    tvqlog::putPairs(o, l->numkvs, l->kvs);
    if (l->numExcludeUsrGroups < 1) {
        o.i32(0);
    } else {
        o.i32(l->numExcludeUsrGroups);
        for (int i = 0; i < l->numExcludeUsrGroups; i++)
            o.str(l->excludeUsrGroups[i]);
    }
    return lineEnd ? o.end() : o.err();
}

void free_jobStartLog(struct jobStartLog *l) {
    if (l == nullptr) return;
    using namespace tvqlog;
    freeNames(&l->numExHosts, &l->execHosts);
    for (char **p : {&l->queuePreCmd, &l->queuePostCmd, &l->userGroup, &l->additionalInfo,
                     &l->effectiveResReq, &l->srcCluster, &l->dstCluster})
        freeStr(p);
    freeNetworkAlloc(l->num_network, l->networkAlloc);
    l->networkAlloc = nullptr;
    l->num_network = 0;
    freeAffinity(&l->affinity);
    freeNames(&l->numAllocSlots, &l->allocSlots);
    freeNames(&l->numStorageInfo, &l->storageInfo);
    freePairs(&l->numkvs, &l->kvs);
    freeNames(&l->numExcludeUsrGroups, &l->excludeUsrGroups);
}

int cp_jobStartLog(struct jobStartLog *d, const struct jobStartLog *s) {
    if (d == nullptr || s == nullptr) return TVQE_BAD_ARG;
    *d = *s;
    tvqlog::DeepCopy c;
    c.names(&d->execHosts, &d->numExHosts, s->execHosts, s->numExHosts);
    for (char **p : {&d->queuePreCmd, &d->queuePostCmd, &d->userGroup, &d->additionalInfo,
                     &d->effectiveResReq, &d->srcCluster, &d->dstCluster}) {
        const char *src = *p;
        c.str(p, src);
    }
    c.networks(&d->networkAlloc, &d->num_network, s->networkAlloc, s->num_network);
    c.affinity(&d->affinity, s->affinity);
    /* A copy holds "" where the reader left a missing name. */
    c.names(&d->allocSlots, &d->numAllocSlots, s->allocSlots, s->numAllocSlots, true);
    c.names(&d->storageInfo, &d->numStorageInfo, s->storageInfo, s->numStorageInfo, true);
    c.pairs(&d->kvs, &d->numkvs, s->kvs, s->numkvs);
    c.names(&d->excludeUsrGroups, &d->numExcludeUsrGroups, s->excludeUsrGroups, s->numExcludeUsrGroups);
    return c.result();
}
