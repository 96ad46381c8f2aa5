/* Requests about existing jobs: the classic job-information query
 * (request codes 2 and 226), the column query (request code 91), and the
 * per-host usage record that job records nest.  Codecs take (stream,
 * record, header) and return 1 or 0; the same function encodes, decodes
 * (allocating what the record points to) and frees. */
#ifndef TVQ_JOBREQ_H
#define TVQ_JOBREQ_H

#include <rpc/xdr.h>
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

/* Ids of the query's fields in its id/string set. */
#define JOBINFOREQ_ID_DESCRIPTION 24
#define JOBINFOREQ_ID_PROJECT 25
#define JOBINFOREQ_ID_JOBGROUP 26
#define JOBINFOREQ_ID_SLA 27
#define JOBINFOREQ_ID_LICPROJECT 28
#define JOBINFOREQ_ID_RSVID 36

/* Every string must be set on encode (an unused field holds ""). */
struct jobInfoReq {
    int options;
    char *userName;
    int64_t jobId;
    char *jobName;
    char *queue;
    char *host;
    char *app;
    char *jobDescription;
    char *jobGroup;
    char *projectName;
    char *licenseProject;
    char *sla;
    submit_ext *submitExt;
    char *clusterName;
    int options2;
    int reasonLevel; /* detail level of pending reasons */
    char *rsvId;
};

struct jobInfoQuery {
    int numCols;
    int64_t *cols; /* each travels as one int */
    char *queryText;
    submit_ext *ext;
};

/* Usage of a job on one host. */
#define HRUSAGE_MEM64 0x20 /* reserved0 bit: 64-bit memory figures follow */

bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *req, TAVHeader *hdr);
bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *q, TAVHeader *hdr);
int sizeofJobInfoQuery(const struct jobInfoQuery *q);
bool_t xdr_hRusage(XDR *xdrs, struct hRusage *hr, TAVHeader *hdr);
int xdrsize_hRusage(const struct hRusage *hr);
/* Buffer estimate of a group information reply: 20 + 100 per group plus
 * its texts (name, members, the administrators when set, each share's
 * name and each policy word). */
struct groupInfoReply;
int sizeofGroupInfoReply(const struct groupInfoReply *reply);
int xdrsize_longId(const int64_t *jobId);
int xdrsize_qgInfo(const struct qgInfo *qg);
int xdrsize_debugReq(const struct debugReq *req);

#endif
