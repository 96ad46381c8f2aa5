/* Temporary stand-ins; see standin.subcodec.h for the units that replace
 * them. */
#include "batch/standin.subcodec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/base.h"

namespace tvqScStandin {

int hubClientHdrVersion = -1;

void setHubClientHdrVersion(int version) {
    hubClientHdrVersion = version;
}

int add_pair2submit_ext(submit_ext **ext, int key, const char *value) {
    if (ext == nullptr) return -1;
    char *copy = strdup(value != nullptr ? value : "");
    if (copy == nullptr) return -1;
    submit_ext *e = *ext;
    if (e == nullptr) {
        e = (submit_ext *)calloc(1, sizeof *e);
        if (e == nullptr) {
            free(copy);
            return -1;
        }
        *ext = e;
    }
    for (int i = 0; i < e->num; i++) {
        if (e->keys[i] == key) {
            free(e->values[i]);
            e->values[i] = copy;
            return 0;
        }
    }
    int *keys = (int *)realloc(e->keys, sizeof(int) * (size_t)(e->num + 1));
    if (keys != nullptr) e->keys = keys;
    char **values =
        keys != nullptr ? (char **)realloc(e->values, sizeof(char *) * (size_t)(e->num + 1)) : nullptr;
    if (values == nullptr) {
        free(copy);
        return -1;
    }
    e->values = values;
    e->keys[e->num] = key;
    e->values[e->num] = copy;
    e->num++;
    return 0;
}

void freeSubmitExt(submit_ext **ext) {
    if (ext == nullptr || *ext == nullptr) return;
    for (int i = 0; i < (*ext)->num; i++)
        free((*ext)->values[i]);
    free((*ext)->values);
    free((*ext)->keys);
    free(*ext);
    *ext = nullptr;
}

void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx) {
    if (jobId64 == -1) {
        *jobId = -1;
        *arrayIdx = 0;
        return;
    }
    *jobId = (int)(jobId64 & 0xFFFFFFFF);
    *arrayIdx = (int)((jobId64 >> 32) & 0x7FFFFFFF);
}

void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx) {
    if (jobId == -1) {
        *jobId64 = -1;
        return;
    }
    *jobId64 = ((int64_t)(arrayIdx & 0x7FFFFFFF) << 32) | (uint32_t)jobId;
}

namespace {

/* One transfer name: in place when shorter than 256 characters, else as
 * "index name" in the request's set under the id. */
bool_t xFileName(XDR *xdrs, char **name, int id, struct xFileXdrCtx *ctx) {
    if (xdrs->x_op == XDR_ENCODE) {
        const char *n = *name != nullptr ? *name : "";
        std::string text = n;
        if (text.size() > 255) text = std::to_string(ctx != nullptr ? ctx->index : 0) + " " + text;
        return xdr_longer_string(xdrs, text.data(), ctx != nullptr ? ctx->set : nullptr, id);
    }
    char *buf = (char *)calloc(257, 1);
    if (buf == nullptr) return FALSE;
    if (!xdr_string(xdrs, &buf, 256)) {
        free(buf);
        return FALSE;
    }
    *name = buf;
    return TRUE;
}

} // namespace

bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, TAVHeader *hdr, void *where) {
    struct xFileXdrCtx *ctx = (struct xFileXdrCtx *)where;
    if (xdrs == nullptr || xf == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(xf->subFn);
        FREEUP(xf->execFn);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        xf->subFn = nullptr;
        xf->execFn = nullptr;
    }
    if (!xFileName(xdrs, &xf->subFn, 8, ctx) || !xFileName(xdrs, &xf->execFn, 9, ctx) ||
        !xdr_int(xdrs, &xf->options)) {
        if (xdrs->x_op == XDR_DECODE) {
            FREEUP(xf->subFn);
            FREEUP(xf->execFn);
        }
        return FALSE;
    }
    if (hdr == nullptr || hdr->version < 17) return TRUE;
    id_VarStringSet own;
    own.setC = 0;
    if (!xdr_id_VarStringSet(xdrs, &own)) {
        if (xdrs->x_op == XDR_DECODE) {
            FREEUP(xf->subFn);
            FREEUP(xf->execFn);
        }
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        for (int i = 0; i < own.setC; i++) {
            id_VarString *e = &own.idVarStringV[i];
            char **target = e->id == 8 ? &xf->subFn : e->id == 9 ? &xf->execFn : nullptr;
            if (target == nullptr) continue;
            free(*target);
            *target = e->varString;
            e->varString = nullptr;
        }
        freeId_VarStringSet(&own);
    }
    return TRUE;
}

void freeAllocHostInfo(allocHostInfo **info) {
    if (info == nullptr || *info == nullptr) return;
    if ((*info)->hosts != nullptr)
        for (int i = 0; i < (*info)->num; i++)
            free((*info)->hosts[i]);
    free((*info)->hosts);
    free((*info)->slots);
    free(*info);
    *info = nullptr;
}

bool_t xdr_allocHostInfo(XDR *xdrs, allocHostInfo **info, TAVHeader *) {
    if (xdrs == nullptr || info == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeAllocHostInfo(info);
        return TRUE;
    }
    int num = *info != nullptr ? (*info)->num : 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (!xdr_int(xdrs, &num)) return FALSE;
        for (int i = 0; i < num; i++)
            if (!xdr_var_string(xdrs, &(*info)->hosts[i])) return FALSE;
        for (int i = 0; i < num; i++)
            if (!xdr_int(xdrs, &(*info)->slots[i])) return FALSE;
        return TRUE;
    }
    *info = nullptr;
    if (!xdr_int(xdrs, &num)) return FALSE;
    if (num <= 0) return num == 0;
    allocHostInfo *a = (allocHostInfo *)calloc(1, sizeof *a);
    if (a == nullptr) return FALSE;
    a->hosts = (char **)tq_xdrAlloc(xdrs, num, 8, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
    a->slots = a->hosts != nullptr ? (int *)calloc((size_t)num, sizeof(int)) : nullptr;
    if (a->slots == nullptr) {
        freeAllocHostInfo(&a);
        return FALSE;
    }
    a->num = num;
    for (int i = 0; i < num; i++) {
        if (!xdr_var_string(xdrs, &a->hosts[i])) {
            freeAllocHostInfo(&a);
            return FALSE;
        }
    }
    for (int i = 0; i < num; i++) {
        if (!xdr_int(xdrs, &a->slots[i])) {
            freeAllocHostInfo(&a);
            return FALSE;
        }
    }
    *info = a;
    return TRUE;
}

bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *t, TAVHeader *) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = xdrs->x_op == XDR_ENCODE ? t->num : 0;
    if (!xdr_int(xdrs, &num)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        t->num = 0;
        t->tok = nullptr;
    }
    /* Tokens themselves need the real unit. */
    return num == 0;
}

} // namespace tvqScStandin
