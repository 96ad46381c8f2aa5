/* The message of a refused submission: the batch error text with, in front,
 * the item of the job that it concerns (a queue, a host, a limit, ...), or
 * for a few errors a text of its own instead.
 *
 * One table says, for each batch error number, which item names it.  Two
 * printers read it: the single submission's, in the submission command,
 * and the pack's, which prints one such message per refused job.  A row
 * tells which of them it serves, since each knows numbers of its own; where
 * the two pick an item differently, subPrintErrMsg says so. */
#ifndef TVQ_SUBERRMSG_H
#define TVQ_SUBERRMSG_H

#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.proto/tvq.xdr.h"

#define SUBERR_SINGLE 0x1 /* the single submission's printer */
#define SUBERR_PACK 0x2   /* the pack's printer */

/* Prints on the standard error, without a line end, the message of the
 * current tvqerrno for one printer.  reply->jobId is the job the answer
 * names (the bad job ID of a single submission).  An item goes out as
 * "item: text"; the pack's printer writes an empty item as ": text", the
 * single one leaves it out.  The asked host of an index counts the names
 * of the whole asked-host list expanded at once for the single printer,
 * and of its entries expanded one after the other for the pack's (where a
 * failing entry leaves the host unnamed).  req may be null. */
void subPrintErrMsg(int printer, const struct submit *req, const struct submitHubReply *reply);

#endif
