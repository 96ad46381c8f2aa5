/* Reading the live-reconfiguration history back, one applied request a
 * line.
 *
 * A line holds, separated by one blank, strings in double quotes (a quote
 * inside written as two) and decimal numbers:
 *
 *     "version" time "user" actions object_type "identity" "key_value"
 *     "comments" done numResult
 *     { object "identity" action "keyValues" "impactedFile" } * numResult
 *     "reserved"
 *
 * Lines that begin with '#' are skipped.  The first bad field fails the
 * line with an "Offset[position:count]" message naming it. */
#ifndef TVQ_LCHIST_H
#define TVQ_LCHIST_H

#include <stdint.h>
#include <stdio.h>

#include "batch/tvq.liveconf/tvq.lcresult.h"
#include "batch/tvq.proto/tvq.jobconf.h"

typedef struct liveConfHistRec {
    char *version;
    int64_t time;         /* when the request was applied */
    char *user;           /* who sent it */
    LiveConfReq *request; /* seq 0 */
    int numResult;        /* at least 1 */
    livConfResult *results;
    int done; /* the completion value written with the request */
    char *reserved;
} liveConfHistRec;

/* The next record of the file: a new record (released with LiC_clearLogRec,
 * then freed), or null with tvqerrno TVQE_EVENT_FORMAT (a bad field, *errMsg
 * says which and where), TVQE_EOF (no further record) or TVQE_NO_MEM
 * (memory).  *lineNum grows by one a call; *errMsg receives a new LIC_MSG_LEN
 * text on every call, which the caller frees. */
liveConfHistRec *tvq_getJretuneHistRec(FILE *fp, int *lineNum, char **errMsg);
/* Frees what the record holds and clears its pointers; null is ignored. */
void LiC_clearLogRec(liveConfHistRec *rec);

#endif
