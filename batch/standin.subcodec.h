/* Temporary stand-ins for what the submission codecs need from units that
 * are not in the tree yet:
 *  - submit_ext, stinfile, xFile, allocHostInfo and their small helpers,
 *    xdr_xFile, xdr_allocHostInfo, hubClientHdrVersion and the job ID
 *    forms: replaced by batch/tvq.ext.h, batch/tvq.jobrec.h, batch/tvq.util.h
 *    and the shared element codecs of the batch utilities;
 *  - xdrSubReqSize, the size estimate of a whole submission request:
 *    replaced by the submission library's own;
 *  - the AFS token list codec: replaced by the AFS token unit of the base
 *    library.  This one codes only an empty list and fails on any token.
 * The functions live in their own namespace so that they never clash with
 * the real units at link time; this file and standin.subcodec.cpp go away
 * when those units land. */
#ifndef TVQ_STANDIN_SUBCODEC_H
#define TVQ_STANDIN_SUBCODEC_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.xdr.h"

typedef struct submit_ext {
    int num;
    int *keys;
    char **values; /* never null; a null value is stored as "" */
} submit_ext;

struct stinfile {
    int options;
    char *host;
    char *name;
    char *hash;
    uint64_t size;
    time_t modifyTime;
};

struct xFile {
    char *subFn;
    char *execFn;
    int options;
};

typedef struct allocHostInfo {
    int num;
    char **hosts;
    int *slots;
} allocHostInfo;

struct afsToken {
    int len;
    char *data;
    struct lenData enc;
};

struct afsTokens {
    int num;
    struct afsToken *tok;
};

/* The context xdr_xFile is called with: the entry's index and the id/string
 * set of the submission request. */
struct xFileXdrCtx {
    int index;
    id_VarStringSet *set;
};

namespace tvqScStandin {
extern int hubClientHdrVersion;
void setHubClientHdrVersion(int version);
int add_pair2submit_ext(submit_ext **ext, int key, const char *value);
void freeSubmitExt(submit_ext **ext);
void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx);
void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx);
bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, TAVHeader *hdr, void *ctx);
bool_t xdr_allocHostInfo(XDR *xdrs, allocHostInfo **info, TAVHeader *hdr);
void freeAllocHostInfo(allocHostInfo **info);
bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *t, TAVHeader *hdr);
int xdrsize_allocHostInfo(const allocHostInfo *info);
} // namespace tvqScStandin

using tvqScStandin::add_pair2submit_ext;
using tvqScStandin::freeAllocHostInfo;
using tvqScStandin::freeSubmitExt;
using tvqScStandin::hubClientHdrVersion;
using tvqScStandin::jobId32To64;
using tvqScStandin::jobId64To32;
using tvqScStandin::setHubClientHdrVersion;
using tvqScStandin::xdr_afsTokens;
using tvqScStandin::xdr_allocHostInfo;
using tvqScStandin::xdr_xFile;
using tvqScStandin::xdrsize_allocHostInfo;

struct submitReq;
namespace tvqScStandin {
int xdrSubReqSize(const struct submitReq *req);
}
using tvqScStandin::xdrSubReqSize;

#endif
