/* The request integrity digest: an MD5 digest over the main texts of a
 * submission request, its authentication record, its submission time and
 * key material both sides build, carried in the request's external
 * scheduler text so that the master batch daemon can tell the request was
 * not altered on the way. */
#ifndef TVQ_DIGEST_H
#define TVQ_DIGEST_H

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.xdr.h"

/* The texts of the request the digest covers, one after another without
 * separators (an unset text counts as empty), then every asked host in
 * order.  0 with a new buffer in *out (the caller frees out->data); -1
 * with tvqerrno TVQE_NO_MEM. */
int md5SubmitReqData(const struct submitReq *req, struct lenData *out);

/* The digest of the request data, the authentication record, the submission
 * time and the key material, as 32 lower-case hex digits into out (at least
 * 33 bytes).  0; -1 with tvqerrno TVQE_NO_MEM (or TVQE_BAD_ARG when the key
 * material cannot be made). */
int genDigest(const struct lenData *data, const struct tavAuth *auth, int submitTime, char *out);

/* "<length of plain>|<plain>|32|<digest>|<digits of time>|<time>" in new
 * storage; null with tvqerrno TVQE_NO_MEM. */
char *getNewExtsched(const char *plain, const char *digest, int submitTime);

/* Replaces req->extsched by its framed form with the digest of the
 * request.  The caller keeps the plain text, and after encoding frees the
 * framed one and puts the plain one back.  0; -1 with tvqerrno set and
 * req->extsched unchanged. */
int sealSubmitReq(struct submitReq *req, const struct tavAuth *auth);

#endif
