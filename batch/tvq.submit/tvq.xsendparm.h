/* The run of the site's submission extension programs: the parameter file
 * that shows xsendall (and through it the xsend, xpostsend or xshift
 * programs) every option of the job, one NAME=value line each in a fixed
 * order, and the run of xsendall itself.  What the programs want changed
 * comes back through the modify files (tvq.xsendmod.h). */
#ifndef TVQ_SUBMIT_XSENDPARM_H
#define TVQ_SUBMIT_XSENDPARM_H

#include <stdio.h>

#include "base/lib/lib.xcred.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.submit/tvq.xsendmod.h"

/* Mode of a run: 0 the submission and post-submission runs,
 * XSEND_MODE_SWITCH (2, tvq.xsendmod.h) the queue switch, which adds the
 * TVQ_SWITCH lines and variables and drops the limit lines; bit 0x2 leaves
 * the command lines out. */
#define XSEND_MODE_NO_COMMAND 0x2

/* The exit code with which xsendall asks to abort the request. */
#define XSEND_ABORT_VALUE "97"

/* Writes the parameter lines of sub to fp, in file order: 0, or -1 at the
 * first failed write (the lines before it stay written).  Exports the -a
 * and xshift values as TVQ_SUB_ADDITIONAL and TVQ_SWITCH_ADDITIONAL. */
int writeXsendParams(FILE *fp, const struct submit *sub, int mode);

/* Writes the parameter file of sub, exports its path and the abort value,
 * runs xsendall from the server directory as the real user with its standard
 * output in out, and removes the file.  0 when no xsendall is installed, or
 * it ran and did not abort, or it could not be started; -1 with tvqerrno
 * TVQE_SYS_CALL when the file cannot be created, TVQE_XSEND_ABORTED when
 * xsendall aborted the request (the parameter and both modify files are then
 * removed). */
int runBatchXsend(struct lenData *out, struct submit *sub, int mode);

#endif
