/* VAK requirement texts of queues ("kuz=y:step_cgroup=n:core_isolation=2:
 * cn_mem=1024:smt=4"): how the compute nodes of a job are prepared.  Keys
 * are compared with regard to case, the values y and n without. */
#ifndef TVQ_VAKREQ_H
#define TVQ_VAKREQ_H

#include "batch/tvq.proto/tvq.error.h"

/* Bits of VakReq.options. */
#define VAKREQ_CORE_ISOLATION 0x2 /* 1 to 6 cores isolated */
#define VAKREQ_KUZ_YES 0x4
#define VAKREQ_STEP_CGROUP_YES 0x8
#define VAKREQ_CORE_ISOLATION0 0x10 /* core_isolation=0 */
#define VAKREQ_KUZ_NO 0x20
#define VAKREQ_STEP_CGROUP_NO 0x40
#define VAKREQ_SMT 0x80

struct VakReq {
    int options;
    int cnMem;         /* memory of a compute node, positive */
    char *allocFlags;  /* copied unchanged */
    int coreIsolation; /* 0 to 6 */
    char *reqText;     /* the whole text, quotes and outer white space removed */
    int smt;           /* 0 or more */
};

/* Reads a requirement text into the record: 0 or a batch error number
 * (TVQE_BAD_ARG for a null argument or an empty text, TVQE_NO_MEM for no
 * memory, else a TVQE_VAKREQ_ number).  Only the bits and fields of the
 * keys met are set; the rest keep what the caller put there.  reqText and
 * allocFlags are new texts the caller frees, also after a failure
 * (previous values are not released); the parse stops at the first bad
 * term. */
int getVakReqFromString(const char *text, struct VakReq *req);

#endif
