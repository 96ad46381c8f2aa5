/* Numbered external messages of a job (a description and optionally an
 * attached data file, kept by the master batch daemon), and the query of
 * guaranteed resource pools. */
#ifndef TVQ_JOBMSG_H
#define TVQ_JOBMSG_H

#include "batch/tvq.objects/tvq.xdrjob.h"
#include "batch/tvq.objects/tvq.xdrsla.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.error.h"

#define TVQ_OP_POST_JOB_MSG 38
#define TVQ_OP_READ_JOB_MSG 39
#define TVQ_OP_READ_JOB_MSG_DATA 231
#define TVQ_OP_GUAR_POOL_INFO 135

/* Options of a message request. */
#define EXT_MSG_POST 0x1
#define EXT_MSG_ATTACH 0x2
#define EXT_MSG_READ 0x4
#define EXT_MSG_READ_DATA 0x8
#define EXT_MSG_RELAX 0x40
#define EXT_MSG_RELAX2 0x800 /* with EXT_MSG_RELAX: no job and description checks */

/* The master's data status of a message whose attached data follows. */
#define EXT_MSG_DATA_STREAMED 2
/* Bytes of the attached data per write. */
#define EXT_MSG_CHUNK 8192
/* Longest description a message may carry. */
#define EXT_MSG_MAX_DESC 1048575

/* Reads one message into *reply (the caller owns its texts).  0; or, when
 * EXT_MSG_READ_DATA was asked and reply->msg.dataStatus is
 * EXT_MSG_DATA_STREAMED, the channel (which may be 0) of the open
 * connection on which the data follows: read it with chanRead_ (the
 * channel may already hold the first bytes of the data, so its socket
 * alone would lose them) and close it with chanClose_.  -1 with tvqerrno
 * on failure. */
int tvq_readjobmsg(struct jobExternalMsgReq *req, struct jobExternalMsgReply *reply);
/* Posts one message, streaming the data file (opened as the real user)
 * after the request.  0, or -1 with tvqerrno (tqerrno 69 for the file). */
int tvq_postjobmsg(struct jobExternalMsgReq *req, const char *dataFile);

/* The pools a request names, the caller's (released with
 * tvq_freeGuaranteedResourcePoolEntArray).  0, or -1 with tvqerrno. */
int tvq_guaranteedResourcePoolInfo(struct guaranteedResourcePoolInfoReq *req,
                                   struct guaranteedResourcePoolEnt **pools, int *count);
void tvq_free_extrainfo_gpoolent(extrainfo_gpoolent *extra);

#endif
