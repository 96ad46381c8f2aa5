/* Temporary stand-ins; see standin.jobq.h for the units that replace them. */
#include "batch/standin.jobq.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.error.h"

int hubClientHdrVersion = -1;

int add_pair2submit_ext(submit_ext **ext, int key, const char *value) {
    if (ext == nullptr) return -1;
    const char *v = value != nullptr ? value : "";
    if (*ext != nullptr)
        for (int i = 0; i < (*ext)->num; i++)
            if ((*ext)->keys[i] == key) {
                char *copy = strdup(v);
                if (copy == nullptr) return -1;
                free((*ext)->values[i]);
                (*ext)->values[i] = copy;
                return 0;
            }
    if (*ext == nullptr && (*ext = (submit_ext *)calloc(1, sizeof(submit_ext))) == nullptr) return -1;
    submit_ext *e = *ext;
    int *keys = (int *)realloc(e->keys, sizeof(int) * (size_t)(e->num + 1));
    if (keys != nullptr) e->keys = keys;
    char **values =
        keys != nullptr ? (char **)realloc(e->values, sizeof(char *) * (size_t)(e->num + 1)) : nullptr;
    if (values != nullptr) e->values = values;
    char *copy = values != nullptr ? strdup(v) : nullptr;
    if (copy == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    e->keys[e->num] = key;
    e->values[e->num] = copy;
    e->num++;
    return 0;
}

void freeSubmitExt(submit_ext **ext) {
    if (ext == nullptr || *ext == nullptr) return;
    for (int i = 0; i < (*ext)->num; i++)
        free((*ext)->values[i]);
    free((*ext)->keys);
    free((*ext)->values);
    free(*ext);
    *ext = nullptr;
}

int xdrsize_submit_ext(const submit_ext *ext) {
    if (ext == nullptr) return 0;
    int n = 4;
    for (int i = 0; i < ext->num; i++)
        n += 12 + (ext->values[i] != nullptr ? ((int)strlen(ext->values[i]) + 1) & ~3 : 0);
    return n;
}

void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx) {
    if (jobId64 == TVQ_JOBID_NONE) {
        *jobId = -1;
        *arrayIdx = 0;
        return;
    }
    *jobId = (int)(jobId64 & 0xFFFFFFFF);
    *arrayIdx = (int)((jobId64 >> 32) & 0x7FFFFFFF);
}

void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx) {
    if (jobId == -1) {
        *jobId64 = TVQ_JOBID_NONE;
        return;
    }
    *jobId64 = ((int64_t)(arrayIdx & 0x7FFFFFFF) << 32) | (int64_t)(uint32_t)jobId;
}

void freePendingReasonInfo(struct pendingReasonInfo *info) {
    if (info == nullptr) return;
    if (info->refEntries != nullptr)
        for (int i = 0; i < info->numRefEntries; i++)
            FREEUP(info->refEntries[i].refs);
    FREEUP(info->refEntries);
    info->numRefEntries = 0;
}

void freeQgInfo(struct qgInfo *info) {
    if (info == nullptr) return;
    FREEUP(info->requestId);
    for (int i = 0; info->hosts != nullptr && i < info->numHosts; i++)
        FREEUP(info->hosts[i]);
    for (int i = 0; info->actions != nullptr && i < info->numActions; i++)
        FREEUP(info->actions[i]);
    FREEUP(info->hosts);
    FREEUP(info->actions);
    info->numHosts = 0;
    info->numActions = 0;
}

bool_t xdr_keyVal(XDR *xdrs, struct keyVal *kv, TAVHeader *) {
    if (xdrs == nullptr || kv == nullptr) return FALSE;
    if (xdrs->x_op == XDR_DECODE) kv->key = kv->val = nullptr;
    if (xdr_var_string(xdrs, &kv->key) && xdr_var_string(xdrs, &kv->val)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        FREEUP(kv->key);
        FREEUP(kv->val);
    }
    return FALSE;
}

bool_t xdr_kvs(XDR *xdrs, int *count, struct keyVal **kvs, TAVHeader *hdr) {
    if (xdrs == nullptr || count == nullptr || kvs == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int n = xdrs->x_op == XDR_ENCODE ? *count : 0;
    if (!xdr_int(xdrs, &n)) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; i < n; i++)
            if (!xdr_arrayElement(xdrs, &(*kvs)[i], hdr, (xdrFunc_t)xdr_keyVal, nullptr)) return FALSE;
        return TRUE;
    }
    *count = 0;
    *kvs = nullptr;
    if (n == 0) return TRUE;
    struct keyVal *list =
        (struct keyVal *)tq_xdrAlloc(xdrs, n, 12, TQ_XDR_MAX_COUNT, sizeof(struct keyVal), 0);
    if (list == nullptr) return FALSE;
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &list[i], hdr, (xdrFunc_t)xdr_keyVal, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_kvs", "xdr_arrayElement", "kvs");
            for (int j = 0; j < i; j++) {
                free(list[j].key);
                free(list[j].val);
            }
            free(list);
            return FALSE;
        }
    *count = n;
    *kvs = list;
    return TRUE;
}

int xdrsize_keyVal(const struct keyVal *kv) {
    if (kv == nullptr) return 0;
    int n = 0;
    for (const char *s : {kv->key, kv->val})
        n += 8 + (s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0);
    return n;
}

/* Peers before version 15 carry no group reply, so there is nothing to
 * do; from 15 on the real codec is needed and the stand-in fails. */
bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *, TAVHeader *hdr) {
    if (xdrs == nullptr) return FALSE;
    return xdrs->x_op == XDR_FREE || (hdr != nullptr && hdr->version < 15);
}
