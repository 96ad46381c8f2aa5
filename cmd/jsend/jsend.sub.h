/* The submission driver of jsend: one run becomes one submission, or with
 * -pack many, sent in batches of TVQ_MAX_PACK_JOBS records; and the
 * message that names what a refused submission got wrong. */
#ifndef JSEND_SUB_H
#define JSEND_SUB_H

#include "batch/tvq.submit/tvq.subpack.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.proto/tvq.xdr.h"

/* Results of do_sub (the command exits with 0, 255, 254 or 253). */
#define JS_SUB_OK 0
#define JS_SUB_FAILED (-1)
#define JS_SUB_PACK_ERRORS (-2)
#define JS_SUB_PACK_ERRORS_SKIPPED (-3)

/* The submission entry points the driver calls; tests point them at stubs
 * that record the records and script the errors. */
extern int64_t (*jsendSubmit)(struct submit *req, struct submitReply *reply);
extern int (*jsendSubmitPack)(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted,
                              int *failed);

/* Starts the batch library, fills the record from argv and submits it (or
 * the pack file named by -pack).  mode is 1 (submission). */
int do_sub(int argc, char **argv, int mode);

/* Prints on the standard error, without a line end, the current batch
 * error text, with the item it concerns in front ("item: text"), or a text
 * that replaces it; with no record and reply the plain text. */
void prtErrMsg(struct submit *req, struct submitReply *reply);

/* The resource requirement of a terminal-service job: the term msts added
 * to the selection.  A new string; null when storage runs out. */
char *tsAddMsts(const char *resReq);

#endif
